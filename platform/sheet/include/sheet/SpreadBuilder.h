// ActiveReportsExcelExport.SpreadBuilder: the workbook builder the report grid exports
// through, over the spreadsheet writer's typed API. A builder holds one workbook with one
// sheet (`Sheets(0)`); the sheet's `cell(row, column)` (0-based) answers a cell object with
// `FontBold`, `Type` (2: the value is a number) and `Value`, and `cell(row, column) = v` sets
// the value (a date is a date cell in the regional short-date form); `save(filename)` writes the
// workbook and raises when it cannot.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "kxbiff/workbook.h"

namespace com {
class ClassRegistry;
}

namespace sheet {

class SpreadSheet;

class SpreadCell : public com::Object {
 public:
  SpreadCell(com::ComPtr<SpreadSheet> sheet, std::int32_t row, std::int32_t column)
      : sheet_(std::move(sheet)), row_(row), column_(column) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SpreadBuilder.Cell"; }
  bool FontBold() const;
  void SetFontBold(bool on);
  std::int16_t Type() const;
  void SetType(std::int16_t type);
  com::Variant Value() const;
  void SetValue(const com::Variant& v);

 private:
  com::ComPtr<SpreadSheet> sheet_;
  std::int32_t row_, column_;
};

// The builder's few styles, each one XF shared by every cell that takes it.
struct SpreadStyles {
  SpreadStyles();
  com::ComPtr<kxbiff::ExcelCellStyle> bold, date, boldDate;
};

class SpreadSheet : public com::Object {
 public:
  SpreadSheet(com::ComPtr<kxbiff::ExcelWorksheet> sheet, SpreadStyles styles)
      : sheet_(std::move(sheet)), styles_(std::move(styles)) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SpreadBuilder.Sheet"; }
  com::ComPtr<SpreadCell> Cell(std::int32_t row, std::int32_t column);
  void SetCell(std::int32_t row, std::int32_t column, const com::Variant& value);

  // The cell's state, kept per place.
  struct Place {
    bool bold = false, date = false;
    std::int16_t type = 0;
  };
  Place& At(std::int32_t row, std::int32_t column);
  const Place* Find(std::int32_t row, std::int32_t column) const;
  kxbiff::ExcelWorksheet& Sheet() { return *sheet_; }
  // Gives the cell the style its place asks for: bold, a date, both or none.
  void ApplyStyle(std::int32_t row, std::int32_t column, const Place& place);

 private:
  static std::uint64_t Key(std::int32_t row, std::int32_t column);
  com::ComPtr<kxbiff::ExcelWorksheet> sheet_;
  SpreadStyles styles_;
  std::unordered_map<std::uint64_t, Place> places_;
};

class SpreadBuilder : public com::Object {
 public:
  SpreadBuilder();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ActiveReportsExcelExport.SpreadBuilder"; }
  com::ComPtr<SpreadSheet> Sheets(std::int16_t index);
  // Raises with the writer's message when the workbook is not saved.
  void Save(const com::Variant& filename);
  kxbiff::ExcelWorkbook& Workbook() { return *book_; }

 private:
  com::ComPtr<kxbiff::ExcelWorkbook> book_;
  com::ComPtr<SpreadSheet> first_;
};

// The regional short date as a number format ("m/d/yyyy", "dd/mm/yyyy", "yyyy/mm/dd", with the
// regional separator), as dates print in the program.
std::string ShortDateFormat();

void RegisterSheetClasses(com::ClassRegistry& registry);

}  // namespace sheet
