// The BIFF8 records the writer emits, one class each. Every class starts its numeric fields
// at 0 unless noted, writes itself with WriteTo (the 4-byte header, then the body, all
// little-endian) and answers the same bytes from Serialize; neither changes the object.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kxbiffrecords/writer.h"

namespace kxbiff {

namespace sid {
constexpr std::uint16_t kFormula = 0x0006, kEof = 0x000A, kCalcCount = 0x000C, kCalcMode = 0x000D,
                        kProtect = 0x0012, kPassword = 0x0013, kHeader = 0x0014, kFooter = 0x0015,
                        kExternSheet = 0x0017, kSelection = 0x001D, kLeftMargin = 0x0026, kRightMargin = 0x0027,
                        kTopMargin = 0x0028, kBottomMargin = 0x0029, kPrintHeaders = 0x002A,
                        kPrintGridLines = 0x002B, kFont = 0x0031, kContinue = 0x003C, kWindow1 = 0x003D,
                        kDefColWidth = 0x0055, kObjProtect = 0x0063, kColInfo = 0x007D, kWsBool = 0x0081,
                        kGridSet = 0x0082, kHCenter = 0x0083, kVCenter = 0x0084, kBoundSheet = 0x0085,
                        kScl = 0x00A0, kSetup = 0x00A1, kDbCell = 0x00D7, kScenProtect = 0x00DD, kXf = 0x00E0,
                        kMergedCells = 0x00E5, kSst = 0x00FC, kLabelSst = 0x00FD, kExtSst = 0x00FF, kSupBook = 0x01AE,
                        kDimensions = 0x0200, kBlank = 0x0201, kNumber = 0x0203, kBoolErr = 0x0205,
                        kRow = 0x0208, kIndex = 0x020B, kWindow2 = 0x023E, kRk = 0x027E, kStyle = 0x0293,
                        kFormat = 0x041E, kBof = 0x0809;
}  // namespace sid

// The largest record body the format allows.
constexpr std::size_t kMaxRecordBody = 8224;

template <class R>
Bytes SerializeRecord(const R& r) {
  BinaryWriter w;
  r.WriteTo(w);
  return w.Take();
}

// The whole record's size as Serialize gives it, header included (0 for a record that writes
// nothing, as a FONT without a name).
template <class R>
std::uint16_t SizeOfRecord(const R& r) {
  BinaryWriter w;
  r.WriteTo(w);
  return static_cast<std::uint16_t>(w.Length());
}

// The type library's shared enumerations, with the values the records store.
enum eBOFTypes : std::uint16_t { bofWorkbook = 5, bofWorkSheet = 16 };
enum sBuiltInStyles : std::uint8_t {
  bsNormal = 0,
  bsComma = 3,
  bsCurrency = 4,
  bsPercent = 5,
  bsCommaZero = 6,
  bsCurrencyZero = 7
};
enum sStyleType : std::uint16_t { sUserDefined = 0, sBuiltIn = 1 };

struct BOF {
  eBOFTypes DataType = bofWorkbook;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kBof; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

struct Window1 {
  std::uint16_t HorizontalPosition = 0, VerticalPosition = 0, Width = 15360, Height = 11520, OptionFlags = 0;
  // 0-based, as the record holds it.
  std::uint16_t ActiveWorksheet = 0, FirstVisibleWorksheet = 0, SelectedWorksheets = 1, TabWidth = 600;
  void SetOption(std::uint16_t bit, bool on) { OptionFlags = on ? (OptionFlags | bit) : (OptionFlags & ~bit); }
  static constexpr std::uint16_t kHidden = 0x01, kIconic = 0x02, kHorizontalScrollBar = 0x08,
                                 kVerticalScrollBar = 0x10, kTabsAtBottom = 0x20;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kWindow1; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

// FONT; the name in UTF-16LE with a one-byte character count (at most 255). No bytes for an
// empty name.
struct Font {
  std::uint16_t HeightTwips = 0, Attributes = 0, ColourIndex = 0, Weight = 0, Escapement = 0;
  std::uint8_t Underline = 0, Family = 0, Charset = 0;
  std::string FontName;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kFont; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

// FORMAT: index, a 16-bit character count, the text (compressed or UTF-16).
struct Format {
  std::uint16_t Index = 0;
  std::string FormatString;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kFormat; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

// XF, its packed fields as the file format lays them out.
struct ExtendedFormat {
  std::uint16_t FontIndex = 0, FormatIndex = 0;
  std::uint16_t TypeProtection = 0;  // bit 0 locked, 1 formula hidden, 2 style, 4–15 parent
  std::uint8_t Alignment = 0;        // bits 0–2 horizontal, 3 wrap, 4–6 vertical
  std::uint8_t Rotation = 0;
  std::uint8_t UsedAttribute = 0;
  std::uint32_t Border1 = 0, Border2 = 0;
  std::uint16_t Pattern = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kXf; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

// STYLE: a built-in style (its identifier) or a user-defined one (its name). The style word is
// made from the fields at each write: the XF index in bits 0–11 and, for a built-in style,
// bit 15 — so a built-in record always says it is one, and a second XF index replaces the first.
struct StyleRecord {
  std::uint16_t StyleType = sBuiltIn;
  std::uint16_t XFIndex = 0;  // 0–4095
  std::uint8_t BuiltinStyle = 0;
  std::string UserStyleName;  // a user-defined style's name, at most 255 characters
  bool IsBuiltIn() const noexcept { return StyleType == sBuiltIn; }
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kStyle; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

struct BoundSheet {
  std::uint32_t StreamPosition = 0;
  std::uint8_t Visibility = 0;  // 0 visible, 1 hidden
  std::string SheetName;        // at most 31 characters; the count is one byte
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kBoundSheet; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

struct SupBook {
  std::uint16_t TotalSheets = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

struct tExternSheet {
  std::uint16_t tIndex = 0, tFirstSheet = 0, tLastSheet = 0;
  friend bool operator==(const tExternSheet&, const tExternSheet&) = default;
};
// EXTERNSHEET; no bytes without entries.
struct ExternSheetRecord {
  std::vector<tExternSheet> ExternSheets;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

// CALCMODE 1 (automatic) directly followed by CALCCOUNT 100.
struct Calcmode {
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

// The records of one 16-bit value: PRINTHEADERS, WSBOOL, HCENTER, VCENTER, PROTECT,
// SCENPROTECT, OBJPROTECT, PASSWORD.
struct Value16Record {
  std::uint16_t Sid = 0, Value = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

// PRINTGRIDLINES directly followed by GRIDSET 1.
struct PrintGridLines {
  std::uint16_t PrintLines = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

// LEFTMARGIN, RIGHTMARGIN, TOPMARGIN or BOTTOMMARGIN, in inches.
struct MarginRecord {
  std::uint16_t Sid = 0;
  double Value = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

struct Setup {
  std::uint16_t PaperSize = 0, ScaleFactor = 0, StartPage = 0, FitPagesWide = 0, FitPagesHigh = 0, OptionFlags = 0,
                HorizontalDpi = 0, VerticalDpi = 0;
  double HeaderMargin = 0, FooterMargin = 0;
  std::uint16_t Copies = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

// HEADER or FOOTER: a 16-bit count, the option byte, the characters (at most 255).
struct HeaderFooterRecord {
  std::uint16_t Sid = sid::kHeader;
  std::string Text;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

// DEFCOLWIDTH 8.
struct DefaultColWidth {
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kDefColWidth; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

struct ColInfoRecord {
  std::uint16_t FirstColumn = 0, LastColumn = 0;  // 0-based
  std::uint16_t Width = 0;                        // characters, capped at 255
  std::uint16_t CellStyle = 0;
  bool Hidden = false;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

struct Dimensions {
  std::uint32_t FirstRow = 0, LastRow = 0;  // LastRow: the last used row + 1
  std::uint16_t FirstColumn = 0, LastColumn = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kDimensions; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

struct INdex {
  std::uint32_t FirstRowIndex = 0, LastRowIndex = 0, DefColumnRecordOffset = 0;
  std::vector<std::uint32_t> DBCellOffsets;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kIndex; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

// ROW. The option word is assigned from the fields at every write (never accumulated).
struct Row {
  std::uint32_t RowNumber = 0;
  std::uint16_t FirstColumn = 0, LastColumn = 0;  // LastColumn: the last used column + 1
  std::uint16_t HeightTwips = 0x8000;             // the default-height bit alone
  bool Hidden = false, CustomHeight = false, AdditionalSpaceAbove = false, AdditionalSpaceBelow = false;
  bool ExplicitFormat = false;
  std::uint16_t ExtendedFormatIndex = 0;
  std::uint32_t Options() const;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kRow; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

// The cell records.
void WriteBlank(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf);
void WriteLabelSst(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t sstIndex);
// RK of a whole number: value × 4 + 2; outside −536,870,912 … 536,870,911 fails (overflow).
void WriteRk(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::int64_t value);
bool FitsRk(double value) noexcept;
void WriteNumber(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value);
// BOOLERR: a Boolean (isError false) or an error code (#DIV/0! is 0x07).
void WriteBoolErr(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint8_t value,
                  bool isError);

struct DBCellRecord {
  std::uint32_t RowOffset = 0;
  std::vector<std::uint16_t> CellOffsets;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kDbCell; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

// WINDOW2; every field starts at 0 (the sheet writer sets the options and the grid colour).
struct Window2 {
  std::uint16_t OptionFlags = 0, FirstVisibleRow = 0, FirstVisibleColumn = 0, GridLineColour = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
  std::uint16_t SID() const noexcept { return sid::kWindow2; }
  std::uint16_t RecordSize() const { return SizeOfRecord(*this); }
};

// SELECTION: the one cell (Row, Column) selected and active in pane 3.
struct Selection {
  std::uint16_t Row = 0;
  std::uint8_t Column = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

// SCL; both fields start at 0 until set.
struct SCL {
  std::uint16_t Numerator = 0, Denominator = 0;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

struct tMergedCells {
  std::uint16_t mcFirstRow = 0, mcLastRow = 0, mcFirstCol = 0, mcLastCol = 0;
};
// MERGEDCELLS: as many records of at most 1,027 ranges as the ranges need; no bytes without.
struct MergedCells {
  static constexpr std::size_t kRangesPerRecord = 1027;
  std::vector<tMergedCells> Ranges;
  void WriteTo(BinaryWriter& w) const;
  Bytes Serialize() const { return SerializeRecord(*this); }
};

// The sheet-protection verifier of the format over the password's 8-bit bytes.
std::uint16_t PasswordVerifier(std::string_view bytes);

// EOF.
void WriteEof(BinaryWriter& w);

}  // namespace kxbiff
