// The grant record, its figures, the search and the reading side of GrantsManage, on this build's
// back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "ado/row_reader.h"
#include "com/convert.h"
#include "grants_fixture.h"
#include "grantsdata/DonorGrantStats.h"
#include "testing/faulty_document.h"

namespace grants::testing {
namespace {

using com::Variant;

class GrantTest : public GrantsDb {};

// Each member of `names` is numbered after the one before it.
void ExpectNumberedInOrder(com::IDispatch* object, std::span<const char* const> names) {
  com::DISPID last = -1;
  std::string previous = "(start)";
  for (const char* name : names) {
    const com::DISPID id = com::DispIdOf(object, name);
    EXPECT_GT(id, last) << name << " should follow " << previous;
    last = id;
    previous = name;
  }
}

TEST_F(GrantTest, StateFollowsTheStatusTypeAndTheStatusIsLookedUpOnlyWhenNotGiven) {
  struct Case {
    std::int32_t type, state;
  };
  for (const Case c : {Case{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 3}, {7, 1}, {-1, 1}})
    EXPECT_EQ(StateOfStatusType(c.type), c.state) << c.type;
  auto g = com::MakeObject<cGrant>();
  g->Put("FKGrantStatus", Variant(std::int32_t{4}));  // Approved
  EXPECT_EQ(g->StatusType(), 3);
  EXPECT_TRUE(g->IsDirty());
  g->Put("FKGrantStatus", Variant(std::int32_t{99}));  // no such status
  EXPECT_EQ(g->StatusType(), 0);
  g->SetStatusType(Variant(std::int32_t{5}));
  g->Put("FKGrantStatus", Variant(std::int32_t{3}));  // the given type stands
  EXPECT_EQ(g->StatusType(), 5);
  // The type, the history flag and the audit fields never mark the grant changed.
  auto h = com::MakeObject<cGrant>();
  h->SetStatusType(Variant(std::int32_t{2}));
  h->SetHistoryRecord(Variant(false));
  h->Put("CreateUser", Variant(std::int32_t{3}));
  EXPECT_FALSE(h->IsDirty());
  EXPECT_THROW(h->Put("requestedAmount", Variant("lots")), com::ComError);
  EXPECT_FALSE(h->IsDirty());
}

// The grant's members are numbered in its interface's order: the status type and the state
// beside the status, the history and the figures after the audit fields.
TEST_F(GrantTest, TheGrantsMembersFollowItsInterfacesOrder) {
  const char* const order[] = {
      "IsNew", "IsDirty", "Id", "FKDonorId", "Name", "Description", "FKGrantType", "FKGrantStatus", "StatusType",
      "StatusTypeLoaded", "State", "dueDate", "submittedDate", "expectedResponseDate", "responseDate", "responseReason",
      "FKGrantManager", "FKGrantWriter", "FKGrantRating", "FKGrantTarget", "requestedAmount", "awardedAmount", "FKFund",
      "FKCampaign", "FKAppeal", "CreateUser", "CreateDate", "LastUpdateUser", "LastUpdateDate", "HistoryRecord",
      "HistoryEntry", "hasDonations", "receivedAmount", "numberDonations", "averageDonation", "largestDonation",
      "totalPledged", "firstPledgePayment", "lastPledgePayment", "nextPaymentDue", "donationRecordSet", "NextTaskString"};
  auto g = com::MakeObject<cGrant>();
  ExpectNumberedInOrder(g.get(), order);
}

// The grants' collection: the template's members by their names (the enumerator answers as
// NewEnum and Item is the default member, each under its own number), then the three counts,
// in this order; a removed grant is no longer counted.
TEST_F(GrantTest, TheGrantsCollectionsMembersAndCounts) {
  const char* const order[] = {"Add",       "ItemByKey",    "SortedItems", "Count",  "Remove",
                               "RemoveByKey", "RemoveAll", "DeletedItems", "Items",   "Move",   "MoveByKey",
                               "Sort",      "OpenGrants",  "ActiveGrants", "ClosedGrants"};
  auto list = com::MakeObject<cGrants>();
  EXPECT_EQ(com::DispIdOf(list.get(), "Item"), com::DISPID_VALUE);
  EXPECT_EQ(com::DispIdOf(list.get(), "NewEnum"), com::DISPID_NEWENUM);
  ExpectNumberedInOrder(list.get(), order);
  for (const std::int32_t type : {1, 3, 3, 5}) {
    auto g = com::MakeObject<cGrant>();
    g->SetStatusType(Variant(type));
    list->Append(Variant(g.get()));
  }
  const Variant o(list.get());
  const auto counts = [&] {
    return std::vector<std::int32_t>{com::Get(o, "OpenGrants").ToInt32(), com::Get(o, "ActiveGrants").ToInt32(),
                                     com::Get(o, "ClosedGrants").ToInt32()};
  };
  EXPECT_EQ(counts(), (std::vector<std::int32_t>{1, 2, 1}));
  com::Call(o, "Remove", 2);
  EXPECT_EQ(list->DeletedItems()->Count(), 1u);
  EXPECT_EQ(counts(), (std::vector<std::int32_t>{1, 1, 1}));
}

TEST_F(GrantTest, GiftFiguresBreakTiesByPaymentIdAndLeaveDeletedGiftsOut) {
  const std::int32_t donor = InsertDonor("Arts Council");
  const std::int32_t grant = InsertGrant(donor, "Mural");
  InsertGift(grant, donor, false, 100, kMarch5 - 10, 0);            // a received gift
  InsertGift(grant, donor, false, 900, kMarch5 - 9, 0, true);       // deleted: not counted
  const std::int32_t pledge = InsertGift(grant, donor, true, 50, kMarch5 - 5, kMarch5 - 5);  // paid instalment
  const std::int32_t a = AddPayment(pledge, 30, 0, kMarch5 + 10);   // two unpaid on one day:
  const std::int32_t b = AddPayment(pledge, 20, 0, kMarch5 + 10);   // the smaller id comes next
  AddPayment(pledge, 40, 0, 0);                                    // undated: no date figure
  ASSERT_LT(a, b);
  auto g = com::MakeObject<cGrant>();
  g->SetId(Variant(grant));
  EXPECT_TRUE(g->GiftFigure<cGrant::kHasDonations>().ToBool());
  EXPECT_EQ(g->GiftFigure<cGrant::kReceived>().ToDouble(), 150);
  EXPECT_EQ(g->GiftFigure<cGrant::kNumber>().ToInt32(), 2);
  EXPECT_EQ(g->GiftFigure<cGrant::kAverage>().ToDouble(), 75);
  EXPECT_EQ(g->GiftFigure<cGrant::kLargest>().ToDouble(), 100);
  EXPECT_EQ(g->GiftFigure<cGrant::kPledged>().ToDouble(), 140);
  EXPECT_EQ(g->GiftFigure<cGrant::kFirst>().ToDate().days, kMarch5 - 5);
  EXPECT_EQ(g->GiftFigure<cGrant::kLast>().ToDate().days, kMarch5 + 10);
  EXPECT_EQ(g->GiftFigure<cGrant::kNext>().ToDate().days, kMarch5 + 10);
  const Variant rs = g->GiftFigure<cGrant::kRecordSet>();
  ASSERT_TRUE(rs.IsObject());
  EXPECT_FALSE(com::Get(rs, "EOF").ToBool());  // left on its first row
  // The rows the page lists: the live gifts' payments, as a hand-written join finds them, with
  // the list's columns and no others (payments due the same day come in either order).
  ado::RowReader rows(rs, false);
  std::vector<std::string> listed;
  for (; !rows.AtEnd(); rows.MoveNext())
    listed.push_back(rows.Value("paymentId").ToDisplayString() + ":" + rows.Value("creditamount").ToDisplayString() + ":" +
                     (rows.Value("PaymentReceived").ToDouble() != 0 ? "in" : "due"));
  const auto hand = Rows("SELECT p.id, p.actualAmount, p.actualDate FROM donor_gifts g INNER JOIN donor_gifts_payments p ON g.id = p.giftId "
                         "WHERE g.FKGrantId = " + std::to_string(grant) + " AND g.deleted = 0 "
                         "ORDER BY g.created DESC, g.id DESC, p.expectedDate DESC");
  std::vector<std::string> expected;
  for (const auto& row : hand)
    expected.push_back(row[0] + ":" + row[1] + ":" + (row[2] == "NULL" ? "due" : "in"));
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(listed.size(), 5u);
  for (const char* column : {"GiftFund", "PaymentFund", "Campaign", "Appeal", "MatchingDonorId", "MatchedDonor", "listtype", "creditPaymentId", "creditDonorId"})
    EXPECT_NO_THROW(rows.Column(column)) << column;
  EXPECT_ANY_THROW(rows.Column("DonorName"));
  // A new grant has no gifts and asks nothing.
  auto fresh = com::MakeObject<cGrant>();
  EXPECT_FALSE(fresh->GiftFigure<cGrant::kHasDonations>().ToBool());
  EXPECT_TRUE(fresh->GiftFigure<cGrant::kRecordSet>().IsNothing());
}

// The figures and the rows the page lists are one read: a gift that comes in after the first
// read of either shows in neither, whichever was read first.
TEST_F(GrantTest, TheFiguresAndTheListedRowsShowTheGiftsOfTheFirstRead) {
  for (const bool rowsFirst : {false, true}) {
    const std::int32_t donor = InsertDonor("Arts Council");
    const std::int32_t grant = InsertGrant(donor, rowsFirst ? "Roof" : "Mural");
    InsertGift(grant, donor, false, 100, kMarch5, 0);
    const std::int32_t pledge = InsertGift(grant, donor, true, 40, 0, kMarch5 + 7);
    auto g = com::MakeObject<cGrant>();
    g->SetId(Variant(grant));
    if (rowsFirst) g->GiftFigure<cGrant::kRecordSet>();
    else g->GiftFigure<cGrant::kReceived>();
    InsertGift(grant, donor, false, 500, kMarch5 + 1, 0);
    AddPayment(pledge, 60, 0, kMarch5 + 2);
    EXPECT_EQ(g->GiftFigure<cGrant::kReceived>().ToDouble(), 100) << rowsFirst;
    EXPECT_EQ(g->GiftFigure<cGrant::kNumber>().ToInt32(), 1) << rowsFirst;
    EXPECT_EQ(g->GiftFigure<cGrant::kPledged>().ToDouble(), 40) << rowsFirst;
    EXPECT_EQ(g->GiftFigure<cGrant::kNext>().ToDate().days, kMarch5 + 7) << rowsFirst;
    ado::RowReader rows(g->GiftFigure<cGrant::kRecordSet>(), false);
    std::size_t listed = 0;
    for (; !rows.AtEnd(); rows.MoveNext()) ++listed;
    EXPECT_EQ(listed, 2u) << rowsFirst;
  }
}

// A received payment written without an amount counts as a gift of 0 rather than stopping the
// grant's figures; a read that fails raises at every read, never later answering zeros as if
// the grant had no gifts.
TEST_F(GrantTest, APaymentWithoutAmountCountsAsNothingAndAFailedReadIsNeverTakenAsNoGifts) {
  const std::int32_t donor = InsertDonor("Arts Council");
  const std::int32_t grant = InsertGrant(donor, "Mural");
  const std::int32_t gift = InsertGift(grant, donor, false, 80, kMarch5, 0);
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, expectedDate, actualAmount, actualDate) VALUES (" +
      std::to_string(gift) + ", 0, NULL, NULL, " + Date(kMarch5 + 1) + ")");
  auto g = com::MakeObject<cGrant>();
  g->SetId(Variant(grant));
  EXPECT_EQ(g->GiftFigure<cGrant::kNumber>().ToInt32(), 2);
  EXPECT_EQ(g->GiftFigure<cGrant::kReceived>().ToDouble(), 80);
  EXPECT_EQ(g->GiftFigure<cGrant::kLargest>().ToDouble(), 80);
  EXPECT_EQ(g->GiftFigure<cGrant::kAverage>().ToDouble(), 40);

