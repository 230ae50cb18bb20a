#include "tandrel/qcTxnList.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "tandrel/export/modAccess.h"

#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "CommitProtocol.h"
#include "KeyedLookup.h"
#include "tandrel/Conversions.h"
#include "tandrel/Enumerations.h"
#include "tandrel/Errors.h"
#include "tandrel/base/Prefetch.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr std::int32_t kErrEmptyArray = static_cast<std::int32_t>(0x800403FBu);
constexpr std::int32_t kErrOneNameWithChildren = static_cast<std::int32_t>(0x80040640u);
// An element object's first bytes: its own members, with the pointers to its body and lines.
constexpr std::size_t kElementHeadBytes = 384;

// A name filter: the first name with its children, or every name.
void WriteNames(xmlBldr& b, const char* filter, const std::vector<std::string>& names, bool withChildren) {
  // The time records' filter names one entity or several, never with its children.
  if (withChildren && std::string_view(filter) == "TimeTrackingEntityFilter")
    RaiseLibraryError("TimeTracking", "Query with children not supported");
  b.OpenAggregateOnly(filter);
  if (withChildren) {
    b.CreateElement("FullNameWithChildren", names.front());
  } else {
    for (const auto& name : names) b.CreateElement("FullName", name);
  }
  b.EndAggregate(filter);
}
void WriteOneName(xmlBldr& b, const char* filter, const std::string& name, bool withChildren) {
  WriteNames(b, filter, {name}, withChildren);
}

}  // namespace

qcTxnList::qcTxnList(const TxnTraits& traits) : traits_(traits) {}
qcTxnList::~qcTxnList() { ReleaseElements(); }

com::ComPtr<qcErrors> qcTxnList::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

xmlBldr& qcTxnList::Builder() {
  if (!builder_) builder_ = com::MakeObject<xmlBldr>();
  return *builder_;
}

void qcTxnList::SetIncludeDataExtensions(bool value) {
  RequireVersion(20000);
  includeDataExtensions_ = value;
}

void qcTxnList::RequireMaster() const {
  if (!isMaster_) com::Raise(kErrMasterOnly, traits_.kind, "This operation is only permitted on the master collection");
}

// ---- the store ----

com::ComPtr<qcTxnObject> qcTxnList::Item(const com::Variant& vntIndexKey) const {
  return elements_[LocateKeyOrPosition(byKey_, elements_.size(), vntIndexKey)];
}

bool qcTxnList::ItemExists(const com::Variant& vntIndexKey) const {
  return HasKeyOrPosition(byKey_, elements_.size(), vntIndexKey);
}

com::ComPtr<com::IEnumVARIANT> qcTxnList::NewEnum() const {
  std::vector<com::Variant> items(elements_.begin(), elements_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

void qcTxnList::Reindex() {
  byKey_.clear();
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (!keys_[i].empty()) byKey_.emplace(keys_[i], i);
  txnIndexStale_ = true;
}

void qcTxnList::ReleaseElements() noexcept {
  for (const auto& element : elements_) element->ReleasedBy(*this);
}

void qcTxnList::Remove(const com::Variant& vntIndexKey) {
  const std::size_t at = LocateKeyOrPosition(byKey_, elements_.size(), vntIndexKey);
  elements_[at]->ReleasedBy(*this);
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(at));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
  Reindex();
}

void qcTxnList::Clear() {
  ReleaseElements();
  elements_.clear();
  keys_.clear();
  byKey_.clear();
  txnSlots_.clear();
  txnIdsHeldTwice_ = 0;
  txnIndexStale_ = false;
}

std::int32_t qcTxnList::AddLoaded(const com::ComPtr<qcTxnObject>& element) {
  return AddLoaded(element, element->CollectionKey());
}

std::int32_t qcTxnList::AddLoaded(const com::ComPtr<qcTxnObject>& element, std::string key) {
  if (!traits_.keyed) key.clear();
  return AddHeld(element, std::move(key));
}

std::int32_t qcTxnList::AddHeld(const com::ComPtr<qcTxnObject>& element, std::string key) {
  if (!key.empty() && !byKey_.emplace(key, elements_.size()).second) RaiseDuplicateKey();
  elements_.push_back(element);
  keys_.push_back(std::move(key));
  element->HeldBy(*this);
  // The index takes the element as it comes; a table that would be more than three quarters
  // full is built again twice as large, so that a load of n elements builds it in O(n).
  if (txnIndexStale_) return Count();  // the next look-up's build takes it
  if (4 * elements_.size() > 3 * txnSlots_.size()) BuildTxnIndex();
  else IndexTxnId(elements_.size() - 1);
  return Count();
}

void qcTxnList::AddNew(const com::ComPtr<qcTxnObject>& element) {
  RequireMaster();
  Errors()->Clear();
  std::int32_t& counter = State().pendingTxnCounter;
  if (counter == INT32_MAX) com::RaiseOverflow(traits_.kind);
  element->SetObjectState(qoObjectStateNew);
  element->SetTxnId(std::string(traits_.kind) + std::to_string(++counter));
  AddLoaded(element);
}

// ---- the TxnID index ----

namespace {
std::uint32_t TxnIdHash(const std::string& id) noexcept {
  return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
}
}  // namespace

void qcTxnList::BuildTxnIndex() const {
  std::size_t size = 16;
  while (4 * elements_.size() > 3 * size) size *= 2;
  txnSlots_.assign(size, TxnSlot{0, 0});
  txnIdsHeldTwice_ = 0;
  txnIndexStale_ = false;
  for (std::size_t i = 0; i < elements_.size(); ++i) IndexTxnId(i);
}

void qcTxnList::IndexTxnId(std::size_t position) const {
  const std::string& id = elements_[position]->TxnIdText();
  const std::uint32_t hash = TxnIdHash(id);
  const auto named = static_cast<std::uint32_t>(position + 1);
  const std::size_t mask = txnSlots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    TxnSlot& slot = txnSlots_[i];
    if (slot.position == 0) {
      slot = {hash, named};
      return;
    }
    if (slot.hash == hash && elements_[slot.position - 1]->TxnIdText() == id) {
      // Held twice: the slot names the earlier holder.
      slot.position = std::min(slot.position, named);
      ++txnIdsHeldTwice_;
      return;
    }
  }
}

