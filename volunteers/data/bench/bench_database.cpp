// The volunteers benchmarks' database (see bench_database.h).
#include "bench_database.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

#include "ado/row_reader.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/JetTemplate.h"
#include "host/Stores.h"
#include "kit/Common.h"
#include "kit/SchemaInstaller.h"
#include "procedures/accessors.h"
#include "testing/bench_timing.h"
#include "volunteers/Services.h"
#include "xml/document.h"

namespace volunteers::bench {

using com::Variant;
using testing_support::Fake;

namespace {

// The volunteer rows, set-based in the engine's own dialect: `series(n)` is its row source of
// i = 1..n, `date(expr)` a day number as the engine stores a date.
std::vector<std::string> Fill(const Counts& c, const std::function<std::string(int)>& series, const std::function<std::string(const std::string&)>& date,
                              const std::string& truth) {
  // The statements run in this order: the UPDATE counts assignments already inserted. Foreign keys
  // are worked out as 1 to n, which relies on the new jobs being numbered from 1. With the default
  // counts each job gets 200000 / 10000 = 20 assignments, the figure in NumberOfAssignments, and 6
  // or 7 of them are open (i % 3 = 0). Profile 20, for example, has manager 21, status 1 and
  // screening user 0. `truth` is what a set flag holds: 1 on PostgreSQL, -1 in the Jet file. The
  // job and profile counts must not be 0, as they are divisors.
  return {
      "INSERT INTO volunteer_volunteer_info (FKDonorId, FKManagerId, Status, ScreenResult, ScreenUserId, Notes) SELECT i, "
      "CASE WHEN i % 10 = 0 THEN 1 + i % 1000 ELSE 0 END, CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END, CASE WHEN i % 7 = 0 THEN 0 "
      "ELSE " + truth + " END, CASE WHEN i % 5 = 0 THEN 0 ELSE 7 END, 'profile' FROM " + series(c.profiles),
      "INSERT INTO volunteer_jobs (Title, Description, FKProjectId, FKManagerId, Status, NumberOfAssignments, "
      "ActiveAssignments) SELECT 'Job ' || i, 'A job', 0, 1 + i % 1000, CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, 20, "
      "0 FROM " + series(c.jobs),
      "INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, EndDate, Completed, Grade, Notes) SELECT "
      "1 + i % " + std::to_string(c.jobs) + ", 1 + (i * 7) % " + std::to_string(c.profiles) + ", " + date("39000 + i % 2000") +
      ", " + date("39100 + i % 2000") + ", CASE WHEN i % 3 = 0 THEN 0 ELSE " + truth + " END, i % 3, '' FROM " +
      series(c.assignments),
      "UPDATE volunteer_jobs SET ActiveAssignments = (SELECT COUNT(*) FROM volunteer_job_assignments a WHERE a.FKJobId = "
      "volunteer_jobs.Id AND a.Completed = 0)",
      "INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, StartDate, EndDate, Hours, Notes) SELECT 1 + i % " +
      std::to_string(c.profiles) + ", 1 + i % " + std::to_string(c.jobs) + ", " + date("38000 + i % 3000") + ", " +
      date("38000 + i % 3000") + ", 1 + i % 8, '' FROM " + series(c.hours),
  };
}

}  // namespace

BenchDatabase::BenchDatabase(const std::string& engine, donors::bench::Size size, const std::filesystem::path& dir,
                             Counts c)
    : name(engine), pg(engine == "pg"), counts(c) {
  app = com::MakeObject<Fake>("App");
  // The same numbers as SetDocumentType gets below. The handler keeps `this`, which holds because
  // the class cannot be copied.
  app->Child("Provider")->On("GetDocumentType", [this](std::span<Variant>) { return Variant(std::int32_t{pg ? 1 : 0}); });
  app->Child("Utils")->On("NewXmlDocument", [](std::span<Variant>) { return Variant(com::MakeObject<xml::Document>().get()); });
  app->Child("Utils")->Set("FileSystem", benivo::ProcessFileSystem());
  app->Set("Preferences", Variant(com::MakeObject<hostdouble::Preferences>().get()));
  app->Child("Security")->Set("HasSession", Variant(true));
  app->Child("Security")->Set("SignedIn", Variant(true));
  auto user = com::MakeObject<Fake>("User");
  // The id the generated profiles carry in ScreenUserId.
  user->Set("Id", Variant(std::int32_t{7}));
  app->Child("Security")->Set("CurrentUser", Variant(user.get()));
  for (const char* report : {"ErrorUnexpected", "ErrorUser"})
    app->Child("Shell")->On(report, [](std::span<Variant> a) {
      // There is no window to show an error in, so it goes to stderr, apart from the figures on
      // stdout.
      std::fprintf(stderr, "reported: %s\n", a[0].Deref().ToDisplayString().c_str());
      return Variant();
    });
  volunteers::UseVolunteersAddin();
  // One process builds a database for each engine in turn, so the kit is reset before it is given
  // this host double, and again in the destructor.
  events::kit::ResetForTesting();
  events::kit::OnInitialize(Variant(app.get()), false);
  services = com::MakeObject<Fake>("Volunteers");
  services->Set("JobManage", Variant(jobs.get()));
  services->Set("VolunteerManage", Variant(profiles.get()));
  app->Child("Modules")->Child("volunteer")->On("Objects", [this](std::span<Variant>) { return Variant(services.get()); });

  std::filesystem::create_directories(dir);
  path = (dir / "bench.bds").string();
  // Covers making the database, generating the donors and loading the document, but not opening
  // it. On PostgreSQL it also includes starting the shared server when this is its first use.
  generationMs = testing_support::Millis([&] {
    if (!pg) {
      // The generator works on an existing file, so the empty template is written first.
      benivo::JetTemplate::Write(path);
      donors::bench::GenerateJet(path, size);
      doc->SetDocumentType(0, true);
      doc->Load(path, "Ada");
    } else {
      const std::string host = testing_support::SharedServerAddress();
      // A name of its own for each database of a run, and for each run.
      const std::string store = "Volunteers Bench " + std::to_string(::getpid()) + " " + dir.filename().string();
      testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
      // Creating the database reads the schema from the program folder, so the files are copied
      // and the folder is set before CreateDatabase.
      app->Set("AppDir", Variant((dir / "app").string()));
      com::MakeObject<benivo::DatastoreSQL>()->CreateDatabase(store, host, "Ada", "postgres", "pw", false, false,
                                                             com::Missing());
      // The server knows the database by this fixed form of the name, so the generator, the
      // document and the client all use it and not `store`.
      database = benivo::ConnectionManagerSQL::GetFixedName(store);
      donors::bench::GeneratePg(database, size);
      doc->SetDocumentType(1, true);
      doc->Load(database, "Ada", Variant(host), Variant("postgres"), Variant("pw"));
    }
  });
  doc->OpenDataStore();
  // InstallSchema is passed neither the application nor the document, so both are in place on the
  // host double before it is called.
  app->Set("Document", Variant(doc.get()));
  events::kit::SchemaPolicy policy{.settingKey = "volunteer-addin-init", .newerMessage = "newer"};
  // The database is new, so any outcome but Installed is an error; the filling below needs the
  // add-in's tables.
  if (events::kit::InstallSchema(policy, BV_VOLUNTEERS_DIR "/", 1) != events::kit::SchemaOutcome::Installed)
    throw std::runtime_error("the volunteers schema did not install");

  fillingMs = testing_support::Millis([&] {
    if (pg) {
      client = std::make_unique<testing_support::PgClient>(database);
      // Fill names its tables without a schema. The setting lasts for the session, so it also
      // serves later statements on this client.
      client->Exec("SET search_path = dbo, public, tsql");
      client->Exec("BEGIN");
      // Day numbers count from 1899-12-30, so 39000 becomes 2006-10-10. The brackets around the
      // day keep the whole sum, not just its last term, multiplied by the interval.
      for (const std::string& sql :
           Fill(counts, [](int n) { return "generate_series(1, " + std::to_string(n) + ") i"; },
                [](const std::string& day) { return "timestamp '1899-12-30' + (" + day + ") * interval '1 day'"; }, "1"))
        if (const std::string e = client->Exec(sql); !e.empty()) throw std::runtime_error(e + ": " + sql);
      // VACUUM cannot run inside a transaction block, so the rows are committed first.
      client->Exec("COMMIT");
      // As the server's autovacuum leaves tables: statistics, and the visibility an index-only
      // scan reads.
      client->Exec("VACUUM ANALYZE");
    } else {
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      // Closes the connection before throwing, which also rolls back the open transaction. The
      // error text is copied first because sqlite3_free releases it.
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
      for (const std::string& sql : Fill(counts,
               [](int n) {
                 // Counts up from 1, so n = 3 gives 1, 2, 3. The first row comes whatever n is: a
                 // count of 0 would still give one row here, but none from generate_series.
                 return "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
                        ") SELECT i FROM n)";
               },
               [](const std::string& day) { return "(" + day + ")"; }, "-1"))
        run(sql);
      run("COMMIT");
      // Gives SQLite's planner statistics on the filled tables, the counterpart of the ANALYZE on
      // PostgreSQL.
      run("ANALYZE");
      sqlite3_close(db);
    }
  });
  std::printf("%-4s generated %lld donors in %.1f s; the volunteers data in %.1f s\n", name.c_str(),
              static_cast<long long>(size.donors), generationMs / 1000, fillingMs / 1000);
}

BenchDatabase::~BenchDatabase() {
  // The document is closed while the host double is still in place; the application is cleared
  // last, before the members are released.
  doc->CloseDataStore();
  events::kit::ResetForTesting();
  benivo::modQuorvane::SetApplication(nullptr);
}

std::size_t ReadAll(const Variant& doc, const std::string& sql) {
  ado::RowReader rows(com::Call(doc, "GetDataSet", sql));
  // The column count is taken once, ahead of the loop, as it is the same for every row.
  const std::size_t columns = static_cast<std::size_t>(com::Get(com::Get(rows.recordset(), "Fields"), "Count").ToInt32());
  std::size_t n = 0;
  // Each value is fetched and dropped, so a timing around this call includes reading the columns
  // and not only stepping over rows. A query without rows answers 0.
  for (; !rows.AtEnd(); rows.MoveNext(), ++n)
    for (std::size_t col = 0; col < columns; ++col) (void)rows.Value(col);
  return n;
}

}  // namespace volunteers::bench
