// Statements one at a time through the Jet provider against the raw sqlite3 API, in the same
// run: single-row INSERT, UPDATE and keyed SELECT through Connection.Execute against prepare,
// step and finalize of the same text, alternating the two and reporting the ratio of their best
// runs. (The Command's inserts against a prepared loop are in command_inserts_bench.cpp.)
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
                           const std::function<double(sqlite3*, int)>& baseline, double units, const std::string& perUnit) {
  std::string adoPath = FreshPath((std::string(name) + "-ado").c_str()), rawPath = FreshPath((std::string(name) + "-raw").c_str());
  auto conn = NewDatabase(adoPath);
  NewDatabase(rawPath).reset();
  sqlite3* raw = OpenRaw(rawPath);
  sqlite3_exec(raw,
               "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536; "
               "PRAGMA secure_delete=FAST; PRAGMA foreign_keys=ON",
               nullptr, nullptr, nullptr);
  ado_bench::AlternateAndReport(
      state, [&](int round) { return measured(conn, round); }, [&](int round) { return baseline(raw, round); }, units,
      perUnit);
  sqlite3_close(raw);
  conn.reset();
  std::filesystem::remove(adoPath);
  std::filesystem::remove(rawPath);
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

BENCHMARK(BM_SingleStatementsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
