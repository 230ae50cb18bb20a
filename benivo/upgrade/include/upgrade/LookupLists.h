// The lookup-list installer the steps share with new databases (schema/LookupLists.h), issued on
// the open document in its dialect and in an upgraded database's catalogue shape.
#pragma once

#include <string>
#include <vector>

#include "schema/LookupLists.h"

namespace benivo::modUpgrade {

using schema::ColumnPlace;
using schema::ListColumn;
using schema::ListRegistration;
using schema::ListShape;
using schema::LookupItem;
using schema::LookupList;

std::vector<std::string> InstallLookupListStatements(const LookupList& list);
std::vector<std::string> RegisterLookupListStatements(const ListRegistration& registration);

void InstallLookupList(const LookupList& list);
void RegisterLookupList(const ListRegistration& registration);

}  // namespace benivo::modUpgrade
