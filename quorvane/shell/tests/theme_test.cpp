// Themes read from a theme folder: the frame's metrics and colours, the control colours
// behind the exported getters, the OS-version sections, keys a theme lacks keeping the
// previous theme's values, and refused names.
#include <filesystem>
#include <fstream>

#include "HostTestSupport.h"
#include "shell/ShellFrame.h"
#include "shell/Theme.h"
#include "win/system.h"

namespace quorvane {
namespace {

class ThemeTest : public testing::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    Host().themeDirectory = (root_ / "themes").string();
  }
  void TearDown() override {
    win::SetReportedVersion(win::OSVERSIONINFO{});
    HostFixture::TearDown();
  }
  void WriteTheme(const std::string& name, const std::string& ini) {
    std::filesystem::create_directories(root_ / "themes" / name);
    std::ofstream(root_ / "themes" / name / "theme.ini") << ini;
  }
};

TEST_F(ThemeTest, ColoursStartAtTheirInitialValues) {
  EXPECT_EQ(GetListAltRowColor(), 0xEFF7F7u);
  EXPECT_EQ(GetHeadingBackColor(), 0xDEE7EFu);
  EXPECT_EQ(GetButtonDownColor(), 0xBDCBCEu);
  EXPECT_EQ(GetControlForeColor(), 0u);
}

TEST_F(ThemeTest, AppliesTheFrameAndControlSections) {
  WriteTheme("blue",
             "[frame]\ntoolbar-height=40\nmenu-width=160\ntitlebar-height=48\ngutter-color=255\ncaption-style=painted\n"
             "[appmenu]\ncolor-background=65280\n"
             "[controls]\nlist-row-color=1193046\nbutton-back-color=16\n");
  ASSERT_EQ(ApplyTheme("blue"), com::S_OK);
  EXPECT_EQ(CurrentThemeName(), "blue");
  const FrameMetrics& m = Frame().Metrics();
  EXPECT_EQ(m.toolbarHeight, 40);
  EXPECT_EQ(m.menuWidth, 160);
  EXPECT_EQ(m.themeTitlebarHeight, 48);
  EXPECT_EQ(m.statusbarHeight, FrameMetrics{}.statusbarHeight);  // missing: unchanged
  EXPECT_EQ(Frame().Colours().gutter, 255u);
  EXPECT_EQ(Frame().Colours().menuBar, 65280u);
  EXPECT_EQ(Frame().CaptionStyle(), "painted");
  EXPECT_EQ(GetListRowColor(), 0x123456u);
  EXPECT_EQ(GetButtonBackColor(), 16u);
  EXPECT_EQ(GetListAltRowColor(), 0xEFF7F7u);
}

TEST_F(ThemeTest, KeysAThemeLacksKeepThePreviousThemesValues) {
  WriteTheme("first", "[controls]\nheading-fore-color=7\nlist-row-color=8\n");
  WriteTheme("second", "[controls]\nlist-row-color=9\n");
  ApplyTheme("first");
  ApplyTheme("second");
  EXPECT_EQ(GetHeadingForeColor(), 7u);
  EXPECT_EQ(GetListRowColor(), 9u);
}

TEST_F(ThemeTest, PrefersTheSectionOfTheOsVersionWithEntries) {
  struct Case {
    const char* what;
    const char* ini;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"major.minor first", "[controls]\nlist-row-color=1\n[controls.5]\nlist-row-color=2\n[controls.5.1]\nlist-row-color=3\n", 3},
      {"then major", "[controls]\nlist-row-color=1\n[controls.5]\nlist-row-color=2\n", 2},
      {"an empty section is passed over", "[controls]\nlist-row-color=1\n[controls.5.1]\n", 1},
      {"another version's section is not read", "[controls]\nlist-row-color=1\n[controls.6.1]\nlist-row-color=4\n", 1},
  };
  win::OSVERSIONINFO os;
  os.dwMajorVersion = 5;
  os.dwMinorVersion = 1;
  win::SetReportedVersion(os);
  for (const Case& c : cases) {
    WriteTheme("v", c.ini);
    ApplyTheme("v");
    EXPECT_EQ(GetListRowColor(), c.expected) << c.what;
  }
}

TEST_F(ThemeTest, RefusesBadNamesAndToleratesAMissingFile) {
  WriteTheme("ok", "[controls]\nlist-row-color=5\n");
  ASSERT_EQ(ApplyTheme("ok"), com::S_OK);
  EXPECT_EQ(ApplyTheme(std::string(255, 'a')), com::E_INVALIDARG);
  EXPECT_EQ(ApplyTheme(""), com::E_INVALIDARG);
  EXPECT_EQ(CurrentThemeName(), "ok");
  EXPECT_EQ(ApplyTheme(std::string(254, 'a')), com::S_OK);  // no such folder: nothing read
  EXPECT_EQ(CurrentThemeName(), std::string(254, 'a'));
  EXPECT_EQ(GetListRowColor(), 5u);
  // The limit counts UTF-16 units: 127 two-byte letters are 127 units.
  std::string wide;
  for (int i = 0; i < 127; ++i) wide += "\xC3\xA9";
  EXPECT_EQ(ApplyTheme(wide), com::S_OK);
}

TEST_F(ThemeTest, EatEnterOrEscapeSetsTheKeyConsumedFlag) {
  Host().enterOrEscapeEaten = false;
  EatEnterOrEscape();
  EXPECT_TRUE(Host().enterOrEscapeEaten);
}

}  // namespace
}  // namespace quorvane