std::size_t qcTxnList::TxnSlotOf(const std::string& id, std::uint32_t hash) const {
  if (txnSlots_.empty()) return 0;
  const std::size_t mask = txnSlots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const TxnSlot& slot = txnSlots_[i];
    if (slot.position == 0) return txnSlots_.size();
    if (slot.hash == hash && elements_[slot.position - 1]->TxnIdText() == id) return i;
  }
}

void qcTxnList::FreeTxnSlot(std::size_t slot) noexcept {
  // Linear probing without markers of freed slots: each slot after the freed one up to the next
  // free slot moves back into the hole unless its own home lies after the hole, so that every
  // probe still reaches what it looks for before a free slot.
  const std::size_t mask = txnSlots_.size() - 1;
  std::size_t hole = slot;
  for (std::size_t next = (hole + 1) & mask; txnSlots_[next].position != 0; next = (next + 1) & mask) {
    const std::size_t home = txnSlots_[next].hash & mask;
    const bool stays = hole <= next ? hole < home && home <= next : hole < home || home <= next;
    if (stays) continue;
    txnSlots_[hole] = txnSlots_[next];
    hole = next;
  }
  txnSlots_[hole] = TxnSlot{0, 0};
}

void qcTxnList::TxnIdChanged(const qcTxnObject& element, const std::string& from) {
  if (!txnIndexStale_ && txnIdsHeldTwice_ == 0 && !txnSlots_.empty()) {
    // The element's slot lies on the probe of its old id; its new id takes a slot of its own.
    const std::uint32_t hash = TxnIdHash(from);
    const std::size_t mask = txnSlots_.size() - 1;
    for (std::size_t i = hash & mask; txnSlots_[i].position != 0; i = (i + 1) & mask) {
      const TxnSlot slot = txnSlots_[i];
      if (slot.hash != hash || elements_[slot.position - 1].get() != &element) continue;
      FreeTxnSlot(i);
      IndexTxnId(slot.position - 1);
      return;
    }
  }
  // An id held by two elements (or one element held twice): which holder the table names next
  // is found by building it again, once, at the next look-up.
  txnIndexStale_ = true;
}

std::size_t qcTxnList::FindTxnId(const std::string& TxnId) const {
  if (txnIndexStale_) BuildTxnIndex();
  const std::size_t slot = TxnSlotOf(TxnId, TxnIdHash(TxnId));
  return slot == txnSlots_.size() ? kNotHeld : txnSlots_[slot].position - 1;
}

std::int32_t qcTxnList::IndexOf(const qcTxnObject* element) const noexcept {
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].get() == element) return static_cast<std::int32_t>(i + 1);
  return 0;
}

// ---- validation and commit ----

bool qcTxnList::Validate() {
  const ReferenceMissScope misses;
  Errors()->Clear();
  bool valid = true;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    const auto& element = elements_[i];
    if (element->Validate()) continue;
    valid = false;
    if (!ValidateRecordsFailures()) continue;
    errors_->Add(qErrorValidateFailed,
                 traits_.validationNamesPositions ? std::to_string(i + 1) : element->CollectionKey(),
                 kValidateFailedText);
  }
  return valid;
}

