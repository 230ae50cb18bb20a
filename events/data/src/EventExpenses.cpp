// An event's expenses (see data/EventsManage.h).
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "records/SubRecords.h"

namespace events {

using com::Variant;

namespace {

// The columns named for the expense list. The single-expense load names kAllColumns instead, which
// adds the event id and the create and update stamps.
constexpr const char* kListColumns[] = {"Id", "ExpenseDate", "Description", "Amount"};
constexpr const char* kAllColumns[] = {"Id",         "FKEventId",      "ExpenseDate",   "Description", "Amount",
                                       "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate"};

// The factory given to LoadRecords, which lets the shared loader produce cEventExpense objects
// without knowing the class.
com::ComPtr<kit::FieldRecord> NewExpense() { return com::ComPtr<kit::FieldRecord>(com::MakeObject<cEventExpense>().get()); }

// Null for a value that is no object or an object of another class, so callers must test the
// result before using it.
cEventExpense* AsExpense(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<cEventExpense*>(d.RawDispatch()) : nullptr;
}

// Formats a field's current value as an SQL literal of the given kind. Text such as the
// description must pass through here before it is joined into a statement.
std::string Lit(const kit::FieldRecord& r, const char* field, std::int32_t kind) { return kit::VToSQL(r.Field(field), kind); }

// The result is false in every case, so a validation can tell the user and fail in one return.
bool Refuse(const std::string& message, std::int32_t code) {
  com::Call(modkit::Shell(), "ErrorUser", message, code, false);
  return false;
}

}  // namespace

// An event without expenses gives an empty collection, while a failed load is reported and gives
// an Empty value, so a caller has to tell the two apart before using the result as an object.
Variant EventsManage::GetEventExpenses(const Variant& EventId) {
  try {
    auto list = com::MakeObject<cEventExpenses>();
    for (const auto& x : data::LoadRecords("SELECT * FROM events_event_expenses WHERE FKEventId = " +
                                               kit::VToSQL(EventId, benivo::icFOREIGN_KEY) + " ORDER BY ExpenseDate DESC",
                                           kListColumns, NewExpense)) {
      // Each expense is keyed by its own Id, and adding them in query order puts the latest
      // expense date first.
      Variant key(x->Int("Id"));
      list->Add(Variant(x.get()), key);
    }
    return Variant(list.get());
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventExpenses", e.description());
    return {};
  }
}

// Without an event id the expense starts at event 0, which both the validation and
// UpdateEventExpense refuse, so the caller must put a real event id on it before saving. Nothing
// is stored here.
Variant EventsManage::GetNewEventExpense(const Variant& EventId) {
  auto x = com::MakeObject<cEventExpense>();
  x->Put("FKEventId", EventId.IsMissing() ? Variant(std::int32_t{0}) : EventId.Deref());
  x->SetIsNew(Variant(true));
  return Variant(x.get());
}

Variant EventsManage::GetEventExpense(const Variant& Id) {
  try {
    // The id is converted to an integer inside the try, so one that does not convert is reported
    // like a failed query.
    const auto found = data::LoadRecords(
        "SELECT * FROM events_event_expenses WHERE Id = " + std::to_string(Id.Deref().ToInt32()), kAllColumns, NewExpense);
    // Nothing stands both for an id with no row and for a failed load; only the failure is also
    // reported.
    return found.empty() ? Variant::Nothing() : Variant(found.front().get());
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventExpense", e.description());
    return Variant::Nothing();
  }
}

// Stops at the first failing check. A date with day number 0 counts as not given, and a
// description of blanks alone counts as empty. The amount is not examined, so zero or a negative
// amount passes.
bool EventsManage::ValidateEventExpense(kit::FieldRecord& x) {
  if (x.Int("FKEventId") == 0) return Refuse("A valid event id is required.", 1002);
  if (x.Field("ExpenseDate").ToDate().days == 0) return Refuse("A valid expense date is required.", 1500);
  if (benivo::TrimBlanks(x.Text("Description")).empty()) return Refuse("A valid expense description is required.", 1502);
  return true;
}

bool EventsManage::UpdateEventExpense(const Variant& EventExpense, const Variant& Validate) {
  if (!data::EditAllowed()) return false;
  cEventExpense* x = AsExpense(EventExpense);
  if (!x) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The UpdateEventExpense method requires a valid event expense class");
    return false;
  }
  // Checked apart from ValidateEventExpense because a caller can switch that validation off, and
  // the save needs the event id in any case.
  if (x->Int("FKEventId") == 0) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The UpdateEventExpense method requires a valid event id");
    return false;
  }
  // The save is described by callbacks that capture x as a plain pointer. The caller's
  // EventExpense value keeps the record alive while SaveRecord runs, so the callbacks must not be
  // kept beyond this call.
  data::RecordSave save;
  save.record = x;
  save.eventId = x->Int("FKEventId");
  // Validation runs when the argument is left out or true; an explicit false leaves the callback
  // unset.
  if (Validate.IsMissing() || Validate.Deref().ToBool()) save.validate = [x] { return ValidateEventExpense(*x); };
  save.insertMember = "InsertEventExpense";
  save.editMember = "EditEventExpense";
  save.updateMember = "UpdateEventExpense";
  // The stamps are put on the record before the statement is built, since Lit reads them back from
  // it. The caller's object therefore carries them too, even if the insert then fails.
  save.insert = [x](const Variant& doc) {
    x->Put("CreateUser", Variant(data::CurrentUserId()));
    x->Put("CreateDate", Variant(data::Now()));
    com::Call(doc, "Execute",
              "INSERT INTO events_event_expenses (FKEventId, ExpenseDate, Description, Amount, CreateUser, CreateDate) "
              "VALUES (" + Lit(*x, "FKEventId", benivo::icFOREIGN_KEY) + ", " + Lit(*x, "ExpenseDate", benivo::icDATE) +
                  ", " + Lit(*x, "Description", benivo::icSTRING) + ", " + Lit(*x, "Amount", benivo::icNUMBER) + ", " +
                  Lit(*x, "CreateUser", benivo::icNUMBER) + ", " + Lit(*x, "CreateDate", benivo::icDATE) + ")");
  };
  // Sets only the update stamps; CreateUser and CreateDate are left out of the statement and keep
  // their stored values.
  save.edit = [x](const Variant& doc) {
    x->Put("LastUpdateUser", Variant(data::CurrentUserId()));
    x->Put("LastUpdateDate", Variant(data::Now()));
    // The row of this expense of its own event: an expense is never moved to another event.
    com::Call(doc, "Execute",
              "UPDATE events_event_expenses SET ExpenseDate = " + Lit(*x, "ExpenseDate", benivo::icDATE) +
                  ", Description = " + Lit(*x, "Description", benivo::icSTRING) + ", Amount = " +
                  Lit(*x, "Amount", benivo::icNUMBER) + ", LastUpdateUser = " + Lit(*x, "LastUpdateUser", benivo::icNUMBER) +
                  ", LastUpdateDate = " + Lit(*x, "LastUpdateDate", benivo::icDATE) + " WHERE Id = " +
                  std::to_string(x->Int("Id")) + " AND FKEventId = " + std::to_string(x->Int("FKEventId")));
  };
  return data::SaveRecord(save);
}

