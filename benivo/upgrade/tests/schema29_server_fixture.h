// A schema-29 server database made from the file chain: the schema-22 fixture with a few
// records is taken through every step to 29 on a Jet file, then each of its tables (but the
// core's INTERNAL_ ones) is made again on the server from the file's catalogue, column by column,
// and filled with the file's rows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ado/catalog.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "procedures/win_functions.h"
#include "upgrade/modUpgrade.h"

namespace benivo::testupgrade {

struct CopiedTable {
  std::string name;
  std::vector<std::pair<std::string, std::int32_t>> columns;  // name, ADO type
  std::vector<std::int32_t> sizes;
  std::vector<std::vector<com::Variant>> rows;
};

// The server type of a file column by its ADO type and size.
inline std::string ServerType(std::int32_t type, std::int32_t size) {
  switch (type) {
    case 2: case 17: return "smallint";
    case 3: return "int";
    case 4: case 5: return "float";
    case 6: return "money";
    case 7: case 135: return "datetime";
    case 11: return "bit";
    case 202: return "nvarchar(" + std::to_string(size > 0 && size <= 4000 ? size : 255) + ")";
    default: return "ntext";
  }
}

// The literal of a file value for the server's statements (the server document open).
inline std::string ServerLiteral(const com::Variant& v, std::int32_t type) {
  if (v.IsNull() || v.IsEmpty()) return "NULL";
  switch (type) {
    case 7: case 135: return modCommon::VToSQL(v, icDATE);
    case 11: return modCommon::VToSQL(v, icBOOLEAN);
    case 2: case 3: case 4: case 5: case 6: case 17: return modCommon::VToSQL(v, icNUMBER);
    default: return modCommon::VToSQL(v, icSTRING);
  }
}

// Every table of the open file's catalogue but the INTERNAL_ ones, with its rows.
inline std::vector<CopiedTable> ReadFileTables() {
  auto catalog = com::MakeObject<ado::Catalog>();
  catalog->SetActiveConnection(com::Call(modDocHelper::GetConnectionManager(), "GetConnection"));
  auto tables = catalog->Tables();
  std::vector<CopiedTable> out;
  for (std::int32_t i = 0; i < tables->Count(); ++i) {
    com::Variant table = tables->Item(com::Variant(i));
    const std::string name = com::Get(table, "Name").ToDisplayString();
    if (com::Get(table, "Type").ToDisplayString() != "TABLE" || name.rfind("INTERNAL_", 0) == 0 || name.rfind("MSys", 0) == 0)
      continue;
    CopiedTable copy{name, {}, {}, {}};
    com::Variant columns = com::Get(table, "Columns");
    const std::int32_t n = com::Get(columns, "Count").ToInt32();
    for (std::int32_t c = 0; c < n; ++c) {
      com::Variant column = com::Call(columns, "Item", c);
      copy.columns.emplace_back(com::Get(column, "Name").ToDisplayString(), com::Get(column, "Type").ToInt32());
      copy.sizes.push_back(com::Get(column, "DefinedSize").ToInt32());
    }
    com::Variant rs = com::Call(modProvider::GetDocumentProvider(), "Execute", "SELECT * FROM [" + name + "]");
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
      std::vector<com::Variant> row;
      for (const auto& [column, type] : copy.columns)
        row.push_back(com::Get(com::Call(rs, "Fields", column), "Value"));
      copy.rows.push_back(std::move(row));
    }
    out.push_back(std::move(copy));
  }
  return out;
}

// The table made anew on the open server document (an `id` column of whole numbers first is its
// identity key) and filled with the file's rows.
inline void WriteServerTable(const CopiedTable& t) {
  auto exec = [](const std::string& sql) { return com::Call(modProvider::GetDocumentProvider(), "Execute", sql); };
  try {
    exec("DROP TABLE [" + t.name + "]");
  } catch (const com::ComError&) {
    // not there on the new database
  }
  std::string columns;
  bool identity = false;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    const auto& [name, type] = t.columns[i];
    const bool key = i == 0 && type == 3 && com::ToLower(name) == "id";
    identity = identity || key;
    columns += (i ? ", [" : "[") + name + "] " +
               (key ? std::string("[int] IDENTITY(1,1) NOT NULL PRIMARY KEY") : ServerType(type, t.sizes[i]) + " NULL");
  }
  exec("CREATE TABLE [dbo].[" + t.name + "](" + columns + ")");
  if (identity && !t.rows.empty()) exec("SET IDENTITY_INSERT [" + t.name + "] ON");
  for (const auto& row : t.rows) {
    std::string names, values;
    for (std::size_t i = 0; i < row.size(); ++i) {
      names += (i ? ", [" : "[") + t.columns[i].first + "]";
      values += (i ? ", " : "") + ServerLiteral(row[i], t.columns[i].second);
    }
    exec("INSERT INTO [" + t.name + "] (" + names + ") VALUES (" + values + ")");
  }
  if (identity && !t.rows.empty()) exec("SET IDENTITY_INSERT [" + t.name + "] OFF");
}

}  // namespace benivo::testupgrade