bool qcTxnList::BuildRequest(qcTxnObject& element, xmlBldr& b, std::int32_t requestId) {
  switch (element.ObjectState()) {
    case qoObjectStateNew:
      b.InsertAddRq(element, requestId);
      return true;
    case qoObjectStateClean:
      if (!element.LinesChanged()) return false;
      b.InsertModRq(element, requestId);
      return true;
    case qoObjectStateDirty:
      if (const char* refusal = ModifyRefusal(); refusal && !element.CanWriteModify())
        RaiseLibraryError(traits_.kind, refusal);  // nothing of the message is sent
      if (!element.CanWriteModify() && UnmodifiableFailsAlone()) {
        // Fails alone: the rest of the message goes.
        element.Errors()->Add(kErrLibrary, traits_.kind, "ModRq not supported");
        errors_->Add(qErrorValidateFailed, std::to_string(requestId), kValidateFailedText);
        return false;
      }
      b.InsertModRq(element, requestId);
      return true;
    default:
      RaiseLibraryError(traits_.kind, "Unknown Object State");
  }
}

std::vector<com::ComPtr<qcBase>> qcTxnList::WriteCommitRequests(xmlBldr& b) {
  // A snapshot: each request's id stays tied to its element whatever the reply does.
  const auto snapshot = elements_;
  std::vector<com::ComPtr<qcBase>> pending;
  // The elements and their parts lie apart in memory: an element's head is asked for
  // `kAhead` elements before it is written, then its parts one step an element, so that each
  // step finds the addresses it follows already read and the reads overlap the work.
  constexpr std::size_t kAhead = qcTxnObject::kCommitPrefetchStages + 1;
  const std::size_t count = snapshot.size();
  pending.reserve(count);
  const auto ask = [&](std::size_t at) {
    if (at < count) PrefetchBytes(snapshot[at].get(), kElementHeadBytes);
    for (int stage = 0; stage < qcTxnObject::kCommitPrefetchStages; ++stage) {
      const std::size_t back = static_cast<std::size_t>(stage) + 1;
      if (at >= back && at - back < count) snapshot[at - back]->PrefetchForCommit(stage);
    }
  };
  for (std::size_t at = 0; at < kAhead; ++at) ask(at);
  for (std::size_t i = 0; i < count; ++i) {
    ask(i + kAhead);
    const auto& element = snapshot[i];
    const auto position = static_cast<std::int32_t>(i + 1);
    if (traits_.positionsAsKeys) element->SetCollectionKey(std::to_string(position));
    if (!element->Validate()) {
      errors_->Add(qErrorValidateFailed, element->CollectionKey(), kValidateFailedText);
      continue;
    }
    if (BuildRequest(*element, b, position)) pending.push_back(element);
  }
  return pending;
}

std::int32_t qcTxnList::Commit(const com::ComPtr<qcTxnObject>& member) {
  const ReferenceMissScope misses;
  if (traits_.masterCheckFirst) RequireMaster();
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClear();
  RequireMaster();
  std::vector<com::ComPtr<qcBase>> pending;
  if (!member) {
    pending = WriteCommitRequests(b);
  } else {
    const std::int32_t position = IndexOf(member.get());
    if (!(memberChecked_ ? *memberChecked_ : member->Validate())) {
      errors_->Add(qErrorValidateFailed, MemberFailureNamedZero() ? "0" : std::to_string(position),
                   kValidateFailedText);
    } else if (position <= 0) {
      errors_->Add(kErrNotMember, traits_.notMemberField, "The specified object is not a member of the collection");
    } else if (BuildRequest(*member, b, position)) {
      pending.push_back(member);
    }
  }
  // Only what the package took has an id for its data extensions.
  std::vector<qcTxnObject*> accepted;
  const std::int32_t count = FinishCommit(
      b, !pending.empty(), pending, *errors_, traits_.kind,
      {.cutAtMessageMarker = traits_.cutStatusMessage,
       .transportRaises = CommitTransportRaises(),
       .recordedStatusRaises = CommitRaisesRecordedStatus() && !extensionsHeld_,
       .failureUnderRequestId = RefusalsUnderRequestId(),
       .accepted = [&](std::size_t i) { accepted.push_back(static_cast<qcTxnObject*>(pending[i].get())); }});
  if (extensionsHeld_ || !traits_.lineQueries || !VersionAtLeast(20000)) return count;
  const SavedAfterCommit saved = ExtensionsSavedAfterCommit();
  if (saved == SavedAfterCommit::Never) return count;
  if (saved == SavedAfterCommit::Accepted) {
    for (qcTxnObject* element : accepted) element->SaveDataExtensions(element->TxnId());
    return count;
  }
  const auto targets = member ? std::vector<com::ComPtr<qcTxnObject>>{member} : elements_;
  for (const auto& element : targets)
    if (saved == SavedAfterCommit::Every || element->Errors()->Count() == 0)
      element->SaveDataExtensions(element->TxnId());
  return count;
}

