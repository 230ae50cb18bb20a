#include "tandrel/base/DescribedTxnList.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/LibraryState.h"
#include "tandrel/base/TxnDescriptor.h"
#include "tandrel/export/modAccess.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
void WriteOneName(xmlBldr& b, const char* filter, const std::string& name, bool withChildren) {
  b.OpenAggregateOnly(filter);
  b.CreateElement(withChildren ? "FullNameWithChildren" : "FullName", name);
  b.EndAggregate(filter);
}
}  // namespace

DescribedTxnList::DescribedTxnList(const TxnTraits& traits, const TxnListRules& rules)
    : qcTxnList(traits), listRules_(rules) {}

void DescribedTxnList::SetIncludeLinkedTxns(bool value) {
  if (listRules_.linkedSetFrom != 0) RequireVersion(listRules_.linkedSetFrom);  // whatever the value
  includeLinkedTxns_ = value;
}

void DescribedTxnList::WriteQueryOptions(xmlBldr& b) {
  if (inFilteredQuery_ && !listRules_.linkedInFilteredQueries) return;
  if (listRules_.linkedOption && includeLinkedTxns_ && VersionAtLeast(listRules_.linkedFrom))
    b.CreateElement("IncludeLinkedTxns", "true");
}

std::int32_t DescribedTxnList::DateQuery(bool macro, std::int32_t DateMacro, com::Date from, com::Date to, bool modified,
                                     bool lines, std::int32_t max, std::int32_t paid, const std::string& path,
                                     const std::string& entity, bool withChildren) {
  PaidStatusScope scope(*this, listRules_.paidStatus ? paid : 1);
  const FilteredQuery filtered(*this);
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(max);
        if (macro) b.InsertDateFilter("Txn", {}, {}, DateMacro);
        else b.InsertDateFilter(modified ? "Modified" : "Txn", from, to, 0);
        if (listRules_.dateQueriesTakeEntity && !entity.empty()) WriteOneName(b, "EntityFilter", entity, withChildren);
      },
      lines, path);
}

std::int32_t DescribedTxnList::GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems, std::int32_t MaxReturned,
                                          std::int32_t PaidStatus, const std::string& sMDBPath,
                                          const std::string& Entity, bool WithChildren) {
  return DateQuery(true, DateMacro, {}, {}, false, IncludeLineItems, MaxReturned, PaidStatus, sMDBPath, Entity,
                   WithChildren);
}

std::int32_t DescribedTxnList::GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate,
                                         bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                         const std::string& sMDBPath, const std::string& Entity, bool WithChildren) {
  return DateQuery(false, 0, FromDate, ToDate, UseModifiedDate, IncludeLineItems, MaxReturned, PaidStatus, sMDBPath,
                   Entity, WithChildren);
}

std::int32_t DescribedTxnList::GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren,
                                       bool IncludeLineItems, std::int32_t PaidStatus, const std::string& sMDBPath) {
  PaidStatusScope scope(*this, listRules_.paidStatus ? PaidStatus : 1);
  const FilteredQuery filtered(*this);
  return qcTxnList::GetByEntity(EntityList, WithChildren, IncludeLineItems, sMDBPath);
}

std::int32_t DescribedTxnList::GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren,
                                        bool IncludeLineItems, std::int32_t PaidStatus, const std::string& sMDBPath) {
  PaidStatusScope scope(*this, listRules_.paidStatus ? PaidStatus : 1);
  const FilteredQuery filtered(*this);
  return qcTxnList::GetByAccount(AccountList, WithChildren, IncludeLineItems, sMDBPath);
}

std::int32_t DescribedTxnList::GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                                          bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                          const std::string& sMDBPath) {
  PaidStatusScope scope(*this, listRules_.paidStatus ? PaidStatus : 1);
  lineItemsBeforePaidStatus_ = listRules_.refNumberLinesFirst;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{lineItemsBeforePaidStatus_};
  const FilteredQuery filtered(*this);
  return qcTxnList::GetByRefNumber(FromRefNumber, ToRefNumber, IncludeLineItems, MaxReturned, sMDBPath);
}

