// The spreadsheet writer: workbooks, worksheets, rows and cells built in memory and saved as
// a BIFF8 workbook stream ("Workbook") in a compound file. Callers start at the factory
// `Excel` (ProgID "kxbiff.Excel") or construct an ExcelWorkbook directly.
//
// Rows and columns are 1-based in the members (rows 1 to 32,767, columns 1 to 256); records
// carry 0-based indexes. Failures of saving reach the caller: Save answers a SaveResult and
// hands the message to the workbook's message sink.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "kxbiff/boundsheet.h"
#include "kxbiff/styles.h"
#include "kxbiff/worksheets.h"
#include "kxbiffrecords/formula.h"
#include "kxbiffrecords/records.h"
#include "kxbiffrecords/sst.h"

namespace com {
class ClassRegistry;
}

namespace kxbiff {

class ExcelWorkbook;
class ExcelWorksheet;
class ExcelHelper;
class ExternSheet;
class ExcelCell;
class ExcelRow;

// A sheet's rows: its row numbers are 16-bit signed, 1 to 32,767. The file format's grid is
// wider (65,536 rows, which records and formula references can name); a sheet reaches it only
// when its owner widens its limit (SetRowLimit).
constexpr std::int32_t kMaxRows = 32767, kFormatRows = 65536, kMaxColumns = 256;

// The print setup's published enumerations, names and values as callers know them: the SETUP
// record's option bits, the orientations and the paper size codes.
enum enumSetupOptions : std::int32_t {
  sPrintPagesInRows = 1, sPrintPortrait = 2, sSettingsInitialized = 4, sPrintBlackAndWhite = 8, sDraftQuality = 16,
  sOrientationNotInitialized = 64, sUseStartPageNumber = 128
};
enum enumPaperOrientation : std::int32_t { oPortrait = 2, oLandscape = 0 };
enum enumPaperSize : std::int32_t {
  psLetter = 1, psLetterSmall = 2, psTabloid = 3, psLedger = 4, psLegal = 5, psStatement = 6, psExecutive = 7,
  psA3 = 8, psA4 = 9, psA4Small = 10, psA5 = 11
};

// Page setup of one sheet; margins are given in centimetres and divided by 2.5 (the callers'
// values are tuned to that). A paper code or orientation beyond 16 bits fails with 6.
class ExcelPrintSetup : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExcelPrintSetup"; }
  void SetBottomMargin(double cm) { bottom_ = cm / 2.5; }
  void SetTopMargin(double cm) { top_ = cm / 2.5; }
  void SetLeftMargin(double cm) { left_ = cm / 2.5; }
  void SetRightMargin(double cm) { right_ = cm / 2.5; }
  void SetHeaderMargin(double cm) { setup_.HeaderMargin = cm / 2.5; }
  void SetFooterMargin(double cm) { setup_.FooterMargin = cm / 2.5; }
  void SetCenterHorizontally(bool v) { hCenter_ = v; }
  void SetCenterVertically(bool v) { vCenter_ = v; }
  void SetCopies(std::int16_t v) { setup_.Copies = static_cast<std::uint16_t>(v); }
  void SetFitPagesWide(std::int16_t v) { setup_.FitPagesWide = static_cast<std::uint16_t>(v); wsbool_ |= 0x0100; }
  void SetFitPagesHigh(std::int16_t v) { setup_.FitPagesHigh = static_cast<std::uint16_t>(v); wsbool_ |= 0x0100; }
  void SetScaleFactor(std::int16_t v) { setup_.ScaleFactor = static_cast<std::uint16_t>(v); wsbool_ &= ~0x0100; }
  void SetOrientation(std::int32_t v) { Option(sPrintPortrait, Int16(v) == oPortrait); }
  void SetPrintBlackAndWhite(bool v) { Option(0x08, v); }
  void SetPrintDraftQuality(bool v);
  void SetPaperSize(std::int32_t v);
  void SetPrintGridLines(bool v) { gridLines_ = v; }
  void SetPrintHeaders(bool v) { headings_ = v; }
  void SetStartPage(std::int16_t v) { setup_.StartPage = static_cast<std::uint16_t>(v); Option(0x80, true); }
  // The sheet writer's records, each complete; asking changes nothing. PRINTGRIDLINES is
  // followed by GRIDSET 1.
  Bytes SetupRecord() const;
  Bytes WSBoolRecord() const { return Value16Record{sid::kWsBool, wsbool_}.Serialize(); }
  Bytes HCenterRecord() const { return Value16Record{sid::kHCenter, static_cast<std::uint16_t>(hCenter_)}.Serialize(); }
  Bytes VCenterRecord() const { return Value16Record{sid::kVCenter, static_cast<std::uint16_t>(vCenter_)}.Serialize(); }
  Bytes TopMarginRecord() const { return MarginRecord{sid::kTopMargin, top_}.Serialize(); }
  Bytes LeftMarginRecord() const { return MarginRecord{sid::kLeftMargin, left_}.Serialize(); }
  Bytes BottomMarginRecord() const { return MarginRecord{sid::kBottomMargin, bottom_}.Serialize(); }
  Bytes RightMarginRecord() const { return MarginRecord{sid::kRightMargin, right_}.Serialize(); }
  Bytes PrintGridLinesRecord() const { return PrintGridLines{static_cast<std::uint16_t>(gridLines_)}.Serialize(); }
  Bytes PrintHeadersRecord() const {
    return Value16Record{sid::kPrintHeaders, static_cast<std::uint16_t>(headings_)}.Serialize();
  }

