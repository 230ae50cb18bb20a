// The merge preparation's benchmark, on the generated donor database (1,000,000 donors and
// 3,000,000 gifts with the generator's payments unless told otherwise: --donors=N --gifts=M
// --recipients=R --engines=jet,pg). It times a donations mailing of R recipients (50,000) prepared
// through the engine against the same merge rows read by hand on the engine in the same run, and
// a consolidated donor of 500 gifts against 100 donors of 5 gifts each (the payment table is
// linear when the two cost the same per gift), and prints the times, rates and ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../bench/generator.h"
#include "../tests/doubles.h"
#include "com/late.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "donormodules/DonorHost.h"
#include "donors/DonorManage.h"
#include "mailing/MailingProcess.h"
#include "merge/MergeEngine.h"
#include "merge/Statements.h"
#include "procedures/ListItems.h"
#include "procedures/accessors.h"
#include "sql/translator.h"
#include "testing/bench_goal.h"
#include "testing/bench_scratch.h"
#include "testing/bench_timing.h"
#include "testing/pg_server.h"

namespace {

using com::Variant;
using testing_support::Millis;

// App.Modules.Provider without custom fields or stored defaults: every custom field is left out
// and the fiscal year is the calendar year.
class Provider : public com::Object {
 public:
  com::ComPtr<com::IDispatch> Nothing() const { return nullptr; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Provider>("Provider")
                              .Get("CustomFields", &Provider::Nothing)
                              .Get("DefaultValues", &Provider::Nothing)
                              .Done();
    return t;
  }
};

// Statements on the engine under the document, by hand.
struct Raw {
  std::function<void(const std::string&)> exec;   // in the engine's own dialect
  std::function<std::vector<std::int32_t>(const std::string&)> ids;
  std::function<void(const std::string&)> read;   // every value of every row
};

com::ComPtr<donors::mailing::MailingProcess> Job(std::int32_t contentType, std::int32_t consolidation,
                                                 const std::vector<std::int32_t>& ids) {
  auto job = com::MakeObject<donors::mailing::MailingProcess>();
  job->contentType = contentType, job->consolidation = consolidation, job->functionType = 2;
  auto items = com::MakeObject<benivo::ListItems>();
  for (std::int32_t id : ids) {
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetFKEntityId(id);
    item->SetActive(true);
    Variant key(id), sort(false);
    items->Add(Variant(item), key, sort);
  }
  job->SetItems(Variant(items));
  return job;
}

// The machine's load over the last minute, which the rates move with on a shared machine.
std::string MachineLoad() {
  double load[1] = {0};
  if (getloadavg(load, 1) != 1) return "load unknown";
  char text[32];
  std::snprintf(text, sizeof text, "load %.1f", load[0]);
  return text;
}

void Report(const std::string& engine, const std::string& what, double ms, double byHand, const std::string& goal) {
  std::printf("%-4s %-58s %10.1f ms   by hand %10.1f ms   ratio %5.2f   %s\n", engine.c_str(), what.c_str(), ms, byHand,
              ms / byHand, goal.c_str());
  std::fflush(stdout);
}

void RunEngine(const std::string& name, donors::bench::Size size, std::int32_t recipients, const std::filesystem::path& dir) {
  auto app = donormodules::InstallApp();
  auto sdk = com::MakeObject<donors::merge::doubles::Sdk>();
  app->modules->Register("Benivo", sdk);
  auto loader = com::MakeObject<donors::merge::doubles::Loader>();
  app->modules->Register("Loader", loader);
  // The donor host loads the grants and memberships modules, whose payment rows name a gift's
  // grant and membership: their "mailing-data" gives the two columns at the least. The bench's
  // gifts have neither, so a join that finds no row stands for the modules' own joins, and the
  // bench times the merge.
  loader->onMailingData = [&] {
    const Variant info = com::Get(Variant(sdk->mailings), "Info");
    for (const std::string column : {"donationgrantname", "donationmembershipdisplay"})
      com::Call(info, "AddQuery", "bench-" + column, "bench_" + column + ".value As " + column,
                " LEFT JOIN donor_funds bench_" + column + " ON T1.GiftId = bench_" + column + ".Id AND 1 = 0",
                Variant("bench-" + column), Variant(std::string("2,4,5")));
  };
  app->modules->Register("Provider", com::MakeObject<Provider>());
  auto donation = com::MakeObject<testing_support::Fake>("donation");
  donors::merge::doubles::GivePaymentTypes(*donation);
  app->modules->Register("donation", donation);
  donors::merge::InstallMergePreparers();
  auto doc = com::MakeObject<benivo::DocumentProvider>();
  const bool pg = name == "pg";
  sqlite3* db = nullptr;
  std::unique_ptr<testing_support::PgClient> client;
  double generation = 0;
  if (!pg) {
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "bench.bds").string();
    benivo::JetTemplate::Write(path);
    generation = Millis([&] { donors::bench::GenerateJet(path, size); });
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    sqlite3_open(path.c_str(), &db);
    // The Jet function the by-hand statements call, as the provider adds it to its connections.
    sqlite3_create_function(db, "Right", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            [](sqlite3_context* ctx, int, sqlite3_value** v) {
                              if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
                              const std::string text = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
                              const std::size_t n = static_cast<std::size_t>(std::max(0, sqlite3_value_int(v[1])));
                              const std::string right = text.size() <= n ? text : text.substr(text.size() - n);
                              sqlite3_result_text(ctx, right.c_str(), static_cast<int>(right.size()), SQLITE_TRANSIENT);
                            },
                            nullptr, nullptr);
    // CDate of a number, the zero date of a payment's credit columns: the date's day number.
    sqlite3_create_function(db, "CDate", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            [](sqlite3_context* ctx, int, sqlite3_value** v) {
                              if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
                              sqlite3_result_double(ctx, sqlite3_value_double(v[0]));
                            },
                            nullptr, nullptr);
  } else {
    const std::string host = testing_support::SharedServerAddress();
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    app->appDir = (dir / "app").string();
    app->handler->documentType = 1;
    auto creator = com::MakeObject<benivo::DatastoreSQL>();
    creator->CreateDatabase("Merge Bench", host, "Ada", "postgres", "pw", false, false, com::Missing());
    const std::string database = benivo::ConnectionManagerSQL::GetFixedName("Merge Bench");
    generation = Millis([&] { donors::bench::GeneratePg(database, size); });
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant("postgres"), Variant("pw"));
    client = std::make_unique<testing_support::PgClient>(database);
    client->Exec("SET search_path = dbo, public, tsql");
  }
  Raw raw;
  if (pg) {
    raw.exec = [&](const std::string& sql) {
      if (const std::string e = client->Exec(sql); !e.empty()) throw std::runtime_error(e + ": " + sql);
    };
    raw.ids = [&](const std::string& sql) {
      std::vector<std::int32_t> out;
      for (const auto& row : client->Rows(sql)) out.push_back(std::stoi(row[0]));
      return out;
    };
    raw.read = [&](const std::string& sql) { benchmark::DoNotOptimize(client->Rows(sql)); };
  } else {
    raw.exec = [&](const std::string& sql) {
      char* error = nullptr;
      if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "";
        sqlite3_free(error);
        throw std::runtime_error(text + ": " + sql);
      }
    };
    raw.ids = [&](const std::string& sql) {
      std::vector<std::int32_t> out;
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int(st, 0));
      sqlite3_finalize(st);
      return out;
    };
    raw.read = [&](const std::string& sql) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
      while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
          if (sqlite3_column_type(st, c) == SQLITE_TEXT)
            benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
          else
            benchmark::DoNotOptimize(sqlite3_column_double(st, c));
      sqlite3_finalize(st);
    };
  }
  // The generated gifts have their payments; the bench adds 100 donors of 5 gifts and one of 500,
  // each gift with one payment paid when given, with the figures' triggers set aside on the server
  // as for the generator's load. The refresh below then gives every donor its stored figures and
  // texts, as a database in use has them.
  const auto payments = Millis([&] {
    if (pg) donors::bench::SetFiguresAside(*client, true);
    const std::string series = pg ? "generate_series(1, 600) AS s(i)"
                                  : "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) SELECT i FROM n) s";
    raw.exec("INSERT INTO donor_donors (display, deleted, lName) SELECT 'Bench ' || i, 0, 'Bench' FROM " + series +
             " WHERE i <= 101");
    // Gift i (1..1000) of the bench donors: the first 500 belong to the last bench donor, the others
    // five each to the first hundred.
    const std::string gifts = pg ? "generate_series(1, 1000) AS s(i)"
                                 : "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) SELECT i FROM n) s";
    raw.exec("INSERT INTO donor_gifts (DonorId, Amount, GiftDate, Acknowledged, notes) SELECT (SELECT MIN(id) FROM donor_donors "
             "WHERE lName = 'Bench') + CASE WHEN i <= 500 THEN 100 ELSE (i - 501) / 5 END, 10, " +
             std::string(pg ? "timestamp '2024-01-01' + i * interval '1 hour'" : "45292 + i / 24.0") + ", 0, 'bench' FROM " + gifts);
    raw.exec("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
             "receiptedAmount, FKFund) SELECT Id, 1, GiftDate, GiftDate, Amount, Amount, Amount, 1 FROM donor_gifts WHERE notes = 'bench'");
    if (pg) donors::bench::SetFiguresAside(*client, false);
  });
  doc->OpenDataStore();
  app->document = doc;
  struct Cleanup {
    sqlite3*& db;
    com::ComPtr<donormodules::App>& app;
    com::ComPtr<benivo::DocumentProvider>& doc;
    ~Cleanup() {
      if (db) sqlite3_close(db);
      app->document = nullptr;
      doc = nullptr;
      benivo::modQuorvane::SetApplication(nullptr);
    }
  } cleanup{db, app, doc};
  // The donors' stored figures by the program's refresh, then the planner's statistics of
  // everything the bench filled.
  const auto figures = Millis([&] {
    Variant show(false);
    if (!com::MakeObject<donors::DonorManage>()->RefreshDonorAggregates(show, Variant(false)).ToBool())
      throw std::runtime_error("the figures refresh failed: " +
                               (app->shell->errors.empty() ? std::string() : app->shell->errors.back().message));
    raw.exec("ANALYZE");
  });
  std::printf("%-4s generated %lld donors and %lld gifts in %.1f s, the bench's donors in %.1f s, the figures in %.1f s\n",
              name.c_str(), static_cast<long long>(size.donors), static_cast<long long>(size.gifts), generation / 1000,
              payments / 1000, figures / 1000);
  std::fflush(stdout);

  // A donations mailing: every n-th payment of the database.
  const std::int64_t step = std::max<std::int64_t>(1, size.gifts / recipients);
  const std::vector<std::int32_t> ids = raw.ids("SELECT Id FROM donor_gifts_payments WHERE Id % " + std::to_string(step) +
                                                " = 0 ORDER BY Id LIMIT " + std::to_string(recipients));
  auto job = Job(2, 0, ids);
  const double prepared = Millis([&] { job->Prepare(Variant(false)); });
  if (!job->Prepared()) throw std::runtime_error("the donations mailing was not prepared: " +
                                                 (app->shell->errors.empty() ? std::string() : app->shell->errors.back().message));
  // By hand: the same merge rows over a table of the same ids, read whole.
  const donors::merge::Statements& s = pg ? donors::merge::ServerStatements() : donors::merge::JetStatements();
  donors::merge::RunTables t;
  t.recipients = "bench_recipients", t.rows = "bench_rows", t.donorInfo = "bench_donor_info";
  t.pledges = "bench_pledges";
  t.donorCustom = "bench_custom", t.donorCustomA = "bench_customa";
  t.giftCustom = "bench_custom2", t.giftCustomA = "bench_custom2a";
  t.donors = t.donorInfo, t.donorKey = "DonorId2";
  raw.exec("CREATE TABLE bench_recipients (Id int)");
  std::string values;
  for (std::size_t i = 0; i < ids.size(); i += 500) {
    values.clear();
    for (std::size_t k = i; k < std::min(ids.size(), i + 500); ++k) values += (values.empty() ? "(" : ", (") + std::to_string(ids[k]) + ")";
    raw.exec("INSERT INTO bench_recipients (Id) VALUES " + values);
  }
  raw.exec("CREATE INDEX bench_recipients_id ON bench_recipients (Id)");
  auto native = [&](const std::string& text) {
    return pg ? sql::Translate(text, sql::Dialect::TSql, sql::Target::PostgreSQL)
              : sql::Translate(text, sql::Dialect::Jet, sql::Target::SQLite);
  };
  const bool steps = std::getenv("BV_MERGE_BENCH_STEPS") != nullptr;  // each statement's time too
  auto timed = [&](const char* what, const std::function<void()>& f) {
    const double ms = Millis(f);
    if (steps) std::printf("%-4s   by hand: %-20s %8.1f ms\n", name.c_str(), what, ms);
  };
  if (steps && !pg) {
    sqlite3_stmt* st = nullptr;
    const std::string plan = "EXPLAIN QUERY PLAN " + native("SELECT T1.* FROM (" + s.Rows(donors::merge::Kind::Donations, 2, t) + ") T1");
    sqlite3_prepare_v2(db, plan.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) std::printf("  plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
  }
  // The server's plans of the reads, with their times (BV_MERGE_BENCH_STEPS), over the tables
  // filled by hand.
  auto explain = [&](const char* what, const std::string& text) {
    if (!steps || !pg) return;
    std::printf("%-4s   plan of %s:\n", name.c_str(), what);
    for (const auto& row : client->Rows("EXPLAIN (ANALYZE, BUFFERS) " + native(text)))
      std::printf("       %s\n", row.empty() ? "" : row[0].c_str());
  };
  const double byHand = Millis([&] {
    // The row table, the donor table and the custom tables (which the rows join, with or
    // without fields).
    std::vector<donors::merge::TableFill> tables = {s.GiftRows(donors::merge::Kind::Donations, 2, t),
                                                    s.DonorInfo(donors::merge::Kind::Donations, t)};
    for (const bool gifts : {true, false})
      for (const donors::merge::TableFill& f : s.CustomTables(donors::merge::Kind::Donations, t, {}, gifts)) tables.push_back(f);
    for (const donors::merge::TableFill& table : tables)
      timed(table.table == t.rows ? "row table" : table.table == t.donorInfo ? "donor table" : "custom table", [&] {
        raw.exec(native(table.fill));
        for (const std::string& index : table.indexes) raw.exec(native(index));
      });
    timed("rows", [&] {
      raw.read(native("SELECT T1.* FROM (" + s.Rows(donors::merge::Kind::Donations, 2, t) + ") T1"));
    });
    timed("payments", [&] { raw.read(native(s.DonorPayments(t))); });
    timed("credits", [&] { raw.read(native(s.DonorCredits(t))); });
    timed("splits", [&] { raw.read(native(s.Transactions(donors::merge::Kind::Donations, 2, t))); });
    timed("pledge table", [&] {
      const donors::merge::TableFill pledges = s.PledgeTable(donors::merge::Kind::Donations, t);
      raw.exec(native(pledges.fill));
      for (const std::string& index : pledges.indexes) raw.exec(native(index));
    });
    timed("pledge splits", [&] { raw.read(native(s.PledgeTransactions(t))); });
    timed("installments", [&] { raw.read(native(s.PledgeInstallments(t))); });
  });
  if (steps && pg) {
    // The same reads once the run tables have statistics (a temporary table gets none by itself).
    raw.exec("ANALYZE bench_recipients");
    raw.exec("ANALYZE bench_rows");
    raw.exec("ANALYZE bench_donor_info");
    for (const std::string& custom : {t.donorCustom, t.donorCustomA, t.giftCustom, t.giftCustomA}) raw.exec("ANALYZE " + custom);
    const double analysed = Millis([&] {
      timed("rows, analysed", [&] { raw.read(native("SELECT T1.* FROM (" + s.Rows(donors::merge::Kind::Donations, 2, t) + ") T1")); });
      timed("payments, analysed", [&] { raw.read(native(s.DonorPayments(t))); });
      timed("installments, analysed", [&] { raw.read(native(s.PledgeInstallments(t))); });
    });
    std::printf("%-4s   by hand, run tables analysed: %8.1f ms\n", name.c_str(), analysed);
  }
  explain("rows", "SELECT T1.* FROM (" + s.Rows(donors::merge::Kind::Donations, 2, t) + ") T1");
  explain("payments", s.DonorPayments(t));
  explain("credits", s.DonorCredits(t));
  explain("splits", s.Transactions(donors::merge::Kind::Donations, 2, t));
  explain("installments", s.PledgeInstallments(t));
  const double rate = static_cast<double>(ids.size()) / (prepared / 1000);
  Report(name, "donations mailing of " + std::to_string(ids.size()) + " recipients (" + MachineLoad() + ")", prepared, byHand,
         std::to_string(static_cast<long long>(rate)) + " recipients/s, goal 5000: " + (rate >= 5000 ? "met" : "MISSED"));
  testing_support::GoalAtLeast(name + " donations mailing", rate, 5000, " recipients/s");

  // The consolidated payment table: one donor of 500 gifts against 100 donors of 5.
  const std::vector<std::int32_t> big = raw.ids(
      "SELECT p.Id FROM donor_gifts_payments p INNER JOIN donor_gifts g ON p.giftId = g.Id WHERE g.notes = 'bench' AND "
      "g.DonorId = (SELECT MAX(id) FROM donor_donors WHERE lName = 'Bench') ORDER BY p.Id");
  const std::vector<std::int32_t> small = raw.ids(
      "SELECT p.Id FROM donor_gifts_payments p INNER JOIN donor_gifts g ON p.giftId = g.Id WHERE g.notes = 'bench' AND "
      "g.DonorId < (SELECT MAX(id) FROM donor_donors WHERE lName = 'Bench') ORDER BY p.Id");
  auto consolidated = [&](const std::vector<std::int32_t>& ofDonors) {
    return testing_support::Median(3, [&] {
      auto j = Job(2, 2, ofDonors);
      j->Prepare(Variant(false));
      if (!j->Prepared()) throw std::runtime_error("the consolidated mailing was not prepared");
    });
  };
  const double one = consolidated(big), hundred = consolidated(small);
  const double ratio = (one / static_cast<double>(big.size())) / (hundred / static_cast<double>(small.size()));
  std::printf("%-4s consolidated: 1 donor of %zu gifts %8.1f ms, 100 donors of 5 gifts %8.1f ms; per gift ratio %.2f, "
              "goal 1.5: %s (%s)\n",
              name.c_str(), big.size(), one, hundred, ratio, ratio <= 1.5 ? "met" : "MISSED", MachineLoad().c_str());
  testing_support::GoalAtMost(name + " consolidated mailing, per gift of one donor against of 100 donors", ratio, 1.5, "x");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  donors::bench::Size size;
  std::int32_t recipients = 50000;
  std::string engines = "jet,pg";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
    if (a.rfind("--gifts=", 0) == 0) size.gifts = std::stoll(a.substr(8));
    if (a.rfind("--recipients=", 0) == 0) recipients = std::stoi(a.substr(13));
    if (a.rfind("--engines=", 0) == 0) engines = a.substr(10);
  }
  donormodules::RegisterDoubles();
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch("bv-merge-bench");
  const std::filesystem::path& dir = scratch.path();
  int status = 0;
  for (const char* engine : {"jet", "pg"}) {
    if (engines.find(engine) == std::string::npos) continue;
    try {
      RunEngine(engine, size, recipients, dir / engine);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", engine, e.what());
      status = 1;
    }
  }
  std::filesystem::remove_all(dir);
  return status;
}
