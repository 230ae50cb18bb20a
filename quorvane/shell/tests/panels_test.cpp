// The panel objects over the shell's panes on the headless engine: the modified state and
// its handler, redraw suppression, printing through the main page or the hidden print pane,
// the sub-pages the page library registers, stopping a page's scripts, loading while a load
// is pending, and the user panel's size.
#include <array>

#include "ShellObjectTestSupport.h"
#include "com/collection.h"
#include "com/safearray.h"

namespace quorvane::testing {
namespace {

// Tests the panel objects of an opened shell in two ways: by member name through dispatch, where a
// failure is thrown as ComError, and directly through MainPanel(), where it comes back as hr. Page
// functions put in mainFunctions are set before OpenShellWithModules, and a page registered later
// needs a load or Reload to take effect. Loads move on when a test turns the engine or a wait
// pumps, so a check made straight after Load sees the page still pending. Calls into pages and
// control lists are read back from shared logs.
class PanelsTest : public ShellObjectFixture {
 protected:
  // Asks the shell for its Page member, which is the main page's panel, so the tests reach it by
  // name as a page's script does.
  com::ComPtr<com::IDispatch> PanelObject() { return com::ComPtr<com::IDispatch>(com::DispatchOf(com::Get(shell, "Page"))); }
};

TEST_F(PanelsTest, SetModifiedFollowsItsArgumentAndIgnoresItsOwnHandler) {
  int handlerCalls = 0;
  mainFunctions["OnPageModified"] = [&](web::PageCall& c) {
    ++handlerCalls;
    // The handler runs inside the SetModified call that set the state. Were this nested call
    // obeyed, the first case would end with Modified false instead of true.
    com::Call(com::Get(com::Get(c.External(), "Shell"), "Page"), "SetModified", false);  // ignored
    return Variant();
  };
  OpenShellWithModules();
  auto panel = PanelObject();
  struct Case {
    const char* what;
    bool ignoreCalls;
    // Empty means the call is made with no argument at all, which marks the page just as True
    // would.
    std::optional<bool> argument;
    bool before, after;
  };
  // The rows build on each other: each one's before is the state the previous row left, so they
  // cannot be reordered freely.
  const std::array<Case, 4> cases{{{"no argument marks", false, std::nullopt, false, true},
                                   {"False clears", false, false, true, false},
                                   {"ignored without argument", true, std::nullopt, false, false},
                                   {"ignored with True", true, true, false, false}}};
  for (const Case& c : cases) {
    com::Put(panel, "IgnoreModifiedCalls", c.ignoreCalls);
    ASSERT_EQ(com::Get(panel, "Modified").ToBool(), c.before) << c.what;
    if (c.argument) com::Call(panel, "SetModified", *c.argument);
    else com::Call(panel, "SetModified");
    EXPECT_EQ(com::Get(panel, "Modified").ToBool(), c.after) << c.what;
  }
  // The first two cases reach the handler, clearing as well as marking; the two ignored ones do
  // not.
  EXPECT_EQ(handlerCalls, 2);
  EXPECT_EQ(MainPanel()->SetModified(Variant("neither")).hr, com::S_OK) << "ignored, so not converted";
  com::Put(panel, "IgnoreModifiedCalls", false);
  EXPECT_EQ(MainPanel()->SetModified(Variant("neither")).hr, com::DISP_E_TYPEMISMATCH);
  // Modified was false before this call, so the failing call itself turned it on: the page counts
  // as modified even though the argument could not be converted.
  EXPECT_TRUE(MainPanel()->Modified()) << "a failed conversion leaves the page modified";
}

TEST_F(PanelsTest, RedrawingNeedsAsManyAllowsAsSuppressions) {
  OpenShellWithModules();
  auto panel = PanelObject();
  ASSERT_TRUE(com::Get(panel, "AllowRedrawing").ToBool());
  // Suppressions are counted: two of them less one allow leaves 1, so redrawing is still off until
  // the second allow.
  com::Put(panel, "AllowRedrawing", false);
  com::Put(panel, "AllowRedrawing", false);
  com::Put(panel, "AllowRedrawing", true);
  EXPECT_FALSE(com::Get(panel, "AllowRedrawing").ToBool());
  com::Put(panel, "AllowRedrawing", true);
  EXPECT_TRUE(com::Get(panel, "AllowRedrawing").ToBool());
  com::Put(panel, "AllowRedrawing", true);  // one too many changes nothing
  EXPECT_EQ(MainPanel()->RedrawSuppression(), 0);
  // Shows that the surplus allow was not stored. Had the count gone to -1, this suppression would
  // bring it to 0 and redrawing would still be allowed.
  com::Put(panel, "AllowRedrawing", false);
  EXPECT_FALSE(com::Get(panel, "AllowRedrawing").ToBool());
}

TEST_F(PanelsTest, PrintGoesThroughTheMainPageOrThePrintPane) {
  OpenShellWithModules();
  auto panel = PanelObject();
  auto mainBrowser = engine->BrowserIn(Main().Window());
  auto printBrowser = engine->BrowserIn(ShellPanel(Pane::PrintPanel)->Window());
  ASSERT_TRUE(mainBrowser && printBrowser);

  com::Call(panel, "Print");
  ASSERT_EQ(mainBrowser->commands.size(), 1u);
  EXPECT_EQ(mainBrowser->commands.back().id, web::OLECMDID_PRINT);
  // The command takes its header and footer as an array, header first. Without arguments both are
  // a single space, not empty.
  const auto& items = mainBrowser->commands.back().in.RawArray()->items();
  EXPECT_EQ(items[0].ToString(), " ");
  EXPECT_EQ(items[1].ToString(), " ");

  // True as the first argument asks for the preview, which is a different command on the same
  // browser.
  com::Call(panel, "Print", true, "Head", "Foot");
  EXPECT_EQ(mainBrowser->commands.back().id, web::IDM_PRINTPREVIEW);

  // Given HTML is written into the hidden print pane's document and printed there, so the main
  // browser still has the two commands from before.
  com::Call(panel, "Print", false, "Gifts", "", "<p>Receipt</p>");
  EXPECT_EQ(mainBrowser->commands.size(), 2u) << "given HTML does not print the main page";
  ASSERT_EQ(printBrowser->commands.size(), 1u);
  EXPECT_EQ(printBrowser->commands.back().in.RawArray()->items()[0].ToString(), "Gifts");
  com::ComPtr<com::IDispatch> doc;
  ASSERT_EQ(ShellPanel(Pane::PrintPanel)->GetDocument(doc), com::S_OK);
  com::ComPtr<com::IDispatch> body;
  doc.As<web::IHTMLDocument2>()->GetBody(body);
  EXPECT_EQ(com::Get(body, "innerHTML").ToString(), "<p>Receipt</p>");
  EXPECT_EQ(MainPanel()->Print(Variant("yes?"), Variant::Missing(), Variant::Missing(), Variant::Missing()).hr,
            com::DISP_E_TYPEMISMATCH);
}

TEST_F(PanelsTest, SubPagesComeFromThePageLibraryAndGoWithTheNextLoad) {
  OpenShellWithModules();
  auto handler = com::Get(Host().application, "UIHandler");
  auto doc = com::ComPtr<com::IDispatch>(com::MakeObject<RecordingControls>());  // any document object
  com::Call(handler, "AddSubPage", Variant(doc));
  auto pages = com::Get(PanelObject(), "SubPages");
  ASSERT_EQ(com::Get(pages, "Count").ToInt32(), 1);
  EXPECT_EQ(com::DispatchOf(com::Get(com::Call(pages, "Item", 1), "Document")), doc.get());
  // Items are numbered from 1, so with one sub-page both 0 and 2 are out of range.
  EXPECT_EQ(MainPanel()->SubPages().Item(0).hr, com::E_INVALIDARG);
  EXPECT_EQ(MainPanel()->SubPages().Item(2).hr, com::E_INVALIDARG);
  // Add wants the wrapping sub-page object; the bare document is refused even though AddSubPage
  // accepts it.
  EXPECT_EQ(MainPanel()->SubPages().Add(doc.get()).hr, com::E_UNEXPECTED) << "only sub-page objects";

  // Not while a dialog is open.
  RunHooks().openDialogWindow = [] { return ShellPanel(Pane::StatusBar)->Window(); };
  com::Call(handler, "AddSubPage", Variant(doc));
  EXPECT_EQ(com::Get(pages, "Count").ToInt32(), 1);
  // Closes the pretended dialog again, so the load below runs as it would with none open.
  RunHooks().openDialogWindow = nullptr;

  ASSERT_EQ(TheShellObject().Navigate("res://qvapui.dll/next", Variant::Missing()), com::S_OK);
  // This is the collection fetched earlier, so it is emptied in place and not replaced. The engine
  // has not been turned yet, which puts the emptying at the start of the load.
  EXPECT_EQ(com::Get(pages, "Count").ToInt32(), 0) << "emptied when the main page starts a load";
}

TEST_F(PanelsTest, StopEndsThePagesScriptsOnlyWhenItsHandlerRaised) {
  bool raises = false;
  // Holds raises by reference, so the one registered handler returns quietly on the first Stop and
  // raises on the second.
  mainFunctions["OnShellStop"] = [&](web::PageCall& c) -> Variant {
    if (raises) c.Raise("stop");
    return Variant();
  };
  OpenShellWithModules();
  EXPECT_NO_THROW(com::Call(PanelObject(), "Stop"));
  raises = true;
  try {
    com::Call(PanelObject(), "Stop");
    ADD_FAILURE() << "Stop did not raise";
  } catch (const com::ComError& e) {
    // The caller gets this fixed marker and not the handler's own text "stop".
    EXPECT_EQ(e.description(), "__quorvane_stop");
  }
}

TEST_F(PanelsTest, LoadWhileTheMainPageLoadsChangesNothingButTheModifiedState) {
  OpenShellWithModules();
  // Five turns, and nothing turns the engine before the second Load, so that one is sure to meet a
  // pending load.
  engine->RegisterPage("res://qvapui.dll/slow", {.loadTurns = 5});
  ASSERT_EQ(MainPanel()->Load("res://qvapui.dll/slow").hr, com::S_OK);
  MainPanel()->SetModified(Variant::Missing());
  EXPECT_EQ(MainPanel()->Load("res://qvapui.dll/other").hr, com::S_FALSE);
  // The refused load still cleared the state set just before it: S_FALSE means no navigation, not
  // that nothing happened.
  EXPECT_FALSE(MainPanel()->Modified());
  EXPECT_EQ(RecordingControls::seen, (std::vector<std::string>{"Init panel", "RemoveAll", "RemoveAll"}))
      << "the control list is made once and emptied by every load";
  EXPECT_EQ(Main().Url(), "res://qvapui.dll/slow");
  // Waiting without a limit ends when the page has loaded; False means loaded.
  EXPECT_FALSE(com::Call(PanelObject(), "WaitUntilInitialized", 0).ToBool());
  EXPECT_TRUE(com::Call(PanelObject(), "IsInitialized").ToBool());
  // 0x80000000 is 2147483648, one more than a signed 32-bit number holds, so it is refused rather
  // than wrapped to a negative limit.
  EXPECT_EQ(MainPanel()->WaitUntilInitialized(Variant(std::int64_t{0x80000000LL})).hr, com::E_INVALIDARG);
}

// While WaitUntilInitialized waits for the main page, the messages that arrive pass the shell's
// pre-translation: an Enter that its control eats ends there, the eaten mark cleared.
TEST_F(PanelsTest, WaitingForTheMainPagePreTranslatesTheMessagesThatArrive) {
  OpenShellWithModules();
  // The page never finishes, so the wait can end only by its limit, and the posted Enter is
  // certain to be handled while waiting.
  engine->RegisterPage("res://qvapui.dll/never", {.loadTurns = web::kLoadNever});
  ASSERT_EQ(MainPanel()->Load("res://qvapui.dll/never").hr, com::S_OK);
  EnterEater eater;
  eater.PostEnter();
  EXPECT_TRUE(com::Call(PanelObject(), "WaitUntilInitialized", 30).ToBool()) << "the waits ran out";
  EXPECT_EQ(eater.enters, 1);
  EXPECT_FALSE(Host().enterOrEscapeEaten) << "the pre-translation took the mark back";
}

// A panel of its own pumps through the same pre-translation: when it is made, before it
// navigates to its first page, and while it waits for a page to finish before it goes.
TEST_F(PanelsTest, APanelsOwnPumpsPreTranslateTheMessagesThatArrive) {
  OpenShellWithModules();
  engine->RegisterPage("res://qvapui.dll/never", {.loadTurns = web::kLoadNever});
  auto handler = com::MakeObject<com::Collection>();
  struct Case {
    const char* what;
    // The one step that pumps messages; the Enter is posted right before it, so no other step can
    // have handled the key.
    std::function<void(WebPanel&)> pump;
  };
  const Case cases[] = {
      {"making it", [&](WebPanel& p) {
         ASSERT_EQ(p.Create("res://qvapui.dll/never", Host().shellWindow, handler.get(), true), com::S_OK);
       }},
      {"waiting for it to go", [&](WebPanel& p) { EXPECT_EQ(p.Destroy(30), com::S_FALSE) << "the page never loads"; }},
  };
  for (const Case& c : cases) {
    WebPanel panel;
    EnterEater eater;
    // The second case needs a panel that exists already. It is made before the Enter is posted, or
    // the pump of Create would take the key instead of the one in Destroy.
    if (std::string(c.what) != "making it")
      ASSERT_EQ(panel.Create("res://qvapui.dll/never", Host().shellWindow, handler.get(), true), com::S_OK);
    eater.PostEnter();
    c.pump(panel);
    EXPECT_EQ(eater.enters, 1) << c.what;
    EXPECT_FALSE(Host().enterOrEscapeEaten) << c.what << ": the pre-translation took the mark back";
    // Both cases end with the load still pending, which is where Destroy with a limit answered
    // S_FALSE; Discard drops the panel in that state.
    panel.Discard();
  }
}

// A control list that cannot take its panel: its Init fails.
class RefusingControls final : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    // The table is built on the first call and shared by all instances. It offers Init alone, as a
    // load never gets past it.
    static const auto table =
        com::DispatchTable::Build<RefusingControls>("RefusingControls").Method("Init", &RefusingControls::Init).Done();
    return table;
  }
  void Init(const com::Variant&) { throw com::ComError(com::E_ACCESSDENIED, "QUORVANE_1_12.ControlCollection", "no panel"); }
};

