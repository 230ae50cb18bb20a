// `CreditCardCharge` and `CreditCardCredit`: an amount against a credit-card account, with
// a payee, a number, a memo and lines. They are only added and read (no modify request); the
// account is taken by name and checked when the element is validated.
#pragma once

#include <string>

#include "tandrel/banking/BankingTxn.h"

namespace tandrel {

inline constexpr TxnTraits kCreditCardChargeTraits{.kind = "CreditCardCharge",
                                                   .guardSource = "CreditCardCharge",
                                                   .objectType = 33,
                                                   .voidType = "CreditCardCharge",
                                                   .keyed = false,
                                                   .lineQueries = true,
                                                   .cutStatusMessage = false,
                                                   .notMemberField = "CreditCardCharge",
                                                   .positionsAsKeys = true,
                                                   .entityFilter = "EntityFilter",
                                                   .masterCheckFirst = true};
inline constexpr TxnTraits kCreditCardCreditTraits{.kind = "CreditCardCredit",
                                                   .guardSource = "CreditCardCredit",
                                                   .objectType = 34,
                                                   .voidType = "CreditCardCredit",
                                                   .keyed = false,
                                                   .lineQueries = true,
                                                   .cutStatusMessage = false,
                                                   .notMemberField = "CreditCardCredit",
                                                   .positionsAsKeys = true,
                                                   .entityFilter = "EntityFilter",
                                                   .masterCheckFirst = true};

// What the two card kinds share; they differ in their names and where the tax-included flag
// goes (a charge's add body, a credit's answer form).
class CreditCardTxn : public BankingTxn {
 public:
  void SetAccount(const std::string& name) override;

  // ---- library-internal ----
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;

 protected:
  explicit CreditCardTxn(std::int32_t ownerType);
  void CheckAccount(qcErrors& errors) override;
  bool ReadField(const std::string& name, const xml::Node& field) override;
  // The charge writes the flag in its add body, the credit in its answer form.
  virtual bool FlagInAdd() const = 0;
};

class CreditCardCharge : public CreditCardTxn {
 public:
  CreditCardCharge() : CreditCardTxn(33) {}
  static const TxnTraits& TraitsOfKind() { return kCreditCardChargeTraits; }
  const TxnTraits& Traits() const override { return kCreditCardChargeTraits; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "CreditCardCharge"; }

 protected:
  const char* MasterName() const override { return "CreditCardCharges"; }
  bool FlagInAdd() const override { return true; }
};

class CreditCardCredit : public CreditCardTxn {
 public:
  CreditCardCredit() : CreditCardTxn(34) {}
  static const TxnTraits& TraitsOfKind() { return kCreditCardCreditTraits; }
  const TxnTraits& Traits() const override { return kCreditCardCreditTraits; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "CreditCardCredit"; }

 protected:
  const char* MasterName() const override { return "CreditCardCredits"; }
  bool FlagInAdd() const override { return false; }
};

}  // namespace tandrel
