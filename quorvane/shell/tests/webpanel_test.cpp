// Browser panels on the headless engine: what script calls answer, the page's consent to be
// left, waiting on a load that never completes, the page start-up broadcasts reaching the
// application, window.external only for the program's own pages, and the key event a page can
// cancel, on a hand-driven clock.
#include <array>

#include "base/BusyGate.h"
#include "startup/GlobalObjects.h"
#include "shell/KeyEvent.h"
#include "state/HostState.h"
#include "HostTestSupport.h"
#include "shell/WebPanel.h"
#include "shell/WebpanelHandler.h"
#include "shell/WebpanelEvents.h"
#include "com/late.h"
#include "com/safearray.h"
#include "web/headless.h"
#include "win/clock.h"
#include "win/input.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

using com::Variant;

// Stands in for the application object: records what Execute was given.
class RecordingApp final : public com::Object {
 public:
  std::vector<std::string> executed;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    if (!com::EqualsNoCase(name, "Execute")) return com::DISP_E_UNKNOWNNAME;
    id = 1;
    return com::S_OK;
  }
  com::HRESULT InvokeDynamic(com::DISPID, com::WORD, std::span<Variant> args, Variant*,
                             com::ExcepInfo*) override {
    executed.push_back(args.empty() ? std::string() : args[0].ToString());
    return com::S_OK;
  }
};

class WebPanelTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    desktop_.reset();
    desktop_ = std::make_unique<win::Desktop>(win::DesktopOptions{.virtualClock = true});
    engine = std::make_unique<web::HeadlessEngine>();
    win::WNDCLASS wc;
    wc.lpszClassName = "WebPanelTestParent";
    wc.lpfnWndProc = win::DefWindowProc;
    win::RegisterClass(wc);
    parent = win::CreateWindowEx(0, "WebPanelTestParent", "", 0, 0, 0, 400, 300, win::NullWindow);
    handler = com::MakeObject<RecordingApp>();
  }
  void TearDown() override {
    panel.reset();
    engine.reset();
    HostFixture::TearDown();
  }

  // A panel without events showing `url` at once.
  void ShowPage(const std::string& url, web::PageDefinition page) {
    engine->RegisterPage(url, std::move(page));
    panel = std::make_unique<WebPanel>();
    ASSERT_EQ(panel->Create(url, parent, handler.get(), false), com::S_OK);
    engine->Turn(2);
  }

  std::unique_ptr<web::HeadlessEngine> engine;
  win::HWND parent = win::NullWindow;
  com::ComPtr<RecordingApp> handler;
  std::unique_ptr<WebPanel> panel;
};

TEST_F(WebPanelTest, CallScriptAnswersWhatThePageDid) {
  int calls = 0;
  ShowPage("res://qvapui.dll/calls",
           {.functions = {{"Works", [&](web::PageCall&) { ++calls; return Variant(1); }},
                          {"Fails", [](web::PageCall& c) -> Variant { c.Raise("boom"); }},
                          {"FailsReported",
                           [](web::PageCall& c) -> Variant { c.Raise("told", com::SCRIPT_E_REPORTED); }}}});
  struct Case {
    const char* name;
    com::HRESULT expected;
  };
  for (const Case& c : std::array<Case, 4>{{{"Works", com::S_OK},
                                            {"Fails", com::SCRIPT_E_RECORDED},
                                            {"FailsReported", com::SCRIPT_E_REPORTED},
                                            {"NoSuchFunction", com::DISP_E_UNKNOWNNAME}}}) {
    EXPECT_EQ(panel->CallScript(c.name), c.expected) << c.name;
  }
  EXPECT_EQ(calls, 1);
}

