// The automation faces of the sheet, cell and page-setup records, on the conventions of
// faces.h: `Dimensions`, `Window2`, `Row`, `INdex`, `DefaultColWidth`, `DBCell`, `MergedCells`,
// `ColInfo`, `SCL`, `Selection`; the cells `Number`, `RK`, `Blank`, `LabelSST`; `Setup`, the margins
// (`LMargin` …), `Header`/`Footer`, `Calcmode`, `PrintGridLines` and the records of one
// 16-bit value (`WSBool`, `HCenter`, `VCenter`, the protections, `Password`,
// `PrintSheetHeaders`).
#pragma once

#include "kxbiffrecords/faces.h"

namespace kxbiff {

class DimensionsFace : public RecordFace<Dimensions> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dimensions"; }
  void SetFirstRow(std::int32_t v) { record_.FirstRow = static_cast<std::uint32_t>(v); }
  void SetLastRow(std::int32_t v) { record_.LastRow = static_cast<std::uint32_t>(v); }
  void SetFirstColumn(std::int16_t v) { record_.FirstColumn = static_cast<std::uint16_t>(v); }
  void SetLastColumn(std::int16_t v) { record_.LastColumn = static_cast<std::uint16_t>(v); }
};

class Window2Face : public RecordFace<Window2> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Window2"; }
  void SetOptionFlags(std::int16_t v) { record_.OptionFlags = static_cast<std::uint16_t>(v); }
  void SetFirstVisibleRow(std::int16_t v) { record_.FirstVisibleRow = static_cast<std::uint16_t>(v); }
  void SetFirstVisibleColumn(std::int16_t v) { record_.FirstVisibleColumn = static_cast<std::uint16_t>(v); }
  void SetGridLineColour(std::int16_t v) { record_.GridLineColour = static_cast<std::uint16_t>(v); }
};

// ROW; the height is a whole count of display pixels (15 twips each at 96 dpi), whatever its
// name says; a negative height is refused (its sign would land in the default-height bit), and
// a row still at the default height reads back 0. The row number is a signed 16-bit number
// written in two's complement, as the cells' rows are (-1 is row 65,535). The XF index shares
// its word with the additional-space flags, so one outside 0–4,095 is refused.
class RowFace : public RecordFace<Row> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Row"; }
  void SetRowNumber(std::int16_t v) { record_.RowNumber = static_cast<std::uint16_t>(v); }
  void SetFirstColumnNumber(std::int16_t v) { record_.FirstColumn = static_cast<std::uint16_t>(v); }
  std::int16_t FirstColumnNumber() const { return static_cast<std::int16_t>(record_.FirstColumn); }
  void SetLastColumnNumber(std::int16_t v) { record_.LastColumn = static_cast<std::uint16_t>(v); }
  std::int16_t LastColumnNumber() const { return static_cast<std::int16_t>(record_.LastColumn); }
  void SetHidden(bool v) { record_.Hidden = v; }
  void SetHeightInPoints(std::int16_t pixels);
  std::int16_t HeightInPoints() const;
  void SetExtendedFormatIndex(std::int16_t v);
  void SetAdditionalSpaceAbove(bool v) { record_.AdditionalSpaceAbove = v; }
  void SetAdditionalSpaceBelow(bool v) { record_.AdditionalSpaceBelow = v; }
};

class INdexFace : public RecordFace<INdex> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "INdex"; }
  void SetFirstRowIndex(std::int32_t v) { record_.FirstRowIndex = static_cast<std::uint32_t>(v); }
  void SetLastRowIndex(std::int32_t v) { record_.LastRowIndex = static_cast<std::uint32_t>(v); }
  void SetDefColumnRecordOffset(std::int32_t v) { record_.DefColumnRecordOffset = static_cast<std::uint32_t>(v); }
  void SetDBCellOffsets(const com::Variant& offsets);
};

class DefaultColWidthFace : public RecordFace<DefaultColWidth> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DefaultColWidth"; }
};

class DBCellFace : public RecordFace<DBCellRecord> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DBCell"; }
  void SetCellOffsets(const com::Variant& offsets);
  void SetRowOffset(std::int32_t v) { record_.RowOffset = static_cast<std::uint32_t>(v); }
};

