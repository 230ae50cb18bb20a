// The step to schema 28: its lines and gates by the run's first schema, the receipt letter's
// repairs, the audit columns of actions, custom field categories, gifts' creators and last
// actions from their transactions, the soft-credit letter by its setting, the five field lists,
// and a refused gate and a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "upgrade/Schema28.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"
#include "statement_recorder.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::UpgradeToSchema28;

// The step takes its starting schema as a bare argument, so calling it with "27" does not bring
// the file to 27. The tests work on the document as the base fixture leaves it, and a test that
// needs the earlier steps' tables must call ToSchema27 first.
class Schema28Test : public UpgradeTest {
 protected:
  // Runs the earlier steps for real and then clears the page, so that what the page holds
  // afterwards comes from the step to 28. The gift test depends on it.
  void ToSchema27() {
    RunFrom22Through(27);
    ClearPage();
  }
  // Gives the setting as text. The receipt test relies on a key that was not written reading as
  // empty text.
  std::string Setting(const std::string& key) { return ValueText(com::Get(doc, "Setting", key)); }
  void SetSetting(const std::string& key, const std::string& value) {
    com::Put(doc, "Setting", key, Variant(value));
  }
  // The name is compared exactly, letter case included, so "Value" and "idx_value" are different
  // indexes here.
  bool HasIndex(const std::string& table, const std::string& index) {
    const auto names = IndexNames(table);
    return std::find(names.begin(), names.end(), index) != names.end();
  }
};

// Six lines whatever the page answers, numbered on from where the step to 27 ended in a run
// from the same schema; the fourteen gates asked once each, in order.
TEST_F(Schema28Test, SixLinesAndFourteenGatesByTheFirstSchema) {
  // The total is the first number plus 15 in each case, while the step itself prints six lines.
  // From "22" they run from "Step 38 of 53" to "Step 43 of 53". Starting at "28" numbers the lines
  // as starting at "27" does.
  const struct {
    const char* start;
    int first, total;
  } cases[] = {{"27", 1, 16}, {"22", 38, 53}, {"23", 24, 39}, {"26", 10, 25}, {"28", 1, 16}};
  const char* descriptions[] = {"preparing schema 28", "interactions", "custom field categories", "benivo history",
                                "soft-credit donation recognition", "add list tables for fields"};
  // Gates 501 to 514, in ascending order. The whole vector is compared, so a gate asked twice,
  // left out or asked out of turn fails the test.
  std::vector<std::int32_t> gates;
  for (std::int32_t n = 501; n <= 514; ++n) gates.push_back(n);
  for (const auto& c : cases) {
    // The page gathers calls and questions from run to run. Without clearing both, the second case
    // would be compared with the lines of two runs.
    page().calls.clear();
    page().asked.clear();
    // With no gate granted the step does none of its gated work, yet it still prints its lines and
    // returns true.
    OnlyGates({});
    EXPECT_TRUE(UpgradeToSchema28(c.start));
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i)
      expected.push_back(std::string(descriptions[i]) + "|Step " + std::to_string(c.first + i) + " of " +
                         std::to_string(c.total));
    EXPECT_EQ(page().Steps(), expected) << c.start;
    EXPECT_EQ(page().asked, gates) << c.start;
  }
}

