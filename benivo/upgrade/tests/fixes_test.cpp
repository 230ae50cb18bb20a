// Step 1 of the schema-23 step: the one-time fixes, each recorded by its key once all its
// statements ran; run twice, with keys already holding values, and after a fix failed half-way.
#include <gtest/gtest.h>

#include <algorithm>

#include "com/error.h"
#include "upgrade/modUpgrade.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::UpgradeToSchema23;

// The order matters as well as the spelling: Recorded() lists keys in array order, so the failure
// tests below can say how far a run got from a count or a prefix. The first twelve entries are
// fixes 1 to 12, QuickBooks_Phase2_Update is fix 13, and add_pledge_reminder_mailing_template is
// fix 20. A new key put in the middle shifts each of these numbers and the total of 26.
const char* const kFixKeys[] = {"fix_query_import_primarycontact",
                                "fix_smartlist_default",
                                "fix_deceased_status",
                                "fix_account_fund_length",
                                "fix_gift_appeal_values",
                                "fix_gift_campaign_values",
                                "fix_deleted_donation_queries",
                                "fix_mailing_template_queries",
                                "add_donation_transaction_query",
                                "add_smartlist_filter_module_fields",
                                "add_hidden_donor_mailing_list",
                                "fix_yearly_donation_query",
                                "QuickBooks_Phase2_Update",
                                "fix_yearly_monthly_donation_queries",
                                "fix_donor_gifts_payments_payment_type_information",
                                "update_queries_next_payment",
                                "update_vw_donor_list_query_add_jobtitle",
                                "update_donation_queries_payment_info",
                                "update_unacknowledged_donations_smartlist_criteria",
                                "add_pledge_reminder_mailing_template",
                                "fix_director_of_operations_job_title",
                                "update_donation_queries_checkdate",
                                "update_donor_lists_custom_fields_update_queries",
                                "add_prefix_attributes_table",
                                "update_donation_queries_households",
                                "update_donor_queries_households"};

