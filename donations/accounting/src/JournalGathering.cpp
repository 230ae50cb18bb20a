#include "accounting/JournalGathering.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "com/strings.h"

namespace donations::accounting {

namespace {

constexpr std::chrono::sys_days kEpoch = std::chrono::year{1899} / 12 / 30;

bool IsIncomeType(const std::string& type) { return type == "Income" || type == "Liability"; }

bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

com::Date DatePart(com::Date d) { return com::Date{std::floor(d.days)}; }

com::Date FirstOfMonth(com::Date d) {
  const std::chrono::sys_days day = kEpoch + std::chrono::days{static_cast<long>(std::floor(d.days))};
  const std::chrono::year_month_day ymd{day};
  const std::chrono::sys_days first = ymd.year() / ymd.month() / 1;
  return com::Date{static_cast<double>((first - kEpoch).count())};
}

std::string DateKey(com::Date d) {
  const std::chrono::sys_days day = kEpoch + std::chrono::days{static_cast<long>(std::floor(d.days))};
  const std::chrono::year_month_day ymd{day};
  return std::to_string(static_cast<unsigned>(ymd.month())) + "/" + std::to_string(static_cast<unsigned>(ymd.day())) +
         "/" + std::to_string(static_cast<int>(ymd.year()));
}

com::Currency ToCents(com::Currency c) {
  const std::int64_t step = com::Currency::kScale / 100;
  const std::int64_t half = step / 2;
  const std::int64_t v = c.scaled;
  const std::int64_t cents = v >= 0 ? (v + half) / step : -((-v + half) / step);
  return com::Currency{cents * step};
}

bool JournalEntryDraft::AllLinesZero() const {
  return std::all_of(lines.begin(), lines.end(), [](const JournalLine& l) { return l.amount.scaled == 0; });
}

std::string JournalGathering::Add(const LedgerRow& row, std::int32_t rowNumber) {
  const bool detailed = context_.summaryType != 101;
  const bool pledgeRow = row.debit.type == "Accounts Receivable" || row.credit.type == "Accounts Receivable";
  std::string key;
  com::Date entryDate{};
  if (detailed) {
    key = pledgeRow ? "Pledge" + std::to_string(row.id) : "Gift" + std::to_string(row.paymentId);
  } else {
    switch (context_.summaryPeriod) {
      case 1: entryDate = DatePart(row.transactionDate); break;
      case 2: entryDate = FirstOfMonth(row.transactionDate); break;
      case 3: entryDate = DatePart(row.giftDate); break;
      case 4: entryDate = FirstOfMonth(row.giftDate); break;
      default: entryDate = DatePart(context_.today); break;
    }
    key = DateKey(entryDate);
  }

  JournalEntryDraft* entry = nullptr;
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    entry = it->second;
  } else {
    entries_.push_back(std::make_unique<JournalEntryDraft>());
    entry = entries_.back().get();
    byKey_[key] = entry;
    entry->key = key;
    if (detailed) {
      entry->paymentId = row.paymentId;
      auto donor = context_.donors.find(row.donorId);
      if (donor != context_.donors.end())
        entry->customerName =
            context_.nameFormat == "LastFirst" ? donor->second.description : donor->second.friendlyDisplay;
      if (pledgeRow) {
        entry->pledgeEntry = true;
      } else if (row.paymentTypeId == 1) {
        entry->refNumber = "Cash";
      } else if (!IsBlank(row.checkNumber)) {
        entry->refNumber = row.checkNumber;
      }
    } else {
      entry->customerName = row.itemFriendlyDisplay;
      entry->transactionDate = entryDate;
      entry->hasDate = true;
    }
  }
  entry->sequence = rowNumber;
  entry->transactionId = std::max(entry->transactionId, row.id);
  if (detailed) {
    const com::Date rowDate = context_.summaryPeriod == 1 ? row.giftDate : row.transactionDate;
    if (!entry->hasDate || rowDate.days > entry->transactionDate.days) {
      entry->transactionDate = rowDate;
      entry->hasDate = true;
    }
  }
  AddSide(row.debit, row, *entry, true);
  AddSide(row.credit, row, *entry, false);
  return key;
}

void JournalGathering::AddSide(const LedgerAccount& account, const LedgerRow& row, JournalEntryDraft& entry,
                               bool debit) {
  const bool income = IsIncomeType(account.type);
  std::string key = com::ToLower(account.name);
  if (income) key += std::to_string(row.fundId) + std::to_string(row.classId);
  auto found = entry.lineIndex.find(key);
  if (found == entry.lineIndex.end()) {
    JournalLine line;
    line.key = key;
    line.accountName = account.name;
    line.accountType = account.type;
    if (income) {
      line.incomeLine = true;
      line.fundId = row.fundId;
      line.classId = row.classId;
      if (auto f = context_.funds.find(row.fundId); f != context_.funds.end()) line.fundName = f->second;
      if (auto c = context_.classes.find(row.classId); c != context_.classes.end()) line.className = c->second;
    } else if (context_.summaryType != 101 && !entry.pledgeEntry && context_.paymentTypeText) {
      line.paymentType = context_.paymentTypeText(row.paymentTypeId);
    }
    entry.lines.push_back(std::move(line));
    found = entry.lineIndex.emplace(key, entry.lines.size() - 1).first;
  }
  JournalLine& line = entry.lines[found->second];
  const std::int64_t cents = ToCents(row.amount).scaled;
  line.amount.scaled += debit ? -cents : cents;
}

std::vector<const JournalEntryDraft*> JournalGathering::BySequence() const {
  std::vector<const JournalEntryDraft*> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.get());
  std::stable_sort(out.begin(), out.end(),
                   [](const JournalEntryDraft* a, const JournalEntryDraft* b) { return a->sequence < b->sequence; });
  return out;
}

const JournalEntryDraft* JournalGathering::Find(const std::string& key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

}  // namespace donations::accounting