// A plain TEST is enough, since the repair takes text and gives text and needs no document.
TEST(RepairCanadianReceiptTest, TheLinkInEitherQuotingAndTheAgencyName) {
  // Both quotings end up in this one double-quoted form, so the single-quoted link changes its
  // quotes as well as its address.
  const std::string absolute = "HYPERLINK \"http://www.cra-arc.gc.ca/charities/index.html\"";
  // The second case holds two links, so a repair that stopped at the first match would fail. In
  // RTF a control word runs on through the letters after it: "\bCanada" would be read as one word,
  // and the blank is what ends "\b". The fourth case already has that blank and must not get
  // another.
  const struct {
    std::string content, repaired;
  } cases[] = {
      {"{\\field{\\*\\fldinst HYPERLINK \"/charities/index.html\"}}", "{\\field{\\*\\fldinst " + absolute + "}}"},
      {"a HYPERLINK '/charities/index.html' b HYPERLINK \"/charities/index.html\"", "a " + absolute + " b " + absolute},
      {"{\\bCanada Revenue Agency\\b0}", "{\\b Canada Revenue Agency\\b0}"},
      {"{\\b Canada Revenue Agency}", "{\\b Canada Revenue Agency}"},
      {"HYPERLINK \"/Charities/index.html\"", "HYPERLINK \"/Charities/index.html\""},  // case counts
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(modUpgrade::RepairCanadianReceipt(c.content), c.repaired) << c.content;
}

// Three letters separate the conditions: 1 has the receipt's name and broken text and is mended, 2
// has the name but nothing to mend, and 3 has the broken text under another name and must stay as
// it is.
TEST_F(Schema28Test, ReceiptLettersAreRepairedWhileTheirSettingIsEmpty) {
  const std::string broken = "x HYPERLINK '/charities/index.html' \\bCanada Revenue Agency";
  const std::string fixed = modUpgrade::RepairCanadianReceipt(broken);
  // The broken text contains single quotes, so it goes through VToSQL; set between plain quotes,
  // as the name is, it would end the SQL literal early.
  for (const auto& [id, name, content] : {std::tuple<int, const char*, std::string>{1, "Canadian Gift Receipt", broken},
                                          {2, "Canadian Gift Receipt", "nothing to mend"},
                                          {3, "Thank You", broken}})
    Exec("INSERT INTO donor_mailing_templates (id, name, content) VALUES (" + std::to_string(id) + ", '" + name + "', " +
         modUpgrade::VToSQL(Variant(content), 5) + ")");
  // The key starts at 50 characters so that the gate's widening to 255 can be seen in what the
  // column accepts further down.
  Exec("CREATE TABLE donor_saved_reports (Id COUNTER PRIMARY KEY, ReportKey TEXT(50))");
  OnlyGates({501});
  // The letters are written through the record set: the gate's only statement is the key's.
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema28("27")); });
  EXPECT_EQ(statements, (std::vector<std::string>{"ALTER TABLE donor_saved_reports ALTER COLUMN ReportKey nvarchar(255) "
                                                  "WITH COMPRESSION NOT NULL DEFAULT \"\""}));
  EXPECT_EQ(Rows("SELECT id, content FROM donor_mailing_templates ORDER BY id"),
            (std::vector<std::string>{"1|" + fixed, "2|nothing to mend", "3|" + broken}));
  // A key of 255 characters fills the widened column exactly and would not have fitted the 50 it
  // was created with.
  const std::string longKey(255, 'k');
  Exec("INSERT INTO donor_saved_reports (ReportKey) VALUES ('" + longKey + "')");
  EXPECT_EQ(One("SELECT ReportKey FROM donor_saved_reports"), longKey);
  EXPECT_TRUE(Setting("update_canadian_receipt_template").empty()) << "the step does not write its guard";

  // A set guard: the letters are not read again.
  Exec("UPDATE donor_mailing_templates SET content = " + modUpgrade::VToSQL(Variant(broken), 5) + " WHERE id = 1");
  // Gate 501 is still granted from the run above, so it is the setting that keeps letter 1 broken
  // this time. As the step leaves this setting empty, a further run with the gate granted would go
  // through the letters again.
  SetSetting("update_canadian_receipt_template", "done");
  SetSetting("update_donor_saved_reports", "done");
  ASSERT_TRUE(UpgradeToSchema28("27"));
  EXPECT_EQ(One("SELECT content FROM donor_mailing_templates WHERE id = 1"), broken);
}

