// The string buffer (see CString.h).
#include "bvcontrols/CString.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>
#include <ostream>

#include "com/error.h"
#include "com/strings.h"

namespace bvcontrols {

namespace {

// Holds text as Windows-1252 bytes in a growable buffer and offers search, slicing, in-place
// replacement and file records on it. UTF-8 text is converted by Ansi on the way in and turned
// back by value(), so lengths and positions count bytes, one per character. Most content arrives
// through SetFromPointer or AppendBytes, which call Grow before they write and set length_ last.
// Only the first length_ bytes are content; what follows may be left over from longer text. Bad
// arguments and failed file access are reported as numbered errors through com::Raise.
constexpr const char* kSource = "CString";

[[noreturn]] void InvalidLength() { com::Raise(5, kSource, "Invalid length"); }
[[noreturn]] void InvalidStart() { com::Raise(5, kSource, "Invalid starting position "); }
[[noreturn]] void Overflow() { com::Raise(6, kSource, "Overflow"); }
[[noreturn]] void OutOfRange() { com::Raise(9, kSource, "Subscript out of range"); }

std::string Ansi(const std::string& text) { return com::Utf8ToCp1252(text); }

// Raises error 6 for counts above 2147483647, because the plain cast would turn them into wrong or
// negative lengths.
std::int32_t Size32(std::size_t n) {
  if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) Overflow();
  return static_cast<std::int32_t>(n);
}

}  // namespace

CString::CString() : buffer_(256, '\0') {}

// Only enlarges. The buffer gets one byte more than bufferSize_, the slot where StrPtr puts its
// terminator: Grow(300) leaves 301 bytes. The resize may move the storage, so a pointer taken from
// StrPtr earlier must not be used afterwards.
void CString::Grow(std::int32_t needed) {
  if (needed <= bufferSize_) return;
  bufferSize_ = needed;
  buffer_.resize(static_cast<std::size_t>(needed) + 1, '\0');
}

// Sets the exact size, so unlike Grow it can also shrink. With content "abcde", a size of 3 leaves
// "abc" in a buffer of 4 bytes. The zero fill happens only when no content remains, so it cannot
// wipe text.
void CString::SetBufferSize(std::int32_t size, bool zeroWhenEmpty) {
  if (size < 0) InvalidLength();
  bufferSize_ = size;
  buffer_.resize(static_cast<std::size_t>(size) + 1, '\0');
  // The length never outgrows the buffer: a smaller buffer cuts the content.
  length_ = std::min(length_, size);
  if (zeroWhenEmpty && length_ == 0) std::fill(buffer_.begin(), buffer_.end(), '\0');
}

// Reads by length_ and not up to a terminator, so zero bytes inside the content are kept.
std::string CString::value() const {
  if (length_ == 0) return {};
  return com::Cp1252ToUtf8(std::string_view(buffer_.data(), static_cast<std::size_t>(length_)));
}

void CString::SetValue(const std::string& text) {
  const std::string bytes = Ansi(text);
  SetFromPointer(bytes.data(), Size32(bytes.size()));
}

// The terminator is written at the moment of asking, because the other methods do not maintain it
// and the byte at length_ may be left from older text. The pointer holds until the buffer is next
// resized.
char* CString::StrPtr() {
  buffer_[static_cast<std::size_t>(length_)] = '\0';
  return buffer_.data();
}

// Lengthening pads with spaces: from 3 to 5, indices 3 and 4 are filled. Shortening only lowers
// length_ and leaves the old bytes in the buffer.
void CString::SetLength(std::int32_t length) {
  if (length < 0) InvalidLength();
  Grow(length);
  if (length > length_) std::fill(buffer_.begin() + length_, buffer_.begin() + length, ' ');
  length_ = length;
}

