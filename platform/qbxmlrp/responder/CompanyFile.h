// A company file: one SQLite database with a table per list and transaction kind, the
// journal lines, the postings every transaction writes, data extensions, subscriptions,
// deleted objects, the host record, preferences and the applications' access rules.
// The responder opens one at a time, as the package does. Ids, edit sequences and times
// come from the responder's settable clock.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Sql.h"

namespace qbxmlrp {

// The responder's clock: real time unless a test sets a fixed second (which then moves on
// only when set again).
class ResponderClock {
 public:
  std::int64_t Now() const { return fixed_ ? fixed_ : std::int64_t(std::time(nullptr)); }
  void Set(std::int64_t seconds) { fixed_ = seconds; }

 private:
  std::int64_t fixed_ = 0;
};

// "2026-12-28T17:30:00+00:00" / "2026-12-28".
std::string IsoDateTime(std::int64_t seconds);
std::string IsoDate(std::int64_t seconds);

// The columns every list table begins with.
const char* ListTableColumns();

class CompanyFile {
 public:
  // Opens an existing company file; throws SqlError when the file is missing, is not a
  // database, or is not a company file.
  static std::unique_ptr<CompanyFile> Open(const std::string& path, ResponderClock& clock);
  // Makes a new, empty company file at `path` (which must not exist) named `companyName`.
  static std::unique_ptr<CompanyFile> Create(const std::string& path, const std::string& companyName,
                                             ResponderClock& clock);

  Database& db() { return *db_; }
  ResponderClock& clock() { return clock_; }
  const std::string& path() const { return path_; }

  // A new ListID ("80000001-1767000000") or TxnID ("1A-1767000000").
  std::string NewListId();
  std::string NewTxnId();
  // The ListID NewListId would give, not taken yet (an add writes its shared name with it
  // before its last check); TakeListId takes it.
  std::string PendingListId();
  void TakeListId();
  // The next edit sequence of an object whose last one was `previous` (strictly larger).
  std::string NextEditSequence(const std::string& previous = {});
  // The clock's time as text; a message of many requests mostly asks within one second.
  const std::string& NowText() const {
    const std::int64_t now = clock_.Now();
    if (now != nowSecond_ || nowText_.empty()) {
      nowSecond_ = now;
      nowText_ = IsoDateTime(now);
    }
    return nowText_;
  }

  // Writes the id counters (kept in memory between writes) into the file; the message
  // processor calls it before each commit. A rolled-back request leaves a gap in the ids.
  void SaveCounters();

  // A value of the key/value settings table (host record, company activity, counters).
  std::string Setting(const std::string& name, const std::string& fallback = {});
  void SetSetting(const std::string& name, const std::string& value);

 private:
  CompanyFile(std::unique_ptr<Database> db, std::string path, ResponderClock& clock);
  // The last value a counter gave (`first` - 1 before any).
  std::int64_t& Counter(const std::string& name, std::int64_t first);
  std::int64_t NextCounter(const std::string& name, std::int64_t first) { return ++Counter(name, first); }
  std::string IdText(std::int64_t counter) const;

  std::map<std::string, std::int64_t> counters_;
  mutable std::int64_t nowSecond_ = 0;
  mutable std::string nowText_;
  std::unique_ptr<Database> db_;
  std::string path_;
  ResponderClock& clock_;
};

}  // namespace qbxmlrp
