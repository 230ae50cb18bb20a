#include "tandrel/qcList.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "tandrel/export/modAccess.h"

#include "com/dispatch.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "CommitProtocol.h"
#include "KeyedLookup.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Enumerations.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "xml/node_list.h"

namespace tandrel {

qcList::qcList(const ListTraits& traits) : traits_(traits) {}
qcList::~qcList() = default;

com::ComPtr<qcErrors> qcList::Errors() {
  if (!errors_) errors_ = com::MakeObject<qcErrors>();
  return errors_;
}

xmlBldr& qcList::Builder() {
  if (!builder_) builder_ = com::MakeObject<xmlBldr>();
  return *builder_;
}

xmlBldr& qcList::CommitBuilder() {
  if (CommitsOnQueryBuilder()) return Builder();
  if (!commitBuilder_) commitBuilder_ = com::MakeObject<xmlBldr>();
  return *commitBuilder_;
}

std::string qcList::QueryName() const {
  return Enum(qoeObjectType).ItemByCode(static_cast<std::int16_t>(traits_.objectType))->CollectionKey() + "QueryRq";
}

// ---- the store ----

std::size_t qcList::Locate(const com::Variant& key) const {
  return LocateKeyOrPosition(byKey_, elements_.size(), key);
}

com::ComPtr<qcListObject> qcList::Item(const com::Variant& vKey) const { return elements_[Locate(vKey)]; }

bool qcList::ItemExists(const com::Variant& vntIndexKey) const {
  return HasKeyOrPosition(byKey_, elements_.size(), vntIndexKey);
}

void qcList::AddObject(const com::ComPtr<qcListObject>& oObject) {
  std::string key = oObject->CollectionKey();
  if (!key.empty() && !byKey_.emplace(key, elements_.size()).second) RaiseKeyHeld(*oObject);
  elements_.push_back(oObject);
  keys_.push_back(std::move(key));
  listIDsStale_ = true;
}

void qcList::RaiseKeyHeld(const qcListObject&) const { RaiseDuplicateKey(); }

void qcList::AddNew(const com::ComPtr<qcListObject>& oObject) {
  RequireMaster();
  oObject->MarkNew();
  AddObject(oObject);
  LinkToParent(*this, *oObject);
}

void qcList::Reindex() {
  byKey_.clear();
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (!keys_[i].empty()) byKey_.emplace(keys_[i], i);
  listIDsStale_ = true;
}

void qcList::Remove(const com::Variant& vntIndexKey) {
  const std::size_t at = Locate(vntIndexKey);
  elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(at));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
  Reindex();
}

void qcList::Clear() {
  elements_.clear();
  keys_.clear();
  byKey_.clear();
  byListID_.clear();
  listIDsStale_ = false;
}

std::size_t qcList::IndexOf(const qcListObject* o) const noexcept {
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].get() == o) return i + 1;
  return 0;
}

