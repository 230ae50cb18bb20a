// The real program on the desktop under a private Xvfb, on the reports road: the Reports button
// opens the report centre, "Donor List" shows the donors as a list (keys first, rows as the grid
// shows them), then as the directory of the section templates, then with the e-mail filter; the
// export page refuses an empty name and a missing folder, then writes the CSV file, which is read
// back; back on the report, the export dialog refuses an empty name and then writes the list as
// a workbook through the report grid, which is read back by an independent reader (headings
// bold); the e-mail dialog refuses an address that is none, and the save dialog stores the
// report, which opens under its new name. A second road opens "Donation History by Fund": the list shows the funds' and campaigns'
// names through their value lists, and the grouped HTML view shows a fund's hostile name as
// text. A third road opens "Donor Summary", whose totals are the gifts' received payments (the
// stored aggregates were never refreshed), exports it as CSV and reads the totals back, then
// opens "Donors Per Group" as a list, grouped as HTML and as a pie chart. The second road goes on
// to "Donation History by Selected Metric", which asks for its metric in the report choices (OK
// without one refused), and to its print preview, whose headings dialog refuses a sub-heading
// longer than a line and which shows the grouped view's group rows. Each step is kept as a picture
// (reports-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "read_back.h"
#include "gui_env.h"
#include "reports/Csv.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/x_desktop.h"

namespace reports::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Reports button's disc, the report links, the messages of the pages.
constexpr std::uint32_t kReportsButton = 0x8A63C9, kReportLink = 0x4b2f8f, kMessage = 0xa12020;
// The first colour of the charts (the chart engine paints the first bar or slice in it).
constexpr std::uint32_t kChartColour = 0x4e79a7;
// A dialog's primary button (Send, Save).
constexpr std::uint32_t kPrimaryButton = 0x5b4b9e;
// A group's heading row in a grouped HTML view and its print preview.
constexpr std::uint32_t kGroupRow = 0xe4def5;
// The Donors button, the first of the modules': on the toolbar however narrow the first window
// is (Reports may be under More until the window is widened).
constexpr std::uint32_t kDonorsButton = 0xD9A441;

