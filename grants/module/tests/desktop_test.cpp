// The real program on the desktop under a private Xvfb, on the grants road: a donor's page (the
// Donors button, the donor list; the grants module adds no button) and its "Grants…" to the grant
// list, "Add a grant..." (the funder found by name, the new grant named with a due
// date that is no day refused with its message, then saved), the grant's page, a task (a due day
// that is no day refused first) and a note added to it, the award recorded as a received gift (an
// amount that is no amount refused first), the grant's and the funder's figures with it, then the
// page customised (its tasks section hidden through the customise dialog), a report on the
// grant opened from its page (its one record), and back on the page its "Reports…" with the grant's
// summary chosen. A second road: a funder's donor page with its grant figures and the funder's
// Grant Analysis from the page's "Reports…". A third: the grant statuses page, a status added and
// edited through the status dialog. A fourth: the grant's gift rows, payments numbered ahead of
// the gifts, each opening its gift or pledge. Each step is kept as a picture for review (grants-*.png among the test's artefacts); the stored
// rows are read back from the database.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/x_desktop.h"

namespace grants::module::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors button's disc, the pages' green buttons (the list's Add, a donor's Reports…), a
// donor's and a grant's link (a donor page's "Grants…" too), the pages' messages and the dialogs'
// OK buttons.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kGo = 0x1f7a4d, kDonorLink = 0x6b2d8f,
                        kGrantLink = 0x7a3f8e, kMessage = 0xa02020, kPrimary = 0x2a4d9b, kGiftLink = 0x2d7a3f;
// The status dialog's name field.
constexpr Point kStatusName{210, 61};

class GrantsRoad : public ProgramRoad {
 protected:
  // The grant list as a user reaches it: the Donors button, the donor list, its first donor's
  // page (the `visit`-th) and the page's "Grants…", the list's load after `listed` loads.
  void ThroughTheDonorsPage(int visit, int listed) {
    const std::string n = std::to_string(visit);
    ASSERT_NO_FATAL_FAILURE(OpenFirstRecord(*button, "donor", kPrimary, kDonorLink, "grants-00-donors-" + n + ".png", visit));
    Keep(shell, "grants-00-donor-" + n + ".png");
    // The page's GRANTS section may lie below the first screen: a screen down at a time until it shows.
    for (int screen = 0; screen < 4 && Runs(shell, kGrantLink, 8, kBelowBars).empty(); ++screen) {
      Click(shell, {900, 300});  // the page beside its fields
      Key(XK_Next);
      std::this_thread::sleep_for(1s);
    }
    ASSERT_NO_FATAL_FAILURE(FollowLink(kGrantLink, 0, "grants-view.htm", listed + 1));
  }
  // Focus on the page's heading (the page scrolled to its top), then `tabs` presses of Tab: the
  // page's fields in their order.
  void FocusField(int tabs) {
    Click(shell, {900, 300});
    Key(XK_Home);
    std::this_thread::sleep_for(500ms);
    Click(shell, {400, 125});
    for (int i = 0; i < tabs; ++i) {
      Key(XK_Tab);
      std::this_thread::sleep_for(120ms);
    }
  }
};