// A list that cannot be made, or made but not given its panel, fails the load and is not kept:
// the next use makes it anew.
TEST_F(PanelsTest, ALoadWhoseControlListCannotBeMadeOrInitialisedFailsAndLeavesThePage) {
  OpenShellWithModules();
  const std::string before = Main().Url();
  const FailingControlList cases[] = {
      {"a missing library", MissingControlLibrary, com::REGDB_E_CLASSNOTREG},
      {"an Init that fails", MakeControlList<RefusingControls>, com::E_ACCESSDENIED},
  };
  for (const auto& c : cases) {
    RegisterControlList(c.make);
    EXPECT_EQ(MainPanel()->Load("res://qvapui.dll/other").hr, c.expected) << c.what;
    // Gives a navigation started by mistake the turns it would need to show up in the address.
    engine->Turn(8);
    EXPECT_EQ(Main().Url(), before) << c.what << ": nothing navigated";
    // Asking for the list again fails with the same code, which shows that each use tries to make
    // it anew and no half-made list was kept.
    EXPECT_EQ(Outcome([&] { com::Get(PanelObject(), "Controls"); }), c.expected) << c.what;
  }
  RegisterControlList(MakeControlList<RecordingControls>);
  // The log is static and shared by every list of this class, so older entries go before the load
  // under test.
  RecordingControls::seen.clear();
  EXPECT_EQ(MainPanel()->Load("res://qvapui.dll/other").hr, com::S_OK);
  EXPECT_EQ(RecordingControls::seen, (std::vector<std::string>{"Init panel", "RemoveAll"})) << "made on the next use";
}

