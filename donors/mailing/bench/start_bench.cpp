// A mailing's start on the generated database (1,000,000 donors and 3,000,000 gifts unless told
// otherwise: --donors=N --gifts=N), on the Jet file and on the test server's PostgreSQL (--engine=jet or pg): a donations smart list of 50,000 payments
// taken over into the conversion list (rows/s), and a start of labels and of letters from a
// smart list of 100,000 donors up to the recipients page (recipients/s). Each beside the same
// rows read or written by hand on the engine in the same run, as the ratio. Goals: at least
// 50,000 rows and 20,000 recipients a second; a missed goal is told, a wrong count fails.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../bench/generator.h"
#include "contact/Register.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "fixture.h"
#include "mailing/MailingManage.h"
#include "mailing/MailingProcess.h"
#include "mailing/Register.h"
#include "mailinglists/EmailService.h"
#include "mailinglists/MailingLists.h"
#include "mailinglists/Register.h"
#include "procedures/accessors.h"
#include "qvapui/qvapui.h"
#include "services/Codes.h"
#include "services/CustomFields.h"
#include "services/HistoryManage.h"
#include "sql/translator.h"
#include "start_host.h"
#include "testing/bench_goal.h"
#include "testing/bench_scratch.h"
#include "testing/pg_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using com::Variant;

double Seconds(const std::function<void()>& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void ByHand(sqlite3* db, const std::string& jet, bool read) {
  const std::string sql = sql::Translate(jet, sql::Dialect::Jet, sql::Target::SQLite);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  while (sqlite3_step(st) == SQLITE_ROW)
    if (read) benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
  sqlite3_finalize(st);
}

}  // namespace

namespace {

// One engine's run: "jet" on a generated file, "pg" on a generated database of the test server.
int RunEngine(const std::string& engine, donors::bench::Size size, const std::filesystem::path& dir) {
  using namespace donors::mailing;
  namespace mailinglists = donors::mailinglists;
  const bool pg = engine == "pg";
  const std::int64_t payments = std::min<std::int64_t>(50000, size.gifts), donors = std::min<std::int64_t>(100000, size.donors);
  int status = 0;
  auto app = com::MakeObject<donors::contact::testing::App>();
  auto shell = com::MakeObject<starttest::StartShell>();
  shell->dialog = app->dialog;
  shell->pageHandlesStop = true;
  app->shell = shell;
  app->session = com::MakeObject<starttest::StartSession>();
  auto context = com::MakeObject<modkit_test::FakeContext>();
  context->dialog = app->dialog;
  context->closeAfterPage = false;
  benivo::modQuorvane::SetApplication(app);
  benivo::modQuorvane::SetModuleContext(context);
  auto lists = com::MakeObject<mailinglists::ListManage>();
  auto mailing = com::MakeObject<MailingManage>();
  app->services->lists = lists;
  app->services->mailing = mailing;
  app->services->email = com::MakeObject<mailinglists::EmailServiceManage>();
  // The progress window's controller (nothing to show here).
  auto dialogs = com::MakeObject<testing_support::Fake>("dialogs");
  auto progress = com::MakeObject<testing_support::Fake>("progress");
  dialogs->On("NewDialog", [&](std::span<Variant>) { return testing_support::V(progress); });
  app->services->dialogs = dialogs;
  app->core->history = com::MakeObject<benivo::HistoryManage>();
  app->core->fields = com::MakeObject<benivo::CustomFields>();
  auto sievra = com::MakeObject<starttest::FakeSievra>();
  app->modules->Register("sievra", sievra);

  auto doc = com::MakeObject<benivo::DocumentProvider>();
  sqlite3* raw = nullptr;
  std::unique_ptr<testing_support::PgClient> client;
  if (!pg) {
    const std::string path = (dir / "bench.bds").string();
    benivo::JetTemplate::Write(path);
    donors::bench::GenerateJet(path, size);
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    sqlite3_open(path.c_str(), &raw);
    app->provider->documentType = 0;
  } else {
    const std::string host = testing_support::SharedServerAddress();
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    app->appDir = (dir / "app").string();
    app->provider->documentType = 1;
    auto creator = com::MakeObject<benivo::DatastoreSQL>();
    creator->CreateDatabase("Mailing Start Bench", host, "Ada", "postgres", "pw", false, false, com::Missing());
    const std::string database = benivo::ConnectionManagerSQL::GetFixedName("Mailing Start Bench");
    donors::bench::GeneratePg(database, size);
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant("postgres"), Variant("pw"));
    client = std::make_unique<testing_support::PgClient>(database);
    client->Exec("SET search_path = dbo, public, tsql");
  }
  doc->OpenDataStore();
  app->document->real = doc;
  auto codes = com::MakeObject<benivo::Codes>();
  codes->OnInitialize();
  app->core->codes = codes;
  // By hand on the engine: a statement of the program's dialect, rows read or not.
  auto byHand = [&](const std::string& jet, const std::string& server, bool read) {
    if (!pg) return ByHand(raw, jet, read);
    if (read) benchmark::DoNotOptimize(client->Rows(server).size());
    else if (const std::string failed = client->Exec(server); !failed.empty()) throw std::runtime_error(failed);
  };
  // The payments of the first gifts, received.
  doc->Execute("INSERT INTO donor_gifts_payments (giftId, actualDate, actualAmount, receipt, receiptNumber) SELECT id, "
               "GiftDate, Amount, 0, 0 FROM donor_gifts WHERE id <= " + std::to_string(payments));
  std::printf("%s  %lld donors, %lld gifts\n", engine.c_str(), static_cast<long long>(size.donors),
              static_cast<long long>(size.gifts));

