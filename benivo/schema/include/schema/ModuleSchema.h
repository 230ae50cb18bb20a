// What a new database takes from the modules' installers, after its own tables: the grants' and
// memberships' lists, tables and views, the letter categories with their registration and the
// indexes of the gifts' event, reservation, grant and membership keys — the same statements the step to schema 30
// runs on an upgraded database.
#pragma once

#include <string>
#include <vector>

#include "schema/Target.h"

namespace benivo::schema {

// The statements in order (a fingerprint of what a new database holds takes them too).
std::vector<std::string> ModuleSchemaStatements(const Target& target);
// Runs them; a drop of what is not there is no failure.
void InstallModuleSchema(const Target& target);

}  // namespace benivo::schema
