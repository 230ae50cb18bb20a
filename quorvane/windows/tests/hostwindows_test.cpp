// The error object, the error window, the host windows' styles and kinds, the "Web Browser"
// window, and the help object with its history, on the headless engine.
#include <filesystem>
#include <fstream>

#include "windows/Error.h"
#include "windows/ErrorWindow.h"
#include "windows/Help.h"
#include "windows/HostWindow.h"
#include "windows/ModuleContext.h"
#include "model/Preferences.h"
#include "ShellObjectTestSupport.h"
#include "shell/WebpanelHandler.h"
#include "windows/WindowParts.h"
#include "model/Windows.h"
#include "com/error.h"
#include "web/headless_dom.h"
#include "shell/ShellRun.h"
#include "win/queue.h"
#include "win/system.h"

namespace quorvane::testing {
namespace {

// ---- the error object ----

class ErrorObjectTest : public ShellObjectFixture {
 protected:
  // The base fixture prepares first, then the shell is opened with its modules; only after that is
  // there a shell to ask for LastError.
  void SetUp() override {
    ShellObjectFixture::SetUp();
    OpenShellWithModules();
    error = com::Get(shell, "LastError");
  }
  // Fetched once per test and kept: the tests act on the shell or call Set, then read the outcome
  // through this same handle, so they also rely on the shell filling one lasting error object and
  // not handing out a new one per error.
  Variant error;
};

// Reported and Url are given values of their own before Clear, so that finding false and an empty
// string afterwards shows a reset and not values that were never touched. A null Url is refused
// with E_POINTER.
TEST_F(ErrorObjectTest, FieldsStartAndClearAsTheyShould) {
  EXPECT_EQ(com::Get(error, "Line").ToInt32(), -1);
  EXPECT_EQ(com::Get(error, "Code").ToInt32(), -1);
  EXPECT_EQ(com::Get(error, "Type").ToInt32(), errortypeUnexpected);
  EXPECT_FALSE(com::Get(error, "Reported").ToBool());
  com::Put(error, "Reported", true);
  com::Put(error, "Url", "res://x/y");
  EXPECT_TRUE(com::Get(error, "Reported").ToBool());
  EXPECT_EQ(Outcome([&] { com::Put(error, "Url", Variant::Null()); }), com::E_POINTER);
  com::Call(error, "Clear");
  EXPECT_EQ(com::Get(error, "Line").ToInt32(), -1);
  // Recording an error is the host's own business: scripts have no way to forge one.
  for (const char* internal : {"Set", "SetCode"}) EXPECT_FALSE(com::HasMember(error, internal)) << internal;
  EXPECT_EQ(com::Get(error, "Code").ToInt32(), 0) << "0 after Clear, -1 after creation";
  EXPECT_EQ(com::Get(error, "Type").ToInt32(), errortypeUnexpected);
  EXPECT_FALSE(com::Get(error, "Reported").ToBool());
  EXPECT_EQ(com::Get(error, "Url").ToString(), "");
}

TEST_F(ErrorObjectTest, TheShellsErrorMembersFillItWithTheirType) {
  struct Case {
    const char* member;
    Variant code;
    // The code expected to be read back, which differs from the one passed when the argument is
    // left out.
    std::int32_t type, storedCode;
  };
  // A missing code is stored as -1, the value a new error object starts with, not the 0 that Clear
  // leaves.
  const std::vector<Case> cases{{"ErrorUser", Variant(7), errortypeUser, 7},
                                {"ErrorSystem", Variant::Missing(), errortypeSystem, -1},
                                {"ErrorUnexpected", Variant(9), errortypeUnexpected, 9}};
  for (const Case& c : cases) {
    // Outcome takes the call's result code, which is dropped here: the test looks only at what the
    // call left in the error object.
    Outcome([&] { com::Call(shell, c.member, "Boom", c.code); });
    EXPECT_EQ(com::Get(error, "Message").ToString(), "Boom") << c.member;
    EXPECT_EQ(com::Get(error, "Type").ToInt32(), c.type) << c.member;
    EXPECT_EQ(com::Get(error, "Code").ToInt32(), c.storedCode) << c.member;
    EXPECT_EQ(com::Get(error, "Line").ToInt32(), -1) << c.member;
    // With no location the text is "", "-", "Boom", "-", "-1", that is 8 UTF-16 units or 16 bytes,
    // so the 8 bytes hashed are "-Boo". Type and code are not part of the text, which is why one
    // hash serves the three members.
    EXPECT_EQ(com::Get(error, "Hash").ToString(), "76694dc78360e6db6ef44ab9e2ec56b4")
        << c.member << ": MD5 of the first half of \"-Boom--1\" in UTF-16LE";
  }
}

// The text hashed is location, message and line joined by hyphens. The hash can therefore match
// between installations only if the application folder is taken off the location first, and the
// message limit has to be applied before hashing, since an overlong message is hashed as its
// replacement.
TEST_F(ErrorObjectTest, TheHashNamesTheErrorWhereverTheProgramIsByTheFirstHalfOfItsText) {
  struct Case {
    const char* what;
    std::string appDir, message;
    std::int32_t line;
    std::string url, hash, stored;
  };
  // The limit is 4090 units: 4089 is the longest message kept, and 4090 is already replaced.
  const std::string longMessage(5000, 'x'), justShort(4089, 'x'), justLong(4090, 'x');
  // These two strings tell the possible ways of counting apart. 4089 accented letters take 8178
  // bytes in UTF-8 and are still kept, so bytes are not what is counted; 2045 faces are far fewer
  // than 4090 characters and are still replaced, so characters are not counted either.
  std::string accentsShort, facesLong;
  for (int i = 0; i < 4089; ++i) accentsShort += "é";
  for (int i = 0; i < 2045; ++i) facesLong += "😀";
  const std::vector<Case> cases{
      {"installed in one folder", "/opt/benivo", "Object required", 12, "file:///opt/benivo/Cache/donor/page.htm",
       "2992d0c2d59043536c750a525b69f70f", "Object required"},
      {"the same error in another folder, other case", "/srv/Other", "Object required", 12,
       "file:///srv/other/Cache/donor/page.htm", "2992d0c2d59043536c750a525b69f70f", "Object required"},
      // Only the first half of the bytes is hashed: the line, at the end, is not among them.
      {"another line falls in the half not hashed", "/opt/benivo", "Object required", 13,
       "file:///opt/benivo/Cache/donor/page.htm", "2992d0c2d59043536c750a525b69f70f", "Object required"},
      {"a longer message reaches the half hashed", "/opt/benivo", "Object required, other", 12,
       "file:///opt/benivo/Cache/donor/page.htm", "f25ac25a723936da6a6ddd06b6278c8c", "Object required, other"},
      {"a message one short of the limit is kept", "/opt/benivo", justShort, -1, "",
       "e1534dee20731f6e2ed66bf18d84bac4", justShort},
      {"a message at the limit is stored and hashed as toolong", "/opt/benivo", justLong, -1, "",
       "4f2ed8b02c32c8126f1b644c3177ba00", "toolong"},
      {"and so is a longer one", "/opt/benivo", longMessage, -1, "", "4f2ed8b02c32c8126f1b644c3177ba00", "toolong"},
      // Letters beyond ASCII are counted, and hashed, as UTF-16 units: é is one, 😀 two.
      {"accents and a letter beyond the basic plane", "/opt/bénivo", "Objet requis : « donateur » 😀", 7,
       "file:///opt/bénivo/Cache/donor/détails.htm", "caf3aee77371a1db7a960679f6848de3",
       "Objet requis : « donateur » 😀"},
      {"4089 accented letters are one short of the limit", "/opt/benivo", accentsShort, -1, "",
       "c2921715db532bd50fe558c89962bb08", accentsShort},
      {"2045 faces are 4090 units, at the limit", "/opt/benivo", facesLong, -1, "",
       "4f2ed8b02c32c8126f1b644c3177ba00", "toolong"},
  };
  for (const Case& c : cases) {
    // The folder must be in place before Set, because the location is cut against it when the hash
    // is made.
    Host().appDirectory = c.appDir;
    // Set is reached through the C++ object, as scripts have no such member. There is no Clear
    // between the rows, so Set has to replace the message and hash left by the row before.
    dynamic_cast<Error*>(error.RawDispatch())->Set(c.message, c.line, c.url);
    EXPECT_EQ(com::Get(error, "Hash").ToString(), c.hash) << c.what;
    EXPECT_EQ(com::Get(error, "Message").ToString(), c.stored) << c.what;
  }
}

// The location hashed: what follows the first "://", without the application folder in front
// (compared without regard to case, and only as it is written); the rest, a backslash
// included, stays as it is.
TEST(ErrorHashLocation, DropsTheSchemeAndTheApplicationFolderOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"file:///opt/benivo\\Cache\\donor\\page.htm", "\\Cache\\donor\\page.htm"},
      {"file:///OPT/Benivo/Cache/page.htm", "/Cache/page.htm"},
      {"file://\\opt\\benivo\\Cache\\page.htm", "\\opt\\benivo\\Cache\\page.htm"},
      {"res://qvapui.dll/x.htm://y", "qvapui.dll/x.htm://y"},
      {"quorvane://donor/details", "donor/details"},
      {"/srv/other/page.htm", "/srv/other/page.htm"},
      {"", ""},
  };
  for (const auto& [url, location] : cases) EXPECT_EQ(Error::HashLocation(url, "/opt/benivo"), location) << url;
}

