// The SQL Server provider's open-and-walk of a 100,000-row, ten-column record set against a
// hand-written libpq loop that reads the same rows into plain C++ rows, in the same run, on the
// benchmark's own PostgreSQL server. BM_PgRatio alternates the two and reports the ratio of
// their best runs as the counter "ratio". BM_PgRecordsetMemory measures what opening the record
// set takes at its peak and holds after, against the same rows read into plain rows.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/variant.h"
#include "pg_bench.h"
#include "walk.h"
#include "testing/pg_server.h"

namespace {

using ado_bench::Row;
using ado_bench::WalkRecordset;

using testing_support::PgServer;

constexpr int kRows = 100000;

std::string ConnectionString() { return ado_bench::PgConnectionString("ado_bench"); }

com::ComPtr<ado::Connection> OpenConnection() {
  static const bool ready = [] {
    PgServer::Shared().CreateDatabase("ado_bench");
    auto conn = com::MakeObject<ado::Connection>();
    conn->Open(com::Variant(ConnectionString()), com::Missing(), com::Missing(), com::Missing());
    com::Variant n;
    conn->Execute("CREATE TABLE big (Id int PRIMARY KEY, Name nvarchar(50), City nvarchar(50), Amount money, "
                  "Born datetime, Active bit, Score float, Visits int, Notes nvarchar(255), Code nvarchar(10))",
                  n, com::Missing());
    testing_support::PgClient native("ado_bench");
    native.Exec("INSERT INTO dbo.big SELECT i, 'Name ' || i, 'City ' || (i % 97), round(i * 1.25, 2), "
                "timestamp '2009-07-06' + (i % 9000) * interval '1 day', i % 2, i / 7.0, i % 13, "
                "'Some notes about donor ' || i, 'C' || (i % 1000) FROM generate_series(1, 100000) AS i; ANALYZE dbo.big");
    return true;
  }();
  (void)ready;
  auto conn = com::MakeObject<ado::Connection>();
  conn->Open(com::Variant(ConnectionString()), com::Missing(), com::Missing(), com::Missing());
  return conn;
}

long long Int(PGresult* r, int row, int col) {
  long long v = 0;
  const char* s = PQgetvalue(r, row, col);
  std::from_chars(s, s + PQgetlength(r, row, col), v);
  return v;
}

double Real(PGresult* r, int row, int col) {
  double v = 0;
  const char* s = PQgetvalue(r, row, col);
  std::from_chars(s, s + PQgetlength(r, row, col), v);
  return v;
}

// "yyyy-mm-dd hh:mm:ss" as days since 1899-12-30 (civil-from-days arithmetic).
double Days(PGresult* r, int row, int col) {
  const char* s = PQgetvalue(r, row, col);
  int y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
  int m = (s[5] - '0') * 10 + (s[6] - '0'), d = (s[8] - '0') * 10 + (s[9] - '0');
  y -= m <= 2;
  int era = y / 400, yoe = y - era * 400, doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 25569;
}

std::string Text(PGresult* r, int row, int col) {
  return std::string(PQgetvalue(r, row, col), static_cast<std::size_t>(PQgetlength(r, row, col)));
}

double HandLoop(PGconn* db) {
  auto start = std::chrono::steady_clock::now();
  {
    PGresult* r = PQexec(db, "SELECT * FROM dbo.big");
    std::vector<Row> rows;
    int n = PQntuples(r);
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      rows.push_back(Row{Int(r, i, 0), Int(r, i, 7), Text(r, i, 1), Text(r, i, 2), Text(r, i, 8), Text(r, i, 9),
                         Real(r, i, 3), Days(r, i, 4), Real(r, i, 6), Int(r, i, 5) != 0});
    PQclear(r);
    std::size_t touched = 0;
    for (const Row& row : rows) touched += static_cast<std::size_t>(row.id) + row.name.size();
    benchmark::DoNotOptimize(touched);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PgRecordsetOpenAndWalk(benchmark::State& state) {
  auto conn = OpenConnection();
  for (auto _ : state) WalkRecordset(conn);
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_HandWrittenLibpqLoop(benchmark::State& state) {
  OpenConnection();
  testing_support::PgClient client("ado_bench");
  for (auto _ : state) HandLoop(client.handle());
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_PgRatio(benchmark::State& state) {
  auto conn = OpenConnection();
  testing_support::PgClient client("ado_bench");
  double best = 1e9, bestLoop = 1e9;
  for (auto _ : state) {
    best = std::min(best, WalkRecordset(conn));
    bestLoop = std::min(bestLoop, HandLoop(client.handle()));
  }
  state.counters["ratio"] = best / bestLoop;
  state.counters["recordset_ms"] = best * 1000;
  state.counters["loop_ms"] = bestLoop * 1000;
}

// Kilobytes of a "VmRSS:"/"VmHWM:" line of /proc/self/status.
std::size_t StatusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stoul(line.substr(key.size()));
  return 0;
}

// The process's peak resident size starts again from what it holds now.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Counters "peak_bytes_per_row" (resident growth at the open's peak), "held_bytes_per_row" (heap
// the open record set holds), "raw_bytes_per_row" (the same rows as plain rows) and "ratio"
// (peak against raw).
void BM_PgRecordsetMemory(benchmark::State& state) {
  auto conn = OpenConnection();
  testing_support::PgClient client("ado_bench");
  double peak = 0, held = 0, raw = 0;
  for (auto _ : state) {
    ResetPeak();
    std::size_t base = StatusKb("VmRSS:");
    std::size_t before = mallinfo2().uordblks;
    {
      auto rs = com::MakeObject<ado::Recordset>();
      rs->Open(com::Variant("SELECT * FROM big"), com::Variant(conn), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
      held = static_cast<double>(mallinfo2().uordblks - before) / kRows;
      peak = static_cast<double>((StatusKb("VmHWM:") - base) * 1024) / kRows;
    }
    before = mallinfo2().uordblks;
    {
      PGresult* r = PQexec(client.handle(), "SELECT * FROM dbo.big");
      std::vector<Row> rows;
      for (int i = 0; i < PQntuples(r); ++i)
        rows.push_back(Row{Int(r, i, 0), Int(r, i, 7), Text(r, i, 1), Text(r, i, 2), Text(r, i, 8), Text(r, i, 9),
                           Real(r, i, 3), Days(r, i, 4), Real(r, i, 6), Int(r, i, 5) != 0});
      PQclear(r);
      rows.shrink_to_fit();
      raw = static_cast<double>(mallinfo2().uordblks - before) / kRows;
    }
  }
  state.counters["peak_bytes_per_row"] = peak;
  state.counters["held_bytes_per_row"] = held;
  state.counters["raw_bytes_per_row"] = raw;
  state.counters["ratio"] = peak / raw;
}

}  // namespace

BENCHMARK(BM_PgRecordsetMemory)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PgRecordsetOpenAndWalk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HandWrittenLibpqLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PgRatio)->Unit(benchmark::kMillisecond)->Iterations(7);

BENCHMARK_MAIN();
