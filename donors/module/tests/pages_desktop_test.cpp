// The real program on the desktop under a private Xvfb, on the roads of the donor list's upkeep,
// started from the Donors overview: a deleted donor restored; two records of one donor found by
// the duplicate search and merged; a group and a relationship role added through their dialogs.
// Each step is kept as a picture for review (donorpages-*.png among the test's artefacts), and
// what it stored is read back from the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donors::module::testdesktop {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The colours of the pages that the road clicks: the Donors button's disc, links, fields, the
// green buttons (Restore, Find, Merge, Add).
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kField = 0xffffff, kGo = 0x1f7a4d;

// The middles of the option buttons along row `y`, left to right: their white insides, a few
// pixels wide (a table's text has no white), wherever the window's width puts the columns.
std::vector<int> OptionsAlong(::Window window, int y) {
  std::vector<int> found;
  GdkPixbuf* shot = Capture(window);
  if (!shot) return found;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* row = gdk_pixbuf_get_pixels(shot) + y * stride;
  int run = 0;
  for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
    const guchar* p = row + x * channels;
    if (p[0] == 0xff && p[1] == 0xff && p[2] == 0xff) {
      ++run;
    } else {
      if (run >= 4 && run <= 12) found.push_back(x - run / 2 - 1);
      run = 0;
    }
  }
  g_object_unref(shot);
  return found;
}

// The middles of the rows of option buttons above `bottom` (each row's Keep and Merge found as
// two white insides along a line, left of `right`: a scroll bar's edges are white too), top to
// bottom.
std::vector<int> OptionRowsAbove(::Window window, int top, int bottom, int right = 400) {
  std::vector<int> rows;
  int first = -1;
  for (int y = top; y <= bottom; ++y) {
    std::vector<int> along = y < bottom ? OptionsAlong(window, y) : std::vector<int>{};
    const bool options = std::count_if(along.begin(), along.end(), [&](int x) { return x < right; }) >= 2;
    if (options && first < 0) first = y;
    if (!options && first >= 0) {
      rows.push_back((first + y - 1) / 2);
      first = -1;
    }
  }
  return rows;
}

// How many pixels differ between the bands of `half` lines around rows `a` and `b` of the window.
int PixelsDifferingBetweenRows(::Window window, int a, int b, int half) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return 0;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  int differing = 0;
  for (int dy = -half; dy <= half; ++dy)
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = pixels + (a + dy) * stride + x * channels;
      const guchar* q = pixels + (b + dy) * stride + x * channels;
      if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
    }
  g_object_unref(shot);
  return differing;
}

