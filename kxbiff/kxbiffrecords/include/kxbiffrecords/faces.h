// The automation faces of the workbook-globals records: one object per record (`BOF`,
// `Window1`, `Font`, `ExtendedFormat`, `Style`, `BoundSheet`, `Format`, `SST`, `SupBook`,
// `ExternSheet`, `EOF`) with its fields as write-only properties, `Serialize` (the record's bytes as an
// array) and, where the record has them, `SID` and `RecordSize`. Each object holds the
// record's typed form and writes it as the writer does; setting a property writes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "kxbiffrecords/records.h"

namespace kxbiff {

// A byte array as automation passes it.
com::Variant ByteArray(const Bytes& bytes);

// What every face shares: the record, its bytes and sizes.
template <class R>
class RecordFace : public com::Object {
 public:
  com::Variant Serialize() const { return ByteArray(Record().Serialize()); }
  std::int16_t Sid() const { return static_cast<std::int16_t>(Record().SID()); }
  std::int16_t Size() const { return static_cast<std::int16_t>(Record().RecordSize()); }
  const R& Record() const { return record_; }

 protected:
  R record_;
};

class BOFFace : public RecordFace<BOF> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BOF"; }
  void SetDataType(std::int16_t v);
};

class Window1Face : public RecordFace<Window1> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Window1"; }
  void SetHorizontalPosition(std::int16_t v) { record_.HorizontalPosition = static_cast<std::uint16_t>(v); }
  void SetVerticalPosition(std::int16_t v) { record_.VerticalPosition = static_cast<std::uint16_t>(v); }
  void SetWidth(std::int16_t v) { record_.Width = static_cast<std::uint16_t>(v); }
  void SetHeight(std::int16_t v) { record_.Height = static_cast<std::uint16_t>(v); }
  void SetActiveWorksheet(std::int16_t v) { record_.ActiveWorksheet = static_cast<std::uint16_t>(v); }
  void SetFirstVisibleWorksheet(std::int16_t v) { record_.FirstVisibleWorksheet = static_cast<std::uint16_t>(v); }
  void SetSelectedWorksheets(std::int16_t v) { record_.SelectedWorksheets = static_cast<std::uint16_t>(v); }
  void SetTabWidth(std::int16_t v) { record_.TabWidth = static_cast<std::uint16_t>(v); }
  // True ORs the flag's bit in; false changes nothing, so a flag once set stays set.
  void SetWindowHidden(bool v) { Flag(Window1::kHidden, v); }
  void SetIconic(bool v) { Flag(Window1::kIconic, v); }
  void SetHorizontalScrollBar(bool v) { Flag(Window1::kHorizontalScrollBar, v); }
  void SetVerticalScrollBar(bool v) { Flag(Window1::kVerticalScrollBar, v); }
  void SetDisplayTabsAtBottom(bool v) { Flag(Window1::kTabsAtBottom, v); }

 private:
  void Flag(std::uint16_t bit, bool v) { if (v) record_.SetOption(bit, true); }
};

// A face whose RecordSize is the size its last Serialize wrote (0 before the first).
template <class R>
class SizedOnWriteFace : public RecordFace<R> {
 public:
  com::Variant Serialize() const {
    const Bytes bytes = this->Record().Serialize();
    lastSize_ = static_cast<std::int16_t>(bytes.size());
    return ByteArray(bytes);
  }
  std::int16_t Size() const { return lastSize_; }

 private:
  mutable std::int16_t lastSize_ = 0;
};

class FontFace : public SizedOnWriteFace<Font> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Font"; }
  // Whole points (a fraction is rounded as any whole-number property's, halves to the even
  // one); stored as twips (× 20). Read back in whole points, halves to the even one.
  void SetSize(std::int16_t points);
  std::int16_t GetSize() const;
  // Bit 0 (bold) also sets the weight to 700.
  void SetAttributes(std::int16_t v);
  void SetColourIndex(std::int16_t v) { record_.ColourIndex = static_cast<std::uint16_t>(v); }
  void SetBoldWeight(std::int16_t v) { record_.Weight = static_cast<std::uint16_t>(v); }
  void SetEscapement(std::int16_t v) { record_.Escapement = static_cast<std::uint16_t>(v); }
  void SetUnderline(std::uint8_t v) { record_.Underline = v; }
  void SetFamily(std::uint8_t v) { record_.Family = v; }
  void SetCharset(std::uint8_t v) { record_.Charset = v; }
  void SetFontName(const std::string& v);
};

