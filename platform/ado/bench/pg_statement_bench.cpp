// Statements one at a time through the SQL Server provider against raw libpq, in the same run,
// on the benchmark's own PostgreSQL server: single-row INSERT, UPDATE and keyed SELECT through
// Connection.Execute against PQexec of the same translated text, alternating the two and
// reporting the ratio of their best runs. (The Command's inserts against the strictest loop by
// hand are in command_inserts_bench.cpp.)
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

// Each pass of the loops below issues three statements, so one round is 3,000 statements.
constexpr int kSingles = 1000;

std::string ConnectionString() { return ado_bench::PgConnectionString("ado_stmt_bench"); }

// Returns a new connection on each call, but the database and its tables are created only on the
// first, by the static's initialiser.
com::ComPtr<ado::Connection> OpenConnection() {
  static const bool ready = [] {
    PgServer::Shared().CreateDatabase("ado_stmt_bench");
    auto conn = com::MakeObject<ado::Connection>();
    conn->Open(com::Variant(ConnectionString()), com::Missing(), com::Missing(), com::Missing());
    com::Variant n;
    // Both tables are created through the provider from one definition, so the two sides write to
    // the same columns, key and identity.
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

double ExecuteSingles(const com::ComPtr<ado::Connection>& conn, int round) {
  return Seconds([&] {
    com::Variant affected;
    for (int i = 0; i < kSingles; ++i) {
      // The key the INSERT below is expected to draw from IDENTITY(1,1): round 2, i = 0 gives
      // 2001. This holds only if rounds count up from 0 on fresh tables and every insert takes
      // exactly one number.
      std::string id = std::to_string(round * kSingles + i + 1);
      conn->Execute("INSERT INTO gifts (Name, Amount, Given) VALUES ('Donor " + std::to_string(i) + "', 12.5, '1/5/2024')",
                    affected, Int(ado::adExecuteNoRecords));
      conn->Execute("UPDATE gifts SET Visits = " + std::to_string(i) + " WHERE Id = " + id, affected,
                    Int(ado::adExecuteNoRecords));
      // Executed without adExecuteNoRecords, since the row is read back.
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
      // Every result is cleared, even those of statements that return no rows, because libpq
      // leaves freeing them to the caller.
      PQclear(PQexec(pg, ("UPDATE dbo.raw_gifts SET visits = " + std::to_string(i) + " WHERE id = " + id).c_str()));
      PGresult* r = PQexec(pg, ("SELECT name, amount FROM dbo.raw_gifts WHERE id = " + id).c_str());
      // The row count guards PQgetvalue, as a failed or empty SELECT has no row 0.
      if (PQntuples(r) > 0) benchmark::DoNotOptimize(std::string(PQgetvalue(r, 0, 0)));
      PQclear(r);
    }
  });
}

void BM_PgSingleStatementsRatio(benchmark::State& state) {
  auto conn = OpenConnection();
  // Opened after OpenConnection, which creates the database it connects to.
  testing_support::PgClient raw("ado_stmt_bench");
  // A best round of 0.6 s would be reported as 0.6 * 1e6 / 3000 = 200 us per statement.
  ado_bench::AlternateAndReport(
      state, [&](int round) { return ExecuteSingles(conn, round); },
      [&](int round) { return RawSingles(raw.handle(), round); }, 3.0 * kSingles, "us_per_statement");
}

}  // namespace

// The fixed count gives rounds 0 to 4 and spares the library its calibration reruns, which would
// restart the round at 0 on filled tables.
BENCHMARK(BM_PgSingleStatementsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