class DonorPagesDesktop : public ProgramRoad {
 protected:
  std::string Query(const std::string& sql) { return testing_support::SqliteQuery(db, sql); }
  // The Donors overview (its `loads`-th load), then its `index`-th link, whose page is `page`.
  void FromOverview(int loads, std::size_t index, const std::string& page, const char* picture = nullptr) {
    Click(shell, *button);
    ASSERT_TRUE(WaitForLoads(*program, "donor-overview.htm", loads, 15s)) << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    const auto links = Runs(shell, kAction, 8, kBelowBars);
    if (picture) Keep(shell, picture);
    ASSERT_GT(links.size(), index) << "the overview shows " << links.size() << " links";
    Click(shell, {links[index].x + 4, links[index].y - 3});
    ASSERT_TRUE(WaitForLoads(*program, page, 1, 15s)) << program->Stderr();
    std::this_thread::sleep_for(1500ms);
  }
  // The duplicate search from the Donors overview (its `loads`-th load): the first and last name
  // typed (the page kept as `typedPicture`), then the results page (kept as `foundPicture`).
  void FindDuplicates(int loads, const std::string& first, const std::string& last, const std::string& typedPicture,
                      const std::string& foundPicture) {
    ASSERT_NO_FATAL_FAILURE(FromOverview(loads, 2, "manage-find-dupe-donors-options.htm"));
    auto field = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
    ASSERT_TRUE(field) << "no name field on the search page";
    Click(shell, {field->x + 4, field->y + 6});
    Type(first);
    Key(XK_Tab);
    Type(last);
    Keep(shell, typedPicture);
    Key(XK_Return);
    ASSERT_TRUE(WaitForLoads(*program, "manage-find-dupe-donors-results.htm", 1, 15s)) << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    Keep(shell, foundPicture);
  }
  // The page's Add pressed, and the name and the description typed into the two fields of the
  // dialog `title` it opens, then submitted.
  void AddThroughDialog(const std::string& title, const std::string& name, const std::string& description) {
    auto add = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
    ASSERT_TRUE(add) << "no Add button on the page";
    Click(shell, {add->x + 4, add->y + 6});
    const auto dialog = WaitForNamedWindow(title, 15s);
    ASSERT_TRUE(dialog) << "no dialog \"" << title << "\": " << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    auto field = WaitForLeftmostColour(dialog->window, kField, 10s, 20, 0);
    if (!field) Keep(dialog->window, "donorpages-no-field.png");
    ASSERT_TRUE(field) << "no field on the dialog";
    Click(dialog->window, {field->x + 4, field->y + 6});
    Type(name);
    Key(XK_Tab);
    Type(description);
    Key(XK_Return);
    std::this_thread::sleep_for(1500ms);
  }
};

TEST_F(DonorPagesDesktop, AUserRestoresADonorMergesTwoDuplicatesAndAddsAGroupAndARole) {
  const std::string status = "(SELECT MAX(id) FROM donor_list_status)";
  std::vector<std::string> seed = {
      "INSERT INTO donor_list_status (value, description, [order], [default], visible) VALUES ('Active', '', 1, -1, -1)"};
  for (const char* donor : {"'OBrien, Pat', 'Pat', 'OBrien', 0", "'O Brien, Pat', 'Pat', 'O Brien', 0",
                            "'Gone, Vera', 'Vera', 'Gone', -1"})
    seed.push_back(std::string("INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile, fkstatus) "
                               "VALUES (") + donor + ", 0, 0, " + status + ")");
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, seed, "240", std::string(BENIVO_ARTEFACTS) + "/donorpages-start-without-buttons.png"));
  HostProcess& road = *program;

  // Restore: the deleted donor listed, Restore, the list empty and the donor active again.
  ASSERT_NO_FATAL_FAILURE(FromOverview(1, 3, "manage-deleted-donors.htm", "donorpages-overview.png"));
  Keep(shell, "donorpages-deleted.png");
  auto restore = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(restore) << "no Restore button: " << road.Stderr();
  Click(shell, {restore->x + 4, restore->y + 6});
  std::this_thread::sleep_for(2s);
  Keep(shell, "donorpages-restored.png");
  EXPECT_EQ(Query("SELECT deleted FROM donor_donors WHERE lname = 'Gone'"), "0");

  // Duplicates: first and last name typed, the two found; the second kept, the first merged into it.
  ASSERT_NO_FATAL_FAILURE(FindDuplicates(2, "Pat", "Brien", "donorpages-dupes-options.png", "donorpages-dupes-found.png"));
  // The choices stand in the two rows above the button (found by the middle of its top): the
  // second row kept, the first merged.
  auto next = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(next);
  const std::vector<int> rows = OptionRowsAbove(shell, kBelowBars, next->y);
  ASSERT_EQ(rows.size(), 2u) << "the list shows " << rows.size() << " rows of Keep and Merge";
  const std::vector<int> upper = OptionsAlong(shell, rows[0]), lower = OptionsAlong(shell, rows[1]);
  Click(shell, {lower[0], rows[1]});
  Click(shell, {upper[1], rows[0]});
  std::this_thread::sleep_for(500ms);
  Keep(shell, "donorpages-dupes-chosen.png");
  Click(shell, {next->x, next->y + 6});
  ASSERT_TRUE(WaitForLoads(road, "manage-merge-donors.htm", 1, 15s)) << "button at " << next->x << "," << next->y;
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "donorpages-merge.png");
  auto merge = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(merge);
  Click(shell, {merge->x + 4, merge->y + 6});
  const auto told = WaitForNamedWindow("Donors Merged", 15s);
  if (!told) Keep(shell, "donorpages-merge-not-told.png");
  ASSERT_TRUE(told) << "the merge does not say it is done: " << road.Stderr();
  std::this_thread::sleep_for(800ms);
  Keep(told->window, "donorpages-merged-message.png");
  Click(told->window, {told->width / 2, told->height - 16});  // OK
  std::this_thread::sleep_for(1s);
  Keep(shell, "donorpages-merged.png");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors WHERE lname = 'O Brien'"), "0");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_donors WHERE lname = 'OBrien' AND deleted = 0"), "1");

  // A group and a relationship role, each added by name and description in the dialog its
  // page's Add opens.
  ASSERT_NO_FATAL_FAILURE(FromOverview(3, 4, "manage-data-field-group.htm"));
  ASSERT_NO_FATAL_FAILURE(AddThroughDialog("Add Group", "Board", "Trustees"));
  Keep(shell, "donorpages-group-added.png");
  EXPECT_EQ(Query("SELECT description FROM donor_list_group WHERE [value] = 'Board'"), "Trustees");
  ASSERT_NO_FATAL_FAILURE(FromOverview(4, 5, "manage-data-field-role.htm"));
  // The roles fill the page: the fields are below them.
  Click(shell, {450, kBelowBars + 60});  // on the heading of the page
  Key(XK_End);
  std::this_thread::sleep_for(800ms);
  ASSERT_NO_FATAL_FAILURE(AddThroughDialog("Add Role", "Mentor", "Looks after a newcomer"));
  Keep(shell, "donorpages-role-added.png");
  EXPECT_EQ(Query("SELECT description FROM donor_list_roles WHERE [value] = 'Mentor'"), "Looks after a newcomer");
}