com::ComPtr<com::IEnumVARIANT> qcList::NewEnum() const {
  std::vector<com::Variant> items(elements_.begin(), elements_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

// ---- validation and commit ----

bool qcList::Validate() {
  if (!ValidatesElements()) return true;
  const ReferenceMissScope misses;
  Errors()->Clear();
  const CheckWalk walk(*this);
  bool valid = true;
  for (const auto& element : elements_) {
    if (element->Validate()) continue;
    errors_->Add(qErrorValidateFailed, element->CollectionKey(), kValidateFailedText);
    valid = false;
  }
  return valid;
}

bool qcList::AddRequest(const com::ComPtr<qcListObject>& o, xmlBldr& oXmlBldr, bool bAsQueryRs,
                        std::int32_t iRequestId) {
  if (!WritesElementRequests()) return false;
  if (bAsQueryRs) {
    oXmlBldr.InsertQueryRs(*o, iRequestId);
    return AnswerFormCounts();
  }
  switch (o->CommitState()) {
    case qoObjectStateNew:
      if (!AddsNewElements()) RaiseLibraryError(traits_.kind, "Insert not allowed");
      oXmlBldr.InsertAddRq(*o, iRequestId);
      return true;
    case qoObjectStateClean:
      return false;
    case qoObjectStateDirty:
      if (!traits_.modifiable) RaiseLibraryError(traits_.kind, ModifyRefusal());
      oXmlBldr.InsertModRq(*o, iRequestId);
      return true;
    default:
      RaiseLibraryError(traits_.kind, "Unknown Object State");
  }
}

bool qcList::AddRequests(xmlBldr& oXmlBldr, bool bAsQueryRs) {
  if (!WritesElementRequests()) return false;
  const ReferenceMissScope misses;
  Errors()->Clear();
  const CheckWalk walk(*this);
  pending_.clear();
  bool wrote = false;
  std::int32_t counter = 0;
  // A snapshot: the ids stay tied to these elements whatever happens to the collection later.
  const auto snapshot = elements_;
  for (const auto& element : snapshot) {
    if (ShortRequestIds() && counter == INT16_MAX) com::RaiseOverflow(traits_.kind);
    ++counter;
    if (!element->Validate()) {
      errors_->Add(qErrorValidateFailed, element->CollectionKey(), kValidateFailedText);
      continue;
    }
    // A writer that raises ends the walk: the caller gets its error and nothing is sent.
    if (AddRequest(element, oXmlBldr, bAsQueryRs, counter)) {
      pending_.push_back(element);
      wrote = true;
    }
  }
  return wrote;
}

void qcList::RequireMaster() const {
  if (!isMaster_) com::Raise(kErrMasterOnly, traits_.kind, "This operation is only permitted on the master collection");
}

std::int32_t qcList::Commit() {
  RequireMaster();
  Errors()->Clear();
  xmlBldr& b = CommitBuilder();
  b.NewClear();
  const std::int32_t count = SendAndApply(AddRequests(b, false));
  AfterCommit(nullptr);
  return count;
}

std::int32_t qcList::CommitMember(const com::ComPtr<qcListObject>& member) {
  RequireMaster();
  Errors()->Clear();
  pending_.clear();
  xmlBldr& b = CommitBuilder();
  b.NewClear();
  bool sent = false;
  if (!member->Validate()) {
    errors_->Add(qErrorValidateFailed, "0", kValidateFailedText);
  } else if (const std::size_t position = IndexOf(member.get()); position == 0) {
    errors_->Add(kErrNotMember, traits_.kind, "The specified object is not a member of the collection");
  } else if (AddRequest(member, b, false, static_cast<std::int32_t>(position))) {
    pending_.push_back(member);
    sent = true;
  }
  const std::int32_t count = SendAndApply(sent);
  AfterCommit(member.get());
  return count;
}

std::int32_t qcList::CommitForeign(const com::ComPtr<com::IDispatch>& member) {
  RequireMaster();
  Errors()->Clear();
  pending_.clear();
  CommitBuilder().NewClear();
  if (com::Call(member, "Validate").ToBool()) com::RaiseTypeMismatch(traits_.kind);
  errors_->Add(qErrorValidateFailed, "0", kValidateFailedText);
  const std::int32_t count = SendAndApply(false);
  AfterCommit(nullptr);
  return count;
}

void qcList::RekeyAfterCommit() {
  std::vector<std::size_t> changed;
  decltype(byKey_) next;
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (elements_[i]->CollectionKey() != keys_[i]) changed.push_back(i);
    else if (!keys_[i].empty()) next.emplace(keys_[i], i);
  }
  if (changed.empty()) return;
  std::vector<std::size_t> moved;
  for (const std::size_t i : changed) {
    std::string wanted = elements_[i]->CollectionKey();
    if (wanted.empty() || next.emplace(wanted, i).second) {
      keys_[i] = std::move(wanted);
      moved.push_back(i);
      continue;
    }
    elements_[i]->Errors()->Add(kErrNameExists, "Name", DuplicateKeyText(wanted));
    Errors()->Add(kErrCommitFailed, keys_[i], "Indicated object failed commit.  Check object's errors for details.");
    if (!keys_[i].empty()) next.emplace(keys_[i], i);
  }
  byKey_ = std::move(next);
  listIDsStale_ = true;
  if (!MovesRekeyedToEnd()) return;
  // The re-keyed elements leave their places and follow the others, in their order.
  std::vector<com::ComPtr<qcListObject>> elements;
  std::vector<std::string> keys;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < elements_.size(); ++i)
      if (std::binary_search(moved.begin(), moved.end(), i) == (pass == 1)) {
        elements.push_back(elements_[i]);
        keys.push_back(keys_[i]);
      }
  elements_ = std::move(elements);
  keys_ = std::move(keys);
  Reindex();
}