std::int32_t DescribedTxnList::GetByRefNumberMatch(const std::string& MatchString, std::int32_t MatchType,
                                               bool IncludeLineItems, std::int32_t MaxReturned,
                                               std::int32_t PaidStatus, const std::string& sMDBPath) {
  PaidStatusScope scope(*this, listRules_.paidStatus ? PaidStatus : 1);
  const FilteredQuery filtered(*this);
  return qcTxnList::GetByRefNumberMatch(MatchString, MatchType, IncludeLineItems, MaxReturned, sMDBPath);
}

std::int32_t DescribedTxnList::GetAll(bool IncludeLineItems, std::int32_t MaxReturned, std::int32_t PaidStatus,
                                  const std::string& sMDBPath) {
  PaidStatusScope scope(*this, listRules_.paidStatus ? PaidStatus : 1);
  return qcTxnList::GetAll(IncludeLineItems, MaxReturned, sMDBPath);
}

void DescribedTxnList::GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems,
                               const std::string& sMDBPath) {
  QueryMultiple(
      TxnIds,
      [&](xmlBldr& b) {
        if (IncludeLineItems) b.CreateElement("IncludeLineItems", "true");
        if (listRules_.multipleSendsOptions) {
          WriteQueryOptions(b);
          b.AddDataExtTag(IncludeDataExtensions(), Traits().objectType);
        }
      },
      sMDBPath);
}

std::int32_t DescribedTxnList::GetBySingleAccount(const std::string& Account, bool WithChildren, bool IncludeLineItems,
                                                 const std::string& sMDBPath, std::int32_t PaidStatus) {
  PaidStatusScope scope(*this, listRules_.paidStatus && listRules_.singleAccountPaidStatus ? PaidStatus : 1);
  return qcTxnList::GetBySingleAccount(Account, WithChildren, IncludeLineItems, sMDBPath);
}

com::ComPtr<xml::Node> DescribedTxnList::Requery(const std::string& txnId, bool links, bool dataExtensions,
                                                 bool quiet) {
  xmlBldr& b = Builder();
  b.NewClear();
  const std::string name = QueryName();
  b.OpenAggregateOnly(name);
  b.CreateElement("TxnID", txnId);
  b.CreateElement("IncludeLineItems", "true");
  if (links) b.CreateElement("IncludeLinkedTxns", "true");
  b.AddDataExtTag(dataExtensions, Traits().objectType);
  b.EndAggregate(name);
  auto reply = quiet ? SendQuery(b) : b.NewSendRequest();
  auto root = reply ? reply->documentElement() : nullptr;
  auto messages = root ? ChildElement(*root) : nullptr;
  auto response = messages ? ChildElement(*messages) : nullptr;
  return response ? ChildElement(*response) : nullptr;
}

bool DescribedTxnList::ReadsLinksAgain() const {
  const int mode = listRules_.getMeLinks;
  return mode == 1 || (mode == 2 && includeLinkedTxns_ && VersionAtLeast(30000)) ||
         (listRules_.reloadLinksWithOption && includeLinkedTxns_);
}

// The lines read again ask for the data extensions as the collection's queries do; a failure of
// the exchange reaches the reader of the lines.
void DescribedTxnList::ReloadLines(qcTxnObject& element) {
  TakeLinesReadAgain(element, IncludeDataExtensions(), false);
}

void DescribedTxnList::TakeLinesReadAgain(qcTxnObject& element, bool dataExtensions, bool quiet) {
  auto* txn = dynamic_cast<DescribedTxn*>(&element);
  if (!txn) return;
  Errors()->Clear();
  const bool links = ReadsLinksAgain();
  auto record = Requery(txn->TxnId(), links, dataExtensions, quiet);
  if (!record) return;
  // A scratch reading: the element keeps its header, edit sequence and state, whatever the
  // caller changed since it was read, and takes only the lines (and the links asked for).
  auto scratch = com::ComPtr<DescribedTxn>(static_cast<DescribedTxn*>(NewElement().get()));
  scratch->FromDom(*record);
  txn->AdoptLinesOf(*scratch, links);
}

