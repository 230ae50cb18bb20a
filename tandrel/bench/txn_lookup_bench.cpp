// A look-up by TxnID in a transaction collection holding 1,000 elements against one holding
// 100,000, measured in the same run. The small collection holds 1,000 of the large one's
// element objects, so both read the very same elements; the ids asked, out of order and the
// same for both, are a fifth of those 1,000, then all of them (the more distinct elements a run
// reads, the more of the machine's caches and page tables it fills, in both collections).
// The collections' index takes each element as it is added. Goal: the larger at most 1.2 times
// the smaller. Prints the figures and the ratios; a missed goal says "GOAL MISSED".
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tandrel/LibraryState.h"
#include "testing/bench_goal.h"
#include "tandrel/banking/JournalEntries.h"

namespace {

constexpr std::size_t kSmall = 1000, kLarge = 100000;
constexpr std::size_t kLookUps = 200000;  // per measure
constexpr int kMeasures = 15;             // the median of each is reported

std::string IdOf(std::size_t i) {
  char text[24];
  std::snprintf(text, sizeof text, "%08zu-1798760420", i);
  return text;
}

// Every hundredth of the large collection's elements goes into the small one too; its ids, out
// of order, are the ones asked.
void Load(tandrel::JournalEntries& small, tandrel::JournalEntries& large, std::vector<std::string>& ids) {
  constexpr std::size_t kStep = kLarge / kSmall;
  for (std::size_t i = 0; i < kLarge; ++i) {
    auto entry = large.NewMember();
    entry->SetTxnId(IdOf(i));
    large.AddLoaded(entry);
    if (i % kStep == 0) {
      small.AddLoaded(entry);
      ids.push_back(IdOf(i));
    }
  }
  std::mt19937 order(20261231);
  std::shuffle(ids.begin(), ids.end(), order);
}

// Nanoseconds per look-up in one measure: the asked ids over and over, `kLookUps` in all.
double Measure(tandrel::JournalEntries& list, const std::vector<std::string>& asked, std::size_t& missed) {
  const std::size_t rounds = kLookUps / asked.size();
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t r = 0; r < rounds; ++r)
    for (const std::string& id : asked) missed += list.GetByTxnID(id) ? 0 : 1;
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / static_cast<double>(rounds * asked.size());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  tandrel::State().session.qbxmlVersion = "13.0";
  tandrel::State().session.versionNumber = 130000;
  tandrel::JournalEntries small, large;
  std::vector<std::string> ids;
  Load(small, large, ids);
  // The measures alternate, so that the machine's other work falls on both alike.
  std::size_t missed = 0;
  for (const std::size_t distinct : {kSmall / 5, kSmall}) {
    const std::vector<std::string> asked(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(distinct));
    std::vector<double> smallMeasures, largeMeasures;
    for (int m = 0; m < kMeasures; ++m) {
      smallMeasures.push_back(Measure(small, asked, missed));
      largeMeasures.push_back(Measure(large, asked, missed));
    }
    const double a = Median(smallMeasures), b = Median(largeMeasures);
    const double ratio = b / a;
    std::printf("%zu distinct ids asked: TxnID look-up among 1,000 transactions %.1f ns, among 100,000 %.1f ns\n",
                distinct, a, b);
    std::printf("  ratio: %.2fx (goal <= 1.2x)\n", ratio);
    testing_support::GoalAtMost("TxnID look-up among 100,000 transactions against among 1,000, " +
                                    std::to_string(distinct) + " distinct ids asked",
                                ratio, 1.2, "x");
  }
  // A look-up that misses what is held measured nothing worth a figure.
  if (missed != 0) {
    std::fprintf(stderr, "%zu look-ups missed an element held\n", missed);
    return 1;
  }
  return 0;
}
