// The keyed collections' shared members (see KeyedCollection.h).
#include "mailinglists/KeyedCollection.h"

#include "procedures/ListItems.h"

namespace donors::mailinglists {

using com::Variant;

void KeyedCollection::RemoveByKey(const Variant& vntKey, const Variant& AddToDeleted) {
  const Variant& d = AddToDeleted.Deref();
  items_->RemoveByKey(vntKey, d.IsMissing() || d.IsEmpty() ? Variant(true) : d);
}

const com::DispatchTable& KeyedCollection::Members() {
  using K = KeyedCollection;
  static const auto t = [] {
    auto b = com::DispatchTable::Build<K>("KeyedCollection");
    CollectionMembers(benivo::KeyedListMembers(b, "NewEnum"));
    return b.Done();
  }();
  return t;
}

}  // namespace donors::mailinglists
