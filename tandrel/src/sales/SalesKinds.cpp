// The five sales kinds as rows: what each keeps, writes, answers and reads, and the rules in
// which they differ. The classes below only name their members.
#include "tandrel/sales/SalesKinds.h"

#include "com/dispatch.h"
#include "MemberSubset.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/accounts/Terms.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
using F = TxnField;
using G = Guard;

// Gives one kind's field set as the union of the shared fields and its own, so a field named in
// both places counts once. SalesTxn asks this set with Has before it touches Terms, ShipTo or
// ShipMethod in SetCustomer, ComputedState and TakePreferredShipping. Leaving Terms out of a row
// therefore also stops a customer's terms from being copied to that kind.
TxnFieldSet Common(std::initializer_list<TxnField> more) {
  // The fields `Shared` publishes for each kind must stand in this list, or a kind would answer a
  // member whose field it does not keep.
  TxnFieldSet set = FieldSet({F::RefNumber, F::FOB, F::Memo, F::Other, F::DueDate, F::IsToBePrinted, F::IsToBeEmailed,
                            F::Subtotal, F::SalesTaxPercentage, F::SalesTaxTotal, F::Customer, F::Class, F::SalesRep,
                            F::SalesTaxItem, F::CustomerMessage, F::SalesTaxCode, F::CDNCustomerTaxCode, F::Template,
                            F::BillTo});
  return set | FieldSet(more);
}

// A sales kind's traits: the collection's check names a failing transaction by its place.
TxnTraits SalesTraits(const char* kind, std::int32_t type, const char* voidType, bool keyed, bool lineQueries = true,
                      bool positionsAsKeys = true) {
  // No row passes lineQueries, so all five keep its default of true. Only the credit memo passes
  // false for positionsAsKeys. A null voidType marks a kind without a void type, as the estimate
  // and the sales order have.
  TxnTraits t = DescribedTraits(kind, type, voidType, keyed, lineQueries, positionsAsKeys);
  t.validationNamesPositions = true;
  return t;
}

