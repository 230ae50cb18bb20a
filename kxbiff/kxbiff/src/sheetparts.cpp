// Print setup, headers and footers, rows and cells.
#include <cmath>

#include "com/convert.h"
#include "com/strings.h"
#include "kxbiff/workbook.h"

namespace kxbiff {

void ExcelPrintSetup::SetPrintDraftQuality(bool v) {
  Option(0x10, v);
  setup_.HorizontalDpi = setup_.VerticalDpi = v ? 300 : 600;
}

std::int16_t ExcelPrintSetup::Int16(std::int32_t v) {
  if (v < INT16_MIN || v > INT16_MAX) throw BiffError(kErrOverflow, "Overflow");
  return static_cast<std::int16_t>(v);
}

void ExcelPrintSetup::SetPaperSize(std::int32_t v) { setup_.PaperSize = static_cast<std::uint16_t>(Int16(v)); }

Bytes ExcelPrintSetup::SetupRecord() const {
  Setup s = setup_;
  s.OptionFlags = options_;
  return s.Serialize();
}

const com::DispatchTable& ExcelPrintSetup::Table() const {
  using S = ExcelPrintSetup;
  static const auto table = com::DispatchTable::Build<S>("ExcelPrintSetup")
      .Put("BottomMargin", &S::SetBottomMargin)
      .Put("CenterHorizontally", &S::SetCenterHorizontally)
      .Put("CenterVertically", &S::SetCenterVertically)
      .Put("Copies", &S::SetCopies)
      .Put("FitPagesWide", &S::SetFitPagesWide)
      .Put("FitPagesHigh", &S::SetFitPagesHigh)
      .Put("FooterMargin", &S::SetFooterMargin)
      .Put("HeaderMargin", &S::SetHeaderMargin)
      .Put("LeftMargin", &S::SetLeftMargin)
      .Put("Orientation", &S::SetOrientation)
      .Put("PrintBlackAndWhite", &S::SetPrintBlackAndWhite)
      .Put("PrintDraftQuality", &S::SetPrintDraftQuality)
      .Put("PaperSize", &S::SetPaperSize)
      .Put("PrintGridLines", &S::SetPrintGridLines)
      .Put("PrintHeaders", &S::SetPrintHeaders)
      .Put("RightMargin", &S::SetRightMargin)
      .Put("ScaleFactor", &S::SetScaleFactor)
      .Put("StartPage", &S::SetStartPage)
      .Put("TopMargin", &S::SetTopMargin)
      .Done();
  return table;
}

void ExcelHeaderFooter::AddText(const std::string& text) {
  for (char c : text) {
    text_ += c;
    if (c == '&') text_ += '&';
  }
}

void ExcelHeaderFooter::SetFont(const std::string& name, std::optional<std::int32_t> style) {
  static const char* const kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
  const std::int32_t s = style.value_or(fsRegular);
  text_ += "&\"" + name + "," + (s >= fsRegular && s <= fsBoldItalic ? kStyles[s] : "") + "\"";
}

Bytes ExcelHeaderFooter::Serialize() {
  if (text_.empty()) return {};
  const std::string_view head(text_.data(), std::min<std::size_t>(2, text_.size()));
  if (head != "&L" && head != "&C" && head != "&R") text_ = "&L" + text_;
  return HeaderFooterRecord{sid_, com::Utf16Left(text_, 255)}.Serialize();
}

const com::DispatchTable& ExcelHeaderFooter::Table() const {
  using S = ExcelHeaderFooter;
  static const auto table = com::DispatchTable::Build<S>("ExcelHeaderFooter")
      .Method("AddText", &S::AddText)
      .Method("SetFont", &S::SetFont)
      .Method("SetFontSize", &S::SetFontSize)
      .Method("StartLeftSection", &S::StartLeftSection)
      .Method("StartCenterSection", &S::StartCenterSection)
      .Method("StartRightSection", &S::StartRightSection)
      .Method("AddPageNumber", &S::AddPageNumber)
      .Method("AddPageCount", &S::AddPageCount)
      .Method("AddCurrentDate", &S::AddCurrentDate)
      .Method("AddCurrentTime", &S::AddCurrentTime)
      .Method("AddSheetName", &S::AddSheetName)
      .Method("AddFileNameNoPath", &S::AddFileNameNoPath)
      .Method("AddPathNoName", &S::AddPathNoName)
      .Method("SetBoldOnOff", &S::SetBoldOnOff)
      .Method("SetItalicOnOff", &S::SetItalicOnOff)
      .Method("SetUnderlineOnOff", &S::SetUnderlineOnOff)
      .Method("SetDoubleUnderlineOnOff", &S::SetDoubleUnderlineOnOff)
      .Method("SetStrikeOutOnOff", &S::SetStrikeOutOnOff)
      .Method("SetSuperScriptOutOnOff", &S::SetSuperScriptOutOnOff)
      .Method("SetSubScriptOutOnOff", &S::SetSubScriptOutOnOff)
      .Done();
  return table;
}

std::int32_t CellTypeOf(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  switch (v.vt()) {
    case com::VT_EMPTY:
    case com::VT_NULL: return 1;
    case com::VT_BSTR: return !v.RawString().empty() && v.RawString()[0] == '=' ? 4 : 2;
    case com::VT_DATE: return 5;
    case com::VT_I1:
    case com::VT_UI1:
    case com::VT_I2:
    case com::VT_UI2:
    case com::VT_I4:
    case com::VT_UI4:
    case com::VT_I8:
    case com::VT_UI8:
    case com::VT_INT:
    case com::VT_UINT:
    case com::VT_R4:
    case com::VT_R8:
    case com::VT_CY:
    case com::VT_DECIMAL:
    case com::VT_BOOL: return 3;
    default: throw BiffError(kObjectErrorBase + 1001, "Unknown Cell Type");
  }
}

ExcelRow::ExcelRow(std::uint32_t index) { record_.RowNumber = index; }

std::int16_t ExcelRow::Height() const {
  const auto h = static_cast<std::int16_t>(record_.HeightTwips);
  return h < 1 ? 0 : static_cast<std::int16_t>(std::nearbyint(h / 15.0));
}

void ExcelRow::SetHeight(std::int16_t pixels) {
  const std::int32_t twips = pixels * 15;
  if (twips < 0 || twips > 32767) throw BiffError(kErrOverflow, "Overflow");
  record_.HeightTwips = static_cast<std::uint16_t>(twips);
  record_.CustomHeight = true;
}

com::ComPtr<ExcelCellStyle> ExcelRow::Style() {
  if (!style_) style_ = com::MakeObject<ExcelCellStyle>();
  return style_;
}

void ExcelRow::SetStyle(const com::ComPtr<ExcelCellStyle>& s) { style_ = s; }

CellData& ExcelRow::Slot(std::uint16_t column) {
  if (column >= kMaxColumns) throw BiffError(kErrSubscript, "A sheet has columns 1 to 256");
  if (column >= cells_.size()) cells_.resize(std::max<std::size_t>(column + 1, cells_.size() * 2 > 256 ? 256 : cells_.size() * 2));
  if (first_ < 0 || first_ > column) first_ = column;
  if (last_ < 0 || last_ < column) last_ = column;
  return cells_[column];
}

CellData* ExcelRow::Find(std::uint16_t column) {
  return column < cells_.size() && cells_[column].present ? &cells_[column] : nullptr;
}

void ExcelRow::Remove(std::uint16_t column) {
  if (column < cells_.size()) cells_[column] = CellData{};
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

void ExcelRow::SetHandle(std::uint16_t column, ExcelCell* cell) {
  if (column >= handles_.size()) handles_.resize(column + 1u, nullptr);
  handles_[column] = cell;
}

com::ComPtr<ExcelCell> ExcelCell::For(com::ComPtr<ExcelRow> row, std::uint16_t column, bool fresh) {
  if (!fresh)
    if (ExcelCell* held = row->Handle(column)) return com::ComPtr<ExcelCell>(held);
  ExcelRow& r = *row;
  auto cell = com::MakeObject<ExcelCell>(std::move(row), column);
  r.SetHandle(column, cell.get());
  return cell;
}

com::Variant ExcelCell::Value() const {
  const CellData* c = row_->Find(column_);
  return c ? c->value : com::Variant();
}

void ExcelCell::SetValue(const com::Variant& v) {
  CellTypeOf(v);
  CellData& c = row_->Slot(column_);
  c.present = true;
  c.value = v.Deref();
  c.resolved = false;
}

com::Variant ExcelCell::ResolvedValue() const {
  const CellData* c = row_->Find(column_);
  if (!c) return {};
  if (CellTypeOf(c->value) != 4) return c->value;
  if (!c->resolved) return {};
  switch (c->result.kind) {
    case CellValue::Kind::kNumber: return com::Variant(c->result.number);
    case CellValue::Kind::kBool: return com::Variant(c->result.number != 0);
    case CellValue::Kind::kText: return com::Variant(c->result.text);
    default: return {};
  }
}

com::ComPtr<ExcelCellStyle> ExcelCell::Style() {
  CellData& c = row_->Slot(column_);
  c.present = true;
  if (!c.style) c.style = com::MakeObject<ExcelCellStyle>();
  return c.style;
}

void ExcelCell::SetStyle(const com::ComPtr<ExcelCellStyle>& s) {
  CellData& c = row_->Slot(column_);
  c.present = true;
  c.style = s;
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

}  // namespace kxbiff
