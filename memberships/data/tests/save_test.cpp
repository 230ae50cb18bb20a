// Saving memberships: the eleven checks, the renewal date, inserts and updates with their
// history, member-since and renewal dates, deletion with the gifts, rights, and a fault at each
// step leaving nothing.
#include <chrono>
#include <functional>

#include "com/error.h"
#include "com/late.h"
#include "memberships_fixture.h"

namespace memberships::testing {
namespace {

using com::Variant;

// Converts a calendar date to the day number that com::Date holds, counted from 30 December 1899:
// 1 January 1900 gives 2 and 1 January 2023 gives 44927. The result is a whole number, so it
// carries no time of day. Day 0 is what the tests pass for a blank date.
double Day(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return static_cast<double>((sys_days(year{y} / m / d) - sys_days(year{1899} / 12 / 30)).count());
}

// Gives each test one donor, one program and two levels of that program, one with an expiry and
// one for life. No membership is stored yet, so a test that counts memberships or history entries
// starts from none.
class SaveTest : public MembershipsDb {
 protected:
  // The base runs first because the inserts below use what it sets up. The last test calls this
  // again for each of its rounds, so the four ids are assigned afresh rather than kept.
  void SetUp() override {
    MembershipsDb::SetUp();
    ada = InsertDonor("Ada");
    program = Program("Annual");
    yearly = Level(program, "Gold", 1, 4);
    lifetime = Level(program, "Life", 0, 5);
  }
  // A complete membership of Ada that every check passes.
  com::ComPtr<cMembership> Valid() {
    // The object comes from the manager, not from MakeObject, so status and type keep the values a
    // new membership is given. Nothing is stored: the row appears only when a test saves the
    // object.
    Variant v = manage->GetNewMembership(Variant(ada));
    auto m = com::ComPtr<cMembership>(dynamic_cast<cMembership*>(v.RawDispatch()));
    m->Put("FKMembershipProgram", Variant(program));
    m->Put("FKMembershipLevel", Variant(yearly));
    m->Put("StartDate", Variant(com::Date{Day(2023, 1, 1)}));
    m->Put("ExpireDate", Variant(com::Date{Day(2023, 12, 31)}));
    return m;
  }
  // Both dates are read from the table, not from an object, so they show what was really written.
  // A column without a value comes back as the text "NULL", which the tests compare with.
  std::string Renewal() { return Text("SELECT renewalDate FROM donor_donors WHERE id = " + std::to_string(ada)); }
  std::string MemberSince() { return Text("SELECT memberSince FROM donor_donors WHERE id = " + std::to_string(ada)); }
  // Row ids, valid after SetUp. Cases that need the lifetime level capture this and read the field
  // when they run.
  std::int32_t ada = 0, program = 0, yearly = 0, lifetime = 0;
};

// Every case spoils a membership that is otherwise complete, so the message shows which check
// stopped it. A failing check ends in one of two ways: it raises, or ValidateMembership returns
// False; the user is told once in both.
TEST_F(SaveTest, ValidationRunsTheElevenChecksInOrder) {
  const std::string gone = "\r\nIt may have been deleted by another user.";
  const struct {
    const char* name;
    std::function<void(cMembership&)> change;
    std::string message;  // "" passes
    // Compared only for the cases that raise; where the check returns False no error reaches the
    // test.
    std::int32_t code;
    // True where ValidateMembership throws instead of returning False.
    bool raises;
  } cases[] = {
      {"complete", [](cMembership&) {}, "", 0, false},
      {"no donor", [](cMembership& m) { m.Put("FKDonorId", Variant(std::int32_t{0})); }, "The membership donor is required.", 1500, true},
      {"no program", [](cMembership& m) { m.Put("FKMembershipProgram", Variant(std::int32_t{0})); }, "The membership program is required.", 1502, true},
      {"no level", [](cMembership& m) { m.Put("FKMembershipLevel", Variant(std::int32_t{0})); }, "The membership level is required.", 1502, true},
      {"donor gone", [](cMembership& m) { m.Put("FKDonorId", Variant(std::int32_t{9999})); }, "The membership donor no longer exists." + gone, 1506, false},
      {"no start", [](cMembership& m) { m.Put("StartDate", Variant(com::Date{0})); }, "The membership start date is required.", 1503, true},
      {"level gone", [](cMembership& m) { m.Put("FKMembershipLevel", Variant(std::int32_t{9999})); }, "The selected membership level no longer exists." + gone, 1506, false},
      {"lifetime with expiry", [this](cMembership& m) { m.Put("FKMembershipLevel", Variant(lifetime)); }, "The membership expire date must be blank for a lifetime membership.", 1503, true},
      {"lifetime without expiry", [this](cMembership& m) { m.Put("FKMembershipLevel", Variant(lifetime)); m.Put("ExpireDate", Variant(com::Date{0})); m.Put("StartDate", Variant(com::Date{Day(2030, 1, 1)})); }, "", 0, false},
      {"no expiry", [](cMembership& m) { m.Put("ExpireDate", Variant(com::Date{0})); }, "The membership expire date is required.", 1503, true},
      {"expiry the same moment", [](cMembership& m) { m.Put("ExpireDate", Variant(com::Date{Day(2023, 1, 1)})); }, "", 0, false},
      {"expiry a day early", [](cMembership& m) { m.Put("ExpireDate", Variant(com::Date{Day(2022, 12, 31)})); }, "The start date must be earlier than the expire date.", 1506, false},
      {"type 5", [](cMembership& m) { m.Put("MembershipType", Variant(std::int32_t{5})); }, "The selected membership type no longer exists." + gone, 1506, false},
      {"type 4", [](cMembership& m) { m.Put("MembershipType", Variant(std::int32_t{4})); }, "", 0, false},
      {"hidden status", [this](cMembership&) { Sql("UPDATE donor_list_membership_statuses SET [Visible] = 0 WHERE Id = 1"); }, "", 0, false},
      {"status gone", [](cMembership& m) { m.SetFKMembershipStatus(Variant(std::int32_t{77})); }, "The selected membership status no longer exists." + gone, 1508, false},
      {"inactive without date", [](cMembership& m) { m.SetFKMembershipStatus(Variant(std::int32_t{3})); }, "The inactive date is required if the membership status type indicates the membership has been deactivated.", 1517, false},
      {"inactive with date", [](cMembership& m) { m.SetFKMembershipStatus(Variant(std::int32_t{3})); m.Put("InactiveDate", Variant(com::Date{Day(2023, 6, 1)})); }, "", 0, false},
  };
  // The membership is new in each round but the database is shared, so the status hidden by one
  // case stays hidden for the cases after it.
  for (const auto& c : cases) {
    auto m = Valid();
    c.change(*m);
    userErrors.clear();
    Variant v(m.get());
    if (c.raises) {
      try {
        manage->ValidateMembership(v);
        // Reached only when nothing was thrown; without it a check that stopped raising would pass
        // unnoticed.
        ADD_FAILURE() << c.name << " did not raise";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), c.code) << c.name;
      }
    } else {
      EXPECT_EQ(manage->ValidateMembership(v), c.message.empty()) << c.name;
    }
    // Exactly one message is expected, which also proves that the checks stop at the first
    // failure. With level 0, for example, only "required" is told and not also that the level no
    // longer exists.
    EXPECT_EQ(userErrors, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message}) << c.name;
  }
  // Validating stores nothing, not even for the cases that pass.
  EXPECT_EQ(Count("donor_memberships"), "0");
}

