// The host-painted frame: what is painted where for each caption style and activation state,
// recorded on a canvas; with the desktop's drawing library, a picture of the frame for review.
#include <gtest/gtest.h>

#include <vector>

#include "shell/CaptionButtons.h"
#include "shell/ShellFrame.h"
#include "shell/ShellFramePaint.h"
#include "win/canvas.h"
#include "win/desktop.h"
#include "win/menu.h"
#include "win/window.h"
#if QUORVANE_WITH_CAIRO
#include <filesystem>

#include "gtk/cairo_canvas.h"
#endif

namespace quorvane::testing {
namespace {

// Checks the shell's frame by painting it on a canvas that stores each drawing call as a record,
// so tests can compare kinds, rectangles and colours in paint order. The fixture makes a window on
// a desktop with a virtual clock and gives the frame colours distinct values, so a recorded colour
// tells which setting it came from. The recorder goes straight to PaintCustomFrame, or through
// WindowCanvasScope to HandleFrameMessage. The message tests read that method's optional answer:
// empty leaves the message to the system, a value is the reply.
struct Op {
  std::string kind{};
  // A line has no rectangle: its start is kept in left and top, its end in right and bottom.
  win::RECT r{};
  // The colour is in a. The meaning of b depends on the kind: the second colour of a gradient, the
  // format flags of a text, 0 for the rest.
  std::uint32_t a = 0, b = 0;
  std::string text{};
};

class RecordingCanvas final : public win::Canvas {
 public:
  void FillRect(const win::RECT& r, std::uint32_t c) override { ops.push_back({"fill", r, c}); }
  void Line(win::POINT f, win::POINT t, std::uint32_t c) override { ops.push_back({"line", {f.x, f.y, t.x, t.y}, c}); }
  void Gradient(const win::RECT& r, std::uint32_t f, std::uint32_t t, bool v) override {
    ops.push_back({v ? "vgradient" : "hgradient", r, f, t});
  }
  // Keeps only the destination and drops the pixel data, so a test can count and place pictures
  // but not compare their content.
  void Pixels(int x, int y, int w, int h, const std::uint32_t*, int) override { ops.push_back({"pixels", {x, y, x + w, y + h}}); }
  // The font weight is joined to the text, so one comparison such as "Benivo - Donors/700" checks
  // both.
  void Text(const win::RECT& r, std::string_view t, const win::FontSpec& f, std::uint32_t c, win::UINT format) override {
    ops.push_back({"text", r, c, format, std::string(t) + "/" + std::to_string(f.weight)});
  }
  std::vector<Op> ops;
};

class FramePaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::WNDCLASS wc;
    wc.lpszClassName = "FramePaintShell";
    wc.lpfnWndProc = [](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) { return win::DefWindowProc(h, m, w, l); };
    win::RegisterClass(wc);
    // Placed at 0, 0, so window and screen coordinates agree, and 640 by 200, the size the tests
    // pass on to the painting code.
    window = win::CreateWindowEx(0, "FramePaintShell", "Benivo", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 0, 0,
                                 640, 200, win::NullWindow);
    FrameColours& c = frame.Colours();
    c.darkActiveCaption = 0x00602000;
    c.lightActiveCaption = 0x00F0C080;
    c.inactiveCaption = 0x00A0A0A0;
    c.activeBorder = 0x00402010;
    c.inactiveBorder = 0x00808080;
    c.activeCaptionText = 0x00FFFFFF;
    c.inactiveCaptionText = 0x00404040;
    c.menuBar = 0x00E0E8F0;
  }
  // Declared before the frame: members are destroyed in reverse order, so the desktop is there
  // when SetUp makes the window and outlives the frame.
  win::Desktop desktop{win::DesktopOptions{.virtualClock = true}};
  win::HWND window{};
  ShellFrame frame;
};

