/*
 * Turns ledger rows one at a time into draft journal entries whose lines hold signed sums, debits
 * negative and credits positive. LoadJournalEntry finds or makes the entry for a row's key, then
 * runs LoadJournalAccount for the debit and credit sides, which add the same rounded amount with
 * opposite signs. The drafts collect in entries_, which the caller also holds, and lastKey_ ties
 * the latest row to its entry until the next call. Once the rows are loaded, EntriesBySequence and
 * LinesInPostingOrder give the order for sending. The remaining helpers switch the regional number
 * separators for a while and work on dates and cents.
 */
#include "accounting/JournalGathering.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

#include "com/collection.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "ledger/Account.h"
#include "ledger/Transaction.h"
#include "win/system.h"

namespace donations::accounting {

namespace {

// Day zero of com::Date's day count, so 45356 is 5 March 2024.
constexpr std::chrono::sys_days kEpoch = std::chrono::year{1899} / 12 / 30;

bool IsIncomeType(const std::string& type) { return type == "Income" || type == "Liability"; }

// True for an empty string too. The unsigned char parameter matters: isspace is undefined for
// negative char values.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

// CommitTransactions passes version 0 when it has no connection, which counts as below 17.
bool SeparatorCorrectionApplies(bool skipSetting, std::int32_t countryCode, std::int32_t packageMajorVersion) {
  return !skipSetting && countryCode != 1 && packageMajorVersion < 17;
}

// The old separators are kept in the object and changed_ is set last, so Restore does nothing
// unless the switch went through.
SeparatorCorrection::SeparatorCorrection(bool apply) {
  if (!apply) return;
  com::RegionalSettings settings = com::Regional();
  thousands_ = settings.thousandsSeparator;
  decimal_ = settings.decimalSeparator;
  settings.thousandsSeparator = ",";
  settings.decimalSeparator = ".";
  com::SetRegional(std::move(settings));
  changed_ = true;
}

// Reads the settings afresh and puts back just the two separators, so other settings changed
// meanwhile survive. A second call does nothing.
void SeparatorCorrection::Restore() {
  if (!changed_) return;
  changed_ = false;
  com::RegionalSettings settings = com::Regional();
  settings.thousandsSeparator = thousands_;
  settings.decimalSeparator = decimal_;
  com::SetRegional(std::move(settings));
}

// Falls back to 1 when no usable telephone locale or prefix is found.
std::int32_t DefaultCountryCode() {
  std::string name = win::LocaleNameFor("LC_TELEPHONE");
  if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return 1;
  locale_t loc = ::newlocale(LC_TELEPHONE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
  // Second try with the encoding and modifier replaced: "de_DE@euro" becomes "de_DE.UTF-8".
  if (!loc) loc = ::newlocale(LC_TELEPHONE_MASK, (name.substr(0, name.find_first_of(".@")) + ".UTF-8").c_str(),
                              static_cast<locale_t>(nullptr));
  if (!loc) return 1;
  // Copied into a string because the returned text may not outlive the locale freed next.
  const std::string prefix = ::nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, loc);
  ::freelocale(loc);
  return prefix.empty() ? 1 : std::atoi(prefix.c_str());
}

com::Date DatePart(com::Date d) { return com::Date{std::floor(d.days)}; }

// Drops the time of day as well: 45356.75 (5 March 2024, evening) gives 45352, 1 March.
com::Date FirstOfMonth(com::Date d) {
  const std::chrono::sys_days day = kEpoch + std::chrono::days{static_cast<long>(std::floor(d.days))};
  const std::chrono::year_month_day ymd{day};
  const std::chrono::sys_days first = ymd.year() / ymd.month() / 1;
  return com::Date{static_cast<double>((first - kEpoch).count())};
}

// Month, day and year without padding, such as "3/5/2024", whatever the regional settings. Dates
// that differ only in time share a key.
std::string DateKey(com::Date d) {
  const std::chrono::sys_days day = kEpoch + std::chrono::days{static_cast<long>(std::floor(d.days))};
  const std::chrono::year_month_day ymd{day};
  return std::to_string(static_cast<unsigned>(ymd.month())) + "/" + std::to_string(static_cast<unsigned>(ymd.day())) +
         "/" + std::to_string(static_cast<int>(ymd.year()));
}

// Rounds half a cent away from zero. Integer division truncates, so negatives are negated first to
// mirror positives: with a scale of 10000, 12350 becomes 12400 and -12350 becomes -12400.
com::Currency ToCents(com::Currency c) {
  const std::int64_t step = com::Currency::kScale / 100;
  const std::int64_t half = step / 2;
  const std::int64_t v = c.scaled;
  const std::int64_t cents = v >= 0 ? (v + half) / step : -((-v + half) / step);
  return com::Currency{cents * step};
}

QBJournalEntry* EntryOf(const com::Variant& v) {
  return v.IsObject() ? dynamic_cast<QBJournalEntry*>(v.ToDispatch().get()) : nullptr;
}

QBJournalAccount* LineOf(const com::Variant& v) {
  return v.IsObject() ? dynamic_cast<QBJournalAccount*>(v.ToDispatch().get()) : nullptr;
}

// The pointers are borrowed from the collection and hold only while it keeps its entries.
std::vector<QBJournalEntry*> EntriesBySequence(QBJournalEntries& entries) {
  entries.Sort("Sequence");
  const com::Variant sorted = entries.SortedItems();
  const auto& slots = sorted.RawArray()->items();
  std::vector<QBJournalEntry*> out;
  out.reserve(slots.size());
  // Items start at slot 1; slot 0 is passed over.
  for (std::size_t i = 1; i < slots.size(); ++i)
    if (QBJournalEntry* e = EntryOf(slots[i])) out.push_back(e);
  return out;
}

// Pass 1 takes negative lines of other accounts and positive income or liability lines; pass 2
// takes the nonzero rest. A negative cash line and a positive income line thus precede a positive
// receivable line. Zero lines are left out. Taken lines are marked posted, so a second call on the
// same entry does not return them again.
std::vector<QBJournalAccount*> LinesInPostingOrder(QBJournalEntry& entry) {
  auto first = [](const QBJournalAccount& l) {
    const bool incomeSide = IsIncomeType(l.AccountType());
    return (l.Amount().scaled < 0 && !incomeSide) || (l.Amount().scaled > 0 && incomeSide);
  };
  std::vector<QBJournalAccount*> taken;
  bool allTaken = true;
  for (int pass = 1; pass <= 2; ++pass) {
    if (pass == 2 && allTaken) break;  // pass 1 took every line
    for (const com::Variant& v : *entry.JournalAccounts()) {
      QBJournalAccount* l = LineOf(v);
      if (!l || l->Posted()) continue;
      if (!(pass == 1 ? first(*l) : l->Amount().scaled != 0)) {
        allTaken = false;
        continue;
      }
      l->SetPosted(true);
      taken.push_back(l);
    }
  }
  return taken;
}

// Also true for an entry without lines.
bool AllLinesZero(QBJournalEntry& entry) {
  for (const com::Variant& v : *entry.JournalAccounts()) {
    const QBJournalAccount* line = LineOf(v);
    if (line && line->Amount().scaled != 0) return false;
  }
  return true;
}

// Errors are reported to status instead of raised, so the caller can go on with the next row.
void JournalGathering::LoadJournalEntry(const RowItem& item, const Transaction& row, std::int32_t rowNumber,
                                        PostStatus& status) {
  // A row that fails before its key is built must not keep the previous row's key.
  lastKey_.clear();
  try {
    const bool detailed = context_.summaryType != 101;
    const Account* debit = row.DebitAccount();
    const Account* credit = row.CreditAccount();
    std::string key;
    com::Date entryDate{};
    bool pledgeRow = false;
    if (detailed) {
      if (!debit || !credit) com::Raise(91, "QBManage");
      pledgeRow = debit->AccountType() == "Accounts Receivable" || credit->AccountType() == "Accounts Receivable";
      // Rows of one payment share an entry, while each pledge row gets its own. The prefixes keep
      // payment 40 ("Gift40") apart from pledge row 40 ("Pledge40").
      key = pledgeRow ? "Pledge" + std::to_string(row.id()) : "Gift" + std::to_string(row.PaymentId());
    } else {
      switch (context_.summaryPeriod) {
        case 1: entryDate = DatePart(row.TransactionDate()); break;
        case 2: entryDate = FirstOfMonth(row.TransactionDate()); break;
        case 3: entryDate = DatePart(row.DonationPledgeDate()); break;
        case 4: entryDate = FirstOfMonth(row.DonationPledgeDate()); break;
        default: entryDate = DatePart(context_.today); break;
      }
      key = DateKey(entryDate);
    }

    lastKey_ = key;
    QBJournalEntry* entry = EntryOf(entries_->ItemByKey(com::Variant(key)));
    if (!entry) {
      auto made = com::MakeObject<QBJournalEntry>();
      entries_->Add(com::Variant(made), com::Variant(key));
      made->SetKey(key);
      if (detailed) {
        made->SetPaymentId(row.PaymentId());
        auto donor = context_.donors.find(item.donorId);
        if (donor == context_.donors.end()) com::Raise(91, "QBManage");
        made->SetCustomerName(context_.nameFormat == "LastFirst" ? donor->second.description
                                                                 : donor->second.friendlyDisplay);
        if (pledgeRow) {
          made->SetPledgeEntry(true);
        } else {
          made->SetPledgeEntry(false);
          if (row.PaymentTypeId() == 1) made->SetRefNumber("Cash");
          else if (!IsBlank(row.checkNumber())) made->SetRefNumber(row.checkNumber());
          else made->SetRefNumber("");
        }
      } else {
        made->SetCustomerName(item.friendlyDisplay);
        made->SetTransactionDate(entryDate);
      }
      made->SetJournalAccounts(com::Variant(com::MakeObject<com::Collection>(com::CollectionErrors::Language)));
      entry = made.get();
    }
    // Overwritten by each row, so an entry fed by rows 1 and 5 ends with sequence 5.
    entry->SetSequence(rowNumber);
    // The entry keeps the highest id among its rows.
    if (row.id() > entry->TransactionId()) entry->SetTransactionId(row.id());
    if (detailed) {
      const com::Date rowDate = context_.summaryPeriod == 1 ? row.DonationPledgeDate() : row.TransactionDate();
      if (rowDate.days > entry->TransactionDate().days) entry->SetTransactionDate(rowDate);
    }
    LoadJournalAccount(debit, row, *entry, true, status);
    LoadJournalAccount(credit, row, *entry, false, status);
  } catch (const com::ComError& e) {
    status.Report("QBManage", ":", "LoadJournalEntry", ":", e.description());
  }
}

void JournalGathering::LoadJournalAccount(const Account* account, const Transaction& row, QBJournalEntry& entry,
                                          bool debit, PostStatus& status) {
  try {
    if (!account) com::Raise(91, "QBManage");
    const bool income = IsIncomeType(account->AccountType());
    // Lowercased so that spellings differing only in case meet in one line.
    std::string key = com::ToLower(account->Name());
    // The fund and class ids are kept apart by a unit separator: run together, fund 1 class 12
    // and fund 11 class 2 would share one line and post the second fund's income under the first.
    if (income) key += std::to_string(row.FundId()) + '\x1f' + std::to_string(row.ClassId());
    auto lines = entry.JournalAccounts();
    QBJournalAccount* line = nullptr;
    if (const com::Variant* found = lines->Find(key)) line = LineOf(*found);
    if (!line) {
      auto made = com::MakeObject<QBJournalAccount>();
      lines->Add(com::Variant(made), key);
      made->SetKey(key);
      made->SetAccountName(account->Name());
      made->SetAccountType(account->AccountType());
      made->SetPosted(false);
      made->SetIncomeLine(false);
      if (income) {
        made->SetIncomeLine(true);
        made->SetFundId(row.FundId());
        auto f = context_.funds.find(row.FundId());
        // An unknown fund id leaves the name empty rather than failing the row.
        made->SetFundName(f == context_.funds.end() ? std::string() : f->second);
        made->SetClassId(row.ClassId());
        auto c = context_.classes.find(row.ClassId());
        made->SetClassName(c == context_.classes.end() ? std::string() : c->second);
      } else if (context_.summaryType != 101 && !entry.PledgeEntry() && context_.paymentTypeText) {
        // CommitTransactions uses this text as the memo of lines that are not income lines.
        made->SetPaymentType(context_.paymentTypeText(row.PaymentTypeId()));
      }
      line = made.get();
    }
    // Rounded per row before adding, so both sides move by identical cents. A 25.00 debit takes a
    // new line to -25.00, and a later 25.00 credit to the same line brings it back to zero.
    const std::int64_t cents = ToCents(row.Amount()).scaled;
    line->SetAmount(com::Currency{line->Amount().scaled + (debit ? -cents : cents)});
  } catch (const com::ComError& e) {
    status.Report("QBManage", ":", "LoadJournalAccount", ":", e.description());
  }
}

}  // namespace donations::accounting
