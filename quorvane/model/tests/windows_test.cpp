// The windows collection, the closed-window list, the utilities' failures and the splash
// window.

#include "HostTestSupport.h"
#include "state/SplashWindow.h"
#include "model/Utils.h"
#include "model/Windows.h"
#include "com/late.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

// Stands in for a real window. Closing puts it on the closed list instead of destroying it, and
// the destroyed flag lets a test see when the system window would go.
class FakeWindow : public com::Object, public HostWindowItem {
 public:
  explicit FakeWindow(std::string id) : id_(std::move(id)) {}
  std::string WindowId() const override { return id_; }
  void CloseWindow() override { ClosedWindows::Add(this); }
  void DestroySystemWindow() override { destroyed = true; }
  bool destroyed = false;

 private:
  std::string id_;
};

TEST(WindowsCollection, FindsByPositionOrIdInAnyCase) {
  auto windows = com::MakeObject<Windows>();
  EXPECT_EQ(windows->Item(com::Variant("anything")).hr, com::E_INVALIDARG) << "empty collection";
  auto browser = com::MakeObject<FakeWindow>("Web Browser");
  auto other = com::MakeObject<FakeWindow>("other");
  windows->Add(browser.get());
  windows->Add(other.get());
  EXPECT_EQ(windows->Item(com::Variant("WEB BROWSER")).value.get(), browser.get());
  EXPECT_EQ(windows->Item(com::Variant(std::int32_t{2})).value.get(), other.get());
  // Both the number 2 and the text "2" give the second window, so a window whose id is a number
  // cannot be found by that id through a text.
  EXPECT_EQ(windows->Item(com::Variant("2")).value.get(), other.get()) << "a text that is a number is a position";
  EXPECT_EQ(windows->Item(com::Variant(std::int32_t{3})).hr, com::E_INVALIDARG);
  EXPECT_EQ(windows->Item(com::Variant("missing")).hr, com::E_INVALIDARG);
  // A Utils object is no window item and is refused; the count of 2 at the end confirms that
  // neither this nor the failed Remove changed the collection.
  EXPECT_EQ(windows->Add(com::MakeObject<Utils>().get()).hr, com::E_UNEXPECTED);
  // Positions start at 1, so 0 is outside the list.
  EXPECT_EQ(windows->Remove(0).hr, com::E_INVALIDARG);
  EXPECT_EQ(windows->Count(), 2);
}

TEST(WindowsCollection, NewWindowMakesAWindowWithoutAddingIt) {
  auto windows = com::MakeObject<Windows>();
  // The factory is shared by all collections. It returns an owning pointer, so the new window
  // outlives the temporary it was made from.
  SetWindowFactory([] { return com::ComPtr<com::IDispatch>(com::MakeObject<FakeWindow>("new").get()); });
  auto made = windows->NewWindow();
  EXPECT_EQ(made.hr, com::S_OK);
  // The result is a plain dispatch pointer, so the dynamic_cast checks that the object really came
  // from this factory.
  EXPECT_NE(dynamic_cast<FakeWindow*>(made.value.get()), nullptr);
  EXPECT_EQ(windows->Count(), 0) << "NewWindow adds nothing";
  // Clearing the factory sets up the failing case and also keeps it from reaching tests that run
  // later.
  SetWindowFactory(nullptr);
  made = windows->NewWindow();
  EXPECT_EQ(made.hr, com::E_OUTOFMEMORY) << "no window classes: the window cannot be made";
  EXPECT_FALSE(made.value);
}

TEST(WindowsCollection, ClosedWindowsLiveUntilTheCollectionGoes) {
  // The test keeps its own reference outside the block, so the flag can still be read after the
  // collection has released the window.
  auto window = com::MakeObject<FakeWindow>("w");
  {
    auto windows = com::MakeObject<Windows>();
    windows->Add(window.get());
    window->CloseWindow();
    EXPECT_EQ(ClosedWindows::Size(), 1u);
    // A closed window is only listed, not destroyed yet. The end of the block releases the
    // collection, which destroys the listed windows and empties the list.
    EXPECT_FALSE(window->destroyed);
  }
  EXPECT_TRUE(window->destroyed);
  EXPECT_EQ(ClosedWindows::Size(), 0u);
}

class UtilitiesTest : public HostFixture {};