TEST_F(PanelsTest, TheTitleGoesToTheTitleBarAndTheBarsHide) {
  OpenShellWithModules();
  auto panel = PanelObject();
  com::Put(panel, "Title", "Gifts");
  EXPECT_EQ(com::Get(panel, "Title").ToString(), "Gifts");
  // One call for the one Put: reading the title back does not go to the title bar's page again.
  EXPECT_EQ(calls, std::vector<std::string>{"title: SetTitleText Gifts"});
  com::Call(panel, "ShowTitleBar", false);
  com::Call(panel, "ShowNavBar", false);
  EXPECT_FALSE(Frame().IsTitlebarVisible());
  EXPECT_FALSE(Frame().IsNavbarVisible());
  win::RECT r;
  win::GetClientRect(ShellPanel(Pane::TitleBar)->Window(), r);
  EXPECT_EQ(r.Height(), 0) << "a hidden bar keeps its window with no height";
  EXPECT_EQ(com::Get(panel, "Title").ToString(), "Gifts");
  // The frame's own setter empties the title only when asked to.
  calls.clear();
  Frame().SetTitlebarVisible(true, true);
  EXPECT_TRUE(Frame().IsTitlebarVisible());
  EXPECT_EQ(com::Get(panel, "Title").ToString(), "");
  // The title bar's page is told of the emptying too, through the same function with an empty
  // text, so nothing follows the name in the log.
  EXPECT_EQ(calls, std::vector<std::string>{"title: SetTitleText"});
}