// ---- the error window ----

class ErrorWindowTest : public ShellObjectFixture {};

// LoadErrorWindow returns only once the window has been closed, so whatever is to be seen of the
// open window has to be looked at from the During callback, which is set up before the call. The
// page ends the wait itself, through its external object.
TEST_F(ErrorWindowTest, ThePageClosesTheErrorWindowAndOtherPagesErrorsWaitMeanwhile) {
  engine->RegisterPage("res://donorui.dll/HTML/error.htm",
                       {.functions = {{"CloseMe", [](web::PageCall& c) {
                          com::Call(com::Get(c.External(), "ErrorWindow"), "Close");
                          return Variant();
                        }}}});
  OpenShellWithModules();
  auto context = com::MakeObject<ModuleContext>("donor");
  Variant ctx{com::ComPtr<com::IDispatch>(context.get())};
  // Filled in while the window shows and checked after the call has returned, when the window they
  // describe is gone.
  bool shown = false, recordRefused = false;
  win::DWORD exStyle = 0;
  std::string title;
  During(100, [&] {
    ErrorWindow& window = *Parts().errorWindow;
    shown = window.IsShown();
    const win::HWND hwnd = window.Window()->Window();
    title = win::GetWindowText(hwnd);
    exStyle = static_cast<win::DWORD>(win::GetWindowLong(hwnd, win::GWL_EXSTYLE));
    // A page's error that arrives while the window is open is turned away with E_FAIL and does not
    // open a second window on top.
    recordRefused = dynamic_cast<WebpanelHandler*>(SharedPageHandler())->RecordError("x", 1, "y").hr == com::E_FAIL;
    // The error window is modal to the shell: its owner is disabled for as long as it shows and
    // has to be enabled again after the close.
    EXPECT_FALSE(win::IsWindowEnabled(Host().shellWindow));
    // Last in the callback, because it closes the window that the lines above read from.
    window.Window()->Panel()->CallScript("CloseMe");
  });
  com::Call(ctx, "LoadErrorWindow", 1, "error.htm", "Technical Error", 500, 320);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(recordRefused) << "no second error while one shows";
  EXPECT_EQ(title, "Technical Error");
  EXPECT_TRUE(exStyle & win::WS_EX_DLGMODALFRAME);
  EXPECT_EQ(Parts().errorWindow->Window(), nullptr) << "the next error gets a new window";
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
  EXPECT_EQ(Outcome([&] { com::Call(com::Get(Variant(Host().application), "ErrorWindow"), "Close"); }), com::E_UNEXPECTED)
      << "no window to close";
}

