#include "tarvex/Errors.h"

#include "com/dispatch.h"

namespace tarvex {

namespace {

thread_local std::string errorLog;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kFaultMarker = " [SOFTWARE BUG, PLEASE REPORT]";

[[noreturn]] void RaiseFramed(std::string text) {
  throw com::ComError::FromNumber(1, {}, FramedMessage(text));
}

}  // namespace

std::string FramedMessage(std::string_view msg) {
  std::string text = "--> ";
  text += msg;
  text += " <--";
  return text;
}

void RaiseError(std::string_view msg) { RaiseFramed(std::string(msg)); }

void RaiseError(std::string_view msg, const com::ComError& pending) {
  std::string text(msg);
  if (!pending.description().empty()) text += "[" + pending.description() + "]";
  RaiseFramed(std::move(text));
}

void ErrorContext(const com::ComError& error, std::string_view context) {
  std::string description(context);
  description += "... ";
  description += kCrLf;
  description += error.description();
  throw com::ComError(error.hr(), error.source(), std::move(description));
}

void AppendErrorLog(std::int32_t level, std::string_view msg) noexcept {
  try {
    errorLog += msg;
    if (level != 1) {
      errorLog += kCrLf;
      errorLog += kCrLf;
      errorLog += kFaultMarker;
    }
    errorLog += kCrLf;
  } catch (...) {
    // Out of memory: the log keeps what it had.
  }
}

const std::string& ErrorLogText() noexcept { return errorLog; }

com::ComError CaughtError() {
  try {
    throw;
  } catch (const com::ComError& e) {
    return e;
  } catch (...) {
    com::ExcepInfo info;
    const com::HRESULT hr = com::HandleInvokeException(nullptr, &info);
    com::ClearErrorInfo();  // left for a caller of Invoke; the error goes on as an exception here
    return hr == com::DISP_E_EXCEPTION ? com::ComError::FromExcepInfo(info) : com::ComError(hr);
  }
}

}  // namespace tarvex
