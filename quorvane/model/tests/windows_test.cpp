// The windows collection, the closed-window list, the utilities' failures and the splash
// window.
#include <fstream>

#include "HostTestSupport.h"
#include "state/SplashWindow.h"
#include "model/Utils.h"
#include "model/Windows.h"
#include "com/late.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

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
  EXPECT_EQ(windows->Item(com::Variant("2")).value.get(), other.get()) << "a text that is a number is a position";
  EXPECT_EQ(windows->Item(com::Variant(std::int32_t{3})).hr, com::E_INVALIDARG);
  EXPECT_EQ(windows->Item(com::Variant("missing")).hr, com::E_INVALIDARG);
  EXPECT_EQ(windows->Add(com::MakeObject<Utils>().get()).hr, com::E_UNEXPECTED);
  EXPECT_EQ(windows->Remove(0).hr, com::E_INVALIDARG);
  EXPECT_EQ(windows->Count(), 2);
  EXPECT_EQ(windows->NewWindow().hr, com::E_NOTIMPL);
  EXPECT_EQ(windows->Count(), 2) << "NewWindow adds nothing";
}

TEST(WindowsCollection, ClosedWindowsLiveUntilTheCollectionGoes) {
  auto window = com::MakeObject<FakeWindow>("w");
  {
    auto windows = com::MakeObject<Windows>();
    windows->Add(window.get());
    window->CloseWindow();
    EXPECT_EQ(ClosedWindows::Size(), 1u);
    EXPECT_FALSE(window->destroyed);
  }
  EXPECT_TRUE(window->destroyed);
  EXPECT_EQ(ClosedWindows::Size(), 0u);
}

class UtilitiesTest : public HostFixture {};

TEST_F(UtilitiesTest, MissingComponentsAnswerTheLookupFailure) {
  auto utils = com::MakeObject<Utils>();
  auto service = utils->NewWebService("http://example.org/service.wsdl");
  EXPECT_EQ(service.hr, com::CO_E_CLASSSTRING) << "the ProgID lookup fails before any creation";
  EXPECT_FALSE(service.value);
  EXPECT_EQ(utils->NewXmlHttp().hr, com::CO_E_CLASSSTRING);
  EXPECT_TRUE(com::Failed(utils->NewItemList().hr));
}

TEST_F(UtilitiesTest, SplashShowsCentredTopMostAndClosesOnce) {
  // A 4 x 2 pixel, 24-bit bitmap file.
  std::string bmp(54 + 2 * 12, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 4);
  put32(22, 2);
  bmp[26] = 1;
  bmp[28] = 24;
  std::string file = (root_ / "app/quorvane.bmp").string();
  std::ofstream(file, std::ios::binary) << bmp;

  SplashWindow& splash = SplashWindow::Instance();
  EXPECT_FALSE(splash.Close()) << "Close before Show does nothing";
  EXPECT_EQ(splash.Show(file, -1), 1);
  win::HWND w = splash.window();
  ASSERT_TRUE(win::IsWindow(w));
  EXPECT_EQ(win::GetClassName(w), "SPLASH");
  auto ex = static_cast<win::DWORD>(win::GetWindowLong(w, win::GWL_EXSTYLE));
  EXPECT_TRUE(ex & win::WS_EX_TOPMOST);
  EXPECT_TRUE(ex & win::WS_EX_TOOLWINDOW);
  win::RECT r;
  win::GetWindowRect(w, r);
  EXPECT_EQ(r.right - r.left, 4);
  EXPECT_EQ(r.left, (win::GetSystemMetrics(win::SM_CXFULLSCREEN) - 4) / 2);
  EXPECT_TRUE(splash.Close());
  EXPECT_FALSE(splash.Close());
  EXPECT_FALSE(win::IsWindow(w));
}

}  // namespace
}  // namespace quorvane::testing
