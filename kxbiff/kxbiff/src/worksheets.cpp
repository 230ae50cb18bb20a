// The workbook's sheet collection (see kxbiff/worksheets.h).
#include "kxbiff/worksheets.h"

#include "com/error.h"
#include "com/strings.h"
#include "kxbiff/workbook.h"

namespace kxbiff {

// A sheet and its key share one index across the two vectors, so both must grow together.
// Duplicate keys are not refused, and Find then returns the earlier one.
void Worksheets::Add(com::ComPtr<ExcelWorksheet> sheet, std::string key) {
  sheets_.push_back(std::move(sheet));
  keys_.push_back(std::move(key));
}

std::ptrdiff_t Worksheets::Find(std::string_view key) const {
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (com::EqualsNoCase(keys_[i], key)) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// Numbers count from 1, so with three sheets 3 gives 2, while 0 and 4 give -1. Other values are
// looked up by their text, ignoring case.
std::ptrdiff_t Worksheets::Position(const com::Variant& index) const {
  const com::Variant& v = index.Deref();
  if (v.IsNumber()) {
    const std::int64_t n = v.ToInt64();
    return n >= 1 && n <= static_cast<std::int64_t>(sheets_.size()) ? static_cast<std::ptrdiff_t>(n - 1) : -1;
  }
  try {
    return Find(v.ToString());
  } catch (const com::ComError&) {
    return -1;  // a value with no text names no sheet
  }
}

com::ComPtr<ExcelWorksheet> Worksheets::Item(const com::Variant& index) const {
  const std::ptrdiff_t i = Position(index);
  return i < 0 ? com::ComPtr<ExcelWorksheet>() : sheets_[static_cast<std::size_t>(i)];
}

// Later sheets move down one place, so the sheet at 3 answers to 2 afterwards.
void Worksheets::Remove(const com::Variant& index) {
  const std::ptrdiff_t i = Position(index);
  if (i < 0) return;
  sheets_.erase(sheets_.begin() + i);
  keys_.erase(keys_.begin() + i);
}

}  // namespace kxbiff
