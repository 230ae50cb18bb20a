#include "tandrel/Company.h"

#include "com/dispatch.h"
#include <utility>

#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Gates.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

int MonthOf(const std::string& name) {
  try {
    return XmlToEnum(name, qoeMonth);
  } catch (const com::ComError&) {
    return 0;  // a month the enumeration does not know leaves the field unset
  }
}

void MarkMaster(com::Object& collection) {
  if (auto* list = dynamic_cast<qcList*>(&collection)) list->SetIsMaster(true);
  else if (auto* stub = dynamic_cast<CollectionStub*>(&collection)) stub->SetIsMaster(true);
}

constexpr const char* kValidateFailed = "Indicated object failed validation.  Check object's errors for details.";

}  // namespace

Company::Company() : lists_(com::MakeObject<Lists>()) {
  const auto& rows = CompanyCollections();
  // The lists first, in their places in `Lists`; then every other collection made at construction.
  for (int position = 1; position <= 22; ++position) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].listsPosition != position) continue;
      collections_[i] = rows[i].make(rows[i]);
      lists_->AddObject(dynamic_cast<qcList*>(collections_[i].get()), rows[i].listsKey);
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!collections_[i] && !rows[i].onFirstRead) collections_[i] = rows[i].make(rows[i]);
    if (rows[i].master) MarkMaster(*collections_[i]);
  }
}

com::ComPtr<com::Object> Company::Collection(std::size_t index) {
  const CollectionRow& row = CompanyCollections().at(index);
  const std::string_view property = row.property;
  // The tax codes belong to the non-US editions; the sales tax codes pass on every edition.
  if (property == "TaxCodes") CheckNonUSProperty(true);
  if (property == "SalesTaxCodes") CheckNonUSProperty(false);
  if (!collections_[index]) collections_[index] = row.make(row);
  return collections_[index];
}

com::ComPtr<com::Object> Company::Collection(std::string_view property) {
  const auto& rows = CompanyCollections();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (property == rows[i].property) return Collection(i);
  return nullptr;
}

com::ComPtr<qcErrors> Company::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

bool Company::ValidateAll() {
  Errors()->Clear();
  bool valid = true;
  for (std::int32_t i = 1; i <= lists_->Count(); ++i) {
    if (lists_->Item(com::Variant(i))->Validate()) continue;
    // Named by the key in `Lists`, which every list has (the price levels have no list type).
    errors_->Add(qErrorValidateFailed, lists_->Key(static_cast<std::size_t>(i)), kValidateFailed);
    valid = false;
  }
  return valid;
}

void Company::FromDom(const xml::Node& response) {
  auto record = ChildElement(response, "CompanyRet");
  if (!record) return;
  for (auto c = record->firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string field = c->baseName();
    if (field == "CompanyName") name_ = c->text();
    else if (field == "LegalCompanyName") legalName_ = c->text();
    else if (field == "Phone") phone_ = c->text();
    else if (field == "Fax") fax_ = c->text();
    else if (field == "Email") email_ = c->text();
    else if (field == "CompanyEmailForCustomer") emailForCustomers_ = c->text();
    else if (field == "CompanyWebSite") webSite_ = c->text();
    else if (field == "FirstMonthFiscalYear") firstMonthFiscalYear_ = MonthOf(c->text());
    else if (field == "FirstMonthIncomeTaxYear") firstMonthIncomeTaxYear_ = MonthOf(c->text());
    else if (field == "TaxForm") taxForm_ = c->text();
    // Other fields (addresses, data extensions) are read by the object layer; skipped here.
  }
}

