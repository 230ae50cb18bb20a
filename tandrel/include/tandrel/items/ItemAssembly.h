// `ItemAssembly`: an inventory assembly, built from inventory items listed as its components
// (item and quantity). Its common setters change a saved assembly from qbXML 2.0
// (0x800403ED below it), the income account and the non-US tax codes from 4.0 (0x800403EA
// below it). A changed build point or component list leaves it Clean, yet a commit sends it.
#pragma once

#include <vector>

#include "tandrel/items/InventoryItem.h"
#include "tandrel/items/itemGroupLine.h"

namespace tandrel {

inline constexpr ListTraits kItemAssemblyTraits{"ItemInventoryAssembly", 4, 49, true, true};

class ItemAssembly : public InventoryItem {
 public:
  ItemAssembly();
  const ListTraits& Traits() const override { return kItemAssemblyTraits; }
  std::int32_t ItemType() const override { return 11; }

  // Kept in single precision, answered as currency.
  com::Currency BuildPoint() const;
  void SetBuildPoint(com::Currency value);
  com::ComPtr<itemGroupLines> Components() const { return components_; }
  std::vector<ItemGroupMember> GroupMembers() const override;

  // The assembly shows its own state; from qbXML 2.0 a commit still sends a saved assembly as a
  // modify once it holds a component added, or a build point set, since it was read.
  std::int32_t CommitState() const override;
  // A reply replaces the components held.
  void FromDom(const xml::Node& obj) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemInventoryAssembly"; }

 protected:
  void Guard(Setter which) override;
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void WriteAddTail(xmlBldr& b) const override;
  void WriteModTail(xmlBldr& b) const override;
  bool ModWritesIncomeAccount() const override;

 private:
  void WriteComponents(xmlBldr& b) const;
  float buildPoint_ = 0;
  bool buildPointChanged_ = false;  // set on a saved assembly; a reply clears it
  // The component lines the last reply gave, as it gave them (held, so that none is mistaken
  // for a later one). Components that differ from these are ones to send.
  struct ReadComponent {
    com::ComPtr<itemGroupLine> line;
    float quantity;
    std::string item;
  };
  std::vector<ReadComponent> readLines_;
  com::ComPtr<itemGroupLines> components_;
};

}  // namespace tandrel
