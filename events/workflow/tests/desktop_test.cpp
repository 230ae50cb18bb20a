// The real program on the desktop under a private Xvfb, on the events workflow's road: a new
// event through its edit page (a goal that is no amount refused first), an activity for it, two
// donors invited through the dialog, a reservation of the activity for one of them, its payment
// through the gift wizard, then the event's figures, its participant report (exported and read
// back) and the donor's events section showing it, and last the event deleted from its page, which
// leaves the user on the list of events without it. A second road adds an event through the
// overview's add dialog and opens it through the find dialog. A third opens an event with a gift
// and a part-paid pledge, reads its figures and its Donations tab, and opens a gift from the list.
// Each step is kept as a picture for review (events-workflow-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/x_desktop.h"

namespace events::workflow::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors and Events buttons' discs, the pages' links and green buttons, a field's face, the
// tabs' face, an event's link in the list.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kGo = 0x1f7a4d, kField = 0xffffff,
                        kTab = 0xe4eaf5, kEventLink = 0x1a6f82, kDonorLink = 0x6b2d8f;

class EventsWorkflowRoad : public ProgramRoad {
 protected:
  std::string Artefact(const std::string& name) { return std::string(BENIVO_ARTEFACTS) + "/" + name; }

  // The tabs of the event's page that are not the current one, left to right.
  std::vector<Point> Tabs() {
    const auto band = Runs(shell, kTab, 40, kBelowBars);
    if (band.empty()) return {};
    return ButtonsOfColour(shell, kTab, band.front().y + 2, band.front().y + 5, 20, 2);
  }
  // Clicks the tab at `index` among those Tabs() finds.
  void PressTab(std::size_t index) {
    const auto tabs = Tabs();
    ASSERT_GT(tabs.size(), index) << "the event's page shows " << tabs.size() << " other tabs";
    Click(shell, {tabs[index].x, tabs[index].y + 4});
    std::this_thread::sleep_for(1500ms);
  }
  // The first field of `window` at or below `fromY`, its text replaced by `value`.
  void TypeInto(::Window window, const std::string& value, int fromY = kBelowBars) {
    auto field = WaitForColour(window, kField, 10s, 150, fromY);
    ASSERT_TRUE(field) << program->Stderr();
    Click(window, {field->x, field->y + 6});
    SelectAll();
    Type(value);
    std::this_thread::sleep_for(300ms);
  }
  // The green button of `window` (the first one when it has several) clicked.
  void PressGo(::Window window, int fromY = 0) {
    auto go = WaitForColour(window, kGo, 10s, 8, fromY);
    ASSERT_TRUE(go) << "no green button\n" << program->Stderr();
    Click(window, {go->x + 4, go->y + 6});
  }
  // The event's page from the list of events: Events, "Find an event…", the event listed; the
  // `time`-th time the road goes this way (the road opens the overview once and the event's page
  // three times before).
  void OpenTheEventFromTheList(int time) {
    ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", Artefact("events-workflow-no-button.png")));
    ASSERT_NO_FATAL_FAILURE(WaitForPage("events-overview.htm", time + 1));
    ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 0, "events-view.htm", time));
    const auto listed = WaitForColour(shell, kEventLink, 10s, 8, kBelowBars);
    ASSERT_TRUE(listed) << program->Stderr();
    Click(shell, OnLink(*listed));
    ASSERT_NO_FATAL_FAILURE(WaitForPage("event-details.htm", time + 3));
  }
  // The `index`-th link of colour kAction on the row of the `row`-th run of that colour (a link
  // or a button) at or below `fromY`.
  void PressRowLink(int fromY, std::size_t row, std::size_t index) {
    const auto rows = Runs(shell, kAction, 8, fromY);
    ASSERT_GT(rows.size(), row) << program->Stderr();
    const auto links = ButtonsOfColour(shell, kAction, rows[row].y, rows[row].y + 1, 8, 6);
    ASSERT_GT(links.size(), index) << "the row shows " << links.size() << " links";
    Click(shell, OnLink(links[index], 0));
  }
  // The text of the page in the shell, as the user copies it (everything chosen, then copied);
  // a click on the page's margin leaves nothing chosen again.
  std::string CopiedPageText() {
    const Point margin{WindowWidth(shell) - 60, kBelowBars + 60};
    Click(shell, margin);
    SelectAll();
    Key(XK_c, true);
    std::this_thread::sleep_for(500ms);
    gchar* copied = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    const std::string text = copied ? copied : "";
    g_free(copied);
    Click(shell, margin);
    std::this_thread::sleep_for(300ms);
    return text;
  }
};

