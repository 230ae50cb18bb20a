// Scrolling a million-row list: the time to answer one window of 100 rows for the page
// (what the renderer asks for on each scroll step), against a baseline that only reads the
// same cells from the record set, so the figure reads as the cost of the window itself; also
// a window of the same rows grouped on two levels with footers.
#include <benchmark/benchmark.h>

#include "ado/client_recordset.h"
#include "grid/grid.h"

namespace {

using com::Variant;

// Holds the record set and a grid bound to it. The cells are one flat list, five to a row in field
// order, moved into the record set to spare a second copy.
struct Million {
  Million() {
    constexpr std::size_t n = 1000000;
    std::vector<Variant> cells;
    cells.reserve(n * 5);
    for (std::size_t i = 0; i < n; ++i) {
      cells.emplace_back(static_cast<std::int32_t>(i + 1));
      cells.emplace_back("Donor " + std::to_string(i + 1));
      // Gives 977 different cities, so sorting and grouping by city meet many equal values.
      cells.emplace_back("City " + std::to_string(i % 977));
      cells.emplace_back(static_cast<std::int32_t>(i % 4));
      cells.emplace_back(Variant::FromCurrencyScaled(static_cast<std::int64_t>(i % 100000) * 100));
    }
    rs = ado::MakeClientRecordset({{"id", ado::adInteger}, {"name"}, {"city"}, {"status", ado::adInteger}, {"total", ado::adCurrency}},
                                  std::move(cells), "donors");
    grid.AddColumn("index").dataField = "id";
    // The hidden column takes index 0, which puts status at index 3. Its value list names codes 0
    // and 1 while the data also holds 2 and 3.
    grid.ColumnAt(0).hidden = true;
    for (const char* f : {"name", "city", "status", "total"}) grid.AddColumn(f).dataField = f;
    grid.ColumnAt(3).values.Add(Variant(std::int32_t{0}), Variant("Active"));
    grid.ColumnAt(3).values.Add(Variant(std::int32_t{1}), Variant("Inactive"));
    grid.SetDataSource(Variant(rs));
  }
  com::ComPtr<ado::Recordset> rs;
  grid::Grid grid;
};

Million& Data() {
  // Built on the first call and shared by the benchmarks, which call this before their timed
  // loops.
  static Million m;
  return m;
}

void BM_ReadCellsBaseline(benchmark::State& state) {
  Million& m = Data();
  std::int32_t first = 0;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (std::int32_t r = 0; r < 100; ++r) {
      // Positions count from 1, hence the added 1.
      m.rs->SetAbsolutePosition(first + r + 1);
      for (std::size_t f = 0; f < 5; ++f) bytes += m.rs->Value(f).ToString().size();
    }
    // Keeps the compiler from dropping reads whose result is otherwise unused.
    benchmark::DoNotOptimize(bytes);
    // Jumps through the list instead of reading neighbouring rows. The start stays below 999900,
    // so 100 rows always remain after it.
    first = (first + 7919) % 999900;
  }
}
BENCHMARK(BM_ReadCellsBaseline)->Unit(benchmark::kMicrosecond);

void BM_WindowOf100Rows(benchmark::State& state) {
  Million& m = Data();
  std::int64_t first = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.grid.WindowJson(first, 100));
    first = (first + 7919) % 999900;
  }
}
BENCHMARK(BM_WindowOf100Rows)->Unit(benchmark::kMicrosecond);

void BM_WindowOf100RowsSorted(benchmark::State& state) {
  Million& m = Data();
  // The library may call this function several times, and the flag keeps the sort to the first.
  // The shared grid stays sorted afterwards, so the unsorted benchmark has to be registered before
  // this one.
  static bool sorted = false;
  if (!sorted) {
    m.grid.Sort("city", 2, 1);
    sorted = true;
  }
  std::int64_t first = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.grid.WindowJson(first, 100));
    first = (first + 7919) % 999900;
  }
}
BENCHMARK(BM_WindowOf100RowsSorted)->Unit(benchmark::kMicrosecond);

void BM_WindowOf100RowsGroupedTwoLevels(benchmark::State& state) {
  Million& m = Data();
  // A separate grid over the same record set, so the grouping does not touch the shared grid. It
  // is built once, outside the timed loop, and has no hidden column, so status is at index 2 here.
  static grid::Grid* grouped = [&] {
    auto* g = new grid::Grid;
    for (const char* f : {"name", "city", "status", "total"}) g->AddColumn(f).dataField = f;
    g->ColumnAt(2).values.Add(Variant(std::int32_t{0}), Variant("Active"));
    g->ColumnAt(2).values.Add(Variant(std::int32_t{1}), Variant("Inactive"));
    g->SetDataSource(Variant(m.rs));
    g->GroupBy("status");
    // Nests cities inside statuses: 4 * 977 = 3908 inner groups of about 256 rows each.
    g->AddGroup("city");
    g->SetGroupFooters(true);
    return g;
  }();
  // The view also counts group rows, so the wrap point comes from the grid instead of the fixed
  // 999900.
  const auto rows = static_cast<std::int64_t>(grouped->ViewRowCount()) - 100;
  std::int64_t first = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(grouped->WindowJson(first, 100));
    first = (first + 7919) % rows;
  }
}
BENCHMARK(BM_WindowOf100RowsGroupedTwoLevels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
