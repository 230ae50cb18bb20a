// `JournalEntries`: the journal entries, the first of the transaction collections. The
// company's master adds and commits; any instance queries, deletes and voids.
#pragma once

#include <string>

#include "com/variant.h"
#include "tandrel/banking/JournalEntry.h"
#include "tandrel/qcTxnList.h"

namespace tandrel {

class JournalEntries : public TxnCollection<JournalEntry> {
 public:
  JournalEntries() : TxnCollection<JournalEntry>(kJournalEntryTraits) {}

  // A new entry under the next pending key ("JournalEntry7"); a zero date becomes now and is
  // handed back. Nothing is sent until `Commit`.
  com::ComPtr<JournalEntry> Add(com::Date& TxnDate, const std::string& RefNumber = {}, const std::string& Memo = {});
  com::ComPtr<JournalEntry> Add() {
    com::Date none{};
    return Add(none);
  }

  const com::DispatchTable& Table() const override;

 protected:
  // A message that cannot be sent ends the commit with the exchange's own error, whatever the
  // error mode; nothing is recorded for its requests.
  bool CommitTransportRaises() const override { return true; }

 private:
  com::ComPtr<JournalEntry> AddMember(com::Variant& date, std::optional<std::string> ref,
                                      std::optional<std::string> memo);
};

}  // namespace tandrel