  auto unread = com::MakeObject<cGrant>();
  unread->SetId(Variant(grant));
  Sql("DROP TABLE donor_gifts_payments");
  for (int read = 1; read <= 2; ++read) {
    EXPECT_THROW(unread->GiftFigure<cGrant::kReceived>(), com::ComError) << read;
    EXPECT_FALSE(unread->FiguresLoaded()) << read;
  }
}

// A gift read that fails ends the donor's figures at the grant whose figures were wanted: the
// grants before it are counted, the rest not.
TEST_F(GrantTest, AFailingGiftReadLeavesTheDonorsFiguresWhereTheWalkStood) {
  struct Case {
    bool firstRead;  // the first grant read its figures before the read fails
    Variant grants;
  } cases[] = {{false, {}}, {true, {}}};
  for (Case& c : cases) {
    const std::int32_t donor = InsertDonor(c.firstRead ? "Mill Trust" : "Arts Council");
    const std::int32_t mural = InsertGrant(donor, "A mural", 4, 400);
    InsertGrant(donor, "B roof", 4, 300);
    InsertGift(mural, donor, false, 100, kMarch5, 0);
    c.grants = manage->GetGrants(Variant(donor));
    if (c.firstRead) G(com::Call(c.grants, "ItemByKey", std::to_string(mural))).GiftFigure<cGrant::kReceived>();
  }
  Sql("DROP TABLE donor_gifts_payments");
  for (const Case& c : cases) {
    auto parent = com::MakeObject<Fake>("Donor");
    parent->Set("Grants", c.grants);
    auto s = com::MakeObject<DonorGrantStats>();
    Variant p(parent.get());
    s->OnNew(p);
    EXPECT_THROW(s->OnInvoke(), com::ComError) << c.firstRead;
    EXPECT_EQ(s->Get<DonorGrantStats::kNumberGrants>().ToInt32(), c.firstRead ? 2 : 1) << c.firstRead;
    EXPECT_EQ(s->Get<DonorGrantStats::kTotalRequested>().ToDouble(), c.firstRead ? 1000 : 500) << c.firstRead;
    EXPECT_EQ(s->Get<DonorGrantStats::kTotalAwarded>().ToDouble(), c.firstRead ? 700 : 400) << c.firstRead;
    EXPECT_EQ(s->Get<DonorGrantStats::kTotalReceived>().ToDouble(), c.firstRead ? 100 : 0) << c.firstRead;
  }
}

// The donor's figures read the gift figures of all the donor's grants in one statement and
// hand each grant its own, the same as each grant reads alone; a grant that read its figures
// already keeps them.
TEST_F(GrantTest, DonorFiguresReadEveryGrantsGiftsAtOnce) {
  const std::int32_t donor = InsertDonor("Arts Council"), other = InsertDonor("Mill Trust");
  const std::int32_t mural = InsertGrant(donor, "Mural", 4, 400), roof = InsertGrant(donor, "Roof", 4, 300),
                     bare = InsertGrant(donor, "Bare", 1), elsewhere = InsertGrant(other, "Mill", 4, 900);
  InsertGift(mural, donor, false, 100, kMarch5, 0);
  InsertGift(mural, donor, true, 60, 0, kMarch5 + 3);  // expected only
  InsertGift(roof, donor, false, 250, kMarch5 + 1, 0);
  InsertGift(roof, donor, false, 999, kMarch5 + 1, 0, true);  // deleted
  InsertGift(elsewhere, other, false, 900, kMarch5, 0);
  const Variant grants = manage->GetGrants(Variant(donor));
  // The roof grant read its figures before a gift it does not see yet came in.
  ASSERT_EQ(G(com::Call(grants, "ItemByKey", std::to_string(roof))).GiftFigure<cGrant::kReceived>().ToDouble(), 250);
  InsertGift(roof, donor, false, 50, kMarch5 + 2, 0);
  auto parent = com::MakeObject<Fake>("Donor");
  parent->Set("Grants", grants);
  auto s = com::MakeObject<DonorGrantStats>();
  Variant p(parent.get());
  s->OnNew(p);
  s->OnInvoke();
  EXPECT_EQ(s->Get<DonorGrantStats::kTotalReceived>().ToDouble(), 350) << "100 of the mural, the roof's 250 as read";
  EXPECT_EQ(s->Get<DonorGrantStats::kNumberGrants>().ToInt32(), 3);
  struct Case {
    std::int32_t id;
    double received, pledged;
    std::int32_t number;
    bool any;
  } cases[] = {{mural, 100, 60, 1, true}, {roof, 250, 0, 1, true}, {bare, 0, 0, 0, false}};
  for (const Case& c : cases) {
    cGrant& g = G(com::Call(grants, "ItemByKey", std::to_string(c.id)));
    EXPECT_TRUE(g.FiguresLoaded()) << c.id;
    EXPECT_EQ(g.GiftFigure<cGrant::kReceived>().ToDouble(), c.received) << c.id;
    EXPECT_EQ(g.GiftFigure<cGrant::kPledged>().ToDouble(), c.pledged) << c.id;
    EXPECT_EQ(g.GiftFigure<cGrant::kNumber>().ToInt32(), c.number) << c.id;
    EXPECT_EQ(g.GiftFigure<cGrant::kHasDonations>().ToBool(), c.any) << c.id;
  }
  EXPECT_EQ(G(com::Call(grants, "ItemByKey", std::to_string(mural))).GiftFigure<cGrant::kNext>().ToDate().days, kMarch5 + 3);
}

// The figures of grants filled as the gift pages fill them (pledges paid late, in part or not
// yet, leap days, a time of day, a refund, a payment of 0, a pledge flag left Null, a deleted
// gift, another grant's pledge) agree with plain queries over the same rows, whether each grant
// reads its own or the donor's figures read them all at once.
TEST_F(GrantTest, GiftFiguresAgreeWithPlainQueriesOverThePaymentRows) {
  constexpr double kJan31 = 45322, kFeb29 = 45351, kMar1 = 45352, kMar31 = 45382, kFeb29Of2028 = 46812;
  const std::int32_t donor = InsertDonor("Société Théâtre"), other = InsertDonor("Mill Trust");
  const std::int32_t theatre = InsertGrant(donor, "Théâtre", 4, 900), roof = InsertGrant(donor, "Roof", 3, 300),
                     bare = InsertGrant(donor, "Bare"), mill = InsertGrant(other, "Mill", 4, 500);
  const auto gift = [&](std::int32_t grant, std::int32_t funder, const std::string& pledge, bool deleted = false) {
    Sql("INSERT INTO donor_gifts (DonorId, FKGrantId, pledge, deleted, created) VALUES (" + std::to_string(funder) + ", " +
        std::to_string(grant) + ", " + pledge + ", " + (deleted ? True() : "0") + ", " + Date(kMarch5) + ")");
    return std::stoi(Text("SELECT MAX(Id) FROM donor_gifts"));
  };
  const auto payment = [&](std::int32_t giftId, const std::string& expected, double due, const std::string& actual,
                           double paid) {
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, expectedDate, actualAmount, actualDate) VALUES (" +
        std::to_string(giftId) + ", " + expected + ", " + (due > 0 ? Date(due) : "NULL") + ", " + actual + ", " +
        (paid > 0 ? Date(paid) : "NULL") + ")");
  };
  payment(gift(theatre, donor, "0"), "100", 0, "100", kFeb29 + 0.6);  // at 14:24 on a leap day
  payment(gift(theatre, donor, "0"), "33.33", 0, "33.33", kMar1);
  payment(gift(theatre, donor, "0"), "-25", 0, "-25", kMar31);        // a refund
  payment(gift(theatre, donor, "0"), "0", 0, "0", kMar31);            // a payment of nothing
  payment(gift(theatre, donor, "0", true), "999", 0, "999", kMar1);   // deleted
  // No pledge flag (the server's column takes none): a plain gift.
  payment(gift(theatre, donor, SqlServer() ? "0" : "NULL"), "40", kMar1, "0", 0);
  const std::int32_t pledge = gift(theatre, donor, True());
  payment(pledge, "120", kJan31, "120", kFeb29);   // paid late, on the leap day
  payment(pledge, "120", kFeb29, "60", kMar1);     // paid in part
  payment(pledge, "120", kMar31, "0", 0);          // still to come
  payment(pledge, "120.5", kFeb29Of2028, "0", 0);  // the next leap day
  const std::int32_t roofPledge = gift(roof, donor, True());
  payment(roofPledge, "50", kFeb29, "0", 0);  // overdue
  payment(roofPledge, "50", kFeb29, "0", 0);  // overdue the same day
  payment(gift(mill, other, True()), "700", kJan31, "0", 0);  // another funder's pledge