// A check that cannot be made is told under the check's name with 1717 and raised; what the
// host raises from a check's own report reaches the caller unchanged.
TEST_F(SaveTest, ACheckThatCannotBeMadeIsReportedUnderTheCheck) {
  const struct {
    const char* name;
    std::function<void()> breakIt;
    std::string unexpectedText;  // "" for a report the caller gets as it is
    // 1717 where the check wraps the failure, or the host's own number where it passes through.
    std::int32_t number;
  } cases[] = {  // each break stays, so each case fails before the checks broken earlier
      {"status list unreadable", [this] { app->Child("Modules")->Child("Provider")->Child("Codes")->On("GetList", [](std::span<Variant>) -> Variant { com::Raise(9, "GetList", "List key 'membershipstatus' was not found."); }); }, "MembershipsManage:ValidateMembership:List key 'membershipstatus' was not found.", 1717},
      {"donor unreadable", [this] { app->Child("Modules")->Child("Donor")->Child("DonorManage")->On("GetSmallDonor", [](std::span<Variant>) -> Variant { com::Raise(3021, "Donors", "No current record."); }); }, "MembershipsManage:ValidateMembership:No current record.", 1717},
      {"host raises the stop", [this] { app->Child("Shell")->On("ErrorUser", [](std::span<Variant> a) -> Variant { if (a.size() > 2 && a[2].Deref().ToBool()) com::Raise(1500, "Shell", a[0].Deref().ToString()); return Variant(); }); }, "", 1500},
  };
  for (const auto& c : cases) {
    auto m = Valid();
    // Donor 0 makes the very first check report to the user, which is what triggers the raise in
    // the replaced ErrorUser. That stub raises only when its third argument is true.
    if (std::string(c.name) == "host raises the stop") m->Put("FKDonorId", Variant(std::int32_t{0}));
    c.breakIt();
    unexpected.clear();
    Variant v(m.get());
    try {
      manage->ValidateMembership(v);
      ADD_FAILURE() << c.name << " did not raise";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number) << c.name;
      // Only wrapped failures have a text to compare; for the host's own error the number is
      // enough.
      if (!c.unexpectedText.empty()) EXPECT_EQ(e.description(), c.unexpectedText) << c.name;
    }
    // The host's own error must leave the list empty: it was already told to the user and is not
    // reported again as unexpected.
    EXPECT_EQ(unexpected, c.unexpectedText.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.unexpectedText})
        << c.name;
  }
}