TEST_F(WebPanelTest, ConsentToLeaveFollowsThePagesAnswer) {
  struct Case {
    const char* what;
    std::optional<web::PageFunction> handler;
    bool allowed;
  };
  const std::vector<Case> cases{
      {"no such function", std::nullopt, true},
      {"sets true", [](web::PageCall& c) { c.SetRef(1, Variant(true)); return Variant(); }, true},
      {"sets false", [](web::PageCall& c) { c.SetRef(1, Variant(false)); return Variant(); }, false},
      {"leaves it unset", [](web::PageCall&) { return Variant(); }, false},
      {"raises", [](web::PageCall& c) -> Variant { c.Raise("no"); }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    web::PageDefinition page;
    std::string askedFor;
    if (c.handler) {
      page.functions["OnPageNavigateAway"] = [&, f = *c.handler](web::PageCall& call) {
        askedFor = call.Arg(0).ToString();
        return f(call);
      };
    }
    ShowPage("res://qvapui.dll/consent" + std::to_string(n++), std::move(page));
    bool allowed = !c.allowed;
    EXPECT_EQ(panel->CanNavigateAway("next.htm", allowed), com::S_OK) << c.what;
    EXPECT_EQ(allowed, c.allowed) << c.what;
    if (c.handler) {
      EXPECT_EQ(askedFor, "next.htm") << c.what;
    }
  }
}

TEST_F(WebPanelTest, ALoadThatNeverCompletesKeepsThePanelBusyUntilTheWaitTimesOut) {
  engine->RegisterPage("file:///ui/stuck.htm", {.loadTurns = web::kLoadNever});
  panel = std::make_unique<WebPanel>();
  ASSERT_EQ(panel->Create("file:///ui/stuck.htm", parent, handler.get(), true), com::S_OK);
  EXPECT_TRUE(panel->IsBusy());
  // A second navigation while the first is pending is refused and changes nothing.
  EXPECT_EQ(panel->Navigate("file:///ui/other.htm"), com::S_FALSE);
  EXPECT_EQ(panel->Url(), "file:///ui/stuck.htm");

  const std::uint64_t start = win::GetTickCount64();
  bool timedOut = false;
  EXPECT_EQ(panel->WaitUntilIdle(25, timedOut, true), com::S_OK);
  EXPECT_TRUE(timedOut);
  EXPECT_LE(win::GetTickCount64() - start, 30u);  // two rounds of 10 ms
  EXPECT_TRUE(panel->IsBusy());

  EXPECT_EQ(panel->Destroy(), com::S_FALSE);  // still loading after ten seconds
  EXPECT_GE(win::GetTickCount64() - start, 10000u);
  EXPECT_NE(panel->Browser(), nullptr);

  // The panel goes all the same, and its sink no longer keeps the browser alive.
  com::ComPtr<web::IWebBrowser2> browser(panel->Browser());
  panel.reset();
  browser->AddRef();
  EXPECT_EQ(browser->Release(), 1u);
}

TEST_F(WebPanelTest, LoadsEndTheWaitAndReachTheModules) {
  struct Case {
    const char* what;
    web::PageDefinition page;
  };
  std::vector<Case> cases;
  cases.push_back({"a page loading in a few turns", {.loadTurns = 3}});
  cases.push_back({"a page ending under another name", {.finalLocation = "file:///ui/moved.htm"}});
  int n = 0;
  for (Case& c : cases) {
    const std::string url = "file:///ui/page" + std::to_string(n++) + ".htm";
    int inits = 0;
    c.page.functions["OnPageInit"] = [&](web::PageCall&) { ++inits; return Variant(); };
    engine->RegisterPage(url, std::move(c.page));
    auto app = com::MakeObject<RecordingApp>();
    Host().application = app;
    panel = std::make_unique<WebPanel>();
    ASSERT_EQ(panel->Create(url, parent, handler.get(), true), com::S_OK) << c.what;
    ASSERT_TRUE(panel->IsBusy()) << c.what;

    bool timedOut = true;
    EXPECT_EQ(panel->WaitUntilIdle(5000, timedOut, true), com::S_OK) << c.what;
    EXPECT_FALSE(timedOut) << c.what;
    EXPECT_FALSE(panel->IsBusy()) << c.what;
    EXPECT_EQ(inits, 1) << c.what;
    EXPECT_EQ(app->executed, (std::vector<std::string>{"*pageload", "*pageinit"})) << c.what;
    EXPECT_EQ(panel->Destroy(), com::S_OK) << c.what;
    Host().application.reset();
  }
}

// A page learns its frame's name before its start-up, and only a named frame tells it; the
// modules hear of the load before the page's OnPageInit and of its start-up after it.
TEST_F(WebPanelTest, ANamedFrameIsToldItsNameBeforeThePageStartsUp) {
  struct Case {
    std::string frameName;
    std::vector<std::string> seen;
  } cases[] = {
      {"reports", {"OnPageSetId reports after none", "OnPageInit after *pageload"}},
      {"", {"OnPageInit after *pageload"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameName);
    auto app = com::MakeObject<RecordingApp>();
    Host().application = app;
    std::vector<std::string> seen;
    auto heard = [&app] {
      std::string out;
      for (const auto& e : app->executed) out += (out.empty() ? "" : ",") + e;
      return out.empty() ? std::string("none") : out;
    };
    web::PageDefinition page;
    page.functions["OnPageSetId"] = [&](web::PageCall& call) {
      seen.push_back("OnPageSetId " + call.Arg(0).ToString() + " after " + heard());
      return Variant();
    };
    page.functions["OnPageInit"] = [&](web::PageCall&) {
      seen.push_back("OnPageInit after " + heard());
      return Variant();
    };
    const std::string url = "file:///ui/named" + std::to_string(n++) + ".htm";
    engine->RegisterPage(url, std::move(page));
    panel = std::make_unique<WebPanel>();
    ASSERT_EQ(panel->Create(url, parent, handler.get(), true, c.frameName), com::S_OK);
    bool timedOut = true;
    EXPECT_EQ(panel->WaitUntilIdle(5000, timedOut, true), com::S_OK);
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(app->executed, (std::vector<std::string>{"*pageload", "*pageinit"}));
    EXPECT_EQ(panel->Destroy(), com::S_OK);
    panel.reset();
    Host().application.reset();
  }
}

// The host's placeholder pages are no loads: they run no start-up and the load waits on.
TEST_F(WebPanelTest, PlaceholderPagesNeitherStartUpNorEndTheLoad) {
  for (const std::string url : {std::string("about:blank"), std::string(WebPanel::kBlankPage)}) {
    SCOPED_TRACE(url);
    auto app = com::MakeObject<RecordingApp>();
    Host().application = app;
    int inits = 0;
    web::PageDefinition page;
    page.functions["OnPageInit"] = [&](web::PageCall&) { ++inits; return Variant(); };
    engine->RegisterPage(url, std::move(page));
    panel = std::make_unique<WebPanel>();
    ASSERT_EQ(panel->Create(url, parent, handler.get(), true), com::S_OK);
    engine->Turn(10);
    EXPECT_EQ(inits, 0);
    EXPECT_TRUE(app->executed.empty());
    EXPECT_TRUE(panel->IsBusy());
    panel.reset();
    Host().application.reset();
  }
}

// Stands in for App.Windows: Item answers itself, and what was asked is kept.
class RecordingWindows final : public com::Object {
 public:
  std::vector<std::string> seen;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    if (com::EqualsNoCase(name, "Item")) id = 1;
    else if (com::EqualsNoCase(name, "Close")) id = 2;
    else return com::DISP_E_UNKNOWNNAME;
    return com::S_OK;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD, std::span<Variant> args, Variant* result,
                             com::ExcepInfo*) override {
    if (id == 1) {
      seen.push_back("Item " + (args.empty() ? std::string() : args[0].ToString()));
      if (result) *result = Variant(com::ComPtr<com::IDispatch>(this));
    } else {
      seen.push_back("Close");
    }
    return com::S_OK;
  }
};

// window.close() in a named web window closes that window as a host window; in an unnamed
// panel it does nothing, and the browser never closes itself.
TEST_F(WebPanelTest, APageClosingItsWindowClosesTheNamedWebWindow) {
  const struct {
    const char* frameName;
    std::vector<std::string> seen;
  } cases[] = {{"donorweb", {"Item donorweb", "Close"}}, {"", {}}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameName);
    auto windows = com::MakeObject<RecordingWindows>();
    Host().windows = windows;
    web::PageDefinition page;
    page.functions["CloseMe"] = [](web::PageCall& call) { call.CloseWindow(); return Variant(); };
    const std::string url = "file:///ui/closing" + std::to_string(n++) + ".htm";
    engine->RegisterPage(url, std::move(page));
    panel = std::make_unique<WebPanel>();
    ASSERT_EQ(panel->Create(url, parent, handler.get(), true, c.frameName), com::S_OK);
    bool timedOut = true;
    ASSERT_EQ(panel->WaitUntilIdle(5000, timedOut, true), com::S_OK);
    EXPECT_EQ(panel->CallScript("CloseMe"), com::S_OK);
    EXPECT_EQ(windows->seen, c.seen);
    auto browser = engine->BrowserIn(panel->Window());
    ASSERT_TRUE(browser);
    EXPECT_FALSE(browser->ClosedByPage());
    panel.reset();
    Host().windows.reset();
  }
}

