// What a batch update does to each record besides its change, as the save of one record does:
// the donors' record locks (a donor another user holds is refused and left out, with its
// gifts), and the history entries of the records the run stamped. A list of thousands takes a
// few statements: the locks go through the document one by one only for donors that have a
// lock row, and the history is written a few hundred entries a statement.
#include "batch_runs.h"

#include <algorithm>
#include <vector>

#include "com/convert.h"
#include "com/late.h"
#include "host.h"
#include "procedures/money_text.h"

namespace sievra::batch {

namespace {

// The holder's name is filled in by the document; the donor's by the run.
constexpr const char* kHeldMessage = "\"<<DONOR>>\" is currently being edited by <<LOCKUSER>>.";
// How many held donors a reason names; the others are counted.
constexpr std::size_t kNamed = 5;

std::string IdList(const std::vector<std::int32_t>& ids) {
  std::string out;
  for (std::int32_t id : ids) out += (out.empty() ? "" : ", ") + Number(id);
  return out;
}

std::string TextOf(const com::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : v.ToDisplayString(); }

}  // namespace

DonorLocks::DonorLocks(const std::string& donorIds) {
  struct Row {
    std::int32_t id;
    std::string display;
  };
  std::vector<Row> rows;
  com::Variant rs = com::Call(host::Document(), "GetDataSet",
                              "SELECT d.id, d.[display] FROM donor_donors d WHERE d.id IN (" + donorIds +
                                  ") AND EXISTS (SELECT 1 FROM INTERNAL_locks l WHERE l.[key] = " + Text("donor") +
                                  " AND l.[record] = d.id) ORDER BY d.id");
  while (!host::Eof(rs)) {
    rows.push_back({host::Field(rs, "id").ToInt32(), TextOf(host::Field(rs, "display"))});
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  std::vector<std::string> messages;
  for (const Row& row : rows) {
    std::string text = kHeldMessage;
    text.replace(text.find("<<DONOR>>"), 9, row.display);
    com::Variant message(text);
    com::Variant lock = com::Call(host::Document(), "GetLock", std::string("donor"), row.id, com::Ref(message), false);
    if (com::Get(lock, "Locked").ToBool()) {
      held_.push_back(lock);
      continue;
    }
    refused_.push_back(row.id);
    if (messages.size() < kNamed) messages.push_back(message.ToDisplayString());
  }
  if (refused_.empty()) return;
  for (const auto& m : messages) reason_ += (reason_.empty() ? "" : " ") + m;
  if (refused_.size() > kNamed) {
    const std::size_t more = refused_.size() - kNamed;
    reason_ += " " + std::to_string(more) + (more == 1 ? " other donor is" : " other donors are") + " held by other users.";
  }
  reason_ += " Run the update again for them when they are free.";
}

std::string DonorLocks::Without(const std::string& donorColumn) const {
  return refused_.empty() ? std::string() : " AND " + donorColumn + " NOT IN (" + IdList(refused_) + ")";
}

namespace {

struct Entry {
  std::int32_t id;
  std::string description;
};

// Each entry as a row of `table`, marked with its record's id as a negative user until every
// entry has its links; then the user is the signed-in one. Both engines read CASE.
void WriteEntries(const std::vector<Entry>& entries, const char* table, const char* key, std::int32_t group,
                  std::int32_t target, const std::vector<std::pair<std::string, std::int32_t>>& links) {
  if (entries.empty()) return;
  constexpr std::size_t kPerStatement = 200;
  const std::string now = NowLiteral();
  for (std::size_t from = 0; from < entries.size(); from += kPerStatement) {
    const std::size_t to = std::min(entries.size(), from + kPerStatement);
    std::string cases, ids;
    for (std::size_t i = from; i < to; ++i) {
      cases += " WHEN " + Number(entries[i].id) + " THEN " + Text(entries[i].description);
      ids += (ids.empty() ? "" : ", ") + Number(entries[i].id);
    }
    host::Execute(std::string("INSERT INTO history (UserId, [Source], [Group], [Action], Target, EntryDate, Description) ") +
                  "SELECT 0 - r." + key + ", 2, " + Number(group) + ", 2, " + Number(target) + ", " + now + ", CASE r." + key +
                  cases + " END FROM " + table + " r WHERE r." + key + " IN (" + ids + ")");
  }
  for (const auto& [entity, category] : links)
    host::Execute("INSERT INTO history_entities (HistoryId, EntityId, EntityCategory) SELECT h.Id, " + entity + ", " +
                  Number(category) + " FROM history h" +
                  (entity == "0 - h.UserId" ? std::string()
                                            : std::string(" INNER JOIN ") + table + " r ON r." + key + " = 0 - h.UserId") +
                  " WHERE h.UserId < 0");
  host::Execute("UPDATE history SET UserId = " + Number(UserId()) + " WHERE UserId < 0");
}

}  // namespace

void WriteDonorHistory(const Run& run) {
  std::vector<Entry> entries;
  com::Variant rs = com::Call(host::Document(), "GetDataSet",
                              "SELECT d.id, d.[display] FROM donor_donors d WHERE d.id IN (" +
                                  Stamped(run, "donor_donors", "id") + ") ORDER BY d.id");
  while (!host::Eof(rs)) {
    entries.push_back({host::Field(rs, "id").ToInt32(), "Edited donor \"" + TextOf(host::Field(rs, "display")) + "\""});
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  WriteEntries(entries, "donor_donors", "id", 1, 1, {{"0 - h.UserId", 1}});
  Unmark(run, "donor_donors", "id");
}

void WriteGiftHistory(const Run& run) {
  std::vector<Entry> entries;
  com::Variant rs = com::Call(
      host::Document(), "GetDataSet",
      "SELECT g.Id, d.[display], (SELECT MIN(p.actualDate) FROM donor_gifts_payments p WHERE p.giftId = g.Id) AS givenOn, "
      "(SELECT SUM(p.actualAmount) FROM donor_gifts_payments p WHERE p.giftId = g.Id) AS amount FROM donor_gifts g "
      "INNER JOIN donor_donors d ON d.id = g.DonorId WHERE g.Id IN (" + Stamped(run, "donor_gifts", "Id") + ") ORDER BY g.Id");
  while (!host::Eof(rs)) {
    const com::Variant amount = host::Field(rs, "amount"), date = host::Field(rs, "givenOn");
    entries.push_back({host::Field(rs, "Id").ToInt32(),
                       "Edited donation of " + benivo::MoneyText(amount.IsNull() || amount.IsEmpty() ? com::Currency{} : amount.ToCurrency()) +
                           " given on " + (date.IsNull() || date.IsEmpty() ? std::string() : com::FormatDate(date.ToDate())) +
                           " by \"" + TextOf(host::Field(rs, "display")) + "\"."});
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  WriteEntries(entries, "donor_gifts", "Id", 2, 8, {{"0 - h.UserId", 8}, {"r.DonorId", 1}});
  Unmark(run, "donor_gifts", "Id");
}

}  // namespace sievra::batch
