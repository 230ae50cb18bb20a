/*
 * Turns record structs and cell values into BIFF bytes, with a four-byte header of id and body
 * length, then the fields in a fixed order. The length is worked out before the body is written
 * and is not compared with it afterwards, so a field added or widened must change both. Texts pass
 * through BiffString, and one such object has to supply the count, the option byte and the
 * characters so that they agree. The four commonest cell forms fill a small stack array and hand
 * it over in one write; the rest go field by field.
 */
#include "kxbiffrecords/records.h"

#include <cmath>
#include <cstring>

namespace kxbiff {

void BOF::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kBof, 16);
  w.U16(0x0600);
  w.U16(static_cast<std::uint16_t>(DataType));
  w.U16(10227);
  w.U16(1997);
  w.U32(0x000040C9);
  w.U32(0x00000106);
}

void Window1::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kWindow1, 18);
  // The braced list compiles only while all nine fields share one type; nine 16-bit words make the
  // 18 bytes announced.
  for (std::uint16_t v : {HorizontalPosition, VerticalPosition, Width, Height, OptionFlags, ActiveWorksheet,
                          FirstVisibleWorksheet, SelectedWorksheets, TabWidth})
    w.U16(v);
}

// An empty name writes no record at all. The name goes out as two-byte units even when it would
// fit one-byte form, which is why the option byte is a constant 0x01 and not name.Option().
// "Arial" gives a body of 16 + 2 * 5 = 26 bytes.
void Font::WriteTo(BinaryWriter& w) const {
  if (FontName.empty()) return;
  const BiffString name(FontName);
  // The count is stored in a single byte, and it counts UTF-16 units, so a character outside the
  // basic plane takes two of the 255.
  if (name.Count() > 255) throw BiffError(kErrOverflow, "The font name " + FontName + " is longer than 255 characters");
  w.Header(sid::kFont, 16 + 2 * name.Count());
  w.U16(HeightTwips);
  w.U16(Attributes);
  w.U16(ColourIndex);
  w.U16(Weight);
  w.U16(Escapement);
  w.U8(Underline);
  w.U8(Family);
  w.U8(Charset);
  w.U8(0);
  w.U8(static_cast<std::uint8_t>(name.Count()));
  w.U8(0x01);
  w.WriteBytes(StringToBytes(name));
}

void Format::WriteTo(BinaryWriter& w) const {
  const BiffString text(FormatString);
  // The 5 is index, 16-bit count and option byte. Header's length limit also keeps the count
  // within its 16 bits.
  w.Header(sid::kFormat, 5 + text.CharBytes());
  w.U16(Index);
  w.U16(static_cast<std::uint16_t>(text.Count()));
  w.U8(text.Option());
  text.WriteChars(w, 0, text.Count());
}

void ExtendedFormat::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kXf, 20);
  w.U16(FontIndex);
  w.U16(FormatIndex);
  w.U16(TypeProtection);
  w.U8(Alignment);
  w.U8(Rotation);
  w.U8(0);
  w.U8(UsedAttribute);
  w.U32(Border1);
  w.U32(Border2);
  w.U16(Pattern);
}

void StyleRecord::WriteTo(BinaryWriter& w) const {
  // The low 12 bits carry the XF index and the top bit marks a built-in style: index 0x010 becomes
  // 0x8010 when built in, 0x0010 when named.
  const std::uint16_t word = static_cast<std::uint16_t>((XFIndex & 0x0FFF) | (IsBuiltIn() ? 0x8000 : 0));
  if (IsBuiltIn()) {
    w.Header(sid::kStyle, 4);
    w.U16(word);
    w.U8(BuiltinStyle);
    w.U8(0);
    return;
  }
  const BiffString name(UserStyleName);
  if (name.Count() > 255) throw BiffError(kErrOverflow, "The style name " + UserStyleName + " is longer than 255 characters");
  w.Header(sid::kStyle, 5 + name.CharBytes());
  w.U16(word);
  w.U16(static_cast<std::uint16_t>(name.Count()));
  w.U8(name.Option());
  name.WriteChars(w, 0, name.Count());
}

void BoundSheet::WriteTo(BinaryWriter& w) const {
  const BiffString name(SheetName);
  if (name.Count() > 255) throw BiffError(kErrOverflow, "The sheet name " + SheetName + " is too long");
  // The sheet name has a one-byte count, unlike the 16-bit count of Format and StyleRecord, so the
  // fixed part is 4 + 1 + 1 + 1 + 1 = 8.
  w.Header(sid::kBoundSheet, 8 + name.CharBytes());
  w.U32(StreamPosition);
  w.U8(Visibility);
  w.U8(0);
  w.U8(static_cast<std::uint8_t>(name.Count()));
  w.U8(name.Option());
  name.WriteChars(w, 0, name.Count());
}

void SupBook::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kSupBook, 4);
  w.U16(TotalSheets);
  w.U16(0x0401);
}

