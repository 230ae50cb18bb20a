// The growable little-endian byte buffer that every record is written into, and the BIFF8
// string forms. Growth is geometric, so appending n bytes costs O(n) overall.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "com/error.h"

namespace kxbiff {

using Bytes = std::vector<std::uint8_t>;

// A failure of the writer that reaches its caller: an automation error by number (6
// overflow, 9 out of range, 13 type mismatch, or an object error) with its message.
class BiffError : public com::ComError {
 public:
  BiffError(std::int32_t number, const std::string& message)
      : com::ComError(com::ComError::FromNumber(number, "kxbiff", message)) {}
  BiffError(std::int32_t number, const std::string& source, const std::string& message)
      : com::ComError(com::ComError::FromNumber(number, source, message)) {}
};

constexpr std::int32_t kErrOverflow = 6;
constexpr std::int32_t kErrSubscript = 9;
constexpr std::int32_t kErrTypeMismatch = 13;
constexpr std::int32_t kObjectErrorBase = static_cast<std::int32_t>(0x80040000u);

// The byte buffer with a write position; writing past the end extends it, writing before the
// end overwrites (the in-place patches of BOUNDSHEET and INDEX).
class BinaryWriter {
 public:
  std::size_t Position() const noexcept { return pos_; }
  // A negative position fails: "Attempt to move past beginning of stream".
  void SetPosition(std::int64_t p);
  std::size_t Length() const noexcept { return data_.size(); }
  const Bytes& Stream() const noexcept { return data_; }
  // The content replaced by a copy of `bytes`; the position and the content's end stay where
  // they were, so a longer array gives only as many bytes as were written before. A shorter one
  // ends the content with it: there are no bytes past it to give.
  // The capacity becomes the array's length.
  void SetStream(const Bytes& bytes) {
    const std::size_t keep = data_.empty() ? bytes.size() : std::min(bytes.size(), data_.size());
    data_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
    capacity_ = bytes.size();
  }
  Bytes Take() { pos_ = 0; capacity_ = 0; return std::move(data_); }
  void Clear() noexcept { data_.clear(); pos_ = 0; }
  void Reserve(std::size_t n) { data_.reserve(n); }
  // The room the writer has taken: 0 for a new writer, the initial size once set, and grown in
  // steps of 2,048 bytes until it is past every byte written. (The bytes themselves are held in
  // storage that grows geometrically, so a long stream is not copied at every step.)
  std::size_t Capacity() const noexcept { return capacity_; }

  void WriteBytes(const void* p, std::size_t n) {
    if (n == 0) return;
    if (pos_ + n >= capacity_) capacity_ += ((pos_ + n - capacity_) / kGrowth + 1) * kGrowth;
    if (pos_ == data_.size()) {
      if (data_.capacity() - data_.size() < n) data_.reserve(std::max(data_.capacity() * 2, data_.size() + n + 4096));
      const auto* b = static_cast<const std::uint8_t*>(p);
      data_.insert(data_.end(), b, b + n);
    } else {
      if (pos_ + n > data_.size()) data_.resize(pos_ + n);
      std::memcpy(data_.data() + pos_, p, n);
    }
    pos_ += n;
  }
  void WriteBytes(std::span<const std::uint8_t> b) { WriteBytes(b.data(), b.size()); }
  void U8(std::uint8_t v) { WriteBytes(&v, 1); }
  void U16(std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    WriteBytes(b, 2);
  }
  void U32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    WriteBytes(b, 4);
  }
  void F64(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    U32(static_cast<std::uint32_t>(u));
    U32(static_cast<std::uint32_t>(u >> 32));
  }
  // The value forms: a Boolean as 16 bits (0xFFFF for true), a date as its day count in 64
  // bits, a text as a 16-bit character count and then one Windows-1252 byte a character (the
  // code page the writer takes for ANSI); a text of more than 32,767 characters fails.
  // Room for `numBytes` bytes; the content so far is dropped and the writer starts empty.
  void SetInitialSize(std::int32_t numBytes) {
    data_.clear();
    capacity_ = static_cast<std::size_t>(std::max(numBytes, 0));
    data_.reserve(capacity_);
    pos_ = 0;
  }
  void WriteByte(std::uint8_t v) { U8(v); }
  void WriteBool(bool v) { U16(v ? 0xFFFF : 0); }
  void WriteInt(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void WriteLong(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void WriteSingle(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void WriteDouble(double v) { F64(v); }
  void WriteDate(double days) { F64(days); }
  void WriteString(std::string_view utf8);

  // A record header: number and body length; a body above the format's 8,224 bytes fails.
  void Header(std::uint16_t sid, std::size_t bodyLength);

 private:
  static constexpr std::size_t kGrowth = 2048;
  Bytes data_;
  std::size_t pos_ = 0, capacity_ = 0;
};

// A text as BIFF8 keeps it: UTF-16 units, stored one byte each ("compressed") when every unit
// is at most 0xFF, else as UTF-16LE. Counts are in UTF-16 units.
struct BiffString {
  std::u16string units;
  bool compressed = true;
  explicit BiffString(std::string_view utf8);
  // The most units a 16-bit character count holds.
  static constexpr std::size_t kMaxUnits = 65535;
  // Keeps the first `max` units, one fewer where the cut would part a surrogate pair; the form
  // is chosen again for the units kept.
  void CutTo(std::size_t max);
  std::size_t Count() const noexcept { return units.size(); }
  // Bytes of the characters alone (without count and option byte).
  std::size_t CharBytes() const noexcept { return compressed ? units.size() : units.size() * 2; }
  std::uint8_t Option() const noexcept { return compressed ? 0x00 : 0x01; }
  // Writes units [from, from + n) in this string's form.
  void WriteChars(BinaryWriter& w, std::size_t from, std::size_t n) const;
};

// The library's common procedures.
Bytes HexToBytes(std::string_view hex);
// A text as the format's 16-bit characters: two bytes a UTF-16 unit, low byte first (a Latin
// character is its code and a zero byte).
Bytes StringToBytes(const BiffString& text);
// A, B, … Z, AA … IV for the 1-based column (below 1 counts as 1).
std::string ColumnLetters(std::int32_t column);
// "A1" for the 0-based row 0 and column 0.
std::string CellRefText(std::int32_t row, std::int32_t column);
// The 0-based row of an A1 text: its digits joined, less one. No digit fails with the type
// mismatch error, a row past 16 bits with the overflow error.
std::uint16_t RowFromRef(std::string_view ref);
// The 0-based column of an A1 text, its letters in any case read in base 26 ("$" and digits
// skipped): A 0, Z 25, AA 26, IV 255.
std::int16_t ColumnFromRef(std::string_view ref);
// x as a fraction whose denominator divides `base`, in lowest terms: 0.75 over 64 → 3/4. A NaN
// leaves both terms unchanged; a term beyond 16 bits fails with the overflow error.
void DecimalToFraction(double x, std::int32_t base, std::int16_t& numerator, std::int16_t& denominator);

}  // namespace kxbiff