// ---- host windows ----

class HostWindowTest : public ShellObjectFixture {
 protected:
  void SetUp() override {
    ShellObjectFixture::SetUp();
    OpenShellWithModules();
  }
  // The reported system version outlives a single test, so it is put back to the default here;
  // otherwise the six pixels taken off on major version 6 would turn up in the sizes of later
  // tests.
  void TearDown() override {
    win::SetReportedVersion(win::OSVERSIONINFO{});
    ShellObjectFixture::TearDown();
  }
  // Opens a window by the route the modules use and finds it again by its id, which doubles as its
  // title. The result is null when no window has that id, so callers assert on it before use.
  HostWindow* Open(const std::string& id, std::uint32_t style = HostWindow::kDefaultStyle,
                   const std::string& url = "res://donorui.dll/HTML/w.htm") {
    WindowRequest request;
    request.url = url;
    request.id = id;
    request.title = id;
    request.style = style;
    EXPECT_EQ(OpenModuleWindow(request), com::S_OK);
    // Two turns of the engine let an ordinary page get on with loading; a page registered with
    // more loadTurns is still busy when Open returns, which the closing tests depend on.
    engine->Turn(2);
    return FindWindowById(id);
  }
  static win::DWORD Ex(HostWindow* w) { return static_cast<win::DWORD>(win::GetWindowLong(w->Window(), win::GWL_EXSTYLE)); }
  static win::DWORD Style(HostWindow* w) { return static_cast<win::DWORD>(win::GetWindowLong(w->Window(), win::GWL_STYLE)); }
};

// The rows run on one window in order, so each SetStyle must also take away what the row before
// had set: the second row checks that the topmost bit and the modal frame disappear again.
TEST_F(HostWindowTest, StylesMoveTheirExtendedBitsAndTheTopmostBandFollows) {
  HostWindow* window = Open("styled");
  ASSERT_NE(window, nullptr);
  Variant w{com::ComPtr<com::IDispatch>(window)};
  struct Case {
    std::uint32_t style;
    bool topmost, caption, toolWindow, modalFrame;
  };
  // Low bits of the style number end up as extended window styles: 0x9 is 0x8 (topmost) plus 0x1
  // (modal frame), and 0x81 is 0x80 (tool window) plus 0x1. No row passes the caption bits, yet a
  // caption is expected unless the top bit asks for a pop-up without one.
  const std::vector<Case> cases{
      {0x9 | 0x80000, true, true, false, true},            // styleTopMost | styleSystemMenu
      {0x80000 | 0x40000, false, true, false, false},      // out of the topmost band again
      {0x81, false, true, true, true},                     // styleToolWindow
      {0x80000000u | 0x80000, false, false, false, false},  // styleNoCaption: a pop-up without one
  };
  for (const Case& c : cases) {
    // Scripts pass signed 32-bit numbers, so the row with the top bit set arrives as a negative
    // value and must keep its bits.
    com::Call(w, "SetStyle", static_cast<std::int32_t>(c.style));
    EXPECT_EQ((Ex(window) & win::WS_EX_TOPMOST) != 0, c.topmost) << std::hex << c.style;
    // WS_CAPTION is made of two bits, one of which is the plain border, so a test for non-zero
    // would take a bordered window for one with a caption.
    EXPECT_EQ((Style(window) & win::WS_CAPTION) == win::WS_CAPTION, c.caption) << std::hex << c.style;
    EXPECT_EQ((Ex(window) & win::WS_EX_TOOLWINDOW) != 0, c.toolWindow) << std::hex << c.style;
    EXPECT_EQ((Ex(window) & win::WS_EX_DLGMODALFRAME) != 0, c.modalFrame) << std::hex << c.style;
    EXPECT_EQ(Style(window) & 0x40, 0u) << "styleNoIcon is no window style";
  }
}

