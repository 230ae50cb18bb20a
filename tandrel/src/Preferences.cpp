#include "tandrel/Preferences.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

using K = Preferences::Kind;

constexpr std::array<Preferences::Row, Preferences::kRowCount> kRows{{
    {"IsAutomaticLoginAllowed", "IsAutomaticLoginAllowed", K::Boolean, 0},
    {"AutomaticLoginUserName", "AutomaticLoginUserName", K::Text, 0},
    {"IsSensitiveDataAccessAllowed", "IsPersonalDataAccessAllowed", K::Boolean, 0},
    {"IsUsingAccountNumbers", "IsUsingAccountNumbers", K::Boolean, 0},
    {"IsRequiringAccounts", "IsRequiringAccounts", K::Boolean, 0},
    {"IsUsingClassTracking", "IsUsingClassTracking", K::Boolean, 0},
    {"IsUsingAuditTrail", "IsUsingAuditTrail", K::Boolean, 0},
    {"IsAssigningJournalNumbers", "IsAssigningJournalEntryNumbers", K::Boolean, 0},
    {"ClosingDate", "ClosingDate", K::Date, 0},
    {"AnnualInterestRate", "AnnualInterestRate", K::Amount, 0},
    {"MinimumFinanceCharge", "MinFinanceCharge", K::Amount, 0},
    {"GracePeriod", "GracePeriod", K::Integer, 0},
    {"FinanceChargeAccount", "FinanceChargeAccountRef", K::Reference, 1},
    {"IsAssessingForOverdueCharges", "IsAssessingForOverdueCharges", K::Boolean, 0},
    {"CalculateChargesFrom", "CalculateChargesFrom", K::Enumeration, qoeCalculateChargesFrom},
    {"IsMarkedToBePrinted", "IsMarkedToBePrinted", K::Boolean, 0},
    {"IsUsingEstimates", "IsUsingEstimates", K::Boolean, 0},
    {"IsUsingProgressInvoicing", "IsUsingProgressInvoicing", K::Boolean, 0},
    {"IsPrintingItemsWithZeroAmounts", "IsPrintingItemsWithZeroAmounts", K::Boolean, 0},
    {"IsUsingInventory", "IsUsingInventory", K::Boolean, 0},
    {"DaysBillsAreDue", "DaysBillsAreDue", K::Integer, 0},
    {"IsAutomaticallyUsingDiscounts", "IsAutomaticallyUsingDiscounts", K::Boolean, 0},
    {"DefaultDiscountAccount", "DefaultDiscountAccountRef", K::Reference, 1},
    {"AgingReportBasis", "AgingReportBasis", K::Enumeration, qoeAgingReportBasis},
    {"SummaryReportBasis", "SummaryReportBasis", K::Enumeration, qoeSummaryReportBasis},
    {"DefaultShipMethod", "DefaultShipMethodRef", K::Reference, 9},
    {"DefaultFOB", "DefaultFOB", K::Text, 0},
    {"DefaultMarkup", "DefaultMarkup", K::Amount, 0},
    {"IsTrackingReimbursedExpensesAsIncome", "IsTrackingReimbursedExpensesAsIncome", K::Boolean, 0},
    {"IsAutoApplyingPayments", "IsAutoApplyingPayments", K::Boolean, 0},
    {"DefaultItemSalesTax", "DefaultItemSalesTaxRef", K::Reference, 4},
    {"PaySalesTax", "PaySalesTax", K::Enumeration, qoePaySalesTax},
    {"DefaultTaxableSalesTaxCode", "DefaultTaxableSalesTaxCodeRef", K::Reference, 2},
    {"DefaultNonTaxableSalesTaxCode", "DefaultNonTaxableSalesTaxCodeRef", K::Reference, 2},
    {"FirstDayOfWeek", "FirstDayOfWeek", K::Enumeration, qoeDayOfWeek},
}};

constexpr std::string_view kGroups[] = {"AccountingPreferences",    "FinanceChargePreferences",
                                        "JobsAndEstimatesPreferences", "PurchasesAndVendorsPreferences",
                                        "ReportsPreferences",       "SalesAndCustomersPreferences",
                                        "SalesTaxPreferences",      "TimeTrackingPreferences",
                                        "CurrentAppAccessRights"};

com::Variant Initial(const Preferences::Row& row) {
  switch (row.kind) {
    case K::Boolean: return com::Variant(false);
    case K::Integer: return com::Variant(std::int16_t{0});
    case K::Amount: return com::Variant(com::Currency{0});
    case K::Date: return com::Variant(com::Date{0});
    case K::Text: return com::Variant(std::string());
    case K::Enumeration: return com::Variant(std::int32_t{0});
    case K::Reference: {
      auto ref = com::MakeObject<qcListObjectRef>();
      ref->SetList(row.detail);
      return com::Variant(ref);
    }
  }
  return {};
}

bool BooleanOf(const std::string& text) {
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  com::RaiseTypeMismatch("Preferences");
}

}  // namespace

const std::array<Preferences::Row, Preferences::kRowCount>& Preferences::Rows() { return kRows; }

Preferences::Preferences() {
  for (std::size_t i = 0; i < kRows.size(); ++i) values_[i] = Initial(kRows[i]);
}

