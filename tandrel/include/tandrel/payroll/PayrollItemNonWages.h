// Payroll items other than wages (additions, deductions, contributions, taxes, direct
// deposits): read from the package, never added or changed through the library. The accounts
// are kept as the package names them. The list's `Item` and enumerator are ordinary members.
#pragma once

#include <optional>
#include <string>

#include "tandrel/FlatListElement.h"
#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kPayrollItemNonWageTraits{"PayrollItemNonWage", 24, 60, false, false};

class PayrollItemNonWage : public FlatListElement {
 public:
  const ListTraits& Traits() const override { return kPayrollItemNonWageTraits; }

  // qbEnumPayrollItemNonWageType; 0 until read.
  PayrollItemNonWage();
  std::int32_t NonWageType() const { return nonWageType_; }
  // The accounts' full names as the package sent them; never looked up.
  std::string ExpenseAccount() const { return expenseAccount_->FullName(); }
  std::string LiabilityAccount() const { return liabilityAccount_->FullName(); }

  std::int32_t XMLInsert(xmlBldr&) override { return 0; }
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  const com::DispatchTable& Table() const override;

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  // Nothing is checked: the item is valid while its errors are empty, and they are not cleared.
  bool ValidateKeepsErrors() const override { return true; }

 private:
  std::int32_t nonWageType_ = 0;
  com::ComPtr<qcListObjectRef> expenseAccount_, liabilityAccount_;
};

class PayrollItemNonWages : public ListCollection<PayrollItemNonWage> {
 public:
  PayrollItemNonWages() : ListCollection<PayrollItemNonWage>(kPayrollItemNonWageTraits) {}
  // Saved records loaded as New ones, to be added by the next commit.
  using qcList::LoadFromRetList;

  // Read-only: nothing to send, and nothing to check (the list interface's commit and check,
  // which the library alone reaches).
  std::int32_t Commit() override { return 0; }
  bool ValidateList() const { return false; }

  const com::DispatchTable& Table() const override;

 protected:
  bool SendsMaxReturned() const override { return false; }
  // The date span carries the dates alone, so the package answers with active records.
  bool DateSpanIsBare() const override { return true; }
  // No request of an item is ever written, not even its answer form.
  bool WritesElementRequests() const override { return false; }

 private:
  com::ComPtr<qcListObject> ItemMember(const com::Variant& key) const { return Item(key); }
};

}  // namespace tandrel
