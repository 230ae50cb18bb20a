// SplashWindow: the start-up bitmap in a borderless top-most tool window centred on the
// screen, removed as soon as anything else needs the user. One per process.
#pragma once

#include <cstdint>
#include <string_view>

#include "win/bitmap.h"
#include "win/types.h"

namespace quorvane {

class SplashWindow {
 public:
  static SplashWindow& Instance();

  // Loads the bitmap, keeps the colour key unless it is -1, and shows the window. Answers 1.
  int Show(std::string_view bitmapFile, std::int64_t transparentColor);
  // Destroys the window and unregisters its class; answers whether there was one.
  bool Close();

  win::HWND window() const noexcept { return window_; }
  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }

 private:
  void Create();

  win::HWND window_ = win::NullWindow;
  win::HBITMAP bitmap_ = win::NullBitmap;
  int width_ = 0, height_ = 0;
  std::uint32_t transparent_ = 0;
};

}  // namespace quorvane
