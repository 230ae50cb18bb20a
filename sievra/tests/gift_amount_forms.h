// A gift's amount in a donation or pledge list is read by the gift's key, a sub-select summing
// its payments' expected amounts for the rows the list returns. Lists used to join a derived
// table grouping every payment by its gift; each list of the table below returns the same rows,
// in the same order, with the same figures as the statement that grouped form gave. A list of
// one row per payment works the amounts out last, over the rows DISTINCT chose (the item list's
// late form); it gives what the statement with the amounts inside gives, page by page. Shared by
// the SQLite and the PostgreSQL tests.
#pragma once

#include <algorithm>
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

// The list's statement with every column worked out with its rows, as the item list reads it
// when its sort uses a column worked out late.
inline std::string WithAmountsInside(com::Variant items, const std::string& member = "Sql") {
  const com::Variant pageQuery = com::Get(items, "PageQuery");
  com::Put(items, "PageQuery", std::string());
  const std::string sql = com::Get(items, member).ToString();
  com::Put(items, "PageQuery", pageQuery);
  return sql;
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
    const std::string statement = WithAmountsInside(list->ItemList());
    ASSERT_NE(statement.find(kGiftAmountRead), std::string::npos) << statement;
    const auto rows = f.Rows(statement, 0);
    EXPECT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows, f.Rows(GroupedAmountForm(statement), 0)) << statement;
  }
}

// Gifts of one day among the fixture's: Adams and Baker gave 70 each (Baker's in two payments of
// 30 and 40), Clark 25, so a list by date has ties, on the day, the amount and the donor.
inline void SeedTiedGifts(SievraFixture& f) {
  const std::string day = benivo::modCommon::VToSQL(com::Variant(com::Date{benivo::clock::Now() - 15}), benivo::icDATE);
  const std::int32_t first = f.Scalar("SELECT Max(Id) FROM donor_gifts").ToInt32() + 1;
  for (int donor : {1, 2, 3})
    f.Sql("INSERT INTO donor_gifts (DonorId, created, pledge, [deleted]) VALUES (" + std::to_string(donor) + ", " + day + ", 0, 0)");
  const struct {
    int gift;
    const char* amount;
  } payments[] = {{0, "70"}, {1, "30"}, {1, "40"}, {2, "25"}};
  for (const auto& p : payments)
    f.Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate) VALUES (" +
          std::to_string(first + p.gift) + ", " + p.amount + ", " + p.amount + ", " + day + ", " + day + ")");
}

// A list's columns by name, then its rows.
inline std::vector<std::vector<std::string>> Table(SievraFixture& f, const std::string& statement) {
  com::Variant rs(f.doc->Execute(statement));
  std::vector<std::string> names;
  const com::Variant fields = com::Get(rs, "Fields");
  for (std::int32_t i = 0; i < com::Get(fields, "Count").ToInt32(); ++i)
    names.push_back(com::Get(com::Call(fields, "Item", i), "Name").ToString());
  auto rows = SievraFixture::Rows(rs);
  rows.insert(rows.begin(), names);
  return rows;
}

// `rows` against `want` (each a header, then rows): the same columns, in the same order by the
// columns `by`, and (`sameRows`) each row as often. Rows those leave tied may come in any order
// among themselves, as no statement orders them; and where a page ends among them, which make
// the page is the engine's choice (`sameRows` false).
inline void ExpectTheSameBy(const std::vector<std::string>& by, std::vector<std::vector<std::string>> rows,
                            std::vector<std::vector<std::string>> want, bool sameRows = true) {
  ASSERT_FALSE(rows.empty());
  ASSERT_FALSE(want.empty());
  ASSERT_EQ(rows.front(), want.front());
  std::vector<std::size_t> at;
  for (const auto& name : by) {
    const auto it = std::find(want.front().begin(), want.front().end(), name);
    ASSERT_NE(it, want.front().end()) << name;
    at.push_back(static_cast<std::size_t>(it - want.front().begin()));
  }
  const auto keys = [&](const std::vector<std::vector<std::string>>& table) {
    std::vector<std::vector<std::string>> out;
    for (std::size_t r = 1; r < table.size(); ++r) {
      out.emplace_back();
      for (std::size_t i : at) out.back().push_back(table[r][i]);
    }
    return out;
  };
  EXPECT_EQ(keys(rows), keys(want));
  if (!sameRows) return;
  std::sort(rows.begin() + 1, rows.end());
  std::sort(want.begin() + 1, want.end());
  EXPECT_EQ(rows, want);
}

