// The real program on the desktop under a private Xvfb, on the events add-in's road: the add-in
// engine loads the add-in, whose sign-in brings its tables in; two events and a task are put into
// the database between two runs; the Events button opens the events overview, "Find an event…"
// the list of both events, and the start page shows the four event widgets with them; the report
// centre lists the category "Events Reports", whose "Events List" shows both events from its
// definition in the add-in's folder. A second road opens an event's page and runs one of its
// reports from the report chooser; a third ticks the overview's box that sends the Events button
// straight to the list, at once and after the next sign-in. Each step is kept as a picture for review (events-*.png
// among the test's artefacts).
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/x_desktop.h"

namespace events::integration::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors and Events buttons' discs, the overview's links, an event's link, the disabled Home button's
// house, and the band of a widget's caption.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kEventsButton = 0x2E8FA3, kAction = 0x2a4d9b, kEventLink = 0x1a6f82,
                        kHomeDisabled = 0xB4C0E0, kCaption = 0xe4eaf5;
// The report centre's category headings and report links.
constexpr std::uint32_t kCategoryLink = 0x0000EE, kReportLink = 0x4b2f8f;
constexpr int kToolbarBottom = 45;

// A day relative to today as the database keeps it (days since 30 December 1899), with a time.
std::string Day(int fromToday, const char* time = "0") {
  return "CAST(julianday('now', 'localtime') - 2415018.5 AS INTEGER) + " + std::to_string(fromToday) + " + " + time;
}

class EventsRoad : public ProgramRoad {};

