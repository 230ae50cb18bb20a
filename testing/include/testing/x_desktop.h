// What the desktop tests of the real program share: the display of the test's Xvfb, its
// top-level windows (with or without a window manager) and their stacking, focus and
// maximising, a window's picture, a colour found in a picture, a click, typing and keys
// through XTest, and waits on the program's trace for a page to load. Header-only; for tests
// labelled gui that link GTK and X11 with XTest.
#pragma once

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support::desktop {

using namespace std::chrono_literals;

inline Display* X() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// X errors raised while it lives are dropped instead of ending the process.
struct IgnoredXErrors {
  IgnoredXErrors() { gdk_x11_display_error_trap_push(gdk_display_get_default()); }
  ~IgnoredXErrors() { gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default()); }
};

struct TopLevel {
  ::Window window = 0;
  std::string title;
};

// The program's top-level windows, bottom of the stacking order first: the window manager's
// client list where one runs (its frames hold the windows), else the root's children.
inline std::vector<::Window> ClientWindows() {
  const IgnoredXErrors ignored;
  std::vector<::Window> found;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(X(), DefaultRootWindow(X()), XInternAtom(X(), "_NET_CLIENT_LIST_STACKING", False), 0,
                         4096, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      data && type == XA_WINDOW) {
    const auto* windows = reinterpret_cast<const unsigned long*>(data);
    found.assign(windows, windows + count);
    XFree(data);
    return found;
  }
  if (data) XFree(data);
  ::Window root = DefaultRootWindow(X()), parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(X(), root, &root, &parent, &children, &n)) found.assign(children, children + n);
  if (children) XFree(children);
  return found;
}

// The viewable top-level windows of at least 100 x 100, bottom first.
inline std::vector<TopLevel> TopLevels() {
  // The program opens and closes windows while they are listed: a window gone between the
  // listing and the question about it is an error to skip, not one to end the test with.
  const IgnoredXErrors ignored;
  std::vector<TopLevel> found;
  for (::Window window : ClientWindows()) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(X(), window, &attributes) || attributes.map_state != IsViewable) continue;
    if (attributes.width < 100 || attributes.height < 100) continue;
    char* name = nullptr;
    std::string title;
    if (XFetchName(X(), window, &name) && name) {
      title = name;
      XFree(name);
    }
    found.push_back({window, title});
  }
  return found;
}

// Where `window` is in the stacking order of the top-level windows (higher is nearer the front).
inline int StackingIndex(::Window window) {
  const std::vector<::Window> all = ClientWindows();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == window) return static_cast<int>(i);
  return -1;
}

// Whether the keyboard's focus is `window` or inside it.
inline bool HasFocus(::Window window) {
  const IgnoredXErrors ignored;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(X(), &focus, &revert);
  for (::Window w = focus; w && w != DefaultRootWindow(X()) && w != PointerRoot;) {
    if (w == window) return true;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(X(), w, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    w = parent;
  }
  return false;
}

// The atoms the window manager lists in a window's property (its allowed actions, its state).
inline std::vector<std::string> AtomsOf(::Window window, const char* property) {
  const IgnoredXErrors ignored;
  std::vector<std::string> names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(X(), window, XInternAtom(X(), property, False), 0, 1024, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success && data) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i)
      if (char* name = XGetAtomName(X(), atoms[i])) {
        names.emplace_back(name);
        XFree(name);
      }
  }
  if (data) XFree(data);
  return names;
}

// Asks the window manager to maximise the window, or to restore it from its maximised state,
// as its title bar's button does.
inline void SetMaximised(::Window window, bool maximised) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(X(), "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = maximised ? 1 : 0;  // add, remove
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(X(), "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] = static_cast<long>(XInternAtom(X(), "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(X(), DefaultRootWindow(X()), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(X());
}
inline void Maximise(::Window window) { SetMaximised(window, true); }

inline GdkPixbuf* Capture(::Window window) {
  const IgnoredXErrors ignored;  // the window may have closed
  GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(gdk_display_get_default(), window);
  if (!foreign) return nullptr;
  // GDK keeps one wrapper per window, with the size it first saw: a window sized since (say
  // maximised) is taken from the screen where it is now.
  XWindowAttributes now;
  if (!XGetWindowAttributes(X(), window, &now)) {
    g_object_unref(foreign);
    return nullptr;
  }
  if (now.width != gdk_window_get_width(foreign) || now.height != gdk_window_get_height(foreign)) {
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(X(), window, DefaultRootWindow(X()), 0, 0, &x, &y, &child);
    g_object_unref(foreign);
    return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, now.width, now.height);
  }
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(foreign, 0, 0, now.width, now.height);
  g_object_unref(foreign);
  return shot;
}

// What the display shows where the window is, with any window over it: Capture may answer the
// window's own picture under another window.
inline GdkPixbuf* CaptureScreenOver(::Window window) {
  const IgnoredXErrors ignored;
  XWindowAttributes now;
  if (!XGetWindowAttributes(X(), window, &now)) return nullptr;
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(X(), window, DefaultRootWindow(X()), 0, 0, &x, &y, &child);
  return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, now.width, now.height);
}

