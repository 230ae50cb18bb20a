#include "tandrel/DataEventSubscriptions.h"

#include "CommitProtocol.h"
#include "KeyedLookup.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr const char* kSource = "DataEventSubscription";
constexpr const char* kValidateFailed = "Indicated object failed validation.  Check object's errors for details.";

}  // namespace

// ---- descriptors ----

const com::DispatchTable& dataEventDescriptor::Table() const {
  using D = dataEventDescriptor;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("dataEventDescriptor");
    COM_FIELD(b, D, "ObjectType", ObjectType);
    COM_FIELD(b, D, "TrackAdd", TrackAdd);
    COM_FIELD(b, D, "TrackModify", TrackModify);
    COM_FIELD(b, D, "TrackDelete", TrackDelete);
    COM_FIELD(b, D, "TrackMerge", TrackMerge);
    return b.Done();
  }();
  return table;
}

std::size_t dataEventDescriptors::Position(const com::Variant& key) const {
  const std::int32_t position = key.ToInt32();
  if (position < 1 || static_cast<std::size_t>(position) > items_.size())
    com::Raise(9, "Tandrel50", "Subscript out of range");
  return static_cast<std::size_t>(position - 1);
}

com::ComPtr<com::IEnumVARIANT> dataEventDescriptors::NewEnum() const {
  std::vector<com::Variant> items(items_.begin(), items_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

com::ComPtr<dataEventDescriptor> dataEventDescriptors::Add(std::int32_t ObjectType, bool TrackAdd, bool TrackModify,
                                                           bool TrackDelete, bool TrackMerge) {
  auto d = com::MakeObject<dataEventDescriptor>();
  d->ObjectType = ObjectType;
  d->TrackAdd = TrackAdd;
  d->TrackModify = TrackModify;
  d->TrackDelete = TrackDelete;
  d->TrackMerge = TrackMerge;
  items_.push_back(d);
  return d;
}

com::ComPtr<dataEventDescriptor> dataEventDescriptors::Item(const com::Variant& vntIndexKey) const {
  return items_[Position(vntIndexKey)];
}

void dataEventDescriptors::Remove(const com::Variant& vntIndexKey) {
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Position(vntIndexKey)));
}

const com::DispatchTable& dataEventDescriptors::Table() const {
  using D = dataEventDescriptors;
  static const auto table = com::DispatchTable::Build<D>("dataEventDescriptors")
                                .Get("ObjectState", &D::ObjectState)
                                .NewEnum(&D::NewEnum)
                                .Method("Clear", &D::Clear)
                                .Method("Add", &D::Add)
                                .Method("Item", &D::Item)
                                .Get("Count", &D::Count)
                                .Method("Remove", &D::Remove)
                                .Done();
  return table;
}

// ---- one subscription ----

com::ComPtr<dataEventDescriptors> DataEventSubcription::EventDescriptors() {
  if (!descriptors_) descriptors_ = com::MakeObject<dataEventDescriptors>();
  return descriptors_;
}

void DataEventSubcription::PutEventDescriptorsMember(const com::Variant& v) {
  auto* list = dynamic_cast<dataEventDescriptors*>(v.ToDispatch().get());
  if (!list) com::RaiseTypeMismatch(kSource);
  descriptors_ = list;
}

std::int32_t DataEventSubcription::XMLInsert(xmlBldr& b) {
  b.CreateElement("SubscriberID", SubscriberId);
  b.OpenAggregateOnly("COMCallbackInfo");
  b.CreateElement("AppName", AppName);
  if (!ProgId.empty()) b.CreateElement("ProgID", ProgId);
  else b.CreateElement("CLSID", CLSID);
  b.EndAggregate("COMCallbackInfo");
  b.CreateElement("DeliveryPolicy", DeliveryAlways ? "DeliverAlways" : "DeliverOnlyIfRunning");
  for (const auto& d : EventDescriptors()->Items()) {
    const std::string family = IsTxnObjectType(d->ObjectType) ? "Txn" : "List";
    const std::pair<bool, const char*> operations[] = {{d->TrackAdd, "Add"}, {d->TrackDelete, "Delete"},
                                                       {d->TrackModify, "Modify"}};
    for (const auto& [tracked, operation] : operations) {
      if (!tracked) continue;
      b.OpenAggregateOnly(family + "EventSubscription");
      b.CreateElement(family + "EventType", EnumToDescription(d->ObjectType, qoeObjectType));
      b.CreateElement(family + "EventOperation", operation);
      b.EndAggregate(family + "EventSubscription");
    }
  }
  return 0;
}

