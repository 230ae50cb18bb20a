// Object factory, item list, parameter list and system information.
#include "DataObjects.h"

#include <cctype>
#include <cstdio>
#include <fstream>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "crypto/Cryptography.h"

namespace helpers {
namespace {

void Product(com::Variant& result, com::ComPtr<com::IDispatch> object) { result.Deref() = com::Variant(object); }

// A value as an SQL literal: numbers as they are, anything else as quoted text.
std::string Literal(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  if (!v.IsString() && !v.IsObject() && !v.IsNull() && !v.IsEmpty() && !v.IsMissing()) {
    std::string text = com::Variant(v.ToDouble()).ToString();
    // The neutral form: a decimal comma of the regional settings would not be SQL.
    for (char& c : text)
      if (c == ',') c = '.';
    return text;
  }
  std::string text = v.ToString(), out = "'";
  for (char c : text) {
    if (c == '\0') continue;
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string PercentEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

class OperatingSystem : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<OperatingSystem>("Win32_OperatingSystem")
        .Get("Name", &OperatingSystem::Name)
        .Get("Version", &OperatingSystem::Version)
        .Get("ServicePackMajorVersion", &OperatingSystem::ServicePack)
        .Get("ServicePackMinorVersion", &OperatingSystem::ServicePack)
        .Done();
    return table;
  }
  OperatingSystem() {
    std::ifstream in("/etc/os-release");
    for (std::string line; std::getline(in, line);) {
      auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
      if (key == "PRETTY_NAME") name_ = value;
      if (key == "VERSION_ID") version_ = value;
    }
    if (name_.empty()) name_ = "Linux";
  }
  std::string Name() const { return name_; }
  std::string Version() const { return version_; }
  std::int32_t ServicePack() const { return 0; }

 private:
  std::string name_, version_;
};

}  // namespace

const com::DispatchTable& ObjectFactory::Table() const {
  static const auto table = com::DispatchTable::Build<ObjectFactory>("QuorvaneObjectFactory")
      .Method("GetXmlHttp", &ObjectFactory::GetXmlHttp)
      .Method("GetXmlDocument", &ObjectFactory::GetXmlDocument)
      .Method("GetCryptography", &ObjectFactory::GetCryptography)
      .Done();
  return table;
}

void ObjectFactory::GetXmlHttp(const com::Variant&, com::Variant& result) {
  Product(result, com::ClassRegistry::Instance().CreateObject("MSXML2.XMLHTTP"));
}
void ObjectFactory::GetXmlDocument(const com::Variant&, com::Variant& result) {
  Product(result, com::ClassRegistry::Instance().CreateObject("MSXML2.DOMDocument"));
}
void ObjectFactory::GetCryptography(const com::Variant&, com::Variant& result) {
  Product(result, com::ComPtr<com::IDispatch>(com::MakeObject<crypto::Cryptography>()));
}

const com::DispatchTable& ItemList::Table() const {
  static const auto table = com::DispatchTable::Build<ItemList>("QuorvaneItemList")
      .Method("OnInitialize", &ItemList::OnInitialize)
      .Property("BaseQuery", &ItemList::BaseQuery, &ItemList::SetBaseQuery)
      .Property("baseFilter", &ItemList::BaseFilter, &ItemList::SetBaseFilter)
      .Property("BaseSort", &ItemList::BaseSort, &ItemList::SetBaseSort)
      .Property("CursorType", &ItemList::CursorType, &ItemList::SetCursorType)
      .Property("LockType", &ItemList::LockType, &ItemList::SetLockType)
      .Method("appendfilter", &ItemList::AppendFilter)
      .Get("Sql", &ItemList::Sql)
      .Get("Recordset", &ItemList::Recordset)
      .Method("EditRecordset", &ItemList::EditRecordset)
      .Done();
  return table;
}

void ItemList::AppendFilter(const std::string& condition) {
  if (!condition.empty()) filters_.push_back(condition);
}

std::string ItemList::Sql() const { return SqlWith({}); }

std::string ItemList::SqlWith(const std::string& extra) const {
  std::string sql = baseQuery_;
  std::vector<std::string> conditions;
  if (!baseFilter_.empty()) conditions.push_back(baseFilter_);
  conditions.insert(conditions.end(), filters_.begin(), filters_.end());
  if (!extra.empty()) conditions.push_back(extra);
  for (std::size_t i = 0; i < conditions.size(); ++i) sql += (i == 0 ? " WHERE (" : " AND (") + conditions[i] + ")";
  if (!baseSort_.empty()) sql += " ORDER BY " + baseSort_;
  return sql;
}

com::Variant ItemList::Open(const std::string& sql, std::int32_t lockType) {
  if (baseQuery_.empty()) com::Raise(5, std::string(ErrorSource()), "The item list has no base query.");
  if (!app_) com::Raise(91, std::string(ErrorSource()), "The item list was not created through the application.");
  com::Variant cursor(cursorType_), lock(lockType);
  return com::Call(com::Get(app_, "Document"), "GetDataSet", sql, com::Ref(cursor), com::Ref(lock));
}

com::Variant ItemList::Recordset() { return Open(Sql(), lockType_); }

com::Variant ItemList::EditRecordset(const std::string& key, const com::Variant& id) {
  // The key is a column name of the module's own query, never a value; it is bracketed.
  if (key.empty() || key.find_first_of("[]") != std::string::npos)
    com::Raise(5, std::string(ErrorSource()), "The key column name is not valid.");
  return Open(SqlWith("[" + key + "] = " + Literal(id)), 3);  // optimistic: editable
}

const com::DispatchTable& ParamList::Table() const {
  static const auto table = com::DispatchTable::Build<ParamList>("QuorvaneParamList")
      .Get("Text", &ParamList::Text, com::DISPID_VALUE)
      .Method("Add", &ParamList::Add)
      .Get("Count", &ParamList::Count)
      .Done();
  return table;
}

void ParamList::Add(const std::string& name, const com::Variant& value) {
  const com::Variant& v = value.Deref();
  pairs_.emplace_back(name, v.IsEmpty() || v.IsNull() || v.IsMissing() ? std::string() : v.ToString());
}

std::string ParamList::Text() const {
  std::string out;
  for (const auto& [name, value] : pairs_) out += (out.empty() ? "" : "&") + PercentEncode(name) + "=" + PercentEncode(value);
  return out;
}

const com::DispatchTable& CommonLists::Table() const {
  static const auto table = com::DispatchTable::Build<CommonLists>("QuorvaneCommonLists").Done();
  return table;
}
const com::DispatchTable& UserInterface::Table() const {
  static const auto table = com::DispatchTable::Build<UserInterface>("QuorvaneUserInterface").Done();
  return table;
}

const com::DispatchTable& WMIInfo::Table() const {
  static const auto table = com::DispatchTable::Build<WMIInfo>("QuorvaneWMIInfo")
      .Method("GetWMIClass", &WMIInfo::GetWMIClass)
      .Done();
  return table;
}

com::ComPtr<com::IDispatch> WMIInfo::GetWMIClass(const std::string& name) {
  if (!com::EqualsNoCase(name, "Win32_OperatingSystem"))
    com::Raise(5, std::string(ErrorSource()), "Unknown system information class: " + name);
  return com::ComPtr<com::IDispatch>(com::MakeObject<OperatingSystem>());
}

}  // namespace helpers