// The single payment of gate 502 joins its nine sources with their conditions written without
// blanks around the equals sign, and its order is not closed by a semicolon.
TEST_F(Schema28Test, TheSinglePaymentIsWrittenWithItsJoinsAndOrder) {
  // Gate 502 expects this query to be there. The last test runs the same gate on a file without it
  // and gets error 1717.
  Exec("CREATE PROCEDURE sp_mailingtemplate_update AS SELECT id FROM donor_mailing_templates");  // the gate drops it
  OnlyGates({502});
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema28("27")); });
  const std::string create = "CREATE PROCEDURE vw_donor_gift_payment_query AS SELECT ";
  // A search for the prefix at position 0 is a starts-with test, so a statement that merely
  // mentions the query further on is not taken for its creation.
  const auto payment = std::find_if(statements.begin(), statements.end(),
                                    [&](const std::string& sql) { return sql.rfind(create, 0) == 0; });
  // Has to be an ASSERT: the next check dereferences the iterator, which must not happen at the
  // end of the vector.
  ASSERT_NE(payment, statements.end());
  // The comparison runs from the first " FROM " to the end of the statement, so the selected
  // columns are left unchecked while each blank, bracket and the ending count. Access SQL wants
  // several joins nested in brackets: there are nine joins and eight opening brackets, one closed
  // after each join but the last.
  EXPECT_EQ(payment->substr(payment->find(" FROM ")),
            " FROM ((((((((donor_gifts_payments INNER JOIN donor_list_gifts_payment_subtype ON "
            "donor_gifts_payments.paymentType=donor_list_gifts_payment_subtype.id) INNER JOIN donor_list_gifts_payment_type "
            "ON donor_list_gifts_payment_subtype.type=donor_list_gifts_payment_type.id) LEFT JOIN donor_list_creditcards ON "
            "donor_gifts_payments.creditCardType=donor_list_creditcards.id) INNER JOIN donor_gifts ON "
            "donor_gifts_payments.giftId=donor_gifts.id) LEFT JOIN donor_gifts AS MatchingGift ON "
            "donor_gifts_payments.FKMatch=MatchingGift.id) LEFT JOIN vw_donor_list_query_simple AS MatchingDonor ON "
            "MatchingGift.donorId=MatchingDonor.id) LEFT JOIN donor_gifts_payments AS MatchedPayment ON "
            "donor_gifts.FKMatch=MatchedPayment.id) LEFT JOIN donor_gifts AS MatchedGift ON "
            "MatchedPayment.giftId=MatchedGift.id) LEFT JOIN vw_donor_list_query_simple AS MatchedDonor ON "
            "MatchedGift.donorId=MatchedDonor.id ORDER BY donor_gifts_payments.giftId, donor_gifts_payments.expectedDate "
            "DESC");
}

// Schema 23's ruling: an action assigned to users only is a task and stays; an action without
// any assignment, and an assignment whose action is gone, go.
// Each table's coordinates, and the actions' eight audit columns, are dropped in one statement
// and added in one: a second run makes them anew, a table holding only one of the coordinates
// keeps it, and adding them again fails the step.
TEST_F(Schema28Test, CoordinatesAndAuditColumnsAreDroppedTogether) {
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee')");
  // The first run puts the columns in place, so the second, recorded one has something real to
  // drop.
  OnlyGates({504, 505});
  ASSERT_TRUE(UpgradeToSchema28("27"));
  // A value other than the default marks the old column. It reads 0 after the second run, which
  // shows that the column was made anew and that stored coordinates do not outlive a repeated
  // step.
  Exec("UPDATE donor_donors SET latitude = 5");
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema28("27")); });
  std::vector<std::string> drops;
  for (const auto& sql : statements)
    if (sql.find(" DROP COLUMN ") != std::string::npos) drops.push_back(sql);
  // The texts are compared to the letter: the coordinates are listed without a blank after the
  // comma, the audit columns with one. The order is that of the work, the donors, then the
  // addresses, then the actions.
  EXPECT_EQ(drops, (std::vector<std::string>{
                       "ALTER TABLE donor_donors DROP COLUMN [longitude],[latitude]",
                       "ALTER TABLE donor_contactinfo_addresses DROP COLUMN [longitude],[latitude]",
                       "ALTER TABLE actions_actions DROP COLUMN [actionDateEntered], [actionDateLastAction], "
                       "[actionLastActionBy], [actionLastAction], [actionCreatedBy], [actionCompletedBy], "
                       "[actionDateCompleted], [IsAlert]"}));
  EXPECT_EQ(One("SELECT longitude, latitude FROM donor_donors"), "0|0");

  // Takes one of the pair away. The joint DROP names a column that is no longer there and fails as
  // a whole, leaving latitude standing, and the ADD of both then meets the latitude that is still
  // there.
  Exec("ALTER TABLE donor_contactinfo_addresses DROP COLUMN longitude");
  OnlyGates({504});
  EXPECT_THROW(UpgradeToSchema28("27"), com::ComError);
  EXPECT_EQ(Columns("SELECT latitude FROM donor_contactinfo_addresses"), "latitude");
  EXPECT_EQ(page().Reports("Progress").size(), 1u);
}