void ExternSheetRecord::WriteTo(BinaryWriter& w) const {
  if (ExternSheets.empty()) return;
  // Each entry takes six bytes and the list is not split over records, so Header throws from 1,371
  // entries on (2 + 6 * 1371 = 8228).
  w.Header(sid::kExternSheet, 2 + 6 * ExternSheets.size());
  w.U16(static_cast<std::uint16_t>(ExternSheets.size()));
  for (const auto& e : ExternSheets) {
    w.U16(e.tIndex);
    w.U16(e.tFirstSheet);
    w.U16(e.tLastSheet);
  }
}

// Gives two complete records, 12 bytes with their headers, both with constant values.
void Calcmode::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kCalcMode, 2);
  w.U16(1);
  w.Header(sid::kCalcCount, 2);
  w.U16(100);
}

void Value16Record::WriteTo(BinaryWriter& w) const {
  w.Header(Sid, 2);
  w.U16(Value);
}

// Two records again: PrintLines reaches only the first, and the second holds 1 whatever its value.
void PrintGridLines::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kPrintGridLines, 2);
  w.U16(PrintLines);
  w.Header(sid::kGridSet, 2);
  w.U16(1);
}

void MarginRecord::WriteTo(BinaryWriter& w) const {
  w.Header(Sid, 8);
  w.F64(Value);
}

void Setup::WriteTo(BinaryWriter& w) const {
  // Eight words, two doubles and the final word: 16 + 16 + 2 = 34. Copies comes after the margins,
  // so it cannot join the loop.
  w.Header(sid::kSetup, 34);
  for (std::uint16_t v : {PaperSize, ScaleFactor, StartPage, FitPagesWide, FitPagesHigh, OptionFlags, HorizontalDpi,
                          VerticalDpi})
    w.U16(v);
  w.F64(HeaderMargin);
  w.F64(FooterMargin);
  w.U16(Copies);
}

void HeaderFooterRecord::WriteTo(BinaryWriter& w) const {
  const BiffString text(Text);
  // An empty text still makes a record, with a three-byte body of count and option byte.
  w.Header(Sid, 3 + text.CharBytes());
  w.U16(static_cast<std::uint16_t>(text.Count()));
  w.U8(text.Option());
  text.WriteChars(w, 0, text.Count());
}

void DefaultColWidth::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kDefColWidth, 2);
  w.U16(8);
}

void ColInfoRecord::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kColInfo, 12);
  w.U16(FirstColumn);
  w.U16(LastColumn);
  // The width goes in the high byte with the low byte full: 10 becomes 0x0AFF. Without the cap at
  // 255, a width of 256 would shift out of the 16 bits and leave 0x00FF.
  w.U16(static_cast<std::uint16_t>((std::min<std::uint16_t>(Width, 255) << 8) | 0xFF));
  w.U16(CellStyle);
  w.U16(Hidden ? 1 : 0);
  w.U16(0);
}

void Dimensions::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kDimensions, 14);
  w.U32(FirstRow);
  w.U32(LastRow);
  w.U16(FirstColumn);
  w.U16(LastColumn);
  w.U16(0);
}

void INdex::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kIndex, 16 + 4 * DBCellOffsets.size());
  w.U32(0);
  w.U32(FirstRowIndex);
  w.U32(LastRowIndex);
  w.U32(DefColumnRecordOffset);
  for (std::uint32_t o : DBCellOffsets) w.U32(o);
}

// Packs the row's flags into one word. The XF index goes into bits 16 to 27 only together with
// 0x80, so an index without ExplicitFormat is not written. A hidden row with explicit XF 21 gives
// 0x001501A0.
std::uint32_t Row::Options() const {
  std::uint32_t o = 0x100;
  if (Hidden) o |= 0x20;
  if (CustomHeight) o |= 0x40;
  if (ExplicitFormat) o |= 0x80 | (static_cast<std::uint32_t>(ExtendedFormatIndex & 0x0FFF) << 16);
  if (AdditionalSpaceAbove) o |= 0x10000000;
  if (AdditionalSpaceBelow) o |= 0x20000000;
  return o;
}

void Row::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kRow, 16);
  w.U16(static_cast<std::uint16_t>(RowNumber));
  w.U16(FirstColumn);
  w.U16(LastColumn);
  w.U16(HeightTwips);
  w.U32(0);
  w.U32(Options());
}

void WriteBlank(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
  // The header is spelled out low byte first, id 0x0201 and length 6, so this record does not pass
  // through BinaryWriter::Header.
  const std::uint8_t b[10] = {0x01, 0x02, 6, 0, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(row >> 8),
                              static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(column >> 8),
                              static_cast<std::uint8_t>(xf), static_cast<std::uint8_t>(xf >> 8)};
  w.WriteBytes(b, sizeof b);
}

