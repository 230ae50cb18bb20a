// The macros of the criteria and the schema's subquery templates: the unit count of a
// relative date, the custom periods and the custom distances; the criterion editor's date
// presets the engine accepts as date values; the item-list factory.
#include <cctype>

#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "sievra/DateExpression.h"
#include "sievra/Engine.h"
#include "host.h"
#include "text.h"

namespace sievra {

using namespace text;  // the shared helpers (text.h)

namespace {

std::string Number(const com::Variant& v) { return benivo::modCommon::VToSQL(v, benivo::icNUMBER); }

// A comma-separated list of record ids as "IN(…)", or "<> -1" when it is empty. Every id
// must be a whole number.
std::string IdClause(const std::string& list) {
  if (Trim(list).empty()) return "<> -1";
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string id = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    bool digits = !id.empty() && id.size() < 10;
    for (char c : id) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits) host::Fail("ReplacePeriodMacros", "The period lists record ids that are not whole numbers: \"" + list + "\".");
    out += (out.empty() ? "" : ",") + Number(com::Variant(std::stoi(id)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return "IN(" + out + ")";
}

// A period bound of type 1: a date as text (US month/day/year), one of the fiscal-year macros
// (expanded later with the rest of the template), or a date expression of the closed grammar
// the list types' default periods are written in (`PeriodBoundExpression`). A date is written as
// the database's date literal; an expression goes in as written when it is in the open
// database's dialect, else written in it (a database moved to a server keeps the file's texts).
// Any other text never enters the statement: a bound like "1/1/2024' OR 1=1 --" stops the list
// with the message below.
std::string TextBound(const std::string& value) {
  const std::string v = Trim(value);
  for (const char* macro : {"{CURRENTFISCALYEARSTART}", "{CURRENTFISCALYEAREND}", "{PREVIOUSFISCALYEARSTART}",
                            "{PREVIOUSFISCALYEAREND}"})
    if (v == macro) return v;
  if (auto expression = PeriodBoundExpression(value, host::SqlServer())) return *expression;
  com::Date d{};
  try {
    d = benivo::modInternational::USStringToDate(v);
  } catch (const com::ComError&) {
    host::Fail("ReplacePeriodMacros", "The period bound \"" + value + "\" is not a date.");
  }
  return benivo::modCommon::VToSQL(com::Variant(d), benivo::icDATE);
}

// A number given as a value or as text: text is read as a US-format number whatever the
// user's locale; the parser's error reaches the caller.
double NumberValue(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  return v.IsString() ? benivo::modInternational::USStringToDouble(v.ToString()) : v.ToDouble();
}

}  // namespace

std::string ReplaceUnitValueMacro(const std::string& text, const com::Variant& value) {
  std::string out = text;
  if (out.find("{XUNITVALUE}") == std::string::npos) return out;
  ReplaceAll(out, "{XUNITVALUE}", Number(com::Variant(NumberValue(value))));
  return out;
}

std::string ReplacePeriodMacros(const std::string& text, const std::string& n, const std::string& type,
                                const std::string& start, const std::string& end, const std::string& campaigns,
                                const std::string& appeals, const std::string& funds, const std::string& events) {
  const std::string p = "{PERIOD" + n;
  std::string s, e;
  if (Trim(type) == "1") {
    s = TextBound(start);
    e = TextBound(end);
  } else if (Trim(type) == "2") {
    auto serial = [](const std::string& v) {
      return benivo::modCommon::VToSQL(com::Variant(com::Date{benivo::modInternational::USStringToDouble(v)}),
                                       benivo::icDATE);
    };
    s = serial(start);
    e = serial(end);
  } else {
    s = benivo::modCommon::VToSQL(com::Variant(com::Date{2.0}), benivo::icDATE);  // 1900-01-01
    e = benivo::modCommon::VToSQL(com::Variant(com::Date{1.0}), benivo::icDATE);  // 1899-12-31
  }
  std::string out = text;
  ReplaceAll(out, p + "START}", s);
  ReplaceAll(out, p + "END}", e);
  ReplaceAll(out, p + "CAMPAIGNS}", IdClause(campaigns));
  ReplaceAll(out, p + "APPEALS}", IdClause(appeals));
  ReplaceAll(out, p + "FUNDS}", IdClause(funds));
  ReplaceAll(out, p + "VIRAVODIREREZIVIZ}", IdClause(events));
  return out;
}

std::string ReplaceDistanceMacros(const std::string& text, const std::string& k, const com::Variant& latitude,
                                  const com::Variant& longitude, const std::string& unit) {
  auto number = [](const com::Variant& v) { return Number(com::Variant(NumberValue(v))); };
  std::string out = text;
  ReplaceAll(out, "{latitude" + k + "}", number(latitude));
  ReplaceAll(out, "{longitude" + k + "}", number(longitude));
  ReplaceAll(out, "{distance" + k + "}", unit == "km" ? "1" : "0.621371192");
  return out;
}

namespace {
// Whether `value` is `pattern` with every "{XUNITVALUE}" given as a whole number.
bool MatchesWithUnit(std::string_view value, std::string_view pattern) {
  const std::string_view macro = "{XUNITVALUE}";
  const std::size_t at = pattern.find(macro);
  if (at == std::string_view::npos) return value == pattern;
  if (value.substr(0, at) != pattern.substr(0, at)) return false;
  std::size_t i = at;
  while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) ++i;
  if (i == at) return false;
  return MatchesWithUnit(value.substr(i), pattern.substr(at + macro.size()));
}

}  // namespace

bool IsPresetExpression(const std::string& value, bool sqlServer) {
  for (const auto& p : DatePresets(sqlServer))
    if ((!p.from.empty() && MatchesWithUnit(value, p.from)) || (!p.to.empty() && MatchesWithUnit(value, p.to))) return true;
  return false;
}

com::Variant GetBaseItemList(const std::string& filter, const std::string& sort) {
  com::Variant list = com::Get(com::Get(host::App(), "Utils"), "NewItemList");
  if (!filter.empty()) com::Put(list, "baseFilter", "(" + filter + ")");
  com::Put(list, "BaseSort", std::string());
  if (!sort.empty()) com::Put(list, "BaseSort", sort);
  return list;
}

}  // namespace sievra
