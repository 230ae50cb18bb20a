// The standard modules in the program's windows under a private Xvfb display: the start page
// with six widgets in the shell's main panel; the notifications window with two
// notifications, one opened (it opens the action window) and one dismissed; and the updates
// road from the status bar's command to the check's message when no update service is
// configured. The screens are kept as artefacts/qvbase-*.png.
#include <chrono>
#include <gtk/gtk.h>

#include <string>

#include "com/late.h"
#include "com/registry.h"
#include "helpers/helpers.h"
#include "qvapui/qvapui.h"
#include "qvbase/StandardModule.h"
#include "shell/ShellFrame.h"
#include "shell/WebPanel.h"
#include "testing/module_dialog_desktop.h"
#include "windows/Dialog.h"
#include "windows/DialogWindow.h"
#include "windows/HostWindow.h"

namespace qvbase {
namespace {

using com::Variant;
using namespace quorvane;
using namespace quorvane::testing::desktop;

constexpr std::uint32_t kWidgetTop = 0x5A6E82, kSelectedRow = 0x316AC5, kDialogBody = 0xE5E5CC;

class StandardModulesDesktopTest : public testing_support::ModuleDialogDesktopTest {
 protected:
  // The UI library's pages and controls, the helper library's updater and this library's
  // modules, as the program loads them from its folder; before the shell opens its panes.
  StandardModulesDesktopTest() : ModuleDialogDesktopTest({"base", {}, {}}) {
    static const bool registered = [] {
      auto& registry = com::ClassRegistry::Instance();
      qvapui::RegisterQvapuiClasses(registry);
      helpers::RegisterHelperClasses(registry);
      RegisterBaseClasses(registry);
      return true;
    }();
    (void)registered;
  }
  void SetUp() override {
    ModuleDialogDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    app = Variant(com::ComPtr<com::IDispatch>(Host().application));
    const Variant modules = com::Get(app, "Modules");
    for (const char* progId : {"QVBASE_1_12.UpdateModule", "QVBASE_1_12.StartPageModule", "QVBASE_1_12.NotifyModule"})
      com::Call(modules, "Load", std::string(progId));
    // The host initializes its modules once, after the provider loaded them.
    com::Call(modules, "Initialize");
  }
  static Variant ScriptOf(WebPanel* panel) {
    com::ComPtr<com::IDispatch> script;
    if (!panel || com::Failed(panel->GetScript(script)) || !script) return Variant();
    return Variant(script);
  }
  // The page's answer to a JavaScript expression, as text ("" when the page is not there).
  static std::string Eval(WebPanel* panel, const std::string& expression) {
    const Variant script = ScriptOf(panel);
    if (script.IsEmpty()) return {};
    try {
      return com::Call(script, "eval", expression).ToDisplayString();
    } catch (const com::ComError&) {
      return {};
    }
  }
  static WebPanel* WindowPanel(const char* id) {
    HostWindow* w = FindWindowById(id);
    return w && w->Visible() && !w->Panel()->IsBusy() ? w->Panel() : nullptr;
  }
  Variant Shell() const { return com::Get(app, "Shell"); }
  void StartPageThenNotifications();
  void UpdatesCommandWithNoServiceConfigured();