// Each test starts from the same schema-22 state, with gate 1 as the one open gate. Rows22() is
// called only by the test that checks the results row by row; the others insert just what they
// need.
class FixesTest : public UpgradeTest {
 protected:
  void SetUp() override {
    UpgradeTest::SetUp();
    // A schema-22 database has its filter columns only once fix 10 has run.
    Exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleId");
    Exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleDisplay");
    // Gates without an entry of their own answer False, so the later steps cannot change the rows
    // that these tests compare.
    page().everyGate = Variant(false);
    page().gates[1] = Variant(true);
  }
  // Returns the keys that count as applied, in the order of kFixKeys and not in the order they
  // were written.
  std::vector<std::string> Recorded() {
    std::vector<std::string> keys;
    for (const char* key : kFixKeys) {
      Variant v = com::Get(doc, "Setting", std::string(key));
      // Uses the same rule that the test on key values checks: a missing setting or an empty text
      // is still due, while any other value counts, Null included, because a Null is neither Empty
      // nor a string.
      if (!v.IsEmpty() && !(v.IsString() && v.RawString().empty())) keys.push_back(key);
    }
    return keys;
  }
  // Puts in broken rows next to rows that a fix must leave alone, so a fix that reaches too far
  // shows up as well as one that does nothing.
  void Rows22() {
    // Fix 1: organization 20's contact belongs to organization 21; 22's to itself; 23's has no
    // individual row; 24's individual has no organization.
    for (int id : {20, 21, 22, 23, 24}) Exec("INSERT INTO donor_ext_orgs (FKdonorId) VALUES (" + std::to_string(id) + ")");
    // Contact 30 is listed under organization 21, so this link is the one expected to become 0.
    // The next three have to survive: 31 really belongs to 22, 39 has no row to compare with, and
    // the organization of 32 is Null.
    Exec("UPDATE donor_ext_orgs SET FKprimaryContact = 30 WHERE FKdonorId = 20");
    Exec("UPDATE donor_ext_orgs SET FKprimaryContact = 31 WHERE FKdonorId = 22");
    Exec("UPDATE donor_ext_orgs SET FKprimaryContact = 39 WHERE FKdonorId = 23");
    Exec("UPDATE donor_ext_orgs SET FKprimaryContact = 32 WHERE FKdonorId = 24");
    Exec("INSERT INTO donor_ext_inds (FKdonorId, FKorg) VALUES (30, 21)");
    Exec("INSERT INTO donor_ext_inds (FKdonorId, FKorg) VALUES (31, 22)");
    Exec("INSERT INTO donor_ext_inds (FKdonorId, FKorg) VALUES (32, NULL)");
    // Fix 5: gifts on source 0, 1, Null, an existing 2 and a missing 7.
    Exec("INSERT INTO donor_list_gifts_sources (id, [value]) VALUES (2, 'Mail')");
    // Only 7 points at nothing and is expected to become 1. The values 0 and 1 have no row in the
    // sources table either, yet they must stay as they are, and so must Null.
    for (const char* source : {"0", "1", "NULL", "2", "7"})
      Exec(std::string("INSERT INTO donor_gifts (donorId, FKSource) VALUES (1, ") + source + ")");
    // Fix 15: a check payment carrying the fields of other methods.
    Exec("INSERT INTO donor_gifts_payments (giftId, paymentType, checkNumber, checkDate, creditNameOnCard, "
         "creditExpiresYear, equipmentModel, transactionId, securityCompany, securityShares, [description]) VALUES "
         "(1, 3, '1001', #2020-03-04#, 'A. Card', 2031, 'Model T', 'T-9', 'Stocks Inc', 5, 'a check')");
    // Fix 19: the criterion twice; fix 21: the misspelt title.
    for (int i = 0; i < 2; ++i)
      Exec("INSERT INTO donor_saved_lists_filters (parent, setid, [filter], [context]) VALUES (1918, 1, "
           "'actual-amount', 'actual-amount:1:$0.00:')");
    Exec("INSERT INTO donor_list_titles ([value]) VALUES ('Diector of Operations')");
    Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('prefix', 'donor_list_prefix_old')");
    // The two key forms lead to different tables: custom9 should get an update statement on
    // donor_donors with FKCustom9, gifts_custom12 one on donor_gifts with FKCustom12.
    Exec("INSERT INTO donor_lists ([Key]) VALUES ('custom9')");
    Exec("INSERT INTO donor_lists ([Key]) VALUES ('gifts_custom12')");
  }
};

