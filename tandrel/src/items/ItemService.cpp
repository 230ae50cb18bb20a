/*
 * Builds the service item's automation table once, on first use, from inherited members alone, in
 * the block kinds' order.
 */
#include "tandrel/items/ItemService.h"

#include "com/dispatch.h"
#include "MemberSubset.h"
#include "items/ItemOrders.h"

namespace tandrel {

const com::DispatchTable& ItemService::Table() const {
  static const auto table = MembersInOrder(
      "ItemService",
      com::DispatchTable::Build<ItemService>("ItemService").Inherit(Members()).Done(),
      item_orders::kBlockKind);
  return table;
}

}  // namespace tandrel