TEST_F(HostWindowTest, SetPositionSizesCentresAndTitlesTheWindow) {
  win::OSVERSIONINFO vista;
  vista.dwMajorVersion = 6;
  vista.dwMinorVersion = 1;
  // Set before SetPosition runs, since the height depends on the major version: 200 asked for
  // gives 194.
  win::SetReportedVersion(vista);
  HostWindow* window = Open("placed");
  Variant w{com::ComPtr<com::IDispatch>(window)};
  com::Call(w, "SetPosition", 300, 200);
  win::RECT box, shellBox;
  win::GetWindowRect(window->Window(), box);
  EXPECT_EQ(box.Width(), 300);
  EXPECT_EQ(box.Height(), 194) << "six pixels less on major version 6";
  // The arguments are width, height, left and top; the last two may be left out, as in the call
  // above.
  com::Call(w, "SetPosition", 320, 240, 10, 20);
  win::GetWindowRect(window->Window(), box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  com::Put(w, "Title", "Renamed");
  EXPECT_EQ(com::Get(w, "Title").ToString(), "Renamed");
  com::Put(w, "AllowRedrawing", false);
  EXPECT_FALSE(com::Get(w, "AllowRedrawing").ToBool());
  (void)shellBox;
}

// A general window's Close hides it and takes it out of the collection: its old id finds
// nothing, the object answers an empty id, and its system window stays until shutdown.
TEST_F(HostWindowTest, AClosedGeneralWindowIsNoLongerFoundByItsId) {
  HostWindow* window = Open("Closing");
  ASSERT_NE(window, nullptr);
  Variant w{com::ComPtr<com::IDispatch>(window)};
  // The handle is read while the window is open, so that the checks after Close can ask the system
  // about it without going through the object.
  const win::HWND hwnd = window->Window();
  ASSERT_TRUE(win::IsWindowVisible(hwnd));
  com::Call(w, "Close");
  EXPECT_EQ(FindWindowById("Closing"), nullptr);
  EXPECT_EQ(FindWindowById("closing"), nullptr) << "nor in another case";
  EXPECT_EQ(com::Get(w, "Id").ToString(), "");
  EXPECT_FALSE(win::IsWindowVisible(hwnd));
  EXPECT_TRUE(win::IsWindow(hwnd)) << "hidden on the closed-window list, not destroyed";
}

// A modal window's Load answers S_OK when its loop is ended by its message, and the
// navigation's own result once the window has gone: here S_FALSE, its page still loading.
TEST_F(HostWindowTest, AModalWindowsLoadAnswersHowItsLoopEnded) {
  // Twenty turns keep this page loading well past the moment the loop is ended.
  engine->RegisterPage("res://donorui.dll/HTML/slow.htm", web::PageDefinition{.loadTurns = 20});
  // The two ways out leave different things behind. The posted message ends the loop but leaves
  // the window standing, so the test closes it itself; Close takes the window away, and the handle
  // is null by the time Load returns.
  for (const bool byMessage : {true, false}) {
    auto window = com::MakeObject<HostWindow>();
    WindowRequest request;
    request.id = request.title = "modal";
    request.width = 300;
    request.height = 200;
    ASSERT_EQ(window->Create(request, WindowKind::Modal, "QUORVANEASYNCWINDOW"), com::S_OK);
    ASSERT_EQ(window->Panel()->Navigate("res://donorui.dll/HTML/slow.htm"), com::S_OK);
    During(30, [&] {
      // Posted and not sent, so that the modal loop takes it from the queue like any other
      // message.
      if (byMessage) win::PostMessage(window->Window(), HostWindow::kEndModalLoop, 0, 0);
      else window->Close();
    });
    EXPECT_EQ(window->Load("res://donorui.dll/HTML/w.htm").hr, byMessage ? com::S_OK : com::S_FALSE) << byMessage;
    EXPECT_EQ(win::IsNull(window->Window()), !byMessage);
    if (byMessage) window->Close();
    // In both cases the owner has to be usable again, or the shell would stay locked with no modal
    // window left.
    EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
  }
}

// A modal window placed without a position is centred on its owner, six pixels lower on major
// version 6; asked to show on its first message, it stays hidden until its loop takes one.
TEST_F(HostWindowTest, AModalWindowIsCentredOnItsOwnerAndShownByItsLoopsFirstMessage) {
  win::OSVERSIONINFO vista;
  vista.dwMajorVersion = 6;
  win::SetReportedVersion(vista);
  auto window = com::MakeObject<HostWindow>();
  WindowRequest request;
  request.id = request.title = "centred";
  ASSERT_EQ(window->Create(request, WindowKind::Modal, "QUORVANEASYNCWINDOW"), com::S_OK);
  Variant w{com::ComPtr<com::IDispatch>(window)};
  com::Call(w, "SetPosition", 300, 200);
  win::RECT box, owner;
  win::GetWindowRect(window->Window(), box);
  win::GetWindowRect(Host().shellWindow, owner);
  EXPECT_EQ(box.Width(), 300);
  EXPECT_EQ(box.Height(), 194);
  // Centring uses the size after the six pixels are taken off. For an owner 600 high the top lies
  // (600 - 194) / 2 = 203 below the owner's top, where the 200 asked for would have given 200.
  EXPECT_EQ(box.left, owner.left + (owner.Width() - 300) / 2);
  EXPECT_EQ(box.top, owner.top + (owner.Height() - 194) / 2);
  // With -1 the window is not shown at once: showing is left to the loop, which has not started
  // yet.
  com::Call(w, "ShowWindow", -1);
  EXPECT_FALSE(win::IsWindowVisible(window->Window())) << "nothing is shown before the loop runs";
  bool shownInLoop = false;
  // Visibility is read inside the loop and the window is closed there too; without that Close the
  // Load below would keep waiting.
  During(30, [&] {
    shownInLoop = win::IsWindowVisible(window->Window());
    window->Close();
  });
  window->Load("res://donorui.dll/HTML/w.htm");
  EXPECT_TRUE(shownInLoop);
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
}

// NewWindow gives an object with no system window behind it. Visible and WindowHandle still have a
// truthful answer, false and 0, while members that need a real window fail with E_UNEXPECTED.
// Message boxes work, as they can do without an owner.
TEST_F(HostWindowTest, AWindowObjectWithoutAWindowAnswersWhatItCan) {
  auto made = com::Get(Host().windows, "NewWindow");
  EXPECT_FALSE(com::Get(made, "Visible").ToBool());
  EXPECT_EQ(com::Get(made, "WindowHandle").ToInt32(), 0);
  for (const char* member : {"Title", "Width", "Height", "AllowRedrawing"})
    EXPECT_EQ(Outcome([&] { com::Get(made, member); }), com::E_UNEXPECTED) << member;
  EXPECT_EQ(Outcome([&] { com::Call(made, "Refresh"); }), com::E_UNEXPECTED);
  com::Call(made, "MsgBox", "Saved.");
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Saved."})) << "a box without an owner";
  // A question's answer is the member's result for callers by name.
  boxAnswer = win::IDNO;
  EXPECT_EQ(com::Call(made, "MsgPrompt", std::string("Leave?"), 4).ToInt32(), win::IDNO);
}

TEST_F(HostWindowTest, NoWindowGivesAPageFromOutsideTheProgramWindowExternal) {
  HostWindow* own = Open("own");
  HostWindow* remote = Open("remote", HostWindow::kDefaultStyle, "http://example.org/page");
  ASSERT_NE(own, nullptr);
  ASSERT_NE(remote, nullptr);
  // The browser is looked up by the handle of the panel's own window, not by that of the host
  // window around it.
  auto pageOf = [&](HostWindow* w) { return engine->BrowserIn(w->Panel()->Window())->Page(); };
  // Execute with a web address opens a browser window, kept in a list of its own, and gives the
  // caller an empty result.
  ASSERT_EQ(com::Call(Variant(Host().application), "Execute", "https://example.org/news").vt(), com::VT_EMPTY);
  engine->Turn(2);
  ASSERT_EQ(Parts().browserWindows.size(), 1u);
  HostWindow* browser = Parts().browserWindows[0].get();
  EXPECT_EQ(win::GetWindowText(browser->Window()), "Web Browser");
  EXPECT_EQ(pageOf(browser)->Location(), "https://example.org/news");
  // Calls built by hand on the three pages, without arguments, just to ask whether an external
  // object is there.
  web::PageCall ownCall(*pageOf(own), {}), remoteCall(*pageOf(remote), {}), browserCall(*pageOf(browser), {});
  EXPECT_TRUE(ownCall.HasExternal());
  EXPECT_FALSE(remoteCall.HasExternal());
  EXPECT_FALSE(browserCall.HasExternal());
}

// A window that goes while its page is still loading lets the page finish first, for up to
// ten seconds (the pumped wait's steps), and drops the page when it never does.
TEST_F(HostWindowTest, AClosingWindowLetsItsLoadingPageFinish) {
  int loaded = 0;
  // Sixty turns against the two that Open gives, so the page is certain to be loading when its
  // window is destroyed.
  web::PageDefinition slow{.loadTurns = 60};
  slow.onLoad = [&](web::PageCall&) {
    ++loaded;
    return Variant();
  };
  engine->RegisterPage("res://donorui.dll/HTML/slow.htm", slow);
  engine->RegisterPage("res://donorui.dll/HTML/never.htm", {.loadTurns = web::kLoadNever});
  struct Case {
    const char* page;
    // How often the page's load handler has run by the time the window is gone: once for a page
    // that finishes within the wait, not at all for one that never does.
    int loads;
  } cases[] = {{"slow.htm", 1}, {"never.htm", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    loaded = 0;
    HostWindow* window = Open(c.page, HostWindow::kDefaultStyle, std::string("res://donorui.dll/HTML/") + c.page);
    ASSERT_NE(window, nullptr);
    // Without a busy page the case would pass or fail for the wrong reason, so this is made sure
    // of first.
    ASSERT_TRUE(window->Panel()->IsBusy());
    // The waiting happens inside this call: the count is checked straight afterwards, with no
    // further turns of the engine.
    win::DestroyWindow(window->Window());
    EXPECT_EQ(loaded, c.loads);
    EXPECT_EQ(FindWindowById(c.page), nullptr) << "gone from the collection";
  }
}

// At the shell's close the help window's page still loading has the panes' closing wait, not
// the ten seconds a window closed on its own gives it; the panel whose load hangs is kept to the end.
TEST_F(HostWindowTest, TheShellsCloseGivesAHelpPageStillLoadingOnlyTheClosingWait) {
  engine->RegisterPage("res://donorui.dll/HTML/help-never.htm", {.loadTurns = web::kLoadNever});
  HostWindow* help = Parts().helpWindow.get();
  ASSERT_NE(help, nullptr);
  // Unlike a modal window's Load, this one returns while the page is still loading.
  ASSERT_EQ(help->Load("res://donorui.dll/HTML/help-never.htm").hr, com::S_OK);
  ASSERT_TRUE(help->Panel()->IsBusy());
  // Counted beforehand because other panels may already be on the list; what matters is that
  // exactly one is added.
  const std::size_t retired = RunState().retired.size();
  const std::uint64_t start = win::GetTickCount64();
  RunHooks().destroyHelpWindow();
  // A wide margin between the two waits: one second is allowed, and the wait this must not fall
  // into lasts ten.
  EXPECT_LE(win::GetTickCount64() - start, 1000u) << "waited longer than the closing wait";
  EXPECT_EQ(Parts().helpWindow, nullptr);
  EXPECT_EQ(RunState().retired.size(), retired + 1);
}

// The help window exists from the shell's opening, hidden, and is owned by the shell's parts and
// not found by id. It is not modal, hence no dialog frame and an enabled shell, and its Close
// differs from a general window's, which only hides.
TEST_F(HostWindowTest, TheHelpWindowFloatsHiddenAboveOtherWindowsWithoutDisablingTheShell) {
  HostWindow* help = Parts().helpWindow.get();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(win::GetClassName(help->Window()), "QUORVANEHELPWINDOW");
  EXPECT_EQ(win::GetWindowText(help->Window()), "Help - Benivo");
  EXPECT_FALSE(win::IsWindowVisible(help->Window()));
  EXPECT_TRUE(Ex(help) & win::WS_EX_TOPMOST);
  EXPECT_FALSE(Ex(help) & win::WS_EX_DLGMODALFRAME);
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));
  com::Call(Variant(com::ComPtr<com::IDispatch>(help)), "Close");
  EXPECT_EQ(help->Window(), win::NullWindow) << "Close destroys the help window at once";
}