// The first run is checked fix by fix against Rows22(), the second only for having changed
// nothing.
TEST_F(FixesTest, EveryFixRunsOnceAndIsRecordedByItsKey) {
  Rows22();
  ASSERT_TRUE(UpgradeToSchema23());
  EXPECT_EQ(Recorded().size(), 26u);
  // Organization 21 never had a contact and reads 0 as well; of the links set by Rows22(), only
  // that of 20 is gone.
  EXPECT_EQ(Rows("SELECT FKdonorId, FKprimaryContact FROM donor_ext_orgs ORDER BY FKdonorId"),
            (std::vector<std::string>{"20|0", "21|0", "22|31", "23|39", "24|32"}));
  EXPECT_EQ(Rows("SELECT FKSource FROM donor_gifts ORDER BY id"),
            (std::vector<std::string>{"0", "1", "<null>", "2", "1"}));
  // Payment type 3 keeps its check number and date. The seven fields after them are reset, texts
  // to empty and numbers to 0, which gives the empty places and the two zeros in the expected
  // line; even the description 'a check' goes.
  EXPECT_EQ(One("SELECT checkNumber, checkDate, creditNameOnCard, creditExpiresYear, equipmentModel, transactionId, "
                "securityCompany, securityShares, [description] FROM donor_gifts_payments"),
            "1001|3/4/2020||0||||0|");
  // Two equal criteria go in under setid 1 and one comes out under setid 10000, so the fix has to
  // replace the rows and not just update them, which would leave two.
  EXPECT_EQ(Rows("SELECT setid, includes, [description] FROM donor_saved_lists_filters WHERE parent = 1918"),
            (std::vector<std::string>{"10000|True|donation amount is greater than $0.00"}));
  EXPECT_EQ(Rows("SELECT [value] FROM donor_list_titles"), (std::vector<std::string>{"Director of Operations"}));
  EXPECT_EQ(Rows("SELECT [Value], [Default], [Order], Visible FROM donor_list_prefixes ORDER BY Id"),
            (std::vector<std::string>{"|True|1|True", "Mr.|False|2|True", "Mrs.|False|3|True", "Ms.|False|4|True",
                                      "Dr.|False|5|True"}));
  EXPECT_EQ(Rows("SELECT DisplayName, TableName, EmptyValue FROM donor_lists WHERE [Key] = 'prefix'"),
            (std::vector<std::string>{"Prefixes|donor_list_prefixes|1"}));
  EXPECT_EQ(Rows("SELECT [Key], EmptyValue, UpdateQuery1 FROM donor_lists WHERE [Key] IN ('custom9', 'gifts_custom12') ORDER BY [Key]"),
            (std::vector<std::string>{"custom9|1|UPDATE donor_donors SET FKCustom9 = ## WHERE FKCustom9=%%;",
                                      "gifts_custom12|1|UPDATE donor_gifts SET FKCustom12 = ## WHERE FKCustom12=%%;"}));
  EXPECT_EQ(One("SELECT id, [value], visible, FKtemplate FROM donor_list_mailinglists"), "1000|Donor Letters|False|1");
  EXPECT_TRUE(HasTable("donor_list_classes"));
  // The letter stands on the schema-22 template table, the mailing manager not asked.
  EXPECT_EQ(Rows("SELECT [name], [type], listid, textcontent FROM donor_mailing_templates"),
            (std::vector<std::string>{"Pledge Reminder|4|0|"}));
  EXPECT_TRUE(donors->calls.empty());

  // Again: every key holds its date, so nothing runs (fix 10's columns and fix 11's row would
  // otherwise fail, and the title would be corrected again).
  Exec("INSERT INTO donor_list_titles ([value]) VALUES ('Diector of Operations')");
  // Makes the last check of this test speak for the second run alone.
  donors->calls.clear();
  ASSERT_TRUE(UpgradeToSchema23());
  // The new misspelt row stays because the key is already recorded; a second pass of fix 21 would
  // have made both rows read the same.
  EXPECT_EQ(Rows("SELECT [value] FROM donor_list_titles ORDER BY id"),
            (std::vector<std::string>{"Director of Operations", "Diector of Operations"}));
  EXPECT_TRUE(donors->calls.empty());
}

// What decides is whether the setting holds something, not what it says: "0" and "no" block the
// fix just as a date does.
TEST_F(FixesTest, AKeyHoldingAnyValueCountsAsAppliedAndOnlyTheEmptyTextIsDue) {
  const struct {
    const char* value;  // nullptr: a row holding Null
    bool due;
  } cases[] = {{"", true}, {"0", false}, {"no", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "Null");
    // One() below reads a single title, so each round has to begin with exactly one misspelt row.
    Exec("DELETE FROM donor_list_titles");
    Exec("INSERT INTO donor_list_titles ([value]) VALUES ('Diector of Operations')");
    // Clears the keys left by the previous round, which would otherwise settle this one; the
    // schema number is kept.
    Exec("DELETE FROM INTERNAL_settings WHERE settingName <> 'db_schema'");
    // With the other 25 keys settled, the title fix is the only one that can run, and its effect
    // on the title shows whether the value counted as due.
    for (const char* key : kFixKeys)
      if (std::string(key) != "fix_director_of_operations_job_title")
        com::Put(doc, "Setting", std::string(key), std::string("done"));
    // Written as SQL so that the nullptr case stores a real Null through the bare word NULL, while
    // the other values go in as quoted text.
    Exec(std::string("INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES "
                     "('fix_director_of_operations_job_title', ") +
         (c.value ? "'" + std::string(c.value) + "'" : std::string("NULL")) + ")");
    ASSERT_TRUE(UpgradeToSchema23());
    EXPECT_EQ(One("SELECT [value] FROM donor_list_titles"),
              c.due ? "Director of Operations" : "Diector of Operations");
  }
  EXPECT_TRUE(donors->calls.empty());
}