struct Point {
  int x, y;
};

// The middle of the topmost run of pixels of the colour (a link's underline, a button's face).
inline std::optional<Point> FindColour(GdkPixbuf* shot, std::uint32_t rgb, int minRun = 8, int fromY = 0) {
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  const guchar r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  for (int y = fromY; y < gdk_pixbuf_get_height(shot); ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[0] == r && p[1] == g && p[2] == b) {
        if (first < 0) first = x;
        last = x;
      } else if (first >= 0 && last - first >= minRun) {
        break;
      } else {
        first = last = -1;
      }
    }
    if (first >= 0 && last - first >= minRun) return Point{(first + last) / 2, y};
  }
  return std::nullopt;
}

// The rows of pixels at or below `fromY` holding a run of `rgb` at least `minRun` long, each
// band of neighbouring rows counted once (the rows of a table, by the rules between them); -1
// when the window cannot be captured.
inline int Bands(::Window window, std::uint32_t rgb, int minRun, int fromY) {
  int count = 0, last = -10;
  GdkPixbuf* shot = Capture(window);
  if (!shot) return -1;
  for (auto at = FindColour(shot, rgb, minRun, fromY); at; at = FindColour(shot, rgb, minRun, at->y + 1)) {
    if (at->y > last + 1) ++count;
    last = at->y;
  }
  g_object_unref(shot);
  return count;
}

inline void Click(::Window window, Point at) {
  int rootX = 0, rootY = 0;
  ::Window child = 0;
  XTranslateCoordinates(X(), window, DefaultRootWindow(X()), at.x, at.y, &rootX, &rootY, &child);
  XTestFakeMotionEvent(X(), -1, rootX, rootY, CurrentTime);
  XFlush(X());
  std::this_thread::sleep_for(200ms);
  XTestFakeButtonEvent(X(), 1, True, CurrentTime);
  XFlush(X());
  std::this_thread::sleep_for(100ms);
  XTestFakeButtonEvent(X(), 1, False, CurrentTime);
  XFlush(X());
}

// Types letters, digits, spaces, the characters of a path or an e-mail address, commas, colons
// and braces into the focused element (a US keyboard's keys).
inline void Type(const std::string& text) {
  const KeyCode shift = XKeysymToKeycode(X(), XK_Shift_L);
  for (char c : text) {
    const char name[2] = {static_cast<char>(std::tolower(static_cast<unsigned char>(c))), 0};
    KeySym sym = XStringToKeysym(name);
    bool shifted = std::isupper(static_cast<unsigned char>(c)) != 0;
    switch (c) {
      case ' ': sym = XK_space; break;
      case '/': sym = XK_slash; break;
      case '-': sym = XK_minus; break;
      case '.': sym = XK_period; break;
      case '_': sym = XK_minus; shifted = true; break;
      case '@': sym = XK_2; shifted = true; break;  // the US layout the test displays have
      case ',': sym = XK_comma; break;
      case ':': sym = XK_semicolon; shifted = true; break;
      case '{': sym = XK_bracketleft; shifted = true; break;
      case '}': sym = XK_bracketright; shifted = true; break;
      default: break;
    }
    const KeyCode code = XKeysymToKeycode(X(), sym);
    if (shifted) XTestFakeKeyEvent(X(), shift, True, CurrentTime);
    XTestFakeKeyEvent(X(), code, True, CurrentTime);
    XTestFakeKeyEvent(X(), code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(X(), shift, False, CurrentTime);
    XFlush(X());
    std::this_thread::sleep_for(20ms);
  }
}

// The first viewable top-level window whose title starts with `title`.
inline ::Window WaitForWindow(const std::string& title, std::chrono::milliseconds limit = 15s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    for (const auto& top : TopLevels())
      if (top.title.rfind(title, 0) == 0) return top.window;
    std::this_thread::sleep_for(100ms);
  }
  return 0;
}
// The program's shell window, once it is on the display.
inline ::Window WaitForShell() { return WaitForWindow("Benivo"); }