TEST_F(WebPanelTest, NavigationsCarryTheUserAgent) {
  ShowPage("res://qvapui.dll/agent", {});
  ASSERT_EQ(panel->Navigate("res://qvapui.dll/agent2"), com::S_OK);
  auto browser = engine->BrowserIn(panel->Window());
  ASSERT_TRUE(browser);
  ASSERT_FALSE(browser->navigations.empty());
  EXPECT_EQ(browser->navigations.back().headers, "User-Agent: Quorvane/1.12");
  EXPECT_FALSE(browser->AnyBarShown());
}

TEST_F(WebPanelTest, OnlyTheProgramsOwnPagesGetTheApplicationAsExternal) {
  engine.reset();  // again, with the test's install folder
  engine = std::make_unique<web::HeadlessEngine>((root_ / "app").string());
  auto app = com::MakeObject<RecordingApp>();
  Host().application = app;
  auto ui = com::MakeObject<PageHandler>();
  struct Case {
    std::string url;
    bool external;
  };
  const std::vector<Case> cases{{"res://qvapui.dll/home", true},
                                {"file://" + (root_ / "app/ui/page.htm").string(), true},
                                {"file://" + (root_ / "app/../elsewhere.htm").string(), false},
                                {"http://example.org/page.htm", false}};
  for (const Case& c : cases) {
    bool hasExternal = false;
    engine->RegisterPage(c.url, {.onLoad = [&](web::PageCall& call) {
                                   hasExternal = call.HasExternal();
                                   if (hasExternal) com::Call(call.External(), "Execute", Variant("from page"));
                                   return Variant();
                                 }});
    panel = std::make_unique<WebPanel>();
    ASSERT_EQ(panel->Create(c.url, parent, static_cast<com::Object*>(ui.get()), false), com::S_OK) << c.url;
    engine->Turn(2);
    EXPECT_EQ(hasExternal, c.external) << c.url;
  }
  EXPECT_EQ(app->executed, (std::vector<std::string>{"from page", "from page"}));
  Host().application.reset();
}