// Without a membership the check and the save report it, then report that failure under their
// own name, which is what the caller gets.
TEST_F(SaveTest, NoMembershipIsReportedTwiceAndRaised) {
  // Both entry points share one pattern, so the expected texts are built from the operation's
  // name.
  for (const char* operation : {"ValidateMembership", "UpdateMembership"}) {
    SCOPED_TRACE(operation);
    unexpected.clear();
    Variant none = Variant::Nothing();
    // The inner text shortens one name only: ValidateMembership says "The Validate method requires
    // a valid membership object", while UpdateMembership uses its full name. The prefix added by
    // the second report has the full name in both cases.
    const std::string message = std::string("The ") + (std::string(operation) == "ValidateMembership" ? "Validate" : operation) +
                                " method requires a valid membership object";
    try {
      if (std::string(operation) == "ValidateMembership") manage->ValidateMembership(none);
      else manage->UpdateMembership(none, Variant(true), Variant(true));
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 1717);
      EXPECT_EQ(e.description(), "MembershipsManage:" + std::string(operation) + ":" + message);
    }
    // The order matters: first the bare message, then the same message behind the class and
    // operation. The second text is also the description of the error raised.
    EXPECT_EQ(unexpected, (std::vector<std::string>{message, "MembershipsManage:" + std::string(operation) + ":" + message}));
  }
}

// Anything but Nothing that is not a membership (Empty, another object) fails its conversion and
// is told once, under the check's name, with 1717.
TEST_F(SaveTest, AnythingElseThanAMembershipIsReportedUnderTheCheck) {
  const std::string told = "MembershipsManage:ValidateMembership:Type mismatch";
  // Empty holds no object at all, and the criteria are a real object of the wrong class; both must
  // end in the same type mismatch.
  for (Variant given : {Variant(), Variant(manage->GetNewMembershipsCriteria())}) {
    SCOPED_TRACE(given.IsEmpty() ? "Empty" : "criteria");
    unexpected.clear();
    try {
      manage->ValidateMembership(given);
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 1717);
      EXPECT_EQ(e.description(), told);
    }
    // One report only, unlike Nothing, which gives two.
    EXPECT_EQ(unexpected, std::vector<std::string>{told});
  }
}

// Feeds lists built in memory to RenewalDateOf, so the choice of date is tested apart from reading
// and writing the donor. With an active and a pending membership, a missing expiry on either one
// gives no date; otherwise the pending one's later date is taken.
TEST_F(SaveTest, RenewalDateDecisionTable) {
  // The digits in the names are the year; each date is 30 June.
  const double jun25 = Day(2025, 6, 30), jun26 = Day(2026, 6, 30), jun24 = Day(2024, 6, 30), jun23 = Day(2023, 6, 30);
  const struct {
    const char* name;
    // Status type 1 is active, 2 pending and 3 inactive, as the case names use them. The order
    // counts: two active memberships expiring in 2026 and then 2025 give 2025, the last one and
    // not the latest.
    std::vector<std::pair<std::int32_t, double>> list;  // status type, expiry (0: none), list order
    // The two blank results differ in effect: Empty leaves the donor's stored date alone, Null
    // clears it.
    Variant expected;                                   // Empty: nothing written; Null: no date
  } cases[] = {
      {"one active", {{1, jun25}}, Variant(com::Date{jun25})},
      {"active and pending", {{2, jun26}, {1, jun25}}, Variant(com::Date{jun26})},
      {"active without expiry and pending", {{2, jun26}, {1, 0}}, Variant::Null()},
      {"pending without expiry and active", {{2, 0}, {1, jun25}}, Variant::Null()},
      {"pending and inactive", {{2, jun26}, {3, jun24}, {3, jun23}}, Variant(com::Date{jun26})},
      {"pending without expiry and inactive", {{2, 0}, {3, jun24}}, Variant::Null()},
      {"pending alone", {{2, jun26}}, Variant(com::Date{jun26})},
      {"inactive in any order", {{3, jun23}, {3, jun24}}, Variant(com::Date{jun24})},
      {"two active: the last in list order", {{1, jun26}, {1, jun25}}, Variant(com::Date{jun25})},
      {"status type 0 only", {{0, jun25}}, Variant()},
  };
  for (const auto& c : cases) {
    auto list = com::MakeObject<cMemberships>();
    std::int32_t id = 0;
    for (auto [type, expiry] : c.list) {
      auto m = com::MakeObject<cMembership>();
      m->SetStatusType(Variant(type));
      m->Put("ExpireDate", Variant(com::Date{expiry}));
      // Keys run from 1 and are distinct, and memberships are added in the order of the case,
      // which becomes the list order.
      list->AddKeyed(Variant(m.get()), ++id);
    }
    const Variant got = MembershipsManage::RenewalDateOf(Variant(list.get()));
    // Empty and Null are compared separately because mixing them up would clear a date that should
    // stay, or keep one that should go. The day is compared only when there is a date.
    EXPECT_EQ(got.IsEmpty(), c.expected.IsEmpty()) << c.name;
    EXPECT_EQ(got.IsNull(), c.expected.IsNull()) << c.name;
    if (!got.IsEmpty() && !got.IsNull()) {
      EXPECT_EQ(got.ToDate().days, c.expected.ToDate().days) << c.name;
    }
  }
}