com::Variant Preferences::Value(std::size_t index) const {
  if (index < 3) RequireVersion(20000);
  if (kRows[index].kind == K::Reference) return com::Variant(Reference(kRows[index].property)->FullName());
  return values_[index];
}

com::Variant Preferences::Value(std::string_view property) const {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (property == kRows[i].property) return Value(i);
  com::Raise(438, "Preferences", "Object doesn't support this property or method");
}

com::ComPtr<qcListObjectRef> Preferences::Reference(std::string_view property) const {
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (property == kRows[i].property && kRows[i].kind == K::Reference)
      return dynamic_cast<qcListObjectRef*>(values_[i].ToDispatch().get());
  return nullptr;
}

void Preferences::LoadFromDom(const xml::Node& record) {
  for (auto c = record.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    for (auto group : kGroups)
      if (name == group) LoadGroup(*c);
  }
}

void Preferences::LoadGroup(const xml::Node& group) {
  for (auto c = group.firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string name = c->baseName();
    if (name == "HomeCurrencyRef") {
      // The reference's FullName, which follows its ListID; a reference that holds only one of
      // the two (the package may send either alone) has no second child, and taking one would
      // end the connect, so the FullName is found by name.
      if (auto fullName = ChildElement(*c, "FullName")) homeCurrency_ = fullName->text();
      continue;
    }
    for (std::size_t i = 0; i < kRows.size(); ++i) {
      const Row& row = kRows[i];
      if (name != row.element) continue;
      std::string text = c->text();
      switch (row.kind) {
        case K::Boolean: values_[i] = com::Variant(BooleanOf(text)); break;
        case K::Integer: values_[i] = com::Variant(com::Variant(text).ToInt16()); break;
        case K::Amount: values_[i] = com::Variant(XmlToCurrency(text)); break;
        case K::Date: values_[i] = com::Variant(XmlToDate(text)); break;
        case K::Text: values_[i] = com::Variant(text); break;
        case K::Enumeration: values_[i] = com::Variant(XmlToEnum(text, row.detail)); break;
        case K::Reference: dynamic_cast<qcListObjectRef*>(values_[i].ToDispatch().get())->FromDom(*c); break;
      }
      if (name == "FirstDayOfWeek") timeTracking_ = true;
      if (name == "IsPersonalDataAccessAllowed") State().session.personalDataAllowed = values_[i].ToBool();
    }
  }
}

const com::DispatchTable& Preferences::Table() const {
  using P = Preferences;
  static_assert(kRowCount == 35);
  static const auto table = com::DispatchTable::Build<P>("Preferences")
                                .Get("IsAutomaticLoginAllowed", &P::At<0>)
                                .Get("AutomaticLoginUserName", &P::At<1>)
                                .Get("IsSensitiveDataAccessAllowed", &P::At<2>)
                                .Get("ObjectState", &P::ObjectState)
                                .Property("UserData", &P::UserData, &P::SetUserData)
                                .Get("IsUsingAccountNumbers", &P::At<3>)
                                .Get("IsRequiringAccounts", &P::At<4>)
                                .Get("IsUsingClassTracking", &P::At<5>)
                                .Get("IsUsingAuditTrail", &P::At<6>)
                                .Get("IsAssigningJournalNumbers", &P::At<7>)
                                .Get("ClosingDate", &P::At<8>)
                                .Get("AnnualInterestRate", &P::At<9>)
                                .Get("MinimumFinanceCharge", &P::At<10>)
                                .Get("GracePeriod", &P::At<11>)
                                .Get("FinanceChargeAccount", &P::At<12>)
                                .Get("IsAssessingForOverdueCharges", &P::At<13>)
                                .Get("CalculateChargesFrom", &P::At<14>)
                                .Get("IsMarkedToBePrinted", &P::At<15>)
                                .Get("IsUsingEstimates", &P::At<16>)
                                .Get("IsUsingProgressInvoicing", &P::At<17>)
                                .Get("IsPrintingItemsWithZeroAmounts", &P::At<18>)
                                .Get("IsUsingInventory", &P::At<19>)
                                .Get("DaysBillsAreDue", &P::At<20>)
                                .Get("IsAutomaticallyUsingDiscounts", &P::At<21>)
                                .Get("DefaultDiscountAccount", &P::At<22>)
                                .Get("AgingReportBasis", &P::At<23>)
                                .Get("SummaryReportBasis", &P::At<24>)
                                .Get("DefaultShipMethod", &P::At<25>)
                                .Get("DefaultFOB", &P::At<26>)
                                .Get("DefaultMarkup", &P::At<27>)
                                .Get("IsTrackingReimbursedExpensesAsIncome", &P::At<28>)
                                .Get("IsAutoApplyingPayments", &P::At<29>)
                                .Get("DefaultItemSalesTax", &P::At<30>)
                                .Get("PaySalesTax", &P::At<31>)
                                .Get("DefaultTaxableSalesTaxCode", &P::At<32>)
                                .Get("DefaultNonTaxableSalesTaxCode", &P::At<33>)
                                .Get("FirstDayOfWeek", &P::At<34>)
                                .Get("TimeTrackingEnabled", &P::TimeTrackingEnabled)
                                .Get("HomeCurrency", &P::HomeCurrency)
                                .Done();
  return table;
}

}  // namespace tandrel
