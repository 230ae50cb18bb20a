// The member tables of the records, the assignees' own saves and the action records' Save.
#include "actions/Records.h"

#include <cmath>

#include "com/collection.h"
#include "com/error.h"
#include "host.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "state.h"

namespace actions {

namespace {

std::string Num(std::int32_t n) { return std::to_string(n); }

// Day zero stands for a date that was never set. The exact comparison is right because the value
// is assigned and not calculated.
bool IsZeroDate(com::Date d) { return d.days == 0.0; }

}  // namespace

// ---- Assignment ----

const com::DispatchTable& Assignment::Table() const {
  using C = Assignment;
  // The table is built on the first call and shared by all assignments, since it describes the
  // class and not one object. The same pattern is used for the other tables below.
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("Assignment");
    ACTIONS_FIELD(b, C, "ActionId", actionId);
    ACTIONS_FIELD(b, C, "AssignmentId", assignmentId);
    ACTIONS_FIELD(b, C, "ActionType", actionType);
    ACTIONS_FIELD(b, C, "ActionState", actionState);
    ACTIONS_FIELD(b, C, "AssignmentState", assignmentState);
    ACTIONS_FIELD(b, C, "LastActionState", lastActionState);
    ACTIONS_FIELD(b, C, "LastAssignmentState", lastAssignmentState);
    ACTIONS_FIELD(b, C, "PrimaryDateTime", primary);
    ACTIONS_FIELD(b, C, "SecondaryDateTime", secondary);
    ACTIONS_FIELD(b, C, "Sensitivity", sensitivity);
    ACTIONS_FIELD(b, C, "Title", title);
    ACTIONS_FIELD(b, C, "Reference", reference);
    ACTIONS_FIELD(b, C, "EntityId", entityId);
    ACTIONS_FIELD(b, C, "IsUser", isUser);
    ACTIONS_FIELD(b, C, "ReminderDateTime", reminder);
    ACTIONS_FIELD(b, C, "LastAction", lastAction);
    ACTIONS_FIELD(b, C, "DateLastAction", dateLastAction);
    ACTIONS_FIELD(b, C, "LastActionBy", lastActionBy);
    ACTIONS_FIELD(b, C, "DateEntered", dateEntered);
    ACTIONS_FIELD(b, C, "CreatedBy", createdBy);
    ACTIONS_FIELD(b, C, "DateCompleted", dateCompleted);
    ACTIONS_FIELD(b, C, "CompletedBy", completedBy);
    ACTIONS_FIELD(b, C, "Owner", owner);
    ACTIONS_FIELD(b, C, "Body", body);
    ACTIONS_FIELD(b, C, "Group", group);
    ACTIONS_FIELD(b, C, "IsAlert", isAlert);
    ACTIONS_FIELD(b, C, "AssigneeId", assigneeId);
    ACTIONS_FIELD(b, C, "GrantId", grantId);
    ACTIONS_FIELD(b, C, "PaymentId", paymentId);
    // Offered for reading only, as its value comes from a method and not from a stored field.
    b.Get("Completed", &C::Completed);
    return b.Done();
  }();
  return table;
}

// Writes the states and the notified mark, and no other member: a changed title or reminder is not
// saved by this. The values go out as they stand, so the caller has to move the old states into
// the two last-state members first.
void Assignment::UpdateStates() const {
  if (assignmentId == 0) host::Fail("Assignment.UpdateStates", "The assignment id is invalid");
  // The join makes the action and the assignment one updatable row, so a single Update writes both
  // tables. The action is shared, however: a new actionState applies to all of its other
  // assignments too.
  host::InTransaction([&] {
    com::Variant rs = host::OpenForUpdate(
        "SELECT * FROM actions_actions INNER JOIN actions_assignments ON actions_actions.actionId = "
        "actions_assignments.assignFKActionId WHERE actions_assignments.assignId = " +
            benivo::modCommon::VToSQL(com::Variant(assignmentId), benivo::icNUMBER),
        3);
    host::SetField(rs, "actionLastState", lastActionState);
    host::SetField(rs, "assignLastState", lastAssignmentState);
    host::SetField(rs, "actionState", actionState);
    host::SetField(rs, "assignState", assignmentState);
    host::SetField(rs, "assignWasNotified", wasNotified);
    com::Call(rs, "Update");
    host::Close(rs);
  });
}

