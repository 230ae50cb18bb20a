// Gathering ledger rows into journal entries before anything reaches the accounting package:
// detailed (one entry per payment, or per pledge row, named for the donor's customer) or
// summary (one entry per day or month of the transaction or gift date, or one for the whole
// post, named for the post's one customer). The entries are the post's `QBJournalEntries`;
// each side of a row nets into a `QBJournalAccount` line of its entry: the debit side
// subtracts the amount, the credit side adds it, so a negative line is a net debit and rows
// that cancel leave a line of 0. Amounts are taken to the cent as they are added, so the
// package's balance check and ours see the same figures.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "accounting/JournalModel.h"
#include "accounting/PostProgress.h"
#include "com/variant.h"

namespace donations {
class Account;
class Transaction;
}  // namespace donations

namespace donations::accounting {

struct DonorNames {
  std::string description;      // last-first
  std::string friendlyDisplay;  // first-last (or the display name)
};

// What the gathering reads besides the rows: the post's options, the donors by id, the
// module's funds and classes by id, the payment types' texts.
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

// The fields of the post's list item that stands for a row.
struct RowItem {
  std::int32_t donorId = 0;      // FKEntityId
  std::string friendlyDisplay;   // FriendlyDisplay: a summary entry's customer
};

class JournalGathering {
 public:
  JournalGathering(GatheringContext context, com::ComPtr<QBJournalEntries> entries)
      : context_(std::move(context)), entries_(std::move(entries)) {}

  // Folds one row into its entry, made when the row is the first of it; `rowNumber` is the
  // running number of the rows folded so far. A failure sets the status's failed flag and is
  // reported there; the row is then left partly folded.
  void LoadJournalEntry(const RowItem& item, const Transaction& row, std::int32_t rowNumber, PostStatus& status);

  QBJournalEntries& Entries() const { return *entries_; }
  // The key of the entry the last row was folded into.
  const std::string& LastKey() const { return lastKey_; }

 private:
  void LoadJournalAccount(const Account* account, const Transaction& row, QBJournalEntry& entry, bool debit,
                          PostStatus& status);

  GatheringContext context_;
  com::ComPtr<QBJournalEntries> entries_;
  std::string lastKey_;
};

// The entry or line a variant of the model holds (null for anything else).
QBJournalEntry* EntryOf(const com::Variant& v);
QBJournalAccount* LineOf(const com::Variant& v);
// Sorts the entries by "Sequence" and answers them in that order, from the sorted items.
std::vector<QBJournalEntry*> EntriesBySequence(QBJournalEntries& entries);
// The lines an entry sends, in the order it sends them, each marked `Posted`: first the
// debits of the paying accounts and the credits of the income and liability accounts, then
// every other line that is not 0; each pass in the order of `JournalAccounts`.
std::vector<QBJournalAccount*> LinesInPostingOrder(QBJournalEntry& entry);
// True when every line of the entry is 0 (an entry with no lines too).
bool AllLinesZero(QBJournalEntry& entry);

// The number separators while the entries go out. Outside the United States, releases of the
// package before 17 read amounts with "," for thousands and "." for decimals whatever the
// user's settings say: for those, unless the setting that skips it is on, the settings in force
// get those two separators until `Restore` (or the end of the scope, on any failure too), and
// then the user's own again.
bool SeparatorCorrectionApplies(bool skipSetting, std::int32_t countryCode, std::int32_t packageMajorVersion);
class SeparatorCorrection {
 public:
  explicit SeparatorCorrection(bool apply);
  ~SeparatorCorrection() { Restore(); }
  SeparatorCorrection(const SeparatorCorrection&) = delete;
  SeparatorCorrection& operator=(const SeparatorCorrection&) = delete;
  void Restore();

 private:
  bool changed_ = false;
  std::string thousands_, decimal_;
};
// The telephone country code of the user's locale (1 for the United States, and for a locale
// that is not named or not installed, which reads as United States English).
std::int32_t DefaultCountryCode();

// Day arithmetic on automation dates.
com::Date DatePart(com::Date d);
com::Date FirstOfMonth(com::Date d);
// m/d/yyyy, the key text of a summary entry.
std::string DateKey(com::Date d);
// The amount to the cent, halves away from zero.
com::Currency ToCents(com::Currency c);

}  // namespace donations::accounting
