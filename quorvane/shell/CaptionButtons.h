// The shell frame's own caption buttons (close, maximize or restore, minimize) for the
// host-painted frame: three-frame pictures (normal, hot, pressed), their places at the right
// end of the caption, their drawing, and the non-client mouse messages that light them up,
// press them and turn a completed click into the window's system command.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "win/types.h"

namespace win {
class Canvas;
}

namespace quorvane {

class CaptionButtonImage {
 public:
  enum State { kNormal = 0, kHot = 1, kPressed = 2 };
  // The picture of resource 153 (close), 154 (maximize), 155 (minimize) or 156 (restore):
  // three 19 x 19 frames of a light symbol on a grey square, lighter when hot, darker pressed.
  bool Load(int resourceId);
  // Answers the old state; a pressed button asked to become hot stays pressed.
  int SetState(int newState);
  int State() const { return state_; }
  void Draw(win::Canvas& canvas, int x, int y) const;
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  // The pixel (0x00BBGGRR) of frame `frame` at x, y.
  std::uint32_t Pixel(int frame, int x, int y) const;

 private:
  std::vector<std::uint32_t> pixels_;  // width 3 x frameWidth, rows of frameHeight
  int frameWidth_ = 0, frameHeight_ = 0, state_ = kNormal;
};

class CaptionButtons {
 public:
  enum Type { kClose = 0, kMaximize = 1, kMinimize = 2, kRestore = 3 };
  static constexpr int kResourceIds[4] = {153, 154, 155, 156};

  void LoadAll();
  // The button's rectangle for a window rectangle (screen coordinates): relative to the
  // window's top-left corner, or in screen coordinates with `screen`.
  win::RECT ButtonRect(const win::RECT& windowRect, int type, bool screen) const;
  // Draws close, maximize or restore (by the window's state) and minimize on the window's canvas.
  void Draw(win::HWND window, win::Canvas& canvas) const;
  // WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN and WM_NCLBUTTONUP at a screen point: whether the buttons
  // took it (the frame then draws them again and consumes the message).
  bool MouseMessage(win::HWND window, win::UINT message, win::POINT screenPoint);
  CaptionButtonImage& Image(int type) { return images_[static_cast<std::size_t>(type)]; }

 private:
  std::array<CaptionButtonImage, 4> images_;
};

}  // namespace quorvane