// ---- Assignee ----

void Assignee::SetReminderTime(const com::Variant& v) {
  // Empty clears the reminder, and Save then falls back to the default of the record. Other values
  // are converted at once, so a bad one fails here and not in the middle of a save.
  reminder = v.Deref().IsEmpty() ? com::Variant() : com::Variant(v.Deref().ToDate());
}

void Assignee::SetEntityId(const com::Variant& v) {
  // Empty and 0 are both refused, and entityId is changed only after the check, so a failed call
  // leaves the old entity in place.
  const std::int32_t n = v.Deref().IsEmpty() ? 0 : v.Deref().ToInt32();
  if (n == 0) host::Fail("Assignee.EntityId", "The EntityId for this Assignee is invalid: 0");
  entityId = n;
}

// Gives 0 for an assignee that has no id yet. One that was added to a list but not saved has a
// temporary number, so use isNew, not the id, to tell whether a row exists.
std::int32_t Assignee::IdNumber() const { return id.IsEmpty() ? 0 : id.ToInt32(); }

// Writes one row of actions_assignments. The action has to be stored first, because its id goes
// into the row; ActionRecord::Save keeps to that order and calls this inside its transaction.
void Assignee::Save(std::int32_t actionId, std::int32_t ownerId, const com::Variant& defaultReminder) {
  if (entityId == 0) host::Fail("Assignee.Save", "The EntityId for this Assignee is invalid");
  if (actionId == 0) host::Fail("Assignee.Save", "The ActionId for this Assignee is invalid");
  // A user who is assigned to an action of their own starts with stateEnded, everyone else with
  // statePending. With owner 5, user 5 starts ended, while a non-user entity with the number 5
  // starts pending.
  const std::int32_t firstState = isUser && entityId == ownerId ? stateEnded : statePending;
  // Decided by isNew, because a new assignee may already carry a temporary id that matches no row.
  com::Variant rs = isNew ? host::NewRecord("actions_assignments")
                          : host::OpenForUpdate("SELECT * FROM actions_assignments WHERE assignId = " + Num(IdNumber()), 3);
  host::SetField(rs, "assignFKActionId", actionId);
  // Only a new row gets a first state. Saving an existing assignee again must not throw away the
  // progress recorded in it.
  if (isNew) host::SetField(rs, "assignState", firstState);
  host::SetField(rs, "assignFKEntityId", entityId);
  host::SetField(rs, "assignIsUser", isUser);
  host::SetField(rs, "assignWasNotified", false);
  // The assignee's own reminder wins, then the default of the record; if both are Empty the column
  // is set to null. An old reminder is thus overwritten and cannot linger in the row.
  com::Variant when = com::Variant::Null();
  if (!reminder.IsEmpty()) when = com::Variant(reminder.ToDate());
  else if (!defaultReminder.Deref().IsEmpty()) when = com::Variant(defaultReminder.Deref().ToDate());
  host::SetField(rs, "assignReminder", when);
  com::Call(rs, "Update");
  // The database assigns the number of a new row, so it is read back after Update and before
  // Close. It replaces the temporary id, and clearing isNew makes the next save update this row
  // instead of inserting another.
  id = com::Variant(host::Field(rs, "assignId").ToInt32());
  isNew = false;
  host::Close(rs);
}

void Assignee::Delete() {
  // An assignee that was never saved has no row, and its temporary id must not be used in a
  // DELETE.
  if (isNew) return;
  host::Execute("DELETE FROM actions_assignments WHERE assignId = " + Num(IdNumber()));
}