  // The donations smart list into list 7, beside the same INSERT … SELECT by hand.
  const std::string gifts = "SELECT p.id AS payment_queryid, p.actualDate AS donation_payment_general_date, "
                            "g.donorId AS donor_donorid, p.id AS seq FROM donor_gifts_payments p INNER JOIN donor_gifts g "
                            "ON g.id = p.giftId WHERE p.id <= " + std::to_string(payments);
  sievra->manager->lists[51] = {"Payments", "donations", gifts};
  Variant list = com::Call(Variant(sievra->manager), "GetList", 51), canceled(false);
  const double load = Seconds([&] {
    mailing->LoadDonationMailingListFromSmartList(list, Variant(7), Variant(false), canceled, Variant("run-1"));
  });
  const std::string handInsert = "INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) SELECT 7, q.payment_queryid, "
                                 "'run-2' FROM (" + gifts + ") q WHERE q.donation_payment_general_date IS NOT NULL";
  const double byHandLoad = Seconds([&] { byHand(handInsert, handInsert, false); });
  std::printf("  donations list into list 7: %lld rows in %.3f s = %.0f rows/s (by hand %.3f s, ratio %.2f)\n",
              static_cast<long long>(payments), load, payments / load, byHandLoad, load / byHandLoad);
  testing_support::GoalAtLeast(engine + "  donations list into list 7", payments / load, 50000, " rows/s");

  // Starts from a smart list of donors, labels (no merge data) and letters (with them).
  const std::string ids = "SELECT id FROM donor_donors WHERE id <= " + std::to_string(donors) + " ORDER BY id";
  sievra->manager->lists[50] = {"Donors", "donors",
                                "SELECT id AS donor_queryid, id AS seq FROM donor_donors WHERE id <= " + std::to_string(donors)};
  const double byHandRead = Seconds([&] { byHand(ids, ids, true); });
  for (std::int32_t function : {2, 1}) {
    Variant job;
    const double start = Seconds([&] {
      job = mailing->StartMailingProcess(Variant(function), Variant(1), Variant(50), Variant::Missing(), Variant(false),
                                         Variant(""), Variant("quorvane://donor/mailing-center"), Variant::Missing(),
                                         Variant::Missing(), Variant(""), Variant(""), Variant(""));
    });
    const std::int32_t count = job.IsObject() && !job.IsNothing() ? com::Get(com::Get(job, "Items"), "Count").ToInt32() : 0;
    std::printf("  start of %s from %lld donors: %d recipients in %.3f s = %.0f recipients/s (reading the ids by hand "
                "%.3f s, ratio %.1f)\n",
                function == 2 ? "labels" : "letters", static_cast<long long>(donors), count, start, count / start,
                byHandRead, start / byHandRead);
    if (count != donors) status = 1;
    testing_support::GoalAtLeast(engine + "  start of " + (function == 2 ? "labels" : "letters"), count / start, 20000,
                                 " recipients/s");
  }
  for (const auto& e : app->shell->errors) std::printf("  error: %s\n", e.message.c_str());
  if (raw) sqlite3_close(raw);
  app->session->values.clear();
  app->document->real = nullptr;
  benivo::modQuorvane::SetApplication(nullptr);
  benivo::modQuorvane::SetModuleContext(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  donors::bench::Size size;
  std::vector<std::string> engines = {"jet", "pg"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
    if (a.rfind("--gifts=", 0) == 0) size.gifts = std::stoll(a.substr(8));
    if (a.rfind("--engine=", 0) == 0) engines = {a.substr(9)};
  }
  auto& registry = com::ClassRegistry::Instance();
  qvapui::RegisterQvapuiClasses(registry);
  donors::contact::RegisterContactClasses(registry);
  donors::mailinglists::RegisterMailingListClasses(registry);
  donors::mailing::RegisterMailingClasses(registry);
  int status = 0;
  for (const std::string& engine : engines) {
    // Removed however the run ends: its generated databases are large.
    const testing_support::ScratchFolder scratch("bv-mailing-start-bench-" + engine);
    const std::filesystem::path& dir = scratch.path();
    std::filesystem::create_directories(dir);
    try {
      status |= RunEngine(engine, size, dir);
    } catch (const std::exception& e) {
      std::printf("%s failed: %s\n", engine.c_str(), e.what());
      status = 1;
    }
    std::filesystem::remove_all(dir);
  }
  return status;
}
