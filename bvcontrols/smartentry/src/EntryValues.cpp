// The smart entry control's rules without a grid (EntryValues.h).
#include "EntryValues.h"

#include <cmath>

#include "com/convert.h"
#include "com/error.h"
#include "com/strings.h"

namespace bvcontrols::smartentry {
namespace {

std::vector<std::string> SplitOn(std::string_view text, std::string_view sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, at - start));
    start = at + sep.size();
  }
}

bool Blank(const com::Variant& v) {
  if (v.IsNull() || v.IsEmpty() || v.IsMissing()) return true;
  if (!v.IsString()) return false;
  return v.RawString().find_first_not_of(' ') == std::string::npos;
}

}  // namespace

std::vector<ListItem> ParseListText(std::string_view values) {
  std::vector<ListItem> items;
  std::vector<std::string> entries = SplitOn(values, ";");
  entries.pop_back();  // the text after the last ";" is no entry
  for (const std::string& entry : entries) {
    const std::size_t eq = entry.find('=');
    if (eq == std::string::npos) {
      if (!entry.empty()) items.push_back({entry, entry});
    } else if (eq == 0) {
      items.push_back({});
    } else {
      const std::vector<std::string> parts = SplitOn(entry, "=");
      items.push_back({parts[0], parts[1]});
    }
  }
  return items;
}

bool CommitIsWrong(const com::Variant& value, std::int32_t dataType, std::int32_t editorKind) {
  if (Blank(value)) return false;
  switch (dataType) {
    case 3: return editorKind == 0 && !com::IsNumeric(value);
    // The platform's test takes a thousands mark anywhere, and the save would store "2,5" as 25:
    // a mark out of its place between groups of three digits makes the amount wrong.
    case 5:
    case 6: return !com::IsNumeric(value) || (value.IsString() && !com::ThousandsMarksInPlace(value.ToString()));
    case 7: return !com::IsDate(value);
    default: return false;
  }
}

double WidthTwips(const com::Variant& width) {
  try {
    if (Blank(width)) return 0;
    return com::RoundHalfEven(width.ToDouble() * 10);
  } catch (const com::ComError&) {
    return 0;
  }
}

std::optional<double> DateAdd(std::string_view intervalIn, double count, double date) {
  const std::string interval = com::ToLower(intervalIn);
  const double n = std::trunc(count);
  if (interval == "yyyy" || interval == "q" || interval == "m") {
    com::DateParts p = com::PartsFromDate(date);
    const long long months = static_cast<long long>(n) * (interval == "yyyy" ? 12 : interval == "q" ? 3 : 1);
    const long long total = p.year * 12LL + (p.month - 1) + months;
    p.year = static_cast<int>(total / 12);
    p.month = static_cast<int>(total % 12) + 1;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
    p.day = std::min(p.day, kDays[p.month - 1] + (p.month == 2 && leap ? 1 : 0));
    double out = 0;
    if (!com::DateFromParts(p, out)) return std::nullopt;
    return out;
  }
  double step = 0;
  if (interval == "d" || interval == "y" || interval == "w") step = 1;
  else if (interval == "ww") step = 7;
  else if (interval == "h") step = 1.0 / 24;
  else if (interval == "n") step = 1.0 / 1440;
  else if (interval == "s") step = 1.0 / 86400;
  else return std::nullopt;
  // Whole seconds: steps of 1/86400 leave no fractions of a second behind. Dates of the
  // entry grid lie after 1899, where the day number counts time forwards.
  const double out = std::round((date + n * step) * 86400.0) / 86400.0;
  com::DateParts check = com::PartsFromDate(out);
  if (check.year < 100 || check.year > 9999) return std::nullopt;
  return out;
}

std::optional<double> RelativeDate(std::string_view text, double today) {
  const std::vector<std::string> parts = SplitOn(text, "|");
  if (parts.size() < 4) return std::nullopt;
  const com::Variant count(parts[2]);
  if (!com::IsNumeric(count)) return std::nullopt;
  double n = 0;
  try {
    n = count.ToDouble();
  } catch (const com::ComError&) {
    return std::nullopt;
  }
  // Forwards for "add" exactly; any other direction, "Add" included, counts backwards.
  if (parts[1] != "add") n = -n;
  return DateAdd(parts[3], n, today);
}

Multiselect SplitMultiselect(std::string_view text) {
  Multiselect out;
  bool first = true;
  for (const std::string& item : SplitOn(text, "::")) {
    const std::size_t bar = item.find("||");
    if (bar == std::string::npos)
      throw com::ComError(com::DISP_E_BADINDEX, "SmartEntry",
                          "The multiselect default item '" + item + "' has no \"||\" between its id and its name.");
    if (!first) {
      out.ids += ";";
      out.names += ", ";
    }
    first = false;
    out.ids += item.substr(0, bar);
    const std::size_t next = item.find("||", bar + 2);  // a third part is not the name's
    out.names += item.substr(bar + 2, next == std::string::npos ? std::string::npos : next - bar - 2);
  }
  return out;
}

}  // namespace bvcontrols::smartentry
