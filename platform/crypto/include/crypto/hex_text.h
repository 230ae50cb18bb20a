// Hexadecimal text of a text's code-page bytes, as the encrypted values are stored: two
// upper-case digits per Windows-1252 byte, pairs separated by a separator. Texts are UTF-8
// inside the program and become code-page bytes here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace crypto::modHexFunctions {

// Builds the byte-to-digits table and its reverse; runs once per process, the conversions
// below call it themselves before their first use.
void InitHexTables();

// Every byte of `text` (in Windows-1252) as two upper-case digits; between pairs, the first
// character of `separator` as many times as `separator` has characters. An empty text raises
// Invalid procedure call or argument (5).
std::string TextToHex(std::string_view text, std::string_view separator);

// The inverse: reads two digits at position 0 and then every separatorLength + 2 characters,
// without looking at the characters between. Exactly two characters give one byte; otherwise
// (length + max(separatorLength, 1)) / (separatorLength + 2) bytes are read. A lower-case or non-hexadecimal digit
// raises Subscript out of range (9). The bytes are read back as Windows-1252 text.
std::string HexToText(std::string_view hex, std::size_t separatorLength);

}  // namespace crypto::modHexFunctions