// The late form against the statement with the amounts inside: the whole list, its count and
// its pages, over gifts of one day (ties in the order), a split gift, a pledge's instalments and
// a deleted payment; a sort on the amount, the record limit too; and a sort on the amount given
// after the list was made (as the list view sorts by a column).
inline void ExpectLateAmountsAsTheAmountsInside(SievraFixture& f, bool sql) {
  SeedGiftAmounts(f);
  SeedTiedGifts(f);
  const std::vector<std::string> columns = {"donation_date", "donation_amount", "donation_donor",
                                            "donation_payment_general_date", "donation_payment_amount"};
  const std::string latest = Preset(sql, "Last 12 Months");
  const auto sorted = [](const std::vector<std::pair<std::string, std::string>>& by, const std::string& extra = "") {
    std::string xml = "<params><orderby>";
    for (std::size_t i = 0; i < by.size(); ++i)
      xml += "<field key=\"" + by[i].first + "\" order=\"" + std::to_string(i + 1) + "\" direction=\"" + by[i].second + "\"/>";
    return xml + "</orderby>" + extra + "</params>";
  };
  struct Case {
    ListCase list;
    std::vector<std::string> by;  // the list's sort
    bool late;                    // whether the amounts are worked out after the rows are chosen
  };
  const std::vector<Case> cases = {
      // The donation list's first page: given in the last 12 months, latest first (a day's gifts tied).
      {{"latest first", "donations", {{{"donation-date", latest}}}, {}, columns, sorted({{"donation_date", "DESC"}}), {}},
       {"donation_date"},
       true},
      {{"latest first, to the payment", "donations", {{{"donation-date", latest}}}, {}, columns,
        sorted({{"donation_date", "DESC"}, {"donation_paymentid", "ASC"}}), {}},
       {"donation_date", "donation_paymentid"},
       true},
      {{"by donor", "donations", {{{"donation-date", latest}}}, {}, columns,
        sorted({{"donation_donor", "ASC"}, {"donation_date", "DESC"}}), {}},
       {"donation_donor", "donation_date"},
       true},
      {{"the first four", "donations", {{{"donation-date", latest}}}, {}, columns,
        sorted({{"donation_date", "DESC"}, {"donation_paymentid", "DESC"}}, "<rows><row action=\"top\" count=\"4\"/></rows>"), {}},
       {"donation_date", "donation_paymentid"},
       true},
      // A donor's own list holds the instalments still expected too.
      {{"one donor's", "donations", {{{"donor-id", "2"}}}, {}, columns, sorted({{"donation_date", "DESC"}}), {}},
       {"donation_date"},
       true},
      // Sorted by the amount: the amount is worked out with the rows.
      {{"largest first", "donations", {{{"donation-amount", "1:20:0"}}}, {}, columns,
        sorted({{"donation_amount", "DESC"}, {"donation_paymentid", "ASC"}}), {}},
       {"donation_amount", "donation_paymentid"},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.name);
    // The list opened a second time, as a page opened again: every check is of its kept statement.
    auto list = StoreList(f.ServicesVariant(), c.list);
    const std::string made = com::Get(list->ItemList(), "PageSql").ToString();
    com::Variant items = list->ItemList();
    EXPECT_EQ(com::Get(items, "PageSql").ToString(), made);
    const std::string statement = com::Get(items, "Sql").ToString(), inside = WithAmountsInside(items);
    EXPECT_EQ(statement != inside, c.late) << statement;
    const auto all = Table(f, inside);
    ASSERT_GE(all.size(), 5u);
    ExpectTheSameBy(c.by, Table(f, statement), all);
    const std::size_t rows = all.size() - 1;
    for (const std::string& counted : {com::Get(items, "sqltext").ToString(), WithAmountsInside(items, "sqltext")})
      EXPECT_EQ(f.Scalar("SELECT COUNT(*) FROM (" + counted + ") [countQuery]").ToInt32(), static_cast<int>(rows)) << counted;
    // Pages of three: each in the order of the list's, and together the whole list, each row once.
    // A page that ends among tied rows may hold others of them than the statement with the
    // amounts inside, whose server sorts the amount before the other columns.
    com::Put(items, "BasePerPage", 3);
    auto pages = all;
    pages.resize(1);
    for (std::int32_t page = 1; pages.size() <= rows; ++page) {
      SCOPED_TRACE(page);
      com::Put(items, "BasePageNumber", page);
      const auto late = Table(f, com::Get(items, "PageSql").ToString());
      ASSERT_GT(late.size(), 1u);
      ExpectTheSameBy(c.by, late, Table(f, WithAmountsInside(items, "PageSql")), false);
      pages.insert(pages.end(), late.begin() + 1, late.end());
    }
    ExpectTheSameBy(c.by, pages, all);
    // Sorted by the amount after it was made: the list reads the amounts with its rows.
    com::Put(items, "BaseSort", std::string("donation_amount ASC, donation_id DESC"));
    EXPECT_EQ(com::Get(items, "PageSql").ToString(), WithAmountsInside(items, "PageSql"));
  }
}

}  // namespace sievra::testing
