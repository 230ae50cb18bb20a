// The managers' shared procedures (see kit/ManagerAccess.h).
#include "kit/ManagerAccess.h"

#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "modkit/HostLink.h"

namespace events::kit::access {

// Gives the managers their shared steps: single-value queries, error reports through the shell,
// WHERE clauses built up condition by condition, and saves inside a unit of work. A unit pairs a
// transaction with callbacks, so that records in memory follow the database whether the work
// commits or rolls back. A query without rows answers an empty variant, which differs from a Null
// stored in the row.
com::Variant Scalar(const std::string& statement) {
  ado::RowReader rows(DataSet(statement));
  if (rows.AtEnd()) return {};
  return rows.Value(std::size_t{0});
}

bool CodeListContains(const std::string& key, const com::Variant& value) {
  const com::Variant codes = com::Get(com::Get(modkit::Modules(), "Provider"), "Codes");
  bool found = false;
  // The language's comparison: an Id that is no number (or Null) is simply another item.
  com::ForEach(com::Call(codes, "GetList", key, true), [&](const com::Variant& item) {
    found = com::VarCompare(com::Get(item, "Id"), value) == com::VARCMP_EQ;
    // Answering false ends the walk, so a later item cannot overwrite the match.
    return !found;
  });
  return found;
}

void StopReported(const char* source, std::int32_t number, const std::string& description) {
  throw Reported(com::ComError::FromNumber(number, source, description));
}

void ReportUnexpected(const std::string& message) { com::Call(modkit::Shell(), "ErrorUnexpected", message); }

void ReportUnexpected(const std::string& message, std::int32_t code) {
  com::Call(modkit::Shell(), "ErrorUnexpected", message, code);
}

void ReportUser(const std::string& message, std::int32_t code) { com::Call(modkit::Shell(), "ErrorUser", message, code); }

void ReportUser(const std::string& message, std::int32_t code, bool stop) {
  com::Call(modkit::Shell(), "ErrorUser", message, code, stop);
}

void RefuseAction(const char* source, const std::string& message) {
  ReportUnexpected(message);
  // The raise ends the action even when the report returns normally.
  com::Raise(5, source, message);
}

void ShowRefusal(const std::string& message, bool displayPopup) {
  if (!displayPopup) return;
  com::Call(modkit::Shell(), "MsgBox", message, "Request Is Not Valid");
  RefreshPages();
}

Where& Where::Add(const std::string& condition) {
  sql_ += started_ ? " AND " : " WHERE ";
  started_ = true;
  sql_ += condition;
  return *this;
}

// Adds one OR group for the states whose bit is in the mask, in the given order: mask 5 with order
// 4, 1, 2 asks for state 4 or state 1. A mask of zero or less adds no condition, so states are not
// filtered. A positive mask must share a bit with the order.
Where& Where::States(std::int32_t mask, std::initializer_list<std::int32_t> order) {
  if (mask <= 0) return *this;
  std::string group = "(";
  bool first = true;
  for (std::int32_t s : order) {
    if (!(mask & s)) continue;
    if (!first) group += " OR ";
    first = false;
    group += " state = " + Num(s);
  }
  return Add(group + ")");
}

bool Answer(const std::string& message, const com::Variant& displayPopup) {
  if (benivo::TrimBlanks(message).empty()) return true;
  // A missing displayPopup counts as true; with false the refusal is silent and only the answer
  // tells it.
  ShowRefusal(message, displayPopup.Deref().IsMissing() || displayPopup.Deref().ToBool());
  return false;
}

void TakeNewKey(events::kit::FieldRecord& record, Unit& unit) {
  const com::Variant key = events::kit::ReadIdentity(Document());
  if (key.IsEmpty() || key.IsNull()) return;
  // The rollback callback may run after the caller has let go of the record, so it holds its own
  // reference.
  com::ComPtr<events::kit::FieldRecord> held(&record);
  const com::Variant before = record.Field("Id");
  record.Store("Id", key);
  unit.OnRollback([held, before] { held->Store("Id", before); });
}

void SaveSubList(std::int32_t id, const std::string& invalid, const std::string& failure, const std::function<void()>& save) {
  if (id < 1) {
    ReportUnexpected(invalid);
    return;
  }
  // If save throws, Commit is not reached and the unit's destructor undoes the work. The pages are
  // refreshed only after the unit has ended.
  if (Trapped(failure, [&] {
        Unit unit;
        save();
        unit.Commit();
      }))
    RefreshPages();
}

// The callbacks run newest first, so a field changed twice, from 0 to 7 to 9, goes back to 7 and
// then to 0.
Unit::~Unit() {
  if (committed_) return;
  // Rolled back (the transaction's own scope undoes the statements): the records take back
  // what the unit gave them.
  for (auto it = onRollback_.rbegin(); it != onRollback_.rend(); ++it) (*it)();
}

void Unit::Commit() {
  transaction_.Commit();
  // Set before the follow-up work, so that a failure there does not take back values whose rows
  // are already committed.
  committed_ = true;
  for (auto& work : afterCommit_) work();
}

}  // namespace events::kit::access
