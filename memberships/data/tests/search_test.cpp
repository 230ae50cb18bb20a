// Reading memberships: the search statement, the search on the database, one membership by id
// and the request check.
#include "com/late.h"
#include "memberships_fixture.h"
#include "testing/faulty_document.h"

namespace memberships::testing {
namespace {

using com::Variant;

// The text opens with a blank, so "SELECT " in front of it gives two blanks and "SELECT TOP 5"
// gives one; the expected statements below depend on that spacing. The LEFT JOIN keeps a
// membership in the result when its status row is gone, with StatusType as Null.
const std::string kSelect =
    " donor_memberships.*, donor_list_membership_statuses.StatusType FROM donor_memberships LEFT JOIN "
    "donor_list_membership_statuses ON donor_memberships.FKMembershipStatus = donor_list_membership_statuses.Id";

// Compares whole statements, blanks included, without touching the database. It pins the order of
// the parts: the row limit, the conditions joined by AND, then the sort.
TEST(MembershipSearchSql, BuildsTheClausesInOrder) {
  // An empty Variant or an empty text adds no condition. MaxRows gives a TOP clause for 5, but
  // none for 0 or for an empty value. A custom sort replaces the newest-first one and goes in as
  // it stands: its own leading blank is why the last statement has two blanks after ORDER BY.
  const struct {
    Variant id, donor, where, order, maxRows;
    std::string sql;
  } cases[] = {
      {{}, {}, Variant(""), Variant(""), Variant(std::int16_t{0}),
       "SELECT " + kSelect + " ORDER BY donor_memberships.StartDate DESC"},
      {{}, {}, Variant(""), Variant(""), Variant(std::int16_t{5}),
       "SELECT TOP 5" + kSelect + " ORDER BY donor_memberships.StartDate DESC"},
      {Variant(std::int32_t{7}), Variant(std::int32_t{3}), Variant(""), Variant(""), {},
       "SELECT " + kSelect + " WHERE donor_memberships.Id = 7 AND FKDonorId = 3 ORDER BY donor_memberships.StartDate DESC"},
      {{}, {}, Variant("Dues > 10"), Variant(" donor_memberships.StartDate ASC"), {},
       "SELECT " + kSelect + " WHERE Dues > 10 ORDER BY  donor_memberships.StartDate ASC"},
  };
  for (const auto& c : cases) {
    // Each case starts from new criteria and sets the five fields the test varies, so neither a
    // default nor an earlier case decides one of them.
    cMembershipsCriteria criteria;
    criteria.Field("MembershipId") = c.id;
    criteria.Field("FKDonorId") = c.donor;
    criteria.Field("CustomWhere") = c.where;
    criteria.Field("CustomOrderBy") = c.order;
    criteria.Field("MaxRows") = c.maxRows;
    EXPECT_EQ(MembershipsManage::SearchSql(criteria), c.sql);
  }
}

// Three memberships whose order by start date differs from the order of their donors. The starts
// are day numbers: 44000 is 6/18/2020, 44365 is 6/18/2021 and 44500 is 10/31/2021, so newest first
// reads third, second, first. Their states are 3, 1 and 2 for first, second and third, which lets
// a search by state single out one of them.
class SearchTest : public MembershipsDb {
 protected:
  void SetUp() override {
    MembershipsDb::SetUp();
    ada = InsertDonor("Ada");
    bob = InsertDonor("Bob");
    program = Program("Annual");
    level = Level(program, "Gold", 1, 4);
    // Only the ids are kept, so each test has to read the memberships back through the code it
    // checks.
    first = Add(ada, program, level, 44000, 44364, 3)->Int("Id");
    second = Add(ada, program, level, 44365, 44729, 1)->Int("Id");
    third = Add(bob, program, level, 44500, 44864, 2)->Int("Id");
  }
  // Keeps the list's own order, so comparing the result checks the sort as well as the selection.
  // The argument must hold a cMemberships, since the cast gives null for another class.
  std::vector<std::int32_t> Ids(const Variant& list) {
    std::vector<std::int32_t> out;
    for (const Variant& v : dynamic_cast<cMemberships*>(list.RawDispatch())->View()) out.push_back(com::Get(v, "Id").ToInt32());
    return out;
  }
  Variant Criteria() { return manage->GetNewMembershipsCriteria(); }
  std::int32_t ada = 0, bob = 0, program = 0, level = 0, first = 0, second = 0, third = 0;
};

TEST_F(SearchTest, NewCriteriaAnswerEveryMembershipNewestFirstAsLoadedRecords) {
  const Variant list = manage->GetMembershipsBySearch(Criteria());
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{third, second, first}));
  // Item counts from 1, so this is the newest membership, third.
  auto* m = dynamic_cast<cMembership*>(com::Get(list, "Item", Variant(std::int32_t{1})).RawDispatch());
  EXPECT_FALSE(m->IsNew());
  EXPECT_FALSE(m->IsDirty());
  // Read before StatusType() is called on the next line, so it shows the flag as the search left
  // it.
  EXPECT_FALSE(m->Flag("StatusTypeLoaded"));
  EXPECT_EQ(m->StatusType(), 2);
  // ItemByKey takes the membership's id as text, not its place in the list.
  EXPECT_EQ(com::Get(com::Get(list, "ItemByKey", Variant(std::to_string(first))), "State").ToInt32(), 3);
  EXPECT_EQ(Ids(manage->GetMemberships(Variant(ada))), (std::vector<std::int32_t>{second, first}));
  // A donor id of 0 sets no donor condition, so the memberships of both donors come back.
  EXPECT_EQ(Ids(manage->GetMemberships(Variant(std::int32_t{0}))).size(), 3u);
}

