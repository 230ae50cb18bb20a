// The table of request kinds.
#include "Kinds.h"

#include <sstream>
#include <unordered_map>

namespace qbxmlrp {

// Adding a name again replaces its whole entry: the fresh Kind has an empty `flat`, so a flat
// handler given earlier is lost.
void Kinds::Add(const std::string& rqName, const std::string& line, Handler handler, Set set, Undo undo) {
  descriptions_.Define(rqName, line);
  kinds_[rqName] = Kind{std::move(handler), set, undo};
}

// `at` throws std::out_of_range for a name not yet added, so Add must come first, as in
// AddListKinds.
void Kinds::AddFlat(const std::string& rqName, FlatHandler handler) { kinds_.at(rqName).flat = std::move(handler); }

// Returns nullptr for an unknown name. The map's transparent comparator takes the view without
// building a string, and later additions leave the returned pointer valid because map nodes don't
// move.
const Kinds::Kind* Kinds::Find(std::string_view rqName) const {
  auto it = kinds_.find(rqName);
  return it == kinds_.end() ? nullptr : &it->second;
}

// Written by length but returned by name, so TextForm can look up the head of a path:
// "TermsRef/FullName" finds 31 and becomes "text(31)".
const std::unordered_map<std::string, std::size_t>& ReferenceNameLimits() {
  // The references to items, to any list object and to a sales rep's entity changed with a
  // version and are left open.
  static const std::unordered_map<std::string, std::size_t> limits = [] {
    // Adjacent literals join into one string, so each piece but the last of a row must end in a
    // space, or two names would run together as one.
    const std::pair<std::size_t, const char*> lists[] = {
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
    std::unordered_map<std::string, std::size_t> out;
    for (const auto& [length, names] : lists) {
      std::istringstream in(names);
      // Splits at white space. A name listed under two lengths would keep the later one.
      for (std::string name; in >> name;) out[name] = length;
    }
    return out;
  }();
  return limits;
}

// Built on the first call and never deleted, so references to it hold until the process ends. The
// functions called while it is built must not call All() themselves: re-entering the
// initialisation of a static is undefined.
const Kinds& Kinds::All() {
  static const Kinds* all = [] {
    auto* k = new Kinds;
    Descriptions& d = k->descriptions();
    // The open form, with no limit on the full name.
    d.Define("Ref", "ListID:id FullName");
    // A reference's full name is as long as the names of its list may be.
    std::unordered_map<std::string, std::string> byList;
    for (const auto& [name, length] : ReferenceNameLimits()) {
      const std::string form = "Ref" + std::to_string(length);
      // Many references share a length, so the form is defined once: VendorRef (41) makes "Ref41"
      // with "FullName:text(41)", and TaxVendorRef then maps to the same form. The map's
      // unspecified order doesn't matter, as a form depends on its length alone.
      if (!d.Has(form)) d.Define(form, "ListID:id FullName:text(" + std::to_string(length) + ")");
      byList[name] = form;
    }
    d.Specialise("Ref", std::move(byList));
    // A text element the package limits to the same length wherever it stands has that limit
    // wherever a description leaves it open.
    std::unordered_map<std::string, std::string> byName;
    // Elements whose limit varies by list or place, such as AccountNumber, Addr3 and Email, are
    // absent here; TextForm writes their limits into the list descriptions.
    const std::pair<int, const char*> texts[] = {
        {3, "CurrencyCode"},
        {5, "Initial MiddleName"},
        {10, "AssetNumber PagerPIN"},
        {11, "OverrideCheckNumber"},
        {12, "AuthorizationCode"},
        {13, "FOB PostalCode"},
        {15, "ResaleNumber SSN Salutation VendorTaxIdent"},
        {16, "ClientTransID EditSequence"},
        {21, "AltPhone Fax MainPhone Mobile Pager Phone State"},
        {24, "CreditCardTransID"},
        {25, "BankNumber DisabilityDesc FirstName LastName"},
        {29, "Other Other2"},
        {30, "TaxRegistrationNumber"},
        {31, "Abbreviation City DataExtName DataExtNewName Department ManufacturerPartNumber Unit UnitOfMeasure"},
        {32, "MerchantAccountNumber"},
        {40, "ContactName LotNumber"},
        {41, "Addr1 Addr2 Addr5 AltContact CompanyName Contact CreditCardAddress JobTitle NameOnCard NameOnCheck "
            "PrintAs"},
        {50, "AssetDesc BarCodeValue VendorOrPayeeName"},
        {60, "MessageText"},
        {64, "Description"},
        {84, "ReconBatchID"},
        {99, "JobDesc VendorMsg"},
        {100, "SiteDesc"},
        {128, "AlertTag AppName ProgID"},
        {255, "ContactValue"},
        {1023, "Cc"},
        {4095, "AddSerialNumber AppendNotes ItemDesc Notes OverrideMemo RemoveSerialNumber"},
    };
    for (const auto& [length, names] : texts) {
      std::istringstream in(names);
      // "Phone" maps to "text(21)", for example, so a list field can be declared plain "text".
      for (std::string name; in >> name;) byName[name] = "text(" + std::to_string(length) + ")";
    }
    d.Specialise("text", std::move(byName));
    // AddListKinds names this form and the next in its query lines without defining them.
    // LikePattern turns "StartsWith" with "Ab" into "Ab%".
    d.Define("NameFilter", "MatchCriterion!:enum(StartsWith,Contains,EndsWith) Name!");
    // Either end may be absent, and BuildQuery adds a condition just for those given. The
    // comparison is by whole name: a ToName of "B" keeps "B" but leaves out "Baker".
    d.Define("NameRangeFilter", "FromName ToName");
    AddCompanyKinds(*k);
    // This also adds the terms query, by calling AddTermsKinds at its end, which is why that call
    // isn't in this sequence.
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
