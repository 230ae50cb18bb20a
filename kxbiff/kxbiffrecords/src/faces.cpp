// The automation faces of the workbook-globals records (see kxbiffrecords/faces.h).
#include "kxbiffrecords/faces.h"

#include <cmath>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/safearray.h"
#include "kxbiffrecords/sst.h"

namespace kxbiff {

namespace {

// Copies the elements of a one-dimensional array in index order, whatever its lower bound. A value
// that is no array, or an array of another rank, gives an empty list instead of an error, so the
// result alone does not tell a caller whether it was handed an array.
std::vector<com::Variant> Elements(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  const com::SafeArray* a = v.IsArray() ? v.RawArray() : nullptr;
  std::vector<com::Variant> out;
  if (!a || a->dims() != 1) return out;
  // Both bounds are inclusive: an array from 1 to 3 gives three elements, and one whose upper
  // bound lies below its lower bound gives none.
  for (std::int32_t i = a->LBound(); i <= a->UBound(); ++i) out.push_back(a->Get({i}));
  return out;
}

}  // namespace

com::Variant ByteArray(const Bytes& bytes) { return com::Variant(com::SafeArray::FromBytes(bytes)); }

// The cast through the unsigned 16-bit type keeps the bits the caller passed: -1 becomes 65,535
// before the enumeration sees it, not a sign-extended value.
void BOFFace::SetDataType(std::int16_t v) { record_.DataType = static_cast<eBOFTypes>(static_cast<std::uint16_t>(v)); }

// Points become twips, 20 to the point. The product is formed in 32 bits so that the range test
// sees its true value: 1,638 points give 32,760 and pass, 1,639 give 32,780 and raise the overflow
// error with the old height kept.
void FontFace::SetSize(std::int16_t points) {
  const std::int32_t twips = std::int32_t{points} * 20;
  if (twips < INT16_MIN || twips > INT16_MAX) throw com::ComError::FromNumber(kErrOverflow);
  record_.HeightTwips = static_cast<std::uint16_t>(static_cast<std::int16_t>(twips));
}

// The inverse of SetSize. The stored word is read as signed, so a height set from negative points
// reads back as 0, as a zero height does.
std::int16_t FontFace::GetSize() const {
  const auto twips = static_cast<std::int16_t>(record_.HeightTwips);
  if (twips < 1) return 0;
  // A height that is no multiple of 20 is rounded under the default rounding mode: 210 twips (10.5
  // points) read as 10, and 230 (11.5) as 12. Positive sizes set through SetSize come back
  // exactly.
  return static_cast<std::int16_t>(std::nearbyint(twips / 20.0));  // halves to the even number
}

void FontFace::SetAttributes(std::int16_t v) {
  record_.Attributes = static_cast<std::uint16_t>(v);
  // Bit 0 also sets the separate weight field to 700. A value without that bit leaves the weight
  // as it stands, so the order of writes to the attributes and the weight matters.
  if (v & 1) record_.Weight = 700;
}

void FontFace::SetFontName(const std::string& v) {
  // The limit counts UTF-16 units, not UTF-8 bytes: 200 accented letters pass though they take 400
  // bytes, while a character outside the 16-bit range counts as two. The test comes before the
  // assignment, so a refused name leaves the old one.
  if (BiffString(v).Count() > 255) throw com::ComError::FromNumber(kErrOverflow);
  record_.FontName = v;
}

void ExtendedFormatFace::SetStyleType(std::int16_t v) {
  // The low four bits survive apart from the style bit 0x0004, which is set, and the upper twelve
  // bits, the parent index, become 0xFFF, the format's mark for a style that has no parent. So
  // 0x0001 turns into 0xFFF5.
  if (v == 1) record_.TypeProtection = static_cast<std::uint16_t>((record_.TypeProtection & 0x000F) | 0x0004 | 0xFFF0);
  else record_.TypeProtection &= static_cast<std::uint16_t>(~0x0004);
}

// The alignment takes the high half of the alignment byte, so 2 is kept as 0x20. At 16 the product
// would no longer fit the byte, hence the overflow error. The value is held already shifted, and
// Pack ORs it in as it is.
void ExtendedFormatFace::SetVerticalAlignment(std::uint8_t v) {
  if (v >= 16) throw com::ComError::FromNumber(kErrOverflow);
  vertical_ = static_cast<std::uint8_t>(v * 16);
  Pack();
}

// Rebuilds the packed record fields from the separate members, so a setter that changes one of
// these members must call it before the record is serialized. Apart from the two diagonal flags
// nothing is masked here: each member must already fit its bit field, or it would spill into the
// next one.
void ExtendedFormatFace::Pack() {
  record_.Alignment = static_cast<std::uint8_t>(horizontal_ | wrap_ | vertical_);
  // Four line styles of 4 bits each, two colours of 7 bits, then the diagonal flags in bits 30 and
  // 31. With all four styles 1, both colours 64 and no diagonals, the result is 0x20401111.
  record_.Border1 = left_ | right_ << 4 | top_ << 8 | bottom_ << 12 | leftColour_ << 16 | rightColour_ << 23 |
                    (diagDown_ & 1) << 30 | (diagUp_ & 1) << 31;
  // Three 7-bit colours, the diagonal style from bit 21 and the fill pattern from bit 26; bit 25
  // stays clear. Colours of 64, no diagonal style and fill 1 give 0x04102040.
  record_.Border2 = topColour_ | bottomColour_ << 7 | diagColour_ << 14 | diagStyle_ << 21 | fill_ << 26;
  // The foreground colour is in bits 0–6 and the background from bit 7: 64 and 65 give 0x20C0.
  record_.Pattern = static_cast<std::uint16_t>(fore_ | back_ << 7);
}

void BoundSheetFace::SetSheetName(const std::string& v) {
  // BOUNDSHEET counts the name's characters in one byte, which sets this limit. Excel's own limit
  // of 31 characters for a sheet name is not applied here.
  if (BiffString(v).Count() > 255) throw com::ComError::FromNumber(kErrOverflow);
  record_.SheetName = v;
}

void StyleFace::SetXFIndex(std::int16_t v) {
  // The index has 12 bits of its word in the STYLE record, and the top bit marks a built-in style.
  // An index of 4,095 passes; 4,096 or a negative number would reach into the other bits and is
  // refused.
  if (v < 0 || v > 0x0FFF) throw com::ComError::FromNumber(kErrOverflow);
  record_.XFIndex = static_cast<std::uint16_t>(v);
}

void StyleFace::SetUserStyleName(const std::string& v) {
  if (BiffString(v).Count() > 255) throw com::ComError::FromNumber(kErrOverflow);
  record_.UserStyleName = v;
}

void FormatFace::SetFormatString(const std::string& v) {
  // The most a 16-bit character count can express, the same number as BiffString::kMaxUnits.
  if (BiffString(v).Count() > 65535) throw com::ComError::FromNumber(kErrOverflow);
  record_.FormatString = v;
}

void SSTFace::SetSharedStrings(const com::Variant& strings) {
  // The old list goes first, so a value that is no one-dimensional array leaves the table empty.
  strings_.clear();
  // A Null or Empty element becomes an empty string instead of being skipped, since cells refer to
  // strings by position: in "a", Empty, "b" the last must keep index 2.
  for (const auto& s : Elements(strings)) strings_.push_back(s.IsNull() || s.IsEmpty() ? std::string() : s.ToString());
}

com::Variant SSTFace::Serialize() const {
  // The strings as given, in their order: one per element, repeats included.
  BinaryWriter w;
  // The total is written as it was set, not counted from the list, so the caller has to supply it
  // along with the strings.
  SST::WriteStrings(w, static_cast<std::uint32_t>(total_), strings_);
  return ByteArray(w.Take());
}

void ExternSheetFace::SetExternSheets(const com::Variant& entries) {
  // Anything that is no array of entries, or an entry that cannot be read, leaves the entries
  // as they were.
  const com::Variant& v = entries.Deref();
  // This test is needed before Elements, which returns an empty list for a non-array too; that
  // list would then replace the entries. An empty array does pass and clears them.
  if (!v.IsArray()) return;
  // Entries are gathered aside and moved into the record only once all have been read, so a bad
  // one halfway through changes nothing.
  std::vector<tExternSheet> out;
  try {
    for (const auto& e : Elements(v)) {
      const auto parts = Elements(e);
      // Each entry is itself an array of exactly three numbers; one of another length drops the
      // whole assignment without an error.
      if (parts.size() != 3) return;
      // The numbers are read as signed and stored by their bits, so -2 is kept as 0xFFFE.
      out.push_back({static_cast<std::uint16_t>(parts[0].ToInt16()), static_cast<std::uint16_t>(parts[1].ToInt16()),
                     static_cast<std::uint16_t>(parts[2].ToInt16())});
    }
  } catch (const com::ComError&) {
    // Only automation errors, such as a failed conversion, are swallowed here; the caller gets no
    // sign that the assignment was dropped.
    return;
  }
  record_.ExternSheets = std::move(out);
}

com::Variant EOFFace::Serialize() const {
  BinaryWriter w;
  WriteEof(w);
  return ByteArray(w.Take());
}

// The tables, members in the order of the record's interface.

const com::DispatchTable& BOFFace::Table() const {
  using S = BOFFace;
  // Built on the first call and shared by all instances; the static makes the returned reference
  // valid for the rest of the program. The other tables follow the same pattern. The strings are
  // the names automation callers use, so renaming one breaks them, while the C++ method behind it
  // may change its name freely.
  static const auto t = com::DispatchTable::Build<S>("BOF")
                            .Method("Serialize", &S::Serialize)
                            .Put("DataType", &S::SetDataType)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Done();
  return t;
}

const com::DispatchTable& Window1Face::Table() const {
  using S = Window1Face;
  // "ActivewWorksheet" is the published spelling, although the setter behind it is spelled
  // differently.
  static const auto t = com::DispatchTable::Build<S>("Window1")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("HorizontalPosition", &S::SetHorizontalPosition)
                            .Put("VerticalPosition", &S::SetVerticalPosition)
                            .Put("Width", &S::SetWidth)
                            .Put("Height", &S::SetHeight)
                            .Put("ActivewWorksheet", &S::SetActiveWorksheet)
                            .Put("FirstVisibleWorksheet", &S::SetFirstVisibleWorksheet)
                            .Put("SelectedWorksheets", &S::SetSelectedWorksheets)
                            .Put("TabWidth", &S::SetTabWidth)
                            .Put("WindowHidden", &S::SetWindowHidden)
                            .Put("Iconic", &S::SetIconic)
                            .Put("HorizontalScrollBar", &S::SetHorizontalScrollBar)
                            .Put("VerticalScrollBar", &S::SetVerticalScrollBar)
                            .Put("DisplayTabsAtBottom", &S::SetDisplayTabsAtBottom)
                            .Done();
  return t;
}

const com::DispatchTable& FontFace::Table() const {
  using S = FontFace;
  // "Size" is registered twice, for writing and for reading, and means the height in points;
  // S::Size is reached as "RecordSize".
  static const auto t = com::DispatchTable::Build<S>("Font")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("Size", &S::SetSize)
                            .Get("Size", &S::GetSize)
                            .Put("Attributes", &S::SetAttributes)
                            .Put("ColourIndex", &S::SetColourIndex)
                            .Put("Bold_Weight", &S::SetBoldWeight)
                            .Put("Escapement", &S::SetEscapement)
                            .Put("Underline", &S::SetUnderline)
                            .Put("Family", &S::SetFamily)
                            .Put("Charset", &S::SetCharset)
                            .Put("FontName", &S::SetFontName)
                            .Done();
  return t;
}

const com::DispatchTable& ExtendedFormatFace::Table() const {
  using S = ExtendedFormatFace;
  // The setters may be called in any order where they feed Pack, because it recombines all its
  // members each time. The "Botton" spellings are part of the names callers bind to.
  static const auto t = com::DispatchTable::Build<S>("ExtendedFormat")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("FontIndex", &S::SetFontIndex)
                            .Put("FormatIndex", &S::SetFormatIndex)
                            .Put("CellIsLocked", &S::SetCellIsLocked)
                            .Put("FormulaHidden", &S::SetFormulaHidden)
                            .Put("StyleType", &S::SetStyleType)
                            .Put("HorizontalAlignment", &S::SetHorizontalAlignment)
                            .Put("WrapText", &S::SetWrapText)
                            .Put("VerticalAlignment", &S::SetVerticalAlignment)
                            .Put("TextRotationAngle", &S::SetTextRotationAngle)
                            .Put("StackText", &S::SetStackText)
                            .Put("UsedAttribute", &S::SetUsedAttribute)
                            .Put("LeftLineStyle", &S::SetLeftLineStyle)
                            .Put("LeftLineColour", &S::SetLeftLineColour)
                            .Put("RightLineStyle", &S::SetRightLineStyle)
                            .Put("RightLineColour", &S::SetRightLineColour)
                            .Put("TopLineStyle", &S::SetTopLineStyle)
                            .Put("TopLineColour", &S::SetTopLineColour)
                            .Put("BottomLineStyle", &S::SetBottomLineStyle)
                            .Put("BottomLineColour", &S::SetBottomLineColour)
                            .Put("DiagLineTopLeftToBottonRight", &S::SetDiagTopLeft)
                            .Put("DiagLineTopRightToBottonLeft", &S::SetDiagTopRight)
                            .Put("DiagLineStyle", &S::SetDiagLineStyle)
                            .Put("DiagLineColour", &S::SetDiagLineColour)
                            .Put("FillPattern", &S::SetFillPattern)
                            .Put("PatternForeColour", &S::SetPatternForeColour)
                            .Put("PatternBackColour", &S::SetPatternBackColour)
                            .Done();
  return t;
}

const com::DispatchTable& StyleFace::Table() const {
  using S = StyleFace;
  static const auto t = com::DispatchTable::Build<S>("Style")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("StyleType", &S::SetStyleType)
                            .Put("XFIndex", &S::SetXFIndex)
                            .Put("BuiltinStyle", &S::SetBuiltinStyle)
                            .Put("UserStyleName", &S::SetUserStyleName)
                            .Done();
  return t;
}

const com::DispatchTable& BoundSheetFace::Table() const {
  using S = BoundSheetFace;
  static const auto t = com::DispatchTable::Build<S>("BoundSheet")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Put("StreamPosition", &S::SetStreamPosition)
                            .Put("SheetName", &S::SetSheetName)
                            .Put("Visible", &S::SetVisible)
                            .Done();
  return t;
}

const com::DispatchTable& FormatFace::Table() const {
  using S = FormatFace;
  static const auto t = com::DispatchTable::Build<S>("Format")
                            .Method("Serialize", &S::Serialize)
                            .Put("INdex", &S::SetIndex)
                            .Put("FormatString", &S::SetFormatString)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Done();
  return t;
}

const com::DispatchTable& SSTFace::Table() const {
  using S = SSTFace;
  // Both properties should be set before Serialize, as neither is derived from the other.
  static const auto t = com::DispatchTable::Build<S>("SST")
                            .Method("Serialize", &S::Serialize)
                            .Put("TotalStringCells", &S::SetTotalStringCells)
                            .Put("SharedStrings", &S::SetSharedStrings)
                            .Done();
  return t;
}

const com::DispatchTable& SupBookFace::Table() const {
  using S = SupBookFace;
  static const auto t = com::DispatchTable::Build<S>("SupBook")
                            .Method("Serialize", &S::Serialize)
                            .Put("TotalSheets", &S::SetTotalSheets)
                            .Done();
  return t;
}

const com::DispatchTable& ExternSheetFace::Table() const {
  using S = ExternSheetFace;
  // A put replaces the whole list; there is no member here to add a single entry.
  static const auto t = com::DispatchTable::Build<S>("ExternSheet")
                            .Method("Serialize", &S::Serialize)
                            .Put("ExternSheets", &S::SetExternSheets)
                            .Done();
  return t;
}

const com::DispatchTable& EOFFace::Table() const {
  using S = EOFFace;
  // There is nothing to put: the record carries no settings.
  static const auto t = com::DispatchTable::Build<S>("EOF")
                            .Method("Serialize", &S::Serialize)
                            .Get("SID", &S::Sid)
                            .Get("RecordSize", &S::Size)
                            .Done();
  return t;
}

}  // namespace kxbiff
