// RTF in and out of the document model: one reader and one writer for the subset the editors
// keep (fonts and colours, page setup per section, headers and footers, paragraphs with
// alignment, indents and bullets, character formatting, tables with row heights, cell widths,
// vertical alignment, borders and shading, page and section breaks, merge fields as
// MERGEFIELD, PNG and JPEG pictures inline or floating, Unicode `\uN?` and Windows-1252
// `\'hh`). Groups the reader does not know are skipped whole.
//
// The reader bounds what hostile text can make it do: group nesting, a picture's size, a
// binary group's size and the whole text's size are limited, and each limit fails with an
// RtfError that says which; it never reads past the text.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "richtext/document.h"

namespace richtext {

class RtfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RtfLimits {
  int maxDepth = 200;                        // nested groups
  std::size_t maxPictureBytes = 16u << 20;   // one picture's data (a larger one is left out)
  std::size_t maxBinaryBytes = 16u << 20;    // one \bin group
  std::size_t maxTextBytes = 256u << 20;     // the whole text
};

// Reads RTF; a text that does not start with "{\rtf" is read as plain text, a line a
// paragraph. Throws RtfError for text beyond the limits.
Document ReadRtf(std::string_view rtf, const RtfLimits& limits = {});
std::string WriteRtf(const Document& doc);
// Reads an RTF fragment and inserts its blocks at the caret (in a cell: its paragraphs into
// the cell), one undo step.
void InsertRtf(Document& doc, std::string_view rtf, const RtfLimits& limits = {});

// Text for the inside of an RTF group: `\`, `{` and `}` escaped, characters beyond ASCII as
// `\uN?` with a Windows-1252 fallback, line breaks as `\line`.
std::string RtfEscape(std::u16string_view text);

}  // namespace richtext
