// `qcList`: a collection of list elements, built once for every list. It holds its elements
// in order under their collection keys (an empty key holds an element by position only) with a
// ListID index, validates them, commits them in one message (each request numbered by the
// element's position, each response paired with its element through the ids recorded as the
// requests were written), and loads them by query. A list derives from `ListCollection<E>`
// with its traits and adds its own members.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "tandrel/CommitOptions.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcErrors.h"
#include "xml/document.h"

namespace tandrel {

class xmlBldr;

class qcList : public com::Object {
 public:
  explicit qcList(const ListTraits& traits);
  ~qcList() override;

  const ListTraits& Traits() const { return traits_; }
  std::int32_t ListType() const { return traits_.listType; }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  // A text is a key (case ignored), a number a 1-based position; unknown raises 5 or 9.
  com::ComPtr<qcListObject> Item(const com::Variant& vKey) const;
  com::ComPtr<qcListObject> Item(std::size_t position) const { return elements_.at(position - 1); }
  com::ComPtr<qcErrors> Errors();
  bool ItemExists(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(elements_.size()); }
  void Remove(const com::Variant& vntIndexKey);
  void Clear();
  // Sends every New and Dirty element in one message; the count of errors recorded.
  virtual std::int32_t Commit();
  // Commits one element of the collection.
  std::int32_t CommitMember(const com::ComPtr<qcListObject>& member);
  // Commits an object that is none of this list's kind: its own Validate (called by name) decides
  // first; a refusal is recorded like an element's, a pass raises the type mismatch.
  std::int32_t CommitForeign(const com::ComPtr<com::IDispatch>& member);
  bool Validate();
  std::int32_t GetActive(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetAll(std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  virtual com::ComPtr<qcListObject> GetByFullName(const std::string& sFullName);
  virtual com::ComPtr<qcListObject> GetByListID(const std::string& sListID);
  // Many lookups in one message: the list ids and full names the list does not hold yet are
  // asked in one query each (both in one message), and the records answered join what the list
  // holds; a name or id the package does not know is no error. A refused query or a failed
  // exchange is recorded in `Errors`. Returns how many elements were added.
  std::int32_t GetByKeys(const std::vector<std::string>& ListIDs, const std::vector<std::string>& FullNames);
  // The filtered queries most lists offer: each replaces the store with the answer and returns
  // `Count`; a failed one records the package's status and keeps the store.
  std::int32_t GetByNameRange(const std::string& FromName, const std::string& ToName, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {});
  // `MatchType`: 1 starts with, 2 contains, 3 ends with.
  std::int32_t GetByNameMatch(const std::string& MatchString, std::int32_t MatchType, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {});
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, std::int32_t MaxReturned = 0,
                             const std::string& sMDBPath = {});
  // Deletes the element in the package ("ListDelRq"); with `bRemove` it leaves the store too.
  // A refusal raises 0x80040402 with the package's message. Returns 0.
  std::int32_t Delete(const std::string& ListID, bool bRemove = true);

  // ---- library-internal ----
  bool IsMaster() const { return isMaster_; }
  void SetIsMaster(bool value) { isMaster_ = value; }
  // Appends the element under its collection key; a key held raises 457 and adds nothing.
  virtual void AddObject(const com::ComPtr<qcListObject>& oObject);
  // A new element for a collection's `Add`: refused on a copy that is not the master; kept
  // under its key, New with its parts (`MarkNew`), and linked under its parent.
  void AddNew(const com::ComPtr<qcListObject>& oObject);
  // Writes one request per element that needs one, numbered by position, and records which
  // element each request id belongs to; true when one was written.
  bool AddRequests(xmlBldr& oXmlBldr, bool bAsQueryRs);
  bool AddRequest(const com::ComPtr<qcListObject>& o, xmlBldr& oXmlBldr, bool bAsQueryRs, std::int32_t iRequestId);
  // The position (from 1) of the element itself, 0 when not held.
  std::size_t IndexOf(const qcListObject* o) const noexcept;
  const std::vector<com::ComPtr<qcListObject>>& Elements() const { return elements_; }
  xmlBldr& Builder();
  // The commit's message is written on a builder of its own: a look-up a member's check makes
  // in the list (a parent by name) sends through `Builder()` without touching it.
  xmlBldr& CommitBuilder();

  const com::DispatchTable& Table() const override;
  // The members every list answers; a list's table inherits them.
  static const com::DispatchTable& Members();
  // `Members` and what the lists built on this base share: `Delete`, the name-range,
  // name-match and date-span queries, `Commit2` and `Commit([Member])`.
  static const com::DispatchTable& ListMembers();
  std::string_view ErrorSource() const override { return traits_.kind; }

 protected:
  // The element held under `ListID`, from the ListID index; null when none is held.
  com::ComPtr<qcListObject> HeldByListID(const std::string& ListID) const;
  // A new, empty element of the collection's class, before `FromDom`.
  virtual com::ComPtr<qcListObject> NewElement() const = 0;
  // The element for one record of a reply; a list of several classes picks by the record.
  virtual com::ComPtr<qcListObject> NewElementFor(const xml::Node& record) {
    (void)record;
    return NewElement();
  }
  // Called for every record a list query loads, before it is stored; `position` counts the
  // records of its response from 1. A list whose keys are not full names sets them here.
  virtual void Loaded(qcListObject& element, std::size_t position) {
    (void)element;
    (void)position;
  }
  // Whether a record whose key is held already is dropped rather than refused.
  virtual bool DropsRepeatedKeys() const { return false; }
  // Whether a single lookup (by full name or ListID) whose answer bears a key held already hands
  // the record back without adding it, rather than refusing it.
  virtual bool LookupsSkipHeldKeys() const { return false; }
  // False for a list that is never sent: its `Validate` then answers True without looking at
  // its elements or touching its errors.
  virtual bool ValidatesElements() const { return true; }
  // A list the package may answer in part (a user without every right): the text of the
  // status it then records beside what it loaded; empty when it takes no part answers.
  virtual std::string PartialAnswerText(std::int32_t status) const {
    (void)status;
    return {};
  }
  // Records kept elsewhere, each the first child of one node of `nodes` ("...QueryRs" elements
  // of a saved answer), loaded in order in place of the store as New elements with their parts
  // (`MarkNew`: a name's addresses are written with its add), so that the next commit adds
  // them; a list with levels links its children afterwards. A record of a name the
  // store holds already raises the duplicate-key error and ends the load, the records before it
  // kept. A list that offers the member makes it public (`using`).
  void LoadFromRetList(const xml::NodeList& nodes);
  // `Delete` for an element of another object type than the list's.
  std::int32_t DeleteAs(const std::string& ListID, std::int32_t objectType, bool bRemove);
  // The list's query request ("ClassQueryRq").
  virtual std::string QueryName() const;
  // The export table of this list's answers: the query's stem ("Customer"), "Items" for items.
  virtual std::string ExportTableName() const;
  // Every record element of a query reply, loaded as new elements (Clean) and linked.
  void LoadReply(const xml::Document& reply);
  // An element a load into the list keeps (with its key, so the reply's record of that key is
  // not loaded); none by default: a load replaces the store.
  virtual bool KeptOnLoad(const qcListObject& element) const {
    (void)element;
    return false;
  }
  // Raises the master-only error when this is not the master.
  void RequireMaster() const;
  // After a commit's responses were applied: every element held under its key now (an added
  // one under its full name instead of its pending key), the store rebuilt once. A key another
  // element holds is not taken: the element stays under its old key and the clash is recorded
  // (0x800403F9 on it with `DuplicateKeyText`, 0x800403FA on the list).
  void RekeyAfterCommit();
  // False where an element keeps the key it was added under whatever the package's answer
  // names it (the class list: its key is the full name as it was when the class was added).
  virtual bool RekeysAfterCommit() const { return true; }
  // False where a list only reads: a New element in its commit raises "Insert not allowed".
  virtual bool AddsNewElements() const { return true; }
  // True where a list moves the elements it re-keyed after a commit to its end.
  virtual bool MovesRekeyedToEnd() const { return false; }
  virtual std::string DuplicateKeyText(const std::string& key) const {
    (void)key;
    return "Name specified already exists on file";
  }
  // Raised by `AddObject` for an element whose key another element holds: the collection's own
  // duplicate-key error (457) unless a list names its duplicates itself.
  [[noreturn]] virtual void RaiseKeyHeld(const qcListObject& o) const;
  // Holds the element under its key now; a key another element holds raises 0x800403F9 with
  // `DuplicateKeyText` and changes nothing.
  void Rekey(const qcListObject& o, const std::string& newKey);
  // How the list's commit records the package's refusals.
  virtual CommitOptions CommitSettings() const { return {}; }
  // Whether the commit writes its message on the list's query builder rather than one of its own,
  // so that a commit with nothing to send sees the status of the list's last reply.
  virtual bool CommitsOnQueryBuilder() const { return false; }
  // Whether `GetAll` and `GetActive` send their `MaxReturned` (the accounts subsystem's flat
  // lists accept it and send none).
  virtual bool SendsMaxReturned() const { return true; }
  // Whether `GetAll` and `GetActive` empty the list before they send, so that a refused query
  // or an export leaves it empty.
  virtual bool EmptiedByFullQueries() const { return true; }
  // Whether the list's query takes `ActiveStatus` (the templates' takes no filter at all).
  virtual bool SendsActiveStatus() const { return true; }
  // Whether the list's full queries and name lookups ask for the custom fields.
  virtual bool IncludesDataExtensions() const { return false; }
  // True where the filtered queries and the lookup by ListID end with the owner IDs too.
  virtual bool FiltersAskDataExtensions() const { return false; }
  // True where `GetAll` and `GetActive` are framed as the filtered queries are, without a requestID.
  virtual bool FullQueriesFramedAsFilters() const { return false; }
  // True where the date-span query checks and writes the balance filter as the other queries
  // do (an operator below 0 raises), not only for an operator above 0.
  virtual bool DateSpanTakesEveryOperator() const { return false; }
  // True where the date-span query sends neither `ActiveStatus` nor owner IDs, so the package
  // answers with active records only.
  virtual bool DateSpanIsBare() const { return false; }
  void WriteFilterDataExt(xmlBldr& b) const;
  // False where the lookups by full name and ListID are framed like the filtered queries, without a requestID.
  virtual bool LookupsCarryRequestID() const { return true; }
  // False where the list writes no request of its elements (`AddRequests` and `AddRequest`
  // write nothing and answer false).
  virtual bool WritesElementRequests() const { return true; }
  // True where a commit's request ids are 16-bit: a list of more than 32767 elements overflows
  // while its requests are written, before anything is sent.
  virtual bool ShortRequestIds() const { return false; }
  // Whether a lookup of many by ListIDs or full names that the package answers with 500 (some
  // of them are not there) loads what was found; otherwise the status is recorded and nothing
  // is loaded.
  virtual bool LookupsOfManyTakePartAnswers() const { return true; }
  // Whether an element written in the answer form counts as a request written.
  virtual bool AnswerFormCounts() const { return true; }
  // The refusal of a Dirty element where the list sends no modify request.
  virtual const char* ModifyRefusal() const { return "Modify not allowed"; }
  // The same for one lookup, by the element it looks up by ("FullName" or "ListID").
  virtual bool LookupCarriesRequestID(const std::string& identifier) const {
    (void)identifier;
    return LookupsCarryRequestID();
  }
  // Runs as a lookup by full name or ListID starts, once its argument is known not to be empty.
  virtual void StartLookup() {}
  // The key a lookup by full name looks for among the elements held before it asks the package.
  virtual std::string HeldKeyOf(const std::string& fullName) const { return fullName; }
  // A query whose children `write` puts inside the list's query request: the store replaced by
  // the answer, `Count` returned; a failure is recorded and the store kept.
  std::int32_t QueryWith(const std::function<void(xmlBldr&)>& write, const std::string& path);
  // The paging attributes a query request opens with (none when `metaData` is empty).
  struct QueryFrame {
    std::string metaData, iterator, iteratorId;
  };
  // `QueryWith` for a request opened with `frame`; `seen` is shown the reply before its status
  // is judged (a page's iterator identifier is kept whatever the status).
  std::int32_t QueryFramed(const QueryFrame& frame, const std::function<void(xmlBldr&)>& write,
                           const std::string& path, const std::function<void(const xml::Document&)>& seen = {});
  // The reply fields the list asks for on its full queries and its look-ups of many by full
  // name (`IncludeRetElement`); none by default, so the package answers whole records.
  virtual bool WritesRetElements() const { return false; }
  virtual void WriteRetElements(xmlBldr& b) const { (void)b; }
  // The elements the running commit sends, in request order.
  const std::vector<com::ComPtr<qcBase>>& Pending() const { return pending_; }
  // The list's query with no filter at all (request id "1"), loaded as `QueryWith` loads.
  std::int32_t QueryWholeList(const std::string& path);
  // One query asking for one `element` ("ListID", "FullName") per value, loaded as `QueryWith`
  // loads; nothing is sent for no values. The custom fields are asked for as those of
  // `dataExtType` when the list asks for them.
  std::int32_t QueryEach(const char* element, const std::vector<std::string>& values, std::int32_t dataExtType,
                         const std::string& path);
  // The same query's reply as text, for the caller to read; the store and `Errors` are left
  // as they are by the reply.
  std::string QueryEachText(const char* element, const std::vector<std::string>& values, std::int32_t dataExtType);
  // `GetByListIDs` and `GetByFullNames` of the lists that have them (a list makes them public):
  // the records by their ListIDs or full names in one query whose answer replaces what the list
  // holds (or goes to the database at `sMDBPath`); nothing is sent for none. With `sXmlRet` the
  // reply's text is handed back instead and the list is left as it was. Both return 0; the
  // automation forms take arrays (and the text by reference).
  std::int32_t GetByListIDs(const std::vector<std::string>& sListID, const std::string& sMDBPath = {});
  std::int32_t GetByFullNames(const std::vector<std::string>& sFullNames, const std::string& sMDBPath = {},
                              std::string* sXmlRet = nullptr);
  std::int32_t FullNamesForm(const com::Variant& names, std::optional<std::string> path, com::Variant& xmlRet);
  // The automation forms of the single look-ups: given a database path, the record is asked
  // for (also when the list holds it) and the answer goes to the database; Nothing comes back.
  com::ComPtr<qcListObject> FullNameForm(const std::string& name, std::optional<std::string> path);
  com::ComPtr<qcListObject> ListIDForm(const std::string& id, std::optional<std::string> path);
  std::int32_t ListIDsForm(const com::Variant& ids, std::optional<std::string> path);
  // The name lists' balance filter (`TotalBalanceFilter`) on the queries run while it lives:
  // `op` is a `qbEnumOperator` (0 none; a value outside 1 to 5 raises 0x800403EF before anything
  // is sent, but on the date span, which writes the filter only for an operator above 0).
  class BalanceFilterScope {
   public:
    BalanceFilterScope(qcList& list, std::int32_t op, com::Currency amount) : list_(list) {
      list_.balanceOperator_ = op;
      list_.balanceAmount_ = amount;
    }
    ~BalanceFilterScope() { list_.balanceOperator_ = 0; }
    BalanceFilterScope(const BalanceFilterScope&) = delete;
    BalanceFilterScope& operator=(const BalanceFilterScope&) = delete;

   private:
    qcList& list_;
  };
  // Run after a commit that did not raise, with the member committed (null: the whole list).
  virtual void AfterCommit(const qcListObject* member) { (void)member; }
  // After a commit (from qbXML 2.0): the custom and application fields of every element, or of
  // the member alone, in the list's order and whatever its request did, each under its ListID
  // (empty for an element the package refused, whose fields the package then refuses too). `E`
  // has `SaveDataExtensions(ListID)`; an element of another class has no fields to save.
  template <class E>
  void SaveDataExtensionsOf(const qcListObject* member) {
    if (!VersionAtLeast(20000)) return;
    for (const auto& element : elements_)
      if (!member || element.get() == member)
        if (auto* own = dynamic_cast<E*>(element.get())) own->SaveDataExtensions(element->ListID());
  }
  // Dispatch forms of the members above, for a list's table.
  std::int32_t GetByNameRangeMember(const std::string& from, const std::string& to, std::optional<std::int32_t> max,
                                    std::optional<std::string> path) {
    return GetByNameRange(from, to, max.value_or(0), path.value_or(""));
  }
  std::int32_t GetByNameMatchMember(const std::string& match, std::int32_t type, std::optional<std::int32_t> max,
                                    std::optional<std::string> path) {
    return GetByNameMatch(match, type, max.value_or(0), path.value_or(""));
  }
  std::int32_t GetByDateSpanMember(com::Date from, com::Date to, std::optional<std::int32_t> max,
                                   std::optional<std::string> path) {
    return GetByDateSpan(from, to, max.value_or(0), path.value_or(""));
  }
  std::int32_t DeleteMember(const std::string& id, std::optional<bool> remove) { return Delete(id, remove.value_or(true)); }
  // `Commit([Member])`: the whole list, or the member given.
  std::int32_t CommitOptionalMember(const com::Variant& member);
  std::int32_t Commit2() { return Commit(); }

 private:
  std::int32_t GetActiveMember(std::optional<std::int32_t> max, std::optional<std::string> path) {
    return GetActive(max.value_or(0), path.value_or(""));
  }
  std::int32_t GetAllMember(std::optional<std::int32_t> max, std::optional<std::string> path) {
    return GetAll(max.value_or(0), path.value_or(""));
  }
  std::int32_t Query(const char* activeStatus, std::int32_t maxReturned, const std::string& path);
  // Writes the balance filter of the running scope (`positiveOnly`: only for an operator above 0).
  void WriteBalanceFilter(xmlBldr& b, bool positiveOnly = false) const;
  void WriteEach(xmlBldr& b, const char* element, const std::vector<std::string>& values, std::int32_t dataExtType);
  // The reply of a query the builder holds, or null with the failure recorded.
  // A list query (`listQuery`) may take a part answer (`PartialAnswerText`).
  // With `missingIsFound`, 500 (some of the records asked for by key are not there) answers
  // with what was found.
  com::ComPtr<xml::Document> Answer(xmlBldr& b, const std::function<com::ComPtr<xml::Document>()>& send,
                                    bool listQuery = false, bool missingIsFound = false);
  // Records the partial answer of the last list query, if it was one (loaded or exported).
  void NotePartialAnswer();
  std::int32_t LoadAnswer(const com::ComPtr<xml::Document>& reply, const std::string& path);
  com::ComPtr<qcListObject> QueryOne(const std::string& identifier, const std::string& value);
  void ExportOne(const std::string& identifier, const std::string& value, const std::string& path);
  // The query of one record by `identifier`; null with the failure recorded.
  com::ComPtr<xml::Document> AskOne(const std::string& identifier, const std::string& value);
  // Sends what AddRequests wrote and applies each response to its element.
  std::int32_t SendAndApply(bool sent);
  void Reindex();
  void IndexListIDs() const;  // brings `byListID_` up to date
  std::size_t Locate(const com::Variant& key) const;  // 0-based; raises the lookup error

  const ListTraits& traits_;
  bool isMaster_ = false;
  std::vector<com::ComPtr<qcListObject>> elements_;
  std::vector<std::string> keys_;  // the key each element was added under; empty: none
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byKey_;
  // ListID → position + 1; rebuilt when elements come or go, checked on every hit.
  mutable std::unordered_map<std::string, std::size_t> byListID_;
  mutable bool listIDsStale_ = true;
  std::vector<com::ComPtr<qcBase>> pending_;
  std::int32_t balanceOperator_ = 0;  // the running `BalanceFilterScope`'s
  com::Currency balanceAmount_{};
  std::int32_t partialStatus_ = 0;  // a part answer's status, recorded once it is loaded  // the element of each request of the message, in order
  // While the elements are walked for their checks, a check's own lookup in this list (a
  // parent looked up by its full name) must not empty the errors the walk has recorded: the
  // classes that failed would go unreported and the commit would seem to succeed.
  int checkWalks_ = 0;
  struct CheckWalk {
    explicit CheckWalk(qcList& list) : list_(list) { ++list_.checkWalks_; }
    ~CheckWalk() { --list_.checkWalks_; }
    CheckWalk(const CheckWalk&) = delete;
    CheckWalk& operator=(const CheckWalk&) = delete;
    qcList& list_;
  };
  void ClearErrorsForLookup();
  com::ComPtr<qcErrors> errors_;
  com::ComPtr<xmlBldr> builder_;
  com::ComPtr<xmlBldr> commitBuilder_;
};

// A list over element class `E` (which has a default constructor and the list's traits).
template <class E>
class ListCollection : public qcList {
 public:
  explicit ListCollection(const ListTraits& traits) : qcList(traits) {}

 protected:
  com::ComPtr<qcListObject> NewElement() const override { return com::MakeObject<E>(); }
  // `Commit([Member])` where only an element of the list's own class can be committed: left out
  // or Nothing commits the whole list; any other object is asked to validate first and cannot
  // be committed (a type mismatch once it validates).
  std::int32_t CommitOptionalElement(const com::Variant& member) {
    if (member.IsMissing() || member.IsEmpty() || member.IsNothing()) return Commit();
    const auto object = member.ToDispatch();
    if (auto* element = dynamic_cast<E*>(object.get())) return CommitMember(com::ComPtr<qcListObject>(element));
    return CommitForeign(object);
  }
  void SaveElementsDataExtensions(const qcListObject* member) { SaveDataExtensionsOf<E>(member); }
};

}  // namespace tandrel
