// Fonts, number formats and cell styles: the formatting objects callers set and hand to rows,
// cells and columns. Each keeps a changed flag (set by any property assignment, never
// cleared); only changed styles get an XF record of their own when a sheet is written.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "kxbiffrecords/records.h"

namespace kxbiff {

// The writer's default font, kept per thread and copied by every new font.
struct DefaultFontSetting {
  std::string name;
  std::int16_t size = 0;
  std::int32_t colour = 0;
};
DefaultFontSetting& ThreadDefaultFont();

// The writer's object of type T handed over as a Variant: none for Nothing or a missing
// argument; another object is a type mismatch.
template <class T>
com::ComPtr<T> ObjectOf(const com::Variant& v) {
  if (!v.IsObject() || v.IsNothing()) return {};
  auto* p = dynamic_cast<T*>(v.RawDispatch());
  if (!p) throw com::ComError::FromNumber(13);
  return com::ComPtr<T>(p);
}

// The enumerations published with the formatting classes, names and values as callers know them.
enum enumLineStyle : std::int32_t {
  xfbtNone = 0, xfbtThin = 1, xfbtMedium = 2, xfbtDashed = 3, xfbtDotted = 4, xfbtThick = 5, xfbtDouble = 6,
  xfbtHair = 7, xfbtMedium_Dashed = 8, xfbtDashDot = 9, xfbtMedium_DashDot = 10, xfbtDashDotDot = 11,
  xfbtMedium_DashDotDot = 12, xfbtSlanted_DashDot = 13
};
enum enum_H_Alignment : std::int32_t {
  xfhaGeneral = 0, xfhaLeft = 1, xfhaCenter = 2, xfhaRight = 3, xfhaFill = 4, xfhaJustify = 5, xfhaCenterSelection = 6
};
enum enum_V_Alignment : std::int32_t { xfvaTop = 0, xfvaCenter = 1, xfvaBottom = 2, xfvaJustify = 3 };
enum enumFill : std::int32_t {
  xffNone = 0, xffSolid = 1, xffFineDots = 2, xffAltBars = 3, xffSparseDots = 4, xffThickHorizontalBands = 5,
  xffThickVerticalBands = 6, xffThickBackwardDiag = 7, xffThickForwardDiag = 8, xffBigSpots = 9, xffBricks = 10,
  xffThinHorizontalBands = 11, xffThinVerticalBands = 12, xffThinBackwardDiag = 13, xffThinForwardDiag = 14,
  xffSquares = 15, xffDiamonds = 16
};
enum enumType : std::int32_t { xftCell = 0, xftStyle = 1 };
enum enumUsedAttrib : std::int32_t {
  xfuDontUseParentNumberFormat = 1, xfuDontUseParentFont = 2, xfuDontUseParentAlignment = 4,
  xfuDontUseParentBorderLines = 8, xfuDontUseParentBackgroundStyle = 16, xfuDontUseParentCellProtection = 32
};
enum enumFontEscapement : std::int32_t { escNone = 0, escSuperScript = 1, escSubScript = 2 };
enum enumFontUnderlineType : std::int32_t { uNone = 0, uSingle = 1, uDouble = 2, uSingleAccounting = 33, uDoubleAccounting = 34 };
enum enumFontFamily : std::int32_t { ffNone = 0, ffRoman = 1, ffSwiss = 2, ffModern = 3, ffScript = 4, ffDecorative = 5 };
enum enumFontCharacterSet : std::int32_t {
  csANSI = 0, csSymbol = 2, csAppleRoman = 77, csASNI_Japanese = 128, csANSI_Korean_Hangul = 129,
  csANSI_Korean_Johab = 130, csANSI_Chinese_Simplified = 134, csANSI_Chinese_Traditional = 136, csANSI_Greek = 161,
  csANSI_Turkish = 162, csANSI_Vietnamese = 163, csANSI_Hebrew = 177, csANSI_Arabic = 178, csANSI_Baltic = 186,
  csANSI_Cyrillic = 204, csANSI_Thai = 222, csANSI_LatinII = 238, csANSI_LatinI = 255
};
enum enumFontAttributes : std::int32_t { attNormal = 0, attBold = 1, attItalic = 2, attUnderlined = 4, attStruckOut = 8 };
enum enumFontBoldWeight : std::int32_t { cc_400_Normal = 400, cc_700_Bold = 700 };
// Indexes into the default colour palette, and the system colours; cGrey_40 stands before cBlueGrey.
enum enumColours : std::int32_t {
  cBlack = 8, cWhite = 9, cRed = 10, cBrightGreen = 11, cBlue = 12, cYellow = 13, cPink = 14, cTurquoise = 15,
  cDarkRed = 16, cGreen = 17, cDarkBlue = 18, cDarkYellow = 19, cViolet = 20, cTeal = 21, cGrey_25 = 22, cGrey_50 = 23,
  cPeriwinkle = 24, cIvory = 26, cDarkPurple = 28, cCoral = 29, cSkyBlue = 40, cLightTurquoise = 41, cLightGreen = 42,
  cLightYellow = 43, cPaleBlue = 44, cRose = 45, cLavender = 46, cTan = 47, cLightBlue = 48, cAqua = 49, cLime = 50,
  cGold = 51, cLightOrange = 52, cOrange = 53, cGrey_40 = 55, cBlueGrey = 54, cDarkTeal = 56, cSeaGreen = 57,
  cDarkGreen = 58, cOliveGreen = 59, cBrown = 60, cPlum = 61, cIndigo = 62, cGrey_80 = 63, cSystemBorder = 64,
  cSystemBackground = 65, cSystemText = 32767
};

class ExcelFont : public com::Object {
 public:
  ExcelFont();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExcelFont"; }

