#include "tandrel/Company.h"

#include "com/dispatch.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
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

}  // namespace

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
                                .Done();
  return table;
}

}  // namespace tandrel
