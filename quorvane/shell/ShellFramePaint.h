// The host-painted frame of the shell window (a caption style from the theme): the outer
// edges, the sizing borders, the menu bar's background and the top gutter rows, and the
// caption — background by style ("default", "gradient-horz", "gradient-vert"), a line along
// its bottom, the caption buttons, the small icon and the title cut with an ellipsis — painted
// on the whole window's canvas (origin at the window's top-left corner); and, in the client
// area, the strip under the menu bar and the gutter beside the user panel.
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

// With the desktop's frame, the client area's top rows (on its canvas): one row in the menu
// bar's colour under a menu bar, then the top gutter rows in the border colour of the
// window's activation state, down to the toolbar.
void PaintMenuStrip(const ShellFrame& frame, win::Canvas& canvas, const win::RECT& client, bool active, bool hasMenu);

// The splitter between the main page and the user panel, while the user panel shows: a line in
// the left-line colour, one in the right-line colour, the gutter colour between.
void PaintGutter(const ShellFrame& frame, win::Canvas& canvas, const win::RECT& client);

// The process's caption buttons, their pictures loaded.
CaptionButtons& ShellCaptionButtons();

}  // namespace quorvane
