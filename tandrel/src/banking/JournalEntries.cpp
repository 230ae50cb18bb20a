/*
 * Adds journal entries to their collection and builds its member table. AddMember turns a caller's
 * loose arguments into typed ones for Add and hands back the date that was used; Add fills the
 * entry completely before putting it in the collection.
 */
#include "tandrel/banking/JournalEntries.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "MemberSubset.h"

namespace tandrel {

// TxnDate is both input and output: a zero day count is replaced by the current date and time, and
// the caller sees the replacement.
com::ComPtr<JournalEntry> JournalEntries::Add(com::Date& TxnDate, const std::string& RefNumber,
                                              const std::string& Memo) {
  RequireMaster();
  auto entry = com::MakeObject<JournalEntry>();
  entry->SetRefNumber(RefNumber);
  entry->SetMemo(Memo);
  if (TxnDate.days == 0) TxnDate = com::Date{com::Now()};
  entry->SetTxnDate(TxnDate);
  AddNew(entry);
  return entry;
}

com::ComPtr<JournalEntry> JournalEntries::AddMember(com::Variant& date, std::optional<std::string> ref,
                                                    std::optional<std::string> memo) {
  com::Date d = date.IsMissing() || date.IsEmpty() ? com::Date{} : date.ToDate();
  auto entry = Add(d, ref.value_or(""), memo.value_or(""));
  // The caller's variable receives the date given to the entry.
  if (!date.IsMissing()) date = com::Variant(d);
  return entry;
}

namespace {
// Includes CommitAll and GetByAccountAndEntity, which the check and card collections leave out.
constexpr std::string_view kJournalEntriesOrder[] = {
    "IncludeDataExtensions", "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add",
    "Delete", "Void", "GetByDateMacro", "GetByDateSpan", "GetByEntity", "GetByAccountAndEntity",
    "GetByAccount", "GetByRefNumber", "GetByRefNumberMatch", "GetAll", "GetByTxnID", "GetBySingleEntity",
    "GetBySingleAccount", "CommitAll", "Commit2", "Commit", "Validate"};
}  // namespace

const com::DispatchTable& JournalEntries::Table() const {
  using J = JournalEntries;
  static const auto table = MembersInOrder(
      "JournalEntries",
      com::DispatchTable::Build<J>("JournalEntries")
          .Method("Add", &J::AddMember)
          .Method("Item", &J::Item, com::DISPID_VALUE)
          .Inherit(Members())
          .Done(),
      kJournalEntriesOrder);
  return table;
}

}  // namespace tandrel
