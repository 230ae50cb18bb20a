// The host windows' creation, messages and modal loop, and the two ways modules open them.
#include "windows/HostWindow.h"

#include <map>

#include "base/ArgConvert.h"
#include "state/HostState.h"
#include "tasks/QueryString.h"
#include "shell/ShellObject.h"
#include "shell/ShellRun.h"
#include "shell/WebPanel.h"
#include "windows/WindowParts.h"
#include "com/late.h"
#include "com/strings.h"
#include "web/browser.h"
#include "win/desktop.h"
#include "win/queue.h"
#include "win/ui.h"
#include "win/window.h"

namespace quorvane {
namespace {

constexpr std::string_view kWindowClass = "QUORVANEASYNCWINDOW";
constexpr std::size_t kTextLimit = HostWindow::kTextLimit;
// Style bits that are extended styles in the same word, and the one that is nothing.
constexpr std::uint32_t kExtendedBits = 0x8 | 0x100 | 0x200 | 0x80, kNoIconBit = 0x40;


// Null when there is no collection or the host holds an object of another type, so callers check
// it.
Windows* WindowsCollection() { return dynamic_cast<Windows*>(Host().windows.get()); }

// The collection counts from 1 and ids are compared without regard to case. It returns right after
// removing, so the loop does not go on over shifted indexes. An empty id removes nothing, which
// Close relies on.
void RemoveFromWindows(const std::string& id) {
  Windows* windows = WindowsCollection();
  if (!windows || id.empty()) return;
  for (std::int32_t i = 1; i <= windows->Count(); ++i) {
    auto item = windows->Item(com::Variant(i));
    auto* window = dynamic_cast<HostWindowItem*>(item.value.get());
    if (window && com::EqualsNoCase(window->WindowId(), id)) {
      windows->Remove(i);
      return;
    }
  }
}

}  // namespace

// The key goes to the focused window first. If the page did not mark it as eaten, the host window
// gets it as an accelerator. The answer is true for both keys whether or not someone used them, so
// the caller must not dispatch the message again.
bool DispatchEnterOrEscape(const win::MSG& msg, win::HWND window) {
  if (msg.message != win::WM_KEYDOWN || (msg.wParam != win::VK_RETURN && msg.wParam != win::VK_ESCAPE)) return false;
  win::TranslateMessage(msg);
  win::DispatchMessage(msg);
  // The flag is cleared once read, or it would swallow the next Enter or Escape. Dispatching may
  // have closed the window, hence the IsWindow test in the other branch.
  if (Host().enterOrEscapeEaten) Host().enterOrEscapeEaten = false;
  else if (!win::IsNull(window) && win::IsWindow(window))
    win::SendMessage(window, win::WM_FORWARDMSG, 0, reinterpret_cast<win::LPARAM>(&msg));
  return true;
}

void BringForward(win::HWND window) {
  win::BringWindowToTop(window);
  win::SetForegroundWindow(window);
  win::SetFocus(window);
}

// The class procedure finds the window's object; during its creation it is the one being made.
struct HostWindowClass {
  // Handle values to objects, without ownership: an entry has to go before its object does, which
  // WM_NCDESTROY and the destructor see to.
  static inline std::map<std::uint64_t, HostWindow*> windows;
  // CreateWindowEx sends messages before it returns the handle; until then this is how the
  // procedure knows whose they are.
  static inline HostWindow* creating = nullptr;

  static win::LRESULT Proc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    auto found = windows.find(win::HandleValue(hwnd));
    // The system reuses handle values, so an entry whose object no longer has this handle is
    // stale. The window being created is excepted, because its window_ is not set until
    // CreateWindowEx returns.
    if (found != windows.end() && found->second->window_ != hwnd && found->second != creating) {
      windows.erase(found);  // a handle of a window that went without its last message
      found = windows.end();
    }
    HostWindow* window = found != windows.end() ? found->second : creating;
    if (!window) return win::DefWindowProc(hwnd, msg, wParam, lParam);
    if (found == windows.end()) windows[win::HandleValue(hwnd)] = window;
    return window->WindowProc(hwnd, msg, wParam, lParam);
  }

