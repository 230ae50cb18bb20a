// The Intelligent Mail barcode: a 20-digit tracking code and a routing code of 0, 5, 9 or 11
// digits (ZIP, ZIP+4, ZIP+4 and delivery point) become 65 bars, each one letter:
//   F  full bar (ascender and descender)
//   A  ascender only
//   D  descender only
//   T  tracker only
// The letters are what the pages draw the bars from, so no barcode font is needed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace barcode {

inline constexpr std::size_t kIntelligentMailBarCount = 65;
inline constexpr std::size_t kTrackingCodeLength = 20;

// One encoding: the bars, or the reason there are none. Exactly one of the two is empty.
struct IntelligentMailBars {
  std::string bars;
  std::string error;

  explicit operator bool() const noexcept { return error.empty(); }
};

// Why the pair cannot be encoded, as a sentence for the user; empty when it can. The codes are
// taken as they are: digits only, nothing trimmed.
std::string CheckIntelligentMailCodes(std::string_view tracking, std::string_view routing);

// Encodes the pair. A refused pair answers the error text and no bars, never a partial symbol.
// Safe to call from several threads.
IntelligentMailBars EncodeIntelligentMail(std::string_view tracking, std::string_view routing);

}  // namespace barcode
