// `ItemService`: a service sold or bought, without stock. The active flag changes from qbXML
// 1.0; the sales tax code is not guarded, so it alone does not make a saved item Dirty.
#pragma once

#include "tandrel/items/BlockItem.h"

namespace tandrel {

inline constexpr ListTraits kItemServiceTraits{"ItemService", 4, 3, true, true};

class ItemService : public BlockItem {
 public:
  const ListTraits& Traits() const override { return kItemServiceTraits; }
  std::int32_t ItemType() const override { return 1; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemService"; }

 protected:
  void GuardIsActive() override { VersionGuard(10000); }
  void GuardSalesTaxCode() override {}
};

}  // namespace tandrel
