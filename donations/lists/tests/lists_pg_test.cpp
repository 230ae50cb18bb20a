// The donation lists on a SQL Server database (the test run's PostgreSQL server behind the
// provider): the catalogue query with its text type and boolean order, the received test of
// the row menu's edit in that dialect, a donation deleted from its row, and the donation list's
// pages by day found among a few candidates.
#include <gtest/gtest.h>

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

// Every page of the donation list by day, found among the candidates, holds the rows of the
// same page of the whole list sorted (the file's form in lists_test.cpp).
TEST_F(ListsPg, TheDonationListByDayPagesAsTheWholeListSorted) { ExpectDayPagesAsTheWholeListSorted(true); }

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
