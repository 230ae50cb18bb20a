// Opening and walking a 100,000-row, ten-column record set against a hand-written sqlite3
// loop that reads the same rows into plain C++ rows, in the same run. The last benchmark
// alternates the two and reports the ratio of their best runs as the counter "ratio".
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/row_reader.h"
#include "com/call_site.h"
#include "com/late.h"
#include "com/variant.h"
#include "bench_files.h"
#include "walk.h"

namespace {

using ado_bench::Row;
using ado_bench::WalkRecordset;

constexpr int kRows = 100000;

const std::string& DatabasePath() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / ("ado-bench-" + std::to_string(getpid()) + ".bds")).string();
    std::filesystem::remove(p);
    ado_bench::RemoveAtExit(p);
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE big (Id INTEGER PRIMARY KEY, Name TEXT(50), City TEXT(50), Amount CURRENCY, "
                 "Born DATETIME, Active YESNO, Score DOUBLE, Visits INTEGER, Notes TEXT(255), Code TEXT(10));"
                 "BEGIN;"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                 "INSERT INTO big SELECT i, 'Name ' || i, 'City ' || (i % 97), round(i * 1.25, 2), 40000 + i % 9000, "
                 "-(i % 2), i / 7.0, i % 13, 'Some notes about donor ' || i, 'C' || (i % 1000) FROM n;"
                 "COMMIT;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return p;
  }();
  return path;
}

com::ComPtr<ado::Connection> OpenConnection() {
  auto conn = com::MakeObject<ado::Connection>();
  conn->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + DatabasePath()), com::Missing(),
             com::Missing(), com::Missing());
  return conn;
}

void BM_RecordsetOpenAndWalk(benchmark::State& state) {
  auto conn = OpenConnection();
  for (auto _ : state) WalkRecordset(conn);
  state.SetItemsProcessed(state.iterations() * kRows);
}

std::string Text(sqlite3_stmt* s, int i) {
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

// Every row of the table read by hand into plain rows.
std::vector<Row> ReadPlainRows(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM big", -1, &s, nullptr);
  std::vector<Row> rows;
  while (sqlite3_step(s) == SQLITE_ROW) {
    rows.push_back(Row{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 7), Text(s, 1), Text(s, 2), Text(s, 8),
                       Text(s, 9), sqlite3_column_double(s, 3), sqlite3_column_double(s, 4),
                       sqlite3_column_double(s, 6), sqlite3_column_int(s, 5) != 0});
  }
  sqlite3_finalize(s);
  return rows;
}