 private:
  void Option(std::uint16_t bit, bool on) { options_ = on ? (options_ | bit) : (options_ & ~bit); }
  static std::int16_t Int16(std::int32_t v);  // 6 (overflow) beyond 16 bits
  Setup setup_{9, 100, 1, 1, 1, 0, 600, 600, 0.5, 0.5, 1};
  std::uint16_t options_ = 0x0002, wsbool_ = 0x00C1;
  double left_ = 0.7, right_ = 0.7, top_ = 1.0, bottom_ = 1.0;
  bool hCenter_ = false, vCenter_ = false, gridLines_ = false, headings_ = false;
};

// The font styles a header's or footer's SetFont names ("Regular", "Bold", "Italic", "Bold
// Italic"); published with the two classes.
enum enumFontStyle : std::int32_t { fsRegular = 0, fsBold = 1, fsItalic = 2, fsBoldItalic = 3 };

// The sheet's window options (WINDOW2), published with the worksheet; a new sheet has grid
// lines, headings and zero values shown.
enum enumWindow2Options : std::int32_t {
  eShowFormulas = 0x0001, eShowGridLines = 0x0002, eShowSheetHeader = 0x0004, eShowZeroValues = 0x0010,
  eSheetSelected = 0x0200, eSheetVisible = 0x0400
};

// A page header or footer in the code language of the format (&L &C &R sections, &P page …).
class ExcelHeaderFooter : public com::Object {
 public:
  explicit ExcelHeaderFooter(std::uint16_t sid) : sid_(sid) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return sid_ == sid::kHeader ? "ExcelHeader" : "ExcelFooter"; }
  void AddText(const std::string& text);
  void SetFont(const std::string& name, std::optional<std::int32_t> style);
  void SetFontSize(std::int16_t size) { text_ += "&" + std::to_string(size); }
  void StartLeftSection() { text_ += "&L"; }
  void StartCenterSection() { text_ += "&C"; }
  void StartRightSection() { text_ += "&R"; }
  void AddPageNumber() { text_ += "&P"; }
  void AddPageCount() { text_ += "&N"; }
  void AddCurrentDate() { text_ += "&D"; }
  void AddCurrentTime() { text_ += "&T"; }
  void AddSheetName() { text_ += "&A"; }
  void AddFileNameNoPath() { text_ += "&F"; }
  void AddPathNoName() { text_ += "&Z"; }
  void SetBoldOnOff() { text_ += "&B"; }
  void SetItalicOnOff() { text_ += "&I"; }
  void SetUnderlineOnOff() { text_ += "&U"; }
  void SetDoubleUnderlineOnOff() { text_ += "&E"; }
  void SetStrikeOutOnOff() { text_ += "&S"; }
  void SetSuperScriptOutOnOff() { text_ += "&X"; }
  void SetSubScriptOutOnOff() { text_ += "&Y"; }
  const std::string& Text() const noexcept { return text_; }
  // The record, or no bytes when the text is empty; a text without a section code goes to the
  // left section (and keeps the code); at most 255 characters are written (the format's limit).
  Bytes Serialize();

 private:
  std::uint16_t sid_;
  std::string text_;
};
class ExcelHeader : public ExcelHeaderFooter {
 public:
  ExcelHeader() : ExcelHeaderFooter(sid::kHeader) {}
};
class ExcelFooter : public ExcelHeaderFooter {
 public:
  ExcelFooter() : ExcelHeaderFooter(sid::kFooter) {}
};

// The cell kinds published to callers with the writer's other enumerations. No member takes or
// answers them: a cell's own kind codes are those of CellTypeOf below.
enum enumCellType : std::int32_t { ctBlank = 0, ctLabel = 1, ctFormula = 2, ctNumber = 3 };

// The value kinds of a cell (its CellType): blank 1, text 2, number 3, formula 4, date 5.
std::int32_t CellTypeOf(const com::Variant& v);

// What an array value tells of its shape: its dimension count and, for each dimension from the
// first, its element count and lower bound. (The platform's arrays keep no feature flags, lock
// count or data address for a caller to read.)
struct ArrayDescriptor {
  struct Bound {
    std::int32_t elements = 0, lowerBound = 0;
  };
  std::int32_t dimensions = 0;
  std::vector<Bound> bounds;
};
// Fills `descriptor` when `value` is an array that has storage and answers whether it has a
// dimension; a value that is no array, or an array without storage yet, leaves the descriptor
// as it was and answers false.
bool ReadArrayDescriptor(const com::Variant& value, ArrayDescriptor& descriptor);

// One cell of a sheet, held by its row's slot. The writer gives it its place, sheet and
// workbook when it is made, its string index and XF index at every save, and asks it for its
// record (`WriteCell`). A formula's parsed tokens and cached result live with the cell.
class ExcelCell : public com::Object {
 public:
  ExcelCell();
  ~ExcelCell() override;
  ExcelCell(const ExcelCell&) = delete;
  ExcelCell& operator=(const ExcelCell&) = delete;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExcelCell"; }

  com::Variant Value() const { return value_; }
  // A formula ("=…") empties the resolved value until the next calculation; any other value
  // but Empty becomes it; Empty leaves it as it was. A value no record can hold is kept as it
  // is: asking its kind and writing its record fail.
  void SetValue(const com::Variant& v);
  com::ComPtr<ExcelCellStyle> Style();
  void SetStyle(const com::ComPtr<ExcelCellStyle>& s) { style_ = s; }
  void PutStyle(const com::Variant& s) { SetStyle(ObjectOf<ExcelCellStyle>(s)); }
  // What formulas and the string table read: the last value but Empty, or a formula's result.
  com::Variant ResolvedValue() const { return Resolved(); }
  const com::Variant& Resolved() const noexcept;
  // The style when one was asked for or given (none: the default, never changed).
  const com::ComPtr<ExcelCellStyle>& OwnStyle() const noexcept { return style_; }