// Two records of one name and city: the duplicates' list shows them on rows that differ on the
// screen (their numbers and personal details), so the user can tell which to keep.
TEST_F(DonorPagesDesktop, TwoDonorsOfOneNameStandApartInTheDuplicatesList) {
  const std::string status = "(SELECT MAX(id) FROM donor_list_status)";
  std::vector<std::string> seed = {
      "INSERT INTO donor_list_status (value, description, [order], [default], visible) VALUES ('Active', '', 1, -1, -1)"};
  for (const char* donor : {"'Female', 'Single'", "'Male', 'Married'"})
    seed.push_back(std::string("INSERT INTO donor_donors (display, fname, lname, citystate, gender, maritalstatus, deleted, entitytype, "
                               "profile, fkstatus) VALUES ('Kelly, Pat', 'Pat', 'Kelly', 'Cork', ") +
                   donor + ", 0, 0, 0, " + status + ")");
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, seed, "120", std::string(BENIVO_ARTEFACTS) + "/donorpages-twins-start-without-buttons.png"));
  ASSERT_NO_FATAL_FAILURE(FindDuplicates(1, "Pat", "Kelly", "donorpages-twins-options.png", "donorpages-twins-found.png"));
  auto next = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(next) << "no Merge button under the list";
  const std::vector<int> rows = OptionRowsAbove(shell, kBelowBars, next->y);
  ASSERT_EQ(rows.size(), 2u) << "the list shows " << rows.size() << " rows of choices";
  // A row's text is about 12 lines high: its band holds the words, never the other row's.
  EXPECT_GT(PixelsDifferingBetweenRows(shell, rows[0], rows[1], 6), 200) << "the two rows look alike";
}

}  // namespace
}  // namespace donors::module::testdesktop
