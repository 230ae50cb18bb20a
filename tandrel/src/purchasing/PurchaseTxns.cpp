/*
 * Creates bills, purchase orders, vendor credits and item receipts from one common set of
 * arguments, and gives each collection its automation interface. The two word tables are indexed
 * by the number of the PurchaseKindId, so their rows must keep the order of that enumeration. A
 * late-bound call enters at AddFromDispatch, which turns its variants into a PurchaseAddArgs and
 * hands that to AddWith; a typed call enters at PurchaseTxns::Add, which makes the element, has
 * FillAdded write its fields in the kind's order and then stores it. The Table methods give each
 * kind its own choice and order of the shared members.
 */
#include <sstream>

#include "com/convert.h"
#include "com/dispatch.h"
#include "tandrel/Gates.h"
#include "tandrel/purchasing/PurchaseKinds.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
using F = TxnField;
using G = Guard;

// The writes of each kind's `Add`, in its order: `Name?` only when given, `TxnDate0` puts the
// present into a date of 0 (and `DueDate0` likewise). A leading `Version4` needs qbXML 4.0
// before anything else, the master check included.
constexpr const char* kAddOrder[] = {
    "TxnDate0 DueDate0 DueDate Memo RefNumber? TxnDate Terms? Vendor?",
    "TxnDate0 Vendor? Class TxnDate RefNumber? ShipToEntity ShipMethod DueDate ExpectedDate VendorMessage Memo "
    "Terms FOB IsToBePrinted VendorAddress ShippingAddress",
    "TxnDate0 Memo RefNumber? Vendor? TxnDate",
    "Version4 TxnDate0 Memo RefNumber? TxnDate Vendor?",
};
// The parameters of each kind's `Add` through dispatch, in their order.
constexpr const char* kAddParameters[] = {
    "Vendor TxnDate DueDate Terms RefNumber Memo",
    "Vendor Class TxnDate RefNumber ShipToEntity ShipMethod DueDate ExpectedDate VendorMessage Memo Terms FOB "
    "IsToBePrinted VA1 VA2 VA3 VACity VAState VAPostal VACountry SA1 SA2 SA3 SACity SAState SAPostal SACountry",
    "Vendor TxnDate RefNumber Memo",
    "Vendor TxnDate RefNumber Memo",
};

// The orders of the collections' interfaces, for late binders that cache member numbers.
constexpr std::string_view kBillsOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "Void", "IncludeLinkedTxns", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount",
    "GetByRefNumber", "GetByRefNumberMatch", "GetAll", "GetByTxnID", "GetMultiple", "GetBySingleEntity",
    "GetBySingleAccount", "Commit2", "Commit", "Validate"};
// Void is absent here and is also among the names PurchaseOrders::Table leaves out, so the two
// lists have to be changed together.
constexpr std::string_view kPurchaseOrdersOrder[] = {
    "AutoGeneratePONumbers", "IncludeDataExtensions", "IncludeLinkedTxns", "Errors", "ItemExists", "Item",
    "Count", "NewEnum", "Remove", "Clear", "Add", "Delete", "GetByDateMacro", "GetByDateSpan", "GetByEntity",
    "GetByAccount", "GetByRefNumber", "GetByRefNumberMatch", "GetAll", "GetMultiple", "GetByTxnID",
    "GetBySingleEntity", "GetBySingleAccount", "Commit2", "Commit", "Validate"};
// VendorCredits::Table passes no list of exclusions, so this order is also the one place here that
// names what the collection answers.
constexpr std::string_view kVendorCreditsOrder[] = {
    "IncludeDataExtensions", "IncludeLinkedTxns", "Errors", "ItemExists", "Item", "Count", "NewEnum",
    "Remove", "Clear", "Add", "Delete", "Void", "GetByDateMacro", "GetByDateSpan", "GetByEntity",
    "GetByAccount", "GetByRefNumber", "GetByRefNumberMatch", "GetAll", "GetByTxnID", "GetBySingleEntity",
    "GetBySingleAccount", "Commit2", "Commit", "Validate"};
