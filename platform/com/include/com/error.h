// Errors: the one exception type of the runtime, exception info as Invoke reports it, and the
// thread's error information (what a class that supports error info leaves for its caller).
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "com/hresult.h"

namespace com {

// What Invoke fills in when it answers DISP_E_EXCEPTION.
struct ExcepInfo {
  HRESULT scode = S_OK;     // the error's HRESULT
  std::string source;       // "Class.Method" or the raising class's ProgID
  std::string description;
};

// A failure: HRESULT, the error number derived from it, source and description.
// Thrown by conversions, late-bound helpers and module code; Invoke turns it into
// DISP_E_EXCEPTION with exception info, and the late-bound helpers turn that back.
class ComError : public std::exception {
 public:
  explicit ComError(HRESULT hr, std::string source = {}, std::string description = {});
  // An error raised by number: 13 gives DISP_E_TYPEMISMATCH, 1000 gives 0x800A03E8,
  // numbers from the object-error base up are HRESULTs already.
  static ComError FromNumber(std::int32_t number, std::string source = {}, std::string description = {});
  static ComError FromExcepInfo(const ExcepInfo& info);
  // An error handed on as another object left it: Invoke keeps its source as it is, an empty
  // one too, where it would otherwise name the raising object.
  static ComError PassedOn(HRESULT hr, std::string source, std::string description);

  HRESULT hr() const noexcept { return hr_; }
  std::int32_t number() const noexcept;
  const std::string& source() const noexcept { return source_; }
  // The description given, or the standard text of the number ("Overflow"), or
  // "Automation error 0x…" when there is neither.
  const std::string& description() const noexcept { return description_; }
  const char* what() const noexcept override { return what_.c_str(); }

  void set_source(std::string s) { source_ = std::move(s); }
  // Whether Invoke keeps the source as given (PassedOn) rather than fill an empty one.
  bool keeps_source() const noexcept { return keepsSource_; }
  ExcepInfo ToExcepInfo() const;

 private:
  HRESULT hr_;
  std::string source_;
  std::string description_;
  std::string what_;
  bool keepsSource_ = false;
};

// Raise the error `number` (Err.Raise).
[[noreturn]] void Raise(std::int32_t number, std::string source = {}, std::string description = {});
// Throw ComError(hr) when hr failed; the thread's error information, when present, supplies
// source and description.
void Check(HRESULT hr);
// Throw a ComError for an Invoke result: DISP_E_EXCEPTION uses `info`, anything else `hr`.
[[noreturn]] void ThrowInvokeFailure(HRESULT hr, const ExcepInfo& info);

// The standard errors, ready made.
[[noreturn]] void RaiseTypeMismatch(std::string source = {});     // 13
[[noreturn]] void RaiseOverflow(std::string source = {});         // 6
[[noreturn]] void RaiseInvalidUseOfNull(std::string source = {}); // 94
[[noreturn]] void RaiseObjectRequired(std::string source = {});   // 424

// The thread's error information: set by a class that reports an error with a text,
// taken (and cleared) by whoever reads it.
struct ErrorInfo {
  HRESULT hr = S_OK;
  std::string source;
  std::string description;
};
void SetErrorInfo(ErrorInfo info);
void ClearErrorInfo();
std::optional<ErrorInfo> TakeErrorInfo();

}  // namespace com