TEST_F(FramePaintTest, TheCaptionFollowsItsStyleAndTheWindowsActivation) {
  struct Case {
    const char* style;
    bool active;
    const char* background;
    std::uint32_t colour, textColour;
  };
  // Two rows cover the fallbacks: an inactive window gets a plain fill in the inactive colour even
  // with a gradient style, and an unknown style name paints like "default".
  const Case cases[] = {
      {"default", true, "fill", 0x00602000, 0x00FFFFFF},
      {"gradient-horz", true, "hgradient", 0x00602000, 0x00FFFFFF},
      {"gradient-vert", true, "vgradient", 0x00602000, 0x00FFFFFF},
      {"gradient-horz", false, "fill", 0x00A0A0A0, 0x00404040},
      {"something else", true, "fill", 0x00602000, 0x00FFFFFF},
  };
  const win::RECT caption = CaptionRect(640);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + (c.active ? " active" : " inactive"));
    frame.SetCaptionStyle(c.style);
    RecordingCanvas canvas;
    PaintCustomFrame(frame, ShellCaptionButtons(), canvas, {window, 640, 200, c.active, true, "Benivo - Donors"});
    // Takes the first record whose rectangle is exactly the caption's. It must exist, since the
    // checks below read through the iterator and count from it.
    auto background = std::find_if(canvas.ops.begin(), canvas.ops.end(), [&](const Op& o) { return o.r == caption; });
    ASSERT_NE(background, canvas.ops.end());
    EXPECT_EQ(background->kind, c.background);
    EXPECT_EQ(background->a, c.colour);
    if (background->kind == "hgradient" || background->kind == "vgradient") {
      EXPECT_EQ(background->b, 0x00F0C080u);
    }
    // Buttons (three pictures) and the icon come after the background, then the title.
    int pictures = 0;
    // Each comparison adds 0 or 1. Counting starts at the background, so a picture painted before
    // it, which it would cover, is not counted.
    for (auto it = background; it != canvas.ops.end(); ++it) pictures += it->kind == "pixels";
    EXPECT_EQ(pictures, 4);
    const Op& title = canvas.ops.back();
    EXPECT_EQ(title.kind, "text");
    EXPECT_EQ(title.text, "Benivo - Donors/700");
    EXPECT_EQ(title.a, c.textColour);
    // The title starts 5 + 16 + 10 = 31 pixels in from the caption's left edge.
    EXPECT_EQ(title.r.left, caption.left + 5 + 16 + 10);
    EXPECT_TRUE(title.b & win::DT_END_ELLIPSIS);
    // The menu bar's background in the menu bar colour, right under the caption.
    auto menu = std::find_if(canvas.ops.begin(), canvas.ops.end(), [&](const Op& o) {
      // Found by its colour, which differs from each caption colour in the table, so the caption's
      // own fill cannot match.
      return o.kind == "fill" && o.a == 0x00E0E8F0u;
    });
    ASSERT_NE(menu, canvas.ops.end());
    EXPECT_EQ(menu->r.top, caption.bottom);
  }
}

