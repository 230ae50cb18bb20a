// The services a real desktop provides and a test scripts: message boxes and beeps, pop-up
// menu tracking, the tray, the clipboard, printing and the file and folder dialogs. The free
// functions keep the platform's calling conventions and checks (owner disabled around a
// message box, tray icons added once, the file-name buffer's limit, the folder browser's
// initialisation callback) and hand a plain request to the current desktop's services.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/menu.h"
#include "win/types.h"

namespace win {

// Message boxes.
constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
               MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONHAND = 0x10,
               MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30,
               MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40, MB_DEFBUTTON2 = 0x100,
               MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
               MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6,
              IDNO = 7;

// A link shown under a message box's text: a click runs `clicked` and leaves the box open.
struct MessageBoxLink {
  std::string text;
  std::function<void()> clicked;
};

struct MessageBoxRequest {
  HWND owner = NullWindow;
  std::string text;
  std::string caption;
  UINT type = MB_OK;
  std::optional<MessageBoxLink> link;
  // The caption of an MB_OK box's one button where it is not the desktop's own "OK".
  std::string okCaption;
};

// How a flat (owner-styled) menu wants to look: colours (0x00BBGGRR) in the slots border,
// background, text, grayed text, highlight text, highlight fill, highlight frame; the face
// and size of its font. Items may carry MF_BOLD_TEXT and MF_RADIO_MARK beside the usual flags.
constexpr UINT MF_RADIO_MARK = 0x0200, MF_BOLD_TEXT = 0x2000;
struct MenuLook {
  std::uint32_t colors[7] = {};
  std::string face = "Tahoma";
  int points = 8;
};

struct MenuTrackRequest {
  HMENU menu = NullMenu;
  std::vector<MenuItem> items;  // the pop-up's items at the time of the call
  UINT flags = 0;
  POINT pt;
  HWND owner = NullWindow;
  std::optional<MenuLook> look;  // none: the desktop's own menu style
};

// Tray icons.
constexpr DWORD NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1, NIF_ICON = 0x2, NIF_TIP = 0x4;

struct IconRef {
  std::string module;
  int id = 0;
  friend bool operator==(const IconRef&, const IconRef&) = default;
};

struct NOTIFYICONDATA {
  HWND hWnd = NullWindow;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  IconRef hIcon;
  std::string szTip;  // the platform shows at most 127 characters
};

// Notification pop-ups: a short text near the corner of the work area that goes by itself.
struct NotificationRequest {
  std::string message;
  std::string heading;      // shown above the message when not empty
  UINT timeoutMs = 6000;    // how long it stays when nobody clicks it
};

// Progress windows: a small window with a text and a bar, kept above the other windows and
// never activated, so the window the user works in keeps the keyboard.
struct ProgressWindowRequest {
  std::string title;
  std::string text;  // shown as written, line breaks included
  std::string font = "Tahoma";
  int minimum = 0, maximum = 100;
};

class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;  // closes the window
  virtual void SetText(const std::string& text) = 0;
  virtual void SetValue(double value) = 0;  // from minimum to maximum
};

// Clipboard formats.
constexpr UINT CF_TEXT = 1, CF_UNICODETEXT = 13, CF_HTML_FORMAT = 0xC000;

struct PrintJob {
  HWND owner = NullWindow;
  std::string title;
  std::string header;
  std::string footer;
  std::string content;      // the document to print
  std::string contentType;  // "text/html", "application/pdf", …
  bool preview = false;
  // The paper as printed (landscape: wider than high) and its margins, in twips; a width of
  // 0 leaves the printer's own page setup.
  int paperWidthTw = 0, paperHeightTw = 0;
  bool landscape = false;
  int marginLeftTw = 0, marginRightTw = 0, marginTopTw = 0, marginBottomTw = 0;
  // The printer the print dialog starts with (one chosen in the printer dialog); empty: the
  // desktop's default.
  std::string printer;
  // A document whose parts print on papers of their own (a letter's sections): each part is
  // laid out on its own paper and margins, `overlay` (one page, without margins, may be empty)
  // drawn over each of its pages, and the parts' pages go out as one job, in order, each page
  // keeping its size. With parts, `content` is what the preview shows.
  struct Part {
    std::string content;  // HTML
    std::string overlay;  // HTML
    int paperWidthTw = 0, paperHeightTw = 0;
    bool landscape = false;
    int marginLeftTw = 0, marginRightTw = 0, marginTopTw = 0, marginBottomTw = 0;
  };
  std::vector<Part> parts;
};

// The paper the next print of a page's own document (its window.print) comes out on, for a
// program that lays a page out for a paper of its own (envelopes): the desktop's page print
// takes it once, so a page printed after it gets the printer's own paper again.
struct PagePaper {
  int widthTw = 0, heightTw = 0;  // as printed, in twips (an envelope is wider than high)
  int marginTopTw = 0, marginRightTw = 0, marginBottomTw = 0, marginLeftTw = 0;
};
void SetNextPagePaper(const PagePaper& paper);
std::optional<PagePaper> TakeNextPagePaper();

// File dialogs.
constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4,
                OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000, OFN_EXPLORER = 0x80000;

