// The actions module's records: the enumerations of its two tables, an assignment as the queries
// read it (Assignment), an action record's assignees (Assignee, Assignees), the four action
// records (Event, Task, Note, File: one ActionRecord with the kind's members and columns), the
// criteria of the queries (ActionCriteria) and their summary row (Action).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"

namespace actions {

enum ActionStates : std::int32_t {
  statePending = 1,
  stateStarted = 2,
  stateEnded = 4,
  stateCancelled = 8,  // a completed task assignment
  stateDeleted = 16,
};
enum ActionTypes : std::int32_t { actionEvent = 1, actionTask = 2, actionNote = 4, actionFile = 8 };
enum SensitivityTypes : std::int32_t { sensitivityNormal = 1, sensitivityPrivate = 2 };

// Typed fields behind a member table: Read<&C::field> answers the field, Write<&C::field>
// converts the written value to its type (a value that does not convert fails and changes nothing).
template <class C>
using Fields = com::FieldObject<C>;

#define ACTIONS_FIELD(b, C, name, member) COM_FIELD(b, C, name, member)

// One assignment joined with its action.
class Assignment : public Fields<Assignment> {
 public:
  std::int32_t actionId = 0, assignmentId = 0, actionType = 0, actionState = 0, assignmentState = 0;
  std::int32_t lastActionState = 0, lastAssignmentState = 0;
  com::Date primary{0}, secondary{0};
  std::int32_t sensitivity = 0;
  std::string title, reference;
  std::int32_t entityId = 0;
  bool isUser = false;
  com::Variant reminder;  // Empty or a date
  std::string lastAction;
  com::Date dateLastAction{0};
  std::int32_t lastActionBy = 0;
  com::Date dateEntered{0};
  std::int32_t createdBy = 0;
  com::Date dateCompleted{0};
  std::int32_t completedBy = 0, owner = 0;
  std::string body, group;
  bool isAlert = false;
  std::int32_t assigneeId = 0, grantId = 0, paymentId = 0;
  bool wasNotified = false;

  bool Completed() const { return assignmentState == stateCancelled; }
  // Writes the four states and the notified mark back to the assignment's row and its
  // action's row (the module's own member, not the interface's).
  void UpdateStates() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Assignment"; }
};

// One assignee of an action record; it writes and deletes its own row of actions_assignments.
class Assignee : public Fields<Assignee> {
 public:
  bool isUser = false;
  com::Variant reminder;
  std::int32_t entityId = 0;
  com::Variant id = com::Variant(std::int32_t{0});
  bool isNew = true;

  void SetReminderTime(const com::Variant& v);
  com::Variant EntityId() const { return com::Variant(entityId); }
  void SetEntityId(const com::Variant& v);
  std::int32_t IdNumber() const;

  void Save(std::int32_t actionId, std::int32_t ownerId, const com::Variant& defaultReminder);
  void Delete();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Assignee"; }
};

class Assignees : public com::Object {
 public:
  std::vector<com::ComPtr<Assignee>> items, removed;

  com::Variant Item(const com::Variant& index);
  std::int32_t Count() const { return static_cast<std::int32_t>(items.size()); }
  com::Variant GetItemId(std::int32_t id);
  com::Variant GetItemById(const com::Variant& id, com::Variant& index);
  void Add(const com::Variant& assignee);
  void Remove(const com::Variant& id);
  void RemoveAll();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  // Saves every assignee, then deletes the removed ones; the first failure ends it.
  void Save(std::int32_t actionId, std::int32_t ownerId, const com::Variant& defaultReminder);

  // What a save changes: each assignee's id and new flag, and the removed ones still to delete.
  // An action's save keeps it before its transaction and puts it back when that is undone, so
  // an assignee whose insert was rolled back is inserted again by the next save, instead of
  // updating a row id the database may since have given to another assignment.
  struct SavedState {
    std::vector<std::pair<com::Variant, bool>> items;
    std::vector<com::ComPtr<Assignee>> removed;
    std::vector<std::string> removedKeys;
  };
  SavedState Keep() const;
  void PutBack(const SavedState& state);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Assignees"; }

 private:
  std::size_t Find(std::int32_t id) const;  // position, or size() when absent
  std::int32_t nextTemp_ = -1;
  // The key each assignee was added under: the text of its id at that moment. A saved assignee
  // keeps the key of its temporary id. The removed ones are filed by the text of their id at
  // their removal.
  std::vector<std::string> keys_, removedKeys_;
  static void RequireNewKey(const std::vector<std::string>& keys, const std::string& key);
  void MoveToRemoved(std::size_t i);
};

// Event, Task, Note and File: one class, the kind choosing the member table, the date columns,
// the type code and whether the audit columns are written.
class ActionRecord : public Fields<ActionRecord> {
 public:
  enum class Kind { Event, Task, Note, File };
  explicit ActionRecord(Kind kind);

  Kind kind;
  std::int32_t id = 0, sensitivity = sensitivityNormal;
  std::string title, body, reference, group;
  com::ComPtr<Assignees> assignees = com::MakeObject<Assignees>();
  std::int32_t owner = 0, grantId = 0, paymentId = 0;
  com::Date startTime{0}, endTime{0}, dueTime{0};
  com::Variant reminder;
  com::Date dateCompleted{0};
  std::int32_t completedBy = 0;
  com::Date dateEntered{0}, dateLastAction{0};
  std::int32_t createdBy = 0, lastActionBy = 0;
  std::string lastAction;
  com::Date createdTime{0}, changedTime{0};
  bool isAlert = false;

  com::Variant GetOwner() const { return com::Variant(owner); }
  void SetOwner(const com::Variant& v);
  com::Variant GetReminderTime() const { return reminder; }
  void SetReminderTime(const com::Variant& v);
  com::Variant GetAssignees() const { return com::Variant(static_cast<com::IDispatch*>(assignees.get())); }
  void SetAssignees(com::IDispatch* other);
  std::int32_t TypeCode() const;
  const char* ClassName() const;
  void Save();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return ClassName(); }
};

com::ComPtr<ActionRecord> NewRecord(ActionRecord::Kind kind);

// The criteria of the queries: every field a Variant that starts Empty.
class ActionCriteria : public Fields<ActionCriteria> {
 public:
  com::Variant ActionId, AssignmentId, LoDateTime, HiDateTime, Sensitivity, ActionType, ActionState, AssignmentState,
      EntityId, UserId, GrantId, PaymentId, IsUser, WasNotified, Group, Owner, SearchString, AssignedToUserId,
      IncludeNoDonor, MaxRows;
  // Set by the reminder check: only unnotified reminders at or before this time.
  com::Variant ReminderDue;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ActionCriteria"; }
};

// One summary row of GetActions.
class Action : public Fields<Action> {
 public:
  std::int32_t actionId = 0, actionType = 0, actionState = 0, lastActionState = 0;
  com::Date primary{0}, secondary{0};
  std::int32_t sensitivity = 0;
  std::string title, reference;
  std::int32_t entityCount = 0, owner = 0;
  std::string body, group;
  std::int32_t grantId = 0, paymentId = 0;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Action"; }
};

// The criteria object behind a Variant, or null for Missing, Empty or Nothing; another class
// fails with a type mismatch.
ActionCriteria* CriteriaOf(const com::Variant& v);

}  // namespace actions
