// Windows and classes on the desktop's tables: creation and destruction with their message
// sequences, geometry and placement, visibility, z-order, activation and focus, relations and
// lookup, properties and paint state. Messages go through SendMessage (queue.cpp), so a call
// from another thread reaches the window on its own thread.
#include "win/window.h"

#include <unistd.h>

#include <algorithm>

#include "com/strings.h"
#include "state.h"
#include "win/queue.h"

namespace win {
using namespace detail;

namespace {

// Models windows in process memory: a table from handle to WindowData, a front-to-back list of
// top-level windows and a child list in each parent. Functions find a window under the one shared
// mutex, change the model, release the mutex and then send messages or call Observe, because
// handlers may call back in here and the mutex is not recursive. A handler can destroy the window,
// which is why lookups are repeated after messages. Later moves and resizes go through ApplyRect,
// activation through Activate, and DestroyWindow clears the tables only after the destroy messages
// have run.
constexpr HWND kDesktopWindow{0x8};
// A minimised window is parked far off the desktop, as Windows does, with a size of 160 by 28. Its
// real place survives in normalRect.
constexpr RECT kMinimizedRect{-32000, -32000, -32000 + 160, -32000 + 28};
// Where a minimised window remembers whether SW_RESTORE brings it back maximised.
constexpr int kWasMaximizedSlot = -1000;

using Lock = std::unique_lock<std::mutex>;

// Width of the frame on each side, from the styles alone. With a sizing frame of 4, a caption of
// 20 and a client edge, the result is 6 on the left, right and bottom and 26 at the top. The
// caller holds the mutex.
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu, const DisplayDescription&) {
  RECT in{};
  auto metric = [](int index) { return MetricUnlocked(index); };
  int fx = 0, fy = 0;
  if (style & WS_THICKFRAME) {
    fx = metric(SM_CXFRAME);
    fy = metric(SM_CYFRAME);
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    fx = metric(SM_CXDLGFRAME);
    fy = metric(SM_CYDLGFRAME);
  } else if (style & WS_BORDER) {
    fx = metric(SM_CXBORDER);
    fy = metric(SM_CYBORDER);
  }
  in.left = in.right = fx;
  in.top = in.bottom = fy;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain bit
  // test would give a merely bordered window a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) in.top += metric(SM_CYCAPTION);
  if (menu && !(style & WS_CHILD)) in.top += metric(SM_CYMENU);
  if (exStyle & WS_EX_CLIENTEDGE) {
    in.left += 2;
    in.top += 2;
    in.right += 2;
    in.bottom += 2;
  }
  return in;
}

RECT Insets(const WindowData& w) {
  return NonClientInsets(w.style, w.exStyle, !IsNull(w.menu), S().display);
}

POINT ClientOriginUnlocked(const WindowData& w);

// Screen rectangle of a window; caller holds the mutex.
RECT ScreenRect(const WindowData& w) {
  if (IsNull(w.parent)) return w.rect;
  auto p = Find(w.parent);
  if (!p) return w.rect;
  // A child's rect is relative to its parent's client area. This function and ClientOriginUnlocked
  // call each other up the parent chain: a child at 10,10 in a parent whose client area starts at
  // 104,124 is at 114,134 on screen.
  POINT o = ClientOriginUnlocked(*p);
  return RECT{w.rect.left + o.x, w.rect.top + o.y, w.rect.right + o.x, w.rect.bottom + o.y};
}

POINT ClientOriginUnlocked(const WindowData& w) {
  RECT r = ScreenRect(w);
  RECT in = Insets(w);
  return POINT{r.left + in.left, r.top + in.top};
}

// Starts at 0,0 and never has a negative size, even when the frame is larger than the window. A
// minimised window has an empty client area.
RECT ClientRectUnlocked(const WindowData& w) {
  if (w.showState == SW_SHOWMINIMIZED) return RECT{};
  RECT in = Insets(w);
  return RECT{0, 0, std::max(0, w.rect.Width() - in.left - in.right),
              std::max(0, w.rect.Height() - in.top - in.bottom)};
}

bool IsCurrentThread(const WindowData& w) { return w.thread == GetCurrentThreadId(); }

void RemoveFromZ(std::vector<HWND>& list, HWND h) {
  list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

bool IsTopmost(HWND h) {
  auto w = Find(h);
  return w && (w->exStyle & WS_EX_TOPMOST);
}

// Puts a top-level window at the front of its band (topmost windows lead the list).
void ToFrontOfBand(HWND h) {
  auto& z = S().topLevel;
  RemoveFromZ(z, h);
  if (IsTopmost(h)) {
    z.insert(z.begin(), h);
  } else {
    // The first window that is not topmost marks where the ordinary band begins. If there is none,
    // the iterator is the end and h goes last.
    auto it = std::find_if(z.begin(), z.end(), [](HWND o) { return !IsTopmost(o); });
    z.insert(it, h);
  }
}

void ToBottom(HWND h) {
  auto& z = S().topLevel;
  RemoveFromZ(z, h);
  // A topmost window sinks only to the end of its own band and so stays above the ordinary ones.
  if (IsTopmost(h)) {
    auto it = std::find_if(z.begin(), z.end(), [](HWND o) { return !IsTopmost(o); });
    z.insert(it, h);
  } else {
    z.push_back(h);
  }
}

// Follows parents and not owners, so an owned dialog is its own root. Gives NullWindow for an
// unknown handle.
HWND RootOf(HWND h) {
  auto w = Find(h);
  while (w && !IsNull(w->parent)) {
    auto p = Find(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->handle : NullWindow;
}

// The root counts as part of its own tree, which callers rely on when the window itself holds the
// focus or capture.
bool InTree(HWND root, HWND h) {
  for (auto w = Find(h); w; w = Find(w->parent)) {
    if (w->handle == root) return true;
    if (IsNull(w->parent)) break;
  }
  return false;
}

// Lists a parent before its children. DestroyWindow depends on this order and reads it backwards
// to reach children first.
void CollectDescendants(HWND h, std::vector<HWND>& out) {
  auto w = Find(h);
  if (!w) return;
  for (HWND c : w->children) {
    out.push_back(c);
    CollectDescendants(c, out);
  }
}

// One hidden ancestor hides everything beneath it, even where a child's own WS_VISIBLE bit is set.
bool VisibleChain(HWND h) {
  for (auto w = Find(h); w; w = Find(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (IsNull(w->parent)) return true;
  }
  return false;
}

// A top-level window of this thread to activate after `leaving` goes away: its owner when
// visible and enabled, else the frontmost visible enabled one.
HWND NextActivation(HWND leaving) {
  auto w = Find(leaving);
  DWORD thread = GetCurrentThreadId();
  auto eligible = [&](HWND h) {
    auto o = Find(h);
    return o && h != leaving && !o->destroying && o->thread == thread &&
           (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) &&
           o->showState != SW_SHOWMINIMIZED;
  };
  // The owner comes first so that closing a dialog returns to the window it belongs to rather than
  // to whichever is in front.
  if (w && eligible(w->owner)) return w->owner;
  for (HWND h : S().topLevel)
    if (eligible(h)) return h;
  return NullWindow;
}

LPARAM SizeParam(const RECT& client) { return MAKELPARAM(client.Width(), client.Height()); }

// Applies a new rectangle and sends WM_MOVE / WM_SIZE for what changed.
void ApplyRect(HWND h, const RECT& r, WPARAM sizeKind, bool forceSize = false) {
  Lock lk(Mutex());
  auto w = Find(h);
  if (!w) return;
  RECT old = w->rect;
  w->rect = r;
  // Only a window in its normal state updates the rectangle a restore goes back to. Callers
  // changing the state must therefore set showState before calling this.
  if (w->showState == SW_SHOWNORMAL) w->normalRect = r;
  bool moved = old.left != r.left || old.top != r.top;
  bool sized = old.Width() != r.Width() || old.Height() != r.Height() || forceSize;
  RECT client = ClientRectUnlocked(*w);
  POINT origin = ClientOriginUnlocked(*w);
  if (!IsNull(w->parent)) {
    RECT in = Insets(*w);
    // WM_MOVE carries the client origin relative to the parent for a child and in screen
    // coordinates for a top-level window.
    origin = POINT{r.left + in.left, r.top + in.top};
  }
  w->invalid = w->invalid || sized;
  lk.unlock();
  if (moved || sized) Observe(h, WindowChange::Moved);
  if (moved) SendMessage(h, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  if (sized) SendMessage(h, WM_SIZE, sizeKind, SizeParam(client));
}

// Moves activation (and the z-order front) to h, sending the deactivation messages to the
// previous window first; answers the previous active window.
HWND Activate(HWND h, unsigned state) {
  Lock lk(Mutex());
  auto& s = S();
  HWND old = s.active;
  if (old == h) return old;
  if (!IsNull(h)) {
    auto w = Find(h);
    // Children and disabled windows cannot be activated; the NullWindow given then looks the same
    // as having had no previous active window.
    if (!w || !IsNull(w->parent) || (w->style & WS_DISABLED)) return NullWindow;
    ToFrontOfBand(h);
  }
  if (!Find(old)) old = NullWindow;
  // Set before the messages go out: the default WM_ACTIVATE handling calls SetFocus, which would
  // activate the window again if it did not find it active already.
  s.active = h;
  HWND lostFocus = NullWindow;
  // The focus is taken away here when it lies inside the window losing activation, and its holder
  // hears of it after the lock is released.
  if (!IsNull(s.focus) && !IsNull(old) && InTree(old, s.focus)) {
    lostFocus = s.focus;
    s.focus = NullWindow;
  }
  bool oldIconic = false, newIconic = false;
  if (auto o = Find(old)) oldIconic = o->showState == SW_SHOWMINIMIZED;
  if (auto n = Find(h)) newIconic = n->showState == SW_SHOWMINIMIZED;
  lk.unlock();
  if (!IsNull(old)) {
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, oldIconic), LPARAM(HandleValue(h)));
    // WM_ACTIVATEAPP marks the program as a whole losing or gaining activation, so it is sent only
    // when there is no window on the other side of the change.
    if (IsNull(h)) SendMessage(old, WM_ACTIVATEAPP, 0, 0);
  }
  if (!IsNull(lostFocus)) SendMessage(lostFocus, WM_KILLFOCUS, 0, 0);
  Observe(h, WindowChange::Activated);
  if (!IsNull(h)) {
    if (IsNull(old)) SendMessage(h, WM_ACTIVATEAPP, 1, 0);
    SendMessage(h, WM_NCACTIVATE, 1, 0);
    SendMessage(h, WM_ACTIVATE, MAKEWPARAM(state, newIconic), LPARAM(HandleValue(old)));
  }
  return old;
}

void ActivateNextIfActive(HWND leaving) {
  HWND next;
  {
    Lock lk(Mutex());
    // Also applies when the active window lies inside the tree of the one leaving. If nothing is
    // eligible, next is NullWindow and activation is cleared.
    if (S().active != leaving && !(Find(S().active) && InTree(leaving, S().active))) return;
    next = NextActivation(leaving);
  }
  Activate(next, WA_ACTIVE);
}

bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

// A class without a name gets a generated one, written back into wc so the caller can use it.
// Names are compared in lower case, and a duplicate gives atom 0.
ATOM RegisterClass(WNDCLASS& wc) {
  Lock lk(Mutex());
  auto& s = S();
  if (wc.lpszClassName.empty()) wc.lpszClassName = "Win:" + std::to_string(s.nextAutoClass++);
  std::string key = Lower(wc.lpszClassName);
  if (s.classes.count(key)) return SetLastError(ERROR_CLASS_ALREADY_EXISTS), ATOM(0);
  ClassData data{wc, s.nextAtom++};
  s.classes.emplace(key, std::move(data));
  return s.classes.at(key).atom;
}

bool UnregisterClass(std::string_view className) {
  Lock lk(Mutex());
  auto& s = S();
  auto it = s.classes.find(Lower(className));
  if (it == s.classes.end()) return Fail(ERROR_CLASS_DOES_NOT_EXIST);
  // A class stays registered while a window of it exists.
  for (const auto& [h, w] : s.windows)
    if (com::EqualsNoCase(w->className, className)) return Fail(ERROR_CLASS_HAS_WINDOWS);
  s.classes.erase(it);
  return true;
}

bool GetClassInfo(std::string_view className, WNDCLASS& out) {
  Lock lk(Mutex());
  auto it = S().classes.find(Lower(className));
  if (it == S().classes.end()) return Fail(ERROR_CLASS_DOES_NOT_EXIST);
  out = it->second.cls;
  return true;
}

HWND CreateWindowEx(DWORD exStyle, std::string_view className, std::string_view windowName,
                    DWORD style, int x, int y, int width, int height, HWND hWndParent,
                    HMENU menu, void* param) {
  Lock lk(Mutex());
  auto& s = S();
  auto cls = s.classes.find(Lower(className));
  if (cls == s.classes.end()) return SetLastError(ERROR_CANNOT_FIND_WND_CLASS), NullWindow;
  auto w = std::make_shared<WindowData>();
  bool child = style & WS_CHILD;
  if (child) {
    if (!Find(hWndParent)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), NullWindow;
    // With WS_CHILD the given window becomes the parent and must exist. Without it the window is
    // top-level and the given one's root becomes its owner, so passing a button as parent of a
    // dialog makes the button's main window the owner.
    w->parent = hWndParent;
  } else if (!IsNull(hWndParent)) {
    if (!Find(hWndParent)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), NullWindow;
    w->owner = RootOf(hWndParent);
  }
  if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  RECT work = PrimaryWorkUnlocked();
  bool overlapped = !child && !(style & WS_POPUP);
  if (x == CW_USEDEFAULT) {
    if (overlapped) {
      // Default placement steps down and right by 26 and starts over after eight windows: the
      // third one is at 52,52 from the work area's corner and the ninth at 0,0. A default x
      // decides y as well.
      int step = 26 * (s.defaultPlacements++ % 8);
      x = work.left + step;
      y = work.top + step;
    } else {
      x = y = 0;
    }
  }
  if (width == CW_USEDEFAULT) {
    // A default width decides the height too: a work area of 1600 by 1000 gives 1200 by 750.
    // Windows that are not overlapped get 0 by 0.
    width = overlapped ? work.Width() * 3 / 4 : 0;
    height = overlapped ? work.Height() * 3 / 4 : 0;
  }
  do {
    // Handles with kRemoteBit are skipped because Find treats that bit as marking a window that is
    // not in this table.
    w->handle = HWND{s.nextHandle++};
  } while (HandleValue(w->handle) & kRemoteBit);
  w->className = cls->second.cls.lpszClassName;
  w->text = std::string(windowName);
  // The window starts hidden and in its normal state. The bits taken off are applied near the end
  // through ShowWindow, so that the matching messages are sent and normalRect holds the restored
  // place.
  w->style = style & ~WS_VISIBLE & ~WS_MAXIMIZE & ~WS_MINIMIZE;
  w->exStyle = exStyle;
  w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
  w->normalRect = w->rect;
  w->proc = cls->second.cls.lpfnWndProc;
  w->thread = GetCurrentThreadId();
  w->menu = child ? NullMenu : menu;
  HWND h = w->handle;
  s.windows.emplace(HandleValue(h), w);
  // Indexing creates the thread's queue entry if there is none yet.
  s.queues[w->thread];
  if (child) {
    Find(hWndParent)->children.push_back(h);
  } else {
    ToFrontOfBand(h);
  }
  bool publish = !child && s.publishWindows;
  std::string publishedClass = w->className;
  lk.unlock();

  CREATESTRUCT cs;
  cs.lpCreateParams = param;
  cs.hMenu = menu;
  cs.hwndParent = hWndParent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = style;
  cs.lpszName = std::string(windowName);
  cs.lpszClass = std::string(className);
  cs.dwExStyle = exStyle;
  // The window is already in the tables, so its handlers can use the handle. Answering 0 to
  // WM_NCCREATE or -1 to WM_CREATE cancels creation, and DestroyWindow takes it out again.
  if (SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
      SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return NullWindow;
  }
  // A handler may have destroyed the window while still answering success.
  if (!IsWindow(h)) return NullWindow;
  RECT client;
  GetClientRect(h, client);
  SendMessage(h, WM_SIZE, SIZE_RESTORED, SizeParam(client));
  {
    Lock again(Mutex());
    auto d = Find(h);
    POINT origin = d ? ClientOriginUnlocked(*d) : POINT{};
    if (d && !IsNull(d->parent)) {
      RECT in = Insets(*d);
      origin = POINT{d->rect.left + in.left, d->rect.top + in.top};
    }
    again.unlock();
    SendMessage(h, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  if (style & WS_MAXIMIZE) ShowWindow(h, (style & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
  if (style & WS_MINIMIZE) ShowWindow(h, SW_SHOWMINNOACTIVE);
  // Skipped when the maximise or minimise above has already shown the window. A child is shown
  // without activation.
  if ((style & WS_VISIBLE) && IsWindow(h) && !IsWindowVisible(h))
    ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
  if (publish && Remote().publish) Remote().publish(publishedClass);
  Observe(h, WindowChange::Created);
  return h;
}

bool DestroyWindow(HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // Only the creating thread may destroy a window; others can send it WM_CLOSE, whose default
  // handling runs on the right thread.
  if (!IsCurrentThread(*w)) return Fail(ERROR_ACCESS_DENIED);
  // A handler for one of the messages below may call this again for the same window; the flag
  // makes that inner call a no-op that reports success.
  if (w->destroying) return true;
  w->destroying = true;
  std::vector<HWND> owned;
  // Owned windows go before their owner. Handles are collected first because each nested call
  // changes the list being read.
  for (HWND h : S().topLevel)
    if (auto o = Find(h); o && o->owner == hwnd) owned.push_back(h);
  lk.unlock();
  for (HWND h : owned) DestroyWindow(h);

  lk.lock();
  bool wasVisible = w->style & WS_VISIBLE;
  w->style &= ~WS_VISIBLE;
  // The tree is recorded before the messages go out. w keeps the data alive through the shared
  // pointer even after the table entry is erased.
  std::vector<HWND> tree{hwnd};
  CollectDescendants(hwnd, tree);
  HWND focus = S().focus, capture = S().capture;
  bool focusInside = !IsNull(focus) && InTree(hwnd, focus);
  bool captureInside = !IsNull(capture) && InTree(hwnd, capture);
  // Focus and capture are cleared before the handlers run, so GetFocus and GetCapture no longer
  // name a window that is going away.
  if (focusInside) S().focus = NullWindow;
  if (captureInside) S().capture = NullWindow;
  bool wasActive = S().active == hwnd;
  lk.unlock();
  // Activation moves on while the window is still in the tables, since its deactivation messages
  // need a live handle.
  if (wasVisible || wasActive) ActivateNextIfActive(hwnd);
  {
    Lock again(Mutex());
    if (S().active == hwnd) S().active = NullWindow;
  }
  if (focusInside) SendMessage(focus, WM_KILLFOCUS, 0, 0);
  if (captureInside) SendMessage(capture, WM_CAPTURECHANGED, 0, 0);
  // WM_DESTROY goes from the parent down and WM_NCDESTROY from the children up, so WM_NCDESTROY is
  // the last of the two for the root.
  for (HWND h : tree) SendMessage(h, WM_DESTROY, 0, 0);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) SendMessage(*it, WM_NCDESTROY, 0, 0);

  lk.lock();
  auto& s = S();
  std::string className = w->className;
  bool topLevel = IsNull(w->parent);
  for (HWND h : tree) {
    auto d = Find(h);
    // A menu attached to the window goes with it, as do its timers. Detach a menu with SetMenu
    // first if it is to outlive the window.
    if (d && !IsNull(d->menu)) s.menus.erase(HandleValue(d->menu));
    std::erase_if(s.timers, [&](const TimerData& t) { return t.hwnd == h; });
    s.windows.erase(HandleValue(h));
    RemoveFromZ(s.topLevel, h);
    if (s.clipboardOwner == h) s.clipboardOwner = NullWindow;
  }
  if (auto p = Find(w->parent)) RemoveFromZ(p->children, hwnd);
  bool lastOfClass = topLevel;
  // The windows of this tree are already out of the list, so a match here means another top-level
  // window still uses the class, and the published name must stay.
  for (HWND h : s.topLevel)
    if (auto o = Find(h); o && com::EqualsNoCase(o->className, className)) lastOfClass = false;
  bool publish = s.publishWindows;
  lk.unlock();
  if (lastOfClass && publish && Remote().unpublish) Remote().unpublish(className);
  {
    // Taken again because NotifyAll is called with the mutex held.
    Lock again(Mutex());
    NotifyAll();
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) Observe(*it, WindowChange::Destroyed);
  return true;
}

bool IsWindow(HWND hwnd) {
  Lock lk(Mutex());
  return Find(hwnd) != nullptr;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      return 1;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      Lock lk(Mutex());
      auto w = Find(hwnd);
      if (!w) return 0;
      // lParam is a pointer to NUL-terminated text; null clears the title.
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      lk.unlock();
      Observe(hwnd, WindowChange::Text);
      return 1;
    }
    case WM_GETTEXTLENGTH: {
      Lock lk(Mutex());
      auto w = Find(hwnd);
      return w ? LRESULT(w->text.size()) : 0;
    }
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command for itself, so they are masked off before
      // the comparison.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_ACTIVATE:
      // The high word tells whether the window is minimised; an iconic window is activated without
      // taking the focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE:
      return 1;
    case WM_MOUSEACTIVATE:
      return 1;  // MA_ACTIVATE
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      // Clears the invalid flag. A procedure that handles WM_PAINT itself has to validate the
      // window too, or it stays marked for painting.
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(std::uint64_t(lParam)) == unsigned(HTCLIENT)) {
        Lock lk(Mutex());
        auto w = Find(hwnd);
        if (!w) return 0;
        auto cls = S().classes.find(Lower(w->className));
        if (cls != S().classes.end()) S().cursor = cls->second.cls.hCursor;
        return 1;
      }
      return 0;
    // Works from the inside out: outside the window, client area, caption, sizing frame, and
    // HTBORDER for what is left.
    case WM_NCHITTEST: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      Lock lk(Mutex());
      auto w = Find(hwnd);
      if (!w) return HTNOWHERE;
      RECT r = ScreenRect(*w);
      if (!r.Contains(pt)) return HTNOWHERE;
      POINT o = ClientOriginUnlocked(*w);
      RECT c = ClientRectUnlocked(*w);
      RECT cs{o.x, o.y, o.x + c.Width(), o.y + c.Height()};
      if (cs.Contains(pt)) return HTCLIENT;
      RECT in = Insets(*w);
      int frame = in.left;
      if (pt.y < r.top + in.top && pt.y >= r.top + frame && pt.x >= r.left + frame &&
          pt.x < r.right - frame)
        return HTCAPTION;
      // A sizing frame answers which edge or corner the point is on; corners reach a little
      // along each edge, so they are easy to grab.
      if (frame > 0 && (w->style & WS_THICKFRAME) && w->showState != SW_SHOWMAXIMIZED) {
        // With a frame of 4 the corner zone is 16 long. A point 2 below the top edge and 10 from
        // the left answers HTTOPLEFT; at 20 from the left it answers HTTOP.
        const int corner = frame + 12;
        const bool left = pt.x < r.left + frame, right = pt.x >= r.right - frame;
        const bool top = pt.y < r.top + frame, bottom = pt.y >= r.bottom - frame;
        const bool nearLeft = pt.x < r.left + corner, nearRight = pt.x >= r.right - corner;
        const bool nearTop = pt.y < r.top + corner, nearBottom = pt.y >= r.bottom - corner;
        // Corners are tested before edges, as a corner point also satisfies an edge test.
        if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
      }
      return HTBORDER;
    }
    default:
      return 0;
  }
}

LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), WNDPROC{};
  // After the swap proc holds the old procedure, which the caller keeps to pass messages on with
  // CallWindowProc. That function accepts an empty one and uses the default.
  std::swap(w->proc, proc);
  return proc;
}

WNDPROC GetWindowProc(HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  return w ? w->proc : WNDPROC{};
}

std::int64_t GetWindowLong(HWND hwnd, int index) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  if (index == GWL_STYLE) return w->style;
  if (index == GWL_EXSTYLE) return w->exStyle;
  // Slots never written read as 0. ShowWindow keeps its kWasMaximizedSlot in this same map, so
  // callers must leave that index alone.
  auto it = w->longs.find(index);
  return it == w->longs.end() ? 0 : it->second;
}