std::int32_t qcTxnList::CommitMember(const com::Variant& member) {
  if (member.IsMissing() || member.IsEmpty() || member.IsNothing()) return Commit();
  auto* element = dynamic_cast<qcTxnObject*>(member.ToDispatch().get());
  if (!element || element->ObjectType() != traits_.objectType) {
    if (ForeignMemberNotHeld()) return CommitForeignMember(member.ToDispatch());
    if (ForeignMemberValidatedFirst()) {
      // Any object's `Validate` by name comes first; one that fails is recorded at position 0.
      RequireMaster();
      Errors()->Clear();
      Builder().NewClear();
      if (!com::Call(member.ToDispatch(), "Validate").ToBool()) {
        errors_->Add(qErrorValidateFailed, "0", kValidateFailedText);
        return FinishCommit(Builder(), false, {}, *errors_, traits_.kind, {});
      }
    } else if (ForeignMemberRefusedAfterItsValidate()) {
      RequireMaster();
      Errors()->Clear();
      Builder().NewClear();
      com::Call(member.ToDispatch(), "Validate");  // an object without one fails here
    } else if (!traits_.masterCheckFirst) {
      // The commit starts as any other (errors cleared, a new request, the master check) and
      // refuses the member where it takes its position.
      Errors()->Clear();
      Builder().NewClear();
      RequireMaster();
    }
    com::RaiseTypeMismatch(traits_.kind);
  }
  return Commit(com::ComPtr<qcTxnObject>(element));
}

std::int32_t qcTxnList::CommitForeignMember(const com::ComPtr<com::IDispatch>& member) {
  if (traits_.masterCheckFirst) RequireMaster();
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClear();
  RequireMaster();
  // An object without a `Validate` fails here with the platform's error for the call.
  if (!com::Call(member, "Validate").ToBool())
    errors_->Add(qErrorValidateFailed, "0", kValidateFailedText);
  else
    errors_->Add(kErrNotMember, traits_.notMemberField, "The specified object is not a member of the collection");
  const std::int32_t count = FinishCommit(b, false, {}, *errors_, traits_.kind,
                                          {.transportRaises = CommitTransportRaises(),
                                           .recordedStatusRaises = CommitRaisesRecordedStatus()});
  if (traits_.lineQueries && VersionAtLeast(20000) && ExtensionsSavedAfterCommit() == SavedAfterCommit::Every)
    com::Call(member, "SaveDataExtensions", com::Get(member, "TxnId"));
  return count;
}

// ---- delete and void ----

std::int32_t qcTxnList::SendTxnRequest(const char* request, const char* typeTag, const std::string& type,
                                       const std::string& TxnId, bool bRemove, std::int32_t failure) {
  const std::size_t held = FindTxnId(TxnId);
  // A builder of its own: the collection's request and status stay as they were.
  xmlBldr b;
  b.NewClear();
  b.OpenAggregate(request, "requestID", "1");
  b.CreateElement(typeTag, type);
  b.CreateElement("TxnID", TxnId);
  b.EndAggregate(request);
  b.NewSendRequest();  // a failure of the exchange itself reaches the caller as it is
  if (b.ErrNumber() != 0) com::Raise(failure, traits_.kind, b.ErrMsg());
  if (bRemove && held != kNotHeld) {
    elements_[held]->ReleasedBy(*this);
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(held));
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(held));
    Reindex();
  }
  return 0;
}

std::int32_t qcTxnList::Delete(const std::string& TxnId, bool bRemove) {
  const std::string type = EnumToDescription(traits_.objectType, qoeObjectType);
  RequireVersion(TxnDelTypeVersion(type));
  return SendTxnRequest("TxnDelRq", "TxnDelType", type, TxnId, bRemove, kErrDeleteFailed);
}

void qcTxnList::RefuseVoid() const { RaiseLibraryError(traits_.kind, "Void not supported"); }

std::int32_t qcTxnList::Void(const std::string& TxnId, bool bRemove) {
  if (!traits_.voidType) RefuseVoid();
  return SendTxnRequest("TxnVoidRq", "TxnVoidType", traits_.voidType, TxnId, bRemove, kErrVoidFailed);
}

// ---- queries ----

qcTxnList::PaidStatusScope::PaidStatusScope(qcTxnList& list, std::int32_t paidStatus) : list_(list) {
  list_.paidStatus_ = paidStatus;  // a value outside the set raises where it is written
}

namespace {

// The package's queries that take a paid status: invoices and bills, and charges from 4.0.
bool TakesPaidStatus(std::string_view kind) {
  return kind == "Invoice" || kind == "Bill" || (kind == "Charge" && VersionAtLeast(40000));
}

// The sales orders' query is the one transaction query without an account filter.
void RequireAccountFilter(const char* kind) {
  if (std::string_view(kind) == "SalesOrder") RaiseLibraryError(kind, "Query by account not supported");
}

}  // namespace

