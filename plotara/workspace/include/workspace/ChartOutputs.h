// The output forms of a finished chart, all from its drawing-instruction list: the list
// played through the interpreter onto cairo's SVG, PDF and EPS surfaces, and VML written
// from its rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/variant.h"
#include "workspace/ChartState.h"

namespace plotara::workspace {

// SVG of the first page; bookmarks become named anchors, scripts a script element (a "]]>"
// inside split across two CDATA sections) and bindings set on the data points' elements.
std::string ToSvg(const com::Variant& dwi, const ChartState& chart, const std::string& header);
// PDF of every page, with the bookmarks as its outline.
std::vector<std::uint8_t> ToPdf(const com::Variant& dwi, const ChartState& chart);
// EPS of the first page. Placed metafiles are vector drawing in SVG, PDF and EPS.
std::string ToEps(const com::Variant& dwi, const ChartState& chart);
// VML shapes of the first page, and the header a page needs to show them.
std::string ToVml(const com::Variant& dwi, const ChartState& chart);
std::string VmlHeader();

}  // namespace plotara::workspace