const com::DispatchTable& Assignee::Table() const {
  using C = Assignee;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("Assignee");
    ACTIONS_FIELD(b, C, "IsUser", isUser);
    b.Put("ReminderTime", &C::SetReminderTime);
    // Goes through the setter, so a client of the interface cannot store 0 either.
    b.Property("EntityId", &C::EntityId, &C::SetEntityId);
    ACTIONS_FIELD(b, C, "Id", id);  // IsNew is the module's own, not the interface's
    return b.Done();
  }();
  return table;
}

// ---- Assignees ----

std::size_t Assignees::Find(std::int32_t id) const {
  // Searches by the ids the assignees have now, which a save changes from temporary to stored
  // ones. The size of the list means not found, and callers have to test for it before using the
  // result as an index.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i]->IdNumber() == id) return i;
  return items.size();
}

// Positions count from 1: in a list of three, 3 gives items[2], while 0 and 4 raise error 9,
// subscript out of range. An empty list answers Nothing before the index is even looked at. A
// missing or blank index is refused first, so it never gets as far as the number conversion.
com::Variant Assignees::Item(const com::Variant& index) {
  if (items.empty()) return com::Variant::Nothing();
  const com::Variant& v = index.Deref();
  if (v.IsEmpty() || v.IsMissing() || benivo::TrimBlanks(v.ToDisplayString()).empty()) com::Raise(9);
  const std::int32_t n = v.ToInt32();
  if (n <= 0 || static_cast<std::size_t>(n) > items.size()) com::Raise(9);
  return com::Variant(static_cast<com::IDispatch*>(items[static_cast<std::size_t>(n - 1)].get()));
}

// Looks up by id and returns Empty when there is none, whereas GetItemById raises error 9. Use
// this one to test whether an id is present.
com::Variant Assignees::GetItemId(std::int32_t id) {
  const std::size_t i = Find(id);
  if (i == items.size()) return com::Variant();
  return com::Variant(static_cast<com::IDispatch*>(items[i].get()));
}

com::Variant Assignees::GetItemById(const com::Variant& id, com::Variant& index) {
  const std::size_t i = Find(id.Deref().ToInt32());
  if (i == items.size()) com::Raise(9);
  // Hands back the position as well, counted from 1 so that it can be passed to Item. A caller who
  // leaves the argument out gets only the assignee.
  if (!index.IsMissing()) index = com::Variant(static_cast<std::int32_t>(i + 1));
  return com::Variant(static_cast<com::IDispatch*>(items[i].get()));
}

// Puts the assignee itself into the list, not a copy, so later changes to it are seen by Save. An
// object of another class, or Nothing, is a type mismatch.
void Assignees::Add(const com::Variant& assignee) {
  auto* a = dynamic_cast<Assignee*>(assignee.Deref().RawDispatch());
  if (!a) com::RaiseTypeMismatch("Assignees.Add");
  // An assignee without an id gets the next temporary number, counting down. This lets several
  // unsaved assignees stand in the list under different keys and be found or removed by id.
  if (a->IdNumber() == 0) a->id = com::Variant(nextTemp_--);
  std::string key = a->id.ToDisplayString();
  // The check comes before both insertions, so a refused assignee leaves the list as it was. The
  // vectors items and keys_ run in parallel and have to grow and shrink together.
  RequireNewKey(keys_, key);
  items.emplace_back(a);
  keys_.push_back(std::move(key));
}

void Assignees::RequireNewKey(const std::vector<std::string>& keys, const std::string& key) {
  // Raises 457, the error a Visual Basic collection gives for a key already in use. Both lists are
  // checked with this, the current one and the removed one.
  for (const std::string& k : keys)
    if (k == key) com::Raise(457);
}

// Takes the assignee at position i out of the list and files it, under the text of its id, with
// the removed ones; an id already filed there is refused after the assignee left the list.
void Assignees::MoveToRemoved(std::size_t i) {
  // The local pointer keeps the assignee alive while its entry is erased. Item and key are erased
  // at the same position to keep the two vectors in step.
  com::ComPtr<Assignee> a = items[i];
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(i));
  std::string key = a->id.ToDisplayString();
  RequireNewKey(removedKeys_, key);
  removed.push_back(std::move(a));
  removedKeys_.push_back(std::move(key));
}

