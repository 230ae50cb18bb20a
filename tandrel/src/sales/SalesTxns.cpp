#include <cctype>
#include <sstream>

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/error.h"
#include "tandrel/Company.h"
#include "tandrel/Conversions.h"
#include "tandrel/Enumerations.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "MemberSubset.h"
#include "tandrel/Preferences.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
using F = TxnField;


// The writes of each kind's `Add`, in its order: a word with `?` is written only when its
// argument is given (a text not empty, a date not 0), every other one always, so an omitted
// argument stores the empty text, the date 0 or false (`ARAccount*`: the company's default
// when none is given, written even when the company has none).
constexpr const char* kAddOrder[] = {
    "ARAccount* Customer? RefNumber? TxnDate? BillTo ShipTo Class CustomerMessage DueDate? FOB? IsPending "
    "IsToBePrinted Memo PONumber SalesRep ShipDate? ShipMethod?",
    "Customer? CheckNumber DepositToAccount PaymentMethod RefNumber? TxnDate? BillTo ShipTo Class CustomerMessage "
    "DueDate FOB IsPending IsToBePrinted Memo SalesRep ShipDate ShipMethod",
    "ARAccount? Customer? RefNumber? TxnDate? BillTo ShipTo Class CustomerMessage DueDate FOB IsPending "
    "IsToBePrinted Memo PONumber SalesRep ShipDate ShipMethod",
    "Customer? RefNumber? TxnDate? BillTo Class CustomerMessage DueDate FOB IsToBePrinted Memo PONumber SalesRep",
    "Customer? RefNumber? TxnDate? BillTo ShipTo Class CustomerMessage DueDate? FOB? IsToBePrinted Memo PONumber "
    "SalesRep ShipDate? ShipMethod?",
};
// The parameters of each kind's `Add` through dispatch, in their order.
constexpr const char* kAddParameters[] = {
    "Customer RefNumber TxnDate ARAccount Bill1 Bill2 Bill3 BillCity BillState BillPostal BillCountry Ship1 Ship2 "
    "Ship3 ShipCity ShipState ShipPostal ShipCountry Class CustomerMessage DueDate FOB IsPending IsToBePrinted Memo "
    "PONumber SalesRep ShipDate ShipMethod",
    "Customer CheckNumber RefNumber TxnDate DepositToAccount PaymentMethod Bill1 Bill2 Bill3 BillCity BillState "
    "BillPostal BillCountry Ship1 Ship2 Ship3 ShipCity ShipState ShipPostal ShipCountry Class CustomerMessage DueDate "
    "FOB IsPending IsToBePrinted Memo SalesRep ShipDate ShipMethod",
    "Customer RefNumber TxnDate ARAccount Bill1 Bill2 Bill3 BillCity BillState BillPostal BillCountry Ship1 Ship2 "
    "Ship3 ShipCity ShipState ShipPostal ShipCountry Class CustomerMessage DueDate FOB IsPending IsToBePrinted Memo "
    "PONumber SalesRep ShipDate ShipMethod",
    "Customer RefNumber TxnDate Bill1 Bill2 Bill3 BillCity BillState BillPostal BillCountry Class CustomerMessage "
    "DueDate FOB IsToBePrinted Memo PONumber SalesRep",
    "Customer RefNumber TxnDate Bill1 Bill2 Bill3 BillCity BillState BillPostal BillCountry Ship1 Ship2 Ship3 ShipCity "
    "ShipState ShipPostal ShipCountry Class CustomerMessage DueDate FOB IsToBePrinted Memo PONumber SalesRep ShipDate "
    "ShipMethod",
};