TEST_F(SaveTest, RenewalDateOnTheDatabase) {
  // A date is put in first, so that the NULL found afterwards proves a write and not merely an
  // untouched column.
  Sql("UPDATE donor_donors SET renewalDate = " + Date(Day(2020, 1, 1)) + " WHERE id = " + std::to_string(ada));
  manage->ChangeDonorRenewalDate(Variant(ada));
  EXPECT_EQ(Renewal(), "NULL") << "no memberships";
  // No explicit call follows: saving the membership sets the renewal date by itself.
  Add(ada, program, yearly, Day(2023, 7, 1), Day(2024, 6, 30));
  EXPECT_EQ(Count("donor_donors", "renewalDate = " + Date(Day(2024, 6, 30))), "1");
  // A status without a type changes nothing.
  Sql("UPDATE donor_list_membership_statuses SET StatusType = 0");
  // Puts a date that no membership has, so that a recalculation would show. With every status at
  // type 0 the result is Empty, as in the last row of the decision table.
  Sql("UPDATE donor_donors SET renewalDate = " + Date(Day(2020, 1, 1)) + " WHERE id = " + std::to_string(ada));
  const std::string before = Renewal();
  manage->ChangeDonorRenewalDate(Variant(ada));
  EXPECT_EQ(Renewal(), before);
  // A donor that cannot be read is the caller's error.
  EXPECT_THROW(manage->ChangeDonorRenewalDate(Variant(std::int32_t{9999})), com::ComError);
}

// Follows one object through an insert and an edit, then adds a second membership, to show what is
// done once per donor and what is done on each save.
TEST_F(SaveTest, InsertReadsTheIdBackSetsTheDonorsDatesAndWritesHistory) {
  auto m = Add(ada, program, yearly, Day(2023, 1, 1), Day(2023, 12, 31));
  const std::int32_t id = m->Int("Id");
  // The object started without a key; the id in it now is that of the new row.
  EXPECT_GT(id, 0);
  EXPECT_FALSE(m->IsNew()) << "stored: a second save updates the row";
  EXPECT_TRUE(m->IsDirty()) << "left as the caller's changes made it";
  EXPECT_EQ(Count("donor_memberships", "Id = " + std::to_string(id) + " AND CreateUser = 7"), "1");
  EXPECT_NE(MemberSince(), "NULL");
  EXPECT_NE(Renewal(), "NULL");
  ASSERT_EQ(Entries().size(), 1u);
  // Actions as the tests in this suite expect them: 1 for an insert, 2 for an edit, 3 for a
  // deletion.
  EXPECT_EQ(Entries()[0].action, 1);
  EXPECT_EQ(Entries()[0].group, 10);
  EXPECT_EQ(Entries()[0].target, 16);
  // Built from the program, the level, the start date without leading zeros, and the donor's name.
  EXPECT_EQ(Entries()[0].description, "Added membership \"Annual - Gold 1/1/2023\" for \"Ada\"");
  // Each entry is an id and a kind joined by a colon, the membership first and the donor second.
  EXPECT_EQ(Entries()[0].entities, (std::vector<std::string>{std::to_string(id) + ":12", std::to_string(ada) + ":1"}));
  // A second save of the same object updates rather than inserting again.
  const std::string since = MemberSince();
  m->Put("Notes", Variant("renewed by phone"));
  // The second argument asks for the checks before the write; the fault test passes False there.
  EXPECT_TRUE(manage->UpdateMembership(Variant(m.get()), Variant(true), Variant(true)));
  EXPECT_EQ(Count("donor_memberships"), "1");
  EXPECT_EQ(Entries().back().action, 2);
  EXPECT_EQ(Entries().back().description, "Edited membership \"Annual - Gold 1/1/2023\" for \"Ada\"");
  // A second membership leaves the member-since date as it was; the first was saved with the
  // donor, through the donors module, without a refresh or a last-action stamp.
  Add(ada, program, yearly, Day(2024, 1, 1), Day(2024, 12, 31));
  EXPECT_EQ(MemberSince(), since);
  // Three saves have run by now, but the donor was saved just once, by the first insert.
  EXPECT_EQ(donorSaves, (std::vector<std::string>{"False,False"}));
}

