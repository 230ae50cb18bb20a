// `ItemSalesTaxGroup`: sales-tax items charged together. Its rate is the sum of its members'
// rates, asked of them each time; a member that names no tax item raises. It is only ever
// added: a saved group's description changes here alone and the group stays Clean.
#pragma once

#include "tandrel/items/itemGroupLine.h"
#include "tandrel/items/qcItem.h"

namespace tandrel {

inline constexpr ListTraits kItemSalesTaxGroupTraits{"ItemSalesTaxGroup", 4, 12, false, false};

class ItemSalesTaxGroup : public qcItem, public qcItemTax {
 public:
  ItemSalesTaxGroup();
  const ListTraits& Traits() const override { return kItemSalesTaxGroupTraits; }
  std::int32_t ItemType() const override { return 10; }

  std::string Description() const { return description_; }
  void SetDescription(const std::string& value);
  com::ComPtr<itemGroupLines> GroupLines();
  void SetGroupLines(const com::ComPtr<itemGroupLines>& lines);
  // The members' taxes added up (each at its own rate).
  com::Currency CalculateMemberTaxes(com::Currency amount);

  // qcItemTax
  bool IsGroup() const override { return true; }
  // The amount at the summed rate.
  com::Currency CalculateTax(com::Currency amount) override;
  bool ContainsTax(const std::string& taxCode) override;
  com::Currency TaxRate() const override;

  std::string SalesDescription() const override { return description_; }
  std::string PurchaseDescription() const override { return description_; }

  // ---- library-internal ----
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  void FromDom(const xml::Node& obj) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemSalesTaxGroup"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;
  bool CommitsCustomFields() const override { return false; }

 private:
  void SetGroupLinesMember(const com::Variant& lines);
  // The lines held; none while the group holds no collection.
  const std::vector<com::ComPtr<itemGroupLine>>& HeldLines() const;
  void WriteMembers(xmlBldr& b) const;
  std::string description_;
  com::ComPtr<itemGroupLines> lines_;
};

}  // namespace tandrel