// GetMultiple and Commit2 are absent, matching the exclusions in ItemReceipts::Table.
constexpr std::string_view kItemReceiptsOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "Void", "IncludeLinkedTxns", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount",
    "GetByRefNumber", "GetByRefNumberMatch", "GetAll", "GetByTxnID", "GetBySingleEntity",
    "GetBySingleAccount", "Commit", "Validate"};
}  // namespace

// The kind's description supplies the traits of both the transaction and the list. id_ is kept
// because FillAdded and AddFromDispatch use it as the row number in the word tables.
PurchaseTxnList::PurchaseTxnList(PurchaseKindId id)
    : DescribedTxnList(PurchaseKindOf(id).txn.traits, PurchaseKindOf(id).list), id_(id) {}

// A purchase without unsent changes goes to ReadAgain. One that holds unsent changes, or an
// element that is no PurchaseTxn, takes the base class's way.
void PurchaseTxnList::ReloadLines(qcTxnObject& element) {
  auto* txn = dynamic_cast<PurchaseTxn*>(&element);
  if (txn && !txn->HoldsUnsentChanges()) return ReadAgain(element);
  DescribedTxnList::ReloadLines(element);
}

// Runs through the kind's row of kAddOrder word by word, so the order of the table is the order of
// the setters. In the first row a TxnDate of 0 becomes the present at the first word and is
// written at the sixth. A word without a branch here is passed over silently, so a new word in the
// table needs its branch too. The dates are filled in the caller's own `a`, where they can be read
// afterwards.
void PurchaseTxnList::FillAdded(PurchaseTxn& txn, PurchaseAddArgs& a) {
  for (std::string w : Words(kAddOrder[static_cast<std::size_t>(id_)])) {
    const bool onlyGiven = w.back() == '?';
    // The mark comes off before the comparisons, so that `Vendor?` and `Vendor` reach the same
    // branch.
    if (onlyGiven) w.pop_back();
    if (w == "Version4") continue;  // checked by `Add` first
    if (w == "TxnDate0") {
      if (a.TxnDate.days == 0) a.TxnDate = com::Date{com::Now()};
    } else if (w == "DueDate0") {
      // Only the first row has this word; in the second row a DueDate of 0 goes to the setter as
      // it is.
      if (a.DueDate.days == 0) a.DueDate = com::Date{com::Now()};
    } else if (w == "Vendor") {
      // In the second row this has to come before VendorAddress, as the copied address would
      // otherwise replace the one the caller gave.
      if (!onlyGiven || !a.Vendor.empty()) txn.SetVendor(a.Vendor);
    } else if (w == "RefNumber") {
      if (!onlyGiven || !a.RefNumber.empty()) {
        // The guard is a template argument and must be known at compile time, so the rule read at
        // run time picks between two instantiations.
        if (txn.Kind().rules.refGuard == G::Plain) txn.SetText<F::RefNumber, G::Plain>(a.RefNumber);
        else txn.SetText<F::RefNumber, G::Restricted>(a.RefNumber);
      }
    } else if (w == "Terms") {
      if (!onlyGiven || !a.Terms.empty()) txn.SetTerms(a.Terms);
    } else if (w == "TxnDate") {
      txn.SetTxnDateGuarded(a.TxnDate);
    } else if (w == "DueDate") {
      txn.SetDateOf<F::DueDate, G::Restricted>(a.DueDate);
    } else if (w == "Memo") {
      // Memo carries no `?` in the table, so an empty memo is written as well.
      if (txn.Kind().rules.refGuard == G::Plain) txn.SetText<F::Memo, G::Plain>(a.Memo);
      else txn.SetText<F::Memo, G::Restricted>(a.Memo);
    } else if (w == "Class") {
      txn.SetRefName<F::Class, G::Restricted>(a.Class);
    } else if (w == "ShipToEntity") {
      txn.SetShipToEntity(a.ShipToEntity);
    } else if (w == "ShipMethod") {
      txn.SetRefName<F::ShipMethod, G::Restricted>(a.ShipMethod);
    } else if (w == "ExpectedDate") {
      txn.SetDateOf<F::ExpectedDate, G::Restricted>(a.ExpectedDate);
    } else if (w == "VendorMessage") {
      txn.SetText<F::VendorMsg, G::Restricted>(a.VendorMessage);
    } else if (w == "FOB") {
      txn.SetText<F::FOB, G::Restricted>(a.FOB);
    } else if (w == "IsToBePrinted") {
      txn.SetFlag<F::IsToBePrinted, G::Restricted>(a.IsToBePrinted);
    } else if (w == "VendorAddress") {
      // Only an address given: the vendor's, which `Vendor` copied, stays otherwise.
      if (AnyLineGiven(a.VendorAddress)) FillAddress(*txn.VendorAddress(), a.VendorAddress);
    } else if (w == "ShippingAddress") {
      if (AnyLineGiven(a.ShippingAddress)) FillAddress(*txn.ShipTo(), a.ShippingAddress);
    }
  }
}

