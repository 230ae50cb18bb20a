// How the contact, relationship and group classes reach the host: the open document (reads,
// statements, the new key, transactions), the dialect, the shell's reports and boxes, the
// rights check, the donors module's services object and the core's code lists. Everything goes
// late-bound through the application object the module stored, so tests drive it with doubles.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "com/error.h"
#include "com/variant.h"
#include "procedures/document_transaction.h"

namespace ado {
class RowReader;
}

namespace donors::contact {

com::Variant App();
com::Variant Document();
bool IsSqlServer();  // App.Provider.GetDocumentType() == 1

// Runs one statement.
void Execute(const std::string& sql);
// Opens a record set (the provider's default cursor); Nothing stays Nothing.
com::Variant Open(const std::string& sql);
// A keyset, optimistic record set (its RecordCount is known).
com::Variant OpenKeyset(const std::string& sql);
// Calls `row(rows)` for every row of the statement, then closes the set.
void ForEachRow(const std::string& sql, const std::function<void(ado::RowReader&)>& row);
// The first column of the first row, or Empty when there is none.
com::Variant Scalar(const std::string& sql);
// "SELECT @@IDENTITY" on the document's connection: the key of the last insert, 0 when none.
std::int32_t NewIdentity();

// The literal helper (modCommon.VToSQL) by kind.
std::string Num(const com::Variant& v);
std::string Text(const com::Variant& v);
std::string Bool(const com::Variant& v);
std::string Key(const com::Variant& v);
std::string Id(std::int32_t id);

// App.Shell: the unexpected-error report with code 1717, the user error (Stop False), a box.
void ReportUnexpected(const std::string& message, std::int32_t code = 1717);
void ReportUser(const std::string& message, std::int32_t code);
void MsgBox(const std::string& message, const std::string& title);
// The box under the shell's own title ("Notice").
void MsgBox(const std::string& message);
void DoEvents();
// "Error Source::<member>::<description>", the form every member's report takes.
std::string SourceMessage(std::string_view member, const com::ComError& error);
// Raises the error of a member that must not fail silently: number 1717, the member's source and
// the report's text, so the caller (a donor save, a page) sees what went wrong.
[[noreturn]] void RaiseFrom(std::string_view member, const com::ComError& error);

// App.Security.IsAllowed(key).
bool IsAllowed(const std::string& key);
// Shows the refusal "Based on your current security settings, you are not authorized to <what>.
// Contact your database administrator" titled "Not Authorized To <title>" unless `key` is
// allowed; answers whether it is.
bool CheckRight(const std::string& key, const std::string& what, const std::string& title);

// App.Modules.donor, the donors module's services object; and one of its managers.
com::Variant Services();
com::Variant ServicesMember(std::string_view name);

// The document transaction of one write: it ends only what it began (see
// procedures/document_transaction.h); leaving the scope without Commit rolls that back.
class Transaction : public benivo::DocumentTransaction {
 public:
  Transaction();
};

// Runs `work` in one transaction: committed when it returns, rolled back and raised again when it
// fails.
void InTransaction(const std::function<void()>& work);

}  // namespace donors::contact