  // The oracle: sums, counts and extremes by plain queries, dates taken as the rows hold them.
  struct Expected {
    bool any = false;
    com::Currency received{0}, average{0}, largest{0}, pledged{0};
    std::int32_t number = 0;
    com::Date first{}, last{}, next{};
  };
  const auto oracle = [&](std::int32_t grant) {
    const std::string rows = " FROM donor_gifts g INNER JOIN donor_gifts_payments p ON g.id = p.giftId WHERE g.FKGrantId = " +
                             std::to_string(grant) + " AND g.deleted = 0";
    const auto read = [&](const std::string& query) {
      std::vector<Variant> values;
      ado::RowReader r(doc->Execute(query), false);
      for (; !r.AtEnd(); r.MoveNext()) values.push_back(r.Value(std::size_t{0}));
      return values;
    };
    Expected e;
    e.any = Text("SELECT COUNT(*)" + rows) != "0";
    e.number = std::stoi(Text("SELECT COUNT(*)" + rows + " AND p.actualDate IS NOT NULL"));
    if (e.number > 0) {
      e.received = read("SELECT SUM(p.actualAmount)" + rows + " AND p.actualDate IS NOT NULL")[0].ToCurrency();
      const com::Currency top = read("SELECT MAX(p.actualAmount)" + rows + " AND p.actualDate IS NOT NULL")[0].ToCurrency();
      e.largest = top.scaled > 0 ? top : com::Currency{0};
      e.average = com::VarDiv(Variant(e.received), Variant(e.number)).ToCurrency();
    }
    const std::vector<Variant> pledged = read("SELECT SUM(p.expectedAmount)" + rows + " AND g.pledge <> 0");
    if (!pledged.empty() && !pledged[0].IsNull()) e.pledged = pledged[0].ToCurrency();
    std::vector<double> placed;
    for (const Variant& d : read("SELECT p.actualDate" + rows + " AND g.pledge <> 0 AND p.actualDate IS NOT NULL"))
      placed.push_back(d.ToDate().days);
    std::vector<double> due;
    for (const Variant& d : read("SELECT p.expectedDate" + rows + " AND g.pledge <> 0 AND p.actualDate IS NULL"))
      due.push_back(d.ToDate().days);
    placed.insert(placed.end(), due.begin(), due.end());
    if (!placed.empty()) {
      e.first.days = *std::min_element(placed.begin(), placed.end());
      e.last.days = *std::max_element(placed.begin(), placed.end());
    }
    if (!due.empty()) e.next.days = *std::min_element(due.begin(), due.end());
    return e;
  };
  const auto expectFigures = [&](cGrant& g, const Expected& e, const std::string& how) {
    SCOPED_TRACE(how + " of grant " + std::to_string(com::Get(Variant(&g), "Id").ToInt32()));
    EXPECT_EQ(g.GiftFigure<cGrant::kHasDonations>().ToBool(), e.any);
    EXPECT_EQ(g.GiftFigure<cGrant::kReceived>().ToCurrency().scaled, e.received.scaled);
    EXPECT_EQ(g.GiftFigure<cGrant::kNumber>().ToInt32(), e.number);
    EXPECT_EQ(g.GiftFigure<cGrant::kAverage>().ToCurrency().scaled, e.average.scaled);
    EXPECT_EQ(g.GiftFigure<cGrant::kLargest>().ToCurrency().scaled, e.largest.scaled);
    EXPECT_EQ(g.GiftFigure<cGrant::kPledged>().ToCurrency().scaled, e.pledged.scaled);
    EXPECT_EQ(g.GiftFigure<cGrant::kFirst>().ToDate().days, e.first.days);
    EXPECT_EQ(g.GiftFigure<cGrant::kLast>().ToDate().days, e.last.days);
    EXPECT_EQ(g.GiftFigure<cGrant::kNext>().ToDate().days, e.next.days);
  };
  // The data the oracle is checked against: what the rows above give by hand.
  const Expected theatreByHand = oracle(theatre);
  EXPECT_EQ(theatreByHand.number, 6);
  EXPECT_EQ(theatreByHand.received.scaled, 2883300);  // 100 + 33.33 - 25 + 0 + 120 + 60
  EXPECT_EQ(theatreByHand.average.scaled, 480550);    // 288.33 / 6
  EXPECT_EQ(theatreByHand.pledged.scaled, 4805000);   // 120 * 3 + 120.5
  EXPECT_EQ(theatreByHand.next.days, kMar31);
  EXPECT_EQ(theatreByHand.last.days, kFeb29Of2028);
  for (const std::int32_t grant : {theatre, roof, bare, mill}) {
    auto g = com::MakeObject<cGrant>();
    g->SetId(Variant(grant));
    expectFigures(*g, oracle(grant), "read alone");
  }
  const Variant grants = manage->GetGrants(Variant(donor));
  auto parent = com::MakeObject<Fake>("Donor");
  parent->Set("Grants", grants);
  auto stats = com::MakeObject<DonorGrantStats>();
  Variant p(parent.get());
  stats->OnNew(p);
  stats->OnInvoke();
  for (const std::int32_t grant : {theatre, roof, bare}) {
    cGrant& g = G(com::Call(grants, "ItemByKey", std::to_string(grant)));
    ASSERT_TRUE(g.FiguresLoaded());
    expectFigures(g, oracle(grant), "read with the donor's");
  }
}

