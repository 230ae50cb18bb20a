// CString: the library's growable single-byte string buffer. Text that comes in is turned into
// the ANSI code page, one byte per character, and back on the way out. It keeps an explicit
// length inside a buffer that grows exactly to what is needed and never shrinks by itself,
// hands out the buffer's address for calls that fill it, and reads and writes itself as a
// record in an open binary file. Positions and counts are 1-based, as its callers count.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace bvcontrols {

class CString {
 public:
  CString();

  void SetBufferSize(std::int32_t size, bool zeroWhenEmpty);
  std::int32_t BufferSize() const { return bufferSize_; }

  std::string value() const;
  void SetValue(const std::string& text);
  // A zero byte after the content, then the first byte's address.
  char* StrPtr();

  std::int32_t Length() const { return length_; }
  // Longer pads with blanks, shorter cuts.
  void SetLength(std::int32_t length);
  void Clear() { length_ = 0; }
  CString Copy() const;
  void SetFromPointer(const char* bytes, std::int32_t count);

  CString Left(std::int32_t n) const;
  CString Right(std::int32_t n) const;
  CString Mid(std::int32_t start, std::optional<std::int32_t> count = std::nullopt) const;
  // Overwrite in place, never changing the length.
  void LetLeft(std::int32_t n, const std::string& text);
  void SetLeft(std::int32_t n, const CString& source);
  void LetRight(std::int32_t n, const std::string& text);
  void SetRight(std::int32_t n, const CString& source);
  void LetMid(std::int32_t start, std::optional<std::int32_t> count, const std::string& text);
  void SetMid(std::int32_t start, std::optional<std::int32_t> count, const CString& source);

  // The first byte, or -1 when empty.
  std::int16_t Asc() const;
  std::uint8_t Char(std::int32_t position) const;
  void SetChar(std::int32_t position, std::uint8_t byte);

  std::int32_t Instr(const std::string& text, std::int32_t& start) const;
  std::int32_t Instr(const CString& pattern, std::int32_t& start) const;
  // Boyer–Moore–Horspool, its shift table kept for the next search of the same pattern.
  std::int32_t Find(std::string& pattern, std::int32_t& start);
  bool CachedPattern(const std::string& pattern) const { return cached_ && cachedPattern_ == pattern; }

  CString& UCase();
  CString& LCase();
  CString& ReverseStr();
  CString& Append(const std::string& text);
  CString& Append(const CString& source);

  // The record: the length (4 bytes, little-endian) when `withLength`, then length + 1 bytes.
  // Both leave the bytes after the one at index length zero.
  void WriteToFile(std::ostream& file, bool& withLength);
  void ReadFromFile(std::istream& file, bool& withLength);
  // The length becomes the count of bytes before the buffer's first zero byte.
  std::int32_t TrimToNull();

 private:
  void Grow(std::int32_t needed);
  void AppendBytes(const char* bytes, std::int32_t count);
  std::int32_t Scan(const std::string& pattern, std::int32_t start) const;
  // The byte range a part operation moves, 0 when none; raises for bad arguments.
  std::int32_t PartCount(std::int32_t n) const;
  std::int32_t MidCount(std::int32_t start, std::optional<std::int32_t> count) const;
  void Overwrite(std::int32_t at, std::int32_t count, const char* bytes, std::int32_t available);
  // Zero from the byte after index length to the end of the buffer.
  void ZeroAfterRecord();

  std::vector<char> buffer_;  // bufferSize_ + 1 bytes
  std::int32_t length_ = 0;
  std::int32_t bufferSize_ = 255;
  bool cached_ = false;
  std::string cachedPattern_;
  std::array<std::int16_t, 256> shift_{};
};

}  // namespace bvcontrols
