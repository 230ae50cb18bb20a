// An event's expenses and tasks (see data/EventsManage.h), over the parts' shared access.
#include "PartRecords.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "data/SqlFragment.h"
#include "records/SubRecords.h"

namespace events {

using com::Variant;

namespace {

// Shows the message to the user with its code and gives back false, so a rule can report and fail
// in a single return.
bool Refuse(const std::string& message, std::int32_t code) {
  com::Call(modkit::Shell(), "ErrorUser", message, code, false);
  return false;
}

template <class R>
bool Is(const Variant& v) {
  // The variant may refer to another one, so it is followed first. A value that is no object, or
  // an object of another class, gives false and raises nothing.
  const Variant& d = v.Deref();
  return d.IsObject() && dynamic_cast<R*>(d.RawDispatch());
}

template <class R>
com::ComPtr<kit::FieldRecord> Make() {
  // The base-typed pointer is built while the temporary from MakeObject still holds the object.
  // Every record class gets the same signature this way, so the function can stand in a PartKind.
  return com::ComPtr<kit::FieldRecord>(com::MakeObject<R>().get());
}

template <class L>
com::ComPtr<kit::KeyedCollection> MakeList() {
  return com::ComPtr<kit::KeyedCollection>(com::MakeObject<L>().get());
}

// The manager is looked up by name through the services object at each call; nothing is kept
// between calls.
Variant Manage() { return com::Get(kit::GetEventsServices(), "EventsManage"); }

// A new expense or task is changed from the start: its event was assigned to it.
Variant Changed(Variant record) {
  // The record must hold a kit::FieldRecord, because the result of the cast is used unchecked.
  dynamic_cast<kit::FieldRecord*>(record.RawDispatch())->SetIsDirty(Variant(true));
  return record;
}

// ---- expenses ----

constexpr const char* kExpenseList[] = {"Id", "ExpenseDate", "Description", "Amount"};
// The full set adds the event id and the create and update stamps to the listed columns.
constexpr const char* kExpenseAll[] = {"Id",         "FKEventId",  "ExpenseDate",    "Description",   "Amount",
                                       "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate"};
// Pairs each column with the kind its SQL value is written as. The event id and the stamps are not
// among them.
constexpr data::WrittenColumn kExpenseWritten[] = {
    {"ExpenseDate", benivo::icDATE}, {"Description", benivo::icSTRING}, {"Amount", benivo::icNUMBER}};

// The rules run in order and stop at the first refusal, so the user sees one message at a time.
bool ValidateEventExpense(kit::FieldRecord& x) {
  if (x.Int("FKEventId") == 0) return Refuse("A valid event id is required.", 1002);
  // The date is typed, so every stored value passes; the zero date (none given) is written as NULL.
  if (!com::IsDate(x.Field("ExpenseDate"))) return Refuse("A valid expense date is required.", 1500);
  // The test is for empty text and not for a number above zero, so a negative amount passes.
  if (x.Text("Amount").empty()) return Refuse("A valid expense amount is required.", 1501);
  // A description of blanks alone counts as empty. The trimmed text serves the test; the stored
  // description keeps its blanks.
  if (benivo::TrimBlanks(x.Text("Description")).empty()) return Refuse("A valid expense description is required.", 1502);
  return true;
}

// The kind is built at the first call and shared by all later ones. The lambda allows
// listedChanged to be set before the object becomes const.
const data::PartKind& Expenses() {
  static const data::PartKind k = [] {
    // The values are matched by position and several neighbours are plain strings, so two of them
    // swapped would still compile.
    data::PartKind e{"events_event_expenses",   "EventExpense", "event expense class",
                     "Expense could not be deleted (expense=", "expense", kExpenseList, kExpenseAll,
                     "ExpenseDate DESC",         kExpenseWritten, Make<cEventExpense>,
                     MakeList<cEventExpenses>,  ValidateEventExpense, Is<cEventExpense>};
    // A listed expense's date, description and amount were assigned from its row.
    e.listedChanged = true;
    return e;
  }();
  return k;
}

// ---- tasks ----

constexpr const char* kTaskList[] = {"Id", "Name", "Notes", "DueDateTime", "Completed", "FKAssignedToId"};
constexpr const char* kTaskAll[] = {"Id",          "FKEventId",      "Name",       "Notes",
                                    "DueDateTime", "Completed",      "FKAssignedToId", "CreateUser",
                                    "CreateDate",  "LastUpdateUser", "LastUpdateDate"};
// A typed kind matters here: Completed is written as a boolean and FKAssignedToId as a foreign
// key, not as plain numbers.
constexpr data::WrittenColumn kTaskWritten[] = {{"Name", benivo::icSTRING},        {"Notes", benivo::icSTRING},
                                                {"DueDateTime", benivo::icDATE},   {"Completed", benivo::icBOOLEAN},
                                                {"FKAssignedToId", benivo::icFOREIGN_KEY}};

// The due date is a typed date, so every stored value passes the date rule, the zero date of a
// task that was never given one included (written as NULL, as an expense's date).
bool ValidateEventTask(kit::FieldRecord& x) {
  // The codes have a meaning per record kind: 1500 is the name here but the date for an expense,
  // while 1002 is the event in both.
  if (x.Int("FKEventId") == 0) return Refuse("A valid event id is required.", 1002);
  if (x.Text("Name").empty()) return Refuse("A valid task name is required.", 1500);
  if (!com::IsDate(x.Field("DueDateTime"))) return Refuse("A valid due date/time is required.", 1501);
  return true;
}

// Built once like Expenses(), with the task's own table, columns, rules and class test. The latest
// due date comes first, the reverse of GetEventsTasksByDate.
const data::PartKind& Tasks() {
  static const data::PartKind k = [] {
    data::PartKind t{"events_event_tasks", "EventTask",  "event task class", "Task could not be deleted (task=",
                     "task",               kTaskList,    kTaskAll,           "DueDateTime DESC",
                     kTaskWritten,         Make<cEventTask>, MakeList<cEventTasks>, ValidateEventTask,
                     Is<cEventTask>};
    // A listed task's values count as assigned (Completed is never Null).
    t.listedChanged = true;
    return t;
  }();
  return k;
}

}  // namespace

Variant EventsManage::GetEventExpenses(const Variant& EventId) { return data::GetParts(Expenses(), EventId); }
// Marked as changed here, at the public entry, so the shared NewPart needs no knowledge of it.
Variant EventsManage::GetNewEventExpense(const Variant& EventId) { return Changed(data::NewPart(Expenses(), EventId)); }
Variant EventsManage::GetEventExpense(const Variant& Id) { return data::GetPart(Expenses(), Id); }
bool EventsManage::UpdateEventExpense(const Variant& EventExpense, const Variant& Validate) {
  return data::UpdatePart(Expenses(), EventExpense, Validate);
}
bool EventsManage::DeleteEventExpense(const Variant& EventId, const Variant& ExpenseId) {
  return data::DeletePart(Expenses(), EventId, ExpenseId);
}
bool EventsManage::IsValidEventExpenseAction(const Variant& EventExpenseId, const Variant& Action, Variant& errormessage,
                                             Variant& EventExpenseObject) {
  static constexpr data::ActionVerb kVerbs[] = {{EventsActions::Create, "Create"}, {EventsActions::Edit, "Edit"}, {EventsActions::Delete, "Delete"}};
  // An existing expense is read through the services' manager, a new one is made on this object.
  // The new one starts with event id 0, which ValidateEventExpense refuses, so a real event must
  // be set before a validated save.
  return data::ValidAction(
      "event expense", kVerbs, EventExpenseId, Action,
      [](std::int32_t id) { return com::Call(Manage(), "GetEventExpense", id); },
      [this] { return GetNewEventExpense(Variant(std::int32_t{0})); }, errormessage, EventExpenseObject);
}

Variant EventsManage::GetEventTasks(const Variant& EventId) { return data::GetParts(Tasks(), EventId); }
// Lists the current user's open tasks. The assignee is an entry of donor_list_assignedto, and its
// FKuserId leads to the user. Both joins are inner, so a task without a matching event or assignee
// does not appear.
Variant EventsManage::GetEventsTasksByDate(const Variant& DateString) {
  try {
    std::string sql =
        "SELECT tasks.*, events.Name as EventName FROM ((events_event_tasks AS tasks INNER JOIN events_event_info AS events "
        "ON tasks.FKEventId = Events.Id)  INNER JOIN donor_list_assignedto AS dlassignedto ON tasks.FKAssignedToId = "
        "dlassignedto.Id)  WHERE Completed = 0 AND dlassignedto.FKuserId = " +
        std::to_string(data::CurrentUserId());
    // A left-out argument gives empty text, and the query then has no further condition.
    const std::string condition = DateString.IsMissing() ? std::string() : DateString.Deref().ToDisplayString();
    if (!condition.empty()) {
      // The page's condition: only the grammar of a date condition on the query's own tables.
      if (!data::FragmentAccepted(condition, data::FragmentGrammar::Condition, {"tasks", "events", "dlassignedto"}))
        com::Raise(5, "EventsManage", "The task date condition is not valid: " + condition);
      // The condition becomes part of the statement as it stands, so the check above must come
      // first. Its column prefixes have to be the aliases used in the FROM clause.
      sql += " AND " + condition;
    }
    return com::Call(data::Document(), "GetDataSet", sql + " ORDER BY duedatetime ASC");
  } catch (const com::ComError& e) {
    // After a failure the caller gets an empty variant and no record set, so the result must be
    // tested before use.
    data::ReportFailure("GetEventsTasksByDate", e.description());
    return {};
  }
}

Variant EventsManage::GetNewEventTask(const Variant& EventId) { return Changed(data::NewPart(Tasks(), EventId)); }
Variant EventsManage::GetEventTask(const Variant& Id) { return data::GetPart(Tasks(), Id); }
bool EventsManage::UpdateEventTask(const Variant& EventTask, const Variant& Validate) {
  return data::UpdatePart(Tasks(), EventTask, Validate);
}
bool EventsManage::DeleteEventTask(const Variant& EventId, const Variant& TaskId) {
  return data::DeletePart(Tasks(), EventId, TaskId);
}
bool EventsManage::IsValidEventTaskAction(const Variant& EventTaskId, const Variant& Action, Variant& errormessage,
                                          Variant& EventTaskObject) {
  // Tasks have one action more than expenses, CompleteTask, with its own word for the messages.
  static constexpr data::ActionVerb kVerbs[] = {
      {EventsActions::Create, "Create"}, {EventsActions::Edit, "Edit"}, {EventsActions::Delete, "Delete"}, {EventsActions::CompleteTask, "Complete"}};
  return data::ValidAction(
      "event task", kVerbs, EventTaskId, Action,
      [](std::int32_t id) { return com::Call(Manage(), "GetEventTask", id); },
      [this] { return GetNewEventTask(Variant(std::int32_t{0})); }, errormessage, EventTaskObject);
}

}  // namespace events
