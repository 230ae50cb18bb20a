// The module context on the headless engine: where a module's files resolve to, the pages it
// loads into the shell's panes (the navigation bar kept only when the same call loaded it),
// the dialog it hands on, and the separate and error windows it opens.
#include "windows/ErrorWindow.h"
#include "windows/HostWindow.h"
#include "windows/ModuleContext.h"
#include "shell/Panels.h"
#include "shell/ShellFrame.h"
#include "shell/ShellObject.h"
#include "ShellTestSupport.h"
#include "shell/WebPanel.h"
#include "windows/WindowParts.h"
#include "model/Windows.h"
#include "com/error.h"
#include "com/late.h"

namespace quorvane::testing {
namespace {

using com::Variant;

// The HRESULT a late-bound call answered.
template <class F>
com::HRESULT Outcome(F call) {
  // A call that returns normally counts as S_OK whatever value it gave back, and only a ComError
  // is turned into a code. Any other exception passes through to the test framework.
  try {
    call();
    return com::S_OK;
  } catch (const com::ComError& e) {
    return e.hr();
  }
}

// The helper library's control list that the main page's loads clear, as the tests' stand-in.
class ControlCollection : public com::Object {
 public:
  void Init(const com::Variant&) {}
  void RemoveAll() {}
  const com::DispatchTable& Table() const override {
    // The table is a function static, built on the first call and shared by every instance.
    static const auto t = com::DispatchTable::Build<ControlCollection>("ControlCollection")
        .Method("Init", &ControlCollection::Init)
        .Method("RemoveAll", &ControlCollection::RemoveAll)
        .Done();
    return t;
  }
};

// Gives each test a context for the module "donor" and a title bar page that records its titles.
// The shell is not opened here: a test that needs panes calls OpenedShell itself, after it has
// changed any page registration the opening should see.
class ModuleContextTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    com::ClassRegistry::Instance().RegisterClass<ControlCollection>(
        "QUORVANE_1_12.ControlCollection", *com::ParseGuid("{6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F98}"));
    // The two members are one object seen two ways. Tests call through ctx, late bound as a script
    // would, and use context for what they reach directly in C++, such as Reset and NavbarLoaded.
    context = com::MakeObject<ModuleContext>("donor");
    ctx = Variant(com::ComPtr<com::IDispatch>(context.get()));
    engine->RegisterPage("res://qvapui.dll/pageheader", TitleBar());
  }

  // A title bar page that takes the title, recording each one it is given.
  web::PageDefinition TitleBar() {
    web::PageDefinition page;
    // The function writes into the fixture's own list through this, so titles shows calls in the
    // order the page received them.
    page.functions["SetTitleText"] = [this](web::PageCall& c) {
      titles.push_back(c.Arg(0).ToString());
      return Variant();
    };
    return page;
  }

  // The last URL a pane's control was asked to show.
  std::string Shown(Pane pane) const {
    // An empty string means either that the pane has no browser or that its browser has navigated
    // nowhere yet.
    auto browser = engine->BrowserIn(ShellPanel(pane)->Window());
    return browser && !browser->navigations.empty() ? browser->navigations.back().url : std::string();
  }
  std::string Resolve(std::int32_t from, const std::string& file) { return com::Call(ctx, "GetUIFile", from, file).ToString(); }

  com::ComPtr<ModuleContext> context;
  Variant ctx;
  std::vector<std::string> titles;
};

