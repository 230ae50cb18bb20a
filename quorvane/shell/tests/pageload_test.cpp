// The main page's and the dialog page's load cycle on the headless engine: the panes hidden
// from the start of a load until the awaited page has started up (also when it ends under
// another name, and for good when it never completes), the modules' broadcasts around the
// page's OnPageInit, the hidden shell shown after its first page, web links the main page
// follows joining the history, and the page library's error record.
#include <array>

#include "ShellObjectTestSupport.h"
#include "shell/WebpanelEvents.h"
#include "shell/WebpanelHandler.h"

namespace quorvane::testing {
namespace {

class PageLoadTest : public ShellObjectFixture {
 protected:
  std::vector<bool> MainPanesVisible() {
    std::vector<bool> out;
    for (Pane pane : {Pane::TaskMenu, Pane::MainPage, Pane::TitleBar, Pane::NavigationBar})
      out.push_back(win::IsWindowVisible(ShellPanel(pane)->Window()));
    return out;
  }
  // A plain top-level window of its own class, standing in for a panel's host window.
  static win::HWND MakeHostWindow(const char* className) {
    win::WNDCLASS wc;
    wc.lpszClassName = className;
    wc.lpfnWndProc = win::DefWindowProc;
    win::RegisterClass(wc);
    return win::CreateWindowEx(0, className, className, win::WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, win::NullWindow);
  }
};

// Records what the host asks of the last-error object.
class RecordingError final : public com::Object, public LastErrorRecord {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<RecordingError>("RecordingError")
        .Method("Clear", &RecordingError::Clear)
        .Done();
    return table;
  }
  com::Status Set(const std::string& message, std::int32_t line, const std::string& url) override {
    seen.push_back(message + "@" + std::to_string(line) + "@" + url);
    return com::S_OK;
  }
  void SetCode(std::int32_t code, std::int32_t type) override { seen.push_back("code " + std::to_string(code) + "/" + std::to_string(type)); }
  void Clear() { seen.push_back("clear"); }
  std::vector<std::string> seen;
};

TEST_F(PageLoadTest, TheMainPageStaysHiddenUntilItsPageHasStartedUp) {
  OpenShellWithModules();
  struct Case {
    const char* what;
    web::PageDefinition page;
    bool completes;
  };
  std::vector<Case> cases;
  cases.push_back({"a page taking three turns", {.loadTurns = 3}, true});
  cases.push_back({"a page ending under another name", {.finalLocation = "res://qvapui.dll/moved"}, true});
  cases.push_back({"a page that never completes", {.loadTurns = web::kLoadNever}, false});
  int n = 0;
  for (Case& c : cases) {
    const std::string url = "res://qvapui.dll/page" + std::to_string(n++);
    engine->RegisterPage(url, std::move(c.page));
    ASSERT_EQ(TheShellObject().Navigate(url, Variant::Missing()), com::S_OK) << c.what;
    EXPECT_EQ(MainPanesVisible(), std::vector<bool>(4, false)) << c.what;
    EXPECT_EQ(MainPanel()->RedrawSuppression(), 1) << c.what;
    engine->Turn(10);
    EXPECT_EQ(Main().IsBusy(), !c.completes) << c.what;
    EXPECT_EQ(MainPanesVisible(), std::vector<bool>(4, c.completes)) << c.what;
    EXPECT_EQ(MainPanel()->RedrawSuppression(), c.completes ? 0 : 1) << c.what;
    EXPECT_FALSE(Host().busyGate.Held()) << c.what << ": the shell is free for other work";
  }
}

TEST_F(PageLoadTest, TheModulesHearOfTheLoadAroundThePagesStartUp) {
  OpenShellWithModules();
  engine->RegisterPage("res://qvapui.dll/gifts",
                       {.functions = {{"OnPageInit", [](web::PageCall&) { hostdoubles::Record("page: OnPageInit"); return Variant(); }}}});
  ASSERT_EQ(TheShellObject().Navigate("res://qvapui.dll/gifts", Variant::Missing()), com::S_OK);
  engine->Turn(3);
  const int load = LogIndex("module donor: Execute pageload (no query)");
  const int init = LogIndex("page: OnPageInit");
  const int after = LogIndex("module donor: Execute pageinit (no query)");
  ASSERT_NE(load, -1);
  EXPECT_LT(load, init);
  EXPECT_LT(init, after);
  EXPECT_TRUE(Traced("QUORVANE:PAGE:Load complete 'res://qvapui.dll/gifts'"));
}

TEST_F(PageLoadTest, AHiddenShellShowsOnceItsFirstPageHasLoaded) {
  OpenShellWithModules();
  win::ShowWindow(Host().shellWindow, win::SW_HIDE);
  ASSERT_EQ(TheShellObject().Navigate("res://qvapui.dll/first", Variant::Missing()), com::S_OK);
  EXPECT_FALSE(win::IsWindowVisible(Host().shellWindow));
  engine->Turn(3);
  EXPECT_TRUE(win::IsWindowVisible(Host().shellWindow));
}

TEST_F(PageLoadTest, WebLinksTheMainPageFollowsJoinTheHistory) {
  OpenShellWithModules();
  auto* handler = dynamic_cast<PageHandler*>(MainPageHandler());
  ASSERT_NE(handler, nullptr);
  std::string ignored;
  EXPECT_EQ(handler->TranslateUrl(0, "http://example.org/a", ignored), com::E_NOTIMPL);
  EXPECT_EQ(handler->TranslateUrl(0, "http://example.org/b", ignored), com::E_NOTIMPL);
  EXPECT_EQ(handler->TranslateUrl(0, "res://qvapui.dll/c", ignored), com::E_NOTIMPL);
  EXPECT_EQ(TheShellObject().Queues().BackSize(0), 2u);
  EXPECT_EQ(calls.back(), "toolbar: DisableHome");
  // A page the module loaded itself is not a link the user followed.
  TheShellObject().SetPageLoaded();
  handler->TranslateUrl(0, "http://example.org/d", ignored);
  EXPECT_EQ(TheShellObject().Queues().BackSize(0), 2u);
  handler->TranslateUrl(0, "http://example.org/e", ignored);
  EXPECT_EQ(TheShellObject().Queues().BackSize(0), 3u);
}

TEST_F(PageLoadTest, ThePageLibraryRecordsScriptErrorsUnlessTheErrorWindowShowsOne) {
  OpenShellWithModules();
  auto error = com::MakeObject<RecordingError>();
  bool errorWindowUp = false;
  TheShellObject().Hooks().lastError = [&] { return com::ComPtr<com::IDispatch>(error); };
  TheShellObject().Hooks().errorWindowVisible = [&] { return errorWindowUp; };
  auto handler = com::Get(Host().application, "UIHandler");
  com::Call(handler, "RecordError", "Object required", 12, "res://qvapui.dll/gifts");
  errorWindowUp = true;
  EXPECT_THROW(com::Call(handler, "RecordError", "again", 13, "res://qvapui.dll/gifts"), com::ComError);
  // The shell's error members fill the same object.
  errorWindowUp = false;
  TheShellObject().ErrorUser(Variant("Amount missing"), Variant(3), Variant(false));
  EXPECT_EQ(error->seen, (std::vector<std::string>{"Object required@12@res://qvapui.dll/gifts", "code 3/0",
                                                   "Amount missing@-1@", "Amount missing@-1@"}));
}

TEST_F(PageLoadTest, ADialogPageShowsWhenItHasLoaded) {
  OpenShellWithModules();
  // A window and a panel with events stand in for the dialog.
  win::HWND dialog = MakeHostWindow("PageLoadTestDialog");
  WebPanel page;
  ASSERT_EQ(page.Create({}, dialog, SharedPageHandler(), true), com::S_OK);
  bool open = true;
  int completions = 0;
  RunHooks().openDialogWindow = [&] { return open ? dialog : win::NullWindow; };
  TheShellObject().Hooks().openDialogPanel = [&] { return open ? &page : nullptr; };
  TheShellObject().Hooks().dialogPageLoaded = [&] { ++completions; };
  web::PageDefinition dialogPage = Recording("dialog", {"OnPageMenu"});
  dialogPage.bodyOverflow = "hidden";
  dialogPage.loadTurns = 2;
  engine->RegisterPage("res://qvapui.dll/dialogpage", std::move(dialogPage));

  ASSERT_EQ(page.Navigate("res://qvapui.dll/dialogpage"), com::S_OK);
  EXPECT_FALSE(win::IsWindowVisible(page.Window()));
  engine->Turn(5);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(win::IsWindowVisible(dialog));
  EXPECT_TRUE(win::IsWindowVisible(page.Window()));
  com::ComPtr<com::IDispatch> doc;
  page.GetDocument(doc);
  com::ComPtr<com::IDispatch> body;
  doc.As<web::IHTMLDocument2>()->GetBody(body);
  EXPECT_EQ(com::Get(com::Get(body, "style"), "overflow").ToString(), "hidden") << "no scroll bars forced under a dialog";
  // A right-click anywhere shows the dialog page's menu while the dialog is open.
  calls.clear();
  engine->BrowserIn(Main().Window())->RightClick("", 4, 5);
  EXPECT_EQ(calls, std::vector<std::string>{"dialog: OnPageMenu"});
  open = false;
  page.Destroy();
  win::DestroyWindow(dialog);
}

// Stop ends the subscription and nothing else: a second Stop still answers S_OK, and a page
// loaded afterwards never completes for the sink, so the panel stays busy.
TEST_F(PageLoadTest, StopEndsOnlyTheSubscription) {
  OpenShellWithModules();
  EXPECT_EQ(com::MakeObject<WebpanelEvents>()->Stop(), com::E_UNEXPECTED) << "a sink never started";
  win::HWND host = MakeHostWindow("PageLoadTestHost");
  WebPanel page;
  ASSERT_EQ(page.Create({}, host, SharedPageHandler(), true), com::S_OK);
  engine->RegisterPage("res://qvapui.dll/afterstop", {});
  EXPECT_EQ(page.Events()->Stop(), com::S_OK);
  EXPECT_EQ(page.Events()->Stop(), com::S_OK) << "the sink keeps its browser";
  ASSERT_EQ(page.Navigate("res://qvapui.dll/afterstop"), com::S_OK);
  engine->Turn(5);
  EXPECT_TRUE(page.IsBusy()) << "no completion reaches a sink that stopped listening";
  page.AbandonLoad();
  page.Destroy();
  win::DestroyWindow(host);
}

}  // namespace
}  // namespace quorvane::testing
