/*
 * Holds a transaction's links to other transactions, each with its own new, dirty or clean state,
 * and the collection that owns them. Links come from XML through `AddFromDom`, which leaves them
 * clean and keyed by TxnID, or from a caller through `Add`, which leaves them new and without a
 * key. `TakeReading` merges a fresh reading with the links the caller has added or changed, and
 * `XMLInsert` writes the links out again. Both classes offer their members by name through a
 * dispatch table.
 */
#include "tandrel/base/txnLinkedTransaction.h"

#include <algorithm>

#include "KeyedLinesImpl.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

template class KeyedLines<txnLinkedTransaction>;

txnLinkedTransaction::txnLinkedTransaction() : state_(qoObjectStateNew) {}

// Created on first request and kept, so a caller never gets null and later calls return the same
// object.
com::ComPtr<qcErrors> txnLinkedTransaction::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

void txnLinkedTransaction::SetTxnId(const std::string& v) {
  // A new link stays new however often it is edited; a clean one turns dirty even when the same
  // value is assigned, since nothing is compared.
  if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
  txnId_ = v;
}

void txnLinkedTransaction::SetTxnLineId(const std::string& v) {
  if (state_ != qoObjectStateNew) state_ = qoObjectStateDirty;
  txnLineId_ = v;
}

void txnLinkedTransaction::SetAmount(com::Currency v) {
  // Comes before the state check so that writing back the amount a link already has is accepted on
  // a read link, where a different amount raises.
  if (v == amount_) return;
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "txnLinkedTransaction", "Field cannot be modified");
  amount_ = v;
}

// Assigns the fields directly, because the setters would mark the link dirty and `SetAmount` could
// refuse the value. A field whose element is absent keeps what it held before.
void txnLinkedTransaction::FromDom(const xml::Node& node) {
  for (auto c = node.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    std::string text = c->text();
    // Three element names share `amount_`, so the last in document order wins: Amount 100.00
    // followed by AmountDue 40.00 leaves 40.00. A LinkType other than AMTTYPE, even an empty one,
    // counts as a quantity link.
    if (name == "TxnID") txnId_ = text;
    else if (name == "TxnType") txnType_ = XmlToEnum(text, qoeLinkedTxnType);
    else if (name == "TxnDate") txnDate_ = XmlToDate(text);
    else if (name == "RefNumber") refNumber_ = text;
    else if (name == "Amount" || name == "AmountDue" || name == "CreditRemaining") amount_ = XmlToCurrency(text);
    else if (name == "LinkType") isQuantityLink_ = text != "AMTTYPE";
    else if (name == "DueDate" || name == "APAccountRef") continue;
    else TraceUnknownField("txnLinkedTransaction", "Unknown Field: " + name);
  }
  // Set last, so a conversion that raises leaves the earlier state in place beside the fields
  // already read.
  state_ = qoObjectStateClean;
}

void txnLinkedTransaction::XMLInsert(xmlBldr& b) const {
  // A type outside the enumeration raises with the aggregate and its TxnID already written.
  b.OpenAggregateOnly("LinkedTxn");
  b.CreateElement("TxnID", txnId_);
  b.CreateElement("TxnType", EnumToDescription(txnType_, qoeLinkedTxnType));
  b.CreateElement("TxnDate", DateToXml(txnDate_));
  b.CreateElement("RefNumber", refNumber_);
  b.CreateElement("Amount", AmountToXml(amount_));
  b.EndAggregate("LinkedTxn");
}

const com::DispatchTable& txnLinkedTransaction::Table() const {
  using L = txnLinkedTransaction;
  // Built on the first call and shared by all instances, which works because it holds member
  // pointers and no object. Names entered with `Get` alone have no setter here.
  static const auto table = com::DispatchTable::Build<L>("txnLinkedTransaction")
                                .Get("IsQuantityLink", &L::IsQuantityLink)
                                .Property("UserData", &L::UserData, &L::SetUserData)
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Property("TxnId", &L::TxnId, &L::SetTxnId)
                                .Property("TxnLineId", &L::TxnLineId, &L::SetTxnLineId)
                                .Get("TxnType", &L::TxnType)
                                .Get("TxnDate", &L::TxnDate)
                                .Get("RefNumber", &L::RefNumber)
                                .Property("Amount", &L::Amount, &L::SetAmount)
                                .Done();
  return table;
}

txnLinkedTransactions::txnLinkedTransactions() : state_(qoObjectStateNew) {}