// Nothing is deleted from the database here. The assignee is only set aside, and its row goes with
// the next Save; until then the removal exists in memory alone.
void Assignees::Remove(const com::Variant& id) {
  const std::size_t i = Find(id.Deref().ToInt32());
  if (i == items.size()) com::Raise(9);
  MoveToRemoved(i);
}

// Takes from the front each time, so the removed list keeps the original order. The loop ends
// because each pass either shortens the list or leaves by an error.
void Assignees::RemoveAll() {
  while (!items.empty()) MoveToRemoved(0);
}

com::ComPtr<com::IEnumVARIANT> Assignees::NewEnum() const {
  // The enumerator runs over a separate collection filled at this moment. Adding or removing
  // assignees inside a For Each loop therefore does not disturb the loop.
  com::Collection c;
  for (const auto& a : items) c.Add(com::Variant(static_cast<com::IDispatch*>(a.get())));
  return c.NewEnum();
}

// Writes the current assignees first, then deletes the rows of the removed ones. Both ids are
// passed on to each assignee, as its row needs the action and its first state depends on the
// owner.
void Assignees::Save(std::int32_t actionId, std::int32_t ownerId, const com::Variant& defaultReminder) {
  for (auto& a : items) a->Save(actionId, ownerId, defaultReminder);
  while (!removed.empty()) {
    // Each entry is taken off both lists before its row is deleted, so after a complete save
    // nothing is left to delete twice. If a step fails, ActionRecord::Save brings the entries back
    // through PutBack.
    com::ComPtr<Assignee> a = removed.front();
    removed.erase(removed.begin());
    removedKeys_.erase(removedKeys_.begin());
    a->Delete();
  }
}

// Records what a save can change: the id and the isNew mark of each current assignee, and the two
// removed lists. Other fields, such as the entity or the reminder, are not written by a save and
// need no copy.
Assignees::SavedState Assignees::Keep() const {
  SavedState state{{}, removed, removedKeys_};
  for (const auto& a : items) state.items.emplace_back(a->id, a->isNew);
  return state;
}

void Assignees::PutBack(const SavedState& state) {
  // A save neither adds nor reorders the list, so the kept states stand in its order.
  for (std::size_t i = 0; i < items.size() && i < state.items.size(); ++i) {
    // Both values belong together: a temporary id without isNew would make the next save look for
    // a row that does not exist.
    items[i]->id = state.items[i].first;
    items[i]->isNew = state.items[i].second;
  }
  // With the removed assignees back in place, a second attempt to save deletes their rows again.
  removed = state.removed;
  removedKeys_ = state.removedKeys;
}

const com::DispatchTable& Assignees::Table() const {
  using C = Assignees;
  // The reserved id of NewEnum is what lets For Each work on the list, and id 0 makes Item the
  // default member, so list(1) means list.Item(1).
  static const auto table = com::DispatchTable::Build<C>("Assignees")
                                .Get("NewEnum", &C::NewEnum, com::DISPID_NEWENUM)
                                .Get("Item", &C::Item, 0)
                                .Get("count", &C::Count)
                                .Get("GetItemId", &C::GetItemId)
                                .Method("GetItemById", &C::GetItemById)
                                .Method("Add", &C::Add)
                                .Method("Remove", &C::Remove)
                                .Method("RemoveAll", &C::RemoveAll)
                                .Done();
  return table;
}

// ---- the action records ----