TEST_F(FramePaintTest, TheFrameMessagesGoToTheCaptionButtonsOnlyWithACaptionStyle) {
  frame.SetShellWindow(window);
  win::RECT w;
  win::GetWindowRect(window, w);
  const win::RECT close = ShellCaptionButtons().ButtonRect(w, CaptionButtons::kClose, true);
  // The message carries the point in one value, y in the high word and x in the low word; here two
  // pixels inside the close button.
  const win::LPARAM at = (static_cast<win::LPARAM>(close.top + 2) << 16) | (close.left + 2);
  // The standard frame: the system's buttons act.
  EXPECT_FALSE(frame.HandleFrameMessage(window, win::WM_NCLBUTTONDOWN, win::HTCLOSE, at));
  frame.SetCaptionStyle("default");
  // Comparing the optional with 0 also demands that there is an answer, because an empty optional
  // never equals 0. The EXPECT_FALSE checks ask for the opposite: no answer at all.
  EXPECT_EQ(frame.HandleFrameMessage(window, win::WM_NCMOUSEMOVE, win::HTCLOSE, at), 0);
  EXPECT_EQ(ShellCaptionButtons().Image(CaptionButtons::kClose).State(), CaptionButtonImage::kHot);
  EXPECT_EQ(frame.HandleFrameMessage(window, win::WM_NCLBUTTONDOWN, win::HTCLOSE, at), 0);
  EXPECT_EQ(ShellCaptionButtons().Image(CaptionButtons::kClose).State(), CaptionButtonImage::kPressed);
  // Away from the buttons the system's own button codes are still eaten, the caption is not.
  const win::LPARAM away = (static_cast<win::LPARAM>(close.top + 2) << 16) | 200;
  EXPECT_EQ(frame.HandleFrameMessage(window, win::WM_NCLBUTTONDOWN, win::HTMAXBUTTON, away), 0);
  EXPECT_FALSE(frame.HandleFrameMessage(window, win::WM_NCLBUTTONDOWN, win::HTCAPTION, away));
  EXPECT_EQ(frame.HandleFrameMessage(window, win::WM_SYNCPAINT, 0, 0), 0);
  // Moves the mouse to y 500, below the 200 high window. The buttons come from
  // ShellCaptionButtons() and not from the fixture, so the pressed state left above could
  // otherwise reach a later test.
  ShellCaptionButtons().MouseMessage(window, win::WM_NCMOUSEMOVE, {0, 500});
}

// Counts the desktop's requests to paint the window's frame again.
class FrameRequests final : public win::WindowObserver {
 public:
  // Adds 1 for a Style change and 0 for other changes, so moves, text and the like do not count as
  // frame paints.
  void OnWindowChange(win::HWND, win::WindowChange change) override { count += change == win::WindowChange::Style; }
  int count = 0;
};

TEST_F(FramePaintTest, WithACaptionStyleOnlyActivationAndANewTitlePaintTheFrame) {
  frame.SetShellWindow(window);
  frame.SetCaptionStyle("default");
  // The first message makes the window paint its own frame and client area.
  frame.HandleFrameMessage(window, win::WM_SYNCPAINT, 0, 0);
  FrameRequests requests;
  // Set after the first message, so the painting that one causes stays out of the counts. The
  // desktop outlives this local observer, hence the reset to null at the end.
  desktop.SetWindowObserver(&requests);
  struct Case {
    const char* name;
    win::UINT msg;
    win::WPARAM wParam;
    const char* text;
    // A nonzero answer to WM_NCACTIVATE lets a deactivation go ahead, so that row expects 1
    // although nothing is painted.
    win::LRESULT result;
    int paints;
  };
  const Case cases[] = {
      {"deactivation", win::WM_NCACTIVATE, 0, nullptr, 1, 0},
      {"activation", win::WM_NCACTIVATE, 1, nullptr, 0, 1},
      {"a new title", win::WM_SETTEXT, 0, "Benivo - Gifts", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests.count = 0;
    const auto answer = frame.HandleFrameMessage(window, c.msg, c.wParam, reinterpret_cast<win::LPARAM>(c.text));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.result);
    EXPECT_EQ(requests.count, c.paints);
  }
  // The frame answered WM_SETTEXT itself, so the system gets no second chance to store the title;
  // it must already be in the window.
  EXPECT_EQ(win::GetWindowText(window), "Benivo - Gifts");
  desktop.SetWindowObserver(nullptr);
}

