// The open-tasks widget on a fixed date (Wednesday 6 January 2027, noon): the list of each
// view as HTML with hostile titles, the options menu and the stored view per location, and the
// date and time texts.
#include <functional>
#include <optional>

#include "actions/Queries.h"
#include "actions/Service.h"
#include "com/convert.h"
#include "com/error.h"
#include "fixture.h"

namespace actions::testing {
namespace {

using testing_support::V;

class WidgetTest : public ActionsFixture {
 protected:
  void SetUp() override {
    ActionsFixture::SetUp();
    auto pageDoc = app->Child("Shell")->Child("Page")->Child("Document");
    pageDoc->On("getElementById", [this](std::span<com::Variant>) { return V(frame); });
    event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
    data = com::MakeObject<Fake>("Data");
    auto w = com::MakeObject<Fake>("W");
    w->Set("Key", com::Variant("actions-opentasks"));
    data->Set("Widget", V(w));
    data->Set("LocationKey", com::Variant("home"));
    event->Set("Data", V(data));
    donor = InsertDonor("Ann <b>Lee</b>");
  }
  std::int32_t Task(const std::string& title, double due, std::int32_t donorId = 0, std::int32_t state = 4) {
    const auto id = InsertAction(2, "Follow-up", title, due);
    InsertAssignment(id, 7, true, state);
    if (donorId) InsertAssignment(id, donorId, false);
    return id;
  }
  std::string Html(const std::string& location = "home") { return widget->GetTasksHtml(location); }
  void Store(const std::string& location, std::int32_t view) {
    com::Put(com::Variant(static_cast<com::IDispatch*>(doc.get())), "Preferences", "ACTIONS",
             "widget-actions-tasks" + location, com::Variant(view));
  }

