#include "tandrel/Conversions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "com/convert.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"

namespace tandrel {

namespace {

__extension__ typedef __int128 Wide;

constexpr double kUnixEpochOle = 25569.0;  // 1970-01-01 as an OLE day number

[[noreturn]] void RaiseConversion() { com::RaiseTypeMismatch("Tandrel"); }

// A decimal text ("-12.5", " 3 ") as ten-thousandths; beyond four decimals rounds half to even.
bool ParseScaled(std::string_view text, std::int64_t& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  Wide whole = 0;
  int digits = 0, decimals = 0, roundDigit = -1;
  bool point = false, sticky = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    ++digits;
    if (!point) {
      whole = whole * 10 + (c - '0');
    } else if (decimals < 4) {
      whole = whole * 10 + (c - '0');
      ++decimals;
    } else if (roundDigit < 0) {
      roundDigit = c - '0';
    } else if (c != '0') {
      sticky = true;
    }
    if (whole > (Wide{1} << 100)) return false;
  }
  if (digits == 0) return false;
  for (; decimals < 4; ++decimals) whole *= 10;
  if (roundDigit > 5 || (roundDigit == 5 && (sticky || (whole & 1)))) ++whole;
  if (negative) whole = -whole;
  if (whole > INT64_MAX || whole < INT64_MIN) return false;
  out = static_cast<std::int64_t>(whole);
  return true;
}

// Reads a number in qbXML form, or failing that in the user's regional form. A text in qbXML
// form is read whole: a price or quantity carries five decimals, which an amount's four would cut.
double ReadNumber(std::string_view text) {
  std::int64_t scaled = 0;
  if (ParseScaled(text, scaled)) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const bool plus = text.front() == '+';
    if (plus) text.remove_prefix(1);
    double exact = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), exact);
    if (error == std::errc() && end == text.data() + text.size()) return exact;
    return static_cast<double>(scaled) / 10000.0;
  }
  double value = 0;
  if (!com::ParseNumber(text, value)) RaiseConversion();
  return value;
}

// A text as a fixed-point amount: the qbXML form exactly, or the regional form (an exponent, a
// grouped number) rounded to four decimals as any amount is.
com::Currency ReadCurrency(std::string_view text) {
  std::int64_t scaled = 0;
  if (ParseScaled(text, scaled)) return com::Currency{scaled};
  double value = 0;
  if (!com::ParseNumber(text, value)) RaiseConversion();
  if (!(std::fabs(value) < 9.2e14)) com::RaiseOverflow("Tandrel");
  return com::Currency{static_cast<std::int64_t>(com::RoundHalfEven(value * 10000.0))};
}

void CutPercent(std::string& text) {
  if (!text.empty() && text.back() == '%') text.pop_back();
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a civil date (any month or day: they roll over).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y += FloorDiv(m - 1, 12);
  m = m - 1 - FloorDiv(m - 1, 12) * 12 + 1;
  y -= m <= 2;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (d - 1);
}

bool ReadField(std::string_view text, std::size_t from, std::size_t length, int& out) {
  if (from + length > text.size()) return false;
  std::int64_t scaled = 0;
  if (!ParseScaled(text.substr(from, length), scaled) || scaled % 10000 != 0) return false;
  const std::int64_t value = scaled / 10000;
  if (value < INT16_MIN || value > INT16_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

bool ReadQbxmlDate(std::string_view text, double& days) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadField(text, 0, 4, year) || !ReadField(text, 5, 2, month) || !ReadField(text, 8, 2, day)) return false;
  if (text.size() > 10 && (!ReadField(text, 11, 2, hour) || !ReadField(text, 14, 2, minute) ||
                           !ReadField(text, 17, 2, second)))
    return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
  const std::int64_t civil = DaysFromCivil(year, month, day);
  int y = 0, mo = 0, d = 0;
  com::CivilFromDays(civil, y, mo, d);
  if (y < 100 || y > 9999) return false;
  days = static_cast<double>(civil) + kUnixEpochOle + (hour * 3600 + minute * 60 + second) / 86400.0;
  return true;
}