TEST_F(FramePaintTest, WithTheDesktopsFrameTheStripUnderTheMenuAndTheGutterArePaintedInTheClientArea) {
  frame.SetShellWindow(window);
  // The strip is three rows high. Under a menu row 0 takes the menu bar's colour and rows 1 and 2
  // the border's; without a menu the border colour fills all three.
  frame.Metrics().topGutterHeight = 3;
  FrameColours& c = frame.Colours();
  c.gutter = 0x00111111;
  c.gutterLeftLine = 0x00222222;
  c.gutterRightLine = 0x00333333;
  win::RECT client;
  win::GetClientRect(window, client);
  struct Case {
    const char* name;
    bool active, menu, userPanel;
    std::vector<std::pair<win::RECT, std::uint32_t>> erase;  // what WM_ERASEBKGND fills
    std::size_t paintFills;                                  // and WM_PAINT
  };
  // The strip is as wide as the client area but never narrower than kMinClientWidth, so in a
  // narrow window it runs past the right edge.
  const int right = std::max(client.right, ShellFrame::kMinClientWidth);
  const Case cases[] = {
      {"active, under a menu", true, true, false,
       {{{0, 0, right, 1}, 0x00E0E8F0u}, {{0, 1, right, 3}, 0x00402010u}}, 0},
      {"inactive, no menu", false, false, false, {{{0, 0, right, 3}, 0x00808080u}}, 0},
      {"with the user panel: the gutter", true, false, true, {{{0, 0, right, 3}, 0x00402010u}}, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    frame.SetUserPanelVisible(k.userPanel);
    if (k.active) win::SetActiveWindow(window);
    else win::SetActiveWindow(win::NullWindow);
    win::HMENU menu = k.menu ? win::CreateMenu() : win::HMENU{};
    if (k.menu) win::AppendMenu(menu, 0, 1, "File");
    win::SetMenu(window, menu);
    RecordingCanvas canvas;
    {
      // The canvas stands for the window's drawing surface only inside this block; the message has
      // to be handled before the scope ends.
      win::WindowCanvasScope scope(window, canvas);
      EXPECT_EQ(frame.HandleFrameMessage(window, win::WM_ERASEBKGND, 0, 0), 1);
    }
    // The count is asserted before the loop indexes the records, and it also shows that nothing
    // beyond the expected fills was painted.
    ASSERT_EQ(canvas.ops.size(), k.erase.size());
    for (std::size_t i = 0; i < k.erase.size(); ++i) {
      EXPECT_EQ(canvas.ops[i].r, k.erase[i].first) << i;
      EXPECT_EQ(canvas.ops[i].a, k.erase[i].second) << i;
    }
    RecordingCanvas paint;
    {
      win::WindowCanvasScope scope(window, paint);
      EXPECT_EQ(frame.HandleFrameMessage(window, win::WM_PAINT, 0, 0), 0);
    }
    ASSERT_EQ(paint.ops.size(), k.paintFills);
    if (k.paintFills) {
      const win::RECT g = frame.Gutter(client);
      // Order matters here: the left line, the right line, each one pixel wide, then the space
      // between them, so the three fills do not overlap.
      EXPECT_EQ(paint.ops[0].r, (win::RECT{g.left, g.top, g.left + 1, g.bottom}));
      EXPECT_EQ(paint.ops[0].a, 0x00222222u);
      EXPECT_EQ(paint.ops[1].r, (win::RECT{g.right - 1, g.top, g.right, g.bottom}));
      EXPECT_EQ(paint.ops[1].a, 0x00333333u);
      EXPECT_EQ(paint.ops[2].r, (win::RECT{g.left + 1, g.top, g.right - 1, g.bottom}));
      EXPECT_EQ(paint.ops[2].a, 0x00111111u);
    }
    // Takes the menu off again, so the next case starts from a window without one.
    win::SetMenu(window, win::HMENU{});
  }
  // Without a canvas (a paint message from the queue) nothing is drawn and the window is valid.
  EXPECT_EQ(frame.HandleFrameMessage(window, win::WM_PAINT, 0, 0), 0);
  EXPECT_TRUE(win::WindowPaintsClient(window));
  // With a caption style the strip belongs to the painted frame.
  frame.SetCaptionStyle("default");
  RecordingCanvas canvas;
  {
    win::WindowCanvasScope scope(window, canvas);
    EXPECT_EQ(frame.HandleFrameMessage(window, win::WM_ERASEBKGND, 0, 0), 1);
  }
  EXPECT_TRUE(canvas.ops.empty());
}

TEST_F(FramePaintTest, TheMainPageHearsOfAMaximiseARestoreAndTheEndOfAMove) {
  frame.SetShellWindow(window);
  std::vector<std::string> heard;
  // The zoomed mark is read at the moment of the call, so its presence proves the window was
  // already maximised when the main page was told.
  frame.Hooks().shellMessage = [&](const std::string& m, win::WPARAM w, win::LPARAM l) {
    heard.push_back(m + " " + std::to_string(w) + " " + std::to_string(l) + (win::IsZoomed(window) ? " zoomed" : ""));
  };
  // Without a main page nothing is told and the system handles the command.
  EXPECT_FALSE(frame.HandleFrameMessage(window, win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0));
  const win::HWND main = win::CreateWindowEx(0, "FramePaintShell", "", win::WS_CHILD, 0, 0, 10, 10, window);
  frame.SetPaneWindow(Pane::MainPage, main);
  struct Case {
    win::UINT msg;
    win::WPARAM wParam;
    // Being told and being consumed are separate: the end of a move reaches the main page, yet the
    // message is still left to the system.
    bool consumed;
    const char* heard;  // "" for nothing
  };
  // The system uses the low four bits of a WM_SYSCOMMAND code itself, so they must be masked
  // before comparing. SC_MAXIMIZE is 61488; with 2 added the page hears the unmasked 61490.
  const Case cases[] = {
      {win::WM_SYSCOMMAND, win::SC_MAXIMIZE | 2, true, "WM_SYSCOMMAND 61490 7 zoomed"},  // after the system's handling
      {win::WM_SYSCOMMAND, win::SC_RESTORE, true, "WM_SYSCOMMAND 61728 7"},
      {win::WM_SYSCOMMAND, win::SC_MINIMIZE, false, ""},
      {win::WM_EXITSIZEMOVE, 0, false, "WM_EXITSIZEMOVE 0 7"},
  };
  for (const Case& c : cases) {
    heard.clear();
    EXPECT_EQ(frame.HandleFrameMessage(window, c.msg, c.wParam, 7).has_value(), c.consumed) << c.wParam;
    EXPECT_EQ(heard.empty() ? std::string() : heard.front(), c.heard) << c.wParam;
  }
}

#if QUORVANE_WITH_CAIRO
TEST_F(FramePaintTest, APictureOfTheFrameForReview) {
  const std::string folder = QUORVANE_FRAME_ARTEFACTS;
  std::filesystem::create_directories(folder);
  frame.SetCaptionStyle("gradient-horz");
  // Moves the mouse away from the buttons first, so none is drawn hot or pressed in the pictures.
  ShellCaptionButtons().MouseMessage(window, win::WM_NCMOUSEMOVE, {0, 500});
  struct Shot {
    const char* file;
    bool active;
  };
  for (const Shot& s : {Shot{"/frame-active.png", true}, Shot{"/frame-inactive.png", false}}) {
    const std::string path = folder + s.file;
    ASSERT_TRUE(gtk::PaintToPng(640, 200, [&](win::Canvas& canvas) {
      // The frame painting does not cover the client area, so a white ground is laid under it
      // first.
      canvas.FillRect({0, 0, 640, 200}, 0x00FFFFFF);
      PaintCustomFrame(frame, ShellCaptionButtons(), canvas, {window, 640, 200, s.active, true,
                                                               "Benivo - Donors - a long title that the caption cuts short "
                                                               "before it reaches the caption buttons on the right"});
    }, path));
    // Guards only against an empty or broken file; the picture itself is not compared with
    // anything.
    EXPECT_GT(std::filesystem::file_size(path), 500u);
  }
}
#endif

}  // namespace
}  // namespace quorvane::testing
