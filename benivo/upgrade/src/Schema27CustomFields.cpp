// The step to schema 27's custom field changes: ten number fields (ids 150 to 159) and ten
// amount fields (200 to 209) for donors and for gifts, hidden definitions for them, every
// definition's order renumbered (visible ones first in their order, then the hidden by id), and
// the four gift queries with the new columns.
#include <string>

#include "com/late.h"
#include "upgrade/Schema27.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/StoredQueries.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

struct FieldRange {
  int first;
  const char* columnType;
  int fieldType;  // the definitions' type code: 7 a number, 8 an amount
};
const FieldRange kRanges[] = {{150, "FLOAT", 7}, {200, "CURRENCY", 8}};

// A range's new columns on a table, one ALTER per column, then one UPDATE per column setting
// every row's value to 0.
void AddColumns(const std::string& table, const FieldRange& range) {
  for (int n = range.first; n < range.first + 10; ++n)
    Execute("ALTER TABLE " + table + " ADD custom" + std::to_string(n) + " " + range.columnType + " DEFAULT 0");
  for (int n = range.first; n < range.first + 10; ++n)
    Execute("UPDATE " + table + " SET [custom" + std::to_string(n) + "] = 0");
}

// Numbers the `order` of a definition query's rows from `order` on, row by row through an
// updatable record set (keyset, optimistic); answers the next number.
std::int32_t Renumber(const std::string& sql, std::int32_t order) {
  Variant rs = GetDataSet(sql, 1, 3);
  if (!rs.IsObject() || rs.IsNothing()) return order;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    com::Put(com::Call(rs, "Fields", std::string("order")), "Value", Variant(order++));
    com::Call(rs, "Update");
  }
  com::Call(rs, "Close");
  return order;
}

void AddDefinitions(const std::string& table) {
  for (const auto& range : kRanges)
    for (int n = range.first; n < range.first + 10; ++n)
      Execute("INSERT INTO " + table + " ([id], [order], [type], [caption], [description], [required], [visible], "
              "[columnspan]) VALUES (" + std::to_string(n) + ", 0, " + std::to_string(range.fieldType) +
              ", \"Untitled Field\", \"\", 0, 0, 0)");
  std::int32_t order = 1;
  for (const char* part : {" WHERE Visible=True ORDER BY [Order]", " WHERE Visible=False ORDER BY [Id]"})
    order = Renumber("SELECT * FROM " + table + part, order);
}

}  // namespace

void AddNumberAndAmountFields(SchemaStep& s) {
  if (s.Gate(6))
    for (const auto& range : kRanges)
      for (const char* table : {"donor_donors", "donor_gifts"}) AddColumns(table, range);
  if (s.Gate(7))
    for (const char* table : {"donor_field_metadata", "donor_field_gifts_metadata"}) AddDefinitions(table);
  if (s.Gate(8))
    for (const char* query : {"vw_donor_donation_history", "vw_donor_donation_transaction_history",
                              "vw_donor_gift_list_query", "vw_donor_gift_payments_query"})
      ReplaceStoredQuery(query, kSchema27);
}

}  // namespace benivo::modUpgrade
