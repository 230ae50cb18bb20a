#include "tandrel/names/Customers.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "com/safearray.h"
#include "tandrel/EntryQueries.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"
#include "xml/node.h"
#include "KeyedLookup.h"
#include "MemberSubset.h"
#include "MoveRenamed.h"

namespace tandrel {

namespace {

std::string TextOr(const com::Variant& v) { return v.IsMissing() ? std::string() : v.ToString(); }


constexpr const char* kPageMetaData = "MetaDataAndResponseData";

// The query response of a reply: QBXML, QBXMLMsgsRs, then its first response.
com::ComPtr<xml::Node> QueryResponse(const xml::Document& reply) {
  auto root = reply.documentElement();
  auto messages = root ? ChildElement(*root) : nullptr;
  return messages ? ChildElement(*messages) : nullptr;
}

}  // namespace

void Customers::SetFields(const com::Variant& value) {
  fieldsSet_ = true;
  RequireVersion(40000);
  fields_ = value;
}

bool Customers::WritesRetElements() const { return fieldsSet_ && VersionAtLeast(40000); }

void Customers::WriteRetElements(xmlBldr& b) const {
  if (!WritesRetElements()) return;
  b.CreateElement("IncludeRetElement", "FullName");
  b.CreateElement("IncludeRetElement", "ParentRef");
  const com::SafeArray* codes = fields_.IsArray() ? fields_.RawArray() : nullptr;
  if (!codes || codes->dims() != 1) return;  // no array: the list ends there
  for (std::int32_t i = 1; i <= codes->UBound(); ++i) {
    if (i < codes->LBound()) return;  // an index the array lacks ends the list
    b.CreateElement("IncludeRetElement", RetElementOf(codes->Get({i}).ToInt32()));
  }
}

std::int32_t Customers::GetCount() {
  RequireVersion(50000);
  Clear();
  Errors()->Clear();
  xmlBldr& b = Builder();
  const std::string name = QueryName();
  b.NewClear();
  b.OpenAggregateOnly(name, "MetaDataOnly", "Start");
  b.CreateElement("MaxReturned", "2147483647");
  b.EndAggregate(name);
  auto reply = b.NewSendRequest();
  auto response = reply ? QueryResponse(*reply) : nullptr;
  const auto count = response ? response->Attribute("retCount") : std::nullopt;
  // Read as the language reads a whole number: a text that is none, or too large, raises.
  return count ? com::Variant(*count).ToInt32() : 0;
}

std::int32_t Customers::Page(const QueryFrame& frame, std::int32_t maxReturned, const std::string& path) {
  RequireVersion(50000);
  Clear();
  const bool first = frame.iterator == "Start";
  return QueryFramed(
      frame,
      [&](xmlBldr& b) {
        // The package's schema takes no page of 0 records: a page size of 0 sends none.
        b.WriteMaxReturned(maxReturned);
        WriteRetElements(b);
      },
      path,
      [&](const xml::Document& reply) {
        if (!first) return;
        auto response = QueryResponse(reply);
        iteratorId_ = response ? response->Attribute("iteratorID").value_or("") : std::string();
      });
}

std::int32_t Customers::GetFirst(std::int32_t MaxReturned, const std::string& sMDBPath) {
  RequireVersion(50000);
  pageSize_ = MaxReturned;
  return Page({kPageMetaData, "Start", {}}, MaxReturned, sMDBPath);
}

std::int32_t Customers::GetNext(const std::string& sMDBPath) {
  return Page({kPageMetaData, "Continue", iteratorId_}, pageSize_, sMDBPath);
}

CommitOptions Customers::CommitSettings() const {
  changed_.clear();
  return {.packageField = "QuickBooks response: ",
          .applied =
              [this] {
                if (changed_.empty()) return;
                auto changed = com::MakeObject<Customers>();
                for (const auto& customer : changed_)
                  if (!changed->ItemExists(com::Variant(customer->CollectionKey()))) changed->AddObject(customer);
                changed_.clear();
                events_.Fire("CustomersChanged", com::Variant(changed));
                changed->Clear();
              },
          .transportRaises = true,  // a message that cannot be sent raises the connection's error
          .clearsObjectErrors = true,
          .accepted =
              [this](std::size_t i) {
                if (auto* customer = dynamic_cast<Customer*>(Pending()[i].get()))
                  changed_.push_back(com::ComPtr<Customer>(customer));
              }};
}

void Customers::RaiseKeyHeld(const qcListObject& o) const {
  com::Raise(kErrNameExists, "Customers:Getxxx", DuplicateKeyText(o.FullName()));
}

void Customers::SetIncludeDataExtensions(bool value) {
  RequireVersion(20000);
  includeDataExtensions_ = value;
}

com::ComPtr<Customer> Customers::Started(const std::string& Name, const std::string& Parent) {
  RequireMaster();
  auto customer = com::MakeObject<Customer>();
  customer->SetGuardedName(Name);
  if (!Parent.empty()) {
    customer->SetParent(Parent);
    customer->SetSublevel(static_cast<std::int16_t>(std::count(Parent.begin(), Parent.end(), ':') + 1));
  }
  return customer;
}

com::ComPtr<Customer> Customers::Add(const std::string& Name, const std::string& Parent) {
  auto customer = Started(Name, Parent);
  AddNew(customer);
  return customer;
}

com::ComPtr<Customer> Customers::AddMember(const com::Variant& aName, const com::Variant& aParent, const com::Variant& aCustomerType, const com::Variant& aTerms, const com::Variant& aSalesRep, const com::Variant& aSalesTaxCode, const com::Variant& aSalesTaxItem, const com::Variant& aResaleNumber, const com::Variant& aCreditLimit, const com::Variant& aOpeningBalance, const com::Variant& aOpeningBalanceDate, const com::Variant& aJobStatus, const com::Variant& aJobStartDate, const com::Variant& aJobProjectedEndDate, const com::Variant& aJobEndDate, const com::Variant& aJobDescription, const com::Variant& aJobType, const com::Variant& aAccountNumber, const com::Variant& aAltContact, const com::Variant& aAltPhone, const com::Variant& aCompanyName, const com::Variant& aContact, const com::Variant& aEmail, const com::Variant& aFax, const com::Variant& aFirstName, const com::Variant& aMiddleName, const com::Variant& aLastName, const com::Variant& aIsActive, const com::Variant& aPhone, const com::Variant& aSalutation, const com::Variant& aBillToLine1, const com::Variant& aBillToLine2, const com::Variant& aBillToLine3, const com::Variant& aBillToCity, const com::Variant& aBillToState, const com::Variant& aBillToPostalCode, const com::Variant& aBillToCountry, const com::Variant& aShipToLine1, const com::Variant& aShipToLine2, const com::Variant& aShipToLine3, const com::Variant& aShipToCity, const com::Variant& aShipToState, const com::Variant& aShipToPostalCode, const com::Variant& aShipToCountry) {
  // Every field is set before the customer joins the list: a value that fails to convert leaves
  // no half-made customer behind.
  auto c = Started(TextOr(aName), TextOr(aParent));
  using C = Customer;
  c->SetRef(C::kCustomerType, TextOr(aCustomerType));
  c->SetRef(C::kTerms, TextOr(aTerms));
  c->SetRef(C::kSalesRep, TextOr(aSalesRep));
  c->SetRef(C::kSalesTaxCode, TextOr(aSalesTaxCode));
  c->SetRef(C::kSalesTaxItem, TextOr(aSalesTaxItem));
  c->SetText(C::kResaleNumber, TextOr(aResaleNumber));
  if (!aCreditLimit.IsMissing() && aCreditLimit.ToCurrency().scaled != 0) c->SetCreditLimit(aCreditLimit.ToCurrency());
  if (!aOpeningBalance.IsMissing()) c->SetOpeningBalance(aOpeningBalance.ToCurrency());
  if (!aOpeningBalanceDate.IsMissing()) c->SetOpeningBalanceDate(aOpeningBalanceDate.ToDate());
  if (!aJobStatus.IsMissing()) c->SetJobStatus(aJobStatus.ToInt32());
  if (!aJobStartDate.IsMissing()) c->SetJobStartDate(aJobStartDate.ToDate());
  if (!aJobProjectedEndDate.IsMissing()) c->SetJobProjectedEndDate(aJobProjectedEndDate.ToDate());
  if (!aJobEndDate.IsMissing()) c->SetJobEndDate(aJobEndDate.ToDate());
  c->SetText(C::kJobDescription, TextOr(aJobDescription));
  c->SetRef(C::kJobType, TextOr(aJobType));
  c->SetText(C::kAccountNumber, TextOr(aAccountNumber));
  c->SetText(C::kAltContact, TextOr(aAltContact));
  c->SetText(C::kAltPhone, TextOr(aAltPhone));
  c->SetText(C::kCompanyName, TextOr(aCompanyName));
  c->SetText(C::kContact, TextOr(aContact));
  c->SetText(C::kEmail, TextOr(aEmail));
  c->SetText(C::kFax, TextOr(aFax));
  c->SetText(C::kFirstName, TextOr(aFirstName));
  c->SetIsActive(aIsActive.IsMissing() ? true : aIsActive.ToBool());
  c->SetText(C::kLastName, TextOr(aLastName));
  c->SetText(C::kMiddleName, TextOr(aMiddleName));
  c->SetText(C::kPhone, TextOr(aPhone));
  c->SetText(C::kSalutation, TextOr(aSalutation));
  const com::Variant billTo[] = {aBillToLine1, aBillToLine2, aBillToLine3, aBillToCity, aBillToState, aBillToPostalCode, aBillToCountry};
  const com::Variant shipTo[] = {aShipToLine1, aShipToLine2, aShipToLine3, aShipToCity, aShipToState, aShipToPostalCode, aShipToCountry};
  c->BillTo()->Fill(billTo);
  c->ShipTo()->Fill(shipTo);
  AddNew(c);
  return c;
}

bool Customers::Rename(Customer& Cust, const std::string& NewName) {
  const std::string parent = Cust.Parent();
  const std::string newKey = parent.empty() ? NewName : parent + ":" + NewName;
  // The package is asked by a list of its own, so this one keeps what it holds. A job is looked
  // up under its parent's full name and the new name: the bare name would find a customer at the
  // top of the list and refuse the job's rename, or miss a sibling job of that name.
  auto scratch = com::MakeObject<Customers>();
  if (auto found = scratch->GetByFullName(newKey); found && found->ListID() != Cust.ListID()) return false;
  if (Cust.ObjectState() == qoObjectStateNew) {
    Cust.SetGuardedName(NewName);  // held under its pending key, which does not change
    return true;
  }
  // The new key is tested before anything changes: another customer under it is the list's
  // duplicate-key error, and the customer stays where it was under its old name. Renamed, it
  // joins the end of the list under its new full name.
  MoveRenamedToEnd(*this, Cust, newKey, [&] {
    Cust.SetName(NewName);
    Cust.SetObjectState(qoObjectStateDirty);
  });
  return true;
}

bool Customers::RenameMember(com::Variant& cust, const std::string& name) {
  auto* customer = dynamic_cast<Customer*>(cust.ToDispatch().get());
  if (!customer) com::RaiseTypeMismatch("Customer");
  return Rename(*customer, name);
}

std::int32_t Customers::AddExisting(const com::ComPtr<Customer>& oNew) {
  if (IsMaster()) com::Raise(kErrOnMaster, "Customer", kOnMasterText);
  AddObject(oNew);
  return Count();
}

// Only a customer: the collection hands its elements out as customers.
std::int32_t Customers::AddExistingMember(const com::Variant& oNew) {
  auto* customer = dynamic_cast<Customer*>(oNew.ToDispatch().get());
  if (!customer) com::RaiseTypeMismatch("Customer");
  return AddExisting(com::ComPtr<Customer>(customer));
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kCustomersOrder[] = {
    "Fields", "CustomFieldNames", "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count",
    "NewEnum", "Remove", "Clear", "AddExisting", "Add", "Delete", "Rename", "GetCount", "GetFirst",
    "GetNext", "GetAll", "GetActive", "GetByFullName", "GetByListID", "GetByListIDs", "GetByFullNames",
    "GetByNameRange", "GetByNameMatch", "GetByDateSpan", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& Customers::Table() const {
  using C = Customers;
  static const auto table = MembersInOrder(
      "Customers",
      com::DispatchTable::Build<C>("Customers")
          .Property("Fields", &C::Fields, &C::SetFields)
          .Property("IncludeDataExtensions", &C::IncludeDataExtensions, &C::SetIncludeDataExtensions)
          .Method("Item", &C::Item, com::DISPID_VALUE)
          .Method("AddExisting", &C::AddExistingMember)
          .Method("Add", &C::AddMember)
          .Method("Rename", &C::RenameMember)
          .Get("CustomFieldNames", &C::CustomFieldNamesMember)
          .Method("GetCount", &C::GetCount)
          .Method("GetFirst", &C::GetFirstMember)
          .Method("GetNext", &C::GetNextMember)
          .Method("GetByListIDs", &C::ListIDsForm)
          .Method("GetByFullNames", &C::FullNamesForm)
          .Inherit(BalanceMembers())
          .Done(),
      kCustomersOrder);
  return table;
}

}  // namespace tandrel
