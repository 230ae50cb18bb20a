/*
 * Represents the open company: its own details, such as name, addresses and fiscal months, and the
 * collections hanging off it. The constructor makes most collections from the table of
 * `CompanyCollections()`, and property reads go through `Collection`, which checks the edition and
 * makes the remaining ones when first asked. Details arrive through `Refresh`, which sends a
 * company query and lets `FromDom` copy the reply into the fields. The requests written here share
 * one builder, so each starts by clearing it, and its error number must be read before the next
 * request. Custom and application field definitions are loaded on demand, by their own getters.
 */
#include "tandrel/Errors.h"
#include "tandrel/Company.h"

#include "com/dispatch.h"
#include <utility>

#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "com/error.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/Preferences.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/qcTxnList.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

// The month's number from its name, a key of the month enumeration; a name it does not hold
// raises the enumeration's look-up error.
int MonthOf(const std::string& name) { return Enum(qoeMonth).Item(com::Variant(name))->Code(); }

// Tries the three collection classes that can be a master in turn, since each has its own
// `SetIsMaster`. An object of none of these classes is passed over silently, so a row flagged as
// master needs a class derived from one of them.
void MarkMaster(com::Object& collection) {
  if (auto* list = dynamic_cast<qcList*>(&collection)) list->SetIsMaster(true);
  else if (auto* transactions = dynamic_cast<qcTxnList*>(&collection)) transactions->SetIsMaster(true);
  else if (auto* definitions = dynamic_cast<DataExtensionDefinitions*>(&collection)) definitions->SetIsMaster(true);
}

// Zero-based indexes into the rows of `CompanyCollections()`, which must follow if a row is ever
// inserted before them.
constexpr std::size_t kCustomFieldsRow = 36, kApplicationFieldsRow = 37;

// The cast is not checked, so the pointer must already hold a `DataExtensionDefinitions`. That is
// true of the two rows above, whose factory makes this class and which the constructor fills at
// once. The reference lives as long as the object in `collections_`.
DataExtensionDefinitions& DefinitionsIn(const com::ComPtr<com::Object>& collection) {
  return *dynamic_cast<DataExtensionDefinitions*>(collection.get());
}

}  // namespace

Company::Company()
    : lists_(com::MakeObject<Lists>()),
      address_(com::MakeObject<tandrel::Address>()),
      addressForCustomers_(com::MakeObject<tandrel::Address>()),
      legalAddress_(com::MakeObject<tandrel::Address>()) {
  const auto& rows = CompanyCollections();
  // The lists first, in their places in `Lists`; then every other collection made at construction.
  for (int position = 1; position <= 22; ++position) {
    // Scanning the whole table for each place puts the lists into `Lists` in place order, not row
    // order: place 1 finds Accounts in row 2, then place 2 finds Customers in row 1.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].listsPosition != position) continue;
      collections_[i] = rows[i].make(rows[i]);
      // The cast gives null for a class that is no `qcList`, so only such classes may have a place
      // in the table.
      lists_->AddObject(dynamic_cast<qcList*>(collections_[i].get()), rows[i].listsKey);
    }
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows filled by the first pass are skipped, or `Lists` and `collections_` would hold
    // different objects for one property. SalesTaxPaymentChecks and PayrollItemNonWages stay null
    // here until `Collection` makes them.
    if (!collections_[i] && !rows[i].onFirstRead) collections_[i] = rows[i].make(rows[i]);
    if (rows[i].master) MarkMaster(*collections_[i]);
  }
  // Only the owner is set at this point; the definitions are asked for by the first read of
  // `CustomFields`.
  DefinitionsIn(collections_[kCustomFieldsRow]).SetOwnerID("0");
  companyApplicationFields_ = com::MakeObject<DataExtensions>();
  companyApplicationFields_->SetOwnerType(56);
}

Company::~Company() = default;

// Made on first use and then kept, so the message, error number and error text of the last request
// stay on it until it is cleared.
xmlBldr& Company::Builder() {
  if (!builder_) builder_ = com::MakeObject<xmlBldr>();
  return *builder_;
}

com::ComPtr<Preferences> Company::GetPreferences() {
  if (!preferences_) preferences_ = com::MakeObject<Preferences>();
  return preferences_;
}

