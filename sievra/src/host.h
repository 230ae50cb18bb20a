// How the smart list module's classes reach the host: the module-wide application reference
// of the core procedures, the open document, the reports every class makes (code 1717), the
// dialect of the open document and the module's own services object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/late.h"
#include "com/variant.h"
#include "procedures/document_transaction.h"

namespace sievra::host {

com::Variant App();
com::Variant Document();
// True for a SQL Server document (App.Provider.GetDocumentType is 1).
bool SqlServer();
// App.Shell.ErrorUnexpected(message, 1717): the report returns and the caller goes on.
void ReportUnexpected(const std::string& message);
// Raises error 1717 with the source and message.
[[noreturn]] void Fail(std::string_view source, const std::string& message);
// App.Modules.Sievra (this module's services object).
com::Variant Services();
// App.Modules.Benivo.Sievra.Types(contentType), or Empty when no such type is registered.
com::Variant ListType(const std::string& contentType);
// The same, raising the registry's error when no such type is registered.
com::Variant RegisteredListType(const std::string& contentType);
bool IsAllowed(const std::string& operation);
bool IsModuleLoaded(const std::string& name);
// A new XML document of the host (XPath selection).
com::Variant NewXmlDocument();
// A record set's field value by name.
com::Variant Field(const com::Variant& recordset, std::string_view name);
bool Eof(const com::Variant& recordset);
// Runs a statement that returns no rows we read, through App.Document.Execute.
void Execute(const std::string& sql);
// GetDataSet with a keyset cursor and optimistic locking.
com::Variant OpenKeyset(const std::string& sql);
// The trace line the host keeps.
void Trace(const std::string& text);
// The day a file database's statements answer Date() with: they run in this program, whose
// Jet provider takes it from this computer's local clock (com::Now). A server's day is the
// server's own and is only known by asking it.
double FileToday();
// A day FileToday answers instead, for tests that move the file's day (nullopt: the clock's).
void SetFileTodayForTesting(std::optional<double> day);

// The document's transaction around `work`: committed when it returns, rolled back when it
// raises; inside a caller's transaction on SQL Server the caller's to end.
template <class F>
void InTransaction(F&& work) {
  benivo::InDocumentTransaction(Document(), std::forward<F>(work));
}

}  // namespace sievra::host
