#include "tandrel/UIExtensionSubscriptions.h"

#include "CommitProtocol.h"
#include "KeyedLookup.h"
#include "SubscriptionRequests.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

constexpr const char* kSource = "UIExtensionSubscription";

xmlBldr& BuilderOf(com::Variant& v) {
  auto* b = dynamic_cast<xmlBldr*>(v.ToDispatch().get());
  if (!b) com::RaiseTypeMismatch(kSource);
  return *b;
}

template <class T>
com::ComPtr<T> Made(com::ComPtr<T>& slot) {
  if (!slot) slot = com::MakeObject<T>();
  return slot;
}

template <class T>
com::ComPtr<T> ObjectOf(const com::Variant& v) {
  auto* object = dynamic_cast<T*>(v.ToDispatch().get());
  if (!object) com::RaiseTypeMismatch(kSource);
  return object;
}

}  // namespace

// ---- the menu ----

std::size_t mnuConditions::Position(const com::Variant& key) const { return LocatePosition(key, values_.size()); }

void mnuConditions::Remove(const com::Variant& vntIndexKey) {
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(Position(vntIndexKey)));
}

const com::DispatchTable& mnuConditions::Table() const {
  using M = mnuConditions;
  static const auto table = com::DispatchTable::Build<M>("mnuConditions")
                                .Get("ObjectState", &M::ObjectState)
                                .Method("Clear", &M::Clear)
                                .Method("Add", &M::Add)
                                .Method("Item", &M::Item)
                                .Get("Count", &M::Count)
                                .Method("Remove", &M::Remove)
                                .Done();
  return table;
}

com::ComPtr<mnuConditions>& mnuDisplayCondition::List(int which) { return lists_[which]; }
com::ComPtr<mnuConditions> mnuDisplayCondition::VisibleIfs() { return Made(List(0)); }
com::ComPtr<mnuConditions> mnuDisplayCondition::VisibleIfNots() { return Made(List(1)); }
com::ComPtr<mnuConditions> mnuDisplayCondition::EnabledIfs() { return Made(List(2)); }
com::ComPtr<mnuConditions> mnuDisplayCondition::EnabledIfNots() { return Made(List(3)); }

void mnuDisplayCondition::ToXML(xmlBldr& b) {
  static constexpr const char* kTags[] = {"VisibleIf", "VisibleIfNot", "EnabledIf", "EnabledIfNot"};
  b.OpenAggregateOnly("DisplayCondition");
  for (int i = 0; i < 4; ++i)
    for (auto value : Made(List(i))->Values()) b.CreateElement(kTags[i], EnumToDescription(value, qoeMenuConditions));
  b.EndAggregate("DisplayCondition");
}

template <int which>
void mnuDisplayCondition::PutList(const com::Variant& list) {
  List(which) = ObjectOf<mnuConditions>(list);
}

void mnuDisplayCondition::ToXMLMember(com::Variant& bldr) { ToXML(BuilderOf(bldr)); }

const com::DispatchTable& mnuDisplayCondition::Table() const {
  using D = mnuDisplayCondition;
  static const auto table = com::DispatchTable::Build<D>("mnuDisplayCondition")
                                .Get("VisibleIfs", &D::VisibleIfs)
                                .PutRef("VisibleIfs", &D::PutList<0>)
                                .Get("VisibleIfNots", &D::VisibleIfNots)
                                .PutRef("VisibleIfNots", &D::PutList<1>)
                                .Get("EnabledIfs", &D::EnabledIfs)
                                .PutRef("EnabledIfs", &D::PutList<2>)
                                .Get("EnabledIfNots", &D::EnabledIfNots)
                                .PutRef("EnabledIfNots", &D::PutList<3>)
                                .Method("ToXML", &D::ToXMLMember)
                                .Done();
  return table;
}

com::ComPtr<mnuDisplayCondition> mnuItem::DisplayConditions() { return Made(conditions_); }

void mnuItem::ToXML(xmlBldr& b) {
  b.OpenAggregateOnly("MenuItem");
  b.CreateElement("MenuText", Text);
  b.CreateElement("EventTag", EventTag);
  DisplayConditions()->ToXML(b);
  b.EndAggregate("MenuItem");
}

void mnuItem::PutDisplayConditions(const com::Variant& v) { conditions_ = ObjectOf<mnuDisplayCondition>(v); }

void mnuItem::ToXMLMember(com::Variant& bldr) { ToXML(BuilderOf(bldr)); }

const com::DispatchTable& mnuItem::Table() const {
  using I = mnuItem;
  static const auto table = com::DispatchTable::Build<I>("mnuItem")
                                .Property("Text", &I::GetText, &I::PutText)
                                .Property("EventTag", &I::GetEventTag, &I::PutEventTag)
                                .Get("DisplayConditions", &I::DisplayConditions)
                                .PutRef("DisplayConditions", &I::PutDisplayConditions)
                                .Method("ToXML", &I::ToXMLMember)
                                .Done();
  return table;
}

std::size_t mnuItems::Position(const com::Variant& key) const { return LocatePosition(key, items_.size()); }

com::ComPtr<mnuItem> mnuItems::Add() {
  items_.push_back(com::MakeObject<mnuItem>());
  return items_.back();
}

