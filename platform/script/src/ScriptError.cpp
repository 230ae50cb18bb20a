// The script control's Error object (ScriptError.h).
#include "script/ScriptError.h"

namespace script {

// Number has DISPID_VALUE, which makes it the default member. The table is static because the
// engine keys its prototypes by a table's address.
const com::DispatchTable& ScriptError::Table() const {
  static const auto table = com::DispatchTable::Build<ScriptError>("Error")
      .Get("Number", &ScriptError::Number, com::DISPID_VALUE)
      .Get("Description", &ScriptError::Description)
      .Get("Line", &ScriptError::Line)
      .Get("Column", &ScriptError::Column)
      .Get("Source", &ScriptError::Source)
      .Get("Text", &ScriptError::Text)
      .Method("Clear", &ScriptError::Clear)
      .Done();
  return table;
}

std::int32_t ScriptError::Number() const { return hr_ == com::S_OK ? 0 : com::ComError(hr_).number(); }

// The engine calls this on its outermost entry, so calls nested in a running script do not wipe
// the details.
void ScriptError::Clear() {
  hr_ = com::S_OK;
  source_.clear();
  description_.clear();
  text_.clear();
  line_ = column_ = 0;
}

// Replaces every field, so nothing of an earlier failure remains. A line of 0 means that no
// position is known.
void ScriptError::Set(com::HRESULT hr, std::string source, std::string description, std::int32_t line,
                      std::int32_t column, std::string text) {
  hr_ = hr;
  source_ = std::move(source);
  description_ = std::move(description);
  line_ = line;
  column_ = column;
  text_ = std::move(text);
}

}  // namespace script
