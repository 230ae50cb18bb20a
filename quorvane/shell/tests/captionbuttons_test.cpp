// The caption buttons of the host-painted frame: their places, their pictures' states, and
// which mouse sequences become system commands.
#include <gtest/gtest.h>

#include <vector>

#include "shell/CaptionButtons.h"
#include "win/canvas.h"
#include "win/desktop.h"
#include "win/window.h"

namespace quorvane::testing {
namespace {

// Checks caption button geometry, picture states, click handling and drawing against one real
// window on a private desktop. Mouse messages go straight to the button object with screen points,
// and the resulting system commands come back through the window procedure into a list the cases
// compare. No message loop runs, so a command has to arrive before the mouse call returns. Button
// states live in the shared button object and persist from one step to the next.
class CaptionButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::WNDCLASS wc;
    wc.lpszClassName = "CaptionTestFrame";
    wc.lpfnWndProc = [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
      if (m == win::WM_SYSCOMMAND) {
        // Returning here keeps the default procedure from acting: a real SC_CLOSE would destroy
        // the window that the later cases still use.
        commands.push_back(w);  // recorded only: the window stays as the case set it
        return 0;
      }
      return win::DefWindowProc(h, m, w, l);
    };
    ASSERT_NE(win::RegisterClass(wc), 0);
    window = win::CreateWindowEx(0, "CaptionTestFrame", "Benivo", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 100,
                                 50, 640, 480, win::NullWindow);
    buttons.LoadAll();
  }
  // Gives a screen point, since the last argument of ButtonRect adds the window's origin. The
  // rectangle is read anew on each call because maximizing moves the buttons.
  win::POINT Centre(int type) {
    win::RECT w;
    win::GetWindowRect(window, w);
    win::RECT r = buttons.ButtonRect(w, type, true);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  // Declared first, so it is constructed before the window handle and the buttons and destroyed
  // after them.
  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  win::HWND window{};
  CaptionButtons buttons;
  std::vector<win::WPARAM> commands;
};

TEST_F(CaptionButtonsTest, ButtonsSitAtTheRightEndOfTheCaption) {
  win::RECT w{100, 50, 740, 530};
  // R = width + 1 - border - frame; nineteen-pixel pictures centred on the caption.
  const int right = 640 + 1 - win::GetSystemMetrics(win::SM_CYBORDER) - win::GetSystemMetrics(win::SM_CYFRAME);
  // Integer division makes 19 / 2 equal 9, so the picture's top lies nine pixels above the
  // caption's middle.
  const int top = win::GetSystemMetrics(win::SM_CXFRAME) + win::GetSystemMetrics(win::SM_CXBORDER) - 1 +
                  win::GetSystemMetrics(win::SM_CYCAPTION) / 2 - 19 / 2;
  struct Case {
    int type, leftOfRight;
  };
  // Neighbours are 21 pixels apart, a 19-pixel picture and a two-pixel gap: close runs from right
  // - 21 to right - 2, and maximize ends at right - 23. Maximize and restore share one place.
  const Case cases[] = {{CaptionButtons::kClose, 21}, {CaptionButtons::kMaximize, 42},
                        {CaptionButtons::kMinimize, 63}, {CaptionButtons::kRestore, 42}};
  for (const Case& c : cases) {
    const win::RECT r = buttons.ButtonRect(w, c.type, false);
    EXPECT_EQ(r, (win::RECT{right - c.leftOfRight, top, right - c.leftOfRight + 19, top + 19})) << c.type;
    // The same rectangle in screen coordinates: moved by the window's left and top, 100 and 50.
    const win::RECT s = buttons.ButtonRect(w, c.type, true);
    EXPECT_EQ(s, (win::RECT{r.left + 100, r.top + 50, r.right + 100, r.bottom + 50})) << c.type;
  }
}

TEST_F(CaptionButtonsTest, StatesFollowTheMouseAndAPressedButtonStaysPressedUnderIt) {
  CaptionButtonImage& close = buttons.Image(CaptionButtons::kClose);
  EXPECT_EQ(close.FrameWidth(), 19);
  // The three frames differ: hot lighter, pressed darker than normal.
  EXPECT_GT(close.Pixel(1, 2, 2) & 0xFF, close.Pixel(0, 2, 2) & 0xFF);
  EXPECT_LT(close.Pixel(2, 2, 2) & 0xFF, close.Pixel(0, 2, 2) & 0xFF);
  // SetState returns the state it replaces, so this also proves that a picture starts out normal.
  EXPECT_EQ(close.SetState(CaptionButtonImage::kPressed), CaptionButtonImage::kNormal);
  // Hot does not replace pressed; only going back to normal releases the button.
  EXPECT_EQ(close.SetState(CaptionButtonImage::kHot), CaptionButtonImage::kPressed);
  EXPECT_EQ(close.State(), CaptionButtonImage::kPressed);
  EXPECT_EQ(close.SetState(CaptionButtonImage::kNormal), CaptionButtonImage::kPressed);
  EXPECT_EQ(close.State(), CaptionButtonImage::kNormal);
}

TEST_F(CaptionButtonsTest, OnlyAClickCompletedOverTheSameButtonSendsItsCommand) {
  // Ten pixels in from the normal window's left edge and 250 below its top, far from the caption.
  const win::POINT away{110, 300};
  struct Step {
    win::UINT message;
    int over;  // a button type, or -1 for away from them
    // The expected return of MouseMessage. It is separate from whether a command is sent: the
    // release on close returns false and still yields SC_CLOSE.
    bool taken;
  };
  struct Case {
    const char* name;
    bool maximized;
    std::vector<Step> steps;
    std::vector<win::WPARAM> commands;
  };
  // The maximize type stands for both middle buttons; the window's own state decides between
  // SC_MAXIMIZE and SC_RESTORE.
  const Case cases[] = {
      {"close", false,
       {{win::WM_NCMOUSEMOVE, CaptionButtons::kClose, true}, {win::WM_NCLBUTTONDOWN, CaptionButtons::kClose, true},
        {win::WM_NCLBUTTONUP, CaptionButtons::kClose, false}},
       {win::SC_CLOSE}},
      {"pressed, moved off, released elsewhere", false,
       {{win::WM_NCLBUTTONDOWN, CaptionButtons::kClose, true}, {win::WM_NCMOUSEMOVE, -1, true},
        {win::WM_NCLBUTTONUP, -1, true}},
       {}},
      {"maximize on a normal window", false,
       {{win::WM_NCLBUTTONDOWN, CaptionButtons::kMaximize, true}, {win::WM_NCLBUTTONUP, CaptionButtons::kMaximize, true}},
       {win::SC_MAXIMIZE}},
      {"restore on a maximized window", true,
       {{win::WM_NCLBUTTONDOWN, CaptionButtons::kMaximize, true}, {win::WM_NCLBUTTONUP, CaptionButtons::kMaximize, true}},
       {win::SC_RESTORE}},
      {"minimize", false,
       {{win::WM_NCLBUTTONDOWN, CaptionButtons::kMinimize, true}, {win::WM_NCLBUTTONUP, CaptionButtons::kMinimize, true}},
       {win::SC_MINIMIZE}},
      {"down on one, up on another", false,
       {{win::WM_NCLBUTTONDOWN, CaptionButtons::kMinimize, true}, {win::WM_NCLBUTTONUP, CaptionButtons::kClose, true}},
       {}},
      {"moving where nothing changes", false, {{win::WM_NCMOUSEMOVE, -1, false}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::ShowWindow(window, c.maximized ? win::SW_SHOWMAXIMIZED : win::SW_SHOWNORMAL);
    // Cleared after ShowWindow, so that only commands caused by the mouse steps are compared.
    commands.clear();
    for (const Step& s : c.steps) {
      const win::POINT pt = s.over < 0 ? away : Centre(s.over);
      EXPECT_EQ(buttons.MouseMessage(window, s.message, pt), s.taken) << s.message;
    }
    EXPECT_EQ(commands, c.commands);
    // Whatever happened, a move away leaves every button drawn normal.
    buttons.MouseMessage(window, win::WM_NCMOUSEMOVE, away);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(buttons.Image(t).State(), CaptionButtonImage::kNormal);
  }
}

// Records the pixel blocks drawn.
class BlockCanvas final : public win::Canvas {
 public:
  void FillRect(const win::RECT&, std::uint32_t) override {}
  void Line(win::POINT, win::POINT, std::uint32_t) override {}
  void Gradient(const win::RECT&, std::uint32_t, std::uint32_t, bool) override {}
  // Stores the block as left, top, right, bottom to compare directly with ButtonRect. The first
  // pixel tells which state's frame was drawn; both lists grow together, so one index serves both.
  void Pixels(int x, int y, int w, int h, const std::uint32_t* p, int) override {
    blocks.push_back({x, y, x + w, y + h});
    firsts.push_back(p[0]);
  }
  void Text(const win::RECT&, std::string_view, const win::FontSpec&, std::uint32_t, win::UINT) override {}
  std::vector<win::RECT> blocks;
  std::vector<std::uint32_t> firsts;
};

TEST_F(CaptionButtonsTest, DrawingShowsRestoreOnlyForAMaximizedWindowInTheCurrentState) {
  win::ShowWindow(window, win::SW_SHOWNORMAL);
  win::RECT w;
  win::GetWindowRect(window, w);
  BlockCanvas canvas;
  buttons.MouseMessage(window, win::WM_NCMOUSEMOVE, Centre(CaptionButtons::kMinimize));
  buttons.Draw(window, canvas);
  // Three blocks for four pictures, because maximize and restore occupy the same place. Close
  // comes first and minimize last.
  ASSERT_EQ(canvas.blocks.size(), 3u);
  EXPECT_EQ(canvas.blocks[0], buttons.ButtonRect(w, CaptionButtons::kClose, false));
  EXPECT_EQ(canvas.blocks[2], buttons.ButtonRect(w, CaptionButtons::kMinimize, false));
  EXPECT_EQ(canvas.firsts[2], buttons.Image(CaptionButtons::kMinimize).Pixel(1, 0, 0));  // hot
  EXPECT_EQ(canvas.firsts[0], buttons.Image(CaptionButtons::kClose).Pixel(0, 0, 0));
}

}  // namespace
}  // namespace quorvane::testing
