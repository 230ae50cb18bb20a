// A mailing's start on the generated database (1,000,000 donors and 3,000,000 gifts unless told
// otherwise: --donors=N --gifts=N), on the Jet file and on the test server's PostgreSQL
// (--engine=jet or pg): a donations smart list of 50,000 payments taken over into the conversion
// list (rows/s), and starts of labels and of letters from a smart list of 100,000 donors up to
// the recipients page (recipients/s), in --rounds=N interleaved rounds (5) with medians. Each
// beside the same work by hand on the engine in the same run, as the ratio: the conversion's
// INSERT … SELECT, the list's ids read, and for letters the strictest hand-written form of their
// merge data's work (see RunEngine), and that work over only the columns the start reads (told,
// no goal). Goals: at least 50,000 rows and 20,000 recipients a second, a letters start at most
// 1.5 times its work by hand; a missed goal is told, a wrong count fails.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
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
#include "../src/Recipients.h"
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

double MedianOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Runs one statement of the program's Jet dialect on the file; raises its failure.
void RunJet(sqlite3* db, const std::string& jet) {
  char* error = nullptr;
  const std::string sql = sql::Translate(jet, sql::Dialect::Jet, sql::Target::SQLite);
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "failed";
    sqlite3_free(error);
    throw std::runtime_error(message + " in " + sql.substr(0, 120));
  }
}

// A letters start's work by hand on the file: the key table's statements in one transaction,
// the recipients' statement stepped with every column taken as the engine holds it, the drop.
// Answers the rows read.
std::int64_t LettersByHand(sqlite3* db, const std::vector<std::string>& keyTable, const std::string& recipients,
                           const std::string& drop) {
  RunJet(db, "BEGIN");
  for (const std::string& statement : keyTable) RunJet(db, statement);
  RunJet(db, "COMMIT");
  const std::string sql = sql::Translate(recipients, sql::Dialect::Jet, sql::Target::SQLite);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  std::int64_t rows = 0, touched = 0;
  for (; sqlite3_step(st) == SQLITE_ROW; ++rows)
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: touched += sqlite3_column_int64(st, c); break;
        case SQLITE_FLOAT: touched += static_cast<std::int64_t>(sqlite3_column_double(st, c)); break;
        case SQLITE_NULL: break;
        default: touched += sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c); break;
      }
  sqlite3_finalize(st);
  benchmark::DoNotOptimize(touched);
  RunJet(db, drop);
  return rows;
}

// Runs one statement of the program's T-SQL dialect on the server; raises its failure.
void RunPg(pg_conn* db, const std::string& tsql) {
  PGresult* r = PQexec(db, sql::Translate(tsql, sql::Dialect::TSql, sql::Target::PostgreSQL).c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  const std::string message = ok ? "" : PQresultErrorMessage(r);
  PQclear(r);
  if (!ok) throw std::runtime_error(message + " in " + tsql.substr(0, 120));
}

// The same on the server: the recipients' rows in one result, every value of every row taken.
std::int64_t LettersByHand(pg_conn* db, const std::vector<std::string>& keyTable, const std::string& recipients,
                           const std::string& drop) {
  RunPg(db, "BEGIN");
  for (const std::string& statement : keyTable) RunPg(db, statement);
  RunPg(db, "COMMIT");
  PGresult* r = PQexec(db, sql::Translate(recipients, sql::Dialect::TSql, sql::Target::PostgreSQL).c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    throw std::runtime_error(message);
  }
  const int rows = PQntuples(r), columns = PQnfields(r);
  std::int64_t touched = 0;
  for (int row = 0; row < rows; ++row)
    for (int c = 0; c < columns; ++c)
      if (!PQgetisnull(r, row, c)) touched += PQgetlength(r, row, c) + *PQgetvalue(r, row, c);
  PQclear(r);
  benchmark::DoNotOptimize(touched);
  RunPg(db, drop);
  return rows;
}

}  // namespace

