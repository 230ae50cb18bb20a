// `qcTxnList`: a collection of transactions, built once for every transaction kind. It holds
// its elements in order under their keys (a new element under its pending key, a loaded one
// under its TxnID; keys without case), adds new ones on the master, commits every New and
// Dirty element in one message (each request numbered by the element's position, each
// response paired with its request by its id), deletes and voids at once, and fills itself by
// query. A kind derives from `TxnCollection<E>` and writes its own query filters.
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
#include "tandrel/qcErrors.h"
#include "tandrel/qcTxnObject.h"
#include "xml/document.h"

namespace tandrel {

class xmlBldr;

class qcTxnList : public com::Object {
 public:
  explicit qcTxnList(const TxnTraits& traits);
  ~qcTxnList() override;

  const TxnTraits& Traits() const { return traits_; }
  bool IncludeDataExtensions() const { return includeDataExtensions_; }
  void SetIncludeDataExtensions(bool value);  // from qbXML 2.0
  com::ComPtr<qcErrors> Errors();
  // A text is a key (case ignored), a number a 1-based position; unknown raises 5 or 9.
  com::ComPtr<qcTxnObject> Item(const com::Variant& vntIndexKey) const;
  com::ComPtr<qcTxnObject> Item(std::size_t position) const { return elements_.at(position - 1); }
  bool ItemExists(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(elements_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Remove(const com::Variant& vntIndexKey);
  void Clear();
  bool Validate();
  // Sends the request at once; a refusal raises 0x80040402 (0x80040403 for a void) with the
  // package's message and removes nothing. With `bRemove` the held element leaves the store.
  std::int32_t Delete(const std::string& TxnId, bool bRemove = true);
  std::int32_t Void(const std::string& TxnId, bool bRemove = true);
  // The refusal of `Void` for a kind the package cannot void, before anything is sent: by
  // default 0x800403EB "Void not supported".
  [[noreturn]] virtual void RefuseVoid() const;
  // Every New and Dirty element, or `member` alone, in one message; the count of errors.
  virtual std::int32_t Commit(const com::ComPtr<qcTxnObject>& member = nullptr);
  // The body of a whole commit: every element validated (a failure recorded) and the requests
  // of those that pass written into `b`; the elements written, in request order.
  std::vector<com::ComPtr<qcBase>> WriteCommitRequests(xmlBldr& b);

  // ---- queries (each returns `Count`; a refused one records the package's status and keeps
  // the store) ----
  std::int32_t GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {});
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate = false,
                             bool IncludeLineItems = true, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  // An empty list records 0x800403FB, more than one name with children 0x80040640; the number
  // recorded is returned instead of a count.
  std::int32_t GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren = false,
                           bool IncludeLineItems = true, const std::string& sMDBPath = {});
  std::int32_t GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren = false,
                            bool IncludeLineItems = true, const std::string& sMDBPath = {});
  std::int32_t GetByAccountAndEntity(const std::string& Account, bool AccountWithChildren, const std::string& Entity,
                                     bool EntityWithChildren, bool IncludeLineItems = true,
                                     std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                              bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                              const std::string& sMDBPath = {});
  // `MatchType`: 1 starts with, 2 contains, 3 ends with; another raises 0x800403EF.
  std::int32_t GetByRefNumberMatch(const std::string& MatchString, std::int32_t MatchType, bool IncludeLineItems = true,
                                   std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetAll(bool IncludeLineItems = true, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});
  std::int32_t GetBySingleEntity(const std::string& Entity, bool WithChildren = false, bool IncludeLineItems = true,
                                 const std::string& sMDBPath = {});
  std::int32_t GetBySingleAccount(const std::string& Account, bool WithChildren = false, bool IncludeLineItems = true,
                                  const std::string& sMDBPath = {});
  // A held element is answered without a query; otherwise the package's record is appended
  // under its TxnID. Null when the package refuses (recorded) or holds none.
  com::ComPtr<qcTxnObject> GetByTxnID(const std::string& TxnId, bool IncludeLineItems = true,
                                      const std::string& sMDBPath = {});

