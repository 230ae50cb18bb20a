// What the in-process desktop tests share (a host on the desktop back end under the test's
// Xvfb): running the loops until a condition holds, a call from a timer of whatever loop runs
// later, and pictures of the screen kept as artefacts. Header-only.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "gtk/loop.h"
#include "win/queue.h"

namespace quorvane::testing::desktop {

// Runs GLib turns and the layer's queue until `done` or the time is up.
inline bool WaitFor(const std::function<bool()>& done, int ms) {
  return gtk::RunUntil([&] {
    win::PumpMessages();
    return done();
  }, ms);
}

// Calls `then` once from whatever loop runs `ms` from now.
inline void Later(win::UINT ms, std::function<void()> then) {
  static std::function<void()> pending;
  pending = std::move(then);
  win::SetTimer(win::NullWindow, 0, ms, [](win::HWND, win::UINT, std::uintptr_t id, win::DWORD) {
    win::KillTimer(win::NullWindow, id);
    if (pending) std::exchange(pending, {})();
  });
}

// Whether the picture has a pixel of the colour.
inline bool Shows(GdkPixbuf* shot, std::uint32_t rgb) {
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[0] == (rgb >> 16 & 0xFF) && p[1] == (rgb >> 8 & 0xFF) && p[2] == (rgb & 0xFF)) return true;
    }
  return false;
}

inline GdkPixbuf* ScreenPicture() {
  GdkWindow* root = gdk_get_default_root_window();
  return gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
}

// Saves and releases `shot` as `folder`/`name`.
inline bool SavePicture(GdkPixbuf* shot, const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  const bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return saved;
}

// The whole screen as a user sees it, saved as `folder`/`name`.
inline bool SaveScreen(const std::string& folder, const std::string& name) {
  GdkPixbuf* shot = ScreenPicture();
  return shot && SavePicture(shot, folder, name);
}

// The screen once the colour `rgb` is on it (waiting up to 15 s), saved as `folder`/`name`.
// False when that colour never showed.
inline bool SaveScreenShowing(const std::string& folder, const std::string& name, std::uint32_t rgb) {
  GdkPixbuf* shot = nullptr;
  WaitFor([&] {
    if (shot) g_object_unref(shot);
    shot = ScreenPicture();
    return shot && Shows(shot, rgb);
  }, 15000);
  if (!shot) return false;
  const bool shown = Shows(shot, rgb);
  return SavePicture(shot, folder, name) && shown;
}

}  // namespace quorvane::testing::desktop
