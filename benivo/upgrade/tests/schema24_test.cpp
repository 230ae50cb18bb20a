// The later steps' frame (the numbering of every step by the run's first schema, the gates, the
// failure path) and the step to schema 24 on a schema-22 file taken through schema 23 first:
// the rights and roles, the custom fields moved to their new numbers with their values,
// definitions, list tables and registrations, the address columns, the gift queries and the
// Null texts.
#include <gtest/gtest.h>

#include <regex>

#include "com/error.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/modUpgrade.h"
#include "statement_recorder.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::SchemaStep;
using modUpgrade::UpgradeToSchema24;

TEST(StepNumberingTest, EveryStepByTheRunsFirstSchema) {
  // Rows: the step's schema; columns: the run's first schema "22" to "29", then a text in no
  // table. Each entry is the counter before the step's first line / the run's total.
  const char* starts[] = {"22", "23", "24", "25", "26", "27", "28", "29", "22 "};
  const struct {
    std::int16_t schema;
    const char* numbering[9];
  } steps[] = {
      {24, {"14/53", "0/39", "0/39", "0/39", "0/39", "0/39", "0/39", "0/39", "0/39"}},
      {25, {"19/53", "5/39", "0/34", "0/34", "0/34", "0/34", "0/34", "0/34", "0/34"}},
      {26, {"23/53", "9/39", "4/34", "0/30", "0/30", "0/30", "0/30", "0/30", "0/30"}},
      {27, {"28/53", "14/39", "9/34", "5/30", "0/25", "0/25", "0/25", "0/25", "0/25"}},
      {28, {"37/53", "23/39", "18/34", "14/30", "9/25", "0/16", "0/16", "0/16", "0/16"}},
      {29, {"43/53", "29/39", "24/34", "20/30", "15/25", "6/16", "0/10", "0/10", "0/10"}},
      {30, {"44/53", "30/39", "25/34", "21/30", "16/25", "7/16", "1/10", "0/9", "0/9"}},
  };
  for (const auto& step : steps)
    for (int i = 0; i < 9; ++i) {
      const auto n = SchemaStep::Numbering(step.schema, starts[i]);
      EXPECT_EQ(std::to_string(n.counter) + "/" + std::to_string(n.total), step.numbering[i])
          << "step " << step.schema << " from \"" << starts[i] << "\"";
    }
}

class Schema24Test : public UpgradeTest {
 protected:
  void OnlyGates(std::initializer_list<std::int32_t> open) {
    page().everyGate = Variant(false);
    for (auto n : open) page().gates[n] = Variant(true);
  }
  void ToSchema23() {
    Schema22Queries();
    Exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleId");  // fix 10 adds them
    Exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleDisplay");
    page().everyGate = Variant(true);
    ASSERT_TRUE(modUpgrade::UpgradeToSchema23());
    page().calls.clear();
    page().asked.clear();
  }
  std::string ColumnsOf(const std::string& query) {
    return std::regex_replace(Columns("SELECT * FROM " + query), std::regex(":[0-9]+"), "");
  }
  static std::size_t Words(const std::string& s) { return std::count(s.begin(), s.end(), ' ') + 1; }
};

TEST_F(Schema24Test, TheProgressLinesAndGatesWhateverThePageAnswers) {
  OnlyGates({});
  EXPECT_TRUE(UpgradeToSchema24("22"));
  EXPECT_EQ(page().Steps(), (std::vector<std::string>{"security database changes|Step 15 of 53",
                                                      "custom field database changes|Step 16 of 53",
                                                      "mailing/seasonal address database changes|Step 17 of 53",
                                                      "miscellaneous database changes|Step 18 of 53",
                                                      "fixing null values|Step 19 of 53"}));
  std::vector<std::int32_t> gates;
  for (std::int32_t n = 101; n <= 110; ++n) gates.push_back(n);
  EXPECT_EQ(page().asked, gates);
  EXPECT_FALSE(HasTable("INTERNAL_usermap"));
  EXPECT_NE(page().calls.front().find("Increment|Upgrading the database - ostrel|"), std::string::npos);
  page().calls.clear();
  EXPECT_TRUE(UpgradeToSchema24("23"));
  EXPECT_EQ(page().Steps().front(), "security database changes|Step 1 of 39");
  EXPECT_EQ(page().Steps().back(), "fixing null values|Step 5 of 39");
}