// A status change names both statuses in the entry's description, over a description the
// caller preset; the entry's other preset fields stay.
TEST_F(SaveTest, AStatusChangeIsNamedInTheHistoryAndAPresetEntryWins) {
  // Add leaves the membership stored with the status named 'Active', which is the old name
  // expected in the description below.
  auto m = Add(ada, program, yearly, Day(2023, 1, 1), Day(2023, 12, 31));
  m->SetFKMembershipStatus(Variant(std::int32_t{2}));
  com::Put(m->HistoryEntry(), "Description", Variant("Lapsed by phone"));
  com::Put(m->HistoryEntry(), "Source", Variant(std::int32_t{5}));
  ASSERT_TRUE(manage->UpdateMembership(Variant(m.get()), Variant(true), Variant(true)));
  // The preset "Lapsed by phone" is gone: the status change replaces the description, while the
  // preset source 5 survives.
  EXPECT_EQ(Entries().back().description,
            "Edited membership \"Annual - Gold 1/1/2023\" for \"Ada\", changed status from 'Active' to 'Pending'");
  EXPECT_EQ(Entries().back().source, 5);
  EXPECT_EQ(Count("donor_memberships", "FKMembershipStatus = 2"), "1");
  // Turns off the history for this object, so the next save succeeds and adds no entry.
  m->Put("HistoryRecord", Variant(false));
  const auto entries = Entries().size();
  ASSERT_TRUE(manage->UpdateMembership(Variant(m.get()), Variant(true), Variant(true)));
  EXPECT_EQ(Entries().size(), entries);
}

// An insert writes its history entry after the donor's renewal date, an edit before it: the
// renewal date the entry finds is the new one for an insert and the old one for an edit.
TEST_F(SaveTest, AnEditsHistoryEntryComesBeforeTheRenewalDate) {
  // Holds the donor's stored renewal date at the moment of each history entry, one element per
  // entry.
  std::vector<std::string> seen;
  auto history = app->Child("Modules")->Child("Provider")->Child("History");
  // The stub's present function is kept before On replaces it. The replacement calls it, so
  // entries are still recorded and the save gets its usual result.
  const Fake::Fn insert = history->methods["InsertHistoryEntry"];
  history->On("InsertHistoryEntry", [&, insert](std::span<Variant> a) {
    // The save is still running here, so this reads what it has written to the donor so far.
    seen.push_back(Renewal());
    return insert(a);
  });
  auto m = Add(ada, program, yearly, Day(2023, 1, 1), Day(2023, 12, 31));
  const std::string first = Renewal();
  // Moves the expiry by a year, so the renewal date before and after the edit cannot be mistaken
  // for each other.
  m->Put("ExpireDate", Variant(com::Date{Day(2024, 12, 31)}));
  ASSERT_TRUE(manage->UpdateMembership(Variant(m.get()), Variant(true), Variant(true)));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(first, "NULL");
  EXPECT_EQ(seen[0], first) << "the insert's entry follows the renewal date";
  EXPECT_EQ(seen[1], first) << "the edit's entry comes before the new renewal date";
  EXPECT_NE(Renewal(), first);
}

// A stored membership saved unchanged writes no row but still its entry and the renewal date; a
// changed one that another user deleted meanwhile is told under the edit and writes nothing.
TEST_F(SaveTest, AnUnchangedSaveWritesItsEntryOnlyAndAGoneMembershipIsTold) {
  const std::int32_t id = Add(ada, program, yearly, Day(2023, 1, 1), Day(2023, 12, 31))->Int("Id");
  // Read anew from the database, because the object that Add returns stays marked as changed and
  // its save would write the row.
  auto stored = MembershipsManage::Find(id);
  ASSERT_FALSE(stored->IsDirty());
  // Changes the row behind the object's back. The object still holds the old notes, so an UPDATE
  // from it would overwrite 'elsewhere' and be noticed.
  Sql("UPDATE donor_memberships SET Notes = 'elsewhere' WHERE Id = " + std::to_string(id));
  // Cleared so that a date found later must come from the unchanged save.
  Sql("UPDATE donor_donors SET renewalDate = NULL WHERE id = " + std::to_string(ada));
  const auto entries = Entries().size();
  ASSERT_TRUE(manage->UpdateMembership(Variant(stored.get()), Variant(true), Variant(true)))
      << ::testing::PrintToString(unexpected);
  EXPECT_EQ(Count("donor_memberships", "Notes = 'elsewhere'"), "1") << "no UPDATE";
  ASSERT_EQ(Entries().size(), entries + 1);
  EXPECT_EQ(Entries().back().action, 2);
  EXPECT_NE(Renewal(), "NULL");

  // Makes the object dirty, so this save has to write the row and finds it gone.
  stored->Put("Notes", Variant("mine"));
  Sql("DELETE FROM donor_memberships WHERE Id = " + std::to_string(id));
  unexpected.clear();
  EXPECT_FALSE(manage->UpdateMembership(Variant(stored.get()), Variant(true), Variant(true)));
  const std::string told =
      "MembershipsManage:EditMembership:The membership no longer exists.\r\nIt may have been deleted by another user.";
  // The failure is told by the inner step and again by the save, each putting its own name in
  // front.
  EXPECT_EQ(unexpected, (std::vector<std::string>{told, "MembershipsManage:UpdateMembership:" + told}));
  EXPECT_EQ(Entries().size(), entries + 1);
}