TEST_F(EventsRoad, TheEventsButtonTheOverviewTheListOfTwoEventsAndTheStartPagesWidgets) {
  // The program is up once the Donors button is: Events comes after Reports, under More in the
  // window's first width.
  StartRoad(kDonorsButton,
            {"INSERT INTO events_list_eventstatuses (Name, Visible, [Order]) VALUES ('Planning', -1, 1)",
             "INSERT INTO events_list_eventlocations (Name, Visible, [Order]) VALUES ('Town Hall', -1, 1)",
             "INSERT INTO events_event_info (Name, FKStatusId, FKLocationId, StartDateTime, RevenueGoal) VALUES "
             "('Spring Gala <b>& Auction</b>', 1, 1, " + Day(30, "0.75") + ", 25000)",
             "INSERT INTO events_event_info (Name, FKStatusId, FKLocationId, StartDateTime, RevenueGoal) VALUES "
             "('Autumn Fair', 1, 1, " + Day(-60) + ", 5000)",
             "INSERT INTO events_event_tasks (FKEventId, Name, DueDateTime, Completed, FKAssignedToId) VALUES "
             "(1, 'Book the caterer', " + Day(7) + ", 0, (SELECT MIN(id) FROM donor_list_assignedto))"},
            "150", std::string(BENIVO_ARTEFACTS) + "/events-start-without-buttons.png");
  // The sign-in of the first run installed the add-in's tables: the seed went in.
  ASSERT_EQ(Query(db, "SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'events-addin-init'"), "5");
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM events_event_info"), "2");
  XMoveResizeWindow(X(), shell, 0, 0, 1010, 750);  // the whole window on the display
  XFlush(X());
  std::this_thread::sleep_for(2s);
  const auto navigation = ButtonsOfColour(shell, kHomeDisabled, 0, kToolbarBottom, 1, 20);
  ASSERT_FALSE(navigation.empty()) << "no Home button on the signed-in toolbar";
  const Point home = navigation.back();  // the last of Back, Forward and Home
  Keep(shell, "events-01-start.png");
  EXPECT_TRUE(WaitForColour(shell, kEventsButton, 10s, 6)) << "the Events button shows no picture";

  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", std::string(BENIVO_ARTEFACTS) + "/events-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-overview.htm"));
  Keep(shell, "events-02-overview.png");
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 0, "events-view.htm"));
  const auto listed = Runs(shell, kEventLink, 30, kBelowBars);
  Keep(shell, "events-03-list.png");
  EXPECT_EQ(listed.size(), 2u) << "the list does not show both events\n" << program->Stderr();

  // A search no event's name holds lists none; the name's words list the one. The field is left
  // of the blue Find button.
  const auto find = WaitForColour(shell, kAction, 5s, 30, kBelowBars);
  ASSERT_TRUE(find) << "the list has no Find button";
  Click(shell, {find->x - 150, find->y + 6});
  Type("zz_");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "events-04-list-nothing-holds.png");
  EXPECT_TRUE(Runs(shell, kEventLink, 30, kBelowBars).empty()) << "a search for zz_ lists events";
  SelectAll();
  Type("gala auction");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "events-05-list-found.png");
  EXPECT_EQ(Runs(shell, kEventLink, 30, kBelowBars).size(), 1u) << "the search does not find the gala alone";

  // The start page: its boxes at the end, the events' among them, each filled by its own page.
  const int startLoads = Loads(program->Stderr(), "startpage.htm");
  Click(shell, home);
  ASSERT_TRUE(WaitForLoads(*program, "startpage.htm", startLoads + 1, 15s)) << "Home did not go home\n" << program->Stderr();
  std::this_thread::sleep_for(2s);
  const auto caption = WaitForColour(shell, kCaption, 20s, 40, kBelowBars);
  ASSERT_TRUE(caption) << "the start page shows no widget";
  // The boxes fill in turn as they come into view: a screen at a time down to the end.
  Click(shell, {caption->x, caption->y + 6});  // the first box's caption, which does nothing
  for (int i = 0; i < 8; ++i) {
    Key(XK_Page_Down);
    std::this_thread::sleep_for(700ms);
  }
  Key(XK_End);
  std::this_thread::sleep_for(2s);
  Keep(shell, "events-06-start-page-widgets.png");
  // The events' links in the boxes: the coming gala (Events, Event Finances, Event Tasks) and the
  // past fair (Event History), one box under another in a window this wide.
  EXPECT_GE(Runs(shell, kEventLink, 30, kBelowBars).size(), 4u) << "the event widgets do not show the events\n"
                                                                  << program->Stderr();
  EXPECT_EQ(program->Stderr().find("Event delivery stopped: Key=widgets-content"), std::string::npos)
      << program->Stderr();

  // The report centre: its categories, the events' after the others but the volunteers'; the
  // category's page lists its fourteen reports, and the first, "Events List", runs from its
  // definition and shows both events.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Reports", std::string(BENIVO_ARTEFACTS) + "/events-no-reports-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("report-overview.htm"));
  // The wheel turned over the page's empty right margin (button 5 down, 4 up), down to the end.
  const auto wheel = [](unsigned int wheelButton, int notches) {
    for (int i = 0; i < notches; ++i) {
      XTestFakeButtonEvent(X(), wheelButton, True, CurrentTime);
      XTestFakeButtonEvent(X(), wheelButton, False, CurrentTime);
      XFlush(X());
      std::this_thread::sleep_for(50ms);
    }
  };
  Click(shell, {960, 200});
  wheel(5, 30);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "events-07-report-centre.png");
  // The events' category comes after the others but the volunteers' (whose category, when that
  // add-in is there, starts the lowest row by itself): the right one of the lowest row of headings
  // that has two (the rows are found by their first heading; the second is found along that row,
  // in the second column). When the end of the page shows no such row, the wheel goes up a little.
  std::vector<Point> headings;
  std::optional<Point> found;
  for (int turn = 0; turn < 12 && !found; ++turn) {
    if (turn > 0) {
      wheel(4, 2);
      std::this_thread::sleep_for(700ms);
    }
    headings = Runs(shell, kCategoryLink, 30, kBelowBars);
    GdkPixbuf* shot = Capture(shell);
    if (!shot) continue;
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    for (auto h = headings.rbegin(); h != headings.rend() && !found; ++h) {
      const guchar* row = gdk_pixbuf_get_pixels(shot) + h->y * stride;
      // The second column begins past the window's middle.
      for (int x = gdk_pixbuf_get_width(shot) / 2; x < gdk_pixbuf_get_width(shot); ++x) {
        const guchar* px = row + x * channels;
        if (px[0] == (kCategoryLink >> 16) && px[1] == ((kCategoryLink >> 8) & 0xFF) && px[2] == (kCategoryLink & 0xFF)) {
          found = Point{x, h->y};
          break;
        }
      }
    }
    g_object_unref(shot);
  }
  ASSERT_FALSE(headings.empty()) << "the report centre shows no category\n" << program->Stderr();
  const Point events = found ? *found : headings.back();
  std::string seen;
  for (const Point& h : headings) seen += " (" + std::to_string(h.x) + "," + std::to_string(h.y) + ")";
  seen += " chosen (" + std::to_string(events.x) + "," + std::to_string(events.y) + ")";
  Click(shell, OnLink(events));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("report-category.htm"));
  Keep(shell, "events-08-events-reports.png");
  const auto reports = Runs(shell, kReportLink, 20, kBelowBars);
  // Links 24 rows apart: the search finds one every 25 rows at most, so every other one here.
  EXPECT_EQ(reports.size(), 7u) << "the events category does not list its fourteen reports; headings" << seen;
  ASSERT_FALSE(reports.empty());
  Click(shell, OnLink(reports.front()));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("report-show.htm", 1, 3s));
  Keep(shell, "events-09-events-list-report.png");
  EXPECT_NE(program->Stderr().find("report-name=events-list"), std::string::npos) << program->Stderr();
  EXPECT_EQ(program->Stderr().find("cannot be loaded"), std::string::npos) << program->Stderr();
}

