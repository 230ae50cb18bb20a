// The names of the company's custom fields that apply to one object type, as a collection's
// `CustomFieldNames` answers them: read from the company once per collection, in the order of
// the definitions, in a fixed number of places (empty texts after the last name; a definition
// past the last place raises "Subscript out of range" on the first read, and later reads answer
// the names gathered).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/variant.h"

namespace tandrel {

class CustomFieldNameList {
 public:
  CustomFieldNameList(std::int32_t objectType, std::size_t places) : objectType_(objectType), places_(places) {}
  // Read from the session's company on the first call only, also when that call failed.
  const std::vector<std::string>& Names();
  // The names as an array from 1, as the automation member answers them.
  com::Variant AsArray();

 private:
  std::int32_t objectType_;
  std::size_t places_;
  std::optional<std::vector<std::string>> names_;
};

}  // namespace tandrel
