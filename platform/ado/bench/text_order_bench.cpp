// The case-blind text order on a file of a million donors: a digit-led prefix search ("zip LIKE
// '021%'") through the index range the translator bounds it by, against the pass over the table
// it read before (the same pattern in parentheses, which the translator leaves unbounded), and
// the first opening of a file whose text indexes are in the older order (the rebuild), against
// an opening of the rebuilt file, and the donor search's statements in the current order against
// the earlier one. BV_BENCH_ROWS changes the donors.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "bench_files.h"
#include "com/variant.h"
#include "engine.h"
#include "ratio.h"
#include "testing/bench_timing.h"

namespace {

const long kDonors = testing_support::EnvCount("BV_BENCH_ROWS", 1000000);

using ado_bench::Seconds;

std::string ConnectionString(const std::string& path) { return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path; }

com::ComPtr<ado::Connection> Open(const std::string& path) {
  auto c = com::MakeObject<ado::Connection>();
  c->Open(com::Variant(ConnectionString(path)), com::Missing(), com::Missing(), com::Missing());
  return c;
}

// The donors file, made once: names with and without marks, ZIP codes of five digits, cities,
// each text column indexed as the donor tables are.
const std::string& DonorsFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / ("ado-text-order-bench-" + std::to_string(getpid()) + ".bds")).string();
    std::filesystem::remove(p);
    ado_bench::RemoveAtExit(p);
    auto catalog = com::MakeObject<ado::Catalog>();
    auto c = catalog->Create(ConnectionString(p));
    com::Variant n;
    c->Execute("CREATE TABLE donors (id COUNTER PRIMARY KEY, display TEXT(255), lastname TEXT(50), zip TEXT(10), city TEXT(50))",
               n, com::Missing());
    c->engine().Run("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + std::to_string(kDonors) +
                        ") INSERT INTO donors (display, lastname, zip, city) SELECT "
                        "CASE i % 4 WHEN 0 THEN '\xC3\x93 Briain ' WHEN 1 THEN 'M\xC3\xBCller ' WHEN 2 THEN 'Smith ' "
                        "ELSE 'w\xC4\x85sowska ' END || i, CASE i % 3 WHEN 0 THEN 'Zeller' WHEN 1 THEN 'Stra\xC3\x9F" "e' "
                        "ELSE 'Obama' END || (i % 1000), printf('%05d', (i * 7919) % 100000), 'City ' || (i % 500) FROM k",
                    {}, nullptr);
    for (const char* column : {"display", "lastname", "zip", "city"})
      c->Execute(std::string("CREATE INDEX donors_") + column + " ON donors (" + column + ")", n, com::Missing());
    return p;
  }();
  return path;
}

long Count(const com::ComPtr<ado::Connection>& c, const std::string& where) {
  com::Variant n;
  auto rs = c->Execute("SELECT COUNT(*) FROM donors WHERE " + where, n, com::Missing());
  return rs->Value(0).ToInt32();
}

// The prefix through the index against the pass over the table, alternating; "ratio" is the
// pass's best time over the range's.
void BM_DigitPrefixRatio(benchmark::State& state) {
  auto c = Open(DonorsFile());
  long found = 0, scanned = 0;
  double ranged = 1e9, pass = 1e9;
  for (auto _ : state) {
    ranged = std::min(ranged, Seconds([&] { found = Count(c, "zip LIKE '021%'"); }));
    pass = std::min(pass, Seconds([&] { scanned = Count(c, "zip LIKE ('021%')"); }));
  }
  if (found != scanned) state.SkipWithError("the ranged search and the pass disagree");
  state.counters["rows"] = static_cast<double>(found);
  state.counters["range_ms"] = ranged * 1e3;
  state.counters["pass_ms"] = pass * 1e3;
  state.counters["ratio"] = pass / ranged;
}

// The first opening of an older file (its text indexes rebuilt) against an opening of the same
// file once rebuilt.
void BM_OlderFileFirstOpening(benchmark::State& state) {
  double rebuild = 0, plain = 1e9;
  for (auto _ : state) {
    {
      auto c = Open(DonorsFile());
      auto& engine = ado::detail::AsSqlite(c->engine());
      ado::detail::UseTextOrder(engine, 0);
      engine.Run("REINDEX NOCASE", {}, nullptr);
      engine.Run("PRAGMA user_version=0", {}, nullptr);
    }
    rebuild = std::max(rebuild, Seconds([&] { Open(DonorsFile()); }));
    plain = std::min(plain, Seconds([&] { Open(DonorsFile()); }));
  }
  state.counters["rebuild_s"] = rebuild;
  state.counters["open_s"] = plain;
}

// The donor search's statements under the current order (every letter without its case) against
// the earlier one (ToLower's letters alone), alternating on one connection of the same file (its
// names are all within ToLower's blocks, so its indexes are in either order): the find box's page
// of a name prefix through the display-name index, and a sort of every name, which compares the
// most. "ratio" is the current order's best time over the earlier one's.
void BM_CurrentOrderAgainstTheEarlier(benchmark::State& state, const char* sql) {
  auto c = Open(DonorsFile());
  auto& engine = ado::detail::AsSqlite(c->engine());
  auto run = [&] {
    com::Variant n;
    auto rs = c->Execute(sql, n, com::Missing());
    long rows = 0;
    for (; !rs->EOF_(); rs->MoveNext()) ++rows;
    return rows;
  };
  double current = 1e9, earlier = 1e9;
  long now = 0, before = 0;
  for (auto _ : state) {
    ado::detail::UseTextOrder(engine, 1);
    earlier = std::min(earlier, Seconds([&] { before = run(); }));
    ado::detail::UseTextOrder(engine, ado::detail::kTextOrderVersion);
    current = std::min(current, Seconds([&] { now = run(); }));
  }
  if (now != before) state.SkipWithError("the two orders found different rows");
  state.counters["current_ms"] = current * 1e3;
  state.counters["earlier_ms"] = earlier * 1e3;
  state.counters["ratio"] = current / earlier;
}

}  // namespace

BENCHMARK_CAPTURE(BM_CurrentOrderAgainstTheEarlier, name_prefix_page,
                  "SELECT TOP 50 id, display FROM donors WHERE display >= 'm\xC3\xBCl' AND display < 'm\xC3\xBCm' AND "
                  "display LIKE 'M\xC3\xBCl%' ORDER BY display, id")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_CurrentOrderAgainstTheEarlier, sort_of_every_name,
                  "SELECT TOP 50 id, display FROM donors ORDER BY +display, id")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DigitPrefixRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OlderFileFirstOpening)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
