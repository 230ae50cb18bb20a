// `ItemInventory`: an inventory part. Every setter changes a saved part from qbXML 1.0
// (0x800403EA below it); the reorder point is sent only when it was set since the part was
// made or last read.
#pragma once

#include "tandrel/LibraryState.h"
#include "tandrel/items/InventoryItem.h"

namespace tandrel {

inline constexpr ListTraits kItemInventoryTraits{"ItemInventory", 4, 4, true, true};

class ItemInventory : public InventoryItem {
 public:
  const ListTraits& Traits() const override { return kItemInventoryTraits; }
  std::int32_t ItemType() const override { return 2; }

  float ReOrderPoint() const { return reorderPoint_; }
  void SetReOrderPoint(float value);

  // A reply clears the reorder-point mark.
  void FromDom(const xml::Node& obj) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemInventory"; }

 protected:
  void Guard(Setter) override { VersionGuard(10000); }
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void WriteAddTail(xmlBldr& b) const override;
  void WriteModTail(xmlBldr& b) const override;
  // The modify takes the income account again from 13.0 (the modify came with 2.0, without it).
  bool ModWritesIncomeAccount() const override { return VersionAtLeast(130000); }
  void WriteRetPoint(xmlBldr& b) const override;

 private:
  float reorderPoint_ = 0;
  bool reorderPointSet_ = false;
};

}  // namespace tandrel