TEST_F(Schema28Test, InteractionsGetTheirAuditColumnsByKind) {
  // The values are key, kind, owner, primary and secondary date. Action 3 has midnight without a
  // day as its secondary date, which Access stores as the date value zero; it has to count as no
  // date, like the NULL of action 1.
  const char* actions[] = {
      "(1, 'Note', 4, #2024-01-01#, NULL)",          "(2, 'Note', 4, #2024-01-01#, #2024-02-01 10:30:00#)",
      "(3, 'File', 4, #2024-01-01#, #12:00:00 AM#)", "(4, 'Mailing', 5, #2024-01-03#, NULL)",
      "(5, 'Task', 6, #2024-01-04#, NULL)",          "(6, 'Task', 0, #2024-01-05#, NULL)",
      "(7, 'Task', 3, #2024-01-06#, NULL)",          "(8, 'Call', 3, #2024-01-07#, NULL)",
      "(9, 'Task', 2, #2024-01-08#, NULL)",          "(10, 'Note', 2, #2024-01-09#, NULL)"};
  for (const char* a : actions)
    Exec(std::string("INSERT INTO actions_actions (actionId, actionGroup, actionOwner, actiondatetimeprimary, "
                     "actiondatetimesecondary) VALUES ") + a);
  // An assignment with assignIsUser 0 ties the action to a record, and without one the gate
  // deletes the action, as it does 9 and 10. State 8 marks tasks 5 and 6 as completed; the others
  // get state 1.
  for (int action : {1, 2, 3, 4, 5, 6, 7, 8})
    Exec("INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignState) VALUES (" +
         std::to_string(action) + ", 0, " + (action == 5 || action == 6 ? "8" : "1") + ")");
  Exec("INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignState) VALUES (9, -1, 1)");
  Exec("INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignState) VALUES (99, 0, 1)");
  OnlyGates({505});
  ASSERT_TRUE(UpgradeToSchema28("27"));
  // Note 2 has a real secondary date, so it reads Edited at 2024-02-01 10:30, while note 1 falls
  // back on its primary date and reads Created. Task 5 is Completed by its owner 6 on its primary
  // date. Task 6 has the same state but owner 0: it gets the completion date, yet stays Created
  // with nobody named. Call 8 is of a kind the gate does not fill in, so it keeps zeros and empty
  // dates.
  EXPECT_EQ(Rows("SELECT actionId, actionCreatedBy, actionLastActionBy, actionLastAction, actionCompletedBy, "
                 "Format(actionDateEntered, 'yyyy-mm-dd'), Format(actionDateLastAction, 'yyyy-mm-dd hh:nn'), "
                 "Format(actionDateCompleted, 'yyyy-mm-dd') FROM actions_actions ORDER BY actionId"),
            (std::vector<std::string>{"1|4|4|Created|0|2024-01-01|2024-01-01 00:00|",
                                      "2|4|4|Edited|0|2024-01-01|2024-02-01 10:30|",
                                      "3|4|4|Created|0|2024-01-01|2024-01-01 00:00|",
                                      "4|5|5|Created|0|2024-01-03|2024-01-03 00:00|",
                                      "5|6|6|Completed|6|2024-01-04|2024-01-04 00:00|2024-01-04",
                                      "6|0|0|Created|0|2024-01-05|2024-01-05 00:00|2024-01-05",
                                      "7|3|3|Created|0|2024-01-06|2024-01-06 00:00|",
                                      "8|0|0||0|||"}));
  // Action 9 has only a user's assignment and action 10 none: both go, with 9's assignment; the
  // assignment of the missing action 99 ties it to a record and stays.
  EXPECT_EQ(One("SELECT COUNT(*) FROM actions_assignments WHERE assignFKActionId = 9"), "0");
  EXPECT_EQ(One("SELECT COUNT(*) FROM actions_assignments WHERE assignFKActionId = 99"), "1");
}

