// UI extension subscriptions: menu items of the subscriber's own in one of the package's menus,
// and the callback the package calls when one is picked. `mnuConditions`, `mnuDisplayCondition`,
// `mnuItem` and `mnuItems` describe the menu; `UIExtensionSubscription` is one subscription and
// `UIExtensionSubscriptions` the collection (by position, no master rule).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/DataEventSubscriptions.h"
#include "tandrel/SubscriptionCollection.h"

namespace tandrel {

inline constexpr std::int32_t kErrNoEventGuid = static_cast<std::int32_t>(0x80040B36u);

// A list of values by position (conditions, or any other plain value).
class mnuConditions : public com::Object {
 public:
  std::int32_t ObjectState() const { return qoObjectStateNew; }
  void Clear() { values_.clear(); }
  void Add(std::int32_t MenuCondition) { values_.push_back(MenuCondition); }
  std::int32_t Item(const com::Variant& vntIndexKey) const { return values_[Position(vntIndexKey)]; }
  std::int32_t Count() const { return static_cast<std::int32_t>(values_.size()); }
  void Remove(const com::Variant& vntIndexKey);
  const std::vector<std::int32_t>& Values() const { return values_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.mnuConditions"; }

 private:
  std::size_t Position(const com::Variant& key) const;
  std::vector<std::int32_t> values_;
};

class mnuDisplayCondition : public com::Object {
 public:
  com::ComPtr<mnuConditions> VisibleIfs();
  com::ComPtr<mnuConditions> VisibleIfNots();
  com::ComPtr<mnuConditions> EnabledIfs();
  com::ComPtr<mnuConditions> EnabledIfNots();
  // The "DisplayCondition" aggregate, written also when empty.
  void ToXML(xmlBldr& bldr);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.mnuDisplayCondition"; }

 private:
  com::ComPtr<mnuConditions>& List(int which);
  // Replaces condition list `which` by the caller's.
  template <int which>
  void PutList(const com::Variant& list);
  void ToXMLMember(com::Variant& bldr);
  com::ComPtr<mnuConditions> lists_[4];
};

class mnuItem : public com::Object {
 public:
  std::string Text, EventTag;
  com::ComPtr<mnuDisplayCondition> DisplayConditions();
  void SetDisplayConditions(const com::ComPtr<mnuDisplayCondition>& d) { conditions_ = d; }
  // The "MenuItem" aggregate: text, tag, conditions.
  void ToXML(xmlBldr& bldr);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.mnuItem"; }

 private:
  std::string GetText() const { return Text; }
  void PutText(const std::string& v) { Text = v; }
  std::string GetEventTag() const { return EventTag; }
  void PutEventTag(const std::string& v) { EventTag = v; }
  void PutDisplayConditions(const com::Variant& v);
  void ToXMLMember(com::Variant& bldr);
  com::ComPtr<mnuDisplayCondition> conditions_;
};

class mnuItems : public com::Object {
 public:
  std::int32_t ObjectState() const { return qoObjectStateNew; }
  void Clear() { items_.clear(); }
  com::ComPtr<mnuItem> Add();
  com::ComPtr<mnuItem> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  void Remove(const com::Variant& vntIndexKey);
  void ToXML(xmlBldr& bldr);
  const std::vector<com::ComPtr<mnuItem>>& Items() const { return items_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.mnuItems"; }

 private:
  std::size_t Position(const com::Variant& key) const;
  void ToXMLMember(com::Variant& bldr);
  std::vector<com::ComPtr<mnuItem>> items_;
};

class UIExtensionSubscription : public qcSubscription {
 public:
  std::int32_t AddToMenu = 0;

  com::ComPtr<mnuDisplayCondition> DisplayConditions();
  com::ComPtr<tandrel::mnuItems> MenuItems();
  // The registered event subscriber.
  std::string RegisteredSubscriber() const;

  // The subscriber, the callback (no delivery policy), then the menu: one item directly, two
  // or more in a submenu after the subscription's conditions.
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t ObjectType() const override { return 62; }
  // Reads nothing of the returned subscription; Clean afterwards.
  void FromDom(const xml::Node&) override { MarkClean(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "UIExtensionSubscription"; }

 protected:
  std::string ClassName() const override { return "UIExtensionSubscription"; }

 private:
  std::int32_t GetAddToMenu() const { return AddToMenu; }
  void PutAddToMenu(std::int32_t v) { AddToMenu = v; }
  void PutDisplayConditions(const com::Variant& v);
  void PutMenuItems(const com::Variant& v);
  com::ComPtr<mnuDisplayCondition> conditions_;
  com::ComPtr<tandrel::mnuItems> items_;
};

class UIExtensionSubscriptions : public PositionalSubscriptions<UIExtensionSubscription> {
 public:
  com::ComPtr<UIExtensionSubscription> Add(const std::string& AppName, std::int32_t Menu, const std::string& ProgId = {});
  // Deletes every UI extension subscription of the subscriber; the index names none of them.
  std::int32_t Delete(const com::Variant& Index = {});
  // Needs a registered event subscriber (0x80040B36 otherwise).
  std::int32_t GetAll();
  // A failed response is recorded, never raised at once; the error mode then raises the errors,
  // or else the status the builder last recorded, also when there was nothing to send.
  std::int32_t Commit(const com::ComPtr<UIExtensionSubscription>& Member = nullptr) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "UIExtensionSubscription"; }

 private:
  com::Variant AddMember(const std::string& appName, std::int32_t menu, std::optional<std::string> progId) {
    return com::Variant(Add(appName, menu, progId.value_or("")));
  }
};

}  // namespace tandrel
