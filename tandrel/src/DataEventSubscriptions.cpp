#include "tandrel/DataEventSubscriptions.h"

#include "CommitProtocol.h"
#include "KeyedLookup.h"
#include "SubscriptionRequests.h"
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

std::size_t dataEventDescriptors::Position(const com::Variant& key) const { return LocatePosition(key, items_.size()); }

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
                                .Get("NewEnum", &D::NewEnum, com::DISPID_NEWENUM)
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

void qcSubscription::WriteCallback(xmlBldr& b, bool withPolicy) const {
  b.CreateElement("SubscriberID", SubscriberId);
  b.OpenAggregateOnly("COMCallbackInfo");
  b.CreateElement("AppName", AppName);
  if (!ProgId.empty()) b.CreateElement("ProgID", ProgId);
  else b.CreateElement("CLSID", CLSID);
  b.EndAggregate("COMCallbackInfo");
  if (withPolicy) b.CreateElement("DeliveryPolicy", DeliveryAlways ? "DeliverAlways" : "DeliverOnlyIfRunning");
}

std::int32_t qcSubscription::XMLModify(xmlBldr&) { Refuse("XMLModify not supported"); }

void qcSubscription::FromDom(const xml::Node& node) {
  for (auto c = node.firstChild(); c; c = c->nextSibling())
    if (c->Type() == xml::NodeType::Element && c->baseName() == "SubscriberID") SubscriberId = c->text();
  MarkClean();
}

std::int32_t DataEventSubcription::XMLInsert(xmlBldr& b) {
  WriteCallback(b);
  // The package's published schema orders the add's content: every ListEventSubscription before
  // any TxnEventSubscription, so the descriptors are written in two passes (list order within
  // each); a transaction descriptor ahead of a list one would make the whole message invalid.
  for (const bool txns : {false, true}) {
    const std::string family = txns ? "Txn" : "List";
    for (const auto& d : EventDescriptors()->Items()) {
      if (IsTxnObjectType(d->ObjectType) != txns) continue;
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
  }
  return 0;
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

bool DataEventSubcriptions::ItemExists(const com::Variant& vntIndexKey) const {
  return HasKeyOrPosition(byKey_, items_.size(), vntIndexKey);
}

com::ComPtr<DataEventSubcription> DataEventSubcriptions::Item(const com::Variant& vntIndexKey) const {
  return items_[LocateKeyOrPosition(byKey_, items_.size(), vntIndexKey)];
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

std::int32_t DataEventSubcriptions::Delete() { return DeleteOfType("Data"); }

std::int32_t DataEventSubcriptions::GetAll() {
  // The published schemas have the query in the subscription message set only, with the
  // subscriber's id required: an ordinary message holding it would be refused whole.
  auto found = Query("DataEventSubscriptionQueryRq", true);
  Clear();
  std::int16_t n = 0;
  for (const auto& s : found) {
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
  const auto pending = WriteSubscriptionRequests(items_, Member, b, *errors_, kSource);
  return FinishCommit(b, !pending.empty(), pending, *errors_, kSource,
                      {.subscription = true, .transportRaises = true, .recordedStatusRaises = true,
                       .detailOnCollection = true});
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