TEST_F(ModuleContextTest, FilesResolveByWhereTheyComeFrom) {
  Host().appDirectory = "/opt/benivo";
  Host().debugDirectory = "/opt/benivo/Debug";
  // An empty key or library leaves that property unset, so the context derives its own. The debug
  // folder is put even when empty, and then the path is the host's debug directory plus the module
  // name, as in /opt/benivo/Debug/donor.
  struct Case {
    std::int32_t from;
    bool debug;
    const char* debugFolder;
    const char* key;
    const char* library;
    const char* url;
  } cases[] = {
      {uiModule, false, "", "", "", "res://donorui.dll/HTML/gifts.htm"},
      {uiModule, false, "", "giving", "", "res://givingui.dll/HTML/gifts.htm"},
      {uiModule, false, "", "giving", "donorpages.dll", "res://donorpages.dll/HTML/gifts.htm"},
      {uiModule, true, "", "", "", "file:///opt/benivo/Debug/donor/gifts.htm"},
      {uiModule, true, "/home/dev/donor-ui", "", "", "file:///home/dev/donor-ui/gifts.htm"},
      {uiCache, true, "/home/dev/donor-ui", "giving", "", "file:///opt/benivo/Cache/giving/gifts.htm"},
      {uiTheme, false, "", "", "", "file:///opt/benivo/Cache/UI/Themes/default/gifts.htm"},
      {uiURL, true, "", "giving", "", "gifts.htm"},
      {9, false, "", "", "", "gifts.htm"},
  };
  for (const Case& c : cases) {
    // Each row needs a new context because the key and the library stay once set or read. With key
    // "giving" put before anything reads the library, row two derives givingui.dll; a context kept
    // from row one would still answer donorui.dll.
    context = com::MakeObject<ModuleContext>("donor");
    ctx = Variant(com::ComPtr<com::IDispatch>(context.get()));
    com::Put(ctx, "UIDebugMode", c.debug);
    com::Put(ctx, "UIDebugFolder", std::string(c.debugFolder));
    if (*c.key) com::Put(ctx, "UIKey", std::string(c.key));
    if (*c.library) com::Put(ctx, "UIResLibrary", std::string(c.library));
    EXPECT_EQ(Resolve(c.from, "gifts.htm"), c.url) << c.from << " " << c.key << " " << c.library;
  }
}

TEST_F(ModuleContextTest, TheKeyAndLibraryStandInForTheModulesName) {
  // This read comes before the key changes on purpose: it settles the library as donor plus
  // ui.dll, so the later key "giving" changes UIKey alone.
  EXPECT_EQ(com::Get(ctx, "UIResLibrary").ToString(), "donorui.dll");
  EXPECT_EQ(com::Get(ctx, "UIKey").ToString(), "donor");
  com::Put(ctx, "UIKey", "giving");
  EXPECT_EQ(com::Get(ctx, "UIResLibrary").ToString(), "donorui.dll") << "read once, the library stays";
  EXPECT_EQ(com::Get(ctx, "UIKey").ToString(), "giving");

  auto alone = com::MakeObject<ModuleContext>();  // made through its class: no module
  std::string url;
  // The null file is tested before the missing module, so the same object answers E_POINTER here
  // and E_UNEXPECTED below. Even uiURL, which uses nothing of the module, needs one.
  EXPECT_EQ(alone->ResolveUIFile(uiURL, nullptr, url), com::E_POINTER);
  const std::string file = "x.htm";
  EXPECT_EQ(alone->ResolveUIFile(uiURL, &file, url), com::E_UNEXPECTED);
  // The HRESULT returned directly above reaches a late-bound caller as a ComError, which Outcome
  // turns back into the code.
  EXPECT_EQ(Outcome([&] { com::Call(Variant(com::ComPtr<com::IDispatch>(alone.get())), "GetUIFile", 3, file); }),
            com::E_UNEXPECTED);
}

TEST_F(ModuleContextTest, APanelKeepsTheNavigationBarOnlyWhenTheSameCallLoadedOne) {
  OpenedShell();
  com::Call(ctx, "LoadPanel", uiModule, "gifts.htm");
  EXPECT_FALSE(Frame().IsNavbarVisible()) << "no bar loaded with it";
  EXPECT_TRUE(Frame().IsTitlebarVisible());
  EXPECT_EQ(Shown(Pane::MainPage), "res://donorui.dll/HTML/gifts.htm");
  engine->Turn(3);

  // The bar has to be loaded before the panel: LoadPanel decides whether the bar stays from what
  // this context has loaded so far.
  com::Call(ctx, "LoadNavbar", uiModule, "giftbar.htm", 48);
  com::Call(ctx, "LoadPanel", uiURL, "res://donorui.dll/HTML/gift.htm", false);
  EXPECT_TRUE(Frame().IsNavbarVisible());
  EXPECT_EQ(Frame().Metrics().navbarHeight, 48);
  EXPECT_EQ(Shown(Pane::NavigationBar), "res://donorui.dll/HTML/giftbar.htm");
  EXPECT_FALSE(Frame().IsTitlebarVisible()) << "TitleBar False hides it";
  engine->Turn(3);

  // Reset forgets that a bar was loaded. Without it the context would still count giftbar.htm, and
  // the next LoadPanel would keep the bar.
  context->Reset();  // the next call into the module
  com::Call(ctx, "LoadPanel", uiURL, "res://donorui.dll/HTML/gifts.htm", "not a boolean");
  EXPECT_FALSE(Frame().IsNavbarVisible());
  EXPECT_TRUE(Frame().IsTitlebarVisible()) << "a value that does not convert shows it";
}