std::int32_t DataEventSubcription::XMLModify(xmlBldr&) { Refuse("XMLModify not supported"); }

void DataEventSubcription::FromDom(const xml::Node& node) {
  for (auto c = node.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && c->baseName() == "SubscriberID") SubscriberId = c->text();
  state_ = qoObjectStateClean;
}

const com::DispatchTable& DataEventSubcription::Table() const {
  using S = DataEventSubcription;
  static const auto table = com::DispatchTable::Build<S>("DataEventSubcription")
                                .Property("SubscriberId", &S::GetSubscriberId, &S::PutSubscriberId)
                                .Property("AppName", &S::GetAppName, &S::PutAppName)
                                .Property("CLSID", &S::GetCLSID, &S::PutCLSID)
                                .Property("ProgId", &S::GetProgId, &S::PutProgId)
                                .Property("DeliveryAlways", &S::GetDeliveryAlways, &S::PutDeliveryAlways)
                                .Property("TrackLostEvents", &S::GetTrackLostEvents, &S::PutTrackLostEvents)
                                .Property("CollectionKey", &S::CollectionKey, &S::PutKey)
                                .Get("EventDescriptors", &S::EventDescriptors)
                                .PutRef("EventDescriptors", &S::PutEventDescriptorsMember)
                                .Get("ObjectState", &S::ObjectState)
                                .Method("Validate", &S::Validate)
                                .Done();
  return table;
}

// ---- the collection ----

com::ComPtr<qcErrors> DataEventSubcriptions::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

xmlBldr& DataEventSubcriptions::Builder() {
  if (!builder_) builder_ = com::MakeObject<xmlBldr>();
  return *builder_;
}

bool DataEventSubcriptions::ItemExists(const com::Variant& vntIndexKey) const {
  return HasKeyOrPosition(byKey_, items_.size(), vntIndexKey);
}

com::ComPtr<DataEventSubcription> DataEventSubcriptions::Item(const com::Variant& vntIndexKey) const {
  return items_[LocateKeyOrPosition(byKey_, items_.size(), vntIndexKey)];
}

