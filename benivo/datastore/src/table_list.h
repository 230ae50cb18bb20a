// The list of tables without a primary key, as both back ends answer it: a ListItems list from
// the core's list manager (App.Provider.Utils.ListItemManage), one item per table of a module,
// keyed by the table's name with the name in its "Table" entry.
#pragma once

#include <string>
#include <vector>

#include "com/object.h"

namespace benivo::datastore {

// Whether the table belongs to a module whose tables must have keys ("actions_", "donor_",
// "events_", "history_", "internal_", "volunteer_"; any case).
bool HasModulePrefix(const std::string& tableName);
// The ListItems list of `tableNames` that pass HasModulePrefix, in the given order.
com::ComPtr<com::IDispatch> TableList(const std::vector<std::string>& tableNames);

}  // namespace benivo::datastore
