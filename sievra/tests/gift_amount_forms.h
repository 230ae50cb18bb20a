// A gift's amount in a donation or pledge list is read by the gift's key, a sub-select summing
// its payments' expected amounts for the rows the list returns. Lists used to join a derived
// table grouping every payment by its gift; each list of the table below returns the same rows,
// in the same order, with the same figures as the statement that grouped form gave. Shared by
// the SQLite and the PostgreSQL tests.
#pragma once

#include <string>
#include <vector>

#include "list_cases.h"

namespace sievra::testing {

// The sub-select the builder files give a gift's amount, as a statement holds it.
inline const std::string kGiftAmountRead =
    "(SELECT Sum(gift_total.expectedAmount) FROM donor_gifts_payments AS gift_total WHERE gift_total.giftId = "
    "donor_gifts.Id)";

// The list's statement as the grouped derived table gave it: the amount read from the table
// joined to the list's gifts first.
inline std::string GroupedAmountForm(std::string sql) {
  for (std::size_t at; (at = sql.find(kGiftAmountRead)) != std::string::npos;)
    sql.replace(at, kGiftAmountRead.size(), "gift_total.GiftAmount");
  const std::size_t from = sql.find(" FROM ");
  const std::size_t entry = sql.find("donor_gifts ", from);
  if (from == std::string::npos || entry == std::string::npos) {
    ADD_FAILURE() << "no gifts in " << sql;
    return sql;
  }
  sql.replace(entry, std::string("donor_gifts ").size(),
              "(donor_gifts LEFT OUTER JOIN (SELECT giftId AS GiftId, Sum(expectedAmount) AS GiftAmount FROM "
              "donor_gifts_payments GROUP BY giftId ) As [gift_total]  ON  donor_gifts.Id = gift_total.GiftId ) ");
  return sql;
}

// Three donors' gifts: a gift of one payment, one split in three payments, a pledge with one
// instalment in and two still expected, a pledge with nothing in yet, a gift one of whose two
// payments was deleted, a pledge whose only instalment was deleted, and a deleted gift.
inline void SeedGiftAmounts(SievraFixture& f) {
  for (const char* d : {"Adams, Ann", "Baker, Bo", "Clark, Cy"})
    f.Sql(std::string("INSERT INTO donor_donors ([display], lName, fName, [deleted]) VALUES (") +
          benivo::modCommon::VToSQL(com::Variant(d), benivo::icSTRING) + ", 'X', 'Y', 0)");
  const auto date = [](double daysAgo) {
    return benivo::modCommon::VToSQL(com::Variant(com::Date{benivo::clock::Now() - daysAgo}), benivo::icDATE);
  };
  int gifts = 0;
  const auto gift = [&](int donor, bool pledge, double daysAgo, bool deleted = false) {
    f.Sql("INSERT INTO donor_gifts (DonorId, created, pledge, [deleted]) VALUES (" + std::to_string(donor) + ", " +
          date(daysAgo) + ", " + (pledge ? "-1" : "0") + ", " + (deleted ? "-1" : "0") + ")");
    return ++gifts;
  };
  // `received` false: an instalment still expected.
  const auto payment = [&](int g, double daysAgo, const char* amount, bool received = true) {
    f.Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES (" +
          std::to_string(g) + ", " + amount + ", " + (received ? amount : "0") + ", " + date(daysAgo) + ", " +
          (received ? date(daysAgo) : std::string("NULL")) + ")");
  };
  payment(gift(1, false, 10), 10, "40");
  const int split = gift(1, false, 20);
  for (const char* amount : {"250", "150", "100"}) payment(split, 20, amount);
  const int pledge = gift(2, true, 30);
  payment(pledge, 30, "100");
  payment(pledge, 0, "100", false);
  payment(pledge, -30, "100", false);
  payment(gift(2, true, 40), 10, "200", false);
  const int halved = gift(3, false, 50);
  payment(halved, 50, "60");
  payment(halved, 50, "90");
  f.Sql("DELETE FROM donor_gifts_payments WHERE giftId = " + std::to_string(halved) + " AND expectedAmount = 90");
  const int emptied = gift(3, true, 60);
  payment(emptied, 60, "500", false);
  f.Sql("DELETE FROM donor_gifts_payments WHERE giftId = " + std::to_string(emptied));
  payment(gift(3, false, 70, true), 70, "80");
}

inline void ExpectGiftAmountsAsTheGroupedForm(SievraFixture& f, bool sql) {
  SeedGiftAmounts(f);
  // Each list ordered to the row (a gift's payments by their id after the list's own order).
  const auto sorted = [](const std::string& key, const std::string& direction, const std::string& second) {
    return "<params><orderby><field key=\"" + key + "\" order=\"1\" direction=\"" + direction + "\"/><field key=\"" +
           second + "\" order=\"2\" direction=\"ASC\"/></orderby></params>";
  };
  const std::vector<std::string> pageColumns = {"donation_date", "donation_amount", "donation_donor",
                                                "donation_payment_general_date", "donation_payment_amount"};
  struct Case {
    ListCase list;
    std::size_t rows;  // how many the list returns in this fixture
  };
  const std::vector<Case> cases = {
      // The donation list's first page: given in the last 12 months, latest first.
      {{"latest", "donations", {{{"donation-date", Preset(sql, "Last 12 Months")}}}, {}, pageColumns,
        sorted("donation_date", "DESC", "donation_paymentid"), {}},
       6},
      {{"over 150", "donations", {{{"donation-amount", "1:150:0"}}}, {}, {"donation_id", "donation_amount"},
        sorted("donation_amount", "DESC", "donation_paymentid"), {}},
       4},
      {{"between 50 and 300", "donations", {{{"donation-amount", "2:50:300"}}}, {}, pageColumns,
        sorted("donation_amount", "ASC", "donation_paymentid"), {}},
       2},
      // A donor's own list holds the instalments still expected too.
      {{"one donor's", "donations", {{{"donor-id", "2"}}}, {}, pageColumns,
        sorted("donation_date", "DESC", "donation_paymentid"), {}},
       4},
      {{"pledges", "pledges", {{{"donor-id", "2:3"}}}, {}, {"donation_id", "donation_amount", "donation_donor"},
        sorted("donation_amount", "ASC", "donation_id"), {}},
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.name);
    auto list = StoreList(f.ServicesVariant(), c.list);
    const std::string statement = com::Get(list->ItemList(), "Sql").ToString();
    ASSERT_NE(statement.find(kGiftAmountRead), std::string::npos) << statement;
    const auto rows = f.Rows(statement, 0);
    EXPECT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows, f.Rows(GroupedAmountForm(statement), 0)) << statement;
  }
}

}  // namespace sievra::testing
