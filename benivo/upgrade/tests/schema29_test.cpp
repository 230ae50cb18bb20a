// The step to schema 29: one line and ten asks of the same gate, a refused third ask skipping
// its block alone, the 250-year ranges as a table and on stored filters and lists, the contact
// procedures for one donor or all, campaign goals entered before (kept), the sample marker by the
// file's name, the two number-of-donations filters and the Null texts; and a schema-22 file
// taken through every step to 29 keeping its records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "upgrade/SmartListRepairs.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"
#include "statement_recorder.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::UpgradeToSchema29;

// Adds two helpers to the upgrade fixture: one puts the file under another name, the other chooses
// which of the step's ten blocks may run. The file, its folder, the open document and the scripted
// page come from the base class.
class Schema29Test : public UpgradeTest {
 protected:
  // The file copied under another name and opened again in its place.
  void ReopenAs(const std::string& name) {
    // Both references to the open document, the provider's and the fixture's, are dropped before
    // the file is copied, so the test itself no longer holds it open.
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    const std::string copy = (dir / name).string();
    // The copy is taken from the fixture's own file and not from an earlier copy, so a test that
    // calls this in a loop starts each time from a file the step has not touched. Overwriting lets
    // a name be used again.
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(0, true);
    doc->Load(copy, "Ada");
    doc->OpenDataStore();
    // The provider is set last, once the store is open, because the code that asks it for the
    // document executes statements on it at once.
    modProvider::SetDocumentProvider(doc);
  }
  // Answers the ten asks by position: all are refused, then the listed blocks are granted. Blocks
  // count from 1 and the answers from 0, so {1, 10} sets entries 0 and 9; a number outside 1 to 10
  // would write past the vector. The asks recorded so far are emptied too, so a second call in one
  // test begins with none.
  void OnlyBlocks(std::initializer_list<int> open) {
    page().asked.clear();
    page().byCall.assign(10, Variant(false));
    for (int block : open) page().byCall[block - 1] = Variant(true);
  }
};

// With every ask refused the step still succeeds, shows its single line and asks gate 601 ten
// times, whatever version the run started from.
TEST_F(Schema29Test, OneLineAndTheSameGateTenTimes) {
  // The step shows one line but counts for ten in the total, so the total is always the line's
  // number plus 9. From 22, the earlier steps take 43 lines, which gives 44 of 53; from 27 they
  // take 6, which gives 7 of 16. A start at 29 counts like one at 28.
  const struct {
    const char* start;
    const char* line;
  } cases[] = {{"28", "Step 1 of 10"}, {"22", "Step 44 of 53"}, {"23", "Step 30 of 39"}, {"24", "Step 25 of 34"},
               {"25", "Step 21 of 30"}, {"26", "Step 16 of 25"}, {"27", "Step 7 of 16"},  {"29", "Step 1 of 10"}};
  for (const auto& c : cases) {
    // The page is shared by all eight cases; without emptying both records the second case would
    // find twenty asks and two lines.
    page().calls.clear();
    page().asked.clear();
    page().everyGate = Variant(false);
    EXPECT_TRUE(UpgradeToSchema29(c.start));
    EXPECT_EQ(page().Steps(), (std::vector<std::string>{std::string("preparing schema 29|") + c.line})) << c.start;
    // The parentheses matter: they make ten entries of 601, where braces would make the two
    // entries 10 and 601.
    EXPECT_EQ(page().asked, std::vector<std::int32_t>(10, 601)) << c.start;
  }
}

