// The add-ins' keyed collection at 10,000 and 100,000 items: adds under new (temporary) keys,
// finds by key, and RemoveAll. Each must grow linearly with the number of items.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "com/late.h"
#include "kit/FieldRecord.h"
#include "kit/KeyedCollection.h"
#include "testing/bench_goal.h"
#include "testing/bench_timing.h"

namespace {

using events::kit::FieldDef;
using events::kit::FieldType;

class Row : public events::kit::FieldRecord {
 public:
  static constexpr FieldDef kFields[] = {{"Id", FieldType::Int32}, {"Name", FieldType::Text}};
  Row() : FieldRecord("Row", kFields) {}
};

class Rows : public events::kit::KeyedCollection {
 public:
  Rows() : KeyedCollection("Rows", "Name") {}
  const com::DispatchTable& Table() const override { return events::kit::PlainCollectionTable<Rows>("Rows"); }
};

// The collection's work over `n` items made beforehand: adds with key 0, a find of every key,
// RemoveAll. Making and freeing the items is not the collection's and is left out.
double Pass(std::int32_t n) {
  std::vector<com::Variant> made;
  made.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) made.emplace_back(com::MakeObject<Row>().get());
  auto rows = com::MakeObject<Rows>();
  return testing_support::Millis([&] {
    for (const com::Variant& item : made) {
      com::Variant key(0);
      rows->Add(item, key);
    }
    for (std::int32_t i = 1; i <= n; ++i)
      if (rows->ItemByKey(com::Variant(-i)).IsEmpty()) std::abort();
    rows->RemoveAll();
  });
}

double MedianPass(int runs, std::int32_t n) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(Pass(n));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const double small = MedianPass(7, 10000);
  const double large = MedianPass(5, 100000);
  std::printf("keyed collection: 10,000 items %.1f ms, 100,000 items %.1f ms (%.1fx; at most 12x)\n", small, large,
              large / small);
  testing_support::GoalAtMost("keyed collection, 100,000 items against 10,000", large / small, 12, "x");
  return 0;
}