  static void Register(std::string_view name, int icon) {
    win::WNDCLASS existing;
    // A class that exists is left as it is, so the icon passed with a later window of the same
    // class has no effect.
    if (win::GetClassInfo(name, existing)) return;
    win::WNDCLASS wc;
    wc.style = win::CS_HREDRAW | win::CS_VREDRAW | win::CS_DBLCLKS;
    wc.hIcon = icon;
    wc.hCursor = win::IDC_ARROW;
    wc.hbrBackground = win::COLOR_WINDOW + 1;
    wc.lpszClassName = std::string(name);
    wc.lpfnWndProc = Proc;
    win::RegisterClass(wc);
  }
};

HostWindow::HostWindow() = default;

HostWindow::~HostWindow() {
  // Gone with its last reference: the window's last message must not reach this object.
  if (win::IsNull(window_)) return;
  // With the entry gone, the messages of DestroyWindow below go to DefWindowProc instead of
  // WindowProc. WM_DESTROY therefore does not release the panel here, and the destructor does it
  // itself beforehand.
  HostWindowClass::windows.erase(win::HandleValue(window_));
  if (panel_) panel_->Destroy();  // a page still loading has ten seconds to finish
  panel_.reset();
  if (win::IsWindow(window_)) win::DestroyWindow(window_);
}

const com::DispatchTable& HostWindow::Table() const {
  static const auto table = com::DispatchTable::Build<HostWindow>("QuorvaneWindow")
      .Get("QueryString", &HostWindow::QueryString)
      .Method("Close", &HostWindow::Close)
      .Get("Id", &HostWindow::Id)
      .Method("Refresh", &HostWindow::Refresh)
      .Method("Activate", &HostWindow::Activate)
      .Method("Load", &HostWindow::Load)
      .Method("MsgBeep", &HostWindow::MsgBeep)
      .Method("MsgBox", &HostWindow::MsgBox)
      .Method("MsgPrompt", &HostWindow::MsgPrompt)
      .Get("Width", &HostWindow::Width)
      .Get("Height", &HostWindow::Height)
      .Property("Title", &HostWindow::Title, &HostWindow::SetTitle)
      .Method("SetPosition", &HostWindow::SetPosition)
      .Method("ShowWindow", &HostWindow::ShowWindow)
      .Method("SetStyle", &HostWindow::SetStyle)
      .Method("CenterWindow", &HostWindow::CenterWindow)
      .Property("AllowRedrawing", &HostWindow::AllowRedrawing, &HostWindow::SetAllowRedrawing)
      .Get("Visible", &HostWindow::Visible)
      .Get("WindowHandle", &HostWindow::WindowHandle)
      .Done();
  return table;
}

void RegisterHostWindowClass(std::string_view name, int icon) { HostWindowClass::Register(name, icon); }

// Must succeed before the other members are of use: the panel is made inside CreateWindowEx, by
// WM_CREATE. A modal window disables the active host window, which becomes its owner, and enables
// it again if creation fails.
com::HRESULT HostWindow::Create(const WindowRequest& request, WindowKind kind, std::string_view windowClass, int icon) {
  HostWindowClass::Register(windowClass, icon);
  kind_ = kind;
  const bool modal = kind == WindowKind::Modal;
  id_ = com::Utf16Left(request.id, kTextLimit);
  title_ = com::Utf16Left(request.title, kTextLimit);
  style_ = request.style;
  win::DWORD exStyle = modal ? win::WS_EX_DLGMODALFRAME : 0;
  exStyle |= request.style & kExtendedBits;  // the bits are the extended styles' own values
  // The request packs both kinds of style in one word. 0x00C80048 splits into the extended style
  // 0x8 and the window style 0x00C80000; 0x40 is dropped.
  const win::DWORD style = request.style & ~(kExtendedBits | kNoIconBit);
  if (modal) {
    owner_ = GetActiveHostWindow();
    win::EnableWindow(owner_, false);
  }
  HostWindowClass::creating = this;
  window_ = win::CreateWindowEx(exStyle, windowClass, title_, style, win::CW_USEDEFAULT, win::CW_USEDEFAULT,
                                request.width, AdjustWindowHeight(request.height), owner_);
  HostWindowClass::creating = nullptr;
  if (win::IsNull(window_)) {
    if (modal) win::EnableWindow(owner_, true);
    return com::E_UNEXPECTED;
  }
  // A request without a query string gets a new object, so that the page's QueryString has
  // something to answer with.
  queryString_ = request.queryString ? request.queryString : com::ComPtr<com::IDispatch>(com::MakeObject<quorvane::QueryString>());
  return com::S_OK;
}