com::ComPtr<mnuItem> mnuItems::Item(const com::Variant& vntIndexKey) const { return items_[Position(vntIndexKey)]; }

void mnuItems::Remove(const com::Variant& vntIndexKey) {
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Position(vntIndexKey)));
}

void mnuItems::ToXML(xmlBldr& b) {
  for (const auto& item : items_) item->ToXML(b);
}

void mnuItems::ToXMLMember(com::Variant& bldr) { ToXML(BuilderOf(bldr)); }

const com::DispatchTable& mnuItems::Table() const {
  using I = mnuItems;
  static const auto table = com::DispatchTable::Build<I>("mnuItems")
                                .Get("ObjectState", &I::ObjectState)
                                .Method("Clear", &I::Clear)
                                .Method("Add", &I::Add)
                                .Method("Item", &I::Item)
                                .Get("Count", &I::Count)
                                .Method("Remove", &I::Remove)
                                .Method("ToXML", &I::ToXMLMember)
                                .Done();
  return table;
}

// ---- one subscription ----

com::ComPtr<mnuDisplayCondition> UIExtensionSubscription::DisplayConditions() { return Made(conditions_); }
com::ComPtr<mnuItems> UIExtensionSubscription::MenuItems() { return Made(items_); }
std::string UIExtensionSubscription::RegisteredSubscriber() const { return State().session.eventGUID; }
void UIExtensionSubscription::PutDisplayConditions(const com::Variant& v) { conditions_ = ObjectOf<mnuDisplayCondition>(v); }
void UIExtensionSubscription::PutMenuItems(const com::Variant& v) { items_ = ObjectOf<tandrel::mnuItems>(v); }

std::int32_t UIExtensionSubscription::XMLInsert(xmlBldr& b) {
  SubscriberId = RegisteredSubscriber();
  WriteCallback(b, false);
  b.OpenAggregateOnly("MenuExtensionSubscription");
  b.CreateElement("AddToMenu", EnumToDescription(AddToMenu, qoeMenuNames));
  const auto& items = MenuItems()->Items();
  if (items.size() <= 1) {
    if (items.empty()) com::Raise(9, kSource, "Subscript out of range");  // a menu needs an item
    items.front()->ToXML(b);
  } else {
    b.OpenAggregateOnly("Submenu");
    DisplayConditions()->ToXML(b);
    MenuItems()->ToXML(b);
    b.EndAggregate("Submenu");
  }
  b.EndAggregate("MenuExtensionSubscription");
  return 0;
}

const com::DispatchTable& UIExtensionSubscription::Table() const {
  using S = UIExtensionSubscription;
  static const auto table = com::DispatchTable::Build<S>("UIExtensionSubscription")
                                .Property("AppName", &S::GetAppName, &S::PutAppName)
                                .Property("CLSID", &S::GetCLSID, &S::PutCLSID)
                                .Property("ProgId", &S::GetProgId, &S::PutProgId)
                                .Property("AddToMenu", &S::GetAddToMenu, &S::PutAddToMenu)
                                .Get("DisplayConditions", &S::DisplayConditions)
                                .PutRef("DisplayConditions", &S::PutDisplayConditions)
                                .Get("MenuItems", &S::MenuItems)
                                .PutRef("MenuItems", &S::PutMenuItems)
                                .Property("CollectionKey", &S::CollectionKey, &S::PutKey)
                                .Get("SubscriberId", &S::RegisteredSubscriber)
                                .Get("ObjectState", &S::ObjectState)
                                .Method("Validate", &S::Validate)
                                .Done();
  return table;
}

// ---- the collection ----

com::ComPtr<UIExtensionSubscription> UIExtensionSubscriptions::Add(const std::string& AppName, std::int32_t Menu,
                                                                   const std::string& ProgId) {
  Errors()->Clear();
  auto s = com::MakeObject<UIExtensionSubscription>();
  s->AppName = AppName;
  s->ProgId = ProgId;
  s->AddToMenu = Menu;
  items_.push_back(s);
  return s;
}

std::int32_t UIExtensionSubscriptions::Delete(const com::Variant&) { return DeleteOfType("UIExtension"); }

std::int32_t UIExtensionSubscriptions::GetAll() {
  if (State().session.eventGUID.empty())
    com::Raise(kErrNoEventGuid, kSource, "QBConnection.RegisterEventGUID has not been called");
  items_ = Query("UIExtensionSubscriptionQueryRq", true);
  return Count();
}

std::int32_t UIExtensionSubscriptions::Commit(const com::ComPtr<UIExtensionSubscription>& Member) {
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClearSubscriptions();
  const auto pending = WriteSubscriptionRequests(items_, Member, b, *errors_, kSource);
  return FinishCommit(b, !pending.empty(), pending, *errors_, kSource,
                      {.subscription = true, .transportRaises = true, .recordedStatusRaises = true,
                       .bareFailures = true});
}

const com::DispatchTable& UIExtensionSubscriptions::Table() const {
  using U = UIExtensionSubscriptions;
  static const auto table = com::DispatchTable::Build<U>("UIExtensionSubscriptions")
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
