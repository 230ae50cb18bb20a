#include "tandrel/items/ItemNonInventory.h"

#include "com/dispatch.h"

namespace tandrel {

const com::DispatchTable& ItemNonInventory::Table() const {
  static const auto table = com::DispatchTable::Build<ItemNonInventory>("ItemNonInventory").Inherit(Members()).Done();
  return table;
}

}  // namespace tandrel