TEST_F(PanelsTest, TheUserPanelPageHearsItIsShownBeforeThePanesAreArranged) {
  OpenShellWithModules();
  auto user = com::Get(shell, "UserPanel");
  std::vector<int> widthsSeen;
  web::PageDefinition page;
  page.functions["OnUserPanelActivated"] = [&](web::PageCall&) {
    win::RECT r;
    // Reads the width from inside the handler, which fixes the moment: the page is called while
    // the panel still has width 0 and gets its real width afterwards.
    win::GetClientRect(ShellPanel(Pane::UserPanel)->Window(), r);
    widthsSeen.push_back(r.Width());
    return Variant();
  };
  engine->RegisterPage("res://qvapui.dll/userpanel", page);
  // The pane has its page already, so it must be reloaded, and the engine turned, before the new
  // definition's function can be called.
  ShellPanel(Pane::UserPanel)->Reload();
  engine->Turn(2);
  com::Put(user, "Visible", true);
  com::Put(user, "Visible", true);  // shown already: nothing to hear
  ASSERT_EQ(widthsSeen.size(), 1u);
  EXPECT_EQ(widthsSeen[0], 0) << "the hidden panel's width: the arrangement comes after the call";
  win::RECT r;
  win::GetClientRect(ShellPanel(Pane::UserPanel)->Window(), r);
  EXPECT_EQ(r.Width(), Frame().GetUserPanelWidth());
}

