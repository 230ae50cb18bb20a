// The contact classes' calls into the host (see ContactHost.h).
#include "ContactHost.h"

#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/common.h"

namespace donors::contact {

using com::Variant;

Variant App() { return Variant(benivo::RequireApplication()); }
Variant Document() { return com::Get(App(), "Document"); }
// A true answer makes the ranking queries use CASE expressions; false makes them use Access's IIf.
bool IsSqlServer() { return com::Call(com::Get(App(), "Provider"), "GetDocumentType").ToInt32() == 1; }

void Execute(const std::string& sql) { com::Call(Document(), "Execute", sql); }

Variant Open(const std::string& sql) { return com::Call(Document(), "GetDataSet", sql); }
Variant OpenKeyset(const std::string& sql) {
  // In ADO, 1 is the keyset cursor and 3 the optimistic lock. The seasonal run needs a real
  // RecordCount: a forward-only cursor gives -1, which that run would take for no donors.
  return com::Call(Document(), "GetDataSet", sql, std::int32_t{1}, std::int32_t{3});
}

void ForEachRow(const std::string& sql, const std::function<void(ado::RowReader&)>& row) {
  ado::RowReader rows(Open(sql));
  // The loop does the moving, so a callback that called MoveNext itself would make it skip a row.
  for (; !rows.AtEnd(); rows.MoveNext()) row(rows);
  rows.Close();
}

Variant Scalar(const std::string& sql) {
  ado::RowReader rows(Open(sql));
  // Stays Empty when there is no row, which keeps that case apart from a first column that holds
  // Null.
  Variant v;
  if (!rows.AtEnd()) v = rows.Value(std::int32_t{0});
  rows.Close();
  return v;
}

std::int32_t NewIdentity() {
  // The value belongs to the connection, not to a table: call this straight after the insert,
  // because a further insert, even one made by a trigger, replaces it.
  Variant v = Scalar("SELECT @@IDENTITY");
  return (v.IsEmpty() || v.IsNull()) ? 0 : v.ToInt32();
}

std::string Num(const Variant& v) { return benivo::modCommon::VToSQL(v, benivo::icNUMBER); }
std::string Text(const Variant& v) { return benivo::modCommon::VToSQL(v, benivo::icSTRING); }
std::string Bool(const Variant& v) { return benivo::modCommon::VToSQL(v, benivo::icBOOLEAN); }
std::string Key(const Variant& v) { return benivo::modCommon::VToSQL(v, benivo::icFOREIGN_KEY); }
// Takes an integer, so the text holds nothing but digits and perhaps a minus sign and can go into
// a statement unquoted.
std::string Id(std::int32_t id) { return std::to_string(id); }

void ReportUnexpected(const std::string& message, std::int32_t code) {
  com::Call(com::Get(App(), "Shell"), "ErrorUnexpected", message, code);
}
void ReportUser(const std::string& message, std::int32_t code) {
  com::Call(com::Get(App(), "Shell"), "ErrorUser", message, code, false);
}
void MsgBox(const std::string& message, const std::string& title) {
  com::Call(com::Get(App(), "Shell"), "MsgBox", message, title);
}
void MsgBox(const std::string& message) { com::Call(com::Get(App(), "Shell"), "MsgBox", message); }
void DoEvents() { com::Call(com::Get(App(), "Shell"), "DoEvents"); }

std::string SourceMessage(std::string_view member, const com::ComError& error) {
  return "Error Source::" + std::string(member) + "::" + error.description();
}

void RaiseFrom(std::string_view member, const com::ComError& error) {
  com::Raise(1717, "ContactManage." + std::string(member), SourceMessage(member, error));
}

bool IsAllowed(const std::string& key) { return com::Call(com::Get(App(), "Security"), "IsAllowed", key).ToBool(); }

bool CheckRight(const std::string& key, const std::string& what, const std::string& title) {
  // An allowed key returns before any box is shown, so callers can use this as a plain guard and
  // simply leave on false.
  if (IsAllowed(key)) return true;
  MsgBox("Based on your current security settings, you are not authorized to " + what +
             ".  Contact your database administrator",
         "Not Authorized To " + title);
  return false;
}

Variant Services() { return com::Get(com::Get(App(), "Modules"), "donor"); }
Variant ServicesMember(std::string_view name) { return com::Get(Services(), name); }

Transaction::Transaction() : benivo::DocumentTransaction(Document()) {}

void InTransaction(const std::function<void()>& work) {
  // Must exist before the work starts, so that the statements fall inside the transaction. An
  // exception from the work skips Commit, and the destructor of t then rolls back.
  Transaction t;
  work();
  t.Commit();
}

}  // namespace donors::contact
