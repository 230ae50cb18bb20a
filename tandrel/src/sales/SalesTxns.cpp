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
#include "tandrel/Preferences.h"
#include "tandrel/export/modAccess.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
using F = TxnField;

void WriteMaxReturned(xmlBldr& b, std::int32_t max) {
  if (max != 0) b.CreateElement("MaxReturned", std::to_string(max));
}
void WriteOneName(xmlBldr& b, const char* filter, const std::string& name, bool withChildren) {
  b.OpenAggregateOnly(filter);
  b.CreateElement(withChildren ? "FullNameWithChildren" : "FullName", name);
  b.EndAggregate(filter);
}

// The writes of each kind's `Add`, in its order (`ARAccount*`: the company's default when
// none is given).
constexpr const char* kAddOrder[] = {
    "ARAccount* Customer RefNumber TxnDate BillTo ShipTo Class CustomerMessage DueDate FOB IsPending IsToBePrinted "
    "Memo PONumber SalesRep ShipDate ShipMethod",
    "Customer CheckNumber DepositToAccount PaymentMethod RefNumber TxnDate BillTo ShipTo Class CustomerMessage DueDate "
    "FOB IsPending IsToBePrinted Memo SalesRep ShipDate ShipMethod",
    "ARAccount Customer RefNumber TxnDate BillTo ShipTo Class CustomerMessage DueDate FOB IsPending IsToBePrinted Memo "
    "PONumber SalesRep ShipDate ShipMethod",
    "Customer RefNumber TxnDate BillTo Class CustomerMessage DueDate FOB IsToBePrinted Memo PONumber SalesRep",
    "Customer RefNumber TxnDate BillTo ShipTo Class CustomerMessage DueDate FOB IsToBePrinted Memo PONumber SalesRep "
    "ShipDate ShipMethod",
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

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

void FillAddress(Address& a, const std::array<std::string, 7>& v) {
  a.SetLine1(v[0]);
  a.SetLine2(v[1]);
  a.SetLine3(v[2]);
  a.SetCity(v[3]);
  a.SetState(v[4]);
  a.SetPostalCode(v[5]);
  a.SetCountry(v[6]);
}
bool AnyGiven(const std::array<std::string, 7>& v) {
  for (const auto& s : v)
    if (!s.empty()) return true;
  return false;
}
}  // namespace

SalesTxnList::SalesTxnList(SalesKindId id)
    : qcTxnList(SalesKindOf(id).txn.traits), id_(id), listRules_(SalesListRulesOf(id)) {}

void SalesTxnList::WriteQueryOptions(xmlBldr& b) {
  if (listRules_.linkedOption && includeLinkedTxns_ && VersionAtLeast(listRules_.linkedFrom))
    b.CreateElement("IncludeLinkedTxns", "true");
}

std::int32_t SalesTxnList::DateQuery(bool macro, std::int32_t DateMacro, com::Date from, com::Date to, bool modified,
                                     bool lines, std::int32_t max, std::int32_t paid, const std::string& path,
                                     const std::string& entity, bool withChildren) {
  PaidStatusScope scope(*this, paid);
  return QueryWith(
      [&](xmlBldr& b) {
        WriteMaxReturned(b, max);
        if (macro) b.InsertDateFilter("Txn", {}, {}, DateMacro);
        else b.InsertDateFilter(modified ? "Modified" : "Txn", from, to, 0);
        if (listRules_.dateQueriesTakeEntity && !entity.empty()) WriteOneName(b, "EntityFilter", entity, withChildren);
      },
      lines, path);
}

std::int32_t SalesTxnList::GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems, std::int32_t MaxReturned,
                                          std::int32_t PaidStatus, const std::string& sMDBPath,
                                          const std::string& Entity, bool WithChildren) {
  return DateQuery(true, DateMacro, {}, {}, false, IncludeLineItems, MaxReturned, PaidStatus, sMDBPath, Entity,
                   WithChildren);
}

std::int32_t SalesTxnList::GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate,
                                         bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                         const std::string& sMDBPath, const std::string& Entity, bool WithChildren) {
  return DateQuery(false, 0, FromDate, ToDate, UseModifiedDate, IncludeLineItems, MaxReturned, PaidStatus, sMDBPath,
                   Entity, WithChildren);
}

std::int32_t SalesTxnList::GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren,
                                       bool IncludeLineItems, std::int32_t PaidStatus, const std::string& sMDBPath) {
  PaidStatusScope scope(*this, PaidStatus);
  return qcTxnList::GetByEntity(EntityList, WithChildren, IncludeLineItems, sMDBPath);
}