TEST_F(PanelsTest, TheUserPanelCountsASmallWindowAsThreeHundredHigh) {
  OpenShellWithModules();
  auto user = com::Get(shell, "UserPanel");
  const FrameMetrics& m = Frame().Metrics();
  win::RECT window, client;
  win::GetWindowRect(Host().shellWindow, window);
  win::GetClientRect(Host().shellWindow, client);
  // SetWindowPos takes the outer size. Adding the frame's height to 200 gives a client area
  // exactly 200 high, below the 300 that is counted at least.
  const int frameHeight = window.Height() - client.Height();
  win::SetWindowPos(Host().shellWindow, win::NullWindow, 0, 0, 600, 200 + frameHeight,
                    win::SWP_NOZORDER | win::SWP_NOMOVE);
  // Worked from 300 and not from the real 200: the status bar and the toolbar are taken off the
  // counted height.
  EXPECT_EQ(com::Get(user, "Height").ToInt32(), 300 - m.statusbarHeight - m.toolbarHeight);
  engine->RegisterPage("res://qvapui.dll/userpanel", Recording("user", {"OnUserPanelActivated"}));
  ShellPanel(Pane::UserPanel)->Reload();
  engine->Turn(2);
  com::Put(user, "Visible", true);
  EXPECT_TRUE(com::Get(user, "Visible").ToBool());
  EXPECT_EQ(com::Get(user, "Width").ToInt32(), Frame().GetUserPanelWidth());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "user: OnUserPanelActivated"), calls.end());
}

}  // namespace
}  // namespace quorvane::testing
