// The Intelligent Mail encoder over libzint: the codes are checked here first, so a refusal
// reads as a sentence about the code that is wrong; zint then builds the symbol, whose three
// rows (ascenders, trackers, descenders) are read back into one letter per bar.
#include "barcode/intelligent_mail.h"

#include <zint.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>

namespace barcode {
namespace {

constexpr int kSymbolRows = 3;
constexpr int kSymbolWidth = 2 * static_cast<int>(kIntelligentMailBarCount) - 1;  // bars and gaps

bool AllDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct SymbolDeleter {
  void operator()(zint_symbol* s) const noexcept { ZBarcode_Delete(s); }
};

// One symbol per thread, cleared before each encoding: creating one allocates and fills a
// structure of some 30 kB, which would cost more than the encoding itself.
zint_symbol& ThreadSymbol() {
  thread_local std::unique_ptr<zint_symbol, SymbolDeleter> symbol = [] {
    std::unique_ptr<zint_symbol, SymbolDeleter> s(ZBarcode_Create());
    if (s) s->symbology = BARCODE_USPS_IMAIL;
    return s;
  }();
  if (!symbol) throw std::bad_alloc();
  return *symbol;
}

// zint keeps each row's modules as bits, eight to a byte, lowest bit first.
bool ModuleSet(const zint_symbol& s, int row, int column) {
  return (s.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

}  // namespace

std::string CheckIntelligentMailCodes(std::string_view tracking, std::string_view routing) {
  if (!AllDigits(tracking)) return "The tracking code may hold only the digits 0 to 9.";
  if (tracking.size() != kTrackingCodeLength)
    return "The tracking code must have 20 digits; it has " + std::to_string(tracking.size()) + ".";
  if (tracking[1] > '4')
    return "The second digit of the tracking code (the barcode identifier) must be 0 to 4.";
  if (!AllDigits(routing)) return "The routing code may hold only the digits 0 to 9.";
  const std::size_t n = routing.size();
  if (n != 0 && n != 5 && n != 9 && n != 11)
    return "The routing code must have 0, 5, 9 or 11 digits; it has " + std::to_string(n) + ".";
  return {};
}

IntelligentMailBars EncodeIntelligentMail(std::string_view tracking, std::string_view routing) {
  IntelligentMailBars out;
  out.error = CheckIntelligentMailCodes(tracking, routing);
  if (!out.error.empty()) return out;

  // "tracking-routing", at most 32 characters after the checks above.
  std::array<unsigned char, kTrackingCodeLength + 1 + 11> input{};
  std::size_t length = tracking.size();
  std::copy(tracking.begin(), tracking.end(), input.begin());
  if (!routing.empty()) {
    input[length++] = '-';
    std::copy(routing.begin(), routing.end(), input.begin() + static_cast<std::ptrdiff_t>(length));
    length += routing.size();
  }

  zint_symbol& symbol = ThreadSymbol();
  ZBarcode_Clear(&symbol);
  const int rc = ZBarcode_Encode(&symbol, input.data(), static_cast<int>(length));
  if (rc >= ZINT_ERROR) {
    out.error = symbol.errtxt[0] ? std::string("The barcode could not be encoded: ") + symbol.errtxt
                                 : std::string("The barcode could not be encoded.");
    return out;
  }
  if (symbol.rows != kSymbolRows || symbol.width != kSymbolWidth) {
    out.error = "The barcode library answered a symbol of an unexpected size.";
    return out;
  }

  out.bars.resize(kIntelligentMailBarCount);
  for (std::size_t bar = 0; bar < kIntelligentMailBarCount; ++bar) {
    const int column = static_cast<int>(2 * bar);
    const bool up = ModuleSet(symbol, 0, column);
    const bool down = ModuleSet(symbol, 2, column);
    out.bars[bar] = up ? (down ? 'F' : 'A') : (down ? 'D' : 'T');
  }
  return out;
}

}  // namespace barcode