// With a count of 0 the source is not touched. The source must not lie in this buffer when count
// exceeds bufferSize_, since Grow may then move the bytes away before the copy.
void CString::SetFromPointer(const char* bytes, std::int32_t count) {
  if (count < 0) InvalidLength();
  Grow(count);
  if (count > 0) std::memmove(buffer_.data(), bytes, static_cast<std::size_t>(count));
  length_ = count;
}

CString CString::Copy() const {
  CString copy;
  copy.SetFromPointer(buffer_.data(), length_);
  return copy;
}

// A count beyond the content is cut to it: 10 on a length of 4 gives 4. Only a negative count is
// an error.
std::int32_t CString::PartCount(std::int32_t n) const {
  if (n < 0) InvalidLength();
  return std::min(n, length_);
}

// Without a count, or when the count would reach past the end, the answer is everything from start
// on. With length 5 and start 3, a count of 2 gives 2 and a count of 9 gives 3. A start well past
// the end gives a negative number (start 8 gives -2), which Mid and Overwrite take as nothing to
// do. The sums are 64-bit so that a large start plus count cannot wrap.
std::int32_t CString::MidCount(std::int32_t start, std::optional<std::int32_t> count) const {
  if (start < 1) InvalidStart();
  if (count && *count < 0) InvalidLength();
  const std::int64_t rest = static_cast<std::int64_t>(length_) - start + 1;
  if (!count) return static_cast<std::int32_t>(rest);
  if (static_cast<std::int64_t>(start) + *count > length_) return static_cast<std::int32_t>(rest);
  return *count;
}

CString CString::Left(std::int32_t n) const {
  CString part;
  part.SetFromPointer(buffer_.data(), PartCount(n));
  return part;
}

CString CString::Right(std::int32_t n) const {
  const std::int32_t k = PartCount(n);
  CString part;
  part.SetFromPointer(buffer_.data() + (length_ - k), k);
  return part;
}

CString CString::Mid(std::int32_t start, std::optional<std::int32_t> count) const {
  const std::int32_t k = MidCount(start, count);
  CString part;
  if (k > 0) part.SetFromPointer(buffer_.data() + (start - 1), k);
  return part;
}

// Replaces bytes in place and never changes length_. A source shorter than count leaves the
// remaining bytes as they were. Callers must pass a range that lies inside the content.
void CString::Overwrite(std::int32_t at, std::int32_t count, const char* bytes, std::int32_t available) {
  const std::int32_t k = std::min(count, available);
  if (k <= 0) return;
  std::memmove(buffer_.data() + at, bytes, static_cast<std::size_t>(k));
}

void CString::LetLeft(std::int32_t n, const std::string& text) {
  const std::string bytes = Ansi(text);
  Overwrite(0, PartCount(n), bytes.data(), Size32(bytes.size()));
}
void CString::SetLeft(std::int32_t n, const CString& source) {
  const CString copy = source.Copy();  // the source may be this object
  Overwrite(0, PartCount(n), copy.buffer_.data(), copy.length_);
}
void CString::LetRight(std::int32_t n, const std::string& text) {
  const std::string bytes = Ansi(text);
  // k is limited by the request, the content and the new text, so a short text lands at the very
  // end: "abcde" with n 3 and text "X" becomes "abcdX".
  const std::int32_t k = std::min(PartCount(n), Size32(bytes.size()));
  Overwrite(length_ - k, k, bytes.data(), k);
}
void CString::SetRight(std::int32_t n, const CString& source) {
  const CString copy = source.Copy();
  const std::int32_t k = std::min(PartCount(n), copy.length_);
  Overwrite(length_ - k, k, copy.buffer_.data(), k);
}
void CString::LetMid(std::int32_t start, std::optional<std::int32_t> count, const std::string& text) {
  const std::string bytes = Ansi(text);
  Overwrite(start - 1, MidCount(start, count), bytes.data(), Size32(bytes.size()));
}
void CString::SetMid(std::int32_t start, std::optional<std::int32_t> count, const CString& source) {
  const CString copy = source.Copy();
  Overwrite(start - 1, MidCount(start, count), copy.buffer_.data(), copy.length_);
}

