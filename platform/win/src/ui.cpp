// The front functions of the desktop services: the checks and conventions the platform applies
// before a request reaches the service (owner disabled around a message box, tray icons keyed
// by window and id, clipboard ownership, the file-name buffer, the folder browser callback, the
// paper of a page's next print).
#include "win/ui.h"

#include <mutex>
#include <utility>

#include "com/strings.h"
#include "state.h"
#include "win/desktop.h"
#include "win/queue.h"
#include "win/window.h"

namespace win {
using namespace detail;

namespace {

using Lock = std::unique_lock<std::mutex>;

// Forwards Windows-style desktop calls to the services of the current Desktop, which Services()
// looks up anew each time. Clipboard access has a fixed order: OpenClipboard, then reading or
// writing on the same thread, then CloseClipboard. Its open flag, thread and owner live in the
// shared state under Mutex(), which is released again before the clipboard service is called. The
// paper for the next page print waits in a separate slot with its own mutex.
UiServices& Services() { return Desktop::Current().Services(); }

// Splits the Windows form of a filter, NUL-separated descriptions and patterns.
// "Text\0*.txt\0All\0*\0\0" gives (Text, *.txt) and (All, *). A last description without a pattern
// is dropped.
std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < filter.size()) {
    std::size_t end = filter.find('\0', start);
    if (end == std::string::npos) end = filter.size();
    if (end == start) break;  // the empty string that ends the list
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

bool ChooseFile(OPENFILENAME& ofn, bool save) {
  FileDialogRequest request;
  request.owner = ofn.hwndOwner;
  request.save = save;
  request.filters = ParseFilter(ofn.lpstrFilter);
  // Text after the first NUL is buffer remainder and not part of the name. A buffer of nothing but
  // blanks ends up empty, because npos + 1 wraps to 0.
  std::string initial = ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0'));
  // Callers pad the buffer with blanks; the name field shows the name alone.
  initial.erase(initial.find_last_not_of(' ') + 1);
  request.initialName = initial;
  request.initialDir = ofn.lpstrInitialDir;
  request.title = ofn.lpstrTitle;
  request.defaultExtension = ofn.lpstrDefExt;
  request.flags = ofn.Flags;
  auto chosen = Services().FileDialogs().ChooseFile(request);
  if (!chosen) return false;
  // The extra 1 is for the terminating NUL a Windows buffer needs: with nMaxFile 260 the longest
  // accepted path has 259 bytes. On this failure, as on a cancel, lpstrFile keeps its old content.
  if (chosen->size() + 1 > ofn.nMaxFile) return SetLastError(ERROR_INSUFFICIENT_BUFFER), false;
  ofn.lpstrFile = *chosen;
  return true;
}

constexpr const char* kFolderBrowserClass = "#32770:FolderBrowser";

// Runs while the caller's callback sets a start folder. The path is kept as the window's text, and
// the "selection" property records that one was set; SHBrowseForFolder reads both back.
LRESULT FolderBrowserProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == BFFM_SETSELECTIONA && l != 0) {
    SetProp(h, "selection", 1);
    SetWindowText(h, reinterpret_cast<const char*>(l));
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
  MessageBoxRequest request;
  request.owner = owner;
  request.text = std::string(text);
  request.caption = std::string(caption);
  request.type = type;
  return MessageBox(request);
}

int MessageBox(const MessageBoxRequest& request) {
  const HWND owner = request.owner;
  bool disabled = false;
  // An owner that is already disabled is left alone, so with nested boxes the inner one does not
  // enable a window the outer one still blocks.
  if (!IsNull(owner) && IsWindow(owner) && IsWindowEnabled(owner)) {
    EnableWindow(owner, false);
    disabled = true;
  }
  int answer = Services().MessageBoxes().Show(request);
  // The owner may have been destroyed while the box was up, hence the second IsWindow.
  if (disabled && IsWindow(owner)) EnableWindow(owner, true);
  return answer;
}

bool MessageBeep(UINT type) {
  Services().MessageBoxes().Beep(type);
  return true;
}

bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data) {
  // The window must still exist even for NIM_DELETE, so remove an icon before destroying its
  // window.
  if (message > NIM_DELETE || !IsWindow(data.hWnd)) return false;
  return Services().Tray().Notify(message, data);
}

