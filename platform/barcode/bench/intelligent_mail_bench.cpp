// One Intelligent Mail barcode per iteration: the typed encoder (checks, zint, the bars read
// back into letters), the automation class as the mailing code uses it (a new encoder by CLSID
// for each code), and zint's own encoding call alone as the baseline. The counter "ratio" is
// each one's time per code over the baseline's.
#include <benchmark/benchmark.h>
#include <zint.h>

#include <chrono>
#include <cstring>
#include <string>

#include "barcode/IntelligentMailEncoder.h"
#include "barcode/intelligent_mail.h"
#include "com/registry.h"

namespace {

// Codes of every routing length, varied so no two iterations encode the same one.
std::string Tracking(int i) { return "0027012345" + std::to_string(6000000000LL + (i % 1000000)).substr(0, 10); }
const char* const kRouting[] = {"", "55431", "554311308", "55431130801"};

constexpr int kCodes = 20000;

double NsPerCode(void (*run)(int)) {
  double best = 1e18;
  for (int round = 0; round < 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCodes; ++i) run(i);
    best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kCodes);
  }
  return best;
}

zint_symbol* g_symbol = nullptr;

void ZintAlone(int i) {
  std::string data = Tracking(i);
  if (*kRouting[i % 4]) data += std::string("-") + kRouting[i % 4];
  ZBarcode_Clear(g_symbol);
  int rc = ZBarcode_Encode(g_symbol, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  benchmark::DoNotOptimize(rc);
  benchmark::DoNotOptimize(g_symbol->encoded_data[0][0]);
}

void Typed(int i) {
  auto bars = barcode::EncodeIntelligentMail(Tracking(i), kRouting[i % 4]);
  benchmark::DoNotOptimize(bars);
}

com::ClassRegistry* g_registry = nullptr;

void ByClsid(int i) {
  com::ComPtr<com::IUnknown> unknown;
  g_registry->CreateInstance("{5FF50C48-151F-4913-A052-EEF44DCF4D53}", unknown);
  auto encoder = unknown.As<barcode::IIntelligentMailEncoder>();
  encoder->Encode(Tracking(i), kRouting[i % 4]);
  std::string bars, error;
  encoder->GetErrorText(error);
  encoder->GetBarString(bars);
  benchmark::DoNotOptimize(bars);
}

void Compare(benchmark::State& state, void (*run)(int)) {
  g_symbol = ZBarcode_Create();
  g_symbol->symbology = BARCODE_USPS_IMAIL;
  com::ClassRegistry registry;
  barcode::RegisterBarcodeClasses(registry);
  g_registry = &registry;
  double measured = 0, baseline = 0;
  for (auto _ : state) {
    baseline = NsPerCode(ZintAlone);
    measured = NsPerCode(run);
  }
  state.counters["ns_per_code"] = measured;
  state.counters["zint_ns_per_code"] = baseline;
  state.counters["ratio"] = measured / baseline;
  ZBarcode_Delete(g_symbol);
}

void BM_TypedEncoder(benchmark::State& state) { Compare(state, Typed); }
void BM_EncoderByClsid(benchmark::State& state) { Compare(state, ByClsid); }

BENCHMARK(BM_TypedEncoder)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncoderByClsid)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
