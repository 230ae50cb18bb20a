// The open-file, save-file and folder dialogs, as an interface with two implementations: the
// in-process one here, which answers what a test scripted (and cancels otherwise), and the
// desktop one that shows the toolkit's choosers. Callers get the current implementation from
// CurrentFileDialogs(); the host installs the desktop one at start.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace files {

struct FileFilter {
  std::string description;  // "Database Files (*.bds)"
  std::string pattern;      // "*.bds" (several joined by ";")
};

// Pairs from the "description|pattern|description|pattern" text callers write; a trailing
// description without a pattern is dropped.
std::vector<FileFilter> ParseFilter(std::string_view text);

struct FileDialogRequest {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::uint32_t owner = 0;  // the owner window's handle value; 0 for none
  std::vector<FileFilter> filters;
  std::string defaultExtension;
  std::string initialFolder;
  std::string title;
  std::string defaultFileName;  // save dialog only
  std::uint32_t flags = 0;      // the caller's flags, passed on unchanged
};

struct FolderDialogRequest {
  std::uint32_t owner = 0;
  std::string title;
  std::string initialFolder;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen path, or the empty text when the user cancelled. Modal.
  virtual std::string ShowFileDialog(const FileDialogRequest& request) = 0;
  virtual std::string BrowseForFolder(const FolderDialogRequest& request) = 0;
};

// Answers the dialogs in the order a test queued the answers; an empty answer, or none
// queued, is a cancel. Keeps every request for the test to inspect.
class ScriptedFileDialogs : public FileDialogs {
 public:
  void AnswerNext(std::string path) { answers_.push_back(std::move(path)); }
  std::string ShowFileDialog(const FileDialogRequest& request) override;
  std::string BrowseForFolder(const FolderDialogRequest& request) override;

  const std::vector<FileDialogRequest>& fileRequests() const noexcept { return fileRequests_; }
  const std::vector<FolderDialogRequest>& folderRequests() const noexcept { return folderRequests_; }

 private:
  std::string NextAnswer();
  std::deque<std::string> answers_;
  std::vector<FileDialogRequest> fileRequests_;
  std::vector<FolderDialogRequest> folderRequests_;
};

// The process's dialogs; a ScriptedFileDialogs with nothing queued until one is set.
std::shared_ptr<FileDialogs> CurrentFileDialogs();
void SetFileDialogs(std::shared_ptr<FileDialogs> dialogs);

}  // namespace files
