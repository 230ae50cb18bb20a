// The real program on the desktop under a private Xvfb, on the open-tasks road: the start page's
// "Next Week's Tasks" box, "Add New Task" (the task's kind, the donor found by name, a missing
// title and a missing due time each refused with its message, the due field's calendar opened from
// its button, the due day and time typed after a click in the field, the task saved for today), the task
// listed in the box with its donor, opened, completed, and gone from the box. Each step is kept
// as a picture for review (actions-*.png among the test's artefacts); the stored rows are read
// back from the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/x_desktop.h"

namespace actions::testdesktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The colours the road looks for: the Donors button's disc, the widget's link separators, the
// dialogs' OK buttons, their messages, and the calendar's chosen day.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kSeparator = 0xa3b1cc, kPrimary = 0x2a4d9b, kMessage = 0xa12020,
                        kChosenDay = 0x3584e4;
// The top edge of the calendar button a date field shows at its right end.
constexpr std::uint32_t kCalendarButton = 0x556666;
// The links of the module's overview, its pages' messages and their links to an action.
constexpr std::uint32_t kOverviewLink = 0x1f5fa0, kPageMessage = 0xa02020, kLink = 0x0000ee;
// The donors' task pages: a task's link, its donor's link and the Done button.
constexpr std::uint32_t kTaskLink = 0x1a55a8, kDonorLink = 0x6b2d8f, kDoneButton = 0x2e7d32, kAddButton = 0x1f7a4d;

// The x of each run of the colour on the row `y` of the window, left to right.
std::vector<int> AlongRow(::Window window, std::uint32_t rgb, int y) {
  std::vector<int> xs;
  GdkPixbuf* shot = CaptureScreenOver(window);
  if (!shot) return xs;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* row = gdk_pixbuf_get_pixels(shot) + y * stride;
  bool in = false;
  for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
    const guchar* p = row + x * channels;
    const bool same = p[0] == (rgb >> 16) && p[1] == ((rgb >> 8) & 0xFF) && p[2] == (rgb & 0xFF);
    if (same && !in) xs.push_back(x);
    in = same;
  }
  g_object_unref(shot);
  return xs;
}