TEST_F(Schema24Test, AFailureIsReportedOnceAndRaisedAs1717) {
  Exec("DROP PROCEDURE sp_donor_contactInfo_update_all");
  OnlyGates({108});
  try {
    UpgradeToSchema24("23");
    FAIL() << "the drop of a missing query is not tolerated";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), com::HResultFromErrorNumber(1717));
    const auto reports = page().Reports("Progress");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front(), "The database upgrade from 23 to 24 experienced an error (" + e.description() + ")");
    EXPECT_FALSE(e.description().empty());
  }
  EXPECT_EQ(page().Steps().size(), 4u) << "the step stopped in its fourth entry";
}

// The drops the step tolerates pass over any failure, not only a missing object's.
TEST_F(Schema24Test, ATolerableDropPassesOverAnyFailure) {
  ToSchema23();
  Exec("INSERT INTO donor_field_metadata (id, caption, [type], visible, [order]) VALUES (8, 'Old list', 2, 0, 4)");
  OnlyGates({103, 106});
  const std::set<std::string> drops = {"DROP TABLE donor_list_custom8", "DROP INDEX FKPrimary ON donor_donors",
                                       "ALTER TABLE donor_donors DROP FKPrimary",
                                       "ALTER TABLE donor_contactInfo_addresses DROP seasonal"};
  const auto failed = WithFailing(drops, [] { ASSERT_TRUE(UpgradeToSchema24("23")); });
  EXPECT_EQ(std::set<std::string>(failed.begin(), failed.end()), drops);
  EXPECT_TRUE(page().Reports("Progress").empty());
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_contactInfo_addresses WHERE seasonal <> 0"), "0");
}

