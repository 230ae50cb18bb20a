// The vendor-side kinds as rows: what each keeps, writes, answers and reads, and the rules in
// which they differ. The classes below only name their members.
#include "tandrel/purchasing/PurchaseKinds.h"

#include "com/dispatch.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
using F = TxnField;
using G = Guard;



// Holds the one table of kinds, built on the first call and kept as a function-local static, so
// references handed out stay valid while the program runs. PurchaseKindOf indexes it with the
// enum's numeric value, so the rows must stand in the order of PurchaseKindId; swapping two rows
// would give each class the other's fields and rules.
const std::array<PurchaseKind, 4>& Rows() {
  // A designated member left out of a row takes the default from its struct, so changing a default
  // there reaches the rows that don't name it. The rules steer PurchaseTxn: amount names the field
  // RecalculateAmount writes, which is AmountDue for a bill, Total for a purchase order or item
  // receipt, and CreditAmount for a vendor credit. linksCountAsLines lets a bill or item receipt
  // that has links but no lines pass Validate's test for at least one line.
  static const std::array<PurchaseKind, 4> rows{{
      {{DescribedTraits("Bill", 23, "Bill", false), "Bills",
        FieldSet({F::RefNumber, F::Memo, F::DueDate, F::IsPaid, F::AmountIncludesVAT, F::AmountDue, F::OpenAmount,
                F::Tax1Total, F::Tax2Total, F::ExchangeRate, F::Vendor, F::APAccount, F::Terms}),
        "VendorRef APAccountRef@2.0 TxnDate DueDate RefNumber TermsRef Memo Links ExpenseLines Lines Tax1Total "
        "Tax2Total TaxIncluded",
        "Head VendorRef TxnDate DueDate AmountDue RefNumber TermsRef Memo Links ExpenseLines Lines OpenAmount UserData",
        "Links -AmountIncludesVAT", false, 20001, true, false, true},
       {.amount = F::AmountDue, .termsDates = true, .linksCountAsLines = true},
       {.dateQueriesTakeEntity = false, .multipleSendsOptions = true, .reloadLinksWithOption = true}},
      {{DescribedTraits("PurchaseOrder", 29, nullptr, false), "PurchaseOrders",
        FieldSet({F::RefNumber, F::FOB, F::Memo, F::Other1, F::Other2, F::DueDate, F::ExpectedDate, F::IsToBePrinted,
                F::IsToBeEmailed, F::IsManuallyClosed, F::IsFullyReceived, F::AmountIncludesVAT, F::Total,
                F::Tax1Total, F::Tax2Total, F::Vendor, F::Class, F::ShipToEntity, F::Template, F::Terms,
                F::ShipMethod, F::VendorMsg, F::VendorAddress, F::ShipTo}),
        "VendorRef ClassRef ShipToEntityRef TemplateRef@3.0 TxnDate RefNumber VendorAddress+5a ShipAddress+5a "
        "TermsRef DueDate? ExpectedDate? ShipMethodRef FOB IsManuallyClosed^ Memo VendorMsg IsToBePrinted "
        "IsToBeEmailed@6.0 Other1@6.0 Other2@6.0 Lines Tax1Total Tax2Total TaxIncluded",
        "Head VendorRef ClassRef ShipToEntityRef TxnDate RefNumber VendorAddress+0 ShipAddress+0 TermsRef DueDate "
        "ExpectedDate ShipMethodRef FOB TotalAmount Memo VendorMsg IsToBePrinted Lines UserData",
        "Links -AmountIncludesVAT -Tax1Total -Tax2Total", false, 20001, true, false, false},
       {.amount = F::Total, .amountWithExpenses = false, .copiesVendorAddress = true, .linkKeepsLine = false,
        .stateFollowsParts = true, .hasCustomFields = true, .validateKeepsErrors = true, .shipsToCompany = true},
       {.linkedSetFrom = 30000, .autoNumbers = "AutoGeneratePONumbers", .singleAccountPaidStatus = false,
        .reloadLinksWithOption = true}},
      {{DescribedTraits("VendorCredit", 32, "VendorCredit", false), "VendorCredits",
        FieldSet({F::RefNumber, F::Memo, F::AmountIncludesVAT, F::CreditAmount, F::OpenAmount, F::Tax1Total,
                F::Tax2Total, F::ExchangeRate, F::Vendor, F::APAccount}),
        "VendorRef APAccountRef@2.0 TxnDate RefNumber Memo ExpenseLines Lines Tax1Total Tax2Total TaxIncluded",
        "Head VendorRef TxnDate CreditAmount RefNumber Memo ExpenseLines Lines OpenAmount UserData",
        "Links -AmountIncludesVAT -Tax1Total -Tax2Total -ExchangeRate -OpenAmount", false, -1, false, false, true},
       {.amount = F::CreditAmount, .termsFromVendor = false, .linkKeepsLine = false},
       {.dateQueriesTakeEntity = false, .linkedSetFrom = 20000, .singleAccountPaidStatus = false,
        .reloadLinksWithOption = true}},
      {{DescribedTraits("ItemReceipt", 59, "ItemReceipt", false), "ItemReceipts",
        FieldSet({F::RefNumber, F::Memo, F::Total, F::Vendor, F::APAccount}),
        "VendorRef APAccountRef@2.0 TxnDate RefNumber Memo Links ExpenseLines Lines",
        "Head VendorRef TxnDate TotalAmount RefNumber Memo Links ExpenseLines Lines UserData", "Links", false, -1,
        true, false, true},
       {.amount = F::Total, .termsFromVendor = false, .linksCountAsLines = true, .refGuard = Guard::Plain},
       {.dateQueriesTakeEntity = false, .linkedInFilteredQueries = false, .reloadLinksWithOption = true}},
  }};
  return rows;
}