// Changes the stored value and nothing else: no message, repaint or new z-order follows. Use
// ShowWindow, EnableWindow or SetWindowPos when those effects are wanted.
std::int64_t SetWindowLong(HWND hwnd, int index, std::int64_t value) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  std::int64_t old;
  if (index == GWL_STYLE) {
    old = w->style;
    w->style = DWORD(value);
  } else if (index == GWL_EXSTYLE) {
    old = w->exStyle;
    w->exStyle = DWORD(value);
  } else {
    old = w->longs[index];
    w->longs[index] = value;
  }
  return old;
}

bool SetWindowText(HWND hwnd, std::string_view text) {
  if (!IsWindow(hwnd)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // A string view need not end in NUL, but WM_SETTEXT expects that it does. The copy lives until
  // SendMessage returns.
  std::string copy(text);
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != 0;
}

std::string GetWindowText(HWND hwnd, int maxCount) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w || maxCount <= 0) return {};
  // As in Windows, maxCount includes the terminator: 10 allows at most 9 UTF-16 units, although
  // the text itself is stored as UTF-8.
  return com::Utf16Left(w->text, std::size_t(maxCount - 1));
}

int GetWindowTextLength(HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  return w ? int(com::Utf16Length(w->text)) : 0;
}

std::string GetClassName(HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  return w ? w->className : std::string{};
}