// Whether `text` shows `caption` with `value` after it on the same line or the next.
::testing::AssertionResult Shows(const std::string& text, const std::string& caption, const std::string& value) {
  for (std::size_t at = text.find(caption); at != std::string::npos; at = text.find(caption, at + 1)) {
    std::size_t after = at + caption.size();
    while (after < text.size() && (text[after] == ' ' || text[after] == '\t' || text[after] == '\n')) ++after;
    if (text.compare(after, value.size(), value) == 0) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no \"" << caption << "\" showing " << value << " in\n" << text;
}

TEST_F(EventsWorkflowRoad, ANewEventItsActivityTwoInvitedAReservationPaidAndTheFiguresOnEventAndDonor) {
  StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
             "('Lovelace, Ada', 'Ada', 'Lovelace', 0, 0, 0), ('Babbage, Charles', 'Charles', 'Babbage', 0, 0, 0)"},
            "480", Artefact("events-workflow-start-without-buttons.png"));
  XMoveResizeWindow(X(), shell, 0, 0, 1400, 900);
  XFlush(X());
  std::this_thread::sleep_for(2s);

  // A new event: Events, "Add a new event…", its name and goal, Save; its page follows.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", Artefact("events-workflow-no-button.png")));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 1, "event-fulledit.htm"));
  Type("Spring Gala");
  // A revenue goal that is no amount ("lots", the field after the four lists), then its start,
  // 1 January 2027, typed in the user's short-date form.
  for (int i = 0; i < 5; ++i) Key(XK_Tab);
  Type("lots");
  Key(XK_Tab);
  Type("1/1/2027");
  std::this_thread::sleep_for(500ms);
  Keep(shell, "events-workflow-01-new-event.png");
  ASSERT_NO_FATAL_FAILURE(PressGo(shell, kBelowBars));
  // Refused and nothing stored; the goal's field holds the cursor with its text chosen, so the
  // amount typed next replaces it.
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "events-workflow-01b-goal-refused.png");
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM events_event_info"), "0") << program->Stderr();
  Type("2500");
  ASSERT_NO_FATAL_FAILURE(PressGo(shell, kBelowBars));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("event-details.htm"));
  Keep(shell, "events-workflow-02-event.png");
  ASSERT_EQ(Query(db, "SELECT Name || ' ' || CAST(RevenueGoal AS INTEGER) FROM events_event_info"), "Spring Gala 2500")
      << program->Stderr();
  // Left at "(none)", the event names the stored none row, as a new gift does.
  EXPECT_EQ(Query(db, "SELECT FKCampaignId || ' ' || FKAppealId FROM events_event_info"), "1 1");

  // An activity: the Activities tab (the first of the others), "Add an activity", Dinner at 150.
  ASSERT_NO_FATAL_FAILURE(PressTab(0));
  const auto tabBand = Runs(shell, kTab, 40, kBelowBars);
  ASSERT_FALSE(tabBand.empty());
  const int belowTabs = tabBand.front().y + 30;
  auto add = WaitForColour(shell, kAction, 5s, 8, belowTabs);
  ASSERT_TRUE(add);
  Click(shell, OnLink(*add));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("eventactivity-fulledit.htm"));
  Type("Dinner");
  Key(XK_Tab);
  SelectAll();
  Type("150");
  Key(XK_Tab);
  Key(XK_Tab);
  SelectAll();
  Type("100");
  Keep(shell, "events-workflow-03-activity.png");
  ASSERT_NO_FATAL_FAILURE(PressGo(shell, kBelowBars));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("event-details.htm", 2));
  ASSERT_EQ(Query(db, "SELECT Name || ' ' || CAST(ListPrice AS INTEGER) FROM events_event_activities"), "Dinner 150")
      << program->Stderr();
  EXPECT_EQ(Query(db, "SELECT FKCampaignId || ' ' || FKAppealId FROM events_event_activities"), "1 1");

  // Both donors invited: the Participants tab (after Overview; Activities is the current one),
  // "Invite several donors", every donor found ticked, Invite.
  ASSERT_NO_FATAL_FAILURE(PressTab(1));
  const auto invite = Runs(shell, kAction, 8, belowTabs);
  ASSERT_GE(invite.size(), 2u);
  Click(shell, OnLink(invite[1]));
  NamedWindow dialog{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Add Event Participants", Artefact("events-workflow-no-invite.png"), dialog));
  // "Tick them all": the dialog's second run of the links' colour, after the Find button.
  const auto dialogLinks = Runs(dialog.window, kAction, 8, 0);
  ASSERT_GE(dialogLinks.size(), 2u) << program->Stderr();
  Click(dialog.window, OnLink(dialogLinks[1]));
  std::this_thread::sleep_for(500ms);
  Keep(dialog.window, "events-workflow-04-invite.png");
  ASSERT_NO_FATAL_FAILURE(PressGo(dialog.window));
  std::this_thread::sleep_for(3s);
  Keep(shell, "events-workflow-05-participants.png");
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM events_event_participants WHERE Status = 1"), "2") << program->Stderr();

  // A reservation for the first participant listed (Babbage, by name): its row's "Reservation",
  // the reservation page, "Add an activity to the reservation", the dialog's OK, Save.
  ASSERT_NO_FATAL_FAILURE(PressRowLink(belowTabs, 2, 2));  // under the two invite links
  ASSERT_NO_FATAL_FAILURE(WaitForPage("eventreservation-fulledit.htm"));
  auto addLine = WaitForColour(shell, kAction, 5s, 8, kBelowBars);
  ASSERT_TRUE(addLine);
  Click(shell, OnLink(*addLine));
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Add a Reservation Activity", Artefact("events-workflow-no-line.png"), dialog));
  Keep(dialog.window, "events-workflow-06-reservation-activity.png");
  ASSERT_NO_FATAL_FAILURE(PressGo(dialog.window));
  std::this_thread::sleep_for(2s);
  Keep(shell, "events-workflow-07-reservation.png");
  ASSERT_NO_FATAL_FAILURE(PressGo(shell, kBelowBars));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("event-details.htm", 3));
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM events_event_reservations_activities WHERE Quantity = 1 AND Price = 150"), "1")
      << program->Stderr();
  const std::string donor = Query(db, "SELECT FKDonorId FROM events_event_reservations");

  // The row's amount paid shows its payments to look at only: the dialog opens, its close box
  // shuts it. Then its payment: the row's "Payments", "Add a payment", and the gift wizard on the
  // donor: 150.00, Next to the end; the gift's page follows.
  Keep(shell, "events-workflow-08-reservations.png");
  ASSERT_NO_FATAL_FAILURE(PressRowLink(belowTabs, 2, 0));  // under "Add a reservation" and Filter
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Reservation Payments", Artefact("events-workflow-no-payments-view.png"), dialog));
  std::this_thread::sleep_for(1500ms);
  Keep(dialog.window, "events-workflow-09-payments-viewed.png");
  PressCloseBox(dialog.window);
  std::this_thread::sleep_for(1500ms);
  ASSERT_NO_FATAL_FAILURE(PressRowLink(belowTabs, 2, 2));
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Reservation Payments", Artefact("events-workflow-no-payments.png"), dialog));
  Keep(dialog.window, "events-workflow-09-payments.png");
  ASSERT_NO_FATAL_FAILURE(PressGo(dialog.window));
  ASSERT_TRUE(WaitForLoads(*program, "dialog-add-gift1.htm", 1, 15s, kPreparingToLoad)) << program->Stderr();
  const ::Window wizard = WaitForWindow("Add a Donation", 10s);
  ASSERT_NE(wizard, 0u) << program->Stderr();
  std::this_thread::sleep_for(2s);
  ASSERT_NO_FATAL_FAILURE(TypeInto(wizard, "150", 0));
  Keep(wizard, "events-workflow-10-wizard.png");
  for (const char* page : {"dialog-add-gift1.htm", "dialog-donation-options.htm", "dialog-donation-acknowledgement.htm"}) {
    ASSERT_TRUE(WaitForLoads(*program, page, 1, 15s, kPreparingToLoad)) << page << "\n" << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    ASSERT_NO_FATAL_FAILURE(PressGo(wizard));
  }
  ASSERT_TRUE(WaitForLoads(*program, "details-donation.htm", 1, 20s)) << program->Stderr();
  Settle(1500ms);
  Keep(shell, "events-workflow-11-gift.png");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_gifts WHERE FKReservationId = 1 AND DonorId = " + donor), "1");

  // The event's figures: Events, "Find an event…", the event; its overview shows the payment.
  ASSERT_NO_FATAL_FAILURE(OpenTheEventFromTheList(1));
  Keep(shell, "events-workflow-12-figures.png");

  // Its report: the list of reports keeps its first entry (the participant list); "Show the
  // report", the first of the two blue buttons just above the tabs, shows this event's two
  // invited donors, and Export CSV… writes them to a file that is read back.
  const auto band = Runs(shell, kTab, 40, kBelowBars);
  ASSERT_FALSE(band.empty()) << "the event's page shows no tabs";
  const auto buttons = ButtonsOfColour(shell, kAction, band.front().y - 40, band.front().y - 1, 40, 6);
  ASSERT_EQ(buttons.size(), 2u) << "the event's page shows no Show the report and Reports… buttons";
  Click(shell, {buttons.front().x + 10, buttons.front().y});
  ASSERT_NO_FATAL_FAILURE(WaitForPage("report-show.htm", 1, 3s));
  Keep(shell, "events-workflow-13-report.png");
  EXPECT_NE(program->Stderr().find("report-name=events-event-participant-list&report-path="), std::string::npos)
      << program->Stderr();
  EXPECT_NE(program->Stderr().find("&sourcevalue="), std::string::npos) << program->Stderr();
  EXPECT_EQ(program->Stderr().find("&caption2="), std::string::npos) << program->Stderr();
  EXPECT_EQ(program->Stderr().find("cannot be loaded"), std::string::npos) << program->Stderr();
  const std::string text = ExportReportCsv({539, button->y + 130}, {700, button->y + 150}, home / "participants.csv",
                                           "events-workflow-14-report-exported.png");
  EXPECT_NE(text.find("Participant"), std::string::npos) << text;
  EXPECT_NE(text.find("Babbage, Charles"), std::string::npos) << text;
  EXPECT_NE(text.find("Lovelace, Ada"), std::string::npos) << text;
  EXPECT_NE(text.find("Invited"), std::string::npos) << text;

  // The donor's page: Donors, "Find a donor…", the paying donor; its Events Info section.
  const auto donors = WaitForColour(shell, kDonorsButton, 10s, 6);
  ASSERT_TRUE(donors);
  ASSERT_NO_FATAL_FAILURE(OpenFirstRecord(*donors, "donor", kAction, kDonorLink, "events-workflow-15-donors.png"));
  std::this_thread::sleep_for(2s);
  Keep(shell, "events-workflow-16-donor.png");
  EXPECT_NE(program->Stderr().find("Event Fired: Key=donor-detailspage-tabinit"), std::string::npos) << program->Stderr();

  // The event deleted from its page: "Delete the event" (the third link of the page's commands),
  // the dialog's Delete; the list of events follows, without the event.
  ASSERT_NO_FATAL_FAILURE(OpenTheEventFromTheList(2));
  Keep(shell, "events-workflow-17-event-again.png");
  {
    // The commands' underlines: the first line below the heading with five long runs of the links'
    // colour (a glyph's strokes are short).
    const auto first = Runs(shell, kAction, 8, kBelowBars);
    ASSERT_FALSE(first.empty()) << program->Stderr();
    std::vector<Point> underlines;
    for (int y = first.front().y; y < first.front().y + 30 && underlines.size() < 5; ++y)
      underlines = ButtonsOfColour(shell, kAction, y, y + 1, 40, 2);
    ASSERT_GE(underlines.size(), 5u) << "the event's page shows no row of commands";
    Click(shell, OnLink(underlines[2]));
  }
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Delete the Event", Artefact("events-workflow-no-delete.png"), dialog));
  Keep(dialog.window, "events-workflow-18-delete.png");
  ASSERT_NO_FATAL_FAILURE(PressGo(dialog.window));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-view.htm", 3));
  Keep(shell, "events-workflow-19-deleted.png");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM events_event_info"), "0") << program->Stderr();
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_gifts WHERE FKReservationId = 0 AND DonorId = " + donor), "1")
      << "the reservation's gift is kept, unlinked";
  EXPECT_FALSE(WaitForColour(shell, kEventLink, 2s, 8, kBelowBars)) << "the deleted event is still listed";
}

