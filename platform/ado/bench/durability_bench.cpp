// What the file database's durability costs, as ratios measured in the same run: the same
// work on a Jet file as the provider opens it (rollback journal, every commit synced) and on
// the same file switched to write-ahead logging with syncs at checkpoints only (how files
// were kept before). Walking a record set reads and hardly differs; a statement per commit
// pays for its sync. Each benchmark alternates the two and reports the ratio of their best
// runs as the counter "ratio" (journal / write-ahead); "wal_full_ratio" is write-ahead with
// every commit synced against the same baseline, the middle way where a file is local.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/variant.h"
#include "bench_files.h"
#include "engine.h"

namespace {

using com::Variant;
constexpr int kRows = 20000, kCommits = 200;

// The files live in BV_BENCH_DIR, else the temporary folder: a folder in memory (tmpfs) makes
// every sync free, and the ratios meaningless. They are removed when the program ends.
std::string MakeFile(const char* name) {
  const char* dir = std::getenv("BV_BENCH_DIR");
  std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
  std::string p = (folder / (std::string(name) + std::to_string(getpid()) + ".bds")).string();
  std::filesystem::remove(p);
  ado_bench::RemoveAtExit(p);
  auto c = com::MakeObject<ado::Catalog>()->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p + ";");
  c->engine().Run("CREATE TABLE t (Id INTEGER PRIMARY KEY, Name TEXT, Amount REAL)", {}, nullptr);
  c->engine().Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
                      ") INSERT INTO t SELECT i, 'Name ' || i, i * 1.5 FROM n",
                  {}, nullptr);
  c->Close();
  return p;
}

// `pragmas`: how the file is switched after the provider's own open ("" keeps it).
com::ComPtr<ado::Connection> Open(const std::string& path, const char* pragmas) {
  auto c = com::MakeObject<ado::Connection>();
  c->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";"), com::Missing(), com::Missing(),
          com::Missing());
  if (*pragmas) sqlite3_exec(ado::detail::AsSqlite(c->engine()).db(), pragmas, nullptr, nullptr, nullptr);
  return c;
}

double Seconds(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Walk(ado::Connection& c) {
  auto rs = com::MakeObject<ado::Recordset>();
  rs->Open(Variant("SELECT Id, Name, Amount FROM t"), Variant(com::ComPtr<ado::Connection>(&c)), std::nullopt,
           std::nullopt, ado::adCmdText);
  std::int64_t sum = 0;
  for (; !rs->EOF_(); rs->MoveNext()) sum += rs->Value(0).ToInt32() + static_cast<std::int64_t>(rs->Value(1).ToString().size());
  rs->Close();
  benchmark::DoNotOptimize(sum);
}

void Commits(ado::Connection& c) {
  Variant affected;
  for (int i = 0; i < kCommits; ++i)
    c.Execute("UPDATE t SET Amount = Amount + 1 WHERE Id = " + std::to_string(i % kRows + 1), affected,
              Variant(ado::adExecuteNoRecords));
}

// Alternates the work on the two files, keeping the best run of each.
void Compare(benchmark::State& state, void (*work)(ado::Connection&)) {
  static const std::string journalFile = MakeFile("durability-journal-"), walFile = MakeFile("durability-wal-"),
                           walFullFile = MakeFile("durability-walfull-");
  auto journal = Open(journalFile, ""), wal = Open(walFile, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"),
       walFull = Open(walFullFile, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL");
  double bestJournal = 1e9, bestWal = 1e9, bestWalFull = 1e9;
  for (auto _ : state) {
    bestJournal = std::min(bestJournal, Seconds([&] { work(*journal); }));
    bestWal = std::min(bestWal, Seconds([&] { work(*wal); }));
    bestWalFull = std::min(bestWalFull, Seconds([&] { work(*walFull); }));
  }
  state.counters["ratio"] = bestJournal / bestWal;
  state.counters["wal_full_ratio"] = bestWalFull / bestWal;
  state.counters["journal_ms"] = bestJournal * 1000;
  state.counters["wal_ms"] = bestWal * 1000;
}

void BM_WalkJournalVsWriteAhead(benchmark::State& state) { Compare(state, Walk); }
void BM_CommitsJournalVsWriteAhead(benchmark::State& state) { Compare(state, Commits); }

}  // namespace

BENCHMARK(BM_WalkJournalVsWriteAhead)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_CommitsJournalVsWriteAhead)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