// Invoices keep the tax-included flag they read (`AmountIncludesVAT`, or `IsTaxIncluded` from
// 6.0): their modify writes it on UK and Australian editions, so a flag left unread would go back
// as false and change the package's record. A sales receipt, which has no modify, reads none.
const std::array<SalesKind, 5>& Rows() {
  // The rows are built on the first call and then live until the program ends, so the references
  // SalesKindOf hands out stay good. The constructor of SalesTxn writes ShipDate and ShipMethod
  // without asking Has when defaultsFromPreferences is set, so a row with that rule must keep both
  // fields, as the invoice and the sales order do.
  static const std::array<SalesKind, 5> rows{{
      {{SalesTraits("Invoice", 36, "Invoice", true), "Invoices",
        Common({F::PONumber, F::ShipDate, F::SuggestedDiscountDate, F::IsPending, F::IsFinanceCharge, F::IsPaid,
                F::AmountIncludesVAT, F::AppliedAmount, F::BalanceRemaining, F::SuggestedDiscountAmount, F::Tax1Total,
                F::Tax2Total, F::ExchangeRate, F::ARAccount, F::Terms, F::ShipMethod, F::ShipTo}),
        "CustomerRef ClassRef ARAccountRef TemplateRef@3.0 TxnDate? RefNumber BillAddress+5a ShipAddress+5a IsPending "
        "PONumber TermsRef DueDate? SalesRepRef FOB ShipDate? ShipMethodRef ItemSalesTaxRef%us Memo CustomerMsgRef "
        "IsToBePrinted IsToBeEmailed@6.0 TaxCodeRef Other@6.0 Links Lines Tax1Total Tax2Total TaxIncluded",
        "Head CustomerRef ClassRef ARAccountRef TxnDate RefNumber BillAddress ShipAddress IsPending IsFinanceCharge "
        "PONumber TermsRef DueDate SalesRepRef FOB ShipDate ShipMethodRef Subtotal ItemSalesTaxRef SalesTaxPercentage "
        "SalesTaxTotal AppliedAmount BalanceRemaining Memo CustomerMsgRef IsToBePrinted TaxCodeRef "
        "SuggestedDiscountAmount SuggestedDiscountDate Links Lines UserData",
        "Links -CustomerTaxCodeRef", false, 20001, true, true, false, false},
       {.termsDates = true, .taxByEdition = true, .raisesNoQuantity = true, .headerTaxRaises = true,
        .checksARAccount = true, .linksCountAsLines = true, .currencyCheck = true,
        .usedLine = kUsedByDescription | kUsedByAmount, .stateFollowsParts = true, .defaultsFromPreferences = true,
        .customFieldsWithApplicationFields = true, .hasBalance = true}},
      {{SalesTraits("SalesReceipt", 38, "SalesReceipt", false), "SalesReceipts",
        Common({F::CheckNumber, F::ShipDate, F::IsPending, F::AmountIncludesVAT, F::Total, F::Tax1Total, F::Tax2Total,
                F::ExchangeRate, F::ShipMethod, F::PaymentMethod, F::DepositToAccount, F::ShipTo}),
        "CustomerRef ClassRef TemplateRef@3.0 TxnDate RefNumber BillAddress+5 ShipAddress+5 IsPending CheckNumber "
        "PaymentMethodRef DueDate? SalesRepRef ShipDate? ShipMethodRef FOB ItemSalesTaxRef% Memo CustomerMsgRef "
        "IsToBePrinted IsToBeEmailed@6.0 TaxCodeRef DepositToAccountRef Other@6.0 Lines Tax1Total Tax2Total TaxIncluded",
        "Head CustomerRef ClassRef TxnDate RefNumber BillAddress ShipAddress IsPending CheckNumber PaymentMethodRef "
        "DueDate SalesRepRef ShipDate ShipMethodRef FOB Subtotal ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal "
        "TotalAmount Memo CustomerMsgRef IsToBePrinted TaxCodeRef DepositToAccountRef Lines UserData",
        "-CustomerTaxCodeRef -AmountIncludesVAT", false, -1, false, false},
       {.termsDates = false, .raisesWarning = false, .checksCustomer = false,
        .usedLine = kUsedByItem | kUsedByDescription, .modifiesChangedLines = false}},
      {{SalesTraits("CreditMemo", 39, "CreditMemo", true, true, false), "CreditMemos",
        Common({F::PONumber, F::ShipDate, F::IsPending, F::Total, F::CreditRemaining, F::Tax1Total, F::Tax2Total,
                F::ExchangeRate, F::ARAccount, F::Terms, F::ShipMethod, F::ShipTo}),
        "CustomerRef ClassRef ARAccountRef TemplateRef@3.0 TxnDate? RefNumber BillAddress+5a ShipAddress+5a IsPending "
        "PONumber TermsRef DueDate? SalesRepRef FOB ShipDate? ShipMethodRef ItemSalesTaxRef%us Memo CustomerMsgRef "
        "IsToBePrinted IsToBeEmailed@6.0 TaxCodeRef Other@6.0 Lines Tax1Total Tax2Total",
        "Head CustomerRef ClassRef ARAccountRef TxnDate RefNumber BillAddress ShipAddress IsPending PONumber TermsRef "
        "DueDate SalesRepRef FOB ShipDate ShipMethodRef Subtotal ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal "
        "TotalAmount Memo CustomerMsgRef IsToBePrinted TaxCodeRef Links Lines UserData",
        "Links -CustomerTaxCodeRef", false, 20001, true, true},
       {.termsDates = false, .raisesWarning = false, .checksARAccount = true}},
      {{SalesTraits("Estimate", 40, nullptr, false), "Estimates",
        Common({F::PONumber, F::IsActive, F::Total, F::Tax1Total, F::Tax2Total, F::ExchangeRate, F::Terms}),
        "CustomerRef ClassRef TemplateRef@3.0 TxnDate? RefNumber BillAddress IsActive@3.0 PONumber TermsRef DueDate? "
        "SalesRepRef FOB ItemSalesTaxRef Memo CustomerMsgRef IsToBeEmailed@6.0 TaxCodeRef Other@6.0 Lines Tax1Total "
        "Tax2Total",
        "Head CustomerRef ClassRef TxnDate RefNumber BillAddress PONumber TermsRef DueDate SalesRepRef FOB Subtotal "
        "ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal TotalAmount Memo CustomerMsgRef IsToBePrinted TaxCodeRef "
        "Lines UserData",
        "Links -CustomerTaxCodeRef -ExchangeRate -Tax1Total -Tax2Total", false, 30000, true, false},
       {.copiesShipTo = false, .stateFollowsParts = true, .customFieldsWithApplicationFields = true,
        .totalFollowsLines = true}},
      // No void type: no version of the package's TxnVoidType takes "SalesOrder", so the orders'
      // Void is refused unsent, saying why (`SalesTxnList::RefuseVoid`).
      {{SalesTraits("SalesOrder", 52, nullptr, true), "SalesOrders",
        Common({F::PONumber, F::ShipDate, F::IsFinanceCharge, F::IsFullyInvoiced, F::IsManuallyClosed, F::Total,
                F::Terms, F::ShipMethod, F::ShipTo}),
        "CustomerRef ClassRef TemplateRef@3.0 TxnDate RefNumber BillAddress ShipAddress PONumber TermsRef DueDate? "
        "SalesRepRef FOB ShipDate? ShipMethodRef ItemSalesTaxRef% IsManuallyClosed Memo CustomerMsgRef IsToBePrinted "
        "IsToBeEmailed@6.0 TaxCodeRef Other@6.0 Lines",
        "Head CustomerRef ClassRef TxnDate RefNumber BillAddress ShipAddress PONumber TermsRef DueDate SalesRepRef FOB "
        "ShipDate ShipMethodRef Subtotal ItemSalesTaxRef SalesTaxPercentage SalesTaxTotal IsManuallyClosed "
        "IsFullyInvoiced Memo CustomerMsgRef IsToBePrinted TaxCodeRef Links Lines UserData",
        "Links -CustomerTaxCodeRef -IsFinanceCharge", true, 30000, true, true, false, false},
       {.usedLine = kUsedByItem | kUsedByDescription, .stateFollowsParts = true, .defaultsFromPreferences = true,
        .modifiesLinesNotClean = true, .totalFollowsLines = true}},
  }};
  // A rule that a row does not name keeps the default of SalesRules, so changing a default there
  // changes those rows too. The usedLine bits differ in effect: take three valid lines that each
  // have an item and no description, the second alone with an amount. In Validate lastUsed ends at
  // 2 on an invoice, which looks at description and amount, and at 3 on a sales order, which looks
  // at item and description. CalculateTotals tests hasBalance before totalFollowsLines, so a row
  // that set both would get a balance and no computed total.
  return rows;
}