std::optional<Point> OnScreen(::Window window, std::uint32_t rgb, std::chrono::milliseconds limit, int minRun,
                              int fromY = 0) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (GdkPixbuf* shot = CaptureScreenOver(window)) {
      auto at = FindColour(shot, rgb, minRun, fromY);
      g_object_unref(shot);
      if (at) return at;
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

// The middle of the first run of the colour between `shortest` and `longest` pixels: a button's
// face, not the focus ring of a field of the same colour.
std::optional<Point> ButtonOnScreen(::Window window, std::uint32_t rgb, int shortest, int longest) {
  for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
    if (GdkPixbuf* shot = CaptureScreenOver(window)) {
      const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
      const guchar* pixels = gdk_pixbuf_get_pixels(shot);
      std::optional<Point> found;
      for (int y = 0; y < gdk_pixbuf_get_height(shot) && !found; ++y) {
        int run = 0;
        for (int x = 0; x <= gdk_pixbuf_get_width(shot) && !found; ++x) {
          const guchar* p = pixels + y * stride + x * channels;
          const bool same = x < gdk_pixbuf_get_width(shot) && p[0] == (rgb >> 16) && p[1] == ((rgb >> 8) & 0xFF) &&
                            p[2] == (rgb & 0xFF);
          if (same) ++run;
          else {
            // A face, not an underline: the colour goes on some rows down.
            const int cx = x - run / 2, below = y + 8;
            const guchar* q = pixels + below * stride + cx * channels;
            if (run >= shortest && run <= longest && below < gdk_pixbuf_get_height(shot) && q[0] == (rgb >> 16) &&
                q[1] == ((rgb >> 8) & 0xFF) && q[2] == (rgb & 0xFF))
              found = Point{cx, y};
            run = 0;
          }
        }
      }
      g_object_unref(shot);
      if (found) return found;
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

class ActionsDesktop : public ProgramRoad {
 protected:
  // The start page scrolled to its end, where the tasks box is; answers its first separator.
  std::optional<Point> ShowTheTasksBox(const char* picture) {
    Click(shell, {1000, 300});
    // The boxes fill in turn as they come into view: the end moves until the last has filled.
    for (int i = 0; i < 5; ++i) {
      Key(XK_End);
      std::this_thread::sleep_for(800ms);
    }
    auto separator = OnScreen(shell, kSeparator, 10s, 0, kBelowBars);
    Keep(shell, picture);
    return separator;
  }
  // The Agenda button pressed and its overview shown: the overview's links (new task, new event,
  // new note, calendar, tasks, history), or none when `missingPicture` was kept.
  void OpenTheAgenda(const std::string& missingPicture, std::vector<Point>& links) {
    ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Agenda", std::string(BENIVO_ARTEFACTS) + "/" + missingPicture));
    ASSERT_TRUE(WaitForLoads(*program, "overview.htm", 1, 15s)) << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    links = Runs(shell, kOverviewLink, 3, kBelowBars);
    ASSERT_GE(links.size(), 6u) << "the overview's links are not shown";
  }
  // The overview's New Task opened, a click in its title given; 0 when it did not open.
  ::Window NewTaskFromTheAgenda(const std::vector<Point>& links) {
    Click(shell, links[0]);
    ::Window task = WaitForDialog("New Task", "dialog-edit-task.htm");
    if (task) Click(task, {270, 67});  // the title
    return task;
  }
  // The overview's tasks page shown (kept as `picture`) and its first task opened in the edit
  // dialog, the `load`-th load of the task page; 0 when the task is not listed or did not open.
  ::Window OpenTheListedTask(const std::vector<Point>& links, const std::string& picture, int load) {
    Click(shell, links[4]);
    EXPECT_TRUE(WaitForLoads(*program, "tasks.htm", 1, 15s)) << program->Stderr();
    std::this_thread::sleep_for(1500ms);
    Keep(shell, picture);
    auto listed = OnScreen(shell, kLink, 5s, 30, kBelowBars);
    EXPECT_TRUE(listed) << "the task is not listed";
    if (!listed) return 0;
    Click(shell, {listed->x, listed->y - 4});
    return WaitForDialog("Edit Task", "dialog-edit-task.htm", load);
  }
  void PressOk(::Window dialog) {
    auto ok = ButtonOnScreen(dialog, kPrimary, 40, 120);
    ASSERT_TRUE(ok) << "no OK button";
    Click(dialog, {ok->x, ok->y + 6});
    std::this_thread::sleep_for(800ms);
  }
};

TEST_F(ActionsDesktop, AFollowUpTaskForADonorIsListedOpenedCompletedAndGone) {
  StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
             "('Lovelace, Ada', 'Ada', 'Lovelace', 0, 0, 0)"},
            "240", std::string(BENIVO_ARTEFACTS) + "/actions-start-without-buttons.png");
  XMoveResizeWindow(X(), shell, 0, 0, 1270, 790);
  XFlush(X());
  std::this_thread::sleep_for(2s);

  // The box shows no task yet; its first link adds one.
  auto separator = ShowTheTasksBox("actions-01-start-page.png");
  ASSERT_TRUE(separator) << "no tasks box on the start page\n" << program->Stderr();
  Click(shell, {separator->x - 45, separator->y + 6});

  ::Window type = WaitForDialog("Task Type", "dialog-task-type.htm");
  ASSERT_NE(type, 0u);
  Keep(type, "actions-02-task-type.png");
  PressOk(type);  // "A donor" is chosen already

  ::Window find = WaitForDialog("Find a Donor", "dialog-getdonor1.htm");
  ASSERT_NE(find, 0u);
  PressOk(find);  // nobody chosen yet: refused
  EXPECT_TRUE(OnScreen(find, kMessage, 5s, 2)) << "no message for a missing donor";
  Keep(find, "actions-03-no-donor.png");
  Click(find, {200, 54});
  SelectAll();
  Type("Love");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(find, "actions-04-donor-found.png");
  Click(find, {70, 79});  // the one donor found
  std::this_thread::sleep_for(300ms);
  PressOk(find);

  ::Window task = WaitForDialog("Task", "dialog-followup.htm");
  ASSERT_NE(task, 0u);
  Click(task, {250, 65});
  SelectAll();
  Key(XK_BackSpace);
  PressOk(task);  // no title: refused
  EXPECT_TRUE(OnScreen(task, kMessage, 5s, 2)) << "no message for a missing title";
  Keep(task, "actions-05-no-title.png");
  Click(task, {250, 65});
  Type("Call Ada about the gala");
  PressOk(task);  // no due time: refused
  EXPECT_TRUE(OnScreen(task, kMessage, 5s, 2)) << "no message for a missing due time";
  Keep(task, "actions-06-no-due-time.png");
  // Its calendar button opens the calendar on today; Escape closes it.
  auto calendar = OnScreen(task, kCalendarButton, 5s, 8, 100);
  ASSERT_TRUE(calendar) << "no calendar button in the due field";
  Click(task, {calendar->x + 4, calendar->y + 6});
  EXPECT_TRUE(OnScreen(task, kChosenDay, 5s, 6, 120)) << "no calendar under the due field";
  Keep(task, "actions-07-due-calendar.png");
  Key(XK_Escape);
  std::this_thread::sleep_for(300ms);
  // A click in the field's text puts the caret there with no calendar over it, so the due day
  // and time are typed as text: today at 11:59 PM.
  Click(task, {28, 113});
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(OnScreen(task, kChosenDay, 1s, 6, 120)) << "a click in the due field's text opened its calendar";
  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);
  Type(std::to_string(local.tm_mon + 1) + "/" + std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_year + 1900) +
       " 11:59 PM");
  std::this_thread::sleep_for(300ms);
  Keep(task, "actions-08-new-task.png");
  PressOk(task);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_actions WHERE actionTitle = 'Call Ada about the gala'"), "1");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_assignments WHERE assignIsUser <> 0"), "1");
  // Due as typed: today (the program's day numbers count from 30 December 1899) at 23:59.
  const auto today = std::chrono::sys_days{std::chrono::year{local.tm_year + 1900} /
                                           std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)) /
                                           std::chrono::day(static_cast<unsigned>(local.tm_mday))};
  const auto dayNumber = (today - std::chrono::sys_days{std::chrono::year{1899} / 12 / 30}).count();
  EXPECT_EQ(Query(db, "SELECT CAST(actionDateTimePrimary AS INTEGER) || ' ' || CAST(round((actionDateTimePrimary - "
                      "CAST(actionDateTimePrimary AS INTEGER)) * 1440) AS INTEGER) FROM actions_actions"),
            std::to_string(dayNumber) + " 1439");

  // Listed under the day with the donor; the title opens it.
  separator = ShowTheTasksBox("actions-09-task-listed.png");
  ASSERT_TRUE(separator);
  auto link = OnScreen(shell, 0x0000ee, 5s, 30, kBelowBars);  // the task's own link
  ASSERT_TRUE(link) << "the task is not listed";
  Click(shell, {link->x, link->y - 4});
  ::Window edit = WaitForDialog("Task", "dialog-followup.htm", 2);
  ASSERT_NE(edit, 0u);
  Keep(edit, "actions-10-opened.png");
  Click(edit, {23, 162});  // Completed
  std::this_thread::sleep_for(300ms);
  Keep(edit, "actions-11-completed.png");
  PressOk(edit);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_assignments WHERE assignState = 8"), "2");
  ShowTheTasksBox("actions-12-task-gone.png");
  EXPECT_FALSE(OnScreen(shell, 0x0000ee, 2s, 30, kBelowBars)) << "the completed task is still listed";
}

