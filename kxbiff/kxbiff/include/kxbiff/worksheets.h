// Worksheets: the workbook's sheets in creation order, each under the name it was created with
// (its key, compared without regard to case). A sheet renamed later keeps its key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "com/object.h"
#include "com/variant.h"

namespace kxbiff {

class ExcelWorksheet;

class Worksheets {
 public:
  // Appends `sheet` under `key`.
  void Add(com::ComPtr<ExcelWorksheet> sheet, std::string key);
  // By 1-based position (a number) or by key (a text); none, never an error, when no sheet is there.
  com::ComPtr<ExcelWorksheet> Item(const com::Variant& index) const;
  std::size_t count() const noexcept { return sheets_.size(); }
  // Takes the sheet out; an index that names none is ignored.
  void Remove(const com::Variant& index);
  // The 0-based position of the key `key`, or -1.
  std::ptrdiff_t Find(std::string_view key) const;

  // In order, as an enumeration walks them.
  auto begin() const noexcept { return sheets_.begin(); }
  auto end() const noexcept { return sheets_.end(); }
  bool empty() const noexcept { return sheets_.empty(); }
  std::size_t size() const noexcept { return sheets_.size(); }
  const com::ComPtr<ExcelWorksheet>& operator[](std::size_t i) const { return sheets_[i]; }
  const std::string& Key(std::size_t i) const { return keys_[i]; }

 private:
  std::ptrdiff_t Position(const com::Variant& index) const;

  std::vector<com::ComPtr<ExcelWorksheet>> sheets_;
  std::vector<std::string> keys_;
};

}  // namespace kxbiff
