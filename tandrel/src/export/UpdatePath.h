// The update and resynchronisation path, the history table and the deletion pass.
#pragma once

#include <string>

namespace xml {
class Node;
}

namespace tandrel::exportdb {

class Run;

// Records the export of `table` in `history` (nothing in the resynchronisation mode).
void WriteHistory(Run& run, const std::string& table);
// The update path of one response: each record replaces its row; then the deletion pass and
// the history entry. One transaction; a failure leaves the tables as they were.
void UpdatePath(Run& run, const xml::Node& response, const std::string& tableName);
// Removes the objects the package deleted since the table's last export from this company
// file; false when the pass failed (logged), so that no history entry follows.
bool DoDeleteQuery(Run& run, const std::string& table);

void BeginExportTxn(Run& run);
void EndExportTxn(Run& run, bool commit);
void OverwriteOrAppend(Run& run, const xml::Node& response, const std::string& table, std::string& kindTable);
// What a failed load says of itself: the error's text, then the kind's table, the element and
// the table ("…: itemservice Name in table items").
std::string LoadFailureText(const Run& run, const std::string& description, const std::string& kindTable,
                            const std::string& table);
// Raises the progress event for record `i` (0-based) of `n`; true when the handler cancelled.
bool RaiseProgress(std::int32_t i, std::int32_t n);

}  // namespace tandrel::exportdb