std::string TwoDigits(int v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", v);
  return buffer;
}

std::string DatePart(const com::DateParts& p) {
  if (p.year < 0 || p.year > 9999 || p.month < 0 || p.month > 99 || p.day < 0 || p.day > 99) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buffer;
  }
  // "yyyy-mm-dd" digit by digit: a request writes one for every dated element.
  const auto digit = [](int v) { return static_cast<char>('0' + v); };
  return {digit(p.year / 1000), digit(p.year / 100 % 10), digit(p.year / 10 % 10), digit(p.year % 10), '-',
          digit(p.month / 10), digit(p.month % 10), '-', digit(p.day / 10), digit(p.day % 10)};
}

// A number with at least seven integer digits and `decimals` decimals; "-" before the zeros.
std::string ZeroPadded(std::string digits, bool negative) {
  const auto point = digits.find('.');
  const std::size_t integers = point == std::string::npos ? digits.size() : point;
  if (integers < 7) digits.insert(0, 7 - integers, '0');
  return negative ? "-" + digits : digits;
}

void FloatPadded(double v, int decimals, NumberText& out) {
  const double magnitude = std::fabs(v);
  if (magnitude < 1e7 && decimals >= 0 && decimals <= 9 && magnitude == static_cast<double>(static_cast<std::uint32_t>(magnitude))) {
    // A whole number of the seven padded places, the most usual figure (quantities, prices):
    // its digits, then the decimals' zeros, with no division by the scale.
    auto whole = static_cast<std::uint32_t>(magnitude);
    char* at = out.text;
    if (v < 0 && whole != 0) *at++ = '-';
    std::memset(at, '0', 7);
    for (int i = 6; whole != 0; --i, whole /= 10) at[i] = static_cast<char>('0' + whole % 10);
    at += 7;
    if (decimals > 0) {
      *at++ = '.';
      std::memset(at, '0', static_cast<std::size_t>(decimals));
      at += decimals;
    }
    out.size = static_cast<std::uint8_t>(at - out.text);
    return;
  }
  // Seven zeros ahead of the digits, so padding is a matter of where the text starts.
  char buffer[7 + 64];
  std::memset(buffer, '0', 7);
  char* const digits = buffer + 7;
  constexpr std::size_t kRoom = sizeof buffer - 7;
  std::size_t length = 0, integers = 0;
  bool nonZero = false;
  static constexpr double kScales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  const double scaled = decimals >= 0 && decimals <= 9 ? magnitude * kScales[decimals] : -1;
  if (scaled >= 0 && scaled < 0x1p50 && scaled == std::floor(scaled)) {
    // A whole number of the last decimal place: below 2^50 the product is off the exact one by
    // at most a sixteenth, so this whole number is the exact value's rounding, printed as integers.
    const auto units = static_cast<std::uint64_t>(scaled);
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    if (units / scale < 10000000) {
      // The usual case, a whole part of at most the seven padded places: written digit by digit.
      char* const text = out.text;
      char* at = text;
      if (v < 0 && units != 0) *at++ = '-';
      // Both parts fit 32 bits (the scale is at most 10^9), whose divisions are the cheaper.
      auto whole = static_cast<std::uint32_t>(units / scale);
      auto fraction = static_cast<std::uint32_t>(units % scale);
      // Zeros first, then the digits from the right while any are left: most figures are
      // short whole numbers.
      std::memset(at, '0', 7);
      for (int i = 6; whole != 0; --i, whole /= 10) at[i] = static_cast<char>('0' + whole % 10);
      at += 7;
      if (decimals > 0) {
        *at++ = '.';
        std::memset(at, '0', static_cast<std::size_t>(decimals));
        for (int i = decimals - 1; fraction != 0; --i, fraction /= 10) at[i] = static_cast<char>('0' + fraction % 10);
        at += decimals;
      }
      out.size = static_cast<std::uint8_t>(at - text);
      return;
    }
    char* end = std::to_chars(digits, digits + kRoom, units / scale).ptr;
    integers = static_cast<std::size_t>(end - digits);
    if (decimals > 0) {
      *end++ = '.';
      std::uint64_t fraction = units % scale;
      for (int i = decimals - 1; i >= 0; --i, fraction /= 10) end[i] = static_cast<char>('0' + fraction % 10);
      end += decimals;
    }
    length = static_cast<std::size_t>(end - digits);
    nonZero = units != 0;
  } else {
    if (magnitude < 1e15) {
      // Exactly the digits "%.*f" gives (the exact value rounded), without printf's cost.
      length = static_cast<std::size_t>(
          std::to_chars(digits, digits + kRoom, magnitude, std::chars_format::fixed, decimals).ptr - digits);
    } else {
      // Huge and non-finite values keep printf's text, cut at 63 characters as before.
      std::snprintf(digits, kRoom, "%.*f", decimals, magnitude);
      length = std::char_traits<char>::length(digits);
    }
    const std::string_view text(digits, length);
    const std::size_t point = text.find('.');
    integers = point == std::string_view::npos ? length : point;
    nonZero = text.find_first_not_of("0.") != std::string_view::npos;
  }
  char* start = digits - (integers < 7 ? 7 - integers : 0);
  if (v < 0 && nonZero) *--start = '-';
  out.size = static_cast<std::uint8_t>(digits + length - start);
  std::memcpy(out.text, start, out.size);
}

