// The four queries: for a table of criteria, each statement against its golden text in this
// back end's dialect (BV_UPDATE_GOLDEN=1 rewrites them) and its rows on a fixture of known
// actions; the widget's list as HTML on a fixed date.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "actions/Queries.h"
#include "actions/Service.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "fixture.h"

namespace actions::testing {
namespace {

using Criteria = std::vector<std::pair<std::string, com::Variant>>;

// Each test starts from these six actions and ten assignments. The expected rows and counts in the
// tests are worked out from them, so a row added here changes lists and counts in several tests.
class QueriesTest : public ActionsFixture {
 protected:
  // The order of the inserts matters only where one needs an id from another: donors and actions
  // must exist before the assignments that name them. Assignments take action, entity, whether the
  // entity is a user, then state.
  void SetUp() override {
    ActionsFixture::SetUp();
    ann = InsertDonor("Ann Lee");
    gone = InsertDonor("Gone Away", true);
    call = InsertAction(2, "Task", "Call Ann", kToday + 1.25);
    InsertAssignment(call, 7, true, 4, DateLiteral(kToday + 0.75));
    InsertAssignment(call, ann, false);
    board = InsertAction(1, "Event", "Board meeting", kToday + 3);
    InsertAssignment(board, 7, true, 4);
    InsertAssignment(board, 8, true, 1);
    note = InsertAction(4, "Note", "50% off_[x]", kToday - 2, 8);
    InsertAssignment(note, 8, true, 4);
    InsertAssignment(note, ann, false);
    // State 16 marks a deleted action. Its date, kToday, lies inside the range of the
    // "assignments-dates" case, so it is the state alone that keeps it out there.
    dropped = InsertAction(2, "Task", "Dropped", kToday, 7, 16);
    InsertAssignment(dropped, 7, true, 4);
    // The last argument, 5, ties the action to a grant, so its row stays hidden until grantsLoaded
    // is set. At kToday + 2 it also sits on the upper bound of the dates case.
    grant = InsertAction(2, "Follow-up", "Grant report", kToday + 2, 7, 1, 1, 5);
    InsertAssignment(grant, 7, true, 4);
    // The two dates point opposite ways, +10 and -10 days, so a list sorted by the wrong one puts
    // the mailing at the other end.
    mailing = InsertAction(4, "Mailing", "Spring appeal", kToday + 10);
    Sql("UPDATE actions_actions SET actionDateTimeSecondary = " + DateLiteral(kToday - 10) + " WHERE actionId = " +
        std::to_string(mailing));
    InsertAssignment(mailing, 7, true, 4);
    InsertAssignment(mailing, gone, false);
  }

  // Sets each field by its name through IDispatch, as a late-bound caller would, so a field left
  // out of the list stays unset rather than zero. The caller owns the object. A get() on the
  // temporary result is good only until the end of that full expression.
  com::ComPtr<ActionCriteria> Make(const Criteria& fields) {
    auto c = com::MakeObject<ActionCriteria>();
    for (const auto& [name, value] : fields) com::Put(com::Variant(static_cast<com::IDispatch*>(c.get())), name, value);
    return c;
  }

  // The statement against tests/golden/<name>.<dialect>.sql.
  void ExpectGolden(const std::string& name, const std::string& sql) {
    // Each dialect has a file of its own, for example assignments-none.tsql.sql and
    // assignments-none.jet.sql, so a changed statement needs both files renewed, each by a run on
    // its own back end.
    const std::string path =
        std::string(BV_ACTIONS_GOLDEN) + "/" + name + (SqlServer() ? ".tsql" : ".jet") + ".sql";
    // In this mode the file is written and nothing is compared, so the golden checks can't fail.
    // The row checks in the tests still run.
    if (std::getenv("BV_UPDATE_GOLDEN")) {
      std::ofstream(path) << sql << "\n";
      return;
    }
    std::ifstream in(path);
    // A fatal assertion leaves this helper but not the test that called it, so the row checks
    // after a missing golden file still run.
    ASSERT_TRUE(in) << "no golden file " << path;
    std::stringstream s;
    s << in.rdbuf();
    // The newline added when writing is added again here, since the SQL itself comes without one.
    EXPECT_EQ(s.str(), sql + "\n") << name;
  }