class ReportsDesktop : public ProgramRoad {
 protected:
  // Positions on the page as laid out in a 1270 × 790 window: across from the window's edge (the
  // buttons' row moves as modules add buttons), down from the button's disc.
  Point At(int x, int y) const { return {x, button->y + y - 57}; }
  std::optional<Point> OnScreen(std::uint32_t rgb, std::chrono::milliseconds limit, int minRun) {
    return WaitForColour(shell, rgb, limit, minRun, kBelowBars);
  }
  // Starts the program on `seed` in the window size the positions expect and opens the report centre.
  void OpenReportCentre(const std::vector<std::string>& seed) {
    StartRoad(kDonorsButton, seed, "300", std::string(BENIVO_ARTEFACTS) + "/reports-start-without-buttons.png");
    ASSERT_FALSE(HasFatalFailure());
    XMoveResizeWindow(X(), shell, 0, 0, 1270, 790);
    XFlush(X());
    std::this_thread::sleep_for(2s);
    button = WaitForColour(shell, kReportsButton, 10s, 6);
    ASSERT_TRUE(button);
    Click(shell, *button);
    ASSERT_TRUE(WaitForLoads(*program, "report-overview.htm", 1, 15s)) << program->Stderr();
  }
  // Waits until the link under `at` is drawn there: its underline, the links' colour across
  // `at` just below it. The report centre's second column is where it belongs only once
  // the page has been laid out for the window's final width.
  bool WaitForLinkAt(Point at, std::chrono::milliseconds limit) {
    const Point p = At(at.x, at.y);
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      if (GdkPixbuf* shot = Capture(shell)) {
        const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
        const guchar* pixels = gdk_pixbuf_get_pixels(shot);
        auto link = [&](int x, int y) {
          if (x < 0 || y < 0 || x >= gdk_pixbuf_get_width(shot) || y >= gdk_pixbuf_get_height(shot)) return false;
          const guchar* c = pixels + y * stride + x * channels;
          return (std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2]) == kReportLink;
        };
        bool found = false;
        // Most of a row across `at` (the underline skips the letters' descenders).
        for (int y = p.y - 4; y <= p.y + 20 && !found; ++y) {
          int count = 0;
          for (int x = p.x - 12; x <= p.x + 12; ++x) count += link(x, y) ? 1 : 0;
          found = count >= 12;
        }
        g_object_unref(shot);
        if (found) return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // Waits until `window` is off the display (a dialog closed).
  static bool WaitForGone(::Window window, std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      IgnoredXErrors ignore;  // a window that has gone is an error to ask about
      XWindowAttributes a{};
      if (!XGetWindowAttributes(X(), window, &a) || a.map_state != IsViewable) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  void Choose(Point select, int downs) {
    Click(shell, select);
    std::this_thread::sleep_for(600ms);
    for (int i = 0; i < downs; ++i) Key(XK_Down);
    Key(XK_Return);
    std::this_thread::sleep_for(2s);
  }
};

TEST_F(ReportsDesktop, ADonorsReportAsAListAsHtmlFilteredAndExportedAsCsv) {
  ASSERT_NO_FATAL_FAILURE(OpenReportCentre(
            {"INSERT INTO donor_donors (display, fname, lname, address1, city, state, zip, email, phone, deleted, "
             "entitytype, profile) VALUES ('Lovelace, Ada', 'Ada', 'Lovelace', '1 Main St', 'Springfield', 'IL', "
             "'62701', 'ada@example.org', '555-0100', 0, 0, 0), ('Babbage, Charles', 'Charles', 'Babbage', "
             "'2 Oak Ave', 'London', 'KY', '40741', NULL, '555-0101', 0, 0, 0), ('O''Brien, \"Pat\", Jr', 'Pat', "
             "'O''Brien', '3 Elm St, Apt 4', 'Springfield', 'IL', '62702', 'pat@example.org', NULL, 0, 0, 0), "
             "('<b>Bold</b> & Co', '', '', '4 Pine Rd', 'Austin', 'TX', '73301', 'info@bold.example', NULL, 0, 0, 0)"}));
  auto link = OnScreen(kReportLink, 10s, 30);
  Keep(shell, "reports-01-overview.png");
  ASSERT_TRUE(link) << "no report link in the report centre";
  Click(shell, {link->x, link->y - 6});  // "Donor List", the first one

  ASSERT_TRUE(WaitForLoads(*program, "report-show.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(3s);
  Keep(shell, "reports-02-list.png");
  EXPECT_FALSE(OnScreen(kMessage, 1s, 2)) << "the list shows a message";

  Choose(At(323, 194), 1);  // View: "Directory by State"
  Keep(shell, "reports-03-html.png");
  Choose(At(585, 194), 1);  // Filter: "Donors with an E-mail Address"
  Keep(shell, "reports-04-filtered.png");
  EXPECT_FALSE(OnScreen(kMessage, 1s, 2)) << "the directory shows a message";

  Click(shell, At(765, 194));  // Export CSV…
  ASSERT_TRUE(WaitForLoads(*program, "export.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Click(shell, At(700, 213));
  Key(XK_Return);  // Export, without a name: refused
  EXPECT_TRUE(OnScreen(kMessage, 5s, 2)) << "no message for a missing file name";
  Keep(shell, "reports-05-no-name.png");
  Type("/nonexistent/folder/donors.csv");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(OnScreen(kMessage, 5s, 2)) << "no message for a missing folder";
  Keep(shell, "reports-06-no-folder.png");
  const std::string file = (home / "donors.csv").string();
  Click(shell, At(700, 213));
  SelectAll();
  Type(file);
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  Keep(shell, "reports-07-exported.png");
  Key(XK_Return);  // the message box that says so
  std::this_thread::sleep_for(1s);

  // Back on the report (its list), the workbook through the export dialog and the report grid.
  Click(shell, At(328, 239));  // Back to the Report
  ASSERT_TRUE(WaitForLoads(*program, "report-show.htm", 2, 15s)) << program->Stderr();
  std::this_thread::sleep_for(3s);
  Click(shell, At(857, 194));  // Export…
  ASSERT_TRUE(WaitForLoads(*program, "dialog-export1.htm", 1, 15s)) << program->Stderr();
  ::Window dialog = WaitForWindow("Export", 10s);
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(WaitForColour(dialog, kPrimaryButton, 10s, 20)) << "the dialog's page is not drawn";
  Click(dialog, {236, 79});
  Key(XK_Return);  // no name: refused
  std::this_thread::sleep_for(800ms);
  EXPECT_TRUE(WaitForColour(dialog, kMessage, 5s, 2)) << "no message for a missing workbook name";
  Keep(dialog, "reports-08-workbook-no-name.png");
  const std::string book = (home / "donors.xls").string();
  Type(book);  // the name's .xls chooses the workbook
  std::this_thread::sleep_for(300ms);
  Keep(dialog, "reports-09-workbook.png");
  Key(XK_Return);
  std::this_thread::sleep_for(3s);
  Keep(shell, "reports-10-workbook-saved.png");
  Key(XK_Return);  // the message box that says so
  std::this_thread::sleep_for(1s);
  {
    std::ifstream wb(book, std::ios::binary);
    ASSERT_TRUE(wb) << "no workbook\n" << program->Stderr();
    std::stringstream bytes;
    bytes << wb.rdbuf();
    const std::string data = bytes.str();
    ASSERT_GE(data.size(), 512u);
    EXPECT_EQ(data.substr(0, 4), std::string("\xD0\xCF\x11\xE0", 4)) << "not a compound file";
    EXPECT_NE(data.find("Lovelace, Ada"), std::string::npos);
    EXPECT_EQ(data.find("Babbage"), std::string::npos) << "the filter's rows only";
  }
  // The same workbook as an independent reader (xlrd) sees it: the column headings bold in the
  // first row (XF 21, the bold style), the donors' names and addresses as plain text (XF 15),
  // after the list's empty leading spacer column.
  const std::string read = ReadBackWorkbook(book);
  for (const char* cell : {"[0, 1, 1, \"Donor\", 21]", ", 1, 1, \"Lovelace, Ada\", 15]",
                           ", 1, 1, \"O'Brien, \\\"Pat\\\", Jr\", 15]", ", 1, 1, \"<b>Bold</b> & Co\", 15]",
                           ", 2, 1, \"3 Elm St, Apt 4\", 15]"})
    EXPECT_NE(read.find(cell), std::string::npos) << cell << " in " << read;
  EXPECT_EQ(read.find("Babbage"), std::string::npos) << read;

  // The module's own dialogs on the dialog template: the e-mail dialog opens with the report's
  // name as its subject, refuses an address that is none and goes on Cancel; the save dialog
  // stores the report under the name typed and the saved report opens.
  Click(shell, At(220, 226));  // E-mail…, on the toolbar's second row
  ASSERT_TRUE(WaitForLoads(*program, "dialog-email1.htm", 1, 15s)) << program->Stderr();
  ::Window email = WaitForWindow("E-mail Report", 10s);
  ASSERT_NE(email, 0u);
  auto send = WaitForColour(email, kPrimaryButton, 10s, 20);
  ASSERT_TRUE(send) << "no Send button on the e-mail dialog";
  Click(email, {272, 122});  // To
  Type("not-an-address");
  Click(email, *send);
  EXPECT_TRUE(WaitForColour(email, kMessage, 5s, 2)) << "no message for an address that is none";
  Keep(email, "reports-26-email-bad-address.png");
  Key(XK_Escape);  // the dialog's Cancel
  ASSERT_TRUE(WaitForGone(email, 10s)) << "the e-mail dialog stayed";

  Click(shell, At(1012, 194));  // Save…, the last on the first row
  ASSERT_TRUE(WaitForLoads(*program, "dialog-save-report.htm", 1, 15s)) << program->Stderr();
  ::Window save = WaitForWindow("Save Report", 10s);
  ASSERT_NE(save, 0u);
  auto saveButton = WaitForColour(save, kPrimaryButton, 10s, 20);
  ASSERT_TRUE(saveButton) << "no Save button on the save dialog";
  Click(save, {272, 79});  // Name, which holds the report's caption
  SelectAll();
  Type("Donors with e-mail");
  Keep(save, "reports-27-save.png");
  Click(save, *saveButton);
  ASSERT_TRUE(WaitForGone(save, 10s)) << "the save dialog stayed";
  ASSERT_TRUE(WaitForLoads(*program, "report-show.htm", 3, 15s)) << "the saved report did not open\n" << program->Stderr();
  EXPECT_EQ(testing_support::SqliteQuery(db, "SELECT Name FROM donor_saved_reports"), "Donors with e-mail");
  std::this_thread::sleep_for(2s);  // for the picture only
  Keep(shell, "reports-28-saved-report.png");

  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << "no exported file\n" << program->Stderr();
  std::stringstream text;
  text << in.rdbuf();
  const auto lines = CsvRead(text.str());
  ASSERT_EQ(lines.size(), 4u) << text.str();
  EXPECT_EQ(lines[0][0], "Donor");
  // The donors with an e-mail address, in the directory's order (by state, then name).
  EXPECT_EQ(lines[1][0], "Lovelace, Ada");
  EXPECT_EQ(lines[2][0], "O'Brien, \"Pat\", Jr");
  EXPECT_EQ(lines[2][1], "3 Elm St, Apt 4");
  EXPECT_EQ(lines[3][0], "<b>Bold</b> & Co");
}

TEST_F(ReportsDesktop, AGiftReportShowsItsValueListsAndGroupsByFund) {
  ASSERT_NO_FATAL_FAILURE(OpenReportCentre(
            {"INSERT INTO donor_donors (display, fname, lname, city, state, deleted, entitytype, profile) VALUES "
             "('Lovelace, Ada', 'Ada', 'Lovelace', 'Springfield', 'IL', 0, 0, 0), "
             "('Babbage, Charles', 'Charles', 'Babbage', 'London', 'KY', 0, 0, 0)",
             "INSERT INTO donor_funds ([value]) VALUES ('General Fund'), ('<i>Roof</i> & Walls')",
             "INSERT INTO donor_campaigns ([value]) VALUES ('Spring Appeal')",
             "INSERT INTO donor_gifts (DonorId, Amount, deleted, pledge, FKfund, FKcampaign) SELECT d.id, 250, 0, 0, "
             "f.Id, c.id FROM donor_donors d, donor_funds f, donor_campaigns c",
             "INSERT INTO donor_gifts_payments (giftId, actualDate, actualAmount, expectedDate, expectedAmount) "
             "SELECT Id, 46403, Amount, 46402, Amount FROM donor_gifts"}));
  ASSERT_TRUE(OnScreen(kReportLink, 10s, 30)) << "no report link in the report centre";
  ASSERT_TRUE(WaitForLinkAt({760, 520}, 15s)) << "the report centre's second column is not laid out";
  Click(shell, At(760, 520));  // "Donation History by Fund"
  ASSERT_TRUE(WaitForLoads(*program, "report-show.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(3s);
  Keep(shell, "reports-11-by-fund-list.png");
  EXPECT_FALSE(OnScreen(kMessage, 1s, 2)) << "the list shows a message";
  Choose(At(323, 194), 1);  // View: "Grouped by Fund"
  Keep(shell, "reports-12-by-fund-html.png");
  EXPECT_FALSE(OnScreen(kMessage, 1s, 2)) << "the grouped view shows a message";
  Choose(At(323, 194), 1);  // View: "Amount per Fund"
  EXPECT_TRUE(OnScreen(kChartColour, 10s, 20)) << "the chart engine's bars are not on the screen";
  Keep(shell, "reports-13-by-fund-chart.png");

  // The report by a selected metric asks for its metric first: refused without one, then
  // Campaign and its grouped view; its print preview asks for the headings, a sub-heading
  // longer than a line refused.
  Click(shell, *button);  // Reports: back to the report centre
  ASSERT_TRUE(WaitForLoads(*program, "report-overview.htm", 2, 15s)) << program->Stderr();
  ASSERT_TRUE(WaitForLinkAt({826, 401}, 15s)) << "the report centre's second column is not laid out";
  Click(shell, At(826, 401));  // "Donation History by Selected Metric"
  ASSERT_TRUE(WaitForLoads(*program, "dialog-report-getparameters.htm", 1, 15s)) << program->Stderr();
  ::Window choices = WaitForWindow("Report Choices", 10s);
  ASSERT_NE(choices, 0u);
  ASSERT_TRUE(WaitForColour(choices, kPrimaryButton, 10s, 20)) << "the dialog's page is not drawn";
  Click(choices, {485, 242});  // OK with no metric
  EXPECT_TRUE(WaitForColour(choices, kMessage, 5s, 2)) << "no message for a missing metric";
  Keep(choices, "reports-21-choices-no-metric.png");
  Click(choices, {271, 82});  // Metric: "Campaign", the second after the prompt
  std::this_thread::sleep_for(600ms);
  Key(XK_Down);
  Key(XK_Down);
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  Click(choices, {271, 141});  // View: "Grouped by Campaign", after the list
  std::this_thread::sleep_for(600ms);
  Key(XK_Down);
  Key(XK_Return);
  std::this_thread::sleep_for(1s);
  Keep(choices, "reports-22-choices-campaign.png");
  EXPECT_FALSE(WaitForColour(choices, kMessage, 1s, 2)) << "the message stayed after a metric was chosen";
  Click(choices, {485, 242});  // OK
  ASSERT_TRUE(WaitForLoads(*program, "report-show.htm", 2, 15s)) << program->Stderr();
  std::this_thread::sleep_for(3s);
  Keep(shell, "reports-23-by-campaign-html.png");
  EXPECT_FALSE(OnScreen(kMessage, 1s, 2)) << "the report by campaign shows a message";
  Click(shell, At(236, 219));  // Print Preview
  ASSERT_TRUE(WaitForLoads(*program, "dialog-report-printheadings.htm", 1, 15s)) << program->Stderr();
  ::Window headings = WaitForWindow("Print Headings", 10s);
  ASSERT_NE(headings, 0u);
  ASSERT_TRUE(WaitForColour(headings, kPrimaryButton, 10s, 20)) << "the dialog's page is not drawn";
  Click(headings, {231, 98});  // Sub-heading
  Type(std::string(101, 'x'));
  Key(XK_Return);
  EXPECT_TRUE(WaitForColour(headings, kMessage, 5s, 2)) << "no message for a sub-heading of 101 characters";
  Keep(headings, "reports-24-headings-too-long.png");
  Click(headings, {231, 98});
  SelectAll();
  Type("Gifts by campaign");
  Key(XK_Return);
  ASSERT_TRUE(WaitForLoads(*program, "preview.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(2s);
  Keep(shell, "reports-25-preview-headings.png");
  // The preview prints what the grouped view shows: the campaign's group row across the
  // preview's own table (a run's middle inside the window; the report's bands behind it centre
  // further right).
  bool groupRow = false;
  for (const Point& run : Runs(shell, kGroupRow, 200, kBelowBars)) groupRow = groupRow || (run.x > 300 && run.x < 500);
  EXPECT_TRUE(groupRow) << "the preview shows no group row of the grouped view";
}

TEST_F(ReportsDesktop, TheDonorSummaryShowsTodaysTotalsAndTheGroupsReportOpens) {
  ASSERT_NO_FATAL_FAILURE(OpenReportCentre(
            {"INSERT INTO donor_donors (display, fname, lname, city, state, deleted, entitytype, profile) VALUES "
             "('Lovelace, Ada', 'Ada', 'Lovelace', 'Springfield', 'IL', 0, 0, 0), "
             "('Babbage, Charles', 'Charles', 'Babbage', 'London', 'KY', 0, 0, 0), "
             "('Hopper, Grace', 'Grace', 'Hopper', 'Arlington', 'VA', 0, 0, 0)",
             "INSERT INTO donor_list_group ([value]) VALUES ('Board'), ('<b>Volunteers</b>')",
             "INSERT INTO donor_donorgroups (FKdonorId, FKGroupId) SELECT d.id, g.id FROM donor_donors d, donor_list_group g "
             "WHERE d.state <> 'VA' OR g.[value] = 'Board'",
             // The donors' group names as the group manager keeps them beside the donor.
             "INSERT INTO donor_ext_aggregates (FKDonorId, FKGroupIdString, GroupNameString) SELECT id, '', "
             "IIf(state = 'VA', 'Board', 'Board, <b>Volunteers</b>') FROM donor_donors",
             "INSERT INTO donor_gifts (DonorId, Amount, deleted, pledge) SELECT id, 0, 0, 0 FROM donor_donors WHERE state = 'IL'",
             "INSERT INTO donor_gifts (DonorId, Amount, deleted, pledge) SELECT id, 0, 0, 1 FROM donor_donors WHERE state = 'KY'",
             "INSERT INTO donor_gifts_payments (giftId, actualDate, actualAmount, expectedDate, expectedAmount) "
             "SELECT Id, 46403, 250, 46402, 250 FROM donor_gifts WHERE pledge = 0",
             "INSERT INTO donor_gifts_payments (giftId, actualDate, actualAmount, expectedDate, expectedAmount) "
             "SELECT Id, 46404, 100, 46404, 100 FROM donor_gifts WHERE pledge <> 0",
             "INSERT INTO donor_gifts_payments (giftId, actualAmount, expectedDate, expectedAmount) "
             "SELECT Id, 0, 46500, 200 FROM donor_gifts WHERE pledge <> 0"}));
  ASSERT_TRUE(OnScreen(kReportLink, 10s, 30)) << "no report link in the report centre";
  std::this_thread::sleep_for(1s);
  Keep(shell, "reports-14-centre-all-defined.png");
  Click(shell, At(251, 336));  // "Donor Summary"
  ASSERT_TRUE(WaitForLoads(*program, "report-show.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(3s);
  Keep(shell, "reports-15-summary-list.png");
  EXPECT_FALSE(OnScreen(kMessage, 1s, 2)) << "the summary shows a message";
  Choose(At(323, 194), 1);  // View: "Summary"
  Keep(shell, "reports-16-summary-html.png");

  // Export CSV… (the buttons follow the narrower view list)
  {
    const std::string text = ExportReportCsv(At(635, 194), At(700, 213), home / "summary.csv", "reports-17-summary-exported.png");
    const auto lines = CsvRead(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0][1], "Total Given");
    // By name: Babbage (100 of a pledge of 300 received), Hopper (nothing), Lovelace (250).
    ASSERT_GE(lines[1].size(), 5u);
    EXPECT_EQ(lines[1][0], "Babbage, Charles");
    EXPECT_NE(lines[1][1].find("100"), std::string::npos) << lines[1][1];
    EXPECT_EQ(lines[1][2], "1");
    EXPECT_EQ(lines[2][1], "");
    EXPECT_EQ(lines[3][0], "Lovelace, Ada");
    EXPECT_NE(lines[3][1].find("250"), std::string::npos) << lines[3][1];
    EXPECT_NE(lines[3][4].find("Board"), std::string::npos) << lines[3][4];
  }

  // Back in the report centre, a report that was not there before: the members of each group.
  Click(shell, *button);
  ASSERT_TRUE(WaitForLoads(*program, "report-overview.htm", 2, 15s)) << program->Stderr();
  ASSERT_TRUE(OnScreen(kReportLink, 10s, 30));
  std::this_thread::sleep_for(1s);
  Click(shell, At(256, 455));  // "Donors Per Group"
  ASSERT_TRUE(WaitForLoads(*program, "report-show.htm", 2, 15s)) << program->Stderr();
  std::this_thread::sleep_for(3s);
  Keep(shell, "reports-18-groups-list.png");
  EXPECT_FALSE(OnScreen(kMessage, 1s, 2)) << "the groups report shows a message";
  Choose(At(323, 194), 1);  // View: "Grouped by Group"
  Keep(shell, "reports-19-groups-html.png");
  EXPECT_FALSE(OnScreen(kMessage, 1s, 2)) << "the grouped view shows a message";
  Choose(At(323, 194), 1);  // View: "Donors per Group"
  EXPECT_TRUE(OnScreen(kChartColour, 10s, 20)) << "the chart engine's chart is not on the screen";
  Keep(shell, "reports-20-groups-chart.png");
}

}  // namespace
}  // namespace reports::testdesktop