// MERGEDCELLS: an array of ranges, each four signed 16-bit numbers (first row, last row, first
// and last column), written in two's complement.
class MergedCellsFace : public RecordFace<MergedCells> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MergedCells"; }
  void SetMergedCells(const com::Variant& ranges);
};

class ColInfoFace : public RecordFace<ColInfoRecord> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ColInfo"; }
  void SetFirstColumn(std::int16_t v) { record_.FirstColumn = static_cast<std::uint16_t>(v); }
  void SetLastColumn(std::int16_t v) { record_.LastColumn = static_cast<std::uint16_t>(v); }
  void SetWidth(std::int16_t v) { record_.Width = static_cast<std::uint16_t>(v); }
  void SetCellStyle(std::int16_t v) { record_.CellStyle = static_cast<std::uint16_t>(v); }
  void SetHidden(bool v) { record_.Hidden = v; }
};

class SCLFace : public RecordFace<SCL> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SCL"; }
  void SetNumerator(std::int16_t v) { record_.Numerator = static_cast<std::uint16_t>(v); }
  void SetDenominator(std::int16_t v) { record_.Denominator = static_cast<std::uint16_t>(v); }
};

// SELECTION: the one cell selected. The row is a signed 16-bit number written in two's
// complement (-1 is row 65,535); the column is 0–255, beyond the overflow error, as the record
// keeps it in one byte too.
class SelectionFace : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Selection"; }
  com::Variant Serialize() const { return ByteArray(record_.Serialize()); }
  void SetRow(std::int16_t v) { record_.Row = static_cast<std::uint16_t>(v); }
  void SetColumn(std::int16_t v);

 private:
  Selection record_;
};

// The cell records: place and style, then the value of the kind. The row is a signed 16-bit
// number written in two's complement (-1 is row 65,535); the column is 0–255, the format's
// columns, beyond the overflow error.
class CellFace : public com::Object {
 public:
  void SetRow(std::int16_t v) { row_ = static_cast<std::uint16_t>(v); }
  void SetColumn(std::int16_t v);
  void SetCellStyle(std::int16_t v) { xf_ = static_cast<std::uint16_t>(v); }

 protected:
  std::uint16_t row_ = 0, column_ = 0, xf_ = 0;
};

class NumberFace : public CellFace {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Number"; }
  com::Variant Serialize() const;
  void SetValue(double v) { value_ = v; }

 private:
  double value_ = 0;
};

class RKFace : public CellFace {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "RK"; }
  com::Variant Serialize() const;
  // A whole number from −536,870,912 to 536,870,911; outside, the overflow error.
  void SetValue(std::int32_t v);

 private:
  std::int32_t value_ = 0;
};

class BlankFace : public CellFace {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Blank"; }
  com::Variant Serialize() const;
};

class LabelSSTFace : public CellFace {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "LabelSST"; }
  com::Variant Serialize() const;
  void SetSSTIndex(std::int32_t v) { index_ = static_cast<std::uint32_t>(v); }

 private:
  std::uint32_t index_ = 0;
};

class SetupFace : public RecordFace<Setup> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Setup"; }
  void SetPaperSize(std::int16_t v) { record_.PaperSize = static_cast<std::uint16_t>(v); }
  void SetScaleFactor(std::int16_t v) { record_.ScaleFactor = static_cast<std::uint16_t>(v); }
  void SetStartPage(std::int16_t v) { record_.StartPage = static_cast<std::uint16_t>(v); }
  void SetFitPagesWide(std::int16_t v) { record_.FitPagesWide = static_cast<std::uint16_t>(v); }
  void SetFitPagesHigh(std::int16_t v) { record_.FitPagesHigh = static_cast<std::uint16_t>(v); }
  void SetOptionFlags(std::int16_t v) { record_.OptionFlags = static_cast<std::uint16_t>(v); }
  void SetHorizontalDpi(std::int16_t v) { record_.HorizontalDpi = static_cast<std::uint16_t>(v); }
  void SetVerticalDpi(std::int16_t v) { record_.VerticalDpi = static_cast<std::uint16_t>(v); }
  void SetHeaderMargin(double v) { record_.HeaderMargin = v; }
  void SetFooterMargin(double v) { record_.FooterMargin = v; }
  void SetCopies(std::int16_t v) { record_.Copies = static_cast<std::uint16_t>(v); }
};

