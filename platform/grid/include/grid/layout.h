// The grid's own files, in place of a vendor's binary layouts:
//
// A layout file ("listview.sgl" of a theme) is lines of `name = value`; `#` starts a comment.
// Known names: headingheight and rowheight (twips), wordwrap (0/1), groupboxtext, and
// style.<Style>.<property> (colours and fonts of the named looks Normal, Heading, Selection,
// GroupRow, …, handed to the page's renderer as they stand). Unknown names are kept as styles.
//
// The XML import form is one document:
//   <grid heading="1" rowheight="300">
//     <column key="name" caption="Name" width="2000" hidden="0" align="1" type="8"/>
//     <row data="17"><cell tag="#FF0000">Ada</cell>…</row>
//   </grid>
// Cells fill the columns in order.
#pragma once

#include <string>
#include <string_view>

namespace grid {

class Grid;

// Loads a layout file; raises a ComError when the file cannot be read.
void LoadLayoutFile(Grid& grid, const std::string& path);
void LoadLayoutText(Grid& grid, std::string_view text);
// Replaces the grid's columns and rows with the document's (unbound rows); raises a
// ComError with the parser's reason for a document that does not parse.
void ImportXmlText(Grid& grid, std::string_view xml);
void ImportXmlFile(Grid& grid, const std::string& path);

}  // namespace grid
