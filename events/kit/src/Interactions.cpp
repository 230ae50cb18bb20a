// Notes and assignments through the actions module (see kit/Interactions.h).
#include "kit/Interactions.h"

#include "com/enum.h"
#include "com/late.h"
#include "kit/Common.h"
#include "procedures/clock.h"

namespace events::kit {

namespace {
// Writes notes and deletes assignments by late-bound calls on the application's Actions module,
// which is looked up afresh for each operation. An optional argument counts as given unless it is
// missing, so a Null or an empty text is still passed on as a value.
com::Variant Actions() { return com::Get(com::Get(RequireApplication(), "Modules"), "Actions"); }
bool Given(const com::Variant& v) { return !v.Deref().IsMissing(); }
}  // namespace

void AddNote(const com::Variant& group, const com::Variant& title, const com::Variant& body,
             const com::Variant& reference, const com::Variant& recordId, const com::Variant& createdTime,
             const com::Variant& changedTime) {
  const com::Variant created = Given(createdTime) ? createdTime.Deref() : com::Variant(com::Date{benivo::clock::Now()});
  // Without a changed time the note takes its created time, so a note given neither carries one
  // identical moment in both fields.
  const com::Variant changed = Given(changedTime) ? changedTime.Deref() : created;
  const com::Variant actions = Actions();
  com::Variant note = com::Get(actions, "NewNote");
  com::Put(note, "Group", group.Deref());
  com::Put(note, "Title", title.Deref());
  com::Put(note, "Body", body.Deref());
  com::Put(note, "Reference", reference.Deref());
  com::Put(note, "CreatedTime", created);
  com::Put(note, "ChangedTime", changed);
  com::Variant assignee = com::Call(actions, "NewAssignee", recordId.Deref());
  com::Put(assignee, "IsUser", false);
  // The assignee has to be on the note before Save, which is the last call made.
  com::Call(com::Get(note, "Assignees"), "Add", assignee);
  com::Call(note, "Save");
}

void DeleteAssignments(const com::Variant& group, const com::Variant& reference, const com::Variant& recordId) {
  // A reference alone is not enough: the criteria would carry no filter, and the walk would cover
  // assignments of unrelated groups and records.
  if (!Given(group) && !Given(recordId)) return;
  const com::Variant actions = Actions();
  com::Variant criteria = com::Get(actions, "NewActionCriteria");
  if (Given(group)) com::Put(criteria, "Group", group.Deref());
  if (Given(recordId)) com::Put(criteria, "EntityId", recordId.Deref());
  // The list is the actions module's own copy of the rows: deleting one leaves it as it was, so
  // each assignment is deleted as the walk reaches it.
  com::Variant list = com::Call(actions, "GetAssignments", criteria, "ASC", true);
  com::ForEach(list, [&](const com::Variant& assignment) {
    // The reference is no part of the criteria, so it is matched here as text: a stored number 12
    // meets the text 12. Without a reference, each listed assignment goes.
    if (!Given(reference) || com::Get(assignment, "Reference").ToDisplayString() == reference.Deref().ToDisplayString())
      com::Call(actions, "DeleteAssignment", com::Get(assignment, "AssignmentId"), true);
  });
}

}  // namespace events::kit