// Works out the target state and rectangle, sends WM_SHOWWINDOW, then changes visibility, applies
// the rectangle and last moves activation. The answer is whether the window's own visible bit was
// set before, not whether the call succeeded.
bool ShowWindow(HWND hwnd, int cmdShow) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  bool wasVisible = w->style & WS_VISIBLE;
  bool topLevel = IsNull(w->parent);
  bool show = cmdShow != SW_HIDE;
  int state = w->showState;
  bool activate = false;
  switch (cmdShow) {
    case SW_HIDE: break;
    case SW_SHOWMINIMIZED: state = SW_SHOWMINIMIZED; activate = true; break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: state = SW_SHOWMINIMIZED; break;
    case SW_SHOWMAXIMIZED: state = SW_SHOWMAXIMIZED; activate = true; break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: state = SW_SHOWNORMAL; activate = true; break;
    case SW_SHOW: activate = true; break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: break;
    default: break;
  }
  // Minimising a maximised window and then restoring it goes back to maximised. SW_SHOWNORMAL does
  // not look at this memory and goes straight to the normal rectangle.
  if (cmdShow == SW_RESTORE && w->showState == SW_SHOWMINIMIZED && w->longs.count(kWasMaximizedSlot))
    state = w->longs[kWasMaximizedSlot] ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  bool stateChanged = show && state != w->showState;
  RECT target = w->rect;
  if (stateChanged) {
    if (state == SW_SHOWMINIMIZED) {
      w->longs[kWasMaximizedSlot] = w->showState == SW_SHOWMAXIMIZED;
      target = kMinimizedRect;
    } else if (state == SW_SHOWMAXIMIZED) {
      if (topLevel) {
        // The lock is dropped for the monitor lookup and retaken afterwards. A maximised child
        // fills its parent's client area instead.
        lk.unlock();
        target = MonitorFromWindow(hwnd).work;
        lk.lock();
      } else if (auto p = Find(w->parent)) {
        target = ClientRectUnlocked(*p);
      }
    } else {
      target = w->normalRect;
    }
  }
  lk.unlock();
  if (show != wasVisible) SendMessage(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  lk.lock();
  // The WM_SHOWWINDOW handler may have destroyed the window.
  if (!Find(hwnd)) return wasVisible;
  if (show) {
    w->style |= WS_VISIBLE;
    w->invalid = true;
  } else {
    w->style &= ~WS_VISIBLE;
  }
  if (show != wasVisible) {
    lk.unlock();
    Observe(hwnd, show ? WindowChange::Shown : WindowChange::Hidden);
    lk.lock();
  }
  if (stateChanged) {
    // Kept aside and put back below, so that handlers moving the window during the change do not
    // alter the place a later restore returns to.
    RECT normal = w->normalRect;
    w->showState = state;
    lk.unlock();
    ApplyRect(hwnd, target,
              state == SW_SHOWMINIMIZED   ? SIZE_MINIMIZED
              : state == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED,
              true);
    lk.lock();
    if (state != SW_SHOWNORMAL) w->normalRect = normal;
  }
  lk.unlock();
  if (topLevel) {
    if (!show || state == SW_SHOWMINIMIZED) {
      // SW_MINIMIZE and hiding hand activation to another window; SW_SHOWMINIMIZED keeps the
      // minimised window active.
      if (!show || !activate) ActivateNextIfActive(hwnd);
    }
    if (show && activate) Activate(hwnd, WA_ACTIVE);
  } else if (!show) {
    Lock again(Mutex());
    if (!IsNull(S().focus) && InTree(hwnd, S().focus)) S().focus = NullWindow;
  }
  return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
  Lock lk(Mutex());
  return VisibleChain(hwnd);
}

