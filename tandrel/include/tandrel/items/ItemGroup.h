// `ItemGroup`: items sold or bought together, each with a quantity per group. It is only
// ever added: its description and print flag are fixed once saved. A transaction line that
// takes the group expands it into member lines.
#pragma once

#include "tandrel/items/itemGroupLine.h"
#include "tandrel/items/qcItem.h"

namespace tandrel {

inline constexpr ListTraits kItemGroupTraits{"ItemGroup", 4, 8, false, false};

class ItemGroup : public qcItem {
 public:
  ItemGroup();
  const ListTraits& Traits() const override { return kItemGroupTraits; }
  std::int32_t ItemType() const override { return 6; }

  bool PrintItemsInGroup() const { return printItemsInGroup_; }
  void SetPrintItemsInGroup(bool value);
  com::ComPtr<itemGroupLines> GroupLines() const { return lines_; }
  std::string Description() const { return description_; }
  void SetDescription(const std::string& value);

  std::string SalesDescription() const override { return description_; }
  std::string PurchaseDescription() const override { return description_; }
  // A member that resolves to no item ends the summary with error 91.
  bool HasSalesAndPurchase() const override;
  bool ContainsExpenseAccount() const override;
  std::vector<ItemGroupMember> GroupMembers() const override;

  // ---- library-internal ----
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  // A reply replaces the members held.
  void FromDom(const xml::Node& obj) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemGroup"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;

 private:
  void RefuseSaved() const;
  std::string description_;
  bool printItemsInGroup_ = false;
  com::ComPtr<itemGroupLines> lines_;
};

}  // namespace tandrel
