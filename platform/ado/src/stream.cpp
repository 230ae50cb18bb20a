// ADODB.Stream over a byte buffer (see stream.h).
#include "ado/stream.h"

#include <fstream>
#include <filesystem>
#include <iterator>

#include "com/safearray.h"
#include "com/strings.h"
#include "object_errors.h"

namespace ado {

using com::Variant;

namespace {

// Keeps a stream's contents as bytes in memory, with one position that reads and writes share.
// Text is encoded on its way into the buffer and decoded on its way out according to the charset,
// while binary reads and writes move the bytes as they are. Open must come before anything that
// touches the buffer. Files are handled whole: LoadFromFile replaces the buffer and SaveToFile
// writes all of it, wherever the position is.
constexpr const char* kSource = "ADODB.Stream";

[[noreturn]] void Fail(com::HRESULT hr, const std::string& text) { throw com::ComError(hr, kSource, text); }

enum class Encoding { Utf16, Utf8, Ascii, Cp1252, Latin1 };

// Names match in any case. An unknown one throws instead of falling back to a default, which lets
// SetCharset use this as its check.
Encoding EncodingOf(std::string_view charset) {
  if (com::EqualsNoCase(charset, "unicode") || com::EqualsNoCase(charset, "utf-16")) return Encoding::Utf16;
  if (com::EqualsNoCase(charset, "utf-8")) return Encoding::Utf8;
  if (com::EqualsNoCase(charset, "us-ascii") || com::EqualsNoCase(charset, "ascii")) return Encoding::Ascii;
  if (com::EqualsNoCase(charset, "windows-1252")) return Encoding::Cp1252;
  if (com::EqualsNoCase(charset, "iso-8859-1") || com::EqualsNoCase(charset, "latin1")) return Encoding::Latin1;
  Fail(adErrInvalidArgument, "The character set '" + std::string(charset) + "' is not supported.");
}

std::string Encode(const std::string& text, Encoding e) {
  switch (e) {
    case Encoding::Utf16: return com::Utf8ToUtf16LeBytes(text);
    case Encoding::Utf8: return text;
    case Encoding::Ascii: {
      std::string out = com::Utf8ToCp1252(text);
      // Going through the one-byte code page first makes each accented letter a single '?': "é" is
      // the one byte E9 here, but two bytes in UTF-8.
      for (char& c : out) if (static_cast<unsigned char>(c) >= 0x80) c = '?';
      return out;
    }
    case Encoding::Cp1252: case Encoding::Latin1: return com::Utf8ToCp1252(text);
  }
  return text;
}

std::string Decode(std::string_view bytes, Encoding e) {
  switch (e) {
    case Encoding::Utf16: return com::Utf16LeBytesToUtf8(bytes);
    case Encoding::Utf8: return std::string(bytes);
    // The one-byte charsets decode alike, so under us-ascii a byte above 7F is still read as
    // Windows-1252.
    default: return com::Cp1252ToUtf8(bytes);
  }
}

}  // namespace

void Stream::RequireOpen() const {
  if (!open_) detail::RaiseObjectError(adErrObjectClosed, kSource);
}
void Stream::RequireType(std::int32_t type) const {
  // Checked first, so a closed stream reports that it is closed and not that its type is wrong.
  RequireOpen();
  if (type_ != type) detail::RaiseObjectError(adErrIllegalOperation, kSource);
}

// The four unnamed parameters are accepted and ignored.
void Stream::Open(const Variant& source, const Variant&, const Variant&, const Variant&, const Variant&) {
  if (open_) detail::RaiseObjectError(adErrObjectOpen, kSource);
  if (!source.IsMissing() && !source.IsEmpty())
    Fail(adErrInvalidArgument, "A stream opens empty here; load a file with LoadFromFile.");
  bytes_.clear();
  position_ = 0;
  open_ = true;
}

// Closing a closed stream raises an error. The type, charset and line separator are kept for the
// next Open.
void Stream::Close() {
  RequireOpen();
  open_ = false;
  bytes_.clear();
  position_ = 0;
}

void Stream::SetType(std::int32_t type) {
  if (type != adTypeBinary && type != adTypeText)
    detail::RaiseObjectError(adErrInvalidArgument, kSource);
  // While the stream is open, the type can change only at position 0; a closed stream takes it at
  // once.
  if (open_ && position_ != 0) detail::RaiseObjectError(adErrIllegalOperation, kSource);
  type_ = type;
}

void Stream::SetCharset(const std::string& charset) {
  // Called for its exception alone, before the name is stored, so a bad name leaves the old
  // charset in place.
  EncodingOf(charset);
  if (open_ && position_ != 0) detail::RaiseObjectError(adErrIllegalOperation, kSource);
  charset_ = charset;
}

std::int32_t Stream::Position() const { RequireOpen(); return static_cast<std::int32_t>(position_); }
void Stream::SetPosition(std::int32_t p) {
  RequireOpen();
  if (p < 0) detail::RaiseObjectError(adErrInvalidArgument, kSource);
  position_ = static_cast<std::size_t>(p);
  // A position past the end grows the data with zero bytes: with 3 bytes, setting 5 adds two zeros
  // and Size becomes 5.
  if (position_ > bytes_.size()) bytes_.resize(position_);
}
std::int32_t Stream::Size() const { RequireOpen(); return static_cast<std::int32_t>(bytes_.size()); }
bool Stream::EOS() const { RequireOpen(); return position_ >= bytes_.size(); }
void Stream::SetEOS() { RequireOpen(); bytes_.resize(position_); }

void Stream::LoadFromFile(const std::string& path) {
  RequireOpen();
  std::ifstream in(path, std::ios::binary);
  // Thrown before the buffer is touched, so a file that cannot be opened leaves the contents and
  // position as they were.
  if (!in) Fail(adErrFileNotFound, "File could not be opened: " + path);
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  position_ = 0;
}

void Stream::SaveToFile(const std::string& path, std::optional<std::int32_t> options) {
  RequireOpen();
  std::error_code ec;
  // Without options an existing file is refused; an option other than adSaveCreateNotExist
  // replaces it. If the existence check itself fails, it counts as "not there" and the open below
  // decides.
  if (options.value_or(adSaveCreateNotExist) == adSaveCreateNotExist && std::filesystem::exists(path, ec))
    Fail(adErrWriteFile, "Write to file failed: " + path + " exists.");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  if (!out) Fail(adErrWriteFile, "Write to file failed: " + path);
}

Variant Stream::Read(std::optional<std::int32_t> count) {
  RequireType(adTypeBinary);
  std::size_t left = bytes_.size() - std::min(position_, bytes_.size());
  // A missing or negative count takes all that is left. With 10 bytes, position 8 and a count of
  // 5, left and n are both 2.
  std::size_t n = count && *count >= 0 ? std::min<std::size_t>(left, static_cast<std::size_t>(*count)) : left;
  // A count of 0 before the end gives an empty array instead. Returning here also keeps &*b below
  // from being formed at the end of the buffer.
  if (n == 0 && left == 0) return Variant::Null();  // nothing left: Null, as the object model answers
  auto b = bytes_.begin() + static_cast<std::ptrdiff_t>(position_);
  com::SafeArray a = com::SafeArray::FromBytes(std::span<const std::uint8_t>(&*b, n));
  position_ += n;
  return Variant(std::move(a));
}

// Overwrites from the position on; nothing is shifted. With 4 bytes, position 3 and 2 bytes to
// write, the buffer grows to 5 and the position ends at 5. Bytes beyond the written range stay.
void Stream::Insert(const std::string& bytes) {
  if (position_ + bytes.size() > bytes_.size()) bytes_.resize(position_ + bytes.size());
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
  position_ += bytes.size();
}

void Stream::Write(const Variant& bytes) {
  RequireType(adTypeBinary);
  const Variant& v = bytes.Deref();
  // Null and Empty write nothing and raise no error; other values must be byte arrays.
  if (v.IsNull() || v.IsEmpty()) return;
  if (!v.IsArray() || v.RawArray()->elementType() != com::VT_UI1)
    detail::RaiseObjectError(adErrInvalidArgument, kSource);
  const auto& b = v.RawArray()->bytes();
  Insert(std::string(b.begin(), b.end()));
}

std::string Stream::Separator() const {
  Encoding e = EncodingOf(charset_);
  std::string sep = lineSeparator_ == adLF ? "\n" : lineSeparator_ == adCR ? "\r" : "\r\n";
  // Encoded like the text, so that ReadText can look for it in the raw bytes before decoding.
  return Encode(sep, e);
}

void Stream::WriteText(const std::string& text, std::optional<std::int32_t> options) {
  RequireType(adTypeText);
  Encoding e = EncodingOf(charset_);
  // The byte order mark goes only into an empty buffer, so later writes do not repeat it. UTF-8
  // text is written without one.
  if (e == Encoding::Utf16 && bytes_.empty()) Insert("\xFF\xFE");
  Insert(Encode(text, e));
  if (options.value_or(adWriteChar) == adWriteLine) Insert(Separator());
}

std::string Stream::ReadText(std::optional<std::int32_t> count) {
  RequireType(adTypeText);
  Encoding e = EncodingOf(charset_);
  // A mark is skipped only when reading from the very start, and the position moves past it, so it
  // never shows up in the text.
  if (e == Encoding::Utf16 && position_ == 0 && bytes_.size() >= 2 && bytes_[0] == 0xFF && bytes_[1] == 0xFE) position_ = 2;
  if (e == Encoding::Utf8 && position_ == 0 && bytes_.size() >= 3 && bytes_[0] == 0xEF && bytes_[1] == 0xBB && bytes_[2] == 0xBF) position_ = 3;
  std::string_view rest(reinterpret_cast<const char*>(bytes_.data()) + std::min(position_, bytes_.size()),
                        bytes_.size() - std::min(position_, bytes_.size()));
  std::int32_t n = count.value_or(adReadAll);
  if (n == adReadLine) {
    std::string sep = Separator();
    auto at = rest.find(sep);
    std::string_view line = rest.substr(0, at);
    // The separator is consumed but not returned: from "ab\r\ncd" in UTF-8 the first call gives
    // "ab" and moves by 4, the second gives "cd" and moves by 2. A last line without a separator
    // runs to the end.
    position_ += line.size() + (at == std::string_view::npos ? 0 : sep.size());
    return Decode(line, e);
  }
  std::string all = Decode(rest, e);
  if (n < 0) {
    position_ = bytes_.size();
    return all;
  }
  std::string part = com::Utf16Left(all, static_cast<std::size_t>(n));
  // The position counts bytes and n does not, so the part is encoded again to learn its length: in
  // UTF-8, reading 1 from "éa" returns "é" and moves by 2.
  position_ += Encode(part, e).size();
  return part;
}

void Stream::SkipLine() { ReadText(adReadLine); }

const com::DispatchTable& Stream::Table() const {
  // Built at the first call and then shared by all streams.
  static const auto table = com::DispatchTable::Build<Stream>("Stream")
                                .Method("Open", &Stream::Open)
                                .Method("Close", &Stream::Close)
                                .Get("State", &Stream::State)
                                .Property("Type", &Stream::Type, &Stream::SetType)
                                .Property("Charset", &Stream::Charset, &Stream::SetCharset)
                                .Property("LineSeparator", &Stream::LineSeparator, &Stream::SetLineSeparator)
                                .Property("Position", &Stream::Position, &Stream::SetPosition)
                                .Get("Size", &Stream::Size)
                                .Get("EOS", &Stream::EOS)
                                .Method("SetEOS", &Stream::SetEOS)
                                .Method("LoadFromFile", &Stream::LoadFromFile)
                                .Method("SaveToFile", &Stream::SaveToFile)
                                .Method("Read", &Stream::Read)
                                .Method("ReadText", &Stream::ReadText)
                                .Method("Write", &Stream::Write)
                                .Method("WriteText", &Stream::WriteText)
                                .Method("SkipLine", &Stream::SkipLine)
                                .Method("Flush", &Stream::Flush)
                                .Done();
  return table;
}

}  // namespace ado