TEST_F(GrantsRoad, AFunderAGrantItsTaskAndNoteTheAwardAsAGiftAndTheFiguresWithIt) {
  // The funder, a grant type to choose, and the placeholder type hidden so the type is chosen.
  // The road starts from the Donors button (the first module's, shown at any width).
  StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors (display, CompanyName, deleted, entitytype, profile) VALUES ('Arts Council', "
             "'Arts Council', 0, 1, 0)",
             "INSERT INTO donor_list_grant_types ([Value], [Description], [Order], [Default], [Visible]) VALUES "
             "('Capital', '', 1, 0, -1)",
             "UPDATE donor_list_grant_types SET [Visible] = 0 WHERE Id = 1"},
            "240", std::string(BENIVO_ARTEFACTS) + "/grants-start-without-button.png");
  // The whole window on the test's screen (1024 x 768), where every click lands.
  XMoveResizeWindow(X(), shell, 0, 0, 1020, 740);
  XFlush(X());
  std::this_thread::sleep_for(3s);
  Keep(shell, "grants-01-start.png");
  // The toolbar as laid out for this width: the Donors button on it, and no Grants button.
  EXPECT_TRUE(program->WaitFor("Toolbar layout (", 10s)) << "the toolbar's layout was not traced";
  const ToolbarLayout toolbar = LastToolbarLayout(program->Stderr());
  EXPECT_TRUE(toolbar.Names("Donors")) << program->Stderr();
  EXPECT_FALSE(toolbar.Names("Grants")) << "the module adds no toolbar button";

  ASSERT_NO_FATAL_FAILURE(ThroughTheDonorsPage(1, 0));
  Keep(shell, "grants-02-list-empty.png");
  const auto add = WaitForColour(shell, kGo, 5s, 20, kBelowBars);
  ASSERT_TRUE(add) << "the list has no Add button\n" << program->Stderr();
  Click(shell, {add->x + 10, add->y + 6});

  ::Window find = WaitForDialog("Find a Donor", "dialog-getdonor1.htm");
  ASSERT_NE(find, 0u);
  Click(find, {200, 54});
  Type("Arts");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(find, "grants-03-funder-found.png");
  Click(find, {70, 79});  // the one donor found
  std::this_thread::sleep_for(300ms);
  const auto ok = WaitForColour(find, kPrimary, 5s, 40, 120);  // below the "Add a new donor" link
  ASSERT_TRUE(ok) << "the finder has no OK button";
  Click(find, {ok->x + 10, ok->y + 6});
  std::this_thread::sleep_for(1s);
  Keep(find, "grants-03b-after-ok.png");

  ::Window named = WaitForDialog("Add a Grant", "dialog-new-grant1.htm");
  ASSERT_NE(named, 0u);
  Click(named, {340, 161});  // the name
  Type("Mural project");
  for (int i = 0; i < 3; ++i) Key(XK_Tab);  // the description, the type, the due date
  Type("2/30/2027");
  Key(XK_Tab);
  Type("5000");
  Key(XK_Return);
  EXPECT_TRUE(WaitForColour(named, kMessage, 5s, 6).has_value()) << "no message for a due date that is no day";
  Keep(named, "grants-04-no-such-day.png");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_grants"), "0");
  // The due date has the focus again after its message.
  SelectAll();
  Type("3/15/2027");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(Query(db, "SELECT [name] || '|' || CAST(requestedAmount AS INTEGER) || '|' || FKGrantType FROM donor_grants"),
            "Mural project|5000|" + Query(db, "SELECT Id FROM donor_list_grant_types WHERE [Value] = 'Capital'"))
      << program->Stderr();

  // The grant listed, and its page.
  ASSERT_TRUE(WaitForLoads(*program, "grants-view.htm", 1, 10s));
  // The list is brought up to date in place (the shell's page updates), which under a loaded
  // machine can take a page call's whole limit.
  const auto link = WaitForColour(shell, kGrantLink, 25s, 8, kBelowBars);
  Keep(shell, "grants-05-list.png");
  ASSERT_TRUE(link) << "the list does not show the grant\n" << program->Stderr();
  Click(shell, OnLink(*link));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("grant-details.htm", 1, 2s));
  Keep(shell, "grants-06-details.png");

  // A task: a due day that is no day is refused; then it is saved.
  FocusField(8);
  Type("Send the budget");
  Key(XK_Tab);
  Type("1/32/2027");
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  Keep(shell, "grants-07-task-no-such-day.png");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_actions"), "0") << "a task due on no day was saved";
  SelectAll();
  Type("1/10/2027");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT actionGroup || '|' || actionTitle || '|' || actionFKGrantId FROM actions_actions"),
            "Task|Send the budget|1");
  // A note.
  FocusField(11);
  Type("Called the program officer");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_actions WHERE actionGroup = 'Note' AND actionFKGrantId = 1"), "1");
  Keep(shell, "grants-08-task-and-note.png");

  // The award as a gift: an amount that is no amount is refused; then it is recorded.
  FocusField(5);
  Type("lots");
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  Keep(shell, "grants-09-gift-no-amount.png");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_gifts"), "0") << "a gift of no amount was saved";
  SelectAll();
  Type("4000");
  Key(XK_Return);
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_gifts WHERE FKGrantId = 1 AND deleted = 0"), "1") << program->Stderr();
  // ... received and receipted in full, so that its receipt states all of it as eligible.
  EXPECT_EQ(Query(db, "SELECT p.actualAmount || ':' || p.receiptedAmount FROM donor_gifts_payments p "
                      "JOIN donor_gifts g ON g.Id = p.giftId WHERE g.FKGrantId = 1"),
            "4000:4000");
  Keep(shell, "grants-10-gift-recorded.png");
  // The grant's figures and the funder's, at the page's end.
  Click(shell, {900, 300});  // the page beside its fields
  Key(XK_End);
  std::this_thread::sleep_for(1s);
  Keep(shell, "grants-11-funder-figures.png");

  // The page's last two link lines: the grant's reports, then "Customize this page".
  auto links = Runs(shell, kPrimary, 8, kBelowBars);
  ASSERT_GE(links.size(), 2u) << "the page shows no report or customise links\n" << program->Stderr();
  Click(shell, OnLink(links.back()));
  ::Window customise = WaitForDialog("Customize Grant Details", "dialog-customize-grant-details.htm");
  ASSERT_NE(customise, 0u);
  Click(customise, {27, 109});  // "Next task, notes and tasks" off
  std::this_thread::sleep_for(300ms);
  Keep(customise, "grants-12-customise.png");
  const auto done = WaitForColour(customise, kPrimary, 5s, 20, 200);
  ASSERT_TRUE(done) << "the customise dialog has no OK button";
  Click(customise, {done->x + 10, done->y + 6});
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(WaitForNamedWindow("Customize Grant Details", 500ms).has_value()) << "the customise dialog stayed open";
  Click(shell, {900, 300});  // the page beside its fields
  Key(XK_End);
  std::this_thread::sleep_for(1s);
  Keep(shell, "grants-13-tasks-hidden.png");
  links = Runs(shell, kPrimary, 8, kBelowBars);
  ASSERT_GE(links.size(), 2u);
  Click(shell, OnLink(links[links.size() - 2]));  // a report on the grant
  ASSERT_NO_FATAL_FAILURE(WaitForPage("report-show.htm", 1, 3s));
  Keep(shell, "grants-14-grant-report.png");
  // The report is limited to the grant: its one record (one task, note, gift or summary sheet).
  EXPECT_TRUE(program->WaitFor("Report shown: grant-", 20s)) << program->Stderr();
  const std::string shownReport = LastTraced(program->Stderr(), "Report shown: grant-");
  EXPECT_NE(shownReport.find(", 1 record"), std::string::npos) << shownReport;

  // The grant's page again from the list, its "Reports…" (the fourth button): the chooser's
  // reports for one grant, and "Grant Summary" run for this grant alone.
  const int listed = Loads(program->Stderr(), "grants-view.htm"), shown = Loads(program->Stderr(), "grant-details.htm");
  ASSERT_NO_FATAL_FAILURE(ThroughTheDonorsPage(2, listed));
  const auto again = WaitForColour(shell, kGrantLink, 10s, 8, kBelowBars);
  ASSERT_TRUE(again) << "the list does not show the grant\n" << program->Stderr();
  Click(shell, OnLink(*again));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("grant-details.htm", shown + 1, 2s));
  FocusField(4);
  Key(XK_space);
  const ::Window chooser = WaitForReportChooser("grants", false, "grants-15-reports");
  ASSERT_NE(chooser, 0u);
  ASSERT_NO_FATAL_FAILURE(RunFromChooser(chooser, "summary", "grant-summary", "1 record", "grants-16-grant-summary"));
  EXPECT_EQ(program->Stderr().find("Can't find variable"), std::string::npos) << program->Stderr();
}