TEST_F(Schema24Test, ASchema23FileComesToSchema24) {
  // Donor fields: 1 a visible text, 5 a visible date, 7 a visible list with two items, 8 a
  // hidden list; gift field 9 a visible list.
  Exec("INSERT INTO donor_field_metadata (id, caption, [description], [type], required, visible, columnSpan, [order], "
       "[default]) VALUES (1, 'Nickname', 'Known as', 1, 0, -1, 0, 3, '')");
  Exec("INSERT INTO donor_field_metadata (id, caption, [description], [type], required, visible, columnSpan, [order], "
       "[default]) VALUES (5, 'Birthday', 'Born on', 4, -1, -1, -1, 1, 'today')");
  Exec("INSERT INTO donor_field_metadata (id, caption, [type], visible, [order]) VALUES (7, 'Region', 2, -1, 2)");
  Exec("INSERT INTO donor_field_metadata (id, caption, [type], visible, [order]) VALUES (8, 'Old list', 2, 0, 4)");
  Exec("INSERT INTO donor_field_gifts_metadata (id, caption, [type], visible, [order]) VALUES (9, 'Program', 3, -1, 1)");
  Exec("INSERT INTO donor_list_custom7 (Id, [Value], [Description], [Default], [Order], [Visible]) VALUES "
       "(4, 'North', 'Up there', -1, 2, -1)");
  Exec("INSERT INTO donor_list_custom7 (Id, [Value], [Description], [Default], [Order], [Visible]) VALUES "
       "(6, 'South', '', 0, 1, 0)");
  Exec("INSERT INTO donor_list_gifts_custom9 (id, [value]) VALUES (3, 'Food')");
  for (const auto& [key, table] : std::vector<std::pair<std::string, std::string>>{
           {"custom7", "donor_list_custom7"}, {"custom8", "donor_list_custom8"}, {"gifts_custom9", "donor_list_gifts_custom9"},
           {"state", "donor_list_states"}})
    Exec("INSERT INTO donor_lists ([Key], TableName, DisplayName) VALUES ('" + key + "', '" + table + "', '" + key + "')");
  Exec("INSERT INTO donor_donors (id, [type], display, custom1, custom5, FKCustom7, FKCustom8, FKMailing) VALUES "
       "(1, 0, 'Lee, Ann', 'Annie', '5/6/2021', 4, 2, 11)");
  // The texts the date columns take: a date, the empty text, a text that is no date.
  Exec("INSERT INTO donor_donors (id, [type], display, custom5, custom6) VALUES (2, 0, 'Two', '', 'soon')");
  Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, pledge, created, FKCustom9, custom2, notes) VALUES "
       "(1, 1, 1, -1, #2024-01-01#, 3, 'gift text', Null)");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  Exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, actualDate, expectedAmount, "
       "actualAmount) VALUES (1, 1, 1, #2024-01-05#, #2024-01-05#, 30, 30)");
  // A list with a criterion, so the smart-list repairs keep it.
  Exec("INSERT INTO donor_saved_lists (id, name, [description]) VALUES (1500, 'Mine', Null)");
  Exec("INSERT INTO donor_saved_lists_filters (parent, setid, includes, [filter], [context]) VALUES (1500, 1, -1, "
       "'date-entered', 'date-entered:1')");
  Exec("INSERT INTO INTERNAL_roles (roleId, roleName) VALUES (9, 'Custom')");
  Exec("INSERT INTO INTERNAL_rolemap (mapRoleId, mapRightId) VALUES (9, 1)");
  Exec("INSERT INTO INTERNAL_users (userId, fullName, roleId) VALUES (3, 'Ada', 4)");
  ToSchema23();

  ASSERT_TRUE(UpgradeToSchema24("23"));

  // The rights and roles.
  EXPECT_EQ(Rows("SELECT roleId, roleName, roleDescription FROM INTERNAL_roles ORDER BY roleId"),
            (std::vector<std::string>{"1|Guest|Built-in account for guest access to Benivo",
                                      "2|User|Built-in account for user access to Benivo",
                                      "3|Manager|Built-in account for manager access to Benivo",
                                      "4|Administrator|Built-in account for administrator access to Benivo"}));
  EXPECT_EQ(One("SELECT COUNT(*) FROM INTERNAL_rolemap"), "0");
  Exec("INSERT INTO INTERNAL_usermap (mapUserId, mapOperationKey, mapZoneKey) VALUES (7, 'customize', 'settings')");
  EXPECT_EQ(One("SELECT mapId FROM INTERNAL_usermap"), "1") << "the counter numbers the rows";
  EXPECT_THROW(Exec("INSERT INTO INTERNAL_usermap (mapUserId, mapOperationKey, mapZoneKey) VALUES (7, 'customize', "
                    "'settings')"),
               com::ComError);
  EXPECT_EQ(One("SELECT [password], hint FROM INTERNAL_users WHERE 1 = 0"), "<no row>");
  // The account that was there can still sign in once accounts have passwords; its last sign-in unknown.
  EXPECT_EQ(One("SELECT userId, fullName, [password], active, lastSignin FROM INTERNAL_users"), "3|Ada||True|<null>");

  // The values moved to the new columns; the old numbers are empty texts again.
  EXPECT_EQ(One("SELECT custom1, custom50, FKcustom100, FKcustom101, custom5, custom12, custom25 FROM donor_donors WHERE id = 1"),
            "Annie|5/6/2021|4|2|||");
  EXPECT_EQ(One("SELECT Year(custom50), Month(custom50), custom51 FROM donor_donors WHERE id = 1"), "2021|5|<null>");
  EXPECT_EQ(One("SELECT custom50, custom51 FROM donor_donors WHERE id = 2"), "<null>|<null>");
  EXPECT_EQ(One("SELECT custom2, FKcustom102, FKcustom119 FROM donor_gifts"), "gift text|3|0");
  // The definitions: 5 and 7 moved, 8 hidden; visible ones first in their old order.
  EXPECT_EQ(Rows("SELECT id, caption, [description], [type], required, visible, columnSpan, [default] FROM "
                 "donor_field_metadata WHERE id IN (1, 5, 7, 8, 50, 100, 101) ORDER BY id"),
            (std::vector<std::string>{"1|Nickname|Known as|1|False|True|False|",
                                      "5|Untitled Field||1|False|False|False|",
                                      "7|Untitled Field||1|False|False|False|",
                                      "8|Untitled Field||1|False|False|False|",
                                      "50|Birthday|Born on|4|True|True|True|today",
                                      "100|Region||2|False|True|False|",
                                      "101|Untitled Field||2|False|False|False|<null>"}));
  EXPECT_EQ(Rows("SELECT id FROM donor_field_metadata").size(), 4u + 13 + 10 + 20);
  EXPECT_EQ(Rows("SELECT id, [order] FROM donor_field_metadata WHERE [order] <= 5 ORDER BY [order]"),
            (std::vector<std::string>{"50|1", "100|2", "1|3", "5|4", "7|5"}));
  // The list tables and registrations.
  EXPECT_EQ(Rows("SELECT id, [value], [description], [order], [default], visible FROM donor_list_custom100 ORDER BY id"),
            (std::vector<std::string>{"4|North|Up there|2|True|True", "6|South||1|False|False"}));
  EXPECT_FALSE(HasTable("donor_list_custom7"));
  EXPECT_FALSE(HasTable("donor_list_custom8"));
  EXPECT_EQ(One("SELECT [value] FROM donor_list_gifts_custom102"), "Food");
  EXPECT_EQ(Rows("SELECT [Key], TableName, DisplayName, UpdateQuery1 FROM donor_lists WHERE [Key] IN ('custom7', "
                 "'custom8', 'gifts_custom9', 'custom100', 'custom101', 'gifts_custom102') ORDER BY [Key]"),
            (std::vector<std::string>{
                "custom100|donor_list_custom100|Custom100|UPDATE donor_donors SET FKCustom100 = ## WHERE FKCustom100=%%;",
                "gifts_custom102|donor_list_gifts_custom102|Custom102|UPDATE donor_gifts SET FKCustom102 = ## WHERE "
                "FKCustom102=%%;"}));
  EXPECT_EQ(One("SELECT updateQuery3 FROM donor_lists WHERE [Key] = 'state'"), "UpdateDonorsContactInformation");
  // The address columns.
  EXPECT_EQ(One("SELECT FKPrimary, dpbc FROM donor_donors WHERE id = 1"), "11|");
  EXPECT_EQ(Columns("SELECT seasonal, begmonth, begday, endmonth, endday, deliverypoint FROM donor_contactInfo_addresses"),
            "seasonal begmonth begday endmonth endday deliverypoint");
  // The gift queries over the new columns, the contact procedure gone, Null texts empty.
  const struct {
    const char* query;
    std::size_t columns;
  } queries[] = {{"vw_donor_donation_history", 141}, {"vw_donor_donation_transaction_history", 141},
                 {"vw_donor_gift_list_query", 127}, {"vw_donor_gift_payments_query", 137}};
  for (const auto& q : queries) {
    const std::string columns = ColumnsOf(q.query);
    EXPECT_EQ(Words(columns), q.columns) << q.query;
    EXPECT_EQ(columns.substr(columns.size() - 11), "FKcustom119") << q.query;
  }
  EXPECT_EQ(One("SELECT giftType, custom2, FKcustom102 FROM vw_donor_donation_history"), "Pledge Payment|gift text|3");
  EXPECT_THROW(Exec("DROP PROCEDURE sp_donor_contactInfo_update_all"), com::ComError);
  EXPECT_EQ(One("SELECT notes FROM donor_gifts"), "");
  EXPECT_EQ(One("SELECT [description] FROM donor_saved_lists WHERE id = 1500"), "");
  EXPECT_EQ(One("SELECT acknowledgedDate FROM donor_gifts"), "<null>") << "a Null date stays Null";
}