// A listed membership's display is made on each read: a name changed since the list was read
// shows at once, and a program deleted meanwhile reads as an empty name.
TEST_F(SearchTest, AListedMembershipsDisplayLooksItsNamesUpOnEachRead) {
  const std::int32_t gone = Program("Gone");
  // Day 44600 is 2/8/2022, later than Bob's other start of 44500, so this membership is item 1 and
  // the Annual one item 2.
  Add(bob, gone, Level(gone, "Gold", 1, 4), 44600, 44964, 1);
  const Variant list = manage->GetMemberships(Variant(bob));
  auto* orphan = dynamic_cast<cMembership*>(com::Get(list, "Item", Variant(std::int32_t{1})).RawDispatch());
  auto* listed = dynamic_cast<cMembership*>(com::Get(list, "Item", Variant(std::int32_t{2})).RawDispatch());
  EXPECT_EQ(orphan->Display(), "Gone - Gold 2/8/2022");
  EXPECT_EQ(listed->Display(), "Annual - Gold 10/31/2021");
  // Only the program row goes. The level row stays, so the orphan still shows a level name after
  // the empty program name.
  Sql("DELETE FROM donor_list_membership_programs WHERE Id = " + std::to_string(gone));
  // There is no WHERE, so the levels of both programs are renamed and both texts must change.
  Sql("UPDATE donor_list_membership_levels SET [Value] = 'Platinum'");
  EXPECT_EQ(orphan->Display(), " - Platinum 2/8/2022");
  EXPECT_EQ(listed->Display(), "Annual - Platinum 10/31/2021");
  // The text follows the membership's own unsaved fields too: 44501 is one day after 44500.
  listed->Put("StartDate", Variant(com::Date{44501}));
  EXPECT_EQ(listed->Display(), "Annual - Platinum 11/1/2021");
}

