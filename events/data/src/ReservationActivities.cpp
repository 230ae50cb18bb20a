// The activities booked on reservations (see data/EventsManage.h and ReservationLines.h): their
// lists, by reservation, event or activity, an event's sponsorships and its count of booked
// activities, a line's rules, and the writing of a reservation's lines inside its save.
#include <algorithm>
#include <map>

#include "ReservationLines.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "data/ReservationFieldsXml.h"
#include "data/SqlFragment.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"

namespace events {

using com::Variant;

namespace {

constexpr const char* kLineColumns[] = {"Id",    "FKReservationId", "FKActivityId", "Quantity",       "Price",
                                        "Notes", "CreateUser",      "CreateDate",   "LastUpdateUser", "LastUpdateDate"};

// The values of a list's rows that are not columns of the lines' table.
enum Joined : unsigned { kDonor = 1, kSponsorship = 2, kDonorName = 4, kActivityName = 8 };

// The joins of the by-event lists: a line, its reservation, its activity and the donor.
constexpr const char* kByEventFrom =
    "FROM (((events_event_reservations_activities eera INNER JOIN events_event_reservations eer ON "
    "eera.FKReservationId = "
    "eer.id) INNER JOIN events_event_activities eea ON eera.FKActivityID = eea.Id) LEFT JOIN donor_donors dd ON "
    "eer.FKDonorId = dd.Id) ";

std::string IdLiteral(const Variant& v) { return kit::VToSQL(v.Deref(), benivo::icFOREIGN_KEY); }

// The lines of `sql`'s rows. A listed line (`listed`) counts as changed when its row held notes or
// field values, as if they had been assigned, so that saving its reservation writes it again.
Variant Lines(const std::string& sql, unsigned joined, bool listed = true) {
  auto list = com::MakeObject<cEventReservationActivities>();
  const auto make = [] { return com::ComPtr<kit::FieldRecord>(com::MakeObject<cEventReservationActivity>().get()); };
  std::vector<bool> valued;
  const auto more = [joined, &valued](kit::FieldRecord& r, const data::RowValue& row) {
    auto& line = dynamic_cast<cEventReservationActivity&>(r);
    const Variant info = row("ReservationInfo");
    valued.push_back(!info.IsNull() || !row("Notes").IsNull());
    if (!info.IsNull()) {
      const Variant values = data::ReadReservationFieldValuesXml(info.ToDisplayString());
      if (values.IsObject() && !values.IsNothing()) line.SetReservationFieldValues(values);
    }
    const auto store = [&](const char* column, const char* field) {
      const Variant v = row(column);
      if (!v.IsNull()) line.Store(field, v);
    };
    if (joined & kDonor) store("FKDonorId", "FKdonorId");
    if (joined & kSponsorship) {
      const Variant v = row("ActivitySponsorship");
      if (!v.IsNull()) line.SetSponsorship(v);
    }
    if (joined & kDonorName) {
      store("DonorName", "DonorName");
      line.Store("DonorExists", Variant(!row("DonorIdCheck").IsNull()));
    }
    if (joined & kActivityName) store("ActivityName", "ActivityName");
  };
  const auto found = data::LoadRecords(sql, kLineColumns, make, more);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto& x = found[i];
    if (listed && valued[i]) x->SetIsDirty(Variant(true));
    Variant key(x->Int("Id"));
    list->Add(Variant(x.get()), key);
  }
  return Variant(list.get());
}

cEventReservationActivity* AsLine(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsObject() ? dynamic_cast<cEventReservationActivity*>(d.RawDispatch()) : nullptr;
}

constexpr const char* kActivityGone =
    "The event activity no longer exists.\r\nIt may have been deleted by another user.";

std::string Remaining(std::int32_t left) {
  return "The quantity entered exceeds the maximum remaining available for the activity (" + std::to_string(left) +
         ").";
}

bool Found(const Variant& v) { return v.IsObject() && !v.IsNothing(); }

// DeleteEventReservationActivity: a removed line's row by its id. A line without an id is
// reported and has no statement; a failing statement is reported with the line's id and ends
// the save (the transaction rolls back).
void DeleteLine(const Variant& doc, std::int32_t id) {
  if (id == 0) {
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "Could not delete event reservation activity because event reservation activity id is not valid "
              "(reservationativityid=0)");
    return;
  }
  try {
    com::Call(doc, "Execute", "DELETE FROM events_event_reservations_activities WHERE Id=" + std::to_string(id));
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "Event reservation activity could not be deleted (reservationactivityid=" + std::to_string(id) +
                  ", err=" + e.description() + ")",
              std::int32_t{1717});
    throw data::Reported{};
  }
}