// The module's own pages from the Agenda button: a new task refused without a title and
// without a due time, and cancelled; a stored task listed on the tasks page, opened and
// completed; the history lists
// a note whose title holds markup as text and opens it in the note's own dialog, which refuses
// an empty title and keeps the note when cancelled.
TEST_F(ActionsDesktop, TheAgendaPagesRefuseBadInputAndKeepWhatIsSaved) {
  // The donors module offers the Agenda button where the installed configuration's flags name
  // the actions module, as they do.
  std::stringstream config;
  config << std::ifstream(std::string(QUORVANE_EXE) + ".ini").rdbuf();
  ASSERT_NE(config.str().find("|actions|"), std::string::npos) << "the installed Flags do not name |actions|";
  StartRoad(kDonorsButton,
            {"INSERT INTO actions_actions (actionType, actionState, actionLastState, actionDateTimePrimary, "
             "actionDateTimeSecondary, actionSensitivity, actionTitle, actionBody, actionReference, actionGroup, "
             "actionOwner, actionFKGrantId, actionFKPaymentId, IsAlert) VALUES (4, 1, 0, 46383.4375, 46383.4375, 1, "
             "'Spoke to <b>Ada</b>', 'Two guests', '', 'Note', 1, 0, 0, 0)",
             "INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState, "
             "assignLastState, assignWasNotified) VALUES (1, 1, -1, 1, 0, 0)",
             "INSERT INTO actions_actions (actionType, actionState, actionLastState, actionDateTimePrimary, "
             "actionDateTimeSecondary, actionSensitivity, actionTitle, actionBody, actionReference, actionGroup, "
             "actionOwner, actionFKGrantId, actionFKPaymentId, IsAlert) VALUES (2, 1, 0, 47848.6041666667, 0, 1, "
             "'Call Ada about the gala', '', '', 'Task', 1, 0, 0, 0)",
             "INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState, "
             "assignLastState, assignWasNotified) VALUES (2, 1, -1, 4, 0, 0)"},
            "240", std::string(BENIVO_ARTEFACTS) + "/actions-agenda-without-buttons.png");
  XMoveResizeWindow(X(), shell, 0, 0, 1270, 790);
  XFlush(X());
  std::this_thread::sleep_for(2s);

  std::vector<Point> links;
  ASSERT_NO_FATAL_FAILURE(OpenTheAgenda("actions-no-agenda.png", links));
  Keep(shell, "actions-13-overview.png");

  ::Window task = NewTaskFromTheAgenda(links);
  ASSERT_NE(task, 0u);
  Key(XK_Return);  // no title: refused
  EXPECT_TRUE(OnScreen(task, kPageMessage, 5s, 2)) << "no message for a missing title";
  Keep(task, "actions-14-task-no-title.png");
  Type("Call Ada about the gala");
  Key(XK_Return);  // no due time: refused
  std::this_thread::sleep_for(500ms);
  Keep(task, "actions-15-task-no-due-time.png");
  Key(XK_Escape);  // cancelled: nothing stored
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_actions"), "2");

  // The tasks page lists the stored task; opened and ticked, it is completed and leaves the list.
  ::Window edit = OpenTheListedTask(links, "actions-17-tasks.png", 2);
  ASSERT_NE(edit, 0u);
  Click(edit, {75, 336});  // "Completed"
  std::this_thread::sleep_for(300ms);
  Keep(edit, "actions-18-task-completed.png");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_assignments WHERE assignFKActionId = 2 AND assignState = 8"), "1");
  Keep(shell, "actions-19-tasks-done.png");
  EXPECT_FALSE(OnScreen(shell, kLink, 2s, 30, kBelowBars)) << "the completed task is still listed";

  // The history: the note's title as text, the task page for it, an empty title refused.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Agenda", std::string(BENIVO_ARTEFACTS) + "/actions-no-agenda-again.png"));
  ASSERT_TRUE(WaitForLoads(*program, "overview.htm", 2, 15s));
  std::this_thread::sleep_for(1500ms);
  Click(shell, {links[4].x, links[4].y + 26});  // "History", the line below "Open tasks"
  const bool history = WaitForLoads(*program, "history.htm", 1, 15s);
  if (!history) Keep(shell, "actions-20-no-history.png");
  ASSERT_TRUE(history) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "actions-20-history.png");
  const auto titles = Runs(shell, kLink, 30, kBelowBars);
  ASSERT_EQ(titles.size(), 2u) << "the history does not list the task and the note";
  Click(shell, {titles[1].x, titles[1].y - 4});
  ::Window note = WaitForDialog("Edit Task", "dialog-edit-task.htm");
  ASSERT_NE(note, 0u);
  Keep(note, "actions-21-note.png");
  Click(note, {270, 67});  // the title
  SelectAll();
  Key(XK_BackSpace);
  Key(XK_Return);
  EXPECT_TRUE(OnScreen(note, kPageMessage, 5s, 2)) << "no message for a note without a title";
  Keep(note, "actions-22-note-no-title.png");
  Key(XK_Escape);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(Query(db, "SELECT actionType || ' ' || actionTitle FROM actions_actions WHERE actionId = 1"),
            "4 Spoke to <b>Ada</b>");
}