// Gate 109 drops each gift query and writes it anew, in the order and with the texts of the
// golden file: each join in its own parentheses, the order closed by a semicolon.
TEST_F(Schema24Test, TheFourGiftQueriesAreWrittenAsTheirTexts) {
  ToSchema23();
  OnlyGates({109});
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema24("23")); });
  EXPECT_EQ(statements, GoldenLines("schema24-gift-queries-jet.txt", statements));
}

// The gift type of each query, the transaction's amounts, the joins that keep a payment without
// a payment subtype (the histories) or drop it (the payments query), and each query's own order.
TEST_F(Schema24Test, TheGiftQueriesNameTheGiftTypesAndKeepTheirRows) {
  ToSchema23();
  Exec("INSERT INTO donor_donors (id, display, FKdonortype) VALUES (1, 'Lee', 1)");
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  // 1 a gift, 2 a pledge still open, 3 a pledge paid in full, 4 a gift paid in a subtype that is gone.
  for (const char* g : {"(1, 0, #2024-01-01#)", "(2, -1, #2024-01-02#)", "(3, -1, #2024-01-03#)", "(4, 0, #2024-01-04#)"})
    Exec(std::string("INSERT INTO donor_gifts (id, pledge, created) VALUES ") + g);
  Exec("UPDATE donor_gifts SET donorId = 1, FKcreditId = 1");
  for (const char* p : {"(1, 1, 1, 10, 10, #2024-01-05#)", "(2, 2, 1, 50, 0, Null)", "(3, 3, 1, 20, 20, #2024-01-06#)",
                        "(4, 4, 9, 5, 5, #2024-01-07#)"})
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedAmount, actualAmount, "
                     "actualDate) VALUES ") + p);
  for (const char* t : {"(1, 1, 10, -1)", "(2, 2, 50, -1)", "(3, 3, 20, 0)"})
    Exec(std::string("INSERT INTO donor_gifts_payments_transactions (id, FKPayment, amount, active) VALUES ") + t);
  OnlyGates({102, 109});  // the queries read the new custom columns
  ASSERT_TRUE(UpgradeToSchema24("23"));

  EXPECT_EQ(Rows("SELECT giftId, giftType FROM vw_donor_gift_list_query"),
            (std::vector<std::string>{"3|Fulfilled Pledge", "2|Unfulfilled Pledge", "1|Gift"}));
  EXPECT_EQ(Rows("SELECT PaymentID, giftType, paymentTypeDescription, MatchingDonor, MatchedDonor FROM "
                 "vw_donor_donation_history"),
            (std::vector<std::string>{"4|Gift|<null>|<null>|<null>", "3|Pledge Payment|Cash|<null>|<null>",
                                      "2|Pledge Payment|Cash|<null>|<null>", "1|Gift|Cash|<null>|<null>"}));
  // Only active transactions; one of a payment not yet received counts nothing received.
  EXPECT_EQ(Rows("SELECT PaymentTransactionId, giftType, expectedAmount, actualAmount FROM "
                 "vw_donor_donation_transaction_history"),
            (std::vector<std::string>{"2|Pledge Payment|50|0", "1|Gift|10|10"}));
  EXPECT_EQ(Rows("SELECT id FROM vw_donor_gift_payments_query"), (std::vector<std::string>{"1", "2", "3"}));
}

