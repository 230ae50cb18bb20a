// The code-list doubles (see ListItems.h).
#include "host/ListItems.h"

#include "com/error.h"

namespace hostdouble {

// Lets a caller build a code list by name: ProviderUtils leads to the manager, which makes blank
// lists and new items, and a filled item then goes to Add. The list keeps items and keys in two
// vectors that match by index. Reading an Info key that was never set gives an empty Variant and
// does not add the key.
com::Variant ListItem::Info(const std::string& key) const {
  auto it = info.find(key);
  return it == info.end() ? com::Variant() : it->second;
}

const com::DispatchTable& ListItem::Table() const {
  static const auto table = com::DispatchTable::Build<ListItem>("ListItem")
                                .Property("Display", &ListItem::Display, &ListItem::SetDisplay)
                                .Property("Info", &ListItem::Info, &ListItem::SetInfo)
                                .Done();
  return table;
}

void ListItems::Add(const com::ComPtr<com::IDispatch>& item, const com::Variant& key, const com::Variant&) {
  // Only this double's own ListItem is accepted. Any other object, or a null one, makes the cast
  // null and raises error 13 before either vector changes.
  auto* typed = dynamic_cast<ListItem*>(item.get());
  if (!typed) com::Raise(13, "ListItems", "Type mismatch");
  items.emplace_back(typed);
  // An item without a key still gets an entry, so that keys[i] belongs to items[i]. Duplicate keys
  // are kept, not refused.
  keys.push_back(key.IsMissing() || key.IsEmpty() ? std::string() : key.ToDisplayString());
}

const com::DispatchTable& ListItems::Table() const {
  static const auto table = com::DispatchTable::Build<ListItems>("ListItems")
                                .Method("Add", &ListItems::Add)
                                .Get("Count", &ListItems::Count)
                                .Done();
  return table;
}

const com::DispatchTable& ListItemManage::Table() const {
  static const auto table = com::DispatchTable::Build<ListItemManage>("ListItemManage")
                                .Method("GetBlankListItems", &ListItemManage::GetBlankListItems)
                                .Method("GetNewListItem", &ListItemManage::GetNewListItem)
                                .Done();
  return table;
}

const com::DispatchTable& ProviderUtils::Table() const {
  static const auto table = com::DispatchTable::Build<ProviderUtils>("ProviderUtils")
                                .Get("ListItemManage", &ProviderUtils::GetListItemManage)
                                .Done();
  return table;
}

}  // namespace hostdouble