// The element joins the collection only after FillAdded returns, so a setter that raises leaves
// before AddLoaded. The errors are emptied before the master check, so a call refused there has
// already dropped the earlier ones.
template <class E>
com::ComPtr<E> PurchaseTxns<E>::Add(PurchaseAddArgs& args) {
  // The row itself turns the check on, and only as its first word. It stands ahead of
  // Errors()->Clear(), so a refusal for the version leaves the recorded errors in place.
  if (std::string_view(kAddOrder[static_cast<std::size_t>(KindId())]).starts_with("Version4")) RequireVersion(40000);
  Errors()->Clear();
  auto txn = com::MakeObject<E>();
  RequireMaster();
  FillAdded(*txn, args);
  AddLoaded(txn);
  return txn;
}

// The body of Add is in this source file, so each element type needs its instantiation here for
// callers elsewhere to link.
template class PurchaseTxns<Bill>;
template class PurchaseTxns<PurchaseOrder>;
template class PurchaseTxns<VendorCredit>;
template class PurchaseTxns<ItemReceipt>;

// The variants match the words of the kind's kAddParameters row by position, so `v` must hold a
// valid pointer for each word. KindMembers counts the same row when it declares Add, which keeps
// the two in step.
com::ComPtr<qcTxnObject> PurchaseTxnList::AddFromDispatch(std::span<com::Variant* const> v) {
  PurchaseAddArgs a;
  const auto names = Words(kAddParameters[static_cast<std::size_t>(id_)]);
  // The dates the kind fills in go back to the caller's variables once filled, also when a
  // later setter refuses its value.
  struct GiveBack {
    std::span<com::Variant* const> v;
    const std::vector<std::string>& names;
    // A reference, so the destructor sees the dates as AddWith left them and not as they were on
    // construction.
    const PurchaseAddArgs& a;
    ~GiveBack() {
      for (std::size_t i = 0; i < names.size(); ++i) {
        com::Variant& x = *v[i];
        if (x.IsMissing() || x.IsNothing()) continue;
        // Names other than these two, ExpectedDate included, give an empty date, which the next
        // test passes over.
        const com::Date filled = names[i] == "TxnDate" ? a.TxnDate : names[i] == "DueDate" ? a.DueDate : com::Date{};
        if (filled.days == 0) continue;
        // Only a variable that held no date is written: Empty or 0 takes the filled date, while a
        // date the caller gave stays untouched.
        if (x.IsEmpty() || x.ToDate().days == 0) x = com::Variant(filled);
      }
    }
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    const com::Variant& x = *v[i];
    // Empty counts as not given here, yet GiveBack still writes a filled date into such a
    // variable.
    if (x.IsMissing() || x.IsEmpty()) continue;
    const std::string& n = names[i];
    const std::string text = x.ToDisplayString();
    // Words such as VA1 or SACity go to one of the two addresses by their prefix and skip the
    // chain below.
    if (TakeAddressPart(n, "VA", text, a.VendorAddress) || TakeAddressPart(n, "SA", text, a.ShippingAddress)) continue;
    if (n == "Vendor") a.Vendor = text;
    else if (n == "Class") a.Class = text;
    else if (n == "TxnDate") a.TxnDate = x.ToDate();
    else if (n == "DueDate") a.DueDate = x.ToDate();
    else if (n == "ExpectedDate") a.ExpectedDate = x.ToDate();
    else if (n == "RefNumber") a.RefNumber = text;
    else if (n == "ShipToEntity") a.ShipToEntity = text;
    else if (n == "ShipMethod") a.ShipMethod = text;
    else if (n == "VendorMessage") a.VendorMessage = text;
    else if (n == "Memo") a.Memo = text;
    else if (n == "Terms") a.Terms = text;
    else if (n == "FOB") a.FOB = text;
    else if (n == "IsToBePrinted") a.IsToBePrinted = x.ToBool();
  }
  // Built after the conversions, so one that fails writes nothing back, and before AddWith, so the
  // destructor runs whether that returns or raises. It needs a name, as a temporary would be
  // destroyed at the end of this statement.
  const GiveBack giveBack{v, names, a};
  return AddWith(a);
}

