// The module entry on the scriptable host: its name, the start page's widget, the routes, the
// windows, the timer and the widget events it hands to the services object.
#include "actions/Module.h"
#include "com/error.h"
#include "fixture.h"

namespace actions::testing {
namespace {

using testing_support::V;

class ModuleTest : public ActionsFixture {
 protected:
  void SetUp() override {
    ActionsFixture::SetUp();
    auto startPage = app->Child("Shell")->Child("StartPage");
    startPage->On("NewWidget", [this](std::span<com::Variant> a) {
      hostWidget = com::MakeObject<Fake>("HostWidget");
      hostWidget->Set("Id", a[0].Deref());
      return V(hostWidget);
    });
    auto widgets = app->Child("Modules")->Child("Benivo")->Child("Widgets");
    widgets->On("GetNewWidget", [this](std::span<com::Variant> a) {
      sdkWidget = com::MakeObject<Fake>("SdkWidget");
      sdkWidget->Set("Key", a[0].Deref());
      return V(sdkWidget);
    });
    app->Child("Modules")->Child("Loader")->Child("CurrentEvent")->On("Key", [this](std::span<com::Variant>) {
      return com::Variant(eventKey);
    });
    std::string name;
    ASSERT_EQ(module->Load(name), com::S_OK);
    EXPECT_EQ(name, "actions");
    ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
    context->Log().clear();
    app->Child("Shell")->Child("Dialog")->Set("ReturnValue", com::Variant(true));
  }
  bool Navigate(const std::string& url) {
    bool save = true;
    EXPECT_EQ(module->Navigate(url, save), com::S_OK);
    return save;
  }
  com::HRESULT Execute(const std::string& url, const com::ComPtr<Fake>& query = MakeQuery("")) {
    return module->Execute(url, query.get());
  }
  static com::ComPtr<Fake> MakeQuery(const std::string& id) {
    auto q = com::MakeObject<Fake>("Query");
    q->On("Item", [id](std::span<com::Variant>) { return com::Variant(id); });
    return q;
  }

