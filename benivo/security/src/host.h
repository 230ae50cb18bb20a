// The host calls the security classes make, in one place: the shell's reports, the document
// provider, the core's own security provider and the add-in engine's events. Statements go to
// the document provider of the process (the one behind App.Document), on its one connection.
#pragma once

#include <cstdint>
#include <string>

#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "com/variant.h"

namespace benivo {
class DocumentProvider;
class SecurityProvider;
}  // namespace benivo

namespace benivo::security {

inline constexpr const char* kSource = "Benivo.SecurityProvider";
inline constexpr const char* kAccessDenied = "Access denied";

com::Variant Shell();
// Shell.ErrorUnexpected (code 1717 unless given), then fails the call with the message also
// when the page handled the stop, so that nothing after a refusal runs.
[[noreturn]] void Unexpected(const std::string& message, std::int32_t code = 1717);
// Shell.ErrorUser with the host's default stop, then fails the call the same way.
[[noreturn]] void UserError(const std::string& message, std::int32_t code = 1717);
[[noreturn]] inline void AccessDenied() { Unexpected(kAccessDenied); }

// The document provider of the process; the missing-object error (91) before there is one.
DocumentProvider& Document();
// The core's security provider of the process; the missing-object error (91) before there is one.
SecurityProvider& Provider();
// The same, or null.
SecurityProvider* ProviderOrNull();

// App.Document.GetDataSet with the data store's default cursor and lock types.
com::ComPtr<ado::Recordset> DataSet(const std::string& sql);
// App.Document.Execute.
void Run(const std::string& sql);
// The column `name` of the record set's current row (Null for a null column).
com::Variant Column(const ado::Recordset& rs, std::string_view name);
// 1 for a SQL Server document, 0 for a Jet file.
std::int32_t DocumentType();

// Text and Boolean literals of the open document's dialect (the shared literal helper).
std::string TextLiteral(const std::string& text);
std::string BoolLiteral(bool value);

// The text without leading and trailing blanks.
std::string Trimmed(const std::string& text);
// A Variant's text; "" for Empty, Null and Missing.
std::string Text(const com::Variant& value);

// Fires a host event through the add-in engine (App.Modules.Loader.FireEvent) with no data.
// Without an engine loaded nobody listens, and nothing happens.
void FireEvent(const std::string& key);

// Runs `fn` inside one transaction of the document: committed when it returns, rolled back
// when it throws (the error goes on).
template <class F>
void InTransaction(F&& fn);

// BeginTransaction answers whether it began the transaction; inside a caller's transaction on
// SQL Server it did not, and the end is the caller's.
bool BeginTransaction();
void CommitTransaction();
void RollbackTransaction();

template <class F>
void InTransaction(F&& fn) {
  const bool began = BeginTransaction();
  try {
    fn();
  } catch (...) {
    try {
      if (began) RollbackTransaction();
    } catch (const com::ComError&) {
      // The rollback of a failed transaction may fail with it; the first error is the one to report.
    }
    throw;
  }
  if (began) CommitTransaction();
}

}  // namespace benivo::security
