// Calls across the script boundary against a direct late-bound call of the same member in
// the same run: a script calling a host method (per call, in a loop of 10,000 inside one
// script), a script reading a host property, and the program calling a script function
// through CodeObject.
#include <benchmark/benchmark.h>

#include "com/late.h"
#include "host_fixture.h"
#include "script/ScriptControl.h"

namespace {

using script::testing::Host;

constexpr int kCalls = 10000;

void DirectLateBoundCall(benchmark::State& state) {
  auto host = com::MakeObject<Host>();
  com::ComPtr<com::IDispatch> d(host.get());
  for (auto _ : state) benchmark::DoNotOptimize(com::Call(d, "Add", 1, 2));
}
BENCHMARK(DirectLateBoundCall);

com::ComPtr<script::ScriptControl> Control(Host* host) {
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage("JavaScript");
  control->SetTimeout(script::kNoTimeout);
  control->AddObject("Host", host, std::nullopt);
  return control;
}

// Runs `loop(n)`, defined by `code`, with n calls per iteration.
void ScriptLoop(benchmark::State& state, const char* code) {
  auto host = com::MakeObject<Host>();
  auto control = Control(host.get());
  control->AddCode(code);
  com::Variant args[1] = {com::Variant(kCalls)};
  for (auto _ : state) benchmark::DoNotOptimize(control->Run("loop", args));
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void ScriptLoopWithoutCalls(benchmark::State& state) {
  ScriptLoop(state, "function loop(n) { var s = 0; for (var i = 0; i < n; i++) s += i; return s; }");
}
BENCHMARK(ScriptLoopWithoutCalls);

void ScriptCallsHostMethod(benchmark::State& state) {
  ScriptLoop(state, "function loop(n) { var s = 0; for (var i = 0; i < n; i++) s += Host.Add(i, 1); return s; }");
}
BENCHMARK(ScriptCallsHostMethod);

void ScriptReadsHostProperty(benchmark::State& state) {
  ScriptLoop(state, "function loop(n) { var s = 0; for (var i = 0; i < n; i++) s += Host.Name.length; return s; }");
}
BENCHMARK(ScriptReadsHostProperty);

void CodeObjectCall(benchmark::State& state) {
  auto host = com::MakeObject<Host>();
  auto control = Control(host.get());
  control->AddCode("function Add(a, b) { return a + b; }");
  com::ComPtr<com::IDispatch> code = control->CodeObject();
  for (auto _ : state) benchmark::DoNotOptimize(com::Call(code, "Add", 1, 2));
}
BENCHMARK(CodeObjectCall);

}  // namespace

BENCHMARK_MAIN();