// The shell's title bar as it opened: a page with the title function, one without, and one
// still loading (nothing to ask yet: it shows its own heading when it comes); and a page the
// headless engine has no script for, as every page is when the program runs without a display.
TEST_F(ModuleContextTest, APanelLoadsOnlyWhenItsTitleBarTakesTheClearedTitle) {
  web::PageDefinition withoutTitle, loading;
  // The page never finishes loading, so LoadPanel meets a title bar that has no script to call
  // yet.
  loading.loadTurns = web::kLoadNever;
  struct Case {
    const char* name;
    web::PageDefinition titleBar;
    com::HRESULT answer;
    std::vector<std::string> titles;  // what the bar was given
    const char* scriptless = nullptr;  // a title bar without a script loaded after the opening
  } cases[] = {
      {"with SetTitleText", TitleBar(), com::S_OK, {""}},
      {"without SetTitleText", withoutTitle, com::DISP_E_UNKNOWNNAME, {}},
      {"still loading", loading, com::S_OK, {}},
      {"without a script at all", TitleBar(), com::S_OK, {}, "file:///opt/benivo/Cache/donor/titlebar.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This replaces the page registered in SetUp and must come before OpenedShell, because the
    // shell loads its title bar while opening.
    engine->RegisterPage("res://qvapui.dll/pageheader", c.titleBar);
    OpenedShell();
    if (c.scriptless) {
      com::Call(ctx, "LoadTitlebar", uiURL, c.scriptless, 30);
      // The turns let the replacement title bar finish loading; otherwise this row would only
      // repeat the "still loading" case.
      engine->Turn(3);
    }
    // A title that is not empty makes the clearing visible. The list is emptied right after, so
    // the "Gifts" sent here is not counted and the first row expects just the one empty string
    // from LoadPanel.
    MainPanel()->SetTitle("Gifts");
    titles.clear();
    const std::string before = Shown(Pane::MainPage);
    EXPECT_EQ(Outcome([&] { com::Call(ctx, "LoadPanel", uiModule, "gifts.htm"); }), c.answer);
    EXPECT_EQ(MainPanel()->Title(), "") << "the page's title is cleared either way";
    EXPECT_EQ(titles, c.titles);
    if (com::Succeeded(c.answer)) {
      EXPECT_EQ(Shown(Pane::MainPage), "res://donorui.dll/HTML/gifts.htm");
    } else {
      EXPECT_EQ(Shown(Pane::MainPage), before) << "a failed load navigates nothing";
    }
    // The next row needs a shell that opens afresh with its own title bar page.
    Restart();
  }
}

TEST_F(ModuleContextTest, TheBarsAndMenusLoadIntoTheirPanes) {
  OpenedShell();
  com::Call(ctx, "LoadTaskmenu", uiModule, "menu.htm");
  com::Call(ctx, "LoadToolbar", uiCache, "tools.htm");
  EXPECT_EQ(Shown(Pane::TaskMenu), "res://donorui.dll/HTML/menu.htm");
  EXPECT_EQ(Shown(Pane::Toolbar), "file://" + Host().appDirectory + "/Cache/donor/tools.htm");

  const bool titleShown = Frame().IsTitlebarVisible();
  com::Call(ctx, "LoadTitlebar", uiModule, "header.htm", 40);
  EXPECT_EQ(Frame().Metrics().titlebarHeight, 40);
  EXPECT_EQ(Frame().IsTitlebarVisible(), titleShown) << "the panel load decides that";
  // With no file the height argument is ignored too: 40 is passed again, yet the theme's height
  // applies.
  com::Call(ctx, "LoadTitlebar", uiModule, "", 40);
  EXPECT_EQ(Shown(Pane::TitleBar), "res://qvapui.dll/pageheader");
  EXPECT_EQ(Frame().Metrics().titlebarHeight, Frame().Metrics().themeTitlebarHeight) << "an empty file takes the default";

  const std::string before = Shown(Pane::NavigationBar);
  // A height that does not convert fails the call before anything is navigated or marked as
  // loaded, unlike LoadPanel's title bar argument, which falls back to showing the bar.
  EXPECT_EQ(Outcome([&] { com::Call(ctx, "LoadNavbar", uiModule, "bar.htm", "tall"); }), com::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(Shown(Pane::NavigationBar), before);
  EXPECT_FALSE(context->NavbarLoaded());
}

TEST_F(ModuleContextTest, StandardNavigationBars) {
  OpenedShell();
  struct Case {
    std::int32_t type;
    const char* url;  // empty: hidden
  } cases[] = {{navbarDone, "res://qvapui.dll/navbardone"}, {navbarNone, ""}, {navbarBlank, "res://qvapui.dll/navbarblank"},
               {navbarCancel, "res://qvapui.dll/navbarcancel"}, {navbarBack, "res://qvapui.dll/navbarback"}};
  // The order of rows matters: navbarNone follows navbarDone, so it has to hide a visible bar and
  // take back the loaded mark, and navbarBlank then has to bring both back.
  for (const Case& c : cases) {
    com::Call(ctx, "LoadStdNavbar", c.type);
    EXPECT_EQ(Frame().IsNavbarVisible(), *c.url != 0) << c.type;
    EXPECT_EQ(context->NavbarLoaded(), *c.url != 0) << c.type;
    if (*c.url) {
      EXPECT_EQ(Shown(Pane::NavigationBar), c.url);
    }
    engine->Turn(3);
  }
  EXPECT_EQ(Outcome([&] { com::Call(ctx, "LoadStdNavbar", 7); }), com::E_INVALIDARG);
}

// The shell's dialog object as a module sees it: what Load was given.
class RecordingDialog : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<RecordingDialog>("Dialog").Method("Load", &RecordingDialog::Load).Done();
    return t;
  }
  // The sizes and flags are taken as Variants so that an argument left out can be told from one
  // given; it is recorded as "-".
  void Load(const std::string& url, const std::string& title, const Variant& width, const Variant& height,
            const Variant& flags) {
    loaded = url + " " + title + " " + (width.IsMissing() ? "-" : width.ToString()) + " " +
             (height.IsMissing() ? "-" : height.ToString()) + " " + (flags.IsMissing() ? "-" : flags.ToString());
  }
  std::string loaded;
};

