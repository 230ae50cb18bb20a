// The report work's progress window (see progress.h).
#include "progress.h"

#include "com/error.h"
#include "com/late.h"
#include "host.h"

namespace reports {

ProgressWindow::ProgressWindow(std::int32_t total, std::string title, std::string doing, std::string done)
    : total_(total), doing_(std::move(doing)), done_(std::move(done)) {
  const com::Variant dialog = host::Dialog();
  if (com::Get(dialog, "IsOpen").ToBool()) com::Call(dialog, "Close");
  const com::Variant progress = com::Call(com::Get(host::Services(), "Dialogs"), "NewDialog", std::string("showprogress"));
  com::Put(progress, "Title", title);
  com::Put(progress, "AllowCancel", true);
  com::Put(dialog, "WaitForClose", false);
  try {
    com::Call(progress, "Create");
  } catch (...) {
    com::Put(dialog, "WaitForClose", true);
    throw;
  }
  open_ = true;
  try {
    // The window paints before the first record: the host runs its events until the page has
    // loaded (its SetProgress is there then), at most five seconds.
    com::Call(dialog, "WaitUntilInitialized", std::int32_t{5000});
  } catch (const com::ComError&) {  // a page that loads late takes the progress it finds
  }
}

void ProgressWindow::Step(std::int32_t count) {
  Show(count, total_, doing_ + " (" + std::to_string(count) + " of " + std::to_string(total_) + ")...");
}

void ProgressWindow::Done() {
  if (!StillOpen()) return;
  Show(100, 100, done_);
  Close();
}

bool ProgressWindow::StillOpen() {
  if (!open_) return false;
  try {
    open_ = com::Get(host::Dialog(), "IsOpen").ToBool();
  } catch (const com::ComError&) {
    open_ = false;
  }
  if (!open_) Release();
  return open_;
}

void ProgressWindow::Show(std::int32_t count, std::int32_t total, const std::string& text) {
  try {
    com::Call(com::Get(host::Dialog(), "Script"), "SetProgress", count, total, text);
  } catch (const com::ComError&) {  // a page still loading shows the next record's count
  }
  com::Call(host::Shell(), "DoEvents");
}

void ProgressWindow::Close() {
  if (!StillOpen()) return;
  open_ = false;
  try {
    com::Call(host::Dialog(), "Close");
  } catch (const com::ComError&) {  // a window that is going away closes itself
  }
  Release();
}

void ProgressWindow::Release() {
  if (released_) return;
  released_ = true;
  try {
    const com::Variant dialog = host::Dialog();
    com::Put(dialog, "WaitForClose", true);
    com::Call(dialog, "ClearClipboard");
  } catch (const com::ComError&) {  // no host dialog any more: nothing to set back
  }
}

}  // namespace reports