// The overview's quick ways: "Add an event from a few of its details…" opens the add dialog,
// whose event is stored and counted (still to come) on the overview at once; "Open an event by its name…" opens
// the find dialog, which offers the one event, and Next opens its page.
TEST_F(EventsWorkflowRoad, AnEventAddedThroughTheDialogIsCountedAndOpenedByItsName) {
  StartRoad(kDonorsButton, {}, "240", Artefact("events-workflow-quick-start-without-buttons.png"));
  XMoveResizeWindow(X(), shell, 0, 0, 1400, 900);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", Artefact("events-workflow-quick-no-button.png")));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-overview.htm"));
  // The overview's links: the list, a new event's page, the settings, then the two dialogs.
  const auto press = [&](std::size_t index) {
    const auto links = Runs(shell, kAction, 8, kBelowBars);
    ASSERT_GT(links.size(), index) << "the overview shows " << links.size() << " links\n" << program->Stderr();
    Click(shell, OnLink(links[index]));
  };
  ASSERT_NO_FATAL_FAILURE(press(4));
  NamedWindow dialog{};
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Add an Event", Artefact("events-workflow-quick-no-add.png"), dialog));
  // Its name and its start, 1 October 2030, which the dialog asks for.
  ASSERT_NO_FATAL_FAILURE(TypeInto(dialog.window, "Harvest Supper", 0));
  Key(XK_Tab);
  Type("10/1/2030");
  std::this_thread::sleep_for(300ms);
  Keep(dialog.window, "events-workflow-quick-01-add.png");
  ASSERT_NO_FATAL_FAILURE(PressGo(dialog.window));
  std::this_thread::sleep_for(3s);
  Keep(shell, "events-workflow-quick-02-counted.png");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM events_event_info WHERE Name = 'Harvest Supper'"), "1") << program->Stderr();
  EXPECT_NE(CopiedPageText().find("1 event, 1 still to come."), std::string::npos) << "the overview did not count it";

  ASSERT_NO_FATAL_FAILURE(press(3));
  ASSERT_NO_FATAL_FAILURE(WaitForDialog("Find an Event", Artefact("events-workflow-quick-no-find.png"), dialog));
  Keep(dialog.window, "events-workflow-quick-03-find.png");
  ASSERT_NO_FATAL_FAILURE(PressGo(dialog.window));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("event-details.htm"));
  Keep(shell, "events-workflow-quick-04-event.png");
  EXPECT_NE(CopiedPageText().find("Harvest Supper"), std::string::npos);
}