// The dark text in the rectangle [left, right) x [top, bottom) of the window, line by line: for
// each band of rows holding a pixel of text (a gap of one or two rows, under a slash, within it),
// the rightmost x of its text.
std::vector<int> TextLines(::Window window, int left, int right, int top, int bottom) {
  std::vector<int> ends;
  GdkPixbuf* shot = CaptureScreenOver(window);
  if (!shot) return ends;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  int gap = 3;  // rows without text since the last with some
  for (int y = top; y < bottom && y < gdk_pixbuf_get_height(shot); ++y) {
    int end = -1;
    for (int x = left; x < right && x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = gdk_pixbuf_get_pixels(shot) + y * stride + x * channels;
      if (p[0] + p[1] + p[2] < 450) end = x;
    }
    if (end < 0) {
      ++gap;
      continue;
    }
    if (gap > 2) ends.push_back(end);
    ends.back() = std::max(ends.back(), end);
    gap = 0;
  }
  g_object_unref(shot);
  return ends;
}

// A volunteer's assignment note, as the volunteers module writes it (its job's description
// escaped, "<br>" between its lines), opened from the history in the task page: its notes read
// in two lines, with no markup, and OK with them untouched keeps the stored body as it was.
TEST_F(ActionsDesktop, AVolunteersAssignmentNoteReadsInItsLinesWithoutItsMarkup) {
  const std::string body = "Job Description: Fix &lt;the&gt; roof<br>Start Date: 1/4/2027";
  StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
             "('Lovelace, Ada', 'Ada', 'Lovelace', 0, 0, 0)",
             "INSERT INTO actions_actions (actionType, actionState, actionLastState, actionDateTimePrimary, "
             "actionDateTimeSecondary, actionSensitivity, actionTitle, actionBody, actionReference, actionGroup, "
             "actionOwner, actionFKGrantId, actionFKPaymentId, IsAlert) VALUES (4, 1, 0, 46383.4375, 46383.4375, 1, "
             "'Assigned To Job: Roof repair', '" + body + "', '1', 'Job', 1, 0, 0, 0)",
             // The volunteer's, and the signed-in user's too, so that the history lists it.
             "INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState, "
             "assignLastState, assignWasNotified) VALUES (1, 1, 0, 1, 0, 0), (1, 1, -1, 1, 0, 0)"},
            "240", std::string(BENIVO_ARTEFACTS) + "/actions-note-without-buttons.png");
  XMoveResizeWindow(X(), shell, 0, 0, 1270, 790);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  std::vector<Point> links;
  ASSERT_NO_FATAL_FAILURE(OpenTheAgenda("actions-note-no-agenda.png", links));
  Click(shell, {links[4].x, links[4].y + 26});  // "History"
  ASSERT_TRUE(WaitForLoads(*program, "history.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  const auto titles = Runs(shell, kLink, 30, kBelowBars);
  ASSERT_EQ(titles.size(), 1u) << "the history does not list the note";
  Click(shell, {titles[0].x, titles[0].y - 4});
  ::Window note = WaitForDialog("Edit Task", "dialog-edit-task.htm");
  ASSERT_NE(note, 0u);
  std::this_thread::sleep_for(500ms);
  Keep(note, "actions-29-volunteer-note.png");
  // The notes field: "Job Description: Fix <the> roof" over "Start Date: 1/4/2027", each line
  // well short of the one line the markup would make.
  const std::vector<int> lines = TextLines(note, 22, 495, 271, 301);
  std::string ends;
  for (int end : lines) ends += std::to_string(end) + " ";
  ASSERT_EQ(lines.size(), 2u) << "the notes do not read in two lines: " << ends;
  for (int end : lines) EXPECT_LT(end, 300) << "a line of the notes is as long as its markup";
  Click(note, {270, 67});  // the title
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT actionBody FROM actions_actions WHERE actionId = 1"), body);
}

// "Assigned to" on the Agenda's task dialog: a new task assigned, as well as to the signed-in
// user, to another user of the database and to a donor found with the donors' Find a Donor, all
// stored with it; the tasks page names its donor; edited, the donor taken off is deleted and the
// two users' assignments stay the rows they were.
TEST_F(ActionsDesktop, AnAgendaTaskIsAssignedToAUserAndADonorAndEditedAgain) {
  StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
             "('Lovelace, Ada', 'Ada', 'Lovelace', 0, 0, 0)",
             "INSERT INTO INTERNAL_users (fullName, roleId) VALUES ('Grace Hopper', 3)"},
            "240", std::string(BENIVO_ARTEFACTS) + "/actions-assign-without-buttons.png");
  XMoveResizeWindow(X(), shell, 0, 0, 1270, 790);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  const std::string grace = Query(db, "SELECT userId FROM INTERNAL_users WHERE fullName = 'Grace Hopper'");
  std::vector<Point> links;
  ASSERT_NO_FATAL_FAILURE(OpenTheAgenda("actions-assign-no-agenda.png", links));

  ::Window task = NewTaskFromTheAgenda(links);
  ASSERT_NE(task, 0u);
  Type("Call Ada about the gala");
  // Past the signed-in user's Remove to the users not yet assigned (Grace alone) and Add user;
  // then the donor found by name.
  for (int i = 0; i < 3; ++i) Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(500ms);
  Key(XK_Tab);  // the donor's name
  Type("Love");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(task, "actions-23-task-assigned.png");
  // The due time typed after the assignees: 6 January 2027, 14:30.
  Click(task, {270, 67});
  for (int i = 0; i < 6; ++i) Key(XK_Tab);  // three Removes, the donor's name, Find donor, Due
  Type("1/6/2027 2:30 PM");
  std::this_thread::sleep_for(300ms);
  Keep(task, "actions-24-task-due.png");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM actions_actions"), "1") << "the task was not saved";
  EXPECT_EQ(Query(db, "SELECT group_concat(assignFKEntityId || ' ' || (assignIsUser <> 0), ',') FROM "
                      "(SELECT * FROM actions_assignments ORDER BY assignId)"),
            "1 1," + grace + " 1,1 0");
  const std::string users = Query(db, "SELECT group_concat(assignId, ',') FROM "
                                      "(SELECT assignId FROM actions_assignments WHERE assignIsUser <> 0 ORDER BY assignId)");

  // The tasks page names the donor; the task opened, the donor is taken off.
  ::Window edit = OpenTheListedTask(links, "actions-25-tasks-with-donor.png", 2);
  ASSERT_NE(edit, 0u);
  Keep(edit, "actions-26-edit-assigned.png");
  Click(edit, {270, 67});
  for (int i = 0; i < 3; ++i) Key(XK_Tab);  // the donor's Remove
  Key(XK_space);
  std::this_thread::sleep_for(500ms);
  Keep(edit, "actions-27-donor-removed.png");
  Click(edit, {270, 67});
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_assignments WHERE assignIsUser = 0"), "0");
  EXPECT_EQ(Query(db, "SELECT group_concat(assignId, ',') FROM (SELECT assignId FROM actions_assignments ORDER BY assignId)"),
            users);
  Keep(shell, "actions-28-tasks-without-donor.png");
}