TEST_F(Schema28Test, EveryCustomFieldBelongsToTheCustomFieldsCategory) {
  // One field for donors and two for gifts, so that the update is seen to reach more than one row
  // of a table.
  Exec("INSERT INTO donor_field_metadata (id, caption) VALUES (1, 'Region')");
  Exec("INSERT INTO donor_field_gifts_metadata (id, caption) VALUES (1, 'Appeal')");
  Exec("INSERT INTO donor_field_gifts_metadata (id, caption) VALUES (2, 'Event')");
  OnlyGates({506});
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema28("27")); });
  std::vector<std::string> category;
  for (const auto& sql : statements)
    if (sql.find("FKcategory") != std::string::npos) category.push_back(sql);
  // The order matters for each table: the column is dropped, added with default 0, and then set to
  // 1 for the fields already there. The default alone would not tie them to the category.
  EXPECT_EQ(category, (std::vector<std::string>{"ALTER TABLE donor_field_metadata DROP COLUMN [FKcategory]",
                                                "ALTER TABLE donor_field_metadata ADD [FKcategory] int NULL DEFAULT 0",
                                                "UPDATE donor_field_metadata SET [FKcategory] = 1",
                                                "ALTER TABLE donor_field_gifts_metadata DROP COLUMN [FKcategory]",
                                                "ALTER TABLE donor_field_gifts_metadata ADD [FKcategory] int NULL DEFAULT 0",
                                                "UPDATE donor_field_gifts_metadata SET [FKcategory] = 1"}));
  for (const char* table : {"donor_field_categories", "donor_field_gifts_categories"}) {
    // The updates above write a fixed 1, which is right only while the category's row has the key
    // 1. This check on Id holds the two together.
    EXPECT_EQ(Rows(std::string("SELECT Id, [Value], [Description], [Default], [Order], [Visible] FROM ") + table),
              (std::vector<std::string>{"1|Custom Fields||True|1|True"}));
    EXPECT_TRUE(HasIndex(table, "Value")) << table;
  }
  EXPECT_EQ(Rows("SELECT FKcategory FROM donor_field_metadata"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Rows("SELECT FKcategory FROM donor_field_gifts_metadata ORDER BY id"), (std::vector<std::string>{"1", "1"}));
}

// A gift's first transaction by key gives its creator and entry date, its last the last action;
// a gift without transactions keeps the defaults; the gift queries show the audit columns.
TEST_F(Schema28Test, GiftsTakeTheirAuditColumnsFromTheirTransactions) {
  // The gifts, payments and transactions filled in below are used as the steps through 27 leave
  // them.
  ToSchema27();
  // The donor's lastActionBy of 9 is what the gate is expected to copy into the donor's createdBy,
  // checked below.
  Exec("INSERT INTO donor_donors (id, display, lastActionBy) VALUES (1, 'Lee', 9)");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')");
  // Gift and payment share their key, so payment 1 belongs to gift 1. The payments have an
  // actualDate, which makes them received; gift 1 alone is anonymous.
  for (int g = 1; g <= 3; ++g) {
    const std::string id = std::to_string(g);
    Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, created, anonymous) VALUES (" + id + ", 1, 1, #2024-01-0" + id +
         "#, " + (g == 1 ? "-1" : "0") + ")");
    Exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, actualDate) VALUES (" + id + ", " + id +
         ", 1, #2024-01-0" + id + "#)");
  }
  // Gift 1: transactions 3 (by 4) and 5 (by 5) on its payment, 4 on gift 2 (by 7); gift 3 none.
  for (const char* t : {"(5, 1, 5, #2024-03-05#)", "(3, 1, 4, #2024-03-03#)", "(4, 2, 7, #2024-03-04#)"})
    Exec(std::string("INSERT INTO donor_gifts_payments_transactions (id, FKPayment, lastactionby, transactiondate) "
                     "VALUES ") + t);
  // An old threshold is planted so that the check can tell a replaced value from a second row: the
  // 100 must be gone and a single 25000 left.
  Exec("INSERT INTO internal_settings (settingName, settingValue) VALUES ('history-entry-threshold', '100')");
  OnlyGates({507, 508});
  ASSERT_TRUE(UpgradeToSchema28("27"));
  // For gift 1 the lowest transaction key is 3, giving creator 4 and 2024-03-03, and the highest
  // is 5, giving user 5 and 2024-03-05, although 5 was inserted first. Gift 2 has one transaction,
  // which serves as both first and last. The gifts' own created dates in January are not used.
  EXPECT_EQ(Rows("SELECT id, createdBy, Format(dateEntered, 'yyyy-mm-dd'), lastActionBy, "
                 "Format(dateLastAction, 'yyyy-mm-dd'), lastAction FROM donor_gifts ORDER BY id"),
            (std::vector<std::string>{"1|4|2024-03-03|5|2024-03-05|Edited", "2|7|2024-03-04|7|2024-03-04|Edited",
                                      "3|0||0||"}));
  EXPECT_EQ(One("SELECT createdBy FROM donor_donors"), "9");
  EXPECT_EQ(Rows("SELECT settingValue FROM internal_settings WHERE settingName = 'history-entry-threshold'"),
            (std::vector<std::string>{"25000"}));
  // Gift 1 has its anonymous flag set and shows "Anonymous" in place of the donor's name. Gift 3,
  // which has no transactions, must still be listed, with the defaults.
  EXPECT_EQ(Rows("SELECT giftId, AnonymousDisplay, createdBy, lastAction FROM vw_donor_gift_list_query ORDER BY giftId"),
            (std::vector<std::string>{"1|Anonymous|4|Edited", "2|Lee|7|Edited", "3|Lee|0|"}));
  EXPECT_EQ(One("SELECT COUNT(*) FROM vw_donor_donation_transaction_history"), "3");
  // A transaction of a payment not yet received is expected, and counts nothing as received.
  Exec("UPDATE donor_gifts_payments_transactions SET amount = 25 WHERE id = 4");
  // This payment is given no actualDate, and that is what makes it not yet received.
  Exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType) VALUES (4, 3, 1)");
  Exec("INSERT INTO donor_gifts_payments_transactions (id, FKPayment, amount) VALUES (6, 4, 40)");
  // Transaction 4 belongs to received payment 2, so its 25 counts as both expected and actual.
  // Transaction 6 belongs to payment 4 and shows 40 expected against 0 actual.
  EXPECT_EQ(Rows("SELECT PaymentTransactionId, expectedAmount, actualAmount FROM vw_donor_donation_transaction_history "
                 "WHERE PaymentTransactionId IN (4, 6) ORDER BY PaymentTransactionId"),
            (std::vector<std::string>{"4|25|25", "6|40|0"}));
  for (const char* index : {"idx_UserId", "idx_EntryDate", "idx_Source", "idx_Group", "idx_Action"})
    EXPECT_TRUE(HasIndex("history", index)) << index;
  for (const char* index : {"idx_HistoryId", "idx_EntityCategory", "idx_EntityId"})
    EXPECT_TRUE(HasIndex("history_entities", index)) << index;
  // Just the description is given, so the row that comes back shows the table's own defaults and a
  // counter starting at 1.
  Exec("INSERT INTO history ([Description]) VALUES ('x')");
  EXPECT_EQ(One("SELECT Id, UserId, [Source], [Group], [Action], Target FROM history"), "1|0|0|0|0|0");

  // A second run drops the gifts' five audit columns in one statement and makes them anew.
  OnlyGates({507});
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema28("27")); });
  // The blank after the table name in the search keeps out tables whose names merely begin with
  // donor_gifts, such as donor_gifts_payments.
  std::vector<std::string> drops;
  for (const auto& sql : statements)
    if (sql.find("donor_gifts DROP COLUMN ") != std::string::npos) drops.push_back(sql);
  EXPECT_EQ(drops, (std::vector<std::string>{
                       "ALTER TABLE donor_gifts DROP COLUMN [dateEntered],[dateLastAction],[lastActionBy],[lastAction],"
                       "[createdBy]"}));
}

