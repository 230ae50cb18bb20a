// The schema changes the later steps share: a column dropped with what hangs on it, a table's
// indexes and keys dropped or rebuilt, a server procedure installed from the schema file, the
// one-off repairs of honorarium values and the last-backup setting, and the plain indexes of
// the donor and gift tables rebuilt. Each chooses its dialect from the open document's type;
// those marked "server" are called only on a database server.
//
// Names of tables, columns, indexes and constraints are fixed texts of the calling step or names
// the catalogue answered; they go into statements as bracketed identifiers (a "]" doubled).
// Values read from the database enter statements only through the literal helper.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/variant.h"
#include "upgrade/LookupLists.h"
#include "upgrade/NewDatabaseIndexes.h"  // the index list of a new database, which the steps share

namespace benivo::modUpgrade {

// "[name]" with a closing bracket inside doubled.
std::string Bracket(const std::string& name);

// Drops the column's default constraints (server), every index other than the key holding it,
// then the column; a column that is not there is no failure.
void DropColumn(const std::string& table, const std::string& column);
// The column made anew: dropped as DropColumn does, added with `definition` (its type, null
// clause and default as the dialect spells them), then set on every row to `value` (an SQL
// expression; the empty text leaves the new column's values as the engine gives them).
void AddColumnAfresh(const std::string& table, const std::string& column, const std::string& definition,
                     const std::string& value);
// Server: drops the column's default constraint, when it has one.
void DropDefaultConstraint(const std::string& table, const std::string& column);
// Drops every index of the table but its primary key; with a column, only those holding it.
// A table the file database does not have fails.
void DropTableIndexes(const std::string& table, const std::string& column);
// Drops the table's primary key; a table without one is left as it is.
void DropPrimaryKey(const std::string& table);
// Server: every user table's primary key (but those of tables named "temp…") dropped and added
// again, clustered, under its name over its columns in key order.
void RebuildAllPrimaryKeys();
void RebuildPrimaryKey(const std::string& table);
void DropConstraint(const std::string& table, const std::string& constraint);
// Server: (re)creates one procedure from the installed schema file. With a marker it runs once
// per database (the setting "<id>-<marker>" holds when it ran); without one, on every call.
void InstallSqlProcedure(const std::string& procedureId, const std::string& marker);

// The text after `prefix` (given in lower case) when the trimmed text begins with it, in the
// text's own case and trimmed; otherwise "".
std::string GetTextAfterPrefix(const std::string& prefix, const std::string& text);

// A column whose values are to be unique: its table, the row key, the flag whose rows are kept
// first, and how many characters of a value a renamed row keeps.
struct DuplicateNames {
  const char* table;
  const char* column;
  const char* key;
  const char* flag;
  std::size_t keep;
  // The column as the renaming UPDATE spells it, when it spells it otherwise than the reads.
  const char* renamedColumn = nullptr;
};
// The values held by more than one row (the database's comparison decides; Null is none).
std::vector<com::Variant> GetDuplicateValues(const DuplicateNames& names);
// Of each value held more than once, the first row by the stored flag (True is -1 on a file, 1 on
// a server), then key, keeps it; the
// others become "<first `keep` characters> DUPLICATE-<n>", n counting from 1 past every name a
// row already holds.
void RenameDuplicates(const DuplicateNames& names);

// Makes the honorarium values unique ("<first 75 characters> DUPLICATE-<n>" for every row after
// the kept one) and creates the unique index idx_value over them.
void AddHonorariumValueIndex();
// True, with the open record set of the values held by more than one honorarium row (the
// database's comparison decides; its one field is `value`) in `records`, when there are any;
// the caller reads and closes it. False when no record set came back or it holds no row.
bool GetDuplicateHonorariumValues(com::Variant& records);
void FixDuplicateHonorariums(const com::Variant& value);
// Renames honorarium row `id` to "<first 75 characters of value> DUPLICATE-<counter>".
void MarkHonorariumDuplicate(std::int32_t id, const com::Variant& value, std::int32_t& counter);

// Stores the "last-backup" setting once as its day number ("" when it is no date).
void FixLastBackupSetting();

// Rebuilds the plain one-column indexes of the donor, gift, payment and transaction tables;
// on a file database an index already there over the same column, not unique, is kept.
void RebuildForeignKeyIndexes();

// One item of a code list a step installs (value, default flag, order; visible).
using ListItem = LookupItem;
// The INSERT of a list's registration in donor_lists: a system list, not read-only, not special,
// no default value, empty value 1, and its first update query when one is given.
std::string ListRegistrationInsert(const char* display, const char* key, const char* description, const char* table,
                             const char* updateQuery);
// A code list of the value shape (id, value, description, order, default, visible, and the
// unique idx_value) made anew with its items; then its old registration (by table name or
// `oldKey`) is deleted and `registration`, an INSERT into donor_lists, runs.
void InstallCodeList(const std::string& table, const std::vector<ListItem>& items, const std::string& oldKey,
                     const std::string& registration);

}  // namespace benivo::modUpgrade