// A window titled exactly `title` of any size (a question box is too small for TopLevels).
struct NamedWindow {
  ::Window window;
  int width, height;
};
inline std::optional<NamedWindow> WaitForNamedWindow(const std::string& title, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    const IgnoredXErrors ignored;
    for (::Window window : ClientWindows()) {
      XWindowAttributes a;
      char* name = nullptr;
      if (!XGetWindowAttributes(X(), window, &a) || a.map_state != IsViewable) continue;
      if (XFetchName(X(), window, &name) && name) {
        const bool same = title == name;
        XFree(name);
        if (same) return NamedWindow{window, a.width, a.height};
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

// The leftmost of the runs of `rgb` at least `minRun` long on the first line that has one at or
// below `fromY` (fields side by side may start a pixel apart: the one on the left is the first
// in the form's order); the middle of its run, or nothing.
inline std::optional<Point> FindLeftmostColour(GdkPixbuf* shot, std::uint32_t rgb, int minRun, int fromY) {
  const auto first = FindColour(shot, rgb, minRun, fromY);
  if (!first) return std::nullopt;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const guchar r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  std::optional<Point> best;
  for (int y = first->y; y < std::min(first->y + 4, gdk_pixbuf_get_height(shot)); ++y) {
    const guchar* row = gdk_pixbuf_get_pixels(shot) + y * stride;
    int start = -1;
    for (int x = 0; x <= gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = row + x * channels;
      const bool same = x < gdk_pixbuf_get_width(shot) && p[0] == r && p[1] == g && p[2] == b;
      if (same && start < 0) start = x;
      if (!same && start >= 0) {
        if (x - 1 - start >= minRun && (!best || start < best->x - (x - 1 - start) / 2)) best = Point{(start + x - 1) / 2, y};
        start = -1;
      }
    }
  }
  return best;
}

// Waits until the window shows a field of `rgb` (FindLeftmostColour); where, or nothing.
inline std::optional<Point> WaitForLeftmostColour(::Window window, std::uint32_t rgb, std::chrono::milliseconds limit,
                                                  int minRun, int fromY) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (GdkPixbuf* shot = Capture(window)) {
      auto at = FindLeftmostColour(shot, rgb, minRun, fromY);
      g_object_unref(shot);
      if (at) return at;
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

// Waits until the window shows the colour (FindColour's run); where, or nothing.
inline std::optional<Point> WaitForColour(::Window window, std::uint32_t rgb, std::chrono::milliseconds limit,
                                          int minRun = 8, int fromY = 0) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (GdkPixbuf* shot = Capture(window)) {
      auto at = FindColour(shot, rgb, minRun, fromY);
      g_object_unref(shot);
      if (at) return at;
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

// Whether two pictures hold the same pixels (a window resized in between never does).
inline bool SamePicture(GdkPixbuf* a, GdkPixbuf* b) {
  if (!a || !b || gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
      gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b) || gdk_pixbuf_get_rowstride(a) != gdk_pixbuf_get_rowstride(b) ||
      gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b))
    return false;
  guint lengthA = 0, lengthB = 0;
  const guint8* pixelsA = gdk_pixbuf_get_pixels_with_length(a, &lengthA);
  const guint8* pixelsB = gdk_pixbuf_get_pixels_with_length(b, &lengthB);
  return lengthA == lengthB && std::equal(pixelsA, pixelsA + lengthA, pixelsB);
}

// Waits until the window's picture has stayed the same for `still` (a page that has loaded and
// laid itself out), `limit` at most: a road goes on as soon as the page has settled, and never
// later than the fixed pause it stands for. True when the picture came to rest in time.
inline bool WaitForStill(::Window window, std::chrono::milliseconds limit, std::chrono::milliseconds still = 500ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  GdkPixbuf* last = Capture(window);
  auto since = std::chrono::steady_clock::now();
  bool rested = false;
  while (!rested && std::chrono::steady_clock::now() + 100ms <= end) {
    std::this_thread::sleep_for(100ms);
    GdkPixbuf* now = Capture(window);
    if (SamePicture(last, now)) {
      rested = std::chrono::steady_clock::now() - since >= still;
      if (now) g_object_unref(now);
      continue;
    }
    if (last) g_object_unref(last);
    last = now;
    since = std::chrono::steady_clock::now();
  }
  if (last) g_object_unref(last);
  if (!rested) std::this_thread::sleep_until(end);
  return rested;
}

// The runs of the colour in the window's picture, top to bottom, at least 25 pixels apart (one
// per button, link or field row).
inline std::vector<Point> Runs(::Window window, std::uint32_t rgb, int minRun, int fromY) {
  std::vector<Point> found;
  GdkPixbuf* shot = Capture(window);
  if (!shot) return found;
  for (auto at = FindColour(shot, rgb, minRun, fromY); at; at = FindColour(shot, rgb, minRun, at->y + 25))
    found.push_back(*at);
  g_object_unref(shot);
  return found;
}

// The last x of the run of the colour through `at` (to reach the button beside a found one).
inline int RunEnd(::Window window, std::uint32_t rgb, Point at) {
  int x = at.x;
  if (GdkPixbuf* shot = Capture(window)) {
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* row = gdk_pixbuf_get_pixels(shot) + at.y * stride;
    auto same = [&](int px) {
      const guchar* p = row + px * channels;
      return p[0] == (rgb >> 16) && p[1] == ((rgb >> 8) & 0xFF) && p[2] == (rgb & 0xFF);
    };
    while (x + 1 < gdk_pixbuf_get_width(shot) && same(x + 1)) ++x;
    g_object_unref(shot);
  }
  return x;
}

// The buttons of a bar that show a colour (their discs' face), left to right: on each row from
// `top` to `bottom`, the runs of the colour at least `minRun` long, where a run less than `gap`
// after the one before belongs to the same button (a glyph splits a disc's face); the row
// with most buttons wins. Each is the middle of its button's first run on that row.
inline std::vector<Point> ButtonsOfColour(::Window window, std::uint32_t rgb, int top, int bottom, int minRun = 3,
                                          int gap = 12) {
  std::vector<Point> most;
  GdkPixbuf* shot = Capture(window);
  if (!shot) return most;
  const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
  const int width = gdk_pixbuf_get_width(shot);
  for (int y = std::max(top, 0); y < std::min(bottom, gdk_pixbuf_get_height(shot)); ++y) {
    const guchar* row = gdk_pixbuf_get_pixels(shot) + y * stride;
    std::vector<Point> found;
    int run = 0, lastEnd = -gap - 1;
    for (int x = 0; x <= width; ++x) {
      const guchar* p = row + x * channels;
      if (x < width && p[0] == (rgb >> 16) && p[1] == ((rgb >> 8) & 0xFF) && p[2] == (rgb & 0xFF)) {
        ++run;
        continue;
      }
      if (run >= minRun) {
        if (x - run - lastEnd > gap) found.push_back(Point{x - run + run / 2, y});
        lastEnd = x;
      }
      run = 0;
    }
    if (found.size() > most.size()) most = std::move(found);
  }
  g_object_unref(shot);
  return most;
}

// Saves the window's picture as a PNG at `path`; false when there was none to save.
inline bool SaveShot(::Window window, const std::string& path) {
  GdkPixbuf* shot = Capture(window);
  if (!shot) return false;
  const bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return saved;
}

// One key pressed and let go, with Control held when asked.
inline void Key(KeySym sym, bool control = false) {
  const KeyCode ctrl = XKeysymToKeycode(X(), XK_Control_L), code = XKeysymToKeycode(X(), sym);
  if (control) XTestFakeKeyEvent(X(), ctrl, True, CurrentTime);
  XTestFakeKeyEvent(X(), code, True, CurrentTime);
  XTestFakeKeyEvent(X(), code, False, CurrentTime);
  if (control) XTestFakeKeyEvent(X(), ctrl, False, CurrentTime);
  XFlush(X());
  std::this_thread::sleep_for(50ms);
}
inline void SelectAll() { Key(XK_a, true); }

// The window manager's close box (×): WM_DELETE_WINDOW sent to the window, as any manager does.
inline void PressCloseBox(::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(X(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(X(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(X(), window, False, NoEventMask, &event);
  XFlush(X());
}

// The trace's words for a page that has loaded, and for one that starts loading (a dialog's
// pages are traced so).
inline const std::string kLoadComplete = "Load complete", kPreparingToLoad = "Preparing to load";

// How many times the program's trace says `page` has loaded (`marker`: the trace's words for it).
inline int Loads(const std::string& trace, const std::string& page, const std::string& marker = kLoadComplete) {
  int count = 0;
  for (std::size_t at = trace.find(marker); at != std::string::npos; at = trace.find(marker, at + 1)) {
    const std::size_t end = trace.find('\n', at);
    if (trace.substr(at, end == std::string::npos ? std::string::npos : end - at).find(page) != std::string::npos) ++count;
  }
  return count;
}
// Waits until the trace of `program` (anything with Stderr()) holds `count` loads of `page`.
template <class Program>
bool WaitForLoads(const Program& program, const std::string& page, int count, std::chrono::milliseconds limit,
                  const std::string& marker = kLoadComplete) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (Loads(program.Stderr(), page, marker) >= count) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

}  // namespace testing_support::desktop
