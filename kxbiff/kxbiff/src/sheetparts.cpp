// Print setup, headers and footers.
#include <cmath>

#include "com/convert.h"
#include "com/strings.h"
#include "kxbiff/workbook.h"

namespace kxbiff {

// Sets the draft bit and both resolutions together, so it replaces whatever resolution was there:
// 300 for draft, 600 otherwise.
void ExcelPrintSetup::SetPrintDraftQuality(bool v) {
  Option(0x10, v);
  setup_.HorizontalDpi = setup_.VerticalDpi = v ? 300 : 600;
}

// Refuses what a signed 16-bit integer cannot hold, both ends being allowed.
std::int16_t ExcelPrintSetup::Int16(std::int32_t v) {
  if (v < INT16_MIN || v > INT16_MAX) throw BiffError(kErrOverflow, "Overflow");
  return static_cast<std::int16_t>(v);
}

// The check is for a signed value but the field is unsigned: -1 is stored as 65535, while 40000 is
// refused.
void ExcelPrintSetup::SetPaperSize(std::int32_t v) { setup_.PaperSize = static_cast<std::uint16_t>(Int16(v)); }

// The option bits are kept in options_ and joined to the rest only here, on a copy, so setup_ is
// not altered and its own OptionFlags never reach the record.
Bytes ExcelPrintSetup::SetupRecord() const {
  Setup s = setup_;
  s.OptionFlags = options_;
  return s.Serialize();
}

// These properties are put-only; a caller cannot read the print setup back through this table.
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

// An ampersand starts a code in header and footer text, so a literal one is doubled: "R&D" is
// stored as "R&&D".
void ExcelHeaderFooter::AddText(const std::string& text) {
  for (char c : text) {
    text_ += c;
    if (c == '&') text_ += '&';
  }
}

// Appends a font code such as &"Arial,Bold". kStyles must keep the order of the fs constants,
// which index it. A style outside their range leaves the part after the comma empty, and the name
// is not passed through the doubling that AddText does.
void ExcelHeaderFooter::SetFont(const std::string& name, std::optional<std::int32_t> style) {
  static const char* const kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
  const std::int32_t s = style.value_or(fsRegular);
  text_ += "&\"" + name + "," + (s >= fsRegular && s <= fsBoldItalic ? kStyles[s] : "") + "\"";
}

// Empty text gives no record at all. Text that does not open with a section code is put in the
// left section, so "Page" becomes "&LPage". That prefix stays in text_, and a second call finds it
// and adds no other.
Bytes ExcelHeaderFooter::Serialize() {
  if (text_.empty()) return {};
  const std::string_view head(text_.data(), std::min<std::size_t>(2, text_.size()));
  if (head != "&L" && head != "&C" && head != "&R") text_ = "&L" + text_;
  // The cut to 255 comes after the prefix, so the codes count towards the limit as well as the
  // visible text.
  return HeaderFooterRecord{sid_, com::Utf16Left(text_, 255)}.Serialize();
}

// AddText and SetFont append to one string, so a caller must set the font before the text it is
// meant for.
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

}  // namespace kxbiff
