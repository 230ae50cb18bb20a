// A record set read whole into text, for tests that compare stored rows: Null as "NULL",
// Booleans as "1"/"0", every other value as its text. The record set is closed after.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/late.h"

namespace testing_support {

inline std::vector<std::vector<std::string>> RecordsetRows(com::Variant rs) {
  std::vector<std::vector<std::string>> out;
  const std::int32_t n = com::Get(com::Get(rs, "Fields"), "Count").ToInt32();
  while (!com::Get(rs, "EOF").ToBool()) {
    std::vector<std::string> row;
    for (std::int32_t i = 0; i < n; ++i) {
      com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", i), "Value");
      row.push_back(v.IsNull() ? "NULL" : v.IsBool() ? (v.RawBool() ? "1" : "0") : v.ToString());
    }
    out.push_back(row);
    com::Call(rs, "MoveNext");
  }
  com::Call(rs, "Close");
  return out;
}

}  // namespace testing_support
