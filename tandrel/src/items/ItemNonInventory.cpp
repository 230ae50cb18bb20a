/*
 * Builds the non-inventory item's automation table once, on first use, from inherited members
 * alone, in the order the block kinds share.
 */
#include "tandrel/items/ItemNonInventory.h"

#include "com/dispatch.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

const com::DispatchTable& ItemNonInventory::Table() const {
  static const auto table = MembersInOrder(
      "ItemNonInventory",
      com::DispatchTable::Build<ItemNonInventory>("ItemNonInventory").Inherit(Members()).Done(),
      item_orders::kBlockKind);
  return table;
}

}  // namespace tandrel