TEST_F(UtilitiesTest, MissingComponentsAnswerTheLookupFailure) {
  auto utils = com::MakeObject<Utils>();
  auto service = utils->NewWebService("http://example.org/service.wsdl");
  // The fixture has no such components registered, so each call ends with the lookup's own error
  // and an empty object. For the item list only some failure is required.
  EXPECT_EQ(service.hr, com::CO_E_CLASSSTRING) << "the ProgID lookup fails before any creation";
  EXPECT_FALSE(service.value);
  EXPECT_EQ(utils->NewXmlHttp().hr, com::CO_E_CLASSSTRING);
  EXPECT_TRUE(com::Failed(utils->NewItemList().hr));
}

TEST_F(UtilitiesTest, SplashShowsCentredTopMostAndClosesOnce) {
  // The bitmap is 4 wide and 2 high; the window must take exactly this size, which also goes into
  // the centring checked below.
  const std::string file = WriteSplashBitmap(4, 2);
  // The splash is one shared instance, so a window or colour left by one test would be seen by the
  // next.
  SplashWindow& splash = SplashWindow::Instance();
  EXPECT_FALSE(splash.Close()) << "Close before Show does nothing";
  EXPECT_EQ(splash.Show(file, -1), 1);
  // The handle is copied now so that it can still be tested after Close, when it must no longer
  // name a window.
  win::HWND w = splash.window();
  ASSERT_TRUE(win::IsWindow(w));
  EXPECT_EQ(win::GetClassName(w), "SPLASH");
  EXPECT_EQ(win::GetWindowText(w), "Banner");
  // WS_POPUP is the highest bit of the style, so the signed result is cast to DWORD before the
  // bits are compared.
  EXPECT_EQ(static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_STYLE)) & win::WS_POPUP, win::WS_POPUP);
  auto ex = static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_EXSTYLE));
  EXPECT_TRUE(ex & win::WS_EX_TOPMOST);
  EXPECT_TRUE(ex & win::WS_EX_TOOLWINDOW);
  EXPECT_FALSE(ex & win::WS_EX_LAYERED) << "-1 keeps the splash opaque";
  win::WNDCLASS wc;
  ASSERT_TRUE(win::GetClassInfo("SPLASH", wc));
  EXPECT_EQ(wc.style, win::CS_BYTEALIGNWINDOW | win::CS_BYTEALIGNCLIENT);
  EXPECT_EQ(wc.cbWndExtra, 30);
  EXPECT_EQ(wc.hCursor, win::IDC_WAIT);
  EXPECT_EQ(wc.hIcon, 0);
  win::RECT r;
  win::GetWindowRect(w, r);
  EXPECT_EQ(r.right - r.left, 4);
  EXPECT_EQ(r.bottom - r.top, 2);
  // Half of what the picture leaves free goes to each side: with a full-screen width of 1024, the
  // left edge is (1024 - 4) / 2 = 510.
  EXPECT_EQ(r.left, (win::GetSystemMetrics(win::SM_CXFULLSCREEN) - 4) / 2);
  EXPECT_EQ(r.top, (win::GetSystemMetrics(win::SM_CYFULLSCREEN) - 2) / 2);
  EXPECT_TRUE(splash.Close());
  EXPECT_FALSE(splash.Close());
  EXPECT_FALSE(win::IsWindow(w));
  EXPECT_FALSE(win::GetClassInfo("SPLASH", wc)) << "the class goes with the window";
}

// A transparent colour other than -1 is kept for later showings and keys the window's colour
// out; 0 means none.
TEST_F(UtilitiesTest, SplashKeepsItsTransparentColourUntilAnotherIsGiven) {
  const std::string file = WriteSplashBitmap(4, 2);
  SplashWindow& splash = SplashWindow::Instance();
  const struct {
    std::int64_t given;
    bool layered;
  } cases[] = {{0xFF00FF, true}, {-1, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    // Show is called again with a window already up, so the handle is read afresh on each round
    // instead of being kept from the first.
    splash.Show(file, c.given);
    const win::HWND w = splash.window();
    ASSERT_TRUE(win::IsWindow(w));
    EXPECT_EQ((static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_EXSTYLE)) & win::WS_EX_LAYERED) != 0, c.layered);
    std::uint32_t key = 0;
    win::DWORD flags = 0;
    // The call succeeds only for a layered window with attributes set, so its result must equal
    // the expected layering, false for the last case.
    EXPECT_EQ(win::GetLayeredWindowAttributes(w, &key, nullptr, &flags), c.layered);
    if (c.layered) {
      // The second case passes -1 and still expects 0xFF00FF, which proves that the colour of the
      // first showing was kept.
      EXPECT_EQ(key, 0xFF00FFu);
      EXPECT_EQ(flags, win::LWA_COLORKEY);
    }
  }
  // The shared instance outlives the test, so the window must be closed here.
  splash.Close();
}

}  // namespace
}  // namespace quorvane::testing
