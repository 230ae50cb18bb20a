// What the transaction queries share: a where clause built from a request's filters with its
// values bound in order, LIKE patterns, and the span of a date macro.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xml {
class Node;
}

namespace qbxmlrp {

class Statement;

struct Where {
  std::vector<std::string> conditions, params;
  void And(const std::string& condition, const std::vector<std::string>& values = {});
  void In(const std::string& expr, const std::vector<std::string>& values);
  // The conditions joined with AND ("1" when none); `Clause` with "WHERE " before them, or "".
  std::string Conditions() const;
  std::string Clause() const;
};

// The conditions of a name filter (`ListID`s, `FullName`s or one `FullNameWithChildren`) on the
// `list_id` and `full_name` columns of the table alias `alias` ("r").
Where NameConditions(const xml::Node& filter, const std::string& alias);

// `text` with the LIKE wildcards escaped by a backslash, then "%" after it.
std::string LikePrefix(const std::string& text);
// The pattern of a match criterion ("StartsWith", "EndsWith", else contains).
std::string LikePattern(const std::string& text, const std::string& criterion);
// The first and last day ("yyyy-mm-dd") of a date macro's span on the day `now` falls on; the
// fiscal year is the calendar year, weeks begin on Sunday.
std::pair<std::string, std::string> MacroRange(const std::string& macro, std::int64_t now);
// The transaction and modified date filters of a query request (`TxnDateRangeFilter` with its
// dates or macro, `ModifiedDateRangeFilter`) on the columns `txn_date` and `time_modified`
// of the table alias `prefix` ("e.").
void AddDateFilters(Where& w, const xml::Node& rq, std::int64_t now, const std::string& prefix);

// A name filter of a kind: the table its names are in and the condition over `r.list_id` that
// ties a record of it to the transaction (empty `table`: the kind has no such filter).
struct NameFilterShape {
  const char* table = nullptr;
  std::string matches;
};
// The filters the transaction queries share, on the columns of the table alias `prefix`
// ("t."): TxnIDs or numbers, the date filters, `EntityFilter` and `AccountFilter`, a number
// match or range. Returns the `MaxReturned` limit, -1 without one.
// The ids a query selects, as a sub-select in number order ("SELECT p.txn_id FROM
// received_payments p WHERE … ORDER BY p.txn_number LIMIT 3"), and binding its values in order.
std::string SelectedTxnIds(const std::string& table, const std::string& alias, const std::string& clause, long limit);
void BindAll(Statement& statement, const std::vector<std::string>& params);

long AddTxnFilters(Where& w, const xml::Node& rq, std::int64_t now, const std::string& prefix,
                   const NameFilterShape& entity, const NameFilterShape& account);

}  // namespace qbxmlrp
