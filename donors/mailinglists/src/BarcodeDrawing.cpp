// Barcodes as SVG and the routing code (see BarcodeDrawing.h).
#include "mailinglists/BarcodeDrawing.h"

#include "com/error.h"
#include "com/guid.h"
#include "com/object.h"
#include "mailinglists/MailingUtils.h"

namespace donors::mailinglists {

namespace {

// Keeps the digits in their order and drops the rest, so "12345-6789" gives "123456789". I2of5Svg
// indexes its pattern table with the result, which no other character may reach.
std::string Digits(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// Narrow (N) and wide (W) elements of each digit.
constexpr const char* kI2of5[10] = {"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW", "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};

std::string Rect(double x, double y, double w, double h) {
  auto n = [](double v) {
    std::string s = std::to_string(v);
    // std::to_string writes six decimals: 10 arrives as "10.000000", loses its zeros, then the
    // point left at the end, and comes out as "10".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  return "<rect x=\"" + n(x) + "\" y=\"" + n(y) + "\" width=\"" + n(w) + "\" height=\"" + n(h) + "\"/>";
}

}  // namespace

std::string RoutingCodeOf(const std::string& deliveryPointDigits) {
  std::string digits = Digits(deliveryPointDigits);
  // Lengths 6, 10 and 12 are a routing code of 5, 9 or 11 digits with a check digit behind it:
  // "123456" becomes "12345". Other lengths keep their last digit unless the cut to 11 digits
  // takes it.
  if (digits.size() == 6 || digits.size() == 10 || digits.size() == 12) digits.pop_back();
  return digits.substr(0, 11);
}

std::string I2of5Svg(const std::string& data) {
  std::string digits = Digits(data);
  // The loop below reads digits[i + 1] for each i, so an odd count needs the zero in front: "123"
  // is drawn as "0123".
  if (digits.size() % 2 == 1) digits.insert(digits.begin(), '0');
  // Elements alternate bar, space, starting with a bar: the start pattern, the pairs (the
  // first digit in the bars, the second in the spaces), the stop pattern.
  std::string elements = "NNNN";
  // For the pair "12" the patterns WNNNW and NWNNW interleave to WNNWNNNNWW. Four start elements
  // and ten per pair make an even count, so the stop pattern begins with a bar again.
  for (std::size_t i = 0; i < digits.size(); i += 2)
    for (int e = 0; e < 5; ++e) {
      elements += kI2of5[digits[i] - '0'][e];
      elements += kI2of5[digits[i + 1] - '0'][e];
    }
  elements += "WNN";
  constexpr double kHeight = 40, kQuiet = 10;
  std::string bars;
  double x = kQuiet;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const double w = elements[i] == 'W' ? 3 : 1;
    if (i % 2 == 0) bars += Rect(x, 0, w, kHeight);
    x += w;
  }
  // x began after the left quiet zone, so one more is added for the right. The data "12" takes 4 +
  // 18 + 5 units, which with both zones gives a width of 47.
  const std::string width = std::to_string(static_cast<int>(x + kQuiet));
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"barcode-i2of5\" viewBox=\"0 0 " + width + " 40\" width=\"" +
         width + "\" height=\"40\" preserveAspectRatio=\"none\"><g fill=\"#000\">" + bars + "</g></svg>";
}

std::string IntelligentMailSvg(const std::string& bars) {
  // Units of height: full bars 0-8, ascenders 0-5, descenders 3-8, trackers 3-5; one bar per
  // 2 units across, each bar 1 unit wide.
  std::string rects;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double x = 2.0 * static_cast<double>(i);
    switch (bars[i]) {
      case 'F': rects += Rect(x, 0, 1, 8); break;
      case 'A': rects += Rect(x, 0, 1, 5); break;
      case 'D': rects += Rect(x, 3, 1, 5); break;
      case 'T': rects += Rect(x, 3, 1, 2); break;
      default:
        com::Raise(5, "BarcodeDrawing",
                   "The Intelligent Mail bars may hold only the letters F, A, D and T; the bar string has \"" +
                       std::string(1, bars[i]) + "\" at position " + std::to_string(i + 1) + ".");
    }
  }
  // The last bar has no gap after it, so four bars take 7 units. The test for an empty string
  // keeps the unsigned subtraction from wrapping below 0.
  const std::string width = std::to_string(bars.empty() ? 0 : 2 * bars.size() - 1);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"barcode-imb\" viewBox=\"0 0 " + width + " 8\" width=\"" + width +
         "\" height=\"8\" preserveAspectRatio=\"none\"><g fill=\"#000\">" + rects + "</g></svg>";
}

std::string BarcodeDrawing::AddressBarcode(const std::string& DeliveryPoint, const std::string& Zip) {
  // The reason belongs to one call: cleared first, it cannot linger from an earlier refusal once a
  // barcode is drawn.
  refusal_.clear();
  std::string digits = Digits(DeliveryPoint);
  auto utils = com::MakeObject<MailingUtils>();
  if (digits.empty()) {
    const std::string zip = Digits(Zip);
    if (zip.empty()) {
      refusal_ = "no ZIP Code";
      return {};
    }
    if (zip.size() != 5 && zip.size() != 9) {
      refusal_ = "the ZIP Code " + Zip + " is neither a ZIP Code of 5 digits nor a ZIP+4 Code of 9";
      return {};
    }
    // This appends a check digit, which RoutingCodeOf takes off again below: 5 digits become 6 and
    // then 5, so both sources of digits follow one path.
    digits = utils->GetDeliveryPointBarcode(zip);
  }
  com::Variant readable, error;
  // The delivery point digits end in their check digit, which the routing code leaves off.
  const std::string bars = utils->GetIMBString(com::Variant(RoutingCodeOf(digits)), readable, error).ToString();
  if (!bars.empty()) return IntelligentMailSvg(bars);
  refusal_ = error.ToString() == MailingUtils::kNoMailerIdentifier
                 ? "no mailer identifier is set (enter it under Settings, Organization options and setup, Default values)"
                 : error.ToString();
  return {};
}

const com::DispatchTable& BarcodeDrawing::Table() const {
  using B = BarcodeDrawing;
  static const auto t = com::DispatchTable::Build<B>("BarcodeDrawing")
                            .Method("I2of5Svg", &B::I2of5)
                            .Method("IntelligentMailSvg", &B::IntelligentMail)
                            .Method("AddressBarcode", &B::AddressBarcode)
                            .Get("Refusal", &B::Refusal)
                            .Done();
  return t;
}

void RegisterBarcodeDrawing(com::ClassRegistry& registry) {
  registry.RegisterClass<BarcodeDrawing>("Donors.BarcodeDrawing.1", com::MakeGuid("6E2C51A8-3D47-4B90-9F16-2A8D0C7E5B05"));
}

}  // namespace donors::mailinglists
