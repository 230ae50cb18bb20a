// The keyed collections' shared members (see KeyedCollection.h).
#include "mailinglists/KeyedCollection.h"

#include "procedures/ListItems.h"

namespace donors::mailinglists {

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
