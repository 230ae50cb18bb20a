#include "tandrel/TandrelGlobals.h"

#include <iterator>
#include <type_traits>
#include <utility>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modSystem.h"

namespace tandrel {

std::string TandrelGlobals::EStr(std::int32_t Code, std::int32_t Enumeration) const {
  auto* v = EnumValueOf(Code, Enumeration);
  return v ? v->Description() : std::string();
}

std::string TandrelGlobals::EXMLStr(std::int32_t Code, std::int32_t Enumeration) const {
  auto* v = EnumValueOf(Code, Enumeration);
  return v ? v->XMLTag() : std::string();
}

std::int32_t TandrelGlobals::eVal(const std::string& Description, std::int32_t Enumeration) const {
  QCEnum* e = EnumerationOfType(Enumeration);
  const com::Variant key(Description);
  return e && e->ItemExists(key) ? e->Item(key)->Code() : 0;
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

com::Variant TandrelGlobals::CompanyCollection(std::string_view property) const {
  auto company = GetCompany();
  // The edition is asked right after the guard, before the company is reached.
  if (property == "TaxCodes") CheckNonUSProperty(true);
  if (!company) com::Raise(91, "Tandrel", "Object variable or With block variable not set");
  return com::Get(company, property);
}

namespace {

// The company's collections the global object answers, in its slot order (the field definitions
// and the assembly builds are reached through the company only).
constexpr std::string_view kGlobalCollections[] = {
    "Accounts", "Customers", "SalesOrders", "Items", "Vendors", "JournalEntries", "SalesTaxCodes",
    "PaymentMethods", "Classes", "CustomerTypes", "OtherNames", "Bills", "Terms", "Employees", "Checks",
    "SalesReps", "PurchaseOrders", "CustomerMessages", "ToDoList", "VendorCredits", "CreditCardCharges",
    "CreditCardCredits", "Invoices", "TimeTrackings", "ShipMethods", "SalesReceipts", "CreditMemos",
    "Estimates", "Entities", "JobTypes", "VendorTypes", "PayrollItemWages", "ReceivePayments", "BillPayments",
    "UndepositedFunds", "Deposits", "StatementCharges", "InventoryAdjustments", "SalesTaxPaymentChecks",
    "Templates", "ItemReceipts", "PayrollItemNonWages", "TaxCodes", "PriceLevels"};
constexpr std::size_t kCollectionsBeforeSubscriptions = 42;  // then UIExtensionSubscriptions, UISubscriptions

}  // namespace

template <std::size_t I>
com::Variant TandrelGlobals::CollectionGetter() const {
  return CompanyCollection(kGlobalCollections[I]);
}

com::Variant TandrelGlobals::GetDataPath() const { return com::Variant(modSystem::CommonAppDataFolder()); }

const com::DispatchTable& TandrelGlobals::Table() const {
  using G = TandrelGlobals;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<G>("TandrelGlobals");
    b.Method("EStr", &G::EStr)
        .Method("eVal", &G::eVal)
        .Get("qbNullDate", &G::qbNullDate)
        .Get("QBEnumerations", &G::QBEnumerations)
        .Get("QBConnection", &G::GetQBConnection)
        .Method("QBConnect", &G::QBConnect)
        .Get("Company", &G::GetCompany);
    // The collection getters from place First on.
    auto collections = [&]<std::size_t First, std::size_t... I>(std::integral_constant<std::size_t, First>,
                                                                std::index_sequence<I...>) {
      (b.Get(kGlobalCollections[First + I], &G::CollectionGetter<First + I>), ...);
    };
    constexpr std::size_t kSplit = kCollectionsBeforeSubscriptions;
    collections(std::integral_constant<std::size_t, 0>{}, std::make_index_sequence<kSplit>{});
    b.Get("UIExtensionSubscriptions", &G::UIExtensionSubscriptions).Get("UISubscriptions", &G::UISubscriptions);
    collections(std::integral_constant<std::size_t, kSplit>{},
                std::make_index_sequence<std::size(kGlobalCollections) - kSplit>{});
    return b.Method("EXMLStr", &G::EXMLStr).Get("GetDataPath", &G::GetDataPath).Done();
  }();
  return table;
}

}  // namespace tandrel