// The custom columns change one statement at a time: both tables gain their new columns, then
// both copy the old values over, then both lose the old columns, then both get them back anew.
TEST_F(Schema24Test, TheCustomColumnsChangeOneStatementAtATimeTableByTable) {
  ToSchema23();
  OnlyGates({102});
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema24("23")); });
  // Each statement reduced to its table, its kind and its first column.
  std::vector<std::string> shape;
  const std::regex statement("(UPDATE|ALTER TABLE) (donor_donors|donor_gifts) (SET|ADD COLUMN|DROP COLUMN|ALTER COLUMN) "
                             "\\[?([A-Za-z0-9]+).*");
  for (const auto& line : statements) {
    std::smatch m;
    if (std::regex_match(line, m, statement)) shape.push_back(m[2].str() + " " + m[3].str() + " " + m[4].str());
  }
  const auto at = [&](const std::string& s) { return std::find(shape.begin(), shape.end(), s) - shape.begin(); };
  ASSERT_EQ(shape.size(), 2u * (13 + 13 + 10 + 20 + 8 + 8 + 4 + 8 + 8));
  const struct {
    const char* before;
    const char* after;
  } order[] = {
      {"donor_donors SET custom25", "donor_donors ADD COLUMN custom50"},
      {"donor_donors ADD COLUMN FKcustom119", "donor_gifts ADD COLUMN custom13"},
      {"donor_gifts ADD COLUMN FKcustom119", "donor_donors SET custom50"},
      {"donor_donors SET FKcustom105", "donor_gifts SET custom50"},
      {"donor_gifts SET FKcustom105", "donor_donors DROP COLUMN custom5"},
      {"donor_donors DROP COLUMN FKcustom12", "donor_gifts DROP COLUMN custom5"},
      {"donor_gifts DROP COLUMN FKcustom12", "donor_donors ALTER COLUMN custom1"},
      {"donor_donors SET custom12", "donor_gifts ALTER COLUMN custom1"},
  };
  for (const auto& o : order) {
    EXPECT_LT(at(o.before), static_cast<std::ptrdiff_t>(shape.size())) << o.before;
    EXPECT_EQ(at(o.before) + 1, at(o.after)) << o.before << " then " << o.after;
  }
  // One UPDATE per column, in ascending order.
  const auto first = at("donor_donors SET custom13");
  for (std::int32_t n = 13; n <= 25; ++n)
    EXPECT_EQ(shape[first + n - 13], "donor_donors SET custom" + std::to_string(n));
  EXPECT_EQ(One("SELECT custom13, custom25, custom5, custom12 FROM donor_gifts WHERE 1 = 0"), "<no row>");
}

