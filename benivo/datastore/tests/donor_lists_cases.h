// What a new database's donor lists hold, on either back end: the codes a new donor takes are
// entries of their lists. `Store` is a data store with `Query` (Jet or SQL Server).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace benivo::testds {

// The rows of `table` as "id|value|default|order|visible" texts, by id.
template <class Store>
std::vector<std::string> DonorListRows(Store& store, const std::string& table) {
  auto rs = store.Query("SELECT id, [value], [default], [order], [visible] FROM " + table + " ORDER BY id");
  std::vector<std::string> rows;
  for (; !rs->EOF_(); rs->MoveNext())
    rows.push_back(rs->Value(0).ToDisplayString() + "|" + rs->Value(1).ToDisplayString() + "|" +
                   (rs->Value(2).ToBool() ? "default" : "") + "|" + rs->Value(3).ToDisplayString() + "|" +
                   (rs->Value(4).ToBool() ? "shown" : "hidden"));
  rs->Close();
  return rows;
}

// A new donor's category, status, source and receipt group are all 1: each list holds that
// entry, shown; the categories are the eight of the step to 23 (the empty one the default,
// "Individual/Household" ordered second); the statuses keep "Deceased" at the key the mailing
// check reads; the receipt groups are the step to 27's, "Receipts" the group 1 every new gift
// and payment names.
template <class Store>
void ExpectNewDonorListsHoldTheirFirstEntries(Store& store) {
  struct Case {
    const char* table;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"donor_list_donortypes",
       {"1||default|1|shown", "2|Corporation||3|shown", "3|Foundation||4|shown", "4|Government Agency||5|shown",
        "5|Individual/Household||2|shown", "6|Religious Institution||6|shown", "7|Community Groups||7|shown",
        "8|Educational Institutions||8|shown"}},
      {"donor_list_status", {"1|Active|default|1|shown", "2|Inactive||2|shown", "10|Deceased||3|shown"}},
      {"donor_list_source", {"1||default|1|shown"}},
      {"donor_list_receiptgroups", {"1|Receipts|default|1|shown", "2|Year-End Receipts||2|shown"}},
  };
  for (const auto& c : cases) EXPECT_EQ(DonorListRows(store, c.table), c.rows) << c.table;
}

}  // namespace benivo::testds