void qcList::Rekey(const qcListObject& o, const std::string& newKey) {
  const std::size_t position = IndexOf(&o);
  if (position == 0) return;
  const std::size_t at = position - 1;
  if (auto held = byKey_.find(newKey); held != byKey_.end() && held->second != at)
    com::Raise(kErrNameExists, std::string(traits_.kind) + "s:Getxxx", DuplicateKeyText(newKey));
  if (!keys_[at].empty()) byKey_.erase(keys_[at]);
  keys_[at] = newKey;
  if (!newKey.empty()) byKey_[newKey] = at;
}

std::int32_t qcList::SendAndApply(bool sent) {
  CommitOptions options = CommitSettings();
  options.applied = [this, own = std::move(options.applied)] {
    // The elements' ListIDs came with the replies, also when the commit goes on to raise.
    listIDsStale_ = true;
    if (RekeysAfterCommit()) RekeyAfterCommit();
    if (own) own();
  };
  const std::int32_t count = FinishCommit(CommitBuilder(), sent, pending_, *errors_, traits_.kind, options);
  pending_.clear();
  return count;
}

// ---- queries ----

namespace {

struct LoadedRecord {
  com::ComPtr<qcListObject> element;
  std::size_t position;  // in its response, from 1
};

// A record's ParentRef may carry the parent's ListID alone, and then its full name (and so the
// record's key) would lose the parent: each sub-element's parent name is built again from the
// names of its ancestors in the answer, found by ListID up to the top level. When an ancestor
// is not in the answer, the parent name the answer gave stays.
void RebuildParentNames(const std::vector<LoadedRecord>& records) {
  std::unordered_map<std::string, const qcListObject*> byListID;
  for (const auto& r : records)
    if (!r.element->ListID().empty()) byListID.emplace(r.element->ListID(), r.element.get());
  for (const auto& r : records) {
    qcListObject& element = *r.element;
    if (element.Sublevel() <= 0) continue;
    std::string parent;
    const qcListObject* current = &element;
    // Bounded by the answer's size, so that a loop of references in a damaged answer ends.
    bool found = false;
    for (std::size_t steps = 0; steps < records.size(); ++steps) {
      const auto at = byListID.find(current->ParentRef()->ListID());
      if (at == byListID.end()) break;
      current = at->second;
      parent = parent.empty() ? current->Name() : current->Name() + ":" + parent;
      if (current->Sublevel() <= 0) {
        found = true;
        break;
      }
    }
    if (found) element.SetParent(parent);
  }
}

// Reads each record of one response into a new element of `make`'s, in order, with its place
// in the response.
template <class Make>
void ReadRecords(const xml::Node& response, std::vector<LoadedRecord>& records, const Make& make) {
  std::size_t position = 0;
  for (auto record = response.firstChild(); record; record = record->nextSibling()) {
    if (record->Type() != xml::NodeType::Element) continue;
    com::ComPtr<qcListObject> element = make(*record);
    element->FromDom(*record);
    records.push_back({element, ++position});
  }
}

}  // namespace

void qcList::LoadReply(const xml::Document& reply) {
  auto root = reply.documentElement();
  if (!root) return;
  // Every record is read before any is stored, as a parent may come after its sub-elements; a
  // record that cannot be read ends the load, and the records before it are still stored.
  std::vector<LoadedRecord> records;
  std::exception_ptr unread;
  try {
    for (auto messages = ChildElement(*root); messages; messages = messages->nextSibling()) {
      if (messages->Type() != xml::NodeType::Element) continue;
      for (auto response = messages->firstChild(); response; response = response->nextSibling())
        if (response->Type() == xml::NodeType::Element)
          ReadRecords(*response, records, [this](const xml::Node& record) { return NewElementFor(record); });
    }
  } catch (...) {
    unread = std::current_exception();
  }
  if (traits_.hierarchical) RebuildParentNames(records);
  for (const auto& [element, position] : records) {
    Loaded(*element, position);
    if (DropsRepeatedKeys() && !element->CollectionKey().empty() && byKey_.count(element->CollectionKey())) continue;
    if (!keys_.empty() && byKey_.count(element->CollectionKey()) && KeptOnLoad(*Item(com::Variant(element->CollectionKey()))))
      continue;  // the kept element stands for the package's record
    AddObject(element);
  }
  if (unread) std::rethrow_exception(unread);
}