// An amount rounded to whole cents, half up (towards positive infinity) at the half cent.
// Not a tenth of a cent added and then ties to even: that sends 2.354 as 2.36 and 2.3449 as
// 2.35, posting amounts a cent away from the nearest one.
std::int64_t Cents(com::Currency c) {
  return static_cast<std::int64_t>(FloorDiv(c.scaled, 100) + (c.scaled - FloorDiv(c.scaled, 100) * 100 >= 50 ? 1 : 0));
}

void CentsText(std::int64_t cents, bool grouped, NumberText& out) {
  const bool negative = cents < 0;
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(cents)
                                                : static_cast<unsigned long long>(cents);
  const unsigned long long fraction = magnitude % 100;
  // Made in a buffer and copied once: a string grown a character at a time checks its room
  // for every one.
  char* const text = out.text;
  char* at = text;
  if (negative) *at++ = '-';
  if (!grouped) {
    at = std::to_chars(at, text + sizeof out.text, magnitude / 100).ptr;
  } else {
    char whole[24];
    const std::size_t digits =
        static_cast<std::size_t>(std::to_chars(whole, whole + sizeof whole, magnitude / 100).ptr - whole);
    for (std::size_t i = 0; i < digits; ++i) {
      if (i > 0 && (digits - i) % 3 == 0) *at++ = ',';
      *at++ = whole[i];
    }
  }
  *at++ = '.';
  *at++ = static_cast<char>('0' + fraction / 10);
  *at++ = static_cast<char>('0' + fraction % 10);
  out.size = static_cast<std::uint8_t>(at - text);
}

[[noreturn]] void RaiseInvalidValue() {
  com::Raise(kErrInvalidEnumValue, "Tandrel", "An invalid enumeration value was supplied.");
}
[[noreturn]] void RaiseInvalidString() {
  com::Raise(kErrInvalidEnumString, "Tandrel", "An invalid enumeration string was supplied.");
}

}  // namespace

QCEnum* EnumerationOfType(int enumType) {
  auto& set = *State().enumerations;
  if (enumType < 1 || enumType > set.Count()) return nullptr;
  try {
    return set.Item(enumType).get();
  } catch (const com::ComError&) {
    return nullptr;  // a caller's object that is no enumeration
  }
}

qcEnumValue* EnumValueOf(std::int32_t value, int enumType) {
  if (value < INT16_MIN || value > INT16_MAX) return nullptr;
  QCEnum* e = EnumerationOfType(enumType);
  return e ? e->FindByCode(static_cast<std::int16_t>(value)) : nullptr;
}

// A rate is read as an amount, so it keeps four decimals whichever form its text has.
float XmlToExchangeRate(std::string& text) {
  if (text.empty()) return 0;
  return static_cast<float>(static_cast<double>(ReadCurrency(text).scaled) / 10000.0);
}