std::string IdList(const std::vector<std::int32_t>& ids) {
  std::string list;
  for (std::int32_t id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
  return list;
}

// The places of the activities a save books, as each line's own check sees them while the lines
// are written one after the other: every stored line of the activity but the line's own row, so
// the lines of this save written before it count and the ones after it do not yet. Read once,
// after the activities' rows are held, and kept up to date as the lines are deleted and written.
class Places {
 public:
  Places(const Variant& doc, std::int32_t eventId, const std::vector<std::int32_t>& activities) {
    if (activities.empty()) return;
    const std::string ids = IdList(activities);
    ado::RowReader a(com::Call(doc, "GetDataSet",
                               "SELECT Id, QuantityAvailable FROM events_event_activities WHERE FKEventId = " +
                                   std::to_string(eventId) + " AND Id IN (" + ids + ")"));
    for (; !a.AtEnd(); a.MoveNext())
      available_[a.Value(std::size_t{0}).ToInt32()] = Number(a.Value(std::size_t{1}));
    ado::RowReader r(com::Call(
        doc, "GetDataSet",
        "SELECT Id, FKActivityId, Quantity FROM events_event_reservations_activities WHERE FKActivityId IN (" + ids + ")"));
    for (; !r.AtEnd(); r.MoveNext()) {
      const Row row{r.Value(std::size_t{1}).ToInt32(), Number(r.Value(std::size_t{2}))};
      rows_[r.Value(std::size_t{0}).ToInt32()] = row;
      booked_[row.activity] += row.quantity;
    }
  }

  // The rules that depend on what is stored: the activity is still the event's, and the line's
  // quantity fits in what the other lines leave of it.
  void Check(cEventReservationActivity& line) const {
    const std::int32_t activity = line.Int("FKActivityId");
    const auto found = available_.find(activity);
    if (found == available_.end()) throw data::Refusal{kActivityGone, 1505, false};
    if (found->second <= 0) return;  // unlimited
    std::int32_t inUse = Booked(activity);
    if (const Row* own = Own(line); own && own->activity == activity) inUse -= own->quantity;
    if (line.Int("Quantity") + inUse > found->second) throw data::Refusal{Remaining(found->second - inUse), 1507, true};
  }
  void Deleted(std::int32_t id) {
    const auto it = rows_.find(id);
    if (it == rows_.end()) return;
    booked_[it->second.activity] -= it->second.quantity;
    rows_.erase(it);
  }
  void Written(cEventReservationActivity& line) {
    const Row now{line.Int("FKActivityId"), line.Int("Quantity")};
    if (const Row* own = Own(line)) {
      booked_[own->activity] -= own->quantity;
      rows_[line.Int("Id")] = now;
    }
    booked_[now.activity] += now.quantity;
  }

 private:
  struct Row {
    std::int32_t activity = 0, quantity = 0;
  };
  static std::int32_t Number(const Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.ToInt32(); }
  std::int32_t Booked(std::int32_t activity) const {
    const auto it = booked_.find(activity);
    return it == booked_.end() ? 0 : it->second;
  }
  const Row* Own(cEventReservationActivity& line) const {
    if (line.IsNew()) return nullptr;
    const auto it = rows_.find(line.Int("Id"));
    return it == rows_.end() ? nullptr : &it->second;
  }

  std::map<std::int32_t, std::int32_t> available_, booked_;
  std::map<std::int32_t, Row> rows_;
};

}  // namespace

