// `DescribedTxnList`: the collection of a described kind (`TxnDescriptor.h`) — the queries
// with their paid status, linked transactions and data extensions, `GetMultiple`, the lazy
// line reload into a scratch element, and numbering by the package through the library's
// second connection. A kind's collection derives from it and writes its own `Add`; what the
// collections differ in is one `TxnListRules` row.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tandrel/qcTxnList.h"

namespace tandrel {

class DescribedTxn;

// The number of blank-separated names in `names`: a dispatch form's parameter count.
constexpr std::size_t CountOfNames(std::string_view names) {
  std::size_t count = 0;
  bool inName = false;
  for (const char c : names) {
    if (c != ' ' && !inName) ++count;
    inName = c != ' ';
  }
  return count;
}

struct TxnListRules {
  bool dateQueriesTakeEntity = true;  // `GetByDateMacro`/`GetByDateSpan` take `Entity`, `WithChildren`
  bool linkedOption = true;           // `IncludeLinkedTxns`
  std::int64_t linkedFrom = 0;        // the version from which it is sent
  std::int64_t linkedSetFrom = 0;     // the version setting the option needs (0: any)
  // `GetMe` asks for linked transactions: 0 never, 1 always, 2 when the option is on.
  int getMeLinks = 0;
  bool refNumberLinesFirst = false;   // `GetByRefNumber` writes `IncludeLineItems` before `PaidStatus`
  bool multipleSendsOptions = false;  // `GetMultiple` writes the linked and data-extension elements
  const char* autoNumbers = nullptr;  // the option that numbers a single commit through the second connection
  bool paidStatus = true;             // the queries take a paid status
  bool singleAccountPaidStatus = true;  // `GetBySingleAccount` takes it too
  // The date, name-list and number queries ask for linked transactions too (else only the others).
  bool linkedInFilteredQueries = true;
  // The lazy reload asks for the linked transactions when the option is on.
  bool reloadLinksWithOption = false;
};

class DescribedTxnList : public qcTxnList {
 public:
  DescribedTxnList(const TxnTraits& traits, const TxnListRules& rules);

  bool IncludeLinkedTxns() const { return includeLinkedTxns_; }
  void SetIncludeLinkedTxns(bool value);
  // `PaidStatus` 1 all (nothing sent), 2 paid only, 3 not paid only; `Entity` filters the date
  // queries of the kinds that take one.
  std::int32_t GetByDateMacro(std::int32_t DateMacro, bool IncludeLineItems = true, std::int32_t MaxReturned = 0,
                              std::int32_t PaidStatus = 1, const std::string& sMDBPath = {},
                              const std::string& Entity = {}, bool WithChildren = false);
  std::int32_t GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate = false,
                             bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                             const std::string& sMDBPath = {}, const std::string& Entity = {},
                             bool WithChildren = false);
  std::int32_t GetByEntity(const std::vector<std::string>& EntityList, bool WithChildren = false,
                           bool IncludeLineItems = true, std::int32_t PaidStatus = 1, const std::string& sMDBPath = {});
  std::int32_t GetByAccount(const std::vector<std::string>& AccountList, bool WithChildren = false,
                            bool IncludeLineItems = true, std::int32_t PaidStatus = 1, const std::string& sMDBPath = {});
  std::int32_t GetByRefNumber(const std::string& FromRefNumber, const std::string& ToRefNumber,
                              bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                              const std::string& sMDBPath = {});
  std::int32_t GetByRefNumberMatch(const std::string& MatchString, std::int32_t MatchType, bool IncludeLineItems = true,
                                   std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                                   const std::string& sMDBPath = {});
  std::int32_t GetAll(bool IncludeLineItems = true, std::int32_t MaxReturned = 0, std::int32_t PaidStatus = 1,
                      const std::string& sMDBPath = {});
  std::int32_t GetBySingleAccount(const std::string& Account, bool WithChildren = false, bool IncludeLineItems = true,
                                  const std::string& sMDBPath = {}, std::int32_t PaidStatus = 1);
  // One query for every id; an empty list sends nothing. A refused reply keeps the store.
  void GetMultiple(const std::vector<std::string>& TxnIds, bool IncludeLineItems = true,
                   const std::string& sMDBPath = {});
  // Numbering by the package: from qbXML 2.1 a write of true opens the library's second
  // connection on the session's company file (once); a single member's commit then adds it
  // through that connection at qbXML 2.1 and, when the add was taken, modifies it through the
  // session. A failure to open leaves the option off.
  bool AutoNumbers() const { return autoNumbers_; }
  void SetAutoNumbers(bool value);
  // The sales kinds' option by name: only True (-1) turns it on; any other value turns it off.
  void SetAutoNumbersMember(const com::Variant& value);
  std::int32_t Commit(const com::ComPtr<qcTxnObject>& member = nullptr) override;
  // The lazy reload: a scratch reading whose lines (and links) the element takes, its header,
  // edit sequence and state kept.
  void ReloadLines(qcTxnObject& element) override;

  const TxnListRules& ListRules() const { return listRules_; }

