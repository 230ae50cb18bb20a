// Validation and saving of events (see data/EventsManage.h).
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/text.h"

#include <cmath>

namespace events {

using com::Variant;

namespace {

using benivo::icDATE;
using benivo::icFOREIGN_KEY;
using benivo::icNUMBER;
using benivo::icSTRING;

// One column of the event table. The kind tells VToSQL how to write the value as a literal. Insert
// and edit both walk the same list, so a column added there reaches both statements; it must also
// go into the search's kLoadedColumns, or a loaded event would lack it and the next edit would
// write it back without its stored value.
struct Column {
  const char* name;
  std::int32_t kind;
};

// The columns an insert and an edit write, in this order.
constexpr Column kEventColumns[] = {
    {"Name", icSTRING},         {"Description", icSTRING},     {"FKLocationId", icNUMBER},
    {"StartDateTime", icDATE},  {"EndDateTime", icDATE},       {"RSVPDateTime", icDATE},
    {"MaxCapacity", icNUMBER},  {"MinCapacity", icNUMBER},     {"FKCategoryId", icNUMBER},
    {"FKStatusId", icNUMBER},   {"FKCoordinatorId", icNUMBER}, {"RevenueGoal", icNUMBER},
    {"AttendanceGoal", icNUMBER}, {"FKFundId", icFOREIGN_KEY}, {"FKCampaignId", icFOREIGN_KEY},
    {"FKAppealId", icFOREIGN_KEY}, {"Notes", icSTRING}};

// The field's name serves as the column's name too, so a record must hold each value under the
// name the table uses.
std::string Lit(const kit::FieldRecord& r, const char* field, std::int32_t kind) {
  return kit::VToSQL(r.Field(field), kind);
}

// A date's whole-day part and its time of day, in seconds.
double DayOf(const Variant& v) { return std::trunc(v.ToDate().days); }
// The fraction of the day is rounded to whole seconds: 45000.5 gives 43200, so there is a time,
// and 45000.0 gives 0, so there is none. A fraction such as 0.999999 rounds up to 86400, which the
// remainder turns into 0, so it counts as midnight too.
bool HasTime(const Variant& v) {
  const double d = v.ToDate().days;
  return std::lround(std::fabs(d - std::trunc(d)) * 86400.0) % 86400 != 0;
}

// Answers false in either case, so a rule can report and leave in one return statement. Rules on
// what was typed pass stop as true; a list entry that has vanished passes false, which adds the
// hint about another user and hands ErrorUser a further false.
bool Fail(const std::string& message, std::int32_t code, bool stop) {
  if (stop)
    com::Call(modkit::Shell(), "ErrorUser", message, code);
  else
    com::Call(modkit::Shell(), "ErrorUser", message + "\r\nIt may have been deleted by another user.", code, false);
  return false;
}

// The getter is the name of a ListManage member. An entry counts as present only when the answer
// is an object other than Nothing.
bool InList(const char* getter, std::int32_t id) {
  Variant found = com::Call(com::Get(kit::GetEventsServices(), "ListManage"), getter, id);
  return found.IsObject() && !found.IsNothing();
}

// Null for a value that is no object or an object of another class. The pointer is borrowed: the
// caller's Variant has to keep the event alive while it is used.
cEvent* AsEvent(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<cEvent*>(d.RawDispatch()) : nullptr;
}

}  // namespace

// The rules run in a fixed order and the first one broken is reported and ends the check, so the
// user sees one message at a time. The date rules come before the list rules, which need lookups.
// ValidateEvent and the save in UpdateEvent both end up here.
bool EventsManage::Validate(cEvent& e) {
  const Variant start = e.Field("StartDateTime"), end = e.Field("EndDateTime"), rsvp = e.Field("RSVPDateTime");
  if (benivo::TrimBlanks(e.Text("Name")).empty()) return Fail("The event name is required.", 1500, true);
  // A start with a time alone, such as 0.5, has day 0 and is refused as missing.
  if (DayOf(start) == 0) return Fail("The event start date is required.", 1501, true);
  // The end may be left out altogether: 0 has neither day nor time and passes. A time alone, such
  // as 0.75, is refused.
  if (HasTime(end) && DayOf(end) == 0) return Fail("The event end date is required if an end time is entered.", 1502, true);
  // Compared only when an end was given; otherwise an end of 0 would lie before every later start.
  // Times count as well: a start of 45000.5 with an end of 45000.25 is refused, while equal values
  // pass.
  if ((DayOf(end) != 0 || HasTime(end)) && start.ToDate().days > end.ToDate().days)
    return Fail("The event end date cannot be before the event start date.", 1503, true);
  if (HasTime(rsvp) && DayOf(rsvp) == 0)
    return Fail("The event RSVP date is required if an RSVP time is entered.", 1504, true);
  // The getter has two readings: for kLists it names a ListManage member, for kCodes it is the
  // name of a code list.
  struct ListRule {
    const char* field;
    const char* getter;
    const char* message;
    std::int32_t code;
  };
  static constexpr ListRule kLists[] = {
      {"FKLocationId", "GetEventLocation", "The selected event location no longer exists.", 1505},
      {"FKCategoryId", "GetEventCategory", "The selected event category no longer exists.", 1506},
      {"FKStatusId", "GetEventStatus", "The selected event status no longer exists.", 1507},
      {"FKCoordinatorId", "GetEventCoordinator", "The selected event coordinator no longer exists.", 1508}};
  static constexpr ListRule kCodes[] = {{"FKFundId", "fund", "The selected fund no longer exists.", 1509},
                                        {"FKCampaignId", "campaign", "The selected campaign no longer exists.", 1510},
                                        {"FKAppealId", "giftsource", "The selected appeal no longer exists.", 1511}};
  // A list that cannot be read is the validation's own failure, reported and answered false; the
  // user's report of a rule stays outside it, so a report that stops the page reaches the caller.
  auto missing = [&](const ListRule& r, bool codeList) {
    const std::int32_t id = e.Int(r.field);
    // An id of 0 means nothing was chosen, which is allowed, so no lookup is made.
    if (id == 0) return false;
    try {
      return !(codeList ? data::InCodeList(r.getter, id) : InList(r.getter, id));
    } catch (const com::ComError& x) {
      data::ReportFailure("ValidateEvent", x.description());
      // Reported only carries the news that the message is already out; the outer catch turns it
      // into false without a second report.
      throw data::Reported{};
    }
  };
  try {
    for (const ListRule& r : kLists)
      if (missing(r, false)) return Fail(r.message, r.code, false);
    for (const ListRule& r : kCodes)
      if (missing(r, true)) return Fail(r.message, r.code, false);
  } catch (const data::Reported&) {
    return false;
  }
  return true;
}

// The entry for callers by name. Nothing is tested before the cast so that it gets its own
// message; other values that are no event are reported as a type mismatch.
bool EventsManage::ValidateEvent(Variant& EventObject) {
  const Variant& arg = EventObject.Deref();
  if (arg.IsNothing()) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The Validate method requires a valid event object");
    return false;
  }
  cEvent* e = AsEvent(arg);
  if (!e) {
    data::ReportFailure("ValidateEvent", "Type mismatch");
    return false;
  }
  return Validate(*e);
}