  struct Fields {
    std::string name;
    std::int16_t size = 0;
    std::int32_t underline = 0, colour = 0, escapement = 0, family = 0, charset = 0;
    bool bold = false, italic = false, struckout = false;
    friend bool operator==(const Fields&, const Fields&) = default;
  };
  const Fields& Get() const noexcept { return f_; }
  bool IsChanged() const noexcept { return changed_; }
  bool Matches(const ExcelFont& other) const { return f_ == other.f_; }
  com::ComPtr<ExcelFont> Clone() const;
  Font Record() const;
  // The FONT record's bytes.
  Bytes Serialize() const { return Record().Serialize(); }

  // Each setter stores the value in the font's field first and then gives it to the FONT
  // record; a value the record cannot hold fails with 6 there, so the property reads the value
  // given while the record, and the changed flag, stay as they were.
  std::string name() const { return f_.name; }
  void SetName(const std::string& v);
  std::int16_t Size() const { return f_.size; }
  void SetSize(std::int16_t v);
  bool Bold() const { return f_.bold; }
  void SetBold(bool v) { f_.bold = rec_.bold = v; changed_ = true; }
  bool Italic() const { return f_.italic; }
  void SetItalic(bool v) { f_.italic = rec_.italic = v; changed_ = true; }
  bool Struckout() const { return f_.struckout; }
  void SetStruckout(bool v) { f_.struckout = rec_.struckout = v; changed_ = true; }
  std::int32_t Colour() const { return f_.colour; }
  void SetColour(std::int32_t v);
  std::int32_t Underline() const { return f_.underline; }
  void SetUnderline(std::int32_t v) { f_.underline = v; rec_.underline = Byte(v); changed_ = true; }
  std::int32_t Escapement() const { return f_.escapement; }
  void SetEscapement(std::int32_t v);
  std::int32_t Family() const { return f_.family; }
  void SetFamily(std::int32_t v) { f_.family = v; rec_.family = Byte(v); changed_ = true; }
  std::int32_t CharacterSet() const { return f_.charset; }
  void SetCharacterSet(std::int32_t v) { f_.charset = v; rec_.charset = Byte(v); changed_ = true; }

 private:
  static std::int32_t Byte(std::int32_t v);
  // The properties as assigned, and what the FONT record holds.
  Fields f_, rec_;
  bool changed_ = false;
};

class ExcelFormat : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExcelFormat"; }
  std::string FormatString() const { return format_; }
  void SetFormatString(const std::string& v);
  std::uint16_t Index() const noexcept { return index_; }
  void SetIndex(std::uint16_t i) noexcept { index_ = i; }
  bool IsChanged() const noexcept { return changed_; }
  bool Matches(const ExcelFormat& other) const { return format_ == other.format_; }
  com::ComPtr<ExcelFormat> Clone() const;
  // The FORMAT record's bytes (its index and text); a format over 250 characters fails with 6.
  Bytes Serialize() const;

 private:
  std::string format_;
  std::uint16_t index_ = 0;
  bool changed_ = false;
};

class ExcelCellStyle : public com::Object {
 public:
  ExcelCellStyle();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExcelCellStyle"; }