// The single-account query of a sales kind writes no paid status.
const std::array<SalesListRules, 5> kListRules{{
    {.dateQueriesTakeEntity = true, .linkedOption = true, .getMeLinks = 1, .multipleSendsOptions = true,
     .autoNumbers = "AutoGenerateInvoiceNumbers", .singleAccountPaidStatus = false},
    {.dateQueriesTakeEntity = true, .linkedOption = false, .refNumberLinesFirst = true, .singleAccountPaidStatus = false},
    {.dateQueriesTakeEntity = false, .linkedOption = true, .singleAccountPaidStatus = false},
    {.dateQueriesTakeEntity = false, .linkedOption = true, .linkedFrom = 30000, .getMeLinks = 2,
     .singleAccountPaidStatus = false},
    {.dateQueriesTakeEntity = true, .linkedOption = true, .autoNumbers = "AutoGenerateSONumbers",
     .singleAccountPaidStatus = false},
}};

// The number, the default member of every kind but the sales order.
template <class T, class B>
B& Number(B& b) {
  // DISPID_VALUE is the member Automation calls when a client names none, so an object used as a
  // plain value reads as its number. The guard is a template argument, fixed for each table when
  // it is compiled.
  return b.Property("RefNumber", &T::template Text<F::RefNumber>, &T::template SetText<F::RefNumber, G::Restricted>,
                    com::DISPID_VALUE);
}
// The members every kind answers, ahead of the shared ones.
template <class T, class B>
B& Shared(B& b) {
  // Customer and the three tax members go through writers of SalesTxn, since they check the name
  // and bring other fields along. SetCustomer also overwrites the terms, the tax code and tax item
  // (or the CDN code) and the billing address with the customer's own. A client that wants other
  // values must set Customer first and those after it. The subtotal and the tax amounts have no
  // write here, because CalculateTotals and CalculateSalesTax fill them from the lines.
  return b.Property("IsToBeEmailed", &T::template Flag<F::IsToBeEmailed>,
                    &T::template PlainWrite<&DescribedTxn::SetIsToBeEmailed, bool>)
      .Property("Other", &T::template Text<F::Other>,
                &T::template PlainWrite<&DescribedTxn::SetOther, const std::string&>)
      .Property("TxnDate", &T::TxnDate, &T::SetTxnDateGuarded)
      .Property("FOB", &T::template Text<F::FOB>, &T::template SetText<F::FOB, G::Restricted>)
      .Property("Memo", &T::template Text<F::Memo>, &T::template SetText<F::Memo, G::Restricted>)
      .Property("Class", &T::template RefName<F::Class>, &T::template SetRefName<F::Class, G::Restricted>)
      .Get("BillTo", &T::BillTo)
      .Property("IsToBePrinted", &T::template Flag<F::IsToBePrinted>,
                &T::template SetFlag<F::IsToBePrinted, G::Restricted>)
      .Property("Customer", &T::CustomerName, &T::SetCustomer)
      .Property("SalesRep", &T::template RefName<F::SalesRep>, &T::template SetRefName<F::SalesRep, G::Restricted>)
      .Property("SalesTaxItem", &T::template RefName<F::SalesTaxItem>, &T::SetSalesTaxItem)
      .Property("CustomerMessage", &T::template RefName<F::CustomerMessage>,
                &T::template SetRefName<F::CustomerMessage, G::Restricted>)
      .Property("SalesTaxCode", &T::template RefName<F::SalesTaxCode>, &T::SetSalesTaxCode)
      .Property("CDNCustomerTaxCode", &T::template RefName<F::CDNCustomerTaxCode>, &T::SetCDNCustomerTaxCode)
      .Property("DueDate", &T::template DateOf<F::DueDate>, &T::template SetDateOf<F::DueDate, G::Restricted>)
      .Get("Subtotal", &T::template AmountOf<F::Subtotal>)
      .Get("SalesTaxPercentage", &T::template AmountOf<F::SalesTaxPercentage>)
      .Get("SalesTaxTotal", &T::template AmountOf<F::SalesTaxTotal>);
}
// Four kinds call this. The sales order does not: its row keeps neither the exchange rate nor the
// two tax totals.
template <class T, class B>
B& NonUSTotals(B& b) {
  return b.Get("ExchangeRate", &T::ExchangeRate)
      .Property("Tax1TotalTotal", &T::Tax1TotalTotal,
                &T::template PlainWrite<&DescribedTxn::SetTax1TotalTotal, com::Currency>)
      .Property("Tax2TotalTotal", &T::Tax2TotalTotal,
                &T::template PlainWrite<&DescribedTxn::SetTax2TotalTotal, com::Currency>);
}
// For the kinds whose rows keep ShipTo, ShipMethod and ShipDate; the estimate keeps none of the
// three and must not call it.
template <class T, class B>
B& Shipping(B& b) {
  // ShipTo has no write: a client changes the address object it gets. Where the row sets
  // stateFollowsParts, ComputedState looks at that object's state, so an edited address makes a
  // Clean transaction read Dirty.
  return b.Get("ShipTo", &T::ShipTo)
      .Property("ShipMethod", &T::template RefName<F::ShipMethod>, &T::template SetRefName<F::ShipMethod, G::Restricted>)
      .Property("ShipDate", &T::template DateOf<F::ShipDate>, &T::template SetDateOf<F::ShipDate, G::Restricted>);
}
// The sales receipt does not call this, as its row keeps neither PONumber nor Terms.
template <class T, class B>
B& Order(B& b) {
  // Terms is written by SetTerms, which resolves the name before it marks or replaces anything. An
  // unknown name raises, and an empty one returns early and leaves the held terms in place. On an
  // invoice the links matter to Validate too: with at least one link, an invoice without lines
  // passes the check for lines.
  return b.Property("PONumber", &T::template Text<F::PONumber>, &T::template SetText<F::PONumber, G::Restricted>)
      .Property("Terms", &T::template RefName<F::Terms>, &T::SetTerms)
      .Get("LinkedTxns", &T::LinkedTxns);
}
// The orders of the kinds' interfaces, for late binders that cache member numbers.
constexpr std::string_view kInvoiceOrder[] = {
    "IsToBeEmailed", "Other", "AmountIncludesVAT", "ExchangeRate", "Tax1TotalTotal", "Tax2TotalTotal",
    "Template", "CustomFields", "ApplicationFields", "CommitCustomFields", "SaveDataExtensions",
    "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId", "TimeCreated",
    "TimeModified", "EditSequence", "TxnDate", "ItemLines", "RefNumber", "FOB", "Memo", "Class", "Terms",
    "BillTo", "ShipTo", "IsPending", "IsPaid", "IsFinanceCharge", "IsToBePrinted", "ShipMethod", "Customer",
    "ARAccount", "SalesRep", "SalesTaxItem", "CustomerMessage", "SalesTaxCode", "CDNCustomerTaxCode",
    "PONumber", "DueDate", "ShipDate", "Subtotal", "SalesTaxPercentage", "SalesTaxTotal", "AppliedAmount",
    "BalanceRemaining", "SuggestedDiscountAmount", "SuggestedDiscountDate", "LinkedTxns", "Validate",
    "SaveAsqBill"};
