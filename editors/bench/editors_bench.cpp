// The editors' speed: a sheet set of 5,000 labels (3 x 10 with spacing) laid out, filled from
// RTF label texts and written ready to print, beside the same label texts read and written as
// HTML one by one (no sheets); and SuppressEmptyFields over letters of one page each, beside a
// plain RTF read of the same letter in the same run. Counters: labels or pages a second, the
// baseline's, and "ratio", the editor's time over the baseline's. Goals: at least 2,500 labels
// and 1,000 pages a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "kxlabel/LabelEditor.h"
#include "kxmail/MailEditor.h"
#include "richtext/html.h"
#include "richtext/rtf.h"
#include "testing/bench_goal.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Label(int i) {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt Donor " +
         std::to_string(i) + "}}\\par " + std::to_string(i) + " Main Street\\par Springfield, IL 62704}";
}

void LabelSheets(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> labels;
  for (int i = 0; i < count; ++i) labels.push_back(Label(i));
  richtext::HtmlOptions print;
  print.print = true;
  double editorSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    auto editor = com::MakeObject<kxlabel::LabelEditor>();
    editor->labelsAcross = 3;
    editor->labelsDown = 10;
    editor->labelWidth = 3600;
    editor->labelHeight = 1440;
    editor->labelHorizontalSpacing = 180;
    editor->labelVerticalSpacing = 60;
    for (const auto& l : labels) editor->AddLabel(l);
    editor->PreviewLabels();
    benchmark::DoNotOptimize(richtext::WriteHtml(editor->Doc(), print));  // what printing lays out
    const double seconds = SecondsSince(start);
    editorSeconds += seconds;
    state.SetIterationTime(seconds);
    if (editor->Doc().TableCount() != (count + 29) / 30) state.SkipWithError("not one table a sheet");
    start = Clock::now();
    for (const auto& l : labels) benchmark::DoNotOptimize(richtext::WriteHtml(richtext::ReadRtf(l), print));
    plainSeconds += SecondsSince(start);
  }
  const double labelsRun = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.counters["labels/s"] = labelsRun / editorSeconds;
  state.counters["plain_labels/s"] = labelsRun / plainSeconds;
  state.counters["ratio"] = editorSeconds / plainSeconds;
  testing_support::GoalAtLeast("labels laid out", labelsRun / editorSeconds, 2500, " labels/s");
}
BENCHMARK(LabelSheets)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A one-page letter after a merge: address lines, two of them empty.
std::string Letter() {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
  for (const std::string f : {"Name", "Org", "Address1", "Address2", "City"})
    rtf += "{\\field{\\*\\fldinst MERGEFIELD " + f + "}{\\fldrslt " + (f == "Org" || f == "Address2" ? "" : f) + "}}\\par ";
  rtf += "\\par Dear {\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt Ada}},\\par ";
  for (int i = 0; i < 25; ++i) rtf += "Thank you for your generous gift to the spring appeal; it makes our work possible.\\par ";
  return rtf + "}";
}

void SuppressEmptyFieldLines(benchmark::State& state) {
  const std::string rtf = Letter();
  const richtext::Document letter = richtext::ReadRtf(rtf);
  auto editor = com::MakeObject<kxmail::MailEditor>();
  double editorSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    editor->Doc() = letter;
    editor->Doc().Changed();
    editor->SuppressEmptyFields(com::Variant(""), com::Variant(true));
    const double seconds = SecondsSince(start);
    editorSeconds += seconds;
    state.SetIterationTime(seconds);
    start = Clock::now();
    benchmark::DoNotOptimize(richtext::ReadRtf(rtf).LineCount());
    plainSeconds += SecondsSince(start);
  }
  if (editor->Doc().LineCount() != letter.LineCount() - 2) state.SkipWithError("the two empty lines did not go");
  const double pages = static_cast<double>(state.iterations());
  state.counters["pages/s"] = pages / editorSeconds;
  state.counters["plain_read_pages/s"] = pages / plainSeconds;
  state.counters["ratio"] = editorSeconds / plainSeconds;
  testing_support::GoalAtLeast("SuppressEmptyFields", pages / editorSeconds, 1000, " pages/s");
}
BENCHMARK(SuppressEmptyFieldLines)->UseManualTime();

// The same letter copied only: what SuppressEmptyFields costs beyond it is its own.
void CopyLetter(benchmark::State& state) {
  const richtext::Document letter = richtext::ReadRtf(Letter());
  auto editor = com::MakeObject<kxmail::MailEditor>();
  for (auto _ : state) {
    editor->Doc() = letter;
    editor->Doc().Changed();
    benchmark::DoNotOptimize(editor->Doc().LineCount());
  }
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CopyLetter);

}  // namespace

BENCHMARK_MAIN();
