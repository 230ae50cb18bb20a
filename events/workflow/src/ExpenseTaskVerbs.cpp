// The verbs on an event's expenses and tasks (see workflow/WorkflowEvents.h). A save or a
// deletion refreshes the pages whatever the manager answered: a refusal is the manager's to
// tell, and the reload shows what is stored. The edit, delete and complete verbs hold the
// event's lock from before their check to their end; when another user holds it the document
// reports it and the verb ends there ("The event is locked by another user."), since the dialog
// or question that would follow leads to a write over the other user's work. The adding verbs
// take no lock.
#include "VerbFrame.h"
#include "workflow/WorkflowEvents.h"

namespace events::workflow {

using namespace frame;

namespace {

// The record dialog ("editeventexpense" or "editeventtask") for `action`, its record not yet set.
Variant RecordDialog(const char* key, const char* action) {
  Variant dialog = Dialog(key);
  com::Put(dialog, "Title", std::string());
  com::Put(dialog, "Heading", std::string());
  com::Put(dialog, "Action", std::string(action));
  return dialog;
}

// The dialog shown on `record`; true when completed.
bool Completes(const Variant& dialog, const char* property, const Variant& record) {
  com::PutRef(dialog, property, record);
  return Completed(com::Call(dialog, "Create"));
}

void Save(const char* update, const Variant& record) { com::Call(Manage(), update, record); }

// Edit of a stored expense or task under the event's lock.
void EditStored(const Variant& eventId, const Variant& id, const char* check, const char* key, const char* property,
                const char* update) {
  EventLock lock(eventId, EventLock::kEnd);
  Variant record;
  bool shown = false;
  if (!Check(check, id, EventsActions::Edit, &record, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  if (!Completes(RecordDialog(key, "edit"), property, record)) return;
  Save(update, record);
  ForceUpdate();
}

void DeleteStored(const Variant& eventId, const Variant& id, const char* check, const char* question, const char* title,
                  const char* remove) {
  EventLock lock(eventId, EventLock::kEnd);
  bool shown = false;
  if (!Check(check, id, EventsActions::Delete, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  if (MsgPrompt(question, title) != kRetYes) return;
  com::Call(Manage(), remove, Whole(eventId), Whole(id));
  ForceUpdate();
}

}  // namespace

void WorkflowEvents::AddEventExpense(const Variant& EventId, Variant& ForceUpdate) {
  ForceUpdate.Deref() = Variant(false);
  const Variant dialog = RecordDialog("editeventexpense", "add");
  const Variant expense = com::Call(Manage(), "GetNewEventExpense", Whole(EventId));
  if (!Completes(dialog, "EventExpense", expense)) return;
  Save("UpdateEventExpense", expense);
  ForceUpdate.Deref() = Variant(true);
}

void WorkflowEvents::EditEventExpense(const Variant& EventId, const Variant& ExpenseId) {
  EditStored(EventId, ExpenseId, "IsValidEventExpenseAction", "editeventexpense", "EventExpense", "UpdateEventExpense");
}

void WorkflowEvents::DeleteEventExpense(const Variant& EventId, const Variant& ExpenseId) {
  DeleteStored(EventId, ExpenseId, "IsValidEventExpenseAction", "Are you sure you want to delete this event expense?",
               "Delete Expense", "DeleteEventExpense");
}

void WorkflowEvents::AddEventTask(const Variant& EventId, Variant& ForceUpdate) {
  ForceUpdate.Deref() = Variant(false);
  Variant eventId = EventId.Deref();
  const bool found = Whole(eventId) == 0;
  if (found) {
    const auto chosen = frame::FindEvent("Add a Task", "Find an Event For This Task",
                                         "Enter part or all of the event name you would like to find, then Click Next below.");
    if (!chosen) return;
    eventId = *chosen;
  }
  const Variant dialog = RecordDialog("editeventtask", "add");
  const Variant task = com::Call(Manage(), "GetNewEventTask", Whole(eventId));
  if (!Completes(dialog, "EventTask", task)) return;
  Save("UpdateEventTask", task);
  if (found) frame::ForceUpdate();
  else ForceUpdate.Deref() = Variant(true);
}

void WorkflowEvents::EditEventTask(const Variant& EventId, const Variant& TaskId) {
  EditStored(EventId, TaskId, "IsValidEventTaskAction", "editeventtask", "EventTask", "UpdateEventTask");
}

void WorkflowEvents::DeleteEventTask(const Variant& EventId, const Variant& TaskId) {
  DeleteStored(EventId, TaskId, "IsValidEventTaskAction", "Are you sure you want to delete this event task?", "Delete Task",
               "DeleteEventTask");
}

void WorkflowEvents::CompleteEventTask(const Variant& EventId, const Variant& TaskId) {
  EventLock lock(EventId, EventLock::kEnd);
  Variant task;
  bool shown = false;
  if (!Check("IsValidEventTaskAction", TaskId, EventsActions::CompleteTask, &task, &shown)) {
    if (shown) frame::ForceUpdate();
    return;
  }
  com::Put(task, "Completed", true);
  Save("UpdateEventTask", task);
  frame::ForceUpdate();
}

}  // namespace events::workflow