TEST_F(WebPanelTest, KeysGoToThePageAndOnlyMovingKeysToTheBrowser) {
  std::vector<std::string> called;
  auto record = [&](const char* name) {
    return [&called, name](web::PageCall&) { called.emplace_back(name); return Variant(); };
  };
  ShowPage("res://qvapui.dll/keys",
           {.functions = {{"OnPageEnter", record("enter")}, {"OnPageEscape", record("escape")}}});
  auto browser = engine->BrowserIn(panel->Window());
  ASSERT_TRUE(browser);
  win::HWND view = win::NullWindow;
  browser->GetInPlaceWindow(view);
  win::HWND document = win::GetWindow(win::GetWindow(view, win::GW_CHILD), win::GW_CHILD);
  win::WNDCLASS wc;
  wc.lpszClassName = "Ter13Class_Test";
  wc.lpfnWndProc = win::DefWindowProc;
  win::RegisterClass(wc);
  win::HWND editor = win::CreateWindowEx(0, "Ter13Class_Test", "", win::WS_CHILD, 0, 0, 10, 10, document);

  struct Case {
    const char* what;
    win::HWND target;
    win::UINT message;
    win::WPARAM key;
    bool forwarded;
    std::vector<std::string> called;
  };
  const std::vector<Case> cases{
      {"tab", document, win::WM_KEYDOWN, win::VK_TAB, true, {}},
      {"tab up", document, win::WM_KEYUP, win::VK_TAB, true, {}},
      {"letter", document, win::WM_KEYDOWN, 'A', false, {}},
      {"enter", document, win::WM_KEYDOWN, win::VK_RETURN, false, {"enter"}},
      {"escape", document, win::WM_KEYDOWN, win::VK_ESCAPE, false, {"escape"}},
      {"tab in the editor", editor, win::WM_KEYDOWN, win::VK_TAB, false, {}},
      {"outside the panel", parent, win::WM_KEYDOWN, win::VK_ESCAPE, false, {}},
  };
  for (const Case& c : cases) {
    called.clear();
    const std::size_t before = browser->forwardedKeys.size();
    win::MSG msg{};
    msg.hwnd = c.target;
    msg.message = c.message;
    msg.wParam = c.key;
    EXPECT_FALSE(panel->TranslateKey(msg)) << c.what;
    EXPECT_EQ(browser->forwardedKeys.size() - before, c.forwarded ? 1u : 0u) << c.what;
    EXPECT_EQ(called, c.called) << c.what;
  }
}

