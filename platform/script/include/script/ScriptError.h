// The script control's Error object: what the last failed call of the control reported
// (number, description, line and column in the code given, source, the line's text).
// The control fills it before it raises the same error to its caller, so callers that catch
// the error read the details here, as the add-in and menu-script code does.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace script {

class ScriptError : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ScriptControl.Error"; }

  // The error number (1002 for a syntax error, the host's number for a host object's error);
  // 0 when there is no error.
  std::int32_t Number() const;
  std::string Description() const { return description_; }
  // 1-based line and column in the text the failing call was given; 0 when unknown.
  std::int32_t Line() const { return line_; }
  std::int32_t Column() const { return column_; }
  std::string Source() const { return source_; }
  // The text of the failing line.
  std::string Text() const { return text_; }
  void Clear();

  // Set by the control.
  void Set(com::HRESULT hr, std::string source, std::string description, std::int32_t line,
           std::int32_t column, std::string text);
  com::HRESULT hr() const noexcept { return hr_; }

 private:
  com::HRESULT hr_ = com::S_OK;
  std::string source_, description_, text_;
  std::int32_t line_ = 0, column_ = 0;
};

}  // namespace script
