// The add-ins' keyed collection at 10,000 and 100,000 items: adds under new (temporary) keys,
// finds by key, and RemoveAll. Each must grow linearly with the number of items.
#include <cstdio>
#include <cstdlib>

#include "com/late.h"
#include "kit/FieldRecord.h"
#include "kit/KeyedCollection.h"
#include "testing/bench_timing.h"

namespace {

using events::kit::FieldSpec;
using events::kit::FieldType;

class Row : public events::kit::FieldRecord {
 public:
  static constexpr FieldSpec kFields[] = {{"Id", FieldType::Int32}, {"Name", FieldType::Text}};
  Row() : FieldRecord("Row", kFields) {}
};

class Rows : public events::kit::KeyedCollection {
 public:
  Rows() : KeyedCollection("Rows", "Name") {}
  const com::DispatchTable& Table() const override { return events::kit::PlainCollectionTable<Rows>("Rows"); }
};

// One pass over `n` items: adds with key 0, a find of every key, RemoveAll.
void Pass(std::int32_t n) {
  auto rows = com::MakeObject<Rows>();
  for (std::int32_t i = 0; i < n; ++i) {
    com::Variant key(0);
    rows->Add(com::Variant(com::MakeObject<Row>().get()), key);
  }
  for (std::int32_t i = 1; i <= n; ++i)
    if (rows->ItemByKey(com::Variant(-i)).IsEmpty()) std::abort();
  rows->RemoveAll();
}

}  // namespace

int main() {
  const double small = testing_support::Median(5, [] { Pass(10000); });
  const double large = testing_support::Median(3, [] { Pass(100000); });
  std::printf("keyed collection: 10,000 items %.1f ms, 100,000 items %.1f ms (%.1fx; at most 12x)\n", small, large,
              large / small);
  return large <= 12 * small ? 0 : 1;
}
