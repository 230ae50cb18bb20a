// The formula cell's automation face (see kxbiff/formula_cell.h).
#include "kxbiff/formula_cell.h"

#include <cstdio>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "kxbiff/styles.h"
#include "kxbiff/workbook.h"

namespace kxbiff {

namespace {

// Sheet names without a workbook: the names set on the formula, entries numbered as they come.
class NamedSheets : public IExternSheet {
 public:
  // The list is kept by reference and not copied, so the vector must outlive this object.
  // Serialize and CalculateCell meet this by passing the cell's own sheetNames_ to a local.
  explicit NamedSheets(const std::vector<std::string>& names) : names_(names) {}
  // Compares without regard to case and returns the position of the first match, so of two names
  // differing only in case the earlier one wins. -1 means no match.
  std::int32_t SheetNameToIndex(std::string_view name) const override {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (com::EqualsNoCase(names_[i], name)) return static_cast<std::int32_t>(i);
    return -1;
  }
  // A pair already present gives back its old number, so repeated references share one entry:
  // adding (0,0), (1,2) and (0,0) again returns 0, 1 and 0.
  std::uint16_t AddEntry(std::uint16_t fromSheet, std::uint16_t toSheet) override {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i] == std::make_pair(fromSheet, toSheet)) return static_cast<std::uint16_t>(i);
    entries_.emplace_back(fromSheet, toSheet);
    return static_cast<std::uint16_t>(entries_.size() - 1);
  }

 private:
  const std::vector<std::string>& names_;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> entries_;
};

// The sheets of a calculation: a name that is in no list is no sheet (kUnknownSheet) rather
// than an error, and its references find no cell.
class CalculationSheets : public IExternSheet {
 public:
  explicit CalculationSheets(IExternSheet& sheets) : sheets_(sheets) {}
  std::int32_t SheetNameToIndex(std::string_view name) const override {
    const std::int32_t i = sheets_.SheetNameToIndex(name);
    return i < 0 ? std::int32_t{kUnknownSheet} : i;
  }
  // Passed on unchanged, so the numbers are those of the wrapped table.
  std::uint16_t AddEntry(std::uint16_t fromSheet, std::uint16_t toSheet) override {
    return sheets_.AddEntry(fromSheet, toSheet);
  }

 private:
  IExternSheet& sheets_;
};

// Sorts a Variant into a cell value by its type. Empty, Null and Missing become the default
// CellValue; a type that none of the tests names is tried as a number, and becomes kErrorValue
// when it will not convert, so a bad cell does not stop the calculation.
CellValue ValueOf(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  if (v.IsEmpty() || v.IsNull() || v.IsMissing()) return {};
  if (v.IsBool()) return CellValue::Bool(v.ToBool());
  if (v.IsNumber()) return CellValue::Number(v.ToDouble());
  if (v.IsString()) return CellValue::Text(v.RawString());
  try {
    return CellValue::Number(v.ToDouble());  // a date or currency
  } catch (const com::ComError&) {
    return CellValue::Error(kErrorValue);
  }
}

}  // namespace

// Takes a one-dimensional array only. Names are numbered by their place from the lower bound, so
// an array running 1 to 3 gives sheets 0 to 2. The list is built aside and moved in at the end,
// which leaves the old names standing if an element fails to convert.
void FormulaCell::SetSheetNames(const com::Variant& names) {
  const com::Variant& v = names.Deref();
  const com::SafeArray* a = v.IsArray() ? v.RawArray() : nullptr;
  if (!a || a->dims() != 1) throw com::ComError::FromNumber(kErrTypeMismatch);
  std::vector<std::string> out;
  for (std::int32_t i = a->LBound(); i <= a->UBound(); ++i) out.push_back(a->Get({i}).ToString());
  sheetNames_ = std::move(out);
}

// Rows count from 0 here, so kFormatRows itself is already too large; the check comes before the
// narrowing to 16 bits.
void FormulaCell::SetRow(std::int32_t v) {
  if (v < 0 || v >= kFormatRows) throw com::ComError::FromNumber(kErrOverflow);
  row_ = static_cast<std::uint16_t>(v);
}

void FormulaCell::SetColumn(std::int16_t v) {
  if (v < 0 || v >= kMaxColumns) throw com::ComError::FromNumber(kErrOverflow);
  column_ = static_cast<std::uint16_t>(v);
}

// Once a table is set, Serialize and CalculateCell look up sheets in it and no longer use the
// names from SetSheetNames.
void FormulaCell::PutExternSheet(const com::Variant& table) { externSheet_ = ObjectOf<ExternSheet>(table); }

// Parses the text afresh at each call, against the sheets handed in. A FormulaError becomes a
// BiffError that quotes the formula, so callers see one error number for parsing and encoding
// alike.
Formula FormulaCell::Parsed(IExternSheet& sheets) const {
  try {
    return Formula::Parse(text_, sheets, thisSheet_);
  } catch (const FormulaError& e) {
    throw BiffError(kObjectErrorBase + 1001, "The formula \"" + text_ + "\" cannot be written: " + e.what() + ".");
  }
}

