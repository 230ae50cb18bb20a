// The company's collections: one row per collection property (the element class's traits, the
// key in `Lists`, the master flag, the factory of its class), and `StubListObject`, a list
// element that reads its identity fields and refuses to write them (tests use it for an
// element of any list).
#pragma once

#include <array>
#include <cstdint>

#include "com/object.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcErrors.h"
#include "tandrel/qcList.h"

namespace tandrel {

struct CollectionRow;
using CollectionFactory = com::ComPtr<com::Object> (*)(const CollectionRow& row);

struct CollectionRow {
  const char* property;   // the company's property ("Accounts")
  ListTraits traits;      // kind, list type, object type, hierarchy, modify
  const char* listsKey;   // the key in `Lists`; null when the collection is not there
  int listsPosition;      // its place in `Lists` (1 to 22); 0 when not there
  bool list;              // a list of elements (`qcList`)
  bool master;            // construction marks it master
  bool onFirstRead;       // made by the first read of the property, not by construction
  CollectionFactory make;
};

// The collection properties in the company's slot order.
inline constexpr std::size_t kCompanyCollectionCount = 47;
const std::array<CollectionRow, kCompanyCollectionCount>& CompanyCollections();

class StubListObject : public qcListObject {
 public:
  explicit StubListObject(const ListTraits& traits) : traits_(traits) {}
  const ListTraits& Traits() const override { return traits_; }

 private:
  const ListTraits& traits_;
};

}  // namespace tandrel
