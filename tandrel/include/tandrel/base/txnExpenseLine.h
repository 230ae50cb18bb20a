// `txnExpenseLine`, a part of a purchase booked straight to an account (with an amount, a
// memo, and optionally the customer and class the cost belongs to), and `txnExpenseLines`,
// the lines of one check, card charge or credit, bill, vendor credit or item receipt.
// Account, customer, class, amount and memo are fixed once the package holds the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/qcErrors.h"
#include "tandrel/qcListObjectRef.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

class txnExpenseLine : public com::Object {
 public:
  txnExpenseLine();
  ~txnExpenseLine() override;

  // Non-US editions only; empty on a US edition.
  std::string TaxCode() const { return taxCode_ ? taxCode_->FullName() : std::string(); }
  void SetTaxCode(const std::string& name);
  std::string TxnLineId() const { return txnLineId_; }
  std::int32_t BillableStatus() const;
  void SetBillableStatus(std::int32_t value);
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<qcErrors> Errors();
  std::string Account() const { return account_->FullName(); }
  void SetAccount(const std::string& name);
  std::string Customer() const { return customer_->FullName(); }
  void SetCustomer(const std::string& name);
  std::string Class() const { return class_->FullName(); }
  void SetClass(const std::string& name);
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency value);
  // The display form ("1,234.50"), empty for 0; a numeric text goes through `Amount`.
  std::string AmountAsString() const;
  void SetAmountAsString(const std::string& text);
  std::string Memo() const { return memo_; }
  void SetMemo(const std::string& text);
  com::Variant FromDom(const xml::Node& obj);

  // ---- library-internal ----
  void SetEventSink(const com::ComPtr<qcEventSink>& sink) { sink_ = sink; }
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  qcListObjectRef& AccountRef() const { return *account_; }
  void XMLInsert(xmlBldr& b, bool isRet, bool isMod);
  // An expense line has no checks of its own: what it takes is checked when it is set.
  bool Validate();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnExpenseLine"; }

 private:
  void StrictGuard() const;
  void LenientGuard();
  [[noreturn]] void Fail(std::int32_t number, const std::string& description) const;
  com::Variant FromDomMember(com::Variant& obj);

  std::string txnLineId_, memo_;
  com::ComPtr<qcListObjectRef> account_, customer_, class_, taxCode_;
  com::Currency amount_{};
  std::int32_t billableStatus_ = 0, ownerType_ = 0, state_;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<qcErrors> errors_;
  com::Variant userData_;
};

class txnExpenseLines : public com::Object {
 public:
  txnExpenseLines();
  ~txnExpenseLines() override;

  std::int32_t ObjectState() const;
  com::ComPtr<qcErrors> Errors();
  com::ComPtr<txnExpenseLine> Add(const std::string& Account = {}, com::Currency Amount = {},
                                  const std::string& Memo = {}, const std::string& Class = {},
                                  const std::string& Customer = {}, std::int32_t Before = 0);
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<txnExpenseLine> Item(const com::Variant& vntIndexKey) const;
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  com::Currency Total() const;
  void Remove(const com::Variant& vntIndexKey);

  // ---- library-internal ----
  void SetEventSink(const com::ComPtr<qcEventSink>& sink) { sink_ = sink; }
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  void AddFromDom(const xml::Node& node);
  void XMLInsert(xmlBldr& b, bool isRet, bool isMod);
  bool Validate();
  // Empties the collection as a reply is read again (no guard).
  void Reset() { lines_.clear(); }
  void AdoptLine(const com::ComPtr<txnExpenseLine>& line) { lines_.push_back(line); }
  // Drops lines from the end until `count` remain, as `txnItemLines::DropFromEnd` does: a
  // saved collection turns Dirty above qbXML 2.0 and keeps its state below; no amount event.
  // Answers whether any went.
  bool DropFromEnd(std::size_t count);
  const std::vector<com::ComPtr<txnExpenseLine>>& Lines() const { return lines_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnExpenseLines"; }

 private:
  void Guard();
  void RaiseAmountChange();
  com::ComPtr<txnExpenseLine> AddMember(std::optional<std::string> account, std::optional<com::Currency> amount,
                                        std::optional<std::string> memo, std::optional<std::string> klass,
                                        std::optional<std::string> customer, std::optional<std::int16_t> before) {
    return Add(account.value_or(""), amount.value_or(com::Currency{}), memo.value_or(""), klass.value_or(""),
               customer.value_or(""), before.value_or(0));
  }

  std::vector<com::ComPtr<txnExpenseLine>> lines_;
  std::int32_t state_, ownerType_ = 0;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<qcErrors> errors_;
};

}  // namespace tandrel
