/*
 * Holds the fonts, number formats and cell styles of a workbook and packs them into the bit
 * layouts of their records. Fonts and styles keep two sets of values: f_ takes what was assigned,
 * while rec_ or x_ takes what passed its check and is what Record writes. A setter that stores
 * before it checks can therefore throw and still leave the refused value in f_, where Clone meets
 * it again. A style starts with a font and a format of its own, and reports itself changed when
 * either of them has changed.
 */
#include "kxbiff/styles.h"

#include <functional>

namespace kxbiff {

// Each thread has its own setting. The ExcelFont constructor copies from it, so a change affects
// only fonts made afterwards on the same thread.
DefaultFontSetting& ThreadDefaultFont() {
  thread_local DefaultFontSetting setting;
  return setting;
}

// The defaults go into the record values without passing the setters, so they are not
// range-checked here and do not mark the font as changed.
ExcelFont::ExcelFont() {
  const auto& d = ThreadDefaultFont();
  f_.name = d.name;
  f_.size = d.size;
  f_.colour = d.colour;
  rec_ = f_;
}

std::int32_t ExcelFont::Byte(std::int32_t v) {
  if (v < 0 || v > 255) throw BiffError(kErrOverflow, "Overflow");
  return v;
}

// The assigned name is kept even when it is too long; the record then keeps its former name and
// the font is not marked as changed.
void ExcelFont::SetName(const std::string& v) {
  f_.name = v;
  if (BiffString(v).Count() > 255) throw BiffError(kErrOverflow, "A font name has at most 255 characters");
  rec_.name = v;
  changed_ = true;
}

void ExcelFont::SetSize(std::int16_t v) {
  // The upper limit follows from the record's unit of a twentieth of a point: 1638 gives 32760,
  // which still fits a signed 16-bit number, while 1639 would give 32780.
  f_.size = v;
  // A negative size would write a height no reader takes; it is refused like one too large.
  if (v < 0 || v > 1638) throw BiffError(kErrOverflow, "Overflow");
  rec_.size = v;
  changed_ = true;
}

// The range is that of a signed 16-bit number, though Record writes the field unsigned, so -1 ends
// up as 65535.
void ExcelFont::SetColour(std::int32_t v) {
  f_.colour = v;
  if (v < -32768 || v > 32767) throw BiffError(kErrOverflow, "Overflow");
  rec_.colour = v;
  changed_ = true;
}

void ExcelFont::SetEscapement(std::int32_t v) {
  f_.escapement = v;
  if (v < -32768 || v > 32767) throw BiffError(kErrOverflow, "Overflow");
  rec_.escapement = v;
  changed_ = true;
}

// The ten properties through their setters, in this order; a value this font's record refused
// is refused again.
com::ComPtr<ExcelFont> ExcelFont::Clone() const {
  // The new font begins with the calling thread's defaults, which the calls below replace. Since
  // they are ordinary assignments, the clone counts as changed even if this font does not.
  auto c = com::MakeObject<ExcelFont>();
  c->SetBold(f_.bold);
  c->SetCharacterSet(f_.charset);
  c->SetColour(f_.colour);
  c->SetEscapement(f_.escapement);
  c->SetFamily(f_.family);
  c->SetItalic(f_.italic);
  c->SetName(f_.name);
  c->SetSize(f_.size);
  c->SetStruckout(f_.struckout);
  c->SetUnderline(f_.underline);
  return c;
}

// Reads only the checked values, so a refused assignment never shows in the record.
Font ExcelFont::Record() const {
  const Fields& f = rec_;
  Font r;
  // The height is in twentieths of a point: size 10 is written as 200.
  r.HeightTwips = static_cast<std::uint16_t>(f.size * 20);
  // Bold is the weight only; the option flags hold italic and struck out.
  r.Attributes = static_cast<std::uint16_t>((f.italic ? attItalic : 0) | (f.struckout ? attStruckOut : 0));
  r.ColourIndex = static_cast<std::uint16_t>(f.colour);
  r.Weight = f.bold ? cc_700_Bold : cc_400_Normal;
  r.Escapement = static_cast<std::uint16_t>(f.escapement);
  r.Underline = static_cast<std::uint8_t>(f.underline);
  r.Family = static_cast<std::uint8_t>(f.family);
  r.Charset = static_cast<std::uint8_t>(f.charset);
  r.FontName = f.name;
  return r;
}

const com::DispatchTable& ExcelFont::Table() const {
  using S = ExcelFont;
  static const auto table = com::DispatchTable::Build<S>("ExcelFont")
      .Property("CharacterSet", &S::CharacterSet, &S::SetCharacterSet)
      .Property("Bold", &S::Bold, &S::SetBold)
      .Property("Colour", &S::Colour, &S::SetColour)
      .Property("Escapement", &S::Escapement, &S::SetEscapement)
      .Property("Family", &S::Family, &S::SetFamily)
      .Property("Italic", &S::Italic, &S::SetItalic)
      .Property("name", &S::name, &S::SetName)
      .Property("Size", &S::Size, &S::SetSize)
      .Property("Struckout", &S::Struckout, &S::SetStruckout)
      .Property("Underline", &S::Underline, &S::SetUnderline)
      .Done();
  return table;
}

void ExcelFormat::SetFormatString(const std::string& v) {
  // Any length is taken; a format over 250 characters fails when its record is written.
  format_ = v;
  changed_ = true;
}

Bytes ExcelFormat::Serialize() const {
  // The workbook's formats are held to 250 characters; the record itself takes what its 16-bit
  // count holds.
  if (BiffString(format_).Count() > 250)
    throw BiffError(kErrOverflow, "The number format " + format_ + " is longer than 250 characters");
  return Format{index_, format_}.Serialize();
}

// The fields are copied directly, index included, so the clone's record carries the same format
// index. It is marked as changed whether or not this one was.
com::ComPtr<ExcelFormat> ExcelFormat::Clone() const {
  auto c = com::MakeObject<ExcelFormat>();
  c->format_ = format_;
  c->index_ = index_;
  c->changed_ = true;
  return c;
}

const com::DispatchTable& ExcelFormat::Table() const {
  using S = ExcelFormat;
  static const auto table = com::DispatchTable::Build<S>("ExcelFormat")
      .Property("FormatString", &S::FormatString, &S::SetFormatString)
      .Done();
  return table;
}

// The font and the format are never null from here on, because SetFont and SetFormat refuse null;
// Clone relies on this and calls them without a test.
ExcelCellStyle::ExcelCellStyle() : font_(com::MakeObject<ExcelFont>()), format_(com::MakeObject<ExcelFormat>()) {}

// Mixes the fields in a fixed order, so equal styles get equal hashes and the same number in a
// different field normally gives another hash. Each value is widened to 64 bits because the list
// needs a single type. A field left out of the list would cost more collisions but would not
// separate equal styles.
std::size_t ExcelCellStyle::FieldsHash::operator()(const Fields& f) const noexcept {
  std::size_t h = 0;
  auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  for (std::int64_t v : {std::int64_t{f.fontIndex}, std::int64_t{f.formatIndex}, std::int64_t{f.locked},
                         std::int64_t{f.formulaHidden}, std::int64_t{f.styleType}, std::int64_t{f.hAlign},
                         std::int64_t{f.wrap}, std::int64_t{f.vAlign}, std::int64_t{f.rotation}, std::int64_t{f.stack},
                         std::int64_t{f.left}, std::int64_t{f.top}, std::int64_t{f.right}, std::int64_t{f.bottom},
                         std::int64_t{f.leftColour}, std::int64_t{f.topColour}, std::int64_t{f.rightColour},
                         std::int64_t{f.bottomColour}, std::int64_t{f.borderColour}, std::int64_t{f.borderStyle},
                         std::int64_t{f.pattern}, std::int64_t{f.patternFore}, std::int64_t{f.patternBack},
                         std::int64_t{f.diagColour}, std::int64_t{f.diagStyle}, std::int64_t{f.diagDown},
                         std::int64_t{f.diagUp}})
    mix(std::hash<std::int64_t>{}(v));
  return h;
}

// Both ends are allowed. The value is returned so that the check can stand inside an assignment,
// which is then not carried out when it throws.
std::int32_t ExcelCellStyle::Range(std::int32_t v, std::int32_t max) {
  if (v < 0 || v > max) throw BiffError(kErrOverflow, "Overflow");
  return v;
}

// A change in the font or the format is remembered in changed_ the first time it is seen. The
// answer then stays true, even if that font is later replaced by an unchanged one.
bool ExcelCellStyle::IsChanged() const noexcept {
  if (!changed_ && ((font_ && font_->IsChanged()) || (format_ && format_->IsChanged()))) changed_ = true;
  return changed_;
}

// The font is shared and not copied, so later changes the caller makes to it show in this style.
// changed_ is not touched here; IsChanged asks the new font instead.
void ExcelCellStyle::SetFont(const com::ComPtr<ExcelFont>& f) {
  if (!f) throw BiffError(91, "Object variable not set");
  font_ = f;
}

// Shared in the same way as the font, and again without setting changed_.
void ExcelCellStyle::SetFormat(const com::ComPtr<ExcelFormat>& f) {
  if (!f) throw BiffError(91, "Object variable not set");
  format_ = f;
}

// The angle is taken as a byte: a value that is not one fails before anything is stored; one
// above 180 is passed over.
void ExcelCellStyle::SetTextRotationAngle(std::int32_t v) {
  // The two limits act differently: 256 throws, while 200 returns quietly and the former angle
  // stays.
  Byte(v);
  if (v > 180) return;
  f_.rotation = x_.rotation = v;
  xfRotation_ = static_cast<std::uint8_t>(v);
  changed_ = true;
}

// A line drawn while its colour is unset takes the system border colour, in the field and the
// record.
void ExcelCellStyle::Line(std::int32_t Fields::*style, std::int32_t Fields::*colour, std::int32_t v) {
  // The member pointers choose the side, so the sides can share this code. The assigned style is
  // stored first; if the byte check then throws, the record values, the used bits and changed_
  // stay as they were.
  f_.*style = v;
  x_.*style = Byte(v);
  // Colour 0 counts as unset. Removing a line, or drawing one whose colour is already set, leaves
  // the colour alone.
  if (v != xfbtNone && f_.*colour == 0) f_.*colour = x_.*colour = cSystemBorder;
  xfUsed_ |= kBordersUsed;
  changed_ = true;
}

// Sets all four sides at once, replacing any style given to a single side before.
void ExcelCellStyle::SetBorderLineStyle(std::int32_t v) {
  f_.borderStyle = f_.left = f_.right = f_.top = f_.bottom = v;
  Byte(v);
  x_.borderStyle = x_.left = x_.right = x_.top = x_.bottom = v;
  xfUsed_ |= kBordersUsed;
  changed_ = true;
  // Only the common border colour is tested, not those of the sides. With borderColour 0 and a
  // left colour of 10, drawing the border gives every side the system colour, the left one
  // included.
  if (v != xfbtNone && f_.borderColour == 0) SetBorderColour(cSystemBorder);
}

// The limit of 127 is the largest value that fits the seven bits each colour has in Record.
void ExcelCellStyle::SetBorderColour(std::int32_t v) {
  f_.borderColour = f_.leftColour = f_.rightColour = f_.topColour = f_.bottomColour = v;
  Range(v, 127);
  x_.borderColour = x_.leftColour = x_.rightColour = x_.topColour = x_.bottomColour = v;
  changed_ = true;
}

// The indexes, clones of the font and format and the used attribute, then every property
// through its setter in name order: the whole border first, so each side ends as here, except
// that a line drawn without a colour takes the system border colour, as assigning it would.
com::ComPtr<ExcelCellStyle> ExcelCellStyle::Clone() const {
  auto c = com::MakeObject<ExcelCellStyle>();
  // The indexes are copied straight into both sets of values.
  c->f_.fontIndex = c->x_.fontIndex = f_.fontIndex;
  c->f_.formatIndex = c->x_.formatIndex = f_.formatIndex;
  // Cloning the font runs its setters, so a font that holds a refused value makes the whole clone
  // fail here.
  c->font_ = font_->Clone();
  c->format_ = format_->Clone();
  c->SetUsedAttribute(used_);
  // The colour comes before the line style, here and for each side below. In the other order the
  // line would find its colour unset and take the system colour first.
  c->SetBorderColour(f_.borderColour);
  c->SetBorderLineStyle(f_.borderStyle);
  c->SetBottomLineColour(f_.bottomColour);
  c->SetBottomLineStyle(f_.bottom);
  c->SetCellIsLocked(f_.locked);
  c->SetDiagLineColour(f_.diagColour);
  c->SetDiagLineStyle(f_.diagStyle);
  c->SetDiagLineTopLeftToBottomRight(f_.diagDown);
  c->SetDiagLineTopRightToBottomLeft(f_.diagUp);
  c->SetFormulaHidden(f_.formulaHidden);
  c->SetHorizontalAlignment(f_.hAlign);
  c->SetLeftLineColour(f_.leftColour);
  c->SetLeftLineStyle(f_.left);
  c->SetPattern(f_.pattern);
  c->SetPatternBackColour(f_.patternBack);
  c->SetPatternForeColour(f_.patternFore);
  c->SetRightLineColour(f_.rightColour);
  c->SetRightLineStyle(f_.right);
  c->SetStackText(f_.stack);
  c->SetStyleType(f_.styleType);
  c->SetTextRotationAngle(f_.rotation);
  c->SetTopLineColour(f_.topColour);
  c->SetTopLineStyle(f_.top);
  c->SetVerticalAlignment(f_.vAlign);
  c->SetWrapText(f_.wrap);
  // The angle written after the stacking would unstack the clone's text: it keeps this byte.
  c->xfRotation_ = xfRotation_;
  return c;
}

// Packs the checked values into the fields of the extended format record. The masks keep a value
// that is too wide from spilling into its neighbour's bits, at the price of dropping its upper
// bits.
ExtendedFormat ExcelCellStyle::Record() const {
  ExtendedFormat x;
  x.FontIndex = x_.fontIndex;
  x.FormatIndex = x_.formatIndex;
  x.TypeProtection = static_cast<std::uint16_t>((x_.locked ? 0x0001 : 0) | (x_.formulaHidden ? 0x0002 : 0));
  // Type 1 marks a style record and not a cell's format; its upper twelve bits, the parent index,
  // are all set because it has no parent. With the locked bit on and the formula shown, the field
  // is 0xFFF5.
  if (x_.styleType == 1) x.TypeProtection |= 0x0004 | 0xFFF0;
  // Horizontal alignment takes bits 0 to 2, wrapping bit 3 and vertical alignment bits 4 to 6:
  // horizontal 2, wrapped, vertical 1 gives 2 + 8 + 16 = 0x1A.
  x.Alignment = static_cast<std::uint8_t>((x_.hAlign & 7) | (x_.wrap ? 0x08 : 0) | ((x_.vAlign & 7) << 4));
  // Taken from its own byte and not from x_.rotation, since stacked text is also held there.
  x.Rotation = xfRotation_;
  // A cell's format declares all six attribute groups as used; only a style record carries the
  // bits gathered by the setters.
  x.UsedAttribute = x_.styleType == 1 ? xfUsed_ : 0xFC;
  // From the lowest bit up: four bits of line style each for left, right, top and bottom, seven
  // bits each for the left and right colours, then the two diagonal switches. Style 1 on each side
  // with a left colour of 64 and nothing else gives 0x00401111.
  x.Border1 = static_cast<std::uint32_t>(x_.left & 15) | static_cast<std::uint32_t>(x_.right & 15) << 4 |
              static_cast<std::uint32_t>(x_.top & 15) << 8 | static_cast<std::uint32_t>(x_.bottom & 15) << 12 |
              static_cast<std::uint32_t>(x_.leftColour & 127) << 16 |
              static_cast<std::uint32_t>(x_.rightColour & 127) << 23 | (x_.diagDown ? 1u << 30 : 0u) |
              (x_.diagUp ? 1u << 31 : 0u);
  // Three seven-bit colours, the diagonal style at bit 21 and the pattern at bit 26; bit 25 stays
  // clear. The casts to unsigned let the pattern reach bit 31 without overflowing a signed number.
  x.Border2 = static_cast<std::uint32_t>(x_.topColour & 127) | static_cast<std::uint32_t>(x_.bottomColour & 127) << 7 |
              static_cast<std::uint32_t>(x_.diagColour & 127) << 14 |
              static_cast<std::uint32_t>(x_.diagStyle & 15) << 21 | static_cast<std::uint32_t>(x_.pattern & 63) << 26;
  // The foreground takes the low seven bits and the background the next seven: 64 and 65 give 64 +
  // 65 * 128 = 8384.
  x.Pattern = static_cast<std::uint16_t>((x_.patternFore & 127) | (x_.patternBack & 127) << 7);
  return x;
}

// Font and Format are object properties, so they are assigned by reference through PutRef, while
// the plain values use Property.
const com::DispatchTable& ExcelCellStyle::Table() const {
  using S = ExcelCellStyle;
  static const auto table = com::DispatchTable::Build<S>("ExcelCellStyle")
      .Method("Clone", &S::Clone)
      .Get("Font", &S::Font)
      .PutRef("Font", &S::PutFont)
      .Get("Format", &S::Format)
      .PutRef("Format", &S::PutFormat)
      .Property("CellIsLocked", &S::CellIsLocked, &S::SetCellIsLocked)
      .Property("FormulaHidden", &S::FormulaHidden, &S::SetFormulaHidden)
      .Property("StyleType", &S::StyleType, &S::SetStyleType)
      .Property("HorizontalAlignment", &S::HorizontalAlignment, &S::SetHorizontalAlignment)
      .Property("WrapText", &S::WrapText, &S::SetWrapText)
      .Property("VerticalAlignment", &S::VerticalAlignment, &S::SetVerticalAlignment)
      .Property("TextRotationAngle", &S::TextRotationAngle, &S::SetTextRotationAngle)
      .Property("StackText", &S::StackText, &S::SetStackText)
      .Property("LeftLineStyle", &S::LeftLineStyle, &S::SetLeftLineStyle)
      .Property("RightLineStyle", &S::RightLineStyle, &S::SetRightLineStyle)
      .Property("TopLineStyle", &S::TopLineStyle, &S::SetTopLineStyle)
      .Property("BottomLineStyle", &S::BottomLineStyle, &S::SetBottomLineStyle)
      .Property("LeftLineColour", &S::LeftLineColour, &S::SetLeftLineColour)
      .Property("RightLineColour", &S::RightLineColour, &S::SetRightLineColour)
      .Property("TopLineColour", &S::TopLineColour, &S::SetTopLineColour)
      .Property("BottomLineColour", &S::BottomLineColour, &S::SetBottomLineColour)
      .Property("Pattern", &S::Pattern, &S::SetPattern)
      .Property("PatternForeColour", &S::PatternForeColour, &S::SetPatternForeColour)
      .Property("PatternBackColour", &S::PatternBackColour, &S::SetPatternBackColour)
      .Property("DiagLineTopLeftToBottomRight", &S::DiagLineTopLeftToBottomRight, &S::SetDiagLineTopLeftToBottomRight)
      .Property("DiagLineTopRightToBottomLeft", &S::DiagLineTopRightToBottomLeft, &S::SetDiagLineTopRightToBottomLeft)
      .Property("DiagLineStyle", &S::DiagLineStyle, &S::SetDiagLineStyle)
      .Property("DiagLineColour", &S::DiagLineColour, &S::SetDiagLineColour)
      .Property("BorderLineStyle", &S::BorderLineStyle, &S::SetBorderLineStyle)
      .Property("BorderColour", &S::BorderColour, &S::SetBorderColour)
      .Done();
  return table;
}

}  // namespace kxbiff