// As in Windows the result is the former disabled state, so enabling an enabled window answers
// false.
bool EnableWindow(HWND hwnd, bool enable) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  bool wasDisabled = w->style & WS_DISABLED;
  // Nothing changes when the state already matches: enabling with wasDisabled false compares false
  // with false and returns without messages.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
  }
  HWND lostFocus = NullWindow;
  // A disabled window cannot keep the focus, nor can a child inside it.
  if (!enable && !IsNull(S().focus) && InTree(hwnd, S().focus)) {
    lostFocus = S().focus;
    S().focus = NullWindow;
  }
  lk.unlock();
  if (!IsNull(lostFocus)) SendMessage(lostFocus, WM_KILLFOCUS, 0, 0);
  Observe(hwnd, WindowChange::Enabled);
  SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  return w && !(w->style & WS_DISABLED);
}

bool IsIconic(HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  return w && w->showState == SW_SHOWMINIMIZED;
}

bool IsZoomed(HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  return w && w->showState == SW_SHOWMAXIMIZED;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
  if (!IsWindow(hwnd)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // Negative sizes are raised to 0. For a child, x and y are relative to the parent's client area.
  ApplyRect(hwnd, RECT{x, y, x + std::max(0, width), y + std::max(0, height)}, SIZE_RESTORED);
  if (repaint) InvalidateRect(hwnd, nullptr, true);
  return true;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  bool topLevel = IsNull(w->parent);
  if (!(flags & SWP_NOZORDER)) {
    // Siblings are ordered in the parent's child list and top-level windows in the shared one;
    // both run front to back.
    auto& list = topLevel ? S().topLevel : Find(w->parent)->children;
    if (insertAfter == HWND_TOPMOST && topLevel) {
      w->exStyle |= WS_EX_TOPMOST;
      ToFrontOfBand(hwnd);
    } else if (insertAfter == HWND_NOTOPMOST && topLevel) {
      w->exStyle &= ~WS_EX_TOPMOST;
      ToFrontOfBand(hwnd);
    } else if (insertAfter == HWND_TOP) {
      if (topLevel) {
        ToFrontOfBand(hwnd);
      } else {
        RemoveFromZ(list, hwnd);
        list.insert(list.begin(), hwnd);
      }
    } else if (insertAfter == HWND_BOTTOM) {
      if (topLevel) {
        ToBottom(hwnd);
      } else {
        RemoveFromZ(list, hwnd);
        list.push_back(hwnd);
      }
    } else if (Find(insertAfter)) {
      RemoveFromZ(list, hwnd);
      auto it = std::find(list.begin(), list.end(), insertAfter);
      // The window goes directly behind insertAfter, or to the very end if that window is not a
      // sibling.
      list.insert(it == list.end() ? it : it + 1, hwnd);
    }
  }
  RECT r = w->rect;
  if (!(flags & SWP_NOMOVE)) r = RECT{x, y, x + r.Width(), y + r.Height()};
  // Computed from the left and top that the move may just have set, so the order of these two
  // lines matters.
  if (!(flags & SWP_NOSIZE)) r.right = r.left + std::max(0, cx), r.bottom = r.top + std::max(0, cy);
  bool visible = w->style & WS_VISIBLE;
  // Visibility is changed directly, without WM_SHOWWINDOW and without touching showState, unlike
  // ShowWindow.
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  bool nowVisible = w->style & WS_VISIBLE;
  lk.unlock();
  if (!(flags & SWP_NOZORDER)) Observe(hwnd, WindowChange::ZOrder);
  if (visible != nowVisible) Observe(hwnd, nowVisible ? WindowChange::Shown : WindowChange::Hidden);
  if (!(flags & (SWP_NOMOVE)) || !(flags & SWP_NOSIZE)) ApplyRect(hwnd, r, SIZE_RESTORED);
  if (visible && !nowVisible && topLevel) ActivateNextIfActive(hwnd);
  if (!(flags & SWP_NOACTIVATE) && topLevel && nowVisible) Activate(hwnd, WA_ACTIVE);
  if (flags & SWP_FRAMECHANGED) {
    InvalidateRect(hwnd, nullptr, true);
    Observe(hwnd, WindowChange::Style);
  }
  return true;
}

bool BringWindowToTop(HWND hwnd) {
  HWND root;
  {
    Lock lk(Mutex());
    if (!Find(hwnd)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    root = RootOf(hwnd);
  }
  // A child brings its whole top-level window forward, and since SWP_NOACTIVATE is not given, a
  // visible one is activated as well.
  return SetWindowPos(root, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool GetWindowRect(HWND hwnd, RECT& rect) {
  Lock lk(Mutex());
  // The desktop has a fixed handle and no entry in the table, so it is answered from the first
  // monitor, or as 1024 by 768 when none is known.
  if (hwnd == kDesktopWindow) {
    rect = S().display.monitors.empty() ? RECT{0, 0, 1024, 768} : S().display.monitors[0].rect;
    return true;
  }
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  rect = ScreenRect(*w);
  return true;
}

bool GetClientRect(HWND hwnd, RECT& rect) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  rect = ClientRectUnlocked(*w);
  return true;
}

bool ClientToScreen(HWND hwnd, POINT& pt) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  POINT o = ClientOriginUnlocked(*w);
  pt.x += o.x;
  pt.y += o.y;
  return true;
}

bool ScreenToClient(HWND hwnd, POINT& pt) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  POINT o = ClientOriginUnlocked(*w);
  pt.x -= o.x;
  pt.y -= o.y;
  return true;
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT& wp) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  wp.showCmd = !(w->style & WS_VISIBLE) ? SW_HIDE : UINT(w->showState);
  // A minimised or maximised window reports the place it would be restored to, not where it is
  // now.
  wp.rcNormalPosition = w->showState == SW_SHOWNORMAL ? w->rect : w->normalRect;
  wp.ptMinPosition = POINT{-1, -1};
  wp.ptMaxPosition = POINT{-1, -1};
  return true;
}

bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& wp) {
  {
    Lock lk(Mutex());
    auto w = Find(hwnd);
    if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    // Stored before ShowWindow, which takes its target from here. A minimised or maximised window
    // thus keeps its present rectangle until it is restored.
    w->normalRect = wp.rcNormalPosition;
  }
  if (!IsIconic(hwnd) && !IsZoomed(hwnd)) ApplyRect(hwnd, wp.rcNormalPosition, SIZE_RESTORED);
  ShowWindow(hwnd, int(wp.showCmd));
  return true;
}

// Takes over a place that came from outside without activating, raising or showing the window.
// States other than maximised count as normal.
bool AcceptDesktopPlacement(HWND hwnd, const RECT& rect, int showState) {
  WPARAM kind = SIZE_RESTORED;
  bool stateChanged = false;
  {
    Lock lk(Mutex());
    auto w = Find(hwnd);
    if (!w || !IsNull(w->parent)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    const int state = showState == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    const RECT& r = w->rect;
    stateChanged = state != w->showState;
    // A report that matches what is already known ends here, so it causes no messages.
    if (!stateChanged && r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom)
      return true;
    // The rectangle before the maximise stays the one a restore goes back to.
    if (stateChanged && state == SW_SHOWMAXIMIZED && w->showState == SW_SHOWNORMAL) w->normalRect = w->rect;
    w->showState = state;
    if (state == SW_SHOWMAXIMIZED) kind = SIZE_MAXIMIZED;
  }
  // A change of state forces WM_SIZE even when the size is the same, since the window must learn
  // the new kind.
  ApplyRect(hwnd, rect, kind, stateChanged);
  return true;
}

// The reverse of ClientRectUnlocked: a client area of 300 by 200 with insets of 4 at the sides and
// bottom and 24 at the top becomes 308 by 228.
bool AdjustWindowRectEx(RECT& rect, DWORD style, bool menu, DWORD exStyle) {
  Lock lk(Mutex());
  RECT in = NonClientInsets(style, exStyle, menu, S().display);
  rect.left -= in.left;
  rect.top -= in.top;
  rect.right += in.right;
  rect.bottom += in.bottom;
  return true;
}

HWND SetActiveWindow(HWND hwnd) {
  {
    Lock lk(Mutex());
    if (!IsNull(hwnd) && !Find(hwnd)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), NullWindow;
    // A child stands for its top-level window. The null handle stays null, and Activate then
    // clears activation.
    hwnd = RootOf(hwnd);
  }
  return Activate(hwnd, WA_ACTIVE);
}

HWND GetActiveWindow() {
  Lock lk(Mutex());
  return Find(S().active) ? S().active : NullWindow;
}

bool SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  SetActiveWindow(hwnd);
  Lock lk(Mutex());
  // Activation can be refused, for instance for a disabled window, so the result is checked
  // instead of assumed.
  return S().active == RootOf(hwnd);
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetFocus(HWND hwnd) {
  HWND root;
  {
    Lock lk(Mutex());
    if (IsNull(hwnd)) {
      HWND old = S().focus;
      S().focus = NullWindow;
      lk.unlock();
      if (!IsNull(old)) SendMessage(old, WM_KILLFOCUS, 0, 0);
      return old;
    }
    auto w = Find(hwnd);
    if (!w || (w->style & WS_DISABLED)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), NullWindow;
    root = RootOf(hwnd);
    // The window already has the focus, so no message is sent, but observers are told again.
    if (S().focus == hwnd) {
      lk.unlock();
      Observe(hwnd, WindowChange::Focused);
      return hwnd;
    }
  }
  if (GetActiveWindow() != root) Activate(root, WA_ACTIVE);
  Lock lk(Mutex());
  // Read only after the activation, whose default handling may itself have set the focus to the
  // root window.
  HWND old = Find(S().focus) ? S().focus : NullWindow;
  // The activation messages may also have destroyed the target or already given it the focus.
  if (old == hwnd || !Find(hwnd)) return old;
  S().focus = hwnd;
  lk.unlock();
  if (!IsNull(old)) SendMessage(old, WM_KILLFOCUS, WPARAM(HandleValue(hwnd)), 0);
  SendMessage(hwnd, WM_SETFOCUS, WPARAM(HandleValue(old)), 0);
  Observe(hwnd, WindowChange::Focused);
  return old;
}

HWND GetFocus() {
  Lock lk(Mutex());
  return Find(S().focus) ? S().focus : NullWindow;
}

HWND SetCapture(HWND hwnd) {
  Lock lk(Mutex());
  HWND old = S().capture;
  // An unknown window, null included, leaves the capture where it is; use ReleaseCapture to give
  // it up.
  if (!Find(hwnd)) return NullWindow;
  S().capture = hwnd;
  lk.unlock();
  if (!IsNull(old) && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, LPARAM(HandleValue(hwnd)));
  return old;
}

bool ReleaseCapture() {
  Lock lk(Mutex());
  HWND old = S().capture;
  S().capture = NullWindow;
  lk.unlock();
  if (!IsNull(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() {
  Lock lk(Mutex());
  return Find(S().capture) ? S().capture : NullWindow;
}

HWND GetParent(HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return NullWindow;
  // A top-level window answers its owner, so a result here does not prove that the window is a
  // child.
  return IsNull(w->parent) ? w->owner : w->parent;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), NullWindow;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? NullWindow : w->children.front();
  const auto& list = IsNull(w->parent) ? S().topLevel : Find(w->parent)->children;
  auto it = std::find(list.begin(), list.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (it != list.end() && it + 1 != list.end()) ? *(it + 1) : NullWindow;
    case GW_HWNDPREV: return (it != list.end() && it != list.begin()) ? *(it - 1) : NullWindow;
    default: return NullWindow;
  }
}

HWND GetAncestor(HWND hwnd, UINT kind) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return NullWindow;
  if (kind == GA_PARENT) return IsNull(w->parent) ? kDesktopWindow : w->parent;
  HWND root = RootOf(hwnd);
  if (kind == GA_ROOTOWNER) {
    // Climbs from owner to owner, so a dialog opened from another dialog ends at the main window.
    for (auto r = Find(root); r && !IsNull(r->owner); r = Find(r->owner)) root = r->owner;
  }
  return root;
}

bool IsChild(HWND parent, HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  // Holds for descendants at any depth, but not for the window itself or for an owned top-level
  // window.
  return w && !IsNull(w->parent) && w->handle != parent && InTree(parent, hwnd);
}

HWND GetDesktopWindow() { return kDesktopWindow; }

namespace {

// An absent class or title matches anything, which differs from an empty title that matches only
// windows without text.
bool Matches(const WindowData& w, std::optional<std::string_view> cls,
             std::optional<std::string_view> title) {
  return (!cls || com::EqualsNoCase(w.className, *cls)) &&
         (!title || com::EqualsNoCase(w.text, *title));
}

}  // namespace

HWND FindWindow(std::optional<std::string_view> className,
                std::optional<std::string_view> windowName) {
  {
    Lock lk(Mutex());
    for (HWND h : S().topLevel)
      if (auto w = Find(h); w && !w->destroying && Matches(*w, className, windowName)) return h;
  }
  // Windows outside this process can be asked for by class alone, and only once the local search
  // has found nothing. The lock is released by then.
  if (className && !windowName && Remote().find) return Remote().find(*className);
  return NullWindow;
}

HWND FindWindowEx(HWND parent, HWND childAfter, std::optional<std::string_view> className,
                  std::optional<std::string_view> windowName) {
  Lock lk(Mutex());
  std::vector<HWND> list;
  if (IsNull(parent) || parent == kDesktopWindow) {
    list = S().topLevel;
  } else if (auto p = Find(parent)) {
    list = p->children;
  } else {
    return NullWindow;
  }
  auto it = list.begin();
  if (!IsNull(childAfter)) {
    // The search resumes behind childAfter. If that window is not in the list, nothing is found;
    // it does not start over.
    it = std::find(list.begin(), list.end(), childAfter);
    if (it != list.end()) ++it;
  }
  for (; it != list.end(); ++it)
    if (auto w = Find(*it); w && Matches(*w, className, windowName)) return *it;
  return NullWindow;
}

bool EnumWindows(const std::function<bool(HWND)>& callback) {
  std::vector<HWND> list;
  {
    Lock lk(Mutex());
    // A copy lets the callback create and destroy windows without the lock; those destroyed
    // meanwhile are skipped by IsWindow. False means the callback stopped the walk.
    list = S().topLevel;
  }
  for (HWND h : list)
    if (IsWindow(h) && !callback(h)) return false;
  return true;
}

bool EnumChildWindows(HWND parent, const std::function<bool(HWND)>& callback) {
  std::vector<HWND> list;
  {
    Lock lk(Mutex());
    CollectDescendants(parent, list);
  }
  for (HWND h : list)
    if (IsWindow(h) && !callback(h)) return false;
  return true;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return 0;
  if (processId) *processId = DWORD(::getpid());
  return w->thread;
}

HWND WindowFromPoint(POINT pt) {
  Lock lk(Mutex());
  auto usable = [](const WindowData& w) {
    return (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED) && !w.destroying;
  };
  for (HWND h : S().topLevel) {
    auto w = Find(h);
    if (!w || !usable(*w) || !ScreenRect(*w).Contains(pt)) continue;
    // Goes down one level per round to the frontmost usable child under the point and stops where
    // no child contains it. Hidden and disabled windows let the point fall through to what lies
    // behind.
    for (bool descended = true; descended;) {
      descended = false;
      for (HWND c : w->children) {
        auto cw = Find(c);
        if (cw && usable(*cw) && ScreenRect(*cw).Contains(pt)) {
          w = cw;
          descended = true;
          break;
        }
      }
    }
    return w->handle;
  }
  return NullWindow;
}

bool GetCursorPos(POINT& pt) {
  Lock lk(Mutex());
  pt = S().display.cursor;
  return true;
}

bool SetCursorPos(int x, int y) {
  Lock lk(Mutex());
  S().display.cursor = POINT{x, y};
  return true;
}

int SetCursor(int cursor) {
  int previous;
  {
    Lock lk(Mutex());
    previous = std::exchange(S().cursor, cursor);
  }
  // Observers hear of real changes only, and without the lock. NullWindow is passed because the
  // cursor belongs to no window.
  if (previous != cursor) Observe(NullWindow, WindowChange::Cursor);
  return previous;
}

int GetCursor() {
  Lock lk(Mutex());
  return S().cursor;
}

std::int16_t GetKeyState(int virtualKey) {
  Lock lk(Mutex());
  auto it = S().keys.find(virtualKey);
  // Only the high bit, which means pressed, is reported; it makes the value negative. The toggle
  // bit of Windows stays 0.
  return (it != S().keys.end() && it->second) ? std::int16_t(0x8000) : std::int16_t(0);
}

bool InvalidateRect(HWND hwnd, const RECT*, bool) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // The rectangle is ignored: a window is either wholly invalid or not at all, and GetUpdateRect
  // accordingly answers the full client area.
  w->invalid = true;
  NotifyAll();
  return true;
}

bool ValidateRect(HWND hwnd, const RECT*) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  w->invalid = false;
  return true;
}