namespace data {

bool ValidateLine(cEventReservationActivity& line, const cEventReservationActivities* lines,
                  std::int32_t reservationId) {
  if (!line.IsNew() && line.Int("FKReservationId") == 0)
    return data::RefuseUser("A valid reservation id is required.", 1002, false);
  const std::int32_t activityId = line.Int("FKActivityId");
  ActivityLookup activities;
  const Variant activity = activityId != 0 ? activities.Find(activityId) : Variant::Nothing();
  if (activityId != 0 && !Found(activity)) return data::RefuseUser(kActivityGone, 1505, false);
  const std::int32_t quantity = line.Int("Quantity");
  if (quantity <= 0) return data::RefuseUser("The event reservation activity quantity is required.", 1506, true);
  if (!Found(activity)) return true;
  auto* a = dynamic_cast<cEventActivity*>(activity.RawDispatch());
  const std::int32_t available = a ? a->Int("QuantityAvailable") : 0;
  if (available <= 0) return true;  // unlimited
  std::int32_t inUse = 0;
  if (lines) {
    // The stored lines of this reservation are in `lines` as they now are: every line of the save
    // with another id counts. Unsaved lines all have the id 0 and do not count each other here;
    // the check of each line as it is written counts the lines written before it.
    inUse = a->QuantityInUse(com::Missing(), Variant(reservationId));
    const std::int32_t id = line.Int("Id");
    for (const Variant& other : lines->View())
      if (com::Get(other, "Id").ToInt32() != id && com::Get(other, "FKActivityId").ToInt32() == activityId)
        inUse += com::Get(other, "Quantity").ToInt32();
  } else {
    inUse = a->QuantityInUse(Variant(line.Int("Id")), com::Missing());
  }
  if (quantity + inUse > available) return data::RefuseUser(Remaining(available - inUse), 1507, true);
  return true;
}

ReservationLines::ReservationLines(cEventReservation& reservation) {
  if (!reservation.ActivitiesLoaded()) return;
  const Variant lines = reservation.Activities();
  lines_ = dynamic_cast<cEventReservationActivities*>(lines.RawDispatch());
}

bool ReservationLines::WellFormed() const {
  if (!lines_) return true;
  for (const Variant& item : lines_->View()) {
    cEventReservationActivity* line = AsLine(item);
    if (!line) {
      com::Call(modkit::Shell(), "ErrorUnexpected",
                "The UpdateEventReservationActivity method requires a valid event reservation activity class");
      return false;
    }
    if (line->Int("FKActivityId") == 0) {
      com::Call(modkit::Shell(), "ErrorUnexpected",
                "The UpdateEventReservationActivity method requires a valid activity id");
      return false;
    }
  }
  return true;
}

bool ReservationLines::Validate(std::int32_t reservationId) const {
  if (!lines_) return true;
  ActivityLookup activities;  // each activity read once for all the lines
  for (const Variant& item : lines_->View())
    if (!ValidateLine(*AsLine(item), lines_, reservationId)) return false;
  return true;
}

bool ReservationLines::Changed() const {
  if (!lines_) return false;
  for (const Variant& item : lines_->View())
    if (AsLine(item)->IsNew() || AsLine(item)->IsDirty()) return true;
  for (const Variant& gone : lines_->DeletedItems()->Items())
    if (AsLine(gone) && !AsLine(gone)->IsNew()) return true;
  return false;
}

void ReservationLines::Write(const Variant& doc, std::int32_t reservationId, std::int32_t eventId) {
  written_.clear();
  reservationId_ = reservationId;
  if (!lines_) return;
  std::vector<std::int32_t> activities;
  std::map<std::int32_t, std::int32_t> mine;  // the places this reservation takes, by activity
  for (const Variant& item : lines_->View()) {
    const std::int32_t a = AsLine(item)->Int("FKActivityId");
    if (std::find(activities.begin(), activities.end(), a) == activities.end()) activities.push_back(a);
    mine[a] += AsLine(item)->Int("Quantity");
  }
  std::sort(activities.begin(), activities.end());
  // The activities' rows first: a second program saving lines of them waits here until this
  // transaction ends, and then sees these lines.
  if (!activities.empty())
    com::Call(doc, "Execute",
              "UPDATE events_event_activities SET QuantityAvailable = QuantityAvailable WHERE Id IN (" +
                  IdList(activities) + ")");
  Places places(doc, eventId, activities);
  for (const Variant& gone : lines_->DeletedItems()->Items())
    if (AsLine(gone) && !AsLine(gone)->IsNew()) {
      DeleteLine(doc, AsLine(gone)->Int("Id"));
      places.Deleted(AsLine(gone)->Int("Id"));
    }
  const std::string reservation = kit::VToSQL(Variant(reservationId), benivo::icFOREIGN_KEY);
  for (const Variant& item : lines_->View()) {
    cEventReservationActivity& line = *AsLine(item);
    places.Check(line);
    if (line.IsNew() || line.IsDirty()) places.Written(line);
    const auto lit = [&line](const char* field, std::int32_t kind) { return kit::VToSQL(line.Field(field), kind); };
    const std::string values = data::BuildReservationFieldValuesXml(Variant(line.ReservationFieldValues().get()));
    if (line.IsNew()) {  // InsertEventReservationActivity
      line.Put("CreateUser", Variant(CurrentUserId()));
      line.Put("CreateDate", Variant(Now()));
      com::Call(
          doc, "Execute",
          "INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price, Notes, "
          "ReservationInfo, CreateUser, CreateDate) VALUES (" +
              reservation + ", " + lit("FKActivityId", benivo::icFOREIGN_KEY) + ", " +
              lit("Quantity", benivo::icNUMBER) + ", " + lit("Price", benivo::icNUMBER) + ", " +
              lit("Notes", benivo::icSTRING) + ", " + kit::VToSQL(Variant(values), benivo::icSTRING) + ", " +
              lit("CreateUser", benivo::icNUMBER) + ", " + lit("CreateDate", benivo::icDATE) + ")");
      ado::RowReader k(
          com::Call(doc, "GetDataSet", std::string("SELECT @@IDENTITY"), std::int32_t{3}, std::int32_t{3}));
      written_.push_back({&line, k.AtEnd() ? Variant() : k.Value(std::size_t{0})});
    } else if (line.IsDirty()) {  // EditEventReservationActivity
      line.Put("LastUpdateUser", Variant(CurrentUserId()));
      line.Put("LastUpdateDate", Variant(Now()));
      com::Call(doc, "Execute",
                "UPDATE events_event_reservations_activities SET FKReservationId = " + reservation +
                    ", FKActivityId = " + lit("FKActivityId", benivo::icFOREIGN_KEY) +
                    ", Quantity = " + lit("Quantity", benivo::icNUMBER) +
                    ", Price = " + lit("Price", benivo::icNUMBER) + ", Notes = " + lit("Notes", benivo::icSTRING) +
                    ", ReservationInfo = " + kit::VToSQL(Variant(values), benivo::icSTRING) +
                    ", LastUpdateUser = " + lit("LastUpdateUser", benivo::icNUMBER) + ", LastUpdateDate = " +
                    lit("LastUpdateDate", benivo::icDATE) + " WHERE Id = " + std::to_string(line.Int("Id")));
      written_.push_back({&line, Variant()});
    }
  }
  if (activities.empty()) return;
  // The guard: each booked activity is the event's and its stored lines, these included, fit.
  ado::RowReader rows(com::Call(
      doc, "GetDataSet",
      "SELECT eea.Id, eea.QuantityAvailable, (SELECT SUM(eera.Quantity) FROM events_event_reservations_activities eera "
      "WHERE eera.FKActivityId = eea.Id) As Booked FROM events_event_activities eea WHERE eea.FKEventId = " +
          std::to_string(eventId) + " AND eea.Id IN (" + IdList(activities) + ")"));
  std::map<std::int32_t, bool> seen;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    const std::int32_t id = rows.Value(std::size_t{0}).ToInt32(), available = rows.Value(std::size_t{1}).ToInt32();
    const Variant booked = rows.Value(std::size_t{2});
    seen[id] = true;
    const std::int32_t total = booked.IsNull() ? 0 : booked.ToInt32();
    if (available > 0 && total > available) throw Refusal{Remaining(available - (total - mine[id])), 1507, true};
  }
  for (std::int32_t a : activities)
    if (!seen.count(a)) throw Refusal{kActivityGone, 1505, false};
}