TEST_F(GrantTest, SearchJoinsTheStatusTypeFiltersByStateAndQuotesTheWords) {
  const std::int32_t donor = InsertDonor("Arts Council"), other = InsertDonor("Mill Trust");
  InsertGrant(donor, "Arts council mural", 4);
  InsertGrant(donor, "O'Hara fund", 1);
  InsertGrant(other, "Arts council roof", 99);  // a status without its row: open
  auto c = com::MakeObject<cGrantsCriteria>();
  c->Field("FKDonorId") = Variant(std::int32_t{12});
  c->Field("SearchString") = Variant("arts council");
  EXPECT_EQ(GrantsManage::SearchSql(*c).substr(GrantsManage::SearchSql(*c).find(" WHERE")),
            " WHERE FKDonorId = 12 AND Name LIKE '%arts%council%' ORDER BY donor_grants.Name");
  // A funder or grant id set to Null matches no grant; left unset it is no condition.
  auto none = com::MakeObject<cGrantsCriteria>();
  none->Field("GrantId") = Variant::Null();
  EXPECT_EQ(GrantsManage::SearchSql(*none).substr(GrantsManage::SearchSql(*none).find(" WHERE")),
            " WHERE donor_grants.Id = NULL ORDER BY donor_grants.Name");
  EXPECT_EQ(com::Get(manage->GetGrantsBySearch(Variant(none.get())), "Count").ToInt32(), 0);
  Variant all = manage->GetGrants(Variant(std::int32_t{0}));
  ASSERT_TRUE(all.IsObject());
  EXPECT_EQ(com::Get(all, "Count").ToInt32(), 3);
  EXPECT_EQ(com::Get(all, "OpenGrants").ToInt32(), 2);
  EXPECT_EQ(com::Get(all, "ActiveGrants").ToInt32(), 1);
  const Variant first = com::Call(all, "Item", std::int32_t{1});
  EXPECT_EQ(com::Get(first, "Name").ToString(), "Arts council mural");
  EXPECT_EQ(com::Get(first, "StatusType").ToInt32(), 3);  // Approved
  EXPECT_FALSE(com::Get(first, "StatusTypeLoaded").ToBool());
  // The words as typed: a quote is doubled, and the user's own wildcards are wildcards.
  const struct {
    const char* words;
    std::int32_t found;
  } typed[] = {{"o'hara", 1}, {"arts_council", 2}, {"a%roof", 1}, {"mural%council", 0}, {"arts [", 0}};
  for (const auto& t : typed) {
    auto words = com::MakeObject<cGrantsCriteria>();
    words->Field("SearchString") = Variant(t.words);
    const Variant found = manage->GetGrantsBySearch(Variant(words.get()));
    ASSERT_TRUE(found.IsObject()) << t.words;
    EXPECT_EQ(com::Get(found, "Count").ToInt32(), t.found) << t.words;
  }
  auto active = com::MakeObject<cGrantsCriteria>();
  active->Field("State") = Variant(std::int32_t{2});
  EXPECT_EQ(com::Get(manage->GetGrantsBySearch(Variant(active.get())), "Count").ToInt32(), 1);
  active->Field("State") = Variant("");  // set, so compared as text: no grant's state is empty
  EXPECT_EQ(com::Get(manage->GetGrantsBySearch(Variant(active.get())), "Count").ToInt32(), 0);
  EXPECT_EQ(com::Get(manage->GetGrants(Variant(other)), "Count").ToInt32(), 1);
  // A grant removed from the list goes to its deleted items and leaves the counts.
  com::Call(all, "Remove", std::int32_t{1});
  EXPECT_EQ(com::Get(com::Get(all, "DeletedItems"), "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(all, "ActiveGrants").ToInt32(), 0);
  EXPECT_EQ(com::Get(all, "OpenGrants").ToInt32(), 2);
  EXPECT_EQ(com::Get(all, "ClosedGrants").ToInt32(), 0);
  EXPECT_TRUE(unexpected.empty()) << unexpected[0];
}

// The search reads each grant's status type from the joined status row; only a grant whose status
// names no row looks its type up, and a grant without a status asks nothing.
TEST_F(GrantTest, ASearchLooksUpOnlyTheStatusesTheJoinLeftWithoutAType) {
  const std::int32_t donor = InsertDonor("Arts Council");
  InsertGrant(donor, "Approved mural", 4);
  InsertGrant(donor, "Unlisted roof", 99);
  const std::int32_t blank = InsertGrant(donor, "No status yet");
  Sql("UPDATE donor_grants SET FKGrantStatus = NULL WHERE Id = " + std::to_string(blank));
  auto counting = com::MakeObject<testing_support::FaultyDocument>();
  counting->inner = com::ComPtr<com::IDispatch>(doc.get());
  int reads = 0;
  counting->intercept = [&reads](const std::string& member, Variant&) {
    if (member == "GetDataSet") ++reads;
    return false;
  };
  app->Set("Document", Variant(counting.get()));
  const Variant all = manage->GetGrants(Variant(std::int32_t{0}));
  app->Set("Document", Variant(doc.get()));
  EXPECT_EQ(reads, 2) << "the search and the lookup of status 99";
  ASSERT_EQ(com::Get(all, "Count").ToInt32(), 3);
  const struct {
    const char* name;
    std::int32_t statusType, state;
    bool statusNull;
  } grants[] = {{"Approved mural", 3, 2, false}, {"No status yet", 0, 1, true}, {"Unlisted roof", 0, 1, false}};
  for (std::int32_t i = 0; i < 3; ++i) {
    const Variant g = com::Call(all, "Item", i + 1);
    EXPECT_EQ(com::Get(g, "Name").ToString(), grants[i].name) << i;
    EXPECT_EQ(com::Get(g, "StatusType").ToInt32(), grants[i].statusType) << i;
    EXPECT_EQ(com::Get(g, "State").ToInt32(), grants[i].state) << i;
    EXPECT_EQ(com::Get(g, "FKGrantStatus").ToInt32() == 0, grants[i].statusNull) << i;
    EXPECT_FALSE(com::Get(g, "StatusTypeLoaded").ToBool()) << i;
  }
  EXPECT_TRUE(unexpected.empty()) << unexpected[0];
}

TEST_F(GrantTest, TheFundersViewCountsAndSumsTheirGrantsForTheSmartLists) {
  const std::int32_t donor = InsertDonor("Arts Council"), other = InsertDonor("Mill Trust");
  InsertGrant(donor, "Mural", 4, 4000);
  InsertGrant(donor, "Roof", 1, 0);
  const auto rows = Rows("SELECT NumberGrants, CAST(TotalRequested AS INTEGER), CAST(TotalAwarded AS INTEGER) FROM "
                         "vw_donor_grant_summary WHERE FKDonorId = " + std::to_string(donor));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"2", "1000", "4000"}));
  EXPECT_EQ(Count("vw_donor_grant_summary", "FKDonorId = " + std::to_string(other)), "0");
}

