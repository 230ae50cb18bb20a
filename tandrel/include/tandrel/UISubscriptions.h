// UI event subscriptions: the package calls a subscriber's callback object when a company file
// opens or closes. `UISubscription` is one, `UISubscriptions` the collection (held by position
// only, with no master rule) that adds, lists and deletes them.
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

class UISubscription : public qcSubscription {
 public:
  bool CompanyFileOpenEvent = false, CompanyFileCloseEvent = false;

  // The callback, then the company-file operations ("Close" before "Open"), the aggregate
  // written also when empty.
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t ObjectType() const override { return 63; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "UIEventSubscription"; }

 protected:
  std::string ClassName() const override { return "UIEventSubscription"; }

 private:
  bool GetOpen() const { return CompanyFileOpenEvent; }
  void PutOpen(bool v) { CompanyFileOpenEvent = v; }
  bool GetClose() const { return CompanyFileCloseEvent; }
  void PutClose(bool v) { CompanyFileCloseEvent = v; }
};

class UISubscriptions : public PositionalSubscriptions<UISubscription> {
 public:
  // A New subscription for the registered event subscriber.
  com::ComPtr<UISubscription> Add(const std::string& AppName, const std::string& ProgId = {});
  std::int32_t Delete() { return DeleteOfType("UI"); }
  std::int32_t GetAll();
  // The first failed response other than a name in use is raised, once every response was read
  // (a subscription the package took after it is Clean, not sent again).
  std::int32_t Commit(const com::ComPtr<UISubscription>& Member = nullptr) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "UISubscription"; }

 private:
  com::Variant AddMember(const std::string& appName, std::optional<std::string> progId) {
    return com::Variant(Add(appName, progId.value_or("")));
  }
};

}  // namespace tandrel
