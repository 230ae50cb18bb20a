// The donor handler on a real database of this build's back end: the three sections for each
// state of a donor, with hostile names escaped; the hours summed exactly and rounded once; an
// assignment whose job is gone passed over; the deletions by DeleteType, a list delete taking
// only a plain table name and only donors with a profile.
#include <gtest/gtest.h>

#include "addin/DonorHandler.h"
#include "module_fixture.h"
#include "procedures/common.h"
#include "procedures/money_text.h"

namespace volunteers::testing {
namespace {

using namespace volunteers::addin;

// A name with markup, an ampersand and quotes; kEscaped is the same name as it has to stand in a
// rendered row, so a row that shows the raw form fails the search for it.
constexpr const char* kHostile = "<b>Ann & \"Co\"</b>";
constexpr const char* kEscaped = "&lt;b&gt;Ann &amp; &quot;Co&quot;&lt;/b&gt;";
// The fixed start of a status row's link. The tests append the verb and the donor's id in
// parentheses, so a link to the right verb for another donor does not match.
constexpr const char* kVerb = "javascript:App.Modules.Volunteer.Objects('Workflow').Volunteer.";

// Adds rows straight to the tables and builds the fake data of a delete event, so each test sets a
// donor's state in the database, fires a host key and reads back the rows or messages it left.
class DonorSections : public AddinDb {
 protected:
  std::string Lit(const std::string& text) { return benivo::modCommon::ExactTextLiteral(text); }
  // The start is a day number: 39500 is 2/22/2008. Without the last argument the assignment is not
  // completed, which is what the active job lists and counts need.
  void Assign(std::int32_t job, std::int32_t donor, double start, bool completed = false) {
    Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, Completed) VALUES (" + std::to_string(job) +
        ", " + std::to_string(donor) + ", " + Date(start) + ", " + (completed ? True() : "0") + ")");
  }
  // The hours come as text and go into the statement as written, so 2.5 reaches the column without
  // passing through a double here. The job is 0, so these entries name no job.
  void Hours(std::int32_t donor, double day, const std::string& hours) {
    Sql("INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, StartDate, Hours) VALUES (" + std::to_string(donor) +
        ", 0, " + Date(day) + ", " + hours + ")");
  }
  // The confirmation text is not returned by the event; the handler hands it to
  // AddConfirmationMessage, which collects it in messages. A test has to clear messages between
  // cases, as nothing here does.
  Variant DeleteData(std::int32_t donor, int deleteType, const std::string& type = "", const std::string& table = "") {
    auto data = com::MakeObject<Fake>("DonorDeleteEventData");
    data->Set("EntityId", Variant(donor));
    data->Set("DeleteType", Variant(std::int32_t{deleteType}));
    data->Set("EntityType", Variant(type));
    data->Set("UserData", Variant(table));
    data->On("AddConfirmationMessage", [this](std::span<Variant> a) {
      messages.push_back(a[0].Deref().ToString());
      return Variant();
    });
    return Variant(data.get());
  }
  std::vector<std::string> messages;
};

TEST_F(DonorSections, EachStateShowsItsStepWithTheNamesEscaped) {
  const std::int32_t manager = InsertDonor(kHostile);
  struct Case {
    std::string name;
    std::function<std::int32_t()> make;
    std::vector<std::string> detail;  // the rows' names and the verb of the status row
    std::string verb;
  };
  // The profile helper's defaults give an available volunteer, and each other state changes one
  // argument: 0 as the second leaves it unscreened, false as the third makes it rejected, 1 as the
  // fourth makes it inactive.
  const Case cases[] = {
      {"no profile", [&] { return InsertDonor("Nobody"); }, {"Status"}, "CreateProfile"},
      {"unscreened", [&] { return Profile("Una", 0); }, {"Status"}, "ScreenProfile"},
      {"available", [&] { return Profile("Ava"); }, {"Status", "Hours Worked", "Active Jobs"}, "AssignJob"},
      {"inactive", [&] { return Profile("Ina", 7, true, 1); }, {"Status"}, ""},
      {"rejected", [&] { return Profile("Rea", 7, false); }, {"Status"}, "ReScreenProfile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tabs outlive a case, so each starts with empty sections; otherwise the rows of the donor
    // before would still be there and the row counts below would be wrong.
    for (auto& [key, tab] : tabs) tab->Set("Sections", Variant(com::MakeObject<com::Collection>().get()));
    const std::int32_t donor = c.make();
    // For the donor without a profile this matches no row, which is why that case expects the text
    // about a missing manager further down.
    Sql("UPDATE volunteer_volunteer_info SET FKManagerId = " + std::to_string(manager) + " WHERE FKDonorId = " +
        std::to_string(donor));
    ShowDonor(donor);
    Fire("donor-detailspage-tabinit", Variant("detail"));
    Fire("donor-detailspage-tabinit", Variant("relationship"));
    const auto detail = SectionRows("detail", "VolunteerInfo");
    ASSERT_EQ(detail.size(), c.detail.size());
    // Compares only the start of each row, its name; what follows depends on the donor.
    for (std::size_t i = 0; i < detail.size(); ++i) EXPECT_EQ(detail[i].substr(0, c.detail[i].size()), c.detail[i]);
    if (c.verb.empty()) {
      EXPECT_EQ(detail[0].find(std::string(kVerb) + "Screen"), std::string::npos);
      // No step: the state's cell is left open and the profile's cell follows it directly.
      EXPECT_NE(detail[0].find("<td>Inactive&nbsp;&nbsp;<td style='text-align:right;'>"), std::string::npos) << detail[0];
    }
    else EXPECT_NE(detail[0].find(std::string(kVerb) + c.verb + "(" + std::to_string(donor) + ");"), std::string::npos);
    EXPECT_EQ(detail[0].find("View Full profile") != std::string::npos, c.name != "no profile");
    const auto relations = SectionRows("relationship", "VolunteerRelationships");
    ASSERT_EQ(relations.size(), 2u) << "every donor gets the relationships";
    // The bracket before the name and the closing tag after it tie the escaped name to the link's
    // text, not just to some place in the row.
    if (c.name == "no profile") EXPECT_EQ(relations[0], "Manager: <i>This donor does not have a volunteer manager.</i>");
    else EXPECT_NE(relations[0].find(std::string(">") + kEscaped + "</a>"), std::string::npos) << relations[0];
  }
  // The manager's own page lists the four volunteers it manages, escaped.
  for (auto& [key, tab] : tabs) tab->Set("Sections", Variant(com::MakeObject<com::Collection>().get()));
  // The manager has no profile of its own and still gets the list of those it manages.
  ShowDonor(manager);
  Fire("donor-detailspage-tabinit", Variant("relationship"));
  const auto relations = SectionRows("relationship", "VolunteerRelationships");
  ASSERT_EQ(relations.size(), 2u);
  // Una was made first and is followed by another link. Sorted by name she would come last, after
  // Ava, Ina and Rea, and this would fail.
  EXPECT_NE(relations[1].find(">Una</a>, <a"), std::string::npos) << relations[1];
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

// Two entries of 2.5 show 5 hours; rounding each entry first would give 2 and 2, so 4. The later
// day is inserted first, yet the range runs from 1/23 to 2/2.
TEST_F(DonorSections, HoursAreSummedExactlyAndAJobThatIsGoneIsPassedOver) {
  const std::int32_t donor = Profile("Ava");
  const std::int32_t job = Job("Soup &amp; <i>bread</i>", 2), gone = Job("Gone", 1);
  Assign(job, donor, 39500);
  Assign(gone, donor, 39501);
  // Removes only the job, leaving an assignment that points to no job; the section has to skip it
  // without reporting an error.
  Sql("DELETE FROM volunteer_jobs WHERE Id = " + std::to_string(gone));
  Hours(donor, 39480, "2.5");
  Hours(donor, 39470, "2.5");
  ShowDonor(donor);
  Fire("donor-detailspage-tabinit", Variant("detail"));
  const auto rows = SectionRows("detail", "VolunteerInfo");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "Hours Worked: 5 hours 1/23/2008-2/2/2008") << "the days in the user's short date form";
  // The title already holds an entity, and its ampersand is escaped again: a title is treated as
  // plain text, never as ready markup.
  EXPECT_NE(rows[2].find(">Soup &amp;amp; &lt;i&gt;bread&lt;/i&gt;</a>&nbsp;"), std::string::npos) << rows[2];
  EXPECT_NE(rows[2].find(" on 2/22/2008<br>"), std::string::npos) << "the assignment's day: " << rows[2];
  EXPECT_EQ(rows[2].find("Gone"), std::string::npos);
  EXPECT_TRUE(unexpected.empty());
  // The exact sum rounds once: halves to even.
  const HourEntry twice[] = {{2.5, com::Date{1}}, {2.5, com::Date{1}}}, once[] = {{2.5, com::Date{1}}};
  EXPECT_EQ(HoursWorkedHtml(twice).substr(0, 8), "5 hours ");
  EXPECT_EQ(HoursWorkedHtml(once).substr(0, 8), "2 hours ");
  EXPECT_EQ(HoursWorkedHtml({}), "<i>No hours worked</i>");
}

TEST_F(DonorSections, TheSummaryRowGoesIntoTheMainContactSectionOnly) {
  const std::int32_t donor = Profile("Ava");
  const std::int32_t job = Job("One", 3), other = Job("Two", 3);
  Assign(job, donor, 39500);
  Assign(other, donor, 39500);
  ShowDonor(donor);
  Fire("donor-detailspage-summarysections");
  EXPECT_TRUE(SectionRows("summary", "benivo-maincontact").empty()) << "no main-contact section, no row";
  auto section = com::MakeObject<Fake>("Section");
  section->Set("Key", Variant("Benivo-MainContact"));
  section->Set("Rows", Variant(com::MakeObject<com::Collection>().get()));
  // The section joins the tab's existing collection before the second firing. The handler adds its
  // row to a section it finds and makes none itself, as the first firing showed.
  com::Call(com::Get(Variant(tabs["summary"].get()), "Sections"), "Add", Variant(section.get()));
  Fire("donor-detailspage-summarysections");
  const auto rows = SectionRows("summary", "Benivo-MainContact");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("Volunteer Status: Available&nbsp;&nbsp;<a href=\"javascript:App.Shell.Navigate('quorvane://volunteer/volunteer-details?id=" +
                         std::to_string(donor) + "');\">View Volunteer Profile</a>&nbsp;2&nbsp;active assignments"),
            std::string::npos)
      << rows[0];
}

TEST_F(DonorSections, ADeleteConfirmsByTypeAndTheProfileFollowsIt) {
  const std::int32_t volunteer = Profile("Ava"), plain = InsertDonor("Plain");
  struct Case {
    std::int32_t donor;
    int type;
    std::vector<std::string> said;
    std::string profilesLeft;
  };
  // The cases share one database and one profile, so the type that deletes, 1, comes last. Type 0
  // gives a message but keeps the profile, and type 2 does neither.
  const Case cases[] = {
      {plain, 0, {}, "1"},
      {volunteer, 2, {}, "1"},
      {volunteer, 0, {"The volunteer information will no longer be available."}, "1"},
      {volunteer, 1, {"All volunteer information will be permanently deleted."}, "0"},
  };
  for (const Case& c : cases) {
    messages.clear();
    Fire("donor-delete-validate-and-confirm", DeleteData(c.donor, c.type));
    EXPECT_EQ(messages, c.said) << c.type;
    Fire("donor-delete", DeleteData(c.donor, c.type));
    EXPECT_EQ(Count("volunteer_volunteer_info"), c.profilesLeft) << c.type;
  }
}

TEST_F(DonorSections, AListDeleteHonoursItsTypeTakesOnlyAPlainTableAndOnlyProfiles) {
  const std::int32_t a = Profile("Ava"), b = Profile("Bea"), plain = InsertDonor("Plain");
  Sql("CREATE TABLE tmp_list (Id INTEGER)");
  for (const std::int32_t id : {a, b, plain}) Sql("INSERT INTO tmp_list (Id) VALUES (" + std::to_string(id) + ")");
  // Type 1 with donors is the pair that deletes in the last case below, so here the table name
  // alone has to stop both the message and the delete.
  for (const char* hostile : {"tmp_list; DELETE FROM donor_donors", "tmp_list--", "[tmp_list]", ""}) {
    messages.clear();
    Fire("donor-delete-smartlist-confirm", DeleteData(0, 1, "donors", hostile));
    Fire("donor-delete-smartlist", DeleteData(0, 1, "donors", hostile));
    EXPECT_TRUE(messages.empty()) << hostile;
    EXPECT_EQ(Count("volunteer_volunteer_info"), "2") << hostile;
  }
  // All three donors are still there, so the second statement carried in the first name did not
  // run.
  EXPECT_EQ(Count("donor_donors"), "3");
  struct Case {
    int type;
    std::string type_name, said, left;
  };
  // The list holds three donors but the messages count 2, as Plain has no profile. The entity type
  // matches in any case, another type does nothing even with 1, and the deleting case is last
  // because the table is shared.
  const Case cases[] = {
      {2, "donors", "", "2"},
      {1, "gifts", "", "2"},
      {0, "DONORS", "The volunteer information of 2 volunteers will no longer be available.", "2"},
      {1, "donors", "You will permanently delete 2 volunteers.", "0"},
  };
  for (const Case& c : cases) {
    messages.clear();
    Fire("donor-delete-smartlist-confirm", DeleteData(0, c.type, c.type_name, "tmp_list"));
    EXPECT_EQ(messages, c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said}) << c.type;
    Fire("donor-delete-smartlist", DeleteData(0, c.type, c.type_name, "tmp_list"));
    EXPECT_EQ(Count("volunteer_volunteer_info"), c.left) << c.type << " " << c.type_name;
  }
  EXPECT_TRUE(unexpected.empty());
}

}  // namespace
}  // namespace volunteers::testing