TEST_F(GrantTest, GetGrantAndTheActionCheck) {
  const std::int32_t donor = InsertDonor("Arts Council");
  const std::int32_t grant = InsertGrant(donor, "Mural");
  EXPECT_EQ(com::Get(manage->GetGrant(Variant(grant)), "Name").ToString(), "Mural");
  EXPECT_TRUE(manage->GetGrant(Variant(grant + 5)).IsNothing());
  EXPECT_TRUE(unexpected.empty());
  EXPECT_TRUE(manage->GetGrant(Variant(std::int32_t{0})).IsNothing());
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0], "Could not retrieve grant because grant id is not valid (grantid=0)");
  unexpected.clear();
  // A Null id is no number: the read fails and tells so; an omitted funder is every grant's.
  EXPECT_TRUE(manage->GetGrant(Variant::Null()).IsEmpty());
  EXPECT_TRUE(manage->GetGrants(Variant::Null()).IsEmpty());
  EXPECT_EQ(unexpected, (std::vector<std::string>{"GetGrant could not be executed (grantid=, err=Invalid use of Null)",
                                                  "GetGrants could not be executed err=Invalid use of Null)"}));
  EXPECT_EQ(com::Get(manage->GetGrants(Variant::Missing()), "Count").ToInt32(), 1);
  unexpected.clear();
  struct Case {
    std::int32_t id, action;
    bool valid;
    std::string message;
  };
  const Case cases[] = {
      {grant, Edit, true, ""},
      {grant + 5, Edit, false, "The grant no longer exists.</br></br>The request to Edit the grant is no longer valid."},
      {grant, Create, false, "The grant already exists.</br></br>The request to Create the grant is no longer valid."},
      {0, Create, true, ""},
      // An unknown action is reported, and the check goes on as for an edit, without a word.
      {grant, 9, true, ""},
      {grant + 5, 9, false, "The grant no longer exists.</br></br>The request to  the grant is no longer valid."},
  };
  for (const Case& c : cases) {
    Variant message, object;
    EXPECT_EQ(manage->IsValidGrantAction(Variant(c.id), Variant(c.action), message, object), c.valid) << c.id << c.action;
    EXPECT_EQ(message.IsEmpty() ? std::string() : message.ToString(), c.message);
    if (c.valid) {
      EXPECT_TRUE(object.IsObject());
    }
  }
  EXPECT_EQ(unexpected, (std::vector<std::string>(2, "A valid grant action must be provided.")));
  unexpected.clear();
  // Without criteria the search reports twice: the missing class, then its own failure.
  EXPECT_TRUE(manage->GetGrantsBySearch(Variant::Nothing()).IsEmpty());
  ASSERT_EQ(unexpected.size(), 2u);
  EXPECT_EQ(unexpected[0], "The GetGrantsBySearch method requires a valid search class");
  EXPECT_EQ(unexpected[1].rfind("GetGrantsBySearch could not be executed err=", 0), 0u) << unexpected[1];
  unexpected.clear();
  Variant message, object;
  ASSERT_TRUE(manage->IsValidGrantAction(Variant(std::int32_t{0}), Variant(std::int32_t{Create}), message, object));
  EXPECT_TRUE(G(object).IsNew());
  EXPECT_EQ(G(object).Int("FKDonorId"), 0);
  // A search that fails answers Empty; GetGrant then fails on it in turn, reports, and answers Empty too.
  Sql("DROP TABLE donor_list_grant_statuses");  // the search joins it
  unexpected.clear();
  EXPECT_TRUE(manage->GetGrant(Variant(grant)).IsEmpty());
  // The document tells of its own failure first; the two reads' reports follow.
  ASSERT_GE(unexpected.size(), 2u);
  const std::string& search = unexpected[unexpected.size() - 2], &get = unexpected.back();
  EXPECT_EQ(search.rfind("GetGrantsBySearch could not be executed err=", 0), 0u) << search;
  EXPECT_EQ(get.rfind("GetGrant could not be executed (grantid=" + std::to_string(grant) + ", err=", 0), 0u) << get;
}

