// The presort of 100,000 letters: the trays built (1,000 trays of the six levels, four groups
// each, the letters added), SortTrayContents and SortByTrayLevel, against a plain
// std::stable_sort of the same letters by group and ZIP in the same run. Counters: letters per
// second of each step and of the whole, and "ratio", the whole over the plain sort. Goal: at
// least 200,000 letters a second for the whole.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com/variant.h"
#include "mailinglists/Presort.h"
#include "procedures/ListItems.h"
#include "procedures/accessors.h"
#include "testing/bench_goal.h"
#include "testing/bench_timing.h"
#include "testing/fake.h"

namespace {

using com::Variant;
using donors::mailinglists::MailingProcessTray;
using donors::mailinglists::MailingProcessTrays;

constexpr int kLetters = 100000, kTrays = 1000;

struct Letter {
  std::string key, group, zip;
};

std::vector<Letter> MakeLetters() {
  std::vector<Letter> letters;
  unsigned seed = 12345;
  for (int i = 0; i < kLetters; ++i) {
    seed = seed * 1103515245u + 12345u;
    char zip[6];
    std::snprintf(zip, sizeof zip, "%05u", (seed >> 8) % 100000u);
    letters.push_back({"L" + std::to_string(i), std::string(1, static_cast<char>('A' + (seed >> 4) % 4)), zip});
  }
  return letters;
}

void BM_Presort(benchmark::State& state) {
  benivo::modQuorvane::SetApplication(com::MakeObject<testing_support::Fake>("App"));
  const std::vector<Letter> source = MakeLetters();
  double build = 0, contents = 0, levels = 0, plain = 0;
  for (auto _ : state) {
    // The merge items exist before the presort: only trays and letters in trays are timed.
    std::vector<Variant> items;
    items.reserve(source.size());
    for (const Letter& l : source) {
      auto item = com::MakeObject<benivo::ListItem>();
      item->SetInfo(Variant("key"), Variant(l.key));
      item->SetInfo(Variant("group"), Variant(l.group));
      item->SetInfo(Variant("recipientzip"), Variant(l.zip));
      items.emplace_back(item);
    }
    auto trays = com::MakeObject<MailingProcessTrays>();
    std::vector<com::ComPtr<MailingProcessTray>> made;
    build = testing_support::Millis([&] {
      for (int t = 0; t < kTrays; ++t) {
        auto tray = com::MakeObject<MailingProcessTray>();
        tray->key = "T" + std::to_string(t);
        tray->trayLevel = donors::mailinglists::kTrayLevels[t % 6];
        tray->destinationLineZip = source[static_cast<std::size_t>(t)].zip;
        Variant key(tray->key);
        trays->Add(Variant(tray), key, Variant(true), Variant(), Variant());
        made.push_back(tray);
      }
      for (std::size_t i = 0; i < items.size(); ++i)
        made[i % kTrays]->AddLetter(items[i], Variant(source[i].key));
    });
    contents = testing_support::Millis([&] { trays->SortTrayContents(); });
    levels = testing_support::Millis([&] { trays->SortByTrayLevel(); });
    std::vector<const Letter*> letters;
    for (const Letter& l : source) letters.push_back(&l);
    plain = testing_support::Millis([&] {
      std::stable_sort(letters.begin(), letters.end(), [](const Letter* a, const Letter* b) {
        return a->group != b->group ? a->group < b->group : a->zip < b->zip;
      });
    });
    benchmark::DoNotOptimize(letters.data());
  }
  auto perSecond = [](double ms) { return kLetters / (ms / 1000.0); };
  state.counters["build_letters_per_s"] = perSecond(build);
  state.counters["contents_letters_per_s"] = perSecond(contents);
  state.counters["levels_letters_per_s"] = perSecond(levels);
  state.counters["letters_per_s"] = perSecond(build + contents + levels);
  state.counters["stable_sort_ms"] = plain;
  state.counters["ratio"] = (build + contents + levels) / plain;
  testing_support::GoalAtLeast("presort of the trays", perSecond(build + contents + levels), 200000, " letters/s");
}
BENCHMARK(BM_Presort)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