  // ---- library-internal ----
  bool IsMaster() const { return isMaster_; }
  void SetIsMaster(bool value) { isMaster_ = value; }
  // Appends the element under its collection key; a key held raises 457 and adds nothing.
  std::int32_t AddLoaded(const com::ComPtr<qcTxnObject>& element);
  std::int32_t AddLoaded(const com::ComPtr<qcTxnObject>& element, std::string key);
  // The same, under `key` whether or not the kind keys what it loads.
  std::int32_t AddHeld(const com::ComPtr<qcTxnObject>& element, std::string key);
  // A new element for a collection's `Add`: master only, New, under the next pending key.
  void AddNew(const com::ComPtr<qcTxnObject>& element);
  bool HoldsTxnId(const std::string& TxnId) const { return FindTxnId(TxnId) != kNotHeld; }
  // The position (from 0) of the first element holding `TxnId`, `kNotHeld` for none: from the
  // collection's index of its elements' TxnIDs, which takes each element as it is added and
  // follows each change of an element's id, so that a look-up costs the same among a thousand
  // elements as among a hundred thousand.
  static constexpr std::size_t kNotHeld = static_cast<std::size_t>(-1);
  std::size_t FindTxnId(const std::string& TxnId) const;
  // A new, empty element of the collection's class, not held (a vendor's pending payment).
  com::ComPtr<qcTxnObject> NewMember() const { return NewElement(); }
  // The position (from 1) of the element itself, 0 when not held.
  std::int32_t IndexOf(const qcTxnObject* element) const noexcept;
  // Reads the element again by its TxnID with its lines, once.
  void LoadLines(qcTxnObject& element);
  // The lazy reload of an element read without lines; a kind may keep the element's header.
  virtual void ReloadLines(qcTxnObject& element) { LoadLines(element); }
  const std::vector<com::ComPtr<qcTxnObject>>& Elements() const { return elements_; }
  xmlBldr& Builder();
  // Sends the builder's message; null when sending failed (the builder keeps why).
  static com::ComPtr<xml::Document> SendQuery(xmlBldr& b);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return traits_.kind; }

 protected:
  // A new, empty element of the collection's class.
  virtual com::ComPtr<qcTxnObject> NewElement() const = 0;
  // The query's request name ("JournalEntryQueryRq").
  std::string QueryName() const { return std::string(traits_.kind) + "QueryRq"; }
  // The members every transaction collection answers; a kind's table inherits them.
  static const com::DispatchTable& Members();
  // Raises the master-only error when this is not the master.
  void RequireMaster() const;
  // Written after `IncludeLineItems` by every query of the kind (`IncludeLinkedTxns`).
  virtual void WriteQueryOptions(xmlBldr& b) { (void)b; }
  // Which transactions a commit saves the data extensions of, once the replies are applied
  // (from qbXML 2.0, and only when the error mode raised nothing): those the package accepted,
  // or the member (or every transaction of the store) when its own errors are empty, always, or
  // never (a kind whose commit leaves its data extensions to the caller).
  enum class SavedAfterCommit { Accepted, WithoutErrors, Every, Never };
  virtual SavedAfterCommit ExtensionsSavedAfterCommit() const { return SavedAfterCommit::Every; }
  // Whether the collection's entry of a refused request names the request's id.
  virtual bool RefusalsUnderRequestId() const { return false; }
  // Whether a changed element of a kind without a modify request fails alone (the rest of the
  // message goes), rather than ending the commit with its writer's error.
  virtual bool UnmodifiableFailsAlone() const { return true; }
  // The text of the library error that a changed element of a kind without a modify request
  // ends the commit with, raised by the collection before the element's request is opened;
  // null when the element's writer refuses (or the element fails alone).
  virtual const char* ModifyRefusal() const { return nullptr; }
  // Whether a commit whose message could not be sent raises that failure, whatever the error
  // mode, rather than refusing each of its requests.
  virtual bool CommitTransportRaises() const { return false; }
  // Whether, in the error mode, a commit that sends nothing still raises the status its builder
  // recorded from the collection's last reply.
  virtual bool CommitRaisesRecordedStatus() const { return false; }
  // Whether a commit of one member that fails its check records it under "0" rather than under
  // its position.
  virtual bool MemberFailureNamedZero() const { return false; }
  // Whether a commit's member of another class is asked its `Validate` by name before it is
  // refused as of the wrong type.
  virtual bool ForeignMemberValidatedFirst() const { return false; }
  // Whether a commit's member of another class is refused only once the commit has started as
  // any other (the master checked first, the errors cleared, a new request) and the member's own
  // `Validate` has been asked by name.
  virtual bool ForeignMemberRefusedAfterItsValidate() const { return false; }
  // Whether a commit's member of another class is taken as any object the collection does not
  // hold: asked its `Validate` by name, recorded as failing it or as not a member, nothing
  // sent, and its data extensions saved by name as a lone member's are.
  virtual bool ForeignMemberNotHeld() const { return false; }
  // Whether `Validate` names each element that fails in the list's own errors, rather than
  // leaving the reasons to the elements alone.
  virtual bool ValidateRecordsFailures() const { return true; }
  // Whether `GetBySingleEntity` and `GetBySingleAccount` answer 0 rather than the count they
  // loaded (which `Count` then tells).
  virtual bool SingleNameQueriesAnswerZero() const { return false; }
  // Whether the transaction a look-up by TxnID reads is held under its collection key even
  // where the kind holds what its other queries read without one.
  virtual bool KeysTxnIdLookups() const { return false; }
  // Whether a look-up by TxnID that the package answers without a record raises 0x80040407
  // rather than giving null.
  virtual bool TxnIdLookupNeedsARecord() const { return false; }
  // Whether the paid status follows `IncludeLineItems` in the next query rather than precedes it.
  bool lineItemsBeforePaidStatus_ = false;
  // The error the next name-list query's array meets where its filter is written by position
  // (`ArrayWalkError`): raised once the list has passed its checks, before anything is sent.
  std::int32_t namesWalkError_ = 0;
  // Set while a commit is the first of two for one member: only the second saves its data
  // extensions, and only the second raises the status a send left in the builder.
  bool extensionsHeld_ = false;
  // The answer of a lone member's check that its kind asked for before the commit began; the
  // commit takes it rather than asking again (a check that keeps its findings would record them
  // twice).
  std::optional<bool> memberChecked_;
  // The answer's query response, or null with a refusal recorded.
  com::ComPtr<xml::Node> Response(const com::ComPtr<xml::Document>& reply);
  // A reply's status other than 0, added to the errors.
  void RecordStatus(const xmlBldr& b);
  // The answer's query response whatever its status, or null when there is none.
  static com::ComPtr<xml::Node> ResponseElement(const com::ComPtr<xml::Document>& reply);
  void LoadFromResponse(const xml::Node& response);
  // The kind's `GetMultiple`: one query with a `TxnID` per id and what `rest` writes after them;
  // its answer replaces the store (or goes to the database at `path`); a refusal is recorded
  // and the store kept. No ids send nothing and keep the store; the query is started all the same
  // (errors emptied, builder reset).
  void QueryMultiple(const std::vector<std::string>& ids, const std::function<void(xmlBldr&)>& rest,
                     const std::string& path);
  // The ids an automation caller hands to `GetMultiple`, read as its array's one dimension by
  // its bounds. The query has started by then (errors emptied, builder reset): an array it
  // refuses leaves no errors of an earlier call behind.
  std::vector<std::string> MultipleIds(const com::Variant& ids);
  void WriteTail(xmlBldr& b, bool lineItems);
  // A delete or void of one transaction on a builder of its own (`failure` raised with the
  // package's message); with `bRemove` the held element leaves the store.
  std::int32_t SendTxnRequest(const char* request, const char* typeTag, const std::string& type,
                              const std::string& TxnId, bool bRemove, std::int32_t failure);

  // A query whose own children `write` puts first, then the common tail; the store replaced
  // by the answer. `lineItems` false writes no `IncludeLineItems`.
  std::int32_t QueryWith(const std::function<void(xmlBldr&)>& write, bool lineItems, const std::string& path);
  // The start every query shares: the errors emptied and a new message begun on the
  // collection's builder (a request left half-written there is dropped).
  xmlBldr& StartQuery();
  // The rest of `QueryWith` on a query already started.
  std::int32_t WriteAndSendQuery(xmlBldr& b, const std::function<void(xmlBldr&)>& write, bool lineItems,
                                 const std::string& path);
  // The reply of a query sent on the collection's builder: exported to `path` when one is given,
  // else loaded; its status is recorded. Returns the count held.
  std::int32_t TakeReply(const com::ComPtr<xml::Document>& reply, const std::string& path);
  // The paid status the next queries ask for (1: all, nothing sent); a kind that offers the
  // filter sets it around a query.
  class PaidStatusScope {
   public:
    PaidStatusScope(qcTxnList& list, std::int32_t paidStatus);
    ~PaidStatusScope() { list_.paidStatus_ = 1; }
    PaidStatusScope(const PaidStatusScope&) = delete;
    PaidStatusScope& operator=(const PaidStatusScope&) = delete;

   private:
    qcTxnList& list_;
  };
  // Dispatch forms of the date and name-list queries of the kinds whose late-bound forms take a
  // paid status before the path: a value outside the set raises unsent, and the status is sent
  // only where the package's query takes one.
  using OptBool = std::optional<bool>;
  using OptInt = std::optional<std::int32_t>;
  using OptText = std::optional<std::string>;
  std::int32_t GetByDateMacroPaidMember(std::int32_t macro, OptBool lines, OptInt max, OptInt paid, OptText path);
  std::int32_t GetByDateSpanPaidMember(com::Date from, com::Date to, OptBool modified, OptBool lines, OptInt max,
                                       OptInt paid, OptText path);
  std::int32_t GetByEntityPaidMember(const com::Variant& list, OptBool children, OptBool lines, OptInt max, OptInt paid,
                                     OptText path);
  std::int32_t GetByAccountPaidMember(const com::Variant& list, OptBool children, OptBool lines, OptInt max,
                                      OptInt paid, OptText path);

 private:
  bool BuildRequest(qcTxnObject& element, xmlBldr& b, std::int32_t requestId);

  std::int32_t ListQuery(const char* field, const char* filter, const std::vector<std::string>& names,
                         bool withChildren, bool lineItems, const std::string& path);
  // The keys and the TxnID index built again, once positions moved.
  void Reindex();
  // Lets go of every element: they no longer tell this collection of their ids.
  void ReleaseElements() noexcept;
  // The commit of a member of another class where `ForeignMemberNotHeld`.
  std::int32_t CommitForeignMember(const com::ComPtr<com::IDispatch>& member);
  // Dispatch forms.
  std::int32_t CommitMember(const com::Variant& member);
  std::int32_t CommitAll() { return Commit(); }
  std::int32_t DeleteMember(const std::string& id, std::optional<bool> remove) { return Delete(id, remove.value_or(true)); }
  std::int32_t VoidMember(const std::string& id, std::optional<bool> remove) { return Void(id, remove.value_or(true)); }
  std::int32_t GetByDateMacroMember(std::int32_t macro, std::optional<bool> lines, std::optional<std::int32_t> max,
                                    std::optional<std::string> path);
  std::int32_t GetByDateSpanMember(com::Date from, com::Date to, std::optional<bool> modified,
                                   std::optional<bool> lines, std::optional<std::int32_t> max,
                                   std::optional<std::string> path);
  std::int32_t GetByEntityMember(const com::Variant& list, std::optional<bool> children, std::optional<bool> lines,
                                 std::optional<std::int32_t> max, std::optional<std::string> path);
  std::int32_t GetByAccountMember(const com::Variant& list, std::optional<bool> children, std::optional<bool> lines,
                                  std::optional<std::int32_t> max, std::optional<std::string> path);
  std::int32_t GetByAccountAndEntityMember(const std::string& account, std::optional<bool> accountChildren,
                                           const std::string& entity, std::optional<bool> entityChildren,
                                           const com::Variant& lines, std::optional<std::int32_t> max,
                                           std::optional<std::string> path);
  std::int32_t GetByRefNumberMember(const std::string& from, const std::string& to, std::optional<bool> lines,
                                    std::optional<std::int32_t> max, std::optional<std::string> path);
  std::int32_t GetByRefNumberMatchMember(const std::string& match, std::int32_t type, std::optional<bool> lines,
                                         std::optional<std::int32_t> max, std::optional<std::string> path);
  std::int32_t GetAllMember(std::optional<bool> lines, std::optional<std::int32_t> max, std::optional<std::string> path);
  std::int32_t GetBySingleEntityMember(const std::string& entity, std::optional<bool> children,
                                       std::optional<bool> lines, std::optional<std::string> path);
  std::int32_t GetBySingleAccountMember(const std::string& account, std::optional<bool> children,
                                        std::optional<bool> lines, std::optional<std::string> path);
  com::ComPtr<qcTxnObject> GetByTxnIDMember(const std::string& id, std::optional<bool> lines,
                                            std::optional<std::string> path);

  const TxnTraits& traits_;
  std::int32_t paidStatus_ = 1;
  bool isMaster_ = false;
  bool includeDataExtensions_ = false;
  std::vector<com::ComPtr<qcTxnObject>> elements_;
  std::vector<std::string> keys_;
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byKey_;
  // TxnID to position: an open-addressed table of the ids' hashes and positions (from 1; 0 is
  // a free slot), linear probing, a power of two in size and at most three quarters full,
  // eight bytes a slot, so that a look-up reads a slot or two, the store's entry and the
  // element it names, and the table of a large collection spans few pages. It names the first
  // element holding each id, as a walk from the start would find it; `txnIdsHeldTwice_` counts
  // the elements it does not name because an earlier one holds their id. A change it cannot
  // follow in place (an id held twice, pending payments without one among them; a removal,
  // which moves positions) leaves it to be built again at the next look-up, so that a commit
  // giving ids to many such elements builds it once, not once an element.
  struct TxnSlot {
    std::uint32_t hash;
    std::uint32_t position;
  };
  friend class qcTxnObject;  // tells `TxnIdChanged`
  // An element held here changed its TxnID from `from`.
  void TxnIdChanged(const qcTxnObject& element, const std::string& from);
  void BuildTxnIndex() const;
  void IndexTxnId(std::size_t position) const;
  // The slot naming the first holder of `id`, or the table's size for none.
  std::size_t TxnSlotOf(const std::string& id, std::uint32_t hash) const;
  void FreeTxnSlot(std::size_t slot) noexcept;
  mutable std::vector<TxnSlot> txnSlots_;
  mutable std::size_t txnIdsHeldTwice_ = 0;
  mutable bool txnIndexStale_ = false;
  com::ComPtr<qcErrors> errors_;
  com::ComPtr<xmlBldr> builder_;
};

// A transaction collection over element class `E`.
template <class E>
class TxnCollection : public qcTxnList {
 public:
  explicit TxnCollection(const TxnTraits& traits) : qcTxnList(traits) {}
  com::ComPtr<E> Item(const com::Variant& vntIndexKey) const {
    return com::ComPtr<E>(static_cast<E*>(qcTxnList::Item(vntIndexKey).get()));
  }
  com::ComPtr<E> GetByTxnID(const std::string& TxnId, bool IncludeLineItems = true, const std::string& sMDBPath = {}) {
    return com::ComPtr<E>(static_cast<E*>(qcTxnList::GetByTxnID(TxnId, IncludeLineItems, sMDBPath).get()));
  }

 protected:
  com::ComPtr<qcTxnObject> NewElement() const override { return com::MakeObject<E>(); }
};

}  // namespace tandrel