// An event's page: its Reports… (the second blue button of the row under the event's links)
// opens the report chooser on that event, which offers the six reports on one event, and the
// one chosen, "Event Reservation List", shows that event's two reservations and not the other
// event's one, with what each is worth, what was paid and what is still due.
TEST_F(EventsRoad, AnEventsReportsOfferTheSixReportsOnOneEventAndShowOneForThatEvent) {
  StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
             "('Byron, Ada', 'Ada', 'Byron', 0, 0, 0), ('Carver, Bo', 'Bo', 'Carver', 0, 0, 0), "
             "('Ellis, Di', 'Di', 'Ellis', 0, 0, 0)",
             "INSERT INTO events_event_info (Name, StartDateTime) VALUES ('Harvest Dinner', " + Day(20) +
                 "), ('Winter Ball', " + Day(60) + ")",
             "INSERT INTO events_event_participants (FKEventId, FKDonorId, Status, Attended) VALUES "
             "(1, 1, 2, 0), (1, 2, 1, 0), (2, 3, 2, 0)",
             "INSERT INTO events_event_activities (FKEventId, Name, ListPrice, QuantityAvailable, Sponsorship) VALUES "
             "(1, 'Dinner seat', 60, 80, 0), (1, 'Table sponsor', 400, 5, -1), (2, 'Ball ticket', 25, 200, 0)",
             "INSERT INTO events_event_reservations (FKEventId, FKDonorId, ReservationDate, AmountPaid) VALUES "
             "(1, 1, " + Day(0) + ", 120), (1, 2, " + Day(0) + ", 0), (2, 3, " + Day(0) + ", 25)",
             "INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity, Price) VALUES "
             "(1, 1, 2, 60), (2, 2, 1, 400), (2, 1, 8, 60), (3, 3, 1, 25)"},
            "150", std::string(BENIVO_ARTEFACTS) + "/events-report-start-without-buttons.png");
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM events_event_reservations"), "3");
  XMoveResizeWindow(X(), shell, 0, 0, 1010, 750);
  XFlush(X());
  std::this_thread::sleep_for(2s);

  // Events, "Find an event…", the first event of the list (the earlier, Harvest Dinner).
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", std::string(BENIVO_ARTEFACTS) + "/events-report-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 0, "events-view.htm"));
  const auto listed = WaitForColour(shell, kEventLink, 10s, 8, kBelowBars);
  ASSERT_TRUE(listed) << program->Stderr();
  Click(shell, OnLink(*listed));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("event-details.htm", 1, 2s));
  Keep(shell, "events-report-01-event.png");

  // The buttons' row is just above the tabs' band (whose face is the caption band's colour).
  const auto tabs = Runs(shell, kCaption, 40, kBelowBars);
  ASSERT_FALSE(tabs.empty()) << "the event's page shows no tabs\n" << program->Stderr();
  const std::vector<Point> buttons = ButtonsOfColour(shell, kAction, tabs.front().y - 40, tabs.front().y - 1, 40, 6);
  ASSERT_EQ(buttons.size(), 2u) << "the event's page shows no Reports… button\n" << program->Stderr();
  Click(shell, {buttons.back().x + 10, buttons.back().y});
  const ::Window chooser = WaitForReportChooser("events", false, "events-report-02-chooser");
  ASSERT_NE(chooser, 0u);
  EXPECT_EQ(LastTraced(program->Stderr(), "Report chooser (events, one): "),
            "events-event-participant-list events-event-reservation-list-by-activity events-event-reservation-list "
            "events-event-activity-reservation-list events-event-activity-summary events-event-summary");
  ASSERT_NO_FATAL_FAILURE(
      RunFromChooser(chooser, "event reservation list", "events-event-reservation-list", "2 records", "events-report-03-reservations"));
  EXPECT_NE(program->Stderr().find("sourcevalue=1"), std::string::npos) << program->Stderr();
  EXPECT_EQ(program->Stderr().find("cannot be loaded"), std::string::npos) << program->Stderr();
  // Its rows as CSV (Export CSV…, the first button after the view's list): each reservation with
  // its worth, what was paid and what is due.
  const std::string csv = ExportReportCsv({356, 208}, {600, 193}, home / "reservations.csv", "events-report-04-exported.png");
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(csv.substr(at, end - at));
  // Each line without its reservation date (today's, in the locale's form).
  for (std::string& line : lines) {
    const std::size_t name = line.rfind('"'), date = line.find(',', name == std::string::npos ? 0 : name);
    const std::size_t next = date == std::string::npos ? date : line.find(',', date + 1);
    if (next != std::string::npos) line.erase(date + 1, next - date - 1);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Reserved By,,Amount,Paid,Amount Due", "\"Byron, Ada\",,120,120,0",
                                             "\"Carver, Bo\",,880,0,880"}))
      << csv;
}