const com::DispatchTable& Company::Table() const {
  using C = Company;
  static const auto table = com::DispatchTable::Build<C>("Company")
                                .Get("Name", &C::Name)
                                .Get("LegalName", &C::LegalName)
                                .Get("Phone", &C::Phone)
                                .Get("Fax", &C::Fax)
                                .Get("Email", &C::Email)
                                .Get("EmailForCustomers", &C::EmailForCustomers)
                                .Get("WebSite", &C::WebSite)
                                .Get("FirstMonthFiscalYear", &C::FirstMonthFiscalYear)
                                .Get("FirstMonthIncomeTaxYear", &C::FirstMonthIncomeTaxYear)
                                .Get("qbEnumTaxForm", &C::qbEnumTaxForm)
                                .Get("ObjectType", &C::ObjectType)
                                .Get("Lists", &C::GetLists)
                                .Get("Errors", &C::Errors)
                                .Get("SalesOrders", &C::CollectionAt<0>)
                                .Get("Customers", &C::CollectionAt<1>)
                                .Get("Accounts", &C::CollectionAt<2>)
                                .Get("Classes", &C::CollectionAt<3>)
                                .Get("SalesTaxCodes", &C::CollectionAt<4>)
                                .Get("Items", &C::CollectionAt<5>)
                                .Get("PaymentMethods", &C::CollectionAt<6>)
                                .Get("CustomerTypes", &C::CollectionAt<7>)
                                .Get("JournalEntries", &C::CollectionAt<8>)
                                .Get("Vendors", &C::CollectionAt<9>)
                                .Get("OtherNames", &C::CollectionAt<10>)
                                .Get("Bills", &C::CollectionAt<11>)
                                .Get("Terms", &C::CollectionAt<12>)
                                .Get("Employees", &C::CollectionAt<13>)
                                .Get("Checks", &C::CollectionAt<14>)
                                .Get("SalesReps", &C::CollectionAt<15>)
                                .Get("PurchaseOrders", &C::CollectionAt<16>)
                                .Get("CustomerMessages", &C::CollectionAt<17>)
                                .Get("ToDoList", &C::CollectionAt<18>)
                                .Get("VendorCredits", &C::CollectionAt<19>)
                                .Get("CreditCardCharges", &C::CollectionAt<20>)
                                .Get("CreditCardCredits", &C::CollectionAt<21>)
                                .Get("Invoices", &C::CollectionAt<22>)
                                .Get("TimeTrackings", &C::CollectionAt<23>)
                                .Get("ShipMethods", &C::CollectionAt<24>)
                                .Get("JobTypes", &C::CollectionAt<25>)
                                .Get("VendorTypes", &C::CollectionAt<26>)
                                .Get("SalesReceipts", &C::CollectionAt<27>)
                                .Get("CreditMemos", &C::CollectionAt<28>)
                                .Get("Estimates", &C::CollectionAt<29>)
                                .Get("Entities", &C::CollectionAt<30>)
                                .Get("PayrollItemWages", &C::CollectionAt<31>)
                                .Get("ReceivePayments", &C::CollectionAt<32>)
                                .Get("BillPayments", &C::CollectionAt<33>)
                                .Get("UndepositedFunds", &C::CollectionAt<34>)
                                .Get("Deposits", &C::CollectionAt<35>)
                                .Get("CustomFields", &C::CollectionAt<36>)
                                .Get("ApplicationFields", &C::CollectionAt<37>)
                                .Get("StatementCharges", &C::CollectionAt<38>)
                                .Get("InventoryAdjustments", &C::CollectionAt<39>)
                                .Get("SalesTaxPaymentChecks", &C::CollectionAt<40>)
                                .Get("Templates", &C::CollectionAt<41>)
                                .Get("ItemReceipts", &C::CollectionAt<42>)
                                .Get("PayrollItemNonWages", &C::CollectionAt<43>)
                                .Get("TaxCodes", &C::CollectionAt<44>)
                                .Get("PriceLevels", &C::CollectionAt<45>)
                                .Method("ValidateAll", &C::ValidateAll)
                                .Get("AssemblyBuilds", &C::CollectionAt<46>)
                                .Done();
  return table;
}

}  // namespace tandrel