namespace {

// One engine's run: "jet" on a generated file, "pg" on a generated database of the test server.
int RunEngine(const std::string& engine, donors::bench::Size size, int rounds, const std::filesystem::path& dir) {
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
    // Opened as the program opens its files: without the library's lock around every call.
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The settings the program's connections have: their page cache (the engine's default is
    // 2 MB), every commit synced, freed pages overwritten where that costs no extra writes.
    sqlite3_exec(raw, "PRAGMA cache_size = -65536; PRAGMA synchronous = FULL; PRAGMA secure_delete = FAST", nullptr, nullptr,
                 nullptr);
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

  // Starts from a smart list of donors, labels (no merge data) and letters (with them), in
  // interleaved rounds beside readings by hand: the list's ids alone, and the strictest
  // hand-written form of a letters start's work on the engine. That form writes the rows the
  // start writes, each statement prepared once: the key table made, filled from the list's
  // statement by one INSERT … SELECT and indexed in one transaction, the recipients' statement
  // over it with every column of every row read, the table dropped. The same again over the
  // statement the start opens, which names only the columns its copy reads.
  const std::string listSql = "SELECT id AS donor_queryid, id AS seq FROM donor_donors WHERE id <= " + std::to_string(donors);
  const std::string ids = "SELECT id FROM donor_donors WHERE id <= " + std::to_string(donors) + " ORDER BY id";
  sievra->manager->lists[50] = {"Donors", "donors", listSql};
  RecipientContext recipients;
  recipients.sqlServer = pg;
  const std::string keys = "[handKeys]";
  const std::vector<std::string> keyTable = {
      "CREATE TABLE " + keys + " (Id int)",
      "INSERT INTO " + keys + " (Id) SELECT q.donor_queryid FROM (" + listSql + ") q",
      "CREATE INDEX idx_hand_id ON " + keys + " (id)"};
  // The statement whole (the goal's work by hand), and as the start opens it: only the columns
  // its copy reads.
  const std::string recipientSql = RecipientStatement(contentDonors, keys, recipients),
                    readSql = RecipientStatementAsRead(contentDonors, keys, recipients, false);
  const std::string dropKeys = "DROP TABLE " + keys;
  auto lettersByHand = [&](const std::string& statement) -> std::int64_t {
    if (!pg) return LettersByHand(raw, keyTable, statement, dropKeys);
    return LettersByHand(client->handle(), keyTable, statement, dropKeys);
  };
  const char* kinds[] = {"labels", "letters"};
  std::vector<double> startTimes[2], idsTimes, handTimes, readTimes;
  std::int32_t counts[2] = {0, 0};
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < 2; ++k) {
      const std::int32_t function = k == 0 ? 2 : 1;
      Variant job;
      // The job of the round before goes first, outside the time: a first start has none.
      app->session->values.erase("mailing-process-list");
      startTimes[k].push_back(Seconds([&] {
        job = mailing->StartMailingProcess(Variant(function), Variant(1), Variant(50), Variant::Missing(), Variant(false),
                                           Variant(""), Variant("quorvane://donor/mailing-center"), Variant::Missing(),
                                           Variant::Missing(), Variant(""), Variant(""), Variant(""));
      }));
      counts[k] = job.IsObject() && !job.IsNothing() ? com::Get(com::Get(job, "Items"), "Count").ToInt32() : 0;
      if (counts[k] != donors) status = 1;
    }
    idsTimes.push_back(Seconds([&] { byHand(ids, ids, true); }));
    std::int64_t handRows = 0, readRows = 0;
    handTimes.push_back(Seconds([&] { handRows = lettersByHand(recipientSql); }));
    readTimes.push_back(Seconds([&] { readRows = lettersByHand(readSql); }));
    if (handRows != donors || readRows != donors)
      throw std::runtime_error("the letters' work by hand read " + std::to_string(handRows) + " and " +
                               std::to_string(readRows) + " rows");
  }
  const double idsRead = MedianOf(idsTimes), hand = MedianOf(handTimes), read = MedianOf(readTimes);
  std::printf("  (medians of %d rounds) the ids read by hand %.3f s; a letters start's work by hand %.3f s (over the "
              "columns the start reads %.3f s)\n",
              rounds, idsRead, hand, read);
  for (int k = 0; k < 2; ++k) {
    const double start = MedianOf(startTimes[k]);
    std::printf("  start of %s from %lld donors: %d recipients in %.3f s = %.0f recipients/s (ratio %.1f to the ids read",
                kinds[k], static_cast<long long>(donors), counts[k], start, counts[k] / start, start / idsRead);
    if (k == 1) std::printf(", %.2f to its work by hand, %.2f to it over the columns read", start / hand, start / read);
    std::printf(")\n");
    testing_support::GoalAtLeast(engine + "  start of " + kinds[k], counts[k] / start, 20000, " recipients/s");
  }
  testing_support::GoalAtMost(engine + "  start of letters against its work by hand", MedianOf(startTimes[1]) / hand, 1.5,
                              "x");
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
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
    if (a.rfind("--gifts=", 0) == 0) size.gifts = std::stoll(a.substr(8));
    if (a.rfind("--engine=", 0) == 0) engines = {a.substr(9)};
    if (a.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::stoi(a.substr(9)));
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
      status |= RunEngine(engine, size, rounds, dir);
    } catch (const std::exception& e) {
      std::printf("%s failed: %s\n", engine.c_str(), e.what());
      status = 1;
    }
    std::filesystem::remove_all(dir);
  }
  return status;
}