// Each kind needs a list of its own: here CommitCustomFields comes before ApplicationFields, in
// the invoice's list after it. A name put in the middle would move the ones that follow it.
constexpr std::string_view kSalesReceiptOrder[] = {
    "IsToBeEmailed", "Other", "AmountIncludesVAT", "ExchangeRate", "Tax1TotalTotal", "Tax2TotalTotal",
    "Template", "CustomFields", "CommitCustomFields", "ApplicationFields", "SaveDataExtensions",
    "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId", "TimeCreated",
    "TimeModified", "EditSequence", "TxnDate", "ItemLines", "RefNumber", "FOB", "Memo", "Class", "BillTo",
    "ShipTo", "IsPending", "CheckNumber", "PaymentMethod", "IsToBePrinted", "ShipMethod", "Customer",
    "SalesRep", "SalesTaxItem", "CustomerMessage", "SalesTaxCode", "CDNCustomerTaxCode", "DueDate",
    "ShipDate", "Subtotal", "SalesTaxPercentage", "SalesTaxTotal", "Total", "DepositToAccount", "Validate"};
// ExchangeRate, the two tax totals and CommitCustomFields come after Validate here, unlike in the
// invoice's list. Sorting them in with their neighbours would change the places of the members
// between.
constexpr std::string_view kCreditMemoOrder[] = {
    "IsToBeEmailed", "Other", "Template", "CustomFields", "ApplicationFields", "SaveDataExtensions",
    "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId", "TimeCreated",
    "TimeModified", "EditSequence", "TxnDate", "ItemLines", "RefNumber", "FOB", "Memo", "Class", "Terms",
    "BillTo", "ShipTo", "IsPending", "IsToBePrinted", "ShipMethod", "Customer", "ARAccount", "SalesRep",
    "SalesTaxItem", "CustomerMessage", "SalesTaxCode", "CDNCustomerTaxCode", "PONumber", "DueDate",
    "ShipDate", "Subtotal", "SalesTaxPercentage", "SalesTaxTotal", "Total", "LinkedTxns", "CreditRemaining",
    "Validate", "ExchangeRate", "Tax1TotalTotal", "Tax2TotalTotal", "CommitCustomFields"};