// The Agenda's new task takes its due and start typed as text in the fields, each empty one
// showing the form it is read in; a start after the due is refused with the two fields named
// and nothing stored, and the start mended saves the task with the due typed before the refusal.
TEST_F(ActionsDesktop, AnAgendaTaskTakesItsTypedDatesAndRefusesAStartAfterItsDue) {
  StartRoad(kDonorsButton, {}, "240", std::string(BENIVO_ARTEFACTS) + "/actions-typed-without-buttons.png");
  XMoveResizeWindow(X(), shell, 0, 0, 1270, 790);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  std::vector<Point> links;
  ASSERT_NO_FATAL_FAILURE(OpenTheAgenda("actions-typed-no-agenda.png", links));
  ::Window task = NewTaskFromTheAgenda(links);
  ASSERT_NE(task, 0u);
  Type("Call Ada about the gala");
  // The calendar buttons at the fields' right ends: Due's and Start's on one row.
  auto buttons = OnScreen(task, kCalendarButton, 5s, 8, 100);
  ASSERT_TRUE(buttons) << "no calendar button in the due field";
  const std::vector<int> row = AlongRow(task, kCalendarButton, buttons->y);
  ASSERT_GE(row.size(), 2u) << "no calendar buttons in the due and start fields";
  Keep(task, "actions-30-typed-empty.png");
  Click(task, {row[0] - 80, buttons->y + 6});
  Type("1/13/2027 9:00 AM");
  Click(task, {row[1] - 80, buttons->y + 6});
  Type("1/15/2027 9:00 AM");
  Key(XK_Return);
  EXPECT_TRUE(OnScreen(task, kPageMessage, 5s, 2)) << "no message for a start after the due";
  Keep(task, "actions-31-typed-start-after-due.png");
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_actions"), "0");
  // The refused start is chosen: the mend typed replaces it.
  Type("1/12/2027 4:30 PM");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(Query(db, "SELECT COUNT(*) FROM actions_actions"), "1") << "the task was not saved";
  // Due 13 January 2027 at 9:00, start 12 January at 16:30 (day numbers from 30 December 1899).
  EXPECT_EQ(Query(db, "SELECT CAST(actionDateTimePrimary AS INTEGER) || ' ' || CAST(round((actionDateTimePrimary - "
                      "CAST(actionDateTimePrimary AS INTEGER)) * 1440) AS INTEGER) || ' ' || "
                      "CAST(actionDateTimeSecondary AS INTEGER) || ' ' || CAST(round((actionDateTimeSecondary - "
                      "CAST(actionDateTimeSecondary AS INTEGER)) * 1440) AS INTEGER) FROM actions_actions"),
            "46400 540 46399 990");
}

