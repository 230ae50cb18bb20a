// The services' one way to the host and the open document: the application object, statements
// and record sets on the document's connection, transactions that undo themselves unless
// committed, the shell's reports and trace, the rights check and the module registry. Every
// statement runs on the open document, inside the caller's transaction when it opened one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ado/recordset.h"
#include "com/object.h"
#include "com/variant.h"
#include "procedures/document_transaction.h"

namespace benivo::services {

com::ComPtr<com::IDispatch> App();
// The open document: the core's document provider, else App.Document.
com::Variant Document();

// The record set of `sql` (cursor and lock types left to the document when negative).
com::ComPtr<ado::Recordset> OpenRows(const std::string& sql, std::int32_t cursorType = -1,
                                     std::int32_t lockType = -1);
void Execute(const std::string& sql);
// The column of `rs` named `name`, or an error naming it.
std::size_t ColumnIndex(const ado::Recordset& rs, std::string_view name);

// The document transaction of one write: it ends only what it began (see
// procedures/document_transaction.h); leaving the scope without Commit rolls that back.
class Transaction : public benivo::DocumentTransaction {
 public:
  Transaction();
  // Rolls back now (before a report that may stop the caller).
  void Rollback() noexcept;
};

void ErrorUnexpected(const std::string& message, std::int32_t code = 1717);
void ErrorUser(const std::string& message, std::int32_t code, bool stop);
// A trace line under the filter "BENIVO".
void Trace(const std::string& message);
bool IsAllowed(const std::string& key);
bool IsModuleLoaded(const std::string& name);
std::int32_t CurrentUserId();

// Moves the row `id` of `table` `offset` places among the rows that `where` keeps (a condition
// of the caller's own, or empty), by [Order] then [Id], numbering them 1, 2, … in one
// transaction; only rows whose number changes are written. False when `id` is not among them.
bool MoveInOrder(const std::string& table, const std::string& where, std::int32_t id, std::int32_t offset);

// `text` without leading and trailing blanks and tabs.
std::string Trimmed(std::string_view text);
// Whether `name` is a plain table name (letters, digits and "_", starting with a letter).
bool IsPlainName(std::string_view name);

}  // namespace benivo::services