std::int32_t SalesTxnList::GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren,
                                        bool IncludeLineItems, std::int32_t PaidStatus, const std::string& sMDBPath) {
  PaidStatusScope scope(*this, PaidStatus);
  return qcTxnList::GetByAccount(AccountList, WithChildren, IncludeLineItems, sMDBPath);
}

std::int32_t SalesTxnList::GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                                          bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                          const std::string& sMDBPath) {
  PaidStatusScope scope(*this, PaidStatus);
  lineItemsBeforePaidStatus_ = listRules_.refNumberLinesFirst;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{lineItemsBeforePaidStatus_};
  return qcTxnList::GetByRefNumber(FromRefNumber, ToRefNumber, IncludeLineItems, MaxReturned, sMDBPath);
}

std::int32_t SalesTxnList::GetByRefNumberMatch(const std::string& MatchString, std::int32_t MatchType,
                                               bool IncludeLineItems, std::int32_t MaxReturned,
                                               std::int32_t PaidStatus, const std::string& sMDBPath) {
  PaidStatusScope scope(*this, PaidStatus);
  return qcTxnList::GetByRefNumberMatch(MatchString, MatchType, IncludeLineItems, MaxReturned, sMDBPath);
}

std::int32_t SalesTxnList::GetAll(bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                  const std::string& sMDBPath) {
  PaidStatusScope scope(*this, PaidStatus);
  return qcTxnList::GetAll(IncludeLineItems, MaxReturned, sMDBPath);
}

void SalesTxnList::GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems,
                               const std::string& sMDBPath) {
  Errors()->Clear();
  if (TxnIds.empty()) return;  // nothing asked, nothing sent
  xmlBldr& b = Builder();
  b.NewClear();
  const std::string name = QueryName();
  b.OpenAggregateOnly(name);
  for (const auto& id : TxnIds) b.CreateElement("TxnID", id);
  if (IncludeLineItems) b.CreateElement("IncludeLineItems", "true");
  if (listRules_.multipleSendsOptions) {
    WriteQueryOptions(b);
    b.AddDataExtTag(IncludeDataExtensions(), Traits().objectType);
  }
  b.EndAggregate(name);
  auto response = Response(SendQuery(b));
  if (!response) return;
  if (sMDBPath.empty()) LoadFromResponse(*response);
  else exportdb::GenMakeDBRecs(*response, sMDBPath, Traits().kind);  // the answer goes to the database
}

namespace {
// The query of one transaction with its lines, as `GetMe` writes it.
com::ComPtr<xml::Node> Requery(SalesTxnList& list, xmlBldr& b, const std::string& txnId, bool links,
                               bool dataExtensions) {
  b.NewClear();
  const std::string name = std::string(list.Traits().kind) + "QueryRq";
  b.OpenAggregateOnly(name);
  b.CreateElement("TxnID", txnId);
  b.CreateElement("IncludeLineItems", "true");
  if (links) b.CreateElement("IncludeLinkedTxns", "true");
  b.AddDataExtTag(dataExtensions, list.Traits().objectType);
  b.EndAggregate(name);
  auto reply = qcTxnList::SendQuery(b);
  auto root = reply ? reply->documentElement() : nullptr;
  auto messages = root ? ChildElement(*root) : nullptr;
  auto response = messages ? ChildElement(*messages) : nullptr;
  return response ? ChildElement(*response) : nullptr;
}
}  // namespace

void SalesTxnList::GetMe(SalesTxn& txn) {
  Errors()->Clear();
  const int mode = listRules_.getMeLinks;
  const bool links = mode == 1 || (mode == 2 && includeLinkedTxns_ && VersionAtLeast(30000));
  // A reply without the record (the transaction deleted meanwhile) leaves it as it was.
  if (auto record = Requery(*this, Builder(), txn.TxnId(), links, IncludeDataExtensions())) txn.FromDom(*record);
}

void SalesTxnList::ReloadLines(qcTxnObject& element) {
  auto* txn = dynamic_cast<SalesTxn*>(&element);
  if (!txn) return;
  Errors()->Clear();
  const int mode = listRules_.getMeLinks;
  const bool links = mode == 1 || (mode == 2 && includeLinkedTxns_ && VersionAtLeast(30000));
  auto record = Requery(*this, Builder(), txn->TxnId(), links, false);
  if (!record) return;
  // A scratch reading: the element keeps its header, edit sequence and state, whatever the
  // caller changed since it was read, and takes only the lines (and the links asked for).
  auto scratch = com::ComPtr<SalesTxn>(static_cast<SalesTxn*>(NewElement().get()));
  scratch->FromDom(*record);
  txn->AdoptLinesOf(*scratch, links);
}