// The donors' task pages from the start page's box: "View and Manage Tasks" lists today's
// tasks with their donors; a search that holds nothing says so and a cleared one lists them
// again; Done completes a task's every assignment and it leaves the list; the calendar refuses
// a month that is none, shows the month's open task, the completed one on request, and opens a
// task in its dialog.
TEST_F(ActionsDesktop, TheDonorsTaskPagesListSearchCompleteAndShowTheMonth) {
  const std::string today = "CAST(julianday('now', 'localtime') - 2415018.5 AS INTEGER)";
  const auto task = [&](const char* title, const char* time) {
    return "INSERT INTO actions_actions (actionType, actionState, actionLastState, actionDateTimePrimary, "
           "actionDateTimeSecondary, actionSensitivity, actionTitle, actionBody, actionReference, actionGroup, "
           "actionOwner, actionFKGrantId, actionFKPaymentId, IsAlert) VALUES (2, 1, 0, " + today + " + " + time +
           ", 0, 1, '" + title + "', 'About the gala', '', 'Follow-up', 1, 0, 0, 0)";
  };
  const std::string assign = "INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, "
                             "assignState, assignLastState, assignWasNotified) VALUES ";
  StartRoad(kDonorsButton,
            {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
             "('Lovelace, Ada', 'Ada', 'Lovelace', 0, 0, 0)",
             task("Call Ada", "0.4375"), assign + "(1, 1, -1, 4, 0, 0)", assign + "(1, 1, 0, 1, 0, 0)",
             task("Write to the board", "0.625"), assign + "(2, 1, -1, 4, 0, 0)"},
            "240", std::string(BENIVO_ARTEFACTS) + "/actions-taskview-without-buttons.png");
  XMoveResizeWindow(X(), shell, 0, 0, 1020, 760);  // the whole window on the display's screen
  XFlush(X());
  std::this_thread::sleep_for(2s);

  // The box's third link, after its second separator.
  auto separator = ShowTheTasksBox("actions-30-start-page.png");
  ASSERT_TRUE(separator) << "no tasks box on the start page\n" << program->Stderr();
  const auto separators = AlongRow(shell, kSeparator, separator->y);
  ASSERT_GE(separators.size(), 2u) << "the box's links are not shown";
  Click(shell, {separators[1] + 40, separator->y + 6});
  ASSERT_TRUE(WaitForLoads(*program, "task-view.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "actions-31-task-view.png");
  EXPECT_TRUE(OnScreen(shell, kDonorLink, 5s, 30, kBelowBars)) << "the donor's task is not listed with its donor";
  EXPECT_EQ(Runs(shell, kTaskLink, 20, kBelowBars).size(), 2u) << "not both tasks are listed";

  // The search field has the focus: a text no task holds lists none and says so.
  Type("zzz");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "actions-32-task-view-nothing-holds.png");
  EXPECT_FALSE(OnScreen(shell, kTaskLink, 2s, 20, kBelowBars)) << "a search for zzz still lists tasks";
  SelectAll();
  Key(XK_BackSpace);
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(Runs(shell, kTaskLink, 20, kBelowBars).size(), 2u) << "the cleared search does not list both tasks";

  auto done = ButtonOnScreen(shell, kDoneButton, 20, 90);
  ASSERT_TRUE(done) << "no Done button";
  Click(shell, {done->x, done->y + 4});
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM actions_assignments WHERE assignFKActionId = 1 AND assignState = 8"), "2");
  Keep(shell, "actions-33-task-done.png");
  EXPECT_EQ(Runs(shell, kTaskLink, 20, kBelowBars).size(), 1u) << "the completed task is still listed";
  EXPECT_FALSE(OnScreen(shell, kDonorLink, 2s, 30, kBelowBars));

  // "View Calendar", the link after the green Add New Task.
  auto add = ButtonOnScreen(shell, kAddButton, 60, 200);
  ASSERT_TRUE(add) << "no Add New Task button";
  Click(shell, {RunEnd(shell, kAddButton, *add) + 50, add->y + 4});
  ASSERT_TRUE(WaitForLoads(*program, "followup-calendar.htm", 1, 15s)) << program->Stderr();
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "actions-34-calendar.png");
  EXPECT_EQ(Runs(shell, kTaskLink, 20, kBelowBars).size(), 1u) << "the month does not show the open task";

  // The month field, left of Go: a month that is none is refused, and the month stays shown.
  auto go = ButtonOnScreen(shell, kPrimary, 20, 90);
  ASSERT_TRUE(go) << "no Go button";
  for (const char* bad : {"13/2027", "march"}) {
    Click(shell, {go->x - 60, go->y + 4});
    SelectAll();
    Type(bad);
    Key(XK_Return);
    EXPECT_TRUE(OnScreen(shell, kPageMessage, 5s, 2, kBelowBars)) << "no message for the month " << bad;
    Keep(shell, std::string("actions-35-calendar-bad-month-") + (bad[0] == 'm' ? "word" : "number") + ".png");
  }
  EXPECT_EQ(Runs(shell, kTaskLink, 20, kBelowBars).size(), 1u) << "a refused month changed the calendar";

  // Completed: the completed task shows, with its donor.
  Key(XK_Tab);
  Key(XK_Tab);
  Key(XK_space);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "actions-36-calendar-completed.png");
  EXPECT_TRUE(OnScreen(shell, kDonorLink, 5s, 30, kBelowBars)) << "the completed task is not shown with its donor";

  auto link = OnScreen(shell, kTaskLink, 5s, 20, kBelowBars);
  ASSERT_TRUE(link);
  Click(shell, {link->x, link->y - 4});
  ::Window edit = WaitForDialog("Task", "dialog-followup.htm");
  ASSERT_NE(edit, 0u);
  Keep(edit, "actions-37-calendar-opened.png");
  Key(XK_Escape);
  std::this_thread::sleep_for(1s);
}

}  // namespace
}  // namespace actions::testdesktop