  Variant app;
};

// One program run per process (the host starts once): the three roads one after the other.
TEST_F(StandardModulesDesktopTest, TheStartPageTheNotificationsWindowAndTheUpdatesCheck) {
  StartPageThenNotifications();
  if (HasFatalFailure()) return;
  UpdatesCommandWithNoServiceConfigured();
}

void StandardModulesDesktopTest::StartPageThenNotifications() {
  // Six widgets, the first across two columns.
  const Variant startPage = com::Get(Shell(), "StartPage");
  for (int i = 1; i <= 6; ++i) {
    const Variant w = com::Call(startPage, "NewWidget", "widget-" + std::to_string(i));
    com::Put(w, "Title", "Widget " + std::to_string(i));
    com::Put(w, "ColumnSpan", std::int32_t{i == 1 ? 2 : 1});
    com::Put(w, "Height", std::int32_t{90});
    com::Put(w, "Content", "mshtml:<div style='padding:8px;font:12px sans-serif'>Gifts this month: " +
                               std::to_string(i * 7) + "</div>");
    com::Call(com::Get(startPage, "Widgets"), "Add", w);
  }
  com::Call(Shell(), "Navigate", "quorvane://startpage");
  WebPanel* main = ShellPanel(Pane::MainPage);
  ASSERT_TRUE(WaitFor([&] { return Eval(main, "StartPage.columns > 0") == "True"; }, 20000)) << "the start page did not lay out";
  EXPECT_EQ(Eval(main, "document.querySelectorAll('.widget-title').length"), "6");
  EXPECT_EQ(Eval(main, "document.querySelector('#td1a .widget-title').textContent"), "Widget 1");
  EXPECT_EQ(Eval(main, "document.getElementById('td1a').colSpan"), "2");
  EXPECT_EQ(Eval(main, "document.querySelectorAll('bv-widgetpanel').length"), "6");
  EXPECT_EQ(Eval(main, "document.getElementById('more').style.display"), "none");
  EXPECT_EQ(com::Get(com::Get(Shell(), "Page"), "Title").ToDisplayString(),
            com::Get(com::Get(com::Get(app, "Modules"), "StartPage"), "Title").ToDisplayString());
  WaitFor([] { return false; }, 1500);  // the panels' content
  EXPECT_TRUE(SaveScreenShowing(QVBASE_ARTEFACTS, "qvbase-startpage.png", kWidgetTop));

  // Two notifications; the first opens the action window.
  const Variant notifications = com::Get(app, "Notifications");
  com::Put(notifications, "Enabled", true);
  const std::pair<const char*, const char*> notes[] = {{"Call the board chair", "quorvane://notify/action"},
                                                       {"Thank the volunteers", "quorvane://startpage"}};
  double due = com::Now() - 10.0 / 1440;
  for (const auto& [title, reference] : notes) {
    const Variant n = com::Call(notifications, "NewNotification");
    com::Put(n, "Title", std::string(title));
    com::Put(n, "Reference", std::string(reference));
    com::Put(n, "DateTime", com::Date{due});
    com::Call(notifications, "Add", n);
    due += 90.0 / 1440;
  }
  ASSERT_EQ(com::Get(notifications, "Count").ToInt32(), 2);
  com::Call(app, "Execute", "quorvane://notify/undismissed");
  ASSERT_TRUE(WaitFor([&] { return Eval(WindowPanel("notify"), "Rows().length") == "2"; }, 20000))
      << "the notifications window did not list them";
  WebPanel* list = WindowPanel("notify");
  // Due 10 minutes ago and in 80 minutes; a minute of the clock may turn while the window opens.
  const std::string first = Eval(list, "Rows()[0].children[1].textContent"),
                    second = Eval(list, "Rows()[1].children[1].textContent");
  EXPECT_TRUE(first == "10 minutes overdue" || first == "11 minutes overdue") << first;
  EXPECT_TRUE(second == "1 hour, 20 minutes" || second == "1 hour, 19 minutes") << second;
  EXPECT_EQ(Eval(list, "document.getElementById('OpenBtn').disabled"), "False");
  EXPECT_TRUE(SaveScreenShowing(QVBASE_ARTEFACTS, "qvbase-notifications.png", kSelectedRow));

  // Open the first: its reference opens the action window; the list stays.
  Eval(list, "Select(0); OpenItem(); 1");
  ASSERT_TRUE(WaitFor([&] { return !Eval(WindowPanel("action"), "typeof Lookup").empty(); }, 20000))
      << "opening the notification did not open its window";
  WebPanel* action = WindowPanel("action");
  Eval(action, "document.getElementById('zipcode').value = '98052'; Lookup(); 1");
  const std::string said = Eval(action, "document.getElementById('message').textContent");
  EXPECT_TRUE(said == "You are currently offline. Connect to the internet and try again." ||
              said == "No weather service is available: this program has no web-service loader.")
      << said;
  WaitFor([] { return false; }, 1000);  // the new window's first paint
  EXPECT_TRUE(SaveScreenShowing(QVBASE_ARTEFACTS, "qvbase-action.png", kDialogBody));
  EXPECT_EQ(com::Get(notifications, "Count").ToInt32(), 2);

  // Dismiss the second: gone from the host and from the list.
  Eval(list, "Select(1); DismissItem(); 1");
  EXPECT_EQ(com::Get(notifications, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Get(notifications, "Item", std::int32_t{1}), "Title").ToDisplayString(), "Call the board chair");
  EXPECT_EQ(Eval(list, "Rows().length"), "1");
  if (HostWindow* w = FindWindowById("action")) w->Close();
  WaitFor([] { return false; }, 500);
  EXPECT_TRUE(SaveScreenShowing(QVBASE_ARTEFACTS, "qvbase-notifications-dismissed.png", kSelectedRow));
}

void StandardModulesDesktopTest::UpdatesCommandWithNoServiceConfigured() {
  WebPanel* statusBar = ShellPanel(Pane::StatusBar);
  ASSERT_TRUE(WaitFor([&] { return Eval(statusBar, "typeof UPDATEMENU_Click") == "function"; }, 20000));
  EXPECT_EQ(Eval(statusBar, "!!(window.UPDATEMENU && window.UPDATEMENU.Reset)"), "True")
      << "the menu the click shows is the flat menu's control";
  // What the menu offers while offline, a configured service or not, is the page script's test
  // (the control's own Track runs a loop of its own here); the check itself runs from the click.
  Dialog& d = *Parts().dialog;
  const Variant dialog = com::Get(Variant(com::ComPtr<com::IDispatch>(TheShell())), "Dialog");
  const auto pageText = [&](const char* id) {
    try {
      return com::Call(com::Get(dialog, "Script"), "eval",
                       std::string("document.getElementById('") + id + "').textContent").ToDisplayString();
    } catch (const com::ComError&) {
      return std::string();
    }
  };
  // The check's dialog runs its own loop inside the page's call: it is read and closed from there.
  std::string heading, text;
  bool shown = false, onScreen = false;
  // Polled from whatever loop runs, never by a wait of our own: the check's dialog may open while
  // such a wait pumps, and its loop would then hold our wait below it until the dialog closed.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::function<void()> read = [&] {
    const bool ready = !d.Loading() && win::IsWindowVisible(GetDialogWindow()) && !pageText("heading").empty();
    if (!ready && std::chrono::steady_clock::now() < until) {
      Later(100, read);
      return;
    }
    shown = ready;
    heading = pageText("heading");
    text = pageText("text");
    WaitFor([] { return false; }, 500);
    onScreen = SaveScreen(QVBASE_ARTEFACTS, "qvbase-updates-check.png");  // the page has no colour of its own
    com::Call(com::Get(dialog, "Script"), "eval", std::string("CancelBtn_Click(); 1"));
  };
  Later(200, read);
  // The menu's command as its click reaches the page: from the page's own turn.
  EXPECT_EQ(Eval(statusBar, "setTimeout(function () { UPDATEMENU_Click(10); }, 0); 'queued'"), "queued");
  EXPECT_TRUE(WaitFor([&] { return shown && !com::Get(dialog, "IsOpen").ToBool(); }, 40000)) << "Done closes the check";
  EXPECT_TRUE(shown) << "the check's results did not show";
  EXPECT_TRUE(onScreen);
  EXPECT_EQ(heading, "No Updates Were Found");
  EXPECT_EQ(text, "No update service is configured. Click the Done button to continue.");
}

}  // namespace
}  // namespace qvbase