ActionRecord::ActionRecord(Kind k) : kind(k) {
  // The group starts as the class name and can be changed through the interface. Queries select by
  // it: WidgetSql, for one, lists the groups 'Follow-up' and 'Task', so a renamed task drops out
  // of that list.
  group = ClassName();
  if (kind == Kind::Event) {
    // The next whole hour, a half-hour long, with its reminder a quarter of an hour before.
    const double now = host::Now();
    // Dates count in days, so 24 times the value gives hours. The small addition stops a full hour
    // that was rounded down slightly from counting as the hour before. At 14:20 this gives a start
    // of 15:00, an end of 15:30 and a reminder at 14:45; at exactly 14:00 the start is also 15:00.
    const double hours = std::floor(now * 24.0 + 1e-7) + 1.0;
    startTime = com::Date{hours / 24.0};
    endTime = com::Date{startTime.days + 30.0 / 1440.0};
    reminder = com::Variant(com::Date{startTime.days - 15.0 / 1440.0});
  }
  // Uses the checked setter, so creating a record fails when the current user id is 0.
  SetOwner(com::Variant(host::CurrentUserId()));
}

com::ComPtr<ActionRecord> NewRecord(ActionRecord::Kind kind) { return com::MakeObject<ActionRecord>(kind); }

// The name is the prefix of error sources as well as the initial group. The return after the
// switch covers a value outside the enumeration.
const char* ActionRecord::ClassName() const {
  switch (kind) {
    case Kind::Event: return "Event";
    case Kind::Task: return "Task";
    case Kind::Note: return "Note";
    case Kind::File: return "File";
  }
  return "Task";
}

// The number stored in actionType, by which the ActionType flags of the criteria select.
std::int32_t ActionRecord::TypeCode() const {
  switch (kind) {
    case Kind::Event: return actionEvent;
    case Kind::Task: return actionTask;
    case Kind::Note: return actionNote;
    case Kind::File: return actionFile;
  }
  return actionTask;
}

// Refuses Empty and 0 before it changes anything. A new owner is not added to the assignees; that
// is left to the caller.
void ActionRecord::SetOwner(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  const std::int32_t n = value.IsEmpty() ? 0 : value.ToInt32();
  if (n == 0) host::Fail(std::string(ClassName()) + ".Owner", "The specified user id is not valid");
  owner = n;
}

// The first assignee whose EntityId equals the owner takes the time as its own. The others are not
// touched: those without a reminder get the record's value as default in Save. The record's own
// reminder is set last, so it stays unchanged if the assignee refuses the value.
void ActionRecord::SetReminderTime(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  for (auto& a : assignees->items) {
    if (a->entityId == owner) {
      a->SetReminderTime(value);
      break;
    }
  }
  reminder = value;
}

// The record takes over the given list itself and does not copy its members, so two records given
// the same list share it. Nothing and objects of other classes are a type mismatch.
void ActionRecord::SetAssignees(com::IDispatch* other) {
  auto* a = dynamic_cast<Assignees*>(other);
  if (!a) com::RaiseTypeMismatch(std::string(ClassName()) + ".Assignees");
  assignees = com::ComPtr<Assignees>(a);
}

