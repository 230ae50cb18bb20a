// Gathering ledger rows into journal entries before anything reaches the accounting package:
// detailed (one entry per payment, or per pledge row, named for the donor's customer) or
// summary (one entry per day or month of the transaction or gift date, or one for the whole
// post, named for the post's one customer). Each side of a row nets into a line of its entry:
// the debit side subtracts the amount, the credit side adds it, so a negative line is a net
// debit and rows that cancel leave a line of 0. Amounts are taken to the cent as they are
// added, so the package's balance check and ours see the same figures.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/variant.h"

namespace donations::accounting {

struct LedgerAccount {
  std::string name;
  std::string type;  // "Income", "Liability", "Accounts Receivable", "Asset"…
};

// One ledger row as the gathering reads it, with the post's list item fields it needs.
struct LedgerRow {
  std::int32_t id = 0;
  std::int32_t paymentId = 0;
  std::int32_t fundId = 0;
  std::int32_t classId = 0;
  std::int32_t paymentTypeId = 0;
  LedgerAccount debit;
  LedgerAccount credit;
  com::Date transactionDate;
  com::Date giftDate;
  com::Currency amount;
  std::string checkNumber;
  std::int32_t donorId = 0;         // the list item's FKEntityId
  std::string itemFriendlyDisplay;  // the list item's FriendlyDisplay (a summary entry's customer)
};

struct JournalLine {
  std::string key;
  std::string accountName;
  std::string accountType;
  std::int32_t fundId = 0;
  std::string fundName;
  std::int32_t classId = 0;
  std::string className;
  std::string paymentType;
  com::Currency amount;
  bool incomeLine = false;
  bool posted = false;
};

struct JournalEntryDraft {
  std::string key;
  std::int32_t sequence = 0;
  std::int32_t paymentId = 0;
  std::int32_t transactionId = 0;
  com::Date transactionDate;
  bool hasDate = false;
  std::string customerName;
  std::string refNumber;
  bool pledgeEntry = false;
  std::vector<JournalLine> lines;  // in the order first reached
  std::map<std::string, std::size_t> lineIndex;

  bool AllLinesZero() const;
};

struct DonorNames {
  std::string description;      // last-first
  std::string friendlyDisplay;  // first-last (or the display name)
};

struct GatheringContext {
  std::int32_t summaryType = 100;
  std::int32_t summaryPeriod = 0;
  std::string nameFormat;
  com::Date today;
  std::map<std::int32_t, DonorNames> donors;
  std::map<std::int32_t, std::string> funds;
  std::map<std::int32_t, std::string> classes;
  std::function<std::string(std::int32_t)> paymentTypeText;
};

class JournalGathering {
 public:
  explicit JournalGathering(GatheringContext context) : context_(std::move(context)) {}

  // Folds one row into its entry; `rowNumber` is the running number of the rows folded so far.
  // Answers the entry's key.
  std::string Add(const LedgerRow& row, std::int32_t rowNumber);

  // The entries ordered by their sequence (the number of the last row folded into each).
  std::vector<const JournalEntryDraft*> BySequence() const;
  std::size_t Count() const { return entries_.size(); }
  const JournalEntryDraft* Find(const std::string& key) const;

 private:
  void AddSide(const LedgerAccount& account, const LedgerRow& row, JournalEntryDraft& entry, bool debit);

  GatheringContext context_;
  std::vector<std::unique_ptr<JournalEntryDraft>> entries_;
  std::map<std::string, JournalEntryDraft*> byKey_;
};

// Day arithmetic on automation dates.
com::Date DatePart(com::Date d);
com::Date FirstOfMonth(com::Date d);
// m/d/yyyy, the key text of a summary entry.
std::string DateKey(com::Date d);
// The amount to the cent, halves away from zero.
com::Currency ToCents(com::Currency c);

}  // namespace donations::accounting