// The kind is a template argument because the number of Add's parameters is counted from its row
// at compile time.
template <PurchaseKindId K>
com::DispatchTable PurchaseTxnList::KindMembers() {
  constexpr std::size_t kind = static_cast<std::size_t>(K);
  return com::DispatchTable::Build<PurchaseTxnList>("PurchaseTxnList")
      .Method("Add", AddFormOf<CountOfNames(kAddParameters[kind])>())
      .Inherit(MembersByRules(PurchaseKindOf(K).list, Members()))
      .Done();
}

// Each kind's collection answers the shared members less those it has not.
const com::DispatchTable& Bills::Table() const {
  static const auto members = KindMembers<PurchaseKindId::Bill>();
  return MembersLessInOrderOnce<Bills>("Bills", members, {"AutoGenerateInvoiceNumbers", "AutoGenerateSONumbers", "AutoGeneratePONumbers", "GetByEntityV", "CommitAll", "GetByAccountAndEntity"},
                                         kBillsOrder);
}
const com::DispatchTable& PurchaseOrders::Table() const {
  static const auto members = KindMembers<PurchaseKindId::PurchaseOrder>();
  return MembersLessInOrderOnce<PurchaseOrders>("PurchaseOrders", members, {"AutoGenerateInvoiceNumbers", "AutoGenerateSONumbers", "GetByEntityV", "Void", "CommitAll", "GetByAccountAndEntity"},
                                         kPurchaseOrdersOrder);
}
const com::DispatchTable& VendorCredits::Table() const {
  static const auto table = MembersOnlyInOrder(Members().ClassName(), KindMembers<PurchaseKindId::VendorCredit>(),
                                               kVendorCreditsOrder);
  return table;
}
const com::DispatchTable& ItemReceipts::Table() const {
  static const auto members = KindMembers<PurchaseKindId::ItemReceipt>();
  return MembersLessInOrderOnce<ItemReceipts>("ItemReceipts", members, {"AutoGenerateInvoiceNumbers", "AutoGenerateSONumbers", "AutoGeneratePONumbers", "GetByEntityV",
                                                                   "GetMultiple", "Commit2", "CommitAll", "GetByAccountAndEntity"},
                                         kItemReceiptsOrder);
}

// Adds no member of its own; KindMembers filters this table by each kind's rules.
const com::DispatchTable& PurchaseTxnList::Members() {
  using L = PurchaseTxnList;
  static const auto table = com::DispatchTable::Build<L>("PurchaseTxnList")
                                .Inherit(DescribedTxnList::Members())
                                .Done();
  return table;
}

}  // namespace tandrel