// The number, the default member of every kind but the item receipt.
template <class T, class B>
B& Number(B& b) {
  // Binding at DISPID_VALUE makes this the default member, so a late binder that reads the object
  // without naming a member gets the reference number. Callers name T, the element class, and B is
  // deduced from the builder they pass. The getter and setter are instantiations for one field,
  // with the guard fixed at compile time.
  return b.Property("RefNumber", &T::template Text<F::RefNumber>, &T::template SetText<F::RefNumber, G::Restricted>,
                    com::DISPID_VALUE);
}
// Shared by the bill, purchase order and vendor credit; the item receipt's row keeps no tax
// fields, so its table leaves this out. ExchangeRate has a getter and no setter. The purchase
// order binds it too, and its order list names it, although F::ExchangeRate is not among the
// fields its row keeps.
template <class T, class B>
B& TaxFigures(B& b) {
  return b.Property("AmountIncludesVAT", &T::template Flag<F::AmountIncludesVAT>,
                    &T::template SetFlag<F::AmountIncludesVAT, G::Plain>)
      .Get("ExchangeRate", &T::ExchangeRate)
      .Property("Tax1TotalTotal", &T::Tax1TotalTotal, &T::SetTax1TotalTotal)
      .Property("Tax2TotalTotal", &T::Tax2TotalTotal, &T::SetTax2TotalTotal);
}
// Binds what all four kinds share. The builder is changed in place, which is why the first chain's
// result can be dropped and Memo added to the same b afterwards.
template <class T, class B>
B& VendorSide(B& b, G memoGuard) {
  b.Property("TxnDate", &T::TxnDate, &T::SetTxnDateGuarded)
      .Get("ItemLines", &T::ItemLines)
      .Property("Vendor", &T::VendorName, &T::SetVendor)
      .Get("LinkedTxns", &T::LinkedTxns);
  // The guard is a template argument of SetText, so the runtime memoGuard cannot be passed
  // through; each value needs its own instantiation. Any guard other than Plain ends up as
  // Restricted.
  if (memoGuard == G::Plain) return b.Property("Memo", &T::template Text<F::Memo>, &T::template SetText<F::Memo, G::Plain>);
  return b.Property("Memo", &T::template Text<F::Memo>, &T::template SetText<F::Memo, G::Restricted>);
}
// Left out by the purchase order, whose row keeps no APAccount and whose amount rule excludes
// expenses. APAccount checks the version in both directions, against the kind's apAccountFrom.
template <class T, class B>
B& Payables(B& b) {
  return b.Get("ExpenseLines", &T::ExpenseLines).Property("APAccount", &T::APAccount, &T::SetAPAccount);
}
// The orders of the kinds' interfaces, for late binders that cache member numbers.
constexpr std::string_view kBillOrder[] = {
    "AmountIncludesVAT", "ExchangeRate", "Tax1TotalTotal", "Tax2TotalTotal", "ApplicationFields",
    "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId",
    "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "ItemLines", "ExpenseLines", "APAccount",
    "IsPaid", "Vendor", "VendorObject", "DueDate", "AmountDue", "RefNumber", "Terms", "Memo", "OpenAmount",
    "DiscountDate", "DiscountAmount", "LinkedTxns", "Validate"};