// An event with two gifts of two donors: Ada's gift of 100, received, and Charles's pledge of 300
// in two payments, 100 of it paid. The overview shows the pledge's figures; the Donations tab the
// summary of both and a row per payment, newest gift first; a row's date opens its gift.
TEST_F(EventsWorkflowRoad, AnEventsGiftsTheirFiguresAndListAndAGiftOpenedFromIt) {
  const std::string ada = "(SELECT id FROM donor_donors WHERE lname = 'Lovelace')",
                    charles = "(SELECT id FROM donor_donors WHERE lname = 'Babbage')";
  const auto gift = [](const std::string& donor, const char* pledge, const char* created) {
    return "INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId, pledge, deleted, created) VALUES (" + donor +
           ", (SELECT Id FROM events_event_info WHERE Name = 'Harvest Dinner'), 0, " + pledge + ", 0, " + created + ")";
  };
  // A payment of the last gift: its expected day and amount, and its amount and day received.
  const auto payment = [](const char* expected, const char* amount, const char* paid, const char* day) {
    return std::string("INSERT INTO donor_gifts_payments (giftId, expectedDate, expectedAmount, actualAmount, actualDate) "
                       "VALUES ((SELECT MAX(Id) FROM donor_gifts), ") +
           expected + ", " + amount + ", " + paid + ", " + day + ")";
  };
  StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
             "('Lovelace, Ada', 'Ada', 'Lovelace', 0, 0, 0), ('Babbage, Charles', 'Charles', 'Babbage', 0, 0, 0)",
             "INSERT INTO events_event_info (Name, StartDateTime, RevenueGoal) VALUES ('Harvest Dinner', 46300, 1000)",
             // 1 and 2 January 2026: the pledge first, so Ada's gift is the newest.
             gift(charles, "-1", "46023"), payment("46023", "100", "100", "46023"), payment("46054", "200", "0", "NULL"),
             gift(ada, "0", "46024"), payment("46024", "100", "100", "46024")},
            "240", Artefact("events-workflow-gifts-start-without-buttons.png"));
  XMoveResizeWindow(X(), shell, 0, 0, 1400, 900);
  XFlush(X());
  std::this_thread::sleep_for(2s);

  // Events, "Find an event…", the event listed.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", Artefact("events-workflow-gifts-no-button.png")));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 0, "events-view.htm"));
  const auto listed = WaitForColour(shell, kEventLink, 10s, 8, kBelowBars);
  ASSERT_TRUE(listed) << program->Stderr();
  Click(shell, OnLink(*listed));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("event-details.htm"));
  Keep(shell, "events-workflow-gifts-01-overview.png");
  const std::string overview = CopiedPageText();
  // "Gifts" counts every payment received, the pledge's too.
  for (auto [caption, value] : {std::pair{"Gifts", "$200.00"}, {"Pledged", "$300.00"}, {"Paid on pledges", "$100.00"},
                                {"Still owed on pledges", "$200.00"}, {"Expected in all", "$300.00"}})
    EXPECT_TRUE(Shows(overview, caption, value));

  // The Donations tab, the fourth of the others after Activities, Participants and Reservations.
  ASSERT_NO_FATAL_FAILURE(PressTab(3));
  Keep(shell, "events-workflow-gifts-02-donations.png");
  const std::string donations = CopiedPageText();
  for (auto [caption, value] : {std::pair{"Received", "$200.00"}, {"Payments received", "2"},
                                {"Average payment", "$100.00"}, {"Largest payment", "$100.00"}, {"Pledged", "$300.00"},
                                {"Pledges", "1"}, {"Average pledge", "$300.00"}, {"Largest pledge", "$300.00"}})
    EXPECT_TRUE(Shows(donations, caption, value));
  // The payments, newest gift first and a pledge's payments latest due first.
  const std::size_t first = donations.find("Lovelace, Ada"), due = donations.find("$200.00\tDue"),
                    paid = donations.find("$100.00\tReceived\tPledge");
  EXPECT_NE(first, std::string::npos) << donations;
  EXPECT_LT(first, due) << donations;
  EXPECT_LT(due, paid) << donations;
  EXPECT_EQ(donations.find("No gifts or pledges"), std::string::npos) << donations;

  // Ada's gift opened from the list: the first row's date.
  const auto band = Runs(shell, kTab, 40, kBelowBars);
  ASSERT_FALSE(band.empty());
  const auto dates = Runs(shell, kAction, 8, band.front().y + 30);
  ASSERT_FALSE(dates.empty()) << "the Donations tab lists no gift\n" << program->Stderr();
  Click(shell, OnLink(dates.front()));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("details-donation.htm"));
  Keep(shell, "events-workflow-gifts-03-gift.png");
  EXPECT_TRUE(Shows(CopiedPageText(), "Donor", "Lovelace, Ada"));
}

}  // namespace
}  // namespace events::workflow::testdesktop
