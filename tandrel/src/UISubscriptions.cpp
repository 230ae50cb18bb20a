#include "tandrel/UISubscriptions.h"

#include "CommitProtocol.h"
#include "SubscriptionRequests.h"
#include "KeyedLookup.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr const char* kSource = "UISubscription";

}  // namespace

std::int32_t UISubscription::XMLInsert(xmlBldr& b) {
  WriteCallback(b);
  b.OpenAggregateOnly("CompanyFileEventSubscription");
  if (CompanyFileCloseEvent) b.CreateElement("CompanyFileEventOperation", "Close");
  if (CompanyFileOpenEvent) b.CreateElement("CompanyFileEventOperation", "Open");
  b.EndAggregate("CompanyFileEventSubscription");
  return 0;
}

const com::DispatchTable& UISubscription::Table() const {
  using S = UISubscription;
  static const auto table = com::DispatchTable::Build<S>("UISubscription")
                                .Property("SubscriberId", &S::GetSubscriberId, &S::PutSubscriberId)
                                .Property("AppName", &S::GetAppName, &S::PutAppName)
                                .Property("CLSID", &S::GetCLSID, &S::PutCLSID)
                                .Property("ProgId", &S::GetProgId, &S::PutProgId)
                                .Property("DeliveryAlways", &S::GetDeliveryAlways, &S::PutDeliveryAlways)
                                .Property("CompanyFileOpenEvent", &S::GetOpen, &S::PutOpen)
                                .Property("CompanyFileCloseEvent", &S::GetClose, &S::PutClose)
                                .Property("CollectionKey", &S::CollectionKey, &S::PutKey)
                                .Get("ObjectState", &S::ObjectState)
                                .Method("Validate", &S::Validate)
                                .Done();
  return table;
}

com::ComPtr<UISubscription> UISubscriptions::Add(const std::string& AppName, const std::string& ProgId) {
  Errors()->Clear();
  auto s = com::MakeObject<UISubscription>();
  s->AppName = AppName;
  s->ProgId = ProgId;
  s->SubscriberId = State().session.eventGUID;
  items_.push_back(s);
  return s;
}

std::int32_t UISubscriptions::GetAll() {
  items_ = Query("UIEventSubscriptionQueryRq", true);  // the package knows the query of the add's kind only
  return Count();
}

std::int32_t UISubscriptions::Commit(const com::ComPtr<UISubscription>& Member) {
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClearSubscriptions();
  const auto pending = WriteSubscriptionRequests(items_, Member, b, *errors_, kSource);
  return FinishCommit(b, !pending.empty(), pending, *errors_, kSource,
                      {.subscription = true, .transportRaises = true, .recordedStatusRaises = true,
                       .bareFailures = true, .raiseFailures = true});
}

const com::DispatchTable& UISubscriptions::Table() const {
  using U = UISubscriptions;
  static const auto table = com::DispatchTable::Build<U>("UISubscriptions")
                                .Get("Errors", &U::Errors)
                                .Get("ItemExists", &U::ItemExists)
                                .Method("Item", &U::ItemMember)
                                .Get("Count", &U::Count)
                                .Get("NewEnum", &U::NewEnum)
                                .Method("Remove", &U::Remove)
                                .Method("Clear", &U::Clear)
                                .Method("Add", &U::AddMember)
                                .Method("Delete", &U::Delete)
                                .Method("GetAll", &U::GetAll)
                                .Method("Commit2", &U::Commit2)
                                .Method("Commit", &U::CommitMember)
                                .Method("Validate", &U::Validate)
                                .Done();
  return table;
}

}  // namespace tandrel