void qcTxnList::WriteTail(xmlBldr& b, bool lineItems) {
  const bool linesFirst = lineItemsBeforePaidStatus_ && traits_.lineQueries;
  if (linesFirst && lineItems) b.CreateElement("IncludeLineItems", "true");
  // The text is made in its place in the request, also where the package takes no paid status,
  // so that a value outside the set stops the query there.
  if (paidStatus_ != 1) {
    const std::string paid = EnumToXml(paidStatus_, qoePaidStatus);
    if (TakesPaidStatus(traits_.kind)) b.CreateElement("PaidStatus", paid);
  }
  if (!traits_.lineQueries) return;
  // A charge has no lines to include.
  if (!linesFirst && lineItems && std::string_view(traits_.kind) != "Charge")
    b.CreateElement("IncludeLineItems", "true");
  WriteQueryOptions(b);
  b.AddDataExtTag(includeDataExtensions_, traits_.objectType);
}

void qcTxnList::RecordStatus(const xmlBldr& b) {
  if (b.ErrNumber() != 0) errors_->Add(b.ErrNumber(), "", b.ErrMsg());
}

com::ComPtr<xml::Node> qcTxnList::Response(const com::ComPtr<xml::Document>& reply) {
  xmlBldr& b = Builder();
  if (b.ErrNumber() != 0 || !reply) {
    errors_->Add(b.ErrNumber(), "", b.ErrMsg());
    return nullptr;
  }
  return ResponseElement(reply);
}

com::ComPtr<xml::Node> qcTxnList::ResponseElement(const com::ComPtr<xml::Document>& reply) {
  auto root = reply ? reply->documentElement() : nullptr;
  auto messages = root ? ChildElement(*root) : nullptr;
  return messages ? ChildElement(*messages) : nullptr;
}

com::ComPtr<xml::Document> qcTxnList::SendQuery(xmlBldr& b) {
  try {
    return b.NewSendRequest();
  } catch (const com::ComError&) {
    return nullptr;  // the builder keeps the failure's number and message
  }
}

void qcTxnList::QueryMultiple(const std::vector<std::string>& ids, const std::function<void(xmlBldr&)>& rest,
                              const std::string& path) {
  // Started before the ids are looked at: a call with none sends nothing and keeps the store,
  // but leaves the builder on a new message like any other query.
  xmlBldr& b = StartQuery();
  if (ids.empty()) return;
  const std::string name = QueryName();
  b.OpenAggregateOnly(name);
  for (const auto& id : ids) b.CreateElement("TxnID", id);
  rest(b);
  b.EndAggregate(name);
  // A failure of the exchange itself goes to the caller.
  auto response = Response(b.NewSendRequest());
  if (!response) return;
  if (path.empty()) LoadFromResponse(*response);
  else exportdb::GenMakeDBRecs(*response, path, traits_.kind);  // the answer goes to the database
}

std::vector<std::string> qcTxnList::MultipleIds(const com::Variant& ids) {
  StartQuery();
  return BoundedArrayTexts(ids);
}

void qcTxnList::LoadFromResponse(const xml::Node& response) {
  // The master keeps the work a commit has still to send: its New and Dirty members stay, in
  // their order and ahead of what was read, and a record of a Dirty member is not read over it.
  // They keep the keys they were held under.
  std::vector<std::pair<com::ComPtr<qcTxnObject>, std::string>> pending;
  if (isMaster_ && traits_.keepsPendingOnLoad)
    for (std::size_t i = 0; i < elements_.size(); ++i)
      if (elements_[i]->ObjectState() == qoObjectStateNew || elements_[i]->ObjectState() == qoObjectStateDirty)
        pending.emplace_back(elements_[i], keys_[i]);
  Clear();
  std::unordered_map<std::string, bool> held;
  for (auto& [element, key] : pending) {
    AddLoaded(element, std::move(key));
    if (!element->TxnId().empty()) held.emplace(element->TxnId(), true);
  }
  for (auto record = response.firstChild(); record; record = record->nextSibling()) {
    if (record->Type() != xml::NodeType::Element) continue;
    if (!held.empty())
      if (auto id = ChildElement(*record, "TxnID"); id && held.count(id->text())) continue;
    auto element = NewElement();
    element->FromDom(*record);
    AddLoaded(element, element->LoadedKey());
  }
}

xmlBldr& qcTxnList::StartQuery() {
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClear();
  return b;
}

std::int32_t qcTxnList::QueryWith(const std::function<void(xmlBldr&)>& write, bool lineItems, const std::string& path) {
  return WriteAndSendQuery(StartQuery(), write, lineItems, path);
}

std::int32_t qcTxnList::WriteAndSendQuery(xmlBldr& b, const std::function<void(xmlBldr&)>& write, bool lineItems,
                                          const std::string& path) {
  const std::string name = QueryName();
  b.OpenAggregateOnly(name);
  write(b);
  WriteTail(b, lineItems);
  b.EndAggregate(name);
  return TakeReply(b.NewSendRequest(), path);
}