// A list's display texts read the names of its programs and levels together, one statement for
// a pass over the list: a membership that reads its text again, or any after a program or level
// was saved here, reads them again, so every text shows the names as they stand. A membership
// read alone reads its two names in one statement.
TEST_F(SearchTest, AListsDisplayTextsReadTheirNamesInOneStatementAPass) {
  const std::int32_t silver = Level(program, "Silver", 1, 4);
  Add(bob, program, silver, 44600, 44964, 1);
  // Read before the counting document is put in place, so the statement of the search itself is
  // not counted.
  const Variant list = manage->GetMemberships(com::Missing());
  auto* members = dynamic_cast<cMemberships*>(list.RawDispatch());
  ASSERT_EQ(members->Count(), 4);
  // View() counts from 0, unlike Item, so item(0) is the newest membership.
  const auto item = [&](std::size_t at) { return dynamic_cast<cMembership*>(members->View()[at].RawDispatch()); };
  auto counting = com::MakeObject<testing_support::FaultyDocument>();
  counting->inner = com::ComPtr<com::IDispatch>(doc.get());
  int statements = 0;
  // Answering false lets the call go on to the real document, so the texts stay real while the
  // data reads are counted. The counter is captured by reference and must outlive its use here.
  counting->intercept = [&statements](const std::string& member, Variant&) {
    if (member == "GetDataSet") ++statements;
    return false;
  };
  app->Set("Document", Variant(counting.get()));
  // One pass: each text is read once, from the given place to the end of the list.
  const auto texts = [&](std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t at = from; at < 4; ++at) out.push_back(item(at)->Display());
    return out;
  };
  EXPECT_EQ(texts(0), (std::vector<std::string>{"Annual - Silver 2/8/2022", "Annual - Gold 10/31/2021",
                                                "Annual - Gold 6/18/2021", "Annual - Gold 6/18/2020"}));
  EXPECT_EQ(statements, 1) << "one pass over the list";
  // Renamed behind the program's back: the next pass reads again from its first text.
  Sql("UPDATE donor_list_membership_levels SET [Value] = 'Argent' WHERE Id = " + std::to_string(silver));
  statements = 0;
  // All four texts are read although only the first is compared, so the count of 1 below stands
  // for a whole pass.
  EXPECT_EQ(texts(0)[0], "Annual - Argent 2/8/2022");
  EXPECT_EQ(statements, 1);
  // Renamed here between two texts of one pass: the later texts show the new name.
  statements = 0;
  // The second read of this text starts a new pass, which reads the old name "Gold" for the
  // memberships that follow. The save below has to make those names count as out of date.
  EXPECT_EQ(item(0)->Display(), "Annual - Argent 2/8/2022");
  auto gold = com::MakeObject<LevelManage>()->GetMembershipLevel(Variant(level));
  com::Put(gold, "Name", Variant("Or"));
  // The level is read through one LevelManage and saved through another, so the effect on the list
  // cannot hang on sharing a manager object.
  ASSERT_TRUE(com::MakeObject<LevelManage>()->UpdateMembershipLevel(gold));
  EXPECT_EQ(texts(1), (std::vector<std::string>{"Annual - Or 10/31/2021", "Annual - Or 6/18/2021", "Annual - Or 6/18/2020"}));
  // A program or level the list did not hold when it was read is looked up with the others.
  const std::int32_t bronze = Level(program, "Bronze", 1, 4);
  // Changes the listed membership in memory only. Its new level id was not among those in the list
  // when it was read.
  item(0)->Put("FKMembershipLevel", Variant(bronze));
  EXPECT_EQ(item(0)->Display(), "Annual - Bronze 2/8/2022");
  statements = 0;
  EXPECT_EQ(com::Get(manage->GetMembership(Variant(first), com::Missing()), "Display").ToString(), "Annual - Or 6/18/2020");
  EXPECT_EQ(statements, 2) << "the membership's row, then its two names";
  // Puts the plain document back, as the counting one refers to a local of this test.
  app->Set("Document", Variant(doc.get()));
}

TEST_F(SearchTest, TheMembershipsOfOneSearchReadTheirGiftsTogether) {
  Gift(ada, first, 30, 44010);
  Gift(ada, second, 20, 44370);
  Gift(ada, second, 5, 44371);
  const Variant list = manage->GetMemberships(com::Missing());
  // Goes through the same list each time, so the calls share whatever the list has already read.
  const auto received = [&](std::int32_t at) {
    return com::Get(com::Get(list, "Item", Variant(at)), "receivedAmount").ToDouble();
  };
  ASSERT_EQ(Ids(list), (std::vector<std::int32_t>{third, second, first}));
  // Asking for the amount of a membership without gifts is enough to read the gifts of the whole
  // list. The payments are deleted right after, so the 25 (20 + 5) and 30 below can only come from
  // that first read.
  EXPECT_EQ(received(1), 0.0) << "no gift";
  Sql("DELETE FROM donor_gifts_payments");
  EXPECT_EQ(received(2), 25.0) << "read with the first";
  EXPECT_EQ(received(3), 30.0);
  EXPECT_EQ(com::Get(manage->GetMembership(Variant(first), com::Missing()), "receivedAmount").ToDouble(), 0.0) << "a later read reads again";
}