// A fix that breaks off keeps what its statements had already done, but not its key. The next run
// therefore starts it from the top and has to cope with its own leftovers.
TEST_F(FixesTest, AFailedFixStaysDueAndRunsAgainFromItsFirstStatement) {
  Exec("DROP TABLE donor_transaction_batch");  // fix 13 fails after it made its table and index
  try {
    UpgradeToSchema23();
    FAIL() << "fix 13 went through without the batch table";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
  }
  // The end of the range is exclusive: begin + 12 is the entry of fix 13 itself, so the list stops
  // at fix_yearly_donation_query.
  std::vector<std::string> first12(std::begin(kFixKeys), std::begin(kFixKeys) + 12);
  EXPECT_EQ(Recorded(), first12);
  EXPECT_TRUE(HasTable("donor_list_classes"));
  const auto indexes = IndexNames("donor_list_classes");
  EXPECT_NE(std::find(indexes.begin(), indexes.end(), "index1"), indexes.end());
  // This row marks the table of the failed attempt. If the second run kept that table, the count
  // further down would be 1 instead of 0.
  Exec("INSERT INTO donor_list_classes ([Value]) VALUES ('left from the failed attempt')");

  // Restores the missing table so that the second run can get past the point where the first one
  // stopped.
  Exec("CREATE TABLE donor_transaction_batch (id COUNTER PRIMARY KEY, [name] TEXT(50))");
  ASSERT_TRUE(UpgradeToSchema23());
  EXPECT_EQ(Recorded().size(), 26u);
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_list_classes"), "0");  // dropped and made again
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_list_mailinglists"), "1");  // fix 11 ran once
}

