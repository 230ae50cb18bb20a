// The core's code-list objects as far as the data store uses them (App.Provider.Utils and its
// ListItemManage, ListItems and ListItem): a test hands a ProviderUtils to the provider
// handler and reads back what was listed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"

namespace hostdouble {

class ListItem : public com::Object {
 public:
  std::string display;
  std::map<std::string, com::Variant> info;
  std::string Display() const { return display; }
  void SetDisplay(const std::string& text) { display = text; }
  com::Variant Info(const std::string& key) const;
  void SetInfo(const std::string& key, const com::Variant& value) { info[key] = value; }
  const com::DispatchTable& Table() const override;
};

class ListItems : public com::Object {
 public:
  std::vector<com::ComPtr<ListItem>> items;
  std::vector<std::string> keys;  // "" for an item added without one
  void Add(const com::ComPtr<com::IDispatch>& item, const com::Variant& key, const com::Variant& createSortArray);
  std::int32_t Count() const { return static_cast<std::int32_t>(items.size()); }
  const com::DispatchTable& Table() const override;
};

class ListItemManage : public com::Object {
 public:
  com::ComPtr<ListItems> GetBlankListItems() { return com::MakeObject<ListItems>(); }
  com::ComPtr<ListItem> GetNewListItem() { return com::MakeObject<ListItem>(); }
  const com::DispatchTable& Table() const override;
};

// App.Provider.Utils.
class ProviderUtils : public com::Object {
 public:
  com::ComPtr<ListItemManage> listItemManage = com::MakeObject<ListItemManage>();
  com::ComPtr<ListItemManage> GetListItemManage() const { return listItemManage; }
  const com::DispatchTable& Table() const override;
};

}  // namespace hostdouble
