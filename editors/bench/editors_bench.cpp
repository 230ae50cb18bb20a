// The editors' speed: a sheet set of 5,000 labels (3 x 10 with spacing) laid out, filled from
// RTF label texts and written ready to print; and SuppressEmptyFields over letters of one page
// each, with the time of a plain RTF read of the same letters in the same run for the ratio.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kxlabel/LabelEditor.h"
#include "kxmail/MailEditor.h"
#include "richtext/html.h"
#include "richtext/rtf.h"

namespace {

std::string Label(int i) {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\field{\\*\\fldinst MERGEFIELD Name}{\\fldrslt Donor " +
         std::to_string(i) + "}}\\par " + std::to_string(i) + " Main Street\\par Springfield, IL 62704}";
}

void LabelSheets(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::string> labels;
  for (int i = 0; i < count; ++i) labels.push_back(Label(i));
  for (auto _ : state) {
    auto editor = com::MakeObject<kxlabel::LabelEditor>();
    editor->labelsAcross = 3;
    editor->labelsDown = 10;
    editor->labelWidth = 3600;
    editor->labelHeight = 1440;
    editor->labelHorizontalSpacing = 180;
    editor->labelVerticalSpacing = 60;
    for (const auto& l : labels) editor->AddLabel(l);
    editor->PreviewLabels();
    if (editor->Doc().TableCount() != (count + 29) / 30) state.SkipWithError("not one table a sheet");
    richtext::HtmlOptions print;
    print.print = true;
    benchmark::DoNotOptimize(richtext::WriteHtml(editor->Doc(), print));  // what printing lays out
  }
  state.counters["labels/s"] = benchmark::Counter(static_cast<double>(count) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(LabelSheets)->Arg(5000)->Unit(benchmark::kMillisecond);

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
  for (auto _ : state) {
    editor->Doc() = letter;
    editor->Doc().Changed();
    editor->SuppressEmptyFields(com::Variant(""), com::Variant(true));
  }
  if (editor->Doc().LineCount() != letter.LineCount() - 2) state.SkipWithError("the two empty lines did not go");
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SuppressEmptyFieldLines);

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
