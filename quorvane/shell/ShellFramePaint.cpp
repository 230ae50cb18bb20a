// The host-painted frame (ShellFramePaint.h).
#include "shell/ShellFramePaint.h"

#include <vector>

#include "shell/CaptionButtons.h"
#include "shell/ShellFrame.h"
#include "win/canvas.h"
#include "win/desktop.h"

namespace quorvane {
namespace {

constexpr int kIconSize = 16;

// The small window icon (16 x 16): a rounded blue tile with a light mark.
const std::vector<std::uint32_t>& SmallIcon() {
  static const std::vector<std::uint32_t> icon = [] {
    std::vector<std::uint32_t> px(kIconSize * kIconSize, 0x00A06020);
    for (int y = 0; y < kIconSize; ++y)
      for (int x = 0; x < kIconSize; ++x) {
        const bool corner = (x == 0 || x == kIconSize - 1) && (y == 0 || y == kIconSize - 1);
        const bool mark = (x >= 4 && x <= 5 && y >= 3 && y <= 12) || ((y == 3 || y == 7 || y == 12) && x >= 4 && x <= 10) ||
                          (x == 11 && ((y >= 4 && y <= 6) || (y >= 8 && y <= 11)));
        if (corner) px[y * kIconSize + x] = 0x00C0C0C0;
        else if (mark) px[y * kIconSize + x] = 0x00F8F0E8;
      }
    return px;
  }();
  return icon;
}

}  // namespace

win::RECT CaptionRect(int width) {
  const int frame = win::GetSystemMetrics(win::SM_CXFRAME);
  return {frame, frame, width - frame, frame + win::GetSystemMetrics(win::SM_CYCAPTION)};
}

void PaintCustomFrame(const ShellFrame& frame, const CaptionButtons& buttons, win::Canvas& canvas,
                      const FramePaintState& s) {
  const FrameColours& c = frame.Colours();
  const std::uint32_t border = s.active ? c.activeBorder : c.inactiveBorder;
  const int w = s.width, h = s.height;
  const int fx = win::GetSystemMetrics(win::SM_CXFRAME), fy = win::GetSystemMetrics(win::SM_CYFRAME);
  const win::RECT caption = CaptionRect(w);

  // The outer edges: light top and left, shadow right and bottom.
  canvas.FillRect({0, 0, w, 1}, c.lightEdge);
  canvas.FillRect({0, 0, 1, h}, c.lightEdge);
  canvas.FillRect({w - 1, 0, w, h}, c.shadowEdge);
  canvas.FillRect({0, h - 1, w, h}, c.shadowEdge);

  // The menu bar's background, then the top gutter rows under it, in the frame's colours.
  int below = caption.bottom;
  if (s.hasMenu) {
    const int menu = win::GetSystemMetrics(win::SM_CYMENU);
    canvas.FillRect({fx, below, w - fx, below + menu}, c.menuBar);
    below += menu;
  }
  if (const int gutter = frame.Metrics().topGutterHeight; gutter > 0)
    canvas.FillRect({fx, below, w - fx, below + gutter}, border);

  // The sizing borders left, right and bottom (and the strip above the caption).
  canvas.FillRect({1, 1, w - 1, fy}, border);
  canvas.FillRect({1, fy, fx, h - 1}, border);
  canvas.FillRect({w - fx, fy, w - 1, h - 1}, border);
  canvas.FillRect({fx, h - fy, w - fx, h - 1}, border);

  // The caption: its background by style, the line along its bottom, the buttons, the icon
  // and the title after it.
  const std::string& style = frame.CaptionStyle();
  if (!s.active) canvas.FillRect(caption, c.inactiveCaption);
  else if (style == "gradient-horz") canvas.Gradient(caption, c.darkActiveCaption, c.lightActiveCaption, false);
  else if (style == "gradient-vert") canvas.Gradient(caption, c.darkActiveCaption, c.lightActiveCaption, true);
  else canvas.FillRect(caption, c.darkActiveCaption);  // "default" and any other style
  canvas.FillRect({caption.left, caption.bottom - 1, caption.right, caption.bottom}, border);
  if (!win::IsNull(s.window)) buttons.Draw(s.window, canvas);
  const int iconX = caption.left + 5, iconY = caption.top + (caption.Height() - kIconSize) / 2;
  canvas.Pixels(iconX, iconY, kIconSize, kIconSize, SmallIcon().data(), kIconSize);
  // The title stops before the leftmost caption button.
  win::RECT wr{0, 0, w, h};
  const int buttonsLeft = buttons.ButtonRect(wr, CaptionButtons::kMinimize, false).left;
  const win::RECT text{iconX + kIconSize + 10, caption.top, std::max(iconX + kIconSize + 10, buttonsLeft - 4),
                       caption.bottom - 1};
  canvas.Text(text, s.title, win::FontSpec{"Tahoma", 8, 700}, s.active ? c.activeCaptionText : c.inactiveCaptionText,
              win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_END_ELLIPSIS);
}

void PaintMenuStrip(const ShellFrame& frame, win::Canvas& canvas, const win::RECT& client, bool active,
                    bool hasMenu) {
  const FrameColours& c = frame.Colours();
  int row = client.top;
  if (hasMenu) {
    canvas.FillRect({client.left, row, client.right, row + 1}, c.menuBar);
    ++row;
  }
  const int bottom = client.top + frame.Metrics().topGutterHeight;
  if (bottom > row)
    canvas.FillRect({client.left, row, client.right, bottom}, active ? c.activeBorder : c.inactiveBorder);
}

void PaintGutter(const ShellFrame& frame, win::Canvas& canvas, const win::RECT& client) {
  if (!frame.IsUserPanelVisible()) return;
  const win::RECT g = frame.Gutter(client);
  if (g.Width() <= 0 || g.Height() <= 0) return;
  const FrameColours& c = frame.Colours();
  canvas.FillRect({g.left, g.top, g.left + 1, g.bottom}, c.gutterLeftLine);
  canvas.FillRect({g.right - 1, g.top, g.right, g.bottom}, c.gutterRightLine);
  if (g.Width() > 2) canvas.FillRect({g.left + 1, g.top, g.right - 1, g.bottom}, c.gutter);
}

CaptionButtons& ShellCaptionButtons() {
  static CaptionButtons* buttons = [] {
    auto* b = new CaptionButtons;  // lives with the process, as the frame's own pictures do
    b->LoadAll();
    return b;
  }();
  return *buttons;
}

}  // namespace quorvane
