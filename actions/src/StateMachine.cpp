// The state rules (see state.h).
#include <cmath>

#include "actions/Queries.h"
#include "com/error.h"
#include "host.h"
#include "procedures/common.h"
#include "state.h"

namespace actions::state {

namespace {

std::string Num(std::int32_t n) { return std::to_string(n); }

AssignmentList Lookup(bool byAction, std::int32_t id, bool checkOwner, const com::Variant& includeDeleted) {
  const char* source = byAction ? "Actions.GetAssignmentsByAction" : "Actions.GetAssignmentToEdit";
  if (id < 1) host::Fail(source, "The specified Id is not valid");
  auto criteria = com::MakeObject<ActionCriteria>();
  (byAction ? criteria->ActionId : criteria->AssignmentId) = com::Variant(id);
  const bool deleted = !includeDeleted.Deref().IsEmpty() && !includeDeleted.Deref().IsMissing() &&
                       includeDeleted.Deref().ToBool();
  AssignmentList found = queries::AssignmentsOf(*queries::GetAssignments(criteria.get(), "ASC", deleted));
  if (found.empty())
    host::Fail(source, byAction ? "The specified action does not exist" : "The specified assignment does not exist");
  if (checkOwner && host::CurrentUserId() != found.front()->owner)
    host::Fail(source, "You must be owner to modify this action");
  return found;
}

}  // namespace

com::ComPtr<Assignment> GetAssignmentToEdit(std::int32_t assignId, bool checkOwner, const com::Variant& includeDeleted) {
  return Lookup(false, assignId, checkOwner, includeDeleted).front();
}

AssignmentList GetAssignmentsByAction(std::int32_t actionId, bool checkOwner, const com::Variant& includeDeleted) {
  return Lookup(true, actionId, checkOwner, includeDeleted);
}

void SetActionState(const AssignmentList& assignments, std::int32_t newState) {
  if (assignments.empty()) return;
  if (assignments.front()->actionState != newState && newState == stateDeleted) DeleteAction(assignments);
}

void DeleteAction(const AssignmentList& assignments) {
  const Assignment& first = *assignments.front();
  com::Variant rs = host::OpenForUpdate(
      "SELECT actionId, actionState, actionLastState FROM actions_actions WHERE actionId = " + Num(first.actionId), 2);
  if (host::RowCount(rs) != 1) {
    host::Close(rs);
    host::Fail("StateMAchine.DeleteAction", "No action was found");
  }
  host::SetField(rs, "actionLastState", first.actionState);
  host::SetField(rs, "actionState", std::int32_t{stateDeleted});
  com::Call(rs, "Update");
  host::Close(rs);
  host::ForceUpdate();
}

void DeleteActionPermanently(const com::Variant& actionId) {
  benivo::DocumentTransaction transaction(host::Document());  // a failure to begin reaches the caller
  try {
    const std::int32_t id = actionId.Deref().ToInt32();
    host::Execute("DELETE FROM actions_actions WHERE actionId = " + Num(id));
    host::Execute("DELETE FROM actions_assignments WHERE assignFKActionId = " + Num(id));
    transaction.Commit();
  } catch (const com::ComError& e) {
    transaction.Rollback();
    // Both deletes are rolled back; the user is told and the caller goes on.
    std::string shown;
    try {
      shown = actionId.Deref().ToDisplayString();
    } catch (const com::ComError&) {
    }
    host::ReportUnexpected("Cannot delete action (actionid=" + shown + ") Error:" + e.description() + ".");
    return;
  }
  host::ForceUpdate();
}

void SetAssignmentState(const Assignment& assignment, std::int32_t newState) {
  if (newState == assignment.assignmentState) return;
  if (assignment.actionType != actionTask) return;
  if (newState == stateCancelled) CompleteAssignment(assignment, true);
  else if ((newState == statePending || newState == stateStarted || newState == stateEnded) &&
           assignment.assignmentState == stateCancelled)
    CompleteAssignment(assignment, false);
}

void CompleteAssignment(const Assignment& assignment, bool complete) {
  const std::int32_t user = host::CurrentUserId();
  host::InTransaction([&] {
    com::Variant rs = host::OpenForUpdate(
        "SELECT assignId, assignState, assignLastState FROM actions_assignments WHERE assignId = " +
            Num(assignment.assignmentId),
        2);
    if (host::RowCount(rs) != 1) {
      host::Close(rs);
      host::Fail("StateMAchine.CompleteAssignment", "No assignment was found");
    }
    host::SetField(rs, "assignLastState", assignment.assignmentState);
    host::SetField(rs, "assignState", std::int32_t{complete ? stateCancelled : stateEnded});
    com::Call(rs, "Update");
    host::Close(rs);
    rs = host::OpenForUpdate(
        "SELECT actionId, actionDateCompleted, actionCompletedBy FROM actions_actions WHERE actionId = " +
            Num(assignment.actionId),
        2);
    // An action row that is gone fails the write, and the assignment's change is rolled back.
    host::SetField(rs, "actionDateCompleted", complete ? com::Variant(com::Date{host::Now()}) : com::Variant::Null());
    host::SetField(rs, "actionCompletedBy", complete ? user : std::int32_t{0});
    com::Call(rs, "Update");
    host::Close(rs);
  });
  host::ForceUpdate();
}

bool HasTimeOfDay(const com::Variant& when) {
  if (when.Deref().IsEmpty()) return false;
  const double d = when.Deref().ToDate().days;
  const double seconds = std::round(std::fabs(d - std::trunc(d)) * 86400.0);
  return seconds != 0.0 && seconds != 86400.0;
}

void NotifyReminders(const AssignmentList& assignments) {
  if (assignments.empty()) return;
  com::Variant notifications = com::Get(host::App(), "Notifications");
  for (const auto& a : assignments) {
    if (!a->reminder.IsEmpty() && !a->wasNotified && a->reminder.ToDate().days <= host::Now() + 1e-9 &&
        HasTimeOfDay(a->reminder)) {
      com::Variant n = com::Call(notifications, "NewNotification");
      com::Put(n, "DateTime", com::Variant(a->primary));
      com::Put(n, "Message", "Reminder for: " + a->title);
      com::Put(n, "Reference", a->reference);
      com::Put(n, "Title", a->title);
      com::Call(notifications, "Add", n);
      a->wasNotified = true;
      // Only this row's flag, and only while it is still unset: a state changed since the
      // assignment was read (by a page while messages ran, or by another program) is kept.
      host::Execute("UPDATE actions_assignments SET assignWasNotified = " +
                    benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN) +
                    " WHERE assignId = " + Num(a->assignmentId) + " AND assignWasNotified = 0");
    }
    com::Call(host::Shell(), "DoEvents");
  }
}

}  // namespace actions::state