TEST_F(GrantTest, NewGrantTakesTheListDefaultsAndTheFundersOwn) {
  const Variant g = manage->GetNewGrant(Variant(std::int32_t{0}));  // GetDonor finds no donor 0
  EXPECT_TRUE(G(g).IsNew());
  EXPECT_FALSE(G(g).IsDirty());
  for (const char* f : {"FKGrantType", "FKGrantStatus", "FKGrantTarget", "FKGrantRating", "FKCampaign", "FKAppeal"})
    EXPECT_EQ(G(g).Int(f), 1) << f;
  EXPECT_EQ(G(g).Int("FKFund"), 0);
  EXPECT_EQ(G(g).StatusType(), 0);  // New
  // A funder that is found gives the grant its own rating, manager and writer; the rest stay the
  // list defaults.
  const std::int32_t funder = InsertDonor("Arts Council"), manager = InsertDonor("Ann"), writer = InsertDonor("Bob");
  Sql("UPDATE donor_donors SET FKGrantRating = 3, FKGrantManager = " + std::to_string(manager) +
      ", FKGrantWriter = " + std::to_string(writer) + " WHERE id = " + std::to_string(funder));
  const Variant own = manage->GetNewGrant(Variant(funder));
  const struct {
    const char* field;
    std::int32_t value;
  } cases[] = {{"FKDonorId", funder}, {"FKGrantRating", 3}, {"FKGrantManager", manager}, {"FKGrantWriter", writer},
               {"FKGrantType", 1},   {"FKGrantTarget", 1}, {"FKFund", 0}};
  for (const auto& c : cases) EXPECT_EQ(G(own).Int(c.field), c.value) << c.field;
  EXPECT_TRUE(G(own).IsNew());
  EXPECT_FALSE(G(own).IsDirty());
  // A funder without a rating, manager or writer gives none to the grant either.
  const std::int32_t bare = InsertDonor("Mill Trust");
  Sql("UPDATE donor_donors SET FKGrantRating = NULL, FKGrantManager = NULL, FKGrantWriter = NULL WHERE id = " +
      std::to_string(bare));
  const Variant unrated = manage->GetNewGrant(Variant(bare));
  for (const char* f : {"FKGrantRating", "FKGrantManager", "FKGrantWriter"}) EXPECT_EQ(G(unrated).Int(f), 0) << f;
}

