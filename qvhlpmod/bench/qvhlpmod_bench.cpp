// The search route (a search page from the typed words to the pane's new content) over 10 MB of
// built help, beside the search service's Execute for the same query (the baseline of its ratio).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "HelpText.h"
#include "Server.h"
#include "com/late.h"
#include "com/registry.h"
#include "qvfsl/qvfsl.h"
#include "qvhlpmod/HelpModule.h"
#include "qvhlpmod/SearchUtils.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kTyped = "printing labels gift";

// The program's side for a headless module: an application folder whose Help holds the pages.
class BenchHost : public qvhlpmod::HelpHost {
 public:
  explicit BenchHost(std::string app) : app_(std::move(app)) {}
  std::string AppDir() override { return app_; }
  std::string ClassDir() override { return app_ + "/machine"; }
  com::Variant FileSystem() override { return com::Variant(com::ClassRegistry::Instance().CreateObject("QVFSL.FileSystemLib")); }
  com::Variant CreateObject(const std::string& progId) override {
    return com::Variant(com::ClassRegistry::Instance().CreateObject(progId));
  }
  std::string QueryItem(const std::string& name) override { return name == "query" ? kTyped : ""; }
  void ShowHtml(const std::string& html) override { pane = html; }
  std::string PaneHtml() override { return pane; }
  std::string SessionValue(const std::string& name) override { return session[name]; }
  void SetSessionValue(const std::string& name, const std::string& value) override { session[name] = value; }
  void AllowRedrawing(bool) override {}
  void ForceReindex() override {}
  void Execute(const std::string&) override {}
  std::string HelpContext() override { return {}; }
  void SetHelpContext(const std::string&) override {}
  void DoEvents() override {}
  void Trace(const std::string&) override {}
  std::string pane;

 private:
  std::string app_;
  std::map<std::string, std::string> session;
};

struct BuiltHelp {
  helpbench::HelpText Text;
  std::string App = Text.Dir.Path() + "app";
  std::shared_ptr<BenchHost> Host;
  com::ComPtr<qvhlpmod::HelpModuleStub> Module = com::MakeObject<qvhlpmod::HelpModuleStub>();
  BuiltHelp() {
    qvfsl::RegisterFileSystemClasses(com::ClassRegistry::Instance());
    qvhelp::RegisterHelpClasses(com::ClassRegistry::Instance());
    fs::create_directories(App + "/Help");
    for (const auto& entry : fs::directory_iterator(Text.Dir.Path()))
      if (entry.path().extension() == ".qvc") fs::copy_file(entry.path(), App + "/Help/" + entry.path().filename().string());
    Host = std::make_shared<BenchHost>(App);
    Module->Attach(Host);
    Module->Route("/search");  // builds the index
  }
  std::string Database() const { return App + "/Help/qvp"; }
};

BuiltHelp& Help() {
  static BuiltHelp help;
  return help;
}

void BM_SearchRoute(benchmark::State& state) {
  BuiltHelp& help = Help();
  for (auto _ : state) {
    help.Module->Route("/search");
    benchmark::DoNotOptimize(help.Host->pane.size());
  }
}
BENCHMARK(BM_SearchRoute)->Unit(benchmark::kMillisecond);

// Baseline: the service's Execute of the query the route builds, on a new search object as the
// route makes one.
void BM_ServiceExecute(benchmark::State& state) {
  BuiltHelp& help = Help();
  const std::string query = qvhlpmod::BuildSearchQuery(qvhlpmod::NormalizeSearchText(kTyped));
  for (auto _ : state) {
    const com::Variant search(com::ClassRegistry::Instance().CreateObject("QVHELP.Search"));
    benchmark::DoNotOptimize(com::Call(search, "Execute", help.Database(), query).ToString().size());
  }
}
BENCHMARK(BM_ServiceExecute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