TEST_F(SearchTest, StateSelectsAsNumberOrDigitText) {
  for (const Variant& state : {Variant(std::int32_t{1}), Variant("1")}) {
    Variant c = Criteria();
    com::Put(c, "State", state);
    // Only second has state 1, and the number and the text must both find it.
    EXPECT_EQ(Ids(manage->GetMembershipsBySearch(c)), std::vector<std::int32_t>{second});
    // The search text and the deleted flag are not conditions of the search.
    com::Put(c, "SearchString", Variant("nobody at all"));
    com::Put(c, "IncludeDeleted", Variant(true));
    EXPECT_EQ(Ids(manage->GetMembershipsBySearch(c)), std::vector<std::int32_t>{second});
  }
  Variant c = Criteria();
  com::Put(c, "State", Variant(std::int32_t{2}));
  com::Put(c, "MaxRows", Variant(std::int16_t{1}));
  EXPECT_EQ(Ids(manage->GetMembershipsBySearch(c)), std::vector<std::int32_t>{third});
}

TEST_F(SearchTest, AMembershipWhoseStatusIsGoneIsStillListedAsInactive) {
  Sql("DELETE FROM donor_list_membership_statuses WHERE Id = 2");
  // Status 2 is the one third points to. With its row gone the join gives no status type:
  // StatusType() answers 0 and State() answers 3.
  auto m = MembershipsManage::Find(third);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->StatusType(), 0);
  EXPECT_EQ(m->State(), 3);
}

TEST_F(SearchTest, GetMembershipRefusesIdsBelowOneAndAnswersNothingForAGoneId) {
  for (std::int32_t bad : {0, -3}) {
    // The fixture's messages pile up, so they are cleared before each call whose messages are
    // counted.
    unexpected.clear();
    EXPECT_THROW(manage->GetMembership(Variant(bad), Variant()), com::ComError);
    // An ASSERT, because the lines below index both messages: first the reason, then the report of
    // the member that failed, matched by its start because an error text follows.
    ASSERT_EQ(unexpected.size(), 2u);
    EXPECT_EQ(unexpected[0], "Could not retrieve membership because membership id is not valid (membershipid=" +
                                 std::to_string(bad) + ")");
    EXPECT_EQ(unexpected[1].rfind("GetMembership could not be executed (membershipid=" + std::to_string(bad) + ", err=", 0),
              0u);
  }
  Sql("DELETE FROM donor_memberships WHERE Id = " + std::to_string(first));
  // An id that is well formed but has no row is no error: the answer is Nothing, without a raise.
  EXPECT_TRUE(manage->GetMembership(Variant(first), Variant()).IsNothing());
  unexpected.clear();
  EXPECT_THROW(manage->GetMembershipsBySearch(Variant::Nothing()), com::ComError);
  EXPECT_EQ(unexpected.front(), "The GetMembershipsBySearch method requires a valid search class");
  // Anything else that is no criteria object fails its conversion and is told by the search alone.
  for (const Variant& wrong : {Variant(), Variant(7)}) {
    unexpected.clear();
    EXPECT_THROW(manage->GetMembershipsBySearch(wrong), com::ComError);
    ASSERT_EQ(unexpected.size(), 1u);
    EXPECT_EQ(unexpected.front().rfind("GetMembershipsBySearch could not be executed err=", 0), 0u);
  }
}

