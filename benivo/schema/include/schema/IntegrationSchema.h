// The tables of the online fundraising service's records the program keeps (its events and
// teams as code lists, the events' participants, the teams' members, the service's contacts), as
// the step to schema 31 makes them and a new database makes them too: each with its columns,
// key, server defaults and indexes, and for the events and teams their list registration in the
// target's catalogue shape.
#pragma once

#include <string>
#include <vector>

#include "schema/Target.h"

namespace benivo::schema {

struct IntegrationTable {
  std::string table;
  std::vector<std::string> statements;  // after its tolerated DROP TABLE
};

// The five tables in the order they are made.
std::vector<IntegrationTable> IntegrationTables(const Target& target);

// For a new database: each table's DROP TABLE (only "not found" tolerated) and its statements.
std::vector<std::string> IntegrationSchemaStatements(const Target& target);
void InstallIntegrationSchema(const Target& target);

}  // namespace benivo::schema
