// `SalesTxn`: what the five sales kinds (invoices, sales receipts, credit memos, estimates,
// sales orders) share on top of the described header — the customer and what it brings
// (terms, tax settings, addresses), the accounts-receivable account, the sales tax and the
// totals that follow the lines, the dates the terms give, the warnings the lines raise,
// validation, and the custom fields. Each kind is one `SalesKind` row (`SalesKinds.h`): its
// descriptor and the rules in which the kinds differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/connection.h"
#include "tandrel/base/TxnDescriptor.h"

namespace tandrel {

class qcItemTax;
class qcTerm;

// How a kind's lines count as used by its validation (the trailing unused ones are dropped).
enum UsedLine : std::uint8_t { kUsedByItem = 1, kUsedByDescription = 2, kUsedByAmount = 4 };

struct SalesRules {
  bool termsDates = true;            // `Terms` computes the due date (and an invoice's discount)
  bool taxByEdition = false;         // `Customer` brings the other editions' tax code there, else the US code and item
  bool copiesShipTo = true;          // `Customer` copies the ship-to address too
  bool raisesWarning = true;         // a line's expense-account warning reaches the caller
  bool raisesNoQuantity = false;     // a line's stock shortage reaches the caller
  bool headerTaxRaises = false;      // a line's tax item already in the header raises 0x800407E0
  bool checksARAccount = false;      // validation checks the accounts-receivable account
  bool checksCustomer = true;        // validation requires a customer
  bool linksCountAsLines = false;    // linked transactions stand in for lines at validation
  bool currencyCheck = false;        // other editions: account and customer currencies must match
  std::uint8_t usedLine = kUsedByItem;
  // The state a Clean element reads follows its addresses (bill-to, and ship-to where it has
  // one) and its lines.
  bool stateFollowsParts = false;
  bool defaultsFromPreferences = false;  // construction takes the company's defaults
  bool modifiesChangedLines = true;      // a Clean element whose lines read Dirty goes back as a modify
  bool modifiesLinesNotClean = false;    // ... whose lines read anything but Clean (New: never read)
  bool customFieldsWithApplicationFields = false;  // `SaveDataExtensions` commits the custom fields too
  bool hasBalance = false;                          // `BalanceRemaining`, `SuggestedDiscount…` (invoices)
  bool totalFollowsLines = false;                   // `Total` is the subtotal and the tax (estimates, orders)
};

struct SalesKind {
  TxnDescriptor txn;
  SalesRules rules;
};

class SalesTxn : public DescribedTxn {
 public:
  explicit SalesTxn(const SalesKind& kind);
  ~SalesTxn() override;

  const SalesKind& Kind() const { return kind_; }

  // ---- the writers with consequences ----
  std::string CustomerName() const { return Ref(TxnField::Customer).FullName(); }
  // A customer the company holds (0x800407E2); brings its terms, tax settings and addresses.
  // An empty text changes nothing.
  void SetCustomer(const std::string& name);
  // An accounts-receivable account (0x800407E3, 0x800407E4); checked before the element is marked.
  void SetARAccount(const std::string& name);
  // Terms the company holds (0x800407D4); the dates and discount follow. Empty changes nothing.
  void SetTerms(const std::string& name);
  // A sales-tax item or group (0x800407DF; 13 for another item) not already in the lines
  // (0x800407E1); the rate and tax follow. Empty clears it.
  void SetSalesTaxItem(const std::string& name);
  // A sales-tax code (0x800407DF); the lines take it and the totals follow. Empty clears it.
  void SetSalesTaxCode(const std::string& name);
  // Other editions only (0x80040408); a tax code (0x800407DF); the totals follow.
  void SetCDNCustomerTaxCode(const std::string& name);
  void SetTxnDateGuarded(com::Date d);
  // From qbXML 2.0.
  bool IsPaid() const;
  // A write under the plain guard. A kind without a modify request takes it on a saved element
  // too and marks the element Dirty, whose commit then refuses it; the write's own checks still
  // come first and, when one raises, leave the state as it was.
  template <auto Write, class V>
  void PlainWrite(V v) {
    const std::int32_t saved = ObjectState();
    if (saved == qoObjectStateNew || Descriptor().modifiable) return (this->*Write)(v);
    SetObjectState(qoObjectStateNew);
    try {
      (this->*Write)(v);
    } catch (...) {
      SetObjectState(saved);
      throw;
    }
    SetObjectState(qoObjectStateDirty);
  }

  // The computed state: a Clean element of a kind whose state follows its parts reads Dirty
  // when an address or its lines changed.
  std::int32_t ComputedState() const;
  bool Validate() override;
  bool LinesChanged() const override;
  // The custom fields of the header and of every line, under the element's TxnID.
  void CommitCustomFields();
  bool SaveDataExtensions(const std::string& ListOrTxnId) override;

  // ---- library-internal ----
  void CalculateTotals();
  void CalculateSalesTax();
  void ApplyTerms();
  com::ConnectionPoint& Events() { return events_; }
  // Fills `FOB` and `ShipMethod` from the company's preferences, as `Add` does first.
  void TakePreferredShipping();
  // Reads a `...Ret` element. Its children are counted as a 16-bit number first: more than
  // 32768 of them overflow before any is read (the lines are emptied by then, the state kept).
  void FromDom(const xml::Node& obj) override;

 protected:
  void BeginRead() override;
  bool ReadField(const std::string& name, const xml::Node& field) override;
  static const com::DispatchTable& Members();

 private:
  class Relay;
  void OnLineEvent(com::Variant& id, com::Variant& param);
  [[noreturn]] void RaiseError(std::int32_t number, const std::string& description) const;
  qcItemTax* ResolvedTaxItem();
  bool HeaderTaxable();
  qcTerm* ResolvedTerm();

  const SalesKind& kind_;
  // Whether the last sales tax code the writer found was taxable.
  bool writtenTaxable_ = false;
  // The lines' custom fields a reading replaced, by position, until the next commit of them.
  std::vector<com::ComPtr<DataExtensions>> keptLineFields_;
  com::ComPtr<Relay> relay_;
  std::uint32_t cookie_ = 0;
  com::ConnectionPoint events_;
};

}  // namespace tandrel