// Here the failure comes from an insert and not from a missing table, and it must stop the step in
// the same way: no key for fix 20, no later fix, one report line.
TEST_F(FixesTest, AFailingTemplateStoreLeavesItsFixDueAndFailsTheStep) {
  // A template table that refuses the letter: it asks for a category the letter does not give.
  Exec("ALTER TABLE donor_mailing_templates ADD FKCategory LONG NOT NULL");
  try {
    UpgradeToSchema23();
    FAIL() << "the step went on without its letter";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
  }
  const auto recorded = Recorded();
  // Nineteen keys means that fixes 1 to 19 are recorded and the run stopped at the twentieth, the
  // letter.
  EXPECT_EQ(recorded.size(), 19u);
  EXPECT_EQ(recorded.back(), "update_unacknowledged_donations_smartlist_criteria");
  const auto reports = page().Reports("Progress");
  // Has to be an ASSERT, since the next line reads the first element.
  ASSERT_EQ(reports.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this compares the
  // beginning of the line and leaves the error text in the brackets open.
  EXPECT_EQ(reports[0].rfind("The database upgrade from 22 to 23 experienced an error (", 0), 0u) << reports[0];
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_mailing_templates"), "0");
}

// Fixes 12 and 14 both due: the yearly comparison is left at fix 14's form, which leaves out
// deleted gifts (fix 12's counts them).
TEST_F(FixesTest, TheYearlyComparisonIsLeftAtTheFormOfItsLastFix) {
  // Gift 1 is live and gift 2 deleted, with payments of 100 and 50 this year. If the deleted gift
  // were counted, the total would be 150 instead of 100.
  Exec("INSERT INTO donor_gifts (id, donorId, deleted) VALUES (1, 1, 0)");
  Exec("INSERT INTO donor_gifts (id, donorId, deleted) VALUES (2, 1, -1)");
  Exec("INSERT INTO donor_gifts_payments (giftId, actualAmount, actualDate) VALUES (1, 100, Date())");
  Exec("INSERT INTO donor_gifts_payments (giftId, actualAmount, actualDate) VALUES (2, 50, Date())");
  ASSERT_TRUE(UpgradeToSchema23());
  // The arguments are the donor and the number of years to look back.
  const auto rows = Rows("EXEC sp_donor_donation_comparison_yearly 1, 1");
  ASSERT_EQ(rows.size(), 1u);
  // The first column depends on the day the test runs, so the comparison starts at the first
  // separator.
  EXPECT_EQ(rows[0].substr(rows[0].find('|')), "|100|100");  // this year: the average and the donor's total
  // No years back: this year is compared, and so is a later one that holds payments, but not last year.
  Exec("INSERT INTO donor_gifts_payments (giftId, actualAmount, actualDate) VALUES (1, 40, DateAdd(\"yyyy\", 1, Date()))");
  Exec("INSERT INTO donor_gifts_payments (giftId, actualAmount, actualDate) VALUES (1, 70, DateAdd(\"yyyy\", -1, Date()))");
  std::vector<std::string> totals;
  for (const auto& row : Rows("EXEC sp_donor_donation_comparison_yearly 1, 0")) totals.push_back(row.substr(row.find('|')));
  // Makes the check independent of the order of the rows. The sort is by text, so "|100|100" comes
  // before "|40|40".
  std::sort(totals.begin(), totals.end());
  EXPECT_EQ(totals, (std::vector<std::string>{"|100|100", "|40|40"}));
}

// Checks the letter by its opening, three passages, its paragraph count and its last character, so
// a change elsewhere in the text can go unnoticed here.
TEST_F(FixesTest, ThePledgeReminderIsOneRtfLetterOfMergeFields) {
  page().gates.clear();
  page().gates[1] = Variant(true);
  ASSERT_TRUE(UpgradeToSchema23());
  const std::string content = One("SELECT content FROM donor_mailing_templates WHERE [name] = 'Pledge Reminder'");
  EXPECT_EQ(content.rfind("{\\rtf1\\ansi\\deflang1033\\ftnbj\\uc1\\deff1{\\fonttbl{\\f0 \\froman", 0), 0u);
  EXPECT_NE(content.find("\\sbkpage\\pgncont\\pgndec\\plain\\plain\\f1\\fs24\\pard {\\field\\fldlock{\\*\\fldinst"
                         "\\hich\\f2\\loch\\f2\\fs22 MERGEFIELD todaysdatelong}{\\fldrslt\\hich\\f2\\loch\\f2\\fs22 "
                         "General : Today's Date - Jan 1, 2000}}\\hich\\f2\\loch\\f2\\fs22\\par \\par {"),
            std::string::npos);
  EXPECT_NE(content.find("\\par Dear {\\field\\fldlock{\\*\\fldinst MERGEFIELD general-salutationformal}{\\fldrslt "
                         "General : Salutation - Formal}}:\\par "),
            std::string::npos);
  EXPECT_NE(content.find("{\\field\\fldlock{\\*\\fldinst\\fs20 MERGEFIELD myorganization-website}{\\fldrslt\\fs20 "
                         "My Organization : Website}}\\fs20\\par }"),
            std::string::npos);
  // Paragraph marks separate paragraphs, so the count starts at 1 and 22 marks give 23. The blank
  // in the search text keeps \pard, which is a different control word, from being counted.
  std::size_t paragraphs = 1;
  for (std::size_t at = content.find("\\par "); at != std::string::npos; at = content.find("\\par ", at + 1))
    ++paragraphs;
  EXPECT_EQ(paragraphs, 23u);
  // An RTF document is one group in braces, so a letter that was cut short would not end with this
  // character.
  EXPECT_EQ(content.back(), '}');
}

}  // namespace
}  // namespace benivo::testupgrade
