// `Customers`: the customers and jobs. A New customer is held under its pending key and, once
// the package has added it, under its full name; a rename tests the new name before it changes
// anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // False when the package holds another customer of that full name. A customer held in the
  // list whose new full name another element holds raises 0x800403F9 and keeps its name.
  bool Rename(Customer& Cust, const std::string& NewName);
  // A customer of the caller's under its key; refused on the master. The new count.
  std::int32_t AddExisting(const com::ComPtr<Customer>& oNew);
  using qcList::GetByFullNames;
  using qcList::GetByListIDs;
  // The names of the company's custom fields of customers, in seven places; read once.
  std::vector<std::string> CustomFieldNames() { return customFieldNames_.Names(); }

  const com::DispatchTable& Table() const override;

 protected:
  bool IncludesDataExtensions() const override { return includeDataExtensions_; }
  CommitOptions CommitSettings() const override { return {.packageField = "QuickBooks response: "}; }
  std::string DuplicateKeyText(const std::string& key) const override {
    return "The Customer:Job: " + key + " is duplicated in the QuickBooks file.";
  }
  void AfterCommit(const qcListObject* member) override { SaveElementsDataExtensions(member); }

 private:
  // Every argument of the automation form is optional.
  com::ComPtr<Customer> AddMember(const com::Variant& aName, const com::Variant& aParent, const com::Variant& aCustomerType, const com::Variant& aTerms, const com::Variant& aSalesRep, const com::Variant& aSalesTaxCode, const com::Variant& aSalesTaxItem, const com::Variant& aResaleNumber, const com::Variant& aCreditLimit, const com::Variant& aOpeningBalance, const com::Variant& aOpeningBalanceDate, const com::Variant& aJobStatus, const com::Variant& aJobStartDate, const com::Variant& aJobProjectedEndDate, const com::Variant& aJobEndDate, const com::Variant& aJobDescription, const com::Variant& aJobType, const com::Variant& aAccountNumber, const com::Variant& aAltContact, const com::Variant& aAltPhone, const com::Variant& aCompanyName, const com::Variant& aContact, const com::Variant& aEmail, const com::Variant& aFax, const com::Variant& aFirstName, const com::Variant& aMiddleName, const com::Variant& aLastName, const com::Variant& aIsActive, const com::Variant& aPhone, const com::Variant& aSalutation, const com::Variant& aBillToLine1, const com::Variant& aBillToLine2, const com::Variant& aBillToLine3, const com::Variant& aBillToCity, const com::Variant& aBillToState, const com::Variant& aBillToPostalCode, const com::Variant& aBillToCountry, const com::Variant& aShipToLine1, const com::Variant& aShipToLine2, const com::Variant& aShipToLine3, const com::Variant& aShipToCity, const com::Variant& aShipToState, const com::Variant& aShipToPostalCode, const com::Variant& aShipToCountry);
  bool RenameMember(com::Variant& cust, const std::string& name);
  std::int32_t AddExistingMember(const com::Variant& oNew);
  com::Variant CustomFieldNamesMember() { return customFieldNames_.AsArray(); }

  CustomFieldNameList customFieldNames_{14, 7};  // the object type of customers

  bool includeDataExtensions_ = false;
};

}  // namespace tandrel
