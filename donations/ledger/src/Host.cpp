// The donations classes' calls into the host (see Host.h).
#include "ledger/Host.h"

#include "ado/row_reader.h"
#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/common.h"

namespace donations::host {

com::ComPtr<com::IDispatch> App() { return benivo::RequireApplication(); }

com::Variant Document() { return com::Get(App(), "Document"); }

com::Variant Module(std::string_view name) { return com::Get(com::Get(App(), "Modules"), name); }

void ErrorUnexpected(const std::string& message) {
  com::Call(com::Get(App(), "Shell"), "ErrorUnexpected", message, std::int32_t{1717});
}

void ErrorUnexpected(const std::string& message, const com::Variant& code) {
  com::Call(com::Get(App(), "Shell"), "ErrorUnexpected", message, code);
}

void ReportCaught(std::string_view source, std::string_view member, const com::ComError& error,
                  std::string_view separator) {
  std::string text(source);
  text.append(separator).append(member).append(separator).append(error.description());
  ErrorUnexpected(text);
}

void ErrorUser(const std::string& message, std::int32_t code) {
  com::Call(com::Get(App(), "Shell"), "ErrorUser", message, code, false);
}

void MsgBox(const std::string& message, const std::string& title) {
  if (title.empty()) com::Call(com::Get(App(), "Shell"), "MsgBox", message);
  else com::Call(com::Get(App(), "Shell"), "MsgBox", message, title);
}

bool IsAllowed(std::string_view operation) {
  return com::Call(com::Get(App(), "Security"), "IsAllowed", std::string(operation)).ToBool();
}

bool CheckRight(std::string_view operation, std::string_view titleWhat, std::string_view textWhat) {
  if (IsAllowed(operation)) return true;
  MsgBox("Based on your current security settings, you are not authorized to " + std::string(textWhat) +
             ".  Contact your database administrator",
         "Not Authorized To " + std::string(titleWhat));
  return false;
}

std::int32_t CurrentUserId() {
  com::Variant user = com::Get(com::Get(App(), "Security"), "CurrentUser");
  if (!user.IsObject() || user.IsNothing()) return 0;
  return com::Get(user, "Id").ToInt32();
}

bool IsSqlServer() { return benivo::modCommon::IsSqlServerDocument(); }

com::Variant Query(const std::string& sql) { return com::Call(Document(), "GetDataSet", sql); }

void Execute(const std::string& sql) { com::Call(Document(), "Execute", sql); }

com::Variant LastIdentity() {
  ado::RowReader rows(Query("SELECT @@IDENTITY"));
  if (rows.AtEnd()) return {};
  com::Variant v = rows.Value(0);
  rows.Close();
  return v;
}

std::string Sql(const com::Variant& value, std::int32_t kind) { return benivo::modCommon::VToSQL(value, kind); }

std::string Num(std::int64_t value) { return std::to_string(value); }

OwnTransaction::OwnTransaction() : benivo::DocumentTransaction(Document()) {}

}  // namespace donations::host
