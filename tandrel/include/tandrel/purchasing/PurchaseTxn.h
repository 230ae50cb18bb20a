// `PurchaseTxn`: what the vendor-side kinds (bills, purchase orders, vendor credits, item
// receipts) share on top of the described header — the vendor and what it brings (terms and
// the due date, a purchase order's address), the payables account, the amount that follows
// the lines, the discount the terms give, validation with the trailing unused lines dropped,
// and the data extensions. Each kind is one `PurchaseKind` row (`PurchaseKinds.h`).
#pragma once

#include <cstdint>
#include <string>

#include "tandrel/base/DescribedTxnList.h"
#include "tandrel/base/TxnDescriptor.h"

namespace tandrel {

struct PurchaseRules {
  TxnField amount = TxnField::AmountDue;  // the figure the lines' total goes to
  bool amountWithExpenses = true;         // the expense lines count in it
  bool termsDates = false;                // `TxnDate` and `Terms` give the due date (bills)
  bool termsFromVendor = true;            // `Vendor` brings the vendor's terms
  bool copiesVendorAddress = false;       // `Vendor` copies the vendor's address (purchase orders)
  bool linkKeepsLine = true;              // a trailing item line with a link stays
  bool linksCountAsLines = false;         // linked transactions stand in for lines at validation
  bool stateFollowsParts = false;         // a Clean element reads Dirty when its addresses or lines changed
  bool hasCustomFields = false;           // `CustomFields` and `CommitCustomFields`
  bool validateKeepsErrors = false;       // `Validate` adds to the errors already held
  bool shipsToCompany = false;            // a new element's ship-to address is the company's
  std::int64_t apAccountFrom = 20000;     // `APAccount` needs this version
  Guard refGuard = Guard::Restricted;     // the guard of `Vendor` and `APAccount`
};

struct PurchaseKind {
  TxnDescriptor txn;
  PurchaseRules rules;
  TxnListRules list;
};

class PurchaseTxn : public DescribedTxn {
 public:
  explicit PurchaseTxn(const PurchaseKind& kind);
  ~PurchaseTxn() override;

  const PurchaseKind& Kind() const { return kind_; }

  // ---- the writers with consequences ----
  std::string VendorName() const { return Ref(TxnField::Vendor).FullName(); }
  // A vendor the company holds (0x800407D3, the empty name too); brings its terms (and a
  // purchase order's address).
  void SetVendor(const std::string& name);
  com::ComPtr<com::Object> VendorObject() const;
  // Terms the company holds (0x800407D4); the due date follows. An empty name changes nothing.
  void SetTerms(const std::string& name);
  // From qbXML 2.0; an accounts-payable account (0x800403F6, 0x800407F1).
  std::string APAccount() const;
  void SetAPAccount(const std::string& name);
  // An entity (0x800407DA) whose address becomes the ship-to address.
  void SetShipToEntity(const std::string& name);
  void SetTxnDateGuarded(com::Date d);
  // From qbXML 6.0, also on a new element; then a plain guard.
  void SetOther1(const std::string& v) { SetFromVersion6(TxnField::Other1, v); }
  void SetOther2(const std::string& v) { SetFromVersion6(TxnField::Other2, v); }
  // From qbXML 2.0.
  bool IsPaid() const;
  // The terms' discount date and amount; without terms the zero date and 0.
  com::Date DiscountDate() const;
  com::Currency DiscountAmount() const;

  std::int32_t ObjectStateShown() const;
  // Whether a change of the header, an address, the links or the data extensions waits for a
  // commit: a reading of the whole element would replace it.
  bool HoldsUnsentChanges() const;
  // Empties its own errors first, so an element put right passes.
  bool Validate() override;
  bool LinesChanged() const override;
  // The custom fields of the header and of every line, under the element's TxnID.
  void CommitCustomFields();
  bool SaveDataExtensions(const std::string& ListOrTxnId) override;

  // ---- library-internal ----
  void RecalculateAmount();
  void RecalculateDueDate();

 protected:
  static const com::DispatchTable& Members();

 private:
  class Relay;
  [[noreturn]] void RaiseError(std::int32_t number, const std::string& description) const;
  void SetFromVersion6(TxnField f, const std::string& v);

  const PurchaseKind& kind_;
  com::ComPtr<Relay> relay_;
  std::uint32_t cookie_ = 0;
};

}  // namespace tandrel
