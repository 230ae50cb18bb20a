#include "tandrel/TandrelGlobals.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modSystem.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {

qcEnumValue* Find(std::int32_t code, std::int32_t type) {
  auto& set = *State().enumerations;
  if (type < 1 || type > set.Count() || code < INT16_MIN || code > INT16_MAX) return nullptr;
  return set.Item(type)->FindByCode(static_cast<std::int16_t>(code));
}

}  // namespace

std::string TandrelGlobals::EStr(std::int32_t Code, std::int32_t Enumeration) const {
  auto* v = Find(Code, Enumeration);
  return v ? v->Description() : std::string();
}

std::string TandrelGlobals::EXMLStr(std::int32_t Code, std::int32_t Enumeration) const {
  auto* v = Find(Code, Enumeration);
  return v ? v->XMLTag() : std::string();
}

std::int32_t TandrelGlobals::eVal(const std::string& Description, std::int32_t Enumeration) const {
  auto& set = *State().enumerations;
  if (Enumeration < 1 || Enumeration > set.Count()) return 0;
  auto& e = *set.Item(Enumeration);
  const com::Variant key(Description);
  return e.ItemExists(key) ? e.Item(key)->Code() : 0;
}

com::ComPtr<Enumerations> TandrelGlobals::QBEnumerations() const { return State().enumerations; }

com::ComPtr<QBConnection> TandrelGlobals::GetQBConnection() const {
  auto& state = State();
  if (!state.globalConnection) state.globalConnection = com::MakeObject<QBConnection>();
  return dynamic_cast<QBConnection*>(state.globalConnection.get());
}

std::int32_t TandrelGlobals::QBConnect(const std::string& AppID, const std::string& AppName,
                                       std::int32_t ConnectionType, std::optional<std::string> QBWFilePath) {
  return GetQBConnection()->Connect(AppID, AppName, ConnectionType, QBWFilePath.value_or(""));
}

void TandrelGlobals::RequireSession() {
  if (State().session.ticket.empty())
    com::Raise(kErrSessionRequired, "Tandrel", "QBConnect has not been called, or it failed");
}

com::ComPtr<Company> TandrelGlobals::GetCompany() const {
  RequireSession();
  return dynamic_cast<Company*>(State().session.company.get());
}

namespace {

constexpr com::DISPID kCollectionIds = 1000;  // above the table's members

}  // namespace

com::HRESULT TandrelGlobals::ResolveName(std::string_view name, com::DISPID& id) {
  const auto& rows = CompanyCollections();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!com::EqualsNoCase(name, rows[i].property)) continue;
    // The field definitions and the assembly builds are reached through the company only.
    const std::string_view property = rows[i].property;
    if (property == "CustomFields" || property == "ApplicationFields" || property == "AssemblyBuilds") break;
    id = kCollectionIds + static_cast<com::DISPID>(i);
    return com::S_OK;
  }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT TandrelGlobals::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                           com::Variant* result, com::ExcepInfo* excep) {
  const auto& rows = CompanyCollections();
  if (id < kCollectionIds || id >= kCollectionIds + static_cast<com::DISPID>(rows.size()) || !args.empty() ||
      !(flags & com::DISPATCH_PROPERTYGET))
    return com::DISP_E_MEMBERNOTFOUND;
  try {
    auto company = GetCompany();
    if (!company) com::Raise(91, "Tandrel", "Object variable or With block variable not set");
    com::Variant value = com::Get(company, rows[static_cast<std::size_t>(id - kCollectionIds)].property);
    if (result) *result = std::move(value);
    return com::S_OK;
  } catch (const com::ComError& e) {
    if (excep) *excep = e.ToExcepInfo();
    return com::DISP_E_EXCEPTION;
  }
}

com::Variant TandrelGlobals::GetDataPath() const { return com::Variant(CommonAppDataFolder()); }

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kTandrelGlobalsOrder[] = {
    "EStr", "eVal", "qbNullDate", "QBEnumerations", "QBConnection", "QBConnect", "Company",
    "UIExtensionSubscriptions", "UISubscriptions", "EXMLStr", "GetDataPath"};
}  // namespace

const com::DispatchTable& TandrelGlobals::Table() const {
  using G = TandrelGlobals;
  static const auto table = MembersInOrder(
      "TandrelGlobals",
      com::DispatchTable::Build<G>("TandrelGlobals")
          .Method("EStr", &G::EStr)
          .Method("eVal", &G::eVal)
          .Get("qbNullDate", &G::qbNullDate)
          .Get("QBEnumerations", &G::QBEnumerations)
          .Get("QBConnection", &G::GetQBConnection)
          .Method("QBConnect", &G::QBConnect)
          .Get("Company", &G::GetCompany)
          .Method("EXMLStr", &G::EXMLStr)
          .Get("GetDataPath", &G::GetDataPath)
          .Get("UIExtensionSubscriptions", &G::UIExtensionSubscriptions)
          .Get("UISubscriptions", &G::UISubscriptions)
          .Done(),
      kTandrelGlobalsOrder);
  return table;
}

}  // namespace tandrel