// Answers -1 for empty content. Going through unsigned char keeps bytes 128 to 255 positive.
std::int16_t CString::Asc() const {
  return length_ == 0 ? std::int16_t{-1} : static_cast<std::int16_t>(static_cast<unsigned char>(buffer_[0]));
}

// Positions count from 1. One outside the content raises error 6 here, while SetChar ignores it.
std::uint8_t CString::Char(std::int32_t position) const {
  if (position < 1 || position > length_) Overflow();
  return static_cast<std::uint8_t>(buffer_[static_cast<std::size_t>(position - 1)]);
}

void CString::SetChar(std::int32_t position, std::uint8_t byte) {
  if (position < 1 || position > length_) return;
  buffer_[static_cast<std::size_t>(position - 1)] = static_cast<char>(byte);
}

// Compares byte for byte, so case matters, and answers a position counted from 1, or 0 when
// nothing matches. An empty pattern answers start itself, before start is checked. A pattern
// longer than the content makes the loop's limit negative, so it does not run.
std::int32_t CString::Scan(const std::string& pattern, std::int32_t start) const {
  const auto m = Size32(pattern.size());
  if (m == 0) return start;
  if (start < 1) OutOfRange();
  for (std::int64_t i = start - 1; i <= static_cast<std::int64_t>(length_) - m; ++i)
    if (std::memcmp(buffer_.data() + i, pattern.data(), static_cast<std::size_t>(m)) == 0)
      return static_cast<std::int32_t>(i + 1);
  return 0;
}

std::int32_t CString::Instr(const std::string& text, std::int32_t& start) const { return Scan(Ansi(text), start); }

std::int32_t CString::Instr(const CString& pattern, std::int32_t& start) const {
  return Scan(std::string(pattern.buffer_.data(), static_cast<std::size_t>(pattern.length_)), start);
}

// Searches with a skip table, which lets it pass over bytes that cannot end a match. The table
// holds 16-bit distances, hence the limit of 32767 pattern bytes. Unlike Scan it answers 0 for an
// empty pattern.
std::int32_t CString::Find(std::string& pattern, std::int32_t& start) {
  if (start < 1) OutOfRange();
  const std::string bytes = Ansi(pattern);
  const std::int32_t m = Size32(bytes.size());
  if (m > std::numeric_limits<std::int16_t>::max()) Overflow();
  if (!CachedPattern(pattern)) {
    shift_.fill(static_cast<std::int16_t>(m));
    // Each entry is the distance from a byte's last place in the pattern to the pattern's end;
    // later places overwrite earlier ones. For "abc", a gives 2, b gives 1, c gives 0 and all
    // other bytes give 3.
    for (std::int32_t j = 1; j <= m; ++j)
      shift_[static_cast<unsigned char>(bytes[static_cast<std::size_t>(j - 1)])] = static_cast<std::int16_t>(m - j);
    cachedPattern_ = pattern;
    cached_ = true;
  }
  if (m == 0) return 0;
  // Searching "xxabc" for "abc" from 1 starts at p = 3, finds "a" and skips 2 to p = 5. There "c"
  // gives 0, the two bytes before it match, and the answer is 5 - 3 + 1 = 3.
  std::int64_t p = static_cast<std::int64_t>(start) + m - 1;  // 1-based, under the pattern's last byte
  while (p <= length_) {
    const std::int16_t s = shift_[static_cast<unsigned char>(buffer_[static_cast<std::size_t>(p - 1)])];
    if (s != 0) {
      p += s;
      continue;
    }
    if (std::memcmp(buffer_.data() + (p - m), bytes.data(), static_cast<std::size_t>(m - 1)) == 0)
      return static_cast<std::int32_t>(p - m + 1);
    // The last byte matched but the ones before it did not. Its table entry is 0, so without this
    // step the loop would stay in place.
    ++p;
  }
  return 0;
}