// The orders of the collections' interfaces, for late binders that cache member numbers.
constexpr std::string_view kInvoicesOrder[] = {
    "AutoGenerateInvoiceNumbers", "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum",
    "Remove", "Clear", "Add", "Delete", "Void", "IncludeLinkedTxns", "GetByDateMacro", "GetByDateSpan",
    "GetByEntityV", "GetByEntity", "GetByAccount", "GetByRefNumber", "GetByRefNumberMatch", "GetAll",
    "GetMultiple", "GetByTxnID", "GetBySingleEntity", "GetBySingleAccount", "GetMe", "Commit2", "Commit",
    "Validate"};
constexpr std::string_view kSalesReceiptsOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "Void", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount", "GetByRefNumber",
    "GetByRefNumberMatch", "GetAll", "GetMultiple", "GetByTxnID", "GetBySingleEntity", "GetBySingleAccount",
    "Commit2", "Commit", "Validate"};
constexpr std::string_view kCreditMemosOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "Void", "IncludeLinkedTxns", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount",
    "GetByRefNumber", "GetByRefNumberMatch", "GetAll", "GetByTxnID", "GetBySingleEntity",
    "GetBySingleAccount", "Commit2", "Commit", "Validate"};
constexpr std::string_view kEstimatesOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "IncludeLinkedTxns", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccount",
    "GetByRefNumber", "GetByRefNumberMatch", "GetAll", "GetByTxnID", "GetBySingleEntity",
    "GetBySingleAccount", "Commit2", "Commit", "Validate"};
constexpr std::string_view kSalesOrdersOrder[] = {
    "AutoGenerateSONumbers", "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum",
    "Remove", "Clear", "Add", "Delete", "Void", "IncludeLinkedTxns", "GetByDateMacro", "GetByDateSpan",
    "GetByEntityV", "GetByEntity", "GetByAccount", "GetByRefNumber", "GetByRefNumberMatch", "GetAll",
    "GetMultiple", "GetByTxnID", "GetBySingleEntity", "GetBySingleAccount", "Commit2", "Commit", "Validate"};
}  // namespace

SalesTxnList::SalesTxnList(SalesKindId id)
    : DescribedTxnList(SalesKindOf(id).txn.traits, SalesListRulesOf(id)), id_(id) {}

// The package's void request names what it voids by `TxnVoidType`, whose published values (in
// every version of the schema) include invoices, sales receipts and credit memos but no sales
// order: the request would be refused whole, so it is not sent. The failure is the one a
// refused void raises.
void SalesTxnList::RefuseVoid() const {
  if (id_ != SalesKindId::SalesOrder) qcTxnList::RefuseVoid();
  com::Raise(kErrVoidFailed, Traits().kind,
             "A sales order cannot be voided: the accounting package voids no sales orders. Delete the order, "
             "or close it with IsManuallyClosed.");
}

void SalesTxnList::NumberedAddRefused(qcTxnObject& member) {
  if (ExtensionsSavedAfterCommit() == SavedAfterCommit::Every && Traits().lineQueries && VersionAtLeast(20000))
    member.SaveDataExtensions(member.TxnId());
}

// A reply without the record (the transaction deleted meanwhile) leaves it as it was.
void SalesTxnList::GetMe(SalesTxn& txn) { ReadAgain(txn); }

void SalesTxnList::ReloadLines(qcTxnObject& element) {
  auto* txn = dynamic_cast<SalesTxn*>(&element);
  if (!txn) return DescribedTxnList::ReloadLines(element);
  // Only a transaction that holds nothing the caller changed is read over: its state alone
  // does not tell, as unguarded writes, a receipt's or memo's addresses, the caller's own
  // lines and links and the custom fields leave it Clean.
  if (!txn->HoldsUnsentChanges()) return GetMe(*txn);
  const bool linesHeld = txn->HeldItemLines().Count() > 0;
  TakeLinesReadAgain(element, IncludeDataExtensions(), false);
  // The caller's lines now follow the package's: the totals are those of all of them.
  if (linesHeld) txn->CalculateTotals();
}

