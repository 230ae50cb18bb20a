// How the donations classes reach the host: the application object the module keeps, the open
// document (queries, statements, transactions), the shell's reports and message boxes, the
// rights check, the signed-in user and the document type. Everything runs on the UI thread.
#pragma once

#include "procedures/document_transaction.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "com/error.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations::host {

com::ComPtr<com::IDispatch> App();
com::Variant Document();
// App.Modules.<name>.
com::Variant Module(std::string_view name);

// The shell's reports and message boxes below wait while an OwnTransaction is open: shown over
// a held transaction, a box would keep every other user of a Jet file waiting on the user. They
// are kept in order and shown, unchanged, once the outermost OwnTransaction has ended.
// App.Shell.ErrorUnexpected(message, 1717), or with the code given (Missing for none).
void ErrorUnexpected(const std::string& message);
void ErrorUnexpected(const std::string& message, const com::Variant& code);
// "<source>:<member>:<description>" with 1717 (the managers' report of a caught error).
void ReportCaught(std::string_view source, std::string_view member, const com::ComError& error,
                  std::string_view separator = ":");
// App.Shell.ErrorUser(message, code, stop).
void ErrorUser(const std::string& message, std::int32_t code, bool stop = false);
void MsgBox(const std::string& message, const std::string& title = {});
bool IsAllowed(std::string_view operation);
// The "Not Authorized To <what>" box; answers whether the right is held.
bool CheckRight(std::string_view operation, std::string_view titleWhat, std::string_view textWhat);
std::int32_t CurrentUserId();
bool IsSqlServer();

// The document's queries and statements; values reach them only through VToSQL.
com::Variant Query(const std::string& sql);
void Execute(const std::string& sql);
// SELECT @@IDENTITY on the document: the key the last insert made, or Empty.
com::Variant LastIdentity();
std::string Sql(const com::Variant& value, std::int32_t kind);
std::string Num(std::int64_t value);

// The document transaction of one member: it ends only what it began, so a member called
// inside a caller's transaction leaves the end to the caller. While it is open the shell's
// reports and boxes above are held; when the outermost one ends (committed, rolled back, or
// left), what they held is shown. A report that stops the call (the shell raises) ends the
// showing there and reaches the caller of Commit or Rollback; on leaving the scope it is
// dropped, as the error already leaving is the one that counts.
class OwnTransaction : public benivo::DocumentTransaction {
 public:
  OwnTransaction();
  ~OwnTransaction();
  bool Owned() const { return Began(); }
  void Commit();
  void Rollback();

 private:
  void EndHold();
  bool holding_ = true;
};

// A value of a column that may be Null: true when `v` holds something to assign.
inline bool Present(const com::Variant& v) { return !v.IsNull() && !v.IsEmpty(); }

}  // namespace donations::host