  // The writer's members. Row and column are 0-based; a negative one is stored as 0.
  void SetRow(std::int32_t row) { row_ = static_cast<std::uint32_t>(std::max(row, 0)); }
  void SetColumn(std::int32_t column) { column_ = static_cast<std::uint16_t>(std::max(column, 0)); }
  std::uint32_t Row() const noexcept { return row_; }
  std::uint16_t Column() const noexcept { return column_; }
  void SetSheetNumber(std::uint16_t sheet) { sheetNumber_ = sheet; }
  std::uint16_t SheetNumber() const noexcept { return sheetNumber_; }
  void SetXFIndex(std::uint16_t xf) { xfIndex_ = static_cast<std::int32_t>(xf); }
  std::int32_t XFIndex() const noexcept { return xfIndex_; }
  // The index is kept whole, as LABELSST's 32 bits hold it: a 16-bit one would make every
  // workbook of more than 32,767 different texts fail to save.
  void SetSSTIndex(std::uint32_t index) { sstIndex_ = index; }
  std::uint32_t SSTIndex() const noexcept { return sstIndex_; }
  // Not owned: the workbook outlives its cells.
  void SetWorkbook(ExcelWorkbook* book) noexcept { workbook_ = book; }
  com::ComPtr<ExcelWorkbook> Workbook() const;
  // The kind taken when the value was assigned; a value of no kind the writer knows (an error
  // value, an object, an array) is held, and asking its kind fails with 0x800403E9 "Unknown Cell
  // Type".
  std::int32_t CellType() const;
  // "A1", "AB12": the cell's column letters and 1-based row.
  std::string Reference() const { return CellRefText(static_cast<std::int32_t>(row_), column_); }
  // The resolved value is numeric (a number, a Boolean, a text that reads as a number).
  bool IsResolved() const;
  // The cell's style has a thick (5) or double (6) top (bottom) line.
  bool HasThickTopBorder() const noexcept { return style_ && style_->HasThickTop(); }
  bool HasThickBottomBorder() const noexcept { return style_ && style_->HasThickBottom(); }
  // Parses and encodes the formula afresh (the sheets may have changed since the last save).
  // A formula the language cannot express fails with 1001 and names the cell.
  void ParseFormula();
  // Evaluates a formula cell over `valueAt`; the result becomes the resolved value and the
  // record's cached result. An empty text does nothing.
  void Calculate(const std::function<CellValue(std::uint16_t, std::uint32_t, std::uint16_t)>& valueAt);
  // The formula's references (after ParseFormula), none for another cell.
  const std::vector<CellArea>& FormulaReferences() const;
  // What the calculation reads of this cell: its value, a formula's cached result.
  CellValue CalculationValue() const;
  // The cell's record: BLANK, LABELSST, RK, NUMBER, BOOLERR or FORMULA.
  Bytes WriteCell();
  void WriteCell(BinaryWriter& w);

 private:
  // What only some cells need, kept apart so that a sheet of plain values stays small: a
  // resolved value other than the value, a formula's parsed form and cached result.
  struct Extra;
  Extra& Kept();
  const Extra& ParsedFormula();
  com::Variant value_;
  com::ComPtr<ExcelCellStyle> style_;  // none: a default style not yet asked for
  ExcelWorkbook* workbook_ = nullptr;
  std::unique_ptr<Extra> extra_;
  std::uint32_t row_ = 0, sstIndex_ = 0;
  std::int32_t xfIndex_ = -1;
  std::uint16_t column_ = 0, sheetNumber_ = 0;
  std::uint8_t type_ = 1;         // the value's kind, taken when it is assigned (0: none)
  bool resolvedIsValue_ = false;  // the resolved value is the value itself (kept without a copy)
};

class ExcelRow : public com::Object {
 public:
  ExcelRow();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExcelRow"; }

  // Height in display pixels (96 dpi: 15 twips each).
  std::int16_t Height() const;
  void SetHeight(std::int16_t pixels);
  bool Hidden() const { return hidden_; }
  void SetHidden(bool v) { hidden_ = v; record_.Hidden = v; }
  com::ComPtr<ExcelCellStyle> Style();
  void SetStyle(const com::ComPtr<ExcelCellStyle>& s) { style_ = s; }
  void PutStyle(const com::Variant& s) { SetStyle(ObjectOf<ExcelCellStyle>(s)); }

  // The writer's members. Columns 0–255 (0-based) fail with 9 outside that range.
  void SetCell(std::int32_t column, com::ComPtr<ExcelCell> cell);
  // -1 gives none (the loop over a row without columns); an empty slot gives none.
  ExcelCell* Cell(std::int32_t column) const {
    if (column == -1) return nullptr;
    if (column < 0 || column >= kMaxColumns) CheckColumn(column);
    const auto c = static_cast<std::size_t>(column);
    return c < cells_.size() ? cells_[c].get() : nullptr;
  }
  // Empties the slot of a 1-based column (below 1 counts as 1); the used range stays.
  void RemoveCell(std::int32_t columnNumber);
  // Widens the used-column range to take in `column`.
  void MarkColumn(std::int32_t column);
  std::int32_t FirstColumn() const noexcept { return firstColumn_; }
  std::int32_t LastColumn() const noexcept { return lastColumn_; }
  // Set 0-based; read back 1-based.
  void SetRowNumber(std::uint32_t index) { rowNumber_ = index; record_.RowNumber = index; }
  std::int32_t RowNumber() const noexcept { return static_cast<std::int32_t>(rowNumber_) + 1; }
  // An XF of 1 or more marks the row as formatted.
  void SetXFIndex(std::uint16_t xf);
  std::uint16_t XFIndex() const noexcept { return xfIndex_; }
  void SetAdditionalSpaceAbove(bool v) { record_.AdditionalSpaceAbove = v; }
  void SetAdditionalSpaceBelow(bool v) { record_.AdditionalSpaceBelow = v; }
  // The ROW record, with the used-column range.
  Bytes Serialize();
  void WriteTo(BinaryWriter& w);
  // The style when one was asked for or given (none: the default, never changed).
  const com::ComPtr<ExcelCellStyle>& OwnStyle() const noexcept { return style_; }

