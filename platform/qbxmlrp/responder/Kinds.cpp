// The table of request kinds.
#include "Kinds.h"

#include <sstream>
#include <unordered_map>

namespace qbxmlrp {

void Kinds::Add(const std::string& rqName, const std::string& line, Handler handler, Set set, Undo undo) {
  descriptions_.Define(rqName, line);
  kinds_[rqName] = Kind{std::move(handler), set, undo};
}

void Kinds::AddFlat(const std::string& rqName, FlatHandler handler) { kinds_.at(rqName).flat = std::move(handler); }

const Kinds::Kind* Kinds::Find(std::string_view rqName) const {
  auto it = kinds_.find(rqName);
  return it == kinds_.end() ? nullptr : &it->second;
}

const Kinds& Kinds::All() {
  static const Kinds* all = [] {
    auto* k = new Kinds;
    Descriptions& d = k->descriptions();
    d.Define("Ref", "ListID:id FullName");
    // A reference's full name is as long as the names of its list may be (the references to
    // items, to any list object and to a sales rep's entity changed with a version; left open).
    std::unordered_map<std::string, std::string> byList;
    const std::pair<int, const char*> limits[] = {
        {3, "CustomerSalesTaxCodeRef DefaultNonTaxableSalesTaxCodeRef DefaultTaxableSalesTaxCodeRef PurchaseTaxCodeRef "
            "SalesTaxCodeRef"},
        {5, "SalesRepRef"},
        {15, "DefaultShipMethodRef ShipMethodRef"},
        {31, "BillingRateRef DefaultItemSalesTaxRef DiscountTermsRef EmployeeRef FromInventorySiteLocationRef "
             "FromInventorySiteRef InventorySiteLocationRef InventorySiteRef ItemGroupRef ItemPurchaseTaxRef ItemSalesTaxRef "
             "OverrideUOMSetRef ParentSiteRef PaymentMethodRef PayrollItemWageRef PreferredPaymentMethodRef PriceLevelRef "
             "SimpleListObjRef TemplateRef TermsRef ToInventorySiteLocationRef ToInventorySiteRef UnitOfMeasureSetRef VehicleRef"},
        {41, "PrefVendorRef TaxAgencyVendorRef TaxVendorRef VendorListObjRef VendorRef"},
        {64, "CurrencyRef HomeCurrencyRef"},
        {101, "CustomerMsgRef"},
        {159, "APAccountRef ARAccountRef AccountRef AssetAccountRef BankAccountRef COGSAccountRef ClassRef "
              "CreditCardAccountRef CustomerTypeRef DefaultDiscountAccountRef DepositToAccountRef DiscountAccountRef "
              "DiscountClassRef ExpenseAccountRef FinanceChargeAccountRef IncomeAccountRef ItemInventoryAssemblyRef "
              "ItemInventoryRef ItemServiceRef JobTypeRef LiabilityAccountRef OverrideClassRef OverrideItemAccountRef "
              "PrefillAccountRef RefundFromAccountRef TaxOnPurchasesAccountRef TaxOnSalesAccountRef TransferFromAccountRef "
              "TransferToAccountRef VendorTypeRef"},
        {209, "CustomerListObjRef CustomerRef EntityListObjRef EntityRef LeadListObjRef LeadRef PayeeEntityRef "
              "ShipToEntityRef SupervisorListObjRef SupervisorRef"}};
    for (const auto& [length, names] : limits) {
      const std::string form = "Ref" + std::to_string(length);
      d.Define(form, "ListID:id FullName:text(" + std::to_string(length) + ")");
      std::istringstream in(names);
      for (std::string name; in >> name;) byList[name] = form;
    }
    d.Specialise("Ref", std::move(byList));
    d.Define("NameFilter", "MatchCriterion!:enum(StartsWith,Contains,EndsWith) Name!");
    d.Define("NameRangeFilter", "FromName ToName");
    AddCompanyKinds(*k);
    AddListKinds(*k);
    AddTransactionKinds(*k);
    AddTimeTrackingKinds(*k);
    AddBankingKinds(*k);
    AddItemKinds(*k);
    AddSalesKinds(*k);
    AddPaymentKinds(*k);
    AddInventoryKinds(*k);
    AddBillPaymentKinds(*k);
    AddDataExtKinds(*k);
    AddSubscriptionKinds(*k);
    AddDeletedKinds(*k);
    AddReportKinds(*k);
    return k;
  }();
  return *all;
}

}  // namespace qbxmlrp
