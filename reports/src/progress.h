// The progress window of a long piece of report work (a section render, a CSV export): the
// module's progress dialog, opened without waiting (WaitForClose off while it opens), moved on
// every record and closed however the work ends. The user's close or Cancel shows as the dialog
// being no longer open.
#pragma once

#include <cstdint>
#include <string>

namespace reports {

class ProgressWindow {
 public:
  // `title` the window's, `doing` the step's text before its count ("Exporting"), `done` what
  // the window says as it closes.
  ProgressWindow(std::int32_t total, std::string title, std::string doing, std::string done);
  ~ProgressWindow() { Close(); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Shows the record `count` (and lets the user close the window).
  void Step(std::int32_t count);
  // The user's close or Cancel ends the work after the record in hand.
  bool Cancelled() { return !StillOpen(); }
  void Done();

 private:
  bool StillOpen();
  void Show(std::int32_t count, std::int32_t total, const std::string& text);
  void Close();
  // Once the window is gone: the next dialog waits again and finds none of this one's values.
  void Release();

  std::int32_t total_;
  std::string doing_, done_;
  bool open_ = false, released_ = false;
};

}  // namespace reports