// The collection's own state is reported unless it is clean; then the links decide. Setting the
// TxnId of one read link makes the collection report dirty while `state_` itself stays clean.
std::int32_t txnLinkedTransactions::ObjectState() const {
  if (state_ != qoObjectStateClean) return state_;
  for (const auto& link : links_.Lines())
    if (link->ObjectState() != qoObjectStateClean) return qoObjectStateDirty;
  return qoObjectStateClean;
}

com::ComPtr<qcErrors> txnLinkedTransactions::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

// Emptying counts as a change here, unlike in `Reset`, which returns the collection to new.
void txnLinkedTransactions::Clear() {
  links_.Clear();
  state_ = qoObjectStateDirty;
}

com::ComPtr<txnLinkedTransaction> txnLinkedTransactions::Add(const std::string& TxnId, const std::string& TxnLineId) {
  auto link = com::MakeObject<txnLinkedTransaction>();
  link->SetTxnId(TxnId);
  link->SetTxnLineId(TxnLineId);
  // Without a key the link cannot be looked up by its TxnID, and several links to one transaction
  // can be added. The caller gets the same object the list holds and can still set its amount.
  links_.Append(link, std::nullopt);
  state_ = qoObjectStateDirty;
  return link;
}

void txnLinkedTransactions::Remove(const com::Variant& vntIndexKey) {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "txnLinkedTransactions", "Field cannot be modified");
  links_.Remove(vntIndexKey);
}

void txnLinkedTransactions::AddFromDom(const xml::Node& node) {
  auto link = com::MakeObject<txnLinkedTransaction>();
  link->FromDom(node);
  // The key is read from the link, so `FromDom` has to run first. A link with no TxnID goes in
  // without a key.
  links_.Append(link, link->TxnId().empty() ? std::nullopt : std::optional<std::string>(link->TxnId()));
  state_ = qoObjectStateClean;
}

void txnLinkedTransactions::Reset() {
  links_.Clear();
  state_ = qoObjectStateNew;
}

// Shares the given object instead of copying it, and leaves the link's own state alone.
void txnLinkedTransactions::AdoptLink(const com::ComPtr<txnLinkedTransaction>& link) {
  links_.Append(link, link->TxnId().empty() ? std::nullopt : std::optional<std::string>(link->TxnId()));
  state_ = qoObjectStateClean;
}

// With A clean, B dirty and C new without a TxnID, a reading of A, B and D gives A and D from the
// reading, then the caller's B and C, and the state ends dirty. `reading` must be another
// collection, since `Reset` would empty it.
void txnLinkedTransactions::TakeReading(const txnLinkedTransactions& reading) {
  // Gathered before `Reset` drops the links; clean ones are left out because the reading
  // supersedes them.
  std::vector<com::ComPtr<txnLinkedTransaction>> mine;
  for (const auto& link : links_.Lines())
    if (link->ObjectState() != qoObjectStateClean) mine.push_back(link);
  Reset();
  for (const auto& link : reading.Links()) {
    const bool replaced = std::any_of(mine.begin(), mine.end(), [&](const auto& own) {
      return !own->TxnId().empty() && own->TxnId() == link->TxnId();
    });
    if (!replaced) AdoptLink(link);
  }
  for (const auto& link : mine) {
    // A caller's new link is held without a key, as `Add` holds it; a changed read one under its
    // TxnID while no other link holds that.
    const bool keyed = link->ObjectState() != qoObjectStateNew && !link->TxnId().empty() &&
                       !links_.Exists(com::Variant(link->TxnId()));
    links_.Append(link, keyed ? std::optional<std::string>(link->TxnId()) : std::nullopt);
    // Overrides the clean state `AdoptLink` set, so kept changes still show.
    state_ = qoObjectStateDirty;
  }
}

// Adds no enclosing element, so an empty collection writes nothing.
void txnLinkedTransactions::XMLInsert(xmlBldr& b) const {
  for (const auto& link : links_.Lines()) link->XMLInsert(b);
}

const com::DispatchTable& txnLinkedTransactions::Table() const {
  using L = txnLinkedTransactions;
  static const auto table = com::DispatchTable::Build<L>("txnLinkedTransactions")
                                .Get("ObjectState", &L::ObjectState)
                                .Get("Errors", &L::Errors)
                                .Get("ItemExists", &L::ItemExists)
                                .Method("Item", &L::Item)  // by name: the links have no default member
                                .Get("Count", &L::Count)
                                .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
                                .Method("Clear", &L::Clear)
                                .Method("Add", &L::AddMember)
                                .Method("Remove", &L::Remove)
                                .Done();
  return table;
}

}  // namespace tandrel