com::ComPtr<DataExtensionDefinitions> Company::CustomFields() {
  auto& definitions = DefinitionsIn(collections_[kCustomFieldsRow]);
  // The flag is set before the query, so if the query raises, the next read returns the collection
  // as it stands instead of raising again.
  if (!customFieldsLoaded_) {
    customFieldsLoaded_ = true;  // a failed load is not repeated
    definitions.GetByOwner("0");
  }
  return &definitions;
}

com::ComPtr<DataExtensionDefinitions> Company::ApplicationFields() {
  auto& definitions = DefinitionsIn(collections_[kApplicationFieldsRow]);
  const std::string& guid = State().session.dataExtensionsGUID;
  // An empty guid returns the collection without setting the flag, so a guid supplied later in the
  // session still triggers the load at the next read.
  if (applicationFieldsLoaded_ || guid.empty()) return &definitions;
  definitions.SetOwnerID(guid);
  definitions.GetByOwner(guid);
  // Set last, unlike the flag in `CustomFields`: a load that raises is tried again at the next
  // read.
  applicationFieldsLoaded_ = true;
  return &definitions;
}

com::ComPtr<DataExtensions> Company::CompanyApplicationFields() {
  // The owner is renewed at each read because the session's guid may have been set after this
  // object was constructed.
  companyApplicationFields_->SetOwnerId(State().session.dataExtensionsGUID);
  return companyApplicationFields_;
}

std::int32_t Company::SaveApplicationFields() {
  // Going through the getter, not the field, makes sure the commit runs under the session's
  // current guid.
  CompanyApplicationFields()->Commit("Company", "");
  return 0;
}

std::int32_t Company::Commit() { return SaveApplicationFields(); }

// Finds the first account of the given type and remembers its full name in the caller's `cache`.
// An empty cache means not known yet, so when the query fails or finds no account the result is an
// empty string, and each further read queries again. Once a name is stored, it is returned without
// any request.
std::string Company::DefaultAccount(std::int32_t accountType, std::string& cache) {
  if (!cache.empty()) return cache;
  // A collection of its own, not the master: the company's accounts stay as the client left them.
  auto accounts = com::MakeObject<Accounts>();
  try {
    accounts->GetByAccountType(accountType, 0);
  } catch (const com::ComError&) {
    // A failed query leaves its errors in the dropped collection; the next read asks again.
  }
  const auto& found = accounts->Elements();
  if (!found.empty() && found.front()) cache = found.front()->FullName();
  return cache;
}

// Writes the company into the caller's builder as if it were a vendor in a query reply, without
// sending anything. The name serves as both Name and CompanyName, and the address is the one meant
// for customers. The values are those last read by `FromDom`. A request id of 7 is written as
// requestID "7".
std::int32_t Company::XMLVendorQueryRs(xmlBldr& b, std::int16_t iRequestId) {
  b.OpenAggregate("VendorQueryRs", "requestID", std::to_string(iRequestId));
  b.OpenAggregateOnly("VendorRet");
  b.CreateElement("Name", name_);
  b.CreateElement("CompanyName", name_);
  b.OpenAggregateOnly("VendorAddress");
  addressForCustomers_->XMLInsert(b, true);
  b.EndAggregate("VendorAddress");
  b.CreateElement("Phone", phone_);
  b.CreateElement("Fax", fax_);
  b.CreateElement("Email", email_);
  b.EndAggregate("VendorRet");
  b.EndAggregate("VendorQueryRs");
  return 0;
}

// The entry for dispatch callers, whose builder comes wrapped in a variant. An object of another
// class ends in a type mismatch before anything is written.
std::int32_t Company::XMLVendorQueryRsMember(com::Variant& b, std::int16_t id) {
  auto* builder = dynamic_cast<xmlBldr*>(b.ToDispatch().get());
  if (!builder) com::RaiseTypeMismatch("Companies");
  return XMLVendorQueryRs(*builder, id);
}