 protected:
  void WriteQueryOptions(xmlBldr& b) override;
  // A numbered commit whose add the package refused ends without its modify (the error mode has
  // raised by then); a kind may still save the member's data extensions here.
  virtual void NumberedAddRefused(qcTxnObject& member) { (void)member; }
  // The record of one transaction with its lines, or null when the reply holds none (or, when
  // `quiet`, when the exchange itself failed).
  com::ComPtr<xml::Node> Requery(const std::string& txnId, bool links, bool dataExtensions, bool quiet = true);
  // The scratch reading of `ReloadLines`, with the data extensions and failures as asked.
  void TakeLinesReadAgain(qcTxnObject& element, bool dataExtensions, bool quiet);
  // The element read again whole, with its lines, as the package holds it now; a failed exchange
  // reaches the caller, and a reply without the record leaves the element as it was.
  void ReadAgain(qcTxnObject& element);
  // Whether `GetMe` and the reload ask for linked transactions.
  bool ReadsLinksAgain() const;
  // A name-list query of an automation caller's array: `query` gets the texts of its elements,
  // and its filter meets the error of a walk of the array by 16-bit positions (`ArrayWalkError`).
  std::int32_t WithNameArray(const com::Variant& list,
                             const std::function<std::int32_t(const std::vector<std::string>&)>& query);
  static const com::DispatchTable& Members();
  // `members` with the query forms `rules` give in front: where the date queries take no entity
  // they end at `sMDBPath`, and so does the one-account query where it takes no paid status.
  static com::DispatchTable MembersByRules(const TxnListRules& rules, const com::DispatchTable& members);

  // `Add` through dispatch with the `N` parameters of a kind's form (each by reference, so a
  // kind may give back a value it filled in), handed to `AddFromDispatch` in order.
  template <std::size_t N>
  static constexpr auto AddFormOf() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      return &DescribedTxnList::AddForm<I...>;
    }(std::make_index_sequence<N>{});
  }
  virtual com::ComPtr<qcTxnObject> AddFromDispatch(std::span<com::Variant* const> args);

 private:
  // Marks the run of a date, name-list or number query.
  struct FilteredQuery {
    explicit FilteredQuery(DescribedTxnList& list) : flag(list.inFilteredQuery_) { flag = true; }
    ~FilteredQuery() { flag = false; }
    bool& flag;
  };
  bool inFilteredQuery_ = false;
  std::int32_t DateQuery(bool macro, std::int32_t DateMacro, com::Date from, com::Date to, bool modified, bool lines,
                         std::int32_t max, std::int32_t paid, const std::string& path, const std::string& entity,
                         bool withChildren);
  // Dispatch forms.
  std::int32_t GetByDateMacroMember(std::int32_t macro, std::optional<bool> lines, std::optional<std::int32_t> max,
                                    std::optional<std::int32_t> paid, std::optional<std::string> path,
                                    std::optional<std::string> entity, std::optional<bool> children);
  std::int32_t GetByDateSpanMember(com::Date from, com::Date to, std::optional<bool> modified,
                                   std::optional<bool> lines, std::optional<std::int32_t> max,
                                   std::optional<std::int32_t> paid, std::optional<std::string> path,
                                   std::optional<std::string> entity, std::optional<bool> children);
  std::int32_t GetByEntityMember(const com::Variant& list, std::optional<bool> children, std::optional<bool> lines,
                                 std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                 std::optional<std::string> path);
  std::int32_t GetByEntityVMember(const com::Variant& list, std::optional<bool> children, std::optional<bool> lines,
                                  std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                  std::optional<std::string> path);
  std::int32_t GetByAccountMember(const com::Variant& list, std::optional<bool> children, std::optional<bool> lines,
                                  std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                  std::optional<std::string> path);
  std::int32_t GetByRefNumberMember(const std::string& from, const std::string& to, std::optional<bool> lines,
                                    std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                    std::optional<std::string> path);
  std::int32_t GetByRefNumberMatchMember(const std::string& match, std::int32_t type, std::optional<bool> lines,
                                         std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                         std::optional<std::string> path);
  std::int32_t GetAllMember(std::optional<bool> lines, std::optional<std::int32_t> max,
                            std::optional<std::int32_t> paid, std::optional<std::string> path);
  std::int32_t GetBySingleAccountMember(const std::string& account, std::optional<bool> children,
                                        std::optional<bool> lines, std::optional<std::string> path,
                                        std::optional<std::int32_t> paid);
  // The forms of the kinds whose date queries take no entity, and whose one-account query takes
  // no paid status.
  std::int32_t GetByDateMacroNoEntityMember(std::int32_t macro, std::optional<bool> lines,
                                            std::optional<std::int32_t> max, std::optional<std::int32_t> paid,
                                            std::optional<std::string> path);
  std::int32_t GetByDateSpanNoEntityMember(com::Date from, com::Date to, std::optional<bool> modified,
                                           std::optional<bool> lines, std::optional<std::int32_t> max,
                                           std::optional<std::int32_t> paid, std::optional<std::string> path);
  std::int32_t GetBySingleAccountNoPaidMember(const std::string& account, std::optional<bool> children,
                                              std::optional<bool> lines, std::optional<std::string> path);
  template <std::size_t>
  using AddArg = com::Variant&;
  template <std::size_t... I>
  com::ComPtr<qcTxnObject> AddForm(AddArg<I>... args) {
    com::Variant* const given[] = {&args...};
    return AddFromDispatch(given);
  }
  com::Variant GetMultipleMember(const com::Variant& ids, std::optional<bool> lines, std::optional<std::string> path);

  const TxnListRules& listRules_;
  bool includeLinkedTxns_ = false;
  bool autoNumbers_ = false;
};

}  // namespace tandrel
