// The company's collections: one row per collection property (the element class's traits, the
// key in `Lists`, the master flag) and the stand-ins that hold a row's place until the
// collection's own class replaces its factory. A list stand-in reads the identity fields of its
// records and refuses to write them; any other stand-in only answers its master flag, count
// and errors.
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

class StubList : public qcList {
 public:
  using qcList::qcList;

 protected:
  com::ComPtr<qcListObject> NewElement() const override { return com::MakeObject<StubListObject>(Traits()); }
};

class CollectionStub : public com::Object {
 public:
  explicit CollectionStub(const ListTraits& traits) : traits_(traits) {}
  bool IsMaster() const { return isMaster_; }
  void SetIsMaster(bool value) { isMaster_ = value; }
  std::int32_t Count() const { return 0; }
  com::ComPtr<qcErrors> Errors();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return traits_.kind; }

 private:
  const ListTraits& traits_;
  bool isMaster_ = false;
  com::ComPtr<qcErrors> errors_;
};

// The stand-in of a row: a `StubList` for a list, a `CollectionStub` otherwise.
com::ComPtr<com::Object> MakeCollectionStub(const CollectionRow& row);

}  // namespace tandrel