void DescribedTxnList::ReadAgain(qcTxnObject& element) {
  Errors()->Clear();
  if (auto record = Requery(element.TxnId(), ReadsLinksAgain(), IncludeDataExtensions(), false)) element.FromDom(*record);
}

void DescribedTxnList::SetAutoNumbers(bool value) {
  autoNumbers_ = false;
  auto& session = State().session;
  if (!value || !listRules_.autoNumbers || session.versionNumber <= 21000) return;
  if (!session.alternateProcessor) {
    auto processor = com::CreateObject("qbxmlrp.requestprocessor");
    if (!processor) com::Raise(429, Traits().kind, "ActiveX component can't create object");
    com::Call(processor, "OpenConnection", std::string(), session.appName);
    std::string ticket;
    try {
      // No file named: the company the package has open, which is the session's.
      ticket = com::Call(processor, "BeginSession", std::string(), std::int32_t(2)).ToDisplayString();
    } catch (const com::ComError&) {
      // The session's refusal is the one the caller gets; the connection it leaves is closed.
      try {
        com::Call(processor, "CloseConnection");
      } catch (const com::ComError&) {
      }
      throw;
    }
    // Kept only once its session is open: a processor kept after a failed opening would be
    // taken as open by the next write of true, and every numbered commit would fail on it.
    session.alternateProcessor = processor;
    session.alternateTicket = ticket;
  }
  autoNumbers_ = true;
}