 private:
  static void CheckColumn(std::int32_t column);
  // Slots up to the last one filled; the rest of the 256 are empty.
  std::vector<com::ComPtr<ExcelCell>> cells_;
  com::ComPtr<ExcelCellStyle> style_;
  Row record_;
  std::int32_t firstColumn_ = -1, lastColumn_ = -1;
  std::uint32_t rowNumber_ = 0;
  std::uint16_t xfIndex_ = 15;
  bool hidden_ = false;
};

// The text of an unexpected error's message: where it happened, its number and description.
std::string UnexpectedText(const std::string& where, const com::ComError& e);

// Where the writer's messages go (the message boxes of the program; tests collect them).
using MessageSink = std::function<void(const std::string& text, const std::string& title)>;
// Where the writer asks its user a question with Yes and No: true for Yes.
using QuestionSink = std::function<bool(const std::string& text, const std::string& title)>;

struct SaveResult {
  bool ok = false;
  std::string message;  // why it failed
  explicit operator bool() const noexcept { return ok; }
};

// A style object handed over as a Variant (none for Nothing or a missing argument).
com::ComPtr<ExcelCellStyle> StyleOf(const com::Variant& v);

// The protection block of a sheet whose workbook has a password: PROTECT, SCENPROTECT,
// OBJPROTECT and PASSWORD, off (0) until a password is set.
class SheetProtection {
 public:
  void SetPassword(const std::string& password);
  Bytes WriteRecords() const;

 private:
  std::uint16_t protect_ = 0, scenProtect_ = 0, objProtect_ = 0, verifier_ = 0;
};

// The merged ranges of a sheet, 0-based, in the order declared; written as MERGEDCELLS.
class MergedCell {
 public:
  // 1-based rows and columns; each is stored less 1, never below 0, unchecked and unsorted.
  void Add(std::int32_t firstRow, std::int32_t lastRow, std::int32_t firstColumn, std::int32_t lastColumn);
  std::uint16_t Count() const noexcept { return static_cast<std::uint16_t>(record_.Ranges.size()); }
  const std::vector<tMergedCells>& Ranges() const noexcept { return record_.Ranges; }
  // No bytes when there is no range.
  Bytes WriteRecord() const { return record_.Serialize(); }

 private:
  MergedCells record_;
};

// The entries a sheet's substream is indexed by. Positions (`StreamOffset`) count from the
// sheet's BOF; the INDEX's offsets are absolute in the workbook stream once the sheet knows
// where it stands, 0 before.

// Where a record stands in the sheet buffer.
class SheetStreamEntry {
 public:
  void SetStreamOffset(std::uint32_t offset) noexcept { streamOffset_ = offset; }
  std::uint32_t StreamOffset() const noexcept { return streamOffset_; }

 private:
  std::uint32_t streamOffset_ = 0;
};

// The INDEX record of a sheet that has rows.
class Index : public SheetStreamEntry {
 public:
  Bytes WriteRecord() const { return record_.Serialize(); }
  // 0-based rows; the record holds the last one plus 1.
  void SetFirstRowUsed(std::uint16_t row) noexcept { record_.FirstRowIndex = row; }
  void SetLastRowUsed(std::uint16_t row) noexcept { record_.LastRowIndex = std::uint32_t{row} + 1; }
  void SetDefColumnRecordOffset(std::uint32_t offset) noexcept { record_.DefColumnRecordOffset = offset; }
  std::uint32_t DefColumnRecordOffset() const noexcept { return record_.DefColumnRecordOffset; }
  void SetDBCellOffsets(std::vector<std::uint32_t> offsets) { record_.DBCellOffsets = std::move(offsets); }
  const std::vector<std::uint32_t>& DBCellOffsets() const noexcept { return record_.DBCellOffsets; }

 private:
  INdex record_;
};

// One row block's DBCELL record.
class DBCell : public SheetStreamEntry {
 public:
  Bytes WriteRecord() const { return record_.Serialize(); }
  // From the block's first ROW record to this record (0 for a block without rows).
  void SetRowOffset(std::uint32_t offset) noexcept { record_.RowOffset = offset; }
  std::uint32_t RowOffset() const noexcept { return record_.RowOffset; }
  // One entry per ROW record of the block.
  void SetCellOffsets(std::vector<std::uint16_t> offsets) { record_.CellOffsets = std::move(offsets); }
  const std::vector<std::uint16_t>& CellOffsets() const noexcept { return record_.CellOffsets; }

 private:
  DBCellRecord record_;
};

// The sheet's DEFCOLWIDTH record.
class DefColWidth : public SheetStreamEntry {
 public:
  Bytes WriteRecord() const { return DefaultColWidth{}.Serialize(); }
};