void SalesTxnList::FillAdded(SalesTxn& txn, const SalesAddArgs& a) {
  const auto& order = kAddOrder[static_cast<std::size_t>(id_)];
  for (std::string w : Words(order)) {
    const bool whenGiven = w.back() == '?';
    if (whenGiven) w.pop_back();
    const auto text = [&](const std::string& v) { return !whenGiven || !v.empty(); };
    const auto date = [&](com::Date v) { return !whenGiven || v.days != 0; };
    if (w == "ARAccount*") {
      std::string account = a.ARAccount;
      if (account.empty())
        if (auto* company = dynamic_cast<Company*>(State().session.company.get())) account = company->DefaultARAccount();
      txn.SetARAccount(account);  // a company without one refuses the empty name
    } else if (w == "ARAccount") {
      if (text(a.ARAccount)) txn.SetARAccount(a.ARAccount);
    } else if (w == "Customer") {
      if (text(a.Customer)) txn.SetCustomer(a.Customer);
    } else if (w == "RefNumber") {
      if (text(a.RefNumber)) txn.SetText<F::RefNumber, Guard::Restricted>(a.RefNumber);
    } else if (w == "TxnDate") {
      if (date(a.TxnDate)) txn.SetTxnDateGuarded(a.TxnDate);
    } else if (w == "BillTo") {
      FillAddress(*txn.BillTo(), a.BillAddress);
    } else if (w == "ShipTo") {
      FillAddress(*txn.ShipTo(), a.ShipAddress);
    } else if (w == "CheckNumber") {
      txn.SetText<F::CheckNumber, Guard::Restricted>(a.CheckNumber);
    } else if (w == "DepositToAccount") {
      txn.SetRefName<F::DepositToAccount, Guard::None>(a.DepositToAccount);
    } else if (w == "PaymentMethod") {
      txn.SetRefName<F::PaymentMethod, Guard::Restricted>(a.PaymentMethod);
    } else if (w == "Class") {
      txn.SetRefName<F::Class, Guard::Restricted>(a.Class);
    } else if (w == "CustomerMessage") {
      txn.SetRefName<F::CustomerMessage, Guard::Restricted>(a.CustomerMessage);
    } else if (w == "DueDate") {
      if (date(a.DueDate)) txn.SetDateOf<F::DueDate, Guard::Restricted>(a.DueDate);
    } else if (w == "FOB") {
      if (text(a.FOB)) txn.SetText<F::FOB, Guard::Restricted>(a.FOB);
    } else if (w == "IsPending") {
      txn.SetFlag<F::IsPending, Guard::Restricted>(a.IsPending.value_or(false));
    } else if (w == "IsToBePrinted") {
      txn.SetFlag<F::IsToBePrinted, Guard::Restricted>(a.IsToBePrinted.value_or(false));
    } else if (w == "Memo") {
      txn.SetText<F::Memo, Guard::Restricted>(a.Memo);
    } else if (w == "PONumber") {
      txn.SetText<F::PONumber, Guard::Restricted>(a.PONumber);
    } else if (w == "SalesRep") {
      txn.SetRefName<F::SalesRep, Guard::Restricted>(a.SalesRep);
    } else if (w == "ShipDate") {
      if (date(a.ShipDate)) txn.SetDateOf<F::ShipDate, Guard::Restricted>(a.ShipDate);
    } else if (w == "ShipMethod") {
      if (text(a.ShipMethod)) txn.SetRefName<F::ShipMethod, Guard::Restricted>(a.ShipMethod);
    }
  }
}

template <class E>
com::ComPtr<E> SalesTxns<E>::Add(const SalesAddArgs& args) {
  Errors()->Clear();
  auto txn = com::MakeObject<E>();
  if (txn->Kind().rules.defaultsFromPreferences) txn->TakePreferredShipping();
  RequireMaster();
  FillAdded(*txn, args);
  // A credit memo is held under a pending id of the library's counter; the others by position.
  if (txn->Traits().objectType == qoOwnerCreditMemo) AddNew(txn);
  else AddLoaded(txn);
  return txn;
}

