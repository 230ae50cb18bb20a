// The open company file: its identification as the company query's reply gives it. The
// collections, preferences, addresses and company-wide requests come with the object layer.
#pragma once

#include <string>

#include "com/object.h"
#include "xml/node.h"

namespace tandrel {

class Company : public com::Object {
 public:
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

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.Company"; }

 private:
  std::string name_, legalName_, phone_, fax_, email_, emailForCustomers_, webSite_, taxForm_;
  int firstMonthFiscalYear_ = 0, firstMonthIncomeTaxYear_ = 0;
};

}  // namespace tandrel
