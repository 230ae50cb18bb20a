// The steps to schemas 30 and 31 on a generated server database (the run's own PostgreSQL server): the
// schema-29 tables made from the file chain's catalogue (tests/schema29_server_fixture.h), then N
// donors (the argument, 1,000,000 by default through BV_UPGRADE_BENCH_DONORS) with three gifts each
// (the first a pledge), five payments between them (generated_payments.h) and a ledger
// transaction for each received payment, made set-based on the server. Each step runs in one
// transaction, as the driver runs it; each gate's time is reported (801 to 814 for the step to 31,
// its refresh at 813 included), and each step as a ratio of one plain pass over the donors
// measured in the same run. After the step to 31 the donor and gift lists (and the last-payment and
// top-gift queries where the database has them) are timed against hand-written statements over the
// base tables (list_timing.h).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <unistd.h>

#include "datastore/DatastoreSQL.h"
#include "schema29_server_fixture.h"
#include "testing/bench_scratch.h"
#include "testing/pg_server.h"
#include "generated_payments.h"
#include "list_timing.h"
#include "timed_page.h"
#include "upgrade_host.h"

namespace {

using namespace benivo;
using namespace benivo::testupgrade;

void ServerSteps30And31(benchmark::State& state) {
  const auto donors = state.range(0);
  auto app = com::MakeObject<hostdouble::Application>();
  app->security->signedIn = app->security->hasSession = app->security->allowAll = true;
  app->security->currentUser = com::MakeObject<hostdouble::User>();
  app->security->currentUser->userId = 1;
  app->security->currentUser->name = "Ada";
  app->security->currentUser->role = 4;
  app->security->users->users.push_back(app->security->currentUser);
  app->appDir = BV_UPGRADE_APP_DIR;  // the data files of the file chain and of a new server database
  modQuorvane::SetApplication(app);
  modUpgrade::AddUpgradeSqlFunctions();
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch("bv-upgrade-server-bench");
  const std::filesystem::path& dir = scratch.path();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  auto dialog = com::MakeObject<TimedDialog>();
  app->shell->dialog = dialog;
  app->modules->Register("Provider", com::ComPtr<com::IDispatch>(com::MakeObject<ProviderModuleServices>()));
  app->modules->Register("Donor", com::ComPtr<com::IDispatch>(com::MakeObject<DonorModuleDouble>()));
  app->modules->Register("Donation", com::ComPtr<com::IDispatch>(com::MakeObject<DonationModuleDouble>()));

  // The schema-29 shapes from an empty file taken through the chain.
  const std::string path = (dir / "Org Data.bds").string();
  CreateSchema22File(path);
  app->providerHandler->documentType = 0;
  auto file = com::MakeObject<DocumentProvider>();
  file->SetDocumentType(0, true);
  file->Load(path, "Ada");
  file->OpenDataStore();
  modProvider::SetDocumentProvider(file);
  for (const char* sql :
       {"CREATE PROCEDURE vw_donor_list_query_simple AS SELECT id, [type], display, friendlyDisplay FROM donor_donors",
        "ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleId", "ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleDisplay",
        "ALTER TABLE actions_actions ADD actionTitle TEXT(255), actionState LONG DEFAULT 1"})
    com::Call(file, "Execute", std::string(sql));
  bool chain = modUpgrade::UpgradeToSchema23();
  for (auto step : {modUpgrade::UpgradeToSchema24, modUpgrade::UpgradeToSchema25, modUpgrade::UpgradeToSchema26,
                    modUpgrade::UpgradeToSchema27, modUpgrade::UpgradeToSchema28, modUpgrade::UpgradeToSchema29})
    chain = chain && step("22");
  CompleteSchema29File([&](const std::string& sql) { com::Call(file, "Execute", sql); });
  const auto tables = ReadFileTables();
  modProvider::SetDocumentProvider(nullptr);
  file = nullptr;
  if (!chain) {
    state.SkipWithError("the file chain to 29 failed");
    return;
  }

  const auto& server = testing_support::PgServer::Shared();
  const std::string host = server.SocketDir().string() + "," + std::to_string(server.Port());
  const std::string name = "Upgrade Bench " + std::to_string(::getpid());
  app->providerHandler->documentType = 1;
  com::MakeObject<DatastoreSQL>()->CreateDatabase(name, host, "Ada", "postgres", "pw", false, false, com::Missing());
  auto doc = com::MakeObject<DocumentProvider>();
  doc->SetDocumentType(1, true);
  doc->Load(ConnectionManagerSQL::GetFixedName(name), "Ada", Variant(host), Variant("postgres"), Variant("pw"));
  doc->OpenDataStore();
  modProvider::SetDocumentProvider(doc);
  auto exec = [&](const std::string& sql) { com::Call(doc, "Execute", sql); };
  // The tables written from the file chain have only an id key. The tables the records fill get
  // the indexes a new database at 31 has (read from it here, before its tables are replaced),
  // made after the step to 31 where the step has not made one of the same name, so that the
  // lists are timed over what a user's database holds.
  testing_support::PgClient catalogue(ConnectionManagerSQL::GetFixedName(name));
  const std::string generated = "('donor_donors', 'donor_gifts', 'donor_gifts_payments', "
                                "'donor_gifts_payments_transactions', 'donor_ext_aggregates')";
  const auto indexesOfGenerated = [&] {
    return catalogue.Rows("SELECT i.indexname, i.indexdef FROM pg_indexes i WHERE i.schemaname = 'dbo' AND "
                          "lower(i.tablename) IN " + generated + " AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE "
                          "c.conname = i.indexname AND c.contype = 'p') ORDER BY i.indexname");
  };
  const auto newIndexes = indexesOfGenerated();
  for (const auto& t : tables) WriteServerTable(t);
  try {
    exec("DROP VIEW vw_donor_list_query_simple");
  } catch (const com::ComError&) {
    // not in a new database
  }
  exec("CREATE VIEW dbo.vw_donor_list_query_simple AS SELECT dbo.donor_donors.id, dbo.donor_donors.display, "
       "dbo.donor_donors.friendlyDisplay, dbo.donor_donors.FKdonortype, '' AS DonorType FROM dbo.donor_donors");

  // The records, set-based: the numbers 0 to 999 crossed with themselves.
  exec("CREATE TABLE bench_digits (i int PRIMARY KEY)");
  for (int i = 0; i < 10; ++i) exec("INSERT INTO bench_digits (i) VALUES (" + std::to_string(i) + ")");
  exec("CREATE TABLE bench_n (i int PRIMARY KEY)");
  exec("INSERT INTO bench_n (i) SELECT a.i * 100 + b.i * 10 + c.i FROM bench_digits a, bench_digits b, bench_digits c");
  const std::string n = std::to_string(donors);
  // The fund a new database starts with (the file chain's fixture has none), as every database in
  // use has its funds.
  exec("INSERT INTO donor_funds ([value]) SELECT 'General Fund' WHERE NOT EXISTS (SELECT 1 FROM donor_funds)");
  // The payments' type (a check), so that the gifts show in the gift list.
  for (const char* sql : {"SET IDENTITY_INSERT donor_list_gifts_payment_type ON",
                          "INSERT INTO donor_list_gifts_payment_type (id, [value]) SELECT 1, 'Check' WHERE NOT EXISTS "
                          "(SELECT 1 FROM donor_list_gifts_payment_type WHERE id = 1)",
                          "SET IDENTITY_INSERT donor_list_gifts_payment_type OFF",
                          "SET IDENTITY_INSERT donor_list_gifts_payment_subtype ON",
                          "DELETE FROM donor_list_gifts_payment_subtype WHERE id = 2",
                          "INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (2, 'Check', 1)",
                          "SET IDENTITY_INSERT donor_list_gifts_payment_subtype OFF"})
    exec(sql);
  for (const char* table : {"donor_donors", "donor_gifts", "donor_gifts_payments", "donor_gifts_payments_transactions"})
    exec(std::string("SET IDENTITY_INSERT ") + table + " ON");
  exec("INSERT INTO donor_donors (id, display, custom1) SELECT x.i * 1000 + y.i + 1, 'Donor', 'text' FROM bench_n x, "
       "bench_n y WHERE x.i * 1000 + y.i < " + n);
  exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, created, pledge, deleted) SELECT d.id * 3 + k.i, d.id, d.id, "
       "'2024-01-01', CASE WHEN k.i = 0 THEN 1 ELSE 0 END, 0 FROM donor_donors d, bench_digits k WHERE k.i < 3");
  for (const auto& sql : PledgePayments("'", "", "")) exec(sql);
  exec("INSERT INTO donor_gifts_payments_transactions (id, FKPayment, amount) SELECT id, id, actualAmount FROM "
       "donor_gifts_payments WHERE actualAmount <> 0");
  for (const char* table : {"donor_donors", "donor_gifts", "donor_gifts_payments", "donor_gifts_payments_transactions"})
    exec(std::string("SET IDENTITY_INSERT ") + table + " OFF");
  CountGeneratedRows(state, [&](const std::string& sql) { return com::Call(doc, "Execute", sql); });

  for (auto _ : state) {
    const auto base = Clock::now();
    exec("UPDATE donor_donors SET custom1 = custom1");
    const double pass = Seconds(base, Clock::now());
    state.counters["donor pass s"] = pass;
    std::cerr << "donor pass: " << pass << " s" << std::endl;
    dialog->script->asked.clear();
    com::Call(doc, "BeginTrans");
    const auto start = Clock::now();
    if (!modUpgrade::UpgradeToSchema30("29")) state.SkipWithError("the step failed");
    const auto end = Clock::now();
    com::Call(doc, "CommitTrans");
    ReportGates(state, dialog->script->asked, end, "gate ");
    LogStep("30", Seconds(start, end), dialog->script->asked, end);
    state.counters["step 30 s"] = Seconds(start, end);
    state.counters["step 30 / donor pass"] = Seconds(start, end) / pass;

    // Then the step to 31 on the same database, its refresh the server's procedure. The mailing
    // lists' item order is a schema-29 list's, which the file chain's list lacks.
    exec("ALTER TABLE [donor_list_mailinglists] ADD [order] int NULL DEFAULT 0");
    app->modules->Register("Donor", com::ComPtr<com::IDispatch>(com::MakeObject<RefreshingDonors>()));
    dialog->script->asked.clear();
    com::Call(doc, "BeginTrans");
    const auto start31 = Clock::now();
    if (!modUpgrade::UpgradeToSchema31("29")) state.SkipWithError("the step to 31 failed");
    const auto end31 = Clock::now();
    com::Call(doc, "CommitTrans");
    ReportGates(state, dialog->script->asked, end31, "gate ");
    LogStep("31", Seconds(start31, end31), dialog->script->asked, end31);
    state.counters["step 31 s"] = Seconds(start31, end31);
    state.counters["step 31 / donor pass"] = Seconds(start31, end31) / pass;
    const Query run = [&](const std::string& sql) { return com::Call(doc, "Execute", sql); };
    // The tables written from the file chain keep only an id column's key; a server database
    // keys its aggregates by donor, which lets the donor list's count leave them out.
    try {
      exec("ALTER TABLE donor_ext_aggregates ADD PRIMARY KEY (FKDonorId)");
    } catch (const com::ComError&) {
      // keyed already
    }
    {
      std::set<std::string> standing;
      for (const auto& row : indexesOfGenerated()) standing.insert(row[0]);
      int added = 0;
      for (const auto& row : newIndexes)
        if (!standing.count(row[0])) {
          catalogue.Exec(row[1]);
          ++added;
        }
      state.counters["indexes added"] = added;
      std::cerr << "indexes of a new database:";
      for (const auto& row : newIndexes) std::cerr << " " << row[0] << (standing.count(row[0]) ? "" : " (added)");
      std::cerr << std::endl;
    }
    // The test server runs no autovacuum: without statistics of the generated rows both sides of
    // each timing are planned blind (60,000 gifts' payments taken for 200 groups), as no server in
    // use would plan them.
    exec("ANALYZE");
    bool paymentQueries = true;
    try {
      run("SELECT COUNT(*) FROM vw_donor_gift_lastpayment_query");
      run("SELECT COUNT(*) FROM vw_donor_gift_topgift_query");
    } catch (const com::ComError&) {
      paymentQueries = false;  // a new server database has neither
    }
    state.counters["payment queries timed"] = paymentQueries ? 1 : 0;
    // BV_UPGRADE_BENCH_EXPLAIN: statements (PostgreSQL's own, separated by ";;") whose plans are
    // written with their times before the lists are timed.
    if (const char* explain = std::getenv("BV_UPGRADE_BENCH_EXPLAIN")) {
      catalogue.Exec("SET search_path = dbo, public, tsql");
      const std::string all = explain;
      for (std::size_t at = 0; at != std::string::npos;) {
        const std::size_t end = all.find(";;", at);
        const std::string one = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? end : end + 2;
        std::cerr << "== " << one << "\n";
        for (const auto& row : catalogue.Rows("EXPLAIN (ANALYZE, BUFFERS) " + one)) std::cerr << row[0] << "\n";
      }
    }
    TimeListViews(state, run, ListTimings(true, paymentQueries));
    // BV_UPGRADE_BENCH_HOLD names a file: while it exists the server stays up with the generated
    // database, for plans read by hand (psql -h <socket folder> -U postgres <database>).
    if (const char* hold = std::getenv("BV_UPGRADE_BENCH_HOLD")) {
      std::cerr << "holding while " << hold << " exists: socket folder " << server.SocketDir().string() << ", database "
                << ConnectionManagerSQL::GetFixedName(name) << std::endl;
      while (std::filesystem::exists(hold)) ::sleep(5);
    }
  }
  modProvider::SetDocumentProvider(nullptr);
  doc = nullptr;
  modQuorvane::SetApplication(nullptr);
  std::filesystem::remove_all(dir);
}

BENCHMARK(ServerSteps30And31)->Arg(BenchDonors())->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