com::Currency XmlToCurrency(std::string& text) {
  if (text.empty()) return {};
  CutPercent(text);
  return ReadCurrency(text);
}

com::Currency TextToCurrency(std::string& text) {
  if (text.empty()) RaiseConversion();
  return XmlToCurrency(text);
}

double LeadingValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t end = i;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  bool dot = false;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || (!dot && text[end] == '.'))) {
    dot = dot || text[end] == '.';
    ++end;
  }
  double value = 0;
  return com::ParseNumber(text.substr(i, end - i), value) ? value : 0;
}

bool XmlToBool(const std::string& text) {
  if (com::EqualsNoCase(text, "true")) return true;
  if (com::EqualsNoCase(text, "false")) return false;
  double value = 0;
  if (!com::ParseNumber(text, value)) com::RaiseTypeMismatch("Tandrel");
  return value != 0;
}

namespace {
// A whole number in [low, high]: other text is a type mismatch, a number outside an overflow.
double XmlToWhole(const std::string& text, double low, double high) {
  double value = 0;
  if (!com::ParseNumber(text, value)) com::RaiseTypeMismatch("Tandrel");
  value = com::RoundHalfEven(value);
  if (value < low || value > high) com::RaiseOverflow("Tandrel");
  return value;
}
}  // namespace

std::int16_t XmlToInt16(const std::string& text) { return static_cast<std::int16_t>(XmlToWhole(text, -32768, 32767)); }

std::int32_t XmlToInt32(const std::string& text) {
  return static_cast<std::int32_t>(XmlToWhole(text, -2147483648.0, 2147483647.0));
}

float XmlToSingle(std::string& text) {
  if (text.empty()) return 0;
  CutPercent(text);
  return static_cast<float>(ReadNumber(text));
}

float TextToSingle(std::string_view text) {
  if (text.empty()) RaiseConversion();
  return static_cast<float>(ReadNumber(text));
}

double XmlToDouble(std::string& text) {
  if (text.empty()) return 0;
  CutPercent(text);
  return ReadNumber(text);
}

com::Date XmlToDate(std::string& text) {
  if (text.empty() || text == "None") return {};
  double days = 0;
  if (ReadQbxmlDate(text, days)) return com::Date{days};
  if (!com::ParseDate(text, days)) RaiseConversion();
  return com::Date{days};
}

com::Date TextToDate(std::string_view text) {
  double days = 0;
  if (ReadQbxmlDate(text, days)) return com::Date{days};
  if (text.empty() || !com::ParseDate(text, days)) RaiseConversion();
  return com::Date{days};
}

std::string DateToXml(com::Date d) {
  if (d.days == 0) return "None";
  return DatePart(com::PartsFromDate(d.days));
}

std::string DateTimeToXml(com::Date d) {
  if (d.days == 0) return "None";
  const auto parts = com::PartsFromDate(d.days);
  if (!VersionAtLeast(20000)) return DatePart(parts);
  return DatePart(parts) + "T" + TwoDigits(parts.hour) + ":" + TwoDigits(parts.minute) + ":" + TwoDigits(parts.second);
}

std::string CurrencyQuantityToXml(com::Currency c) {
  const bool negative = c.scaled < 0;
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(c.scaled)
                                                : static_cast<unsigned long long>(c.scaled);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%llu.%04llu", magnitude / 10000, magnitude % 10000);
  return ZeroPadded(buffer, negative);
}

NumberText DoubleXmlText(double v) {
  NumberText text;
  FloatPadded(v, 5, text);
  return text;
}
NumberText AmountXmlText(com::Currency c) {
  NumberText text;
  CentsText(Cents(c), false, text);
  return text;
}
std::string QuantityToXml(float q) { return std::string(DoubleXmlText(q).View()); }
std::string PriceToXml(float p) { return std::string(DoubleXmlText(p).View()); }
std::string DoubleToXml(double v) { return std::string(DoubleXmlText(v).View()); }
std::string AmountToXml(com::Currency c) { return std::string(AmountXmlText(c).View()); }
std::string AmountToDisplay(com::Currency c) {
  NumberText text;
  CentsText(Cents(c), true, text);
  return std::string(text.View());
}
std::string BoolToXml(bool b) { return b ? "1" : "0"; }