bool ShowNotification(const NotificationRequest& request) {
  NotificationService* service = Services().Notifications();
  return service && service->Show(request);
}

std::unique_ptr<ProgressWindow> OpenProgressWindow(const ProgressWindowRequest& request) {
  ProgressWindowService* service = Services().ProgressWindows();
  return service ? service->Open(request) : nullptr;
}

// Fails only when another thread has the clipboard open. Opening it again on the same thread
// succeeds and replaces the owner, and a single CloseClipboard then ends both.
bool OpenClipboard(HWND owner) {
  Lock lk(Mutex());
  auto& s = S();
  DWORD thread = GetCurrentThreadId();
  if (s.clipboardOpen && s.clipboardThread != thread) return false;
  s.clipboardOpen = true;
  s.clipboardThread = thread;
  s.clipboardOwner = owner;
  return true;
}

bool CloseClipboard() {
  Lock lk(Mutex());
  auto& s = S();
  if (!s.clipboardOpen || s.clipboardThread != GetCurrentThreadId()) return false;
  s.clipboardOpen = false;
  return true;
}

namespace {

// The answer stays true after the lock is released, because other threads can neither open nor
// close the clipboard while this one has it.
bool ClipboardOpenHere() {
  Lock lk(Mutex());
  return S().clipboardOpen && S().clipboardThread == GetCurrentThreadId();
}

}  // namespace

bool EmptyClipboard() {
  if (!ClipboardOpenHere()) return false;
  Services().Clipboard().Clear();
  return true;
}

bool SetClipboardData(UINT format, std::string data) {
  if (!ClipboardOpenHere()) return false;
  Services().Clipboard().Set(format, std::move(data));
  return true;
}

std::optional<std::string> GetClipboardData(UINT format) {
  if (!ClipboardOpenHere()) return std::nullopt;
  return Services().Clipboard().Get(format);
}

bool PrintDocument(const PrintJob& job) { return Services().Printing().Print(job); }

std::string GetDefaultPrinterName() { return Services().Printing().DefaultPrinter(); }

namespace {
struct NextPagePaper {
  std::mutex mutex;
  std::optional<PagePaper> paper;
};
NextPagePaper& PendingPagePaper() {
  static NextPagePaper pending;
  return pending;
}
}  // namespace

// A second call before the next print replaces the waiting paper; nothing is queued.
void SetNextPagePaper(const PagePaper& paper) {
  std::lock_guard lock(PendingPagePaper().mutex);
  PendingPagePaper().paper = paper;
}

// Taking the paper also empties the slot under the same lock, so it serves one print and the
// following one gets nullopt.
std::optional<PagePaper> TakeNextPagePaper() {
  std::lock_guard lock(PendingPagePaper().mutex);
  return std::exchange(PendingPagePaper().paper, std::nullopt);
}

std::optional<std::string> ChoosePrinter(HWND owner, const std::string& current) {
  return Services().Printing().ChoosePrinter(owner, current);
}

bool GetOpenFileName(OPENFILENAME& ofn) { return ChooseFile(ofn, false); }

bool GetSaveFileName(OPENFILENAME& ofn) { return ChooseFile(ofn, true); }

std::optional<std::string> SHBrowseForFolder(const BROWSEINFO& info) {
  // The browser's own window exists while the callback runs, so the callback can send it
  // BFFM_SETSELECTIONA just as it would to the real dialog.
  WNDCLASS wc;
  if (!GetClassInfo(kFolderBrowserClass, wc)) {
    wc.lpszClassName = kFolderBrowserClass;
    wc.lpfnWndProc = FolderBrowserProc;
    RegisterClass(wc);
  }
  HWND browser = CreateWindowEx(0, kFolderBrowserClass, "", WS_POPUP, 0, 0, 0, 0, info.hwndOwner);
  if (info.lpfn) info.lpfn(browser, BFFM_INITIALIZED, 0, info.lParam);
  FolderDialogRequest request;
  request.owner = info.hwndOwner;
  request.title = info.lpszTitle;
  request.flags = info.ulFlags;
  // The property and the text must be read before DestroyWindow removes the window that holds
  // them.
  if (GetProp(browser, "selection")) request.initialFolder = GetWindowText(browser);
  DestroyWindow(browser);
  return Services().FileDialogs().ChooseFolder(request);
}

}  // namespace win