template class SalesTxns<Invoice>;
template class SalesTxns<SalesReceipt>;
template class SalesTxns<CreditMemo>;
template class SalesTxns<Estimate>;
template class SalesTxns<SalesOrder>;

// ---- automation ----

com::Variant SalesTxnList::GetMeMember(const com::Variant& txn) {
  auto* element = dynamic_cast<SalesTxn*>(txn.IsObject() ? txn.ToDispatch().get() : nullptr);
  // The parameter is of the kind's class: an object of another is refused at the call, before
  // anything of the member runs.
  const bool given = txn.IsObject() && !txn.IsNothing();
  if (given && (!element || &element->Kind() != &SalesKindOf(id_))) com::RaiseTypeMismatch(Traits().kind);
  Errors()->Clear();
  if (!element) com::Raise(91, Traits().kind, "Object variable or With block variable not set");
  GetMe(*element);
  return {};
}

com::ComPtr<qcTxnObject> SalesTxnList::AddFromDispatch(std::span<com::Variant* const> v) {
  SalesAddArgs a;
  const auto names = Words(kAddParameters[static_cast<std::size_t>(id_)]);
  for (std::size_t i = 0; i < names.size() && i < v.size(); ++i) {
    const com::Variant& x = *v[i];
    if (x.IsMissing() || x.IsEmpty()) continue;
    const std::string& n = names[i];
    const std::string text = x.ToDisplayString();
    if (TakeAddressPart(n, "Bill", text, a.BillAddress) || TakeAddressPart(n, "Ship", text, a.ShipAddress)) continue;
    if (n == "Customer") a.Customer = text;
    else if (n == "RefNumber") a.RefNumber = text;
    else if (n == "TxnDate") a.TxnDate = x.ToDate();
    else if (n == "ARAccount") a.ARAccount = text;
    else if (n == "CheckNumber") a.CheckNumber = text;
    else if (n == "DepositToAccount") a.DepositToAccount = text;
    else if (n == "PaymentMethod") a.PaymentMethod = text;
    else if (n == "Class") a.Class = text;
    else if (n == "CustomerMessage") a.CustomerMessage = text;
    else if (n == "DueDate") a.DueDate = x.ToDate();
    else if (n == "FOB") a.FOB = text;
    else if (n == "IsPending") a.IsPending = x.ToBool();
    else if (n == "IsToBePrinted") a.IsToBePrinted = x.ToBool();
    else if (n == "Memo") a.Memo = text;
    else if (n == "PONumber") a.PONumber = text;
    else if (n == "SalesRep") a.SalesRep = text;
    else if (n == "ShipDate") a.ShipDate = x.ToDate();
    else if (n == "ShipMethod") a.ShipMethod = text;
  }
  return AddWith(a);
}

const com::DispatchTable& SalesTxnList::Members() {
  using L = SalesTxnList;
  static const auto table = com::DispatchTable::Build<L>("SalesTxnList")
                                .Method("GetMe", &L::GetMeMember)
                                .Inherit(DescribedTxnList::Members())
                                .Done();
  return table;
}

std::int32_t SalesTxnList::GetByEntityForm(const com::Variant& list, bool children, std::optional<bool> lines,
                                          std::optional<std::int32_t>, std::optional<std::int32_t> paid,
                                          std::optional<std::string> path) {
  return WithNameArray(list, [&](const std::vector<std::string>& names) {
    return GetByEntity(names, children, lines.value_or(true), paid.value_or(1), path.value_or(""));
  });
}

std::int32_t SalesTxnList::GetByAccountForm(const com::Variant& list, bool children, std::optional<bool> lines,
                                           std::optional<std::int32_t>, std::optional<std::int32_t> paid,
                                           std::optional<std::string> path) {
  return WithNameArray(list, [&](const std::vector<std::string>& names) {
    return GetByAccount(names, children, lines.value_or(true), paid.value_or(1), path.value_or(""));
  });
}

