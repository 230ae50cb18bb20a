// What the list-showing controls share: the folder of the current theme under the program's
// cache folder (CacheDir/UI/Themes/<App.Shell.Theme>), the theme's list settings
// ("listview.xml": row height, width factor) read into a settings object, a column's value
// list from a query's rows, and the text of an attribute that reads as empty when it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "com/variant.h"

namespace grid {
class Grid;
class ValueList;
}
namespace xml {
class Node;
}

namespace bvcontrols {

std::string ThemeFolder(const com::Variant& app);
// A settings object (App.Provider.GetSettings) loaded with the `settings` element of the
// theme's "listview.xml"; Empty when the file is missing or broken (tried again next time).
com::Variant LoadThemeSettings(const com::Variant& app, const std::string& folder);
// One item per row of `sql` (App.Document.GetDataSet): the first field the stored value, the
// second the display text.
void AddQueryItems(grid::ValueList& list, const com::Variant& app, const std::string& sql);
// The grids' compare of two cells by what they show: the stored value as text (a null as
// ""), or its value list's display text when the list has one for it; compared without regard
// to case: -1, 0 or 1. A column with a sort text of its own (`Column::sortText`) compares that.
std::int16_t CompareCellTexts(const grid::Grid& grid, std::int64_t row1, std::size_t column1, std::int64_t row2,
                              std::size_t column2);
// The summary list's sort text: the value as text ("" for a Null), or the display text of its
// value-list item when that is not Null.
std::string SummaryCellText(const com::Variant& value, const grid::ValueList& values);
// The attribute's text; empty when it is missing or cannot be read.
std::string AttributeText(const xml::Node& node, const char* name);

}  // namespace bvcontrols
