// The donor's volunteer sections and the donor deletions (see addin/DonorHandler.h).
#include "addin/DonorHandler.h"

#include <cmath>
#include <vector>

#include "ado/format.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/AddinAnswers.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "kit/ManagerAccess.h"
#include "modkit/HostLink.h"
#include "procedures/clock.h"
#include "procedures/money_text.h"
#include "volunteers/Enums.h"
#include "volunteers/Services.h"
#include "volunteers/VolunteerManage.h"

namespace volunteers::addin {

using com::Variant;

namespace {

// The three prefixes are cut off at different points, and the link builders below supply the rest.
// kProfileVerb ends at a dot and still needs a verb name, the donor number and the closing
// bracket. kViewJob ends inside an open bracket. kVolunteerPage ends inside an open quote, so its
// user must close both the quote and the bracket.
constexpr std::string_view kProfileVerb = "javascript:App.Modules.Volunteer.Objects('Workflow').Volunteer.";
constexpr std::string_view kViewJob = "javascript:App.Modules.Volunteer.Objects('Workflow').Job.ViewJob(";
constexpr std::string_view kVolunteerPage = "javascript:App.Shell.Navigate('quorvane://volunteer/volunteer-details?id=";

// Data from profiles and jobs goes through here before it is joined into HTML, so a title or name
// holding markup characters shows as text.
std::string Html(const Variant& v) { return com::EscapeMarkup(modkit::Text(v)); }
std::string Number(std::int32_t n) { return std::to_string(n); }
// The caption is inserted unescaped, so pass fixed text only, as the callers here do. AssignJob
// with donor 42 gives a link whose script ends in Volunteer.AssignJob(42);
std::string Verb(std::string_view verb, std::int32_t donor, std::string_view caption) {
  return "<a href=\"" + std::string(kProfileVerb) + std::string(verb) + "(" + Number(donor) + ");\">" +
         std::string(caption) + "</a>";
}
// The caption must already be HTML: callers pass either a fixed phrase or the result of Html.
std::string VolunteerLink(std::int32_t donor, const std::string& captionHtml) {
  return "<a href=\"" + std::string(kVolunteerPage) + Number(donor) + "');\">" + captionHtml + "</a>";
}

// The render methods receive no event, so they ask the host for its current details page here.
Variant DetailsPage() { return com::Get(com::Get(modkit::Sdk(), "Donors"), "DetailsPage"); }
std::int32_t PageDonorId(const Variant& page) { return com::Get(com::Get(page, "Donor"), "Id").ToInt32(); }
Variant Profile(std::int32_t donor) { return com::Call(Service("VolunteerManage"), "GetVolunteerProfile", donor); }
Variant Tab(const Variant& page, const char* key) { return com::Call(com::Get(page, "Tabs"), "Item", key); }
// Empty and Null become day 0 instead of being converted to a date.
double Day(const Variant& v) { return v.IsEmpty() || v.IsNull() ? 0 : v.ToDate().days; }
// The date part of a day in the user's short date form.
std::string DayText(double day) { return ado::Format(Variant(com::Date{std::floor(day)}), "Short Date"); }

// Builds one line per active assignment, with a link to the job and a start date. Assignments in
// another state, without a job number or whose job cannot be loaded are left out.
std::string ActiveJobsHtml(const Variant& vol) {
  std::string s;
  const Variant jobs = Service("JobManage");
  const double today = benivo::clock::Today();
  com::ForEach(com::Get(vol, "Assignments"), [&](const Variant& a) {
    if (com::Get(a, "State").ToInt32() != stateActiveAssignment) return;
    const std::int32_t jobId = com::Get(a, "FKJobId").ToInt32();
    // A number below 1 refers to no job, so the lookup is spared.
    if (jobId < 1) return;
    const Variant job = com::Call(jobs, "GetJob", jobId);
    if (!job.IsObject() || job.IsNothing()) return;  // the job is gone
    s += "<a href=\"" + std::string(kViewJob) + Number(jobId) + ");\">" + Html(com::Get(job, "Title")) + "</a>&nbsp;";
    s += std::floor(Day(com::Get(job, "StartDate"))) <= today ? "started on " : "starting on ";
    s += DayText(Day(com::Get(a, "StartDate"))) + "<br>";
  });
  // Tested on the finished text, so the phrase appears both when there are no assignments and when
  // every one was skipped.
  return s.empty() ? "<i>No active jobs</i>" : s;
}

// Finds the managed volunteers by searching for profiles whose FKManagerId is this donor's own
// FKDonorId; the other criteria stay as GetNewVolunteerCriteria returned them.
std::string ManagedVolunteersHtml(const Variant& vol) {
  const Variant manage = Service("VolunteerManage");
  const Variant criteria = com::Call(manage, "GetNewVolunteerCriteria");
  com::Put(criteria, "FKManagerId", com::Get(vol, "FKDonorId"));
  std::string s;
  com::ForEach(com::Call(manage, "GetVolunteerProfilesBySearch", criteria), [&](const Variant& p) {
    // The separator goes before every entry but the first, so two volunteers read "A, B" with
    // nothing trailing.
    if (!s.empty()) s += ", ";
    s += VolunteerLink(com::Get(p, "FKDonorId").ToInt32(), Html(com::Get(p, "Display")));
  });
  return s.empty() ? "<i>This donor does not manage any volunteers.</i>" : s;
}

// The smart list events are acted on only for lists of donors; the comparison ignores case.
bool IsDonorsList(const Variant& data) { return com::EqualsNoCase(modkit::Text(com::Get(data, "EntityType")), "donors"); }

// The list's delete type: permanent when the event names none.
std::int32_t ListDeleteType(const Variant& data) {
  // The confirmation and the deletion both read the type here, so they agree on what a missing
  // value means. An explicit 0 stays 0.
  const Variant t = com::Get(data, "DeleteType");
  return t.IsEmpty() || t.IsNull() ? 1 : t.ToInt32();
}

// The table of the list's donor ids, or empty when UserData is no plain identifier.
std::string ListTable(const Variant& data) {
  // The name is joined into SQL as a table name, which cannot be a bound parameter, so it must
  // pass as a plain identifier. Both list methods stop when they get the empty string.
  const std::string table = modkit::Text(com::Get(data, "UserData"));
  return events::kit::IsPlainIdentifier(table) ? table : std::string();
}

// The listed donors that have a profile.
std::string ListedVolunteers(const std::string& table, const std::string& select) {
  // The inner join drops donors without a volunteer profile, so a list of 10 donors of whom 3 have
  // one yields 3 rows.
  return "SELECT " + select + " FROM " + table + " INNER JOIN volunteer_volunteer_info vi ON " + table + ".Id = vi.FKDonorId";
}

}  // namespace

// The entries may come in any order, as the earliest and latest day are searched for. Entries of
// 2.25 hours on the 3rd and 4 hours on the 1st add up to 6.25 and show as 6 hours, from the 1st to
// the 3rd.
std::string HoursWorkedHtml(std::span<const HourEntry> hours) {
  if (hours.empty()) return "<i>No hours worked</i>";
  // Reading the front entry needs a non-empty span, which the return above guarantees.
  double first = hours.front().start.days, last = first, total = 0;
  for (const HourEntry& h : hours) {
    first = std::min(first, h.start.days);
    last = std::max(last, h.start.days);
    total += h.hours;
  }
  // Summed exactly and rounded once (halves to even), so 2.5 and 2.5 make 5.
  const auto whole = static_cast<long long>(std::nearbyint(total));
  return std::to_string(whole) + " hours " + DayText(first) + "-" + DayText(last);
}

// Any type other than 0 or 1 gives an empty string, which the caller takes to mean that no message
// is added.
std::string ListDeleteMessage(const std::string& count, std::int32_t deleteType) {
  if (deleteType == 0) return "The volunteer information of " + count + " volunteers will no longer be available.";
  if (deleteType == 1) return "You will permanently delete " + count + " volunteers.";
  return {};
}

// Picks the method by the event's key; a key that matches no branch does nothing. For the tabinit
// event the data is the name of the tab, which chooses between the detail and the relationship
// section.
void DonorHandler::EventHandler(Variant& Ev) {
  const Variant ev = Ev.Deref();
  const std::string key = com::Get(ev, "Key").ToString();
  if (key == "donor-detailspage-summarysections") RenderDonorDetailsPageSummarySections();
  else if (key == "donor-detailspage-tabinit") {
    const std::string tab = modkit::Text(com::Get(ev, "Data"));
    if (tab == "detail") RenderDonorDetailsPageDetailSections();
    else if (tab == "relationship") RenderDonorDetailsPageRelationshipSections();
  } else if (key == "donor-delete-validate-and-confirm") DeleteDonorValidationConfirmation(ev);
  else if (key == "donor-delete") DeleteDonor(ev);
  else if (key == "donor-delete-smartlist-confirm") DeleteDonorListConfirmation(ev);
  else if (key == "donor-delete-smartlist") DeleteDonorList(ev);
}

// Adds a status row to the existing main contact section instead of creating a section of its own.
void DonorHandler::RenderDonorDetailsPageSummarySections() {
  const Variant page = DetailsPage();
  const std::int32_t donor = PageDonorId(page);
  const Variant vol = Profile(donor);
  Variant mainContact;
  com::ForEach(com::Get(Tab(page, "summary"), "Sections"), [&](const Variant& section) {
    // The loop visits all sections, but once mainContact is set the emptiness test keeps the first
    // match.
    if (mainContact.IsEmpty() && com::AsciiLower(modkit::Text(com::Get(section, "Key"))) == "benivo-maincontact")
      mainContact = section;
  });
  // Without that section there is nowhere to put the row, so the page is left as it is.
  if (mainContact.IsEmpty()) return;
  std::string value = Html(com::Get(vol, "StateString")) + "&nbsp;&nbsp;";
  value += com::Get(vol, "State").ToInt32() == stateNotAVolunteer
               ? Verb("CreateProfile", donor, "Create Volunteer Profile")
               : VolunteerLink(donor, "View Volunteer Profile");
  const std::int32_t active = com::Get(com::Get(vol, "Assignments"), "ActiveCount").ToInt32();
  // A count of 0 adds nothing, 1 gives "1 active assignment" and 2 gives "2 active assignments".
  if (active > 0) value += "&nbsp;" + Number(active) + "&nbsp;active assignment" + (active > 1 ? "s" : "");
  events::kit::AddSectionRow(page, mainContact, "Volunteer Status", value);
}

// Creates the volunteer section of the detail tab. The status row offers the next step that fits
// the profile's state, and only an available volunteer also gets the hours and jobs rows.
void DonorHandler::RenderDonorDetailsPageDetailSections() {
  const Variant page = DetailsPage();
  const std::int32_t donor = PageDonorId(page);
  const Variant vol = Profile(donor);
  const Variant section = com::Call(page, "GetNewSection");
  com::Put(section, "Title", "Volunteer Info");
  com::Put(section, "Key", "VolunteerInfo");
  // The section joins the tab before its rows are made, so it is there even when the method
  // returns early below.
  com::Call(com::Get(Tab(page, "detail"), "Sections"), "Add", section, "VolunteerInfo");

  const std::int32_t state = com::Get(vol, "State").ToInt32();
  std::string html = "<table cellpadding=0 cellspacing=0 width=100% style='color:#777'><tr><td>" +
                     Html(com::Get(vol, "StateString")) + "&nbsp;&nbsp;";
  // Each case closes the first table cell itself, because the link belongs inside it.
  switch (state) {
    case stateUnscreenedVolunteer: html += Verb("ScreenProfile", donor, "Screen This Volunteer") + "</td>"; break;
    case stateAvailableVolunteer: html += Verb("AssignJob", donor, "Assign To Job") + "</td>"; break;
    case stateRejectedVolunteer: html += Verb("ReScreenProfile", donor, "Screen This Volunteer Again") + "</td>"; break;
    case stateNotAVolunteer: html += Verb("CreateProfile", donor, "Create Volunteer Profile") + "</td>"; break;
    default: break;  // inactive: no next step, and the next cell follows the open one directly
  }
  // A donor who is not a volunteer has no profile to view, so the second cell is left out.
  if (state != stateNotAVolunteer)
    html += "<td style='text-align:right;'>" + Verb("ViewProfile", donor, "View Full profile") + "</td>";
  html += "</tr></table>";
  // A state of no kind leaves the section without rows.
  if (state != stateNotAVolunteer && state != stateUnscreenedVolunteer && state != stateAvailableVolunteer &&
      state != stateInactiveVolunteer && state != stateRejectedVolunteer)
    return;
  events::kit::AddSectionRow(page, section, "Status", html);
  if (state != stateAvailableVolunteer) return;

  // The hours are copied into plain entries first, so HoursWorkedHtml can compute without touching
  // the profile object.
  std::vector<HourEntry> hours;
  com::ForEach(com::Get(vol, "Hours"), [&](const Variant& h) {
    hours.push_back({com::Get(h, "Hours").ToDouble(), com::Date{Day(com::Get(h, "StartDate"))}});
  });
  events::kit::AddSectionRow(page, section, "Hours Worked", HoursWorkedHtml(hours));
  events::kit::AddSectionRow(page, section, "Active Jobs", ActiveJobsHtml(vol));
}

// Shows both directions of the manager relation: who manages this donor, and whom this donor
// manages. Here the section is filled first and joins the tab last, so a failure while building
// the rows leaves the tab without it.
void DonorHandler::RenderDonorDetailsPageRelationshipSections() {
  const Variant page = DetailsPage();
  const Variant vol = Profile(PageDonorId(page));
  const Variant section = com::Call(page, "GetNewSection");
  com::Put(section, "Title", "Volunteer Relationships");
  com::Put(section, "Key", "VolunteerRelationships");
  // An id of 0 means that no manager is set, and a fixed phrase then takes the place of the link.
  const std::int32_t manager = com::Get(vol, "FKManagerId").ToInt32();
  events::kit::AddSectionRow(page, section, "Manager",
                             manager != 0 ? VolunteerLink(manager, Html(com::Get(vol, "Manager")))
                                          : "<i>This donor does not have a volunteer manager.</i>");
  events::kit::AddSectionRow(page, section, "Manages", ManagedVolunteersHtml(vol));
  com::Call(com::Get(Tab(page, "relationship"), "Sections"), "Add", section, "VolunteerRelationships");
}

void DonorHandler::DeleteDonorValidationConfirmation(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  const Variant workflow = com::Call(events::kit::AddinModule(), "Objects", "Workflow");
  // A donor without a volunteer profile loses nothing here, so no message is added to the host's
  // confirmation.
  if (!com::Call(com::Get(workflow, "volunteer"), "HasProfile", com::Get(data, "EntityId")).ToBool()) return;
  // Type 0 announces that the information becomes unavailable, type 1 that it is deleted for good;
  // other types add no message.
  const std::int32_t type = com::Get(data, "DeleteType").ToInt32();
  if (type == 0) com::Call(data, "AddConfirmationMessage", "The volunteer information will no longer be available.");
  else if (type == 1) com::Call(data, "AddConfirmationMessage", "All volunteer information will be permanently deleted.");
}

// Leaves the work to the VolunteerManage service and passes the delete type on as the event holds
// it. GeneralHandler's clean-up calls the same service method for its donors.
void DonorHandler::DeleteDonor(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  com::Call(Service("VolunteerManage"), "DeleteDonorFromVolunteers", com::Get(data, "EntityId").ToInt32(),
            com::Get(data, "DeleteType"));
}

// Counts the listed donors that have a profile and adds the matching warning. It makes the same
// list and table checks as DeleteDonorList, so a list that is refused there is not announced here.
void DonorHandler::DeleteDonorListConfirmation(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  if (!IsDonorsList(data)) return;
  const std::string table = ListTable(data);
  if (table.empty()) return;
  std::string count;
  {
    // The block ends the reader's life before the message is added. The query returns a single row
    // with the count in its first column, which is read by position.
    ado::RowReader r(com::Call(events::kit::Document(), "GetDataSet", ListedVolunteers(table, "Count(Id) As VolCount")));
    if (!r.AtEnd()) count = modkit::Text(r.Value(std::size_t{0}));
  }
  const std::string message = ListDeleteMessage(count, ListDeleteType(data));
  if (!message.empty()) com::Call(data, "AddConfirmationMessage", message);
}

void DonorHandler::DeleteDonorList(const Variant& Ev) {
  const Variant data = com::Get(Ev, "Data");
  if (!IsDonorsList(data)) return;
  const std::string table = ListTable(data);
  const std::int32_t type = ListDeleteType(data);
  // The types without a confirmation text are also the ones that delete nothing.
  if (table.empty() || (type != 0 && type != 1)) return;
  // One transaction of set statements over the list's table, whatever its size.
  events::kit::access::Unit unit;
  // The ids are passed as a subquery, so the list is never loaded into memory here. Commit is
  // reached only if RemoveProfiles returns normally.
  VolunteerManage::RemoveProfiles("SELECT Id FROM " + table, type == 1, unit);
  unit.Commit();
}

const com::DispatchTable& DonorHandler::Table() const {
  using D = DonorHandler;
  // Built once, on the first call, and shared by all instances. The strings are the names under
  // which the methods can be called late bound, so renaming a C++ method must not change them.
  static const auto table = com::DispatchTable::Build<D>("DonorHandler")
                                .Method("EventHandler", &D::EventHandler)
                                .Method("RenderDonorDetailsPageSummarySections", &D::RenderDonorDetailsPageSummarySections)
                                .Method("RenderDonorDetailsPageDetailSections", &D::RenderDonorDetailsPageDetailSections)
                                .Method("RenderDonorDetailsPageRelationshipSections",
                                        &D::RenderDonorDetailsPageRelationshipSections)
                                .Method("DeleteDonorValidationConfirmation", &D::DeleteDonorValidationConfirmation)
                                .Method("DeleteDonor", &D::DeleteDonor)
                                .Method("DeleteDonorListConfirmation", &D::DeleteDonorListConfirmation)
                                .Method("DeleteDonorList", &D::DeleteDonorList)
                                .Done();
  return table;
}

}  // namespace volunteers::addin
