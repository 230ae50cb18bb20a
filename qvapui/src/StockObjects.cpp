// The stock controls' font and picture objects (StockObjects.h).
#include "StockObjects.h"

#include <atomic>

#include "com/error.h"
#include "com/late.h"

namespace qvapui {
namespace {

// Reads and writes the little-endian stream forms of a control's head, its font and its picture,
// and builds the font and picture objects kept by the stock controls. Loading goes through one
// StreamReader whose position moves on with each read, so fields must be read in exactly the order
// the save functions wrote them. A loader answers false or null at the first field that fails and
// does not rewind the reader. A picture is built from bytes in FromBytes alone, which Load and,
// through it, Copy also use, so its type and size come from the file header each time and are not
// stored in the stream.
constexpr std::uint32_t kPictureMarker = 0x0000746C;  // "lt"
constexpr com::HRESULT kInvalidPropertyValue = com::MakeHResult(0x800A017C);  // "Invalid property value"
constexpr std::uint8_t kItalic = 0x02, kUnderline = 0x04, kStrikethrough = 0x08;

// Most significant byte first: the bytes 01 2C give 300. The caller must have checked that at + n
// lies inside the data, and n may be at most 4.
unsigned Be(std::string_view b, std::size_t at, int n) {
  unsigned v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}
// Starts at the last byte so that it ends up highest: the bytes 2C 01 give 300. Bounds are the
// caller's duty, as for Be.
unsigned Le(std::string_view b, std::size_t at, int n) {
  unsigned v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The kind and pixel size from a picture file's header.
bool Probe(std::string_view b, std::int16_t& type, int& width, int& height) {
  // GIF, PNG, BMP and JPEG all count as bitmaps; only the icon branch changes this.
  type = StockPicture::kBitmap;
  if (b.size() >= 10 && (b.substr(0, 6) == "GIF89a" || b.substr(0, 6) == "GIF87a")) {
    width = static_cast<int>(Le(b, 6, 2));
    height = static_cast<int>(Le(b, 8, 2));
    return true;
  }
  if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
    width = static_cast<int>(Be(b, 16, 4));
    height = static_cast<int>(Be(b, 20, 4));
    return true;
  }
  if (b.size() >= 26 && b.substr(0, 2) == "BM") {
    width = static_cast<int>(Le(b, 18, 4));
    // A BMP stores its height as a signed number, negative when the rows run from the top down. A
    // stored -200 is therefore reported as 200.
    height = static_cast<int>(static_cast<std::int32_t>(Le(b, 22, 4)));
    if (height < 0) height = -height;
    return true;
  }
  // An icon file has no text signature, only the words 0 and 1. The 22 bytes are the 6-byte header
  // and one 16-byte directory entry, and the size comes from that first entry.
  if (b.size() >= 22 && Le(b, 0, 2) == 0 && Le(b, 2, 2) == 1) {  // an icon file
    type = StockPicture::kIcon;
    // The entry has one byte for each side, so 256 is written as 0.
    width = b[6] ? static_cast<unsigned char>(b[6]) : 256;
    height = b[7] ? static_cast<unsigned char>(b[7]) : 256;
    return true;
  }
  if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) {
    // Walks the JPEG segments after the two-byte start marker. The bound of 9 bytes covers
    // everything read in one round: marker, length, sample precision, height and width.
    for (std::size_t at = 2; at + 9 <= b.size();) {
      if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
      const unsigned marker = static_cast<unsigned char>(b[at + 1]);
      // Frame headers use the markers C0 to CF, except C4, C8 and CC, which mean other things and
      // hold no size. The height comes before the width.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        height = static_cast<int>(Be(b, at + 5, 2));
        width = static_cast<int>(Be(b, at + 7, 2));
        return true;
      }
      // The stored length counts its own two bytes but not the marker's two, so a segment of
      // length 16 moves the position by 18.
      at += 2 + Be(b, at + 2, 2);
    }
  }
  return false;
}

std::int32_t NextHandle() {
  // One counter serves the whole process, and being atomic it gives two threads different numbers.
  // The first handle given out is 0x5101.
  static std::atomic<std::int32_t> next{0x5100};
  return ++next;
}

}  // namespace