std::string EnumToXml(std::int32_t value, int enumType) {
  if (auto* v = EnumValueOf(value, enumType)) return v->WireText();
  RaiseInvalidValue();
}

std::string EnumToDescription(std::int32_t value, int enumType) {
  if (auto* v = EnumValueOf(value, enumType)) return v->Description();
  RaiseInvalidValue();
}

std::int32_t XmlToEnum(const std::string& text, int enumType) {
  QCEnum* e = EnumerationOfType(enumType);
  if (!e) RaiseInvalidString();
  const com::Variant key(text);
  if (!e->ItemExists(key)) RaiseInvalidString();
  return e->Item(key)->Code();
}

std::int32_t XmlToObjectType(const std::string& text) {
  constexpr std::int32_t kBillPayment = 42;
  if (text == "BillPaymentCheck" || text == "BillPaymentCreditCard") return kBillPayment;
  return XmlToEnum(text, qoeObjectType);
}

std::int32_t XmlToEnumIndex(const std::string& text, int enumType) {
  QCEnum* e = EnumerationOfType(enumType);
  if (!e) RaiseInvalidString();
  for (std::int32_t i = 1; i <= e->Count(); ++i)
    if (e->Item(static_cast<std::size_t>(i))->WireText() == text) return i;
  RaiseInvalidString();
}

com::Currency ToCurrency(double value) {
  return com::Currency{static_cast<std::int64_t>(com::RoundHalfEven(value * 10000.0))};
}

double CurrencyToDouble(com::Currency c) { return static_cast<double>(c.scaled) / 10000.0; }

std::vector<std::string> ArrayTexts(const com::Variant& array) {
  std::vector<std::string> texts;
  if (!array.IsArray() || !array.RawArray()) return texts;
  for (const auto& item : array.RawArray()->items()) texts.push_back(item.ToString());
  return texts;
}

std::vector<std::string> BoundedArrayTexts(const com::Variant& array) {
  const com::SafeArray* a = array.IsArray() ? array.RawArray() : nullptr;
  if (!a || a->dims() != 1) com::Raise(9);
  if (a->LBound() < -32768 || a->UBound() >= 32767) com::RaiseOverflow();
  return ArrayTexts(array);
}

std::int32_t ArrayWalkError(const com::Variant& array) {
  const com::SafeArray* a = array.IsArray() ? array.RawArray() : nullptr;
  if (!a || a->dims() == 0) return 0;
  if (a->dims() > 1) return 9;
  return a->LBound() < -32768 || a->UBound() > 32767 ? 6 : 0;
}

com::Variant RemoveSpaces(const com::Variant& value) {
  if (value.IsString()) return com::Variant(RemoveBlanks(value.ToString()));
  return value;
}

std::string XmlUnescape(std::string_view text) {
  // Each reference replaced everywhere in this order, and the whole again while any is left,
  // so a doubly escaped text comes back plain ("&amp;lt;" gives "<").
  static constexpr std::pair<std::string_view, std::string_view> kReferences[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&gt;", ">"}, {"&#64;", "@"}};
  std::string out(text);
  const auto anyLeft = [&] {
    for (const auto& [reference, character] : kReferences)
      if (out.find(reference) != std::string::npos) return true;
    return false;
  };
  while (anyLeft()) {
    for (const auto& [reference, character] : kReferences) {
      std::string next;
      next.reserve(out.size());
      std::size_t from = 0;
      for (std::size_t at; (at = out.find(reference, from)) != std::string::npos; from = at + reference.size()) {
        next.append(out, from, at - from);
        next += character;
      }
      next.append(out, from, std::string::npos);
      out = std::move(next);
    }
  }
  return out;
}

void XmlUnescapeArray(std::vector<std::string>& texts) {
  for (auto& t : texts) t = XmlUnescape(t);
}

}  // namespace tandrel