com::ComPtr<com::IEnumVARIANT> DataEventSubcriptions::NewEnum() const {
  std::vector<com::Variant> items(items_.begin(), items_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

void DataEventSubcriptions::Append(const com::ComPtr<DataEventSubcription>& s, const std::string& key) {
  if (!byKey_.emplace(key, items_.size()).second) RaiseDuplicateKey();
  items_.push_back(s);
  keys_.push_back(key);
}

void DataEventSubcriptions::Remove(const com::Variant& vntIndexKey) {
  const std::size_t at = LocateKeyOrPosition(byKey_, items_.size(), vntIndexKey);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
  byKey_.clear();
  for (std::size_t i = 0; i < keys_.size(); ++i) byKey_.emplace(keys_[i], i);
}

void DataEventSubcriptions::Clear() {
  items_.clear();
  keys_.clear();
  byKey_.clear();
}

void DataEventSubcriptions::RequireMaster() const {
  if (!isMaster_) com::Raise(kErrMasterOnly, kSource, "This operation is only permitted on the master collection");
}

com::ComPtr<DataEventSubcription> DataEventSubcriptions::Add(const std::string& AppName, const std::string& ProgId) {
  Errors()->Clear();
  RequireMaster();
  auto s = com::MakeObject<DataEventSubcription>();
  s->AppName = AppName;
  s->ProgId = ProgId;
  s->DeliveryAlways = true;
  if (keyCounter_ == INT16_MAX) com::RaiseOverflow(kSource);
  s->Key = std::to_string(++keyCounter_);
  Append(s, s->Key);
  return s;
}

std::int32_t DataEventSubcriptions::Delete() {
  xmlBldr& b = Builder();
  b.NewClearSubscriptions();
  b.OpenAggregateOnly("SubscriptionDelRq");
  b.CreateElement("SubscriberID", State().session.eventGUID);
  b.CreateElement("SubscriptionType", "Data");
  b.EndAggregate("SubscriptionDelRq");
  b.NewSendSubscriptionRequest();
  return 0;
}

std::int32_t DataEventSubcriptions::GetAll() {
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly("DataEventSubscriptionQueryRq");
  b.EndAggregate("DataEventSubscriptionQueryRq");
  auto reply = b.NewSendRequest();
  Clear();
  auto root = reply->documentElement();
  auto messages = root ? ChildElement(*root) : nullptr;
  auto response = messages ? ChildElement(*messages) : nullptr;
  std::int16_t n = 0;
  for (auto c = response ? response->firstChild() : nullptr; c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    auto s = com::MakeObject<DataEventSubcription>();
    s->FromDom(*c);
    s->Key = std::to_string(++n);
    Append(s, s->Key);
  }
  keyCounter_ = n;
  return Count();
}

std::int32_t DataEventSubcriptions::Commit(const com::ComPtr<DataEventSubcription>& Member) {
  RequireMaster();
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClearSubscriptions();
  std::vector<com::ComPtr<qcBase>> pending;
  const auto write = [&](const com::ComPtr<DataEventSubcription>& s, std::int32_t id) {
    if (s->ObjectState() != qoObjectStateNew) return;
    b.InsertAddRq(*s, id);
    pending.push_back(s);
  };
  if (!Member) {
    std::int32_t position = 0;
    for (const auto& s : std::vector(items_)) {
      s->Key = std::to_string(++position);
      if (s->Validate()) write(s, position);
      else errors_->Add(qErrorValidateFailed, s->Key, kValidateFailed);
    }
  } else if (!Member->Validate()) {
    errors_->Add(qErrorValidateFailed, "0", kValidateFailed);
  } else {
    std::size_t position = 0;
    for (std::size_t i = 0; i < items_.size() && position == 0; ++i)
      if (items_[i].get() == Member.get()) position = i + 1;
    if (position == 0) errors_->Add(kErrNotMember, kSource, "The specified object is not a member of the collection");
    else write(Member, static_cast<std::int32_t>(position));
  }
  return FinishCommit(b, !pending.empty(), pending, *errors_, kSource, {.subscription = true, .detailOnCollection = true});
}

std::int32_t DataEventSubcriptions::CommitMember(const com::Variant& member) {
  if (member.IsMissing() || member.IsEmpty() || !member.ToDispatch()) return Commit(nullptr);
  auto* s = dynamic_cast<DataEventSubcription*>(member.ToDispatch().get());
  if (!s) com::RaiseTypeMismatch(kSource);
  return Commit(s);
}

bool DataEventSubcriptions::Validate() {
  Errors()->Clear();
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!items_[i]->Validate()) errors_->Add(qErrorValidateFailed, std::to_string(i + 1), kValidateFailed);
  return errors_->Count() == 0;
}

const com::DispatchTable& DataEventSubcriptions::Table() const {
  using D = DataEventSubcriptions;
  static const auto table = com::DispatchTable::Build<D>("DataEventSubcriptions")
                                .Get("Errors", &D::Errors)
                                .Get("ItemExists", &D::ItemExists)
                                .Method("Item", &D::ItemMember)
                                .Get("Count", &D::Count)
                                .Get("NewEnum", &D::NewEnum)
                                .Method("Remove", &D::Remove)
                                .Method("Clear", &D::Clear)
                                .Method("Add", &D::AddMember)
                                .Method("Delete", &D::Delete)
                                .Method("GetAll", &D::GetAll)
                                .Method("Commit2", &D::Commit2)
                                .Method("Commit", &D::CommitMember)
                                .Method("Validate", &D::Validate)
                                .Done();
  return table;
}

}  // namespace tandrel
