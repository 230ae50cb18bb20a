// Batch updates over the seeded database: each kind changes the records its list selects and
// nothing else; bad values, a list of another type and a missing right are refused in words
// and leave every table as it was.
#include "list_cases.h"
#include "sievra/BatchUpdate.h"

namespace sievra::testing {
namespace {

using com::Variant;
using Values = std::vector<std::pair<std::string, std::string>>;

class BatchUpdateTest : public SievraFixture {
 protected:
  void SetUp() override {
    SievraFixture::SetUp();
#ifdef BV_HAS_PG
    OpenPg(std::string("Batch ") + ::testing::UnitTest::GetInstance()->current_test_info()->name());  // on SQL Server
#else
    OpenJet();
#endif
    Seed(*this, SqlServer());
    Sql("INSERT INTO donor_list_status ([value], [order]) VALUES ('Active', 1)");
    Sql("INSERT INTO donor_list_status ([value], [order]) VALUES ('Lapsed', 2)");
    Sql("INSERT INTO donor_campaigns ([value], [order]) VALUES ('Spring', 1)");
    Sql("INSERT INTO donor_campaigns ([value], [order]) VALUES ('Gala', 2)");
    const std::string byName = Sort("donor_display", "ASC");
    // Donors 1 and 5 (Baker, in MA too, is deleted); with NH also 2, who is in the group Board.
    ma = StoreList(ServicesVariant(), {"ma", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, byName, {}})->id;
    maNh = StoreList(ServicesVariant(), {"ma_nh", "donors", {{{"donor-state", "MA:NH"}}}, {}, {"donor_display"}, byName, {}})->id;
    // The gifts of more than 60: 1 (100), 3 (500, paid in two payments) and 5 (75).
    over60 = StoreList(ServicesVariant(), {"over60", "donations", {{{"donation-amount", "1:60:0"}}}, {},
                                           {"donation_date", "donation_amount"}, Sort("donation_amount", "DESC"), {}})->id;
  }
  com::ComPtr<BatchUpdate> Update(const std::string& kind, const Values& values) {
    auto u = com::MakeObject<BatchUpdate>();
    u->SetKind(kind);
    for (const auto& [name, value] : values) u->SetValue(name, Variant(value));
    return u;
  }
  std::vector<std::string> Lines(const std::string& query, std::size_t columns) {
    std::vector<std::string> out;
    for (const auto& r : Rows(query, columns)) {
      std::string line;
      for (std::size_t i = 0; i < r.size(); ++i) line += (i ? "|" : "") + (r[i] == "NULL" ? std::string() : r[i]);
      out.push_back(line);
    }
    return out;
  }
  std::int32_t ma = 0, maNh = 0, over60 = 0;
};

// The same cases on both dialects, under names of their own.
#ifdef BV_HAS_PG
class BatchUpdatePgTest : public BatchUpdateTest {};
#define BATCH_TEST(name) TEST_F(BatchUpdatePgTest, name)
#else
#define BATCH_TEST(name) TEST_F(BatchUpdateTest, name)
#endif

constexpr const char* kGroups = "SELECT FKdonorId, FKGroupId FROM donor_donorgroups ORDER BY FKGroupId, FKdonorId";

BATCH_TEST(EachKindChangesTheListsRecordsAndNothingElse) {
  struct Case {
    const char* kind;
    Values values;
    const char* list;
    std::string query;  // the column the update touches, of every row of its table
    std::size_t columns;
    std::int32_t changed;
    std::vector<std::string> after;
  } cases[] = {
      // The cases run in turn on one database: the groups' cases build on each other.
      {"addto-groups", {{"group", "2"}}, "ma", kGroups, 2, 2, {"2|1", "4|1", "1|2", "5|2"}},
      // Pat is in Board already: not added twice, not counted.
      {"addto-groups", {{"group", "1"}}, "ma_nh", kGroups, 2, 2, {"1|1", "2|1", "4|1", "5|1", "1|2", "5|2"}},
      {"removefrom-groups", {{"group", "1"}}, "ma_nh", kGroups, 2, 3, {"4|1", "1|2", "5|2"}},
      {"change-status", {{"status", "2"}}, "ma", "SELECT id, FKstatus FROM donor_donors ORDER BY id", 2, 2,
       {"1|2", "2|", "3|", "4|", "5|2"}},
      {"change-membersince", {{"date", "3/15/2024"}}, "ma", "SELECT id, memberSince FROM donor_donors ORDER BY id", 2, 2,
       {"1|3/15/2024", "2|", "3|", "4|", "5|3/15/2024"}},
      {"change-contactpreferences", {{"donotcall", "1"}, {"donotmail", "0"}, {"donotemail", "1"}, {"donotsolicit", "0"}}, "ma",
       "SELECT id, doNotCall, doNotMail, doNotEmail, doNotSolicit FROM donor_donors ORDER BY id", 5, 2,
       {"1|1|0|1|0", "2||||", "3||||", "4||||", "5|1|0|1|0"}},
      {"change-donorcustomfield", {{"field", "3"}, {"value", "Gold"}}, "ma_nh",
       "SELECT id, Custom3 FROM donor_donors ORDER BY id", 2, 3, {"1|Gold", "2|Gold", "3|", "4|", "5|Gold"}},
      {"change-donorcustomfield", {{"field", "150"}, {"value", "12.5"}}, "ma",
       "SELECT id, Custom150 FROM donor_donors ORDER BY id", 2, 2, {"1|12.5", "2|", "3|", "4|", "5|12.5"}},
      {"acknowledge-donations", {{"date", "1/2/2025"}, {"how", "Letter"}}, "over60",
       "SELECT Id, Acknowledged, acknowledgedDate, howAcknowledged FROM donor_gifts ORDER BY Id", 4, 3,
       {"1|True|1/2/2025|Letter", "2|False||", "3|True|1/2/2025|Letter", "4|False||", "5|True|1/2/2025|Letter", "6|False||"}},
      {"change-campaign", {{"campaign", "2"}}, "over60", "SELECT Id, FKcampaign FROM donor_gifts ORDER BY Id", 2, 3,
       {"1|2", "2|0", "3|2", "4|0", "5|2", "6|0"}},
      // A value with a quote is a value, never SQL.
      {"change-solicitor", {{"solicitor", "Sam O'Neil"}}, "over60", "SELECT Id, solicitor FROM donor_gifts ORDER BY Id", 2, 3,
       {"1|Sam O'Neil", "2|", "3|Sam O'Neil", "4|", "5|Sam O'Neil", "6|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " over " + c.list);
    const std::int32_t list = std::string(c.list) == "ma" ? ma : std::string(c.list) == "ma_nh" ? maNh : over60;
    auto u = Update(c.kind, c.values);
    EXPECT_EQ(u->Problem(), "");
    EXPECT_EQ(u->Run(list), c.changed);
    EXPECT_EQ(Lines(c.query, c.columns), c.after);
  }
}

BATCH_TEST(RefusalsNameTheFieldAndChangeNothing) {
  struct Case {
    const char* kind;
    Values values;
    std::string message;
    bool wrongList = false;
  } cases[] = {
      {"change-status", {}, "Choose the Status."},
      {"change-status", {{"status", "9"}}, "The Status chosen no longer exists; choose another."},
      {"change-status", {{"status", "1 OR 1=1"}}, "Choose the Status from its list."},
      {"change-membersince", {{"date", "2/30/2024"}}, "Enter the Member Since as a date (month/day/year), such as 3/15/2024."},
      {"change-membersince", {{"date", "next week"}}, "Enter the Member Since as a date (month/day/year), such as 3/15/2024."},
      {"change-donorcustomfield", {{"field", "150"}, {"value", "a lot"}}, "Enter the value as a number, such as 25 or 12.50."},
      {"change-donorcustomfield", {{"field", "50"}, {"value", "13/1/2024"}},
       "Enter the value as a date (month/day/year), such as 3/15/2024."},
      {"change-donorcustomfield", {{"value", "x"}}, "Choose the Field."},
      {"addto-groups", {{"group", "7"}}, "The Group chosen no longer exists; choose another."},
      {"acknowledge-donations", {{"how", "Letter"}}, "Enter the Date Acknowledged."},
      {"change-solicitor", {{"solicitor", std::string(256, 'x')}}, "The Solicitor is longer than 255 characters."},
      {"change-status", {{"status", "1"}}, "The SmartList \"over60\" is not a list of donors.", true},
  };
  const auto donorsBefore = Lines("SELECT * FROM donor_donors ORDER BY id", 30);
  const auto giftsBefore = Lines("SELECT * FROM donor_gifts ORDER BY Id", 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + (" -> " + c.message));
    auto u = Update(c.kind, c.values);
    if (!c.wrongList) EXPECT_EQ(u->Problem(), c.message);
    try {
      u->Run(c.wrongList ? over60 : ma);
      ADD_FAILURE() << "ran";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), c.message);
    }
  }
  denied.insert("settings/other");
  try {
    Update("change-status", {{"status", "1"}})->Run(ma);
    ADD_FAILURE() << "ran without the right";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "You are not allowed to run batch updates.");
  }
  EXPECT_EQ(Lines("SELECT * FROM donor_donors ORDER BY id", 30), donorsBefore);
  EXPECT_EQ(Lines("SELECT * FROM donor_gifts ORDER BY Id", 30), giftsBefore);
  EXPECT_EQ(Lines(kGroups, 2), (std::vector<std::string>{"2|1", "4|1"}));
}

// One user action is one transaction: when the statement fails, what came before it in the
// same run (the count) leaves nothing, and the records are as they were.
BATCH_TEST(AFailingStatementLeavesTheRecordsAsTheyWere) {
  if (SqlServer()) GTEST_SKIP() << "the refusing trigger is SQLite's";
  Sql("CREATE TRIGGER refuse_five BEFORE UPDATE ON donor_donors WHEN NEW.id = 5 BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const auto before = Lines("SELECT id, FKstatus FROM donor_donors ORDER BY id", 2);
  EXPECT_THROW(Update("change-status", {{"status", "1"}})->Run(ma), com::ComError);
  EXPECT_EQ(Lines("SELECT id, FKstatus FROM donor_donors ORDER BY id", 2), before);
}

}  // namespace
}  // namespace sievra::testing
