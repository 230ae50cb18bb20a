#include "tandrel/items/ItemService.h"

#include "com/dispatch.h"

namespace tandrel {

const com::DispatchTable& ItemService::Table() const {
  static const auto table = com::DispatchTable::Build<ItemService>("ItemService").Inherit(Members()).Done();
  return table;
}

}  // namespace tandrel