// The same rows read by hand into plain rows (rows freed inside the time, as the record
// set's are); answers the seconds it took.
double HandLoop(sqlite3* db) {
  auto start = std::chrono::steady_clock::now();
  {
    std::vector<Row> rows = ReadPlainRows(db);
    std::size_t touched = 0;
    for (const Row& r : rows) touched += static_cast<std::size_t>(r.id) + r.name.size();
    benchmark::DoNotOptimize(touched);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

sqlite3* OpenPlain() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  return db;
}

void BM_HandWrittenSqliteLoop(benchmark::State& state) {
  sqlite3* db = OpenPlain();
  for (auto _ : state) HandLoop(db);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}

// A walk and the hand loop, alternating, the best run of each: the ratio walk / hand loop.
void RatioAgainstHandLoop(benchmark::State& state, double (*walk)(const com::ComPtr<ado::Connection>&)) {
  auto conn = OpenConnection();
  sqlite3* db = OpenPlain();
  double best = 1e9, bestLoop = 1e9;
  for (auto _ : state) {
    best = std::min(best, walk(conn));
    bestLoop = std::min(bestLoop, HandLoop(db));
  }
  sqlite3_close(db);
  state.counters["ratio"] = best / bestLoop;
  state.counters["recordset_ms"] = best * 1000;
  state.counters["loop_ms"] = bestLoop * 1000;
}

void BM_Ratio(benchmark::State& state) { RatioAgainstHandLoop(state, WalkRecordset); }

// The walk as pages and scripts write it: every field late-bound by name, `read(rs, fields, name)`
// answering one field of the current row (`fields` is the record set's Fields, taken once).
template <class Read>
double LateWalk(const com::ComPtr<ado::Connection>& conn, Read read) {
  static const char* const kNames[] = {"Id", "Name", "City", "Amount", "Born", "Active", "Score", "Visits", "Notes", "Code"};
  auto start = std::chrono::steady_clock::now();
  {
    auto rs = com::MakeObject<ado::Recordset>();
    rs->Open(com::Variant("SELECT * FROM big"), com::Variant(conn), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    com::Variant v(rs);
    const com::Variant fields = com::Get(v, "Fields");
    std::size_t touched = 0;
    while (!com::Get(v, "EOF").ToBool()) {
      for (const char* name : kNames) touched += read(v, fields, name).vt();
      com::Call(v, "MoveNext");
    }
    benchmark::DoNotOptimize(touched);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// rs.Fields("x").Value
double LateBoundWalk(const com::ComPtr<ado::Connection>& conn) {
  return LateWalk(conn, [](const com::Variant& rs, const com::Variant&, const char* name) {
    return com::Get(com::Get(rs, "Fields", name), "Value");
  });
}

void BM_LateBoundRatio(benchmark::State& state) { RatioAgainstHandLoop(state, LateBoundWalk); }

// fields.Item("x").Value, as a page reads a row.
double LateBoundItemWalk(const com::ComPtr<ado::Connection>& conn) {
  return LateWalk(conn, [](const com::Variant&, const com::Variant& fields, const char* name) {
    return com::Get(com::Call(fields, "Item", name), "Value");
  });
}

void BM_LateBoundItemRatio(benchmark::State& state) { RatioAgainstHandLoop(state, LateBoundItemWalk); }

// The walk as this program's modules write it: the record set handed over as a Variant, read
// through the shared row reader, each field found by name once and read by position.
double ReaderWalk(const com::ComPtr<ado::Connection>& conn) {
  static const char* const kNames[] = {"Id", "Name", "City", "Amount", "Born", "Active", "Score", "Visits", "Notes", "Code"};
  auto start = std::chrono::steady_clock::now();
  {
    auto rs = com::MakeObject<ado::Recordset>();
    rs->Open(com::Variant("SELECT * FROM big"), com::Variant(conn), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    ado::RowReader rows{com::Variant(rs)};
    std::size_t columns[std::size(kNames)], touched = 0;
    for (std::size_t i = 0; i < std::size(kNames); ++i) columns[i] = rows.Column(kNames[i]);
    for (; !rows.AtEnd(); rows.MoveNext())
      for (std::size_t c : columns) touched += rows.Value(c).vt();
    benchmark::DoNotOptimize(touched);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReaderRatio(benchmark::State& state) { RatioAgainstHandLoop(state, ReaderWalk); }

// One cell of an open record set read as a page reads its rows, fields.Item(i).Value by position,
// by name and through call sites that keep each call's member (com::CallSite), against the same
// cell read by column: counters "late_ns", "site_ns" and "column_ns" per cell, and "ratio" and
// "site_ratio" against the column. The rows are in memory, so the figures are the reading alone.
void BM_LateBoundCell(benchmark::State& state) {
  auto conn = OpenConnection();
  auto rs = com::MakeObject<ado::Recordset>();
  rs->Open(com::Variant("SELECT * FROM big WHERE Id <= 2000"), com::Variant(conn), ado::adOpenStatic, ado::adLockReadOnly,
           ado::adCmdText);
  const com::Variant v(rs);
  const com::Variant fields = com::Get(v, "Fields");
  const std::int32_t count = com::Get(fields, "Count").ToInt32();
  const auto timed = [&](auto read) {
    rs->MoveFirst();
    auto start = std::chrono::steady_clock::now();
    std::size_t cells = 0;
    for (; !rs->EOF_(); rs->MoveNext())
      for (std::int32_t c = 0; c < count; ++c, ++cells) benchmark::DoNotOptimize(read(c));
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / cells;
  };
  // The same reading with each of the two calls' member kept where the call is written.
  static const com::CallSite item("Item"), value("Value");
  double late = 1e9, site = 1e9, column = 1e9;
  for (auto _ : state) {
    late = std::min(late, timed([&](std::int32_t c) { return com::Get(com::Call(fields, "Item", c), "Value"); }));
    site = std::min(site, timed([&](std::int32_t c) { return value(item(fields, c)); }));
    column = std::min(column, timed([&](std::int32_t c) { return rs->Value(static_cast<std::size_t>(c)); }));
  }
  state.counters["late_ns"] = late;
  state.counters["site_ns"] = site;
  state.counters["column_ns"] = column;
  state.counters["ratio"] = late / column;
  state.counters["site_ratio"] = site / column;
}

// Heap bytes in use now (the allocator's count, so the figures include its own overhead).
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The memory an open client-side record set holds against the same rows read into plain rows:
// counters "recordset_bytes_per_row", "raw_bytes_per_row" and their "ratio".
void BM_RecordsetMemory(benchmark::State& state) {
  auto conn = OpenConnection();
  sqlite3* db = OpenPlain();
  double held = 0, raw = 0;
  for (auto _ : state) {
    std::size_t before = HeapInUse();
    {
      auto rs = com::MakeObject<ado::Recordset>();
      rs->Open(com::Variant("SELECT * FROM big"), com::Variant(conn), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
      held = static_cast<double>(HeapInUse() - before) / kRows;
    }
    before = HeapInUse();
    {
      std::vector<Row> rows = ReadPlainRows(db);
      rows.shrink_to_fit();
      raw = static_cast<double>(HeapInUse() - before) / kRows;
    }
  }
  sqlite3_close(db);
  state.counters["recordset_bytes_per_row"] = held;
  state.counters["raw_bytes_per_row"] = raw;
  state.counters["ratio"] = held / raw;
}

}  // namespace

BENCHMARK(BM_RecordsetMemory)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RecordsetOpenAndWalk)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HandWrittenSqliteLoop)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_LateBoundRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LateBoundItemRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LateBoundCell)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReaderRatio)->Unit(benchmark::kMillisecond)->Iterations(9);

BENCHMARK_MAIN();
