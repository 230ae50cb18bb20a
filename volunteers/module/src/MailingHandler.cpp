// The volunteer merge fields of mailings (see addin/MailingHandler.h).
#include "addin/MailingHandler.h"

#include <string>

#include "com/late.h"
#include "kit/AddinAnswers.h"
#include "kit/Common.h"
#include "procedures/common.h"

namespace volunteers::addin {

namespace {

using E = events::kit::MailingEntry;

// The year- and month-to-date sums of the donor's hours, from the first day of the year or month
// until today, as a sum over the recipient's own hours (by the donor's key) beside a key join of
// the donor's profile, so that a merge reads only its recipients' hours. The SQL Server
// conditions are the written ones (with the first day as a bound); the Jet ones compare with the first day as a date (a date
// text against a bracketed column compared as text, so the sums were always empty, and the
// first day itself was left out).
std::string ToDateCondition(bool sql, bool month, const std::string& alias) {
  const std::string day = alias + ".StartDate";
  // Tomorrow and the first day as subqueries of their own: a server works them out once for the
  // statement, not for each recipient's sum, and reads only the days between from the donor's
  // index (the first day only narrows what the written condition reads).
  const std::string today = "CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate())))";
  const std::string tomorrow = "(SELECT DateAdd(d,1," + today + "))";
  const std::string firstOfMonth = "DateAdd(d,1-Day(GetDate())," + today + ")";
  if (sql)
    return month ? "(((Year(" + day + ") = Year(getdate()) AND Month(" + day + ") = Month(getDate()))) AND ((" + day +
                       ") < " + tomorrow + ")) AND " + day + " >= (SELECT " + firstOfMonth + ")"
                 : "((Year(" + day + ") = Year(getDate())) AND (" + day + " < " + tomorrow + ")) AND " + day +
                       " >= (SELECT DateAdd(m,1-Month(GetDate())," + firstOfMonth + "))";
  return day + " >= DateSerial(Year(Date()), " + (month ? "Month(Date())" : "1") + ", 1) AND " + day +
         " < DateAdd(\"d\", 1, Date())";
}
E ToDateEntry(bool sql, bool month) {
  const std::string alias = month ? "vhm" : "vhy", hours = alias + "h";
  return {E::Query, month ? "volunteer-hours-info-monthtodate" : "volunteer-hours-info-yeartodate",
          "(SELECT Sum(" + hours + ".Hours) FROM volunteer_volunteer_hours " + hours + " WHERE " + hours +
              ".FKDonorId = T1.donorId AND " + ToDateCondition(sql, month, hours) + ") As " +
              (month ? "TotalHoursMTD" : "TotalHoursYTD"),
          " LEFT JOIN volunteer_volunteer_info " + alias + " ON T1.donorId = " + alias + ".FKDonorId "};
}

std::string AssignmentSelect() {
  return "SELECT va.StartDate, vj.Title As JobTitle FROM volunteer_job_assignments va INNER JOIN volunteer_jobs vj ON "
         "va.FKJobId=vj.Id ";
}

// The registrations come in three steps, the dialect asked afresh before each step that has one:
// the profile, manager and total joins (no dialect); the to-date joins of the dialect, the latest
// hours with its job and the nine mappings; the lookups of the dialect.
std::vector<E> ProfileEntries() {
  return {
      {E::Query, "volunteer-profiles", "vp.ScreenDate,vp.State As VolunteerState ,vp.StateString As VolunteerStateString ",
       " LEFT JOIN vw_volunteer_profiles vp ON T1.donorId = vp.FKdonorId "},
      {E::Query, "volunteer-managers", "vm.VolunteerManagerName",
       " LEFT JOIN (SELECT id As ManagerId, Display As VolunteerManagerName FROM donor_donors) vm ON vp.FKManagerId = "
       "vm.ManagerId "},
      // The donor's total as a correlated sum beside the profile's key join (the view groups every
      // donor's hours).
      {E::Query, "volunteer-hours-info",
       "(SELECT SUM(vhs.Hours) FROM volunteer_volunteer_hours vhs WHERE vhs.FKDonorId = vhi.FKDonorId) As TotalHours",
       " LEFT JOIN volunteer_volunteer_info vhi ON T1.donorId = vhi.FKDonorId "},
  };
}

std::vector<E> HoursEntries(bool sql) {
  std::vector<E> out = {
      ToDateEntry(sql, false),
      ToDateEntry(sql, true),
      // The donor's latest hour row by key: the latest day, of those the highest id (the donor's key
      // in the join too, so that an engine probes only the donor's rows for it).
      {E::Query, "volunteer-hours-recent-recorded",
       "vhr.FKDonorId As vhrFKDonorId, vhr.StartDate As MostRecentRecordDate, vhr.Hours As MostRecentRecordHours, "
       "vhr.FKJobId As MostRecentRecordJobId",
       " LEFT JOIN volunteer_volunteer_hours vhr ON vhr.FKDonorId = T1.donorId AND vhr.Id = (SELECT TOP 1 vhx.Id FROM "
       "volunteer_volunteer_hours vhx WHERE vhx.FKDonorId = T1.donorId ORDER BY vhx.StartDate DESC, vhx.Id DESC) "},
      {E::Query, "volunteer-hours-recent-recorded-job", "vhrj.Title As MostRecentRecordJobTitle",
       " LEFT JOIN volunteer_jobs vhrj ON vhr.FKJobId = vhrj.id "},
  };
  const std::pair<const char*, const char*> mappings[] = {
      {"volunteer-screened", "ScreenDate"},
      {"volunteer-manager", "VolunteerManagerName"},
      {"volunteer-status", "VolunteerStateString"},
      {"volunteer-recent-recorded-date", "MostRecentRecordDate"},
      {"volunteer-recent-recorded-hours", "MostRecentRecordHours"},
      {"volunteer-recent-recorded-job", "MostRecentRecordJobTitle"},
      {"volunteer-total-hours", "TotalHours"},
      {"volunteer-total-hours-year-to-date", "TotalHoursYTD"},
      {"volunteer-total-hours-month-to-date", "TotalHoursMTD"},
  };
  for (const auto& [id, field] : mappings) out.push_back({E::FieldMapping, id, field, ""});
  return out;
}

std::vector<E> LookupEntries(bool sql) {
  const std::string jobTitle =
      sql ? "IsNull(vj.title,'(No job selected)')" : "IIf(IsNull(vj.title),\"(No job selected)\",vj.title)";
  const std::string assignments =
      events::kit::LookupLayout({{"Start Date", 1500, "StartDate", false}, {"Job Name", 0, "JobTitle", false}});
  return {
      {E::FieldLookup, "volunteer-hours-table",
       "SELECT vh.id, vh.startdate, hours, " + jobTitle +
           " As JobTitle FROM volunteer_volunteer_hours vh LEFT JOIN volunteer_jobs vj ON vh.FKJobId = vj.Id "
           "WHERE FKDonorId = <<donorId>>",
       events::kit::LookupLayout(
           {{"Date", 1500, "StartDate", false}, {"Hours", 0, "Hours", false}, {"Job", 0, "JobTitle", false}})},
      {E::FieldLookup, "volunteer-assignment-table", AssignmentSelect() + "WHERE va.FKDonorId = <<donorId>>", assignments},
      {E::FieldLookup, "volunteer-current-assignment-table",
       AssignmentSelect() + "WHERE va.Completed = 0 AND va.FKDonorId = <<donorId>>", assignments},
  };
}

}  // namespace

std::vector<E> VolunteerMailingEntries(bool sql) {
  std::vector<E> out = ProfileEntries();
  for (auto&& step : {HoursEntries(sql), LookupEntries(sql)}) out.insert(out.end(), step.begin(), step.end());
  return out;
}

void MailingHandler::EventHandler(com::Variant& Ev) {
  const std::string key = com::Get(Ev.Deref(), "Key").ToString();
  if (key == "mailing-fields") LoadMailingFields();
  else if (key == "mailing-data") MailingInfoInit();
}

void MailingHandler::LoadMailingFields() {
  events::kit::AddMailingFieldSchema(com::Get(events::kit::AddinModule(), "Path").ToString() + "cache/lists/template-fields.xml",
                                     "volunteer-center-mailing-fields");
}

// No error is caught: a failing call ends the event with what was registered before it kept.
void MailingHandler::MailingInfoInit() {
  const com::Variant info = events::kit::MailingsInfo();
  events::kit::RegisterMailingEntries(info, ProfileEntries());
  events::kit::RegisterMailingEntries(info, HoursEntries(benivo::modCommon::IsSqlServerDocument()));
  events::kit::RegisterMailingEntries(info, LookupEntries(benivo::modCommon::IsSqlServerDocument()));
}

const com::DispatchTable& MailingHandler::Table() const {
  using M = MailingHandler;
  static const auto table = com::DispatchTable::Build<M>("MailingHandler")
                                .Method("EventHandler", &M::EventHandler)
                                .Method("LoadMailingFields", &M::LoadMailingFields)
                                .Method("MailingInfoInit", &M::MailingInfoInit)
                                .Done();
  return table;
}

}  // namespace volunteers::addin