// The XF keeps each component apart and packs the record's words from them at every change.
class ExtendedFormatFace : public RecordFace<ExtendedFormat> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExtendedFormat"; }
  void SetFontIndex(std::int16_t v) { record_.FontIndex = static_cast<std::uint16_t>(v); }
  void SetFormatIndex(std::int16_t v) { record_.FormatIndex = static_cast<std::uint16_t>(v); }
  void SetCellIsLocked(bool v) { Bit(record_.TypeProtection, 0x0001, v); }
  void SetFormulaHidden(bool v) { Bit(record_.TypeProtection, 0x0002, v); }
  // 1: a style XF (no parent, 0xFFF); anything else clears the style bit only.
  void SetStyleType(std::int16_t v);
  void SetHorizontalAlignment(std::uint8_t v) { horizontal_ = v; Pack(); }
  void SetWrapText(bool v) { wrap_ = v ? 8 : 0; Pack(); }
  void SetVerticalAlignment(std::uint8_t v);
  void SetTextRotationAngle(std::uint8_t v) { record_.Rotation = v; }
  void SetStackText(bool v) { if (v) record_.Rotation = 255; }
  void SetUsedAttribute(std::uint8_t v) { record_.UsedAttribute = v; }
  void SetLeftLineStyle(std::int16_t v) { Line(left_, v); }
  void SetRightLineStyle(std::int16_t v) { Line(right_, v); }
  void SetTopLineStyle(std::int16_t v) { Line(top_, v); }
  void SetBottomLineStyle(std::int16_t v) { Line(bottom_, v); }
  void SetDiagTopLeft(std::int16_t v) { Line(diagDown_, v); }
  void SetDiagTopRight(std::int16_t v) { Line(diagUp_, v); }
  void SetDiagLineStyle(std::int16_t v) { Line(diagStyle_, v); }
  void SetLeftLineColour(std::int16_t v) { Component(leftColour_, v); }
  void SetRightLineColour(std::int16_t v) { Component(rightColour_, v); }
  void SetTopLineColour(std::int16_t v) { Component(topColour_, v); }
  void SetBottomLineColour(std::int16_t v) { Component(bottomColour_, v); }
  void SetDiagLineColour(std::int16_t v) { Component(diagColour_, v); }
  void SetFillPattern(std::int16_t v) { Component(fill_, v); }
  void SetPatternForeColour(std::int16_t v) { Component(fore_, v); }
  void SetPatternBackColour(std::int16_t v) { Component(back_, v); }

 private:
  static void Bit(std::uint16_t& word, std::uint16_t bit, bool on) { word = on ? (word | bit) : (word & ~bit); }
  void Line(std::uint32_t& component, std::int16_t v) { component = static_cast<std::uint8_t>(v); record_.UsedAttribute |= 0x20; Pack(); }
  void Component(std::uint32_t& component, std::int16_t v) { component = static_cast<std::uint8_t>(v); Pack(); }
  void Pack();
  std::uint8_t horizontal_ = 0, wrap_ = 0, vertical_ = 0;
  std::uint32_t left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, leftColour_ = 0, rightColour_ = 0, diagDown_ = 0,
                diagUp_ = 0, topColour_ = 0, bottomColour_ = 0, diagColour_ = 0, diagStyle_ = 0, fill_ = 0, fore_ = 0,
                back_ = 0;
};

// STYLE: built-in (StyleType 1, the default) with its identifier, or user-defined with its name.
class StyleFace : public RecordFace<StyleRecord> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Style"; }
  void SetStyleType(std::int16_t v) { record_.StyleType = static_cast<std::uint16_t>(v); }
  // 0–4095 (the word's twelve bits); beyond, the overflow error.
  void SetXFIndex(std::int16_t v);
  void SetBuiltinStyle(std::uint8_t v) { record_.BuiltinStyle = v; }
  void SetUserStyleName(const std::string& v);
};

class BoundSheetFace : public SizedOnWriteFace<BoundSheet> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BoundSheet"; }
  void SetStreamPosition(std::int32_t v) { record_.StreamPosition = static_cast<std::uint32_t>(v); }
  void SetSheetName(const std::string& v);
  void SetVisible(std::uint8_t v) { record_.Visibility |= v; }
};

class FormatFace : public RecordFace<Format> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Format"; }
  void SetIndex(std::int16_t v) { record_.Index = static_cast<std::uint16_t>(v); }
  void SetFormatString(const std::string& v);
};

// The SST record of a given list of strings (the table itself is kxbiff::SST).
class SSTFace : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SST"; }
  com::Variant Serialize() const;
  void SetTotalStringCells(std::int32_t v) { total_ = v; }
  // An array of texts; anything else leaves no strings.
  void SetSharedStrings(const com::Variant& strings);

 private:
  std::int32_t total_ = 0;
  std::vector<std::string> strings_;
};

class SupBookFace : public RecordFace<SupBook> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SupBook"; }
  void SetTotalSheets(std::int16_t v) { record_.TotalSheets = static_cast<std::uint16_t>(v); }
};

class ExternSheetFace : public RecordFace<ExternSheetRecord> {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ExternSheet"; }
  // An array of entries, each an array (or three numbers) of SUPBOOK index, first and last
  // sheet; anything else leaves no entries.
  void SetExternSheets(const com::Variant& entries);
};

class EOFFace : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "EOF"; }
  com::Variant Serialize() const;
  std::int16_t Sid() const { return static_cast<std::int16_t>(sid::kEof); }
  std::int16_t Size() const { return 4; }
};

}  // namespace kxbiff
