// Payroll wage items: a wage type and the expense account it posts to, both fixed once the
// package holds the item. The list adds items and reads them; it never changes or deletes one.
#pragma once

#include <optional>
#include <string>

#include "tandrel/FlatListElement.h"
#include "tandrel/qcList.h"

namespace tandrel {

inline constexpr ListTraits kPayrollItemWageTraits{"PayrollItemWage", 22, 37, false, false};

class PayrollItemWage : public FlatListElement {
 public:
  PayrollItemWage();
  const ListTraits& Traits() const override { return kPayrollItemWageTraits; }

  // qbEnumWageType; 0 until set.
  std::int32_t WageType() const { return wageType_; }
  void SetWageType(std::int32_t value);
  std::string ExpenseAccount() const { return expenseAccount_->FullName(); }
  // An account the chart (or the package) holds; anything else raises 0x800407E3 and keeps
  // the account it had.
  void SetExpenseAccount(const std::string& fullName);
  com::ComPtr<qcListObjectRef> ExpenseAccountRef() const { return expenseAccount_; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  // The list-element face's modify writer writes nothing, where the object's own refuses.
  std::int32_t ListObjectXMLModify(xmlBldr& b) override { return qcBaseShell::WriteNothing(b); }
  // The item's reader answers Empty through the object interface.
  com::Variant FromDomAnswer() const override { return {}; }
  const com::DispatchTable& Table() const override;

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  // No field is checked: an item fails only while a refused commit's errors stand.
  bool ValidateKeepsErrors() const override { return true; }

 private:
  std::int32_t wageType_ = 0;
  com::ComPtr<qcListObjectRef> expenseAccount_;
};

class PayrollItemWages : public ListCollection<PayrollItemWage> {
 public:
  PayrollItemWages() : ListCollection<PayrollItemWage>(kPayrollItemWageTraits) {}
  // Saved records loaded as New ones, to be added by the next commit.
  using qcList::LoadFromRetList;

  // A new item under its name; an account that does not exist raises before it is added.
  com::ComPtr<PayrollItemWage> Add(const std::string& Name, const std::string& ExpenseAccount, std::int32_t WageType = 0);

  const com::DispatchTable& Table() const override;

 protected:
  bool SendsMaxReturned() const override { return false; }
  // The date span carries the dates alone, so the package answers with active records.
  bool DateSpanIsBare() const override { return true; }
  CommitOptions CommitSettings() const override { return {.cutAtMessageMarker = true}; }
  bool AnswerFormCounts() const override { return false; }
  const char* ModifyRefusal() const override { return "InsertModRq not allowed"; }

 private:
  // A missing account counts as none, which the item refuses as it refuses any unknown one.
  com::ComPtr<PayrollItemWage> AddMember(const std::string& name, std::optional<std::string> account,
                                         std::optional<std::int32_t> type) {
    return Add(name, account.value_or(""), type.value_or(0));
  }
};

}  // namespace tandrel
