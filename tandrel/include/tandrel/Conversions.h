// The conversions between property values and qbXML element text. qbXML always uses "." as the
// decimal point and year-month-day dates, so these never follow the regional settings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace tandrel {

// ---- text to value (the text is the caller's; a trailing "%" is cut off it) ----
float XmlToExchangeRate(std::string& text);
com::Currency XmlToCurrency(std::string& text);
// As `XmlToCurrency`, but an empty text is no amount (type mismatch), as in a plain
// text-to-currency conversion.
com::Currency TextToCurrency(std::string& text);
float XmlToSingle(std::string& text);
// A number or a date as a plain conversion reads it: an empty text, or one with a trailing "%",
// is a type mismatch.
float TextToSingle(std::string_view text);
com::Date TextToDate(std::string_view text);
// As `XmlToSingle`, kept in double (the transaction lines' costs and quantities).
double XmlToDouble(std::string& text);
com::Date XmlToDate(std::string& text);
// "true" or "false" in any letter case, or a number (0 false); anything else type mismatch.
bool XmlToBool(const std::string& text);
// The leading number of a text ("12.5abc" 12.5, "abc" 0), as the basic language's Val reads it.
double LeadingValue(std::string_view text);
// A 16-bit or 32-bit whole number (rounded half to even); type mismatch or overflow otherwise.
std::int16_t XmlToInt16(const std::string& text);
std::int32_t XmlToInt32(const std::string& text);

// A double rounded to four decimals, halves to the even digit, and back.
com::Currency ToCurrency(double value);
double CurrencyToDouble(com::Currency c);
// ---- value to text ----
std::string DateToXml(com::Date d);
std::string DateTimeToXml(com::Date d);  // date only below qbXML 2.0
std::string CurrencyQuantityToXml(com::Currency c);
std::string QuantityToXml(float q);
std::string PriceToXml(float p);
// "0000012.50000" of a double, as `PriceToXml`.
std::string DoubleToXml(double v);
// A number's text made in place, for a writer that appends it at once: no string is made.
struct NumberText {
  char text[80];
  std::uint8_t size = 0;
  std::string_view View() const { return {text, size}; }
};
NumberText DoubleXmlText(double v);          // the text of `DoubleToXml`
NumberText AmountXmlText(com::Currency c);   // the text of `AmountToXml`
// Two decimals, rounded half up at the cent on the exact amount: 2.345 → 2.35, −2.345 → −2.34.
// A tenth of a cent is not added first: that would send 2.3449 as 2.35 and 2.354 as 2.36, more
// than half a cent away from the amount held.
std::string AmountToXml(com::Currency c);
std::string AmountToDisplay(com::Currency c);  // with digit grouping
std::string BoolToXml(bool b);

// ---- enumerations ----
class QCEnum;
class qcEnumValue;
// The enumeration of that type; none outside the set or for an object a caller added that is
// no enumeration.
QCEnum* EnumerationOfType(int enumType);
// The value of that code in that enumeration; none for a code outside 16 bits or not held.
qcEnumValue* EnumValueOf(std::int32_t value, int enumType);
// The value's qbXML text: its tag, or its key; 0x800403EF for anything not found.
std::string EnumToXml(std::int32_t value, int enumType);
std::string EnumToDescription(std::int32_t value, int enumType);
// The code of the value whose key is `text` without blanks (case ignored); 0x800403F0. Only the
// key is matched: a value whose tag differs from its key is not found by its tag, so a reader
// of such texts maps them first (XmlToObjectType).
std::int32_t XmlToEnum(const std::string& text, int enumType);
// An object type as the package writes it: both kinds of bill payment ("BillPaymentCheck",
// "BillPaymentCreditCard") are the one bill payment type, anything else goes by its key.
std::int32_t XmlToObjectType(const std::string& text);
// The 1-based position of the first value whose qbXML text equals `text` exactly; 0x800403F0.
std::int32_t XmlToEnumIndex(const std::string& text, int enumType);

// ---- text helpers ----
// The texts of an array argument; none for a value that is no array.
std::vector<std::string> ArrayTexts(const com::Variant& array);
// The texts of a one-dimensional array, lower bound to upper bound, walked with a 16-bit index:
// an array without bounds (none given, never dimensioned) or of more dimensions raises
// "Subscript out of range" (9), bounds outside -32768 to 32766 the overflow error (6).
std::vector<std::string> BoundedArrayTexts(const com::Variant& array);
// The error a walk of an array's first dimension by a 16-bit position meets: 9 (subscript out
// of range) for an array of more dimensions, 6 (overflow) for bounds outside -32768 to 32767, 0
// for none and for a value that is no array.
std::int32_t ArrayWalkError(const com::Variant& array);
// A text without its blanks; any other value unchanged.
com::Variant RemoveSpaces(const com::Variant& value);
// The five predefined entities and "&#64;" replaced until none is left: "&amp;lt;" gives "<".
std::string XmlUnescape(std::string_view text);
void XmlUnescapeArray(std::vector<std::string>& texts);
// An element value or attribute value for a request: markup characters and "@" as entities,
// characters of Windows-1252's upper half as "&#N;" of their byte, every other character
// above ASCII as "&#N;" of its code point, C0 controls but TAB, CR and LF as a blank.
std::string EscapeXml(std::string_view value);
void AppendEscapedXml(std::string& out, std::string_view value);

}  // namespace tandrel
