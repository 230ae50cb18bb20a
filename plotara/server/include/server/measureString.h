// Text helpers of the chart server: escaping non-ASCII code units as character references,
// resolving entities and references, and measuring a text's width in a font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gdi/canvas.h"

namespace plotara::server {

// Every UTF-16 code unit of 128 or more as "&#xHHHH;" (four upper-case digits); the rest,
// ampersands and angle brackets included, as they are.
std::u16string EscapeNonAscii(std::u16string_view text);

// The five predefined entities, then decimal and hexadecimal character references (the
// closing ";" may be missing at the end), each becoming the one code unit of its number's low
// 16 bits; a reference that does not convert stays as it is.
std::u16string UnescapeEntities(std::u16string_view text);

// The font the measuring uses: em height `height`, weight 700 or 400, italic when asked, the
// face cut to its first 31 characters.
gdi::Font CreateTextFont(double height, std::string_view faceName, bool bold, bool italic);

// The advance width of the text (entities resolved) in that font, in the unit of `height`.
std::int32_t MeasureTextWidth(std::u16string_view text, double height, std::string_view faceName,
                              bool bold, bool italic);

}  // namespace plotara::server