// Cases that return have dealt with the message; those that break go on to the system's default
// handling. The object may be freed as WM_NCDESTROY returns, so nothing may touch its members
// after that.
win::LRESULT HostWindow::WindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
  switch (msg) {
    case win::WM_ERASEBKGND:
      // Claims the background as erased: the panel covers the client area, and painting beneath it
      // would flicker.
      return 1;
    case win::WM_CREATE:
      panel_ = std::make_unique<WebPanel>();
      // The help window's page is the user panel's, and shares the shell's pages' process.
      if (com::Failed(panel_->Create({}, hwnd, SharedPageHandler(), true, id_,
                                     kind_ == WindowKind::Help ? kShellPagesProcess : std::string_view())))
        return -1;
      if (style_ & win::WS_VISIBLE) win::ShowWindow(hwnd, win::SW_SHOWNORMAL);
      win::UpdateWindow(hwnd);
      return 0;
    case win::WM_SIZE:
      // The new client size is packed in lParam, width in the low word: 0x01F402BC is 700 by 500.
      // The first WM_SIZE can come before there is a panel.
      if (panel_) win::MoveWindow(panel_->Window(), 0, 0, win::LOWORD(lParam), win::HIWORD(lParam), false);
      return 0;
    case win::WM_SYSCOMMAND:
      // The system uses the low four bits of wParam itself, so they are masked off before
      // comparing. The page is asked here, when the user closes the window; a WM_CLOSE sent by
      // Close does not ask it.
      if ((wParam & 0xFFF0) == win::SC_CLOSE && panel_) {
        bool allowed = true;
        panel_->CanNavigateAway("close", allowed);
        if (!allowed) return 0;
      }
      break;
    case win::WM_FORWARDMSG:
      // 1 tells the sender that the panel took the key; the modal loop then does not dispatch the
      // message.
      return panel_ && panel_->TranslateKey(*reinterpret_cast<const win::MSG*>(lParam)) ? 1 : 0;
    case win::WM_CLOSE:
      // Other kinds leave it to the default handling, which destroys the window.
      if (kind_ != WindowKind::Modal) break;
      // The owner comes back above other programs' windows, without staying there.
      win::SetWindowPos(owner_, win::HWND_TOPMOST, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
      // This runs WM_DESTROY and WM_NCDESTROY before it returns, and the latter may drop the
      // collection's reference. The lines below still read owner_, so someone else must hold the
      // object; Load does while its loop runs.
      win::DestroyWindow(hwnd);
      win::EnableWindow(owner_, true);
      win::SetWindowPos(owner_, win::HWND_NOTOPMOST, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
      ReactivateMainWindow();
      return 0;
    case win::WM_DESTROY:
      // The panel goes while its window still stands (the children are gone by the last
      // message); a page still loading has ten seconds to finish.
      if (panel_) panel_->Destroy();
      panel_.reset();
      return 0;
    case win::WM_NCDESTROY: {
      HostWindowClass::windows.erase(win::HandleValue(hwnd));
      // A null handle is what ends the modal loop, and it tells the destructor that there is
      // nothing left to destroy.
      window_ = win::NullWindow;
      const com::ComPtr<com::IDispatch> keep(this);  // the collection may hold the last reference
      RemoveFromWindows(id_);
      return 0;
    }
    default:
      break;
  }
  return win::DefWindowProc(hwnd, msg, wParam, lParam);
}

// A quit message met in the nested loop is posted again when that loop ends, so that the outer
// loop gets it and ends too.
ModalMessages::~ModalMessages() {
  if (quit_) win::PostQuitMessage(code_);
}

// GetMessage gives 0 for WM_QUIT and a negative value on failure. A quit is noted and reading goes
// on, so the modal window stays until it is closed. After several quits the last code counts.
bool ModalMessages::Next(win::MSG& msg) {
  for (;;) {
    const int got = win::GetMessage(msg);
    if (got < 0) return false;
    if (got > 0) return true;
    quit_ = true;
    code_ = static_cast<int>(static_cast<std::int64_t>(msg.wParam));
  }
}

// True means that kEndModalLoop ended the loop, with the window perhaps still standing; false
// means that the window has gone or that reading messages failed.
bool HostWindow::RunModalLoop() {
  ModalMessages messages;
  win::MSG msg;
  while (!win::IsNull(window_) && win::IsWindow(window_)) {
    if (!messages.Next(msg)) break;
    // The other half of ShowWindow(-1): cleared before showing, so it happens once.
    if (showOnFirstMessage_) {
      showOnFirstMessage_ = false;
      win::ShowWindow(window_, win::SW_SHOW);
    }
    if (msg.message == kEndModalLoop) return true;
    const bool key = msg.message == win::WM_KEYDOWN;
    if (DispatchEnterOrEscape(msg, window_)) continue;
    // Shift+F5 reloads the page. The key is not used up by this and still goes through the
    // forwarding below.
    if (key && msg.wParam == win::VK_F5 && win::GetKeyState(win::VK_SHIFT) < 0 && Host().application && panel_)
      panel_->Reload();
    // The window is offered the message first, and an answer of 0 lets it go the normal way. If
    // the window has just gone, the message is still dispatched, since it may belong to another
    // window.
    if (!win::IsWindow(window_) || win::SendMessage(window_, win::WM_FORWARDMSG, 0, reinterpret_cast<win::LPARAM>(&msg)) == 0) {
      win::TranslateMessage(msg);
      win::DispatchMessage(msg);
    }
  }
  return false;
}

// A modal window is closed by a sent message, so it has gone when this returns, and a help window
// is destroyed directly. A general window is handed to ClosedWindows and hidden.
com::Status HostWindow::Close() {
  if (kind_ == WindowKind::Modal) {
    if (!win::IsNull(window_)) win::SendMessage(window_, win::WM_CLOSE, 0, 0);
    return com::S_OK;
  }
  if (kind_ == WindowKind::Help) {
    DestroySystemWindow();
    return com::S_OK;
  }
  // Added before it leaves the collection, whose reference may be the last one.
  ClosedWindows::Add(this);
  RemoveFromWindows(id_);
  // Cleared after the removal, which needs it. When the window is destroyed later, WM_NCDESTROY
  // then finds an empty id and cannot remove a newer window opened under the same one.
  id_.clear();
  win::ShowWindow(window_, win::SW_HIDE);
  return com::S_OK;
}

com::Status HostWindow::Refresh() { return panel_ ? panel_->Reload() : com::E_UNEXPECTED; }

com::Status HostWindow::Activate() {
  // A maximised window stays maximised; a minimised one is restored.
  win::ShowWindow(window_, win::IsZoomed(window_) ? win::SW_SHOWMAXIMIZED : win::SW_SHOWNORMAL);
  BringForward(window_);
  return com::S_OK;
}

// For a modal window this blocks until the loop ends, even when the navigation failed; for the
// other kinds it returns once navigation has been started.
com::Status HostWindow::Load(const std::string& url) {
  if (!panel_) return com::E_UNEXPECTED;
  const com::HRESULT hr = panel_->Navigate(url);
  if (kind_ != WindowKind::Modal) return hr;
  PumpPendingMessages();
  const com::ComPtr<com::IDispatch> keep(this);  // alive until the loop has seen the window go
  // Ended by its message the loop answers S_OK; once the window has gone, the navigation's result.
  return RunModalLoop() ? com::S_OK : hr;
}

bool HostWindow::Visible() const { return !win::IsNull(window_) && win::IsWindowVisible(window_); }

std::int32_t HostWindow::WindowHandle() const { return static_cast<std::int32_t>(win::HandleValue(window_)); }

// Brings the window forward before asking its page whether it may be left. A page that refuses
// keeps its content, and the caller still gets S_OK.
com::HRESULT HostWindow::LoadAgain(const std::string& url) {
  com::HRESULT hr = Activate().hr;
  if (com::Failed(hr)) return hr;
  if (!panel_) return com::E_UNEXPECTED;
  bool allowed = true;
  panel_->CanNavigateAway(url, allowed);
  if (!allowed) return com::S_OK;
  hr = Load(url).hr;
  return com::Failed(hr) ? hr : com::S_OK;
}

com::Status HostWindow::CenterWindow() {
  win::RECT area = win::GetWorkArea(), box;
  // The work area stands in for an owner that is hidden or minimised, as a minimised window's
  // rectangle lies off the screen. With an owner from 100 to 900 and a box 400 wide, x is 100 +
  // (800 - 400) / 2 = 300.
  if (!win::IsNull(owner_) && win::IsWindowVisible(owner_) && !win::IsIconic(owner_)) win::GetWindowRect(owner_, area);
  win::GetWindowRect(window_, box);
  const win::RECT work = win::GetWorkArea();
  int x = area.left + (area.Width() - box.Width()) / 2, y = area.top + (area.Height() - box.Height()) / 2;
  if (x < work.left) x = work.left;
  if (y < work.top) y = work.top;
  if (x + box.Width() > work.right) x -= box.Width();
  if (y + box.Height() > work.bottom) y -= box.Height();
  win::SetWindowPos(window_, win::NullWindow, x, y, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
  return com::S_OK;
}

// ---- the window object's other members ----

int HostWindow::Box(const com::Variant& message, const std::string& title, std::uint32_t style) {
  const int answer = Shell::ShowBoxOwnedBy(window_, message, title, style);
  // The message box took the keyboard focus; this gives it back to the page.
  if (panel_) panel_->Focus();
  return answer;
}

com::Status HostWindow::MsgBeep(const com::Variant& type) {
  std::uint16_t sound = 0;
  com::HRESULT hr = ConvertOptional(type, sound, std::uint16_t{win::MB_OK});
  if (com::Failed(hr)) return hr;
  win::MessageBeep(sound);
  return com::S_OK;
}

com::Status HostWindow::MsgBox(const com::Variant& message, const com::Variant& alert) {
  std::string title;
  com::HRESULT hr = ConvertOptional(alert, title, std::string("Notice"));
  if (com::Failed(hr)) return hr;
  Box(message, title, win::MB_ICONINFORMATION);
  return com::S_OK;
}

com::WithStatus<com::Variant> HostWindow::MsgPrompt(const com::Variant& message, std::int32_t flags,
                                                    const com::Variant& title, com::Variant& result) {
  std::string caption;
  com::HRESULT hr = ConvertOptional(title, caption, std::string("Question"));
  if (com::Failed(hr)) return {hr, {}};
  // The answer goes out twice, through the parameter and as the return value. If the title cannot
  // be converted, no box is shown and result is left untouched.
  result = com::Variant(static_cast<std::int32_t>(Box(message, caption, static_cast<std::uint32_t>(flags))));
  return {com::S_OK, result};
}

com::WithStatus<std::int32_t> HostWindow::BodySize(std::string_view member) const {
  if (!panel_) return {com::E_UNEXPECTED, 0};
  com::ComPtr<com::IDispatch> doc;
  com::HRESULT hr = panel_->GetDocument(doc);
  if (com::Failed(hr)) return {hr, 0};
  auto typed = doc ? doc.As<web::IHTMLDocument2>() : nullptr;
  com::ComPtr<com::IDispatch> body;
  // hr still holds a success code when the document has the wrong type or no body, so those cases
  // become E_UNEXPECTED; a failing GetBody passes on its own code.
  if (!typed || com::Failed(hr = typed->GetBody(body)) || !body) return {com::Failed(hr) ? hr : com::E_UNEXPECTED, 0};
  try {
    return {com::S_OK, com::Get(body, member).ToInt32()};
  } catch (const com::ComError& e) {
    return {e.hr(), 0};
  }
}

com::WithStatus<std::string> HostWindow::Title() const {
  if (!panel_) return {com::E_UNEXPECTED, {}};
  // Read from the window itself, with one more for the terminating null.
  return {com::S_OK, win::GetWindowText(window_, static_cast<int>(kTextLimit) + 1)};
}

com::Status HostWindow::SetTitle(const std::string& title) {
  if (!panel_) return com::E_UNEXPECTED;
  title_ = com::Utf16Left(title, kTextLimit);
  win::SetWindowText(window_, title_);
  return com::S_OK;
}

// Without x, or with both values -1, the window is centred. A single -1 is a real coordinate: (-1,
// 40) places the window there. y is converted only when x is given.
com::Status HostWindow::SetPosition(std::int32_t width, std::int32_t height, const com::Variant& x, const com::Variant& y) {
  if (!panel_) return com::E_UNEXPECTED;
  int left = -1, top = -1;
  const bool placed = !x.IsMissing();
  if (placed) {
    com::HRESULT hr = ConvertInt16(x, left);
    if (com::Failed(hr) || com::Failed(hr = ConvertInt16(y, top))) return hr;
  }
  const int stored = AdjustWindowHeight(height);
  // The panel first gets the full window size; if the window's size then changes, WM_SIZE fits the
  // panel to the client area.
  win::MoveWindow(panel_->Window(), 0, 0, width, stored, false);
  const bool centre = !placed || (left == -1 && top == -1);
  win::UINT flags = win::SWP_NOZORDER | win::SWP_NOACTIVATE;
  if (centre) flags |= win::SWP_NOMOVE;
  win::SetWindowPos(window_, win::NullWindow, left, top, width, stored, flags);
  // Must follow the resizing, because centring measures the window as it stands.
  if (centre) CenterWindow();
  return com::S_OK;
}

com::Status HostWindow::ShowWindow(const com::Variant& cmdShow) {
  int command = win::SW_SHOW;
  if (!cmdShow.IsMissing()) {
    com::HRESULT hr = ConvertInt16(cmdShow, command);
    if (com::Failed(hr)) return hr;
  }
  // Not passed to the system: the modal loop shows the window at its first message. For a window
  // whose loop does not run, the request has no visible effect.
  if (command == -1) {
    showOnFirstMessage_ = true;
    return com::S_OK;
  }
  win::ShowWindow(window_, command);
  return com::S_OK;
}

// Unlike Create, this also takes the dialog frame bit from the word: 0x00C80049 gives the extended
// style 0x9 and the window style 0x00C80000, with 0x40 dropped.
void HostWindow::SplitStyle(std::uint32_t style, bool withCaption, win::DWORD& windowStyle, win::DWORD& exStyle) {
  exStyle = style & (kExtendedBits | win::WS_EX_DLGMODALFRAME);
  windowStyle = style & ~(kExtendedBits | kNoIconBit | win::WS_EX_DLGMODALFRAME);
  if (withCaption) windowStyle |= win::WS_CAPTION;
}

com::Status HostWindow::SetStyle(std::int32_t style) {
  const auto bits = static_cast<std::uint32_t>(style);
  win::DWORD windowStyle = 0, exStyle = 0;
  // A style without a caption gets none: the pop-up frame it asks for.
  SplitStyle(bits, (bits & kStyleNoCaption) == 0, windowStyle, exStyle);
  const bool visible = win::IsWindowVisible(window_);
  // WS_VISIBLE is carried over from the window's present state, since writing the bit would not
  // really show or hide the window.
  win::SetWindowLong(window_, win::GWL_STYLE, (windowStyle & ~win::WS_VISIBLE) | (visible ? win::WS_VISIBLE : 0));
  win::SetWindowLong(window_, win::GWL_EXSTYLE, exStyle);
  // Writing the extended style does not move a window into or out of the topmost group;
  // SetWindowPos does. SWP_FRAMECHANGED makes the system apply the new frame.
  win::SetWindowPos(window_, (bits & 0x8) ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0, 0, 0, 0,
                    win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED);
  return com::S_OK;
}

com::WithStatus<bool> HostWindow::AllowRedrawing() const {
  if (!panel_) return {com::E_UNEXPECTED, false};
  // IsWindowVisible also looks at the parents, so this is false while the host window is hidden,
  // even if redrawing was allowed.
  return {com::S_OK, win::IsWindowVisible(panel_->Window())};
}

com::Status HostWindow::SetAllowRedrawing(bool allow) {
  if (!panel_) return com::E_UNEXPECTED;
  // Redrawing is stopped by hiding the panel's window, not by holding back its painting.
  win::ShowWindow(panel_->Window(), allow ? win::SW_SHOW : win::SW_HIDE);
  PumpPendingMessages();
  return com::S_OK;
}

void HostWindow::DestroySystemWindow() {
  // A second call does nothing, since WM_NCDESTROY has cleared the handle by then.
  if (!win::IsNull(window_) && win::IsWindow(window_)) win::DestroyWindow(window_);
}

void HostWindow::DestroyForClose() {
  ReleaseForClose(panel_);
  DestroySystemWindow();
}

namespace {

// The first window of App.Windows for which `match` holds, or null.
template <class F>
HostWindow* FindWindow(F match) {
  Windows* windows = WindowsCollection();
  if (!windows) return nullptr;
  for (std::int32_t i = 1; i <= windows->Count(); ++i) {
    // The reference from Item ends with this statement, so the returned pointer is borrowed and
    // lasts as long as something else holds the window. Items of another type are passed over.
    auto* window = dynamic_cast<HostWindow*>(windows->Item(com::Variant(i)).value.get());
    if (window && match(*window)) return window;
  }
  return nullptr;
}

}  // namespace

HostWindow* FindWindowById(const std::string& id) {
  // Windows without an id, including those Close has taken out, cannot be found this way.
  if (id.empty()) return nullptr;
  return FindWindow([&](const HostWindow& w) { return com::EqualsNoCase(w.Id(), id); });
}

void CallScriptAll(std::string_view function) {
  FindWindow([&](const HostWindow& w) {
    if (w.Panel()) w.Panel()->CallScript(function);
    // Refusing each match makes the search walk the whole collection.
    return false;
  });
}

bool PreTranslate(const win::MSG& msg) {
  HostWindow* holder = FindWindow([&](const HostWindow& w) {
    // IsChild also covers deeper descendants, so a key pressed in the browser inside the panel
    // leads to its host window.
    return !win::IsNull(w.Window()) && (w.Window() == msg.hwnd || win::IsChild(w.Window(), msg.hwnd));
  });
  return holder && holder->Panel() && holder->Panel()->TranslateKey(msg);
}

com::HRESULT OpenWebBrowserWindow(const std::string& url) {
  constexpr std::string_view kTitle = "Web Browser";
  // An open window with this id is reused, if its page agrees to leave; a refusal counts as
  // success.
  if (HostWindow* named = FindWindowById(std::string(kTitle))) {
    com::HRESULT hr = named->Activate().hr;
    if (com::Failed(hr)) return hr;
    if (!named->Panel()) return com::E_UNEXPECTED;
    bool allowed = true;
    named->Panel()->CanNavigateAway(url, allowed);
    return allowed ? named->Load(url).hr : com::S_OK;
  }
  auto& windows = Parts().browserWindows;
  // Windows whose system window has gone are freed with it.
  std::erase_if(windows, [](const com::ComPtr<HostWindow>& w) { return win::IsNull(w->Window()); });
  auto window = com::MakeObject<HostWindow>();
  if (!window) return com::E_OUTOFMEMORY;
  WindowRequest request;
  // Just the title is given, so the window has no id and is held by browserWindows rather than by
  // the collection.
  request.title = std::string(kTitle);
  request.width = 700;
  request.height = 500;
  request.style = HostWindow::kDefaultStyle;
  com::HRESULT hr = window->Create(request, WindowKind::General, kWindowClass);
  if (com::Failed(hr)) return hr;
  // This reference keeps the window open: without it the object would die on return, and its
  // destructor would destroy the window. It is stored before navigating, so a failed navigation
  // leaves the window standing.
  windows.push_back(window);
  if (com::Failed(hr = window->Panel()->Navigate(url))) return hr;
  win::SetFocus(window->Window());
  return com::S_OK;
}

com::HRESULT OpenModuleWindow(const WindowRequest& request) {
  Windows* windows = WindowsCollection();
  if (!windows) return com::E_UNEXPECTED;
  auto window = com::MakeObject<HostWindow>();
  if (!window) return com::E_OUTOFMEMORY;
  const bool modal = (request.style & HostWindow::kStyleModal) != 0;
  com::HRESULT hr = window->Create(request, modal ? WindowKind::Modal : WindowKind::General, kWindowClass);
  if (com::Failed(hr)) return hr;
  BringForward(window->Window());
  // Added before loading, because Load does not return for a modal window until its loop ends, and
  // meanwhile its page must be found by id. If adding fails, the local reference is dropped and
  // the window goes with it.
  if (com::Failed(hr = windows->Add(window.get()).hr)) return hr;
  hr = window->Load(request.url).hr;
  return com::Failed(hr) ? hr : com::S_OK;
}

}  // namespace quorvane