  com::ComPtr<OpenTasksWidget> widget = com::MakeObject<OpenTasksWidget>();
  com::ComPtr<Fake> frame = com::MakeObject<Fake>("Frame"), event, data;
  std::int32_t donor = 0;
};

TEST_F(WidgetTest, NextWeeksTasksAreGroupedByDayWithEscapedTexts) {
  const auto today = Task("<script>alert(1)</script>", kToday + 14.5 / 24, donor);
  Task("Second today", kToday + 16.0 / 24);
  const auto tomorrow = Task("Midnight", kToday + 1);
  Task("In eight days", kToday + 8.5);  // outside the week
  Task("Done", kToday + 2, 0, 8);       // completed
  const std::string html = Html();
  const std::string expected =
      "<table cellpadding=1 cellspacing=0 border=0><tr height='8'><td colspan=3></td></tr>"
      "<tr><td colspan=2><b><span style='color:green;'>Today</span></b></td></tr>"
      "<tr><td width=60 nowrap valign=top style='color:#999;'>2:30 PM</td><td width='*'>"
      "<a href=\"javascript:App.Modules.Actions.OpenTasksWidget.ViewTask(" + std::to_string(today) +
      ")\">&lt;script&gt;alert(1)&lt;/script&gt;</a>&nbsp;&nbsp;"
      "<a href=\"javascript:App.Modules.Actions.OpenTasksWidget.Viewdonor(" + std::to_string(donor) +
      ");\" class='link-subtle'>Ann &lt;b&gt;Lee&lt;/b&gt;</a>"
      "<br><font color=#999999 class='body-text'>Body of &lt;script&gt;alert(1)&lt;/script&gt;</font></td></tr>";
  ASSERT_EQ(html.substr(0, expected.size()), expected);
  EXPECT_NE(html.find(">4:00 PM</td>"), std::string::npos);
  EXPECT_NE(html.find("<b>Thursday</b></td></tr><tr><td width=60 nowrap valign=top style='color:#999;'></td>"),
            std::string::npos);
  EXPECT_NE(html.find("ViewTask(" + std::to_string(tomorrow) + ")"), std::string::npos);
  EXPECT_EQ(html.find("In eight days"), std::string::npos);
  EXPECT_EQ(html.find("Done"), std::string::npos);
  EXPECT_EQ(html.find("<b><span style='color:green;'>Today</span></b>", expected.size()), std::string::npos);  // one day row
}

TEST_F(WidgetTest, TheFourViewsSelectTheirDays) {
  Task("Due yesterday", kToday - 1 + 0.4);
  Task("Three days ago", kToday - 3 + 0.4);
  Task("Last month", kToday - 10);
  Task("Next month", kToday + 30);
  struct Case {
    std::int32_t view;
    std::vector<std::string> in, out;
  };
  const Case cases[] = {
      {100, {}, {"Due yesterday", "Last month", "Next month"}},
      {101, {"<b>Yesterday</b>", "<b>3 days ago</b>", "<b>Sunday - 12/27/2026</b>", "<b>Friday - 2/5/2027</b>"}, {}},
      {102, {"Due yesterday", "Three days ago", "Last month"}, {"Next month"}},
      {103, {"Due yesterday", "Three days ago"}, {"Last month", "Next month"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    Store("home", c.view);
    const std::string html = Html();
    for (const auto& s : c.in) EXPECT_NE(html.find(s), std::string::npos) << s << "\n" << html;
    for (const auto& s : c.out) EXPECT_EQ(html.find(s), std::string::npos) << s;
  }
  Store("home", 100);
  EXPECT_EQ(Html(), "No tasks to display.");
}

// A row per assignment of the action that passes: the donor's while there is one, else each
// of its users'. The user's own completion hides only the row of that assignment.
TEST_F(WidgetTest, ATaskIsListedPerPassingAssignmentAndDeletedDonorsAndActionsHide) {
  const auto shared = InsertAction(2, "Task", "Shared", kToday + 0.6);
  InsertAssignment(shared, 7, true, 4);
  InsertAssignment(shared, 8, true, 1);
  const auto halfDone = Task("Mine done, the donor's open", kToday + 0.65, donor, 8);
  const auto gone = InsertDonor("Gone", true);
  Task("For a deleted donor", kToday + 0.7, gone);
  const auto dropped = InsertAction(2, "Task", "Dropped", kToday + 0.7, 7, 16);
  InsertAssignment(dropped, 7, true, 4);
  InsertAction(2, "Note", "Not a task", kToday + 0.7);
  const std::string html = Html();
  const std::string link = "ViewTask(" + std::to_string(shared) + ")";
  ASSERT_NE(html.find(link), std::string::npos);
  EXPECT_NE(html.find(link, html.find(link) + 1), std::string::npos);  // twice: both users' rows
  EXPECT_EQ(html.find(link, html.find(link, html.find(link) + 1) + 1), std::string::npos);
  const std::string half = "ViewTask(" + std::to_string(halfDone) + ")";
  EXPECT_NE(html.find(half), std::string::npos);
  EXPECT_EQ(html.find(half), html.rfind(half));
  EXPECT_EQ(html.find("deleted donor"), std::string::npos);
  EXPECT_EQ(html.find("Dropped"), std::string::npos);
}

TEST_F(WidgetTest, GrantTasksShowOnlyWithTheGrantsModule) {
  const auto id = InsertAction(2, "Task", "Grant task", kToday + 0.6, 7, 1, 1, 5);
  InsertAssignment(id, 7, true, 4);
  EXPECT_EQ(Html(), "No tasks to display.");
  // The schema's grants table, which the grants module fills.
  Sql("INSERT INTO donor_grants (id, Name) VALUES (5, 'Arts & <Crafts>')");
  grantsLoaded = true;
  const std::string html = Html();
  EXPECT_NE(html.find("ViewGrant(5);\">Grant - Arts &amp; &lt;Crafts&gt;</a><br>"), std::string::npos) << html;
}

// The list asks whether the grants module is loaded, then the document's type, and only then
// sets the box's title; the grants answer serves both the statement and the rows.
TEST_F(WidgetTest, TheListAsksForGrantsAndTheDocumentTypeBeforeItSetsTheTitle) {
  Task("Call Ann", kToday + 0.6, donor);
  app->Log().clear();
  ASSERT_NE(Html().find("Call Ann"), std::string::npos);
  std::vector<std::string> asked;
  // Up to the title; the statement's literals ask the document type again after it.
  for (const auto& line : app->Log()) {
    for (const char* member : {"ismoduleloaded", "getdocumenttype", "setwidgettitle"})
      if (line.find(std::string(".") + member + "(") != std::string::npos) asked.push_back(member);
    if (!asked.empty() && asked.back() == "setwidgettitle") break;
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"ismoduleloaded", "getdocumenttype", "setwidgettitle"}));
}

TEST_F(WidgetTest, TheOptionsMenuMarksTheStoredViewOfItsLocation) {
  auto menu = com::MakeObject<Fake>("Menu");
  data->Set("OptionsMenu", V(menu));
  widget->HandleOptions(false);
  EXPECT_EQ(menu->CallsOf("AppendItem"),
            (std::vector<std::string>{"AppendItem(520, Next Week's Tasks, 100)", "AppendItem(0, This Month's Tasks, 103)",
                                      "AppendItem(0, All Active Tasks, 101)", "AppendItem(0, Past Due Tasks, 102)"}));
  data->Set("ActionId", com::Variant(std::int32_t{102}));
  widget->HandleOptions(true);
  EXPECT_TRUE(event->Stored("Cancel").ToBool());
  EXPECT_EQ(OpenTasksWidget::StoredView("home"), 102);
  EXPECT_EQ(OpenTasksWidget::StoredView("other"), 0);  // nothing stored there
  EXPECT_EQ(frame->Stored("innerHTML").ToString(), "No tasks to display.");
  // A number that is no view marks the first item and fails the list; a text that is no
  // number fails both.
  Store("other", 999);
  EXPECT_EQ(OpenTasksWidget::StoredView("other"), 999);
  data->Set("LocationKey", com::Variant("other"));
  menu->calls.clear();
  widget->HandleOptions(false);
  EXPECT_EQ(menu->CallsOf("AppendItem")[0], "AppendItem(520, Next Week's Tasks, 100)");
  auto title = app->Child("Shell")->Child("Page")->Child("Document")->Child("Script");
  const auto titles = title->CallsOf("SetWidgetTitle").size();
  EXPECT_THROW(Html("other"), com::ComError);
  EXPECT_EQ(title->CallsOf("SetWidgetTitle").size(), titles);
  Store("other", 0);  // a stored 0 is no view either: only no value at all is view 100
  EXPECT_THROW(Html("other"), com::ComError);
  com::Put(com::Variant(static_cast<com::IDispatch*>(doc.get())), "Preferences", "ACTIONS", "widget-actions-tasksother",
           com::Variant("week"));
  EXPECT_THROW(widget->HandleOptions(false), com::ComError);
  EXPECT_THROW(Html("other"), com::ComError);
  auto w = com::MakeObject<Fake>("W2");
  w->Set("Key", com::Variant("someone-else"));
  data->Set("Widget", V(w));
  menu->calls.clear();
  widget->HandleOptions(false);
  EXPECT_TRUE(menu->calls.empty());
}

// The links hand their ids on as they stand; what is no id fails where it arrives.
TEST_F(WidgetTest, TheDonorLinkPassesItsIdUnchanged) {
  for (const char* id : {"12", "abc"}) widget->Viewdonor(com::Variant(id));
  EXPECT_EQ(app->Child("Shell")->CallsOf("Navigate"),
            (std::vector<std::string>{"Navigate(quorvane://donor/details-donor?id=12)",
                                      "Navigate(quorvane://donor/details-donor?id=abc)"}));
}

TEST_F(WidgetTest, TheDateTextsOfTheDisplayObject) {
  auto util = com::MakeObject<DateTimeUtil>();
  EXPECT_EQ(util->GetShortDate(com::Variant(com::Date{kToday + 0.1})), "Today");
  EXPECT_EQ(util->GetShortDate(com::Variant(com::Date{45358.0})), "3/7/24");
  EXPECT_EQ(util->GetShortTime(com::Variant(com::Date{kToday + 14.5 / 24}), com::Variant::Missing()), "2:30 PM");
  EXPECT_EQ(util->GetShortTime(com::Variant(com::Date{kToday}), com::Variant(true)), "");
  EXPECT_EQ(util->GetShortTime(com::Variant(com::Date{kToday}), com::Variant(false)), "12:00 AM");
  EXPECT_EQ(util->GetShortDateTime(com::Variant(com::Date{kToday + 1})), "1/7/27 ");
  EXPECT_FALSE(util->HasTime(com::Variant(com::Date{kToday})));
  EXPECT_TRUE(util->HasTime(com::Variant(com::Date{kToday + 1.0 / 86400})));
  EXPECT_EQ(util->GetShortDate(com::Variant(com::Date{39514.0})), "3/7/08");  // the year's last two digits
  // The long time text with its ":00" seconds cut, on either clock; other seconds stay, and a
  // "00" of the minutes or the hours is never cut for them.
  com::RegionalSettings hours24 = com::Regional();
  hours24.twelveHourClock = false;
  const struct {
    int h, m, s;
    bool twelve;
    const char* text;
  } times[] = {{14, 30, 0, true, "2:30 PM"},   {10, 0, 0, true, "10:00 AM"},  {14, 30, 5, true, "2:30:05 PM"},
               {10, 0, 30, true, "10:00:30 AM"}, {0, 0, 15, true, "12:00:15 AM"}, {9, 5, 0, false, "09:05"},
               {20, 0, 0, false, "20:00"},      {20, 0, 7, false, "20:00:07"}};
  for (const auto& t : times) {
    SCOPED_TRACE(t.text);
    std::optional<com::ScopedRegional> clock;
    if (!t.twelve) clock.emplace(hours24);
    const double at = kToday + (t.h * 3600 + t.m * 60 + t.s) / 86400.0;
    EXPECT_EQ(util->GetShortTime(com::Variant(com::Date{at}), com::Variant(true)), t.text);
  }
}

// A value that is no date fails in every member: Empty with Type mismatch (it is not read as
// 30 December 1899), Null with Invalid use of Null. A day before 1900 keeps its own date.
TEST_F(WidgetTest, TheDateTextsOfAValueThatIsNoDate) {
  auto util = com::MakeObject<DateTimeUtil>();
  const std::function<void(const com::Variant&)> members[] = {
      [&](const com::Variant& v) { util->GetShortDate(v); },
      [&](const com::Variant& v) { util->GetShortDateTime(v); },
      [&](const com::Variant& v) { util->GetShortTime(v, com::Variant(false)); },
      [&](const com::Variant& v) { util->HasTime(v); }};
  const struct {
    com::Variant value;
    std::int32_t error;
  } values[] = {{com::Variant(), 13}, {com::Variant::Null(), 94}, {com::Variant("no date"), 13}};
  for (std::size_t m = 0; m < std::size(members); ++m)
    for (const auto& v : values) {
      SCOPED_TRACE("member " + std::to_string(m) + ", error " + std::to_string(v.error));
      try {
        members[m](v.value);
        ADD_FAILURE() << "no error";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), v.error);
      }
    }
  // 29 December 1899 at 6:00 is the day before the zero date, a quarter into it.
  EXPECT_EQ(util->GetShortDate(com::Variant(com::Date{-1.25})), "12/29/99");
  EXPECT_TRUE(util->HasTime(com::Variant(com::Date{-1.25})));
  EXPECT_EQ(util->GetShortTime(com::Variant(com::Date{-1.25}), com::Variant(true)), "6:00 AM");
}

