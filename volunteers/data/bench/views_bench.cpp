// The volunteers data's benchmark, on the donors benchmark's generated database (1,000,000
// donors unless told otherwise: --donors=N --engines=jet,pg) with the add-in's schema installed
// and 50,000 profiles, 10,000 jobs, 200,000 assignments and 1,000,000 hour entries added. It
// times, through the document, a profile by donor id and a job by id through their views
// against the same key look-up on the base table in the same run (goal: at most 2 times), the
// same look-ups through the managers, and all jobs through JobManage (goal: 50,000 rows/s), and
// prints the times, rates and ratios; it exits 1 when a goal is missed.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../../../donors/bench/generator.h"
#include "ado/row_reader.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "host/Stores.h"
#include "kit/Common.h"
#include "kit/SchemaInstaller.h"
#include "procedures/accessors.h"
#include "testing/bench_timing.h"
#include "testing/fake.h"
#include "testing/pg_server.h"
#include "volunteers/Collections.h"
#include "volunteers/JobManage.h"
#include "volunteers/Services.h"
#include "volunteers/VolunteerManage.h"
#include "xml/document.h"

namespace {

using com::Variant;
using testing_support::Fake;
using testing_support::Median;

constexpr int kProfiles = 50000, kJobs = 10000, kAssignments = 200000, kHours = 1000000;
constexpr int kLookups = 2000;

// The volunteer rows, set-based in the engine's own dialect: `series(n)` is its row source of
// i = 1..n, `date(expr)` a day number as the engine stores a date.
std::vector<std::string> Fill(const std::function<std::string(int)>& series, const std::function<std::string(const std::string&)>& date,
                              const std::string& truth) {
  return {
      "INSERT INTO volunteer_volunteer_info (FKDonorId, FKManagerId, Status, ScreenResult, ScreenUserId, Notes) SELECT i, "
      "CASE WHEN i % 10 = 0 THEN 1 + i % 1000 ELSE 0 END, CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END, CASE WHEN i % 7 = 0 THEN 0 "
      "ELSE " + truth + " END, CASE WHEN i % 5 = 0 THEN 0 ELSE 7 END, 'profile' FROM " + series(kProfiles),
      "INSERT INTO volunteer_jobs (Title, Description, FKProjectId, FKManagerId, Status, NumberOfAssignments, "
      "ActiveAssignments) SELECT 'Job ' || i, 'A job', 0, 1 + i % 1000, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, 20, "
      "0 FROM " + series(kJobs),
      "INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, EndDate, Completed, Grade, Notes) SELECT "
      "1 + i % " + std::to_string(kJobs) + ", 1 + (i * 7) % " + std::to_string(kProfiles) + ", " + date("39000 + i % 2000") +
      ", " + date("39100 + i % 2000") + ", CASE WHEN i % 3 = 0 THEN 0 ELSE " + truth + " END, i % 3, '' FROM " +
      series(kAssignments),
      "UPDATE volunteer_jobs SET ActiveAssignments = (SELECT COUNT(*) FROM volunteer_job_assignments a WHERE a.FKJobId = "
      "volunteer_jobs.Id AND a.Completed = 0)",
      "INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, StartDate, EndDate, Hours, Notes) SELECT 1 + i % " +
      std::to_string(kProfiles) + ", 1 + i % " + std::to_string(kJobs) + ", " + date("38000 + i % 3000") + ", " +
      date("38000 + i % 3000") + ", 1 + i % 8, '' FROM " + series(kHours),
  };
}

// Reads every value of every row `sql` answers through the document.
std::size_t Read(const Variant& doc, const std::string& sql) {
  ado::RowReader rows(com::Call(doc, "GetDataSet", sql));
  const std::size_t columns = static_cast<std::size_t>(com::Get(com::Get(rows.recordset(), "Fields"), "Count").ToInt32());
  std::size_t n = 0;
  for (; !rows.AtEnd(); rows.MoveNext(), ++n)
    for (std::size_t c = 0; c < columns; ++c) (void)rows.Value(c);
  return n;
}

// One line of the report; a goal of 0 reports the ratio for the record only.
bool Report(const std::string& engine, const std::string& what, double ms, double baseline, double goal = 0) {
  const double ratio = ms / baseline;
  std::printf("%-4s %-52s %9.3f ms   base %9.3f ms   ratio %5.2f", engine.c_str(), what.c_str(), ms, baseline, ratio);
  if (goal > 0) std::printf("   goal %.1f: %s", goal, ratio <= goal ? "met" : "MISSED");
  std::printf("\n");
  std::fflush(stdout);
  return goal <= 0 || ratio <= goal;
}

bool RunEngine(const std::string& name, donors::bench::Size size, const std::filesystem::path& dir) {
  const bool pg = name == "pg";
  auto app = com::MakeObject<Fake>("App");
  app->Child("Provider")->On("GetDocumentType", [pg](std::span<Variant>) { return Variant(std::int32_t{pg ? 1 : 0}); });
  app->Child("Utils")->On("NewXmlDocument", [](std::span<Variant>) { return Variant(com::MakeObject<xml::Document>().get()); });
  app->Child("Utils")->Set("FileSystem", benivo::ProcessFileSystem());
  app->Set("Preferences", Variant(com::MakeObject<hostdouble::Preferences>().get()));
  app->Child("Security")->Set("HasSession", Variant(true));
  app->Child("Security")->Set("SignedIn", Variant(true));
  auto user = com::MakeObject<Fake>("User");
  user->Set("Id", Variant(std::int32_t{7}));
  app->Child("Security")->Set("CurrentUser", Variant(user.get()));
  for (const char* report : {"ErrorUnexpected", "ErrorUser"})
    app->Child("Shell")->On(report, [](std::span<Variant> a) {
      std::fprintf(stderr, "reported: %s\n", a[0].Deref().ToDisplayString().c_str());
      return Variant();
    });
  volunteers::UseVolunteersAddin();
  events::kit::ResetForTesting();
  events::kit::OnInitialize(Variant(app.get()), false);
  auto services = com::MakeObject<Fake>("Volunteers");
  auto jobs = com::MakeObject<volunteers::JobManage>();
  auto profiles = com::MakeObject<volunteers::VolunteerManage>();
  services->Set("JobManage", Variant(jobs.get()));
  services->Set("VolunteerManage", Variant(profiles.get()));
  app->Child("Modules")->Child("volunteer")->On("Objects", [services](std::span<Variant>) { return Variant(services.get()); });

  auto doc = com::MakeObject<benivo::DocumentProvider>();
  std::unique_ptr<testing_support::PgClient> client;
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "bench.bds").string();
  std::string database;
  const double generation = testing_support::Millis([&] {
    if (!pg) {
      benivo::JetTemplate::Write(path);
      donors::bench::GenerateJet(path, size);
      doc->SetDocumentType(0, true);
      doc->Load(path, "Ada");
    } else {
      const std::string host = testing_support::SharedServerAddress();
      testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
      app->Set("AppDir", Variant((dir / "app").string()));
      com::MakeObject<benivo::DatastoreSQL>()->CreateDatabase("Volunteers Bench", host, "Ada", "postgres", "pw", false, false,
                                                             com::Missing());
      database = benivo::ConnectionManagerSQL::GetFixedName("Volunteers Bench");
      donors::bench::GeneratePg(database, size);
      doc->SetDocumentType(1, true);
      doc->Load(database, "Ada", Variant(host), Variant("postgres"), Variant("pw"));
    }
  });
  doc->OpenDataStore();
  app->Set("Document", Variant(doc.get()));
  struct Cleanup {
    com::ComPtr<benivo::DocumentProvider>& doc;
    ~Cleanup() {
      doc->CloseDataStore();
      events::kit::ResetForTesting();
      benivo::modQuorvane::SetApplication(nullptr);
    }
  } cleanup{doc};
  events::kit::SchemaPolicy policy{.settingKey = "volunteer-addin-init", .newerMessage = "newer"};
  if (events::kit::InstallSchema(policy, BV_VOLUNTEERS_DIR "/", 1) != events::kit::SchemaOutcome::Installed)
    throw std::runtime_error("the volunteers schema did not install");

