// The start page laid out with 32 widgets (eight full rows of four), headless on the script
// host against the page tests' stand-in document: the page's own script time from opening
// (title, task menu, placing every frame and panel) to its connected panels. The baseline is
// the same page opened with no widgets, the grid's fixed work.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "../tests/ModulePageHarness.h"
#include "testing/page_scripts.h"
#include "script/ScriptControl.h"

namespace {

com::ComPtr<script::ScriptControl> Page(int widgets) {
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage("JavaScript");
  control->AddCode(qvbase_test::kDom);
  control->AddCode(std::string(qvbase_test::kHost) + "\nfor (var i = 1; i <= " + std::to_string(widgets) +
                   "; i++) __widgets.push({ Title: 'Widget ' + i, ColumnSpan: 1, Height: 120,"
                   " Content: i % 4 ? 'quorvane://donors/widget' + i : 'https://example.org/w' + i });\n" +
                   testing_support::PageScripts(std::filesystem::path(QVBASE_PAGES) / "startpage.htm", {}));
  control->AddCode("PanelControl = function () { return {}; };");
  return control;
}

void Open(benchmark::State& state, int widgets) {
  for (auto _ : state) {
    state.PauseTiming();
    auto page = Page(widgets);
    state.ResumeTiming();
    page->Eval("document.getElementById('grid').clientWidth = 1280; __load(); StartPage.columns");
  }
}
void BM_StartPageWith32Widgets(benchmark::State& state) { Open(state, 32); }
void BM_BaselineStartPageWithNoWidgets(benchmark::State& state) { Open(state, 0); }
BENCHMARK(BM_StartPageWith32Widgets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineStartPageWithNoWidgets)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