// The Null-text repair as one statement gives the rows the record-set walk gives: every Null in a
// text or memo column becomes the empty text, other columns keep their Nulls.
TEST_F(Schema24Test, TheNullTextRepairGivesTheRowsOfTheRecordSetWalk) {
  for (const char* table : {"t_walk", "t_once"}) {
    Exec(std::string("CREATE TABLE ") + table + " (id LONG PRIMARY KEY, name TEXT(50), note MEMO, amount CURRENCY, "
         "seen DATETIME, flag YESNO)");
    for (const char* row : {"(1, NULL, NULL, NULL, NULL, 0)", "(2, 'Ann', NULL, 5, #2024-01-02#, -1)",
                            "(3, NULL, 'kept', NULL, NULL, 0)", "(4, 'Bo', 'both', 1, NULL, 0)"})
      Exec(std::string("INSERT INTO ") + table + " (id, name, note, amount, seen, flag) VALUES " + row);
  }
  // The walk: an updatable record set, each Null text or memo field set to "" and the row saved.
  Variant rs = com::Call(doc, "GetDataSet", std::string("SELECT * FROM t_walk"), std::int32_t{1}, std::int32_t{3});
  const std::int32_t count = com::Get(com::Get(rs, "Fields"), "Count").ToInt32();
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    bool changed = false;
    for (std::int32_t i = 0; i < count; ++i) {
      Variant field = com::Call(rs, "Fields", i);
      const std::int32_t type = com::Get(field, "Type").ToInt32();
      if ((type == 202 || type == 203) && com::Get(field, "Value").IsNull()) {
        com::Put(field, "Value", Variant(std::string()));
        changed = true;
      }
    }
    if (changed) com::Call(rs, "Update");
  }
  com::Call(rs, "Close");
  modUpgrade::ReplaceNullTextValues("t_once");
  const auto walked = Rows("SELECT * FROM t_walk ORDER BY id");
  EXPECT_EQ(Rows("SELECT * FROM t_once ORDER BY id"), walked);
  EXPECT_EQ(walked.front(), "1|||<null>|<null>|False");
}

}  // namespace
}  // namespace benivo::testupgrade
