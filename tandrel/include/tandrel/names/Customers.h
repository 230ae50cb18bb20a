// `Customers`: the customers and jobs. A New customer is held under its pending key and, once
// the package has added it, under its full name; a rename tests the new name before it changes
// anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com/variant.h"
#include "tandrel/CustomFieldNames.h"
#include "tandrel/names/BalanceQueries.h"
#include "tandrel/names/Customer.h"
#include "tandrel/qcList.h"

namespace tandrel {

class Customers : public BalanceQueries<ListCollection<Customer>> {
 public:
  Customers() : BalanceQueries<ListCollection<Customer>>(kCustomerTraits) {}

  bool IncludeDataExtensions() const { return includeDataExtensions_; }
  void SetIncludeDataExtensions(bool value);  // from qbXML 2.0
  com::ComPtr<Customer> Item(const com::Variant& vntIndexKey) const {
    return com::ComPtr<Customer>(static_cast<Customer*>(qcList::Item(vntIndexKey).get()));
  }
  // A new customer, master only; the other fields through its setters. Nothing is sent until
  // `Commit`.
  com::ComPtr<Customer> Add(const std::string& Name, const std::string& Parent = {});
  // False when the package holds another customer of that full name. A New customer keeps its
  // pending key and its place; any other moves to the end of the list under its new full name.
  // A customer held in the list whose new full name another element holds raises the list's
  // duplicate-key error (457) and keeps its name.
  bool Rename(Customer& Cust, const std::string& NewName);
  // A customer of the caller's under its key; refused on the master. The new count.
  std::int32_t AddExisting(const com::ComPtr<Customer>& oNew);
  using qcList::GetByFullNames;
  using qcList::LoadFromRetList;
  using qcList::GetByListIDs;
  // The reply fields (`qoFields` codes) the full queries, the look-ups of many by full name and
  // the pages ask for, from qbXML 4.0: "FullName" and "ParentRef", then the element of each code
  // from index 1 up (an element at index 0 is not asked for). Setting them marks the list as
  // asking even when the version refuses the array (0x800403ED, the old array kept).
  com::Variant Fields() const { return fields_; }
  void SetFields(const com::Variant& value);
  // How many customers the package holds, by a query of the count alone (qbXML 5.0).
  std::int32_t GetCount();
  // A page of every customer through the package's iterator (qbXML 5.0): `GetFirst` starts it
  // with `MaxReturned` a page, `GetNext` asks for the next page of it. Each page replaces what
  // the list holds (or goes to the database at `sMDBPath`); both return `Count`.
  std::int32_t GetFirst(std::int32_t MaxReturned, const std::string& sMDBPath = {});
  std::int32_t GetNext(const std::string& sMDBPath = {});
  // "CustomersChanged(Custs)": raised by a commit with the customers the package added or
  // changed (a list of the caller's), once every response was read and before the error mode
  // raises.
  com::ConnectionPoint& Events() { return events_; }
  // The names of the company's custom fields of customers, in seven places; read once.
  std::vector<std::string> CustomFieldNames() { return customFieldNames_.Names(); }

  const com::DispatchTable& Table() const override;

 protected:
  bool IncludesDataExtensions() const override { return includeDataExtensions_; }
  CommitOptions CommitSettings() const override;
  bool WritesRetElements() const override;
  bool EmptiedByFullQueries() const override { return true; }
  // A customer the package has just added leaves its place for the end of the list, under its
  // full name.
  bool MovesRekeyedToEnd() const override { return true; }
  // Every query is framed by the list itself, without a requestID, and ends with the owner IDs.
  bool FullQueriesFramedAsFilters() const override { return true; }
  bool LookupsCarryRequestID() const override { return false; }
  // Request ids are not held to 16 bits: the donors' post puts every donor it sends in this
  // list, and a post of more than 32767 donors must not fail before anything is sent.
  // A customer written in the answer form is no request to send.
  bool AnswerFormCounts() const override { return false; }
  bool FiltersAskDataExtensions() const override { return true; }
  // A lookup of several customers that some of them miss (500) is a refusal like any other:
  // recorded, and nothing loaded.
  bool LookupsOfManyTakePartAnswers() const override { return false; }
  bool DateSpanTakesEveryOperator() const override { return true; }
  void WriteRetElements(xmlBldr& b) const override;
  std::string DuplicateKeyText(const std::string& key) const override {
    return "The Customer:Job: " + key + " is duplicated in the QuickBooks file.";
  }
  // A customer stored under a full name the list holds already (a query's answer, a look-up,
  // `AddExisting`, a saved answer's load) names the duplicate; nothing is stored.
  [[noreturn]] void RaiseKeyHeld(const qcListObject& o) const override;
  void AfterCommit(const qcListObject* member) override { SaveElementsDataExtensions(member); }

 private:
  // Every argument of the automation form is optional.
  com::ComPtr<Customer> AddMember(const com::Variant& aName, const com::Variant& aParent, const com::Variant& aCustomerType, const com::Variant& aTerms, const com::Variant& aSalesRep, const com::Variant& aSalesTaxCode, const com::Variant& aSalesTaxItem, const com::Variant& aResaleNumber, const com::Variant& aCreditLimit, const com::Variant& aOpeningBalance, const com::Variant& aOpeningBalanceDate, const com::Variant& aJobStatus, const com::Variant& aJobStartDate, const com::Variant& aJobProjectedEndDate, const com::Variant& aJobEndDate, const com::Variant& aJobDescription, const com::Variant& aJobType, const com::Variant& aAccountNumber, const com::Variant& aAltContact, const com::Variant& aAltPhone, const com::Variant& aCompanyName, const com::Variant& aContact, const com::Variant& aEmail, const com::Variant& aFax, const com::Variant& aFirstName, const com::Variant& aMiddleName, const com::Variant& aLastName, const com::Variant& aIsActive, const com::Variant& aPhone, const com::Variant& aSalutation, const com::Variant& aBillToLine1, const com::Variant& aBillToLine2, const com::Variant& aBillToLine3, const com::Variant& aBillToCity, const com::Variant& aBillToState, const com::Variant& aBillToPostalCode, const com::Variant& aBillToCountry, const com::Variant& aShipToLine1, const com::Variant& aShipToLine2, const com::Variant& aShipToLine3, const com::Variant& aShipToCity, const com::Variant& aShipToState, const com::Variant& aShipToPostalCode, const com::Variant& aShipToCountry);
  // A new customer named under its parent, not yet in the list; master only.
  com::ComPtr<Customer> Started(const std::string& Name, const std::string& Parent);
  bool RenameMember(com::Variant& cust, const std::string& name);
  std::int32_t AddExistingMember(const com::Variant& oNew);
  com::Variant CustomFieldNamesMember() { return customFieldNames_.AsArray(); }
  std::int32_t GetFirstMember(std::int32_t max, std::optional<std::string> path) { return GetFirst(max, path.value_or("")); }
  std::int32_t GetNextMember(std::optional<std::string> path) { return GetNext(path.value_or("")); }
  // A page's request: the iterator's attributes, `MaxReturned` always, the reply fields.
  std::int32_t Page(const QueryFrame& frame, std::int32_t maxReturned, const std::string& path);

  CustomFieldNameList customFieldNames_{14, 7};  // the object type of customers

  bool includeDataExtensions_ = false;
  com::Variant fields_;
  bool fieldsSet_ = false;
  std::string iteratorId_;
  std::int32_t pageSize_ = 0;
  // The commit's accepted customers, handed to the event once every response was read.
  mutable std::vector<com::ComPtr<Customer>> changed_;
  mutable com::ConnectionPoint events_;
};

}  // namespace tandrel
