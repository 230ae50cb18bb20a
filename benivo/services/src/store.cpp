// The services' calls on the host and the open document (see store.h).
#include "store.h"

#include <cctype>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"

namespace benivo::services {

using com::Variant;

namespace {
Variant Shell() { return com::Get(App(), "Shell"); }
Variant Security() { return com::Get(App(), "Security"); }
Variant Given(std::int32_t v) { return v < 0 ? com::Missing() : Variant(v); }
}  // namespace

com::ComPtr<com::IDispatch> App() { return RequireApplication(); }

Variant Document() {
  if (auto doc = modProvider::GetDocumentProvider()) return Variant(doc);
  return com::Get(App(), "Document");
}

com::ComPtr<ado::Recordset> OpenRows(const std::string& sql, std::int32_t cursorType, std::int32_t lockType) {
  Variant rs = com::Call(Document(), "GetDataSet", sql, Given(cursorType), Given(lockType));
  auto* typed = rs.IsObject() ? dynamic_cast<ado::Recordset*>(rs.RawDispatch()) : nullptr;
  if (!typed) com::Raise(3704, "Benivo.Services", "The document answered no record set for: " + sql);
  return com::ComPtr<ado::Recordset>(typed);
}

void Execute(const std::string& sql) { com::Call(Document(), "Execute", sql); }

std::size_t ColumnIndex(const ado::Recordset& rs, std::string_view name) {
  auto fields = rs.GetFields();
  for (std::int32_t i = 0; i < fields->Count(); ++i)
    if (com::EqualsNoCase(fields->Item(Variant(i))->Name(), name)) return static_cast<std::size_t>(i);
  com::Raise(3265, "Benivo.Services", "The record set has no column '" + std::string(name) + "'.");
}

Transaction::Transaction() : benivo::DocumentTransaction(Document()) {}

void Transaction::Rollback() noexcept {
  try {
    benivo::DocumentTransaction::Rollback();
  } catch (...) {
    // The connection is gone; the store has ended the transaction itself.
  }
}

void ErrorUnexpected(const std::string& message, std::int32_t code) {
  com::Call(Shell(), "ErrorUnexpected", message, code);
}

void ErrorUser(const std::string& message, std::int32_t code, bool stop) {
  com::Call(Shell(), "ErrorUser", message, code, stop);
}

void Trace(const std::string& message) { com::Call(Shell(), "Trace", "BENIVO", message, com::Missing()); }

bool IsAllowed(const std::string& key) { return com::Call(Security(), "IsAllowed", key).ToBool(); }

bool IsModuleLoaded(const std::string& name) {
  return com::Call(com::Get(App(), "Modules"), "IsModuleLoaded", name).ToBool();
}

std::int32_t CurrentUserId() { return com::Get(com::Get(Security(), "CurrentUser"), "id").ToInt32(); }

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 128 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

}  // namespace benivo::services
