// The list of tables without a primary key (see table_list.h).
#include "table_list.h"

#include <string_view>

#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"

namespace benivo::datastore {

// Keeps the table names that start with a known prefix and builds one list item for each. The test
// runs on a lower-cased copy, so "Donor_List" passes, while "donors" fails for want of the
// underscore.
bool HasModulePrefix(const std::string& tableName) {
  static constexpr std::string_view kPrefixes[] = {"actions_", "donor_",    "events_",
                                                    "history_", "internal_", "volunteer_"};
  std::string name = com::ToLower(tableName);
  // With rfind started at 0 only the beginning can match, so "old_donor_x" fails.
  for (std::string_view prefix : kPrefixes)
    if (name.rfind(prefix, 0) == 0) return true;
  return false;
}

com::ComPtr<com::IDispatch> TableList(const std::vector<std::string>& tableNames) {
  auto manage = com::Get(com::Get(com::Get(RequireApplication(), "Provider"), "Utils"), "ListItemManage");
  auto list = com::Call(manage, "GetBlankListItems");
  for (const auto& name : tableNames) {
    // If no name passes, the list goes back just as GetBlankListItems made it.
    if (!HasModulePrefix(name)) continue;
    auto item = com::Call(manage, "GetNewListItem");
    com::Put(item, "Info", "Table", name);
    com::Call(list, "Add", item, name);
  }
  return list.ToDispatch();
}

}  // namespace benivo::datastore