// The overview's box "Open the list of events from the Events button": ticked, the Events button
// opens the list at once, and, the program ended and started again, after the next sign-in too.
TEST_F(EventsRoad, TheOverviewsBoxSendsTheEventsButtonToTheListAtOnceAndAfterTheNextSignIn) {
  StartRoad(kDonorsButton,
            {"INSERT INTO events_event_info (Name, StartDateTime) VALUES ('Harvest Dinner', " + Day(20) + ")"}, "150",
            std::string(BENIVO_ARTEFACTS) + "/events-skip-start-without-buttons.png");
  XMoveResizeWindow(X(), shell, 0, 0, 1010, 750);
  XFlush(X());
  std::this_thread::sleep_for(2s);

  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", std::string(BENIVO_ARTEFACTS) + "/events-skip-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-overview.htm"));
  Keep(shell, "events-skip-01-overview.png");
  // The box's line is under the last of the five links (Find, Add, Events settings, and the find
  // and add dialogs); its label ticks it.
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_EQ(links.size(), 5u) << "the overview does not show its five links\n" << program->Stderr();
  Click(shell, {links.back().x + 60, links.back().y + 34});
  std::this_thread::sleep_for(1s);
  Keep(shell, "events-skip-02-ticked.png");

  // At once: the Events button opens the list, not the overview.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", std::string(BENIVO_ARTEFACTS) + "/events-skip-no-button-2.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-view.htm"));
  Keep(shell, "events-skip-03-list-at-once.png");
  EXPECT_EQ(Loads(program->Stderr(), "events-overview.htm"), 1) << program->Stderr();

  // The program ended keeps the choice in the user's preferences; started again, the sign-in
  // points the button at the list.
  program->Signal(SIGTERM);
  ASSERT_EQ(program->WaitExit(30s), 0) << program->Stderr();
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM INTERNAL_users_data WHERE instr(value, 'skip-events-overview-page') > 0"),
            "1");
  program = std::make_unique<quorvane::testing::HostProcess>(home, "again", "90", true);
  ASSERT_TRUE(program->WaitFor("startpage.htm", 40s)) << program->Stderr();
  shell = WaitForShell();
  ASSERT_NE(shell, 0u) << "no shell window on the display";
  button = WaitForColour(shell, kDonorsButton, 15s, 6);
  ASSERT_TRUE(button) << "the program started again shows no Donors button\n" << program->Stderr();
  XMoveResizeWindow(X(), shell, 0, 0, 1010, 750);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", std::string(BENIVO_ARTEFACTS) + "/events-skip-no-button-3.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-view.htm"));
  Keep(shell, "events-skip-04-list-after-sign-in.png");
  EXPECT_EQ(Loads(program->Stderr(), "events-overview.htm"), 0) << program->Stderr();

  // The list's link before its last (the add dialog's) leads back to the overview, where the box
  // is unticked: the Events button opens the overview again.
  const auto onList = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_GE(onList.size(), 3u) << "the list offers no way to the overview\n" << program->Stderr();
  Click(shell, OnLink(onList[onList.size() - 2]));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-overview.htm"));
  std::this_thread::sleep_for(1s);
  const auto again = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_EQ(again.size(), 5u) << "the overview does not show its five links\n" << program->Stderr();
  Click(shell, {again.back().x + 60, again.back().y + 34});
  std::this_thread::sleep_for(1s);
  Keep(shell, "events-skip-05-unticked.png");
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Events", std::string(BENIVO_ARTEFACTS) + "/events-skip-no-button-4.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("events-overview.htm", 2));
  Keep(shell, "events-skip-06-overview-again.png");
}

}  // namespace
}  // namespace events::integration::testdesktop
