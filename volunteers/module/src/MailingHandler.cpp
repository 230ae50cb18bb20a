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

// The year- and month-to-date sums of each donor's hours, before tomorrow.
std::string ToDateJoin(bool sql, bool month) {
  const std::string total = month ? "TotalHoursMTD" : "TotalHoursYTD", key = month ? "vhmFKDonorId" : "vhyFKDonorId",
                    alias = month ? "vhm" : "vhy";
  std::string where;
  if (sql) {
    where = month ? "(((Year(StartDate) = Year(getdate()) AND Month(StartDate) = Month(getDate()))) AND ((StartDate) < "
                    "DateAdd(d,1,CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate()))))))"
                  : "((Year(StartDate) = Year(getDate())) AND (StartDate < "
                    "DateAdd(d,1,CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate()))))))";
  } else {
    where = std::string("(((StartDate) > ") + (month ? "Month(Date()) & \"/1/\" & Year(Date())" : "\"1/1/\" & Year(Date())") +
            ") AND ((StartDate) < DateAdd(\"d\",1,Date())))";
  }
  return " LEFT JOIN (SELECT Sum(Hours) As " + total + ", FKDonorId As " + key +
         " From volunteer_volunteer_hours WHERE " + where + " GROUP BY FKDonorId) " + alias + " ON T1.donorId = " + alias +
         "." + key + " ";
}

std::string AssignmentSelect() {
  return "SELECT va.StartDate, vj.Title As JobTitle FROM volunteer_job_assignments va INNER JOIN volunteer_jobs vj ON "
         "va.FKJobId=vj.Id ";
}

}  // namespace

std::vector<E> VolunteerMailingEntries(bool sql) {
  std::vector<E> out = {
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
      {E::Query, "volunteer-hours-info-yeartodate", "vhy.TotalHoursYTD", ToDateJoin(sql, false)},
      {E::Query, "volunteer-hours-info-monthtodate", "vhm.TotalHoursMTD", ToDateJoin(sql, true)},
      // The donor's latest hour row by key: the latest day, of those the highest id.
      {E::Query, "volunteer-hours-recent-recorded",
       "vhr.FKDonorId As vhrFKDonorId, vhr.StartDate As MostRecentRecordDate, vhr.Hours As MostRecentRecordHours, "
       "vhr.FKJobId As MostRecentRecordJobId",
       " LEFT JOIN volunteer_volunteer_hours vhr ON vhr.Id = (SELECT TOP 1 vhx.Id FROM volunteer_volunteer_hours vhx WHERE "
       "vhx.FKDonorId = T1.donorId ORDER BY vhx.StartDate DESC, vhx.Id DESC) "},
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

  const std::string jobTitle =
      sql ? "IsNull(vj.title,'(No job selected)')" : "IIf(IsNull(vj.title),\"(No job selected)\",vj.title)";
  out.push_back({E::FieldLookup, "volunteer-hours-table",
                 "SELECT vh.id, vh.startdate, hours, " + jobTitle +
                     " As JobTitle FROM volunteer_volunteer_hours vh LEFT JOIN volunteer_jobs vj ON vh.FKJobId = vj.Id "
                     "WHERE FKDonorId = <<donorId>>",
                 events::kit::LookupLayout({{"Date", 1500, "StartDate", false},
                                            {"Hours", 0, "Hours", false},
                                            {"Job", 0, "JobTitle", false}})});
  const std::string assignments =
      events::kit::LookupLayout({{"Start Date", 1500, "StartDate", false}, {"Job Name", 0, "JobTitle", false}});
  out.push_back({E::FieldLookup, "volunteer-assignment-table", AssignmentSelect() + "WHERE va.FKDonorId = <<donorId>>",
                 assignments});
  out.push_back({E::FieldLookup, "volunteer-current-assignment-table",
                 AssignmentSelect() + "WHERE va.Completed = 0 AND va.FKDonorId = <<donorId>>", assignments});
  return out;
}

void MailingHandler::EventHandler(com::Variant& Ev) {
  const std::string key = com::Get(Ev.Deref(), "Key").ToString();
  if (key == "mailing-fields") {
    events::kit::AddMailingFieldSchema(
        com::Get(events::kit::AddinModule(), "Path").ToString() + "cache/lists/template-fields.xml",
        "volunteer-center-mailing-fields");
  } else if (key == "mailing-data") {
    events::kit::RegisterMailingEntries(VolunteerMailingEntries(benivo::modCommon::IsSqlServerDocument()));
  }
}

}  // namespace volunteers::addin