void SalesTxnList::SetAutoNumbers(bool value) {
  autoNumbers_ = false;
  auto& session = State().session;
  if (!value || !listRules_.autoNumbers || session.versionNumber <= 21000) return;
  if (!session.alternateProcessor) {
    auto processor = com::CreateObject("qbxmlrp.requestprocessor");
    if (!processor) com::Raise(429, Traits().kind, "ActiveX component can't create object");
    session.alternateProcessor = processor;
    com::Call(processor, "OpenConnection", std::string(), session.appName);
    // The company the session works on, not whatever the package has open.
    const std::string file =
        session.processor ? com::Call(session.processor, "GetCurrentCompanyFileName", session.ticket).ToDisplayString()
                          : std::string();
    session.alternateTicket = com::Call(processor, "BeginSession", file, std::int32_t(2)).ToDisplayString();
  }
  autoNumbers_ = true;
}

namespace {
// The session switched to the second connection at qbXML 2.1 for as long as it lives; every
// way out puts the session's own values back.
class NumberingSession {
 public:
  NumberingSession() : s_(State().session) {
    processor_ = s_.processor;
    ticket_ = s_.ticket;
    version_ = s_.qbxmlVersion;
    number_ = s_.versionNumber;
    s_.processor = s_.alternateProcessor;
    s_.ticket = s_.alternateTicket;
    const bool plain = !version_.empty() && (std::isdigit(static_cast<unsigned char>(version_[0])) != 0);
    s_.qbxmlVersion = plain ? "2.1" : version_.substr(0, 2) + "2.0";
    s_.versionNumber = 21000;
  }
  ~NumberingSession() {
    s_.processor = processor_;
    s_.ticket = ticket_;
    s_.qbxmlVersion = version_;
    s_.versionNumber = number_;
  }
  NumberingSession(const NumberingSession&) = delete;
  NumberingSession& operator=(const NumberingSession&) = delete;

 private:
  SessionState& s_;
  com::ComPtr<com::IDispatch> processor_;
  std::string ticket_, version_;
  std::int64_t number_ = 0;
};
}  // namespace

std::int32_t SalesTxnList::Commit(const com::ComPtr<qcTxnObject>& member) {
  if (!member || !autoNumbers_ || member->ObjectState() != qoObjectStateNew || IndexOf(member.get()) <= 0)
    return qcTxnList::Commit(member);
  std::int32_t count = 0;
  {
    NumberingSession numbering;
    count = qcTxnList::Commit(member);
  }
  // Only an add the package took is modified: a refused one stays New with its reason.
  if (count != 0 || member->ObjectState() != qoObjectStateClean) return count;
  member->SetObjectState(qoObjectStateDirty);
  return qcTxnList::Commit(member);
}