class CalcmodeFace : public RecordFace<Calcmode> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Calcmode"; }
};

class PrintGridLinesFace : public RecordFace<PrintGridLines> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "PrintGridLines"; }
  void SetPrintLines(std::int16_t v) { record_.PrintLines = static_cast<std::uint16_t>(v); }
};

// The records of one value whose class, record id and property differ: `Kind` names them.
struct WSBoolKind { static constexpr const char* kClass = "WSBool"; static constexpr const char* kProperty = "Options"; static constexpr std::uint16_t kSid = sid::kWsBool; };
struct HCenterKind { static constexpr const char* kClass = "HCenter"; static constexpr const char* kProperty = "Center"; static constexpr std::uint16_t kSid = sid::kHCenter; };
struct VCenterKind { static constexpr const char* kClass = "VCenter"; static constexpr const char* kProperty = "Center"; static constexpr std::uint16_t kSid = sid::kVCenter; };
struct ProtectKind { static constexpr const char* kClass = "Protect"; static constexpr const char* kProperty = "Protect"; static constexpr std::uint16_t kSid = sid::kProtect; };
struct WindowProtectKind { static constexpr const char* kClass = "WindowProtect"; static constexpr const char* kProperty = "Protect"; static constexpr std::uint16_t kSid = 0x0019; };
struct ScenProtectKind { static constexpr const char* kClass = "ScenProtect"; static constexpr const char* kProperty = "Protect"; static constexpr std::uint16_t kSid = sid::kScenProtect; };
struct ObjectProtectionKind { static constexpr const char* kClass = "ObjectProtection"; static constexpr const char* kProperty = "Protect"; static constexpr std::uint16_t kSid = sid::kObjProtect; };
struct PasswordKind { static constexpr const char* kClass = "Password"; static constexpr const char* kProperty = "PasswordHash"; static constexpr std::uint16_t kSid = sid::kPassword; };
struct PrintSheetHeadersKind { static constexpr const char* kClass = "PrintSheetHeaders"; static constexpr const char* kProperty = "PrintHeaders"; static constexpr std::uint16_t kSid = sid::kPrintHeaders; };

template <class Kind>
class Value16Face : public RecordFace<Value16Record> {
 public:
  Value16Face() { record_.Sid = Kind::kSid; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return Kind::kClass; }
  void SetValue(std::int16_t v) { record_.Value = static_cast<std::uint16_t>(v); }
};

struct LMarginKind { static constexpr const char* kClass = "LMargin"; static constexpr std::uint16_t kSid = sid::kLeftMargin; };
struct RMarginKind { static constexpr const char* kClass = "RMargin"; static constexpr std::uint16_t kSid = sid::kRightMargin; };
struct TMarginKind { static constexpr const char* kClass = "TMargin"; static constexpr std::uint16_t kSid = sid::kTopMargin; };
struct BMarginKind { static constexpr const char* kClass = "BMargin"; static constexpr std::uint16_t kSid = sid::kBottomMargin; };

template <class Kind>
class MarginFace : public RecordFace<MarginRecord> {
 public:
  MarginFace() { record_.Sid = Kind::kSid; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return Kind::kClass; }
  void SetValue(double v) { record_.Value = v; }
};

struct HeaderKind { static constexpr const char* kClass = "Header"; static constexpr std::uint16_t kSid = sid::kHeader; };
struct FooterKind { static constexpr const char* kClass = "Footer"; static constexpr std::uint16_t kSid = sid::kFooter; };

// HEADER or FOOTER of the text `Header` gives: a byte array of 8-bit characters (anything
// else is a type mismatch); over 255 characters fails with the overflow error when set, and a
// record never given its text fails to serialize (subscript out of range).
template <class Kind>
class HeaderFooterFace : public RecordFace<HeaderFooterRecord> {
 public:
  HeaderFooterFace() { record_.Sid = Kind::kSid; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return Kind::kClass; }
  void SetHeader(const com::Variant& v);
  com::Variant Serialize() const;

 private:
  bool given_ = false;
};

}  // namespace kxbiff
