// Notes and assignments of an add-in's records through the actions module (App.Modules.Actions):
// a note with one record assignee, and deleting the assignments of a record.
#pragma once

#include "com/variant.h"

namespace events::kit {

// A note of `group` with `title`, `body` and `reference`, assigned to the record `recordId`
// (not a user). The created time defaults to now, the changed time to the created time.
void AddNote(const com::Variant& group, const com::Variant& title, const com::Variant& body,
             const com::Variant& reference, const com::Variant& recordId, const com::Variant& createdTime = com::Missing(),
             const com::Variant& changedTime = com::Missing());
// Deletes the assignments of the record `recordId` in `group` (those whose reference text is
// `reference` exactly, when one is given). A call naming neither a group nor a record does
// nothing: it would select the assignments of every action.
void DeleteAssignments(const com::Variant& group = com::Missing(), const com::Variant& reference = com::Missing(),
                       const com::Variant& recordId = com::Missing());

}  // namespace events::kit
