// The security classes' calls on the host and on the document (see host.h).
#include "host.h"

#include "com/strings.h"
#include "datastore/DocumentProvider.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "security/SecurityProvider.h"

namespace benivo::security {

com::Variant Shell() { return com::Get(RequireApplication(), "Shell"); }

void Unexpected(const std::string& message, std::int32_t code) {
  com::Call(Shell(), "ErrorUnexpected", message, code);
  com::Raise(code, kSource, message);
}

void UserError(const std::string& message, std::int32_t code) {
  com::Call(Shell(), "ErrorUser", message, code);
  com::Raise(code, kSource, message);
}

DocumentProvider& Document() {
  if (auto* provider = dynamic_cast<DocumentProvider*>(modProvider::GetDocumentProvider().get())) return *provider;
  if (auto* security = ProviderOrNull()) return security->Document();
  com::Raise(91, kSource, "The document provider is not loaded.");
}

SecurityProvider* ProviderOrNull() {
  return dynamic_cast<SecurityProvider*>(modProvider::GetSecurityProvider().get());
}

SecurityProvider& Provider() {
  if (auto* provider = ProviderOrNull()) return *provider;
  com::Raise(91, kSource, "The security provider is not loaded.");
}

com::ComPtr<ado::Recordset> DataSet(const std::string& sql) {
  com::Variant cursor(std::int32_t{-1}), lock(std::int32_t{-1}), location = com::Missing();
  return Document().GetDataSet(sql, cursor, lock, location);
}

void Run(const std::string& sql) { Document().Execute(sql); }

com::Variant Column(const ado::Recordset& rs, std::string_view name) {
  auto index = rs.FieldIndex(name);
  if (!index) com::Raise(3265, kSource, "Item cannot be found in the collection corresponding to the requested name.");
  return rs.Value(*index);
}

std::int32_t DocumentType() { return Document().DocumentType() == 1 ? 1 : 0; }

std::string TextLiteral(const std::string& text) { return modCommon::VToSQL(com::Variant(text), icSTRING); }
std::string BoolLiteral(bool value) { return modCommon::VToSQL(com::Variant(value), icBOOLEAN); }

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Text(const com::Variant& value) {
  return value.IsEmpty() || value.IsNull() || value.IsMissing() ? std::string() : value.ToDisplayString();
}

void FireEvent(const std::string& key) {
  auto app = RequireApplication();
  com::Variant modules = com::Get(app, "Modules");
  bool loaded = false;
  try {
    loaded = com::Call(modules, "IsModuleLoaded", std::string("Loader")).ToBool();
  } catch (const com::ComError&) {
    loaded = false;  // a registry without the question has no engine either
  }
  if (!loaded) return;
  com::Call(com::Get(modules, "Loader"), "FireEvent", key);
}

bool BeginTransaction() { return Document().BeginTrans().ToBool(); }
void CommitTransaction() { Document().CommitTrans(); }
void RollbackTransaction() { Document().RollbackTrans(); }

}  // namespace benivo::security