// One column entry of SetColumnStyle: 1-based first and last column (inclusive), its XF, and
// its COLINFO record, made when the entry is.
class ColInfo {
 public:
  void Init(std::uint16_t firstColumn, std::uint16_t lastColumn, std::uint16_t characterWidth, std::uint16_t xfIndex,
            bool hidden);
  Bytes WriteRecord() const { return record_.Serialize(); }
  std::uint16_t FirstColumn() const noexcept { return firstColumn_; }
  std::uint16_t LastColumn() const noexcept { return lastColumn_; }
  std::uint16_t XFIndex() const noexcept { return xfIndex_; }

 private:
  std::uint16_t firstColumn_ = 0, lastColumn_ = 0, xfIndex_ = 0;
  ColInfoRecord record_;
};

class ExcelWorksheet : public com::Object {
 public:
  ExcelWorksheet(ExcelWorkbook* book, std::string name, std::uint16_t index);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExcelWorksheet"; }

  // Rows 1 to the sheet's limit (0 counts as 1); beyond fails with error 6 (overflow).
  com::ComPtr<ExcelRow> GetRow(std::int32_t rowNumber);
  // The typed API's way past the sheet's own 32,767 rows, for a builder that stands for another
  // component whose sheets hold the format's whole grid: `rows` up to kFormatRows.
  void SetRowLimit(std::int32_t rows);
  std::int32_t RowLimit() const noexcept { return rowLimit_; }
  com::ComPtr<ExcelCell> AddCell(std::int32_t column, std::int32_t row, const com::Variant& value,
                                 const com::ComPtr<ExcelCellStyle>& style = {});
  // The fast form for bulk fills: no handle is made.
  void PutCell(std::int32_t column, std::int32_t row, const com::Variant& value,
               const com::ComPtr<ExcelCellStyle>& style = {});
  com::ComPtr<ExcelCell> GetCell(std::int32_t column, std::int32_t row);
  void AddCells(std::int32_t columnFrom, std::int32_t columnTo, std::int32_t row,
                const com::ComPtr<ExcelCellStyle>& style, std::span<const com::Variant> values);
  // A one-dimensional array down one column from (column, row); a two-dimensional one with its
  // first index across the columns and its second down the rows; indexes counted from 0
  // whatever the bounds. Anything else adds nothing.
  void AddTable(std::int32_t column, std::int32_t row, const com::ComPtr<ExcelCellStyle>& style, const com::Variant& array);
  void SumRows(std::int32_t columnFrom, std::int32_t columnTo, std::int32_t sumFrom, std::int32_t sumTo, std::int32_t row,
               const com::ComPtr<ExcelCellStyle>& style = {}) { AddColumnFormulas("SUM", columnFrom, columnTo, sumFrom, sumTo, row, style); }
  void AverageRows(std::int32_t columnFrom, std::int32_t columnTo, std::int32_t sumFrom, std::int32_t sumTo, std::int32_t row,
                   const com::ComPtr<ExcelCellStyle>& style = {}) { AddColumnFormulas("AVERAGE", columnFrom, columnTo, sumFrom, sumTo, row, style); }
  void CountRows(std::int32_t columnFrom, std::int32_t columnTo, std::int32_t sumFrom, std::int32_t sumTo, std::int32_t row,
                 const com::ComPtr<ExcelCellStyle>& style = {}) { AddColumnFormulas("COUNT", columnFrom, columnTo, sumFrom, sumTo, row, style); }
  void DeleteCells(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn, std::int32_t lastRow);
  void MergeCells(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn, std::int32_t lastRow);
  void AddBorder(std::int32_t columnFrom, std::int32_t rowFrom, std::int32_t columnTo, std::int32_t rowTo,
                 std::int32_t borderStyle, std::int32_t borderColour = 64);
  void SetStyle(std::int32_t columnFrom, std::int32_t rowFrom, std::int32_t columnTo, std::int32_t rowTo,
                const com::ComPtr<ExcelCellStyle>& style);
  // A column range's width (characters), style and hidden flag; without a style the columns
  // take the default cell XF 15.
  void SetColumnStyle(std::int32_t fromColumn, std::int32_t toColumn, std::int32_t characterWidth = 8,
                      const com::ComPtr<ExcelCellStyle>& style = {}, bool hidden = false);

  std::string sheetName() const { return name_; }
  void SetSheetName(const std::string& n) { name_ = n; }
  void SetGridLines(bool v) { Window(eShowGridLines, v); }
  void SetSheetHeaders(bool v) { Window(eShowSheetHeader, v); }
  void SetShowFormulas(bool v) { Window(eShowFormulas, v); }
  void SetShowZeroValues(bool v) { Window(eShowZeroValues, v); }
  void SetSelected(bool v) { Window(eSheetSelected, v); }
  void SetVisible(bool v) { Window(eSheetVisible, v); }
  void SetGridlineColour(std::int32_t c) { gridColour_ = static_cast<std::uint16_t>(c); }
  void SetScaleFactor(std::int16_t percent) { scale_ = percent; }
  com::ComPtr<ExcelPrintSetup> PrintSetup() const { return printSetup_; }
  void SetPrintSetup(const com::ComPtr<ExcelPrintSetup>& p) { if (p) printSetup_ = p; }
  com::ComPtr<ExcelHeader> Header() const { return header_; }
  void SetHeader(const com::ComPtr<ExcelHeader>& h) { if (h) header_ = h; }
  com::ComPtr<ExcelFooter> Footer() const { return footer_; }
  void SetFooter(const com::ComPtr<ExcelFooter>& f) { if (f) footer_ = f; }
  void PutPrintSetup(const com::Variant& v) { SetPrintSetup(ObjectOf<ExcelPrintSetup>(v)); }
  void PutHeader(const com::Variant& v) { SetHeader(ObjectOf<ExcelHeader>(v)); }
  void PutFooter(const com::Variant& v) { SetFooter(ObjectOf<ExcelFooter>(v)); }