  com::ComPtr<Module> module = com::MakeObject<Module>();
  com::ComPtr<Fake> hostWidget, sdkWidget;
  std::string eventKey;
};

TEST_F(ModuleTest, InitializeShowsTheOpenTasksWidgetOnTheHostsStartPage) {
  ASSERT_TRUE(hostWidget);
  EXPECT_EQ(hostWidget->Stored("Id").ToString(), "actions-opentasks");
  EXPECT_EQ(hostWidget->Stored("Title").ToString(), "Open Tasks");
  EXPECT_EQ(hostWidget->Stored("ColumnSpan").ToInt32(), 2);
  EXPECT_EQ(hostWidget->Stored("Style").ToInt32(), 7);
  EXPECT_EQ(hostWidget->Stored("Content").ToString(), "");
  EXPECT_EQ(app->Child("Shell")->Child("StartPage")->Child("Widgets")->CallsOf("Add").size(), 1u);
}

TEST_F(ModuleTest, RoutesLoadTheirTitleBarThenThePage) {
  struct Case {
    const char* url;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"/overview", {"Context.loadtitlebar(1, titlebar-overview-actions.htm, 61)", "Context.loadpanel(1, overview.htm)"}},
      {"/calendar", {"Context.loadtitlebar(1, titlebar-standard-actions.htm, 30)", "Context.loadpanel(1, calendar.htm)"}},
      {"/tasks", {"Context.loadtitlebar(1, titlebar-standard-actions.htm, 30)", "Context.loadpanel(1, tasks.htm)"}},
      {"/history", {"Context.loadtitlebar(1, titlebar-standard-actions.htm, 30)", "Context.loadpanel(1, history.htm)"}},
      {"/Overview", {}},
      {"/elsewhere", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    context->Log().clear();
    EXPECT_TRUE(Navigate(c.url));
    std::vector<std::string> loads;
    for (const auto& l : context->Log())
      if (l.rfind("Context.load", 0) == 0) loads.push_back(l);
    EXPECT_EQ(loads, c.calls);
  }
}

TEST_F(ModuleTest, ViewActionOpensTheEditDialogAndKeepsNoHistory) {
  const auto id = InsertAction(1, "Event", "Board", kToday);
  InsertAssignment(id, 7, true, 4);
  app->Child("Shell")->Set("QueryString", V(MakeQuery(std::to_string(id))));
  EXPECT_FALSE(Navigate("/view-action"));
  auto dialogs = context->CallsOf("LoadDialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0], "LoadDialog(1, dialog-edit-event.htm, Edit Event, 550, 468)");
  // The command takes the id of its own query string.
  app->Child("Shell")->Set("QueryString", V(MakeQuery("0")));
  EXPECT_EQ(Execute("/view-action", MakeQuery(std::to_string(id))), com::S_OK);
  EXPECT_EQ(context->CallsOf("LoadDialog").size(), 2u);
  // The value goes to the dialog as it stands: no such action, or no number, is the dialog's failure.
  for (const char* value : {"12345", "abc"}) {
    EXPECT_NE(Execute("/view-action", MakeQuery(value)), com::S_OK) << value;
    EXPECT_EQ(context->CallsOf("LoadDialog").size(), 2u);
  }
}

// An event is edited in the event page as an Event, any other action in the task page as a
// Task; the record on the clipboard carries each stored assignment's id, and the clipboard is
// cleared once the dialog closes.
TEST_F(ModuleTest, AnEventIsEditedAsAnEventAndAnyOtherActionAsATask) {
  struct Case {
    std::int32_t type;
    const char* dialog;
    ActionRecord::Kind kind;
  };
  const Case cases[] = {{1, "LoadDialog(1, dialog-edit-event.htm, Edit Event, 550, 468)", ActionRecord::Kind::Event},
                        {2, "LoadDialog(1, dialog-edit-task.htm, Edit Task, 550, 468)", ActionRecord::Kind::Task},
                        {4, "LoadDialog(1, dialog-edit-task.htm, Edit Task, 550, 468)", ActionRecord::Kind::Task},
                        {8, "LoadDialog(1, dialog-edit-task.htm, Edit Task, 550, 468)", ActionRecord::Kind::Task}};
  auto dialog = app->Child("Shell")->Child("Dialog");
  com::ComPtr<ActionRecord> shown;
  context->On("LoadDialog", [&](std::span<com::Variant>) {
    shown = com::ComPtr<ActionRecord>(dynamic_cast<ActionRecord*>(dialog->Child("ClipBoard")->Stored("Value").RawDispatch()));
    return com::Variant();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const auto id = InsertAction(c.type, "Note", "Spoke to Ada", kToday);
    Sql("UPDATE actions_actions SET actionDateTimeSecondary = " + DateLiteral(kToday + 1) +
        " WHERE actionId = " + std::to_string(id));
    const std::vector<std::int32_t> ids = {InsertAssignment(id, 7, true, 1), InsertAssignment(id, 31, false),
                                           InsertAssignment(id, 32, false)};
    shown = nullptr;
    const auto clears = dialog->CallsOf("ClearClipboard").size();
    EXPECT_EQ(Execute("/view-action", MakeQuery(std::to_string(id))), com::S_OK);
    EXPECT_EQ(context->CallsOf("LoadDialog").back(), c.dialog);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, c.kind);
    EXPECT_EQ(shown->id, id);
    EXPECT_EQ(shown->title, "Spoke to Ada");
    // An event runs from its first date to its second; a task is due at its first date and
    // starts at its second, and takes no notes.
    const bool event = c.kind == ActionRecord::Kind::Event;
    EXPECT_EQ(shown->startTime.days, event ? kToday : kToday + 1);
    EXPECT_EQ(shown->endTime.days, event ? kToday + 1 : 0);
    EXPECT_EQ(shown->dueTime.days, event ? 0 : kToday);
    EXPECT_EQ(shown->body, event ? "Body of Spoke to Ada" : "");
    EXPECT_EQ(shown->owner, 7);
    ASSERT_EQ(shown->assignees->items.size(), 3u);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(shown->assignees->items[i]->IdNumber(), ids[i]);
      EXPECT_TRUE(shown->assignees->items[i]->isNew);
      EXPECT_FALSE(shown->assignees->items[i]->isUser);
    }
    EXPECT_EQ(dialog->CallsOf("ClearClipboard").size(), clears + 1);
  }
  // A deleted action is not there to edit: nothing is shown.
  const auto gone = InsertAction(2, "Task", "Dropped", kToday, 7, 16);
  InsertAssignment(gone, 7, true, 4);
  const auto loads = context->CallsOf("LoadDialog").size();
  EXPECT_NE(Execute("/view-action", MakeQuery(std::to_string(gone))), com::S_OK);
  try {
    com::Call(services->GetDialogs(), "EditActionDialog", gone);
    ADD_FAILURE() << "a deleted action was edited";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "The specified action does not exist");
  }
  EXPECT_EQ(context->CallsOf("LoadDialog").size(), loads);
}

// The dialog's answer converted as given: none (closed) is False, a Null fails the call.
TEST_F(ModuleTest, TheDialogsAnswerIsConvertedAsItStands) {
  auto dialog = app->Child("Shell")->Child("Dialog");
  auto dialogs = services->GetDialogs();
  dialog->Set("ReturnValue", com::Variant());
  EXPECT_FALSE(com::Call(dialogs, "NewEventDialog").ToBool());
  dialog->Set("ReturnValue", com::Variant::Null());
  EXPECT_THROW(com::Call(dialogs, "NewEventDialog"), com::ComError);
  EXPECT_EQ(dialog->CallsOf("ClearClipboard").size(), 2u);
}

// Of the four records only a file can be created by other components, owned by the signed-in
// user; the module's other classes come from the services object.
TEST_F(ModuleTest, AFileIsTheOneRecordOthersCanCreate) {
  com::ClassRegistry registry;
  RegisterActionsClasses(registry);
  const com::Variant file(registry.CreateObject("Actions.File").get());
  EXPECT_EQ(com::Get(file, "Group").ToString(), "File");
  EXPECT_EQ(com::Get(file, "Owner").ToInt32(), 7);
  for (const char* other : {"Actions.Event", "Actions.Task", "Actions.Note"}) {
    com::ComPtr<com::IUnknown> made;
    EXPECT_EQ(registry.CreateInstance(other, made), com::REGDB_E_CLASSNOTREG) << other;
  }
}

TEST_F(ModuleTest, WindowsOpenWithTheirIdsTitlesAndSizes) {
  ASSERT_EQ(Execute("/action"), com::S_OK);
  ASSERT_EQ(Execute("/notifications"), com::S_OK);
  EXPECT_EQ(context->CallsOf("LoadWindow"),
            (std::vector<std::string>{"LoadWindow(1, action.htm, action, <object>, Current Action, 500, 500)",
                                      "LoadWindow(1, notifications.htm, notify, <object>, Notifications, 538, 370)"}));
}

// The host reloads an open window of the same id without its new query string: an open
// "Current Action" window is closed first, so the window opened shows the action asked for now.
TEST_F(ModuleTest, TheCurrentActionWindowIsOpenedAfreshForEachAction) {
  std::vector<std::string> steps;
  auto window = com::MakeObject<Fake>("Window");
  window->On("Close", [&](std::span<com::Variant>) {
    steps.push_back("close");
    return com::Variant();
  });
  context->On("LoadWindow", [&](std::span<com::Variant> a) {
    steps.push_back("load " + com::Get(a[3].Deref(), "Item", "id").ToString());
    return com::Variant();
  });
  const struct {
    const char* what;
    bool open;
    std::vector<std::string> steps;
  } cases[] = {{"no window open", false, {"load 4"}}, {"one open", true, {"close", "load 9"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    steps.clear();
    app->Child("Windows")->On("Item", [&](std::span<com::Variant> a) -> com::Variant {
      if (!c.open || a[0].Deref().ToString() != "action") com::Raise(5, "Windows", "No such window");
      return V(window);
    });
    ASSERT_EQ(Execute("/action", MakeQuery(c.open ? "9" : "4")), com::S_OK);
    EXPECT_EQ(steps, c.steps);
  }
}

TEST_F(ModuleTest, TheTimerChecksNothingWhileNotificationsAreOff) {
  const auto id = InsertAction(2, "Task", "Due", kToday);
  InsertAssignment(id, 7, true, 4, DateLiteral(kToday + 0.25));
  notificationsEnabled = false;
  ASSERT_EQ(Execute("timer"), com::S_OK);
  EXPECT_TRUE(notifications.empty());
  notificationsEnabled = true;
  ASSERT_EQ(Execute("timer"), com::S_OK);
  EXPECT_EQ(notifications.size(), 1u);
}

TEST_F(ModuleTest, WidgetEventsCompareInLowerCase) {
  eventKey = "WIDGETS-LOAD";
  ASSERT_EQ(Execute("/qvml-event"), com::S_OK);
  ASSERT_TRUE(sdkWidget);
  EXPECT_EQ(sdkWidget->Stored("Title").ToString(), "Tasks");
  EXPECT_TRUE(sdkWidget->Stored("DeferredContent").ToBool());
  EXPECT_EQ(sdkWidget->Stored("Content").ToString(), OpenTasksWidget::GetInitialContent());
  sdkWidget = nullptr;
  eventKey = "reports-categories";
  ASSERT_EQ(Execute("/qvml-event"), com::S_OK);
  EXPECT_FALSE(sdkWidget);
}

}  // namespace
}  // namespace actions::testing