std::int32_t Company::SetClearedStatus(std::int32_t ClearedStatus, const std::string& TxnId,
                                       const std::string& TxnLineId) {
  // Converted before anything is cleared, so if the conversion raises, the earlier errors and the
  // builder's message are still there.
  const std::string status = EnumToXml(ClearedStatus, qoeClearedStatus);
  // This call also creates the collection if need be, which the direct use of `errors_` below
  // depends on.
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClear();
  b.OpenAggregate("ClearedStatusModRq", "requestID", "1");
  b.OpenAggregateOnly("ClearedStatusMod");
  b.CreateElement("TxnID", TxnId);
  // Without a line id the element is left out altogether, so the request names the transaction
  // alone.
  if (!TxnLineId.empty()) b.CreateElement("TxnLineID", TxnLineId);
  b.CreateElement("ClearedStatus", status);
  b.EndAggregate("ClearedStatusMod");
  b.EndAggregate("ClearedStatusModRq");
  b.NewSendRequest();
  // A refusal is kept where the caller can see it rather than lost.
  if (b.ErrNumber() != 0) errors_->Add(b.ErrNumber(), "ClearedStatus", b.ErrMsg());
  return 0;
}

// Asks for the company's activity record and reads the one element named by `field`. The value is
// looked up step by step: root, message set, response, CompanyActivityRet, field. A step that
// finds nothing makes all later ones null, so one test at the end covers every missing level and
// raises error 91. Nothing is cached; each call sends a new request.
com::Date Company::ActivityTime(const char* field) {
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.NewClear();
  b.OpenAggregateOnly("CompanyActivityQueryRq");
  b.EndAggregate("CompanyActivityQueryRq");
  auto reply = b.NewSendRequest();
  auto root = reply->documentElement();
  auto messages = root ? ChildElement(*root) : nullptr;
  auto response = messages ? ChildElement(*messages) : nullptr;
  auto record = response ? ChildElement(*response, "CompanyActivityRet") : nullptr;
  auto value = record ? ChildElement(*record, field) : nullptr;
  if (!value) com::Raise(91, "Companies", "Object variable or With block variable not set");
  std::string text = value->text();
  return XmlToDate(text);
}

// Leaves any failure on the builder for the caller to check, as `Refresh` does before it touches
// the reply.
com::ComPtr<xml::Document> Company::SendQuery(xmlBldr& b) {
  b.NewClear();
  b.OpenAggregateOnly("CompanyQueryRq");
  const std::string& guid = State().session.dataExtensionsGUID;
  if (!guid.empty()) b.CreateElement("OwnerID", guid);
  b.EndAggregate("CompanyQueryRq");
  return b.NewSendRequest();
}

void Company::Refresh() {
  xmlBldr& b = Builder();
  auto reply = SendQuery(b);
  if (b.ErrNumber() != 0) com::Raise(b.ErrNumber(), "Company:Refresh", b.ErrMsg());
  auto root = reply->documentElement();
  auto messages = root ? ChildElement(*root) : nullptr;
  // A reply without a response element changes nothing, and fields the response leaves out keep
  // their earlier values.
  if (auto response = messages ? ChildElement(*messages) : nullptr) FromDom(*response);
}

com::ComPtr<com::Object> Company::Collection(std::size_t index) {
  const CollectionRow& row = CompanyCollections().at(index);
  // The edition checks come before the object is made, so a check that raises leaves
  // `collections_` unchanged. An index outside the table raises `std::out_of_range` from `at`
  // above.
  const std::string_view property = row.property;
  // The tax codes belong to the non-US editions; the sales tax codes pass on every edition.
  if (property == "TaxCodes") CheckNonUSProperty(true);
  if (property == "SalesTaxCodes") CheckNonUSProperty(false);
  if (!collections_[index]) collections_[index] = row.make(row);
  return collections_[index];
}

// Matches the name exactly, including case, and returns null for an unknown one. CustomFields and
// ApplicationFields come back from here as they stand; the loading is done by their own getters.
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
  const ReferenceMissScope misses;
  Errors()->Clear();
  bool valid = true;
  // `Lists` counts from 1. The loop goes on after a failure, so one call records an error for each
  // list that does not validate.
  for (std::int32_t i = 1; i <= lists_->Count(); ++i) {
    if (lists_->Item(com::Variant(i))->Validate()) continue;
    // Named by the key in `Lists`, which every list has (the price levels have no list type).
    errors_->Add(qErrorValidateFailed, lists_->Key(static_cast<std::size_t>(i)), kValidateFailedText);
    valid = false;
  }
  return valid;
}

