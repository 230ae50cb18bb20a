// The SDK's secure collection: the module kit's class with ItemByKey.
#include "bvsdk/SecureCollection.h"

#include "bvsdk/Record.h"

namespace bvsdk {

namespace {
constexpr Field kSlots[] = {Member("Add"),       Member("Count"),  Member("Item"),
                            Member("ItemByKey"), Member("Remove"), Member("NewEnum")};
}  // namespace

com::Variant SecureCollection::ItemByKey(const com::Variant& key) const {
  try {
    const com::Variant* found = Inner().Find(key.Deref().ToString());
    return found ? *found : com::Variant();
  } catch (const com::ComError&) {
    return com::Variant();  // a key with no text (Null, an object without a value) finds nothing
  }
}

const com::DispatchTable& SecureCollection::Table() const {
  static const auto table = Record::Slots(kSlots, com::DispatchTable::Build<SecureCollection>("SecureCollection")
                                                     .Inherit(modkit::SecureCollection::Members())
                                                     .Method("ItemByKey", &SecureCollection::ItemByKey)
                                                     .Done());
  return table;
}

}  // namespace bvsdk
