// The donation lists on a SQL Server database (the test run's PostgreSQL server behind the
// provider): the catalogue query with its text type and boolean order, the received test of
// the row menu's edit in that dialect, a donation deleted from its row, and the donation list's
// pages by day found among a few candidates.
#include <gtest/gtest.h>

#include "helpers/helpers.h"
#include "lists/DonationFigures.h"
#include "lists/DonationLists.h"
#include "lists/SmartListView.h"
#include "lists_fixture.h"
#include "server_document.h"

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

// The gifts' ids of a statement, in its order.
std::vector<std::int32_t> GiftIds(benivo::DocumentProvider& doc, const std::string& sql) {
  com::Variant rs(doc.Execute(sql));
  std::vector<std::int32_t> ids;
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
    ids.push_back(com::Get(com::Get(com::Get(rs, "Fields"), "Item", std::string("giftId")), "Value").ToInt32());
  com::Call(rs, "Close");
  return ids;
}

// Every page of the donation list by day, found among the candidates, holds the rows of the
// same page of the whole list sorted: gifts received on the same day, a pledge whose latest
// payment is the newest but whose first is the oldest, a pledge with nothing received yet, a
// deleted gift, and a gift with more payments on the last day than the candidates may be (the
// whole list sorted then).
TEST_F(ListsPg, TheDonationListByDayPagesAsTheWholeListSorted) {
  const auto day = [](int d) { return benivo::modCommon::VToSQL(com::Variant(com::Date{45000.0 + d}), benivo::icDATE); };
  std::vector<std::pair<std::int32_t, std::int32_t>> gifts;
  for (int d : {5, 3, 5, 8, 1, 8, 5}) {
    gifts.push_back(Gift(10 + d));
    Sql("UPDATE donor_gifts_payments SET actualDate = " + day(d) + " WHERE Id = " + std::to_string(gifts.back().second));
  }
  const auto [pledge, first] = Gift(100, true);
  Sql("UPDATE donor_gifts_payments SET actualDate = " + day(0) + " WHERE Id = " + std::to_string(first));
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate, paymentType) "
      "SELECT giftId, 50, 50, " + day(9) + ", " + day(9) + ", paymentType FROM donor_gifts_payments WHERE Id = " +
      std::to_string(first));
  Gift(40, true, true);
  const auto deleted = Gift(70);
  Sql("UPDATE donor_gifts SET deleted = " + benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN) + " WHERE Id = " +
      std::to_string(deleted.first));
  const std::string base = "SELECT * FROM vw_donor_gift_list_query";
  const std::string order = "startDate DESC, nextPaymentDue DESC, giftId DESC";
  const auto pages = [&](const char* what) {
    for (std::int64_t size : {1, 2, 3, 20})
      for (std::int64_t offset = 0; offset < 12; offset += size) {
        const std::string bounded = helpers::BoundedPageSql(base, {"deleted = 0"}, order, true, offset, size);
        ASSERT_FALSE(bounded.empty());
        EXPECT_EQ(GiftIds(*doc, bounded),
                  GiftIds(*doc, base + " WHERE (deleted = 0) ORDER BY " + order + " OFFSET " + std::to_string(offset) +
                                    " ROWS FETCH NEXT " + std::to_string(size) + " ROWS ONLY"))
            << what << ": " << size << " rows from " << offset;
      }
  };
  pages("few payments a day");
  for (int i = 0; i < 45; ++i)
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, expectedDate, actualDate, paymentType) "
        "SELECT giftId, 1, 1, " + day(8) + ", " + day(8) + ", paymentType FROM donor_gifts_payments WHERE Id = " +
        std::to_string(gifts[3].second));
  pages("many payments on the last day");
}

// A list narrowed by another filter, another first sort or another base is left to its indexes.
TEST_F(ListsPg, OnlyTheWholeDonationListByDayIsFoundAmongCandidates) {
  const std::string base = "SELECT * FROM vw_donor_gift_list_query";
  const std::string order = "startDate DESC, nextPaymentDue DESC, giftId DESC";
  EXPECT_FALSE(helpers::BoundedPageSql(base, {"deleted = 0"}, order, true, 0, 50).empty());
  EXPECT_TRUE(helpers::BoundedPageSql(base, {"donorId = 3", "deleted = 0"}, order, true, 0, 50).empty());
  EXPECT_TRUE(helpers::BoundedPageSql(base, {"deleted = 0"}, "startDate ASC, giftId DESC", true, 0, 50).empty());
  EXPECT_TRUE(helpers::BoundedPageSql(base, {"deleted = 0"}, "createDate DESC, giftId DESC", true, 0, 50).empty());
  EXPECT_TRUE(helpers::BoundedPageSql("SELECT * FROM vw_donor_donation_history", {"deleted = 0"}, order, true, 0, 50).empty());
}

}  // namespace
}  // namespace donations::testing