com::Variant FormulaCell::Serialize() const {
  NamedSheets named(sheetNames_);
  // The cast gives both arms the type IExternSheet&, so the reference binds to the chosen object
  // itself. Parsing and encoding must share that object, because entry numbers mean something only
  // in the table that gave them.
  IExternSheet& sheets = externSheet_ ? externSheet_->Sheets() : static_cast<IExternSheet&>(named);
  const Formula f = Parsed(sheets);
  Bytes tokens;
  // Encoding can refuse a formula that parsed, so it needs the same translation as in Parsed.
  try {
    tokens = f.EncodeTokens(sheets);
  } catch (const FormulaError& e) {
    throw BiffError(kObjectErrorBase + 1001, "The formula \"" + text_ + "\" cannot be written: " + e.what() + ".");
  }
  BinaryWriter w;
  // The result written is the one set on the cell; nothing is calculated here.
  WriteFormulaRecord(w, row_, column_, xf_, CellValue::Number(result_), tokens, flags_);
  const Bytes bytes = w.Take();
  return com::Variant(com::SafeArray::FromBytes(bytes));
}

// Calculates the formula, fetching each referenced cell by key from sheetCells through its Item
// member. A number or a Boolean is returned; a result of any other kind comes back as Empty.
com::Variant FormulaCell::CalculateCell(const com::Variant& sheetCells) const {
  NamedSheets named(sheetNames_);
  CalculationSheets sheets(externSheet_ ? externSheet_->Sheets() : static_cast<IExternSheet&>(named));
  const Formula f = Parsed(sheets);
  const com::Variant& cells = sheetCells.Deref();
  // Without a usable collection each reference is an absent cell, while a formula that refers to
  // none can still be calculated.
  const bool any = cells.IsObject() && !cells.IsNothing();
  const CellValue v = f.Calculate([&](std::uint16_t sheet, std::uint32_t row, std::uint16_t column) -> CellValue {
    if (!any) return CellValue::Absent();
    char prefix[8];
    // Keys hold a three-digit sheet number and a reference counted from 1: sheet 0, row 4, column
    // 2 asks for "000!C5". The largest 16-bit sheet number gives "65535!", which still fits the
    // buffer.
    if (sheet == kUnknownSheet) std::snprintf(prefix, sizeof prefix, "-001!");
    else std::snprintf(prefix, sizeof prefix, "%03u!", static_cast<unsigned>(sheet));
    com::Variant cell;
    try {
      cell = com::Call(cells, "Item", std::string(prefix) + ColumnLetters(static_cast<std::uint16_t>(column + 1)) +
                                         std::to_string(row + 1));
    } catch (const com::ComError&) {
      return CellValue::Absent();  // no such key: no such cell
    }
    // An item may be a plain value or a cell object; the object is asked for its ResolvedValue
    // outside the try, so a failure there is not taken for an absent cell.
    if (!cell.IsObject() || cell.IsNothing()) return ValueOf(cell);
    return ValueOf(com::Get(cell, "ResolvedValue"));
  });
  switch (v.kind) {
    case CellValue::Kind::kNumber: return com::Variant(v.number);
    case CellValue::Kind::kBool: return com::Variant(v.number != 0);
    default: return {};
  }
}

// Built on the first call and shared by all instances. The inputs are put-only, so a caller cannot
// read them back through this table.
const com::DispatchTable& FormulaCell::Table() const {
  using S = FormulaCell;
  static const auto table = com::DispatchTable::Build<S>("Formula")
      .Method("Serialize", &S::Serialize)
      .Method("CalculateCell", &S::CalculateCell)
      .Put("ThisSheetNumber", &S::SetThisSheetNumber)
      .Put("SheetNames", &S::SetSheetNames)
      .Put("formulaString", &S::SetFormulaString)
      .Put("row", &S::SetRow)
      .Put("Column", &S::SetColumn)
      .Put("CellStyle", &S::SetCellStyle)
      .Put("result", &S::SetResult)
      .Put("Flags", &S::SetFlags)
      .PutRef("ExternSheet", &S::PutExternSheet)
      .Done();
  return table;
}

// ResolvedValue is the name CalculateCell asks for when an item is an object.
const com::DispatchTable& ICellInterface::Table() const {
  using S = ICellInterface;
  static const auto table = com::DispatchTable::Build<S>("ICell").Get("ResolvedValue", &S::ResolvedValue).Done();
  return table;
}

const com::DispatchTable& IExternSheetInterface::Table() const {
  using S = IExternSheetInterface;
  static const auto table = com::DispatchTable::Build<S>("IExternSheet")
      .Method("SheetNameToIndex", &S::SheetNameToIndex)
      .Method("AddEntry", &S::AddEntry)
      .Done();
  return table;
}

}  // namespace kxbiff
