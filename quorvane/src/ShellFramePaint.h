// The host-painted frame of the shell window (a caption style from the theme): the outer
// edges, the sizing borders, the menu bar's background and the top gutter rows, and the
// caption — background by style ("default", "gradient-horz", "gradient-vert"), a line along
// its bottom, the caption buttons, the small icon and the title cut with an ellipsis — painted
// on the whole window's canvas (origin at the window's top-left corner).
#pragma once

#include <string>

#include "win/types.h"

namespace win {
class Canvas;
}

namespace quorvane {

class CaptionButtons;
class ShellFrame;

struct FramePaintState {
  win::HWND window = win::NullWindow;  // for the caption buttons' places and states
  int width = 0, height = 0;           // the window rectangle's size
  bool active = true;
  bool hasMenu = false;
  std::string title;
};

// The caption's rectangle in window coordinates.
win::RECT CaptionRect(int width);

void PaintCustomFrame(const ShellFrame& frame, const CaptionButtons& buttons, win::Canvas& canvas,
                      const FramePaintState& state);

// The process's caption buttons, their pictures loaded.
CaptionButtons& ShellCaptionButtons();

}  // namespace quorvane