// The close box asks the help page; a refusal keeps the window, a consent destroys it.
TEST_F(HostWindowTest, TheHelpWindowsCloseBoxClosesOnlyWhenItsPageLetsIt) {
  bool refuse = true;
  std::vector<std::string> asked;
  engine->RegisterPage("res://donorui.dll/HTML/help.htm",
                       {.functions = {{"OnPageNavigateAway", [&](web::PageCall& c) {
                          asked.push_back(c.Arg(0).ToString());
                          c.SetRef(1, Variant(!refuse));
                          return Variant();
                        }}}});
  HostWindow* help = Parts().helpWindow.get();
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(help->Load("res://donorui.dll/HTML/help.htm").hr, com::S_OK);
  // The page must have loaded before the close box is tried, or its function would not be there to
  // be asked.
  engine->Turn(3);
  const win::HWND hwnd = help->Window();
  // The help window starts hidden; it is shown so that being visible after the refusal means
  // something.
  win::ShowWindow(hwnd, win::SW_SHOW);

  // SC_CLOSE is what the close box sends. SendMessage returns after the window has dealt with it,
  // so the result can be checked at once.
  win::SendMessage(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  EXPECT_TRUE(win::IsWindow(hwnd)) << "the page refused";
  EXPECT_TRUE(win::IsWindowVisible(hwnd));
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));

  refuse = false;
  win::SendMessage(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_EQ(help->Window(), win::NullWindow);
  // One question per attempt: the consent is asked for anew and the earlier refusal is not
  // remembered.
  EXPECT_EQ(asked, (std::vector<std::string>{"close", "close"}));
}