// Each name here has to match a member that PurchaseOrder::Table() binds or inherits, letter for
// letter. CommitCustomFields stands after Validate, which closes the other three lists; a new name
// put in the middle would move the ones behind it.
constexpr std::string_view kPurchaseOrderOrder[] = {
    "IsToBeEmailed", "Other1", "Other2", "AmountIncludesVAT", "ExchangeRate", "Tax1TotalTotal",
    "Tax2TotalTotal", "Template", "LinkedTxns", "CustomFields", "ApplicationFields", "SaveDataExtensions",
    "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId", "TimeCreated",
    "TimeModified", "EditSequence", "TxnDate", "ItemLines", "RefNumber", "DueDate", "ExpectedDate", "FOB",
    "TotalAmount", "VendorMessage", "IsToBePrinted", "Memo", "VendorAddress", "ShipTo", "Vendor", "Class",
    "Terms", "ShipToEntity", "ShipMethod", "IsManuallyClosed", "IsFullyReceived", "Validate",
    "CommitCustomFields"};
// The credit's total goes by "Amount" here, while its field is F::CreditAmount. There are no terms
// or due date names because the row keeps neither field.
constexpr std::string_view kVendorCreditOrder[] = {
    "AmountIncludesVAT", "ExchangeRate", "Tax1TotalTotal", "Tax2TotalTotal", "ApplicationFields",
    "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId",
    "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "ItemLines", "ExpenseLines", "APAccount",
    "Vendor", "Amount", "RefNumber", "Memo", "OpenAmount", "LinkedTxns", "Validate"};
// UserData comes before Errors in this list, the reverse of the other three, so it must not be
// lined up with them. The amount has no name here: F::Total is kept and recalculated, but Table()
// binds no member for it.
constexpr std::string_view kItemReceiptOrder[] = {
    "ApplicationFields", "SaveDataExtensions", "CollectionKey", "ObjectState", "ObjectType", "UserData",
    "Errors", "TxnId", "TimeCreated", "TimeModified", "EditSequence", "TxnDate", "ItemLines", "ExpenseLines",
    "APAccount", "Vendor", "VendorObject", "RefNumber", "Memo", "LinkedTxns", "Validate"};
}  // namespace

// The id is used as an index without a range check, so it must be one of the four values 0 to 3.
// The same row is returned for the same id each time.
const PurchaseKind& PurchaseKindOf(PurchaseKindId id) { return Rows()[static_cast<std::size_t>(id)]; }

// The four constructors differ just in the row they hand to PurchaseTxn, which does the set-up
// from it. A new kind therefore needs an enum value, a row at that position, a class like these
// and an order list.
Bill::Bill() : PurchaseTxn(PurchaseKindOf(PurchaseKindId::Bill)) {}
PurchaseOrder::PurchaseOrder() : PurchaseTxn(PurchaseKindOf(PurchaseKindId::PurchaseOrder)) {}
VendorCredit::VendorCredit() : PurchaseTxn(PurchaseKindOf(PurchaseKindId::VendorCredit)) {}
ItemReceipt::ItemReceipt() : PurchaseTxn(PurchaseKindOf(PurchaseKindId::ItemReceipt)) {}

const com::DispatchTable& Bill::Table() const {
  using T = Bill;
  // The lambda runs once, on the first call, and its result serves all bills. It holds pointers to
  // members, not to an object, so nothing from the bill that happened to ask first is kept in it.
  static const auto table = [] {
    auto b = com::DispatchTable::Build<T>("Bill");
    Number<T>(b);
    TaxFigures<T>(b);
    VendorSide<T>(b, G::Restricted);
    Payables<T>(b);
    // IsPaid binds the method that checks the version, not the bare Flag getter. AmountDue has no
    // setter because it is the sum RecalculateAmount writes from the lines. DueDate can be set by
    // hand, but a later change of Terms or TxnDate calculates it again and replaces that value.
    b.Get("IsPaid", &T::IsPaid)
        .Get("VendorObject", &T::VendorObject)
        .Property("DueDate", &T::DateOf<F::DueDate>, &T::SetDateOf<F::DueDate, G::Restricted>)
        .Get("AmountDue", &T::AmountOf<F::AmountDue>)
        .Property("Terms", &T::RefName<F::Terms>, &T::SetTerms)
        .Get("OpenAmount", &T::AmountOf<F::OpenAmount>)
        .Get("DiscountDate", &T::DiscountDate)
        .Get("DiscountAmount", &T::DiscountAmount)
        .Inherit(PurchaseTxn::Members());
    // The helpers above bind in whatever order suits them; kBillOrder gives the order of the
    // interface. A member bound above should be named there as well, so the two must be changed
    // together.
    return MembersOnlyInOrder("Bill", b.Done(), kBillOrder);
  }();
  return table;
}

