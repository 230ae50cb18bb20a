// The indexes a new database of the open document's engine is made with (the server's schema
// file, the Jet template's description), given to a database that lacks any of them: by the
// upgrade's last step, and by the sign-in to a database that reached its schema before an index
// joined the list. What the database holds is read from its catalogue in one statement.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace benivo::modUpgrade {

// An index statement of the schema file a new server database is made from: its table, its
// name and columns (without brackets), the condition of the rows it holds (empty for all) and
// the statement as the file holds it.
struct SchemaFileIndex {
  std::string table, name, statement;
  std::vector<std::string> columns;
  bool unique = false;
  std::string condition;
};
// The table and name of "CREATE [UNIQUE] INDEX name ON table (columns) [WHERE condition]", or
// none for another text.
std::optional<SchemaFileIndex> ParseSchemaFileIndex(const std::string& statement);
// Every index statement of the installed schema file, in its order.
std::vector<SchemaFileIndex> SchemaFileIndexes();

// Whether AddNewDatabaseIndexes would make an index: one catalogue read, and a read of the
// columns of a table only where it lacks one. Nothing is written or traced.
bool NewDatabaseIndexesLacking();

// Makes each index a new database of the open document's engine has that a table of the open
// database lacks: by name on a server (whose catalogue reads give no columns; a name is also
// found as the server stores it, cut and hashed when long), by name or by columns in order and
// uniqueness on a file (an index of some rows only by name). Tables the database does not have,
// and indexes over a column it lacks, are passed over. Each is dropped first (a missing one is
// no failure), so a second run leaves the same indexes; a unique one that the rows refuse is
// left out (traced), any other failure goes to the caller. The statistics of the tables it made
// an index on are then made anew on the document's connection, so the next plans of that
// connection weigh them. Returns "table.index" of
// those made.
std::vector<std::string> AddNewDatabaseIndexes();

// The sign-in's mend of a database at the current schema that NewDatabaseIndexesLacking found
// lacking: the indexes AddNewDatabaseIndexes makes, in the caller's transaction. Answers
// whether it made any.
bool MendNewDatabaseIndexes();

}  // namespace benivo::modUpgrade