void qcList::LoadFromRetList(const xml::NodeList& nodes) {
  Clear();
  std::size_t position = 0;
  for (const auto& node : nodes.Nodes()) {
    const com::ComPtr<xml::Node> record = node ? node->firstChild() : nullptr;
    if (!record) com::Raise(91, traits_.kind);  // a node without its record
    auto element = NewElementFor(*record);
    element->FromDom(*record);
    element->MarkNew();
    Loaded(*element, ++position);  // a list whose keys are not full names keys the records by place
    AddObject(element);
  }
  if (traits_.hierarchical) LinkChildren(*this);
}

namespace {
// The first record of the first response of a reply, or null.
com::ComPtr<xml::Node> FirstRecord(const xml::Document& reply) {
  auto root = reply.documentElement();
  auto messages = root ? ChildElement(*root) : nullptr;
  auto response = messages ? ChildElement(*messages) : nullptr;
  return response ? ChildElement(*response) : nullptr;
}
}  // namespace

namespace {
constexpr std::int32_t kStatusNotAllFound = 500;  // some of the keys asked for are not there
}  // namespace

com::ComPtr<xml::Document> qcList::Answer(xmlBldr& b, const std::function<com::ComPtr<xml::Document>()>& send,
                                          bool listQuery, bool missingIsFound) {
  // A failure of the transport itself (the builder raises it, keeping its number too) leaves the
  // query to the caller; a status in the reply goes to Errors below.
  const com::ComPtr<xml::Document> reply = send();
  partialStatus_ = 0;
  if (listQuery && reply && b.ErrNumber() != 0 && !PartialAnswerText(b.ErrNumber()).empty() && FirstRecord(*reply)) {
    partialStatus_ = b.ErrNumber();
    return reply;
  }
  if (missingIsFound && reply && b.ErrNumber() == kStatusNotAllFound) return reply;
  if (b.ErrNumber() != 0 || !reply) {
    errors_->Add(b.ErrNumber(), "", b.ErrMsg());
    return nullptr;
  }
  return reply;
}

std::int32_t qcList::LoadAnswer(const com::ComPtr<xml::Document>& reply, const std::string& path) {
  if (!reply) return Count();  // a failed query keeps what the store held
  if (!path.empty()) {
    // The answer goes into the export database instead of the store; a partial answer says so
    // there too, once what it holds is exported.
    exportdb::ExportFirstResponse(*reply, path, ExportTableName());
    NotePartialAnswer();
    return Count();
  }
  std::vector<com::ComPtr<qcListObject>> kept;
  for (const auto& element : elements_)
    if (KeptOnLoad(*element)) kept.push_back(element);
  Clear();
  for (const auto& element : kept) {
    if (auto children = element->Children()) children->Clear();  // linked again with the loaded elements below
    AddObject(element);
  }
  LoadReply(*reply);
  LinkChildren(*this);
  NotePartialAnswer();
  return Count();
}

void qcList::NotePartialAnswer() {
  if (partialStatus_ != 0) errors_->Add(partialStatus_, "", PartialAnswerText(partialStatus_));
  partialStatus_ = 0;
}

std::string qcList::ExportTableName() const {
  std::string name = QueryName();
  if (name.size() > 7 && name.compare(name.size() - 7, 7, "QueryRq") == 0) name.resize(name.size() - 7);
  return name == "Item" ? "Items" : name;
}

std::int32_t qcList::Query(const char* activeStatus, std::int32_t maxReturned, const std::string& path) {
  if (EmptiedByFullQueries()) Clear();
  // A list whose query takes no filter sends its one whole-list query, limit or not.
  if (!SendsActiveStatus()) return QueryWholeList(path);
  if (balanceOperator_ != 0 || WritesRetElements() || FullQueriesFramedAsFilters())
    return QueryWith(
        [&](xmlBldr& b) {
          if (SendsMaxReturned()) b.WriteMaxReturned(maxReturned);
          b.CreateElement("ActiveStatus", activeStatus);
          WriteBalanceFilter(b);
          WriteRetElements(b);
          b.AddDataExtTag(IncludesDataExtensions(), traits_.objectType);
        },
        path);
  Errors()->Clear();
  xmlBldr& b = Builder();
  auto reply = Answer(b, [&] {
    return b.QuerySingleExecute(QueryName(), activeStatus, "ActiveStatus",
                                maxReturned > 0 && SendsMaxReturned() ? maxReturned : 0,
                                traits_.objectType, {}, IncludesDataExtensions());
  }, true);
  return LoadAnswer(reply, path);
}