// Stores the record and its assignees as one unit. Title and assignees are checked before the
// transaction starts, so a refused record causes no database work. Either all rows are written and
// the ids updated, or neither the database nor the ids in memory change.
void ActionRecord::Save() {
  const std::string source = std::string(ClassName()) + ".Save";
  // An empty title and one made only of spaces are both refused.
  if (title.find_first_not_of(' ') == std::string::npos) host::Fail(source, "The title must not be empty");
  if (assignees->Count() <= 0) host::Fail(source, "This requires at least one assignee");
  // Remembered now, because id is overwritten further down once the row is stored.
  const bool isNewRow = id == 0;
  const std::int32_t user = host::CurrentUserId();
  // Without this copy, a new record whose save failed would keep the id of a row that was rolled
  // back, and the next attempt would try to update that row instead of inserting one.
  const std::int32_t keptId = id;
  const Assignees::SavedState keptAssignees = assignees->Keep();
  try {
    host::InTransaction([&] {
      com::Variant rs;
      if (isNewRow) {
        rs = host::NewRecord("actions_actions");
      } else {
        // A row that is gone fails the first write, as the data layer reports it.
        rs = host::OpenForUpdate("SELECT * FROM actions_actions WHERE actionId = " + Num(id), 3);
      }
      // Read once, so the entry date and the last-action date of a new row are exactly equal.
      const double now = host::Now();
      // Events get no entry or last-action stamps; their interface has no members for them either.
      if (kind != Kind::Event) {
        if (isNewRow) {
          host::SetField(rs, "actionDateEntered", com::Variant(com::Date{now}));
          host::SetField(rs, "actionCreatedBy", user);
          host::SetField(rs, "actionLastAction", "Created");
        } else {
          host::SetField(rs, "actionLastAction", "Edited");
        }
        host::SetField(rs, "actionLastActionBy", user);
        host::SetField(rs, "actionDateLastAction", com::Variant(com::Date{now}));
      }
      // The two date columns mean something different for each kind: start and end for an event,
      // due and start for a task, created and changed for a note or file. Queries filter on the
      // primary date, so a task is found by when it is due and not by when it begins.
      com::Date primary = startTime, secondary = endTime;
      if (kind == Kind::Task) primary = dueTime, secondary = startTime;
      if (kind == Kind::Note || kind == Kind::File) primary = createdTime, secondary = changedTime;
      host::SetField(rs, "actionType", TypeCode());
      host::SetField(rs, "actionDateTimePrimary", benivo::modCommon::SqlSafeDate(com::Variant(primary)));
      host::SetField(rs, "actionDateTimeSecondary", benivo::modCommon::SqlSafeDate(com::Variant(secondary)));
      host::SetField(rs, "actionSensitivity", sensitivity);
      host::SetField(rs, "actionTitle", title);
      host::SetField(rs, "actionBody", body);
      host::SetField(rs, "actionReference", reference);
      // Every save leaves the action pending, an edit of a deleted one as well.
      host::SetField(rs, "actionState", std::int32_t{statePending});
      host::SetField(rs, "actionGroup", group);
      host::SetField(rs, "actionOwner", owner);
      // A task writes its completion as the record holds it: no date is a null column.
      if (kind == Kind::Task) {
        // Saving a task that has been reopened thus also clears the earlier completion date in the
        // row.
        host::SetField(rs, "actionCompletedBy", completedBy);
        host::SetField(rs, "actionDateCompleted",
                       IsZeroDate(dateCompleted) ? com::Variant::Null() : com::Variant(dateCompleted));
      }
      if (kind == Kind::Note) host::SetField(rs, "isAlert", isAlert);
      host::SetField(rs, "actionFKGrantId", grantId);
      host::SetField(rs, "actionFKPaymentId", paymentId);
      com::Call(rs, "Update");
      // Read back before Close, because a new action gets its number from the database and the
      // assignees need it as their foreign key.
      id = host::Field(rs, "actionId").ToInt32();
      host::Close(rs);
      // Only events and tasks pass their own reminder on to assignees that have none.
      const com::Variant defaultReminder =
          kind == Kind::Event || kind == Kind::Task ? reminder : com::Variant(std::int32_t{0});
      // Runs inside the same transaction, so a failing assignee also undoes the action row and no
      // action is left behind without its assignees.
      assignees->Save(id, owner, defaultReminder);
    });
  } catch (...) {
    // The rows were rolled back with the rest: the record and its assignees stand as before.
    id = keptId;
    assignees->PutBack(keptAssignees);
    throw;
  }
  // Reached only when the transaction ended without an error; a failed save leaves through the
  // rethrow above.
  host::ForceUpdate();
}