void ReservationLines::Committed() {
  for (const Written& w : written_) {
    if (!w.key.IsEmpty()) {
      if (!w.key.IsNull()) w.line->SetId(w.key);
      w.line->SetIsNew(Variant(false));
    }
    w.line->Store("FKReservationId", Variant(reservationId_));  // a written line keeps its changed flag
  }
  written_.clear();
  if (lines_) lines_->DeletedItems()->Clear();
}

}  // namespace data

// ---- the members ----

Variant EventsManage::GetEventSponsorships(const Variant& EventId) {
  try {
    return Lines(
        std::string("SELECT eera.*, eer.FKDonorId, dd.Id As DonorIdCheck, dd.Display As DonorName, eea.Name As "
                    "ActivityName ") +
            kByEventFrom + "WHERE eer.FKEventId=" + IdLiteral(EventId) +
            " AND eea.Sponsorship <> 0 ORDER BY dd.Display, eea.Name",
        kDonor | kDonorName | kActivityName);
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventSponsorships", e.description());
    return {};
  }
}

Variant EventsManage::GetNewEventReservationActivity(const Variant& ReservationId) {
  return data::NewRecord(com::ComPtr<kit::FieldRecord>(com::MakeObject<cEventReservationActivity>().get()),
                         "FKReservationId", ReservationId);
}