std::int32_t qcList::QueryWith(const std::function<void(xmlBldr&)>& write, const std::string& path) {
  return QueryFramed({}, write, path);
}

std::int32_t qcList::QueryFramed(const QueryFrame& frame, const std::function<void(xmlBldr&)>& write,
                                 const std::string& path, const std::function<void(const xml::Document&)>& seen) {
  Errors()->Clear();
  xmlBldr& b = Builder();
  const std::string name = QueryName();
  b.NewClear();
  b.OpenAggregateOnly(name, frame.metaData, frame.iterator, frame.iteratorId);
  write(b);
  b.EndAggregate(name);
  return LoadAnswer(Answer(b,
                           [&] {
                             auto reply = b.NewSendRequest();
                             if (reply && seen) seen(*reply);
                             return reply;
                           },
                           true),
                    path);
}

std::int32_t qcList::QueryWholeList(const std::string& path) {
  Errors()->Clear();
  xmlBldr& b = Builder();
  return LoadAnswer(Answer(b, [&] { return b.QueryFullTableExecute(QueryName(), 0); }, true), path);
}

void qcList::WriteEach(xmlBldr& b, const char* element, const std::vector<std::string>& values,
                       std::int32_t dataExtType) {
  const std::string name = QueryName();
  b.NewClear();
  b.OpenAggregateOnly(name);
  for (const auto& v : values) b.CreateElement(element, v);
  if (std::string_view(element) == "FullName") WriteRetElements(b);
  b.AddDataExtTag(IncludesDataExtensions(), dataExtType);
  b.EndAggregate(name);
}

std::int32_t qcList::QueryEach(const char* element, const std::vector<std::string>& values, std::int32_t dataExtType,
                               const std::string& path) {
  Errors()->Clear();
  if (values.empty()) return Count();  // asking for none is not asking for every record
  xmlBldr& b = Builder();
  WriteEach(b, element, values, dataExtType);
  // A key the package does not know is no error: the others are loaded. A lookup by keys takes
  // no partial answer: a status that names one is recorded as any other and nothing is loaded.
  return LoadAnswer(Answer(b, [&] { return b.NewSendRequest(); }, false, LookupsOfManyTakePartAnswers()), path);
}

std::string qcList::QueryEachText(const char* element, const std::vector<std::string>& values,
                                  std::int32_t dataExtType) {
  Errors()->Clear();
  if (values.empty()) return {};
  xmlBldr& b = Builder();
  WriteEach(b, element, values, dataExtType);
  auto reply = b.NewSendRequest();
  return reply ? reply->xml() : std::string();
}

std::int32_t qcList::GetByListIDs(const std::vector<std::string>& sListID, const std::string& sMDBPath) {
  QueryEach("ListID", sListID, traits_.objectType, sMDBPath);
  return 0;
}

std::int32_t qcList::GetByFullNames(const std::vector<std::string>& sFullNames, const std::string& sMDBPath,
                                    std::string* sXmlRet) {
  if (sXmlRet) *sXmlRet = QueryEachText("FullName", sFullNames, traits_.objectType);
  else QueryEach("FullName", sFullNames, traits_.objectType, sMDBPath);
  return 0;
}

std::int32_t qcList::FullNamesForm(const com::Variant& names, std::optional<std::string> path, com::Variant& xmlRet) {
  if (xmlRet.IsMissing()) return GetByFullNames(ArrayTexts(names), path.value_or(""));
  std::string text;
  GetByFullNames(ArrayTexts(names), path.value_or(""), &text);
  xmlRet = com::Variant(text);
  return 0;
}

std::int32_t qcList::ListIDsForm(const com::Variant& ids, std::optional<std::string> path) {
  return GetByListIDs(ArrayTexts(ids), path.value_or(""));
}

void qcList::WriteBalanceFilter(xmlBldr& b, bool positiveOnly) const {
  if (balanceOperator_ == 0 || (positiveOnly && balanceOperator_ < 0)) return;
  const std::string op = EnumToXml(balanceOperator_, qoeOperator);  // raises for a code outside 1 to 5
  b.OpenAggregateOnly("TotalBalanceFilter");
  b.CreateElement("Operator", op);
  b.CreateElement("Amount", AmountToXml(balanceAmount_));
  b.EndAggregate("TotalBalanceFilter");
}

void qcList::WriteFilterDataExt(xmlBldr& b) const {
  if (FiltersAskDataExtensions()) b.AddDataExtTag(IncludesDataExtensions(), traits_.objectType);
}

