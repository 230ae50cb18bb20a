// `txnDetailLine`, one credit (by its credit transaction's TxnID) that a received payment
// applies to one of the transactions it pays, and `txnDetailLines`, the credits of one
// applied-to line, keyed by the TxnID each was added with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/qcErrors.h"

namespace tandrel {

class xmlBldr;

class txnDetailLine : public com::Object {
 public:
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  com::ComPtr<qcErrors> Errors();
  std::string CreditTxnID() const { return creditTxnID_; }
  void SetCreditTxnID(const std::string& v) { creditTxnID_ = v; }
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency v) { amount_ = v; }
  bool AsCredit() const { return asCredit_; }
  void SetAsCredit(bool v) { asCredit_ = v; }

  // ---- library-internal ----
  // A `SetCredit` aggregate.
  void XMLInsert(xmlBldr& b) const;
  // A credit has no rule of its own.
  bool Validate();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnDetailLine"; }

 private:
  std::string creditTxnID_;
  com::Currency amount_{};
  bool asCredit_ = false;
  com::ComPtr<qcErrors> errors_;
  com::Variant userData_;
};

class txnDetailLines : public com::Object {
 public:
  std::int32_t ObjectState() const { return 1; }  // always New
  com::ComPtr<qcErrors> Errors();
  // A TxnID already held raises 457 and adds nothing.
  com::ComPtr<txnDetailLine> AddCredit(const std::string& CreditTxnID = {}, com::Currency AppliedAmount = {});
  bool ItemExists(const com::Variant& vntIndexKey) const;
  // A number is a 1-based position, a text the TxnID the credit was added with.
  com::ComPtr<txnDetailLine> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.Size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Clear();
  void Remove(const com::Variant& vntIndexKey);

  // ---- library-internal ----
  void XMLInsert(xmlBldr& b) const;
  const std::vector<com::ComPtr<txnDetailLine>>& Lines() const { return lines_.Lines(); }
  com::Currency Total() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnDetailLines"; }

 private:
  com::ComPtr<txnDetailLine> AddCreditMember(std::optional<std::string> id, std::optional<com::Currency> amount) {
    return AddCredit(id.value_or(""), amount.value_or(com::Currency{}));
  }
  // A credit out of range is a bad argument to `Item` and `Remove`, as an absent key is.
  KeyedLines<txnDetailLine> lines_{KeyedLines<txnDetailLine>::BadPositionIsArgument{}};
  com::ComPtr<qcErrors> errors_;
};

}  // namespace tandrel