// A funder's donor page: the Donors button, the donor list, the funder's page with its Grants
// section (the figures of the funder's three grants: one approved and closed, one declined, one
// approved and open), then the page's "Reports…" and Grant Analysis run for the funder alone.
TEST_F(GrantsRoad, AFundersDonorPageShowsItsGrantFiguresAndItsGrantAnalysis) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kDonorsButton,
      {"INSERT INTO donor_donors (display, CompanyName, deleted, entitytype, profile, grantFunder) VALUES ('Arts Council', "
       "'Arts Council', 0, 1, 0, -1), ('Baker, Ann', '', 0, 0, 0, 0)",
       // Submitted on 1/1, 1/24 and 6/24/2023; answered on 3/15, 3/25 and 10/1/2023.
       "INSERT INTO donor_grants (FKDonorId, [name], FKGrantType, FKGrantStatus, requestedAmount, awardedAmount, "
       "submittedDate, responseDate) VALUES (1, 'Mural', 1, 6, 5000, 4000, 44927, 45000), (1, 'Library', 1, 5, 3000, 0, "
       "44950, 45010), (1, 'Festival', 1, 4, 2000, 1500, 45100, 45200)"},
      "240", std::string(BENIVO_ARTEFACTS) + "/grants-donor-start-without-button.png"));
  ASSERT_NO_FATAL_FAILURE(OpenFirstRecord(*button, "donor", kPrimary, kDonorLink, "grants-donor-01-list.png"));
  EXPECT_TRUE(program->WaitFor("Donor grant figures: ", 15s)) << program->Stderr();
  EXPECT_EQ(LastTraced(program->Stderr(), "Donor grant figures: "),
            "Grants 3; Submitted 3; Approved 2; Declined 1; Awarded 2; Total requested $10,000.00; Total awarded "
            "$5,500.00; Total received $0.00; Average award $2,750.00; First award $4,000.00 on 3/15/2023; Last award "
            "$1,500.00 on 10/1/2023");
  Click(shell, {700, 300});  // the page beside its fields
  Key(XK_Next);
  std::this_thread::sleep_for(1s);
  Keep(shell, "grants-donor-02-figures.png");

  Key(XK_Home);
  std::this_thread::sleep_for(500ms);
  const auto reports = WaitForColour(shell, kGo, 10s, 30, kBelowBars);
  ASSERT_TRUE(reports) << "the donor's page has no Reports… button\n" << program->Stderr();
  Click(shell, {reports->x + 10, reports->y + 6});
  const ::Window chooser = WaitForReportChooser("donors", false, "grants-donor-03-reports");
  ASSERT_NE(chooser, 0u);
  ASSERT_NO_FATAL_FAILURE(RunFromChooser(chooser, "grant analysis", "grant-analysis", "1 record", "grants-donor-04-analysis"));
}