TEST_F(WebPanelTest, APageThatCancelsAKeyKeepsItFromTheBrowser) {
  // Cancels Ctrl+S only; raises after cancelling on F2.
  auto onKeydown = [](web::PageCall& c) -> Variant {
    Variant event = c.Arg(0);
    const std::int32_t code = com::Get(event, "KeyCode").ToInt32();
    if (code == 'S' && com::Get(event, "CtrlKey").ToBool()) com::Call(event, "Cancel");
    if (code == 0x71 /* F2 */) {
      com::Call(event, "Cancel");
      c.Raise("after cancelling");
    }
    return Variant();
  };
  struct Case {
    const char* what;
    bool pageHasHandler;
    unsigned key;
    bool consumed;
  };
  const std::array<Case, 4> cases{{{"Ctrl+S cancelled", true, 'S', true},
                                   {"Ctrl+P not cancelled", true, 'P', false},
                                   {"a call that fails after Cancel", true, 0x71, false},
                                   {"no OnPageKeydown", false, 'S', false}}};
  int n = 0;
  win::input::SetKeyState(win::VK_CONTROL, true);
  for (const Case& c : cases) {
    web::PageDefinition page;
    if (c.pageHasHandler) page.functions["OnPageKeydown"] = onKeydown;
    ShowPage("res://qvapui.dll/keydown" + std::to_string(n++), std::move(page));
    auto browser = engine->BrowserIn(panel->Window());
    win::HWND view = win::NullWindow;
    browser->GetInPlaceWindow(view);
    win::MSG msg{};
    msg.hwnd = win::GetWindow(win::GetWindow(view, win::GW_CHILD), win::GW_CHILD);
    msg.message = win::WM_KEYDOWN;
    msg.wParam = c.key;
    EXPECT_EQ(panel->TranslateKey(msg), c.consumed) << c.what;
    // With Control down every key not consumed reaches the browser.
    EXPECT_EQ(browser->forwardedKeys.size(), c.consumed ? 0u : 1u) << c.what;
  }
  win::input::SetKeyState(win::VK_CONTROL, false);
}

TEST_F(WebPanelTest, TheKeyEventReadsTheModifiersWhenTheKeyArrives) {
  struct Case {
    std::vector<unsigned> held;
    bool shift, ctrl, alt;
  };
  const std::array<Case, 3> cases{{{{}, false, false, false},
                                   {{win::VK_SHIFT}, true, false, false},
                                   {{win::VK_CONTROL, win::VK_MENU}, false, true, true}}};
  for (const Case& c : cases) {
    for (unsigned key : c.held) win::input::SetKeyState(key, true);
    win::MSG msg{};
    msg.message = win::WM_KEYDOWN;
    msg.wParam = 'A';
    com::ComPtr<com::IDispatch> event(com::MakeObject<KeyEvent>(msg));
    for (unsigned key : c.held) win::input::SetKeyState(key, false);
    EXPECT_EQ(com::Get(event, "KeyCode").ToInt32(), 'A');
    EXPECT_EQ(com::Get(event, "ShiftKey").ToBool(), c.shift);
    EXPECT_EQ(com::Get(event, "CtrlKey").ToBool(), c.ctrl);
    EXPECT_EQ(com::Get(event, "AltKey").ToBool(), c.alt);
  }
  // Made by its class factory: no key at all.
  Host().config.appClass = "KeyEventTest.App";
  Host().config.clsid = "{6A1F3C20-8B44-4D7E-9A51-2C0E7D3B4F11}";
  ASSERT_EQ(RegisterHostClasses(), com::S_OK);
  auto made = com::CreateObject("Quorvane.KeyEvent.1");
  EXPECT_EQ(com::Get(made, "KeyCode").ToInt32(), 0);
  EXPECT_FALSE(com::Get(made, "ShiftKey").ToBool());
}

TEST_F(WebPanelTest, TheContextMenuIsThePagesOwn) {
  std::vector<std::int64_t> at;
  ShowPage("res://qvapui.dll/menu",
           {.functions = {{"OnPageMenu",
                           [&](web::PageCall& c) {
                             at = {c.Arg(1).ToInt64(), c.Arg(2).ToInt64()};
                             return Variant();
                           }}}});
  auto ui = com::MakeObject<WebpanelHandler>([this] { return panel.get(); });
  auto browser = engine->BrowserIn(panel->Window());
  ASSERT_TRUE(browser);
  browser->SetExternalUIHandler(ui.get());
  browser->RightClick("", 12, 34);
  EXPECT_EQ(at, (std::vector<std::int64_t>{12, 34}));
  EXPECT_EQ(browser->browserMenus, 0);
}

