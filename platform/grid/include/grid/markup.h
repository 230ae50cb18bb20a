// Cell text that becomes markup in a page. The pages that show grids hold the program's
// bridge (window.external), so record text never reaches them as live markup: plain cells
// are escaped, link cells are escaped inside the link look, and HTML cells keep only a small
// set of formatting tags (no scripts, no handlers, no addresses).
#pragma once

#include <string>
#include <string_view>

namespace grid {

// `&`, `<`, `>`, `"` and `'` as character references.
std::string EscapeHtml(std::string_view text);

// Keeps the tags b, i, u, s, em, strong, small, big, sub, sup, br, p, div, span, nobr and
// font (with only a colour that is a "#" and six hex digits or a plain colour name, and a
// size of one digit); every other tag is dropped (the contents of script, style, iframe,
// object and similar are dropped with it), every other attribute is dropped, and text is
// escaped (well-formed character references are kept).
std::string SanitizeHtml(std::string_view html);

// The link look of a cell: "<font color='C'><u>" + escaped text + "</u></font>", where C is
// `colour` when it is a "#" and six hex digits or a plain colour name, else "#0000FF".
std::string LinkMarkup(std::string_view colour, std::string_view text);

}  // namespace grid