std::int32_t qcTxnList::TakeReply(const com::ComPtr<xml::Document>& reply, const std::string& path) {
  // The records are read whatever the status, and a status other than 0 is recorded in the
  // errors: a refused query is not taken for one that found nothing. A failure of the exchange
  // goes to the caller.
  const xmlBldr& b = Builder();
  auto response = ResponseElement(reply);
  RecordStatus(b);
  if (!path.empty()) {
    // A refused reply carries no records: handed to an export that overwrites, it would empty
    // the tables an earlier export filled.
    if (response && b.ErrNumber() == 0) exportdb::GenMakeDBRecs(*response, path, traits_.kind);
    return Count();
  }
  if (response) LoadFromResponse(*response);
  return Count();
}

std::int32_t qcTxnList::GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems, std::int32_t MaxReturned,
                                       const std::string& sMDBPath) {
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(MaxReturned);
        b.InsertDateFilter("Txn", {}, {}, DateMacro);
      },
      IncludeLineItems, sMDBPath);
}

std::int32_t qcTxnList::GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate,
                                      bool IncludeLineItems, std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(MaxReturned);
        b.InsertDateFilter(UseModifiedDate ? "Modified" : "Txn", FromDate, ToDate, 0);
      },
      IncludeLineItems, sMDBPath);
}

std::int32_t qcTxnList::ListQuery(const char* field, const char* filter, const std::vector<std::string>& names,
                                  bool withChildren, bool lineItems, const std::string& path) {
  // Started like every query before the store is emptied and the list checked: a list the
  // checks refuse leaves the builder on a new message, not on whatever an earlier call left
  // half-written there.
  xmlBldr& b = StartQuery();
  Clear();
  if (names.empty()) {
    errors_->Add(kErrEmptyArray, field, "Empty array passed to GetBy... call");
    return kErrEmptyArray;
  }
  if (withChildren && names.size() > 1) {
    errors_->Add(kErrOneNameWithChildren, traits_.kind, "If WithChildren is specified only one name is allowed");
    return kErrOneNameWithChildren;
  }
  if (namesWalkError_) com::Raise(namesWalkError_, traits_.kind);
  return WriteAndSendQuery(
      b, [&](xmlBldr& query) { WriteNames(query, filter, names, withChildren); }, lineItems, path);
}

std::int32_t qcTxnList::GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren,
                                    bool IncludeLineItems, const std::string& sMDBPath) {
  return ListQuery("GetByEntity", traits_.entityFilter, EntityList, WithChildren, IncludeLineItems, sMDBPath);
}

std::int32_t qcTxnList::GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren,
                                     bool IncludeLineItems, const std::string& sMDBPath) {
  RequireAccountFilter(traits_.kind);
  return ListQuery("GetByAccount", "AccountFilter", AccountList, WithChildren, IncludeLineItems, sMDBPath);
}

std::int32_t qcTxnList::GetByAccountAndEntity(const std::string& Account, bool AccountWithChildren,
                                              const std::string& Entity, bool EntityWithChildren,
                                              bool IncludeLineItems, std::int32_t MaxReturned,
                                              const std::string& sMDBPath) {
  RequireAccountFilter(traits_.kind);
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(MaxReturned);
        WriteOneName(b, traits_.entityFilter, Entity, EntityWithChildren);
        b.InsertAccountFilter({Account}, AccountWithChildren);
      },
      IncludeLineItems, sMDBPath);
}

std::int32_t qcTxnList::GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                                       bool IncludeLineItems, std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(MaxReturned);
        b.OpenAggregateOnly("RefNumberRangeFilter");
        b.CreateElement("FromRefNumber", FromRefNumber);
        b.CreateElement("ToRefNumber", ToRefNumber);
        b.EndAggregate("RefNumberRangeFilter");
      },
      IncludeLineItems, sMDBPath);
}

std::int32_t qcTxnList::GetByRefNumberMatch(const std::string& MatchString, std::int32_t MatchType,
                                            bool IncludeLineItems, std::int32_t MaxReturned,
                                            const std::string& sMDBPath) {
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(MaxReturned);
        b.OpenAggregateOnly("RefNumberFilter");
        // Looked up here, once the errors and the request were reset: an unknown type stops the
        // query before anything is sent.
        b.CreateElement("MatchCriterion", EnumToXml(MatchType, qoeMatchType));
        b.CreateElement("RefNumber", MatchString);
        b.EndAggregate("RefNumberFilter");
      },
      IncludeLineItems, sMDBPath);
}

std::int32_t qcTxnList::GetAll(bool IncludeLineItems, std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryWith([&](xmlBldr& b) { b.WriteMaxReturned(MaxReturned); }, IncludeLineItems, sMDBPath);
}

