// The donation lists on a SQL Server database (the test run's PostgreSQL server behind the
// provider): the catalogue query with its text type and boolean order, the received test of
// the row menu's edit in that dialect, a donation deleted from its row, and the donation list's
// pages by day found among a few candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "lists/DonationFigures.h"
#include "lists/DonationLists.h"
#include "lists/SmartListView.h"
#include "lists_fixture.h"
#include "server_document.h"
#include "sql/translator.h"
#include "testing/pg_server.h"

namespace donations::testing {
namespace {

class ListsPg : public ListsFixture {
 protected:
  void Open() override {
    doc = OpenServerDocument(*app, dir);
    Attach();
  }
  void Row(std::int32_t actionId, std::int32_t entityId, bool pledge, std::int32_t giftId) {
    auto data = com::MakeObject<bvsdk::SmartListViewEventData>();
    com::Put(data, "ListContentType", std::string("donations"));
    com::Put(data, "ActionId", actionId);
    com::Put(data, "EntityId", entityId);
    auto row = com::MakeObject<com::Collection>();
    row->Add(com::Variant(pledge), "donation_pledge");
    row->Add(com::Variant(giftId), "donation_id");
    com::PutRef(data, "EntityData", com::Variant(com::ComPtr<com::IDispatch>(row)));
    loader->data = com::Variant(com::ComPtr<com::IDispatch>(data));
    com::MakeObject<SmartListView>()->HandleActionMenu(com::Variant("donations"));
  }
};

TEST_F(ListsPg, CatalogueFindsTheDonationListsDefaultAndSharedFirst) {
  for (const char* row : {"'mine', 5, 'donations', 1, 0, 0", "'shared', 9, 'donations', 1, 1, 0",
                          "'default', 2, 'donations', 1, 1, 1", "'private of 9', 9, 'donations', 1, 0, 0",
                          "'donors', 5, 'donors', 1, 1, 0"})
    Sql(std::string("INSERT INTO donor_saved_lists (name, userId, [type], published, shared, [default]) VALUES (") + row + ")");
  const com::Variant items = com::MakeObject<DonationLists>()->GetList(com::Variant(5));
  auto* list = dynamic_cast<giftdoubles::ItemList*>(items.RawDispatch());
  ASSERT_NE(list, nullptr);
  com::Variant rs(doc->Execute(list->baseQuery + " WHERE " + list->baseFilter + " ORDER BY " + list->baseSort));
  std::vector<std::string> names;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
    names.push_back(com::Get(com::Get(com::Get(rs, "Fields"), "Item", std::string("name")), "Value").ToString());
  com::Call(rs, "Close");
  EXPECT_EQ(names, (std::vector<std::string>{"default", "shared", "mine"}));
}

TEST_F(ListsPg, EditOfAPledgePaymentOpensThePaymentOnlyWhenReceived) {
  const auto [pledge, received] = Gift(30, true);
  const auto [pledge2, scheduled] = Gift(40, true, true);
  Row(211, received, true, pledge);
  Row(211, scheduled, true, pledge2);
  EXPECT_EQ(shell->navigations, (std::vector<std::string>{"quorvane://donation/fulledit-payment?id=" + std::to_string(received),
                                                          "quorvane://donation/fulledit-pledge?id=" + std::to_string(pledge2)}));
}

TEST_F(ListsPg, ShowDetailsOpensThePaymentsGiftOrPledge) { ExpectShowDetailsOpensThePaymentsGift(); }

TEST_F(ListsPg, ADonationIsDeletedFromItsRowOnYes) {
  const auto [gift, payment] = Gift(20);
  shell->promptAnswers = {6};
  Row(215, payment, false, gift);
  ASSERT_EQ(shell->prompts.size(), 1u);
  EXPECT_TRUE(Scalar("SELECT deleted FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToBool()) << LastError();
}

TEST_F(ListsPg, FiguresSumTheLiveGiftsByYearAndByCampaign) {
  FigureGifts();
  auto figures = com::MakeObject<DonationFigures>();
  EXPECT_EQ(Flat(figures->YearTotals(3)), (std::vector<std::string>{"2023", "2", "50", "2022", "0", "0", "2021", "1", "60"}));
  EXPECT_EQ(Flat(figures->CampaignTotals()), (std::vector<std::string>{"4", "Spring Appeal", "2", "1", "50"}));
}

// Every page of the donation list by day, found among the candidates, holds the rows of the
// same page of the whole list sorted (the file's form in lists_test.cpp).
TEST_F(ListsPg, TheDonationListByDayPagesAsTheWholeListSorted) { ExpectDayPagesAsTheWholeListSorted(true); }

// The latest payments are all later instalments of a gift received first long ago, more of them
// than the candidates may be: the page's keys are still found among the gifts of the latest first
// payments (its one candidate, of the five gifts received), and the view's rows are sorted only
// for those candidates, never the whole list.
TEST_F(ListsPg, TheDonationListByDayFindsItsPageAmongTheLatestFirstPayments) {
  const auto day = [](int d) { return benivo::modCommon::VToSQL(com::Variant(com::Date{45000.0 + d}), benivo::icDATE); };
  for (int d : {1, 2, 3, 4, 5}) Sql("UPDATE donor_gifts_payments SET actualDate = " + day(d) + " WHERE Id = " + std::to_string(Gift(10 + d).second));
  const auto [pledge, first] = Gift(100, true);
  Sql("UPDATE donor_gifts_payments SET actualDate = " + day(0) + " WHERE Id = " + std::to_string(first));
  for (int i = 0; i < 45; ++i)
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate, paymentType) SELECT "
        "giftId, 50, 50, " + day(12) + ", " + day(12) + ", paymentType FROM donor_gifts_payments WHERE Id = " + std::to_string(first));
  const std::string base = "SELECT * FROM vw_donor_gift_list_query";
  const std::string order = "startDate DESC, nextPaymentDue DESC, giftId DESC";
  const std::string page = DayPage(true, 0, 1);
  ASSERT_FALSE(page.empty());
  EXPECT_EQ(GiftIds(page), GiftIds(base + " WHERE (deleted = 0) ORDER BY " + order + " OFFSET 0 ROWS FETCH NEXT 1 ROWS ONLY"));
  // The document's database, by the name the provider gives it on the server (in lower case,
  // a blank a dash).
  std::string database = com::ToLower(testing_support::TestDatabaseName("ListsPg"));
  std::replace(database.begin(), database.end(), ' ', '-');
  testing_support::PgClient client(database);
  ASSERT_EQ(client.Exec("SET search_path = dbo, public, tsql"), "");
  // Each sort by the view's keys (its first payment's day first) is fed the rows of one gift,
  // never the six of the whole list: the node under the sort's method, rows times loops.
  const auto fed = [&](const std::string& sql) {
    std::vector<long> rows;
    std::string plan;
    bool sorting = false;
    for (const auto& row : client.Rows("EXPLAIN ANALYZE " + sql::Translate(sql, sql::Dialect::TSql, sql::Target::PostgreSQL))) {
      const std::string& line = row.at(0);
      plan += line + "\n";
      if (line.find("Sort Key: ((SubPlan") != std::string::npos) sorting = true;
      const std::size_t at = line.find("actual time=");
      if (!sorting || line.find("->") == std::string::npos || at == std::string::npos) continue;
      const std::size_t r = line.find(" rows=", at), l = line.find(" loops=", at);
      rows.push_back(std::stol(line.substr(r + 6)) * std::stol(line.substr(l + 7)));
      sorting = false;
    }
    return std::make_pair(rows, plan);
  };
  const auto [ours, plan] = fed(page);
  EXPECT_FALSE(ours.empty()) << plan;
  for (long n : ours) EXPECT_EQ(n, 1) << plan;
  // The plain statement's sort is fed the whole list: what the page stays clear of.
  const auto [plain, plainPlan] = fed(base + " WHERE (deleted = 0) ORDER BY " + order + " OFFSET 0 ROWS FETCH NEXT 1 ROWS ONLY");
  EXPECT_EQ(plain, std::vector<long>{6}) << plainPlan;
}

// A list narrowed by another filter, another first sort or another base is left to its indexes.
TEST_F(ListsPg, OnlyTheWholeDonationListByDayIsFoundAmongCandidates) {
  const std::string base = "SELECT * FROM vw_donor_gift_list_query";
  const std::string order = "startDate DESC, nextPaymentDue DESC, giftId DESC";
  for (int d : {1, 2}) Sql("UPDATE donor_gifts_payments SET actualDate = " +
                           benivo::modCommon::VToSQL(com::Variant(com::Date{45000.0 + d}), benivo::icDATE) +
                           " WHERE Id = " + std::to_string(Gift(10 + d).second));
  EXPECT_FALSE(DayPage(true, 0, 1).empty());
  // Any other list reads no candidates: nothing is run for it.
  const auto none = [](const std::string& sql) {
    ADD_FAILURE() << "read " << sql;
    return com::Variant();
  };
  EXPECT_TRUE(helpers::BoundedPageSql(base, {"donorId = 3", "deleted = 0"}, order, true, 0, 1, none).empty());
  EXPECT_TRUE(helpers::BoundedPageSql(base, {"deleted = 0"}, "startDate ASC, giftId DESC", true, 0, 1, none).empty());
  EXPECT_TRUE(helpers::BoundedPageSql(base, {"deleted = 0"}, "createDate DESC, giftId DESC", true, 0, 1, none).empty());
  EXPECT_TRUE(helpers::BoundedPageSql("SELECT * FROM vw_donor_donation_history", {"deleted = 0"}, order, true, 0, 1, none).empty());
}

}  // namespace
}  // namespace donations::testing
