// Writing a large sheet: 65,536 rows × 15 columns, half of them nearly all distinct texts,
// against writing the same bytes raw.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "kxbiff/workbook.h"

namespace {

// The format's whole sheet, as the report grid's builder writes it (a sheet widened past its own
// 32,767 rows).
void Fill(kxbiff::ExcelWorksheet& sheet) {
  sheet.SetRowLimit(kxbiff::kFormatRows);
  for (std::int32_t r = 1; r <= 65536; ++r)
    for (std::int32_t c = 1; c <= 15; ++c) {
      if (c % 2) sheet.PutCell(c, r, com::Variant("donor " + std::to_string(r * 15 + c)));
      else sheet.PutCell(c, r, com::Variant(r * 1.25 + c));
    }
}

void BM_WriteWorkbook(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "kxbiff-bench.xls";
  for (auto _ : state) {
    auto book = com::MakeObject<kxbiff::ExcelWorkbook>();
    Fill(*book->CreateSheet());
    if (!book->Save(path.string())) state.SkipWithError("not saved");
  }
  state.counters["cells/s"] = benchmark::Counter(65536.0 * 15, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto book = com::MakeObject<kxbiff::ExcelWorkbook>();
    Fill(*book->CreateSheet());
  }
}
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// Saving a filled workbook: the writer's own work against the raw write below.
void BM_Save(benchmark::State& state) {
  auto book = com::MakeObject<kxbiff::ExcelWorkbook>();
  Fill(*book->CreateSheet());
  const auto path = std::filesystem::temp_directory_path() / "kxbiff-bench.xls";
  for (auto _ : state)
    if (!book->Save(path.string())) state.SkipWithError("not saved");
  state.counters["cells/s"] = benchmark::Counter(65536.0 * 15, benchmark::Counter::kIsIterationInvariantRate);
  std::filesystem::remove(path);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteRawBytes(benchmark::State& state) {
  auto book = com::MakeObject<kxbiff::ExcelWorkbook>();
  Fill(*book->CreateSheet());
  const kxbiff::Bytes bytes = book->BuildStream();
  const auto path = std::filesystem::temp_directory_path() / "kxbiff-bench.raw";
  for (auto _ : state) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteRawBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