void SalesTxnList::FillAdded(SalesTxn& txn, const SalesAddArgs& a) {
  const auto& order = kAddOrder[static_cast<std::size_t>(id_)];
  for (const auto& w : Words(order)) {
    const bool given = [&] {
      if (w == "ARAccount" || w == "ARAccount*") return !a.ARAccount.empty();
      return true;
    }();
    if (w == "ARAccount*" || w == "ARAccount") {
      std::string account = a.ARAccount;
      if (!given && w == "ARAccount*")
        if (auto* company = dynamic_cast<Company*>(State().session.company.get())) account = company->DefaultARAccount();
      if (!account.empty()) txn.SetARAccount(account);
    } else if (w == "Customer") {
      if (!a.Customer.empty()) txn.SetCustomer(a.Customer);
    } else if (w == "RefNumber") {
      if (!a.RefNumber.empty()) txn.SetText<F::RefNumber, Guard::Restricted>(a.RefNumber);
    } else if (w == "TxnDate") {
      if (a.TxnDate.days != 0) txn.SetTxnDateGuarded(a.TxnDate);
    } else if (w == "BillTo") {
      // Only the address given: a customer's address that `Customer` copied stays otherwise.
      if (AnyGiven(a.BillAddress)) FillAddress(*txn.BillTo(), a.BillAddress);
    } else if (w == "ShipTo") {
      if (AnyGiven(a.ShipAddress)) FillAddress(*txn.ShipTo(), a.ShipAddress);
    } else if (w == "CheckNumber") {
      if (!a.CheckNumber.empty()) txn.SetText<F::CheckNumber, Guard::Restricted>(a.CheckNumber);
    } else if (w == "DepositToAccount") {
      if (!a.DepositToAccount.empty()) txn.SetRefName<F::DepositToAccount, Guard::None>(a.DepositToAccount);
    } else if (w == "PaymentMethod") {
      if (!a.PaymentMethod.empty()) txn.SetRefName<F::PaymentMethod, Guard::Restricted>(a.PaymentMethod);
    } else if (w == "Class") {
      if (!a.Class.empty()) txn.SetRefName<F::Class, Guard::Restricted>(a.Class);
    } else if (w == "CustomerMessage") {
      if (!a.CustomerMessage.empty()) txn.SetRefName<F::CustomerMessage, Guard::Restricted>(a.CustomerMessage);
    } else if (w == "DueDate") {
      if (a.DueDate.days != 0) txn.SetDateOf<F::DueDate, Guard::Restricted>(a.DueDate);
    } else if (w == "FOB") {
      if (!a.FOB.empty()) txn.SetText<F::FOB, Guard::Restricted>(a.FOB);
    } else if (w == "IsPending") {
      if (a.IsPending) txn.SetFlag<F::IsPending, Guard::Restricted>(*a.IsPending);
    } else if (w == "IsToBePrinted") {
      if (a.IsToBePrinted) txn.SetFlag<F::IsToBePrinted, Guard::Restricted>(*a.IsToBePrinted);
    } else if (w == "Memo") {
      if (!a.Memo.empty()) txn.SetText<F::Memo, Guard::Restricted>(a.Memo);
    } else if (w == "PONumber") {
      if (!a.PONumber.empty()) txn.SetText<F::PONumber, Guard::Restricted>(a.PONumber);
    } else if (w == "SalesRep") {
      if (!a.SalesRep.empty()) txn.SetRefName<F::SalesRep, Guard::Restricted>(a.SalesRep);
    } else if (w == "ShipDate") {
      if (a.ShipDate.days != 0) txn.SetDateOf<F::ShipDate, Guard::Restricted>(a.ShipDate);
    } else if (w == "ShipMethod") {
      if (!a.ShipMethod.empty()) txn.SetRefName<F::ShipMethod, Guard::Restricted>(a.ShipMethod);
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

std::int32_t SalesTxnList::GetByDateMacroMember(std::int32_t macro, std::optional<bool> lines,
                                                std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                                std::optional<std::string> path, std::optional<std::string> entity,
                                                std::optional<bool> children) {
  return GetByDateMacro(macro, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""),
                        entity.value_or(""), children.value_or(false));
}
std::int32_t SalesTxnList::GetByDateSpanMember(com::Date from, com::Date to, std::optional<bool> modified,
                                               std::optional<bool> lines, std::optional<std::int32_t> max,
                                               std::optional<std::int32_t> paid, std::optional<std::string> path,
                                               std::optional<std::string> entity, std::optional<bool> children) {
  return GetByDateSpan(from, to, modified.value_or(false), lines.value_or(true), max.value_or(0), paid.value_or(1),
                       path.value_or(""), entity.value_or(""), children.value_or(false));
}
// `MaxReturned` of the list queries is taken and not sent.
std::int32_t SalesTxnList::GetByEntityMember(const com::Variant& list, std::optional<bool> children,
                                             std::optional<bool> lines, std::optional<std::int32_t>,
                                             std::optional<std::int32_t> paid, std::optional<std::string> path) {
  return GetByEntity(ArrayTexts(list), children.value_or(false), lines.value_or(true), paid.value_or(1),
                     path.value_or(""));
}
std::int32_t SalesTxnList::GetByAccountMember(const com::Variant& list, std::optional<bool> children,
                                              std::optional<bool> lines, std::optional<std::int32_t>,
                                              std::optional<std::int32_t> paid, std::optional<std::string> path) {
  return GetByAccount(ArrayTexts(list), children.value_or(false), lines.value_or(true), paid.value_or(1),
                      path.value_or(""));
}
std::int32_t SalesTxnList::GetByRefNumberMember(const std::string& from, const std::string& to,
                                                std::optional<bool> lines, std::optional<std::int32_t> max,
                                                std::optional<std::int32_t> paid, std::optional<std::string> path) {
  return GetByRefNumber(from, to, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
}
std::int32_t SalesTxnList::GetByRefNumberMatchMember(const std::string& match, std::int32_t type,
                                                     std::optional<bool> lines, std::optional<std::int32_t> max,
                                                     std::optional<std::int32_t> paid,
                                                     std::optional<std::string> path) {
  return GetByRefNumberMatch(match, type, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
}
std::int32_t SalesTxnList::GetAllMember(std::optional<bool> lines, std::optional<std::int32_t> max,
                                        std::optional<std::int32_t> paid, std::optional<std::string> path) {
  return GetAll(lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
}
com::Variant SalesTxnList::GetMultipleMember(const com::Variant& ids, std::optional<bool> lines,
                                             std::optional<std::string> path) {
  GetMultiple(ArrayTexts(ids), lines.value_or(true), path.value_or(""));
  return {};
}
com::Variant SalesTxnList::GetMeMember(const com::Variant& txn) {
  auto* element = dynamic_cast<SalesTxn*>(txn.IsObject() ? txn.ToDispatch().get() : nullptr);
  Errors()->Clear();
  if (!element) com::Raise(91, Traits().kind, "Object variable or With block variable not set");
  GetMe(*element);
  return {};
}

// `Add` through dispatch: the kind's parameters by position, each as given.
com::ComPtr<qcTxnObject> SalesTxnList::AddMember(const std::array<const com::Variant*, 29>& v) {
  SalesAddArgs a;
  const auto names = Words(kAddParameters[static_cast<std::size_t>(id_)]);
  static const char* const kLines[] = {"1", "2", "3", "City", "State", "Postal", "Country"};
  for (std::size_t i = 0; i < names.size() && i < v.size(); ++i) {
    const com::Variant& x = *v[i];
    if (x.IsMissing() || x.IsEmpty()) continue;
    const std::string& n = names[i];
    const std::string text = x.ToDisplayString();
    bool done = false;
    for (std::size_t k = 0; k < 7 && !done; ++k) {
      if (n == std::string("Bill") + kLines[k]) a.BillAddress[k] = text, done = true;
      else if (n == std::string("Ship") + kLines[k]) a.ShipAddress[k] = text, done = true;
    }
    if (done) continue;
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

using V = const com::Variant&;
com::ComPtr<qcTxnObject> SalesTxnList::AddV(V a1, V a2, V a3, V a4, V a5, V a6, V a7, V a8, V a9, V a10, V a11,
                                            V a12, V a13, V a14, V a15, V a16, V a17, V a18, V a19, V a20, V a21,
                                            V a22, V a23, V a24, V a25, V a26, V a27, V a28, V a29) {
  return AddMember({&a1,  &a2,  &a3,  &a4,  &a5,  &a6,  &a7,  &a8,  &a9,  &a10, &a11, &a12, &a13, &a14, &a15,
                    &a16, &a17, &a18, &a19, &a20, &a21, &a22, &a23, &a24, &a25, &a26, &a27, &a28, &a29});
}

const com::DispatchTable& SalesTxnList::Members() {
  using L = SalesTxnList;
  static const auto table = com::DispatchTable::Build<L>("SalesTxnList")
                                .Method("Add", &L::AddV)
                                .Property("AutoGenerateInvoiceNumbers", &L::AutoNumbers, &L::SetAutoNumbers)
                                .Property("AutoGenerateSONumbers", &L::AutoNumbers, &L::SetAutoNumbers)
                                .Property("IncludeLinkedTxns", &L::IncludeLinkedTxns, &L::SetIncludeLinkedTxns)
                                .Method("GetByDateMacro", &L::GetByDateMacroMember)
                                .Method("GetByDateSpan", &L::GetByDateSpanMember)
                                .Method("GetByEntity", &L::GetByEntityMember)
                                .Method("GetByEntityV", &L::GetByEntityMember)
                                .Method("GetByAccount", &L::GetByAccountMember)
                                .Method("GetByRefNumber", &L::GetByRefNumberMember)
                                .Method("GetByRefNumberMatch", &L::GetByRefNumberMatchMember)
                                .Method("GetAll", &L::GetAllMember)
                                .Method("GetMultiple", &L::GetMultipleMember)
                                .Method("GetMe", &L::GetMeMember)
                                .Inherit(qcTxnList::Members())
                                .Done();
  return table;
}

const com::DispatchTable& Invoices::Table() const { return Members(); }
const com::DispatchTable& SalesReceipts::Table() const { return Members(); }
const com::DispatchTable& CreditMemos::Table() const { return Members(); }
const com::DispatchTable& Estimates::Table() const { return Members(); }
const com::DispatchTable& SalesOrders::Table() const { return Members(); }

}  // namespace tandrel