// One class serves four interfaces, so the table is chosen by kind. The lambdas hold the groups of
// members that several kinds share, and the order of the calls sets the order of the members.
// Changing a shared lambda changes each kind that uses it.
const com::DispatchTable& ActionRecord::Table() const {
  using C = ActionRecord;
  // The members of each kind in the order of its interface.
  auto common = [](com::DispatchTable::Builder<C>& b, bool event) {
    ACTIONS_FIELD(b, C, "Id", id);
    if (event) {
      ACTIONS_FIELD(b, C, "StartTime", startTime);
      ACTIONS_FIELD(b, C, "EndTime", endTime);
      ACTIONS_FIELD(b, C, "Sensitivity", sensitivity);
      ACTIONS_FIELD(b, C, "Title", title);
      ACTIONS_FIELD(b, C, "Body", body);
    } else {
      ACTIONS_FIELD(b, C, "Sensitivity", sensitivity);
      ACTIONS_FIELD(b, C, "Title", title);
      ACTIONS_FIELD(b, C, "Body", body);
    }
    ACTIONS_FIELD(b, C, "Reference", reference);
    b.Property("Assignees", &C::GetAssignees, &C::SetAssignees);
    // Registered for both forms of assignment, with and without Set, so a Visual Basic client can
    // use either one.
    b.PutRef("Assignees", &C::SetAssignees);
    ACTIONS_FIELD(b, C, "Group", group);
  };
  auto audit = [](com::DispatchTable::Builder<C>& b, bool task) {
    ACTIONS_FIELD(b, C, "DateEntered", dateEntered);
    ACTIONS_FIELD(b, C, "DateLastAction", dateLastAction);
    ACTIONS_FIELD(b, C, "LastActionBy", lastActionBy);
    if (task) ACTIONS_FIELD(b, C, "CompletedBy", completedBy);
    ACTIONS_FIELD(b, C, "CreatedBy", createdBy);
    ACTIONS_FIELD(b, C, "LastAction", lastAction);
  };
  auto links = [](com::DispatchTable::Builder<C>& b) {
    ACTIONS_FIELD(b, C, "GrantId", grantId);
    ACTIONS_FIELD(b, C, "PaymentId", paymentId);
  };
  auto owner = [](com::DispatchTable::Builder<C>& b) { b.Property("Owner", &C::GetOwner, &C::SetOwner); };
  auto reminder = [](com::DispatchTable::Builder<C>& b) {
    b.Property("ReminderTime", &C::GetReminderTime, &C::SetReminderTime);
  };
  // All four tables are built on the first call, whichever kind makes it, and are kept from then
  // on. The lambdas run at once during that call, so capturing the local ones by reference does no
  // harm.
  static const auto event = [&] {
    auto b = com::DispatchTable::Build<C>("Event");
    common(b, true);
    b.Method("Save", &C::Save);
    owner(b);
    reminder(b);
    links(b);
    return b.Done();
  }();
  static const auto task = [&] {
    auto b = com::DispatchTable::Build<C>("Task");
    common(b, false);
    ACTIONS_FIELD(b, C, "DateCompleted", dateCompleted);
    audit(b, true);
    ACTIONS_FIELD(b, C, "DueTime", dueTime);
    ACTIONS_FIELD(b, C, "StartTime", startTime);
    owner(b);
    reminder(b);
    links(b);
    b.Method("Save", &C::Save);
    return b.Done();
  }();
  // Builds the table of a note or a file, which differ only in their name and in IsAlert. Neither
  // has a ReminderTime.
  auto dated = [&](const char* name, bool alert) {
    auto b = com::DispatchTable::Build<C>(name);
    common(b, false);
    if (alert) ACTIONS_FIELD(b, C, "IsAlert", isAlert);
    audit(b, false);
    ACTIONS_FIELD(b, C, "CreatedTime", createdTime);
    ACTIONS_FIELD(b, C, "ChangedTime", changedTime);
    owner(b);
    links(b);
    b.Method("Save", &C::Save);
    return b.Done();
  };
  static const auto note = dated("Note", true);
  static const auto file = dated("File", false);
  switch (kind) {
    case Kind::Event: return event;
    case Kind::Task: return task;
    case Kind::Note: return note;
    case Kind::File: return file;
  }
  return task;
}

// ---- criteria and the summary row ----