TEST_F(SaveTest, WithoutTheRightNothingIsWritten) {
  // The rights the host will refuse, written as module and right.
  refused = {"memberships/edit", "memberships/delete"};
  auto m = Valid();
  EXPECT_FALSE(manage->UpdateMembership(Variant(m.get()), Variant(true), Variant(true)));
  Variant none = com::Missing();
  // No membership 1 exists. A missing membership is passed over silently, so the box shown here
  // proves that the right is checked before the row is looked for.
  EXPECT_FALSE(manage->DeleteMembership(Variant(std::int32_t{1}), Variant(false), none));
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Count("donor_memberships"), "0");
  EXPECT_TRUE(Entries().empty());
}

TEST_F(SaveTest, DeleteUnlinksOrDeletesTheGifts) {
  // The order matters: deletedGifts is not emptied between the rounds, so the round that deletes
  // no gifts has to come first.
  for (bool withGifts : {false, true}) {
    auto m = Add(ada, program, yearly, Day(2023, 1, 1), Day(2023, 12, 31));
    const std::int32_t id = m->Int("Id");
    const std::int32_t gift = Gift(ada, id, 10, Day(2023, 2, 1));
    Variant object(m.get());
    ASSERT_TRUE(manage->DeleteMembership(Variant(id), Variant(withGifts), object)) << ::testing::PrintToString(unexpected);
    EXPECT_EQ(Count("donor_memberships", "Id = " + std::to_string(id)), "0");
    // Without the gifts' deletion the gift stays and its link becomes 0; with it no such row is
    // left to count.
    EXPECT_EQ(Count("donor_gifts", "Id = " + std::to_string(gift) + " AND FKMembershipId = 0"), withGifts ? "0" : "1");
    EXPECT_EQ(deletedGifts.empty(), !withGifts);
    EXPECT_EQ(Entries().back().action, 3);
    // The donor's only membership is gone, so the renewal date is cleared, as for a donor without
    // memberships.
    EXPECT_EQ(Renewal(), "NULL");
  }
  Variant none = com::Missing();
  EXPECT_FALSE(manage->DeleteMembership(Variant(std::int32_t{9999}), Variant(false), none)) << "gone: False, silently";
  // An invalid id is told, then the deletion tells that it ended; the caller gets the error.
  for (const std::int32_t bad : {0, -3}) {
    unexpected.clear();
    EXPECT_THROW(manage->DeleteMembership(Variant(bad), Variant(false), none), com::ComError);
    const std::string invalid =
        "Could not delete membership because membership id is not valid (membershipid=" + std::to_string(bad) + ")";
    // The second report carries the first one whole after "err=", and the id appears in both.
    EXPECT_EQ(unexpected, (std::vector<std::string>{invalid, "Membership could not be deleted (membership=" +
                                                                 std::to_string(bad) + ", err=" + invalid + ")"}));
  }
  // An id or a choice that is no value of its kind is the deletion's own failure too.
  const struct {
    // "seven" is no number and "perhaps" is no yes or no. The report shows the id as it was given,
    // even when it could not be converted.
    Variant id, withGifts;
    std::string told;
  } unconverted[] = {{Variant("seven"), Variant(false), "membership=seven"},
                     {Variant(std::int32_t{5}), Variant("perhaps"), "membership=5"}};
  for (const auto& c : unconverted) {
    unexpected.clear();
    EXPECT_THROW(manage->DeleteMembership(c.id, c.withGifts, none), com::ComError) << c.told;
    // One report here and not two, since the conversion fails inside the deletion itself.
    EXPECT_EQ(unexpected, (std::vector<std::string>{"Membership could not be deleted (" + c.told + ", err=Type mismatch)"}));
  }
}

