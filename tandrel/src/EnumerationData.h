// The literal contents of the enumeration set: one row per enumeration with its values in
// insertion order, and the report descriptors' table.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tandrel {

struct EnumValueRow {
  std::int16_t code;
  const char* description;
  const char* xmlTag;  // empty for nearly every value
};

struct EnumerationRow {
  int type;              // the qoEnumerationType constant, = position in the set
  const char* constant;  // the constant's name
  const char* key;       // the key in the set
  std::span<const EnumValueRow> values;
};

struct ReportRow {
  std::int16_t code;
  const char* description;
  int reportType, reportGroup;
  bool needAccount, needEntity, noCalendarAllowed, noDateAllowed, hasTxns;
  const char* xmlTag;
};

const std::array<EnumerationRow, 56>& EnumerationRows();
const std::array<ReportRow, 89>& ReportRows();

}  // namespace tandrel
