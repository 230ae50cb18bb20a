// The filter text parser, the in-process dialogs and the process's current dialogs.
#include "files/file_dialogs.h"

#include <mutex>

namespace files {

// Parses filter texts and keeps the dialogs the process uses. ParseFilter cuts at each bar and
// pairs the parts, skipping a pair with both halves empty: "A|*.a|B" gives three parts and one
// filter. The scripted dialogs record a request, then take the next answer from one queue that
// file and folder dialogs share.
std::vector<FileFilter> ParseFilter(std::string_view text) {
  std::vector<FileFilter> out;
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    parts.emplace_back(text.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    if (!parts[i].empty() || !parts[i + 1].empty()) out.push_back({parts[i], parts[i + 1]});
  return out;
}

std::string ScriptedFileDialogs::NextAnswer() {
  if (answers_.empty()) return {};
  std::string a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

std::string ScriptedFileDialogs::ShowFileDialog(const FileDialogRequest& request) {
  fileRequests_.push_back(request);
  return NextAnswer();
}

std::string ScriptedFileDialogs::BrowseForFolder(const FolderDialogRequest& request) {
  folderRequests_.push_back(request);
  return NextAnswer();
}

namespace {

std::mutex& DialogsMutex() {
  static std::mutex m;
  return m;
}

// Made on first use. It returns a reference, so callers hold DialogsMutex while they use it.
std::shared_ptr<FileDialogs>& DialogsSlot() {
  static std::shared_ptr<FileDialogs> current = std::make_shared<ScriptedFileDialogs>();
  return current;
}

}  // namespace

std::shared_ptr<FileDialogs> CurrentFileDialogs() {
  std::lock_guard lock(DialogsMutex());
  // The copy keeps the dialogs alive for the caller even if another thread replaces them, and the
  // lock is not held while one is showing.
  return DialogsSlot();
}

void SetFileDialogs(std::shared_ptr<FileDialogs> dialogs) {
  std::lock_guard lock(DialogsMutex());
  // Null installs fresh scripted dialogs, so the slot is never empty.
  DialogsSlot() = dialogs ? std::move(dialogs) : std::make_shared<ScriptedFileDialogs>();
}

}  // namespace files