std::int32_t qcTxnList::GetBySingleEntity(const std::string& Entity, bool WithChildren, bool IncludeLineItems,
                                          const std::string& sMDBPath) {
  const std::int32_t count = QueryWith(
      [&](xmlBldr& b) { WriteOneName(b, traits_.entityFilter, Entity, WithChildren); }, IncludeLineItems, sMDBPath);
  return SingleNameQueriesAnswerZero() ? 0 : count;
}

std::int32_t qcTxnList::GetBySingleAccount(const std::string& Account, bool WithChildren, bool IncludeLineItems,
                                           const std::string& sMDBPath) {
  RequireAccountFilter(traits_.kind);
  const std::int32_t count = QueryWith(
      [&](xmlBldr& b) { WriteOneName(b, "AccountFilter", Account, WithChildren); }, IncludeLineItems, sMDBPath);
  return SingleNameQueriesAnswerZero() ? 0 : count;
}

com::ComPtr<qcTxnObject> qcTxnList::GetByTxnID(const std::string& TxnId, bool IncludeLineItems,
                                               const std::string& sMDBPath) {
  Errors()->Clear();
  if (sMDBPath.empty())
    if (const std::size_t at = FindTxnId(TxnId); at != kNotHeld) return elements_[at];
  xmlBldr& b = Builder();
  b.NewClear();
  const std::string name = QueryName();
  b.OpenAggregateOnly(name);
  b.CreateElement("TxnID", TxnId);
  WriteTail(b, IncludeLineItems);
  b.EndAggregate(name);
  auto response = Response(b.NewSendRequest());
  if (!sMDBPath.empty()) {
    if (response) exportdb::GenMakeDBRecs(*response, sMDBPath, traits_.kind);
    return nullptr;
  }
  auto record = response ? ChildElement(*response) : nullptr;
  if (!record && response && TxnIdLookupNeedsARecord())
    com::Raise(static_cast<std::int32_t>(0x80040407u), traits_.kind, "An invalid list or txn ID was passed.");
  if (!record) return nullptr;
  auto element = NewElement();
  element->FromDom(*record);
  if (KeysTxnIdLookups()) AddHeld(element, element->CollectionKey());
  else AddLoaded(element);
  return element;
}

void qcTxnList::LoadLines(qcTxnObject& element) {
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClear();
  const std::string name = QueryName();
  b.OpenAggregateOnly(name);
  b.CreateElement("TxnID", element.TxnId());
  WriteTail(b, true);
  b.EndAggregate(name);
  // A failure of the exchange goes to the reader of the lines; the element stays pending.
  auto response = Response(b.NewSendRequest());
  if (auto record = response ? ChildElement(*response) : nullptr) element.FromDom(*record);
}

// ---- automation ----