// The dialogs run in turn; a saved task marks the document changed (the host's page update then
// asks the start page for the widget's content again), and the list is not drawn here.
TEST_F(WidgetTest, AddNewTaskRunsTheDonorDialogsInTurn) {
  std::vector<com::ComPtr<Fake>> made;
  std::vector<bool> answers;
  std::vector<std::string> names;
  std::string taskType;
  app->Child("Modules")->Child("Donor")->Child("Dialogs")->On("NewDialog", [&](std::span<com::Variant> a) {
    auto d = com::MakeObject<Fake>(a[0].Deref().ToString());
    names.push_back(a[0].Deref().ToString());
    const bool answer = answers[made.size()];
    d->On("Create", [answer](std::span<com::Variant>) { return com::Variant(answer); });
    d->Set("taskType", com::Variant(taskType));
    d->Set("donorId", com::Variant(std::int32_t{42}));
    made.push_back(d);
    return V(d);
  });
  struct Case {
    const char* taskType;
    std::vector<bool> answers;
    std::vector<std::string> dialogs;
    const char* donor;  // what "addaction" was given as donorId
    int updates;
  } cases[] = {{"donor", {true, true, true}, {"gettasktype", "getdonor", "addaction"}, "donorId=42", 1},
               {"donor", {true, true, false}, {"gettasktype", "getdonor", "addaction"}, "donorId=42", 0},
               {"donor", {true, false}, {"gettasktype", "getdonor"}, "", 0},
               {"donor", {false}, {"gettasktype"}, "", 0},
               {"general", {true, true}, {"gettasktype", "addaction"}, "donorId=", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.taskType) + " " + std::to_string(c.answers.size()));
    made.clear();
    names.clear();
    answers = c.answers;
    taskType = c.taskType;
    const int before = document->forceUpdates;
    widget->AddNewTask();
    ASSERT_EQ(names, c.dialogs);
    EXPECT_EQ(made[0]->Stored("Heading").ToString(), "Select Type of Task");
    if (names.size() > 1 && names[1] == "getdonor") {
      EXPECT_EQ(made[1]->Stored("Heading").ToString(), "Find a donor for your Task");
    }
    if (names.back() == "addaction") {
      EXPECT_EQ(made.back()->calls,
                (std::vector<std::string>{"ActionGroup=Follow-up", std::string("taskType=") + c.taskType, c.donor,
                                          "Create()"}));
    }
    EXPECT_EQ(document->forceUpdates - before, c.updates);
    EXPECT_TRUE(frame->CallsOf("innerHTML").empty());
  }
}