// ---- help ----

class HelpTest : public ShellObjectFixture {
 protected:
  // The test module's class has to be registered before LoadModule can name it, and the pages
  // before the shell opens and loads them. The user panel's page is one that records the listed
  // calls.
  void SetUp() override {
    ShellObjectFixture::SetUp();
    hostdoubles::RegisterTestModule(com::ClassRegistry::Instance(), "QuorvaneTest.HelpModule",
                                    *com::ParseGuid("{5B0C1E02-7A3D-4E52-9F11-0C6A2E8B20F3}"), "help");
    engine->RegisterPage(WebPanel::kBlankPage, MainPage());
    engine->RegisterPage("res://qvapui.dll/userpanel",
                         Recording("help", {"EnableBackButton", "EnableFrontButton", "OnHelpActivate", "OnHelpDeactivate"}));
    OpenedShell();
    com::ComPtr<com::IDispatch> module;
    ASSERT_EQ(Host().modules->LoadModule("QuorvaneTest.HelpModule", module), com::S_OK);
    Host().modules->Initialize();
    shell = com::ComPtr<com::IDispatch>(TheShell());
    help = com::Get(shell, "Help");
    // Starting up leaves entries of its own; they are dropped so that tests see only what they
    // cause.
    hostdoubles::Log().clear();
  }
  // Reads the first value of a named query item; the values are counted from 1.
  std::string QueryItem(const char* name) {
    return com::Get(com::Get(com::Get(help, "QueryString"), "Item", name), "Item", 1).ToString();
  }
  // The C++ object behind the variant, for tests that need the exact result code: S_FALSE counts
  // as success, so it would not show up as an error.
  Help& D() { return *dynamic_cast<Help*>(help.RawDispatch()); }
  Variant help;
};