std::int32_t qcList::GetByNameRange(const std::string& FromName, const std::string& ToName, std::int32_t MaxReturned,
                                    const std::string& sMDBPath) {
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(MaxReturned);
        b.OpenAggregateOnly("NameRangeFilter");
        b.CreateElement("FromName", FromName);
        b.CreateElement("ToName", ToName);
        b.EndAggregate("NameRangeFilter");
        WriteBalanceFilter(b);
        WriteFilterDataExt(b);
      },
      sMDBPath);
}

std::int32_t qcList::GetByNameMatch(const std::string& MatchString, std::int32_t MatchType, std::int32_t MaxReturned,
                                    const std::string& sMDBPath) {
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(MaxReturned);
        b.OpenAggregateOnly("NameFilter");
        // A code outside 1 to 3 raises as the filter is written: the errors are emptied already
        // and nothing is sent.
        b.CreateElement("MatchCriterion", EnumToXml(MatchType, qoeMatchType));
        b.CreateElement("Name", MatchString);
        b.EndAggregate("NameFilter");
        WriteBalanceFilter(b);
        WriteFilterDataExt(b);
      },
      sMDBPath);
}

std::int32_t qcList::GetByDateSpan(com::Date FromDate, com::Date ToDate, std::int32_t MaxReturned,
                                   const std::string& sMDBPath) {
  return QueryWith(
      [&](xmlBldr& b) {
        b.WriteMaxReturned(MaxReturned);
        if (!DateSpanIsBare()) b.CreateElement("ActiveStatus", "All");
        // A date not given is no bound: the package takes no "None".
        for (const auto& [tag, date] : {std::pair{"FromModifiedDate", FromDate}, std::pair{"ToModifiedDate", ToDate}})
          if (const std::string text = DateTimeToXml(date); text != "None") b.CreateElement(tag, text);
        WriteBalanceFilter(b, !DateSpanTakesEveryOperator());
        if (!DateSpanIsBare()) WriteFilterDataExt(b);
      },
      sMDBPath);
}

std::int32_t qcList::Delete(const std::string& ListID, bool bRemove) {
  return DeleteAs(ListID, traits_.objectType, bRemove);
}

std::int32_t qcList::DeleteAs(const std::string& ListID, std::int32_t objectType, bool bRemove) {
  auto found = GetByListID(ListID);
  // Held means this very element, not its full name: a record looked up whose name another
  // element of another ListID holds (a rename since the list was read) leaves that one in place.
  const bool held = found && IndexOf(found.get()) != 0;
  xmlBldr b;
  b.NewClear();
  b.OpenAggregate("ListDelRq", "requestID", "1");
  b.CreateElement("ListDelType",  // the type's description without blanks ("ItemService")
                  Enum(qoeObjectType).ItemByCode(static_cast<std::int16_t>(objectType))->CollectionKey());
  b.CreateElement("ListID", ListID);
  b.EndAggregate("ListDelRq");
  b.NewSendRequest();  // a failed send raises as it is, and nothing is removed
  if (b.ErrNumber() != 0) com::Raise(kErrDeleteFailed, traits_.kind, b.ErrMsg());
  if (bRemove && held) {
    const std::size_t at = IndexOf(found.get()) - 1;
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(at));
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
    Reindex();
  }
  return 0;
}

std::int32_t qcList::CommitOptionalMember(const com::Variant& member) {
  if (member.IsMissing() || member.IsEmpty() || member.IsNothing()) return Commit();
  auto* element = dynamic_cast<qcListObject*>(member.ToDispatch().get());
  if (!element) com::RaiseTypeMismatch(traits_.kind);
  return CommitMember(com::ComPtr<qcListObject>(element));
}

std::int32_t qcList::GetActive(std::int32_t MaxReturned, const std::string& sMDBPath) {
  return Query("ActiveOnly", MaxReturned, sMDBPath);
}

std::int32_t qcList::GetAll(std::int32_t MaxReturned, const std::string& sMDBPath) {
  return Query("All", MaxReturned, sMDBPath);
}