// The grant's gifts in a database whose payments are numbered ahead of its gifts (a deleted gift
// of the funder had five payments): each row's day opens the gift of its payment by the gift's
// id, the pledge for a payment received on it, and that page shows it. Pictures: grants-gifts-*.png.
TEST_F(GrantsRoad, TheGrantsGiftRowsOpenTheirGiftOrPledgeWherePaymentsAndGiftsAreNumberedApart) {
  // A gift of the last one: received on day `day` (the database's day numbers).
  const auto payment = [](int expected, int received, int day) {
    return "INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount, actualDate) SELECT "
           "MAX(Id), " + std::to_string(day) + ", " + std::to_string(expected) + ", " + std::to_string(received) + ", " +
           (received ? std::to_string(day) : std::string("NULL")) + " FROM donor_gifts";
  };
  const auto gift = [](const char* pledge, const char* deleted, int day) {
    return "INSERT INTO donor_gifts (DonorId, FKGrantId, pledge, deleted, created) SELECT 1, MAX(Id), " + std::string(pledge) +
           ", " + deleted + ", " + std::to_string(day) + " FROM donor_grants";
  };
  std::vector<std::string> seed = {
      "INSERT INTO donor_donors (display, CompanyName, deleted, entitytype, profile, grantFunder) VALUES ('Arts Council', "
      "'Arts Council', 0, 1, 0, -1)",
      "INSERT INTO donor_grants (FKDonorId, [name], FKGrantType, FKGrantStatus, requestedAmount, awardedAmount, "
      "submittedDate, responseDate) VALUES (1, 'Mural', 1, 6, 5000, 4000, 44927, 45000)"};
  seed.push_back(gift("0", "-1", 45010));
  for (int i = 0; i < 5; ++i) seed.push_back(payment(40, 40, 45010));
  seed.push_back(gift("0", "0", 45020));  // 3/25/2023: gift 2, on payment 6
  seed.push_back(payment(1500, 1500, 45020));
  seed.push_back(gift("-1", "0", 45030));  // 4/4/2023: pledge 3, on payment 7
  seed.push_back(payment(1000, 1000, 45030));
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton, seed, "180", std::string(BENIVO_ARTEFACTS) + "/grants-gifts-start-without-button.png"));
  XMoveResizeWindow(X(), shell, 0, 0, 1020, 740);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  ASSERT_NO_FATAL_FAILURE(ThroughTheDonorsPage(1, 0));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kGrantLink, 0, "grant-details.htm"));
  Keep(shell, "grants-gifts-01-grant.png");

  // The rows newest first: the pledge's payment, then the gift's.
  const struct {
    const char* page;
    const char* address;
  } rows[] = {{"details-pledge.htm", "quorvane://donation/details-pledge?id=3"},
              {"details-donation.htm", "quorvane://donation/details-donation?id=2"}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].page);
    if (i > 0) {
      Click(shell, {40, button->y});  // the toolbar's Back, at its left end
      ASSERT_NO_FATAL_FAILURE(WaitForPage("grant-details.htm", 2));
    }
    // The gifts' rows, a screen down the page.
    Click(shell, {900, 300});
    Key(XK_Next);
    std::this_thread::sleep_for(1s);
    const auto links = Runs(shell, kGiftLink, 8, kBelowBars);
    Keep(shell, std::string("grants-gifts-0") + std::to_string(i + 1) + "-rows.png");
    ASSERT_EQ(links.size(), 2u) << "the grant's gifts show other than two links\n" << program->Stderr();
    Click(shell, OnLink(links[i]));
    const bool opened = WaitForLoads(*program, rows[i].page, 1, 15s);
    Settle(2s);
    Keep(shell, std::string("grants-gifts-0") + std::to_string(i + 1) + "-opened.png");
    ASSERT_TRUE(opened) << "the row opens no " << rows[i].page << "\n" << program->Stderr();
    EXPECT_NE(program->Stderr().find(rows[i].address), std::string::npos) << program->Stderr();
  }
}

