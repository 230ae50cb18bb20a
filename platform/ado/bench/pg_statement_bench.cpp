// Statements one at a time through the SQL Server provider against raw libpq, in the same run,
// on the benchmark's own PostgreSQL server: parameterised inserts inside one transaction through
// an ADO Command against the strictest loop by hand (the insert prepared once, PQexecPrepared per
// row, one transaction, a table made the same way with the same triggers), and single-row
// INSERT, UPDATE and keyed SELECT through Connection.Execute against PQexec of the same
// translated text. The inserts run in interleaved rounds (both orders) with both sessions' server
// processes on one processor and report the median of the rounds' ratios; the goal is a median
// `ratio` of 1.2 at most (counter goal_met; the label says when it is missed). `ratio_guarded`
// compares with the same loop under a savepoint per row released after it. BV_BENCH_ROWS and
// BV_BENCH_ROUNDS change the size.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <utility>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/variant.h"
#include "pg_bench.h"
#include "ratio.h"
#include "testing/bench_timing.h"
#include "testing/pg_server.h"

namespace {

using testing_support::PgServer;

const int kInserts = static_cast<int>(testing_support::EnvCount("BV_BENCH_ROWS", 20000));
constexpr int kSingles = 1000;

std::string ConnectionString() { return ado_bench::PgConnectionString("ado_stmt_bench"); }

com::ComPtr<ado::Connection> OpenConnection() {
  static const bool ready = [] {
    PgServer::Shared().CreateDatabase("ado_stmt_bench");
    auto conn = com::MakeObject<ado::Connection>();
    conn->Open(com::Variant(ConnectionString()), com::Missing(), com::Missing(), com::Missing());
    com::Variant n;
    for (const char* t : {"gifts", "raw_gifts"})
      conn->Execute(std::string("CREATE TABLE ") + t +
                        " (Id int IDENTITY(1,1) PRIMARY KEY, Name nvarchar(50), Amount money, Given datetime, Visits int)",
                    n, com::Missing());
    return true;
  }();
  (void)ready;
  auto conn = com::MakeObject<ado::Connection>();
  conn->Open(com::Variant(ConnectionString()), com::Missing(), com::Missing(), com::Missing());
  return conn;
}

using ado_bench::Seconds;

com::Variant Int(std::int32_t v) { return com::Variant(v); }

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

// A row's texts as the hand loops send them: the name, the amount by std::to_chars (the cheapest
// way to write a double) and one date.
struct RowTexts {
  explicit RowTexts(int i) : name("Donor " + std::to_string(i)) {
    *std::to_chars(amount, amount + sizeof amount - 1, i * 1.25).ptr = '\0';
  }
  std::string name;
  char amount[32];
  const char* values[3] = {name.c_str(), amount, "2023-03-15 00:00:00.000"};
};

// The same rows by hand: the translated insert prepared once on the session (with the guard's
// two statements), then bound and executed per row, all in one transaction.
double RawInserts(PGconn* pg) {
  static bool prepared = [&] {
    // The provider's session settings: its command time-out (30 s, armed by the server for every
    // statement) and no compiling of plans.
    PQclear(PQexec(pg, "SET statement_timeout = 30000; SET jit = off"));
    bool ok = true;
    for (auto [name, text] : {std::pair{"raw_insert", "INSERT INTO dbo.raw_gifts (name, amount, given) VALUES ($1, $2, $3)"},
                              std::pair{"raw_savepoint", "SAVEPOINT bv_statement"},
                              std::pair{"raw_release", "RELEASE SAVEPOINT bv_statement"}}) {
      PGresult* r = PQprepare(pg, name, text, 0, nullptr);
      ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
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
double RawGuardedInserts(PGconn* pg) {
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

void BM_PgCommandInsertsRatio(benchmark::State& state) {
  auto conn = OpenConnection();
  testing_support::PgClient raw("ado_stmt_bench");
  com::Variant none;
  const auto providerBackend = static_cast<pid_t>(conn->Execute("SELECT @@SPID", none, com::Missing())->Value(0).ToInt32());
  // This thread beside them: both sides take turns with their server process, and a client moved
  // between cores mid-run made single rounds range 0.9-2.1.
  state.counters["pinned"] =
      ado_bench::PinTogether({providerBackend, static_cast<pid_t>(PQbackendPID(raw.handle())), getpid()}) ? 1 : 0;
  ado_bench::AlternateRoundsAndReport(
      state, 1, [&](int) { return CommandInserts(conn); }, {{"ratio", [&](int) { return RawInserts(raw.handle()); }},
              {"ratio_guarded", [&](int) { return RawGuardedInserts(raw.handle()); }}},
      kInserts, "us_per_row");
  ado_bench::ReportGoal(state, "ratio", 1.2);
}

double ExecuteSingles(const com::ComPtr<ado::Connection>& conn, int round) {
  return Seconds([&] {
    com::Variant affected;
    for (int i = 0; i < kSingles; ++i) {
      std::string id = std::to_string(round * kSingles + i + 1);
      conn->Execute("INSERT INTO gifts (Name, Amount, Given) VALUES ('Donor " + std::to_string(i) + "', 12.5, '1/5/2024')",
                    affected, Int(ado::adExecuteNoRecords));
      conn->Execute("UPDATE gifts SET Visits = " + std::to_string(i) + " WHERE Id = " + id, affected,
                    Int(ado::adExecuteNoRecords));
      auto rs = conn->Execute("SELECT Name, Amount FROM gifts WHERE Id = " + id, affected, com::Missing());
      benchmark::DoNotOptimize(rs->Value(0).vt());
    }
  });
}

double RawSingles(PGconn* pg, int round) {
  return Seconds([&] {
    for (int i = 0; i < kSingles; ++i) {
      std::string id = std::to_string(round * kSingles + i + 1);
      PQclear(PQexec(pg, ("INSERT INTO dbo.raw_gifts (name, amount, given) VALUES ('Donor " + std::to_string(i) +
                          "', 12.5, '2024-01-05')").c_str()));
      PQclear(PQexec(pg, ("UPDATE dbo.raw_gifts SET visits = " + std::to_string(i) + " WHERE id = " + id).c_str()));
      PGresult* r = PQexec(pg, ("SELECT name, amount FROM dbo.raw_gifts WHERE id = " + id).c_str());
      if (PQntuples(r) > 0) benchmark::DoNotOptimize(std::string(PQgetvalue(r, 0, 0)));
      PQclear(r);
    }
  });
}

void BM_PgSingleStatementsRatio(benchmark::State& state) {
  auto conn = OpenConnection();
  testing_support::PgClient raw("ado_stmt_bench");
  ado_bench::AlternateAndReport(
      state, [&](int round) { return ExecuteSingles(conn, round); },
      [&](int round) { return RawSingles(raw.handle(), round); }, 3.0 * kSingles, "us_per_statement");
}

}  // namespace

BENCHMARK(BM_PgCommandInsertsRatio)->Unit(benchmark::kMillisecond)->Iterations(1 + testing_support::EnvCount("BV_BENCH_ROUNDS", 9));
BENCHMARK(BM_PgSingleStatementsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