// The earlier letter goes when the setting reads as its key; a number that is no key deletes
// nothing, and a text that is no number fails the step, the letters as they were. One new letter
// each time the step runs, whose key the setting then holds.
TEST_F(Schema28Test, TheSoftCreditLetterReplacesTheOneItsSettingNames) {
  // The checks below read the visible column, which the table does not have before this statement.
  Exec("ALTER TABLE donor_mailing_templates ADD visible YESNO DEFAULT -1");
  // Suppose the earlier letter has key 5. "5" and " 5 " delete it. "-5", "5.5" and "99999999999",
  // which is beyond a 32-bit integer, are numbers but match no key, so the step runs and the
  // letter stays. "5 OR 1=1" and "letter" are not numbers and stop the step. An empty setting
  // names no letter and lets the step run.
  const struct {
    std::function<std::string(const std::string&)> setting;  // from the key of the earlier letter
    bool runs;
    bool earlierDeleted;
  } cases[] = {
      {[](const std::string& id) { return id + " OR 1=1"; }, false, false},
      {[](const std::string&) { return std::string("letter"); }, false, false},
      {[](const std::string&) { return std::string(); }, true, false},
      {[](const std::string& id) { return id; }, true, true},
      {[](const std::string& id) { return " " + id + " "; }, true, true},
      {[](const std::string& id) { return "-" + id; }, true, false},
      {[](const std::string& id) { return id + ".5"; }, true, false},
      {[](const std::string&) { return std::string("99999999999"); }, true, false},
  };
  for (const auto& c : cases) {
    // Deleting the rows does not set an Access counter back, so the keys keep rising from case to
    // case. That is why the setting is built from a key read back and not from a constant.
    Exec("DELETE FROM donor_mailing_templates");
    Exec("INSERT INTO donor_mailing_templates (name, content) VALUES ('Other letter', 'x')");
    Exec("INSERT INTO donor_mailing_templates (name, content) VALUES ('Soft-Credit Thank You Letter', 'old')");
    // The soft-credit letter was inserted last, so the highest key is its own.
    const std::string earlier = One("SELECT MAX(id) FROM donor_mailing_templates");
    const std::string setting = c.setting(earlier);
    SetSetting("soft_credit_thankyou_letters_template", setting);
    OnlyGates({509});
    // Reports of earlier cases would otherwise be counted in the check for a single progress
    // report.
    page().calls.clear();
    if (!c.runs) {
      try {
        UpgradeToSchema28("27");
        // ADD_FAILURE notes the failure and goes on, so the remaining settings are still tried;
        // FAIL would leave the test here.
        ADD_FAILURE() << "the step ran with the setting " << setting;
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 1717) << setting;
        EXPECT_EQ(page().Reports("Progress").size(), 1u) << setting;
      }
      // Both letters are still there and no new one has joined them, so a setting that cannot be
      // read must stop the gate without any lasting change to the table.
      EXPECT_EQ(Rows("SELECT name FROM donor_mailing_templates ORDER BY id"),
                (std::vector<std::string>{"Other letter", "Soft-Credit Thank You Letter"}))
          << setting;
      EXPECT_EQ(Setting("soft_credit_thankyou_letters_template"), setting);
      continue;
    }
    ASSERT_TRUE(UpgradeToSchema28("27")) << setting;
    // Read again after the run, because the setting now holds the new letter's key in place of the
    // case's text.
    const std::string id = Setting("soft_credit_thankyou_letters_template");
    EXPECT_EQ(One("SELECT name, type, listid, visible FROM donor_mailing_templates WHERE id = " + id),
              "Soft-Credit Thank You Letter|2|0|True")
        << setting;
    // Two letters are left when the earlier one went, the other letter and the new one; three when
    // it stayed beside them.
    EXPECT_EQ(One("SELECT COUNT(*) FROM donor_mailing_templates"), c.earlierDeleted ? "2" : "3") << setting;
    EXPECT_EQ(One("SELECT COUNT(*) FROM donor_mailing_templates WHERE name = 'Other letter'"), "1") << setting;
  }
  // Reads what the last case of the table left behind, so that case has to be one in which the
  // step runs.
  const std::string letter = One("SELECT content FROM donor_mailing_templates WHERE id = " +
                                 Setting("soft_credit_thankyou_letters_template"));
  EXPECT_EQ(letter, modUpgrade::SoftCreditThankYouLetter());
  EXPECT_EQ(letter.rfind("{\\rtf1\\ansi\\deflang1033", 0), 0u);
  EXPECT_NE(letter.find("MERGEFIELD donation-softcreditamount}"), std::string::npos);
  EXPECT_NE(letter.find("{\\fldrslt General : Addressee - Formal}}"), std::string::npos) << "pieces joined with nothing";
  // 24 is the length of the expected ending, in which "\\par" is four characters. The check shows
  // that the long text arrives whole, down to its closing brace.
  EXPECT_EQ(letter.substr(letter.size() - 24), "income tax records.\\par}");
  for (const char* index :
       {"idx_FKPayment", "idx_CreditDonorId", "idx_CreditAmount", "idx_Acknowledged", "idx_AcknowledgedMailingList"})
    EXPECT_TRUE(HasIndex("donor_gifts_payments_credits", index)) << index;
  Exec("INSERT INTO donor_gifts_payments_credits (FKPayment) VALUES (4)");
  EXPECT_EQ(One("SELECT Id, FKPayment, CreditDonorId, CreditAmount, HowAcknowledged FROM donor_gifts_payments_credits"),
            "1|4|0|0|");
}

