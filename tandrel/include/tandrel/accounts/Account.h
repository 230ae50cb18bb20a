// `Account`: one entry of the chart of accounts. Every field but `IsActive` and `UserData` is
// written only while the account is New (the package has no modify for accounts), so an account
// read from the package cannot be changed through its properties.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcListObjectRef.h"

namespace tandrel {

inline constexpr ListTraits kAccountTraits{"Account", 1, 1, true, true};

class Account : public qcListObject {
 public:
  Account();
  const ListTraits& Traits() const override { return kAccountTraits; }

  std::string CurrencyType() const { return currencyRef_->FullName(); }
  std::string CDNTaxCode() const { return taxCodeRef_->FullName(); }
  com::ComPtr<DataExtensions> ApplicationFields();
  // True when the values' commit recorded errors.
  bool SaveDataExtensions(const std::string& ListOrTxnId);
  // "1010 · Checking" with a number, the name without one.
  std::string NameWithNumber() const;
  // The full name with every ancestor's number, when the company numbers its accounts.
  std::string FullNameWithNumber() const;
  // The balance with every sub-account's below it, reached through the master list.
  com::Currency RollUpBalances() const;

  bool IsActive() const { return isActive_; }
  void SetIsActive(bool value) { isActive_ = value; }
  std::int32_t AccountType() const { return accountType_; }
  void SetAccountType(std::int32_t value);
  std::string Number() const { return number_; }
  void SetNumber(const std::string& value);
  std::string LastCheckNumber() const { return lastCheckNumber_; }
  void SetLastCheckNumber(const std::string& value);
  std::string BankNumber() const { return bankNumber_; }
  void SetBankNumber(const std::string& value);
  std::string Description() const { return description_; }
  void SetDescription(const std::string& value);
  com::Currency Balance() const { return balance_; }
  com::Currency TotalBalance() const { return totalBalance_; }
  com::Currency OpeningBalance() const { return openingBalance_; }
  void SetOpeningBalance(com::Currency value);
  std::string OpeningBalanceDate() const;
  void SetOpeningBalanceDate(const std::string& value);
  com::Date OpeningBalanceDateValue() const { return openingBalanceDate_; }
  void SetOpeningBalanceDateValue(com::Date value);
  std::string CashFlowClassification() const { return cashFlowClassification_; }
  std::string SpecialAccountType() const { return specialAccountType_; }
  std::int16_t TaxLineId() const { return taxLineId_; }
  std::string TaxLineName() const { return taxLineName_; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Account"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;
  // The parent is checked between the name and the number.
  bool ChecksParentInPlace() const override { return true; }
  void CheckParent(const qcListObject& parent) override;

 private:
  // The add-only guard: a field of an account that is not New raises 0x800403EA.
  void CheckFieldChange() const;
  // Name, active flag, parent, type, number, bank number and description: what both bodies begin with.
  void WriteCommonBody(xmlBldr& b) const;
  // The opening balance's date, today's when none was given (and kept).
  std::string OpeningBalanceDateForRequest();
  bool SaveDataExtensionsMember(const std::string& id) { return SaveDataExtensions(id); }

  bool isActive_ = true;
  std::int32_t accountType_ = 0;
  std::string number_, lastCheckNumber_, bankNumber_, description_;
  com::Currency balance_{}, totalBalance_{}, openingBalance_{};
  com::Date openingBalanceDate_{};
  std::string cashFlowClassification_, specialAccountType_, taxLineName_;
  std::int16_t taxLineId_ = 0;
  com::ComPtr<qcListObjectRef> taxCodeRef_, currencyRef_;
  com::ComPtr<DataExtensions> applicationFields_;
};

}  // namespace tandrel
