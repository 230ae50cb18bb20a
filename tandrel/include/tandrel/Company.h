// The open company file: its identification as the company query's reply gives it, and the
// root of what the library holds for it: one instance of every collection (the master ones
// marked) and `Lists`, the master lists by the keys of their list types.
#pragma once

#include <array>
#include <string>

#include "com/object.h"
#include "tandrel/Address.h"
#include "tandrel/CollectionStubs.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/Lists.h"
#include "tandrel/Preferences.h"
#include "tandrel/qcErrors.h"
#include "tandrel/xmlBldr.h"
#include "xml/node.h"

namespace tandrel {


class xmlBldr;

class Company : public com::Object {
 public:
  Company();

  ~Company() override;

  // Reads the company query's response element: every child of its records (fields not in
  // the reply keep their values).
  void FromDom(const xml::Node& response);
  // Starts a message in `b` holding the company query (with the application's owner when one
  // is registered) and sends it: the connect's query and `Refresh` are the same request.
  static com::ComPtr<xml::Document> SendQuery(xmlBldr& b);

  std::string Name() const { return name_; }
  std::string LegalName() const { return legalName_; }
  std::string Phone() const { return phone_; }
  std::string Fax() const { return fax_; }
  std::string Email() const { return email_; }
  std::string EmailForCustomers() const { return emailForCustomers_; }
  std::string WebSite() const { return webSite_; }
  std::string FirstMonthFiscalYear() const { return std::to_string(firstMonthFiscalYear_); }
  std::string FirstMonthIncomeTaxYear() const { return std::to_string(firstMonthIncomeTaxYear_); }
  std::string qbEnumTaxForm() const { return taxForm_; }
  std::string CompanyType() const { return companyType_; }
  std::string EIN() const { return ein_; }
  bool IsSampleCompany() const { return isSampleCompany_; }
  com::ComPtr<tandrel::Address> GetAddress() const { return address_; }
  com::ComPtr<tandrel::Address> AddressForCustomers() const { return addressForCustomers_; }
  com::ComPtr<tandrel::Address> LegalAddress() const { return legalAddress_; }
  std::int32_t ObjectType() const { return 56; }
  com::ComPtr<Preferences> GetPreferences();
  // The public field definitions, loaded once on the first read.
  com::ComPtr<DataExtensionDefinitions> CustomFields();
  // The application's definitions, loaded once on the first read after its GUID is registered.
  com::ComPtr<DataExtensionDefinitions> ApplicationFields();
  // The application's values on the company; the owner set to the registered GUID on each read.
  com::ComPtr<DataExtensions> CompanyApplicationFields();
  std::int32_t SaveApplicationFields();
  std::int32_t Commit();
  // The full name of the first account of the kind (accounts receivable, payable, bank), kept
  // once found; empty (and asked again next time) while there is none.
  std::string DefaultARAccount() { return DefaultAccount(2, defaultAR_); }
  std::string DefaultAPAccount() { return DefaultAccount(1, defaultAP_); }
  std::string DefaultBankAccount() { return DefaultAccount(3, defaultBank_); }
  // The company as a vendor record of a vendor query reply, into the caller's builder.
  std::int32_t XMLVendorQueryRs(xmlBldr& cxmlbldr, std::int16_t iRequestId);
  // The cleared state of a transaction (line); the reply is read for its status, which is
  // recorded in `Errors`.
  std::int32_t SetClearedStatus(std::int32_t ClearedStatus, const std::string& TxnId, const std::string& TxnLineId);
  com::Date LastCondenseTime() { return ActivityTime("LastCondenseTime"); }
  com::Date LastRestoreTime() { return ActivityTime("LastRestoreTime"); }
  // Reads the company again; a reply with a status raises it.
  void Refresh();
  com::ComPtr<Lists> GetLists() const { return lists_; }
  com::ComPtr<qcErrors> Errors();
  // The collection of row `index` of `CompanyCollections()`, made on first read when the row says so.
  com::ComPtr<com::Object> Collection(std::size_t index);
  // The collection under the property's name ("Accounts"), or null for a name no row has.
  com::ComPtr<com::Object> Collection(std::string_view property);
  // Validates every list of `Lists`; a failing one is named by its key in `Errors`.
  bool ValidateAll();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.Company"; }

 private:
  std::string DefaultAccount(std::int32_t accountType, std::string& cache);
  com::Date ActivityTime(const char* field);
  xmlBldr& Builder();
  std::int32_t XMLVendorQueryRsMember(com::Variant& b, std::int16_t id);
  template <std::size_t I>
  com::ComPtr<com::Object> CollectionAt() {
    return Collection(I);
  }
  std::array<com::ComPtr<com::Object>, kCompanyCollectionCount> collections_;
  com::ComPtr<Lists> lists_;
  com::ComPtr<qcErrors> errors_;
  com::ComPtr<tandrel::Address> address_, addressForCustomers_, legalAddress_;
  com::ComPtr<DataExtensions> companyApplicationFields_;
  com::ComPtr<Preferences> preferences_;
  com::ComPtr<xmlBldr> builder_;
  bool customFieldsLoaded_ = false, applicationFieldsLoaded_ = false;
  std::string defaultAR_, defaultAP_, defaultBank_;
  std::string name_, legalName_, phone_, fax_, email_, emailForCustomers_, webSite_, taxForm_, companyType_, ein_;
  bool isSampleCompany_ = false;
  int firstMonthFiscalYear_ = 0, firstMonthIncomeTaxYear_ = 0;
};

}  // namespace tandrel
