// The rich-text layer's speed: RTF read and write of a 50-page letter with 200 merge fields
// (counted in pages per second), and one keystroke on the editing surface — the model's edit
// and the patch sent to the page — in a 20-page letter against a 1-page one.
#include <benchmark/benchmark.h>

#include "com/strings.h"
#include "richtext/rtf.h"
#include "richtext/surface.h"
#include "web/fake_control_site.h"

namespace {

using namespace richtext;

constexpr int kParagraphsPerPage = 24;

// A letter of `pages` pages: paragraphs of about two lines, `fields` merge fields spread over
// them, a table of amounts on every fifth page.
Document MakeLetter(int pages, int fields) {
  Document d;
  auto& blocks = d.Sections()[0].blocks;
  blocks.clear();
  const int paragraphs = pages * kParagraphsPerPage;
  const int every = std::max(1, paragraphs / std::max(1, fields));
  int placed = 0;
  for (int i = 0; i < paragraphs; ++i) {
    Paragraph p;
    p.items.push_back(TextRun{u"Thank you for your generous gift to the spring appeal. Your support keeps our "
                              u"programmes running through the year, and we are grateful for it. ",
                              {}});
    if (placed < fields && i % every == 0) {
      Field f;
      f.name = "Field" + std::to_string(placed++);
      f.data = u"Margaret O\u2019Brien";
      p.items.push_back(f);
      p.items.push_back(TextRun{u", with our thanks.", {}});
    }
    blocks.push_back(std::move(p));
    if (i % (kParagraphsPerPage * 5) == 0) {
      Table t;
      Row r;
      r.cells.assign(3, Cell{});
      for (auto& c : r.cells) c.paragraphs[0].items.push_back(TextRun{u"50.00", {}});
      t.rows.assign(4, r);
      blocks.push_back(std::move(t));
    }
  }
  d.Changed();
  return d;
}

void BM_RtfWrite50Pages(benchmark::State& state) {
  const Document letter = MakeLetter(50, 200);
  for (auto _ : state) benchmark::DoNotOptimize(WriteRtf(letter));
  state.counters["pages/s"] = benchmark::Counter(50.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RtfWrite50Pages)->Unit(benchmark::kMillisecond);

void BM_RtfRead50Pages(benchmark::State& state) {
  const std::string rtf = WriteRtf(MakeLetter(50, 200));
  for (auto _ : state) benchmark::DoNotOptimize(ReadRtf(rtf));
  state.counters["pages/s"] = benchmark::Counter(50.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RtfRead50Pages)->Unit(benchmark::kMillisecond);

// One character typed in the middle of the letter and taken back, each an edit from the page
// with its patch; the cost per keystroke should not grow with the letter.
void BM_Keystroke(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  com::ComPtr<Surface> surface = com::MakeObject<Surface>();
  surface->Load(MakeLetter(pages, pages * 4));
  auto site = std::make_shared<web::FakeControlSite>();
  site->Load(*surface, "Editor1");
  const int line = surface->Doc().LineCount() / 2;
  const int column = 10;
  for (auto _ : state) {
    surface->Edit("text", com::Variant("a"), line, column, line, column);
    surface->Edit("backspace", com::Variant(""), line, column + 1, line, column + 1);
    site->patches.clear();
  }
  state.counters["keystrokes/s"] = benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Keystroke)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