const com::DispatchTable& ActionCriteria::Table() const {
  using C = ActionCriteria;
  // The members that Queries.cpp tests with Set stay out of the statement as long as a client
  // leaves them Empty. ReminderDue, which AssignmentsSql also reads, has no entry in this table
  // and so has to be set from C++.
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("ActionCriteria");
    ACTIONS_FIELD(b, C, "ActionId", ActionId);
    ACTIONS_FIELD(b, C, "AssignmentId", AssignmentId);
    ACTIONS_FIELD(b, C, "LoDateTime", LoDateTime);
    ACTIONS_FIELD(b, C, "HiDateTime", HiDateTime);
    ACTIONS_FIELD(b, C, "Sensitivity", Sensitivity);
    ACTIONS_FIELD(b, C, "ActionType", ActionType);
    ACTIONS_FIELD(b, C, "ActionState", ActionState);
    ACTIONS_FIELD(b, C, "AssignmentState", AssignmentState);
    ACTIONS_FIELD(b, C, "EntityId", EntityId);
    ACTIONS_FIELD(b, C, "UserId", UserId);
    ACTIONS_FIELD(b, C, "GrantId", GrantId);
    ACTIONS_FIELD(b, C, "PaymentId", PaymentId);
    ACTIONS_FIELD(b, C, "IsUser", IsUser);
    ACTIONS_FIELD(b, C, "WasNotified", WasNotified);
    ACTIONS_FIELD(b, C, "Group", Group);
    ACTIONS_FIELD(b, C, "Owner", Owner);
    ACTIONS_FIELD(b, C, "SearchString", SearchString);
    ACTIONS_FIELD(b, C, "AssignedToUserId", AssignedToUserId);
    ACTIONS_FIELD(b, C, "IncludeNoDonor", IncludeNoDonor);
    ACTIONS_FIELD(b, C, "MaxRows", MaxRows);
    return b.Done();
  }();
  return table;
}

const com::DispatchTable& Action::Table() const {
  using C = Action;
  // Describes a summary row as GetActions fills it. There is no Save among the members, so
  // changing a value through this table does not reach the database.
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("Action");
    ACTIONS_FIELD(b, C, "ActionId", actionId);
    ACTIONS_FIELD(b, C, "ActionType", actionType);
    ACTIONS_FIELD(b, C, "ActionState", actionState);
    ACTIONS_FIELD(b, C, "LastActionState", lastActionState);
    ACTIONS_FIELD(b, C, "PrimaryDateTime", primary);
    ACTIONS_FIELD(b, C, "SecondaryDateTime", secondary);
    ACTIONS_FIELD(b, C, "Sensitivity", sensitivity);
    ACTIONS_FIELD(b, C, "Title", title);
    ACTIONS_FIELD(b, C, "Reference", reference);
    ACTIONS_FIELD(b, C, "EntityCount", entityCount);
    ACTIONS_FIELD(b, C, "Owner", owner);
    ACTIONS_FIELD(b, C, "Body", body);
    ACTIONS_FIELD(b, C, "Group", group);
    ACTIONS_FIELD(b, C, "GrantId", grantId);
    ACTIONS_FIELD(b, C, "PaymentId", paymentId);
    return b.Done();
  }();
  return table;
}

// Reads an optional criteria argument. Missing, Empty, Null and Nothing all give a null pointer,
// which the queries take as no criteria; a plain value or an object of another class is a type
// mismatch. The pointer returned does not own the object, so the caller's Variant has to outlive
// its use.
ActionCriteria* CriteriaOf(const com::Variant& v) {
  const com::Variant& c = v.Deref();
  if (c.IsMissing() || c.IsEmpty() || c.IsNull() || c.IsNothing()) return nullptr;
  auto* criteria = c.IsObject() ? dynamic_cast<ActionCriteria*>(c.RawDispatch()) : nullptr;
  if (!criteria) com::RaiseTypeMismatch("ActionCriteria");
  return criteria;
}

}  // namespace actions
