// Inserts through an ADO Command against the strictest loop by hand, on both providers in one run:
// 100,000 rows (BV_BENCH_ROWS) in one transaction, three parameters set per row, into a table
// with a trigger that adds each gift to its donor's totals (a row of 1,000, as the donor aggregates
// are kept); the hand loop writes a table made the same way with the same trigger, its insert
// prepared once and bound per row.
//   - the file database (Jet provider) against sqlite3_prepare_v2 / bind / step / reset, the raw
//     connection with the provider's settings (rollback journal synced on commit, its page cache,
//     overwriting of deleted rows, foreign keys);
//   - the server (SQL Server provider, the benchmark's own PostgreSQL) against the translated
//     insert prepared once on the session and PQexecPrepared per row, both sessions' server
//     processes on one processor; `ratio_guarded` against the same loop with a savepoint per row
//     (what lets a failed statement undo only itself).
// The runs alternate in interleaved rounds (both orders; BV_BENCH_ROUNDS) and report the median of
// the rounds' ratios; the goal is a `ratio` of 1.2 at most on each (counter goal_met).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "ado/catalog.h"
#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "bench_files.h"
#include "com/variant.h"
#include "pg_bench.h"
#include "ratio.h"
#include "testing/bench_timing.h"
#include "testing/pg_server.h"

