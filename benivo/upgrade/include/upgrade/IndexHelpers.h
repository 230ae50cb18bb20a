// The index helpers every schema step uses: an index dropped if it is there, or dropped and made
// again whatever its state before. The names are fixed texts of the calling step; only bracketed
// identifiers and the DROP INDEX … ON / CREATE [UNIQUE] INDEX … ON forms are sent, which both
// providers take.
#pragma once

#include <string>

namespace benivo::modUpgrade {

// Drops the index when it is there. It never fails: a missing index or table, or any other
// failure of the statement, is ignored.
void DropIndex(const std::string& indexName, const std::string& tableName);
// Drops the index as DropIndex does, then creates it over one column; a failure of the create
// (a missing column, duplicate values under a unique index) goes to the caller.
void RecreateIndex(const std::string& indexName, const std::string& tableName, const std::string& columnName,
                   bool unique);

}  // namespace benivo::modUpgrade
