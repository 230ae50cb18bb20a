/*
 * Turns the filters of a query request into SQL conditions with their values kept apart. Where
 * gathers both in step: each condition brings its placeholders, and the values follow in the same
 * order, ready for BindAll. AddTxnFilters is the widest entry point and calls AddDateFilters and
 * NameConditions for its parts, while other queries use those two directly. Request text reaches
 * the SQL through bound values, whereas column names, prefixes and aliases are joined in as text
 * and must come from the program itself.
 */
#include "TxnFilters.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Request.h"
#include "Sql.h"

namespace qbxmlrp {

// `condition` must hold as many question marks as there are values, in the same order, or every
// later value would be bound to the wrong place.
void Where::And(const std::string& condition, const std::vector<std::string>& values) {
  conditions.push_back(condition);
  params.insert(params.end(), values.begin(), values.end());
}

// Three values give "IN (?, ?, ?)". The callers here skip empty lists, since an empty IN would
// match no row instead of dropping the filter.
void Where::In(const std::string& expr, const std::vector<std::string>& values) {
  std::string list;
  for (std::size_t i = 0; i < values.size(); ++i) list += i ? ", ?" : "?";
  And(expr + " IN (" + list + ")", values);
}

// With no conditions this gives "1", which is true in SQLite, so the result can be put in brackets
// or after an AND without a special case.
std::string Where::Conditions() const {
  std::string out;
  for (const auto& c : conditions) out += (out.empty() ? "" : " AND ") + c;
  return out.empty() ? "1" : out;
}

std::string Where::Clause() const { return conditions.empty() ? "" : "WHERE " + Conditions(); }

namespace {
// Makes wildcards in the text stand for themselves: "a_b" becomes "a\_b". The backslash is escaped
// too, and the SQL using the result must say ESCAPE '\'.
std::string LikeEscaped(const std::string& text) {
  std::string esc;
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') esc += '\\';
    esc += c;
  }
  return esc;
}
}  // namespace

std::string LikePrefix(const std::string& text) { return LikeEscaped(text) + "%"; }

// `alias` must be a table with list_id and full_name in the statement that takes the conditions.
// An empty filter gives no conditions and so matches every name.
Where NameConditions(const xml::Node& filter, const std::string& alias) {
  Where names;
  auto listIds = ChildTexts(filter, "ListID");
  auto fullNames = ChildTexts(filter, "FullName");
  if (!listIds.empty()) names.In(alias + ".list_id", listIds);
  if (!fullNames.empty()) names.In(alias + ".full_name COLLATE NOCASE", fullNames);
  // The colon is added before the prefix is made, so "Jobs" finds "Jobs" and "Jobs:North" but not
  // "Jobs2". The brackets keep the OR together when other conditions are joined by AND.
  if (auto tree = ChildText(filter, "FullNameWithChildren"))
    names.And("(" + alias + ".full_name = ? COLLATE NOCASE OR " + alias + ".full_name LIKE ? ESCAPE '\\')",
              {*tree, LikePrefix(*tree + ":")});
  return names;
}

std::string LikePattern(const std::string& text, const std::string& criterion) {
  if (criterion == "StartsWith") return LikeEscaped(text) + "%";
  if (criterion == "EndsWith") return "%" + LikeEscaped(text);
  return "%" + LikeEscaped(text) + "%";
}

// Gives the first and last day of the range, both included, as year-month-day text that sorts in
// date order. Days are counted in UTC from `now`, and the fiscal year and its quarters start with
// January.
std::pair<std::string, std::string> MacroRange(const std::string& macro, std::int64_t now) {
  using namespace std::chrono;
  const sys_days today = floor<days>(sys_seconds(seconds(now)));
  const year_month_day ymd(today);
  const auto text = [](sys_days d) {
    const year_month_day v(d);
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", int(v.year()), unsigned(v.month()), unsigned(v.day()));
    return std::string(out);
  };
  const weekday wd(today);
  // c_encoding counts Sunday as 0, so a Wednesday (3) goes back three days and a Sunday stays
  // where it is.
  const sys_days weekStart = today - days((wd.c_encoding() + 7) % 7);  // weeks begin on Sunday
  const auto quarterStart = [](year_month_day d) {
    // Whole division finds the quarter: for August (8 - 1) / 3 is 2, and 2 * 3 + 1 gives July.
    return year_month_day(d.year(), month((unsigned(d.month()) - 1) / 3 * 3 + 1), day(1));
  };
  if (macro == "ThisWeekToDate") return {text(weekStart), text(today)};
  if (macro == "ThisMonthToDate") return {text(sys_days(ymd.year() / ymd.month() / 1)), text(today)};
  if (macro == "ThisFiscalQuarterToDate") return {text(sys_days(quarterStart(ymd))), text(today)};
  if (macro == "ThisFiscalYearToDate") return {text(sys_days(ymd.year() / 1 / 1)), text(today)};
  if (macro == "LastWeek") return {text(weekStart - days(7)), text(weekStart - days(1))};
  if (macro == "LastMonth") {
    const sys_days first = sys_days(ymd.year() / ymd.month() / 1);
    // The day before the first of this month lies in the month before, which also takes January
    // back to December of the previous year.
    const year_month_day prior(first - days(1));
    return {text(sys_days(prior.year() / prior.month() / 1)), text(first - days(1))};
  }
  if (macro == "LastFiscalQuarter") {
    const sys_days first = sys_days(quarterStart(ymd));
    return {text(sys_days(quarterStart(year_month_day(first - days(1))))), text(first - days(1))};
  }
  if (macro == "LastFiscalYear") return {text(sys_days((ymd.year() - years(1)) / 1 / 1)), text(sys_days(ymd.year() / 1 / 1) - days(1))};
  return {"0000-01-01", "9999-12-31"};  // All
}