// A task opens in the donors module's edit dialog; its answer is not used.
TEST_F(WidgetTest, ViewTaskOpensTheEditDialogAndUsesNoAnswer) {
  com::ComPtr<Fake> made;
  app->Child("Modules")->Child("Donor")->Child("Dialogs")->On("NewDialog", [&](std::span<com::Variant> a) {
    made = com::MakeObject<Fake>(a[0].Deref().ToString());
    made->Value("Create", com::Variant(true));
    return V(made);
  });
  const int before = document->forceUpdates;
  widget->ViewTask(com::Variant(std::int32_t{12}));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->Stored("ActionId").ToInt32(), 12);
  EXPECT_EQ(document->forceUpdates, before);
  EXPECT_TRUE(frame->CallsOf("innerHTML").empty());
}

// The new event and task dialogs open their pages with what the caller put on the clipboard (a
// donor's page puts its "donorId" there), answer the dialog's return value and leave the
// clipboard empty. There is no note dialog: notes come through the donors module's dialog.
TEST_F(WidgetTest, TheNewDialogsOpenWithTheCallersClipboardAndClearIt) {
  auto dialog = app->Child("Shell")->Child("Dialog");
  auto clipboard = dialog->Child("ClipBoard");
  std::string seen;
  context->On("LoadDialog", [&](std::span<com::Variant>) {
    seen = clipboard->Stored("Value").IsEmpty() ? "" : clipboard->Stored("Value").ToDisplayString();
    return com::Variant();
  });
  dialog->On("ClearClipboard", [&](std::span<com::Variant>) {
    clipboard->values.clear();
    return com::Variant();
  });
  const com::Variant dialogs = services->GetDialogs();
  struct Case {
    const char* member;
    bool answer;
    const char* loaded;
  } cases[] = {{"NewTaskDialog", true, "LoadDialog(1, dialog-edit-task.htm, New Task, 550, 468)"},
               {"NewTaskDialog", false, "LoadDialog(1, dialog-edit-task.htm, New Task, 550, 468)"},
               {"NewEventDialog", true, "LoadDialog(1, dialog-edit-event.htm, New Event, 550, 468)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    com::Put(V(clipboard), "Value", "donorId", com::Variant(std::int32_t{42}));
    dialog->Set("ReturnValue", com::Variant(c.answer));
    dialog->calls.clear();
    EXPECT_EQ(com::Call(dialogs, c.member).ToBool(), c.answer);
    EXPECT_EQ(context->CallsOf("LoadDialog").back(), c.loaded);
    EXPECT_EQ(seen, "42");
    EXPECT_TRUE(clipboard->Stored("Value").IsEmpty());
    // The clipboard is cleared first, then the answer read.
    EXPECT_EQ(dialog->calls, (std::vector<std::string>{"ClearClipboard()", "ReturnValue()"}));
  }
  EXPECT_THROW(com::Call(dialogs, "NewNoteDialog"), com::ComError);
  EXPECT_THROW(com::Call(dialogs, "NewTaskDialog", std::int32_t{42}), com::ComError);
}

}  // namespace
}  // namespace actions::testing