  std::uint16_t SheetIndex() const noexcept { return index_; }
  std::vector<com::ComPtr<ExcelRow>>& Rows() noexcept { return rows_; }
  std::int32_t FirstRow() const noexcept { return firstRow_; }
  std::int32_t LastRow() const noexcept { return lastRow_; }
  const std::vector<tMergedCells>& MergedRanges() const noexcept { return merged_.Ranges(); }
  void SetSheetPassword(const std::string& p) { password_ = p; }
  // The number of rows made so far.
  std::int32_t RowCount() const noexcept { return rowCount_; }
  // Builds the substream into the sheet buffer (each call starts from an empty writer).
  // False, with the sheet left empty, when a failure before the dimensions was reported.
  bool CreateSheetBuffer();
  // The number of row blocks the rows need (0 without rows).
  std::size_t CalculateRowBlocks() const;
  // Writes the row blocks and notes each DBCELL's position in the buffer.
  void WriteRowBlocks(BinaryWriter& w);
  // Turns the INDEX offsets absolute, given where the sheet's BOF will stand.
  void PatchIndex(std::uint32_t sheetStart);
  const Bytes& SheetBuffer() const noexcept { return buffer_.Stream(); }
  std::uint32_t BufferLength() const noexcept { return static_cast<std::uint32_t>(buffer_.Stream().size()); }
  std::uint16_t GetXFIndex(ExcelCellStyle& style);

  // The automation face's forms (styles and optional arguments as Variants).
  com::ComPtr<ExcelCell> AutoAddCell(std::int32_t c, std::int32_t r, const com::Variant& v, const com::Variant& style);
  void AutoColumnStyle(std::int32_t from, std::int32_t to, std::optional<std::int32_t> width, const com::Variant& style,
                       std::optional<bool> hidden);
  // The automation face reports a failure of these members in the workbook's message (titled
  // "Error") and answers no object; what was done before the failure stays done. A cell that
  // AddCells or AddTable cannot add is reported as AddCell's, and the others are still added.
  void AutoAddTable(std::int32_t c, std::int32_t r, const com::Variant& style, const com::Variant& array);
  com::ComPtr<ExcelRow> AutoGetRow(std::int32_t rowNumber);
  com::ComPtr<ExcelCell> AutoGetCell(std::int32_t column, std::int32_t row);
  void AutoMergeCells(std::int32_t firstColumn, std::int32_t firstRow, std::int32_t lastColumn, std::int32_t lastRow);
  // The array's element k (its own index, from 0) goes into column from + k.
  void AutoAddCells(std::int32_t from, std::int32_t to, std::int32_t row, const com::Variant& style, const com::Variant& values);
  void AutoSum(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const com::Variant&);
  void AutoAverage(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const com::Variant&);
  void AutoCount(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const com::Variant&);
  void AutoSetStyle(std::int32_t, std::int32_t, std::int32_t, std::int32_t, const com::Variant&);
  void AutoDeleteCells(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
  void AutoBorder(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::optional<std::int32_t>);

 private:
  friend class ExcelWorkbook;
  // One formula cell per column, each placed as AddCell places it.
  void AddColumnFormulas(const std::string& fn, std::int32_t columnFrom, std::int32_t columnTo, std::int32_t sumFrom,
                         std::int32_t sumTo, std::int32_t row, const com::ComPtr<ExcelCellStyle>& style);
  template <class F>
  auto Trapped(const char* member, F&& f) -> decltype(f());
  // While a late-bound member runs, the rows and cells it reaches are reached as the automation
  // face's GetRow, GetCell and AddCell: each shows its own failure.
  struct LateBound {
    explicit LateBound(ExcelWorksheet& s) : sheet(s) { ++sheet.lateBound_; }
    ~LateBound() { --sheet.lateBound_; }
    LateBound(const LateBound&) = delete;
    LateBound& operator=(const LateBound&) = delete;
    ExcelWorksheet& sheet;
  };
  // The row of a row number (RowAt); late-bound, a failure is shown as GetRow's and the caller
  // fails with 91.
  ExcelRow& RowFor(std::int32_t row);
  // The cell GetCell (CellAt) or AddCell (NewCellAt) gives; late-bound, a failure is shown as
  // that member's and no cell answers.
  ExcelCell* CellAt(std::int32_t column, std::int32_t row);
  ExcelCell* NewCellAt(std::int32_t column, std::int32_t row, const com::Variant& value,
                       const com::ComPtr<ExcelCellStyle>& style = {});
  // The cell a member goes on with; none fails with 91.
  static ExcelCell& Present(ExcelCell* cell);
  void Window(std::uint16_t bit, bool on) { window_ = on ? (window_ | bit) : (window_ & ~bit); }
  // The cell at a place, made (and its column marked) when there is none.
  ExcelCell& Place(std::int32_t column, std::int32_t row);
  // The row of a 1-based row number (made when there is none), then the 1-based column's
  // 0-based index `c` marked on it and on the sheet.
  ExcelRow& MarkedRow(std::int32_t column, std::int32_t row, std::int32_t& c);
  // The row of a 1-based row number, made when there is none (GetRow without a reference).
  ExcelRow& RowAt(std::int32_t rowNumber);
  // A new cell placed over whatever stood there (AddCell without a reference).
  ExcelCell& PlaceNew(std::int32_t column, std::int32_t row, const com::Variant& value,
                      const com::ComPtr<ExcelCellStyle>& style);
  // A new cell for a place, given its workbook, sheet, row and column (not yet placed).
  com::ComPtr<ExcelCell> NewCell(std::int32_t c, std::int32_t r);
  // The XF of a 0-based column: its first column entry's, else the default cell XF 15.
  std::uint16_t GetColumnXFIndex(std::uint16_t column) const;
  // The index of a text cell's string in the workbook's shared string table.
  std::uint32_t GetSSTIndex(const ExcelCell& cell);

  ExcelWorkbook* book_;  // the workbook outlives its sheets
  std::string name_;
  std::uint16_t index_;
  std::vector<com::ComPtr<ExcelRow>> rows_;
  std::int32_t firstRow_ = -1, lastRow_ = -1, firstColumn_ = -1, lastColumn_ = -1, rowCount_ = 0;
  std::int32_t rowLimit_ = kMaxRows;
  int lateBound_ = 0;
  std::uint16_t window_ = eShowGridLines | eShowSheetHeader | eShowZeroValues, gridColour_ = 64;
  std::int16_t scale_ = 100;
  com::ComPtr<ExcelPrintSetup> printSetup_;
  com::ComPtr<ExcelHeader> header_;
  com::ComPtr<ExcelFooter> footer_;
  MergedCell merged_;
  SheetProtection protection_;
  std::string password_;
  std::vector<ColInfo> columns_;  // in the order they were made
  BinaryWriter buffer_;
  // Made anew by each build: the INDEX (when there are rows), the DEFCOLWIDTH and one DBCELL
  // per block written.
  std::optional<Index> indexEntry_;
  DefColWidth defColWidth_;
  std::vector<DBCell> dbcells_;
  std::size_t blocks_ = 0;
};

class ExcelWorkbook : public com::Object, public IExternSheet {
 public:
  ExcelWorkbook();
  ~ExcelWorkbook() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExcelWorkbook"; }

