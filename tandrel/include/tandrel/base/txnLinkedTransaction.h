// `txnLinkedTransaction`, one transaction the package reports as linked to another (its
// TxnID, type, date, number, amount and whether the link is by quantity), and
// `txnLinkedTransactions`, a transaction's links, keyed by TxnID when read from a reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/KeyedLines.h"
#include "tandrel/qcErrors.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

class txnLinkedTransaction : public com::Object {
 public:
  txnLinkedTransaction();

  bool IsQuantityLink() const { return isQuantityLink_; }
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<qcErrors> Errors();
  std::string TxnId() const { return txnId_; }
  void SetTxnId(const std::string& v);
  std::string TxnLineId() const { return txnLineId_; }
  void SetTxnLineId(const std::string& v);
  std::int32_t TxnType() const { return txnType_; }
  com::Date TxnDate() const { return txnDate_; }
  std::string RefNumber() const { return refNumber_; }
  com::Currency Amount() const { return amount_; }
  // A link read from the package keeps the amount it reported (0x800403EA).
  void SetAmount(com::Currency v);

  // ---- library-internal ----
  // A `LinkedTxn`, or one bill to pay or credit to apply.
  void FromDom(const xml::Node& node);
  void XMLInsert(xmlBldr& b) const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnLinkedTransaction"; }

 private:
  std::string txnId_, txnLineId_, refNumber_;
  std::int32_t txnType_ = 0, state_;
  com::Date txnDate_{};
  com::Currency amount_{};
  bool isQuantityLink_ = false;
  com::ComPtr<qcErrors> errors_;
  com::Variant userData_;
};

class txnLinkedTransactions : public com::Object {
 public:
  txnLinkedTransactions();

  std::int32_t ObjectState() const;
  com::ComPtr<qcErrors> Errors();
  bool ItemExists(const com::Variant& vntIndexKey) const { return links_.Exists(vntIndexKey); }
  com::ComPtr<txnLinkedTransaction> Item(const com::Variant& vntIndexKey) const { return links_.At(vntIndexKey); }
  std::int32_t Count() const { return static_cast<std::int32_t>(links_.Size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return links_.Enum(); }
  void Clear();
  // A link of the caller's, without a key.
  com::ComPtr<txnLinkedTransaction> Add(const std::string& TxnId, const std::string& TxnLineId = {});
  // Only an untouched collection gives up a link (0x800403EA otherwise): the links are the
  // package's record.
  void Remove(const com::Variant& vntIndexKey);

  // ---- library-internal ----
  void AddFromDom(const xml::Node& node);
  void XMLInsert(xmlBldr& b) const;
  const std::vector<com::ComPtr<txnLinkedTransaction>>& Links() const { return links_.Lines(); }
  // Before a reading of the owner: no links and New again, as made, so that a reply without
  // links leaves the collection empty and New.
  void Reset();
  // Takes a link another reading of the same transaction made, keyed as a reading keys it.
  void AdoptLink(const com::ComPtr<txnLinkedTransaction>& link);
  // The links another reading of the same transaction made, in place of the package's links
  // held; the links the caller added or changed since stay, after them (a read link with the
  // TxnID of one of those is that link, not taken twice).
  void TakeReading(const txnLinkedTransactions& reading);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "txnLinkedTransactions"; }

 private:
  com::ComPtr<txnLinkedTransaction> AddMember(const std::string& id, std::optional<std::string> line) {
    return Add(id, line.value_or(""));
  }
  KeyedLines<txnLinkedTransaction> links_;
  std::int32_t state_;
  com::ComPtr<qcErrors> errors_;
};

}  // namespace tandrel
