// `ItemSubtotal`: a line that sums the lines above it; it holds only a description, which a
// saved subtotal takes as a change to send. It has no parent and no sales tax code, though it
// answers that it supports children.
#pragma once

#include "tandrel/items/qcItem.h"

namespace tandrel {

inline constexpr ListTraits kItemSubtotalTraits{"ItemSubtotal", 4, 7, true, true};

class ItemSubtotal : public qcItem {
 public:
  const ListTraits& Traits() const override { return kItemSubtotalTraits; }
  std::int32_t ItemType() const override { return 5; }
  std::string Description() const { return description_; }
  // A saved subtotal keeps its state; its commit still sends the new description as a modify,
  // or the commit would answer success while the new text never reached the package.
  void SetDescription(const std::string& value);
  std::int32_t CommitState() const override;
  void FromDom(const xml::Node& obj) override;
  std::string SalesDescription() const override { return description_; }
  std::string PurchaseDescription() const override { return description_; }

  // ---- library-internal ----
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemSubtotal"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;
  bool CommitsCustomFields() const override { return false; }

 private:
  std::string description_;
  bool descriptionChanged_ = false;  // set on a saved subtotal; a reply clears it
  std::string readName_;             // the name the last reply gave
};

}  // namespace tandrel
