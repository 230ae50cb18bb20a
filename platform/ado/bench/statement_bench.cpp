// Statements one at a time through the Jet provider against the raw sqlite3 API, in the same
// run: parameterised inserts inside one transaction through an ADO Command (the importer's
// shape) against one prepared statement bound again per row, and single-row INSERT, UPDATE and
// keyed SELECT through Connection.Execute against prepare, step and finalize of the same text.
// The inserts run in interleaved rounds (both orders) and report the median of the rounds'
// ratios (goal: 1.2 at most); the single statements alternate the two and report the ratio of
// their best runs. BV_BENCH_ROWS and BV_BENCH_ROUNDS change the inserts' rows and rounds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "ado/catalog.h"
#include "ado/command.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "bench_files.h"
#include "com/variant.h"
#include "ratio.h"
#include "testing/bench_timing.h"

namespace {

const int kInserts = static_cast<int>(testing_support::EnvCount("BV_BENCH_ROWS", 20000));
constexpr int kSingles = 2000;

std::string FreshPath(const char* what) {
  std::string p = (std::filesystem::temp_directory_path() /
                   ("ado-stmt-bench-" + std::to_string(getpid()) + "-" + what + ".bds")).string();
  std::filesystem::remove(p);
  ado_bench::RemoveAtExit(p);
  return p;
}

// A new database with the donor-like table the statements write.
com::ComPtr<ado::Connection> NewDatabase(const std::string& path) {
  auto catalog = com::MakeObject<ado::Catalog>();
  auto conn = catalog->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
  com::Variant n;
  conn->Execute("CREATE TABLE gifts (Id COUNTER PRIMARY KEY, Name TEXT(50), Amount CURRENCY, Given DATETIME, Visits LONG)",
                n, com::Missing());
  return conn;
}

using ado_bench::Seconds;

// kInserts rows through a Command with three parameters, in one transaction.
double CommandInserts(const com::ComPtr<ado::Connection>& conn) {
  auto cmd = com::MakeObject<ado::Command>();
  cmd->SetActiveConnection(com::Variant(conn));
  cmd->SetCommandText("INSERT INTO gifts (Name, Amount, Given) VALUES (?, ?, ?)");
  auto params = cmd->GetParameters();
  params->Append(com::Variant(cmd->CreateParameter(com::Variant("n"), com::Variant(std::int32_t{ado::adVarWChar}),
                                                   com::Variant(std::int32_t{ado::adParamInput}),
                                                   com::Variant(std::int32_t{50}), com::Variant(""))));
  params->Append(com::Variant(cmd->CreateParameter(com::Variant("a"), com::Variant(std::int32_t{ado::adCurrency}),
                                                   com::Variant(std::int32_t{ado::adParamInput}),
                                                   com::Variant(std::int32_t{8}), com::Variant(0.0))));
  params->Append(com::Variant(cmd->CreateParameter(com::Variant("g"), com::Variant(std::int32_t{ado::adDate}),
                                                   com::Variant(std::int32_t{ado::adParamInput}),
                                                   com::Variant(std::int32_t{8}), com::Variant(0.0))));
  return Seconds([&] {
    conn->BeginTrans();
    com::Variant affected;
    for (int i = 0; i < kInserts; ++i) {
      params->Item(com::Variant(std::int32_t{0}))->SetValue(com::Variant("Donor " + std::to_string(i)));
      params->Item(com::Variant(std::int32_t{1}))->SetValue(com::Variant(i * 1.25));
      params->Item(com::Variant(std::int32_t{2}))->SetValue(com::Variant::FromDate(45000.0 + i % 900));
      cmd->Execute(affected, com::Missing(), com::Variant(std::int32_t{ado::adExecuteNoRecords}));
    }
    conn->CommitTrans();
  });
}

// The same rows through one prepared statement.
double RawInserts(sqlite3* db) {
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

sqlite3* OpenRaw(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(db, 30000);
  return db;
}

// The two runs on databases of their own (the same table and its triggers), the raw one with the
// provider's settings: the rollback journal with every commit synced, its page cache, the
// overwriting of deleted rows and the foreign-key checks.
void CompareOnTwoDatabases(benchmark::State& state, const char* name,
                           const std::function<double(const com::ComPtr<ado::Connection>&, int)>& measured,
                           const std::function<double(sqlite3*, int)>& baseline, double units, const std::string& perUnit,
                           bool rounds = false) {
  std::string adoPath = FreshPath((std::string(name) + "-ado").c_str()), rawPath = FreshPath((std::string(name) + "-raw").c_str());
  auto conn = NewDatabase(adoPath);
  NewDatabase(rawPath).reset();
  sqlite3* raw = OpenRaw(rawPath);
  sqlite3_exec(raw,
               "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536; "
               "PRAGMA secure_delete=FAST; PRAGMA foreign_keys=ON",
               nullptr, nullptr, nullptr);
  if (rounds)
    ado_bench::AlternateRoundsAndReport(
        state, 1, [&](int round) { return measured(conn, round); },
        {{"ratio", [&](int round) { return baseline(raw, round); }}}, units, perUnit);
  else
    ado_bench::AlternateAndReport(
        state, [&](int round) { return measured(conn, round); }, [&](int round) { return baseline(raw, round); }, units,
        perUnit);
  sqlite3_close(raw);
  conn.reset();
  std::filesystem::remove(adoPath);
  std::filesystem::remove(rawPath);
}

void BM_CommandInsertsRatio(benchmark::State& state) {
  CompareOnTwoDatabases(
      state, "inserts", [](const com::ComPtr<ado::Connection>& c, int) { return CommandInserts(c); },
      [](sqlite3* db, int) { return RawInserts(db); }, kInserts, "us_per_row", true);
  ado_bench::ReportGoal(state, "ratio", 1.2);
}

// kSingles single-row statements of each shape through Execute, with the values in the text.
double ExecuteSingles(const com::ComPtr<ado::Connection>& conn, int round) {
  return Seconds([&] {
    com::Variant affected;
    for (int i = 0; i < kSingles; ++i) {
      int id = round * kSingles + i + 1;
      conn->Execute("INSERT INTO gifts (Name, Amount, Given) VALUES ('Donor " + std::to_string(i) + "', 12.5, #1/5/2024#)",
                    affected, com::Variant(std::int32_t{ado::adExecuteNoRecords}));
      conn->Execute("UPDATE gifts SET Visits = " + std::to_string(i) + " WHERE Id = " + std::to_string(id), affected,
                    com::Variant(std::int32_t{ado::adExecuteNoRecords}));
      auto rs = conn->Execute("SELECT Name, Amount FROM gifts WHERE Id = " + std::to_string(id), affected, com::Missing());
      benchmark::DoNotOptimize(rs->Value(0).vt());
    }
  });
}

double RawSingles(sqlite3* db, int round) {
  auto run = [&](const std::string& sql, bool read) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      if (read) {
        std::string name(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(sqlite3_column_double(s, 1));
      }
    }
    sqlite3_finalize(s);
  };
  return Seconds([&] {
    for (int i = 0; i < kSingles; ++i) {
      int id = round * kSingles + i + 1;
      run("INSERT INTO gifts (Name, Amount, Given) VALUES ('Donor " + std::to_string(i) + "', 12.5, 45296)", false);
      run("UPDATE gifts SET Visits = " + std::to_string(i) + " WHERE Id = " + std::to_string(id), false);
      run("SELECT Name, Amount FROM gifts WHERE Id = " + std::to_string(id), true);
    }
  });
}

void BM_SingleStatementsRatio(benchmark::State& state) {
  CompareOnTwoDatabases(state, "singles", ExecuteSingles, RawSingles, 3.0 * kSingles, "us_per_statement");
}

}  // namespace

BENCHMARK(BM_CommandInsertsRatio)->Unit(benchmark::kMillisecond)->Iterations(1 + testing_support::EnvCount("BV_BENCH_ROUNDS", 9));
BENCHMARK(BM_SingleStatementsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