// A plain test without the fixture, since both functions only edit the text they are given and
// need no file.
TEST(RangesReachBack250Test, TheStoredRangesExactly) {
  using modUpgrade::YearsRange;
  const std::string around = YearsRange(999, true), upToToday = YearsRange(999, false);
  const std::string back250 = "5:DateAdd(\"yyyy\",-250,Date()):";
  // Only the start of the range changes. The first "):" closes the start expression, so the text
  // two characters further on is the range's end, which is joined unchanged to the new start.
  const std::string newAround = back250 + around.substr(around.find("):") + 2);
  const std::string newUp = back250 + upToToday.substr(upToToday.find("):") + 2);
  // The other expectations are built from YearsRange itself, so this one is spelled out in full to
  // pin the stored form. Its end is one second before tomorrow's midnight: on 5 March it is 5
  // March 23:59:59.
  EXPECT_EQ(newUp, R"(5:DateAdd("yyyy",-250,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))");
  // The second case holds two ranges in one text, so a rewrite that stopped after the first would
  // fail. The two kinds of range end are each kept as they were.
  const struct {
    std::string stored, rewritten;
  } contexts[] = {
      {"payment-date:" + around, "payment-date:" + newAround},
      {"a:" + upToToday + ";b:" + around, "a:" + newUp + ";b:" + newAround},
      {"d:" + YearsRange(30, true), "d:" + YearsRange(30, true)},  // 30-year ranges stay
      {"", ""},
  };
  for (const auto& c : contexts) {
    // The function rewrites its argument in place and the table is const, hence the copy.
    std::string text = c.stored;
    modUpgrade::RangesReachBack250(text);
    EXPECT_EQ(text, c.rewritten) << c.stored;
  }
  // List parameters follow other rules than filter contexts: the function looks for single quotes,
  // and a 30-year start is widened here as well as a 999-year one, while in a context 30 years
  // stay. A start of 300 years is left alone.
  const struct {
    std::string stored, rewritten;
  } params[] = {
      {"<p v=\"DateAdd('yyyy',-30,Date())\"/><p v=\"DateAdd('yyyy',-999,Date())\"/>",
       "<p v=\"DateAdd('yyyy',-250,Date())\"/><p v=\"DateAdd('yyyy',-250,Date())\"/>"},
      {"DateAdd(\"yyyy\",-30,Date())", "DateAdd(\"yyyy\",-30,Date())"},  // double quotes are not the list's
      {"DateAdd('yyyy',-300,Date())", "DateAdd('yyyy',-300,Date())"},
  };
  for (const auto& c : params) {
    std::string text = c.stored;
    modUpgrade::ParamsReachBack250(text);
    EXPECT_EQ(text, c.rewritten) << c.stored;
  }
}

// Block 1 on stored rows (Null and the empty text as they were, every other row written back), and the third ask refused:
// saved reports get no sharing flag, the blocks after it still run.
TEST_F(Schema29Test, RangesOnStoredRowsAndARefusedThirdAsk) {
  // The three filter rows hold a range, an empty text and a Null, because the block treats the
  // last two differently: the empty text is written back, the Null is passed by.
  const std::string around = modUpgrade::YearsRange(999, true);
  Exec("INSERT INTO donor_saved_lists_filters (id, [filter], [context]) VALUES (1, 'd', " +
       modUpgrade::VToSQL(Variant("date-entered:" + around), 5) + ")");
  Exec("INSERT INTO donor_saved_lists_filters (id, [filter], [context]) VALUES (2, 'e', '')");
  Exec("INSERT INTO donor_saved_lists_filters (id, [filter], [context]) VALUES (3, 'f', NULL)");
  Exec("ALTER TABLE donor_saved_lists ADD paramsXML MEMO, settingsXML MEMO");
  // The doubled quotes are SQL escapes; the stored text has single ones, the form
  // ParamsReachBack250 looks for.
  Exec("INSERT INTO donor_saved_lists (id, paramsXML) VALUES (1, 'x DateAdd(''yyyy'',-30,Date())')");
  Exec("INSERT INTO donor_saved_lists (id, paramsXML) VALUES (2, NULL)");
  Exec("CREATE TABLE donor_saved_reports (Id COUNTER PRIMARY KEY, ReportKey TEXT(50))");
  Exec("INSERT INTO donor_saved_reports (ReportKey) VALUES ('gifts')");
  // Block 10 goes over the texts of the user table too, so the columns it works on have to be
  // there before the step runs.
  Exec("ALTER TABLE INTERNAL_users ADD [password] TEXT(255), hint TEXT(255)");
  Exec("INSERT INTO donor_saved_lists (id, paramsXML) VALUES (3, 'nothing to widen')");
  // Block 10 is granted so that the refusals between it and block 1 are shown not to end the run.
  OnlyBlocks({1, 10});
  // A failed ASSERT leaves only the lambda, not the test, so the checks below would still run and
  // report as well.
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema29("28")); });
  std::vector<std::string> writes;
  // Keeps the writes of the two rewritten columns and shortens each to what is compared: the text
  // up to the first equals sign, an ellipsis for the long value, and the text from the last WHERE,
  // which names the row.
  for (const auto& sql : statements)
    if (sql.find(" SET context=") != std::string::npos || sql.find(" SET paramsXML=") != std::string::npos)
      writes.push_back(sql.substr(0, sql.find('=') + 1) + "…" + sql.substr(sql.rfind(" WHERE ")));
  EXPECT_EQ(writes, (std::vector<std::string>{"UPDATE donor_saved_lists_filters SET context=… WHERE id=1",
                                              "UPDATE donor_saved_lists_filters SET context=… WHERE id=2",
                                              "UPDATE donor_saved_lists SET paramsXML=… WHERE id=1",
                                              "UPDATE donor_saved_lists SET paramsXML=… WHERE id=3"}))
      << "every row that is not Null is written back, changed or not";
  std::string widened = "date-entered:" + around;
  modUpgrade::RangesReachBack250(widened);
  // The third row still reads <null> and the second is empty, so the two are told apart after the
  // run.
  EXPECT_EQ(Rows("SELECT [context] FROM donor_saved_lists_filters ORDER BY id"),
            (std::vector<std::string>{widened, "", "<null>"}));
  // The columns are joined by bars, so a bare "||" is three empty texts; a Null left in any of
  // them would read <null>.
  EXPECT_EQ(Rows("SELECT paramsXML, settingsXML, [query] FROM donor_saved_lists ORDER BY id"),
            (std::vector<std::string>{"x DateAdd('yyyy',-250,Date())||", "||", "nothing to widen||"}))
      << "block 10 empties the Nulls after block 1 passed the Null by";
  EXPECT_EQ(Columns("SELECT * FROM donor_saved_reports"), "Id ReportKey");
}