namespace {
// A cell record's header and its row, column and XF, with `tail` bytes of value after them.
template <std::size_t N>
struct CellBytes {
  std::uint8_t b[N];
  // Counts the bytes filled so far. N is not checked on each write, so after the constructor's ten
  // bytes the caller must add exactly N - 10.
  std::size_t n = 0;
  void U16(std::uint16_t v) {
    b[n++] = static_cast<std::uint8_t>(v);
    b[n++] = static_cast<std::uint8_t>(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  CellBytes(std::uint16_t sid, std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    U16(sid);
    // N includes the four header bytes: CellBytes<14> announces a body of 10, six for row, column
    // and XF and four for the value.
    U16(static_cast<std::uint16_t>(N - 4));
    U16(row);
    U16(column);
    U16(xf);
  }
};
}  // namespace

void WriteLabelSst(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t sstIndex) {
  CellBytes<14> c(sid::kLabelSst, row, column, xf);
  c.U32(sstIndex);
  w.WriteBytes(c.b, c.n);
}

// True for whole numbers from -2^29 to 2^29 - 1, the range WriteRk accepts. NaN fails the
// comparisons and infinity the bounds.
bool FitsRk(double value) noexcept {
  return value >= -536870912.0 && value <= 536870911.0 && value == std::floor(value);
}

void WriteRk(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::int64_t value) {
  // Has to come before the narrowing below: at the upper bound, 536870911 * 4 + 2 = 2147483646
  // still fits 32 bits.
  if (value < -536870912 || value > 536870911)
    throw BiffError(kErrOverflow, "The whole number " + std::to_string(value) + " does not fit an RK cell");
  CellBytes<14> c(sid::kRk, row, column, xf);
  // The two low bits of an RK value are flags, and 2 marks an integer held in the upper 30 bits: 5
  // is stored as 22, -1 as 0xFFFFFFFE.
  c.U32(static_cast<std::uint32_t>(static_cast<std::int32_t>(value) * 4 + 2));
  w.WriteBytes(c.b, c.n);
}

void WriteNumber(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value) {
  CellBytes<18> c(sid::kNumber, row, column, xf);
  std::uint64_t u;
  // Copying the bits avoids reading a double through an integer pointer, which the language leaves
  // undefined.
  std::memcpy(&u, &value, 8);
  c.U32(static_cast<std::uint32_t>(u));
  c.U32(static_cast<std::uint32_t>(u >> 32));
  w.WriteBytes(c.b, c.n);
}

void WriteBoolErr(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint8_t value,
                  bool isError) {
  w.Header(sid::kBoolErr, 8);
  w.U16(row);
  w.U16(column);
  w.U16(xf);
  w.U8(value);
  // This byte tells a reader whether the value before it is a boolean or an error code.
  w.U8(isError ? 1 : 0);
}

void DBCellRecord::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kDbCell, 4 + 2 * CellOffsets.size());
  w.U32(RowOffset);
  for (std::uint16_t o : CellOffsets) w.U16(o);
}

void Window2::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kWindow2, 18);
  w.U16(OptionFlags);
  w.U16(FirstVisibleRow);
  w.U16(FirstVisibleColumn);
  w.U16(GridLineColour);
  w.U16(0);
  w.U16(0);
  w.U16(0);
  w.U32(0);
}

// Describes a single selected cell, which appears twice: as the active cell and as a list of one
// range whose first and last corners are equal. Columns take two bytes in the former and one in
// the latter.
void Selection::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kSelection, 15);
  w.U8(3);
  w.U16(Row);
  w.U16(Column);
  w.U16(0);
  w.U16(1);
  w.U16(Row);
  w.U16(Row);
  w.U8(Column);
  w.U8(Column);
}

void SCL::WriteTo(BinaryWriter& w) const {
  w.Header(sid::kScl, 4);
  w.U16(Numerator);
  w.U16(Denominator);
}

void MergedCells::WriteTo(BinaryWriter& w) const {
  // Splits a long list over several records, each with its own count; one range more than
  // kRangesPerRecord gives a second record holding one. No ranges give no record.
  for (std::size_t from = 0; from < Ranges.size(); from += kRangesPerRecord) {
    const std::size_t n = std::min(kRangesPerRecord, Ranges.size() - from);
    w.Header(sid::kMergedCells, 2 + 8 * n);
    w.U16(static_cast<std::uint16_t>(n));
    for (std::size_t i = from; i < from + n; ++i) {
      w.U16(Ranges[i].mcFirstRow);
      w.U16(Ranges[i].mcLastRow);
      w.U16(Ranges[i].mcFirstCol);
      w.U16(Ranges[i].mcLastCol);
    }
  }
}

std::uint16_t PasswordVerifier(std::string_view bytes) {
  std::uint16_t v = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::uint32_t c = static_cast<std::uint8_t>(bytes[i]);
    const unsigned rot = static_cast<unsigned>((i + 1) % 15);
    // Rotates the character left within 15 bits by its one-based position. For "a", 0x61 turns
    // into 0xC2; the length 1 makes that 0xC3, and the constant gives 0xCE88.
    c = ((c << rot) | (c >> (15 - rot))) & 0x7FFF;
    v ^= static_cast<std::uint16_t>(c);
  }
  v ^= static_cast<std::uint16_t>(bytes.size());
  v ^= 0xCE4B;
  return v;
}

void WriteEof(BinaryWriter& w) { w.Header(sid::kEof, 0); }

}  // namespace kxbiff