bool UpdateWindow(HWND hwnd) {
  {
    Lock lk(Mutex());
    auto w = Find(hwnd);
    if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    // Nothing is sent for a valid window or one hidden by itself or an ancestor; a hidden one
    // stays invalid and can be painted later.
    if (!w->invalid || !VisibleChain(hwnd)) return true;
  }
  SendMessage(hwnd, WM_PAINT, 0, 0);
  return true;
}

bool GetUpdateRect(HWND hwnd, RECT* rect, bool) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w || !w->invalid) {
    if (rect) *rect = RECT{};
    return false;
  }
  if (rect) *rect = ClientRectUnlocked(*w);
  return true;
}

bool SetProp(HWND hwnd, std::string_view name, std::uintptr_t value) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // Names are stored in lower case, so lookups ignore case. GetProp answers 0 both for a missing
  // property and for a stored 0.
  w->props[Lower(name)] = value;
  return true;
}

std::uintptr_t GetProp(HWND hwnd, std::string_view name) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return 0;
  auto it = w->props.find(Lower(name));
  return it == w->props.end() ? 0 : it->second;
}

std::uintptr_t RemoveProp(HWND hwnd, std::string_view name) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w) return 0;
  auto it = w->props.find(Lower(name));
  if (it == w->props.end()) return 0;
  auto v = it->second;
  w->props.erase(it);
  return v;
}