// The notes are asked for by the grant (no entity, the "Note" group); the next task by a
// criteria of the "Task" group, pending, started or ended, of any user, for the grant.
TEST_F(GrantTest, TheActionsAreAskedForTheGrantsNotesAndTasks) {
  auto actions = app->Child("Modules")->Child("Actions");
  std::vector<std::string> asked;
  actions->On("GetEntityAssignmentsByEntity", [&](std::span<Variant> a) {
    asked.push_back((a[0].Deref().IsMissing() ? std::string("no entity") : a[0].Deref().ToDisplayString()) + ", " +
                    com::Get(a[1], "Group").ToString() + ", grant " + a[2].Deref().ToDisplayString());
    return Assignments();
  });
  actions->On("GetAssignments", [&](std::span<Variant> a) {
    asked.push_back(com::Get(a[0], "Group").ToString() + ", state " + com::Get(a[0], "AssignmentState").ToDisplayString() +
                    ", user " + com::Get(a[0], "IsUser").ToDisplayString() + ", grant " +
                    com::Get(a[0], "GrantId").ToDisplayString());
    return Assignments();
  });
  assignments = {{"Plain", kMarch5, false}, {"Alert", kMarch5 + 1, true}};
  EXPECT_TRUE(manage->GrantHasAlertNotes(Variant(std::int32_t{4})));
  Variant task;
  ASSERT_TRUE(manage->GetNextTaskForGrant(Variant(std::int32_t{4}), task));
  EXPECT_EQ(com::Get(task, "Title").ToString(), "Plain");  // the first in the collection's order
  EXPECT_EQ(asked, (std::vector<std::string>{"no entity, Note, grant 4", "Task, state 7, user False, grant 4"}));
}

