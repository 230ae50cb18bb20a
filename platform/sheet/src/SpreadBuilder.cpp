/*
 * Builds a workbook of one sheet and exposes it to late-bound callers through tables that map
 * member names to methods. A cell object holds just its place and a reference to the sheet;
 * boldness, type and the date mark live in the sheet's map, so two cell objects for one place
 * agree. Values from either route end in SpreadSheet::SetCell, which consults the type already
 * recorded there. A cell's Type must therefore be set before its Value to have an effect.
 */
#include "sheet/SpreadBuilder.h"

#include "com/convert.h"
#include "com/error.h"
#include "com/registry.h"

namespace sheet {
namespace {

constexpr com::CLSID kClsidSpreadBuilder = com::MakeGuid("3C6E2B14-7D5A-4F0E-8B92-61A4D7C3E5F8");

// Error 9 is "subscript out of range". Key relies on this check: a negative or oversized column
// would run into the bits that hold the row.
void CheckPlace(std::int32_t row, std::int32_t column) {
  if (row < 0 || row >= kxbiff::kFormatRows || column < 0 || column >= kxbiff::kMaxColumns)
    throw com::ComError::FromNumber(9, "ActiveReportsExcelExport.SpreadBuilder",
                                    "A sheet has rows 0 to 65535 and columns 0 to 255.");
}

}  // namespace

// Looks the place up without creating it, so reading a cell nobody has formatted adds nothing to
// the map and answers false.
bool SpreadCell::FontBold() const {
  const auto* p = sheet_->Find(row_, column_);
  return p && p->bold;
}

// The style is chosen again from the whole place, so a cell that shows a date keeps its date
// format when it turns bold.
void SpreadCell::SetFontBold(bool on) {
  auto& place = sheet_->At(row_, column_);
  place.bold = on;
  sheet_->ApplyStyle(row_, column_, place);
}

std::int16_t SpreadCell::Type() const {
  const auto* p = sheet_->Find(row_, column_);
  return p ? p->type : 0;
}

// Only recorded: a value already in the cell is not converted, and the type counts from the next
// value set.
void SpreadCell::SetType(std::int16_t type) { sheet_->At(row_, column_).type = type; }

// The writer counts from 1 and takes the column first, so row 0, column 2 here is GetCell(3, 1)
// there.
com::Variant SpreadCell::Value() const { return sheet_->Sheet().GetCell(column_ + 1, row_ + 1)->Value(); }

void SpreadCell::SetValue(const com::Variant& v) { sheet_->SetCell(row_, column_, v); }

const com::DispatchTable& SpreadCell::Table() const {
  using S = SpreadCell;
  // DISPID_VALUE makes Value the default member, so a cell object used where a value is expected
  // stands for its value.
  static const auto table = com::DispatchTable::Build<S>("Cell")
      .Property("Value", &S::Value, &S::SetValue, com::DISPID_VALUE)
      .Property("FontBold", &S::FontBold, &S::SetFontBold)
      .Property("Type", &S::Type, &S::SetType)
      .Done();
  return table;
}

// Puts the row above the low 16 bits and the column in them, so row 2, column 3 becomes 2 * 65536
// + 3 = 131075 and no two valid places share a key.
std::uint64_t SpreadSheet::Key(std::int32_t row, std::int32_t column) {
  return static_cast<std::uint64_t>(row) << 16 | static_cast<std::uint64_t>(column);
}

// Creates a plain place when there is none yet. The reference stays valid as the map grows, since
// unordered_map does not move its elements.
SpreadSheet::Place& SpreadSheet::At(std::int32_t row, std::int32_t column) { return places_[Key(row, column)]; }

const SpreadSheet::Place* SpreadSheet::Find(std::int32_t row, std::int32_t column) const {
  auto it = places_.find(Key(row, column));
  return it == places_.end() ? nullptr : &it->second;
}

com::ComPtr<SpreadCell> SpreadSheet::Cell(std::int32_t row, std::int32_t column) {
  CheckPlace(row, column);
  // The cell takes a counted reference to the sheet, so it remains usable after the caller has let
  // the sheet go.
  return com::MakeObject<SpreadCell>(com::ComPtr<SpreadSheet>(this), row, column);
}

void SpreadSheet::ApplyStyle(std::int32_t row, std::int32_t column, const Place& place) {
  com::ComPtr<kxbiff::ExcelCellStyle> style;
  if (place.date) style = place.bold ? styles_.boldDate : styles_.date;
  else if (place.bold) style = styles_.bold;
  sheet_->GetCell(column + 1, row + 1)->SetStyle(style);
}

// A number cell takes its value as a number (a text that reads as none leaves it empty);
// any other cell takes the value as given. A date shows as a date (a day number without a date
// format would read as a plain number).
void SpreadSheet::SetCell(std::int32_t row, std::int32_t column, const com::Variant& value) {
  CheckPlace(row, column);
  const com::Variant& v = value.Deref();
  const Place* p = Find(row, column);
  com::Variant stored = v;
  // With type 2, the text "12" is stored as the number 12 and "abc" as an empty cell. Empty, Null
  // and numbers pass through unchanged.
  if (p && p->type == 2 && !v.IsEmpty() && !v.IsNull() && !v.IsNumber()) {
    double d;
    stored = v.IsString() && com::ParseNumber(v.RawString(), d) ? com::Variant(d) : com::Variant();
  }
  const bool date = stored.vt() == com::VT_DATE;
  // The second half covers a cell that held a date and now takes something else: the date format
  // must come off, or a number would show as a date. Other values skip this block and leave the
  // map alone.
  if (date || (p && p->date)) {
    auto& place = At(row, column);
    place.date = date;
    ApplyStyle(row, column, place);
  }
  sheet_->GetCell(column + 1, row + 1)->SetValue(stored);
}

const com::DispatchTable& SpreadSheet::Table() const {
  using S = SpreadSheet;
  static const auto table = com::DispatchTable::Build<S>("Sheet")
      .Get("cell", &S::Cell)
      .Put("cell", &S::SetCell)
      .Done();
  return table;
}

std::string ShortDateFormat() { return com::ShortDatePicture(); }

SpreadStyles::SpreadStyles()
    : bold(com::MakeObject<kxbiff::ExcelCellStyle>()), date(com::MakeObject<kxbiff::ExcelCellStyle>()),
      boldDate(com::MakeObject<kxbiff::ExcelCellStyle>()) {
  // The regional format is read once, when the builder is made, and then holds for all its date
  // cells.
  bold->Font()->SetBold(true);
  date->Format()->SetFormatString(ShortDateFormat());
  boldDate->Font()->SetBold(true);
  boldDate->Format()->SetFormatString(ShortDateFormat());
}

SpreadBuilder::SpreadBuilder() : book_(com::MakeObject<kxbiff::ExcelWorkbook>()) {
  // Failures are raised to the caller, which shows them; the builder itself shows nothing.
  book_->SetMessageSink(nullptr);
  // The component this builder stands for writes the format's whole sheet, 65,536 rows.
  auto sheet = book_->CreateSheet();
  // Has to come before the next line, which moves the sheet reference away and leaves this
  // variable empty.
  sheet->SetRowLimit(kxbiff::kFormatRows);
  first_ = com::MakeObject<SpreadSheet>(std::move(sheet), SpreadStyles());
}

// Each call returns the same sheet object, so formatting recorded through one reference is seen
// through the next.
com::ComPtr<SpreadSheet> SpreadBuilder::Sheets(std::int16_t index) {
  if (index != 0) throw com::ComError::FromNumber(9, "ActiveReportsExcelExport.SpreadBuilder", "The workbook has one sheet, Sheets(0).");
  return first_;
}

void SpreadBuilder::Save(const com::Variant& filename) {
  // The writer reports failure in its result and does not throw, so the result has to be checked
  // here to reach the caller as an error.
  const kxbiff::SaveResult r = book_->Save(filename.Deref().ToString());
  if (!r) throw com::ComError(com::E_FAIL, "ActiveReportsExcelExport.SpreadBuilder", r.message);
}

const com::DispatchTable& SpreadBuilder::Table() const {
  using S = SpreadBuilder;
  static const auto table = com::DispatchTable::Build<S>("SpreadBuilder")
      .Get("Sheets", &S::Sheets)
      .Method("save", &S::Save)
      .Done();
  return table;
}

void RegisterSheetClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<SpreadBuilder>("ActiveReportsExcelExport.SpreadBuilder", kClsidSpreadBuilder);
}

}  // namespace sheet

BV_EXPORT_CLASSES(sheet::RegisterSheetClasses)