  // The fields a match compares (after the font and format indexes are resolved).
  struct Fields {
    std::uint16_t fontIndex = 0, formatIndex = 0;
    bool locked = true, formulaHidden = false;
    std::int32_t styleType = 0, hAlign = 0;
    bool wrap = false;
    std::int32_t vAlign = 2, rotation = 0;
    bool stack = false;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t leftColour = 0, topColour = 0, rightColour = 0, bottomColour = 0, borderColour = 0, borderStyle = 0;
    std::int32_t pattern = 0, patternFore = 64, patternBack = 65, diagColour = 0, diagStyle = 0;
    bool diagDown = false, diagUp = false;
    friend bool operator==(const Fields&, const Fields&) = default;
  };
  struct FieldsHash {
    std::size_t operator()(const Fields& f) const noexcept;
  };
  const Fields& Get() const noexcept { return f_; }
  // The type of one of the workbook's built-in XFs, in the fields and the record; the style
  // stays unchanged.
  void SetBuiltInType(std::int32_t type) noexcept { f_.styleType = x_.styleType = type; }
  std::uint8_t UsedAttribute() const noexcept { return used_; }
  void SetUsedAttribute(std::uint8_t v) { used_ = xfUsed_ = v; changed_ = true; }
  void SetFontIndex(std::uint16_t v) { f_.fontIndex = x_.fontIndex = v; changed_ = true; }
  void SetFormatIndex(std::uint16_t v) { f_.formatIndex = x_.formatIndex = v; changed_ = true; }
  // Vertical alignment bottom, the system pattern colours, locked and a cell XF again, in the
  // fields alone (the record is left as it is); the changed flag stays as it is.
  void ResetDefaults() noexcept {
    f_.vAlign = 2, f_.patternFore = 64, f_.patternBack = 65, f_.locked = true, f_.styleType = 0;
  }
  bool IsChanged() const noexcept;
  bool Matches(const ExcelCellStyle& other) const { return f_ == other.f_; }
  com::ComPtr<ExcelCellStyle> Clone() const;
  // The XF record of this style; cell XFs take every used-attribute bit (0xFC). A value wider
  // than its bits in the record (an alignment, a line style) is cut to them, so it never spills
  // into the field beside it.
  ExtendedFormat Record() const;
  // The XF record's bytes.
  Bytes Serialize() const { return Record().Serialize(); }
  bool HasThickTop() const noexcept { return f_.top == xfbtThick || f_.top == xfbtDouble; }
  bool HasThickBottom() const noexcept { return f_.bottom == xfbtThick || f_.bottom == xfbtDouble; }

  com::ComPtr<ExcelFont> Font() const { return font_; }
  void SetFont(const com::ComPtr<ExcelFont>& f);
  com::ComPtr<ExcelFormat> Format() const { return format_; }
  void SetFormat(const com::ComPtr<ExcelFormat>& f);
  void PutFont(const com::Variant& f) { SetFont(ObjectOf<ExcelFont>(f)); }
  void PutFormat(const com::Variant& f) { SetFormat(ObjectOf<ExcelFormat>(f)); }

