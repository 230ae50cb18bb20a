// What the subscription collections share: their subscriptions in order, errors, their own
// builder, the subscriber's delete, the package's list read back, and validation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/object.h"
#include "com/variant.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/qcErrors.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

template <class S>
class SubscriptionCollection : public com::Object {
 public:
  com::ComPtr<qcErrors> Errors() {
    if (!errors_) errors_ = com::MakeObject<qcErrors>();
    return errors_;
  }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const {
    std::vector<com::Variant> items(items_.begin(), items_.end());
    return com::MakeSnapshotEnum(std::move(items));
  }
  virtual std::int32_t Commit(const com::ComPtr<S>& Member) = 0;
  // Every subscription validates (a subscription has no rule of its own).
  bool Validate() {
    Errors()->Clear();
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (!items_[i]->Validate()) errors_->Add(qErrorValidateFailed, std::to_string(i + 1), kValidateFailedText);
    return errors_->Count() == 0;
  }

 protected:
  xmlBldr& Builder() {
    if (!builder_) builder_ = com::MakeObject<xmlBldr>();
    return *builder_;
  }
  // Deletes the registered subscriber's subscriptions of the type at the package.
  std::int32_t DeleteOfType(const char* subscriptionType) {
    xmlBldr& b = Builder();
    b.NewClearSubscriptions();
    b.OpenAggregateOnly("SubscriptionDelRq");
    b.CreateElement("SubscriberID", State().session.eventGUID);
    b.CreateElement("SubscriptionType", subscriptionType);
    b.EndAggregate("SubscriptionDelRq");
    b.NewSendSubscriptionRequest();
    return 0;
  }
  // The package's subscriptions of the query, each read into a new subscription; in the
  // subscription message set the query names the registered subscriber.
  std::vector<com::ComPtr<S>> Query(const std::string& queryName, bool subscriptionSet = false) {
    Errors()->Clear();
    xmlBldr& b = Builder();
    if (subscriptionSet) b.NewClearSubscriptions();
    else b.NewClear();
    b.OpenAggregateOnly(queryName);
    if (subscriptionSet) b.CreateElement("SubscriberID", State().session.eventGUID);
    b.EndAggregate(queryName);
    auto reply = subscriptionSet ? b.NewSendSubscriptionRequest() : b.NewSendRequest();
    auto root = reply->documentElement();
    auto messages = root ? ChildElement(*root) : nullptr;
    auto response = messages ? ChildElement(*messages) : nullptr;
    std::vector<com::ComPtr<S>> found;
    for (auto c = response ? response->firstChild() : nullptr; c; c = c->nextSibling()) {
      if (c->Type() != xml::NodeType::Element) continue;
      auto s = com::MakeObject<S>();
      s->FromDom(*c);
      found.push_back(s);
    }
    return found;
  }
  // The automation form of `Commit`: no member (or Nothing) commits all.
  std::int32_t CommitMember(const com::Variant& member) {
    if (member.IsMissing() || member.IsEmpty() || !member.ToDispatch()) return Commit(nullptr);
    auto* s = dynamic_cast<S*>(member.ToDispatch().get());
    if (!s) com::RaiseTypeMismatch(std::string(ErrorSource()));
    return Commit(s);
  }
  std::int32_t Commit2() { return Commit(nullptr); }

  std::vector<com::ComPtr<S>> items_;
  com::ComPtr<qcErrors> errors_;

 private:
  com::ComPtr<xmlBldr> builder_;
};

// A subscription collection held by position only (a text key finds nothing).
template <class S>
class PositionalSubscriptions : public SubscriptionCollection<S> {
 public:
  bool ItemExists(const com::Variant& vntIndexKey) const {
    return vntIndexKey.IsNumber() && Valid(vntIndexKey.ToInt32());
  }
  com::ComPtr<S> Item(const com::Variant& vntIndexKey) const { return this->items_[Position(vntIndexKey)]; }
  void Remove(const com::Variant& vntIndexKey) {
    this->items_.erase(this->items_.begin() + static_cast<std::ptrdiff_t>(Position(vntIndexKey)));
  }
  void Clear() { this->items_.clear(); }

 protected:
  com::Variant ItemMember(const com::Variant& key) const { return com::Variant(Item(key)); }

 private:
  bool Valid(std::int32_t position) const {
    return position >= 1 && static_cast<std::size_t>(position) <= this->items_.size();
  }
  std::size_t Position(const com::Variant& key) const {
    if (key.IsString()) com::Raise(5, "Tandrel50", "Invalid procedure call or argument");
    const std::int32_t position = key.ToInt32();
    if (!Valid(position)) com::Raise(9, "Tandrel50", "Subscript out of range");
    return static_cast<std::size_t>(position - 1);
  }
};

}  // namespace tandrel
