// The volunteer hours' data access (see volunteers/HourManage.h).
#include "volunteers/HourManage.h"

#include <map>
#include <optional>

#include "Access.h"
#include "com/strings.h"
#include "volunteers/Collections.h"
#include "volunteers/Enums.h"
#include "volunteers/Hour.h"
#include "volunteers/Job.h"
#include "volunteers/JobManage.h"
#include "volunteers/Volunteer.h"
#include "volunteers/VolunteerManage.h"

namespace volunteers {

using com::Variant;
using namespace detail;

namespace {

constexpr const char* kColumns[] = {"Id",      "FKDonorId", "Display",    "FKJobId",        "JobTitle",
                                    "StartDate", "EndDate", "StartTime",  "EndTime",        "Hours",
                                    "Notes",   "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate"};

std::vector<com::ComPtr<events::kit::FieldRecord>> Load(const std::string& sql) {
  return events::kit::LoadRecords(sql, kColumns, [] {
    return com::ComPtr<events::kit::FieldRecord>(com::MakeObject<cHour>().get());
  });
}

// "The selected <what> for the <hours> hours recorded for <start> no longer exists." and the rest.
std::string GoneMessage(const cHour& h, const char* what, const char* select) {
  return std::string("The selected ") + what + " for the " + h.Field("Hours").ToString() + " hours " + "recorded for " +
         h.Field("StartDate").ToString() + " no longer exists.\r\nIt may have been deleted by another user.\r\n\r\nClick "
         "OK to continue and select another " + select + ".";
}

// The checks of an entry, under the job's and the volunteer's locks while they run (an id of 0
// names none, so takes none: a lock on record 0 would keep two users from recording hours
// without a job at once). Another user's lock is told by the document, whose report ends the
// check when it stops; when the report returns, the check ends all the same (1000), since the
// job or the volunteer could go while the entry is written for it. A document that answers no
// lock object at all makes the entry fail, with no message of its own (False). A problem is told
// to the user and raised.
bool Check(const cHour& h) {
  const std::int32_t job = h.Int("FKJobId"), donor = h.Int("FKDonorId");
  Variant jobLock, donorLock;
  const auto held = [](const char* entity, std::int32_t id, Variant& lock, const char* locked) {
    if (!IsObject(lock = events::kit::GetLock(entity, id))) return false;
    if (!events::kit::Locked(lock)) StopReported(1000, locked);
    return true;
  };
  if (job != 0 && !held("job", job, jobLock, "The job is locked by another user.")) return false;
  if (donor != 0 && !held("donor", donor, donorLock, "The volunteer is locked by another user.")) return false;
  if (donor != 0 && VolunteerManage::Profile(Variant(donor))->State() == stateNotAVolunteer) {
    const std::string message = GoneMessage(h, "volunteer", "volunteer");
    ReportUser(message, 1500);
    StopReported(1500, message);
  }
  if (job != 0 && !JobManage::Find(job)) {
    const std::string message = GoneMessage(h, "job", "job");
    ReportUser(message, 1501);
    StopReported(1501, message);
  }
  return true;
}

// Writes the entry by its flags (nothing for one neither new nor changed). The new key is not
// read back and the flags stay as they are: the caller drops the entry or loads it again, so
// saving a new entry twice through the same object inserts two rows.
void Write(cHour& h) {
  if (h.IsNew()) {
    h.Put("CreateUser", Variant(CurrentUserId()));
    h.Put("CreateDate", Variant(Now()));
    Execute("INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, StartDate, EndDate, "
            "StartTime, EndTime, Hours, Notes, CreateUser, CreateDate) VALUES (" +
            Sql(h.Field("FKDonorId"), kNumber) + ", " + Sql(h.Field("FKJobId"), kKey) + ", " +
            Sql(h.Field("StartDate"), kDate) + ", " + Sql(h.Field("EndDate"), kDate) + ", " +
            Sql(h.Field("StartTime"), kDateTime) + ", " + Sql(h.Field("EndTime"), kDateTime) + ", " +
            Sql(h.Field("Hours"), kNumber) + ", " + Sql(h.Field("Notes"), kText) + ", " +
            Sql(h.Field("CreateUser"), kNumber) + ", " + Sql(h.Field("CreateDate"), kDate) + ")");
    return;
  }
  if (!h.IsDirty()) return;
  h.Put("LastUpdateUser", Variant(CurrentUserId()));
  h.Put("LastUpdateDate", Variant(Now()));
  Execute("UPDATE volunteer_volunteer_hours SET  FKDonorId = " + Sql(h.Field("FKDonorId"), kKey) +
          ",  FKJobId = " + Sql(h.Field("FKJobId"), kKey) + ",  StartDate = " + Sql(h.Field("StartDate"), kDate) +
          ",  EndDate = " + Sql(h.Field("EndDate"), kDate) + ",  StartTime = " + Sql(h.Field("StartTime"), kDateTime) +
          ",  EndTime = " + Sql(h.Field("EndTime"), kDateTime) + ",  Hours = " + Sql(h.Field("Hours"), kNumber) +
          ",  Notes = " + Sql(h.Field("Notes"), kText) + ",  LastUpdateUser = " +
          Sql(h.Field("LastUpdateUser"), kNumber) + ",  LastUpdateDate = " + Sql(h.Field("LastUpdateDate"), kDate) +
          " WHERE Id = " + Sql(h.Field("Id"), kNumber));
}

void Remove(const cHour& h) { Execute("DELETE FROM volunteer_volunteer_hours WHERE Id = " + Sql(h.Field("Id"), kNumber)); }

}  // namespace

std::string HourManage::ReadingSql() {
  return std::string("SELECT vh.*, vj.Title as JobTitle, dd.Display as Display ") + " FROM ((volunteer_volunteer_hours vh " +
         " LEFT JOIN donor_donors dd ON vh.FKDonorId = dd.Id) " + " LEFT JOIN volunteer_jobs vj ON vh.FKJobId = vj.Id) ";
}

std::string HourManage::SearchSql(const Variant& donorId, const Variant& jobId) {
  std::string where;
  if (!donorId.Deref().IsEmpty()) where += " WHERE FKDonorId = " + Sql(donorId, kNumber);
  if (!jobId.Deref().IsEmpty()) where += (where.empty() ? " WHERE " : " AND ") + std::string("FKJobId = ") + Sql(jobId, kKey);
  return ReadingSql() + where + " ORDER BY vh.StartDate DESC, vh.EndDate DESC";
}

Variant HourManage::GetHour(const Variant& Id) {
  auto rows = Load(ReadingSql() + " WHERE vh.Id = " + Sql(Id, kNumber));
  return rows.empty() ? Variant::Nothing() : Variant(rows.front().get());
}

Variant HourManage::GetHoursBySearch(const Variant& SearchClass) {
  try {
    if (!IsObject(SearchClass)) {
      ReportUnexpected("The GetHoursBySearch method requires a valid search class");
      com::Raise(1717, "HourManage", "The GetHoursBySearch method requires a valid search class");
    }
    // An object of another class is no search class: its failure is the search's.
    auto& criteria = As<cHourCriteria>(SearchClass, "HourManage");
    auto list = com::MakeObject<cHours>();
    for (const auto& h : Load(SearchSql(criteria.Field("FKDonorId"), criteria.Field("FKJobId"))))
      list->AddKeyed(Variant(h.get()), h->Int("Id"));
    return Variant(list.get());
  } catch (const com::ComError& e) {
    ReportUnexpected("GetHoursBySearch could not be executed err=" + e.description() + ")", 1717);
    return {};
  }
}

namespace {
// The entry a member of HourManage was given. Anything else is reported, "The Validate method
// requires a valid hour object" for none, then "HourManage:<member>:…" (1717), and the member
// ends with that error.
cHour& HourArgument(const Variant& hour, const char* member) {
  const Variant& h = hour.Deref();
  std::string problem = "Type mismatch";
  if (h.IsNothing() || h.IsEmpty() || h.IsMissing()) {
    problem = "The Validate method requires a valid hour object";
    ReportUnexpected(problem);
  } else if (auto* entry = Maybe<cHour>(hour)) {
    return *entry;
  }
  const std::string message = std::string("HourManage:") + member + ":" + problem;
  ReportUnexpected(message, 1717);
  StopReported(1717, message);
}
}  // namespace

bool HourManage::ValidateHour(const Variant& Hour) {
  // Past the argument nothing is caught: a volunteer or job that is gone, another user's lock
  // and a failing lookup end the call with their error.
  return Check(HourArgument(Hour, "ValidateHour"));
}

bool HourManage::Save(const Variant& Hour) {
  auto& hour = HourArgument(Hour, "UpdateHour");
  if (!Check(hour)) return false;  // the entry's validation, as ValidateHour
  // From here a failing statement reaches the caller. A single save has no transaction of its
  // own: it is one statement, or none for an entry neither new nor changed.
  Write(hour);
  return true;
}

bool HourManage::UpdateHour(const Variant& Hour) { return Save(Hour); }

bool HourManage::Delete(const Variant& Hour) {
  try {
    auto& h = As<cHour>(Hour, "HourManage");
    if (h.IsNew()) return false;
    Remove(h);
    return true;
  } catch (const com::ComError& e) {
    // Reported, then the call ends with the error: in a batch the rest is undone.
    const std::string message = "Volunteer hours entry could not be deleted, err=" + e.description() + ")";
    ReportUnexpected(message, 1717);
    StopReported(1717, message);
  }
}

bool HourManage::DeleteHour(const Variant& Hour) { return Delete(Hour); }

void HourManage::SaveAll(cHours& hours) {
  // Every entry goes through the single save, which validates it, changed or not; its answer is
  // not looked at (an entry refused without a report stays unsaved and the batch goes on), and a
  // reported problem raises, which ends the batch.
  for (const Variant& v : hours.View()) Save(v);
  for (const Variant& v : hours.DeletedItems()->Items()) Delete(v);
}

void HourManage::UpdateHours(const Variant& Hours) {
  // A transaction that cannot begin reaches the caller as it is; past it every failure, a
  // collection that is none among them, rolls the batch back before it is told again with its
  // number.
  std::optional<Unit> unit(std::in_place);
  try {
    SaveAll(As<cHours>(Hours, "HourManage"));
    unit->Commit();
  } catch (const com::ComError& e) {
    unit.reset();
    ReportUser(e.description(), e.number());
  }
}

Variant HourManage::GetNewHour() {
  auto h = com::MakeObject<cHour>();
  h->SetIsNew(Variant(true));
  return Variant(h.get());
}

Variant HourManage::GetNewHours() { return Variant(com::MakeObject<cHours>().get()); }

bool HourManage::IsValidAction(const Variant& KeyId, const Variant& Action, Variant& Hour, const Variant& DisplayPopup) {
  static const std::map<std::int32_t, const char*> kRequests = {
      {HourActions::RecordJobHours, "Record Hours for this job"},
      {HourActions::RecordVolunteerHours, "Record Hours for this volunteer"},
      {HourActions::ViewJobHours, "View the recorded hours for this job"},
      {HourActions::ViewVolunteerHours, "View the recored hours for this volunteer"},
      {HourActions::Edit, "Edit the recorded hours"},
      {HourActions::Delete, "Delete the recorded hours"}};
  const std::int32_t action = Action.Deref().ToInt32();
  const auto request = kRequests.find(action);
  if (request == kRequests.end()) RefuseAction("A valid recorded hours action must be provided.");
  const std::string tail = std::string("The request to ") + request->second + " is no longer valid.\r\nClick OK to continue.";
  std::string message;
  if (action == HourActions::Edit || action == HourActions::Delete) {
    const Variant found = GetHour(KeyId);
    if (IsObject(found)) {
      if (!Hour.IsMissing()) Hour.Deref() = found;
    } else {
      message = "The recorded hours no longer exists.\r\n\r\n" + tail;
    }
  } else if (action == HourActions::RecordJobHours || action == HourActions::ViewJobHours) {
    if (!JobManage::Find(KeyId.Deref().ToInt32())) message = "The job no longer exists.\r\n\r\n" + tail;
  } else if (VolunteerManage::Profile(KeyId)->State() == stateNotAVolunteer) {
    message = "The volunteer no longer exists.\r\n\r\n" + tail;
  }
  return Answer(message, DisplayPopup);
}

const com::DispatchTable& HourManage::Table() const {
  using H = HourManage;
  static const auto t = com::DispatchTable::Build<H>("HourManage")
                            .Method("GetHour", &H::GetHour)
                            .Method("GetHoursBySearch", &H::GetHoursBySearch)
                            .Method("UpdateHour", &H::UpdateHour)
                            .Method("DeleteHour", &H::DeleteHour)
                            .Method("UpdateHours", &H::UpdateHours)
                            .Method("GetNewHour", &H::GetNewHour)
                            .Method("GetNewHours", &H::GetNewHours)
                            .Method("ValidateHour", &H::ValidateHour)
                            .Method("IsValidAction", &H::IsValidAction)
                            .Done();
  return t;
}

}  // namespace volunteers