namespace {

using ado_bench::Seconds;

const int kInserts = static_cast<int>(testing_support::EnvCount("BV_BENCH_ROWS", 100000));
const int kRounds = static_cast<int>(testing_support::EnvCount("BV_BENCH_ROUNDS", 5));

com::Variant Int(std::int32_t v) { return com::Variant(v); }

// kInserts rows through one Command with three parameters, in one transaction: the importer's
// shape, the values set on the parameters row after row.
double CommandInserts(const com::ComPtr<ado::Connection>& conn) {
  auto cmd = com::MakeObject<ado::Command>();
  cmd->SetActiveConnection(com::Variant(conn));
  cmd->SetCommandText("INSERT INTO gifts (Name, Amount, Given) VALUES (?, ?, ?)");
  auto params = cmd->GetParameters();
  params->Append(com::Variant(cmd->CreateParameter(com::Variant("n"), Int(ado::adVarWChar), Int(ado::adParamInput), Int(50), com::Variant(""))));
  params->Append(com::Variant(cmd->CreateParameter(com::Variant("a"), Int(ado::adCurrency), Int(ado::adParamInput), Int(8), com::Variant(0.0))));
  params->Append(com::Variant(cmd->CreateParameter(com::Variant("g"), Int(ado::adDate), Int(ado::adParamInput), Int(8), com::Variant(0.0))));
  return Seconds([&] {
    conn->BeginTrans();
    com::Variant affected;
    for (int i = 0; i < kInserts; ++i) {
      params->Item(Int(0))->SetValue(com::Variant("Donor " + std::to_string(i)));
      params->Item(Int(1))->SetValue(com::Variant(i * 1.25));
      params->Item(Int(2))->SetValue(com::Variant::FromDate(45000.0 + i % 900));
      cmd->Execute(affected, com::Missing(), Int(ado::adExecuteNoRecords));
    }
    conn->CommitTrans();
  });
}

// ---- The file database ----

std::string FreshPath(const char* what) {
  std::string p = (std::filesystem::temp_directory_path() /
                   ("ado-inserts-bench-" + std::to_string(getpid()) + "-" + what + ".bds")).string();
  std::filesystem::remove(p);
  ado_bench::RemoveAtExit(p);
  return p;
}

// A new database with the gifts table, the donors' totals and the trigger that keeps them (added
// outside the provider, whose dialect has no triggers).
void NewDatabase(const std::string& path) {
  auto catalog = com::MakeObject<ado::Catalog>();
  auto conn = catalog->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  com::Variant n;
  conn->Execute("CREATE TABLE gifts (Id COUNTER PRIMARY KEY, Name TEXT(50), Amount CURRENCY, Given DATETIME, Visits LONG)",
                n, com::Missing());
  conn->Execute("CREATE TABLE donor_totals (DonorId LONG PRIMARY KEY, Gifts LONG, Total CURRENCY)", n, com::Missing());
  conn->Close();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (sqlite3_exec(db,
                   "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < 999) "
                   "INSERT INTO donor_totals SELECT i, 0, 0 FROM d;"
                   "CREATE TRIGGER gifts_totals AFTER INSERT ON gifts BEGIN UPDATE donor_totals "
                   "SET Gifts = Gifts + 1, Total = Total + NEW.Amount WHERE DonorId = NEW.Id % 1000; END",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    std::abort();  // without its trigger the table would measure something else
  sqlite3_close(db);
}

// The same rows through one prepared statement.
double RawFileInserts(sqlite3* db) {
  return Seconds([&] {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO gifts (Name, Amount, Given) VALUES (?, ?, ?)", -1, &s, nullptr);
    for (int i = 0; i < kInserts; ++i) {
      std::string name = "Donor " + std::to_string(i);
      sqlite3_bind_text(s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(s, 2, i * 1.25);
      sqlite3_bind_double(s, 3, 45000.0 + i % 900);
      if (sqlite3_step(s) != SQLITE_DONE) std::abort();  // a failing baseline would measure nothing
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
}

void BM_FileDatabaseCommandInserts(benchmark::State& state) {
  const std::string adoPath = FreshPath("ado"), rawPath = FreshPath("raw");
  NewDatabase(adoPath);
  NewDatabase(rawPath);
  auto conn = com::MakeObject<ado::Connection>();
  conn->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + adoPath), com::Missing(), com::Missing(),
             com::Missing());
  sqlite3* raw = nullptr;
  sqlite3_open_v2(rawPath.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(raw, 30000);
  sqlite3_exec(raw,
               "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536; "
               "PRAGMA secure_delete=FAST; PRAGMA foreign_keys=ON",
               nullptr, nullptr, nullptr);
  ado_bench::AlternateRoundsAndReport(
      state, 1, [&](int) { return CommandInserts(conn); }, {{"ratio", [&](int) { return RawFileInserts(raw); }}},
      kInserts, "us_per_row");
  ado_bench::ReportGoal(state, "ratio", 1.2);
  sqlite3_close(raw);
  conn.reset();
  std::filesystem::remove(adoPath);
  std::filesystem::remove(rawPath);
}

// ---- The server ----

constexpr const char* kServerDatabase = "ado_inserts_bench";

// The provider's connection to the benchmark's database; the tables and triggers made on first use.
com::ComPtr<ado::Connection> OpenServer() {
  static const bool ready = [] {
    testing_support::PgServer::Shared().CreateDatabase(kServerDatabase);
    auto conn = com::MakeObject<ado::Connection>();
    conn->Open(com::Variant(ado_bench::PgConnectionString(kServerDatabase)), com::Missing(), com::Missing(), com::Missing());
    com::Variant n;
    for (const char* t : {"gifts", "raw_gifts"})
      conn->Execute(std::string("CREATE TABLE ") + t +
                        " (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(50), Amount money, Given datetime, Visits int)",
                    n, com::Missing());
    conn->Execute("CREATE TABLE donor_totals (DonorId int PRIMARY KEY, Gifts int, Total money)", n, com::Missing());
    conn->Close();
    testing_support::PgClient raw(kServerDatabase);
    const std::string failed = raw.Exec(
        "INSERT INTO dbo.donor_totals SELECT i, 0, 0 FROM generate_series(0, 999) i;"
        "CREATE FUNCTION dbo.gifts_totals() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "UPDATE dbo.donor_totals SET gifts = gifts + 1, total = total + NEW.amount WHERE donorid = NEW.id % 1000; "
        "RETURN NULL; END $$;"
        "CREATE TRIGGER gifts_totals AFTER INSERT ON dbo.gifts FOR EACH ROW EXECUTE FUNCTION dbo.gifts_totals();"
        "CREATE TRIGGER raw_gifts_totals AFTER INSERT ON dbo.raw_gifts FOR EACH ROW EXECUTE FUNCTION dbo.gifts_totals();");
    if (!failed.empty()) std::abort();  // without its trigger the table would measure something else
    return true;
  }();
  (void)ready;
  auto conn = com::MakeObject<ado::Connection>();
  conn->Open(com::Variant(ado_bench::PgConnectionString(kServerDatabase)), com::Missing(), com::Missing(), com::Missing());
  return conn;
}

// A row's texts as the hand loop sends them: the name, the amount by std::to_chars (the cheapest
// way to write a double) and one date.
struct RowTexts {
  explicit RowTexts(int i) : name("Donor " + std::to_string(i)) {
    *std::to_chars(amount, amount + sizeof amount - 1, i * 1.25).ptr = '\0';
  }
  std::string name;
  char amount[32];
  const char* values[3] = {name.c_str(), amount, "2023-03-15 00:00:00.000"};
};

// The same rows by hand: the translated insert prepared once on the session, then bound and
// executed per row, all in one transaction.
double RawServerInserts(PGconn* pg) {
  static bool prepared = [&] {
    // The provider's session settings: its command time-out (30 s, armed by the server for every
    // statement) and no compiling of plans.
    PQclear(PQexec(pg, "SET statement_timeout = 30000; SET jit = off"));
    PGresult* r = PQprepare(pg, "raw_insert", "INSERT INTO dbo.raw_gifts (name, amount, given) VALUES ($1, $2, $3)", 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
  }();
  if (!prepared) std::abort();  // a failing baseline would measure nothing
  return Seconds([&] {
    PQclear(PQexec(pg, "BEGIN"));
    for (int i = 0; i < kInserts; ++i) {
      const RowTexts row(i);
      PGresult* r = PQexecPrepared(pg, "raw_insert", 3, row.values, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
      PQclear(r);
    }
    PQclear(PQexec(pg, "COMMIT"));
  });
}

// The same loop with each insert under its own savepoint, prepared too and sent in one pipeline
// with it (what a failed statement needs so that it undoes only itself): the share of the
// provider's time that the guard takes.
double RawGuardedServerInserts(PGconn* pg) {
  static bool prepared = [&] {
    bool ok = true;
    for (auto [name, text] : {std::pair{"raw_savepoint", "SAVEPOINT bv_statement"},
                              std::pair{"raw_release", "RELEASE SAVEPOINT bv_statement"}}) {
      PGresult* r = PQprepare(pg, name, text, 0, nullptr);
      ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    return ok;
  }();
  if (!prepared) std::abort();
  return Seconds([&] {
    PQclear(PQexec(pg, "BEGIN"));
    for (int i = 0; i < kInserts; ++i) {
      const RowTexts row(i);
      PQenterPipelineMode(pg);
      PQsendQueryPrepared(pg, "raw_savepoint", 0, nullptr, nullptr, nullptr, 0);
      PQsendQueryPrepared(pg, "raw_insert", 3, row.values, nullptr, nullptr, 0);
      PQsendQueryPrepared(pg, "raw_release", 0, nullptr, nullptr, nullptr, 0);
      PQpipelineSync(pg);
      for (int command = 0; command < 3; ++command) {
        PGresult* r = PQgetResult(pg);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) std::abort();
        PQclear(r);
        PQclear(PQgetResult(pg));  // the command's end
      }
      PQclear(PQgetResult(pg));  // the sync
      PQexitPipelineMode(pg);
    }
    PQclear(PQexec(pg, "COMMIT"));
  });
}

void BM_ServerCommandInserts(benchmark::State& state) {
  auto conn = OpenServer();
  testing_support::PgClient raw(kServerDatabase);
  com::Variant none;
  const auto providerBackend = static_cast<pid_t>(conn->Execute("SELECT @@SPID", none, com::Missing())->Value(0).ToInt32());
  // This thread beside them: both sides take turns with their server process.
  state.counters["pinned"] =
      ado_bench::PinTogether({providerBackend, static_cast<pid_t>(PQbackendPID(raw.handle())), getpid()}) ? 1 : 0;
  ado_bench::AlternateRoundsAndReport(
      state, 1, [&](int) { return CommandInserts(conn); }, {{"ratio", [&](int) { return RawServerInserts(raw.handle()); }},
                                                          {"ratio_guarded", [&](int) { return RawGuardedServerInserts(raw.handle()); }}},
      kInserts, "us_per_row");
  ado_bench::ReportGoal(state, "ratio", 1.2);
}

BENCHMARK(BM_FileDatabaseCommandInserts)->Unit(benchmark::kMillisecond)->Iterations(1 + kRounds);
BENCHMARK(BM_ServerCommandInserts)->Unit(benchmark::kMillisecond)->Iterations(1 + kRounds);

}  // namespace

BENCHMARK_MAIN();
