// The steps to schemas 23 to 31 on a generated schema-22 Jet file: N donors (the argument,
// 1,000,000 by default through BV_UPGRADE_BENCH_DONORS), each an individual with one address (one
// donor in ten shares the address of the donor before it) and three gifts (the first a pledge)
// with five payments between them (generated_payments.h), a ledger transaction for each received
// payment, made set-based before the step to 23. Each gate's time is reported (the step to 23's
// eighteen steps as "step23 gate n"), and the whole of each step as a ratio of one plain pass over
// the donors ("UPDATE donor_donors SET zip = zip") measured in the same run. After the step to 31
// the donor and gift lists and the last-payment and top-gift queries are timed against
// hand-written statements over the base tables (list_timing.h). BV_UPGRADE_BENCH_KEEP names a
// path the file at 31 is copied to at the end, for a look at the engine's plans.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

#include "upgrade/Schema27.h"
#include "upgrade/modUpgrade.h"
#include "generated_payments.h"
#include "list_timing.h"
#include "timed_page.h"
#include "upgrade_host.h"
#include "testing/bench_scratch.h"

namespace {

using namespace benivo;
using namespace benivo::testupgrade;

void SchemaSteps(benchmark::State& state) {
  const auto donors = state.range(0);
  auto app = com::MakeObject<hostdouble::Application>();
  app->security->signedIn = app->security->hasSession = true;
  app->security->currentUser = com::MakeObject<hostdouble::User>();
  app->security->currentUser->userId = 7;
  app->security->allowed.insert("settings/database");  // the step to 31 compacts the file
  app->security->currentUser->name = "Ada";
  app->appDir = BV_UPGRADE_APP_DIR;  // the program folder
  modQuorvane::SetApplication(app);
  modUpgrade::AddUpgradeSqlFunctions();
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch("bv-upgrade-bench");
  const std::filesystem::path& dir = scratch.path();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Org Data.bds").string();
  CreateSchema22File(path);
  auto dialog = com::MakeObject<TimedDialog>();
  app->shell->dialog = dialog;
  app->modules->Register("Provider", com::ComPtr<com::IDispatch>(com::MakeObject<ProviderModuleServices>()));
  app->modules->Register("Donor", com::ComPtr<com::IDispatch>(com::MakeObject<DonorModuleDouble>()));
  app->modules->Register("Donation", com::ComPtr<com::IDispatch>(com::MakeObject<DonationModuleDouble>()));
  auto doc = com::MakeObject<DocumentProvider>();
  doc->SetDocumentType(0, true);
  doc->Load(path, "Ada");
  doc->OpenDataStore();
  modProvider::SetDocumentProvider(doc);
  auto exec = [&](const std::string& sql) { com::Call(doc, "Execute", sql); };

  exec("CREATE PROCEDURE vw_donor_list_query_simple AS SELECT id, [type], display, friendlyDisplay FROM donor_donors");
  exec("CREATE PROCEDURE vw_donor_gift_summary_query AS SELECT id AS donorId, 0 AS totalGifts, 0 AS totalGiftAmount, 0 "
       "AS totalGiftExpectedAmount, Null AS donorSince, 0 AS averageGiftAmount, 0 AS topGiftAmount, Null AS topGiftDate, "
       "0 AS lastPaymentAmount, Null AS lastPaymentDate, 0 AS lastPaymentGiftId FROM donor_donors");
  exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleId");
  exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleDisplay");

  // The records, set-based: a table of the numbers 0 to 999 crossed with itself.
  exec("CREATE TABLE bench_digits (i LONG PRIMARY KEY)");
  for (int i = 0; i < 10; ++i) exec("INSERT INTO bench_digits (i) VALUES (" + std::to_string(i) + ")");
  exec("CREATE TABLE bench_n (i LONG PRIMARY KEY)");
  exec("INSERT INTO bench_n (i) SELECT a.i * 100 + b.i * 10 + c.i FROM bench_digits AS a, bench_digits AS b, bench_digits AS c");
  const std::string n = std::to_string(donors);
  exec("INSERT INTO donor_donors (id, display, custom1, custom5, FKCustom7, FKMailing) SELECT x.i * 1000 + y.i + 1, "
       "'Donor', 'text', '', 0, IIf((x.i * 1000 + y.i + 1) Mod 10 = 0, x.i * 1000 + y.i, x.i * 1000 + y.i + 1) FROM "
       "bench_n AS x, bench_n AS y WHERE x.i * 1000 + y.i < " + n);
  exec("INSERT INTO donor_ext_inds (FKdonorId, fname, lName) SELECT id, 'Ann', 'Lee' FROM donor_donors");
  exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, created, custom1, pledge) SELECT d.id * 3 + k.i, d.id, d.id, "
       "#2024-01-01#, 'g', IIf(k.i = 0, -1, 0) FROM donor_donors AS d, bench_digits AS k WHERE k.i < 3");
  for (const auto& sql : PledgePayments("#", ", creditCardType", ", 0")) exec(sql);
  // The payments' type (a check), so that the gifts show in the gift list.
  exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Check')");
  exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (2, 'Check', 1)");
  exec("INSERT INTO donor_contactInfo_addresses (id, FKdonorId, address1) SELECT id, id, '1 Main St' FROM donor_donors");
  exec("INSERT INTO donor_gifts_payments_transactions (id, FKPayment, amount, lastactionby, transactiondate) SELECT id, "
       "id, actualAmount, 7, actualDate FROM donor_gifts_payments WHERE actualAmount <> 0");
  CountGeneratedRows(state, [&](const std::string& sql) { return com::Call(doc, "Execute", sql); });

  for (auto _ : state) {
    const auto base = Clock::now();
    exec("UPDATE donor_donors SET zip = zip");
    const double pass = Seconds(base, Clock::now());
    state.counters["donor pass s"] = pass;
    std::cerr << "donor pass: " << pass << " s" << std::endl;
    {
      const auto start = Clock::now();
      if (!modUpgrade::UpgradeToSchema23()) state.SkipWithError("the step to 23 failed");
      const auto end = Clock::now();
      ReportGates(state, dialog->script->asked, end, "step23 gate ");
      LogStep("23", Seconds(start, end), dialog->script->asked, end);
      state.counters["step 23 s"] = Seconds(start, end);
      state.counters["step 23 / donor pass"] = Seconds(start, end) / pass;
    }
    const std::pair<const char*, bool (*)(const std::string&)> steps[] = {{"24", &modUpgrade::UpgradeToSchema24},
                                                                         {"25", &modUpgrade::UpgradeToSchema25},
                                                                         {"26", &modUpgrade::UpgradeToSchema26},
                                                                         {"27", &modUpgrade::UpgradeToSchema27},
                                                                         {"28", &modUpgrade::UpgradeToSchema28},
                                                                         {"29", &modUpgrade::UpgradeToSchema29},
                                                                         {"30", &modUpgrade::UpgradeToSchema30},
                                                                         {"31", &modUpgrade::UpgradeToSchema31}};
    for (const auto& [schema, step] : steps) {
      dialog->script->asked.clear();
      const auto start = Clock::now();
      if (!step("22")) state.SkipWithError("a step failed");
      const auto end = Clock::now();
      ReportGates(state, dialog->script->asked, end, "gate ");
      LogStep(schema, Seconds(start, end), dialog->script->asked, end);
      state.counters[std::string("step ") + schema + " s"] = Seconds(start, end);
      state.counters[std::string("step ") + schema + " / donor pass"] = Seconds(start, end) / pass;
    }
    TimeListViews(state, [&](const std::string& sql) { return com::Call(doc, "Execute", sql); }, ListTimings(false, true));
  }
  modProvider::SetDocumentProvider(nullptr);
  doc = nullptr;
  modQuorvane::SetApplication(nullptr);
  if (const char* keep = std::getenv("BV_UPGRADE_BENCH_KEEP"))
    std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove_all(dir);
}

BENCHMARK(SchemaSteps)->Arg(BenchDonors())->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