// The history after three requests is contents, search, document. Going back twice and forward
// once visits search, contents and search again, and the mode must return with the page: no step
// sets it by hand. The rows build on one another and cannot be reordered.
TEST_F(HelpTest, RequestsBecomeHelpTasksWhoseModesComeBackWithTheHistory) {
  // Help tasks are opened from the general task that shows.
  ASSERT_EQ(TheShellObject().Navigate("quorvane://donor/view", Variant::Missing()), com::S_OK);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string logged;  // the help module's navigation, empty for none
    std::int32_t mode;
    bool back, forward;
  };
  const std::vector<Step> steps{
      {"contents", [&] { com::Call(help, "GoContents"); }, "module help: Navigate /contents", modeContents, false, false},
      {"search", [&] { com::Call(help, "Search", "gift & pledge"); }, "module help: Navigate /search", modeSearchResults,
       true, false},
      {"a document", [&] { com::Call(help, "OpenDocument", "donors/intro"); }, "module help: Navigate /open-document",
       modeBrowsing, true, false},
      {"back", [&] { com::Call(help, "GoBack"); }, "module help: Navigate /search", modeSearchResults, true, true},
      {"back again", [&] { com::Call(help, "GoBack"); }, "module help: Navigate /contents", modeContents, false, true},
      {"forward", [&] { com::Call(help, "GoForward"); }, "module help: Navigate /search", modeSearchResults, true, true},
  };
  for (const Step& s : steps) {
    hostdoubles::Log().clear();
    s.act();
    EXPECT_TRUE(Logged(s.logged)) << s.what;
    EXPECT_EQ(com::Get(help, "Mode").ToInt32(), s.mode) << s.what;
    EXPECT_EQ(com::Get(help, "HasBackPage").ToBool(), s.back) << s.what;
    EXPECT_EQ(com::Get(help, "HasForwardPage").ToBool(), s.forward) << s.what;
    // The ampersand would split the query in two if it went into the address unescaped.
    if (std::string(s.what) == "search") {
      EXPECT_EQ(QueryItem("query"), "gift & pledge") << "escaped in the URL, whole in the query";
    }
  }
  EXPECT_TRUE(com::Get(help, "Visible").ToBool()) << "OpenDocument shows help";
  hostdoubles::Log().clear();
  // Context help takes its module from the general task that shows, here the donor view opened at
  // the start of the test.
  com::Call(help, "GoContext");
  EXPECT_TRUE(Logged("module help: Navigate /context"));
  EXPECT_EQ(QueryItem("module"), "donor");
  EXPECT_EQ(com::Get(help, "Mode").ToInt32(), modeContextSensitive);
}

// With no history the two moves answer S_FALSE, whereas GoContext answers plain S_OK although it,
// too, navigates nowhere. QueryString has no page to read from and fails.
TEST_F(HelpTest, EmptyHistoryAndNoPageChangeNothing) {
  EXPECT_EQ(D().GoBack().hr, com::S_FALSE);
  EXPECT_EQ(D().GoForward().hr, com::S_FALSE);
  EXPECT_EQ(D().GoContext().hr, com::S_OK) << "no general task yet";
  EXPECT_TRUE(hostdoubles::Log().empty());
  EXPECT_EQ(Outcome([&] { com::Get(help, "QueryString"); }), com::E_FAIL);
}

TEST_F(HelpTest, NavigateGivesOneSlashWhetherOrNotTheNameHasOne) {
  // A slash is put in front only when the name starts with neither kind: a leading backslash is
  // left as it is and gets no slash before it.
  for (const char* file : {"donors/intro", "/donors/intro", "\\donors/intro"}) {
    hostdoubles::Log().clear();
    com::Call(help, "Navigate", file);
    const bool backslash = file[0] == '\\';
    EXPECT_TRUE(Logged(backslash ? "module help: Navigate \\donors/intro" : "module help: Navigate /donors/intro")) << file;
    EXPECT_EQ(com::Get(help, "Mode").ToInt32(), modeBrowsing);
  }
}

