// The open company file: its identification as the company query's reply gives it, and the
// root of what the library holds for it: one instance of every collection (the master ones
// marked) and `Lists`, the master lists by the keys of their list types.
#pragma once

#include <array>
#include <string>

#include "com/object.h"
#include "tandrel/CollectionStubs.h"
#include "tandrel/Lists.h"
#include "tandrel/qcErrors.h"
#include "xml/node.h"

namespace tandrel {

class Company : public com::Object {
 public:
  Company();

  // Reads the company query's response element (its `CompanyRet`, found by name).
  void FromDom(const xml::Node& response);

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
  std::int32_t ObjectType() const { return 56; }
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
  template <std::size_t I>
  com::ComPtr<com::Object> CollectionAt() {
    return Collection(I);
  }
  std::array<com::ComPtr<com::Object>, kCompanyCollectionCount> collections_;
  com::ComPtr<Lists> lists_;
  com::ComPtr<qcErrors> errors_;
  std::string name_, legalName_, phone_, fax_, email_, emailForCustomers_, webSite_, taxForm_;
  int firstMonthFiscalYear_ = 0, firstMonthIncomeTaxYear_ = 0;
};

}  // namespace tandrel