TEST_F(ModuleContextTest, ADialogGoesToTheShellsDialogObject) {
  OpenedShell();
  EXPECT_EQ(Outcome([&] { com::Call(ctx, "LoadDialog", uiModule, "find.htm", "Find", 300); }),
            com::DISP_E_TYPEMISMATCH)
      << "the shell's own dialog: a width without a height does not convert";
  auto dialog = com::MakeObject<RecordingDialog>();
  // The same call that just failed now succeeds, which shows that the context passes the lone
  // width on unchanged and that the refusal came from the shell's own dialog.
  TheShell()->Hooks().dialog = [&] { return com::ComPtr<com::IDispatch>(dialog.get()); };
  com::Call(ctx, "LoadDialog", uiModule, "find.htm", "Find", 300);
  EXPECT_EQ(dialog->loaded, "res://donorui.dll/HTML/find.htm Find 300 - -");
}

TEST_F(ModuleContextTest, AWindowIdOpensOnceAndLoadsAgainUnlessItsPageRefuses) {
  bool refuse = false;
  engine->RegisterPage("res://donorui.dll/HTML/a.htm",
                       {.functions = {{"OnPageNavigateAway", [&](web::PageCall& c) {
                          c.SetRef(1, Variant(!refuse));
                          return Variant();
                        }}}});
  OpenedShell();
  auto* windows = dynamic_cast<Windows*>(Host().windows.get());
  ASSERT_NE(windows, nullptr);
  EXPECT_NE(Outcome([&] { com::Call(ctx, "LoadWindow", uiModule, "a.htm", "gift", Variant(), "Gift", 500); }), com::S_OK);
  EXPECT_EQ(windows->Count(), 0) << "a Width without a Height opens nothing";

  com::Call(ctx, "LoadWindow", uiModule, "a.htm", "gift", Variant(), "Gift", 500, 400);
  // The page must have loaded before it can be asked whether it may be left.
  engine->Turn(3);
  ASSERT_EQ(windows->Count(), 1);
  // The window was opened as "gift", so finding it as "GIFT" shows that ids are compared without
  // regard to case.
  HostWindow* window = FindWindowById("GIFT");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(win::GetWindowText(window->Window()), "Gift");
  EXPECT_TRUE(window->Visible());
  // The browser is fetched once and kept: both later loads are checked on it, which proves that
  // the open window is reused.
  auto browser = engine->BrowserIn(window->Panel()->Window());
  ASSERT_NE(browser, nullptr);

  refuse = true;
  com::Call(ctx, "LoadWindow", uiModule, "b.htm", "gift", Variant(), "Gift");
  EXPECT_EQ(browser->navigations.back().url, "res://donorui.dll/HTML/a.htm") << "its page refused to be left";
  refuse = false;
  com::Call(ctx, "LoadWindow", uiModule, "b.htm", "gift", Variant(), "Gift");
  EXPECT_EQ(windows->Count(), 1);
  EXPECT_EQ(browser->navigations.back().url, "res://donorui.dll/HTML/b.htm");

  window->Close();
  EXPECT_EQ(FindWindowById("gift"), nullptr) << "a closed window is not found by its old id";
}