const com::DispatchTable& PurchaseOrder::Table() const {
  using T = PurchaseOrder;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<T>("PurchaseOrder");
    Number<T>(b);
    TaxFigures<T>(b);
    VendorSide<T>(b, G::Restricted);
    // VendorAddress and ShipTo have no setters: SetVendor and SetShipToEntity copy an address into
    // the existing objects instead. IsManuallyClosed takes the Plain guard where its neighbours
    // take Restricted. IsToBeEmailed, Other1 and Other2 go through setters of their own rather
    // than the generic ones.
    b.Property("Class", &T::RefName<F::Class>, &T::SetRefName<F::Class, G::Restricted>)
        .Property("ShipToEntity", &T::RefName<F::ShipToEntity>, &T::SetShipToEntity)
        .Property("Template", &T::RefName<F::Template>, &T::SetRefName<F::Template, G::Restricted>)
        .Get("VendorAddress", &T::VendorAddress)
        .Get("ShipTo", &T::ShipTo)
        .Property("Terms", &T::RefName<F::Terms>, &T::SetTerms)
        .Property("DueDate", &T::DateOf<F::DueDate>, &T::SetDateOf<F::DueDate, G::Restricted>)
        .Property("ExpectedDate", &T::DateOf<F::ExpectedDate>, &T::SetDateOf<F::ExpectedDate, G::Restricted>)
        .Property("ShipMethod", &T::RefName<F::ShipMethod>, &T::SetRefName<F::ShipMethod, G::Restricted>)
        .Property("FOB", &T::Text<F::FOB>, &T::SetText<F::FOB, G::Restricted>)
        .Get("TotalAmount", &T::AmountOf<F::Total>)
        .Property("VendorMessage", &T::Text<F::VendorMsg>, &T::SetText<F::VendorMsg, G::Restricted>)
        .Property("IsToBePrinted", &T::Flag<F::IsToBePrinted>, &T::SetFlag<F::IsToBePrinted, G::Restricted>)
        .Property("IsToBeEmailed", &T::Flag<F::IsToBeEmailed>, &T::SetIsToBeEmailed)
        .Property("IsManuallyClosed", &T::Flag<F::IsManuallyClosed>, &T::SetFlag<F::IsManuallyClosed, G::Plain>)
        .Property("IsFullyReceived", &T::Flag<F::IsFullyReceived>, &T::SetFlag<F::IsFullyReceived, G::Restricted>)
        .Property("Other1", &T::Text<F::Other1>, &T::SetOther1)
        .Property("Other2", &T::Text<F::Other2>, &T::SetOther2)
        .Method("CommitCustomFields", &T::CommitCustomFields)
        .Get("CustomFields", &T::CustomFields)
        .Inherit(PurchaseTxn::Members());
    return MembersOnlyInOrder("PurchaseOrder", b.Done(), kPurchaseOrderOrder);
  }();
  return table;
}

const com::DispatchTable& VendorCredit::Table() const {
  using T = VendorCredit;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<T>("VendorCredit");
    Number<T>(b);
    TaxFigures<T>(b);
    VendorSide<T>(b, G::Restricted);
    Payables<T>(b);
    // Both figures are read-only to late binders. Amount reads the field that the row's amount
    // rule names, so it follows the item and expense lines as they change.
    b.Get("Amount", &T::AmountOf<F::CreditAmount>)
        .Get("OpenAmount", &T::AmountOf<F::OpenAmount>)
        .Inherit(PurchaseTxn::Members());
    return MembersOnlyInOrder("VendorCredit", b.Done(), kVendorCreditOrder);
  }();
  return table;
}

const com::DispatchTable& ItemReceipt::Table() const {
  using T = ItemReceipt;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<T>("ItemReceipt");
    // An item receipt has no default member.
    b.Property("RefNumber", &T::template Text<F::RefNumber>, &T::template SetText<F::RefNumber, G::Plain>);
    // Memo takes the Plain guard, as RefNumber does above and as Vendor and APAccount do through
    // the row's refGuard. TxnDate still takes Restricted, because SetTxnDateGuarded has that guard
    // fixed for all kinds.
    VendorSide<T>(b, G::Plain);
    Payables<T>(b);
    b.Get("VendorObject", &T::VendorObject).Inherit(PurchaseTxn::Members());
    return MembersOnlyInOrder("ItemReceipt", b.Done(), kItemReceiptOrder);
  }();
  return table;
}

}  // namespace tandrel
