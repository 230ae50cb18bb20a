// ComError and the thread's error information.
#include "com/error.h"

#include <cstdio>

namespace com {
namespace {

// Turns failed HRESULTs, error numbers and Invoke's exception info into ComError, and keeps one
// pending ErrorInfo per thread. What SetErrorInfo leaves is picked up by the next failing Check on
// the same thread, which moves its source and text into the exception.
thread_local std::optional<ErrorInfo> tErrorInfo;

std::string DefaultDescription(HRESULT hr) {
  std::string_view standard = StandardErrorDescription(ErrorNumberFromHResult(hr));
  if (!standard.empty()) return std::string(standard);
  char buf[48];
  std::snprintf(buf, sizeof buf, "Automation error 0x%08X", static_cast<unsigned>(hr));
  return buf;
}

}  // namespace

ComError::ComError(HRESULT hr, std::string source, std::string description)
    : hr_(hr), source_(std::move(source)), description_(std::move(description)) {
  // The description has to be settled before what_ is built from it. Raise(13, "Grid") has none,
  // so it gets "Type mismatch" and what_ reads "Grid: Type mismatch".
  if (description_.empty()) description_ = DefaultDescription(hr_);
  what_ = source_.empty() ? description_ : source_ + ": " + description_;
}

ComError ComError::FromNumber(std::int32_t number, std::string source, std::string description) {
  return ComError(HResultFromErrorNumber(number), std::move(source), std::move(description));
}

ComError ComError::FromExcepInfo(const ExcepInfo& info) {
  // Info whose scode was left at S_OK still has to yield a failure code.
  return ComError(info.scode != S_OK ? info.scode : DISP_E_EXCEPTION, info.source, info.description);
}

ComError ComError::PassedOn(HRESULT hr, std::string source, std::string description) {
  ComError e(hr, std::move(source), std::move(description));
  e.keepsSource_ = true;
  return e;
}

std::int32_t ComError::number() const noexcept { return ErrorNumberFromHResult(hr_); }

ExcepInfo ComError::ToExcepInfo() const {
  ExcepInfo info;
  info.scode = hr_;
  info.source = source_;
  info.description = description_;
  return info;
}

void Raise(std::int32_t number, std::string source, std::string description) {
  throw ComError::FromNumber(number, std::move(source), std::move(description));
}

void Check(HRESULT hr) {
  if (Succeeded(hr)) return;
  // Taking the info also empties the slot, so it cannot be attached to a later, unrelated failure.
  // A success returns above and leaves pending info in place.
  if (auto info = TakeErrorInfo()) throw ComError(hr, std::move(info->source), std::move(info->description));
  throw ComError(hr);
}

void ThrowInvokeFailure(HRESULT hr, const ExcepInfo& info) {
  // The info is read for DISP_E_EXCEPTION alone; another code is thrown with its default
  // description and the info is ignored.
  if (hr == DISP_E_EXCEPTION) throw ComError::FromExcepInfo(info);
  throw ComError(hr);
}

void RaiseTypeMismatch(std::string source) { Raise(13, std::move(source)); }
void RaiseOverflow(std::string source) { Raise(6, std::move(source)); }
void RaiseInvalidUseOfNull(std::string source) { Raise(94, std::move(source)); }
void RaiseObjectRequired(std::string source) { Raise(424, std::move(source)); }

void SetErrorInfo(ErrorInfo info) { tErrorInfo = std::move(info); }
void ClearErrorInfo() { tErrorInfo.reset(); }
std::optional<ErrorInfo> TakeErrorInfo() {
  std::optional<ErrorInfo> out;
  out.swap(tErrorInfo);
  return out;
}

}  // namespace com