void DescribedTxnList::SetAutoNumbersMember(const com::Variant& value) {
  SetAutoNumbers(value.IsBool() ? value.ToBool() : value.ToDouble() == -1.0);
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
    // A plain version number ("6.0") becomes "2.1"; an edition's ("CA3.0") keeps its code with 2.0.
    s_.qbxmlVersion = com::IsNumeric(com::Variant(version_)) ? "2.1" : version_.substr(0, 2) + "2.0";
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

std::int32_t DescribedTxnList::Commit(const com::ComPtr<qcTxnObject>& member) {
  // Whatever the member's state: a Clean one without changes still goes out as a modify after.
  if (!member || !autoNumbers_ || IndexOf(member.get()) <= 0) return qcTxnList::Commit(member);
  // The member is checked once, over the session's own connection, before the switch: the check
  // serves the add and the modify after it, and a member that fails it is refused as any lone
  // member, never numbered.
  RequireMaster();
  struct Checked {
    std::optional<bool>& answer;
    bool own;
    ~Checked() {
      if (own) answer.reset();
    }
  } checked{memberChecked_, !memberChecked_};
  if (checked.own) memberChecked_ = member->Validate();
  if (!*memberChecked_) return qcTxnList::Commit(member);
  std::int32_t count = 0;
  {
    // The data extensions go once, after the modify through the session.
    NumberingSession numbering;
    struct Hold {
      bool& flag;
      explicit Hold(bool& f) : flag(f) { flag = true; }
      ~Hold() { flag = false; }
    } hold(extensionsHeld_);
    count = qcTxnList::Commit(member);
  }
  // Only an add the package took is modified: a refused one stays New with its reason. Made
  // Dirty without a TxnID, it would go as a modify at every later commit, which the package
  // refuses, so the order could never be added.
  if (count != 0 || member->ObjectState() != qoObjectStateClean) {
    NumberedAddRefused(*member);
    return count;
  }
  member->SetObjectState(qoObjectStateDirty);
  return qcTxnList::Commit(member);
}

// ---- automation ----

std::int32_t DescribedTxnList::GetByDateMacroMember(std::int32_t macro, std::optional<bool> lines,
                                                std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                                std::optional<std::string> path, std::optional<std::string> entity,
                                                std::optional<bool> children) {
  return GetByDateMacro(macro, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""),
                        entity.value_or(""), children.value_or(false));
}
std::int32_t DescribedTxnList::GetByDateSpanMember(com::Date from, com::Date to, std::optional<bool> modified,
                                               std::optional<bool> lines, std::optional<std::int32_t> max,
                                               std::optional<std::int32_t> paid, std::optional<std::string> path,
                                               std::optional<std::string> entity, std::optional<bool> children) {
  return GetByDateSpan(from, to, modified.value_or(false), lines.value_or(true), max.value_or(0), paid.value_or(1),
                       path.value_or(""), entity.value_or(""), children.value_or(false));
}
// `MaxReturned` of the list queries is taken and not sent.
std::int32_t DescribedTxnList::GetByEntityMember(const com::Variant& list, std::optional<bool> children,
                                             std::optional<bool> lines, std::optional<std::int32_t>,
                                             std::optional<std::int32_t> paid, std::optional<std::string> path) {
  return GetByEntity(ArrayTexts(list), children.value_or(false), lines.value_or(true), paid.value_or(1),
                     path.value_or(""));
}
std::int32_t DescribedTxnList::GetByAccountMember(const com::Variant& list, std::optional<bool> children,
                                              std::optional<bool> lines, std::optional<std::int32_t>,
                                              std::optional<std::int32_t> paid, std::optional<std::string> path) {
  return GetByAccount(ArrayTexts(list), children.value_or(false), lines.value_or(true), paid.value_or(1),
                      path.value_or(""));
}
std::int32_t DescribedTxnList::GetByRefNumberMember(const std::string& from, const std::string& to,
                                                std::optional<bool> lines, std::optional<std::int32_t> max,
                                                std::optional<std::int32_t> paid, std::optional<std::string> path) {
  return GetByRefNumber(from, to, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
}
std::int32_t DescribedTxnList::GetByRefNumberMatchMember(const std::string& match, std::int32_t type,
                                                     std::optional<bool> lines, std::optional<std::int32_t> max,
                                                     std::optional<std::int32_t> paid,
                                                     std::optional<std::string> path) {
  return GetByRefNumberMatch(match, type, lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
}
std::int32_t DescribedTxnList::GetAllMember(std::optional<bool> lines, std::optional<std::int32_t> max,
                                        std::optional<std::int32_t> paid, std::optional<std::string> path) {
  return GetAll(lines.value_or(true), max.value_or(0), paid.value_or(1), path.value_or(""));
}
com::Variant DescribedTxnList::GetMultipleMember(const com::Variant& ids, std::optional<bool> lines,
                                             std::optional<std::string> path) {
  GetMultiple(MultipleIds(ids), lines.value_or(true), path.value_or(""));
  return {};
}
std::int32_t DescribedTxnList::GetBySingleAccountMember(const std::string& account, std::optional<bool> children,
                                                       std::optional<bool> lines, std::optional<std::string> path,
                                                       std::optional<std::int32_t> paid) {
  return GetBySingleAccount(account, children.value_or(false), lines.value_or(true), path.value_or(""),
                            paid.value_or(1));
}
std::int32_t DescribedTxnList::GetByDateMacroNoEntityMember(std::int32_t macro, std::optional<bool> lines,
                                                           std::optional<std::int32_t> max,
                                                           std::optional<std::int32_t> paid,
                                                           std::optional<std::string> path) {
  return GetByDateMacroMember(macro, lines, max, paid, path, std::nullopt, std::nullopt);
}
std::int32_t DescribedTxnList::GetByDateSpanNoEntityMember(com::Date from, com::Date to, std::optional<bool> modified,
                                                          std::optional<bool> lines, std::optional<std::int32_t> max,
                                                          std::optional<std::int32_t> paid,
                                                          std::optional<std::string> path) {
  return GetByDateSpanMember(from, to, modified, lines, max, paid, path, std::nullopt, std::nullopt);
}
std::int32_t DescribedTxnList::GetBySingleAccountNoPaidMember(const std::string& account, std::optional<bool> children,
                                                             std::optional<bool> lines,
                                                             std::optional<std::string> path) {
  return GetBySingleAccountMember(account, children, lines, path, std::nullopt);
}

// A kind without an `Add` of its own through dispatch takes none.
com::ComPtr<qcTxnObject> DescribedTxnList::AddFromDispatch(std::span<com::Variant* const>) {
  RaiseLibraryError(Traits().kind, "Add not supported");
}

// A list without elements is refused before anything is cleared: the entry joins those there.
// Its texts are made by 16-bit positions of its first dimension, so bounds past them overflow,
// and more dimensions are out of range, before anything is cleared or written too.
std::int32_t DescribedTxnList::GetByEntityVMember(const com::Variant& list, std::optional<bool> children,
                                                  std::optional<bool> lines, std::optional<std::int32_t> max,
                                                  std::optional<std::int32_t> paid, std::optional<std::string> path) {
  if (ArrayTexts(list).empty()) {
    constexpr std::int32_t kErrEmptyArray = static_cast<std::int32_t>(0x800403FBu);
    Errors()->Add(kErrEmptyArray, "GetByEntity", "Empty array passed to GetBy... call");
    return kErrEmptyArray;
  }
  if (const std::int32_t error = ArrayWalkError(list)) com::Raise(error, Traits().kind);
  return GetByEntityMember(list, children, lines, max, paid, path);
}

std::int32_t DescribedTxnList::WithNameArray(
    const com::Variant& list, const std::function<std::int32_t(const std::vector<std::string>&)>& query) {
  namesWalkError_ = ArrayWalkError(list);
  struct Reset {
    std::int32_t& error;
    ~Reset() { error = 0; }
  } reset{namesWalkError_};
  return query(ArrayTexts(list));
}

const com::DispatchTable& DescribedTxnList::Members() {
  using L = DescribedTxnList;
  static const auto table = com::DispatchTable::Build<L>("DescribedTxnList")
                                .Property("AutoGenerateInvoiceNumbers", &L::AutoNumbers, &L::SetAutoNumbersMember)
                                .Property("AutoGenerateSONumbers", &L::AutoNumbers, &L::SetAutoNumbersMember)
                                .Property("AutoGeneratePONumbers", &L::AutoNumbers, &L::SetAutoNumbers)
                                .Property("IncludeLinkedTxns", &L::IncludeLinkedTxns, &L::SetIncludeLinkedTxns)
                                .Method("GetByDateMacro", &L::GetByDateMacroMember)
                                .Method("GetByDateSpan", &L::GetByDateSpanMember)
                                .Method("GetByEntity", &L::GetByEntityMember)
                                .Method("GetByEntityV", &L::GetByEntityVMember)
                                .Method("GetByAccount", &L::GetByAccountMember)
                                .Method("GetByRefNumber", &L::GetByRefNumberMember)
                                .Method("GetByRefNumberMatch", &L::GetByRefNumberMatchMember)
                                .Method("GetAll", &L::GetAllMember)
                                .Method("GetBySingleAccount", &L::GetBySingleAccountMember)
                                .Method("GetMultiple", &L::GetMultipleMember)
                                .Inherit(qcTxnList::Members())
                                .Done();
  return table;
}

com::DispatchTable DescribedTxnList::MembersByRules(const TxnListRules& rules, const com::DispatchTable& members) {
  using L = DescribedTxnList;
  auto table = com::DispatchTable::Build<L>(members.ClassName());
  if (!rules.dateQueriesTakeEntity)
    table.Method("GetByDateMacro", &L::GetByDateMacroNoEntityMember)
        .Method("GetByDateSpan", &L::GetByDateSpanNoEntityMember);
  if (!rules.paidStatus || !rules.singleAccountPaidStatus)
    table.Method("GetBySingleAccount", &L::GetBySingleAccountNoPaidMember);
  return table.Inherit(members).Done();
}

}  // namespace tandrel