// No shipping member appears, in step with Estimate::Table, which does not call `Shipping`.
constexpr std::string_view kEstimateOrder[] = {
    "IsToBeEmailed", "Other", "ExchangeRate", "Tax1TotalTotal", "Tax2TotalTotal", "Template", "CustomFields",
    "ApplicationFields", "CommitCustomFields", "SaveDataExtensions", "CollectionKey", "ObjectState",
    "ObjectType", "Errors", "UserData", "TxnId", "TimeCreated", "TimeModified", "EditSequence", "TxnDate",
    "ItemLines", "RefNumber", "FOB", "Memo", "Class", "Terms", "BillTo", "IsToBePrinted", "Customer",
    "SalesRep", "SalesTaxItem", "CustomerMessage", "SalesTaxCode", "CDNCustomerTaxCode", "PONumber",
    "DueDate", "Subtotal", "SalesTaxPercentage", "SalesTaxTotal", "Total", "IsActive", "LinkedTxns",
    "Validate"};
// TotalAmount is this kind's name for the field the receipt, the credit memo and the estimate
// publish as Total. The names are plain strings, so the compiler does not notice when one here and
// one in SalesOrder::Table drift apart.
constexpr std::string_view kSalesOrderOrder[] = {
    "IsToBeEmailed", "Other", "Template", "CustomFields", "ApplicationFields", "SaveDataExtensions",
    "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId", "TimeCreated",
    "TimeModified", "EditSequence", "TxnDate", "ItemLines", "RefNumber", "FOB", "Memo", "Class", "Terms",
    "BillTo", "ShipTo", "IsFullyInvoiced", "IsManuallyClosed", "IsFinanceCharge", "IsToBePrinted",
    "ShipMethod", "Customer", "SalesRep", "SalesTaxItem", "CustomerMessage", "SalesTaxCode",
    "CDNCustomerTaxCode", "PONumber", "DueDate", "ShipDate", "Subtotal", "SalesTaxPercentage",
    "SalesTaxTotal", "LinkedTxns", "TotalAmount", "Validate", "CommitCustomFields"};
}  // namespace

