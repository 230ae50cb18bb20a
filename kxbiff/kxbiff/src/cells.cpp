// Rows and cells: the grid of a worksheet and the record each cell writes.
#include <cmath>

#include "com/convert.h"
#include "com/safearray.h"
#include "kxbiff/workbook.h"

namespace kxbiff {

namespace {
[[noreturn]] void UnknownValue(const char* source, const char* description) {
  throw com::ComError(static_cast<com::HRESULT>(kObjectErrorBase + 1001), source, description);
}

bool IsFormulaText(const com::Variant& v) {
  return v.vt() == com::VT_BSTR && !v.RawString().empty() && v.RawString()[0] == '=';
}
}  // namespace

std::int32_t CellTypeOf(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  switch (v.vt()) {
    case com::VT_EMPTY:
    case com::VT_NULL: return 1;
    case com::VT_BSTR: return IsFormulaText(v) ? 4 : 2;
    case com::VT_DATE: return 5;
    case com::VT_BOOL: return 3;
    default:
      if (v.IsNumber()) return 3;
      UnknownValue("{Rorur8}.{ExcelCell}.{CellType}", "Unknown Cell Type");
  }
}

bool ReadArrayDescriptor(const com::Variant& value, ArrayDescriptor& descriptor) {
  const com::SafeArray* a = value.IsArray() ? value.RawArray() : nullptr;
  if (!a || a->dims() == 0 || a->size() == 0) return false;
  descriptor.dimensions = static_cast<std::int32_t>(a->dims());
  descriptor.bounds.clear();
  for (std::size_t d = 0; d < a->dims(); ++d)
    descriptor.bounds.push_back({static_cast<std::int32_t>(a->bound(d).count), a->bound(d).lower});
  return descriptor.dimensions > 0;
}

struct ExcelCell::Extra {
  com::Variant resolved;
  // The formula object: its parsed form and the cached result (its tokens are encoded when the
  // record is written).
  Formula formula;
  CellValue result;
  bool parsed = false;
};

ExcelCell::ExcelCell() = default;
ExcelCell::~ExcelCell() = default;

ExcelCell::Extra& ExcelCell::Kept() {
  if (!extra_) extra_ = std::make_unique<Extra>();
  return *extra_;
}

const com::Variant& ExcelCell::Resolved() const noexcept {
  static const com::Variant empty;
  return resolvedIsValue_ ? value_ : extra_ ? extra_->resolved : empty;
}

namespace {
// The kind of a value, 0 for one of no kind the writer knows.
std::uint8_t KindOf(const com::Variant& v) {
  try {
    return static_cast<std::uint8_t>(CellTypeOf(v));
  } catch (const com::ComError&) {
    return 0;
  }
}
}  // namespace

std::int32_t ExcelCell::CellType() const {
  if (type_ == 0) UnknownValue("{Rorur8}.{ExcelCell}.{CellType}", "Unknown Cell Type");
  return type_;
}

void ExcelCell::SetValue(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  const auto type = KindOf(v);
  if (extra_) extra_->parsed = false;
  if (v.IsEmpty()) {
    // The resolved value stays what it was: the old value becomes it before it goes.
    if (resolvedIsValue_) Kept().resolved = std::move(value_);
    resolvedIsValue_ = false;
    value_ = com::Variant();
    type_ = type;
    return;
  }
  value_ = v;
  type_ = type;
  if (extra_) extra_->resolved = com::Variant();
  resolvedIsValue_ = type != 4;
  if (type == 4 && workbook_) workbook_->NoteFormula();
}

com::ComPtr<ExcelCellStyle> ExcelCell::Style() {
  if (!style_) style_ = com::MakeObject<ExcelCellStyle>();
  return style_;
}

com::ComPtr<ExcelWorkbook> ExcelCell::Workbook() const { return com::ComPtr<ExcelWorkbook>(workbook_); }

// The language's IsNumeric, which also takes a Boolean and a text that reads as a number, and
// counts Empty as numeric: Empty is left out here, as a formula not calculated yet.
bool ExcelCell::IsResolved() const {
  const com::Variant& v = Resolved();
  return !v.IsEmpty() && !v.IsNull() && com::IsNumeric(v);
}

void ExcelCell::ParseFormula() {
  Extra& f = Kept();
  f.result = {};
  f.parsed = false;
  try {
    f.formula = Formula::Parse(value_.RawString(), *workbook_, sheetNumber_);
  } catch (const FormulaError& e) {
    throw BiffError(kObjectErrorBase + 1001, "The formula in " + workbook_->Sheet(sheetNumber_).sheetName() + "!" +
                                                 Reference() + " cannot be written: " + e.what() + ".");
  }
  f.parsed = true;
}

const ExcelCell::Extra& ExcelCell::ParsedFormula() {
  if (!extra_ || !extra_->parsed) ParseFormula();
  return *extra_;
}

const std::vector<CellArea>& ExcelCell::FormulaReferences() const {
  static const std::vector<CellArea> none;
  return extra_ && extra_->parsed ? extra_->formula.References() : none;
}

void ExcelCell::Calculate(const std::function<CellValue(std::uint16_t, std::uint32_t, std::uint16_t)>& valueAt) {
  if (value_.IsEmpty() || (value_.vt() == com::VT_BSTR && value_.RawString().empty())) return;
  ParsedFormula();
  Extra& f = *extra_;
  f.result = f.formula.Calculate(valueAt);
  switch (f.result.kind) {
    case CellValue::Kind::kNumber: f.resolved = com::Variant(f.result.number); break;
    case CellValue::Kind::kBool: f.resolved = com::Variant(f.result.number != 0); break;
    case CellValue::Kind::kText: f.resolved = com::Variant(f.result.text); break;
    default: f.resolved = com::Variant(); break;
  }
  resolvedIsValue_ = false;
}

// Blank and text cells are no values of the calculation: a formula reads them as cells that are
// not there (0 in arithmetic, left out of SUM and COUNT). A date counts as its day number, so a
// formula over a date caches the value a reader works out, not one that took the date as 0.
CellValue ExcelCell::CalculationValue() const {
  switch (type_) {
    case 1:
    case 2: return CellValue::Absent();
    case 4: return extra_ ? extra_->result : CellValue{};
    case 5: return CellValue::Number(value_.RawDate().days);
    default: return value_.vt() == com::VT_BOOL ? CellValue::Bool(value_.RawBool()) : CellValue::Number(value_.ToDouble());
  }
}

void ExcelCell::WriteCell(BinaryWriter& w) {
  const auto r = static_cast<std::uint16_t>(row_);
  const auto xf = static_cast<std::uint16_t>(xfIndex_);
  const com::Variant& v = value_;
  switch (v.vt()) {
    case com::VT_EMPTY:
    case com::VT_NULL: WriteBlank(w, r, column_, xf); return;
    case com::VT_BSTR: {
      const std::string& s = v.RawString();
      if (s.empty()) {
        WriteBlank(w, r, column_, xf);
      } else if (s[0] == '=') {
        const Extra& f = ParsedFormula();
        WriteFormulaRecord(w, r, column_, xf, f.result, f.formula.EncodeTokens(*workbook_));
      } else {
        WriteLabelSst(w, r, column_, xf, sstIndex_);
      }
      return;
    }
    // A Boolean, a currency, a decimal or a byte is written as the value it holds (BOOLERR, RK
    // or NUMBER) rather than left out: a cell without a record would drop a report's amounts
    // and flags from the file without a word.
    case com::VT_BOOL: WriteBoolErr(w, r, column_, xf, v.RawBool() ? 1 : 0, false); return;
    case com::VT_R4:
    case com::VT_R8: WriteNumber(w, r, column_, xf, v.ToDouble()); return;
    // A whole number is an RK cell; one beyond its 30 bits overflows (6).
    case com::VT_I2:
    case com::VT_I4: WriteRk(w, r, column_, xf, v.ToInt32()); return;
    default: {
      if (v.vt() != com::VT_DATE && !v.IsNumber()) UnknownValue("{Rorur8}.{Cell}.{WriteCell}", "Unknown value type");
      const double d = v.vt() == com::VT_DATE ? v.RawDate().days : v.ToDouble();
      if (FitsRk(d)) WriteRk(w, r, column_, xf, static_cast<std::int64_t>(d));
      else WriteNumber(w, r, column_, xf, d);
      return;
    }
  }
}

Bytes ExcelCell::WriteCell() {
  BinaryWriter w;
  WriteCell(w);
  return w.Take();
}

const com::DispatchTable& ExcelCell::Table() const {
  using S = ExcelCell;
  static const auto table = com::DispatchTable::Build<S>("ExcelCell")
      .Get("Value", &S::Value, com::DISPID_VALUE)
      .Put("Value", &S::SetValue, com::DISPID_VALUE)
      .Get("Style", &S::Style)
      .PutRef("Style", &S::PutStyle)
      .Get("ResolvedValue", &S::ResolvedValue)
      .Done();
  return table;
}

ExcelRow::ExcelRow() = default;

std::int16_t ExcelRow::Height() const {
  const auto h = static_cast<std::int16_t>(record_.HeightTwips);
  return h < 1 ? 0 : static_cast<std::int16_t>(std::nearbyint(h / 15.0));
}

void ExcelRow::SetHeight(std::int16_t pixels) {
  // The twips are a 16-bit signed number; a height below 1 reads back as 0.
  const std::int32_t twips = pixels * 15;
  if (twips < -32768 || twips > 32767) throw BiffError(kErrOverflow, "Overflow");
  record_.HeightTwips = static_cast<std::uint16_t>(static_cast<std::int16_t>(twips));
  record_.CustomHeight = true;
}

com::ComPtr<ExcelCellStyle> ExcelRow::Style() {
  if (!style_) {
    style_ = com::MakeObject<ExcelCellStyle>();
    style_->ResetDefaults();
  }
  return style_;
}

void ExcelRow::CheckColumn(std::int32_t column) {
  if (column < 0 || column >= kMaxColumns) throw BiffError(kErrSubscript, "A sheet has columns 1 to 256");
}

void ExcelRow::SetCell(std::int32_t column, com::ComPtr<ExcelCell> cell) {
  CheckColumn(column);
  const auto c = static_cast<std::size_t>(column);
  if (c >= cells_.size()) cells_.resize(std::max(c + 1, std::min<std::size_t>(cells_.size() * 2, kMaxColumns)));
  cells_[c] = std::move(cell);
}

void ExcelRow::RemoveCell(std::int32_t columnNumber) {
  const std::int32_t c = std::max(columnNumber - 1, 0);
  CheckColumn(c);
  if (static_cast<std::size_t>(c) < cells_.size()) cells_[static_cast<std::size_t>(c)] = nullptr;
}

void ExcelRow::MarkColumn(std::int32_t column) {
  CheckColumn(column);
  if (firstColumn_ < 0 || firstColumn_ > column) firstColumn_ = column;
  if (lastColumn_ < 0 || lastColumn_ < column) lastColumn_ = column;
}

void ExcelRow::SetXFIndex(std::uint16_t xf) {
  xfIndex_ = xf;
  record_.ExtendedFormatIndex = xf;
  record_.ExplicitFormat = xf >= 1;
}

void ExcelRow::WriteTo(BinaryWriter& w) {
  record_.FirstColumn = static_cast<std::uint16_t>(std::max(firstColumn_, 0));
  record_.LastColumn = static_cast<std::uint16_t>(lastColumn_ + 1);
  record_.WriteTo(w);
}

Bytes ExcelRow::Serialize() {
  BinaryWriter w;
  WriteTo(w);
  return w.Take();
}

const com::DispatchTable& ExcelRow::Table() const {
  using S = ExcelRow;
  static const auto table = com::DispatchTable::Build<S>("ExcelRow")
      .Property("Height", &S::Height, &S::SetHeight)
      .Property("Hidden", &S::Hidden, &S::SetHidden)
      .Get("Style", &S::Style)
      .PutRef("Style", &S::PutStyle)
      .Done();
  return table;
}

}  // namespace kxbiff
