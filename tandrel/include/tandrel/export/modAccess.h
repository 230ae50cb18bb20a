// The database export: a query response copied into the tables of the export database.
// Every collection's query given a target hands its first response here; so do
// `QBConnection.UpdateDatabase` and `DBInterface.SendOutputToDB`.
#pragma once

#include <cstdint>
#include <string>

#include "tandrel/PublicConstants.h"

namespace xml {
class Node;
}

namespace tandrel::exportdb {

// Database modes (`QBConnection.DatabaseMode`, the public set); 0 behaves like overwrite.
using tandrel::qoDBOverwrite;
using tandrel::qoDBappend;
using tandrel::qoDBUpdate;
using tandrel::qoDBReSynch;

inline constexpr std::int32_t kErrNoDatabaseConnection = static_cast<std::int32_t>(0x800403E9u);
inline constexpr std::int32_t kErrDatabaseFileMissing = static_cast<std::int32_t>(0x800403F3u);
inline constexpr std::int32_t kErrNestedExport = static_cast<std::int32_t>(0x800403EBu);

// Exports one `…QueryRs` element into `tableName` of the target: "ADOCON" (the caller's
// connection, `QBConnection.adoConnection` or `adoConnStr`) or the path of a database file.
// Failures raise; an overwrite that fails or is cancelled leaves the table as it was (a cancel
// raises nothing: the module's cancel flag answers it).
void GenMakeDBRecs(const xml::Node& response, const std::string& target, const std::string& tableName);
// The first response of a reply document (`QBXML` › `QBXMLMsgsRs` › first child).
void ExportFirstResponse(const xml::Node& reply, const std::string& target, const std::string& tableName);

// The text as the export stores it: U+0090, U+2018 and U+00B4 become apostrophes (also in
// the argument); then, in the copy returned only, "?" and every character Windows-1252 lacks
// become blanks. The result stays UTF-8.
std::string CleanExportText(std::string& text);
// The object type of an export table (-1 when it has none).
std::int32_t TableObjectType(const std::string& tableName);
// Adds the names of the company's custom fields to the owner kinds' lists (a name already
// listed is not added again; a full list takes no more).
void LoadCustomFieldNames();

}  // namespace tandrel::exportdb
