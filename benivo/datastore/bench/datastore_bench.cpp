// The data store's costs against the ADO layer's own in the same run: a 100,000-row data set
// opened and walked through the document and through a bare record set, and lock cycles
// (GetLock, then release) on one Jet file, also taking over a row whose holder has ended; and
// what synced commits cost the lock cycle, against the same file in write-ahead mode.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "ado/recordset.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/DocumentProviderJet.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "../tests/store_schema.h"
#include "engine.h"

namespace {

using com::Variant;
constexpr int kRows = 100000;

struct World {
  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<benivo::DocumentProvider> doc = com::MakeObject<benivo::DocumentProvider>();
  std::string path;
  World() {
    app->security->hasSession = app->security->signedIn = true;
    app->security->currentUser = com::MakeObject<hostdouble::User>();
    app->security->currentUser->userId = 1;
    benivo::modQuorvane::SetApplication(app);
    path = (std::filesystem::temp_directory_path() / ("ds-bench-" + std::to_string(getpid()) + ".bds")).string();
    std::filesystem::remove(path);
    benivo::testds::CreateStoreFile(path);
    doc->SetDocumentType(0, true);
    doc->Load(path, "Bench");
    doc->OpenDataStore();
    doc->BeginTrans();
    doc->Execute("DELETE FROM probe");
    for (int i = 1; i <= kRows; ++i)
      doc->Execute("INSERT INTO probe (id, note) VALUES (" + std::to_string(i) + ", 'row " + std::to_string(i) + "')");
    doc->CommitTrans();
  }
};

World& TheWorld() {
  static World w;
  return w;
}

std::int64_t Walk(ado::Recordset& rs) {
  std::int64_t sum = 0;
  for (; !rs.EOF_(); rs.MoveNext()) sum += rs.Value(0).ToInt32() + static_cast<std::int64_t>(rs.Value(1).ToString().size());
  rs.Close();
  return sum;
}

void BM_DocumentDataSet(benchmark::State& state) {
  auto& w = TheWorld();
  for (auto _ : state) {
    Variant ct = Variant::Missing(), lt = Variant::Missing(), loc;
    benchmark::DoNotOptimize(Walk(*w.doc->GetDataSet("SELECT id, note FROM probe", ct, lt, loc)));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareRecordset(benchmark::State& state) {
  auto& w = TheWorld();
  auto store = com::ComPtr<benivo::DataStoreJet>(static_cast<benivo::DataStoreJet*>(w.doc->DataStore().get()));
  auto conn = store->Manager()->GetConnection();
  for (auto _ : state) {
    auto rs = com::MakeObject<ado::Recordset>();
    rs->Open(Variant("SELECT id, note FROM probe"), Variant(conn), std::nullopt, std::nullopt, ado::adCmdUnknown);
    benchmark::DoNotOptimize(Walk(*rs));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LockCycle(benchmark::State& state) {
  auto& w = TheWorld();
  Variant message = Variant::Missing();
  std::int32_t id = 0;
  for (auto _ : state) {
    auto lock = w.doc->GetLock("donor", ++id, message, Variant(false));
    benchmark::DoNotOptimize(lock.get());
  }
  state.SetItemsProcessed(state.iterations());
}

// Each cycle finds the record held by a program of this computer that has ended, decides that
// its holder is gone, removes the row and takes the lock: the liveness test's cost.
void BM_StaleLockTakeOver(benchmark::State& state) {
  auto& w = TheWorld();
  pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  auto store = com::ComPtr<benivo::DataStoreJet>(static_cast<benivo::DataStoreJet*>(w.doc->DataStore().get()));
  std::string computer = benivo::modCommon::VToSQL(Variant(benivo::RecordLockJet::OwnComputerName()), benivo::icSTRING);
  Variant message = Variant::Missing();
  for (auto _ : state) {
    state.PauseTiming();
    store->Execute("INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [process]) VALUES ('stale', 1, 9, " +
                   computer + ", " + std::to_string(ended) + ")");
    state.ResumeTiming();
    auto lock = w.doc->GetLock("stale", 1, message, Variant(false));
    if (!com::Get(lock, "Locked").ToBool()) state.SkipWithError("the stale row was not taken over");
  }
  state.SetItemsProcessed(state.iterations());
}

// Lock cycles on the document's file as the provider keeps it (rollback journal, every commit
// synced) and on the same file switched to write-ahead logging with syncs at checkpoints
// only, alternated; "ratio" is journal / write-ahead over the best run of each.
void BM_LockCycleJournalVsWriteAhead(benchmark::State& state) {
  auto& w = TheWorld();
  auto store = com::ComPtr<benivo::DataStoreJet>(static_cast<benivo::DataStoreJet*>(w.doc->DataStore().get()));
  sqlite3* db = ado::detail::AsSqlite(store->Manager()->GetConnection()->engine()).db();
  Variant message = Variant::Missing();
  std::int32_t id = 1'000'000;
  auto cycles = [&] {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(w.doc->GetLock("donor", ++id, message, Variant(false)).get());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double journal = 1e9, writeAhead = 1e9;
  for (auto _ : state) {
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    journal = std::min(journal, cycles());
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    writeAhead = std::min(writeAhead, cycles());
  }
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  state.counters["ratio"] = journal / writeAhead;
  state.counters["journal_ms_per_100"] = journal * 1000;
  state.counters["wal_ms_per_100"] = writeAhead * 1000;
}

BENCHMARK(BM_DocumentDataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRecordset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockCycle);
BENCHMARK(BM_StaleLockTakeOver);
BENCHMARK(BM_LockCycleJournalVsWriteAhead)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