struct OPENFILENAME {
  HWND hwndOwner = NullWindow;
  std::string lpstrFilter;  // description and pattern pairs, each ended by NUL, then one NUL
  std::string lpstrFile;    // in: the initial name up to its first NUL; out: the chosen path
  DWORD nMaxFile = 260;     // the buffer's size, terminator included
  std::string lpstrInitialDir;
  std::string lpstrTitle;
  std::string lpstrDefExt;
  DWORD Flags = 0;
  DWORD nFilterIndex = 0;
};

struct FileDialogRequest {
  HWND owner = NullWindow;
  bool save = false;
  std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
  std::string initialName;
  std::string initialDir;
  std::string title;
  std::string defaultExtension;
  DWORD flags = 0;
};

// The folder browser.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
constexpr UINT BFFM_INITIALIZED = 1, BFFM_SELCHANGED = 2, BFFM_SETSELECTIONA = 0x466;
using BFFCALLBACK = std::function<int(HWND, UINT, LPARAM, LPARAM)>;

struct BROWSEINFO {
  HWND hwndOwner = NullWindow;
  std::string lpszTitle;
  UINT ulFlags = 0;
  BFFCALLBACK lpfn;
  LPARAM lParam = 0;
};

struct FolderDialogRequest {
  HWND owner = NullWindow;
  std::string title;
  UINT flags = 0;
  std::string initialFolder;  // what the callback selected, if anything
};

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual int Show(const MessageBoxRequest& request) = 0;
  virtual void Beep(UINT type) = 0;
};

class MenuService {
 public:
  virtual ~MenuService() = default;
  virtual UINT Track(const MenuTrackRequest& request) = 0;  // 0: nothing chosen
};

class TrayService {
 public:
  virtual ~TrayService() = default;
  virtual bool Notify(DWORD message, const NOTIFYICONDATA& data) = 0;
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  // True when the user clicked the pop-up before it went.
  virtual bool Show(const NotificationRequest& request) = 0;
};

class ProgressWindowService {
 public:
  virtual ~ProgressWindowService() = default;
  virtual std::unique_ptr<ProgressWindow> Open(const ProgressWindowRequest& request) = 0;
};

class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  virtual void Clear() = 0;
  virtual void Set(UINT format, std::string data) = 0;
  virtual std::optional<std::string> Get(UINT format) = 0;
};

class PrintService {
 public:
  virtual ~PrintService() = default;
  virtual bool Print(const PrintJob& job) = 0;
  virtual std::string DefaultPrinter() = 0;
  // The printer dialog, starting on `current`: the chosen printer's name; nullopt when
  // cancelled, or where the desktop has no such dialog.
  virtual std::optional<std::string> ChoosePrinter(HWND owner, const std::string& current) {
    (void)owner;
    (void)current;
    return std::nullopt;
  }
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) = 0;
};

struct UiServices {
  virtual ~UiServices() = default;
  virtual MessageBoxService& MessageBoxes() = 0;
  virtual MenuService& Menus() = 0;
  virtual TrayService& Tray() = 0;
  virtual ClipboardService& Clipboard() = 0;
  virtual PrintService& Printing() = 0;
  virtual FileDialogService& FileDialogs() = 0;
  // Null on a desktop that shows no pop-ups.
  virtual NotificationService* Notifications() { return nullptr; }
  // Null on a desktop that shows no progress windows.
  virtual ProgressWindowService* ProgressWindows() { return nullptr; }
};

// The owner (when enabled) is disabled while the box is up and enabled again afterwards.
int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);
// The same for a box with a link or a button caption of its own.
int MessageBox(const MessageBoxRequest& request);
bool MessageBeep(UINT type);

// Adding an icon twice, or changing or deleting one that is not there, fails.
bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data);

// Shows a notification pop-up and answers whether it was clicked; false at once where the
// desktop shows none.
bool ShowNotification(const NotificationRequest& request);

// Shows a progress window; null where the desktop shows none. The window closes when the
// object goes.
std::unique_ptr<ProgressWindow> OpenProgressWindow(const ProgressWindowRequest& request);

// The clipboard must be open (by one window, or the thread) to be emptied or written.
bool OpenClipboard(HWND owner);
bool CloseClipboard();
bool EmptyClipboard();
bool SetClipboardData(UINT format, std::string data);
std::optional<std::string> GetClipboardData(UINT format);

bool PrintDocument(const PrintJob& job);
std::string GetDefaultPrinterName();
// The printer dialog (PrintService::ChoosePrinter).
std::optional<std::string> ChoosePrinter(HWND owner, const std::string& current);

// True with lpstrFile set to the chosen path; false when cancelled or when the path does not
// fit nMaxFile.
bool GetOpenFileName(OPENFILENAME& ofn);
bool GetSaveFileName(OPENFILENAME& ofn);
// Calls lpfn with BFFM_INITIALIZED first (it may answer BFFM_SETSELECTIONA with a path), then
// asks the service; nullopt when cancelled.
std::optional<std::string> SHBrowseForFolder(const BROWSEINFO& info);

}  // namespace win
