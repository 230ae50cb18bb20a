// Cost of a late-bound call with three number arguments: by a DISPID looked up once, and by
// name (name lookup on every call). The baseline is a direct virtual call of the same member,
// so the figures read as ratios on any machine. Heap allocations per call are counted too.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "com/dispatch.h"
#include "com/late.h"

namespace {

std::atomic<long> gAllocations{0};

class Adder : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Adder>("Bench.Adder")
        .Get("Name", &Adder::Name)
        .Get("Count", &Adder::Count)
        .Method("Clear", &Adder::Clear)
        .Method("Sum3", &Adder::Sum3)
        .Method("Other", &Adder::Other)
        .Done();
    return table;
  }
  std::string Name() const { return "adder"; }
  std::int32_t Count() const { return 1; }
  void Clear() {}
  virtual std::int32_t Sum3(std::int32_t a, std::int32_t b, std::int32_t c) { return a + b + c; }
  double Other(double a) { return a; }
};

void BM_DirectVirtualCall(benchmark::State& state) {
  auto adder = com::MakeObject<Adder>();
  Adder* p = adder.get();
  std::int32_t x = 1;
  long before = gAllocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(x = p->Sum3(x & 7, 2, 3));
  }
  state.counters["allocs/call"] =
      double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_DirectVirtualCall);

void BM_LateBoundByDispid(benchmark::State& state) {
  auto adder = com::MakeObject<Adder>();
  com::IDispatch* disp = adder.get();
  com::DISPID id = com::DispIdOf(disp, "Sum3");
  std::int32_t x = 1;
  long before = gAllocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(x = com::CallId(disp, id, x & 7, 2, 3).ToInt32());
  }
  state.counters["allocs/call"] =
      double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_LateBoundByDispid);

void BM_LateBoundByName(benchmark::State& state) {
  auto adder = com::MakeObject<Adder>();
  com::IDispatch* disp = adder.get();
  std::int32_t x = 1;
  long before = gAllocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(x = com::Call(disp, "Sum3", x & 7, 2, 3).ToInt32());
  }
  state.counters["allocs/call"] =
      double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_LateBoundByName);

// A member that hands out an object it keeps, read and let go by the caller: the shape of a
// late-bound cell (fields.Item(i).Value), in the object layer alone.
class Keeper : public com::Object {
 public:
  Keeper() : kept_(com::MakeObject<Adder>()) {}
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Keeper>("Bench.Keeper").Method("Item", &Keeper::Item).Done();
    return table;
  }
  com::ComPtr<Adder> Item(std::int32_t) const { return kept_; }

 private:
  com::ComPtr<Adder> kept_;
};

void BM_LateBoundObjectHandedOut(benchmark::State& state) {
  auto keeper = com::MakeObject<Keeper>();
  const com::Variant v(keeper);
  std::int32_t x = 0;
  long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(x += com::Get(com::Call(v, "Item", x & 7), "Count").ToInt32());
  state.counters["allocs/call"] = double(gAllocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_LateBoundObjectHandedOut);

}  // namespace

// Counting allocator: every operator new of the process goes through here.
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
