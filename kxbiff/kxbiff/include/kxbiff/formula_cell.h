// The automation face of one formula cell (`Formula`): its text, place and style, the cached
// result and option flags as write-only properties, `Serialize` for the FORMULA record and
// `CalculateCell` for the value over a keyed collection of cells ("000!A1" → an object with
// `ResolvedValue`). Sheet names come from the workbook's `ExternSheet` when one is set, else
// from `SheetNames`, which belong to this object (not to every formula of the program): one
// list for the whole program would have a workbook's formulas read the sheets of whichever
// workbook named its sheets last, and compute their values over the wrong cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "kxbiffrecords/formula.h"

namespace kxbiff {

class ExternSheet;

class FormulaCell : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Formula"; }

  // The FORMULA record as a byte array; a formula the language cannot express fails (object
  // error 1001) with the reason.
  com::Variant Serialize() const;
  // The value as a double (a Boolean for a comparison-free Boolean result, Empty for a text or
  // an error such as a division by zero).
  com::Variant CalculateCell(const com::Variant& sheetCells) const;

  void SetThisSheetNumber(std::int16_t v) { thisSheet_ = static_cast<std::uint16_t>(v); }
  void SetSheetNames(const com::Variant& names);
  void SetFormulaString(const std::string& v) { text_ = v; }
  void SetRow(std::int32_t v);
  void SetColumn(std::int16_t v);
  void SetCellStyle(std::int16_t v) { xf_ = static_cast<std::uint16_t>(v); }
  void SetResult(double v) { result_ = v; }
  void SetFlags(std::int16_t v) { flags_ = static_cast<std::uint16_t>(v); }
  void PutExternSheet(const com::Variant& table);

 private:
  Formula Parsed(IExternSheet& sheets) const;
  std::string text_;
  std::uint16_t row_ = 0, column_ = 0, xf_ = 0, flags_ = 0, thisSheet_ = 0;
  double result_ = 0;
  std::vector<std::string> sheetNames_;
  com::ComPtr<ExternSheet> externSheet_;
};

// The two small interfaces as classes of their own, with the empty bodies they have there: the
// workbook's `ExternSheet` and `ExcelCell` are the real ones.
class ICellInterface : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ICell"; }
  com::Variant ResolvedValue() const { return {}; }
};

class IExternSheetInterface : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "IExternSheet"; }
  void SheetNameToIndex(const std::string&, com::Variant&) const {}
  std::int16_t AddEntry(const std::string&, const std::string&) const { return 0; }
};

}  // namespace kxbiff