TEST_F(GrantTest, AlertNotesAndTheNextTask) {
  EXPECT_FALSE(manage->GrantHasAlertNotes(Variant(std::int32_t{4})));
  Variant task(std::string("untouched"));
  EXPECT_FALSE(manage->GetNextTaskForGrant(Variant(std::int32_t{4}), task));
  EXPECT_EQ(task.ToString(), "untouched");
  assignments = {{"Call <Ann>", kMarch5 + 0.5 - 1.0 / 1440, true}, {"Later", kMarch5 + 2, false}};
  EXPECT_TRUE(manage->GrantHasAlertNotes(Variant(std::int32_t{4})));
  auto g = com::MakeObject<cGrant>();
  g->SetId(Variant(std::int32_t{4}));
  const std::string text = g->NextTaskString();
  EXPECT_EQ(text.rfind("<font color='red'>Call &lt;Ann&gt; by ", 0), 0u) << text;  // a minute past due
  assignments = {{"Later", kMarch5 + 2, false}};
  EXPECT_EQ(g->NextTaskString().rfind("Later by ", 0), 0u);
  assignments = {{"Tonight", kMarch5 + 0.75, false}};  // later today: not past due
  EXPECT_EQ(g->NextTaskString(), "Tonight by 3/5/2008 6:00:00 PM");
}

}  // namespace
}  // namespace grants::testing