TEST_F(HelpTest, DockingAndVisibilityAreSettingsAndAFloatingWindowOnlyRestoresWhenMinimised) {
  com::Put(help, "Visible", true);
  EXPECT_TRUE(Host().userPanel->Visible()) << "docked: the user panel shows help";
  // Undocking moves the help that is showing from the user panel to its own window; Visible is not
  // touched in between.
  com::Put(help, "Docked", false);
  EXPECT_FALSE(Host().userPanel->Visible());
  const win::HWND window = Parts().helpWindow->Window();
  EXPECT_TRUE(win::IsWindowVisible(window)) << "floating: the help window";
  win::ShowWindow(window, win::SW_MINIMIZE);
  // On a minimised floating window, asking to hide only brings the window back, and the setting
  // still reads true.
  com::Put(help, "Visible", false);
  EXPECT_FALSE(win::IsIconic(window)) << "restored";
  EXPECT_TRUE(com::Get(help, "Visible").ToBool()) << "and the setting unchanged";
  // The default given here is 1, so reading 0 shows that the setting was really stored.
  EXPECT_EQ(ReadIntSetting("Help", "Docked", 1), 0);
  // At the next start a floating help pane stays closed.
  auto again = com::MakeObject<Help>();
  // A second help object on the same settings stands for the next start: it finds help floating
  // and visible, and writes Visible back as 0.
  again->Initialize(TheShell());
  EXPECT_EQ(ReadIntSetting("Help", "Visible", 1), 0);
}

// The order is part of the test: the page hears that it is active before its two buttons are set,
// and when hidden it hears of the deactivation alone, with no button calls.
TEST_F(HelpTest, ShowingAndHidingTellTheHelpPageThenSetItsButtonsOnlyWhileShown) {
  const std::vector<std::string> shown{"help: OnHelpActivate", "help: EnableBackButton HelpContents",
                                       "help: EnableFrontButton HelpContents"};
  const struct {
    bool visible;
    std::vector<std::string> heard;
  } cases[] = {{true, shown}, {false, {"help: OnHelpDeactivate"}}, {true, shown}};
  for (const auto& c : cases) {
    calls.clear();
    com::Put(help, "Visible", c.visible);
    EXPECT_EQ(calls, c.heard) << c.visible;
  }
}

TEST_F(HelpTest, ForceReindexDeletesTheIndexFilesOnly) {
  namespace fs = std::filesystem;
  // The help folder is looked for under the application folder, so this points the deletion at the
  // test's own directory and has to come before ForceReindex.
  Host().appDirectory = (root_ / "app").string();
  const fs::path folder = root_ / "app/Help";
  fs::create_directories(folder);
  // Every file whose extension starts with 0, d, i, m, n or s goes, and the marker; the others stay.
  const std::vector<std::string> index{"qvp.dbi", "qvp.inx", "qvp.inx.2", "qvp.001", "qvp.sta", "QVP.MDT",
                                       "qvp.num", "words.dat", "icon.ico", "film.mp4", "INDEXED", "indexed"};
  const std::vector<std::string> kept{"intro.htm", "readme.txt", "picture.png", "INDEXED.bak.htm", "donor.qvc",
                                      "qvp.tmp", "qvp.cen", "style.css", "indexed.txt"};
  for (const auto& name : index) std::ofstream(folder / name) << "x";
  for (const auto& name : kept) std::ofstream(folder / name) << "x";
  EXPECT_EQ(com::Call(help, "ForceReindex").vt(), com::VT_EMPTY);
  for (const auto& name : index) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
}

TEST_F(HelpTest, ForceReindexLooksForNoPatternWhosePathWouldReachTheLimit) {
  namespace fs = std::filesystem;
  // The folder path is 252 characters: with the separator "*.d*" makes 257 and is looked for,
  // "INDEXED" makes 260 and is not.
  const std::size_t fixed = (root_ / "x" / "Help").string().size() - 1;
  // Guards the subtraction below, which is unsigned and would wrap round if the temporary
  // directory's path were too long already; it also leaves at least one letter for the folder's
  // name.
  ASSERT_LT(fixed, 252u);
  // The one-letter "x" measured above is swapped for as many letters as are missing: with fixed at
  // 40, 212 of them give 252.
  const fs::path app = root_ / std::string(252 - fixed, 'a');
  const fs::path folder = app / "Help";
  ASSERT_EQ(folder.string().size(), 252u);
  fs::create_directories(folder);
  Host().appDirectory = app.string();
  // The length that counts is the pattern's, not the file's: "qvp.dbi" also makes a path of 260
  // characters, yet it is deleted because "*.d*" is short enough to be looked for.
  for (const char* name : {"qvp.dbi", "INDEXED"}) std::ofstream(folder / name) << "x";
  EXPECT_EQ(com::Call(help, "ForceReindex").vt(), com::VT_EMPTY);
  EXPECT_FALSE(fs::exists(folder / "qvp.dbi"));
  EXPECT_TRUE(fs::exists(folder / "INDEXED"));
}

}  // namespace
}  // namespace quorvane::testing