std::int32_t qcTxnList::GetByDateMacroMember(std::int32_t macro, std::optional<bool> lines,
                                             std::optional<std::int32_t> max, std::optional<std::string> path) {
  return GetByDateMacro(macro, lines.value_or(true), max.value_or(0), path.value_or(""));
}
std::int32_t qcTxnList::GetByDateSpanMember(com::Date from, com::Date to, std::optional<bool> modified,
                                            std::optional<bool> lines, std::optional<std::int32_t> max,
                                            std::optional<std::string> path) {
  return GetByDateSpan(from, to, modified.value_or(false), lines.value_or(true), max.value_or(0), path.value_or(""));
}
// `MaxReturned` of the list queries is taken and not sent.
std::int32_t qcTxnList::GetByEntityMember(const com::Variant& list, std::optional<bool> children,
                                          std::optional<bool> lines, std::optional<std::int32_t>,
                                          std::optional<std::string> path) {
  return GetByEntity(ArrayTexts(list), children.value_or(false), lines.value_or(true), path.value_or(""));
}
std::int32_t qcTxnList::GetByAccountMember(const com::Variant& list, std::optional<bool> children,
                                           std::optional<bool> lines, std::optional<std::int32_t>,
                                           std::optional<std::string> path) {
  return GetByAccount(ArrayTexts(list), children.value_or(false), lines.value_or(true), path.value_or(""));
}
std::int32_t qcTxnList::GetByDateMacroPaidMember(std::int32_t macro, OptBool lines, OptInt max, OptInt paid,
                                                 OptText path) {
  PaidStatusScope scope(*this, paid.value_or(1));
  return GetByDateMacro(macro, lines.value_or(true), max.value_or(0), path.value_or(""));
}
std::int32_t qcTxnList::GetByDateSpanPaidMember(com::Date from, com::Date to, OptBool modified, OptBool lines,
                                                OptInt max, OptInt paid, OptText path) {
  PaidStatusScope scope(*this, paid.value_or(1));
  return GetByDateSpan(from, to, modified.value_or(false), lines.value_or(true), max.value_or(0), path.value_or(""));
}
std::int32_t qcTxnList::GetByEntityPaidMember(const com::Variant& list, OptBool children, OptBool lines, OptInt max,
                                              OptInt paid, OptText path) {
  PaidStatusScope scope(*this, paid.value_or(1));
  return GetByEntityMember(list, children, lines, max, path);
}
std::int32_t qcTxnList::GetByAccountPaidMember(const com::Variant& list, OptBool children, OptBool lines, OptInt max,
                                               OptInt paid, OptText path) {
  PaidStatusScope scope(*this, paid.value_or(1));
  return GetByAccountMember(list, children, lines, max, path);
}
std::int32_t qcTxnList::GetByAccountAndEntityMember(const std::string& account, std::optional<bool> accountChildren,
                                                    const std::string& entity, std::optional<bool> entityChildren,
                                                    const com::Variant& lines, std::optional<std::int32_t> max,
                                                    std::optional<std::string> path) {
  // Null counts as false; a missing argument as true.
  const bool withLines = lines.IsMissing() ? true : !lines.IsNull() && lines.ToBool();
  return GetByAccountAndEntity(account, accountChildren.value_or(false), entity, entityChildren.value_or(false),
                               withLines, max.value_or(0), path.value_or(""));
}
std::int32_t qcTxnList::GetByRefNumberMember(const std::string& from, const std::string& to,
                                             std::optional<bool> lines, std::optional<std::int32_t> max,
                                             std::optional<std::string> path) {
  return GetByRefNumber(from, to, lines.value_or(true), max.value_or(0), path.value_or(""));
}
std::int32_t qcTxnList::GetByRefNumberMatchMember(const std::string& match, std::int32_t type,
                                                  std::optional<bool> lines, std::optional<std::int32_t> max,
                                                  std::optional<std::string> path) {
  return GetByRefNumberMatch(match, type, lines.value_or(true), max.value_or(0), path.value_or(""));
}
std::int32_t qcTxnList::GetAllMember(std::optional<bool> lines, std::optional<std::int32_t> max,
                                     std::optional<std::string> path) {
  return GetAll(lines.value_or(true), max.value_or(0), path.value_or(""));
}
std::int32_t qcTxnList::GetBySingleEntityMember(const std::string& entity, std::optional<bool> children,
                                                std::optional<bool> lines, std::optional<std::string> path) {
  return GetBySingleEntity(entity, children.value_or(false), lines.value_or(true), path.value_or(""));
}
std::int32_t qcTxnList::GetBySingleAccountMember(const std::string& account, std::optional<bool> children,
                                                 std::optional<bool> lines, std::optional<std::string> path) {
  return GetBySingleAccount(account, children.value_or(false), lines.value_or(true), path.value_or(""));
}
com::ComPtr<qcTxnObject> qcTxnList::GetByTxnIDMember(const std::string& id, std::optional<bool> lines,
                                                     std::optional<std::string> path) {
  return GetByTxnID(id, lines.value_or(true), path.value_or(""));
}

const com::DispatchTable& qcTxnList::Members() {
  using L = qcTxnList;
  static const auto table =
      com::DispatchTable::Build<L>("qcTxnList")
          .Property("IncludeDataExtensions", &L::IncludeDataExtensions, &L::SetIncludeDataExtensions)
          .Get("Errors", &L::Errors)
          .Get("ItemExists", &L::ItemExists)
          .Method("Item", static_cast<com::ComPtr<qcTxnObject> (L::*)(const com::Variant&) const>(&L::Item),
                  com::DISPID_VALUE)
          .Get("Count", &L::Count)
          .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
          .Method("Remove", &L::Remove)
          .Method("Clear", &L::Clear)
          .Method("Delete", &L::DeleteMember)
          .Method("Void", &L::VoidMember)
          .Method("GetByDateMacro", &L::GetByDateMacroMember)
          .Method("GetByDateSpan", &L::GetByDateSpanMember)
          .Method("GetByEntity", &L::GetByEntityMember)
          .Method("GetByAccountAndEntity", &L::GetByAccountAndEntityMember)
          .Method("GetByAccount", &L::GetByAccountMember)
          .Method("GetByRefNumber", &L::GetByRefNumberMember)
          .Method("GetByRefNumberMatch", &L::GetByRefNumberMatchMember)
          .Method("GetAll", &L::GetAllMember)
          .Method("GetByTxnID", &L::GetByTxnIDMember)
          .Method("GetBySingleEntity", &L::GetBySingleEntityMember)
          .Method("GetBySingleAccount", &L::GetBySingleAccountMember)
          .Method("CommitAll", &L::CommitAll)
          .Method("Commit2", &L::CommitAll)
          .Method("Commit", &L::CommitMember)
          .Method("Validate", &L::Validate)
          .Done();
  return table;
}

const com::DispatchTable& qcTxnList::Table() const { return Members(); }

}  // namespace tandrel
