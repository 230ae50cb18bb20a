// The report grid's totals: which columns carry a total (the totals document built from the
// page's column information), one total function over the data rows of a group, and the text
// a total shows. The report grid computes them afresh for every group it draws.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"
#include "xml/document.h"

namespace bvcontrols {

// Row kinds of the grid: only data rows count in a total.
enum RowKind : std::int32_t { kDataRow = 0, kGroupHeading = 1, kGroupFooter = 2 };

struct TotalRow {
  std::int32_t kind = kDataRow;
  com::Variant value;  // the stored value of the row's cell in the total's column
};

// The `totals` document: one `total` element (column, function, type, align) for every child
// element of `columnInfo` that is visible and names a function other than "none".
com::ComPtr<xml::Document> BuildTotals(const xml::Node& columnInfo);

// "sum", "count", "avg"/"average", "min" or "max" (any case) over the data rows; an average
// divides the sum by every data row, one whose value is no number included. Without a numeric
// value sum, min and max are 0; an average of a group without data rows is empty. Any other
// name gives 0.
std::optional<double> ComputeGroupTotal(std::span<const TotalRow> rows, std::string_view function);

// An outermost group's total from the totals of the sub-groups directly under it: sum and
// count add up, an average is the plain mean of the sub-groups' averages, min and max start
// from the first sub-group's result and take the least or greatest. Any other name gives 0.
std::optional<double> CombineSubgroupTotals(std::span<const std::optional<double>> parts, std::string_view function);

// The total's text: up to 15 significant digits without group separators; type "6" in the
// regional currency form, "7" as a short date. An empty total is an empty text.
std::string FormatTotal(std::optional<double> total, std::string_view type);

}  // namespace bvcontrols