// The procedures are run after the step, first for donor 2 alone and then with 0, which stands for
// all donors.
TEST_F(Schema29Test, TheFirstContactProcedureServesOneDonorOrAll) {
  // The fixture's tables lack the columns that the contact procedures fill, so the test adds them
  // by hand before block 2 is run.
  Exec("ALTER TABLE donor_contactInfo_addresses ADD latitude DOUBLE DEFAULT 0, longitude DOUBLE DEFAULT 0");
  Exec("ALTER TABLE donor_donors ADD latitude DOUBLE DEFAULT 0, longitude DOUBLE DEFAULT 0");
  Exec("ALTER TABLE donor_donors ADD FKPhone2 LONG DEFAULT 0, FKAddress2 LONG DEFAULT 0, FKEmail2 LONG DEFAULT 0, "
       "FKPhone3 LONG DEFAULT 0, FKAddress3 LONG DEFAULT 0, FKEmail3 LONG DEFAULT 0");
  for (const char* n : {"2", "3"})
    for (const char* c : {"addresslines", "citystate", "addressName", "city", "state", "zip", "emailName", "email",
                          "phoneName", "phone", "country"})
      Exec(std::string("ALTER TABLE donor_donors ADD ") + c + n + " TEXT(255)");
  // These names carry the number in the middle, as in address2line1, so the loop above, which puts
  // it at the end, cannot make them.
  for (const char* n : {"2", "3"})
    Exec(std::string("ALTER TABLE donor_donors ADD address") + n + "line1 TEXT(255), address" + n + "line2 TEXT(255)");
  // Each donor gets an address with its own street and latitude, such as "2 Main St" and 2.5 for
  // donor 2, so a value copied from another donor's address would show. The mailing and the second
  // address point to the same row, which lets both procedures be checked against one set of
  // values.
  for (int d = 1; d <= 3; ++d) {
    const std::string id = std::to_string(d);
    Exec("INSERT INTO donor_contactInfo_addresses (id, FKdonorId, address1, city, latitude) VALUES (" + id + ", " + id +
         ", '" + id + " Main St', 'Town', " + id + ".5)");
    Exec("INSERT INTO donor_donors (id, display, FKMailing, FKAddress2) VALUES (" + id + ", 'D" + id + "', " + id + ", " +
         id + ")");
  }
  OnlyBlocks({2});
  ASSERT_TRUE(UpgradeToSchema29("28"));
  Exec("EXEC sp_donor_contactInfo_update 2");
  // Donors 1 and 3 keep the empty address and the latitude default of 0, which proves that the
  // argument limits the update.
  EXPECT_EQ(Rows("SELECT id, address1, latitude FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"1||0", "2|2 Main St|2.5", "3||0"}));
  Exec("EXEC sp_donor_contactInfo_update 0");
  Exec("EXEC sp_donor_contactInfo_update2 0");
  EXPECT_EQ(Rows("SELECT id, address1, latitude, address2line1 FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"1|1 Main St|1.5|1 Main St", "2|2 Main St|2.5|2 Main St",
                                      "3|3 Main St|3.5|3 Main St"}));
}

// The new columns on rows that were there before: the flags false, the texts empty, the mode 0,
// the two dates the donor's last action (a Null one staying Null), each date and list id
// indexed; and a donor added afterwards without naming them takes the empty texts, so the
// NOT NULL columns refuse no later insert.
TEST_F(Schema29Test, NewColumnsFillTheRowsThereAndTakeTheirDefaultsAfter) {
  // The time of day is part of the value, so a step that copied only the date would fail the
  // comparison below.
  Exec("INSERT INTO donor_donors (id, display, dateLastAction) VALUES (1, 'Acted', #2024-02-29 10:30:00#)");
  Exec("INSERT INTO donor_donors (id, display, dateLastAction) VALUES (2, 'Never', NULL)");
  Exec("CREATE TABLE donor_saved_reports (Id COUNTER PRIMARY KEY, ReportKey TEXT(50))");
  Exec("INSERT INTO donor_saved_reports (ReportKey) VALUES ('gifts')");
  Exec("CREATE TABLE donor_gifts_payments_credits (id COUNTER PRIMARY KEY, FKDonorId LONG)");
  Exec("INSERT INTO donor_gifts_payments_credits (FKDonorId) VALUES (1)");
  Exec("INSERT INTO donor_list_mailinglists ([value]) VALUES ('Newsletter')");
  OnlyBlocks({3, 4, 5, 6});
  ASSERT_TRUE(UpgradeToSchema29("28"));

  EXPECT_EQ(One("SELECT [Shared] FROM donor_saved_reports"), "False");
  EXPECT_EQ(One("SELECT ExcludeFromDonationDonorOverallGiving FROM donor_gifts_payments_credits"), "False");
  EXPECT_EQ(One("SELECT emailservicelistid, emailservicemode FROM donor_list_mailinglists"), "|0");
  // The two dates are compared with dateLastAction inside the query, so no date format enters the
  // expectation. A comparison with Null yields Null rather than True, so donor 2 needs the IS NULL
  // columns to show that its dates are really Null.
  const std::string columns = "id, emailserviceid, emailserviceemail, emailservicestatus, facebook, twitter, linkedin, "
                              "emailservicedatelastupdate = dateLastAction, mailinglistdatelastupdate = dateLastAction, "
                              "emailservicedatelastupdate IS NULL, mailinglistdatelastupdate IS NULL";
  EXPECT_EQ(Rows("SELECT " + columns + " FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"1|||||||True|True|False|False", "2|||||||<null>|<null>|True|True"}));
  // Names none of the new columns, so the row depends wholly on their defaults.
  Exec("INSERT INTO donor_donors (id, display) VALUES (3, 'Later')");
  Exec("INSERT INTO donor_list_mailinglists ([value]) VALUES ('Appeal')");
  EXPECT_EQ(One("SELECT emailserviceid, emailserviceemail, emailservicestatus, facebook, twitter, linkedin "
                "FROM donor_donors WHERE id = 3"),
            "|||||");
  EXPECT_EQ(One("SELECT emailservicelistid, emailservicemode FROM donor_list_mailinglists WHERE [value] = 'Appeal'"),
            "|0");
  const auto donorIndexes = IndexNames("donor_donors");
  for (const char* index : {"idx_emailservicedatelastupdate", "idx_mailinglistdatelastupdate"})
    EXPECT_NE(std::find(donorIndexes.begin(), donorIndexes.end(), index), donorIndexes.end()) << index;
  const auto listIndexes = IndexNames("donor_list_mailinglists");
  EXPECT_NE(std::find(listIndexes.begin(), listIndexes.end(), "idx_emailservicelistid"), listIndexes.end());
}

// Goals and completion entered before schema 29 stay; a Null becomes 0.
TEST_F(Schema29Test, CampaignBudgetsKeepTheGoalsEnteredBefore) {
  Exec("INSERT INTO donor_campaigns (id, [value], goal, completed) VALUES (1, 'Spring', 5000, 1200)");
  Exec("INSERT INTO donor_campaigns (id, [value], goal, completed) VALUES (2, 'Fall', NULL, NULL)");
  // The fund list is the control: only the campaign list may become special, and an update without
  // its condition would change both rows.
  Exec("INSERT INTO donor_lists ([Key], Special) VALUES ('campaign', 0)");
  Exec("INSERT INTO donor_lists ([Key], Special) VALUES ('fund', 0)");
  OnlyBlocks({7});
  ASSERT_TRUE(UpgradeToSchema29("28"));
  EXPECT_EQ(Rows("SELECT id, goal, completed, budgetedexpenses, actualexpenses FROM donor_campaigns ORDER BY id"),
            (std::vector<std::string>{"1|5000|1200|0|0", "2|0|0|0|0"}));
  EXPECT_EQ(Rows("SELECT [Key], Special FROM donor_lists ORDER BY Id"),
            (std::vector<std::string>{"campaign|True", "fund|False"}));
}

// The marker depends on the exact letters "bv-tr.bds" in the name: text before them does no harm,
// but capitals or a suffix before the extension leave the file unmarked.
TEST_F(Schema29Test, OnlyTheSampleFileIsMarked) {
  const struct {
    const char* name;
    const char* marked;
  } cases[] = {{"bv-tr.bds", "1"}, {"my bv-tr.bds", "1"}, {"BV-TR.BDS", "0"}, {"bv-tr-copy.bds", "0"}};
  for (const auto& c : cases) {
    // Where file names ignore case, as on Windows by default, the third name is the first case's
    // file, already marked. The fresh copy written over it is what lets that case count 0.
    ReopenAs(c.name);
    OnlyBlocks({8});
    ASSERT_TRUE(UpgradeToSchema29("28"));
    EXPECT_EQ(One("SELECT COUNT(*) FROM INTERNAL_settings WHERE settingName = 'sample_database' AND settingValue = '1'"),
              c.marked)
        << c.name;
  }
}

// A filter is changed only when both its parent and its name match: parent 1911 turns into the
// previous year's filter and 1912 into the current year's. Row 3 has the right parent with another
// name, row 4 the right name with another parent, and both keep their Null context and
// description.
TEST_F(Schema29Test, NumberOfDonationsFiltersAndNullTexts) {
  for (const char* f : {"(1, 1911, 'giving-any-payment-date')", "(2, 1912, 'giving-any-payment-date')",
                        "(3, 1911, 'payment-date')", "(4, 5, 'giving-any-payment-date')"})
    Exec(std::string("INSERT INTO donor_saved_lists_filters (id, parent, [filter]) VALUES ") + f);
  Exec("ALTER TABLE INTERNAL_users ADD [password] TEXT(255), hint TEXT(255)");
  Exec("INSERT INTO INTERNAL_users (userId, fullName, [password], hint, signin) VALUES (5, NULL, 'p', NULL, NULL)");
  Exec("ALTER TABLE donor_saved_lists ADD paramsXML MEMO, settingsXML MEMO");
  OnlyBlocks({9, 10});
  ASSERT_TRUE(UpgradeToSchema29("28"));
  EXPECT_EQ(Rows("SELECT id, [filter], [context], [description] FROM donor_saved_lists_filters ORDER BY id"),
            (std::vector<std::string>{
                "1|giving-number-gifts-previous-year|giving-number-gifts-previous-year:1:0:|previous year number of "
                "donations is greater than #DOUBLE#0#/DOUBLE#",
                "2|giving-number-gifts-current-year|giving-number-gifts-current-year:1:0:|current year number of "
                "donations is greater than #DOUBLE#0#/DOUBLE#",
                "3|payment-date|<null>|<null>", "4|giving-any-payment-date|<null>|<null>"}));
  // The three Null texts come back empty, while the password that was there stays.
  EXPECT_EQ(One("SELECT fullName, [password], hint, signin FROM INTERNAL_users WHERE userId = 5"), "|p||");
}

// A schema-22 file through every step to 29 as one run: the lines count on without a gap to 44 of
// 53, and the donors, gifts, payments, custom values and lists the steps do not change are all
// still there, table by table (custom fields and card codes followed to their new places).
TEST_F(Schema29Test, AWholeRunFrom22KeepsTheRecords) {
  SeedRecordsToKeep();
  Exec("INSERT INTO donor_campaigns (id, [value], goal, completed) VALUES (1, 'Spring', 5000, 1200)");
  // The number also serves as a digit in the amounts and dates, so donor 2 gets 20 and 2024-01-02.
  // The pattern holds for one-digit numbers only.
  for (int d = 1; d <= 3; ++d) {
    const std::string id = std::to_string(d);
    Exec("INSERT INTO donor_gifts_payments_transactions (FKPayment, amount, lastactionby, transactiondate) VALUES (" +
         id + ", " + id + "0, " + id + ", #2024-01-0" + id + "#)");
    Exec("INSERT INTO actions_actions (actionId, actionGroup, actionOwner, actiondatetimeprimary) VALUES (" + id +
         ", 'Note', " + id + ", #2024-02-0" + id + "#)");
    Exec("INSERT INTO actions_assignments (assignFKActionId, assignIsUser, assignFKId) VALUES (" + id + ", 0, " + id + ")");
  }
  RunFrom22Through(29, [this] { SetCardFields(); });

  std::vector<std::string> numbers;
  // The marker "|Step " is six characters long, so "preparing schema 29|Step 44 of 53" leaves "44
  // of 53".
  for (const auto& line : page().Steps()) numbers.push_back(line.substr(line.find("|Step ") + 6));
  // The lines before the last step add up to 43 and its own is the 44th; the total of 53 counts
  // that step as ten.
  ASSERT_EQ(numbers.size(), 44u) << "every gate open: 14 lines of the step to 23, then 5, 4, 5, 9, 6 and 1";
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::to_string(i + 1) + " of 53");

  EXPECT_EQ(Rows("SELECT id, display, custom1, custom51, FKcustom100, createdBy, facebook, latitude FROM donor_donors "
                 "ORDER BY id"),
            (std::vector<std::string>{"1|Donor 1|text 1|5/1/2021|2|1||0", "2|Donor 2|text 2|5/2/2021|1|2||0",
                                      "3|Donor 3|text 3|5/3/2021|1|3||0"}));
  EXPECT_EQ(Rows("SELECT id, donorId, FKcreditId, custom1, createdBy, lastAction FROM donor_gifts ORDER BY id"),
            (std::vector<std::string>{"1|1|1|g1|1|Edited", "2|2|2|g2|2|Edited", "3|3|3|g3|3|Edited"}));
  EXPECT_EQ(Rows("SELECT id, giftId, expectedAmount, actualAmount, creditCardType FROM donor_gifts_payments ORDER BY id"),
            (std::vector<std::string>{"1|1|10|10|5", "2|2|20|20|6", "3|3|30|30|2"}));
  EXPECT_EQ(Rows("SELECT [value] FROM donor_list_custom100 ORDER BY id"), (std::vector<std::string>{"", "North"}));
  // The inserts above do not name actionLastAction, yet after the run each action reads Created.
  EXPECT_EQ(Rows("SELECT actionId, actionLastAction FROM actions_actions ORDER BY actionId"),
            (std::vector<std::string>{"1|Created", "2|Created", "3|Created"}));
  EXPECT_EQ(One("SELECT goal, completed, budgetedexpenses FROM donor_campaigns"), "5000|1200|0");
  // A column count of 0 means that the width of that query is not checked, only its rows.
  const struct {
    const char* query;
    long columns;
  } queries[] = {{"vw_donor_donation_history", 178}, {"vw_donor_donation_transaction_history", 178},
                 {"vw_donor_gift_list_query", 160}, {"vw_donor_gift_payments_query", 166},
                 {"vw_donor_gift_payment_query", 52}, {"vw_donor_list_query_nosum", 0}};
  for (const auto& q : queries) {
    const std::string columns = Columns(std::string("SELECT * FROM ") + q.query);
    // Columns joins the names with single spaces, so the count is the number of spaces plus one:
    // "Id ReportKey" has one space and two columns.
    if (q.columns) EXPECT_EQ(std::count(columns.begin(), columns.end(), ' ') + 1, q.columns) << q.query;
    // The file has three gifts with one payment each, so a join that doubled or lost a row would
    // change the count.
    EXPECT_EQ(One(std::string("SELECT COUNT(*) FROM ") + q.query), "3") << q.query;
  }
  // Step 15 gave every donor its group aggregates: none of them is in a group.
  EXPECT_EQ(Rows("SELECT PaymentID, AnonymousDisplay, createdBy, GroupNameString FROM vw_donor_donation_history ORDER BY "
                 "PaymentID"),
            (std::vector<std::string>{"1|Donor 1|1|", "2|Donor 2|2|", "3|Donor 3|3|"}));
}

}  // namespace
}  // namespace benivo::testupgrade