TEST_F(WebPanelTest, PrintingHandsHeaderAndFooterToTheControl) {
  ShowPage("res://qvapui.dll/report", {});
  auto browser = engine->BrowserIn(panel->Window());
  ASSERT_TRUE(browser);
  struct Case {
    const char* header;
    const char* footer;
    std::vector<std::string> sent;
  };
  for (const Case& c : std::array<Case, 2>{{{"", "", {" ", " "}}, {"Gifts", "Page 1", {"Gifts", "Page 1"}}}}) {
    ASSERT_EQ(panel->Print(c.header, c.footer, false), com::S_OK);
    const auto& command = browser->commands.back();
    EXPECT_EQ(command.id, web::OLECMDID_PRINT);
    ASSERT_TRUE(command.in.IsArray());
    const auto& items = command.in.RawArray()->items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{items[0].ToString(), items[1].ToString()}), c.sent) << c.header;
    EXPECT_TRUE(items[2].IsEmpty());
  }

  ASSERT_EQ(panel->Print("Head", "Foot", true), com::S_OK);
  const auto& preview = browser->commands.back();
  EXPECT_TRUE(preview.mshtml);
  EXPECT_EQ(preview.id, web::IDM_PRINTPREVIEW);
  EXPECT_EQ(preview.in.ToString(), "res://qvapui.dll/printpreview");
  com::ComPtr<com::IDispatch> doc;
  ASSERT_EQ(panel->GetDocument(doc), com::S_OK);
  std::string title;
  doc.As<web::IHTMLDocument2>()->GetTitle(title);
  EXPECT_EQ(title, "preview_footer=Foot; preview_header=Head");
}

TEST_F(WebPanelTest, CopyingPutsTheSelectionOnTheClipboardAsAnsiText) {
  ShowPage("res://qvapui.dll/copy",
           {.functions = {{"GetSelectedText", [](web::PageCall&) { return Variant("Caf\u00e9"); }},
                          {"GetSelectedHTML", [](web::PageCall&) { return Variant("<b>Caf\u00e9</b>"); }}}});
  struct Case {
    bool asText;
    std::string expected;
  };
  for (const Case& c : std::array<Case, 2>{{{true, "Caf\xE9"}, {false, "<b>Caf\xE9</b>"}}}) {
    ASSERT_EQ(panel->CopySelection(c.asText), com::S_OK);
    ASSERT_TRUE(win::OpenClipboard(parent));
    EXPECT_EQ(win::GetClipboardData(win::CF_TEXT).value_or("(none)"), c.expected) << c.asText;
    win::CloseClipboard();
  }
}

TEST(PageHandlerHostInfo, OnlyWebPagesScrollAndNotUnderADialog) {
  struct Case {
    const char* url;
    bool dialogOpen;
    std::uint32_t flags;
  };
  for (const Case& c : std::array<Case, 4>{{{"res://qvapui.dll/home", false, 0x8C},
                                            {"http://example.org/", false, 0x84},
                                            {"http://example.org/", true, 0x8C},
                                            {"HTTP://example.org/", false, 0x8C}}}) {
    auto ui = com::MakeObject<PageHandler>();
    std::string ignored;
    EXPECT_EQ(ui->TranslateUrl(0, c.url, ignored), com::E_NOTIMPL) << c.url;
    ui->SetDialogOpen(c.dialogOpen);
    std::uint32_t flags = 0, doubleClick = 7;
    ui->GetHostInfo(flags, doubleClick);
    EXPECT_EQ(flags, c.flags) << c.url << " dialog " << c.dialogOpen;
    EXPECT_EQ(doubleClick, 7u);
  }
  std::uint32_t flags = 0, doubleClick = 0;
  com::MakeObject<WebpanelHandler>()->GetHostInfo(flags, doubleClick);
  EXPECT_EQ(flags, 0x8Du);
}

TEST(WebpanelEventsMatching, ComparesLastSegmentsWithoutCase) {
  struct Case {
    const char* location;
    const char* awaited;
    bool match;
  };
  for (const Case& c : std::array<Case, 5>{{{"c:\\ui\\PAGE.HTM", "file:///c:/ui/page.htm", true},
                                            {"file:///other/page.htm", "page.htm", true},
                                            {"file:///ui/moved.htm", "file:///ui/page.htm", false},
                                            {"", "page.htm", false},
                                            {"page.htm", "", false}}}) {
    EXPECT_EQ(WebpanelEvents::LocationsMatch(c.location, c.awaited), c.match) << c.location;
  }
}

}  // namespace
}  // namespace quorvane::testing
