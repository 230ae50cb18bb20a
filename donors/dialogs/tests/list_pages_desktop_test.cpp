// The real program on the desktop under a private Xvfb, on the settings pages that keep the
// donor groups and a code list: each entry is added and edited through the module's group and
// field-value dialogs, which open over the shell, and the page saves the list it handed them.
// A group is added, renamed, an edit cancelled and a name already taken refused; an entry of the
// assigned-to list is added and renamed. What each step stored is read back from the database,
// and the pages and dialogs are kept as pictures (listdialogs-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/sqlite_query.h"
#include "testing/x_desktop.h"

namespace donors::testing {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The colours the road looks for: the Donors button's disc, links and the pages' Edit buttons,
// the green Add buttons, and the dialogs' white fields.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kAction = 0x2a4d9b, kGo = 0x1f7a4d, kField = 0xffffff;

class ListDialogsDesktop : public ProgramRoad {
 protected:
  std::string Query(const std::string& sql) { return testing_support::SqliteQuery(db, sql); }

  // The page's button at `press` pressed, then the dialog `title` it opens, kept as `picture`
  // once its page has drawn.
  NamedWindow OpenDialog(Point press, const std::string& title, const std::string& picture) {
    NamedWindow dialog{};
    Click(shell, {press.x + 4, press.y + 6});
    WaitForDialog(title, picture + "-missing.png", dialog);
    Keep(dialog.window, picture + ".png");
    return dialog;
  }
  // The same through the page's first button of colour `rgb` (Add in green, a row's Edit in blue).
  NamedWindow OpenDialog(std::uint32_t rgb, const std::string& title, const std::string& picture) {
    const auto press = WaitForColour(shell, rgb, 10s, 8, kBelowBars);
    EXPECT_TRUE(press) << "no button to open \"" << title << "\"\n" << program->Stderr();
    return press ? OpenDialog(*press, title, picture) : NamedWindow{};
  }
  // Into the dialog's first field (its name), its text replaced by `name`; with `description`,
  // the next field's text replaced by that too.
  void TypeInto(const NamedWindow& dialog, const std::string& name, const std::string* description = nullptr) {
    const auto field = WaitForLeftmostColour(dialog.window, kField, 10s, 20, 0);
    ASSERT_TRUE(field) << "the dialog shows no field";
    Click(dialog.window, {field->x, field->y + 6});
    SelectAll();
    Type(name);
    if (!description) return;
    Key(XK_Tab);
    SelectAll();
    Type(*description);
  }
  // The dialog's name (and `description`) typed and confirmed with Enter; then what `sql` reads
  // once it reads `stored`, and the page kept as `picture`.
  std::string Confirm(const NamedWindow& dialog, const std::string& name, const std::string& sql, const std::string& stored,
                      const std::string& picture, const std::string* description = nullptr) {
    if (!dialog.window) return "no dialog";
    TypeInto(dialog, name, description);
    Key(XK_Return);
    const std::string now = WaitForAnswer(sql, stored, 1500ms);
    Keep(shell, picture);
    return now;
  }
  // Whether the dialog `title` is still open after `wait`.
  static bool StillOpen(const std::string& title, std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
    return WaitForNamedWindow(title, 300ms).has_value();
  }
};

TEST_F(ListDialogsDesktop, AGroupAndACodeListEntryAreAddedAndEditedThroughTheirDialogs) {
  ASSERT_NO_FATAL_FAILURE(
      StartRoad(kDonorsButton, {}, "240", std::string(BENIVO_ARTEFACTS) + "/listdialogs-start-without-buttons.png"));
  const std::string group = "SELECT [value] || '|' || description || '|' || visible FROM donor_list_group";

  // The groups page from the Donors overview (its link "Groups…").
  Click(shell, *button);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("donor-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "manage-data-field-group.htm"));
  Keep(shell, "listdialogs-groups-empty.png");

  // Add: the new group's name and description typed, Enter; the page saves it.
  const std::string trustees = "Trustees";
  EXPECT_EQ(Confirm(OpenDialog(kGo, "Add Group", "listdialogs-add-group"), "Board", group, "Board|Trustees|-1",
                    "listdialogs-group-added.png", &trustees),
            "Board|Trustees|-1");
  EXPECT_FALSE(StillOpen("Add Group", 0ms));

  // Edit: the row's Edit opens the group as it is stored; its new name saved, the rest kept.
  EXPECT_EQ(Confirm(OpenDialog(kAction, "Edit Group", "listdialogs-edit-group"), "Trustees board", group,
                    "Trustees board|Trustees|-1", "listdialogs-group-renamed.png"),
            "Trustees board|Trustees|-1");

  // An edit cancelled with Escape changes nothing.
  NamedWindow cancelled = OpenDialog(kAction, "Edit Group", "listdialogs-cancel-group");
  ASSERT_NE(cancelled.window, 0u);
  ASSERT_NO_FATAL_FAILURE(TypeInto(cancelled, "Nobody"));
  Key(XK_Escape);
  EXPECT_FALSE(StillOpen("Edit Group", 1500ms)) << "Escape leaves the dialog open";
  EXPECT_EQ(Query(group), "Trustees board|Trustees|-1");

  // A name the list has already (letter case aside) is refused on the dialog, which stays open.
  NamedWindow taken = OpenDialog(kGo, "Add Group", "listdialogs-taken-group");
  ASSERT_NE(taken.window, 0u);
  ASSERT_NO_FATAL_FAILURE(TypeInto(taken, "TRUSTEES BOARD"));
  Key(XK_Return);
  EXPECT_TRUE(StillOpen("Add Group", 1500ms)) << "the taken name was accepted";
  Keep(taken.window, "listdialogs-taken-group-refused.png");
  Key(XK_Escape);
  EXPECT_FALSE(StillOpen("Add Group", 1500ms));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM donor_list_group"), "1");

  // The assigned-to list, from the fields and lists (the groups page's last link, then the
  // section's seventh): an entry added and renamed through "Add Assigned To" and "Edit Assigned To".
  const auto links = Runs(shell, kAction, 8, kBelowBars);
  ASSERT_FALSE(links.empty());
  Click(shell, OnLink(links.back()));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("manage-fields-and-attributes.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 6, "manage-data-field-assignedto.htm"));
  // The list starts with the signed-in user; the new entry goes after it.
  const std::string entry = "SELECT group_concat(e, ';') FROM (SELECT [value] || '|' || visible AS e "
                            "FROM donor_list_assignedto WHERE [value] <> '' ORDER BY [order], id)";
  EXPECT_EQ(Confirm(OpenDialog(kGo, "Add Assigned To", "listdialogs-add-entry"), "Ann Lee", entry, "Ada|-1;Ann Lee|-1",
                    "listdialogs-entry-added.png"),
            "Ada|-1;Ann Lee|-1");
  // The new entry's Edit: the last of the rows' blue buttons above the Add button.
  const auto below = WaitForColour(shell, kGo, 10s, 8, kBelowBars);
  ASSERT_TRUE(below);
  std::optional<Point> last;
  for (const Point& blue : Runs(shell, kAction, 8, kBelowBars))
    if (blue.y < below->y) last = blue;
  ASSERT_TRUE(last) << "no Edit button above Add";
  EXPECT_EQ(Confirm(OpenDialog(*last, "Edit Assigned To", "listdialogs-edit-entry"), "Ann Lee-Smith", entry,
                    "Ada|-1;Ann Lee-Smith|-1", "listdialogs-entry-renamed.png"),
            "Ada|-1;Ann Lee-Smith|-1");
}

}  // namespace
}  // namespace donors::testing
