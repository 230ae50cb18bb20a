// `txnAppliedTo`, how much of a payment goes to one open transaction (with a discount, its
// account and the credits applied to the same transaction), and `txnAppliedTos`, the lines of
// one received payment or bill payment. Neither changes once the package holds the payment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/base/txnDetailLine.h"
#include "tandrel/qcErrors.h"
#include "tandrel/qcListObjectRef.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

class txnAppliedTo : public com::Object {
 public:
  txnAppliedTo();
  ~txnAppliedTo() override;

  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  com::ComPtr<qcErrors> Errors();
  // Plain values: set without a guard.
  std::string TxnId() const { return txnId_; }
  void SetTxnId(const std::string& v) { txnId_ = v; }
  std::int32_t TxnType() const { return txnType_; }
  void SetTxnType(std::int32_t v) { txnType_ = v; }
  com::Date TxnDate() const { return txnDate_; }
  void SetTxnDate(com::Date v) { txnDate_ = v; }
  std::string RefNumber() const { return refNumber_; }
  void SetRefNumber(const std::string& v) { refNumber_ = v; }
  com::Currency BalanceRemaining() const { return balanceRemaining_; }
  void SetBalanceRemaining(com::Currency v) { balanceRemaining_ = v; }
  com::Currency DiscountAmount() const { return discountAmount_; }
  void SetDiscountAmount(com::Currency v) { discountAmount_ = v; }
  std::string DiscountAccount() const { return discountAccount_ ? discountAccount_->FullName() : std::string(); }
  // An expense or income account; an empty name leaves the account as it is.
  void SetDiscountAccount(const std::string& name);
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency value);
  com::ComPtr<txnDetailLines> Credits();
  com::Variant FromDom(const xml::Node& obj);

  // ---- library-internal ----
  std::int32_t ObjectState() const { return state_; }
  void SetEventSink(const com::ComPtr<qcEventSink>& sink) { sink_ = sink; }
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  void XMLInsert(xmlBldr& b, bool isRet);
  // A New line's credits: no TxnID twice in a row (nor an empty first), each valid.
  bool Validate();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnAppliedTo"; }

 private:
  void Guard() const;
  com::Variant FromDomMember(com::Variant& obj);

  std::string txnId_, refNumber_;
  std::int32_t txnType_ = 0, ownerType_ = 0, state_;
  com::Date txnDate_{};
  com::Currency balanceRemaining_{}, discountAmount_{}, amount_{};
  com::ComPtr<qcListObjectRef> discountAccount_;
  com::ComPtr<txnDetailLines> credits_;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<qcErrors> errors_;
  com::Variant userData_;
};

class txnAppliedTos : public com::Object {
 public:
  txnAppliedTos();
  ~txnAppliedTos() override;

  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<qcErrors> Errors();
  // Null when the new line fails its check; its reasons stay on the line, not in the collection's.
  com::ComPtr<txnAppliedTo> Add(const std::string& TxnId = {}, com::Currency PaymentAmount = {},
                                com::Currency DiscountAmount = {}, const std::string& DiscountAccount = {});
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<txnAppliedTo> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Clear() { lines_.clear(); }
  com::Currency TotalDiscounts() const;
  com::Currency TotalCredits() const;
  com::Currency Total() const;
  void Remove(const com::Variant& vntIndexKey);

  // ---- library-internal ----
  void SetEventSink(const com::ComPtr<qcEventSink>& sink) { sink_ = sink; }
  void SetOwnerType(std::int32_t type) { ownerType_ = type; }
  void AddFromDom(const xml::Node& node);
  void XMLInsert(xmlBldr& b, bool isRet);
  const std::vector<com::ComPtr<txnAppliedTo>>& Lines() const { return lines_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnAppliedTos"; }

 private:
  void Guard() const;
  com::ComPtr<txnAppliedTo> AddMember(std::optional<std::string> id, std::optional<com::Currency> amount,
                                      std::optional<com::Currency> discount, std::optional<std::string> account) {
    return Add(id.value_or(""), amount.value_or(com::Currency{}), discount.value_or(com::Currency{}),
               account.value_or(""));
  }

  std::vector<com::ComPtr<txnAppliedTo>> lines_;
  std::int32_t state_, ownerType_ = 0;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<qcErrors> errors_;
};

}  // namespace tandrel
