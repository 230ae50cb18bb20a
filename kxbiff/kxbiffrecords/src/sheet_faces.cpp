// The automation faces of the sheet, cell and page-setup records (see kxbiffrecords/sheet_faces.h).
#include "kxbiffrecords/sheet_faces.h"

#include <cmath>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/strings.h"

namespace kxbiff {

namespace {

constexpr double kTwipsPerPixel = 15;  // 1,440 twips an inch at 96 dots an inch

// Copies out the elements of a one-dimensional array. Anything else gives an empty list, just as
// an empty array does, so a caller that must tell the two apart has to test IsArray itself first.
std::vector<com::Variant> Elements(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  // RawArray is asked for only once the value is known to hold an array; the null pointer stands
  // for every other case.
  const com::SafeArray* a = v.IsArray() ? v.RawArray() : nullptr;
  std::vector<com::Variant> out;
  // Get below is given a single index, which fits one dimension only.
  if (!a || a->dims() != 1) return out;
  // Both bounds are inclusive and the lower one need not be 0: an array running from 1 to 3 is
  // read at 1, 2 and 3.
  for (std::int32_t i = a->LBound(); i <= a->UBound(); ++i) out.push_back(a->Get({i}));
  return out;
}

// Checks a column for the 256 columns of a sheet, 0 to 255. The test comes before the cast because
// -1 would otherwise turn into 65535.
std::uint16_t Column8(std::int16_t v) {
  if (v < 0 || v > 255) throw com::ComError::FromNumber(kErrOverflow);
  return static_cast<std::uint16_t>(v);
}

}  // namespace

// The argument counts pixels, in spite of the method's name, and is stored as twips: 20 becomes
// 300. The largest height accepted is 2184, or 32760 twips; 2185 would be 32775 and overflows. A
// refused value leaves the record unchanged.
void RowFace::SetHeightInPoints(std::int16_t pixels) {
  const double twips = std::round(pixels * kTwipsPerPixel);
  // The upper bound keeps bit 15 clear, the bit that HeightInPoints masks off when it reads the
  // height back.
  if (!(twips >= 0 && twips <= 32767)) throw com::ComError::FromNumber(kErrOverflow);
  record_.HeightTwips = static_cast<std::uint16_t>(twips);
  // Without this flag Row::Options leaves out bit 0x40, and the row would carry a height that is
  // not marked as its own.
  record_.CustomHeight = true;
}

// The default-height bit is no height: a row never given one reads back 0, not a negative count.
std::int16_t RowFace::HeightInPoints() const {
  // Rounds to the nearest pixel: 300 twips read back as 20, and 247 as 16. A height set through
  // SetHeightInPoints is a multiple of 15 and comes back exactly.
  return static_cast<std::int16_t>(std::nearbyint((record_.HeightTwips & 0x7FFF) / kTwipsPerPixel));
}

void RowFace::SetExtendedFormatIndex(std::int16_t v) {
  // Row::Options keeps only 12 bits of the index, so a larger one is refused here and not cut down
  // to a different XF there.
  if (v < 0 || v > 0x0FFF) throw com::ComError::FromNumber(kErrOverflow);
  record_.ExtendedFormatIndex = static_cast<std::uint16_t>(v);
  // The flag follows the latest value: setting 21 and then 0 clears it again, and Row::Options
  // then writes neither the 0x80 bit nor an index.
  record_.ExplicitFormat = v >= 1;  // XF 0 gives the row no format of its own
}

namespace {
// The elements of a list of offsets; a value that holds no array is a type mismatch.
std::vector<com::Variant> OffsetList(const com::Variant& offsets) {
  // Elements would turn a plain number into an empty list, and the setters would then wipe the
  // offsets without an error. A real empty array passes and does clear them.
  if (!offsets.Deref().IsArray()) throw com::ComError::FromNumber(kErrTypeMismatch);
  return Elements(offsets);
}
}  // namespace

// Converts into a local list and moves it in at the end, so an element that fails to convert
// leaves the earlier offsets in place.
void INdexFace::SetDBCellOffsets(const com::Variant& offsets) {
  std::vector<std::uint32_t> out;
  // Automation integers are signed while the field is not; the cast keeps the bits, so -1 is
  // stored as 0xFFFFFFFF.
  for (const auto& o : OffsetList(offsets)) out.push_back(static_cast<std::uint32_t>(o.ToInt32()));
  record_.DBCellOffsets = std::move(out);
}

void DBCellFace::SetCellOffsets(const com::Variant& offsets) {
  std::vector<std::uint16_t> out;
  // The same reinterpretation in 16 bits: an element of -25536 is stored as the offset 40000.
  for (const auto& o : OffsetList(offsets)) out.push_back(static_cast<std::uint16_t>(o.ToInt16()));
  record_.CellOffsets = std::move(out);
}

// Expects an array whose elements are themselves arrays of four numbers, in the member order of
// tMergedCells. An empty outer array is valid and clears the ranges.
void MergedCellsFace::SetMergedCells(const com::Variant& ranges) {
  // Anything that is no array of ranges, or a range that cannot be read, leaves the ranges as
  // they were.
  if (!ranges.Deref().IsArray()) return;
  std::vector<tMergedCells> out;
  try {
    for (const auto& r : Elements(ranges)) {
      const auto p = Elements(r);
      // All or nothing: one element without exactly four numbers abandons the call, including the
      // ranges already read into the local list.
      if (p.size() != 4) return;
      out.push_back({static_cast<std::uint16_t>(p[0].ToInt16()), static_cast<std::uint16_t>(p[1].ToInt16()),
                     static_cast<std::uint16_t>(p[2].ToInt16()), static_cast<std::uint16_t>(p[3].ToInt16())});
    }
  } catch (const com::ComError&) {
    // Only a ComError, such as a failed conversion, is swallowed here; other exceptions still
    // reach the caller.
    return;
  }
  record_.Ranges = std::move(out);
}

void CellFace::SetColumn(std::int16_t v) { column_ = Column8(v); }

// The field is one byte wide, and Column8's limit of 255 makes the narrowing lossless.
void SelectionFace::SetColumn(std::int16_t v) { record_.Column = static_cast<std::uint8_t>(Column8(v)); }

// Builds the record afresh from the current fields on each call, so an object can be changed and
// serialized again. The result is 18 bytes, and a whole number keeps the eight-byte form; nothing
// here switches to RK.
com::Variant NumberFace::Serialize() const {
  BinaryWriter w;
  WriteNumber(w, row_, column_, xf_, value_);
  return ByteArray(w.Take());
}

void RKFace::SetValue(std::int32_t v) {
  // Repeats the range test of WriteRk so that a bad value fails on assignment, as a ComError, and
  // the previous value stays. 536870911 passes and 536870912 does not.
  if (v < -536870912 || v > 536870911) throw com::ComError::FromNumber(kErrOverflow);
  value_ = v;
}

// Gives 14 bytes, four fewer than NumberFace for the same whole number.
com::Variant RKFace::Serialize() const {
  BinaryWriter w;
  WriteRk(w, row_, column_, xf_, value_);
  return ByteArray(w.Take());
}

// Ten bytes with no value part: the record carries just a position and an XF.
com::Variant BlankFace::Serialize() const {
  BinaryWriter w;
  WriteBlank(w, row_, column_, xf_);
  return ByteArray(w.Take());
}

// The record holds only an index, so the text itself has to stand at that place in the workbook's
// shared string table.
com::Variant LabelSSTFace::Serialize() const {
  BinaryWriter w;
  WriteLabelSst(w, row_, column_, xf_, index_);
  return ByteArray(w.Take());
}

// Takes the text as Windows-1252 bytes, keeps it as UTF-8 and serves headers and footers alike. An
// empty array is accepted and gives an empty text.
template <class Kind>
void HeaderFooterFace<Kind>::SetHeader(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  // The text comes encoded, as the bytes of its 8-bit characters; anything else is no array.
  if (!v.IsArray()) throw com::ComError::FromNumber(kErrTypeMismatch);
  std::string bytes;
  for (const auto& b : Elements(v)) bytes += static_cast<char>(b.ToByte());
  std::string text = com::Cp1252ToUtf8(bytes);
  // The limit counts UTF-16 units, not UTF-8 bytes: a euro sign, byte 0x80 on input, grows to
  // three bytes in the string but counts as one.
  if (BiffString(text).Count() > 255) throw com::ComError::FromNumber(kErrOverflow);
  record_.Text = std::move(text);
  // Set last, so a call that throws neither replaces an earlier text nor makes the record ready to
  // serialize.
  given_ = true;
}

// Refuses to give bytes until SetHeader has succeeded once. HeaderFooterRecord::WriteTo would
// otherwise write a record with an empty text, which a caller can still get by passing an empty
// array.
template <class Kind>
com::Variant HeaderFooterFace<Kind>::Serialize() const {
  if (!given_) throw com::ComError::FromNumber(kErrSubscript);
  // The qualified name matters: a plain Serialize() would call this method again without end.
  return RecordFace<HeaderFooterRecord>::Serialize();
}

// The tables, members in the order of the record's interface.

const com::DispatchTable& DimensionsFace::Table() const {
  using S = DimensionsFace;
  // This local static, like those in the tables below, is built on the first call, once even if
  // several threads arrive together, and is shared by all objects of the class. It holds member
  // pointers and no object's values, so returning a reference is fine for the life of the program.
  static const auto t = com::DispatchTable::Build<S>("Dimensions")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("FirstRow", &S::SetFirstRow)
                            .Put("LastRow", &S::SetLastRow)
                            .Put("FirstColumn", &S::SetFirstColumn)
                            .Put("LastColumn", &S::SetLastColumn)
                            .Done();
  return t;
}

const com::DispatchTable& Window2Face::Table() const {
  using S = Window2Face;
  // A property with Put and no Get can be assigned but has no reader in the table.
  static const auto t = com::DispatchTable::Build<S>("Window2")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("OptionFlags", &S::SetOptionFlags)
                            .Put("FirstVisibleRow", &S::SetFirstVisibleRow)
                            .Put("FirstVisibleColumn", &S::SetFirstVisibleColumn)
                            .Put("GridLineColour", &S::SetGridLineColour)
                            .Done();
  return t;
}

const com::DispatchTable& RowFace::Table() const {
  using S = RowFace;
  // Three properties appear twice, once for each direction, so a rename has to change both
  // entries. CustomHeight and ExplicitFormat have no entry, being set as side effects of
  // HeightInPoints and ExtendedFormatIndex.
  static const auto t = com::DispatchTable::Build<S>("Row")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("RowNumber", &S::SetRowNumber)
                            .Put("FirstColumnNumber", &S::SetFirstColumnNumber)
                            .Get("FirstColumnNumber", &S::FirstColumnNumber)
                            .Put("LastColumnNumber", &S::SetLastColumnNumber)
                            .Get("LastColumnNumber", &S::LastColumnNumber)
                            .Put("Hidden", &S::SetHidden)
                            .Put("HeightInPoints", &S::SetHeightInPoints)
                            .Get("HeightInPoints", &S::HeightInPoints)
                            .Put("ExtendedFormatIndex", &S::SetExtendedFormatIndex)
                            .Put("AdditionalSpaceAbove", &S::SetAdditionalSpaceAbove)
                            .Put("AdditionalSpaceBelow", &S::SetAdditionalSpaceBelow)
                            .Done();
  return t;
}

const com::DispatchTable& INdexFace::Table() const {
  using S = INdexFace;
  // DBCellOffsets is assigned as one whole array, which replaces the previous list.
  static const auto t = com::DispatchTable::Build<S>("INdex")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("FirstRowIndex", &S::SetFirstRowIndex)
                            .Put("LastRowIndex", &S::SetLastRowIndex)
                            .Put("DefColumnRecordOffset", &S::SetDefColumnRecordOffset)
                            .Put("DBCellOffsets", &S::SetDBCellOffsets)
                            .Done();
  return t;
}

const com::DispatchTable& DefaultColWidthFace::Table() const {
  using S = DefaultColWidthFace;
  // Nothing can be assigned, as DefaultColWidth::WriteTo writes a constant width.
  static const auto t = com::DispatchTable::Build<S>("DefaultColWidth")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Done();
  return t;
}

const com::DispatchTable& DBCellFace::Table() const {
  using S = DBCellFace;
  // CellOffsets stands before RowOffset although the record's bytes have them the other way round;
  // the table order is separate from the byte order.
  static const auto t = com::DispatchTable::Build<S>("DBCell")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("CellOffsets", &S::SetCellOffsets)
                            .Put("RowOffset", &S::SetRowOffset)
                            .Done();
  return t;
}

const com::DispatchTable& MergedCellsFace::Table() const {
  using S = MergedCellsFace;
  // One call to Serialize can yield several records or none, depending on the number of ranges.
  static const auto t = com::DispatchTable::Build<S>("MergedCells")
                            .Method("Serialize", &S::Serialize)
                            .Put("MergedCells", &S::SetMergedCells)
                            .Done();
  return t;
}

const com::DispatchTable& ColInfoFace::Table() const {
  using S = ColInfoFace;
  // A Width above 255 is capped when the record is written.
  static const auto t = com::DispatchTable::Build<S>("ColInfo")
                            .Method("Serialize", &S::Serialize)
                            .Put("FirstColumn", &S::SetFirstColumn)
                            .Put("LastColumn", &S::SetLastColumn)
                            .Put("Width", &S::SetWidth)
                            .Put("CellStyle", &S::SetCellStyle)
                            .Put("Hidden", &S::SetHidden)
                            .Done();
  return t;
}

const com::DispatchTable& SCLFace::Table() const {
  using S = SCLFace;
  // SCL::WriteTo writes the two terms as stored and does not reduce them, so 75/100 and 3/4 give
  // different bytes for the same ratio.
  static const auto t = com::DispatchTable::Build<S>("SCL")
                            .Method("Serialize", &S::Serialize)
                            .Put("Numerator", &S::SetNumerator)
                            .Put("Denominator", &S::SetDenominator)
                            .Done();
  return t;
}

const com::DispatchTable& SelectionFace::Table() const {
  using S = SelectionFace;
  static const auto t = com::DispatchTable::Build<S>("Selection")
                            .Method("Serialize", &S::Serialize)
                            .Put("Row", &S::SetRow)
                            .Put("Column", &S::SetColumn)
                            .Done();
  return t;
}

const com::DispatchTable& NumberFace::Table() const {
  using S = NumberFace;
  // Shares its property names with the RK table, but Value here takes any double where RKFace
  // takes a limited whole number.
  static const auto t = com::DispatchTable::Build<S>("Number")
                            .Method("Serialize", &S::Serialize)
                            .Put("Row", &S::SetRow)
                            .Put("Column", &S::SetColumn)
                            .Put("CellStyle", &S::SetCellStyle)
                            .Put("Value", &S::SetValue)
                            .Done();
  return t;
}

const com::DispatchTable& RKFace::Table() const {
  using S = RKFace;
  static const auto t = com::DispatchTable::Build<S>("RK")
                            .Method("Serialize", &S::Serialize)
                            .Put("Row", &S::SetRow)
                            .Put("Column", &S::SetColumn)
                            .Put("CellStyle", &S::SetCellStyle)
                            .Put("Value", &S::SetValue)
                            .Done();
  return t;
}

const com::DispatchTable& BlankFace::Table() const {
  using S = BlankFace;
  static const auto t = com::DispatchTable::Build<S>("Blank")
                            .Method("Serialize", &S::Serialize)
                            .Put("Row", &S::SetRow)
                            .Put("Column", &S::SetColumn)
                            .Put("CellStyle", &S::SetCellStyle)
                            .Done();
  return t;
}

const com::DispatchTable& LabelSSTFace::Table() const {
  using S = LabelSSTFace;
  static const auto t = com::DispatchTable::Build<S>("LabelSST")
                            .Method("Serialize", &S::Serialize)
                            .Put("Row", &S::SetRow)
                            .Put("Column", &S::SetColumn)
                            .Put("CellStyle", &S::SetCellStyle)
                            .Put("SSTIndex", &S::SetSSTIndex)
                            .Done();
  return t;
}

const com::DispatchTable& SetupFace::Table() const {
  using S = SetupFace;
  // The entries run in the order in which Setup::WriteTo puts the fields into the record.
  static const auto t = com::DispatchTable::Build<S>("Setup")
                            .Method("Serialize", &S::Serialize)
                            .Put("PaperSize", &S::SetPaperSize)
                            .Put("ScaleFactor", &S::SetScaleFactor)
                            .Put("StartPage", &S::SetStartPage)
                            .Put("FitPagesWide", &S::SetFitPagesWide)
                            .Put("FitPagesHigh", &S::SetFitPagesHigh)
                            .Put("OptionFlags", &S::SetOptionFlags)
                            .Put("HorizontalDpi", &S::SetHorizontalDpi)
                            .Put("VerticalDpi", &S::SetVerticalDpi)
                            .Put("HeaderMargin", &S::SetHeaderMargin)
                            .Put("FooterMargin", &S::SetFooterMargin)
                            .Put("Copies", &S::SetCopies)
                            .Done();
  return t;
}

const com::DispatchTable& CalcmodeFace::Table() const {
  using S = CalcmodeFace;
  static const auto t = com::DispatchTable::Build<S>("Calcmode")
                            .Method("Serialize", &S::Serialize)
                            .Done();
  return t;
}

const com::DispatchTable& PrintGridLinesFace::Table() const {
  using S = PrintGridLinesFace;
  // PrintLines changes the first of the two records that Serialize returns.
  static const auto t = com::DispatchTable::Build<S>("PrintGridLines")
                            .Method("Serialize", &S::Serialize)
                            .Put("PrintLines", &S::SetPrintLines)
                            .Done();
  return t;
}

template <class Kind>
const com::DispatchTable& Value16Face<Kind>::Table() const {
  using S = Value16Face<Kind>;
  // Kind supplies both the class name and the property name, so one body serves all the
  // single-word records. Each instantiation has a static table of its own.
  static const auto t = com::DispatchTable::Build<S>(Kind::kClass)
                            .Method("Serialize", &S::Serialize)
                            .Put(Kind::kProperty, &S::SetValue)
                            .Done();
  return t;
}

template <class Kind>
const com::DispatchTable& MarginFace<Kind>::Table() const {
  using S = MarginFace<Kind>;
  // Here only the class name varies; the property is called Value for all four margins.
  static const auto t = com::DispatchTable::Build<S>(Kind::kClass)
                            .Method("Serialize", &S::Serialize)
                            .Put("Value", &S::SetValue)
                            .Done();
  return t;
}

template <class Kind>
const com::DispatchTable& HeaderFooterFace<Kind>::Table() const {
  using S = HeaderFooterFace<Kind>;
  // The property is named Header for the footer class too.
  static const auto t = com::DispatchTable::Build<S>(Kind::kClass)
                            .Method("Serialize", &S::Serialize)
                            .Put("Header", &S::SetHeader)
                            .Done();
  return t;
}

// The template bodies are in this source file, so other files can link only against the kinds
// instantiated in this list. A new kind needs a line here, or its use ends in an unresolved
// symbol.
template class Value16Face<WSBoolKind>;
template class Value16Face<HCenterKind>;
template class Value16Face<VCenterKind>;
template class Value16Face<ProtectKind>;
template class Value16Face<WindowProtectKind>;
template class Value16Face<ScenProtectKind>;
template class Value16Face<ObjectProtectionKind>;
template class Value16Face<PasswordKind>;
template class Value16Face<PrintSheetHeadersKind>;
template class MarginFace<LMarginKind>;
template class MarginFace<RMarginKind>;
template class MarginFace<TMarginKind>;
template class MarginFace<BMarginKind>;
template class HeaderFooterFace<HeaderKind>;
template class HeaderFooterFace<FooterKind>;

}  // namespace kxbiff
