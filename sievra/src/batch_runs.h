// The batch updates whose change is more than one SET over the list's records (BatchUpdate.cpp
// holds the table of every kind): donors and affiliates, primary e-mail, country and address
// of the donors' contact sets, names by the donors module's naming rules, funds and amounts
// through the ledger, and receipts. Each runs inside the caller's transaction with statements
// over the whole list (the list's records are `ids`, a subquery), and says how many records
// it changed and how many of the list it left, and why.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "com/variant.h"

namespace sievra::batch {

struct Run {
  std::string ids;                                  // the records of the list, as a subquery
  std::string stamp;                                // the run's last-action time, as a literal
  std::function<std::string(const char*)> value;    // a value the page gave, trimmed
  std::int32_t total = 0;                           // how many records the list holds
  std::int32_t skipped = 0;                         // records of the list left as they were
  std::string reason;                               // why they were left
};

// The literal helpers every statement of a run goes through.
std::string Number(double n);
std::string Text(const std::string& s);
std::string Bool(bool b);
std::string NowLiteral();
std::int32_t Count(const std::string& sql);
// The ids a statement's first column reads.
std::vector<std::int32_t> Ids(const std::string& sql);
// The donors' mailing-list texts of their aggregates, written by the donors module's list
// manager inside the run's transaction; a failure raises, so the run is rolled back.
void WriteMailingListAggregates(const std::vector<std::int32_t>& donors);
// The signed-in user's id.
std::int32_t UserId();
// The run's last-action time: now, to the millisecond, the same on every row the run stamps.
std::string NewStamp();
// The last-action columns of a changed donor or gift ("Edited" by the signed-in user, at the
// run's time), as a save of the one record writes them.
std::string Stamp(const Run& run);
// The rows of `table` (key `key`) among the run's records that it stamped, as a subquery; once
// their history is written, Unmark gives them the last action "Edited".
std::string Stamped(const Run& run, const char* table, const char* key);
void Unmark(const Run& run, const char* table, const char* key);

// The record locks of a run's donors: each donor that has a lock row (held, stale or this
// program's own) goes through the document's lock as a save of it would; a donor another user
// holds is refused, with the holder's name, and its records are left out of the run. Donors
// without a row are changed under the run's transaction, which keeps another taker's lock
// waiting until the run has ended. The locks taken go when the object does, before the commit.
class DonorLocks {
 public:
  explicit DonorLocks(const std::string& donorIds);
  const std::vector<std::int32_t>& Refused() const { return refused_; }
  // "" when none is refused, else which donors are held and by whom.
  const std::string& Reason() const { return reason_; }
  // `condition` (a donor id column) AND not one of the refused donors.
  std::string Without(const std::string& donorColumn) const;

 private:
  std::vector<com::Variant> held_;
  std::vector<std::int32_t> refused_;
  std::string reason_;
};

// One history entry for each donor (or gift) of the list the run stamped, as the save of one
// record writes it ("Edited donor ...", "Edited donation of ... given on ... by ..."), with
// its links, in a few statements for the whole list.
void WriteDonorHistory(const Run& run);
void WriteGiftHistory(const Run& run);

std::int32_t ChangeAffiliate(Run& run);
std::int32_t PrimaryEmail(Run& run);
std::int32_t ChangeCountry(Run& run);
std::int32_t ChangeAddress(Run& run);
std::int32_t ChangeDisplayName(Run& run);
std::int32_t ChangeSalutationAddressee(Run& run);
std::int32_t ChangeOrganizationName(Run& run);
std::int32_t ChangeFund(Run& run);
std::int32_t ChangeDonationAmount(Run& run);
std::int32_t ResetReceipts(Run& run);
// The actions module's records for the donors (BatchUpdateActions.cpp).
std::int32_t AddNote(Run& run);
std::int32_t AddTask(Run& run);
std::int32_t CompleteTasks(Run& run);

// A US date (month/day/year) the page gave, as the literal helper writes it; raises for one
// that does not exist.
std::string DateLiteral(const std::string& usDate);

// A US amount of money: digits with at most two decimals, above 0 and below a billion.
bool ParseAmount(const std::string& s, double& out);

}  // namespace sievra::batch