Variant EventsManage::GetEventReservationActivity(const Variant& Id) {
  try {
    const Variant found =
        Lines("SELECT * FROM events_event_reservations_activities WHERE Id=" + std::to_string(Id.Deref().ToInt32()), 0,
              false);
    auto* lines = dynamic_cast<cEventReservationActivities*>(found.RawDispatch());
    return lines->View().empty() ? Variant::Nothing() : lines->View().front();
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventReservationActivity", e.description());
    return Variant::Nothing();
  }
}

Variant EventsManage::GetEventReservationActivities(const Variant& ReservationId, const Variant& EventId) {
  try {
    if (!ReservationId.IsMissing())
      return Lines(
          "SELECT * FROM events_event_reservations_activities WHERE FKReservationId=" + IdLiteral(ReservationId), 0);
    if (EventId.IsMissing()) com::Raise(5, "EventsManage", "Neither a reservation nor an event was given.");
    return Lines(std::string("SELECT eera.*, eer.FKDonorId, eea.Sponsorship As ActivitySponsorship ") + kByEventFrom +
                     "WHERE eer.FKEventId=" + IdLiteral(EventId),
                 kDonor | kSponsorship);
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventReservationActivities", e.description());
    return {};
  }
}

std::int32_t EventsManage::GetEventReservationActivitiesCount(const Variant& EventId) {
  try {
    // The different activities that the lines of the event's reservations book (an event's few
    // lines grouped through the reservations' event index).
    ado::RowReader rows(com::Call(
        data::Document(), "GetDataSet",
        "SELECT COUNT(*) As ActivitiesCount FROM (SELECT eera.FKActivityId FROM events_event_reservations_activities "
        "eera INNER JOIN events_event_reservations eer ON eera.FKReservationId = eer.id WHERE eer.FKEventId=" +
            IdLiteral(EventId) + " GROUP BY eera.FKActivityId) sq "));
    return rows.AtEnd() ? 0 : rows.Value(std::size_t{0}).ToInt32();
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventReservationActivitiesCount", e.description());
    return 0;
  }
}

Variant EventsManage::GetEventActivityReservations(const Variant& ActivityId, const Variant& OrderBy) {
  try {
    std::string sql =
        "SELECT eera.*, eer.FKDonorId, dd.Id As DonorIdCheck, dd.Display As DonorName FROM "
        "((events_event_reservations_activities eera INNER JOIN events_event_reservations eer ON eera.FKReservationId "
        "= "
        "eer.id) LEFT JOIN donor_donors dd ON eer.FKDonorId = dd.Id) WHERE FKActivityId=" +
        IdLiteral(ActivityId);
    // An ordering that is given must be one (an empty text is none).
    if (!OrderBy.IsMissing()) {
      const std::string order = OrderBy.Deref().ToDisplayString();
      if (!data::FragmentAccepted(order, data::FragmentGrammar::Ordering, {"eera", "eer", "dd"}))
        com::Raise(5, "EventsManage", "The ordering is not valid: " + order);
      sql += " ORDER BY " + order;
    }
    return Lines(sql, kDonor | kDonorName);
  } catch (const com::ComError& e) {
    data::ReportFailure("GetEventActivityReservations", e.description());
    return {};
  }
}

bool EventsManage::ValidateEventReservationActivity(const Variant& EventReservationActivityObject,
                                                    const Variant& EventReservationActivitiesObject) {
  cEventReservationActivity* line = AsLine(EventReservationActivityObject);
  if (!line) {
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "The Validate method requires a valid event reservation activity object");
    return false;
  }
  const Variant& given = EventReservationActivitiesObject.Deref();
  const auto* lines = given.IsObject() ? dynamic_cast<cEventReservationActivities*>(given.RawDispatch()) : nullptr;
  try {
    return data::ValidateLine(*line, lines, line->Int("FKReservationId"));
  } catch (const com::ComError& e) {
    data::ReportFailure("ValidateEventReservationActivity", e.description());
    return false;
  }
}

}  // namespace events