// The grant statuses page from the grant list's "Grant statuses": a status added through the
// status dialog (first without a name, then with the name of a status the database has, each
// refused in the dialog), then renamed and given another type in the dialog from its row's
// Edit..., the list showing it so.
TEST_F(GrantsRoad, AStatusIsAddedAndEditedThroughTheStatusDialog) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton,
                                    {"INSERT INTO donor_donors (display, CompanyName, deleted, entitytype, profile) VALUES "
                                     "('Arts Council', 'Arts Council', 0, 1, 0)"},
                                    "240", std::string(BENIVO_ARTEFACTS) + "/grants-status-start-without-button.png"));
  XMoveResizeWindow(X(), shell, 0, 0, 1020, 740);
  XFlush(X());
  std::this_thread::sleep_for(3s);
  const std::string statuses = Query(db, "SELECT COUNT(*) FROM donor_list_grant_statuses");
  ASSERT_NO_FATAL_FAILURE(ThroughTheDonorsPage(1, 0));
  FocusField(4);  // the search, Find, "Add a grant...", then the first link: "Grant statuses"
  Key(XK_Return);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-data-field-grantstatus.htm"));
  Keep(shell, "grants-status-01-list.png");

  const auto add = WaitForColour(shell, kGo, 5s, 20, kBelowBars);
  ASSERT_TRUE(add) << "the statuses page has no Add button\n" << program->Stderr();
  Click(shell, {add->x + 10, add->y + 6});
  ::Window dialog = WaitForDialog("Grant Status", "dialog-edit-grant-status.htm");
  ASSERT_NE(dialog, 0u) << "the status dialog did not open\n" << program->Stderr();
  Keep(dialog, "grants-status-02-dialog.png");
  Click(dialog, kStatusName);
  Key(XK_Return);  // no name
  EXPECT_TRUE(WaitForColour(dialog, kMessage, 5s, 6).has_value()) << "no message for a status without a name";
  Keep(dialog, "grants-status-03-no-name.png");
  Type("approved");  // a status of that name is there: typing takes the refusal out of sight first
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(WaitForColour(dialog, kMessage, 1s, 6).has_value()) << "the refusal stayed while the name was typed";
  Key(XK_Return);
  EXPECT_TRUE(WaitForColour(dialog, kMessage, 5s, 6).has_value()) << "no message for a name another status has";
  Keep(dialog, "grants-status-04-duplicate.png");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_list_grant_statuses"), statuses) << "a refused status was stored";
  SelectAll();  // the refused name is chosen
  Type("Site visit");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(Query(db, "SELECT [Value] || '|' || StatusType || '|' || [Visible] FROM donor_list_grant_statuses WHERE Id > " +
                          statuses),
            "Site visit|1|-1")
      << program->Stderr();

  // Its row's Edit... (the last row's): renamed and made "Submitted".
  std::this_thread::sleep_for(1s);
  Keep(shell, "grants-status-05-added.png");
  const auto edits = Runs(shell, kPrimary, 8, kBelowBars);
  ASSERT_GE(edits.size(), 2u) << "the statuses have no Edit... buttons\n" << program->Stderr();
  Click(shell, {edits.back().x + 10, edits.back().y + 6});
  dialog = WaitForDialog("Grant Status", "dialog-edit-grant-status.htm", 2);
  ASSERT_NE(dialog, 0u) << "the status dialog did not open for the edit\n" << program->Stderr();
  Click(dialog, kStatusName);
  SelectAll();
  Type("Site visit booked");
  Key(XK_Tab);  // the status type
  Type("S");    // Submitted
  Key(XK_Tab);  // the description, where Enter confirms
  Keep(dialog, "grants-status-06-edit.png");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT [Value] || '|' || StatusType FROM donor_list_grant_statuses WHERE Id > " + statuses),
            "Site visit booked|2")
      << program->Stderr();
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_list_grant_statuses"), std::to_string(std::stoi(statuses) + 1));
  Keep(shell, "grants-status-07-edited.png");
  const std::string shown = LastTraced(program->Stderr(), "Grant statuses shown: ");
  EXPECT_NE(shown.find("; Site visit booked (Submitted)"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Site visit;"), std::string::npos) << shown;
}

}  // namespace
}  // namespace grants::module::testdesktop