// The id's number is the index, so the rows must stand in the order of the SalesKindId values, and
// an id must be one of the five: operator[] takes the index as it comes.
const SalesKind& SalesKindOf(SalesKindId id) { return Rows()[static_cast<std::size_t>(id)]; }
// The same index serves a second array whose entries carry no kind name. Index 3 is the estimate
// in Rows() and the entry with linkedFrom 30000 here, so a row moved in one array has to move in
// the other.
const SalesListRules& SalesListRulesOf(SalesKindId id) { return kListRules[static_cast<std::size_t>(id)]; }

// The base constructor does the whole setup from the row. While it runs, the object is still only
// a SalesTxn, so virtual calls made there do not reach the overrides of Invoice.
Invoice::Invoice() : SalesTxn(SalesKindOf(SalesKindId::Invoice)) {}
SalesReceipt::SalesReceipt() : SalesTxn(SalesKindOf(SalesKindId::SalesReceipt)) {}
CreditMemo::CreditMemo() : SalesTxn(SalesKindOf(SalesKindId::CreditMemo)) {}
Estimate::Estimate() : SalesTxn(SalesKindOf(SalesKindId::Estimate)) {}
SalesOrder::SalesOrder() : SalesTxn(SalesKindOf(SalesKindId::SalesOrder)) {}

// Collects up to three parts in memory and writes the file as the last step, so an error raised on
// the way comes before FilePath is used. The parts keep their numbers: an invoice without terms
// gives 2 and 3, with no 1. Failure is told by a raised error, and the return value is 0 whenever
// the member returns.
std::int32_t Invoice::SaveAsqBill(const std::string& FilePath) {
  xmlBldr b;
  b.IOClear();
  // Terms only when the invoice has some: an invoice without them is a bill without them. Terms
  // named but not found fail the member: a bill written without them would hide the loss.
  if (!Ref(F::Terms).FullName().empty()) {
    // `term` holds the reference that keeps the object alive while the bare pointer `base` is in
    // use, so it must stay in scope until the insert is done.
    auto term = Ref(F::Terms).Object();
    auto* base = dynamic_cast<qcBase*>(term.get());
    // The cast gives null both for no object and for one that is not a qcBase, so both end here.
    // Number 91 with this text is Visual Basic's own run-time error for an object variable that
    // holds nothing, which Basic clients can handle as such.
    if (!base) com::Raise(91, "Invoice", "Object variable or With block variable not set");
    b.InsertQueryRs(*base, 1);
  }
  // The company is the bill's vendor: without one there is no bill to write.
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  // Also reached when the session holds an object that is not a Company.
  if (!company) com::Raise(91, "Invoice", "Object variable or With block variable not set");
  company->XMLVendorQueryRs(b, 2);
  b.InsertQueryRs(*this, 3);
  b.SaveToFile(FilePath);
  return 0;
}

