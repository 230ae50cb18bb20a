// `ItemPayment`: a payment received on a sales form, with the account it is deposited to and
// its payment method. It is only ever added: once the package holds it its account and method
// refuse a change; its description changes here alone, leaving it as it is.
#pragma once

#include "tandrel/items/qcItem.h"

namespace tandrel {

inline constexpr ListTraits kItemPaymentTraits{"ItemPayment", 4, 10, false, false};

class ItemPayment : public qcItem {
 public:
  ItemPayment();
  const ListTraits& Traits() const override { return kItemPaymentTraits; }
  std::int32_t ItemType() const override { return 8; }

  std::string Description() const { return description_; }
  void SetDescription(const std::string& value);
  std::string DepositToAccount() const { return depositTo_->FullName(); }
  void SetDepositToAccount(const std::string& name);
  std::string PaymentMethod() const { return method_->FullName(); }
  void SetPaymentMethod(const std::string& name);

  std::string SalesDescription() const override { return description_; }
  std::string PurchaseDescription() const override { return description_; }

  // ---- library-internal ----
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ItemPayment"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;
  bool CommitsCustomFields() const override { return false; }

 private:
  void RefuseSaved() const;
  void WriteRefs(xmlBldr& b, bool depositByListID) const;
  std::string description_;
  com::ComPtr<qcListObjectRef> depositTo_, method_;
};

}  // namespace tandrel