  // "<title>/<entity>" of each assignment, sorted.
  static std::vector<std::string> Titles(const com::Collection& c) {
    // Sorting drops the order the query gave, so a comparison through this helper says nothing
    // about ORDER BY. The tests on list dates check the order separately.
    std::vector<std::string> out;
    for (auto& a : queries::AssignmentsOf(c)) out.push_back(a->title + "/" + std::to_string(a->entityId));
    std::sort(out.begin(), out.end());
    return out;
  }

  // The database hands out these ids, so expected texts are built from the fields and not from
  // literal numbers. The user ids 7, 8 and 9 are plain literals.
  std::int32_t ann = 0, gone = 0, call = 0, board = 0, note = 0, dropped = 0, grant = 0, mailing = 0;
};

// The name is both the trace label and the golden file's name, so renaming a case means renaming
// its two files. An empty rows list here means that no row may come back.
struct AssignmentsCase {
  const char* name;
  Criteria criteria;
  std::vector<std::string> rows;
};

TEST_F(QueriesTest, GetAssignmentsByCriteria) {
  const std::string a = std::to_string(ann);
  // Two of these are easy to misread. Group "B*" finds nothing because it tests the group (Event,
  // Task, Note and so on), not the title "Board meeting". ActionType 0 adds no condition, so that
  // case lists the same eight rows as no criteria.
  const std::vector<AssignmentsCase> cases = {
      {"assignments-none", {}, {"50% off_[x]/" + a, "50% off_[x]/8", "Board meeting/7", "Board meeting/8", "Call Ann/7",
                                "Call Ann/" + a, "Spring appeal/" + std::to_string(gone), "Spring appeal/7"}},
      {"assignments-types", {{"ActionType", com::Variant(std::int32_t{3})}},
       {"Board meeting/7", "Board meeting/8", "Call Ann/7", "Call Ann/" + a}},
      {"assignments-user", {{"UserId", com::Variant(std::int32_t{8})}}, {"50% off_[x]/8", "Board meeting/8"}},
      {"assignments-entity", {{"EntityId", com::Variant(ann)}}, {"50% off_[x]/" + a, "Call Ann/" + a}},
      {"assignments-nodonor", {{"IsUser", com::Variant(true)}, {"IncludeNoDonor", com::Variant(false)}},
       {"50% off_[x]/8", "Board meeting/7", "Board meeting/8", "Call Ann/7", "Spring appeal/7"}},
      {"assignments-search", {{"SearchString", com::Variant("50%")}}, {"50% off_[x]/" + a, "50% off_[x]/8"}},
      {"assignments-search-literal", {{"SearchString", com::Variant("_[x")}}, {"50% off_[x]/" + a, "50% off_[x]/8"}},
      {"assignments-search-quote", {{"SearchString", com::Variant("O'Brien")}}, {}},
      // "_" stands for any one character, as in the engines' own patterns.
      {"assignments-search-wildcard", {{"SearchString", com::Variant("Call_Ann")}}, {"Call Ann/7", "Call Ann/" + a}},
      {"assignments-group", {{"Group", com::Variant("B*")}, {"Owner", com::Variant(std::int32_t{7})}}, {}},
      {"assignments-states", {{"AssignmentState", com::Variant(std::int32_t{1})}, {"WasNotified", com::Variant(false)}},
       {"50% off_[x]/" + a, "Board meeting/8", "Call Ann/" + a, "Spring appeal/" + std::to_string(gone)}},
      {"assignments-empty-flags", {{"ActionType", com::Variant(std::int32_t{0})}, {"Sensitivity", com::Variant(std::int32_t{1})}},
       {"50% off_[x]/" + a, "50% off_[x]/8", "Board meeting/7", "Board meeting/8", "Call Ann/7", "Call Ann/" + a,
        "Spring appeal/" + std::to_string(gone), "Spring appeal/7"}},
      {"assignments-dates", {{"LoDateTime", com::Variant(com::Date{kToday})}, {"HiDateTime", com::Variant(com::Date{kToday + 2})}},
       {"Call Ann/7", "Call Ann/" + a}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto criteria = Make(c.criteria);
    // The same criteria object makes the text and then runs the query, so the golden statement and
    // the rows below belong to the same input.
    ExpectGolden(c.name, queries::AssignmentsSql(criteria.get(), "ASC", false, queries::CurrentDialect()));
    auto expected = c.rows;
    // The lists above can't be written in sorted order, since ann's id is compared as text: "/12"
    // sorts before "/8", but "/9" after it.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Titles(*queries::GetAssignments(criteria.get(), "ASC", false)), expected);
  }
}

// The criteria's edges on rows of their own: an empty criteria object is no criteria, the type
// flags, the reminder flag, a group prefix, record rows with the users of actions without a
// record, the row limit's non-positive values, an action without a user, trimmed texts.
TEST_F(QueriesTest, CriteriaEdgesOnTheStoredRows) {
  const auto file = InsertAction(8, "File", "Scan", kToday + 4);
  InsertAssignment(file, 7, true, 4);
  // The last argument sets the reminder flag. This is the one row with it set, so the "reminder
  // shown" case must find Scan for ann and leave out Scan for user 7.
  InsertAssignment(file, ann, false, 1, "NULL", true);
  // This action has a record but no user, and its title is padded with blanks. Both are checked at
  // the end of the test.
  const auto letter = InsertAction(2, "Task", "  Letter  ", kToday + 5);
  InsertAssignment(letter, ann, false);
  const std::string a = std::to_string(ann), g = std::to_string(gone);
  // Must be read after the inserts above: it then holds the fixture's eight rows plus two for Scan
  // and one for Letter, and stands in for cases with no rows of their own.
  const auto none = Titles(*queries::GetAssignments(nullptr, "ASC", false));
  const struct {
    const char* name;
    Criteria criteria;
    std::vector<std::string> rows;  // empty: the rows of no criteria
  } cases[] = {
      {"no field set", {}, {}},
      {"all four types", {{"ActionType", com::Variant(std::int32_t{15})}}, {}},
      {"files", {{"ActionType", com::Variant(std::int32_t{8})}}, {"Scan/" + a, "Scan/7"}},
      {"reminder shown", {{"WasNotified", com::Variant(true)}}, {"Scan/" + a}},
      {"group prefix", {{"Group", com::Variant("T*")}}, {"Call Ann/" + a, "Call Ann/7", "Letter/" + a}},
      {"records and users of actions without one",
       {{"IsUser", com::Variant(false)}, {"IncludeNoDonor", com::Variant(false)}},
       {"50% off_[x]/" + a, "Board meeting/7", "Board meeting/8", "Call Ann/" + a, "Letter/" + a, "Scan/" + a,
        "Spring appeal/" + g}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlike in the table of the test before, an empty list here means the full unfiltered list.
    // The type case relies on it: 15 is 1 + 2 + 4 + 8, which covers the four types and so removes
    // nothing.
    auto expected = c.rows.empty() ? none : c.rows;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Titles(*queries::GetAssignments(Make(c.criteria).get(), "ASC", false)), expected);
  }
  // Deleted actions included and the grants module loaded: nothing left to filter.
  const queries::Dialect open{SqlServer(), true};
  EXPECT_EQ(queries::AssignmentsSql(Make({}).get(), "ASC", true, open).find(" WHERE "), std::string::npos);
  // An object with no field set must give the very same text as a null pointer, not just the same
  // rows.
  EXPECT_EQ(queries::AssignmentsSql(Make({}).get(), "ASC", true, open), queries::AssignmentsSql(nullptr, "ASC", true, open));
  const auto all = queries::GetEntityAssignmentsByUser(com::Variant(std::int32_t{7}), nullptr)->Count();
  // Zero and negative limits mean no limit. Were 0 passed on as a row count, the query would
  // return nothing instead of the full count.
  for (const std::int32_t rows : {0, -3})
    EXPECT_EQ(queries::GetEntityAssignmentsByUser(com::Variant(std::int32_t{7}), Make({{"MaxRows", com::Variant(rows)}}).get())
                  ->Count(),
              all)
        << rows;
  // Without this flag the test would pass when the letter is missing from the result, because the
  // checks inside the loop would never run.
  bool seen = false;
  for (const auto& r : queries::AssignmentsOf(*queries::GetEntityAssignmentsByEntity(com::Variant(ann), nullptr, {}, {}, {})))
    if (r->actionId == letter) {
      seen = true;
      // With no user on the action there is no assignee to name, and the row comes back with 0
      // instead of being dropped.
      EXPECT_EQ(r->assigneeId, 0);
      EXPECT_EQ(r->title, "Letter");
    }
  EXPECT_TRUE(seen);
}

// The donor a task or note is for, as the task list and the dialogs find it: the action's own
// assignments (by its id) with the donors among them; an action of users only has none.
TEST_F(QueriesTest, AnActionsAssignmentsNameItsDonors) {
  // The mailing's donor is a deleted one and is still expected: deleting a donor doesn't take the
  // assignment off the action.
  const struct {
    std::int32_t action;
    std::vector<std::int32_t> donors;
  } actions[] = {{call, {ann}}, {note, {ann}}, {board, {}}, {mailing, {gone}}};
  for (const auto& a : actions) {
    std::vector<std::int32_t> donors;
    for (auto& row : queries::AssignmentsOf(*queries::GetAssignments(Make({{"ActionId", com::Variant(a.action)}}).get(), "ASC", false)))
      if (!row->isUser) donors.push_back(row->entityId);
    // The vectors are compared in order. That is enough here because none of these actions has
    // more than one donor.
    EXPECT_EQ(donors, a.donors) << a.action;
  }
}

TEST_F(QueriesTest, GetAssignmentsOrdersByListDateAndKeysById) {
  auto rows = queries::AssignmentsOf(*queries::GetAssignments(nullptr, "desc", false));
  // Stops the test before front() and back(), which are undefined on an empty vector.
  ASSERT_FALSE(rows.empty());
  // By list date the order downwards is board (+3), call (+1.25), note (-2), mailing (-10). By its
  // primary date of +10 the mailing would come first.
  EXPECT_EQ(rows.front()->title, "Board meeting");
  EXPECT_EQ(rows.back()->title, "Spring appeal");  // a mailing sorts by its secondary date
  const std::string desc = queries::AssignmentsSql(nullptr, "desc", false, queries::CurrentDialect());
  // The expected ending is 36 characters long, so the two numbers must change together. The
  // direction is repeated for the action id, in the caller's own spelling, which gives rows of
  // equal date a fixed order.
  EXPECT_EQ(desc.substr(desc.size() - 36), " desc, actions_actions.actionId desc") << desc;
  // A direction word that isn't recognised falls back to ASC and isn't copied into the statement.
  EXPECT_NE(queries::AssignmentsSql(nullptr, "Descending", false, queries::CurrentDialect()).find(" ASC, "), std::string::npos);
  auto asc = queries::GetAssignments(nullptr, "Descending", false);
  EXPECT_EQ(queries::AssignmentsOf(*asc).front()->title, "Spring appeal");
  // The collection is keyed by assignment id as text, not by action id, which would repeat for an
  // action with several assignments.
  EXPECT_TRUE(asc->Exists(std::to_string(queries::AssignmentsOf(*asc).front()->assignmentId)));
  // Lifts the grant filter, and the true argument below lifts the one on deleted actions: 8 + 1 +
  // 1 = 10 rows.
  grantsLoaded = true;
  EXPECT_EQ(queries::GetAssignments(nullptr, "ASC", true)->Count(), 10u);  // the grant's and the deleted one
}

// Fields that exclude each other are each reported, and the query runs with all their conditions:
// a user's and a record's id find nothing together, a record's id with IsUser false finds its rows.
TEST_F(QueriesTest, ConflictingCriteriaAreReportedForEachFieldAndStillRun) {
  const std::string told = "The parameters .UserId, .EntityId and .IsUser cannot be used within the same query";
  // One assignment is either a user's or a record's, so a row can't meet both conditions and the
  // result is empty.
  auto both = Make({{"UserId", com::Variant(std::int32_t{7})}, {"EntityId", com::Variant(ann)}});
  EXPECT_EQ(queries::GetAssignments(both.get(), "ASC", false)->Count(), 0u);
  // The same sentence is expected once for each conflicting field that is set: two fields, two
  // messages.
  EXPECT_EQ(errors, (std::vector<std::string>{told, told}));
  // The list keeps growing across queries, so without this the next check would find four messages
  // instead of two.
  errors.clear();
  // IsUser set to false still counts as a field in use. The two conditions agree, though, so ann's
  // rows for the call and the note are found.
  auto records = Make({{"EntityId", com::Variant(ann)}, {"IsUser", com::Variant(false)}});
  const auto rows = queries::AssignmentsOf(*queries::GetAssignments(records.get(), "ASC", false));
  EXPECT_EQ(rows.size(), 2u);
  for (const auto& r : rows) EXPECT_EQ(r->entityId, ann);
  EXPECT_EQ(errors, (std::vector<std::string>{told, told}));
  errors.clear();
  auto all = Make({{"EntityId", com::Variant(ann)}, {"UserId", com::Variant(std::int32_t{7})}, {"IsUser", com::Variant(true)}});
  EXPECT_EQ(queries::GetAssignments(all.get(), "ASC", false)->Count(), 0u);
  EXPECT_EQ(errors.size(), 3u);
}

TEST_F(QueriesTest, EntityAssignmentsByUserPairTheUserWithRecords) {
  ExpectGolden("byuser-7", queries::ByUserSql(com::Variant(std::int32_t{7}), nullptr, queries::CurrentDialect()));
  auto rows = queries::AssignmentsOf(*queries::GetEntityAssignmentsByUser(com::Variant(std::int32_t{7}), nullptr));
  std::vector<std::string> got;
  // Adds the assignee as a third part, since in this query a row pairs an entity with the user it
  // was asked for.
  for (auto& r : rows) got.push_back(r->title + "/" + std::to_string(r->entityId) + "/" + std::to_string(r->assigneeId));
  std::sort(got.begin(), got.end());
  // The board meeting has no record: both of its assignments, each for user 7; the mailing's
  // record is a deleted donor's but is still a record assignment.
  EXPECT_EQ(got, (std::vector<std::string>{"Board meeting/7/7", "Board meeting/8/7", "Call Ann/" + std::to_string(ann) + "/7",
                                            "Spring appeal/" + std::to_string(gone) + "/7"}));
  // Three of the four rows above are in state 1 (board for 8, the call, the mailing), so a count
  // of 1 shows that the limit cuts. Which row remains isn't checked.
  auto limited = Make({{"MaxRows", com::Variant(std::int32_t{1})}, {"AssignmentState", com::Variant(std::int32_t{1})}});
  ExpectGolden("byuser-7-top", queries::ByUserSql(com::Variant(std::int32_t{7}), limited.get(), queries::CurrentDialect()));
  EXPECT_EQ(queries::GetEntityAssignmentsByUser(com::Variant(std::int32_t{7}), limited.get())->Count(), 1u);
}

TEST_F(QueriesTest, EntityAssignmentsByEntityNameTheirFirstUser) {
  // The group picks the note and leaves out the call, whose group is Task. The other two
  // conditions hold for ann's assignment to the note.
  auto c = Make({{"Group", com::Variant("N*")}, {"AssignmentState", com::Variant(std::int32_t{1})},
                 {"WasNotified", com::Variant(false)}});
  ExpectGolden("byentity-ann", queries::ByEntitySql(com::Variant(ann), c.get(), {}, {}, {}, queries::CurrentDialect()));
  auto rows = queries::AssignmentsOf(*queries::GetEntityAssignmentsByEntity(com::Variant(ann), c.get(), {}, {}, {}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->title, "50% off_[x]");
  // Ann's own assignment is the row, and user 8 is taken from the note's other assignment.
  EXPECT_EQ(rows[0]->assigneeId, 8);
  // An empty Variant for the entity leaves that condition out, so the gift id in the last argument
  // selects the rows by itself.
  ExpectGolden("byentity-gift", queries::ByEntitySql({}, nullptr, {}, {}, com::Variant(std::int32_t{3}),
                                                     queries::CurrentDialect()));
  EXPECT_EQ(queries::GetEntityAssignmentsByEntity({}, nullptr, {}, {}, com::Variant(std::int32_t{3}))->Count(), 0u);
  // A payment of gift 3 tied to an action: that action's record assignments are the gift's.
  Sql("INSERT INTO donor_gifts_payments (GiftId, actualDate, actualAmount) VALUES (3, " + DateLiteral(kToday) + ", 5)");
  // Reads back the id of the payment just inserted. This relies on ids that grow and on no other
  // insert coming between.
  const std::string payment = Text("SELECT MAX(Id) FROM donor_gifts_payments");
  const auto thanks = InsertAction(2, "Task", "Thank Ann", kToday + 4);
  InsertAssignment(thanks, 7, true, 4);
  InsertAssignment(thanks, ann, false);
  // The link from gift to action runs through the payment: gift 3, its payment, then the action
  // that holds the payment's id.
  Sql("UPDATE actions_actions SET actionFKPaymentId = " + payment + " WHERE actionId = " + std::to_string(thanks));
  const auto gift = queries::AssignmentsOf(*queries::GetEntityAssignmentsByEntity({}, nullptr, {}, {}, com::Variant(std::int32_t{3})));
  // The action has two assignments but gives one row: ann's, with user 7 as its assignee and not
  // as a second row.
  ASSERT_EQ(gift.size(), 1u);
  EXPECT_EQ(gift[0]->title + "/" + std::to_string(gift[0]->entityId) + "/" + std::to_string(gift[0]->assigneeId),
            "Thank Ann/" + std::to_string(ann) + "/7");
  // Gift 4 has no payment, so the action tied to gift 3 must not show up for it.
  EXPECT_EQ(queries::GetEntityAssignmentsByEntity({}, nullptr, {}, {}, com::Variant(std::int32_t{4}))->Count(), 0u);
}

TEST_F(QueriesTest, GetActionsCountsTheAssignmentsThatPass) {
  ExpectGolden("actions-none", queries::ActionsSql(nullptr, queries::CurrentDialect()));
  auto all = queries::GetActions(nullptr);
  EXPECT_EQ(all->Count(), 5u);  // every action but the deleted one, the grant's included
  // The pointer is borrowed from a temporary Variant, so the collection must stay in scope while
  // it is used. The cast gives null if the item isn't an Action, hence the assertion before the
  // first use.
  auto* board_ = dynamic_cast<Action*>(all->Item(std::to_string(board)).RawDispatch());
  ASSERT_NE(board_, nullptr);
  EXPECT_EQ(board_->entityCount, 2);
  EXPECT_EQ(board_->reference, "ref");
  EXPECT_EQ(board_->body, "Body of Board meeting");
  // User 8 is found through EntityId here: the board meeting and the note each have an assignment
  // for that user.
  auto c = Make({{"EntityId", com::Variant(std::int32_t{8})}});
  ExpectGolden("actions-entity", queries::ActionsSql(c.get(), queries::CurrentDialect()));
  auto eight = queries::GetActions(c.get());
  EXPECT_EQ(eight->Count(), 2u);
  // The count follows the criteria: the board meeting has two assignments, as seen above, but one
  // passes for entity 8.
  EXPECT_EQ(dynamic_cast<Action*>(eight->Item(std::to_string(board)).RawDispatch())->entityCount, 1);
  // An EntityId of 0 is a real condition that matches nothing. Treated as unset, it would return
  // the five actions instead.
  EXPECT_EQ(queries::GetActions(Make({{"EntityId", com::Variant(std::int32_t{0})}}).get())->Count(), 0u);
}

// The queries against an oracle of their own: rows stored the way the dialogs store them
// (every type and state, a deleted action, a grant's, a mailing, leap-day times, accents and
// quotes in the texts), and for each criteria a hand-written rule over those rows, with the
// rules every query adds (no deleted action, no grant's while the grants module is not loaded).
// The rows must come in the list date's order, then the action's.
TEST_F(QueriesTest, GetAssignmentsAgreesWithTheRulesOnRowsItWasNotWrittenFor) {
  // Clears the fixture's actions so that the lists below describe the tables completely. The
  // donors stay, since ann and gone are used again.
  Sql("DELETE FROM actions_assignments");
  Sql("DELETE FROM actions_actions");
  auto at = [](int year, int month, int day, int hour) {
    double d = 0;
    com::DateFromParts({year, month, day, hour, 0, 0, 0}, d);
    return d;
  };
  // Filled by position in act(). The six integers stand side by side, so a swapped pair would
  // still compile and quietly falsify the rules.
  struct Act {
    std::int32_t id, type, state, sensitivity, owner, grant;
    std::string group, title;
    double primary, secondary;
  };
  struct Asg {
    std::int32_t id, action, entity;
    bool isUser;
    std::int32_t state;
    bool notified;
  };
  std::vector<Act> acts;
  std::vector<Asg> asgs;
  // Stores an action and notes the same values in acts. InsertAction takes its arguments in
  // another order (owner before state), so keep the two calls in step. The secondary date is noted
  // as equal to the primary until a caller changes it.
  auto act = [&](std::int32_t type, std::int32_t state, const std::string& group, const std::string& title, double primary,
                 std::int32_t owner = 7, std::int32_t sensitivity = 1, std::int32_t grantId = 0) {
    const std::int32_t id = InsertAction(type, group, title, primary, owner, state, sensitivity, grantId);
    acts.push_back({id, type, state, sensitivity, owner, grantId, group, title, primary, primary});
    return id;
  };
  // Notes the assignment with the id the database gave it. Ids rise with each insert, so asgs is
  // in id order, and the final comparison depends on that.
  auto asg = [&](std::int32_t action, std::int32_t entity, bool isUser, std::int32_t state = 1, bool notified = false) {
    asgs.push_back({InsertAssignment(action, entity, isUser, state, "NULL", notified), action, entity, isUser, state, notified});
  };
  // Midnight at the start of 29 February. The actions lie around the day's edges: oneil exactly on
  // it (in), memo exactly a day later (out), scan an hour before it (out), and gala at 18:00 (in).
  const double leap = at(2028, 2, 29, 0);
  const std::int32_t gala = act(1, 1, "Event", "Zoë's Gala", at(2028, 2, 29, 18), 7, 2);
  asg(gala, 7, true, 4);
  asg(gala, 9, true, 1, true);
  asg(gala, ann, false, 2);
  const std::int32_t oneil = act(2, 2, "Task", "Call O'Neil", at(2028, 2, 29, 0));
  asg(oneil, 9, true, 2);
  asg(oneil, gone, false, 8);
  const std::int32_t memo = act(4, 8, "Note", "Résumé for Zoë", at(2028, 3, 1, 0), 9);
  asg(memo, 7, true, 8, true);
  const std::int32_t scan = act(8, 4, "File", "scan of the deed", at(2028, 2, 28, 23), 9, 2);
  asg(scan, ann, false, 4);
  asg(scan, 7, true, 1);
  const std::int32_t appeal = act(4, 1, "Mailing", "Spring appeal", at(2028, 4, 1, 9));
  Sql("UPDATE actions_actions SET actionDateTimeSecondary = " + DateLiteral(at(2027, 12, 1, 0)) + " WHERE actionId = " +
      std::to_string(appeal));
  // Keeps the notes in step with the UPDATE. back() is the mailing only as long as no other act()
  // call comes in between.
  acts.back().secondary = at(2027, 12, 1, 0);
  asg(appeal, 7, true, 4);
  asg(appeal, ann, false, 1);
  asg(appeal, gone, false, 1);
  // This action and the grant's below also fall on the leap day. They would pass that case's own
  // rule, so the standing rules have to remove them.
  const std::int32_t gone16 = act(2, 16, "Task", "Dropped", at(2028, 2, 29, 12));
  asg(gone16, 7, true);
  const std::int32_t granted = act(2, 1, "Follow-up", "Grant report", at(2028, 2, 29, 9), 7, 1, 5);
  asg(granted, 7, true);
  InsertAction(2, "Task", "No assignee", at(2028, 2, 29, 1));  // never listed: the join needs an assignment

  // The id must be one that act() recorded, because the result of the search is used without a
  // test for the end.
  auto actOf = [&](std::int32_t id) { return *std::find_if(acts.begin(), acts.end(), [&](const Act& a) { return a.id == id; }); };
  // Looks at all the action's assignments, not just those that pass a case's criteria.
  auto hasRecord = [&](std::int32_t action) {
    return std::any_of(asgs.begin(), asgs.end(), [&](const Asg& s) { return s.action == action && !s.isUser; });
  };
  using Rule = std::function<bool(const Act&, const Asg&)>;
  // Each rule states its case's criteria alone; the loop adds the standing rules. In the last case
  // gala's users are dropped because ann is on it, while memo's user 7 stays because memo has no
  // record.
  const struct {
    const char* name;
    Criteria criteria;
    Rule keep;
  } cases[] = {
      {"none", {}, [](const Act&, const Asg&) { return true; }},
      {"events and notes", {{"ActionType", com::Variant(std::int32_t{5})}},
       [](const Act& a, const Asg&) { return a.type == 1 || a.type == 4; }},
      {"actions in progress or completed", {{"ActionState", com::Variant(std::int32_t{2 | 8})}},
       [](const Act& a, const Asg&) { return a.state == 2 || a.state == 8; }},
      {"assignments at 4", {{"AssignmentState", com::Variant(std::int32_t{4})}}, [](const Act&, const Asg& s) { return s.state == 4; }},
      {"the leap day", {{"LoDateTime", com::Variant(com::Date{leap})}, {"HiDateTime", com::Variant(com::Date{leap + 1})}},
       [&](const Act& a, const Asg&) { return a.primary >= leap && a.primary < leap + 1; }},
      {"an accent in another case and a quote", {{"SearchString", com::Variant("ZOË'S")}},
       [](const Act& a, const Asg&) { return a.title == "Zoë's Gala"; }},
      {"a quote", {{"SearchString", com::Variant("o'neil")}}, [](const Act& a, const Asg&) { return a.title == "Call O'Neil"; }},
      {"a word in the body", {{"SearchString", com::Variant("Résumé*Zoë")}},
       [](const Act& a, const Asg&) { return a.title == "Résumé for Zoë"; }},
      {"groups beginning Mail", {{"Group", com::Variant("Mail*")}}, [](const Act& a, const Asg&) { return a.group == "Mailing"; }},
      {"owner and sensitivity", {{"Owner", com::Variant(std::int32_t{9})}, {"Sensitivity", com::Variant(std::int32_t{2})}},
       [](const Act& a, const Asg&) { return a.owner == 9 && a.sensitivity == 2; }},
      {"reminders shown", {{"WasNotified", com::Variant(true)}}, [](const Act&, const Asg& s) { return s.notified; }},
      {"a user's", {{"UserId", com::Variant(std::int32_t{9})}}, [](const Act&, const Asg& s) { return s.isUser && s.entity == 9; }},
      {"a record's", {{"EntityId", com::Variant(ann)}}, [&](const Act&, const Asg& s) { return !s.isUser && s.entity == ann; }},
      {"users", {{"IsUser", com::Variant(true)}}, [](const Act&, const Asg& s) { return s.isUser; }},
      {"records, and users of actions without one", {{"IsUser", com::Variant(false)}, {"IncludeNoDonor", com::Variant(false)}},
       [&](const Act& a, const Asg& s) { return !s.isUser || !hasRecord(a.id); }},
  };
  // Mailings sort by the secondary date, which puts the appeal of April 2028 in December 2027,
  // ahead of the rest.
  auto listDate = [](const Act& a) { return a.group == "Mailing" ? a.secondary : a.primary; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int32_t> expected;
    for (const Asg& s : asgs) {
      const Act a = actOf(s.action);
      if (a.state != 16 && a.grant == 0 && c.keep(a, s)) expected.push_back(s.id);
    }
    std::vector<std::int32_t> got;
    // Lower than any date in the data, so the first row always passes the order check.
    double lastDate = -1e9;
    std::int32_t lastAction = 0;
    for (const auto& r : queries::AssignmentsOf(*queries::GetAssignments(Make(c.criteria).get(), "ASC", false))) {
      got.push_back(r->assignmentId);
      const double d = listDate(actOf(r->actionId));
      // Rows of one action share date and id, so the id may repeat but not fall. With >, an action
      // with two listed assignments would fail.
      EXPECT_TRUE(d > lastDate || (d == lastDate && r->actionId >= lastAction)) << r->title << " out of order";
      lastDate = d;
      lastAction = r->actionId;
    }
    // Needed because the rows came in date order, while expected is already in id order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
  }
  // GetActions counts, per action, the assignment rows that pass its conditions.
  const auto counted = queries::GetActions(Make({{"IsUser", com::Variant(false)}}).get());
  std::map<std::int32_t, std::int32_t> records;
  for (const Asg& s : asgs)
    if (!s.isUser && actOf(s.action).state != 16) ++records[s.action];
  EXPECT_EQ(counted->Count(), records.size());
  for (const auto& [action, n] : records)
    EXPECT_EQ(dynamic_cast<Action*>(counted->Item(std::to_string(action)).RawDispatch())->entityCount, n) << actOf(action).title;
}

// The widget's statements of the four views: a bounded range (100, 103) is where the engine
// starts, so the user's column is kept from any index there (its rows are in widget_test).
TEST_F(QueriesTest, TheWidgetsListsOfTheFourViews) {
  // The time passed in is a fixed half day after kToday and not the clock's, since a statement
  // that changed with the day couldn't be compared with a stored text.
  for (std::int32_t view : {100, 101, 102, 103}) {
    SCOPED_TRACE(view);
    ExpectGolden("widget-" + std::to_string(view), queries::WidgetSql(view, 7, kToday + 0.5, queries::CurrentDialect()));
  }
}

}  // namespace
}  // namespace actions::testing
