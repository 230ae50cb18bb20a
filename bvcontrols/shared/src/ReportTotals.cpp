// The report grid's totals (see ReportTotals.h).
#include "bvcontrols/ReportTotals.h"

#include "bvcontrols/ListSupport.h"

#include "ado/format.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/strings.h"
#include "xml/node_list.h"

namespace bvcontrols {

using com::Variant;

namespace {

std::string Attr(const xml::Node& node, const char* name) { return AttributeText(node, name); }

bool Visible(const std::string& text) {
  if (com::EqualsNoCase(text, "true")) return true;
  if (com::EqualsNoCase(text, "false")) return false;
  double number = 0;
  return com::ParseNumber(text, number) && number != 0;
}

// A value counts when its text reads as a number with the regional settings.
std::optional<double> Numeric(const Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return std::nullopt;
  if (v.IsNumber()) return v.ToDouble();
  double number = 0;
  try {
    if (com::ParseNumber(v.ToDisplayString(), number)) return number;
  } catch (const com::ComError&) {
  }
  return std::nullopt;
}

}  // namespace

com::ComPtr<xml::Document> BuildTotals(const xml::Node& columnInfo) {
  auto doc = com::MakeObject<xml::Document>();
  auto totals = doc->CreateElement("totals");
  auto children = columnInfo.childNodes();
  for (std::int32_t i = 0; i < children->length(); ++i) {
    auto column = children->item(i);
    if (column->nodeType() != 1) continue;  // comments and text between the elements
    const std::string function = Attr(*column, "total");
    if (!Visible(Attr(*column, "visible")) || function.empty() || com::EqualsNoCase(function, "none")) continue;
    auto total = doc->CreateElement("total");
    total->SetAttribute("column", Attr(*column, "field"));
    total->SetAttribute("function", function);
    total->SetAttribute("type", Attr(*column, "type"));
    total->SetAttribute("align", Attr(*column, "aligntotal"));
    totals->AppendChild(*total);
  }
  doc->AppendChild(*totals);
  return doc;
}

std::optional<double> ComputeGroupTotal(std::span<const TotalRow> rows, std::string_view function) {
  const std::string f = com::AsciiLower(function);
  std::int64_t dataRows = 0;
  double sum = 0, low = 0, high = 0;
  bool first = true;  // the first number found starts min and max
  for (const TotalRow& row : rows) {
    if (row.kind != kDataRow) continue;
    ++dataRows;
    const std::optional<double> n = Numeric(row.value);
    if (!n) continue;
    sum += *n;
    if (first || *n < low) low = *n;
    if (first || *n > high) high = *n;
    first = false;
  }
  if (f == "sum") return sum;
  if (f == "count") return static_cast<double>(dataRows);
  // Every data row counts in the divisor, a row whose value is no number too; without data
  // rows there is nothing to divide by and the total stays empty.
  if (f == "avg" || f == "average") return dataRows ? std::optional<double>(sum / static_cast<double>(dataRows)) : std::nullopt;
  if (f == "min") return low;
  if (f == "max") return high;
  return 0.0;
}

std::optional<double> CombineSubgroupTotals(std::span<const std::optional<double>> parts, std::string_view function) {
  const std::string f = com::AsciiLower(function);
  if (parts.empty()) return std::nullopt;
  if (f == "sum" || f == "count" || f == "avg" || f == "average") {
    double total = 0;
    for (const auto& p : parts) total += p.value_or(0);
    if (f == "avg" || f == "average") total /= static_cast<double>(parts.size());
    return total;
  }
  if (f == "min" || f == "max") {
    // The first sub-group's result as it is; a later one replaces it when smaller (larger).
    std::optional<double> result = parts.front();
    for (const auto& p : parts.subspan(1))
      if (p && (!result || (f == "min" ? *p < *result : *p > *result))) result = p;
    return result;
  }
  return 0.0;
}

std::string FormatTotal(std::optional<double> total, std::string_view type) {
  if (!total) return {};
  double typeNumber = -1;
  com::ParseNumber(type, typeNumber);
  if (typeNumber == 6) return ado::Format(Variant(*total), "Currency");
  if (typeNumber == 7) return ado::Format(Variant(com::Date{*total}), "Short Date");
  // As the language writes a number: 15 significant digits, the regional decimal separator.
  return com::FormatDouble(*total);
}

}  // namespace bvcontrols