bool StreamReader::Bytes(std::size_t n, std::string_view& out) {
  // Subtracting keeps a huge n from overflowing, which at + n could do; it relies on at never
  // passing the end. On failure neither the position nor out changes. The view handed out points
  // into the stream, so it lasts only as long as the stream's memory.
  if (in.size() - at < n) return false;
  out = in.substr(at, n);
  at += n;
  return true;
}

void PutLe(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutGuid(std::string& out, const com::GUID& g) {
  // The first three fields are numbers and go low byte first; the last eight bytes keep their
  // order. ReadGuid mirrors this.
  PutLe(out, g.data1, 4);
  PutLe(out, g.data2, 2);
  PutLe(out, g.data3, 2);
  for (std::uint8_t b : g.data4) out.push_back(static_cast<char>(b));
}

bool ReadGuid(StreamReader& r, com::GUID& g) {
  std::string_view tail;
  if (!r.Int(g.data1) || !r.Int(g.data2) || !r.Int(g.data3) || !r.Bytes(8, tail)) return false;
  for (std::size_t i = 0; i < 8; ++i) g.data4[i] = static_cast<std::uint8_t>(tail[i]);
  return true;
}

void SaveControlHead(std::string& out, const ControlExtent& extent) {
  PutLe(out, 0x0300, 4);
  PutLe(out, extent.cx, 4);
  PutLe(out, extent.cy, 4);
}

bool LoadControlHead(StreamReader& r, ControlExtent& extent) {
  std::uint32_t version = 0, cx = 0, cy = 0;
  // A version below 0x0300 is read with the same layout. The values go to locals first, so the
  // extent changes only when all three were read.
  if (!r.Int(version) || version > 0x0300 || !r.Int(cx) || !r.Int(cy)) return false;
  extent = {cx, cy};
  return true;
}

// ---- the font -------------------------------------------------------------------------------

const com::DispatchTable& StockFont::Table() const {
  // Built on the first call and shared by all fonts. Bold and Weight are two views of one field:
  // setting Bold overwrites the weight with 700 or 400, and a weight of 600 or more reads as bold.
  static const auto table = com::DispatchTable::Build<StockFont>("StdFont")
      .Property("Name", &StockFont::Name, &StockFont::SetName, com::DISPID_VALUE)
      .Property("Size", &StockFont::Size, &StockFont::SetSize, 2)
      .Property("Bold", &StockFont::Bold, &StockFont::SetBold, 3)
      .Property("Italic", &StockFont::Italic, &StockFont::SetItalic, 4)
      .Property("Underline", &StockFont::Underline, &StockFont::SetUnderline, 5)
      .Property("Strikethrough", &StockFont::Strikethrough, &StockFont::SetStrikethrough, 6)
      .Property("Weight", &StockFont::Weight, &StockFont::SetWeight, 7)
      .Property("Charset", &StockFont::Charset, &StockFont::SetCharset, 8)
      .Done();
  return table;
}

void StockFont::SetSize(const com::Variant& points) {
  const com::Currency size = points.ToCurrency();
  // A currency value is scaled by 10000, so 8 points is 80000. Zero and negative sizes raise the
  // error before the stored size is touched.
  if (size.scaled <= 0) throw com::ComError(kInvalidPropertyValue);
  size_ = size;
}

com::ComPtr<StockFont> StockFont::Clone() const {
  auto copy = com::MakeObject<StockFont>();
  copy->name_ = name_;
  copy->size_ = size_;
  copy->weight_ = weight_;
  copy->charset_ = charset_;
  copy->italic_ = italic_;
  copy->underline_ = underline_;
  copy->strikethrough_ = strikethrough_;
  return copy;
}

com::ComPtr<StockFont> StockFont::CloneOf(com::IDispatch* font) {
  if (!font) return {};
  if (auto* ours = dynamic_cast<StockFont*>(font)) return ours->Clone();
  // Another font object: what it answers of the font members, the rest as a new font has it.
  auto copy = com::MakeObject<StockFont>();
  com::ComPtr<com::IDispatch> other(font);
  // Each member has its own try, so one that is absent or does not convert keeps the new font's
  // default without stopping the others. A size refused by SetSize likewise leaves 8 points.
  auto read = [&](const char* member, auto apply) {
    try {
      apply(com::Get(other, member));
    } catch (const com::ComError&) {
    }
  };
  read("Name", [&](const com::Variant& v) { copy->name_ = v.ToString(); });
  read("Size", [&](const com::Variant& v) { copy->SetSize(v); });
  read("Weight", [&](const com::Variant& v) { copy->weight_ = v.ToInt16(); });
  read("Italic", [&](const com::Variant& v) { copy->italic_ = v.ToBool(); });
  read("Underline", [&](const com::Variant& v) { copy->underline_ = v.ToBool(); });
  read("Strikethrough", [&](const com::Variant& v) { copy->strikethrough_ = v.ToBool(); });
  read("Charset", [&](const com::Variant& v) { copy->charset_ = v.ToInt16(); });
  return copy;
}

void StockFont::Save(std::string& out) const {
  out.push_back(1);  // version
  PutLe(out, static_cast<std::uint16_t>(charset_), 2);
  // Bold has no flag here, since it is carried by the weight that follows.
  out.push_back(static_cast<char>((italic_ ? kItalic : 0) | (underline_ ? kUnderline : 0) |
                                  (strikethrough_ ? kStrikethrough : 0)));
  PutLe(out, static_cast<std::uint16_t>(weight_), 2);
  PutLe(out, static_cast<std::uint32_t>(size_.scaled), 4);
  // The length is written as a single byte, so the name is cut to the 255 bytes it can count.
  const std::string name = name_.substr(0, 255);
  out.push_back(static_cast<char>(name.size()));
  out += name;
}

com::ComPtr<StockFont> StockFont::Load(StreamReader& r) {
  std::uint8_t version = 0, flags = 0, length = 0;
  std::uint16_t charset = 0, weight = 0;
  std::uint32_t size = 0;
  std::string_view name;
  if (!r.Int(version) || version != 1 || !r.Int(charset) || !r.Int(flags) || !r.Int(weight) || !r.Int(size) ||
      !r.Int(length) || !r.Bytes(length, name))
    return {};
  auto font = com::MakeObject<StockFont>();
  font->charset_ = static_cast<std::int16_t>(charset);
  font->italic_ = flags & kItalic;
  font->underline_ = flags & kUnderline;
  font->strikethrough_ = flags & kStrikethrough;
  font->weight_ = static_cast<std::int16_t>(weight);
  font->size_ = com::Currency{static_cast<std::int64_t>(size)};
  font->name_ = std::string(name);
  return font;
}

// ---- the picture ----------------------------------------------------------------------------

const com::DispatchTable& StockPicture::Table() const {
  static const auto table = com::DispatchTable::Build<StockPicture>("StdPicture")
      .Get("Handle", &StockPicture::Handle, com::DISPID_VALUE)
      .Get("Type", &StockPicture::PictureType, 3)
      .Get("Width", &StockPicture::Width, 4)
      .Get("Height", &StockPicture::Height, 5)
      .Done();
  return table;
}

com::ComPtr<StockPicture> StockPicture::FromBytes(std::string bytes) {
  std::int16_t type = kNone;
  int width = 0, height = 0;
  if (!Probe(bytes, type, width, height)) return {};
  auto picture = com::MakeObject<StockPicture>();
  picture->bytes_ = std::move(bytes);
  picture->type_ = type;
  picture->width_ = width;
  picture->height_ = height;
  // Every picture built gets a number of its own, so a copy has a different handle from its
  // source.
  picture->handle_ = NextHandle();
  return picture;
}

com::ComPtr<StockPicture> StockPicture::Copy() const {
  std::string stream;
  Save(stream);
  StreamReader r{stream};
  return Load(r);
}

void StockPicture::Save(std::string& out) const {
  PutLe(out, kPictureMarker, 4);
  PutLe(out, bytes_.size(), 4);
  out += bytes_;
}

com::ComPtr<StockPicture> StockPicture::Load(StreamReader& r) {
  std::uint32_t marker = 0, size = 0;
  std::string_view bytes;
  // The byte count is checked against what is left in the stream before anything is copied, so a
  // count that is too large gives null. FromBytes then gets its own string, because the view
  // belongs to the stream.
  if (!r.Int(marker) || marker != kPictureMarker || !r.Int(size) || !r.Bytes(size, bytes)) return {};
  return FromBytes(std::string(bytes));
}

}  // namespace qvapui