bool SetLayeredWindowAttributes(HWND hwnd, std::uint32_t colorKey, std::uint8_t alpha,
                                DWORD flags) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  // WS_EX_LAYERED must be set beforehand. Reading the attributes back fails until they have been
  // set once.
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return Fail(ERROR_INVALID_PARAMETER);
  w->layeredKey = colorKey;
  w->layeredAlpha = alpha;
  w->layeredFlags = flags;
  w->layeredSet = true;
  return true;
}

bool GetLayeredWindowAttributes(HWND hwnd, std::uint32_t* colorKey, std::uint8_t* alpha,
                                DWORD* flags) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w || !w->layeredSet) return Fail(ERROR_INVALID_PARAMETER);
  if (colorKey) *colorKey = w->layeredKey;
  if (alpha) *alpha = w->layeredAlpha;
  if (flags) *flags = w->layeredFlags;
  return true;
}

bool SetMenu(HWND hwnd, HMENU menu) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  if (!w || !IsNull(w->parent)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // The menu must be in the shared table; the null handle passes and takes the present menu off.
  if (!IsNull(menu) && !S().menus.count(HandleValue(menu))) return Fail(ERROR_INVALID_PARAMETER);
  w->menu = menu;
  lk.unlock();
  Observe(hwnd, WindowChange::Menu);
  return true;
}

HMENU GetMenu(HWND hwnd) {
  Lock lk(Mutex());
  auto w = Find(hwnd);
  return w ? w->menu : NullMenu;
}

bool DrawMenuBar(HWND hwnd) { return IsWindow(hwnd); }

namespace detail {

HWND ActivateWindow(HWND hwnd, unsigned state) { return Activate(hwnd, state); }

// The caller must hold the mutex. The shared pointer keeps the data valid after unlocking, but not
// the window's place in the table, so look it up again after sending messages.
std::shared_ptr<WindowData> Find(HWND h) {
  if (IsNull(h) || (HandleValue(h) & kRemoteBit)) return nullptr;
  auto& windows = S().windows;
  auto it = windows.find(HandleValue(h));
  return it == windows.end() ? nullptr : it->second;
}

}  // namespace detail
}  // namespace win
