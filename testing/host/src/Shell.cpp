// The recording shell of the host double and its dialog object.
#include "host/Shell.h"

#include "com/error.h"
#include "com/hresult.h"

namespace hostdouble {

// Records what the code under test asks of the shell and turns stopping errors into exceptions.
// Both error methods go through Report, which stores the call, updates the last error, runs the
// onShow hook and then returns or throws. Boxes, prompts and traces go to lists of their own.
const com::DispatchTable& Dialog::Table() const {
  static const auto table = com::DispatchTable::Build<Dialog>("QuorvaneDialog")
                                .Get("IsOpen", &Dialog::IsOpen)
                                .Get("WindowHandle", &Dialog::WindowHandle)
                                .Done();
  return table;
}

const com::DispatchTable& LastError::Table() const {
  static const auto table = com::DispatchTable::Build<LastError>("QuorvaneError")
                                .Property("Code", &LastError::Code, &LastError::SetCode)
                                .Get("Message", &LastError::Message)
                                .Done();
  return table;
}
// The code and message live in the shell, so separate LastError objects see the same values. Each
// holds a plain reference and must not outlive its shell.
std::int32_t LastError::Code() const { return shell_.lastErrorCode; }
void LastError::SetCode(std::int32_t code) { shell_.lastErrorCode = code; }
std::string LastError::Message() const { return shell_.lastErrorMessage; }

Shell::Shell() : dialog(com::MakeObject<Dialog>()) {}

namespace {
std::int32_t CodeOf(const com::Variant& code) {
  // An omitted code becomes 0, which Report takes as having no error number.
  return code.IsMissing() || code.IsEmpty() ? 0 : code.ToInt32();
}
}  // namespace

void Shell::Report(ErrorKind kind, const std::string& message, std::int32_t code, bool stop) {
  // With the shell closed nothing is recorded and onShow does not run. A stopping error then fails
  // with E_FAIL whatever its code, even if pageHandlesStop is set.
  if (!open) {
    if (!stop) return;
    throw com::ComError(com::E_FAIL, "Shell", message);
  }
  errors.push_back({kind, message, code, stop});
  lastErrorMessage = message;
  lastErrorCode = code;
  // Runs after recording, so the hook can already read this error, and before the stop check, so
  // it can still change pageHandlesStop.
  if (onShow) onShow();
  if (!stop || pageHandlesStop) return;
  // The calling operation ends; the message travels up as the error.
  throw com::ComError(code ? com::HResultFromErrorNumber(code) : com::E_FAIL, "Shell", message);
}

void Shell::ErrorUser(const std::string& message, const com::Variant& code, const com::Variant& stop) {
  // An omitted stop counts as true: ErrorUser with just a message on an open shell throws E_FAIL,
  // unless the page handles the stop.
  Report(ErrorKind::User, message, CodeOf(code), stop.IsMissing() ? true : stop.ToBool());
}

void Shell::ErrorUnexpected(const std::string& message, const com::Variant& code) {
  Report(ErrorKind::Unexpected, message, CodeOf(code), true);
}

void Shell::MsgBox(const std::string& message, const com::Variant& title) {
  // Unlike an error report, a box on a closed shell always fails, and with the fixed text in place
  // of the caller's message.
  if (!open) throw com::ComError(com::E_FAIL, "Shell", kNotOpen);
  messageBoxes.push_back({message, 0, title.IsMissing() ? std::string() : title.ToString()});
  if (onShow) onShow();
}

std::int32_t Shell::MsgPrompt(const std::string& message, std::int32_t flags, const com::Variant& title) {
  if (!open) throw com::ComError(com::E_FAIL, "Shell", kNotOpen);
  prompts.push_back({message, flags, title.IsMissing() ? std::string() : title.ToString()});
  // Scripted answers are used up one per prompt and are not checked against the buttons in flags.
  if (!promptAnswers.empty()) {
    std::int32_t answer = promptAnswers.front();
    promptAnswers.pop_front();
    return answer;
  }
  constexpr std::int32_t retOk = 1, retYes = 6, msgYesNo = 4;
  return (flags & 0xFF) == msgYesNo ? retYes : retOk;
}

void Shell::Trace(const std::string& filter, const std::string& message, const com::Variant&) {
  // Traces are recorded even when the shell is closed; the match flag is ignored.
  traces.push_back({filter, message});
}

void Shell::DoEvents() {
  // Counted before the hook runs, so the hook sees its own call included.
  ++doEventsCalls;
  if (onDoEvents) onDoEvents();
}

const com::DispatchTable& Shell::Table() const {
  static const auto table = com::DispatchTable::Build<Shell>("QuorvaneShell")
                                .Method("ErrorUser", &Shell::ErrorUser)
                                .Method("ErrorUnexpected", &Shell::ErrorUnexpected)
                                .Method("MsgBox", &Shell::MsgBox)
                                .Method("MsgPrompt", &Shell::MsgPrompt)
                                .Method("Trace", &Shell::Trace)
                                .Method("DoEvents", &Shell::DoEvents)
                                .Get("WindowHandle", &Shell::WindowHandle)
                                .Get("Dialog", &Shell::GetDialog)
                                .Get("LastError", &Shell::GetLastError)
                                .Done();
  return table;
}

}  // namespace hostdouble