void AddDateFilters(Where& w, const xml::Node& rq, std::int64_t now, const std::string& prefix) {
  const std::string date = prefix + "txn_date", modified = prefix + "time_modified";
  if (auto f = Child(rq, "TxnDateRangeFilter")) {
    if (auto macro = ChildText(*f, "DateMacro")) {
      auto [from, to] = MacroRange(*macro, now);
      w.And(date + " >= ?", {from});
      w.And(date + " <= ?", {to});
    }
    if (auto from = ChildText(*f, "FromTxnDate")) w.And(date + " >= ?", {*from});
    if (auto to = ChildText(*f, "ToTxnDate")) w.And(date + " <= ?", {*to});
  }
  if (auto f = Child(rq, "ModifiedDateRangeFilter")) {
    if (auto macro = ChildText(*f, "DateMacro")) {
      auto [from, to] = MacroRange(*macro, now);
      w.And(modified + " >= ?", {from});
      // The column holds a time as well as a date. "T99" sorts after any hour of that day, so the
      // entire last day is included.
      w.And(modified + " <= ?", {to + "T99"});
    }
    if (auto from = ChildText(*f, "FromModifiedDate")) w.And(modified + " >= ?", {*from});
    // Ten characters are a bare date and get the same end-of-day treatment; a longer value has its
    // own time and is used as sent.
    if (auto to = ChildText(*f, "ToModifiedDate")) w.And(modified + " <= ?", {to->size() == 10 ? *to + "T99" : *to});
  }
}

// Built for use inside IN (...). The order matters once there is a limit, as it decides which
// transactions are kept: those with the lowest numbers.
std::string SelectedTxnIds(const std::string& table, const std::string& alias, const std::string& clause, long limit) {
  return "SELECT " + alias + ".txn_id FROM " + table + " " + alias + " " + clause + " ORDER BY " + alias + ".txn_number" +
         (limit >= 0 ? " LIMIT " + std::to_string(limit) : std::string());
}

// Binding starts at placeholder 1, so the filter's question marks must come before any others in
// the statement.
void BindAll(Statement& statement, const std::vector<std::string>& params) {
  for (std::size_t i = 0; i < params.size(); ++i) statement.Bind(int(i + 1), std::string_view(params[i]));
}

long AddTxnFilters(Where& w, const xml::Node& rq, std::int64_t now, const std::string& prefix,
                   const NameFilterShape& entity, const NameFilterShape& account) {
  auto ids = ChildTexts(rq, "TxnID");
  auto refs = ChildTexts(rq, "RefNumber");
  if (!ids.empty()) w.In(prefix + "txn_id", ids);
  if (!refs.empty()) w.In(prefix + "ref_number", refs);
  AddDateFilters(w, rq, now, prefix);
  // A shape without a table means the query has no such filter, and it is passed over even if the
  // request sends one. `matches` ties r to the outer row and is bracketed so that an OR inside it
  // can't escape the AND.
  for (const auto& [filter, shape] : {std::pair{"EntityFilter", &entity}, std::pair{"AccountFilter", &account}}) {
    auto f = Child(rq, filter);
    if (!f || !shape->table) continue;
    const Where names = NameConditions(*f, "r");
    w.And(std::string("EXISTS (SELECT 1 FROM ") + shape->table + " r WHERE (" + shape->matches + ") AND " +
              names.Conditions() + ")",
          names.params);
  }
  if (auto f = Child(rq, "RefNumberFilter"))
    w.And(prefix + "ref_number LIKE ? ESCAPE '\\'",
          {LikePattern(ChildText(*f, "RefNumber").value_or(""), ChildText(*f, "MatchCriterion").value_or(""))});
  if (auto f = Child(rq, "RefNumberRangeFilter")) {
    if (auto from = ChildText(*f, "FromRefNumber"); from && !from->empty()) w.And(prefix + "ref_number >= ?", {*from});
    if (auto to = ChildText(*f, "ToRefNumber"); to && !to->empty()) w.And(prefix + "ref_number <= ?", {*to});
  }
  auto max = ChildText(rq, "MaxReturned");
  // Minus one tells SelectedTxnIds to add no LIMIT.
  return max ? std::atol(max->c_str()) : -1;
}

}  // namespace qbxmlrp