  // A new sheet; without a name "Sheet" and its number. A name longer than 31 characters, one
  // with : \ / ? * [ ], or one another sheet has (without regard to case) fails.
  com::ComPtr<ExcelWorksheet> CreateSheet(const std::string& name = {}, bool visible = true);
  // By 1-based number (0 counts as 1) or by name; none when there is no such sheet.
  com::ComPtr<ExcelWorksheet> GetSheet(const com::Variant& sheet) const;
  std::size_t SheetCount() const noexcept { return sheets_.size(); }
  void SetActiveSheet(const com::Variant& sheet);
  void SetDefaultFont(const std::string& name, std::int32_t size);
  void SetPassword(const std::string& p) { password_ = p; }
  void SetOpenExcelInstance(bool v) { openAfterSave_ = v; }
  void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }
  // Without a question sink every question is answered Yes.
  void SetQuestionSink(QuestionSink sink) { question_ = std::move(sink); }

  // Writes the workbook to `path`: a temporary file beside it, renamed over the old one, so a
  // failed save leaves the old file as it was. The message of a failure also goes to the sink.
  // When some formula has no number for its result the user is asked whether to write the
  // workbook all the same; No writes nothing.
  SaveResult Save(const std::string& path);
  // The automation face: true when saved.
  // Save as late-bound callers see it: a failure has been shown, nothing is answered.
  void SaveFile(const std::string& path) { Save(path); }
  com::ComPtr<ExcelHelper> helper();
  com::ComPtr<ExternSheet> ExternSheetTable();
  com::ComPtr<ExcelWorksheet> AutoCreateSheet(std::optional<std::string> name, std::optional<bool> visible);
  // The workbook stream as Save would write it, formulas calculated (for tests).
  Bytes BuildStream();

  // What the sheets register while they are written: the index of an equal entry collected
  // before, else the entry is added.
  std::uint16_t FontIndex(ExcelFont& font);
  std::uint16_t FormatIndex(ExcelFormat& format);
  std::uint16_t XfIndex(ExcelCellStyle& style);
  // The same lookup outside a save (a column entry's style): it goes by what the collected
  // fonts, formats and styles hold now, which may have changed since they were collected, and
  // keeps no answer for the next save.
  std::uint16_t XfIndexNow(ExcelCellStyle& style);
  // The appends behind them. A font without a name and a format without a code are no entries
  // (0, nothing added); otherwise the first font added is FONT 5 (the format has no FONT 4),
  // the first format 164 (stored into the format), and a cell style is the next XF.
  std::uint16_t AddFont(ExcelFont& font);
  std::uint16_t AddFormat(ExcelFormat& format);
  std::uint16_t AddCellStyle(ExcelCellStyle& style);
  SST& SharedStrings() noexcept { return sst_; }
  std::vector<std::string> SheetNames() const;
  // The 0-based position of the sheet entry named `name` without regard to case; -1 for none.
  std::int32_t FindSheetIndex(std::string_view name) const;
  std::int32_t SheetNameToIndex(std::string_view name) const override { return FindSheetIndex(name); }
  std::uint16_t AddEntry(std::uint16_t fromSheet, std::uint16_t toSheet) override;
  // Calculates every formula cell in dependency order; true when each has a number for its
  // result. Formulas that refer to each other in a circle get none; a formula that cannot be
  // written is reported and ends the calculation (false).
  bool Calculate();
  // A cell of this workbook was given a formula (until then the calculation has nothing to do).
  void NoteFormula() noexcept { hasFormulas_ = true; }
  // The sheet a cell stands on, by its 0-based number (for the messages that name a cell).
  const ExcelWorksheet& Sheet(std::uint16_t number) const { return *sheets_[number]; }