// Takes the response element and reads two levels below it: its children are records, and their
// children the fields. Nodes that are not elements, such as white space between tags, are skipped
// on both levels. An unknown field is traced and passed over, so a reply with additional elements
// can still be read. A month name that cannot be looked up raises, and the fields read before it
// keep their new values.
void Company::FromDom(const xml::Node& response) {
  for (auto record = response.firstChild(); record; record = record->nextSibling()) {
    if (record->Type() != xml::NodeType::Element) continue;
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
      else if (field == "CompanyType") companyType_ = c->text();
      else if (field == "EIN") ein_ = c->text();
      else if (field == "TaxForm") taxForm_ = c->text();
      else if (field == "FirstMonthFiscalYear") firstMonthFiscalYear_ = MonthOf(c->text());
      else if (field == "FirstMonthIncomeTaxYear") firstMonthIncomeTaxYear_ = MonthOf(c->text());
      else if (field == "IsSampleCompany") isSampleCompany_ = XmlToBool(c->text());
      else if (field == "Address") address_->FromDom(*c);
      else if (field == "LegalAddress") legalAddress_->FromDom(*c);
      else if (field == "CompanyAddressForCustomer") addressForCustomers_->FromDom(*c);
      else if (field == "DataExtRet") DataExtFromDom(*this, *c);
      else TraceUnknownField("Companies", "Unknown Field: " + field);
    }
  }
}

const com::DispatchTable& Company::Table() const {
  using C = Company;
  // Built once, at the first call, and shared by all companies. The number in each
  // `CollectionAt<N>` is the row's index in the collection table, and nothing here checks it
  // against the name: Customers has to be 1 because it is the second row. CustomFields and
  // ApplicationFields, rows 36 and 37, are bound to their own getters instead, since
  // `CollectionAt` would skip the load.
  static const auto table = com::DispatchTable::Build<C>("Company")
                                .Get("CompanyApplicationFields", &C::CompanyApplicationFields)
                                .Get("ObjectType", &C::ObjectType)
                                .Method("SaveApplicationFields", &C::SaveApplicationFields)
                                .Get("IsSampleCompany", &C::IsSampleCompany)
                                .Get("DefaultARAccount", &C::DefaultARAccount)
                                .Get("DefaultAPAccount", &C::DefaultAPAccount)
                                .Get("DefaultBankAccount", &C::DefaultBankAccount)
                                .Get("FirstMonthIncomeTaxYear", &C::FirstMonthIncomeTaxYear)
                                .Get("FirstMonthFiscalYear", &C::FirstMonthFiscalYear)
                                .Get("Name", &C::Name)
                                .Get("LegalName", &C::LegalName)
                                .Get("Address", &C::GetAddress)
                                .Get("AddressForCustomers", &C::AddressForCustomers)
                                .Get("LegalAddress", &C::LegalAddress)
                                .Get("Phone", &C::Phone)
                                .Get("Fax", &C::Fax)
                                .Get("Email", &C::Email)
                                .Get("EmailForCustomers", &C::EmailForCustomers)
                                .Get("WebSite", &C::WebSite)
                                .Get("qbEnumTaxForm", &C::qbEnumTaxForm)
                                .Get("CompanyType", &C::CompanyType)
                                .Get("EIN", &C::EIN)
                                .Get("Preferences", &C::GetPreferences)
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
                                .Get("CustomFields", &C::CustomFields)
                                .Get("ApplicationFields", &C::ApplicationFields)
                                .Get("StatementCharges", &C::CollectionAt<38>)
                                .Get("InventoryAdjustments", &C::CollectionAt<39>)
                                .Get("SalesTaxPaymentChecks", &C::CollectionAt<40>)
                                .Get("Templates", &C::CollectionAt<41>)
                                .Get("ItemReceipts", &C::CollectionAt<42>)
                                .Get("PayrollItemNonWages", &C::CollectionAt<43>)
                                .Get("TaxCodes", &C::CollectionAt<44>)
                                .Get("PriceLevels", &C::CollectionAt<45>)
                                .Method("Commit", &C::Commit)
                                .Method("ValidateAll", &C::ValidateAll)
                                .Method("XMLVendorQueryRs", &C::XMLVendorQueryRsMember)
                                .Method("SetClearedStatus", &C::SetClearedStatus)
                                .Get("LastCondenseTime", &C::LastCondenseTime)
                                .Get("LastRestoreTime", &C::LastRestoreTime)
                                .Method("Refresh", &C::Refresh)
                                .Get("AssemblyBuilds", &C::CollectionAt<46>)
                                .Done();
  return table;
}

}  // namespace tandrel