// The table belongs to the class, not to one object: it is built on the first call and shared by
// all invoices, so nothing from `this` may go into it. Should the building throw, the static stays
// unset and the next call tries again.
const com::DispatchTable& Invoice::Table() const {
  using T = Invoice;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<T>("Invoice");
    // The helpers add to `b` through the reference, so their results can be dropped here.
    Number<T>(b);
    Shared<T>(b);
    NonUSTotals<T>(b);
    Shipping<T>(b);
    // SetTerms on an invoice goes on to ApplyTerms, which counts the due date and the discount
    // date from the TxnDate held at that moment. A client that sets both should write TxnDate
    // before Terms.
    Order<T>(b);
    // The applied amount, the balance and the suggested discount can only be read. Take a subtotal
    // of 200.00, 50.00 applied and a term of 2 percent. A line change runs CalculateTotals, which
    // gives a balance of 150.00 and a discount of 4.00, taken on the subtotal. Setting Terms runs
    // ApplyTerms, which gives 3.00, taken on the stored balance.
    b.Property("AmountIncludesVAT", &T::Flag<F::AmountIncludesVAT>,
                  &T::PlainWrite<&DescribedTxn::SetFlag<F::AmountIncludesVAT, G::Plain>, bool>)
        .Property("Template", &T::RefName<F::Template>, &T::SetRefName<F::Template, G::Restricted>)
        .Property("IsPending", &T::Flag<F::IsPending>, &T::SetFlag<F::IsPending, G::Restricted>)
        .Get("IsPaid", &T::IsPaid)
        .Get("IsFinanceCharge", &T::Flag<F::IsFinanceCharge>)
        .Property("ARAccount", &T::RefName<F::ARAccount>, &T::SetARAccount)
        .Get("AppliedAmount", &T::AmountOf<F::AppliedAmount>)
        .Get("BalanceRemaining", &T::AmountOf<F::BalanceRemaining>)
        .Get("SuggestedDiscountAmount", &T::AmountOf<F::SuggestedDiscountAmount>)
        .Get("SuggestedDiscountDate", &T::DateOf<F::SuggestedDiscountDate>)
        .Method("SaveAsqBill", &T::SaveAsqBill)
        .Inherit(SalesTxn::Members());
    // Done follows Inherit, so members of the base such as Validate, ObjectState and CustomFields
    // are in the table when it is put in order; kInvoiceOrder names them although no call above
    // adds them by name.
    return MembersInOrder("Invoice", b.Done(), kInvoiceOrder);
  }();
  return table;
}

// A receipt answers no Terms, PONumber or LinkedTxns. As its row keeps no Terms, SetCustomer
// passes over the customer's terms as well.
const com::DispatchTable& SalesReceipt::Table() const {
  using T = SalesReceipt;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<T>("SalesReceipt");
    Number<T>(b);
    Shared<T>(b);
    NonUSTotals<T>(b);
    Shipping<T>(b);
    // DepositToAccount is written with Guard::None, while CheckNumber and PaymentMethod take the
    // restricted guard. Its name is not checked against an account type, unlike the receivable
    // account of invoices and credit memos, which goes through SetARAccount.
    b.Property("AmountIncludesVAT", &T::Flag<F::AmountIncludesVAT>,
                  &T::PlainWrite<&DescribedTxn::SetFlag<F::AmountIncludesVAT, G::Plain>, bool>)
        .Property("Template", &T::RefName<F::Template>, &T::SetRefName<F::Template, G::Restricted>)
        .Property("IsPending", &T::Flag<F::IsPending>, &T::SetFlag<F::IsPending, G::Restricted>)
        .Property("CheckNumber", &T::Text<F::CheckNumber>, &T::SetText<F::CheckNumber, G::Restricted>)
        .Property("PaymentMethod", &T::RefName<F::PaymentMethod>, &T::SetRefName<F::PaymentMethod, G::Restricted>)
        .Get("Total", &T::AmountOf<F::Total>)
        .Property("DepositToAccount", &T::RefName<F::DepositToAccount>, &T::SetRefName<F::DepositToAccount, G::None>)
        .Inherit(SalesTxn::Members());
    return MembersInOrder("SalesReceipt", b.Done(), kSalesReceiptOrder);
  }();
  return table;
}