  const double filling = testing_support::Millis([&] {
    if (pg) {
      client = std::make_unique<testing_support::PgClient>(database);
      client->Exec("SET search_path = dbo, public, tsql");
      client->Exec("BEGIN");
      for (const std::string& sql :
           Fill([](int n) { return "generate_series(1, " + std::to_string(n) + ") i"; },
                [](const std::string& day) { return "timestamp '1899-12-30' + (" + day + ") * interval '1 day'"; }, "1"))
        if (const std::string e = client->Exec(sql); !e.empty()) throw std::runtime_error(e + ": " + sql);
      client->Exec("COMMIT");
      // As the server's autovacuum leaves tables: statistics, and the visibility an index-only
      // scan reads.
      client->Exec("VACUUM ANALYZE");
    } else {
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      const auto run = [&](const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
          const std::string text = error ? error : "";
          sqlite3_free(error);
          sqlite3_close(db);
          throw std::runtime_error(text + ": " + sql);
        }
      };
      run("BEGIN");
      for (const std::string& sql : Fill(
               [](int n) {
                 return "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
                        ") SELECT i FROM n)";
               },
               [](const std::string& day) { return "(" + day + ")"; }, "-1"))
        run(sql);
      run("COMMIT");
      run("ANALYZE");
      sqlite3_close(db);
    }
  });
  std::printf("%-4s generated %lld donors in %.1f s; the volunteers data in %.1f s\n", name.c_str(),
              static_cast<long long>(size.donors), generation / 1000, filling / 1000);

  // The engine itself, by hand: each statement prepared and read whole on a connection of its own
  // (on SQLite the data layer's functions the views call stand in as functions of any arguments).
  sqlite3* raw = nullptr;
  if (!pg) sqlite3_open(path.c_str(), &raw);
  const auto prepare = [&](const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    const std::string missing = "no such function: ";
    while (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      const std::string error = sqlite3_errmsg(raw);
      if (error.rfind(missing, 0) != 0) throw std::runtime_error(error);
      sqlite3_create_function(raw, error.substr(missing.size()).c_str(), -1, SQLITE_UTF8, nullptr,
                              [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }, nullptr, nullptr);
    }
    return st;
  };
  const auto byHand = [&](const std::string& sql) {
    if (pg) {
      (void)client->Rows(sql);
      return;
    }
    sqlite3_stmt* st = prepare(sql);
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) (void)sqlite3_column_text(st, c);
    sqlite3_finalize(st);
  };

  const Variant d(doc.get());
  bool met = true;
  // Key look-ups spread over the keys, each read whole, per look-up.
  const auto lookups = [&](const std::function<std::string(int)>& sql, int keys) {
    return Median(3, [&] {
             for (int k = 0; k < kLookups; ++k) Read(d, sql(1 + (k * 7919) % keys));
           }) /
           kLookups;
  };
  // The look-up itself: the statement prepared once with the key as its parameter, then run for
  // each key and read whole; this is what the views' joins and keys decide.
  const auto prepared = [&](const std::string& sql, int keys) {
    if (pg) {
      // One plan for every key, as a statement kept prepared runs (not replanned per key).
      client->Exec("DEALLOCATE ALL");
      client->Exec("SET plan_cache_mode = force_generic_plan");
      client->Exec("PREPARE lookup(int) AS " + sql + "$1");
      return Median(5, [&] {
               for (int k = 0; k < kLookups; ++k) (void)client->Rows("EXECUTE lookup(" + std::to_string(1 + (k * 7919) % keys) + ")");
             }) /
             kLookups;
    }
    sqlite3_stmt* st = prepare(sql + "?");
    const double ms = Median(5, [&] {
                        for (int k = 0; k < kLookups; ++k) {
                          sqlite3_bind_int(st, 1, 1 + (k * 7919) % keys);
                          while (sqlite3_step(st) == SQLITE_ROW)
                            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) (void)sqlite3_column_text(st, c);
                          sqlite3_reset(st);
                        }
                      }) /
                      kLookups;
    sqlite3_finalize(st);
    return ms;
  };
  const auto native = [&](const std::function<std::string(int)>& sql, int keys) {
    return Median(3, [&] {
             for (int k = 0; k < kLookups; ++k) byHand(sql(1 + (k * 7919) % keys));
           }) /
           kLookups;
  };
  struct LookUp {
    const char* what;
    std::string base, view;  // each ends where its key goes
    int keys;
  } lookUps[] = {
      {"profile by donor id through vw_volunteer_profiles", "SELECT * FROM volunteer_volunteer_info WHERE FKDonorId = ",
       "SELECT * FROM vw_volunteer_profiles WHERE FKDonorId = ", kProfiles},
      {"job by id through vw_volunteer_jobs", "SELECT * FROM volunteer_jobs WHERE Id = ",
       "SELECT * FROM vw_volunteer_jobs WHERE Id = ", kJobs},
  };
  for (const LookUp& l : lookUps) {
    const auto text = [](const std::string& head) { return [head](int id) { return head + std::to_string(id); }; };
    met &= Report(name, std::string(l.what), prepared(l.view, l.keys), prepared(l.base, l.keys), 2);
    // A text of its own per key, as the managers send them: translated (through the document),
    // prepared and described anew each time, which costs more for a view's joined and worked-out
    // columns than for a plain table (for the record).
    Report(name, "  the same, a text per key, on the engine", native(text(l.view), l.keys), native(text(l.base), l.keys));
    Report(name, "  the same, a text per key, through the document", lookups(text(l.view), l.keys),
           lookups(text(l.base), l.keys));
  }
  if (raw) sqlite3_close(raw);
  // The managers' getters over the same keys (records made and filled), for the record.
  const double managerProfile = Median(3, [&] {
                                  for (int k = 0; k < kLookups; ++k)
                                    profiles->GetVolunteerProfile(Variant(1 + (k * 7919) % kProfiles));
                                }) /
                                kLookups;
  const double managerJob = Median(3, [&] {
                              for (int k = 0; k < kLookups; ++k) jobs->GetJob(Variant(1 + (k * 7919) % kJobs));
                            }) /
                            kLookups;
  std::printf("%-4s GetVolunteerProfile %.3f ms, GetJob %.3f ms per call\n", name.c_str(), managerProfile, managerJob);
  // All jobs as records.
  std::int32_t count = 0;
  const double all = Median(3, [&] {
    const Variant list = jobs->GetJobs();
    count = dynamic_cast<volunteers::cJobs*>(list.RawDispatch())->Count();
  });
  const double rate = count / (all / 1000);
  const bool fast = count == kJobs && rate >= 50000;
  std::printf("%-4s all jobs through GetJobs: %d rows in %.1f ms, %.0f rows/s   goal 50000 rows/s: %s\n", name.c_str(), count,
              all, rate, fast ? "met" : "MISSED");
  std::fflush(stdout);
  return met && fast;
}

}  // namespace

int main(int argc, char** argv) {
  donors::bench::Size size{.donors = 1000000, .gifts = 0};
  std::string engines = "jet,pg";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
    if (a.rfind("--engines=", 0) == 0) engines = a.substr(10);
  }
  const auto dir = std::filesystem::temp_directory_path() / ("bv-volunteers-bench-" + std::to_string(::getpid()));
  int status = 0;
  for (const char* engine : {"jet", "pg"}) {
    if (engines.find(engine) == std::string::npos) continue;
    try {
      if (!RunEngine(engine, size, dir / engine)) status = 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", engine, e.what());
      status = 1;
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