TEST_F(ModuleContextTest, AModalWindowHoldsTheCallUntilItIsGone) {
  OpenedShell();
  bool checked = false;
  // The callback has to be set up before LoadWindow, since that call does not return while the
  // window is open. It is also what closes the window and so lets the call end.
  During(500, [&] {
    checked = true;
    HostWindow* window = FindWindowById("ask");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(win::IsWindowEnabled(Host().shellWindow)) << "its owner is disabled";
    // Posting only queues the close, so the callback finishes before the window is taken down.
    win::PostMessage(window->Window(), win::WM_CLOSE, 0, 0);
  });
  com::Call(ctx, "LoadWindow", uiModule, "ask.htm", "ask", Variant(), "Ask", 300, 200,
            static_cast<std::int32_t>(HostWindow::kDefaultStyle | HostWindow::kStyleModal));
  EXPECT_TRUE(checked) << "the call returned only after the window went";
  EXPECT_EQ(FindWindowById("ask"), nullptr);
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
}

TEST_F(ModuleContextTest, TheErrorWindowShowsThePageUntilItIsClosed) {
  OpenedShell();
  // Both are copied out inside the callback, because the window no longer exists once
  // LoadErrorWindow returns.
  win::RECT box;
  std::string title;
  During(500, [&] {
    HostWindow* window = Parts().errorWindow->Window();
    ASSERT_NE(window, nullptr);
    win::GetWindowRect(window->Window(), box);
    title = win::GetWindowText(window->Window());
    EXPECT_TRUE(window->Visible()) << "shown with the loop's first message";
    win::PostMessage(window->Window(), win::WM_CLOSE, 0, 0);
  });
  com::Call(ctx, "LoadErrorWindow", uiModule, "error.htm", "Something went wrong");
  EXPECT_EQ(title, "Something went wrong");
  EXPECT_EQ(box.Width(), 440);
  // The width is used as it is, while the height of 375 first goes through AdjustWindowHeight.
  EXPECT_EQ(box.Height(), AdjustWindowHeight(375));
  EXPECT_EQ(Parts().errorWindow->Window(), nullptr);
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
  // A single size after the title makes the call fail, so no callback is needed here to close a
  // window.
  EXPECT_NE(Outcome([&] { com::Call(ctx, "LoadErrorWindow", uiModule, "error.htm", "Oops", 300); }), com::S_OK);
}

}  // namespace
}  // namespace quorvane::testing
