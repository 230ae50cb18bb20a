// GetHistoryByEntity for a donor with 10,000 history rows on a Jet file, against the same query
// written by hand on the engine (SQLite through its C interface, reading every column of every
// row), alternated in one run. The counter "ratio" is the best time of the first over the best
// of the second. The result makes its entries when they are asked for; the walk benchmark also
// reads every entry of the result (For Each, one property each) against the same hand query, and
// the document benchmark compares with walking the document's record set of the same statement
// without making entries.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "../../../platform/ado/bench/ratio.h"
#include "com/enum.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "services/HistoryManage.h"
#include "testing/bench_scratch.h"

namespace {

using namespace benivo;
using com::Variant;

constexpr int kRows = 10000;

struct Fixture {
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch{"bv-svc-bench"};
  const std::filesystem::path& dir = scratch.path();
  std::string path = (dir / "History.bds").string();
  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<DocumentProvider> doc = com::MakeObject<DocumentProvider>();

  Fixture() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    JetTemplate::Write(path);
    app->security->signedIn = app->security->hasSession = true;
    app->security->allowAll = true;
    app->security->currentUser = com::MakeObject<hostdouble::User>();
    app->security->currentUser->userId = 1;
    modQuorvane::SetApplication(app);
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
    doc->Execute("INSERT INTO INTERNAL_users (fullName) VALUES ('Ada')");
    doc->BeginTrans();
    for (int i = 1; i <= kRows; ++i) {
      const std::string n = std::to_string(i);
      doc->Execute("INSERT INTO history (UserId, [Source], [Group], [Action], Target, EntryDate, Description) VALUES (1, " +
                   std::to_string(i % 7) + ", 1, " + std::to_string(1 + i % 6) + ", " + std::to_string(i % 13) + ", " +
                   std::to_string(40000 + i / 24.0) + ", 'Entry number " + n + " of the donor''s history')");
      doc->Execute("INSERT INTO history_entities (HistoryId, EntityCategory, EntityId) VALUES (" + n + ", 1, 5)");
    }
    doc->CommitTrans();
  }
  ~Fixture() {
    modProvider::SetDocumentProvider(nullptr);
    doc->CloseDataStore();
    modQuorvane::SetApplication(nullptr);
    std::filesystem::remove_all(dir);
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

double ThroughHistory(HistoryManage& history) {
  return ado_bench::Seconds([&] {
    auto entries = history.GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), com::Missing());
    if (entries->Count() != kRows) throw std::runtime_error("wrong count");
  });
}

// The result walked the way a page does: every entry, through For Each, its description read.
double ThroughHistoryWalk(HistoryManage& history) {
  return ado_bench::Seconds([&] {
    auto entries = history.GetHistoryByEntity(Variant(5), Variant(1), com::Missing(), com::Missing());
    std::size_t n = 0, bytes = 0;
    com::ForEach(Variant(entries), [&](const Variant& entry) {
      bytes += static_cast<HistoryEntry*>(entry.RawDispatch())->Description().size();
      ++n;
    });
    benchmark::DoNotOptimize(bytes);
    if (n != kRows) throw std::runtime_error("wrong count");
  });
}

double HandWritten(sqlite3* db) {
  return ado_bench::Seconds([&] {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT h.Id, h.UserId, h.Source, h.\"Group\", h.Action, h.Target, h.EntryDate, h.Description, "
                       "u.fullName FROM history h JOIN history_entities e ON h.Id = e.HistoryId "
                       "LEFT JOIN INTERNAL_users u ON u.userId = h.UserId "
                       "WHERE e.EntityId = 5 AND e.EntityCategory = 1 AND h.\"Group\" <> 9 "
                       "ORDER BY h.EntryDate DESC, h.Id DESC",
                       -1, &st, nullptr);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::int64_t sum = 0;
      for (int c : {0, 1, 2, 3, 4, 5}) sum += sqlite3_column_int64(st, c);
      double date = sqlite3_column_double(st, 6);
      std::string text(reinterpret_cast<const char*>(sqlite3_column_text(st, 7)));
      const unsigned char* name = sqlite3_column_text(st, 8);
      std::string user(name ? reinterpret_cast<const char*>(name) : "");
      benchmark::DoNotOptimize(sum + date + text.size() + user.size());
      ++rows;
    }
    sqlite3_finalize(st);
    if (rows != kRows) throw std::runtime_error("wrong count");
  });
}

double DocumentWalk(const std::string& sql) {
  return ado_bench::Seconds([&] {
    Variant type, lock, location;
    auto rs = Shared().doc->GetDataSet(sql, type, lock, location);
    const std::size_t width = static_cast<std::size_t>(rs->GetFields()->Count());
    for (; !rs->EOF_(); rs->MoveNext())
      for (std::size_t c = 0; c < width; ++c) benchmark::DoNotOptimize(rs->Value(c).vt());
    rs->Close();
  });
}

void BM_GetHistoryByEntityRatio(benchmark::State& state) {
  Shared();
  HistoryManage history;
  sqlite3* db = nullptr;
  sqlite3_open_v2(Shared().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  ado_bench::AlternateAndReport(
      state, [&](int) { return ThroughHistory(history); }, [&](int) { return HandWritten(db); }, kRows, "us_per_row");
  sqlite3_close(db);
}

void BM_GetHistoryByEntityWalkedRatio(benchmark::State& state) {
  Shared();
  HistoryManage history;
  sqlite3* db = nullptr;
  sqlite3_open_v2(Shared().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  ado_bench::AlternateAndReport(
      state, [&](int) { return ThroughHistoryWalk(history); }, [&](int) { return HandWritten(db); }, kRows,
      "us_per_row");
  sqlite3_close(db);
}

void BM_GetHistoryByEntityVsDocument(benchmark::State& state) {
  Shared();
  HistoryManage history;
  const std::string sql = HistoryManage::HistoryByEntitySql(Variant(5), Variant(1), com::Missing(), com::Missing());
  ado_bench::AlternateAndReport(
      state, [&](int) { return ThroughHistory(history); }, [&](int) { return DocumentWalk(sql); }, kRows, "us_per_row");
}

}  // namespace

BENCHMARK(BM_GetHistoryByEntityRatio)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GetHistoryByEntityWalkedRatio)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GetHistoryByEntityVsDocument)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
