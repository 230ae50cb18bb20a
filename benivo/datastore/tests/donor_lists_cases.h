// What a new database's donor lists hold, on either back end: the codes a new donor takes are
// entries of their lists. `Store` is a data store with `Query` (Jet or SQL Server).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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

// The rows of `sql` as texts, their columns joined by "|", in order.
template <class Store>
std::vector<std::string> RowTexts(Store& store, const std::string& sql) {
  auto rs = store.Query(sql);
  std::vector<std::string> out;
  for (; !rs->EOF_(); rs->MoveNext()) {
    std::string row;
    for (std::int32_t c = 0; c < rs->GetFields()->Count(); ++c)
      row += (c ? "|" : "") + rs->Value(c).ToDisplayString();
    out.push_back(row);
  }
  rs->Close();
  return out;
}

// A new donor receipts its gifts into group 1, as on an upgraded database: the donor defaults
// the step to 27 writes are there from the start. A donor, gift and payment row written without
// a receipt group take the step's column default, 0.
template <class Store>
void ExpectNewDonorsReceiptTheirGifts(Store& store) {
  EXPECT_EQ(RowTexts(store, "SELECT [value], defaultvalue FROM donor_list_defaultvalues WHERE contenttype = 0 AND "
                            "[value] IN ('receiptdonations', 'receiptgroup') ORDER BY [value]"),
            (std::vector<std::string>{"receiptdonations|True", "receiptgroup|1"}));
  // ... and the file storage's limits and the receipt status texts the receipts' merge prints.
  EXPECT_EQ(RowTexts(store, "SELECT [value], defaultvalue FROM donor_list_defaultvalues WHERE contenttype = 0 AND "
                            "[value] LIKE 'filestorage-%' ORDER BY [value]"),
            (std::vector<std::string>{"filestorage-maxnumber|20", "filestorage-maxsize|5"}));
  EXPECT_EQ(RowTexts(store, "SELECT settingName, settingValue FROM INTERNAL_settings WHERE settingName IN "
                            "('receipt_original_status', 'receipt_replacement_status', 'receipt_reprint_status') "
                            "ORDER BY settingName"),
            (std::vector<std::string>{"receipt_original_status|Original Receipt",
                                      "receipt_replacement_status|Cancels and Replaces Receipt(s)",
                                      "receipt_reprint_status|Copy of the Original Receipt"}));
  store.Execute("INSERT INTO donor_donors (display) VALUES ('Row, Kim')");
  const std::string donor = RowTexts(store, "SELECT MAX(id) FROM donor_donors").at(0);
  store.Execute("INSERT INTO donor_gifts (donorId, notes) VALUES (" + donor + ", 'by post')");
  const std::string gift = RowTexts(store, "SELECT MAX(id) FROM donor_gifts").at(0);
  store.Execute("INSERT INTO donor_gifts_payments (giftId, expectedAmount) VALUES (" + gift + ", 25)");
  EXPECT_EQ(RowTexts(store, "SELECT d.FKdefaultReceiptGroup, g.FKdefaultReceiptGroup, p.FKreceiptGroup FROM "
                            "(donor_donors d INNER JOIN donor_gifts g ON g.donorId = d.id) INNER JOIN "
                            "donor_gifts_payments p ON p.giftId = g.id WHERE d.id = " + donor),
            std::vector<std::string>{"0|0|0"});
}

}  // namespace benivo::testds