// A read that fails is told by the search, then by the member that asked for it.
TEST_F(SearchTest, AFailingReadIsToldByTheSearchAndThenByTheMemberThatAsked) {
  const std::string search = "GetMembershipsBySearch could not be executed err=";
  // Each search joins this table, so dropping it makes the statement itself fail, whichever member
  // asked for it.
  Sql("DROP TABLE donor_list_membership_statuses");
  const struct {
    const char* member;
    // The calls are kept as functions so that they run inside the loop, where the throw is
    // expected and the messages have just been cleared.
    std::function<Variant()> read;
    std::vector<std::string> told;
  } cases[] = {
      {"GetMembership", [&] { return manage->GetMembership(Variant(first), Variant()); },
       {search, "GetMembership could not be executed (membershipid=" + std::to_string(first) + ", err="}},
      {"GetMemberships", [&] { return manage->GetMemberships(Variant(ada)); },
       {search, "GetMemberships could not be executed err="}},
      {"GetMembershipsBySearch", [&] { return manage->GetMembershipsBySearch(Criteria()); }, {search}},
  };
  for (const auto& c : cases) {
    unexpected.clear();
    EXPECT_THROW(c.read(), com::ComError) << c.member;
    // After the document's own report of the statement.
    ASSERT_EQ(unexpected.size(), c.told.size() + 1) << c.member << ::testing::PrintToString(unexpected);
    // The index is moved by one to pass over the document's own report. GetMembershipsBySearch
    // tells one message when called directly, and the other two members add their own after it.
    for (std::size_t i = 0; i < c.told.size(); ++i)
      EXPECT_EQ(unexpected[i + 1].rfind(c.told[i], 0), 0u) << c.member << ": " << unexpected[i + 1];
    EXPECT_EQ(unexpected.back().back(), ')') << c.member;
  }
}

TEST_F(SearchTest, RequestCheckAgainstTheStoredData) {
  // The action's name follows this text, so one prefix serves the edit, delete and view cases.
  const std::string gone = "The membership no longer exists.</br></br>The request to ";
  const struct {
    std::int32_t id, action;
    bool valid;
    std::string message;
  } cases[] = {
      {0, actionCreate, true, ""},
      {0, actionEdit, false, gone + "Edit the membership is no longer valid."},
      {9999, actionDelete, false, gone + "Delete the membership is no longer valid."},
      {9999, actionView, false, gone + "View the membership is no longer valid."},
      {-1, actionCreate, true, "raises"},
  };
  for (const auto& c : cases) {
    Variant message, object;
    // "raises" is a mark of this table, not a message: a negative id is an error for the caller,
    // even for a create, while 0 and an unknown id get an answer.
    if (c.message == "raises") {
      EXPECT_THROW(manage->IsValidMembershipAction(Variant(c.id), Variant(c.action), message, object), com::ComError);
      continue;
    }
    EXPECT_EQ(manage->IsValidMembershipAction(Variant(c.id), Variant(c.action), message, object), c.valid) << c.id;
    // A valid action leaves the message Empty, which is compared as an empty text.
    EXPECT_EQ(message.IsEmpty() ? std::string() : message.ToString(), c.message);
  }
  Variant message, object;
  // A create hands back a new membership of no donor.
  EXPECT_TRUE(manage->IsValidMembershipAction(Variant(std::int32_t{0}), Variant(actionCreate), message, object));
  EXPECT_TRUE(com::Get(object, "IsNew").ToBool());
  EXPECT_EQ(com::Get(object, "FKDonorId").ToInt32(), 0);
  EXPECT_TRUE(manage->IsValidMembershipAction(Variant(second), Variant(actionEdit), message, object));
  EXPECT_EQ(com::Get(object, "Id").ToInt32(), second);
  // A create is valid only without a stored membership, so an existing id is refused here, as a
  // gone id is for an edit.
  EXPECT_FALSE(manage->IsValidMembershipAction(Variant(second), Variant(actionCreate), message, object));
  EXPECT_EQ(message.ToString(), "The membership already exists.</br></br>The request to Create the membership is no longer valid.");
  // The membership exists, so it is the action number 5 that raises; it is not answered with False
  // and a message.
  EXPECT_THROW(manage->IsValidMembershipAction(Variant(second), Variant(std::int32_t{5}), message, object), com::ComError);
}

}  // namespace
}  // namespace memberships::testing
