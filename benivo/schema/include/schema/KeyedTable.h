// A table keyed by `id` as the module installers make it: dropped (a missing one is no failure),
// made anew with its columns and their defaults, then one index `idx_<column>` per indexed
// column. On the server in dbo with the key clustered and unnamed default constraints; on a file
// one CREATE TABLE carrying every default.
#pragma once

#include <string>
#include <vector>

#include "schema/Target.h"

namespace benivo::schema {

// A column: its name, its server and file definitions and the server's default (empty for none).
struct KeyedColumn {
  const char* name;
  const char* server;
  const char* jet;
  const char* serverDefault;
};

// "CREATE [NONCLUSTERED] INDEX idx_<column>" on one column of `table`, in the target's dialect.
std::string ColumnIndexStatement(const Target& target, const std::string& table, const std::string& column);

// `jetKey` spells the key column on a file; the server's is always `id`.
std::vector<std::string> KeyedTableStatements(const Target& target, const std::string& table,
                                              const std::vector<KeyedColumn>& columns,
                                              const std::vector<const char*>& indexes, const char* jetKey = "Id");

// Inserts that give their rows' keys: as they are on a file; on the server between the
// SET IDENTITY_INSERT pair that lets a key be given.
std::vector<std::string> KeyedInsertStatements(const Target& target, const std::string& table,
                                               std::vector<std::string> inserts);

// Runs statements in order; a DROP is tolerated as the target says, every other statement must run.
void RunStatements(const Target& target, const std::vector<std::string>& statements);

}  // namespace benivo::schema
