// The in-process services: record, keep state, and answer what the test's responders say.
#include "win/inprocess.h"

namespace win {

namespace {

// The first button of each message box kind.
int FirstButton(UINT type) {
  switch (type & 0xF) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

}  // namespace

int InProcessUi::Show(const MessageBoxRequest& request) {
  messageBoxes.push_back(request);
  return messageBoxAnswer ? messageBoxAnswer(request) : FirstButton(request.type);
}

void InProcessUi::Beep(UINT type) { beeps.push_back(type); }

UINT InProcessUi::Track(const MenuTrackRequest& request) {
  menus.push_back(request);
  return menuAnswer ? menuAnswer(request) : 0;
}

bool InProcessUi::Show(const NotificationRequest& request) {
  notifications.push_back(request);
  return notificationAnswer ? notificationAnswer(request) : false;
}

namespace {

// Writes what it is given into its entry of the recorder (by position: the list may grow).
class RecordedProgress final : public ProgressWindow {
 public:
  RecordedProgress(std::vector<InProcessUi::ProgressShown>& all, std::size_t at) : all_(all), at_(at) {}
  ~RecordedProgress() override { all_[at_].open = false; }
  void SetText(const std::string& text) override { all_[at_].texts.push_back(text); }
  void SetValue(double value) override { all_[at_].values.push_back(value); }

 private:
  std::vector<InProcessUi::ProgressShown>& all_;
  std::size_t at_;
};

}  // namespace

std::unique_ptr<ProgressWindow> InProcessUi::Open(const ProgressWindowRequest& request) {
  progressWindows.push_back({request, {request.text}, {}, true});
  return std::make_unique<RecordedProgress>(progressWindows, progressWindows.size() - 1);
}

bool InProcessUi::Notify(DWORD message, const NOTIFYICONDATA& data) {
  auto key = std::make_pair(data.hWnd, data.uID);
  auto it = trayIcons.find(key);
  switch (message) {
    case NIM_ADD:
      if (it != trayIcons.end()) return false;
      trayIcons.emplace(key, data);
      break;
    case NIM_MODIFY:
      if (it == trayIcons.end()) return false;
      if (data.uFlags & NIF_ICON) it->second.hIcon = data.hIcon;
      if (data.uFlags & NIF_TIP) it->second.szTip = data.szTip;
      if (data.uFlags & NIF_MESSAGE) it->second.uCallbackMessage = data.uCallbackMessage;
      break;
    case NIM_DELETE:
      if (it == trayIcons.end()) return false;
      trayIcons.erase(it);
      break;
    default:
      return false;
  }
  trayCalls.emplace_back(message, data);
  return true;
}

void InProcessUi::Clear() { clipboard.clear(); }

void InProcessUi::Set(UINT format, std::string data) { clipboard[format] = std::move(data); }

std::optional<std::string> InProcessUi::Get(UINT format) {
  auto it = clipboard.find(format);
  if (it == clipboard.end()) return std::nullopt;
  return it->second;
}

bool InProcessUi::Print(const PrintJob& job) {
  printJobs.push_back(job);
  return printAnswer ? printAnswer(job) : true;
}

std::optional<std::string> InProcessUi::ChoosePrinter(HWND, const std::string& current) {
  printerDialogs.push_back(current);
  return printerAnswer ? printerAnswer(current) : std::nullopt;
}

std::optional<std::string> InProcessUi::ChooseFile(const FileDialogRequest& request) {
  fileDialogs.push_back(request);
  return fileAnswer ? fileAnswer(request) : std::nullopt;
}

std::optional<std::string> InProcessUi::ChooseFolder(const FolderDialogRequest& request) {
  folderDialogs.push_back(request);
  return folderAnswer ? folderAnswer(request) : std::nullopt;
}

}  // namespace win
