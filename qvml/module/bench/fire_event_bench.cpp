// FireEvent with ten listening modules, each reading the current event's key the way a user
// module does (App.Modules.Loader.CurrentEvent.Key), against a baseline of the same ten
// App.Execute deliveries without the bus around them.
#include <benchmark/benchmark.h>

#include "FakeHost.h"
#include "com/late.h"
#include "qvml/Globals.h"
#include "qvml/Loader.h"

namespace {

struct Host {
  // `reading`: each listener reads the current event's key, as a user module does.
  explicit Host(bool reading = true) {
    app = com::MakeObject<fake::Application>();
    app->recordExecuted = false;
    qvml::Globals::SetApp(app.get());
    loader = com::MakeObject<qvml::Loader>();
    std::string name;
    loader->Load(name);
    app->modules->Add("loader", com::ComPtr<com::IUnknown>(static_cast<com::Object*>(loader.get())));
    for (int i = 0; i < 10; ++i) {
      auto l = com::MakeObject<fake::Listener>();
      l->onExecute = [this, reading](const std::string& path) {
        if (path != "/qvml-event" || !reading) return;
        const com::Variant event = com::Get(com::Get(com::Get(app, "Modules"), "Loader"), "CurrentEvent");
        if (event.IsObject() && !event.IsNothing()) benchmark::DoNotOptimize(com::Get(event, "Key"));
      };
      app->modules->Add("listener" + std::to_string(i), com::ComPtr<com::IUnknown>(static_cast<com::Object*>(l.get())));
    }
  }
  ~Host() { qvml::Globals::SetApp(nullptr); }
  com::ComPtr<fake::Application> app;
  com::ComPtr<qvml::Loader> loader;
};

void BM_FireEventTenListeners(benchmark::State& state) {
  Host host;
  const com::Variant none = com::Variant::Missing();
  for (auto _ : state) {
    benchmark::DoNotOptimize(host.loader->Functions().FireEvent("donor-save", none, none));
    host.app->shell->traces.clear();
    host.app->shell->allowUpdates.clear();
  }
}
BENCHMARK(BM_FireEventTenListeners);

// The same with listeners that read nothing: what the bus and the host's routing cost.
void BM_FireEventTenSilentListeners(benchmark::State& state) {
  Host host(false);
  const com::Variant none = com::Variant::Missing();
  for (auto _ : state) {
    benchmark::DoNotOptimize(host.loader->Functions().FireEvent("donor-save", none, none));
    host.app->shell->traces.clear();
    host.app->shell->allowUpdates.clear();
  }
}
BENCHMARK(BM_FireEventTenSilentListeners);

// The deliveries alone: the host's routing to the same ten listeners, which find no event.
void BM_TenDeliveriesBaseline(benchmark::State& state) {
  Host host;
  const com::Variant app(host.app);
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) com::Call(app, "Execute", "quorvane://listener" + std::to_string(i) + "/qvml-event");
  }
}
BENCHMARK(BM_TenDeliveriesBaseline);

// One late-bound property read of the application object: the unit every step above is made of.
void BM_OneLateBoundRead(benchmark::State& state) {
  Host host;
  const com::Variant app(host.app);
  for (auto _ : state) benchmark::DoNotOptimize(com::Get(app, "Online"));
}
BENCHMARK(BM_OneLateBoundRead);

}  // namespace

BENCHMARK_MAIN();