std::int32_t SalesTxnList::GetBySingleEntityForm(const std::string& entity, bool children, std::optional<bool> lines,
                                                std::optional<std::string> path) {
  return GetBySingleEntity(entity, children, lines.value_or(true), path.value_or(""));
}

std::int32_t SalesTxnList::GetBySingleAccountForm(const std::string& account, bool children,
                                                 std::optional<bool> lines, std::optional<std::string> path) {
  return GetBySingleAccount(account, children, lines.value_or(true), path.value_or(""));
}

template <SalesKindId K>
com::DispatchTable SalesTxnList::KindMembers() {
  constexpr std::size_t kind = static_cast<std::size_t>(K);
  return com::DispatchTable::Build<SalesTxnList>("SalesTxnList")
      .Method("Add", AddFormOf<CountOfNames(kAddParameters[kind])>())
      .Method("GetByEntity", &SalesTxnList::GetByEntityForm)
      .Method("GetByAccount", &SalesTxnList::GetByAccountForm)
      .Method("GetBySingleEntity", &SalesTxnList::GetBySingleEntityForm)
      .Method("GetBySingleAccount", &SalesTxnList::GetBySingleAccountForm)
      .Inherit(MembersByRules(SalesListRulesOf(K), Members()))
      .Done();
}

// Each kind's collection answers the shared members less those it has not: the other kinds'
// numbering options, and the queries and verbs its kind lacks.
const com::DispatchTable& Invoices::Table() const {
  static const auto members = KindMembers<SalesKindId::Invoice>();
  return MembersLessInOrderOnce<Invoices>("Invoices", members, {"AutoGenerateSONumbers", "AutoGeneratePONumbers", "CommitAll", "GetByAccountAndEntity"},
                                 kInvoicesOrder);
}
const com::DispatchTable& SalesReceipts::Table() const {
  static const auto members = KindMembers<SalesKindId::SalesReceipt>();
  return MembersLessInOrderOnce<SalesReceipts>("SalesReceipts", members, {"AutoGenerateInvoiceNumbers", "AutoGenerateSONumbers", "AutoGeneratePONumbers",
                                   "IncludeLinkedTxns", "GetByEntityV", "GetMe", "CommitAll", "GetByAccountAndEntity"},
                                 kSalesReceiptsOrder);
}
const com::DispatchTable& CreditMemos::Table() const {
  static const auto members = KindMembers<SalesKindId::CreditMemo>();
  return MembersLessInOrderOnce<CreditMemos>("CreditMemos", members, {"AutoGenerateInvoiceNumbers", "AutoGenerateSONumbers", "AutoGeneratePONumbers",
                                 "GetByEntityV", "GetMultiple", "GetMe", "CommitAll", "GetByAccountAndEntity"},
                                 kCreditMemosOrder);
}
const com::DispatchTable& Estimates::Table() const {
  static const auto members = KindMembers<SalesKindId::Estimate>();
  return MembersLessInOrderOnce<Estimates>("Estimates", members, {"AutoGenerateInvoiceNumbers", "AutoGenerateSONumbers", "AutoGeneratePONumbers", "Void",
                               "GetByEntityV", "GetMultiple", "GetMe", "CommitAll", "GetByAccountAndEntity"},
                                 kEstimatesOrder);
}
const com::DispatchTable& SalesOrders::Table() const {
  static const auto members = KindMembers<SalesKindId::SalesOrder>();
  return MembersLessInOrderOnce<SalesOrders>("SalesOrders", members,
      {"AutoGenerateInvoiceNumbers", "AutoGeneratePONumbers", "GetMe", "CommitAll", "GetByAccountAndEntity"},
                                 kSalesOrdersOrder);
}

}  // namespace tandrel
