// The name parser's speed: names per second after loading, against a loop that only copies
// the record through the front end, and the gender file's loading in rows per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "GenderPacker.h"
#include "nomivex/Parse.h"

namespace {

struct Named {
  std::string name, style;
};

// 10,000 names: one or two persons, titles, suffixes, middle initials, particles, quoted
// nicknames, comma-first order and companies, over the styles the import pages use.
const std::vector<Named>& Names() {
  // Built on the first call, before any timed loop, then shared, so the engine and the copy-only
  // baseline are fed the same names.
  static const std::vector<Named> names = [] {
    // Repeated blanks act as weights: three picks in eight give no title, and among the suffixes
    // below four in eight give none.
    const char* titles[] = {"", "", "", "Mr", "Mrs", "Ms", "Dr.", "Rev"};
    const char* firsts[] = {"John", "Mary", "Robert", "Patricia", "Michael", "Linda", "William",
                            "Elizabeth", "David", "Jennifer", "Richard", "Maria", "Joseph", "Susan",
                            "Thomas", "Margaret", "Charles", "Dorothy", "Xavier", "Zoe"};
    const char* lasts[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller",
                           "Davis", "Rodriguez", "Martinez", "van der Berg", "De La Cruz", "O'Neil",
                           "McDonald", "Smith-Jones", "Lo Cascio", "Wilson", "Anderson"};
    const char* suffixes[] = {"", "", "", "", "Jr", "Sr", "III", "PhD"};
    const char* companies[] = {"First National Bank", "Smith & Sons Inc", "Acme Corporation",
                               "St. Mary's Church", "The Johnson Family Foundation"};
    // The fixed seed gives every run of the same build the same names, so timings can be compared.
    std::mt19937 random(42);
    auto pick = [&](const auto& list) { return std::string(list[random() % std::size(list)]); };
    // Without last, both the surname and the suffix are left out, as the first person of "FM&FML"
    // needs: "Mr John and Mary Smith".
    auto person = [&](bool last) {
      std::string p = pick(titles);
      if (!p.empty()) p += ' ';
      p += pick(firsts);
      if (random() % 3 == 0) p += " " + std::string(1, static_cast<char>('A' + random() % 26)) + ".";
      if (random() % 10 == 0) p += " \"" + pick(firsts) + "\"";
      if (last) p += " " + pick(lasts);
      std::string s = pick(suffixes);
      if (!s.empty() && last) p += " " + s;
      return p;
    };
    std::vector<Named> out;
    for (int i = 0; i < 10000; ++i) {
      switch (random() % 6) {
        case 0: out.push_back({person(true), "FML"}); break;
        case 1: out.push_back({person(true) + " & " + person(true), "FML&FML"}); break;
        case 2: out.push_back({person(false) + " and " + person(true), "FM&FML"}); break;
        case 3: out.push_back({pick(lasts) + ", " + pick(firsts), "LFM"}); break;
        case 4: out.push_back({person(true), "VARIABLE"}); break;
        // Companies carry a person's style on purpose; recognising them is left to the company
        // check that Parser switches on.
        default: out.push_back({pick(companies), "FML"}); break;
      }
    }
    return out;
  }();
  return names;
}

com::ComPtr<nomivex::Parse> Parser() {
  auto parser = com::MakeObject<nomivex::Parse>();
  parser->SetReference_File_Path(std::string(NOMIVEX_APP_DIR) + "/Nomivex.ref");
  parser->SetGender_File_Path(std::string(NOMIVEX_APP_DIR) + "/Nomivex.gnd");
  parser->SetCompany_Check(com::Variant(true));
  return parser;
}

void RunNames(benchmark::State& state, const char* library) {
  // Chosen before the parser is made and first used, so that every DoParse below runs this
  // library.
  nomivex::SetEngineLibraryPath(library);
  auto parser = Parser();
  const auto& names = Names();
  // One parse before the loop keeps the loading of the tables out of the measured time.
  parser->SetName_In("John Smith");
  parser->SetName_Style("FML");
  parser->DoParse();  // loads the tables
  std::size_t i = 0;
  for (auto _ : state) {
    // The index wraps, so iteration 10,000 starts again at the first name.
    const Named& n = names[i++ % names.size()];
    parser->SetName_In(n.name);
    parser->SetName_Style(n.style);
    parser->DoParse();
    // Marks the result as used, so the compiler cannot drop work whose outcome nobody reads.
    benchmark::DoNotOptimize(parser->Record().Gender[0]);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ParseNames(benchmark::State& state) { RunNames(state, NOMIVEX_ENGINE_LIBRARY); }
// Its entry point does nothing, so the gap between this time and BM_ParseNames is the engine's own
// share.
void BM_CopyRecordOnly(benchmark::State& state) { RunNames(state, NOMIVEX_COPY_ONLY_LIBRARY); }

// A gender file of 90,000 generated first names; each iteration loads it afresh (two copies
// under two paths, so every call reloads).
void BM_LoadGenderFile(benchmark::State& state) {
  static const std::vector<std::string> paths = [] {
    std::vector<nomivex::tools::GenderRow> rows;
    std::mt19937 random(7);
    for (int i = 0; i < 90000; ++i) {
      std::string name;
      // The bound is drawn again at each test, so names get 4 to 9 letters, with shorter ones more
      // likely.
      for (int k = 0; k < 4 + static_cast<int>(random() % 6); ++k) name += static_cast<char>('A' + random() % 26);
      // The row number makes each name unique. With at most 9 letters and 5 digits it has 14
      // characters, so the cut to 15 below loses nothing.
      name += std::to_string(i);
      // Every 60th row gets a group, 1,500 in all, from "G100" to "G940" in steps of 60. That
      // stays below the engine's 1,700 nickname entries, as the 90,000 rows stay below its 95,800
      // gender entries.
      rows.push_back({name.substr(0, 15), random() % 2 ? 'M' : 'F', "090", i % 60 ? "" : "G" + std::to_string(100 + i % 900)});
    }
    std::string file = nomivex::tools::PackGenderFile(rows);
    std::vector<std::string> out;
    for (const char* name : {"/nomivex-bench-a.gnd", "/nomivex-bench-b.gnd"}) {
      std::string path = std::string(P_tmpdir) + name;
      // The temporary stream closes at the end of this statement, so the file is complete before a
      // parser opens it. Binary mode keeps the packed bytes unchanged.
      std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
      out.push_back(path);
    }
    return out;
  }();
  nomivex::SetEngineLibraryPath(NOMIVEX_ENGINE_LIBRARY);
  auto parser = Parser();
  parser->SetName_In("John Smith");
  parser->SetName_Style("FML");
  std::size_t i = 0;
  for (auto _ : state) {
    // Alternating the paths makes each one differ from the path loaded just before. Unlike in
    // RunNames the load belongs to the measured time, together with one short parse.
    parser->SetGender_File_Path(paths[i++ % 2]);
    parser->DoParse();
    // A failed load could end early and pass for a fast one, so it is reported as an error.
    if (parser->Return_Code() != "") state.SkipWithError("the gender file did not load");
  }
  // Each iteration counts as 90,000 items, which turns the reported rate into rows per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 90000);
}

BENCHMARK(BM_ParseNames);
BENCHMARK(BM_CopyRecordOnly);
BENCHMARK(BM_LoadGenderFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