  // The public properties. Each setter stores the value in the style's field first and then
  // gives it to the XF record; a value the record cannot hold fails with 6 there, so the
  // property reads the value given while the record, and the changed flag, stay as they were.
  bool CellIsLocked() const { return f_.locked; }
  void SetCellIsLocked(bool v) { Put(&Fields::locked, v); }
  bool FormulaHidden() const { return f_.formulaHidden; }
  void SetFormulaHidden(bool v) { Put(&Fields::formulaHidden, v); }
  std::int32_t StyleType() const { return f_.styleType; }
  void SetStyleType(std::int32_t v) { Put(&Fields::styleType, v, 255); }
  std::int32_t HorizontalAlignment() const { return f_.hAlign; }
  void SetHorizontalAlignment(std::int32_t v) { Put(&Fields::hAlign, v, 255); }
  bool WrapText() const { return f_.wrap; }
  void SetWrapText(bool v) { Put(&Fields::wrap, v); }
  std::int32_t VerticalAlignment() const { return f_.vAlign; }
  void SetVerticalAlignment(std::int32_t v) { Put(&Fields::vAlign, v, 15); }
  std::int32_t TextRotationAngle() const { return f_.rotation; }
  void SetTextRotationAngle(std::int32_t v);
  bool StackText() const { return f_.stack; }
  // Stacking writes 255 into the rotation byte; turning it off gives the byte its angle back.
  void SetStackText(bool v) {
    f_.stack = x_.stack = v;
    xfRotation_ = static_cast<std::uint8_t>(v ? 255 : f_.rotation);
    changed_ = true;
  }
  std::int32_t LeftLineStyle() const { return f_.left; }
  void SetLeftLineStyle(std::int32_t v) { Line(&Fields::left, &Fields::leftColour, v); }
  std::int32_t RightLineStyle() const { return f_.right; }
  void SetRightLineStyle(std::int32_t v) { Line(&Fields::right, &Fields::rightColour, v); }
  std::int32_t TopLineStyle() const { return f_.top; }
  void SetTopLineStyle(std::int32_t v) { Line(&Fields::top, &Fields::topColour, v); }
  std::int32_t BottomLineStyle() const { return f_.bottom; }
  void SetBottomLineStyle(std::int32_t v) { Line(&Fields::bottom, &Fields::bottomColour, v); }
  std::int32_t LeftLineColour() const { return f_.leftColour; }
  void SetLeftLineColour(std::int32_t v) { Put(&Fields::leftColour, v, 127); }
  std::int32_t RightLineColour() const { return f_.rightColour; }
  void SetRightLineColour(std::int32_t v) { Put(&Fields::rightColour, v, 127); }
  std::int32_t TopLineColour() const { return f_.topColour; }
  void SetTopLineColour(std::int32_t v) { Put(&Fields::topColour, v, 127); }
  std::int32_t BottomLineColour() const { return f_.bottomColour; }
  void SetBottomLineColour(std::int32_t v) { Put(&Fields::bottomColour, v, 127); }
  std::int32_t Pattern() const { return f_.pattern; }
  void SetPattern(std::int32_t v) { Put(&Fields::pattern, v, 31); }
  std::int32_t PatternForeColour() const { return f_.patternFore; }
  void SetPatternForeColour(std::int32_t v) { Put(&Fields::patternFore, v, 127); }
  std::int32_t PatternBackColour() const { return f_.patternBack; }
  void SetPatternBackColour(std::int32_t v) { Put(&Fields::patternBack, v, 127); }
  bool DiagLineTopLeftToBottomRight() const { return f_.diagDown; }
  void SetDiagLineTopLeftToBottomRight(bool v) { xfUsed_ |= kBordersUsed; Put(&Fields::diagDown, v); }
  bool DiagLineTopRightToBottomLeft() const { return f_.diagUp; }
  void SetDiagLineTopRightToBottomLeft(bool v) { xfUsed_ |= kBordersUsed; Put(&Fields::diagUp, v); }
  std::int32_t DiagLineStyle() const { return f_.diagStyle; }
  void SetDiagLineStyle(std::int32_t v) { Line(&Fields::diagStyle, &Fields::diagColour, v); }
  std::int32_t DiagLineColour() const { return f_.diagColour; }
  void SetDiagLineColour(std::int32_t v) { Put(&Fields::diagColour, v, 127); }
  std::int32_t BorderLineStyle() const { return f_.borderStyle; }
  void SetBorderLineStyle(std::int32_t v);
  std::int32_t BorderColour() const { return f_.borderColour; }
  void SetBorderColour(std::int32_t v);

 private:
  static std::int32_t Byte(std::int32_t v) { return Range(v, 255); }
  static std::int32_t Range(std::int32_t v, std::int32_t max);
  // The field, then the record: a flag both at once; a number up to `max`, past which the
  // record refuses it with 6 after the field took it.
  void Put(bool Fields::*member, bool v) {
    f_.*member = x_.*member = v;
    changed_ = true;
  }
  void Put(std::int32_t Fields::*member, std::int32_t v, std::int32_t max) {
    f_.*member = v;
    x_.*member = Range(v, max);
    changed_ = true;
  }
  void Line(std::int32_t Fields::*style, std::int32_t Fields::*colour, std::int32_t v);

  // Drawing a line marks the borders used in the XF's used-attribute byte (a style XF's), which
  // otherwise holds what UsedAttribute gave it.
  static constexpr std::uint8_t kBordersUsed = 0x20;
  // The properties as assigned (what the getters answer and matching compares), and what the
  // XF record holds.
  Fields f_, x_;
  std::uint8_t used_ = 0, xfUsed_ = 0;
  // The XF's rotation byte: the angle or the stacking written last.
  std::uint8_t xfRotation_ = 0;
  com::ComPtr<ExcelFont> font_;
  com::ComPtr<ExcelFormat> format_;
  mutable bool changed_ = false;
};

}  // namespace kxbiff
