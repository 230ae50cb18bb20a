/*
 * Supplies the byte and text tools under the records. BinaryWriter emits headers and strings at a
 * movable position, and BiffString decodes UTF-8 once and settles whether its units take one byte
 * or two. The remaining functions convert hex, cell references and fractions; rows and columns are
 * zero-based except in ColumnLetters, which counts from 1.
 */
#include "kxbiffrecords/writer.h"

#include <cmath>
#include <numeric>

#include "com/strings.h"

namespace kxbiff {

// SST::Write uses this to go back and fill in a record's length, then returns to the end.
void BinaryWriter::SetPosition(std::int64_t p) {
  if (p < 0) throw BiffError(kObjectErrorBase + 3869, "BinaryReader.ReadString", "Attempt to move past beginning of stream");
  // A position past the end adds nothing yet: the gap is zero bytes once something is
  // written there (WriteBytes fills it).
  pos_ = static_cast<std::size_t>(p);
}

void BinaryWriter::WriteString(std::string_view utf8) {
  const std::string bytes = com::Utf8ToCp1252(utf8);
  // The limit applies to the converted bytes, and is tested before the prefix so that a refused
  // string writes nothing.
  if (bytes.size() > 32767) throw BiffError(kErrOverflow, "Overflow");
  U16(static_cast<std::uint16_t>(bytes.size()));
  WriteBytes(bytes.data(), bytes.size());
}

void BinaryWriter::Header(std::uint16_t sid, std::size_t bodyLength) {
  // The limit covers the body without its four header bytes. Longer data has to be split by the
  // caller, as MergedCells::WriteTo does.
  if (bodyLength > 8224) throw BiffError(kErrOverflow, "A record of " + std::to_string(bodyLength) + " bytes is longer than the format allows");
  U16(sid);
  U16(static_cast<std::uint16_t>(bodyLength));
}

BiffString::BiffString(std::string_view utf8) {
  // Plain ASCII, the common case, needs no decoding.
  bool ascii = true;
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    units.assign(utf8.begin(), utf8.end());
    return;
  }
  units = com::Utf8ToUtf16(utf8);
  for (char16_t u : units)
    if (u > 0xFF) {
      // One unit above 0xFF makes the whole string two-byte: "é" (0xE9) stays compressed, "€"
      // (0x20AC) does not.
      compressed = false;
      break;
    }
}

void BiffString::CutTo(std::size_t max) {
  if (units.size() <= max) return;
  // A cut after a high surrogate would leave half a pair, so the result may be one unit shorter
  // than max.
  if (max > 0 && units[max - 1] >= 0xD800 && units[max - 1] <= 0xDBFF) --max;
  units.resize(max);
  // Worked out again, since the units that needed two bytes may have been cut off.
  compressed = true;
  for (char16_t u : units)
    if (u > 0xFF) {
      compressed = false;
      break;
    }
}

// Writes characters only, without count or option byte; from + n must not exceed Count().
// Compressed text goes out in blocks, 600 units as 256, 256 and 88.
void BiffString::WriteChars(BinaryWriter& w, std::size_t from, std::size_t n) const {
  if (compressed) {
    std::uint8_t buf[256];
    while (n) {
      const std::size_t k = std::min<std::size_t>(n, sizeof buf);
      for (std::size_t i = 0; i < k; ++i) buf[i] = static_cast<std::uint8_t>(units[from + i]);
      w.WriteBytes(buf, k);
      from += k;
      n -= k;
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) w.U16(units[from + i]);
  }
}

Bytes HexToBytes(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw BiffError(kErrTypeMismatch, "Type mismatch");
  };
  Bytes out;
  out.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  return out;
}

// Gives two bytes a unit, low byte first, even for compressed text; Font::WriteTo relies on that.
Bytes StringToBytes(const BiffString& text) {
  Bytes out;
  out.reserve(2 * text.Count());
  for (char16_t u : text.units) {
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return out;
}

std::string ColumnLetters(std::int32_t column) {
  if (column < 1) column = 1;
  const std::int32_t n = column - 1;
  std::string s;
  // Column 28 gives n = 27 and so "AB"; column 256 gives "IV". Two letters reach as far as 702,
  // "ZZ".
  if (n >= 26) s += static_cast<char>('A' + n / 26 - 1);
  s += static_cast<char>('A' + n % 26);
  return s;
}

std::string CellRefText(std::int32_t row, std::int32_t column) {
  return ColumnLetters(column + 1) + std::to_string(row + 1);
}

// Reads just the digits, so "$B$12" gives 11.
std::uint16_t RowFromRef(std::string_view ref) {
  std::int64_t number = 0;
  bool digits = false;
  for (char c : ref) {
    if (c < '0' || c > '9') continue;
    digits = true;
    number = number * 10 + (c - '0');
    // Testing inside the loop stops a long run of digits before the sum can overflow.
    if (number > 65536) throw BiffError(kErrOverflow, "Overflow");
  }
  if (!digits) throw BiffError(kErrTypeMismatch, "Type mismatch");
  if (number < 1) throw BiffError(kErrOverflow, "Overflow");  // row 0 is no row: -1 fits no row field
  return static_cast<std::uint16_t>(number - 1);
}

// Reads the letters as a base-26 number with A as 1: "AB12" gives 28 - 1 = 27. Without letters the
// result is -1.
std::int16_t ColumnFromRef(std::string_view ref) {
  std::int32_t column = 0;
  for (char c : ref) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u < 'A' || u > 'Z') continue;
    column = column * 26 + (u - 'A' + 1);
    if (column > INT16_MAX) throw BiffError(kErrOverflow, "Overflow");
  }
  return static_cast<std::int16_t>(column - 1);
}

void DecimalToFraction(double x, std::int32_t base, std::int16_t& numerator, std::int16_t& denominator) {
  if (std::isnan(x)) return;  // no number: the terms stay as they were
  // The whole part keeps the sign; the fraction over `base` is rounded on its own.
  const double whole = std::trunc(x);
  const double part = std::nearbyint((x - whole) * base);
  const double top = whole * base + part;
  // Written as a negation so that NaN, which an infinite x produces, is refused too. The bound
  // lies below 2^53, where doubles still hold whole numbers exactly.
  if (!(std::fabs(top) <= 9.0e15)) throw BiffError(kErrOverflow, "Overflow");
  auto n = static_cast<std::int64_t>(top);
  std::int64_t d = base;
  if (const std::int64_t g = std::gcd(n, d); g > 1) n /= g, d /= g;
  // Tested after reducing: 400 over base 100 starts as 40000/100, too large, but fits as 400/1.
  if (n < INT16_MIN || n > INT16_MAX || d < INT16_MIN || d > INT16_MAX) throw BiffError(kErrOverflow, "Overflow");
  numerator = static_cast<std::int16_t>(n);
  denominator = static_cast<std::int16_t>(d);
}

}  // namespace kxbiff
