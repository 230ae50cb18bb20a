// The shell frame's caption buttons (CaptionButtons.h).
#include "shell/CaptionButtons.h"

#include <algorithm>
#include <cstdlib>

#include "win/canvas.h"
#include "win/desktop.h"
#include "win/queue.h"
#include "win/window.h"

namespace quorvane {
namespace {

constexpr int kSide = 19;

std::uint32_t Grey(int v) {
  const auto c = static_cast<std::uint32_t>(std::clamp(v, 0, 255));
  return c | (c << 8) | (c << 16);
}

// Whether the symbol of button resource `id` covers pixel x, y of a 19 x 19 frame.
bool Symbol(int id, int x, int y) {
  const int a = 5, b = 13;  // the symbol's box
  if (x < a || x > b || y < a || y > b) return false;
  switch (id) {
    case 153:  // a cross, two pixels thick
      return std::abs(x - y) <= 0 || std::abs(x + y - (a + b)) <= 0 || std::abs(x - y) == 1 ||
             std::abs(x + y - (a + b)) == 1;
    case 154:  // a window: frame with a thick top
      return x == a || x == b || y == b || y <= a + 1;
    case 155:  // a bar at the bottom
      return y >= b - 1;
    case 156: {  // two overlapping windows
      const bool back = (x >= a + 3 && (y == a || y == a + 1)) || (x == b && y <= b - 3) ||
                        (y == b - 3 && x >= b - 2);
      const bool front = x <= b - 3 && y >= a + 3 &&
                         (x == a || x == b - 3 || y == b || y <= a + 4);
      return back || front;
    }
  }
  return false;
}

}  // namespace

bool CaptionButtonImage::Load(int resourceId) {
  frameWidth_ = kSide;
  frameHeight_ = kSide;
  const int width = 3 * kSide;
  pixels_.assign(static_cast<std::size_t>(width * kSide), 0);
  const int squares[3] = {128, 160, 96}, symbols[3] = {230, 255, 200};  // normal, hot, pressed
  for (int f = 0; f < 3; ++f)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool edge = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
        const int v = Symbol(resourceId, x, y) ? symbols[f] : edge ? squares[f] - 32 : squares[f];
        pixels_[static_cast<std::size_t>(y * width + f * kSide + x)] = Grey(v);
      }
  return true;
}

int CaptionButtonImage::SetState(int newState) {
  const int old = state_;
  if (!(old == kPressed && newState == kHot)) state_ = newState;
  return old;
}

std::uint32_t CaptionButtonImage::Pixel(int frame, int x, int y) const {
  return pixels_.at(static_cast<std::size_t>(y * 3 * frameWidth_ + frame * frameWidth_ + x));
}

void CaptionButtonImage::Draw(win::Canvas& canvas, int x, int y) const {
  if (pixels_.empty()) return;
  canvas.Pixels(x, y, frameWidth_, frameHeight_, pixels_.data() + static_cast<std::size_t>(frameWidth_ * state_),
                3 * frameWidth_);
}

void CaptionButtons::LoadAll() {
  for (std::size_t i = 0; i < images_.size(); ++i) images_[i].Load(kResourceIds[i]);
}

win::RECT CaptionButtons::ButtonRect(const win::RECT& w, int type, bool screen) const {
  const int right = (w.right - w.left) + 1 - win::GetSystemMetrics(win::SM_CYBORDER) -
                    win::GetSystemMetrics(win::SM_CYFRAME);
  const int topBase = win::GetSystemMetrics(win::SM_CXFRAME) + win::GetSystemMetrics(win::SM_CXBORDER) - 1;
  const auto width = [&](int t) { return images_[static_cast<std::size_t>(t)].FrameWidth(); };
  const CaptionButtonImage& image = images_[static_cast<std::size_t>(type)];
  win::RECT r;
  r.top = topBase + win::GetSystemMetrics(win::SM_CYCAPTION) / 2 - image.FrameHeight() / 2;
  r.bottom = r.top + image.FrameHeight();
  switch (type) {
    case kClose: r.left = right - width(kClose) - 2; r.right = right - 2; break;
    case kMaximize: r.left = right - (width(kClose) + width(kMaximize) + 4); r.right = r.left + width(kMaximize); break;
    case kMinimize:
      r.left = right - (width(kClose) + width(kMaximize) + width(kMinimize) + 6);
      r.right = r.left + width(kMinimize);
      break;
    default: r.left = right - (width(kClose) + width(kRestore) + 4); r.right = r.left + width(kRestore); break;
  }
  if (screen) {
    r.left += w.left;
    r.right += w.left;
    r.top += w.top;
    r.bottom += w.top;
  }
  return r;
}

namespace {

bool Maximized(win::HWND window) {
  win::WINDOWPLACEMENT wp;
  return win::GetWindowPlacement(window, wp) && wp.showCmd == win::SW_SHOWMAXIMIZED;
}

}  // namespace

void CaptionButtons::Draw(win::HWND window, win::Canvas& canvas) const {
  win::RECT w;
  if (!win::GetWindowRect(window, w)) return;
  const auto draw = [&](int type) {
    const win::RECT r = ButtonRect(w, type, false);
    images_[static_cast<std::size_t>(type)].Draw(canvas, r.left, r.top);
  };
  draw(kClose);
  draw(Maximized(window) ? kRestore : kMaximize);
  draw(kMinimize);
}

bool CaptionButtons::MouseMessage(win::HWND window, win::UINT message, win::POINT pt) {
  if (message != win::WM_NCMOUSEMOVE && message != win::WM_NCLBUTTONDOWN && message != win::WM_NCLBUTTONUP)
    return false;
  win::RECT w;
  if (!win::GetWindowRect(window, w)) return false;
  bool over[4];
  bool changed = false;
  int restoreOld = 0, restoreNew = 0;
  for (int t = 0; t < 4; ++t) {
    over[t] = ButtonRect(w, t, true).Contains(pt);
    const int wanted = over[t] ? (message == win::WM_NCLBUTTONDOWN ? CaptionButtonImage::kPressed
                                                                     : CaptionButtonImage::kHot)
                               : CaptionButtonImage::kNormal;
    CaptionButtonImage& image = images_[static_cast<std::size_t>(t)];
    const int old = image.SetState(wanted);
    if (t == kRestore) {
      restoreOld = old;
      restoreNew = image.State();
    } else if (old != image.State()) {
      changed = true;
    }
  }
  if (message == win::WM_NCLBUTTONUP) {
    // A click completes only over the button that went down.
    auto pressed = [&](int t) { return images_[static_cast<std::size_t>(t)].State() == CaptionButtonImage::kPressed; };
    if (over[kClose] && pressed(kClose)) {
      win::SendMessage(window, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
      images_[kClose].SetState(CaptionButtonImage::kNormal);
      return false;
    }
    // The restore button shares the maximize button's place; the maximize button's press counts.
    if (over[kMaximize] && pressed(kMaximize)) {
      win::SendMessage(window, win::WM_SYSCOMMAND, Maximized(window) ? win::SC_RESTORE : win::SC_MAXIMIZE, 0);
      images_[kMaximize].SetState(CaptionButtonImage::kNormal);
      images_[kRestore].SetState(CaptionButtonImage::kNormal);
    } else if (over[kMinimize] && pressed(kMinimize)) {
      win::SendMessage(window, win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
      images_[kMinimize].SetState(CaptionButtonImage::kNormal);
    }
    return true;
  }
  return changed || restoreOld != restoreNew;
}

}  // namespace quorvane