TEST_F(SaveTest, ARefusedGiftOrAMissingRightKeepsEverything) {
  auto m = Add(ada, program, yearly, Day(2023, 1, 1), Day(2023, 12, 31));
  const std::int32_t id = m->Int("Id");
  // Two gifts, of which only the second is refused, so that one deletion has already succeeded
  // when the other fails and must be undone.
  const std::int32_t kept = Gift(ada, id, 10, Day(2023, 2, 1)), refusedGift = Gift(ada, id, 20, Day(2023, 3, 1));
  refusedGifts = {refusedGift};
  const auto entries = Entries().size();
  Variant none = com::Missing();
  unexpected.clear();
  EXPECT_FALSE(manage->DeleteMembership(Variant(id), Variant(true), none));
  EXPECT_EQ(Count("donor_memberships"), "1");
  // Both gifts must be present and still linked; counting the rows alone would miss a gift that
  // was marked deleted or unlinked.
  EXPECT_EQ(Count("donor_gifts", "deleted = 0 AND FKMembershipId = " + std::to_string(id)), "2")
      << "the gift deleted before the refusal came back";
  // Told by the gifts' step, then by the deletion that it ended.
  const std::string step = "MembershipsManage:DeleteMembershipDonations:The donation " + std::to_string(refusedGift) +
                           " could not be deleted";
  EXPECT_EQ(unexpected, (std::vector<std::string>{
                            step, "Membership could not be deleted (membership=" + std::to_string(id) + ", err=" + step + ")"}));
  EXPECT_EQ(Entries().size(), entries);
  (void)kept;
  // Without the donations module's delete right its first refusal ends the deletion the same way;
  // the memberships module shows no box of its own for that right.
  refused = {"donations/delete"};
  // With no gift refused by id any more, the missing right is the only possible cause of the
  // failure.
  refusedGifts.clear();
  unexpected.clear();
  const auto shown = boxes.size();
  EXPECT_FALSE(manage->DeleteMembership(Variant(id), Variant(true), none));
  EXPECT_EQ(Count("donor_memberships"), "1");
  EXPECT_EQ(Count("donor_gifts", "deleted = 0 AND FKMembershipId = " + std::to_string(id)), "2");
  EXPECT_EQ(boxes.size(), shown);
  ASSERT_EQ(unexpected.size(), 2u);
  // Only the beginning is compared, because the test does not fix which gift is tried first. A
  // match at position 0 means the text starts with it.
  EXPECT_EQ(unexpected[0].rfind("MembershipsManage:DeleteMembershipDonations:The donation ", 0), 0u) << unexpected[0];
}

