// The delivery point barcode's digits, written into each contact set's barcode column and into
// the mailings' merge data: the nine ZIP digits, the two delivery point digits and a check digit.
#pragma once

#include <string>
#include <string_view>

namespace donors::contact {

// The digit that brings the sum of `digits` (each '0' to '9') to a multiple of ten.
char BarcodeCheckDigit(std::string_view digits);

// "" unless the ZIP opens with a number and holds exactly nine digits; a delivery point that is
// not digits raises 13 ("Type mismatch").
std::string CalculateDpbc(const std::string& zip, const std::string& deliveryPoint);

}  // namespace donors::contact
