// The in-process user-interface services: every request is recorded in order, and answers
// come from responders a test sets (message box buttons, menu choices, chosen files). Without
// a responder a message box answers its first button, a menu and the dialogs are cancelled,
// and printing succeeds. The clipboard and the tray keep their state so tests can read it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win/ui.h"

namespace win {

class InProcessUi final : public UiServices,
                          public MessageBoxService,
                          public MenuService,
                          public TrayService,
                          public NotificationService,
                          public ProgressWindowService,
                          public ClipboardService,
                          public PrintService,
                          public FileDialogService {
 public:
  MessageBoxService& MessageBoxes() override { return *this; }
  MenuService& Menus() override { return *this; }
  TrayService& Tray() override { return *this; }
  ClipboardService& Clipboard() override { return *this; }
  PrintService& Printing() override { return *this; }
  FileDialogService& FileDialogs() override { return *this; }
  NotificationService* Notifications() override { return this; }
  ProgressWindowService* ProgressWindows() override { return this; }

  int Show(const MessageBoxRequest& request) override;
  void Beep(UINT type) override;
  UINT Track(const MenuTrackRequest& request) override;
  bool Notify(DWORD message, const NOTIFYICONDATA& data) override;
  bool Show(const NotificationRequest& request) override;
  std::unique_ptr<ProgressWindow> Open(const ProgressWindowRequest& request) override;
  void Clear() override;
  void Set(UINT format, std::string data) override;
  std::optional<std::string> Get(UINT format) override;
  bool Print(const PrintJob& job) override;
  std::string DefaultPrinter() override { return defaultPrinter; }
  std::optional<std::string> ChoosePrinter(HWND owner, const std::string& current) override;
  std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override;

  // Responders; they run while the request is "open", so they may pump messages.
  std::function<int(const MessageBoxRequest&)> messageBoxAnswer;
  std::function<UINT(const MenuTrackRequest&)> menuAnswer;
  std::function<std::optional<std::string>(const FileDialogRequest&)> fileAnswer;
  std::function<std::optional<std::string>(const FolderDialogRequest&)> folderAnswer;
  std::function<bool(const PrintJob&)> printAnswer;
  std::function<std::optional<std::string>(const std::string& current)> printerAnswer;  // default: cancelled
  std::function<bool(const NotificationRequest&)> notificationAnswer;  // default: not clicked
  std::string defaultPrinter = "Virtual Printer";

  // What was asked, in order.
  std::vector<MessageBoxRequest> messageBoxes;
  std::vector<UINT> beeps;
  std::vector<MenuTrackRequest> menus;
  std::vector<std::pair<DWORD, NOTIFYICONDATA>> trayCalls;
  std::vector<PrintJob> printJobs;
  std::vector<std::string> printerDialogs;  // the printer each started on
  std::vector<NotificationRequest> notifications;
  // Each progress window opened: what it asked for, every text and value it was given, and
  // whether it is still open.
  struct ProgressShown {
    ProgressWindowRequest request;
    std::vector<std::string> texts;
    std::vector<double> values;
    bool open = true;
  };
  std::vector<ProgressShown> progressWindows;
  std::vector<FileDialogRequest> fileDialogs;
  std::vector<FolderDialogRequest> folderDialogs;

  // Current state.
  std::map<std::pair<HWND, UINT>, NOTIFYICONDATA> trayIcons;
  std::map<UINT, std::string> clipboard;
};

}  // namespace win