// Fills a RecordSave with the event, its checks and its two statements, and leaves running them to
// SaveRecord. The edit right is checked before the arguments are looked at. The answer tells
// whether the save succeeded, not whether the pages were refreshed.
bool EventsManage::UpdateEvent(const Variant& EventObject, const Variant& Validate, const Variant& ForceUpdate) {
  if (!data::EditAllowed()) return false;
  cEvent* e = AsEvent(EventObject);
  if (!e) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The UpdateEvent method requires a valid event object");
    return false;
  }
  // Both options count as true when left out, and a missing argument is recognised before its
  // value is read.
  const bool validate = Validate.IsMissing() || Validate.Deref().ToBool();
  const bool force = ForceUpdate.IsMissing() || ForceUpdate.Deref().ToBool();
  data::RecordSave save;
  save.record = e;
  save.eventId = e->Int("Id");
  // An unchanged event is not written, and not looked for.
  save.requireEvent = !e->IsNew() && e->IsDirty();
  // The parameter Validate hides the method of that name, hence the explicit this.
  if (validate) save.validate = [this, e] { return this->Validate(*e); };
  save.insertMember = "InsertEvent";
  save.editMember = "EditEvent";
  save.updateMember = "UpdateEvent";
  bool tried = false;  // the insert or edit statement was run (it may have failed)
  save.insert = [e, &tried](const Variant& doc) {
    // Set before anything that can fail, so a statement that raises an error still counts as
    // tried. The flag is a local captured by reference, so the callback must not outlive this
    // call.
    tried = true;
    // The stamps go into the record first and the literals are then read from it, so record and
    // row carry the same user and time.
    e->Put("CreateUser", Variant(data::CurrentUserId()));
    e->Put("CreateDate", Variant(data::Now()));
    std::string columns, values;
    // Names and values grow in the same pass, which keeps their positions matched. Each piece ends
    // in a comma, so CreateUser and CreateDate can follow directly.
    for (const Column& c : kEventColumns) {
      columns += std::string(c.name) + ", ";
      values += Lit(*e, c.name, c.kind) + ", ";
    }
    com::Call(doc, "Execute",
              "INSERT INTO events_event_info (" + columns + "CreateUser, CreateDate) VALUES (" + values +
                  Lit(*e, "CreateUser", icNUMBER) + ", " + Lit(*e, "CreateDate", icDATE) + ")");
  };
  save.edit = [e, &tried](const Variant& doc) {
    tried = true;
    e->Put("LastUpdateUser", Variant(data::CurrentUserId()));
    e->Put("LastUpdateDate", Variant(data::Now()));
    std::string sets;
    // Each assignment ends in a comma because the LastUpdate stamps always follow. The Create
    // stamps are left as the insert wrote them.
    for (const Column& c : kEventColumns) sets += std::string(c.name) + " = " + Lit(*e, c.name, c.kind) + ", ";
    com::Call(doc, "Execute",
              "UPDATE events_event_info SET " + sets + "LastUpdateUser = " + Lit(*e, "LastUpdateUser", icNUMBER) +
                  ", LastUpdateDate = " + Lit(*e, "LastUpdateDate", icDATE) + " WHERE Id = " + std::to_string(e->Int("Id")));
  };
  const bool saved = data::SaveRecord(save);
  // The pages are told after a statement that failed too (its step has reported it): only a save
  // that stopped before writing leaves them alone.
  if ((saved || tried) && force) data::RefreshPages();
  return saved;
}

}  // namespace events
