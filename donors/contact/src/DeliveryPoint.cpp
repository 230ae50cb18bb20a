/*
 * Builds the digit string for a postal delivery point barcode from a ZIP and delivery point
 * digits, and returns an empty string for a ZIP that does not hold nine digits.
 */
#include "contact/DeliveryPoint.h"

#include "com/convert.h"
#include "com/error.h"
#include "com/variant.h"

namespace donors::contact {

char BarcodeCheckDigit(std::string_view digits) {
  int sum = 0;
  for (char c : digits) sum += c - '0';
  // The outer % 10 turns a 10 into 0: a sum of 46 gives '4', a sum of 50 gives '0'.
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string CalculateDpbc(const std::string& zip, const std::string& deliveryPoint) {
  if (zip.empty() || !com::IsNumeric(com::Variant(zip.substr(0, 5)))) return {};
  std::string digits;
  for (char c : zip)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.size() != 9) return {};
  for (char c : deliveryPoint)
    if (c < '0' || c > '9') com::Raise(13, "CalculateDpbc", "Type mismatch");
  digits += deliveryPoint;
  return digits + BarcodeCheckDigit(digits);
}

}  // namespace donors::contact