// Each list starts with the empty default; a registration under the list's key or its table
// name goes before the new one.
TEST_F(Schema28Test, TheFiveFieldListsAndTheirRegistrations) {
  // The first row has the new list's key with another table, the second the new list's table under
  // another key; both must give way to the one phonename row. The third matches neither way and
  // stays.
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('phonename', 'donor_list_oldphones')");
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('phones', 'donor_list_phonenames')");
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('giftsource', 'donor_list_gifts_sources')");
  OnlyGates({510, 511, 512, 513, 514});
  ASSERT_TRUE(UpgradeToSchema28("27"));
  // Ordering by Id shows the registrations in the order of their gates, after the untouched
  // giftsource row. The EmptyValue of 1 is the Id that the empty entry has in the list read next.
  EXPECT_EQ(Rows("SELECT [Key], DisplayName, TableName, [System], [ReadOnly], Special, DefaultValue, EmptyValue FROM "
                 "donor_lists ORDER BY Id"),
            (std::vector<std::string>{
                "giftsource|<null>|donor_list_gifts_sources|False|False|False|<null>|<null>",
                "howacknowledged|Acknowledgment Methods|donor_list_howacknowledged|True|False|False|<null>|1",
                "directedto|Directed Purposes|donor_list_directedto|True|False|False|<null>|1",
                "addressname|Address Names|donor_list_addressnames|True|False|False|<null>|1",
                "phonename|Phone Names|donor_list_phonenames|True|False|False|<null>|1",
                "emailname|Email Names|donor_list_emailnames|True|False|False|<null>|1"}));
  EXPECT_EQ(Rows("SELECT Id, [Value], [Default], [Order], [Visible] FROM donor_list_howacknowledged ORDER BY Id"),
            (std::vector<std::string>{"1||True|1|True", "2|Phone Call|False|2|True", "3|Thank You Note|False|3|True",
                                      "4|In Person|False|4|True", "5|Thank You Gift|False|5|True"}));
  EXPECT_EQ(Rows("SELECT [Value] FROM donor_list_directedto"), (std::vector<std::string>{""}));
  // The count of ten includes the empty entry. MAX on text gives the last value in alphabetical
  // order, not the one added last.
  EXPECT_EQ(One("SELECT COUNT(*), MAX([Value]) FROM donor_list_emailnames"), "10|Webmaster Email");
  // The empty entry takes the first place in the order, so place 8 is the seventh named phone.
  EXPECT_EQ(One("SELECT [Value] FROM donor_list_phonenames WHERE [Order] = 8"), "Assistant Phone");
  EXPECT_TRUE(HasIndex("donor_list_addressnames", "idx_value"));
}

