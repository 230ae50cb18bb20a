// Statements one at a time through the SQL Server provider against raw libpq, in the same run,
// on the benchmark's own PostgreSQL server: parameterised inserts inside one transaction through
// an ADO Command against PQexecParams per row in one transaction, and single-row INSERT, UPDATE
// and keyed SELECT through Connection.Execute against PQexec of the same translated text. Each
// ratio benchmark alternates the two and reports the ratio of their best runs.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <string>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/variant.h"
#include "pg_bench.h"
#include "ratio.h"
#include "testing/pg_server.h"

namespace {

using testing_support::PgServer;

constexpr int kInserts = 5000;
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

double RawInserts(PGconn* pg) {
  return Seconds([&] {
    PQclear(PQexec(pg, "BEGIN"));
    for (int i = 0; i < kInserts; ++i) {
      std::string name = "Donor " + std::to_string(i), amount = std::to_string(i * 1.25), given = "2023-03-15 00:00:00.000";
      const char* values[] = {name.c_str(), amount.c_str(), given.c_str()};
      PQclear(PQexecParams(pg, "INSERT INTO dbo.raw_gifts (name, amount, given) VALUES ($1, $2, $3)", 3, nullptr, values, nullptr,
                           nullptr, 0));
    }
    PQclear(PQexec(pg, "COMMIT"));
  });
}

void BM_PgCommandInsertsRatio(benchmark::State& state) {
  auto conn = OpenConnection();
  testing_support::PgClient raw("ado_stmt_bench");
  ado_bench::AlternateAndReport(
      state, [&](int) { return CommandInserts(conn); }, [&](int) { return RawInserts(raw.handle()); }, kInserts, "us_per_row");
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

BENCHMARK(BM_PgCommandInsertsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PgSingleStatementsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