com::ComPtr<xml::Document> qcList::AskOne(const std::string& identifier, const std::string& value) {
  xmlBldr& b = Builder();
  // A lookup by ListID never asks for the custom fields.
  const bool dataExt = (identifier == "FullName" || FiltersAskDataExtensions()) && IncludesDataExtensions();
  if (LookupCarriesRequestID(identifier))
    return Answer(b, [&] { return b.QuerySingleExecute(QueryName(), value, identifier, 0, traits_.objectType, {}, dataExt); });
  const std::string name = QueryName();
  b.NewClear();
  b.OpenAggregateOnly(name);
  b.CreateElement(identifier, value);
  b.AddDataExtTag(dataExt, traits_.objectType);
  b.EndAggregate(name);
  return Answer(b, [&] { return b.NewSendRequest(); });
}

com::ComPtr<qcListObject> qcList::QueryOne(const std::string& identifier, const std::string& value) {
  auto reply = AskOne(identifier, value);
  if (!reply) return nullptr;
  auto record = FirstRecord(*reply);
  if (!record) return nullptr;
  auto element = NewElementFor(*record);
  element->FromDom(*record);
  if (!LookupsSkipHeldKeys() || element->CollectionKey().empty() || !byKey_.count(element->CollectionKey()))
    AddObject(element);
  return element;
}

void qcList::ExportOne(const std::string& identifier, const std::string& value, const std::string& path) {
  Errors()->Clear();
  LoadAnswer(AskOne(identifier, value), path);
}

com::ComPtr<qcListObject> qcList::FullNameForm(const std::string& name, std::optional<std::string> path) {
  if (!path || path->empty()) return GetByFullName(name);
  if (name.empty()) return nullptr;
  StartLookup();
  Errors()->Clear();
  // A held element answers from memory, export target or not.
  if (auto found = byKey_.find(HeldKeyOf(name)); found != byKey_.end()) return elements_[found->second];
  ExportOne("FullName", name, *path);
  return nullptr;
}

com::ComPtr<qcListObject> qcList::ListIDForm(const std::string& id, std::optional<std::string> path) {
  if (!path || path->empty()) return GetByListID(id);
  if (id.empty()) return nullptr;
  StartLookup();
  Errors()->Clear();
  if (auto held = HeldByListID(id)) return held;
  ExportOne("ListID", id, *path);
  return nullptr;
}

void qcList::ClearErrorsForLookup() {
  if (checkWalks_ == 0) Errors()->Clear();
}

com::ComPtr<qcListObject> qcList::GetByFullName(const std::string& sFullName) {
  if (sFullName.empty()) return nullptr;
  StartLookup();
  ClearErrorsForLookup();
  if (auto found = byKey_.find(HeldKeyOf(sFullName)); found != byKey_.end()) return elements_[found->second];
  return QueryOne("FullName", sFullName);
}

void qcList::IndexListIDs() const {
  if (!listIDsStale_) return;
  byListID_.clear();
  for (std::size_t i = 0; i < elements_.size(); ++i) byListID_.emplace(elements_[i]->ListID(), i);
  listIDsStale_ = false;
}

com::ComPtr<qcListObject> qcList::HeldByListID(const std::string& ListID) const {
  IndexListIDs();
  if (auto found = byListID_.find(ListID); found != byListID_.end()) {
    const auto& element = elements_[found->second];
    if (element->ListID() == ListID) return element;
  }
  return nullptr;
}

com::ComPtr<qcListObject> qcList::GetByListID(const std::string& sListID) {
  if (sListID.empty()) return nullptr;
  StartLookup();
  ClearErrorsForLookup();
  if (auto held = HeldByListID(sListID)) return held;
  return QueryOne("ListID", sListID);
}

