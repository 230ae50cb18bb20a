// The shell of the host double: records what the code under test asks of the host's shell
// (errors, message boxes, prompts, trace lines) and answers prompts from a script. Errors
// keep the host's stop semantics: a stopping error fails the call with the message as the
// error's description unless the test says the current page handles the stop.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"

namespace hostdouble {

// The dialog object of the shell: whether a dialog is open and its window.
class Dialog : public com::Object {
 public:
  bool isOpen = false;
  std::int32_t windowHandle = 0;

  bool IsOpen() const { return isOpen; }
  std::int32_t WindowHandle() const { return windowHandle; }
  const com::DispatchTable& Table() const override;
};

class Shell;

// The shell's last error: the code (which callers may set back) and the message of the last
// error reported.
class LastError : public com::Object {
 public:
  explicit LastError(Shell& shell) : shell_(shell) {}
  std::int32_t Code() const;
  void SetCode(std::int32_t code);
  std::string Message() const;
  const com::DispatchTable& Table() const override;

 private:
  Shell& shell_;
};

class Shell : public com::Object {
 public:
  enum class ErrorKind { User, Unexpected };
  struct ErrorCall {
    ErrorKind kind;
    std::string message;
    std::int32_t code;
    bool stop;
  };
  struct MessageCall {
    std::string message;
    std::int32_t flags;  // 0 for a message box
    std::string title;
  };
  struct TraceCall {
    std::string filter;
    std::string message;
  };

  static constexpr const char* kNotOpen =
      "Invalid call to Shell object. This call requires the Shell to be opened first.";

  Shell();

  // ---- what a test sets ----
  bool open = true;
  bool pageHandlesStop = false;
  std::int32_t windowHandle = 1000;
  // Answers of MsgPrompt, in order; when none is left the first button of the flags answers.
  std::deque<std::int32_t> promptAnswers;
  std::function<void()> onDoEvents;
  // Run as each error report or message box is shown, once it is recorded: what someone else
  // does while the box is up.
  std::function<void()> onShow;

  // ---- what the code under test did ----
  std::vector<ErrorCall> errors;
  std::vector<MessageCall> messageBoxes;
  std::vector<MessageCall> prompts;
  std::vector<TraceCall> traces;
  int doEventsCalls = 0;
  std::string lastErrorMessage;
  std::int32_t lastErrorCode = 0;

  com::ComPtr<Dialog> dialog;

  // ---- automation members ----
  void ErrorUser(const std::string& message, const com::Variant& code, const com::Variant& stop);
  void ErrorUnexpected(const std::string& message, const com::Variant& code);
  void MsgBox(const std::string& message, const com::Variant& title);
  std::int32_t MsgPrompt(const std::string& message, std::int32_t flags, const com::Variant& title);
  void Trace(const std::string& filter, const std::string& message, const com::Variant& matchFlag);
  void DoEvents();
  std::int32_t WindowHandle() const { return windowHandle; }
  com::ComPtr<Dialog> GetDialog() const { return dialog; }
  com::ComPtr<LastError> GetLastError() { return com::MakeObject<LastError>(*this); }

  const com::DispatchTable& Table() const override;

 private:
  void Report(ErrorKind kind, const std::string& message, std::int32_t code, bool stop);
};

}  // namespace hostdouble
