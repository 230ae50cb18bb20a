// A look-up by TxnID in a transaction collection holding 1,000 elements against one holding
// 100,000, measured in the same run: the same 1,000 ids asked in the same order in both, so the
// figures differ only by what the collection's size costs. Goal: the larger at most 1.2 times
// the smaller. Prints both figures, the ratio and whether the goal is met.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tandrel/LibraryState.h"
#include "tandrel/banking/JournalEntries.h"

namespace {

constexpr std::size_t kAsked = 1000;  // distinct ids asked
constexpr int kRounds = 200;          // each asked this many times per measure
constexpr int kMeasures = 15;         // the median of each is reported

std::string IdOf(std::size_t i) {
  char text[24];
  std::snprintf(text, sizeof text, "%08zu-1798760420", i);
  return text;
}

struct Loaded {
  tandrel::JournalEntries list;
  std::vector<std::string> asked;
};

// The large collection holds 100,000 elements; the small one holds 1,000 of the same element
// objects, one in every hundred, so that both look-ups read the very same elements and differ
// only by the collection they search. The ids asked are those 1,000, out of order (the same
// order for both): memory read in sequence would favour neither.
void Load(Loaded& small, Loaded& large) {
  constexpr std::size_t kLarge = 100000, kStep = kLarge / kAsked;
  for (std::size_t i = 0; i < kLarge; ++i) {
    auto entry = large.list.NewMember();
    entry->SetTxnId(IdOf(i));
    large.list.AddLoaded(entry);
    if (i % kStep == 0) {
      small.list.AddLoaded(entry);
      small.asked.push_back(IdOf(i));
    }
  }
  std::mt19937 order(20261231);
  std::shuffle(small.asked.begin(), small.asked.end(), order);
  large.asked = small.asked;
}

// Nanoseconds per look-up in one measure: every asked id `kRounds` times.
double Measure(Loaded& l, std::size_t& found) {
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < kRounds; ++r)
    for (const std::string& id : l.asked) found += l.list.GetByTxnID(id) ? 1 : 0;
  const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / (kRounds * static_cast<double>(l.asked.size()));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  tandrel::State().session.qbxmlVersion = "13.0";
  tandrel::State().session.versionNumber = 130000;
  Loaded small, large;
  Load(small, large);
  // Each collection's index is built by a first look-up; then the measures alternate, so that
  // the machine's other work falls on both alike.
  small.list.GetByTxnID(small.asked.front());
  large.list.GetByTxnID(large.asked.front());
  std::vector<double> smallMeasures, largeMeasures;
  std::size_t found = 0;
  for (int m = 0; m < kMeasures; ++m) {
    smallMeasures.push_back(Measure(small, found));
    largeMeasures.push_back(Measure(large, found));
  }
  if (found != 2 * kMeasures * kRounds * kAsked) std::fprintf(stderr, "a look-up missed an element held\n");
  const double a = Median(smallMeasures), b = Median(largeMeasures);
  const double ratio = b / a;
  std::printf("TxnID look-up among 1,000 transactions: %.1f ns\n", a);
  std::printf("TxnID look-up among 100,000 transactions: %.1f ns\n", b);
  std::printf("ratio: %.2fx (goal <= 1.2x: %s)\n", ratio, ratio <= 1.2 ? "met" : "MISSED");
  return 0;
}
