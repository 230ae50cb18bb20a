// The membership record, its collection, the levels' expiries and a membership's gift figures.
#include <chrono>

#include "ado/row_reader.h"
#include "com/collection.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "kit/GiftFigures.h"
#include "memberships/DonorMshipStats.h"
#include "memberships/Levels.h"
#include "memberships_fixture.h"
#include "testing/slot_order.h"

namespace memberships::testing {
namespace {

using com::Variant;

// Turns a calendar date into the day number that COM dates use, counted from 30 December 1899.
// That day is 0, 15 March 2023 is 45000 and 1 December 1899 is -29, so dates before the zero day
// come out negative.
double Day(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return static_cast<double>((sys_days(year{y} / m / d) - sys_days(year{1899} / 12 / 30)).count());
}

// Names the suite and adds nothing to the fixture. LevelExpiry below is a plain TEST, as ExpiryFor
// needs only a start and a term.
class RecordsTest : public MembershipsDb {};

TEST_F(RecordsTest, NewMembershipTakesItsStatusTypeAndIsClean) {
  Variant v = manage->GetNewMembership(Variant(std::int32_t{9}));
  // The cast pointer is only borrowed: v has to stay alive for as long as m is used.
  auto* m = dynamic_cast<cMembership*>(v.RawDispatch());
  EXPECT_TRUE(m->IsNew());
  EXPECT_FALSE(m->IsDirty());
  EXPECT_EQ(m->StatusType(), 1);  // status 1 is the seeded "Active"
  EXPECT_EQ(com::Get(v, "State").ToInt32(), 1);
  EXPECT_EQ(com::Get(v, "ObjectType").ToString(), "Membership");
  // These two puts have to come before the one to Notes, because once the record is dirty they
  // could no longer show that they leave it clean.
  com::Put(v, "LastUpdateDate", Variant(com::Date{45000}));
  com::Put(v, "HistoryRecord", Variant(false));
  EXPECT_FALSE(m->IsDirty()) << "audit fields and history options are not the user's edits";
  com::Put(v, "Notes", Variant("paid in cash"));
  EXPECT_TRUE(m->IsDirty());
  EXPECT_THROW(com::Put(v, "Id", Variant(std::int32_t{5})), com::ComError) << "the id is the module's own";
}

TEST_F(RecordsTest, StateFollowsTheStatusTypeAndASetTypeStopsTheLookUp) {
  // Types 1 and 2 keep their own number as the state and every other type here gives 3, so both
  // the unset type 0 and the out-of-range type 4 read as inactive.
  const struct {
    std::int32_t type, state;
  } cases[] = {{0, 3}, {1, 1}, {2, 2}, {3, 3}, {4, 3}};
  for (const auto& c : cases) {
    auto m = com::MakeObject<cMembership>();
    m->SetStatusType(Variant(c.type));
    EXPECT_EQ(m->State(), c.state) << c.type;
  }
  auto m = com::MakeObject<cMembership>();
  m->SetStatusType(Variant(std::int32_t{2}));
  // With the status rows gone, a look-up for status 3 would give type 0 and state 3. Staying at
  // type 2 and state 2 shows that a type set by hand wins over a status set later.
  Sql("DELETE FROM donor_list_membership_statuses");  // a look-up now would answer type 0
  m->SetFKMembershipStatus(Variant(std::int32_t{3}));
  EXPECT_EQ(m->StatusType(), 2);
  EXPECT_EQ(m->State(), 2);
}

TEST_F(RecordsTest, AStatusWithoutARowGivesTypeZero) {
  // No type is set on this record, so each StatusType read has to follow the status in force: 2
  // finds its row, then 77 finds none and gives type 0, which State turns into 3.
  auto m = com::MakeObject<cMembership>();
  m->SetFKMembershipStatus(Variant(std::int32_t{2}));
  EXPECT_EQ(m->StatusType(), 2);
  m->SetFKMembershipStatus(Variant(std::int32_t{77}));
  EXPECT_EQ(m->StatusType(), 0);
  EXPECT_EQ(m->State(), 3);
  // The put goes by name through a Variant, the way a script would do it. The conversion has to
  // fail before the field is written, which is why 77 is still there afterwards.
  EXPECT_THROW(com::Put(Variant(m.get()), "FKMembershipStatus", Variant("abc")), com::ComError);
  EXPECT_EQ(m->FKMembershipStatus(), 77) << "a value that does not convert changes nothing";
}

TEST_F(RecordsTest, DisplayNamesProgramLevelAndStartAndReadsAGoneCodeAsEmpty) {
  const std::int32_t annual = Program("Annual"), gold = Level(annual, "Gold", 1, 4), silver = Level(annual, "Silver", 1, 4);
  auto m = com::MakeObject<cMembership>();
  m->Put("FKMembershipProgram", Variant(annual));
  m->Put("FKMembershipLevel", Variant(gold));
  m->Put("StartDate", Variant(com::Date{Day(2009, 3, 15)}));
  // The text is the program, " - ", the level, a space and the date as month/day/year without
  // leading zeros.
  EXPECT_EQ(m->Display(), "Annual - Gold 3/15/2009");
  m->Put("FKMembershipLevel", Variant(silver));
  EXPECT_EQ(m->Display(), "Annual - Silver 3/15/2009") << "a level change makes the text again";
  // The row is renamed behind the record's back and no field of the record is put, so only a fresh
  // look-up at the next read can show the new name.
  Sql("UPDATE donor_list_membership_levels SET [Value] = 'Argent' WHERE Id = " + std::to_string(silver));
  EXPECT_EQ(m->Display(), "Annual - Argent 3/15/2009") << "each read looks the names up";
  // A program without a row gives an empty name and the separator stays, so the text then begins
  // with " - ". The record still holds the program's id.
  Sql("DELETE FROM donor_list_membership_programs");
  EXPECT_EQ(m->Display(), " - Argent 3/15/2009");
  m->Put("FKMembershipLevel", Variant(gold));
  EXPECT_EQ(m->Display(), " - Gold 3/15/2009");
  // Both reads have to give the same object. With a new entry for each read, whatever a caller put
  // on the first one would be lost.
  EXPECT_EQ(m->HistoryEntry().RawDispatch(), m->HistoryEntry().RawDispatch());
}

// The record's members are numbered in the interface's order, fields and its own members
// interleaved.
TEST_F(RecordsTest, MembershipNumbersItsMembersInTheInterfacesOrder) {
  auto m = com::MakeObject<cMembership>();
  // The list is the expected order itself. A member added in the middle moves the number of each
  // one after it, and callers bound by number would then reach the wrong member.
  testing_support::ExpectNumberedInOrder(
      m.get(), {"IsNew", "ObjectType", "IsDirty", "Id", "Display", "FKDonorId", "FKMembershipProgram",
                "FromMembershipId", "FKMembershipLevel", "Dues", "DuesPaid", "StartDate", "ExpireDate",
                "InactiveDate", "BenefitSent", "StatusChangeDate", "FKMembershipStatus", "StatusType",
                "StatusTypeLoaded", "State", "MembershipType", "Notes", "CreateUser", "CreateDate",
                "LastUpdateUser", "LastUpdateDate", "HistoryRecord", "HistoryEntry", "hasDonations",
                "receivedAmount", "numberDonations", "averageDonation", "largestDonation", "totalPledged",
                "firstPledgePayment", "lastPledgePayment", "nextPaymentDue", "donationRecordSet"});
}

TEST_F(RecordsTest, CollectionCountsByState) {
  auto list = com::MakeObject<cMemberships>();
  std::int32_t id = 0;
  // The keys run from 1 to 5 in this order. One type is 1, two are 2, and the last two, 3 and 0,
  // both count as inactive, so the counts are 1, 2 and 2.
  for (std::int32_t type : {1, 2, 2, 3, 0}) {
    auto m = com::MakeObject<cMembership>();
    m->SetStatusType(Variant(type));
    list->AddKeyed(Variant(m.get()), ++id);
  }
  EXPECT_EQ(list->ActiveMemberships(), 1);
  EXPECT_EQ(list->PendingMemberships(), 2);
  EXPECT_EQ(list->InactiveMemberships(), 2);
  // The key was added as a number and is asked for as text. Key 4 belongs to the fourth
  // membership, the one of type 3.
  EXPECT_EQ(com::Get(list->ItemByKey(Variant("4")), "StatusType").ToInt32(), 3);
  const Variant collection(list.get());
  for (const char* member : {"Add", "Item", "ItemByKey", "SortedItems", "Count", "Remove", "RemoveByKey", "RemoveAll",
                             "NewEnum", "DeletedItems", "Items", "Move", "MoveByKey", "Sort", "ActiveMemberships",
                             "PendingMemberships", "InactiveMemberships"})
    EXPECT_TRUE(com::HasMember(collection, member)) << member;
  EXPECT_FALSE(com::HasMember(collection, "ToString")) << "the collection has the members above and no other";
  EXPECT_FALSE(com::HasMember(collection, "_NewEnum")) << "the enumerator answers as NewEnum";
}

TEST(LevelExpiry, ByTerm) {
  // An expiry is the start plus the term, less one day, as the last day is still covered: 10 days
  // from 1 March end on 10 March. For months and years the day is first cut to the target month's
  // end and the one day is taken off afterwards. From 31 January 2023 that gives 28 February, then
  // the 27th; taking the day off first would give 30 January and then 28 February.
  const struct {
    double start;
    std::int32_t units, duration;
    double expiry;  // 0: none
  } cases[] = {
      {Day(2023, 3, 1), 10, 1, Day(2023, 3, 10)},   // days
      {Day(2023, 3, 1), 2, 2, Day(2023, 3, 14)},    // weeks
      {Day(2023, 1, 15), 1, 3, Day(2023, 2, 14)},   // months
      {Day(2023, 1, 31), 1, 3, Day(2023, 2, 27)},   // 31 January: 28 February less a day
      {Day(2024, 1, 31), 1, 3, Day(2024, 2, 28)},   // in a leap year: 29 February less a day
      {Day(2023, 3, 31), 1, 3, Day(2023, 4, 29)},   // 30 April less a day
      {Day(2023, 12, 1), 2, 3, Day(2024, 1, 31)},   // over the year's end
      {Day(2023, 7, 1), 1, 4, Day(2024, 6, 30)},    // years
      {Day(2024, 2, 29), 1, 4, Day(2025, 2, 27)},   // 29 February: 28 February less a day
      {Day(2023, 7, 1), 1, kLifetime, 0},           // lifetime: no expiry
  };
  for (const auto& c : cases) {
    // A lifetime term has to give an empty Variant and not a date of 0, which would read as 30
    // December 1899.
    const Variant e = ExpiryFor(com::Date{c.start}, c.units, c.duration);
    if (c.expiry == 0)
      EXPECT_TRUE(e.IsEmpty());
    else
      EXPECT_EQ(e.ToDate().days, c.expiry) << c.start << " " << c.units << " " << c.duration;
  }
}

TEST_F(RecordsTest, GiftFiguresCountReceivedPaymentsAndPledges) {
  const std::int32_t donor = InsertDonor("Ada"), program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  // The membership is stored first because the gifts are linked by its id.
  auto m = Add(donor, program, level, Day(2023, 1, 1), Day(2023, 12, 31));
  const std::int32_t id = m->Int("Id");
  Gift(donor, id, 100, Day(2023, 2, 1));                                 // received gift
  Gift(donor, id, 40, Day(2023, 3, 1));                                  // received gift
  Gift(donor, id, 25, Day(2023, 4, 1), Day(2023, 4, 1), true);           // received pledge payment
  Gift(donor, id, 25, 0, Day(2023, 6, 1), true);                         // pledge payment to come
  Gift(donor, id, 25, 0, Day(2023, 5, 1), true);                         // the next one due
  Gift(donor, id, 500, Day(2023, 2, 1), 0, false, true);                 // deleted: not counted
  Gift(donor, 0, 900, Day(2023, 2, 1));                                  // another membership's
  // Found again by id, so the figures come from a record that has not read any before the gifts
  // were there.
  auto fresh = MembershipsManage::Find(id);
  const auto& f = fresh->DonationFigures();
  EXPECT_TRUE(f.hasDonations);
  // Currency counts ten-thousandths: 100 + 40 + 25 = 165 is held as 1650000. The received pledge
  // payment counts as received money, while the two still to come do not.
  EXPECT_EQ(f.receivedAmount, com::Currency{1650000});
  EXPECT_EQ(f.numberDonations, 3);
  EXPECT_EQ(f.largestDonation, com::Currency{1000000});
  // 165 over the 3 received payments is 55. Payments still to come are in neither the sum nor the
  // count.
  EXPECT_EQ(f.averageDonation, com::Currency{550000});
  // All three pledge payments of 25 count here, whether received or not, which makes 75.
  EXPECT_EQ(f.totalPledged, com::Currency{750000});
  EXPECT_EQ(f.firstPledgePayment.days, Day(2023, 4, 1));
  EXPECT_EQ(f.lastPledgePayment.days, Day(2023, 6, 1));
  // Of the two payments not yet received, the earlier expected day wins, although it was inserted
  // last. The received one of 1 April is earlier still but no longer due.
  EXPECT_EQ(f.nextPaymentDue.days, Day(2023, 5, 1));
  EXPECT_TRUE(fresh->DonationRecordSet().IsObject() && !fresh->DonationRecordSet().IsNothing());
  // The same figure read by its COM name has to agree with the C++ one.
  EXPECT_EQ(com::Get(Variant(fresh.get()), "numberDonations").ToInt32(), 3);
}

TEST_F(RecordsTest, APledgePaymentBeforeTheZeroDateIsTheFirstButNeverTheLast) {
  const std::int32_t donor = InsertDonor("Ada"), program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  struct Case {
    std::vector<double> expected;  // pledge payments to come, by expected day
    double first, last;
  };
  // The first date takes the earliest day even when it is negative, while the last behaves like a
  // maximum that starts at 0. A lone payment on 1 December 1899, day -29, is therefore the first,
  // and the last stays 0. With a second payment on 1 June 2023 the last moves there.
  const Case cases[] = {
      {{Day(1899, 12, 1)}, Day(1899, 12, 1), 0},
      {{Day(1899, 12, 1), Day(2023, 6, 1)}, Day(1899, 12, 1), Day(2023, 6, 1)},
      {{Day(2023, 6, 1), Day(2023, 5, 1)}, Day(2023, 5, 1), Day(2023, 6, 1)},
  };
  for (const Case& c : cases) {
    // Each case gets a membership of its own, so the payments of the cases before it do not count
    // in its figures.
    auto m = Add(donor, program, level, Day(2023, 1, 1), Day(2023, 12, 31));
    const std::int32_t id = m->Int("Id");
    for (double day : c.expected) Gift(donor, id, 25, 0, day, true);
    const auto& f = MembershipsManage::Find(id)->DonationFigures();
    EXPECT_EQ(f.firstPledgePayment.days, c.first) << c.expected.size();
    EXPECT_EQ(f.lastPledgePayment.days, c.last) << c.expected.size();
  }
}

TEST_F(RecordsTest, MembershipsReadTogetherGetTheFiguresEachGetsAlone) {
  // Several records' figures come from one statement whose rows are folded per record: each must
  // get what it gets read alone, whatever the mix of payments.
  const std::int32_t donor = InsertDonor("Ada"), program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  // One gift in the order Gift takes its values. A received day of 0 stands for a payment not yet
  // received.
  struct Payment {
    double amount, received, expected;
    bool pledge, deleted;
  };
  const std::vector<std::vector<Payment>> cases = {
      {},                                                                       // no gifts at all
      {{100, Day(2023, 2, 1), 0, false, false}},                                // one received gift
      {{25, 0, Day(2023, 6, 1), true, false}, {25, 0, Day(2023, 5, 1), true, false}},  // pledges to come only
      {{100, Day(2023, 2, 1), 0, false, false}, {-5, Day(2023, 2, 2), 0, false, false},
       {25, Day(2023, 4, 1), Day(2023, 4, 1), true, false}, {25, 0, Day(2023, 6, 1), true, false},
       {500, Day(2022, 1, 1), 0, false, true}},                                 // a mix with a refund and a deleted gift
  };
  // ids[i] is the membership of cases[i]; the checks after the loop rely on this pairing.
  std::vector<std::int32_t> ids;
  for (const auto& payments : cases) {
    auto m = Add(donor, program, level, Day(2023, 1, 1), Day(2023, 12, 31));
    ids.push_back(m->Int("Id"));
    for (const Payment& p : payments) Gift(donor, ids.back(), p.amount, p.received, p.expected, p.pledge, p.deleted);
  }
  // Read only once all cases are stored, so that the rows of the different memberships stand side
  // by side in one result and a fold that carried a value from one to the next would show.
  const auto together = events::kit::ReadGiftFigures("FKMembershipId", ids);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(i);
    const std::int32_t one[] = {ids[i]};
    const auto alone = events::kit::ReadGiftFigures("FKMembershipId", one);
    // An assertion that ends the test, because the at() calls below would throw if only one of the
    // two reads had the membership.
    ASSERT_EQ(alone.count(ids[i]), together.count(ids[i]));
    // The membership without gifts is absent from both results, so there is nothing to compare for
    // it.
    if (!alone.count(ids[i])) continue;
    const events::kit::GiftFigures &a = alone.at(ids[i]), &b = together.at(ids[i]);
    EXPECT_EQ(a.any, b.any);
    EXPECT_EQ(a.receivedRows, b.receivedRows);
    EXPECT_EQ(a.receivedAmounts, b.receivedAmounts);
    EXPECT_EQ(a.received, b.received);
    EXPECT_EQ(a.largest, b.largest);
    EXPECT_EQ(a.pledged, b.pledged);
    EXPECT_EQ(a.firstPledgePayment, b.firstPledgePayment);
    EXPECT_EQ(a.lastPledgePayment, b.lastPledgePayment);
    EXPECT_EQ(a.nextPaymentDue, b.nextPaymentDue);
  }
  EXPECT_EQ(together.size(), 3u);  // the membership without gifts has no row
  // The mix: 100 and -5 received, a pledge payment of 25 received and one of 25 to come.
  const events::kit::GiftFigures& mix = together.at(ids[3]);
  // The refund counts as a received row: 100 - 5 + 25 = 120 over 3 rows. The deleted 500 is in
  // neither the sum nor the largest, which stays 100.
  EXPECT_EQ(mix.receivedRows, 3);
  EXPECT_EQ(mix.received, com::Currency{1200000});
  EXPECT_EQ(mix.largest, com::Currency{1000000});
  EXPECT_EQ(mix.pledged, com::Currency{500000});
  EXPECT_EQ(mix.firstPledgePayment.days, Day(2023, 4, 1));
  EXPECT_EQ(mix.lastPledgePayment.days, Day(2023, 6, 1));
  // The payment expected on 1 April has been received, so the one of 1 June is both the last and
  // the next due.
  EXPECT_EQ(mix.nextPaymentDue.days, Day(2023, 6, 1));
}

// The first read of any gift figure or of the gifts' rows computes them all at once: a gift
// linked afterwards is in none of them, whichever was read first; figures read before the
// membership was stored stay those of no gifts after its save.
TEST_F(RecordsTest, TheGiftFiguresAndRowsAreReadTogetherOnceOnTheFirstRead) {
  const std::int32_t donor = InsertDonor("Ada"), program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  // Counts the rows and gives -1 for Nothing, so that a missing record set differs from an empty
  // one. The reader's block ends before MoveFirst, which puts the shared cursor back at the start;
  // without it a second count of the same record set would find no rows.
  const auto rowsOf = [](Variant rs) {
    if (rs.IsNothing()) return -1;
    int n = 0;
    {
      ado::RowReader rows(rs, false);
      for (; !rows.AtEnd(); rows.MoveNext()) ++n;
    }
    com::Call(rs, "MoveFirst");
    return n;
  };
  // Each name is tried as the first thing read, since any of the three has to trigger the reading
  // of figures and rows together.
  for (const char* first : {"receivedAmount", "donationRecordSet", "hasDonations"}) {
    SCOPED_TRACE(first);
    const std::int32_t id = Add(donor, program, level, Day(2023, 1, 1), Day(2023, 12, 31))->Int("Id");
    Gift(donor, id, 100, Day(2023, 2, 1));
    // A fresh object for each name. The one Add gave is dropped, so that no earlier read can have
    // filled the figures.
    auto m = MembershipsManage::Find(id);
    (void)com::Get(Variant(m.get()), first);
    Gift(donor, id, 40, Day(2023, 3, 1));  // linked after the first read
    // Still 100 and one gift, although 140 and two are stored by now.
    EXPECT_EQ(m->ReceivedAmount(), com::Currency{1000000});
    EXPECT_EQ(m->NumberDonations(), 1);
    EXPECT_EQ(rowsOf(m->DonationRecordSet()), 1);
    EXPECT_EQ(MembershipsManage::Find(id)->NumberDonations(), 2) << "a membership read again reads them again";
  }
  Variant v = manage->GetNewMembership(Variant(donor));
  // Takes a reference of its own, so the record no longer depends on v.
  auto added = com::ComPtr<cMembership>(dynamic_cast<cMembership*>(v.RawDispatch()));
  // This read settles the figures as those of no gifts. Without it, the checks after the save
  // would find the gift of 70.
  EXPECT_FALSE(added->HasDonations());  // read while it has no key
  added->Put("FKMembershipProgram", Variant(program));
  added->Put("FKMembershipLevel", Variant(level));
  added->Put("StartDate", Variant(com::Date{Day(2025, 1, 1)}));
  added->Put("ExpireDate", Variant(com::Date{Day(2025, 12, 31)}));
  ASSERT_TRUE(manage->UpdateMembership(Variant(added.get()), Variant(true), Variant(false)))
      << ::testing::PrintToString(unexpected);
  // The save has to have given the record its key, or the next gift would be linked to membership
  // 0.
  ASSERT_GT(added->Int("Id"), 0);
  Gift(donor, added->Int("Id"), 70, Day(2025, 2, 1));
  EXPECT_FALSE(added->HasDonations());
  EXPECT_TRUE(added->DonationRecordSet().IsNothing()) << "not read again for the key it got";
  // The gift is stored and linked correctly: a membership found anew sees its one row, so the
  // empty answer above comes from the earlier read.
  EXPECT_EQ(rowsOf(MembershipsManage::Find(added->Int("Id"))->DonationRecordSet()), 1);
}

TEST_F(RecordsTest, GiftFiguresOfANewOrUnpaidMembershipAreZero) {
  auto fresh = com::MakeObject<cMembership>();
  // The new record's id is 0 too, so zero figures show that a record without a key does not take
  // gifts linked to 0 as its own.
  Gift(InsertDonor("Ada"), 0, 10, 45000);  // a query for id 0 would find this gift
  const auto& f = fresh->DonationFigures();
  EXPECT_FALSE(f.hasDonations);
  EXPECT_EQ(f.numberDonations, 0);
  // With no received payments the average has to be zero and not a division by the count of 0.
  EXPECT_EQ(f.averageDonation, com::Currency{});
  EXPECT_EQ(f.nextPaymentDue.days, 0);
  EXPECT_TRUE(fresh->DonationRecordSet().IsNothing());
}

TEST_F(RecordsTest, DonorFiguresCountStatesTypesDuesAndWhatTheGiftsPaid) {
  const std::int32_t ada = InsertDonor("Ada"), program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  auto current = Add(ada, program, level, Day(2023, 1, 1), Day(2023, 12, 31), 1);
  auto renewal = Add(ada, program, level, Day(2024, 1, 1), Day(2024, 12, 31), 2);
  auto lapsed = Add(ada, program, level, Day(2021, 1, 1), Day(2021, 12, 31), 3);
  // The last number is the membership type: 2 counts as a renewal, 3 as an upgrade and 1 in
  // neither.
  for (auto [m, dues, paid, type] : {std::tuple{current, 100, 20, 1}, std::tuple{renewal, 120, 0, 2},
                                     std::tuple{lapsed, 80, 80, 3}}) {
    m->Put("Dues", Variant(static_cast<double>(dues)));
    m->Put("DuesPaid", Variant(static_cast<double>(paid)));
    m->Put("MembershipType", Variant(type));
    // Saved here because GetMemberships below is asked for the donor's memberships by id and not
    // handed these objects.
    ASSERT_TRUE(manage->UpdateMembership(Variant(m.get()), Variant(false), Variant(false)));
  }
  // Only this gift of 30 reaches the dues paid by donations; the next two are left out, one as not
  // received and one as deleted.
  Gift(ada, current->Int("Id"), 30, Day(2023, 2, 1));
  Gift(ada, current->Int("Id"), 15, 0, Day(2023, 6, 1), true);  // not received yet
  Gift(ada, lapsed->Int("Id"), 5, Day(2021, 2, 1), 0, false, true);  // deleted
  auto donor = com::MakeObject<Fake>("Donor");
  donor->Set("Memberships", manage->GetMemberships(Variant(ada)));
  auto stats = com::MakeObject<DonorMshipStats>();
  Variant parent(donor.get());
  stats->OnNew(parent);
  // A change before OnInvoke must not start the computation. OnInvoke does that, and only after it
  // does OnChange compute again.
  stats->OnChange();
  EXPECT_EQ(stats->Int("NumberMemberships"), 0) << "nothing is computed before the first read";
  stats->OnInvoke();
  // The dues are 100 + 120 + 80 = 300. Paid otherwise are 20 + 0 + 80 = 100 and by gifts 30, so
  // 130 are paid and 170 outstanding. For the active membership alone, 30 + 20 = 50 of 100 are
  // paid and 50 are left.
  const struct {
    const char* field;
    double value;
  } expected[] = {{"NumberMemberships", 3}, {"NumberActive", 1},      {"NumberPending", 1},
                  {"NumberInactive", 1},    {"Renewals", 1},          {"Upgrades", 1},
                  {"Downgrades", 0},        {"TotalDues", 300},       {"TotalOtherDuesPaid", 100},
                  {"TotalDonationDuesPaid", 30}, {"TotalDuesPaid", 130}, {"TotalOutstandingDues", 170},
                  {"ActiveDues", 100},      {"ActiveDonationDuesPaid", 30}, {"ActiveOtherDuesPaid", 20},
                  {"ActiveTotalPaid", 50},  {"ActiveOutstandingDues", 50}};
  for (const auto& e : expected) EXPECT_EQ(stats->Number(e.field), e.value) << e.field;
  // A change of the donor computes again from the same memberships: a membership changed in
  // the donor's collection counts anew, while each keeps the gifts' figures it read once.
  Sql("DELETE FROM donor_gifts");
  // The put changes the object in the donor's collection and is not saved, so only a computation
  // from those same objects can see it. The other dues paid become 35 + 0 + 80 = 115, and the
  // active ones outstanding 100 - 30 - 35 = 35. The 30 from gifts stays although the gift rows are
  // gone.
  com::ForEach(donor->Stored("Memberships"), [](const Variant& m) {
    if (com::Get(m, "StatusType").ToInt32() == 1) com::Put(m, "DuesPaid", Variant(35.0));
  });
  stats->OnChange();
  EXPECT_EQ(stats->Number("TotalOtherDuesPaid"), 115);
  EXPECT_EQ(stats->Number("TotalDonationDuesPaid"), 30);
  EXPECT_EQ(stats->Number("ActiveOutstandingDues"), 35);
}

// The figures from the memberships a donor hands over, in its order (newest first): what each
// field holds for a few donors, the payments of the active membership met last, the states and
// types that count nowhere, and outstanding dues that go below zero.
TEST_F(RecordsTest, DonorFiguresFollowTheMembershipsInTheDonorsOrder) {
  // What one membership offers to the computation. Status types 1, 2 and 3 count as active,
  // pending and inactive. Type 0 counts in none of them here, unlike in cMemberships, where it is
  // inactive. Membership types 2, 3 and 4 are renewals, upgrades and downgrades; 0 and 1 count
  // nowhere.
  struct M {
    std::int32_t statusType, type;
    double dues, duesPaid, received;
  };
  // With two active memberships the active dues add up, 100 + 60 = 160, but the active payments
  // are those of the second alone, 10 + 5 = 15, which leaves 145. The totals add up all payments:
  // 35 + 60 = 95, leaving 65. In the overpaid case 50 - 70 gives -20 and 70 - 95 gives -25, as
  // outstanding dues are not cut off at zero.
  const struct {
    const char* what;
    std::vector<M> memberships;
    std::vector<std::pair<const char*, double>> expected;  // every other field 0
  } cases[] = {
      {"no memberships", {}, {}},
      {"one active",
       {{1, 1, 100, 30, 50}},
       {{"NumberMemberships", 1}, {"NumberActive", 1}, {"ActiveDues", 100}, {"ActiveDonationDuesPaid", 50},
        {"ActiveOtherDuesPaid", 30}, {"ActiveTotalPaid", 80}, {"ActiveOutstandingDues", 20}, {"TotalDues", 100},
        {"TotalOtherDuesPaid", 30}, {"TotalDonationDuesPaid", 50}, {"TotalDuesPaid", 80}, {"TotalOutstandingDues", 20}}},
      {"two active: the second one's payments",
       {{1, 2, 100, 30, 50}, {1, 0, 60, 5, 10}},
       {{"NumberMemberships", 2}, {"NumberActive", 2}, {"Renewals", 1}, {"ActiveDues", 160},
        {"ActiveDonationDuesPaid", 10}, {"ActiveOtherDuesPaid", 5}, {"ActiveTotalPaid", 15},
        {"ActiveOutstandingDues", 145}, {"TotalDues", 160}, {"TotalOtherDuesPaid", 35}, {"TotalDonationDuesPaid", 60},
        {"TotalDuesPaid", 95}, {"TotalOutstandingDues", 65}}},
      {"status type 0 and a new membership count only in the totals",
       {{0, 1, 40, 0, 0}, {2, 4, 0, 0, 0}},
       {{"NumberMemberships", 2}, {"NumberPending", 1}, {"Downgrades", 1}, {"TotalDues", 40},
        {"TotalOutstandingDues", 40}}},
      {"overpaid",
       {{1, 3, 50, 40, 30}, {3, 0, 20, 20, 5}},
       {{"NumberMemberships", 2}, {"NumberActive", 1}, {"NumberInactive", 1}, {"Upgrades", 1}, {"ActiveDues", 50},
        {"ActiveDonationDuesPaid", 30}, {"ActiveOtherDuesPaid", 40}, {"ActiveTotalPaid", 70},
        {"ActiveOutstandingDues", -20}, {"TotalDues", 70}, {"TotalOtherDuesPaid", 60}, {"TotalDonationDuesPaid", 35},
        {"TotalDuesPaid", 95}, {"TotalOutstandingDues", -25}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A plain collection of fakes is enough, because the computation reads the memberships by
    // member name. The order of adding is the order in which they are met.
    auto list = com::MakeObject<com::Collection>();
    for (const M& m : c.memberships) {
      auto f = testing_support::MakeFake();
      f->Set("StatusType", Variant(m.statusType)).Set("MembershipType", Variant(m.type));
      // Scales to ten-thousandths, so 100 becomes 1000000. The cast would cut off a fraction, but
      // the amounts in the table are whole.
      f->Set("Dues", Variant(com::Currency{static_cast<std::int64_t>(m.dues * 10000)}));
      f->Set("DuesPaid", Variant(com::Currency{static_cast<std::int64_t>(m.duesPaid * 10000)}));
      f->Set("receivedAmount", Variant(com::Currency{static_cast<std::int64_t>(m.received * 10000)}));
      list->Add(Variant(f.get()));
    }
    auto donor = com::MakeObject<Fake>("Donor");
    donor->Set("Memberships", Variant(list.get()));
    auto stats = com::MakeObject<DonorMshipStats>();
    Variant parent(donor.get());
    stats->OnNew(parent);
    stats->OnInvoke();
    // Goes over the object's own fields and not over the expected list, so a field that a case
    // does not name is checked to be 0.
    for (const auto& field : stats->Fields()) {
      double expected = 0;
      for (const auto& [name, value] : c.expected)
        if (std::string_view(name) == field.name) expected = value;
      EXPECT_EQ(stats->Number(field.name), expected) << field.name;
    }
  }
}

// The figures stand in the interface's order, the three extension events after them.
TEST_F(RecordsTest, DonorFiguresStandBeforeTheExtensionsEvents) {
  auto stats = com::MakeObject<DonorMshipStats>();
  testing_support::ExpectNumberedInOrder(
      stats.get(), {"TotalDues", "TotalDuesPaid", "ActiveDues", "ActiveTotalPaid", "ActiveOutstandingDues",
                    "ActiveDonationDuesPaid", "ActiveOtherDuesPaid", "Renewals", "Downgrades", "Upgrades",
                    "TotalDonationDuesPaid", "TotalOutstandingDues", "TotalOtherDuesPaid", "NumberActive",
                    "NumberPending", "NumberInactive", "NumberMemberships", "OnNew", "OnInvoke", "OnChange"});
}

// A failing read of the gifts' figures ends the computation at the membership that asked for it,
// with the figures counted up to there; the next computation reads them again.
TEST_F(RecordsTest, AFailingGiftReadStopsTheDonorFiguresWherePartlyFilled) {
  const std::int32_t ada = InsertDonor("Ada"), program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  // Starts later than the lapsed one, so it comes first in the donor's order, and the computation
  // has to stop at it.
  auto active = Add(ada, program, level, Day(2024, 1, 1), Day(2024, 12, 31), 1);
  auto lapsed = Add(ada, program, level, Day(2023, 1, 1), Day(2023, 12, 31), 3);
  for (auto [m, dues] : {std::pair{active, 100.0}, std::pair{lapsed, 50.0}}) {
    m->Put("Dues", Variant(dues));
    ASSERT_TRUE(manage->UpdateMembership(Variant(m.get()), Variant(false), Variant(false)));
  }
  auto donor = com::MakeObject<Fake>("Donor");
  // Fetched while the working document is still in place. Only the gifts' figures are left to be
  // read once the failing one takes over.
  donor->Set("Memberships", manage->GetMemberships(Variant(ada)));
  auto stats = com::MakeObject<DonorMshipStats>();
  Variant parent(donor.get());
  stats->OnNew(parent);
  // A document whose data sets fail while the figures are computed.
  auto failing = com::MakeObject<Fake>("Document");
  failing->On("GetDataSet", [](std::span<Variant>) -> Variant { com::Raise(3001, "Document", "no data set"); });
  app->Set("Document", Variant(failing.get()));
  EXPECT_THROW(stats->OnInvoke(), com::ComError);
  // The first membership was counted and its dues added to the active ones before its gifts were
  // asked for. The failure comes ahead of the totals, and the second membership is never reached.
  EXPECT_EQ(stats->Int("NumberMemberships"), 1);
  EXPECT_EQ(stats->Int("NumberActive"), 1);
  EXPECT_EQ(stats->Number("ActiveDues"), 100);
  EXPECT_EQ(stats->Number("TotalDues"), 0) << "the first membership stopped before its totals";
  app->Set("Document", Variant(doc.get()));
  // Computes from zero again: the count is 2 and not 3, and the dues are 100 + 50 = 150. The
  // failed read has not been kept as a result of no gifts.
  stats->OnChange();
  EXPECT_EQ(stats->Int("NumberMemberships"), 2);
  EXPECT_EQ(stats->Number("TotalDues"), 150);
}

// The memberships' view, which mailings and smart lists join gifts to: the display text, the
// type's name and what the gifts paid and pledged; a membership whose level is gone has no row.
TEST_F(RecordsTest, TheMembershipsViewShowsEachMembershipWithWhatItsGiftsPaid) {
  const std::int32_t ada = InsertDonor("Ada"), program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  auto m = Add(ada, program, level, Day(2023, 3, 7), Day(2024, 3, 6));
  m->Put("Dues", Variant(100.0));
  m->Put("DuesPaid", Variant(10.0));
  m->Put("MembershipType", Variant(2));
  ASSERT_TRUE(manage->UpdateMembership(Variant(m.get()), Variant(false), Variant(false)));
  auto orphan = Add(ada, program, level, Day(2022, 1, 1), Day(2022, 12, 31));
  const std::int32_t id = m->Int("Id");
  Gift(ada, id, 30, Day(2023, 4, 1));
  Gift(ada, id, 20, Day(2023, 5, 1));
  Gift(ada, id, 25, 0, Day(2023, 9, 1), true);  // pledged, not received
  Gift(ada, id, 500, Day(2023, 4, 1), 0, false, true);  // deleted: not counted
  // Set directly in the table, so the membership itself remains stored and only its level is
  // missing.
  Sql("UPDATE donor_memberships SET FKMembershipLevel = 0 WHERE Id = " + std::to_string(orphan->Int("Id")));
  const auto rows = Rows(
      "SELECT MembershipId, MembershipDisplay, MembershipTypeDisplay, MembershipStatusDisplay, DonorName, "
      "MembershipNumberDonations, MembershipLargestDonation, MembershipTotalPledged, DonationDuesPaid, TotalDuesPaid, "
      "OutstandingDues FROM vw_donor_memberships");
  ASSERT_EQ(rows.size(), 1u) << "the membership without its level has no row";
  // The view's text has two spaces before the date on SQL Server and one on the other database.
  const std::string separator = SqlServer() ? "  " : " ";
  // In the order of the selected columns. The gifts paid 30 + 20 = 50, with the 10 paid otherwise
  // that makes 60, and 40 of the 100 are outstanding. The pledged 25 shows only in its own column.
  const std::vector<std::string> expected = {std::to_string(id), "Annual - Gold" + separator + "2023-3-7", "Renewal",
                                             "Active", "Ada", "2", "30", "25", "50", "60", "40"};
  ASSERT_EQ(rows[0].size(), expected.size());
  // Cutting at the first point makes money comparable however many decimals the database prints. A
  // value without a point is compared whole.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(rows[0][i].substr(0, rows[0][i].find('.')), expected[i]) << "column " << i;  // money without its cents
  EXPECT_EQ(Rows("SELECT Display FROM vw_donor_membership_levels WHERE Id = " + std::to_string(level))[0][0],
            "Annual - Gold");
}

}  // namespace
}  // namespace memberships::testing