// Gate 503 refused leaves the donor list query unmade while 504 still runs; a failure in 502 (a
// file without the template update query) is reported once and raised as 1717.
TEST_F(Schema28Test, ARefusedGateSkipsItsBlockAndAFailureIsReported) {
  // Access does not tell upper from lower case in table names, so this is the same table as the
  // donor_contactinfo_addresses used below.
  Exec("INSERT INTO donor_contactInfo_addresses (id, FKdonorId, address1) VALUES (1, 1, '1 Main St')");
  OnlyGates({504});
  ASSERT_TRUE(UpgradeToSchema28("27"));
  EXPECT_FALSE(HasTable("vw_donor_list_query_nosum"));
  // FKMailing 1 points to the address inserted above, from which the donor's own address columns
  // are then filled.
  Exec("INSERT INTO donor_donors (id, display, FKMailing) VALUES (1, 'Lee', 1)");
  EXPECT_EQ(One("SELECT longitude, latitude FROM donor_contactinfo_addresses"), "0|0");
  // The city and latitude are changed after the step, so their arrival at the donor shows that the
  // query copies them when it is run. Longitude keeps its default of 0.
  Exec("UPDATE donor_contactinfo_addresses SET latitude = 45.5, city = 'Ottawa'");
  Exec("EXEC sp_donor_contactInfo_update 1");
  EXPECT_EQ(One("SELECT address, citystate, address1, latitude, longitude FROM donor_donors"), "1 Main St|Ottawa|1 Main St|45.5|0");

  page().calls.clear();
  OnlyGates({502});
  try {
    UpgradeToSchema28("27");
    // FAIL returns from the test and does not throw, so the handler below cannot catch it by
    // mistake.
    FAIL() << "the file has none of the queries the gate replaces";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
  }
  const auto reports = page().Reports("Progress");
  ASSERT_EQ(reports.size(), 1u);
  // Only the beginning is compared, up to the opening bracket, since the error's own text follows
  // it. The two schema numbers are the first schema passed in and this step's target.
  EXPECT_EQ(reports[0].rfind("The database upgrade from 27 to 28 experienced an error (", 0), 0u) << reports[0];
}

}  // namespace
}  // namespace benivo::testupgrade