// Another user's lock on a stored membership: the document tells its holder, and the save or the
// deletion reports it as its own failure; nothing is written.
TEST_F(SaveTest, AMembershipLockedByAnotherUserIsNeitherSavedNorDeleted) {
  auto m = Add(ada, program, yearly, Day(2023, 1, 1), Day(2023, 12, 31));
  const std::int32_t id = m->Int("Id");
  Gift(ada, id, 10, Day(2023, 2, 1));
  // Stands for the other user and keeps the lock for as long as it holds the membership, which is
  // until Kill below.
  const auto other = HeldElsewhere(id);
  ASSERT_TRUE(other->Holding());
  // Only the fixed beginning; the holder's name follows it.
  const std::string held = "This record is currently locked by user '";
  const auto entries = Entries().size();
  const struct {
    const char* what;
    std::function<bool()> run;
    std::string told;  // the report's beginning, the document's text after it
  } cases[] = {
      {"save", [&] {
         // Reading a locked membership is allowed. The lock is met only when the save starts, so
         // the change can be made first.
         auto edited = MembershipsManage::Find(id);
         edited->Put("Notes", Variant("changed"));
         return manage->UpdateMembership(Variant(edited.get()), Variant(true), Variant(true));
       }, "MembershipsManage:UpdateMembership:"},
      {"delete", [&] { Variant none = com::Missing(); return manage->DeleteMembership(Variant(id), Variant(false), none); },
       "Membership could not be deleted (membership=" + std::to_string(id) + ", err="},
      {"delete with its gifts", [&] { Variant none = com::Missing(); return manage->DeleteMembership(Variant(id), Variant(true), none); },
       "Membership could not be deleted (membership=" + std::to_string(id) + ", err="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    unexpected.clear();
    userErrors.clear();
    EXPECT_FALSE(c.run());
    ASSERT_EQ(userErrors.size(), 1u) << "the document tells the holder";
    EXPECT_EQ(userErrors[0].find(held), 0u) << userErrors[0];
    ASSERT_EQ(unexpected.size(), 1u) << ::testing::PrintToString(unexpected);
    // The report wraps exactly the text the user saw. The deletion's text opens a bracket before
    // "membership=", hence the closing one at the end.
    EXPECT_EQ(unexpected[0], c.told + userErrors[0] + (std::string(c.what) == "save" ? "" : ")"));
    // The test for NULL is needed: in SQL, NULL <> 'changed' is not true, so a row with blank
    // notes would not be counted.
    EXPECT_EQ(Count("donor_memberships", "Id = " + std::to_string(id) + " AND (Notes IS NULL OR Notes <> 'changed')"), "1");
    EXPECT_EQ(Count("donor_gifts", "deleted = 0 AND FKMembershipId = " + std::to_string(id)), "1");
    EXPECT_TRUE(deletedGifts.empty());
    EXPECT_EQ(Entries().size(), entries);
  }
  other->Kill();
  // Once the other user lets go, the same save goes through.
  auto edited = MembershipsManage::Find(id);
  edited->Put("Notes", Variant("changed"));
  EXPECT_TRUE(manage->UpdateMembership(Variant(edited.get()), Variant(true), Variant(true))) << ::testing::PrintToString(unexpected);
}

// Runs an insert, an edit and a deletion against each fault and checks that the database, the
// history and the new object are as they were before.
TEST_F(SaveTest, AFaultAtAnyStepLeavesNothing) {
  const struct {
    const char* step;
    // Breaks one step for the rest of the round. Dropping the column cannot be taken back by the
    // test, which is one reason why each round sets up anew.
    std::function<void()> inject;
  } faults[] = {
      {"donor's name", [this] { app->Child("Modules")->Child("Donor")->Child("DonorManage")->On("GetSmallDonor", [](std::span<Variant>) -> Variant { throw com::ComError::FromNumber(5, "Donor", "gone"); }); }},
      {"history", [this] { app->Child("Modules")->Child("Provider")->Child("History")->On("InsertHistoryEntry", [](std::span<Variant>) -> Variant { throw com::ComError::FromNumber(5, "History", "full"); }); }},
      {"renewal date", [this] { Sql("ALTER TABLE donor_donors DROP COLUMN renewalDate"); }},
  };
  int round = 0;
  for (const auto& f : faults) {
    // Must be set before SetUp, so that each round works under a suffix of its own.
    nameSuffix = std::to_string(++round);
    SetUp();
    // Stored before the fault is injected, and so are the reads and objects below, so that only
    // the three operations meet it.
    const std::int32_t kept = Add(ada, program, yearly, Day(2022, 1, 1), Day(2022, 12, 31))->Int("Id");
    auto m = Valid();
    auto edited = MembershipsManage::Find(kept);
    edited->Put("Notes", Variant("changed"));
    f.inject();
    const auto entries = Entries().size();
    unexpected.clear();
    userErrors.clear();
    // The checks need the donor: the saves run without them here, the fault is in the write.
    EXPECT_FALSE(manage->UpdateMembership(Variant(m.get()), Variant(false), Variant(true))) << f.step;
    EXPECT_FALSE(manage->UpdateMembership(Variant(edited.get()), Variant(false), Variant(true))) << f.step;
    Variant object(edited.get());
    EXPECT_FALSE(manage->DeleteMembership(Variant(kept), Variant(false), object)) << f.step;
    // Two reports for each of the two failed saves and one for the deletion.
    ASSERT_EQ(unexpected.size(), 5u) << f.step << ::testing::PrintToString(unexpected);
    // A save's failure is told under its step (the insert, the edit), then again under the save.
    const std::string step = f.step;
    const char* const steps[] = {"InsertMembership", "EditMembership"};
    for (int i = 0; i < 2; ++i) {
      // Reports come in pairs: the insert has 0 and 1, the edit 2 and 3, which leaves 4 for the
      // deletion.
      const std::string& inner = unexpected[2 * i];
      const std::string prefix = std::string("MembershipsManage:") + steps[i] + ":";
      // The text of this failure comes from the database, so only the step's name in front is
      // compared.
      if (step == "renewal date")
        EXPECT_EQ(inner.rfind(prefix, 0), 0u) << inner;
      else
        EXPECT_EQ(inner, prefix + (step == "history" ? "full" : "gone"));
      EXPECT_EQ(unexpected[2 * i + 1], "MembershipsManage:UpdateMembership:" + inner);
    }
    EXPECT_EQ(unexpected[4].rfind("Membership could not be deleted (membership=", 0), 0u) << unexpected[4];
    EXPECT_EQ(Count("donor_memberships"), "1") << f.step;
    EXPECT_EQ(Count("donor_memberships", "Notes = 'changed'"), "0") << f.step;
    // The object is put back as well as the database, so the caller could save it again as a new
    // membership.
    EXPECT_TRUE(m->IsNew()) << f.step;
    EXPECT_EQ(m->Int("Id"), 0) << f.step << ": the key given to the record is taken back";
    EXPECT_EQ(Entries().size(), entries) << f.step;
    // Pairs with the SetUp at the top of the round.
    TearDown();
  }
  nameSuffix = "last";
  SetUp();  // the fixture's own TearDown follows
}

}  // namespace
}  // namespace memberships::testing