// ARAccount uses the checking writer of SalesTxn. The row sets checksARAccount too, so Validate
// looks at the account again and catches one that was read instead of written.
const com::DispatchTable& CreditMemo::Table() const {
  using T = CreditMemo;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<T>("CreditMemo");
    Number<T>(b);
    Shared<T>(b);
    NonUSTotals<T>(b);
    Shipping<T>(b);
    // On a credit memo, writing Terms does not touch DueDate: the row's termsDates is false, so
    // SetTerms stops before ApplyTerms.
    Order<T>(b);
    // Its key is read only: only the library's provisional TxnId fills an empty one.
    b.Get("CollectionKey", &T::CollectionKey)
        .Property("Template", &T::RefName<F::Template>, &T::SetRefName<F::Template, G::None>)
        .Property("IsPending", &T::Flag<F::IsPending>, &T::SetFlag<F::IsPending, G::Restricted>)
        .Property("ARAccount", &T::RefName<F::ARAccount>, &T::SetARAccount)
        .Get("Total", &T::AmountOf<F::Total>)
        .Get("CreditRemaining", &T::AmountOf<F::CreditRemaining>)
        .Inherit(SalesTxn::Members());
    return MembersInOrder("CreditMemo", b.Done(), kCreditMemoOrder);
  }();
  return table;
}

const com::DispatchTable& Estimate::Table() const {
  using T = Estimate;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<T>("Estimate");
    Number<T>(b);
    Shared<T>(b);
    NonUSTotals<T>(b);
    Order<T>(b);
    // Total has no write, because CalculateTotals keeps it as subtotal plus tax under the row's
    // totalFollowsLines. The sum is made on the scaled integers: 100.00 and 8.25 are 1000000 and
    // 82500, together 1082500, or 108.25, with no rounding.
    b.Property("Template", &T::RefName<F::Template>, &T::SetRefName<F::Template, G::None>)
        .Property("IsActive", &T::Flag<F::IsActive>, &T::SetFlag<F::IsActive, G::Restricted>)
        .Get("Total", &T::AmountOf<F::Total>)
        .Inherit(SalesTxn::Members());
    return MembersInOrder("Estimate", b.Done(), kEstimateOrder);
  }();
  return table;
}

// `Number` and `NonUSTotals` are left out on purpose of the row: the number is added below with
// another guard, and the row keeps no exchange rate or tax totals.
const com::DispatchTable& SalesOrder::Table() const {
  using T = SalesOrder;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<T>("SalesOrder");
    Shared<T>(b);
    Shipping<T>(b);
    Order<T>(b);
    // A sales order's number takes the plain guard; it has no default member.
    b.Property("RefNumber", &T::Text<F::RefNumber>, &T::SetText<F::RefNumber, G::Plain>)
        .Property("Template", &T::RefName<F::Template>, &T::SetRefName<F::Template, G::Restricted>)
        .Property("IsFullyInvoiced", &T::Flag<F::IsFullyInvoiced>, &T::SetFlag<F::IsFullyInvoiced, G::Restricted>)
        .Property("IsManuallyClosed", &T::Flag<F::IsManuallyClosed>, &T::SetFlag<F::IsManuallyClosed, G::Restricted>)
        .Get("IsFinanceCharge", &T::Flag<F::IsFinanceCharge>)
        .Get("TotalAmount", &T::AmountOf<F::Total>)
        .Inherit(SalesTxn::Members());
    // The order list must be the sales order's own, since it holds TotalAmount, IsFullyInvoiced
    // and IsManuallyClosed, which no other kind answers.
    return MembersInOrder("SalesOrder", b.Done(), kSalesOrderOrder);
  }();
  return table;
}

}  // namespace tandrel
