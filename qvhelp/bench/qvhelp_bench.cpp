// A help search (three fields times five words) and ReadDocument over 10 MB of built help, each
// beside the same question answered in plain C++ over the text held in memory (the baseline of
// its ratio).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HelpText.h"
#include "Index.h"
#include "Search.h"

namespace {

const char* const kWords[] = {"donor", "gift", "pledge", "print", "label"};

struct BuiltHelp {
  helpbench::HelpText Text;
  std::string Database = Text.Dir.Path() + "qvp";
  std::vector<std::string> Pages;  // each page's text, for the baseline
  std::string FirstKey;
  BuiltHelp() {
    com::MakeObject<qvhelp::CIndex>()->Execute(Database, Text.Dir.Path() + "*.qvc");
    for (const auto& page : Text.Pages) {
      std::ifstream in(Text.Dir.Path() + page.File, std::ios::binary);
      std::string bytes(static_cast<size_t>(page.End - page.Start + 1), '\0');
      in.seekg(page.Start);
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      Pages.push_back(bytes);
    }
  }
};

BuiltHelp& Help() {
  static BuiltHelp help;
  return help;
}

// The help module's query for five words: each word in keywords, title or content.
std::string FiveWordQuery() {
  std::string query;
  for (const char* w : kWords) {
    if (!query.empty()) query += " and ";
    query += std::string("(keywords/") + w + "*:5 or title/" + w + "*:4 or content/" + w + "*:1)";
  }
  return query;
}

void BM_HelpSearch(benchmark::State& state) {
  BuiltHelp& help = Help();
  auto search = com::MakeObject<qvhelp::CSearch>();
  const std::string query = FiveWordQuery();
  search->Execute(help.Database, query);  // warm: the group opened once
  size_t lines = 0;
  for (auto _ : state) {
    const std::string answer = search->Execute(help.Database, query).value.ToString();
    lines = static_cast<size_t>(std::count(answer.begin(), answer.end(), '\n'));
    benchmark::DoNotOptimize(lines);
  }
  state.counters["hits"] = static_cast<double>(lines);
}

// Baseline: the pages holding all five words (any case), counted over the text in memory.
void BM_HelpSearchBaseline(benchmark::State& state) {
  BuiltHelp& help = Help();
  std::vector<std::string> lower = help.Pages;
  for (std::string& p : lower) std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::tolower(c); });
  for (auto _ : state) {
    size_t hits = 0;
    for (const std::string& page : lower)
      hits += std::all_of(std::begin(kWords), std::end(kWords),
                          [&](const char* w) { return page.find(w) != std::string::npos; });
    benchmark::DoNotOptimize(hits);
  }
}

void BM_ReadDocument(benchmark::State& state) {
  BuiltHelp& help = Help();
  auto search = com::MakeObject<qvhelp::CSearch>();
  const std::string answer = search->Execute(help.Database, "title/page*:4").value.ToString();
  const std::string key = answer.substr(0, answer.find(" | "));
  for (auto _ : state) benchmark::DoNotOptimize(search->ReadDocument(help.Database, key).value.ToString().size());
}

// Baseline: the same page read from its file by offset.
void BM_ReadDocumentBaseline(benchmark::State& state) {
  BuiltHelp& help = Help();
  const auto& page = help.Text.Pages.front();
  for (auto _ : state) {
    std::ifstream in(help.Text.Dir.Path() + page.File, std::ios::binary);
    std::string bytes(static_cast<size_t>(page.End - page.Start + 1), '\0');
    in.seekg(page.Start);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes.size());
  }
}

BENCHMARK(BM_HelpSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelpSearchBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDocumentBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
