// The state rules of actions and task assignments (module-internal): the lookups of what a
// change is about, marking an action deleted, deleting it for good, completing and re-opening a
// task assignment, and turning due reminders into host notifications.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "actions/Records.h"
#include "com/variant.h"

namespace actions::state {

using AssignmentList = std::vector<com::ComPtr<Assignment>>;


com::ComPtr<Assignment> GetAssignmentToEdit(std::int32_t assignId, bool checkOwner, const com::Variant& includeDeleted);
AssignmentList GetAssignmentsByAction(std::int32_t actionId, bool checkOwner, const com::Variant& includeDeleted);
void SetActionState(const AssignmentList& assignments, std::int32_t newState);
void DeleteAction(const AssignmentList& assignments);
// Both deletes in one transaction; a failure is rolled back and shown to the user (1717).
void DeleteActionPermanently(const com::Variant& actionId);
void SetAssignmentState(const Assignment& assignment, std::int32_t newState);
void CompleteAssignment(const Assignment& assignment, bool complete);
// One host notification per due reminder, each marking only its own row.
void NotifyReminders(const AssignmentList& assignments);

// Whether the reminder has a time of day (midnight means "no time").
bool HasTimeOfDay(const com::Variant& when);

}  // namespace actions::state