 private:
  friend class ExcelWorksheet;
  friend class ExternSheet;
  void Report(const std::string& text, const std::string& title);
  Bytes WriteStream();  // the stream of the calculated workbook; empty when a sheet could not be built
  // The globals; `entries` gets each sheet's entry, as written there with no sheet offset yet.
  void WriteGlobals(BinaryWriter& w, std::vector<Boundsheet>& entries);
  void LaunchExcel();
  void CreateBuiltInStyles();
  static void WriteBuiltInFormats(BinaryWriter& w);
  static void WriteBuiltInStyles(BinaryWriter& w);
  // The lookups of collected formats and styles by what they hold now: a collected object is
  // held by reference, so one changed since the last save is matched by its new values.
  void Reindex();

  // The sheets under the names they were created with, and each one's BOUNDSHEET visibility.
  Worksheets sheets_;
  std::vector<bool> sheetVisible_;
  std::string password_, fileName_, lastError_;
  bool openAfterSave_ = false, defaultFontChosen_ = false, activeChosen_ = false, hasFormulas_ = false;
  std::vector<com::ComPtr<ExcelFont>> defaultFonts_, fonts_;
  std::vector<com::ComPtr<ExcelFormat>> formats_;
  std::vector<com::ComPtr<ExcelCellStyle>> styles_;
  std::unordered_map<ExcelCellStyle::Fields, std::uint16_t, ExcelCellStyle::FieldsHash> styleIndex_;
  std::unordered_map<std::string, std::uint16_t> formatIndex_;
  std::unordered_map<const ExcelCellStyle*, std::uint16_t> saveCache_;  // valid during one save
  SST sst_;
  Window1 window1_;
  std::vector<tExternSheet> externSheets_;
  MessageSink sink_;
  QuestionSink question_;
};

// Reference texts for formulas from 1-based column and row numbers: "B3", "Data!B3",
// "Data:Summary!A1:C10". A sheet is named by its 1-based number (0 and "0" count as 1) or by
// its name without regard to case; one the workbook does not have fails with 0x8004029D.
// The helper keeps its workbook alive while a caller holds it.
class ExcelHelper : public com::Object {
 public:
  explicit ExcelHelper(com::ComPtr<ExcelWorkbook> book) : book_(std::move(book)) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExcelHelper"; }
  // Columns and rows are 16-bit, as a sheet's are: a number past 32,767 fails with 6 (overflow).
  std::string ConvertColRowToRef(std::int16_t columnNumber, std::int16_t rowNumber,
                                 const com::Variant& sheet = com::Variant::Missing()) const;
  std::string ConvertColRowToAreaRef(std::int16_t columnFrom, std::int16_t rowFrom, std::int16_t columnTo,
                                     std::int16_t rowTo, const com::Variant& sheetFrom = com::Variant::Missing(),
                                     const com::Variant& sheetTo = com::Variant::Missing()) const;

 private:
  std::string SheetName(const com::Variant& sheet, const char* member) const;
  com::ComPtr<ExcelWorkbook> book_;
};

// The workbook's sheet-range table as automation sees it, the formula compiler's side: sheets
// by name, without regard to case. An unknown sheet in AddEntry goes to the workbook's
// message sink as "Invalid Sheet Name" and answers entry 0.
class ExternSheet : public com::Object {
 public:
  explicit ExternSheet(com::ComPtr<ExcelWorkbook> book) : book_(std::move(book)) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExternSheet"; }
  // The 0-based position of the sheet into `sheetIndex` (−1 when there is none).
  void SheetNameToIndex(const std::string& sheetName, com::Variant& sheetIndex) const;
  // The workbook's table, as the formula compiler takes it.
  IExternSheet& Sheets() const { return *book_; }
  // The entry of the sheets from … to; an empty `toSheet` is the one sheet `fromSheet`.
  std::int16_t AddEntry(const std::string& fromSheet, const std::string& toSheet);
  // The EXTERNSHEET record of the entries; empty when there is none, so no record is written.
  Bytes Serialize() const;

 private:
  com::ComPtr<ExcelWorkbook> book_;
};

// The one registry read of the writer: the default or named value of a key, as text (REG_SZ)
// or number (REG_DWORD); Empty for anything else, a missing key or value, or a failure.
struct Registry {
  static com::Variant GetKeyValue(std::uint32_t keyRoot, const std::string& keyName, const std::string& subKeyRef);
};

// The spreadsheet program's command line as the registry keeps it under HKEY_CLASSES_ROOT (the
// current version's local server, else the workbook class's); empty when there is none.
std::string SpreadsheetCommand();
// A command line split into its program and arguments: blanks part them, double quotes keep
// blanks inside one; no other character has a meaning.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The factory.
class Excel : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Excel"; }
  com::ComPtr<ExcelWorkbook> NewExcelWorkbook() { return com::MakeObject<ExcelWorkbook>(); }
  com::ComPtr<ExcelPrintSetup> NewExcelPrintSetup() { return com::MakeObject<ExcelPrintSetup>(); }
  com::ComPtr<ExcelCellStyle> NewExcelCellStyle() { return com::MakeObject<ExcelCellStyle>(); }
  com::ComPtr<ExcelFont> NewExcelFont() { return com::MakeObject<ExcelFont>(); }
  com::ComPtr<ExcelFormat> NewExcelFormat() { return com::MakeObject<ExcelFormat>(); }
  com::ComPtr<ExcelHeader> NewExcelHeader() { return com::MakeObject<ExcelHeader>(); }
  com::ComPtr<ExcelFooter> NewExcelFooter() { return com::MakeObject<ExcelFooter>(); }
};

void RegisterExcelClasses(com::ClassRegistry& registry);

}  // namespace kxbiff
