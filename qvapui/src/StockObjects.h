// The font and picture objects the stock controls keep in their Font, MouseIcon and Picture
// properties, with the stream forms a saved control holds: the standard font object's
// ("StdFont": a version byte, charset, style flags, weight, size in ten-thousandths of a point,
// the face name) and the standard picture object's (a "lt" marker, the byte count, the
// picture file's bytes). A "let" of a font stores a clone and a "let" of a picture a copy made
// through that stream form, so a later change to the object given leaves the control alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/guid.h"

namespace qvapui {

// Little-endian reading of a saved stream; false once it has ended.
struct StreamReader {
  std::string_view in;
  std::size_t at = 0;
  bool Bytes(std::size_t n, std::string_view& out);
  template <class T>
  bool Int(T& out) {
    std::string_view b;
    if (!Bytes(sizeof(T), b)) return false;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t(std::uint8_t(b[i])) << (8 * i);
    out = static_cast<T>(v);
    return true;
  }
};
void PutLe(std::string& out, std::uint64_t value, int bytes);
void PutGuid(std::string& out, const com::GUID& g);
bool ReadGuid(StreamReader& r, com::GUID& g);

// The head of every control's stream: the version word 0x0300, then the extent's width and
// height in HIMETRIC (two inches each by default).
struct ControlExtent {
  static constexpr std::uint32_t kDefault = 5080;
  std::uint32_t cx = kDefault, cy = kDefault;
};
void SaveControlHead(std::string& out, const ControlExtent& extent);
// False, with `extent` unchanged, for a newer version or a stream too short for the head.
bool LoadControlHead(StreamReader& r, ControlExtent& extent);

class StockFont final : public com::Object {
 public:
  static constexpr com::CLSID kClsid = com::MakeGuid("0BE35203-8F91-11CE-9DE3-00AA004BB851");
  static constexpr const char* kProgId = "StdFont";
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return kProgId; }

  std::string Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  com::Currency Size() const { return size_; }
  void SetSize(const com::Variant& points);
  bool Bold() const { return weight_ >= 600; }
  void SetBold(bool bold) { weight_ = bold ? 700 : 400; }
  bool Italic() const { return italic_; }
  void SetItalic(bool on) { italic_ = on; }
  bool Underline() const { return underline_; }
  void SetUnderline(bool on) { underline_ = on; }
  bool Strikethrough() const { return strikethrough_; }
  void SetStrikethrough(bool on) { strikethrough_ = on; }
  std::int16_t Weight() const { return weight_; }
  void SetWeight(std::int16_t weight) { weight_ = weight; }
  std::int16_t Charset() const { return charset_; }
  void SetCharset(std::int16_t charset) { charset_ = charset; }

  com::ComPtr<StockFont> Clone() const;
  // A clone of any font object: ours directly, another one read member by member.
  static com::ComPtr<StockFont> CloneOf(com::IDispatch* font);
  void Save(std::string& out) const;
  static com::ComPtr<StockFont> Load(StreamReader& r);

 private:
  std::string name_ = "Tahoma";  // the face the library's pages use
  com::Currency size_{80000};  // 8 points
  std::int16_t weight_ = 400, charset_ = 0;
  bool italic_ = false, underline_ = false, strikethrough_ = false;
};

class StockPicture final : public com::Object {
 public:
  static constexpr com::CLSID kClsid = com::MakeGuid("0BE35204-8F91-11CE-9DE3-00AA004BB851");
  enum Type : std::int16_t { kNone = 0, kBitmap = 1, kIcon = 3 };
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "StdPicture"; }

  // A picture from a picture file's bytes (BMP, GIF, PNG, JPEG or icon); null when the
  // bytes are none of them.
  static com::ComPtr<StockPicture> FromBytes(std::string bytes);
  const std::string& Bytes() const { return bytes_; }
  std::int32_t Handle() const { return handle_; }
  std::int16_t PictureType() const { return type_; }
  // In HIMETRIC (hundredths of a millimetre), from the size in pixels at 96 per inch.
  std::int32_t Width() const { return Himetric(width_); }
  std::int32_t Height() const { return Himetric(height_); }
  com::ComPtr<StockPicture> Copy() const;
  void Save(std::string& out) const;
  static com::ComPtr<StockPicture> Load(StreamReader& r);

 private:
  static std::int32_t Himetric(int pixels) { return (pixels * 2540 + 48) / 96; }
  std::string bytes_;
  std::int16_t type_ = kNone;
  int width_ = 0, height_ = 0;
  std::int32_t handle_ = 0;
};

}  // namespace qvapui