bool EventsManage::DeleteEventExpense(const Variant& EventId, const Variant& ExpenseId) {
  if (!data::EditAllowed()) return false;
  // Taken before the try so that the failure message can still name the id as it was given, even
  // when its conversion is what failed.
  const std::string given = ExpenseId.Deref().ToDisplayString();
  try {
    const std::int32_t id = ExpenseId.Deref().ToInt32(), eventId = EventId.Deref().ToInt32();
    if (id == 0) {
      com::Call(modkit::Shell(), "ErrorUnexpected",
                "Could not delete event expense because event expense id is not valid (expenseid=0)");
      return false;
    }
    // The handle holds the event's lock until the method returns. An empty one means the lock was
    // not granted, and nothing is deleted.
    const Variant lock = data::LockEvent(eventId);
    if (lock.IsEmpty()) return false;
    // Both ids must match, so an expense of another event is left alone. The number of rows is not
    // read: a pair that matches none also answers true.
    com::Call(data::Document(), "Execute",
              "DELETE FROM events_event_expenses WHERE Id = " + std::to_string(id) + " AND FKEventId = " + std::to_string(eventId));
    return true;
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "Expense could not be deleted (expense=" + given + ", err=" + e.description() + ")",
              std::int32_t{1717});
    return false;
  }
}

// Unlike the activities' check, this passes no extra rule, so bookings or other records play no
// part in whether an expense may be deleted.
bool EventsManage::IsValidEventExpenseAction(const Variant& EventExpenseId, const Variant& Action, Variant& errormessage,
                                             Variant& EventExpenseObject) {
  static constexpr data::ActionVerb kVerbs[] = {{actionCreate, "Create"}, {actionEdit, "Edit"}, {actionDelete, "Delete"}};
  // The id is converted before the shared check starts and outside any try here, so a value that
  // does not convert raises its error to the caller instead of filling errormessage.
  return data::ValidAction(
      "event expense", kVerbs, EventExpenseId.Deref().ToInt32(), Action,
      [](std::int32_t id) { return com::Call(com::Get(kit::GetEventsServices(), "EventsManage"), "GetEventExpense", id); },
      [this] { return GetNewEventExpense(Variant(std::int32_t{0})); }, errormessage, EventExpenseObject);
}

}  // namespace events