// Changes only the letters a to z; accented letters above 127 stay as they are.
CString& CString::UCase() {
  for (std::int32_t i = 0; i < length_; ++i)
    if (buffer_[i] >= 'a' && buffer_[i] <= 'z') buffer_[i] = static_cast<char>(buffer_[i] - 32);
  return *this;
}

CString& CString::LCase() {
  for (std::int32_t i = 0; i < length_; ++i)
    if (buffer_[i] >= 'A' && buffer_[i] <= 'Z') buffer_[i] = static_cast<char>(buffer_[i] + 32);
  return *this;
}

CString& CString::ReverseStr() {
  std::reverse(buffer_.begin(), buffer_.begin() + length_);
  return *this;
}

// The total is formed in 64 bits and checked before anything changes. The bytes must not come from
// this buffer, as Grow may move it; Append copies first when given itself.
void CString::AppendBytes(const char* bytes, std::int32_t count) {
  if (count == 0) return;
  const std::int64_t total = static_cast<std::int64_t>(length_) + count;
  if (total > std::numeric_limits<std::int32_t>::max()) Overflow();
  const std::int32_t old = length_;
  Grow(static_cast<std::int32_t>(total));
  std::memmove(buffer_.data() + old, bytes, static_cast<std::size_t>(count));
  length_ = static_cast<std::int32_t>(total);
}

CString& CString::Append(const std::string& text) {
  const std::string bytes = Ansi(text);
  AppendBytes(bytes.data(), Size32(bytes.size()));
  return *this;
}

CString& CString::Append(const CString& source) {
  if (&source == this) {
    const CString copy = Copy();  // growing moves the buffer the bytes come from
    AppendBytes(copy.buffer_.data(), copy.length_);
  } else {
    AppendBytes(source.buffer_.data(), source.length_);
  }
  return *this;
}

// A record is an optional 4-byte length, lowest byte first, then the content and the one byte
// after it. A length of 3 with the prefix writes 3, 0, 0, 0 and 4 more bytes, 8 in all.
void CString::WriteToFile(std::ostream& file, bool& withLength) {
  if (withLength) {
    const auto n = static_cast<std::uint32_t>(length_);
    const char bytes[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                           static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    file.write(bytes, 4);
  }
  file.write(buffer_.data(), static_cast<std::streamsize>(length_) + 1);
  // The record ends at index length; what stood after it in the buffer is not kept.
  ZeroAfterRecord();
  // One check at the end is enough, because a stream that has failed stays failed through later
  // writes.
  if (!file) com::Raise(57, kSource, "Device I/O error");
}

// Without the prefix the current length_ decides how much is read, so the caller must set the
// length first.
void CString::ReadFromFile(std::istream& file, bool& withLength) {
  if (withLength) {
    unsigned char bytes[4];
    if (!file.read(reinterpret_cast<char*>(bytes), 4)) com::Raise(62, kSource, "Input past end of file");
    const auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                             (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                             (static_cast<std::uint32_t>(bytes[3]) << 24));
    if (n < 0) InvalidLength();
    Grow(n);
    length_ = n;
  }
  if (!file.read(buffer_.data(), static_cast<std::streamsize>(length_) + 1))
    com::Raise(62, kSource, "Input past end of file");
  ZeroAfterRecord();
}

// The byte at index length_ belongs to the record and is kept, so clearing starts one further on.
void CString::ZeroAfterRecord() { std::fill(buffer_.begin() + length_ + 1, buffer_.end(), '\0'); }

// Looks through the whole buffer and not just the old content, so it finds the length of text
// written directly through StrPtr. Without a zero byte the length becomes the full bufferSize_.
std::int32_t CString::TrimToNull() {
  length_ = bufferSize_;
  const auto* zero = static_cast<const char*>(std::memchr(buffer_.data(), 0, static_cast<std::size_t>(bufferSize_)));
  if (zero) length_ = static_cast<std::int32_t>(zero - buffer_.data());
  return length_;
}

}  // namespace bvcontrols
