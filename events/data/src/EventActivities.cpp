// An event's activities (see data/EventsManage.h), over the parts' shared access: an activity's
// reservation fields are kept in its ReservationInfo column as their document, and deleting it
// takes its booked lines in the same transaction.
#include "PartRecords.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "data/ReservationFieldsXml.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/money_text.h"
#include "procedures/text.h"
#include "records/SubRecords.h"

namespace events {

using com::Variant;

namespace {

// Looks EventsManage up by name on the events services object at each call. The action check below
// goes through it for the stored activity and the in-use test, while a blank activity is made
// directly on this object.
Variant Manage() { return com::Get(kit::GetEventsServices(), "EventsManage"); }

// The rules' failures do not stop the page.
bool Refuse(const std::string& message, std::int32_t code) { return data::RefuseUser(message, code, false); }

// The columns of a listed activity: those of kActivityAll without the four create and update
// stamps. ReservationInfo is in neither array, because Activities() names it separately together
// with the functions that write and read it.
constexpr const char* kActivityList[] = {
    "Id",          "FKEventId",    "Name",     "Description",  "ListPrice", "Cost", "QuantityAvailable",
    "Sponsorship", "QuantityType", "FKFundId", "FKCampaignId", "FKAppealId"};
constexpr const char* kActivityAll[] = {"Id",
                                        "FKEventId",
                                        "Name",
                                        "Description",
                                        "ListPrice",
                                        "Cost",
                                        "QuantityAvailable",
                                        "Sponsorship",
                                        "QuantityType",
                                        "FKFundId",
                                        "FKCampaignId",
                                        "FKAppealId",
                                        "CreateUser",
                                        "CreateDate",
                                        "LastUpdateUser",
                                        "LastUpdateDate"};
// The columns a save writes, each with the kind its value is formatted as. Name also carries a
// bracketed spelling for use in the SQL. A column added to the table needs an entry here as well
// as in kActivityAll.
constexpr data::WrittenColumn kActivityWritten[] = {{"Name", benivo::icSTRING, "[Name]"},
                                                    {"Description", benivo::icSTRING},
                                                    {"ListPrice", benivo::icNUMBER},
                                                    {"Cost", benivo::icNUMBER},
                                                    {"QuantityAvailable", benivo::icNUMBER},
                                                    {"Sponsorship", benivo::icBOOLEAN},
                                                    {"QuantityType", benivo::icNUMBER},
                                                    {"FKFundId", benivo::icFOREIGN_KEY},
                                                    {"FKCampaignId", benivo::icFOREIGN_KEY},
                                                    {"FKAppealId", benivo::icFOREIGN_KEY}};

// A cast to a reference, so a record of another class throws std::bad_cast instead of giving null.
// IsActivity is the test that answers without throwing.
cEventActivity& AsActivity(kit::FieldRecord& r) { return dynamic_cast<cEventActivity&>(r); }

// The checks run in order and the first that fails tells the user and ends the validation, so one
// message is shown at a time. The two cheap field checks come before the ones that have to look
// something up.
bool ValidateEventActivity(kit::FieldRecord& r) {
  cEventActivity& a = AsActivity(r);
  if (a.Int("FKEventId") == 0) return Refuse("A valid event id is required.", 1002);
  if (benivo::TrimBlanks(a.Text("Name")).empty()) return Refuse("A valid activity name is required.", 1500);
  // Only a positive quantity is compared with what is booked; 0 skips the check. With 12 reserved,
  // a quantity of 10 is refused with code 1501, while 12 is accepted because only a larger
  // reserved count fails.
  if (a.Int("QuantityAvailable") > 0) {
    const std::int32_t reserved = a.QuantityInUse(com::Missing(), com::Missing());
    if (reserved > a.Int("QuantityAvailable"))
      return Refuse("The # available cannot be changed to less than the quantity already reserved (" +
                        benivo::WholeNumberText(reserved) + ").",
                    1501);
  }
  // One rule for a foreign key chosen from a code list: the field, the list it must be in, and the
  // message and code used when it is not.
  struct CodeRule {
    const char* field;
    const char* list;
    const char* message;
    std::int32_t code;
  };
  static constexpr CodeRule kCodes[] = {{"FKFundId", "fund", "The selected fund no longer exists.", 1502},
                                        {"FKCampaignId", "campaign", "The selected campaign no longer exists.", 1503},
                                        {"FKAppealId", "giftsource", "The selected appeal no longer exists.", 1504}};
  // A key of 0 means nothing was chosen and passes without a lookup. Any other value must still be
  // in its list: a FKFundId of 7 that is not in "fund" gives the fund message with code 1502, and
  // the campaign and appeal are then not looked at.
  for (const CodeRule& c : kCodes)
    if (a.Int(c.field) != 0 && !data::InCodeList(c.list, a.Int(c.field)))
      return Refuse(std::string(c.message) + "\r\nIt may have been deleted by another user.", c.code);
  return true;
}

std::string ActivityDocument(kit::FieldRecord& r) {
  return data::BuildReservationFieldsXml(Variant(AsActivity(r).ReservationFields().get()));
}

// A document that reads as Nothing leaves the activity with no fields.
void ReadActivityDocument(kit::FieldRecord& r, const Variant& text) {
  const Variant fields = data::ReadReservationFieldsXml(text.ToDisplayString());
  if (fields.IsObject() && !fields.IsNothing()) AsActivity(r).SetReservationFields(fields);
}

// A new activity: counted by the piece (2), booked to no fund and to the first campaign and appeal.
void ActivityDefaults(kit::FieldRecord& r) {
  // These values meet the validation differently: fund 0 is skipped there, but campaign 1 and
  // appeal 1 are looked up, so an activity left at its defaults is refused where either code is
  // not in its list.
  r.Put("QuantityType", Variant(std::int16_t{2}));
  r.Put("FKFundId", Variant(std::int32_t{0}));
  r.Put("FKCampaignId", Variant(std::int32_t{1}));
  r.Put("FKAppealId", Variant(std::int32_t{1}));
}

// False for a value that is no object, for a null object and for an object of another class, since
// the pointer cast gives null in the last two cases.
bool IsActivity(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() && dynamic_cast<cEventActivity*>(d.RawDispatch());
}

// Describes activities to the shared part functions: table, texts, columns, factories, validation,
// document column and booked lines. It is built once, on the first call, and the reference stays
// valid afterwards. The values are matched to the fields of PartKind by position, so their order
// must follow that type.
const data::PartKind& Activities() {
  static const data::PartKind k{
      "events_event_activities",
      "EventActivity",
      "event activity class",
      "Activity could not be deleted (Activity=",
      "activity",
      kActivityList,
      kActivityAll,
      "Name",
      kActivityWritten,
      [] { return com::ComPtr<kit::FieldRecord>(com::MakeObject<cEventActivity>().get()); },
      [] { return com::ComPtr<kit::KeyedCollection>(com::MakeObject<cEventActivities>().get()); },
      ValidateEventActivity,
      IsActivity,
      "ReservationInfo",
      ActivityDocument,
      ReadActivityDocument,
      ActivityDefaults,
      "events_event_reservations_activities",
      "FKActivityId",
      "Activityid",
      "QuantityType",
      true};
  return k;
}

}  // namespace

// This and the four methods after it add no logic of their own. They hand the same description to
// the shared functions, so a change in Activities() reaches loading, saving and deleting together.
Variant EventsManage::GetEventActivities(const Variant& EventId) { return data::GetParts(Activities(), EventId); }
Variant EventsManage::GetNewEventActivity(const Variant& EventId) { return data::NewPart(Activities(), EventId); }
Variant EventsManage::GetEventActivity(const Variant& Id) { return data::GetPart(Activities(), Id); }
bool EventsManage::UpdateEventActivity(const Variant& EventActivity, const Variant& Validate) {
  return data::UpdatePart(Activities(), EventActivity, Validate);
}
bool EventsManage::DeleteEventActivity(const Variant& EventId, const Variant& ActivityId) {
  return data::DeletePart(Activities(), EventId, ActivityId);
}

// Whether a line of a stored reservation books the activity, as the activity's reserved
// activities are listed (one row looked for, not the lines loaded).
bool EventsManage::EventActivityInUse(const Variant&, const Variant& EventActivityId) {
  // The inner join leaves out a line whose reservation row no longer exists, so such a leftover
  // does not count as a booking. The event id is not needed, as the activity's id alone selects
  // the lines.
  ado::RowReader rows(com::Call(
      data::Document(), "GetDataSet",
      "SELECT TOP 1 eera.Id FROM events_event_reservations_activities eera INNER JOIN events_event_reservations eer ON "
      "eera.FKReservationId = eer.Id WHERE eera.FKActivityId = " +
          kit::VToSQL(EventActivityId.Deref(), benivo::icFOREIGN_KEY)));
  // The record set is tested first, since a query that gave none has no end to ask about; that
  // case answers "not in use".
  return rows.HasRecordset() && !rows.AtEnd();
}

// Supplies the shared action check with what is particular to activities: the verbs for its
// messages, how to load a stored activity, how to make a blank one for event 0, and the extra rule
// in `reason`.
bool EventsManage::IsValidEventActivityAction(const Variant& EventActivityId, const Variant& Action,
                                              Variant& errormessage, Variant& EventActivityObject) {
  static constexpr data::ActionVerb kVerbs[] = {
      {EventsActions::Create, "Create"},
      {EventsActions::Edit, "Edit"},
      {EventsActions::Delete, "Delete"},
      {EventsActions::Copy, "Copy"},
      {EventsActions::EditReservationFields, "change the reservation information for"}};
  constexpr const char* kInUse = "The event has reservations that include the activity.";
  // Has three answers: an empty string for the fields of an activity with id 0, the in-use text
  // when reservations block the action, and no value when this rule has nothing to say. The empty
  // string and no value are different answers and must not be merged.
  const auto reason = [](std::int32_t action, std::int32_t id, const Variant& found) -> std::optional<std::string> {
    const bool exists = found.IsObject() && !found.IsNothing();
    const bool fields = action == EventsActions::EditReservationFields;
    if (fields && id == 0) return std::string();  // a new activity's fields
    // The booking query runs last, and only for a delete or a change of reservation fields on an
    // activity that was found. Create, Edit and Copy never reach it, so a booked activity can
    // still be edited. The empty first argument stands for the event id, which EventActivityInUse
    // ignores.
    if ((fields || action == EventsActions::Delete) && exists &&
        com::Call(Manage(), "EventActivityInUse", Variant(), id).ToBool())
      return std::string(kInUse);
    return std::nullopt;
  };
  return data::ValidAction(
      "event activity", kVerbs, EventActivityId, Action,
      [](std::int32_t id) { return com::Call(Manage(), "GetEventActivity", id); },
      [this] { return GetNewEventActivity(Variant(std::int32_t{0})); }, errormessage, EventActivityObject, reason);
}

// Hands out a new field object as it is constructed; no defaults are put on it and nothing is
// stored.
Variant EventsManage::GetNewEventActivityReservationField() {
  return Variant(com::MakeObject<cEventActivityReservationField>().get());
}

// Makes a cEventReservationActivityField, a different class from the one above although the names
// differ only in word order.
Variant EventsManage::GetNewEventReservationActivityField() {
  return Variant(com::MakeObject<cEventReservationActivityField>().get());
}

}  // namespace events