std::int32_t qcList::GetByKeys(const std::vector<std::string>& ListIDs, const std::vector<std::string>& FullNames) {
  Errors()->Clear();
  IndexListIDs();
  std::vector<std::string> ids, names;
  std::unordered_set<std::string> seenIds;
  std::unordered_set<std::string, com::NoCaseHash, com::NoCaseEqual> seenNames;
  for (const auto& id : ListIDs)
    if (!id.empty() && !byListID_.count(id) && seenIds.insert(id).second) ids.push_back(id);
  for (const auto& name : FullNames)
    if (!name.empty() && !byKey_.count(name) && seenNames.insert(name).second) names.push_back(name);
  if (ids.empty() && names.empty()) return 0;

  xmlBldr& b = Builder();
  b.NewClear();
  const std::string query = QueryName();
  std::int32_t request = 0;
  auto ask = [&](const char* element, const std::vector<std::string>& values, bool dataExt) {
    if (values.empty()) return;
    b.OpenAggregate(query, "requestID", std::to_string(++request));
    for (const auto& v : values) b.CreateElement(element, v);
    b.AddDataExtTag(dataExt, traits_.objectType);
    b.EndAggregate(query);
  };
  // As in a single lookup, only the lookup by name asks for the custom fields.
  ask("ListID", ids, false);
  ask("FullName", names, IncludesDataExtensions());
  com::ComPtr<xml::Document> reply;
  try {
    reply = b.NewSendRequest();
  } catch (const com::ComError&) {
    errors_->Add(b.ErrNumber(), "", b.ErrMsg());
    return 0;
  }
  // Every response on its own: a name the package does not know (1, or 500 beside what it found)
  // leaves the others of the message standing.
  // The refusals are recorded after the adds: a list whose add empties its errors (the terms)
  // still reports them.
  std::vector<std::pair<std::int32_t, std::string>> refused;
  // Every record is read before any is stored, as a parent may come after its sub-elements; a
  // record that cannot be read ends the lookup, and the records before it are still stored.
  std::vector<LoadedRecord> records;
  std::exception_ptr unread;
  try {
    for (const auto& response : b.PairResponses(*reply).responses) {
      if (!response.element) {
        refused.emplace_back(kErrLibrary, "The accounting package did not answer the lookup.");
        continue;
      }
      // A statusCode that is no number tells nothing of what the answer holds: not read as found.
      if (!response.statusIsNumber) {
        refused.emplace_back(kErrFromPackage, "The accounting package answered the lookup with the status code \"" +
                                                  response.element->Attribute("statusCode").value_or("") +
                                                  "\", which is not a number.");
        continue;
      }
      if (response.statusCode != 0 && response.statusCode != 1 && response.statusCode != 500) {
        refused.emplace_back(response.statusCode, response.statusMessage);
        continue;
      }
      ReadRecords(*response.element, records, [this](const xml::Node& record) { return NewElementFor(record); });
    }
  } catch (...) {
    unread = std::current_exception();
  }
  // A sub-element whose parent the answer holds too (asked by either key) takes its parent's
  // name from it, as a list query's load does; else the name its ParentRef gave stays.
  if (traits_.hierarchical) RebuildParentNames(records);
  std::int32_t added = 0;
  for (const auto& [element, position] : records) {
    Loaded(*element, position);
    if (!element->CollectionKey().empty() && byKey_.count(element->CollectionKey())) continue;  // found by both keys
    AddObject(element);
    ++added;
  }
  if (unread) std::rethrow_exception(unread);
  for (const auto& [number, message] : refused) errors_->Add(number, "", message);
  return added;
}

// ---- automation ----

const com::DispatchTable& qcList::Members() {
  using L = qcList;
  static const auto table =
      com::DispatchTable::Build<L>("qcList")
          .Get("ListType", &L::ListType)
          .Get("NewEnum", &L::NewEnum, com::DISPID_NEWENUM)
          .Method("Item", static_cast<com::ComPtr<qcListObject> (L::*)(const com::Variant&) const>(&L::Item),
                  com::DISPID_VALUE)
          .Get("Errors", &L::Errors)
          .Get("ItemExists", &L::ItemExists)
          .Get("Count", &L::Count)
          .Method("Remove", &L::Remove)
          .Method("Clear", &L::Clear)
          .Method("Commit", static_cast<std::int32_t (L::*)()>(&L::Commit))
          .Method("Validate", &L::Validate)
          .Method("GetActive", &L::GetActiveMember)
          .Method("GetAll", &L::GetAllMember)
          .Method("GetByFullName", &L::FullNameForm)
          .Method("GetByListID", &L::ListIDForm)
          .Done();
  return table;
}

const com::DispatchTable& qcList::ListMembers() {
  using L = qcList;
  static const auto table = com::DispatchTable::Build<L>("qcList")
                                .Method("Delete", &L::DeleteMember)
                                .Method("GetByNameRange", &L::GetByNameRangeMember)
                                .Method("GetByNameMatch", &L::GetByNameMatchMember)
                                .Method("GetByDateSpan", &L::GetByDateSpanMember)
                                .Method("Commit2", &L::Commit2)
                                .Method("Commit", &L::CommitOptionalMember)
                                .Inherit(Members())
                                .Done();
  return table;
}

const com::DispatchTable& qcList::Table() const { return Members(); }

}  // namespace tandrel
