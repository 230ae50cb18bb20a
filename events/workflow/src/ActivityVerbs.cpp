// The verbs on an event's activities and on an activity's reservation fields (see
// workflow/WorkflowEvents.h). As with an event's expenses and tasks, the activity verbs take the
// event's lock without looking at its answer: the document reports a lock another user holds,
// and the verb goes on.
#include "VerbFrame.h"
#include "com/strings.h"
#include "workflow/WorkflowEvents.h"

namespace events::workflow {

using namespace frame;

namespace {

// Three verbs below share this page and differ only in the query they append. Each puts the
// activity in the session first, under the key "eventactivity" that the query's persist part
// names.
constexpr const char* kActivityPage = "quorvane://events/eventactivity-fulledit";

// The field check: reservation fields change only while no reservation includes the activity.
bool FieldsMayChange(const Variant& activity) {
  // A refusal is dealt with here: when the check sets shown, the page is refreshed before false
  // goes back. Callers therefore just return, and must not refresh a second time.
  bool shown = false;
  if (Check("IsValidEventActivityAction", com::Get(activity, "Id"), EventsActions::EditReservationFields, nullptr, &shown,
            kClosingSameLine))
    return true;
  if (shown) ForceUpdate();
  return false;
}

// The 1-based position of `field` in the activity's list (0 when it is not there).
std::int32_t PositionOf(const Variant& fields, const Variant& field) {
  // Entries are matched by object identity, not by name, because the caller asks after the dialog
  // may have renamed the field. A search for the new name could miss it or find another field.
  const std::int32_t n = com::Get(fields, "Count").ToInt32();
  for (std::int32_t i = 1; i <= n; ++i)
    if (com::Call(fields, "Item", i).RawDispatch() == field.RawDispatch()) return i;
  return 0;
}

}  // namespace

// Nothing is checked or locked, since no stored activity is involved yet. The session value has to
// be set before navigating, as the address carries only the key and the tab name.
void WorkflowEvents::AddEventActivity(const Variant& EventId, const Variant& TabName) {
  SetSession("eventactivity", com::Call(Manage(), "GetNewEventActivity", Whole(EventId)));
  Navigate(std::string(kActivityPage) + "?action=new&persist=eventactivity&tabname=" + UrlValue(TabName));
}

void WorkflowEvents::EditEventActivity(const Variant& EventId, const Variant& ActivityId) {
  EventLock lock(EventId);
  // The check fills this in when it passes, so the page gets the very object that was checked and
  // no second fetch is needed.
  Variant activity;
  bool shown = false;
  if (!Check("IsValidEventActivityAction", ActivityId, EventsActions::Edit, &activity, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  SetSession("eventactivity", activity);
  // Everything that needed the lock is finished, so it is given up before the page opens instead
  // of at the end of the scope.
  lock.Release();
  Navigate(std::string(kActivityPage) + "?action=edit&persist=eventactivity");
}

void WorkflowEvents::DeleteEventActivity(const Variant& EventId, const Variant& ActivityId) {
  // Release is not called in this verb, so the lock object lives through the prompt and the
  // delete. The check comes before the question, which spares the user from confirming a delete
  // that would then be refused.
  EventLock lock(EventId, EventLock::kEnd);
  bool shown = false;
  if (!Check("IsValidEventActivityAction", ActivityId, EventsActions::Delete, nullptr, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  if (MsgPrompt("Are you sure you want to delete this event activity?", "Delete Activity") != kRetYes) return;
  com::Call(Manage(), "DeleteEventActivity", Whole(EventId), Whole(ActivityId));
  ForceUpdate();
}

// Builds a fresh activity on the same event and fills it property by property from the checked
// source. The copy is not stored here: it goes into the session, and the page opens with
// action=new. A property missing from the two name lists is not carried over by this code.
void WorkflowEvents::CopyEventActivity(const Variant& EventId, const Variant& ActivityId) {
  EventLock lock(EventId);
  Variant source;
  bool shown = false;
  if (!Check("IsValidEventActivityAction", ActivityId, EventsActions::Copy, &source, &shown)) {
    if (shown) ForceUpdate();
    return;
  }
  const Variant copy = com::Call(Manage(), "GetNewEventActivity", Whole(EventId));
  // A source named "Dinner" gives "Copy of Dinner", so the two can be told apart in a list.
  com::Put(copy, "Name", "Copy of " + Text(com::Get(source, "Name")));
  for (const char* name : {"Description", "ListPrice", "Cost", "QuantityAvailable", "Sponsorship"})
    com::Put(copy, name, com::Get(source, name));
  const Variant from = com::Get(source, "ReservationFields"), to = com::Get(copy, "ReservationFields");
  const std::int32_t n = com::Get(from, "Count").ToInt32();
  for (std::int32_t i = 1; i <= n; ++i) {
    const Variant field = com::Call(from, "Item", i);
    // Each field gets an object of its own, so editing the copy's fields leaves the source's
    // alone. CopyFrom must run before Add, because the key is read from the copied name.
    const Variant copied = com::Call(Manage(), "GetNewEventActivityReservationField");
    com::Call(copied, "CopyFrom", field);
    com::Call(to, "Add", copied, Text(com::Get(copied, "Name")));
  }
  for (const char* name : {"QuantityType", "FKFundId", "FKCampaignId", "FKAppealId"})
    com::Put(copy, name, com::Get(source, name));
  SetSession("eventactivity", copy);
  lock.Release();
  Navigate(std::string(kActivityPage) + "?action=new&persist=eventactivity");
}

// Checks that fields may change, collects the values in a dialog, then adds a new field to the
// activity's list under its name. Cancelling the dialog leaves the list as it was.
void WorkflowEvents::AddEventActivityReservationField(const Variant& EventActivity) {
  const Variant activity = EventActivity.Deref();
  if (!FieldsMayChange(activity)) return;
  Variant dialog = Dialog("addeventactivityfield");
  com::Put(dialog, "Title", std::string());
  com::Put(dialog, "Heading", std::string());
  com::PutRef(dialog, "EventActivity", activity);
  if (!Completed(com::Call(dialog, "Create"))) return;
  Variant field = com::Call(Manage(), "GetNewEventActivityReservationField");
  com::Put(field, "FieldType", com::Get(dialog, "FieldType"));
  com::Put(field, "Name", com::Get(dialog, "Name"));
  com::Put(field, "Description", com::Get(dialog, "FieldDescription"));
  com::Put(field, "DefaultValue", com::Get(dialog, "DefaultValue"));
  com::Call(com::Get(activity, "ReservationFields"), "Add", field, Text(com::Get(field, "Name")));
  ForceUpdate();
  const std::int32_t type = Whole(com::Get(field, "FieldType"));
  // Field types 2 and 3 go straight on to the list dialog; other types end here. The field is
  // already in the activity by then, so leaving that second dialog does not take it out again.
  if (type == 2 || type == 3) EditEventActivityReservationFieldItems(field, activity);
}

// The dialog works on the field object itself, so the rules are applied afterwards and a refused
// change is undone. Without an activity object there is nothing to compare with, and the edit
// stands as made.
void WorkflowEvents::EditEventActivityReservationField(Variant& EventActivityReservationField,
                                                       const Variant& EventActivity) {
  const Variant field = EventActivityReservationField.Deref();
  // Read before the dialog opens, because afterwards the field holds the new values and these are
  // the only way back.
  const Variant oldName = com::Get(field, "Name"), oldType = com::Get(field, "FieldType");
  Variant dialog = Dialog("editeventactivityfield");
  com::Put(dialog, "Title", std::string());
  com::Put(dialog, "Heading", std::string());
  com::PutRef(dialog, "ReservationField", field);
  if (!Completed(com::Call(dialog, "Create"))) return;
  const Variant activity = EventActivity.Deref();
  if (Given(activity) && activity.IsObject()) {
    const std::string before = Text(oldName), after = Text(com::Get(field, "Name"));
    // The name comparison is case-sensitive, so changing "size" to "Size" counts as a rename and
    // gets the field a new key. Changing only other properties skips the reservation check.
    const bool renamed = before != after, retyped = Whole(oldType) != Whole(com::Get(field, "FieldType"));
    const auto putBack = [&] {
      com::Put(field, "Name", oldName);
      com::Put(field, "FieldType", oldType);
    };
    if ((renamed || retyped) && !FieldsMayChange(activity)) {
      putBack();
      return;
    }
    if (renamed) {
      const Variant fields = com::Get(activity, "ReservationFields");
      const std::int32_t at = PositionOf(fields, field);
      const std::int32_t n = com::Get(fields, "Count").ToInt32();
      for (std::int32_t i = 1; i <= n; ++i)
        if (i != at && com::EqualsNoCase(Text(com::Get(com::Call(fields, "Item", i), "Name")), after)) {
          putBack();
          MsgBox("The activity has a reservation field named \"" + after + "\" already.", "Request Is Not Valid");
          return;
        }
      if (at > 0) {
        // The key is given when an entry is added, so a rename means removing the field and adding
        // it again at the same place. With 4 fields and the field at 2, three remain and it is
        // added at position 2. From position 4 there is no entry left to go in front of, so it is
        // appended.
        com::Call(fields, "Remove", at);
        if (at <= n - 1) com::Call(fields, "Add", field, after, at);
        else com::Call(fields, "Add", field, after);
      }
    }
  }
  ForceUpdate();
}

void WorkflowEvents::DeleteEventActivityReservationField(const Variant& EventActivityReservationFieldId,
                                                         const Variant& EventActivity) {
  const Variant activity = EventActivity.Deref();
  if (!FieldsMayChange(activity)) return;
  // The identifier is handed to the list as it came, without conversion to a number, so the list
  // itself decides how to look it up.
  com::Call(com::Get(activity, "ReservationFields"), "Remove", EventActivityReservationFieldId.Deref());
  ForceUpdate();
}

// Also reached from AddEventActivityReservationField, right after a field is added. The check runs
// before the dialog opens, so no list is edited for an activity whose fields may not change.
void WorkflowEvents::EditEventActivityReservationFieldItems(Variant& EventActivityReservationField,
                                                            const Variant& EventActivity) {
  if (!FieldsMayChange(EventActivity.Deref())) return;
  Variant dialog = Dialog("editreservationfielditems");
  com::Put(dialog, "Title", std::string("Change Reservation Field List"));
  com::Put(dialog, "Heading", std::string("Change Reservation Field List"));
  com::PutRef(dialog, "ReservationField", EventActivityReservationField.Deref());
  if (Completed(com::Call(dialog, "Create"))) ForceUpdate();
}

}  // namespace events::workflow
