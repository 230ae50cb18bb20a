// The step to schema 27: its lines and gates, the list captions, card codes and widened saved
// filter ranges, the sound-alike keys (compared with a walk over the donors), the plain text of
// notes, the number and amount custom fields with their definitions' order, the receipting
// columns, flags, defaults and letter, the honorarium titles and unique values; and a schema-22
// file taken through every step to 27.
#include <gtest/gtest.h>

#include <algorithm>

#include "services/SoundEx.h"
#include "upgrade/Schema27.h"
#include "upgrade/SmartListRepairs.h"
#include "upgrade/UpgradeSql.h"
#include "upgrade/modUpgrade.h"
#include "statement_recorder.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::UpgradeToSchema27;

class Schema27Test : public UpgradeTest {
 protected:
  void ToSchema26() {
    RunFrom22Through(26);
    ClearPage();
  }
  std::string Setting(const std::string& key) { return ValueText(com::Get(doc, "Setting", key)); }
};

TEST_F(Schema27Test, TheProgressLinesAndGates) {
  OnlyGates({});
  EXPECT_TRUE(UpgradeToSchema27("24"));
  EXPECT_EQ(page().Steps(), (std::vector<std::string>{
                                "preparing schema 27|Step 10 of 34", "adding 'do not solicit'|Step 11 of 34",
                                "custom field database changes|Step 12 of 34",
                                "updating schema for saved report formats|Step 13 of 34",
                                "updating schema for file attachment|Step 14 of 34", "soundex database changes|Step 15 of 34",
                                "improved receipting changes|Step 16 of 34",
                                "improved honoraria and memorial changes|Step 17 of 34",
                                "updating schema for notes searching|Step 18 of 34"}));
  std::vector<std::int32_t> gates;
  for (std::int32_t n = 401; n <= 420; ++n) gates.push_back(n);
  EXPECT_EQ(page().asked, gates);
}

// Gate 402 closed skips only its own caption; a second run of the column gate fails once, with
// the step's report and error 1717.
TEST_F(Schema27Test, PreparingSkipsAClosedGateAloneAndARerunFails) {
  Exec("INSERT INTO donor_lists ([Key], DisplayName) VALUES ('followup', 'Follow-ups')");
  Exec("INSERT INTO donor_lists ([Key], DisplayName) VALUES ('state', 'States')");
  Exec("INSERT INTO donor_gifts_payments (id, creditCardType) VALUES (1, 0)");
  Exec("INSERT INTO donor_gifts_payments (id, creditCardType) VALUES (2, 4)");
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee')");
  OnlyGates({401, 403, 405});
  ASSERT_TRUE(UpgradeToSchema27("26"));
  EXPECT_EQ(Rows("SELECT [Key], DisplayName, [Description] FROM donor_lists ORDER BY [Key]"),
            (std::vector<std::string>{"followup|Task Categories|The category for adding tasks for donors",
                                      "state|States|<null>"}));
  EXPECT_EQ(Rows("SELECT creditCardType FROM donor_gifts_payments ORDER BY id"), (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(One("SELECT donotsolicit FROM donor_donors"), "0");

  page().calls.clear();
  OnlyGates({405});
  try {
    UpgradeToSchema27("26");
    FAIL() << "the column is there already";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
  }
  const auto reports = page().Reports("Progress");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].rfind("The database upgrade from 26 to 27 experienced an error (", 0), 0u) << reports[0];
}

TEST(WidenAllDatesRangesTest, TheThirtyYearRangesExactlyAsStored) {
  using modUpgrade::YearsRange;
  const std::string around = YearsRange(30, true), upToToday = YearsRange(30, false);
  EXPECT_EQ(around, R"(5:DateAdd("yyyy",-30,Date()):DateAdd("s",-1,DateAdd("d",1,DateAdd("yyyy",30,Date()))))");
  EXPECT_EQ(upToToday, R"(5:DateAdd("yyyy",-30,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))");
  const std::string wideAround = YearsRange(999, true), wideUp = YearsRange(999, false);
  EXPECT_EQ(wideUp, R"(5:DateAdd("yyyy",-999,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))");
  const struct {
    std::string stored, widened;
  } cases[] = {
      {"payment-date:" + around, "payment-date:" + wideAround},
      {"a:" + around + ";b:" + around, "a:" + wideAround + ";b:" + wideAround},
      {"entered:" + upToToday, "entered:" + wideUp},
      {"", ""},
      {R"(x:5:DateAdd("YYYY",-30,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))",
       R"(x:5:DateAdd("YYYY",-30,Date()):DateAdd("s",-1,DateAdd("d",1,Date())))"},
      {R"(x:5:DateAdd("yyyy", -30, Date()):DateAdd("s",-1,DateAdd("d",1,Date())))",
       R"(x:5:DateAdd("yyyy", -30, Date()):DateAdd("s",-1,DateAdd("d",1,Date())))"},
  };
  for (const auto& c : cases) {
    std::string context = c.stored;
    modUpgrade::WidenAllDatesRanges(context);
    EXPECT_EQ(context, c.widened) << c.stored;
  }
}

TEST_F(Schema27Test, SavedFiltersGetTheWideRangesAndNullStaysNull) {
  const std::string around = modUpgrade::YearsRange(30, true);
  Exec("INSERT INTO donor_saved_lists_filters (id, [filter], [context]) VALUES (1, 'd', " +
       modUpgrade::VToSQL(Variant("date-entered:" + around), 5) + ")");
  Exec("INSERT INTO donor_saved_lists_filters (id, [filter], [context]) VALUES (2, 'e', '')");
  Exec("INSERT INTO donor_saved_lists_filters (id, [filter], [context]) VALUES (3, 'f', NULL)");
  OnlyGates({404});
  ASSERT_TRUE(UpgradeToSchema27("26"));
  EXPECT_EQ(Rows("SELECT [context] FROM donor_saved_lists_filters ORDER BY id"),
            (std::vector<std::string>{"date-entered:" + modUpgrade::YearsRange(999, true), "", "<null>"}));
}

// The keys the three updates write are those of a walk over every donor computing each trimmed,
// non-empty name's key; an empty or blank name (or Null) ends as the empty text.
TEST_F(Schema27Test, SoundAlikeKeysAreThoseOfTheWalk) {
  Exec("ALTER TABLE donor_donors ADD companyname TEXT(50), fname TEXT(50), lname TEXT(50)");
  const char* rows[] = {"(1, 'Acme Ltd', 'Robert', 'Tymczak')", "(2, '', '   ', ' Ashcraft ')",
                          "(3, NULL, 'Pfister', 'Lee')", "(4, 'O''Hara & Sons', 'Ann', '')"};
  for (const char* d : rows) Exec(std::string("INSERT INTO donor_donors (id, companyname, fname, lname) VALUES ") + d);
  OnlyGates({411});
  ASSERT_TRUE(UpgradeToSchema27("26"));

  std::vector<std::string> walked;
  Variant rs = com::Call(doc, "Execute", std::string("SELECT companyname, fname, lname FROM donor_donors ORDER BY id"));
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    std::string row;
    for (const char* column : {"companyname", "fname", "lname"}) {
      const std::string name = TrimBlanks(ValueText(com::Get(com::Call(rs, "Fields", std::string(column)), "Value")));
      row += (std::string(column) == "companyname" ? "" : "|") + (name.empty() ? std::string() : SoundEx::Key(name, 8, 0));
    }
    walked.push_back(row);
  }
  EXPECT_EQ(Rows("SELECT soundex_companyname, soundex_fname, soundex_lname FROM donor_donors ORDER BY id"), walked);
  EXPECT_EQ(walked[1].substr(0, 2), "||") << "blank names get no key";
  EXPECT_EQ(walked[2].substr(0, 1), "|");
  for (const char* index : {"idx_soundex_companyname", "idx_soundex_fname", "idx_soundex_lname"}) {
    const auto names = IndexNames("donor_donors");
    EXPECT_NE(std::find(names.begin(), names.end(), index), names.end()) << index;
  }
}

TEST(NotePlainTextTest, MarkupLineEndsAndEntities) {
  const struct {
    const char* body;
    const char* text;
  } cases[] = {
      {"<p>Called <b>Ann</b></p>", "Called Ann"},
      {"Line one\r\nLine two\rthree\nfour\tfive", "Line one Line two three four five"},
      {"  <DIV CLASS=x> </div>  ", ""},
      {"a &lt;b&gt; &amp; c&nbsp;d", "a <b> & c d"},
      {"&amp;lt;", "&lt;"},  // each entity once, in order: no second decoding
      {"x < y and y > z", "x  z"},  // anything between a less-than and a greater-than sign is a tag
  };
  for (const auto& c : cases) EXPECT_EQ(modUpgrade::NotePlainText(c.body), c.text) << c.body;
}

TEST_F(Schema27Test, NotesGetTheirPlainTextAndTheNoteTitlesList) {
  const char* actions[] = {"(1, 4, 'note', '<p>Met &amp; talked</p>', 'old')", "(2, 4, 'note', '<br> ', 'kept')",
                           "(3, 4, 'call', '<p>Call</p>', 'other')", "(4, 2, 'note', 'Task', 'task')"};
  for (const char* a : actions)
    Exec(std::string("INSERT INTO actions_actions (actionId, actionType, actionGroup, actionBody, actionReference) "
                     "VALUES ") + a);
  Exec("INSERT INTO donor_lists ([Key], TableName) VALUES ('notetitle', 'old table')");
  OnlyGates({419, 420});
  ASSERT_TRUE(UpgradeToSchema27("26"));
  EXPECT_EQ(Rows("SELECT actionReference FROM actions_actions ORDER BY actionId"),
            (std::vector<std::string>{"Met & talked", "kept", "other", "task"}));
  EXPECT_EQ(Rows("SELECT [Value], [Default], [Order], [Visible] FROM donor_list_notetitles"),
            (std::vector<std::string>{"New note|True|1|True"}));
  EXPECT_EQ(Rows("SELECT DisplayName, [Key], TableName, [System], DefaultValue, EmptyValue, updateQuery1 FROM donor_lists"),
            (std::vector<std::string>{"Note Titles|notetitle|donor_list_notetitles|True|0|0|"}));
}

TEST_F(Schema27Test, SavedReportsAndFileLimits) {
  OnlyGates({409, 410});
  ASSERT_TRUE(UpgradeToSchema27("26"));
  EXPECT_EQ(Columns("SELECT * FROM donor_saved_reports"), "Id UserId ReportKey Name Description");
  Exec("INSERT INTO donor_saved_reports (ReportKey) VALUES ('gifts')");
  EXPECT_EQ(One("SELECT Id, UserId, Name, Description FROM donor_saved_reports"), "1|0||");
  EXPECT_EQ(Rows("SELECT contentType, [value], defaultValue, visible FROM donor_list_defaultvalues ORDER BY id"),
            (std::vector<std::string>{"0|filestorage-maxnumber|20|True", "0|filestorage-maxsize|5|True"}));
}

// Visible definitions of order 3, 7 and 7 and a hidden one of id 40: the visible first, then
// the hidden by id, the new ones among them. The definitions are the only statements of the
// definitions' gate: the orders are written through the record sets.
TEST_F(Schema27Test, NewFieldsAreHiddenAndTheOrderRenumbered) {
  for (const char* d : {"(5, 'A', 7, -1)", "(6, 'B', 3, -1)", "(7, 'C', 7, -1)", "(40, 'Old', 9, 0)"})
    Exec(std::string("INSERT INTO donor_field_metadata (id, caption, [order], visible) VALUES ") + d);
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee')");
  OnlyGates({406});
  ASSERT_TRUE(UpgradeToSchema27("26"));
  OnlyGates({407});
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema27("26")); });
  ASSERT_EQ(statements.size(), 40u);
  for (const auto& sql : statements) EXPECT_EQ(sql.rfind("INSERT INTO donor_field_", 0), 0u) << sql;
  const auto rows = Rows("SELECT id, [order] FROM donor_field_metadata ORDER BY [order]");
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0], "6|1");
  EXPECT_EQ(rows[3], "40|4");
  EXPECT_EQ(rows[4], "150|5");
  EXPECT_EQ(rows[14], "200|15");
  EXPECT_EQ(rows[23], "209|24");
  EXPECT_EQ(One("SELECT [type], caption, visible, required FROM donor_field_gifts_metadata WHERE id = 205"),
            "8|Untitled Field|False|False");
  EXPECT_EQ(One("SELECT custom150, custom209 FROM donor_donors"), "0|0");
}

// The custom fields' query gate alone gives the four gift queries their widths with the new
// columns, and the history reads each payment's own acknowledgement and non-receipted amount.
TEST_F(Schema27Test, TheFourGiftQueriesCarryTheNewColumns) {
  ToSchema26();
  OnlyGates({413});  // the receipting columns the history's payment group names
  ASSERT_TRUE(UpgradeToSchema27("26"));
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee')");
  Exec("INSERT INTO donor_gifts (id, donorId, created) VALUES (1, 1, #2024-01-01#)");
  Exec("INSERT INTO donor_gifts_payments (id, giftId, actualAmount, receiptedAmount, acknowledged) VALUES "
       "(1, 1, 10, 4, -1), (2, 1, 7, Null, 0)");
  OnlyGates({406, 408});
  ASSERT_TRUE(UpgradeToSchema27("26"));
  const struct {
    const char* query;
    long columns;
  } queries[] = {{"vw_donor_donation_history", 169}, {"vw_donor_donation_transaction_history", 169},
                 {"vw_donor_gift_list_query", 147}, {"vw_donor_gift_payments_query", 157}};
  for (const auto& q : queries) {
    const std::string columns = Columns(std::string("SELECT * FROM ") + q.query);
    EXPECT_EQ(std::count(columns.begin(), columns.end(), ' ') + 1, q.columns) << q.query;
    EXPECT_NE(columns.find("custom159 custom200"), std::string::npos) << q.query;
  }
  EXPECT_EQ(Rows("SELECT PaymentID, acknowledged, nonreceiptedAmount FROM vw_donor_donation_history ORDER BY PaymentID"),
            (std::vector<std::string>{"1|True|6", "2|False|<null>"}));
}

// The number columns go on both tables, then the amount columns; on each table one statement
// adds a column and, after the range's ten, one statement per column sets the rows to 0.
TEST_F(Schema27Test, TheNewCustomColumnsOneStatementEach) {
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee')");
  OnlyGates({406});
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema27("26")); });
  std::vector<std::string> expected;
  for (const auto& [first, type] : {std::pair<int, const char*>{150, "FLOAT"}, {200, "CURRENCY"}})
    for (const char* table : {"donor_donors", "donor_gifts"}) {
      for (int n = first; n < first + 10; ++n)
        expected.push_back(std::string("ALTER TABLE ") + table + " ADD custom" + std::to_string(n) + " " + type +
                           " DEFAULT 0");
      for (int n = first; n < first + 10; ++n)
        expected.push_back(std::string("UPDATE ") + table + " SET [custom" + std::to_string(n) + "] = 0");
    }
  EXPECT_EQ(statements, expected);
  EXPECT_EQ(One("SELECT custom150, custom159, custom200, custom209 FROM donor_donors"), "0|0|0|0");
}

// The fixture's lists hold values of at most 50 characters; a 120-character honorarium needs a
// wider column, as the file it comes from has (the record set refuses a value longer than its
// column, as Jet's does).
TEST_F(Schema27Test, HonorariumTitlesAndUniqueValues) {
  const std::string longName(120, 'x');
  Exec("ALTER TABLE donor_list_honorariums ALTER COLUMN [value] TEXT(255)");
  // Two rows alike: each is written through the record set on its own.
  const char* values[] = {"In Memory of Jane Doe ", "in honor of", "In Honor of Jane Doe", "Jane Doe DUPLICATE-1",
                          "In memory of Ann Lee", "In memory of Ann Lee"};
  for (const char* v : values) Exec(std::string("INSERT INTO donor_list_honorariums ([value]) VALUES ('") + v + "')");
  Exec("INSERT INTO donor_list_honorariums ([value]) VALUES ('" + longName + "')");
  Exec("ALTER TABLE donor_list_honorariums ADD visible YESNO DEFAULT -1");
  Exec("UPDATE donor_list_honorariums SET visible = -1");
  OnlyGates({415, 416, 417, 418});
  ASSERT_TRUE(UpgradeToSchema27("26"));
  EXPECT_EQ(Rows("SELECT [value], title FROM donor_list_honorariums ORDER BY id"),
            (std::vector<std::string>{"Jane Doe|In Memory of Jane Doe ", "in honor of|in honor of",
                                      "Jane Doe DUPLICATE-2|In Honor of Jane Doe",
                                      "Jane Doe DUPLICATE-1|Jane Doe DUPLICATE-1", "Ann Lee|In memory of Ann Lee",
                                      "Ann Lee DUPLICATE-1|In memory of Ann Lee",
                                      std::string(100, 'x') + "|" + longName}));
  const auto honoraria = IndexNames("donor_list_honorariums");
  EXPECT_NE(std::find(honoraria.begin(), honoraria.end(), "idx_value"), honoraria.end());
  const auto gifts = IndexNames("donor_gifts");
  EXPECT_NE(std::find(gifts.begin(), gifts.end(), "idx_honorarium"), gifts.end());
}

// A payment is marked receipted only when it was received (a dated actual date) and is on the
// receipts list, has a receipt number or a receipt date; the Goods subtype gets the appraiser
// fields once; the letter names the donation table made in the same gate.
TEST_F(Schema27Test, ReceiptingOnASchema26File) {
  ToSchema26();
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee')");
  Exec("INSERT INTO donor_gifts (id, donorId, pledge) VALUES (1, 1, -1)");
  Exec("INSERT INTO donor_gifts (id, donorId, pledge) VALUES (2, 1, 0)");
  const char* payments[] = {
      "(1, 1, #2024-01-05#, '0', NULL)",    // on list 3
      "(2, 1, #2024-01-05#, '17', NULL)",   // a receipt number
      "(3, 1, #2024-01-05#, '0', #2024-02-01#)",  // a receipt date
      "(4, 1, #2024-01-05#, '0', NULL)",    // received, not receipted
      "(5, 1, NULL, '0', NULL)",            // on list 3, not received
  };
  for (const char* p : payments)
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId, actualDate, receiptNumber, receiptDate) VALUES ") + p);
  Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (3, 1)");
  Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (3, 5)");
  Exec("INSERT INTO donor_mailing_lists (FKListId, FKContentId) VALUES (2, 4)");
  Exec("DELETE FROM donor_list_gifts_payment_subtype");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type], [fields]) VALUES (5, 'Goods', 2, '')");
  Exec("INSERT INTO donor_list_mailing_definitions ([value]) VALUES ('earlier')");
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (2, 'In Kind')");
  Exec("UPDATE donor_gifts_payments SET paymentType = 5 WHERE id = 2");
  OnlyGates({412, 413, 414});
  ASSERT_TRUE(UpgradeToSchema27("26"));

  EXPECT_EQ(Rows("SELECT id, receipt, FKreceiptGroup, appraiserName FROM donor_gifts_payments ORDER BY id"),
            (std::vector<std::string>{"1|True|1|", "2|True|1|", "3|True|1|", "4|False|1|", "5|False|1|"}));
  EXPECT_EQ(Rows("SELECT id, receiptPayments, FKdefaultReceiptGroup FROM donor_gifts ORDER BY id"),
            (std::vector<std::string>{"1|True|1", "2|False|1"}));
  EXPECT_EQ(One("SELECT receiptGifts, FKdefaultReceiptGroup FROM donor_donors"), "True|1");
  EXPECT_EQ(One("SELECT [fields] FROM donor_list_gifts_payment_subtype WHERE id = 5"), "8");
  EXPECT_EQ(Rows("SELECT [Value], [Default] FROM donor_list_receiptgroups ORDER BY Id"),
            (std::vector<std::string>{"Receipts|True", "Year-End Receipts|False"}));
  EXPECT_EQ(One("SELECT EmptyValue, updateQuery3 FROM donor_lists WHERE [Key] = 'receiptgroup'"),
            "1|UPDATE donor_gifts_payments SET FKreceiptGroup = ## WHERE FKreceiptGroup=%%;");
  EXPECT_EQ(Rows("SELECT [value], defaultValue FROM donor_list_defaultvalues WHERE [value] LIKE 'receipt%' ORDER BY id"),
            (std::vector<std::string>{"receiptdonations|True", "receiptgroup|1"}));
  EXPECT_EQ(Setting("receipt_original_status"), "Original Receipt");
  EXPECT_EQ(Setting("receipt_reprint_status"), "Copy of the Original Receipt");
  EXPECT_EQ(Setting("receipt_replacement_status"), "Cancels and Replaces Receipt(s)");

  EXPECT_EQ(One("SELECT [value] FROM donor_list_mailing_definitions WHERE Id = 2"), modUpgrade::ReceiptDonationTable());
  EXPECT_EQ(modUpgrade::ReceiptDonationTable().substr(0, 90),
            "<smarttable><fields><field id='1' header='Date' width='1296' visible='true'/><field id='2'");
  const auto letter = Rows("SELECT [name], [type], listid FROM donor_mailing_templates WHERE [name] = 'Canadian Gift Receipt'");
  EXPECT_EQ(letter, (std::vector<std::string>{"Canadian Gift Receipt|2|3"}));
  const std::string content = One("SELECT content FROM donor_mailing_templates WHERE [name] = 'Canadian Gift Receipt'");
  EXPECT_EQ(content, modUpgrade::CanadianGiftReceipt(2));
  EXPECT_NE(content.find("MERGEFIELD specialtable-donation-paymenttable-2}"), std::string::npos);
  EXPECT_EQ(content.find("paymenttable-1}"), std::string::npos);
  EXPECT_EQ(content.rfind("{\\rtf1\\ansi", 0), 0u);
  EXPECT_NE(content.find("\\bCanada Revenue Agency\\cf0  \\cs17"), std::string::npos);
  // Pieces that end in a blank keep it where the next begins.
  for (const char* joint : {"\\listid1} }{\\*\\listoverridetable}", "\\clvertalt\\cellx8640 \\pard\\intbl",
                            "Donation Unreceipted Total}}\\lang1033\\hich\\f2\\loch\\f2\\cell \\intbl\\row"})
    EXPECT_NE(content.find(joint), std::string::npos) << joint;
  EXPECT_NE(content.find("HYPERLINK '/charities/index.html'"), std::string::npos);
  EXPECT_EQ(content.substr(content.size() - 6), "\\par} ");

  std::string columns = Columns("SELECT * FROM vw_donor_gift_payment_query");
  EXPECT_EQ(std::count(columns.begin(), columns.end(), ' ') + 1, 49) << columns;
  EXPECT_EQ(Rows("SELECT id, primaryType, subType, receipt, FKreceiptGroup, appraiserZip FROM vw_donor_gift_payment_query"),
            (std::vector<std::string>{"2|In Kind|Goods|True|1|"}));

  // The appraiser group joins the Goods fields once: an empty list becomes 8 alone, a list without
  // an 8 gets it after a semicolon, one with an 8 anywhere (18) is left as it is.
  for (const auto& [fields, expected] :
       std::vector<std::pair<std::string, std::string>>{{"", "8"}, {"1;2", "1;2;8"}, {"18", "18"}}) {
    Exec("UPDATE donor_list_gifts_payment_subtype SET [fields] = '" + fields + "' WHERE id = 5");
    OnlyGates({414});
    ASSERT_TRUE(UpgradeToSchema27("26"));
    EXPECT_EQ(One("SELECT [fields] FROM donor_list_gifts_payment_subtype WHERE id = 5"), expected) << fields;
  }
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_list_defaultvalues WHERE [value] = 'receiptgroup'"), "1");
}

// The receipt columns go one statement per table: a second run makes them anew and empty; a
// table holding only some of them keeps them (its drop finds one missing and drops none), and
// adding them again fails the step.
TEST_F(Schema27Test, TheReceiptColumnsAreDroppedTableByTable) {
  ToSchema26();
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee')");
  Exec("INSERT INTO donor_gifts (id, donorId, pledge) VALUES (1, 1, -1)");
  Exec("INSERT INTO donor_gifts_payments (id, giftId) VALUES (1, 1)");
  OnlyGates({413});
  ASSERT_TRUE(UpgradeToSchema27("26"));
  Exec("UPDATE donor_gifts_payments SET FKreceiptGroup = 2, appraiserName = 'Kim', receipt = True");
  Exec("UPDATE donor_donors SET FKdefaultReceiptGroup = 2");
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema27("26")); });
  ASSERT_GE(statements.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(statements.begin(), statements.begin() + 3),
            (std::vector<std::string>{
                "ALTER TABLE donor_donors DROP COLUMN [receiptGifts], [FKdefaultReceiptGroup]",
                "ALTER TABLE donor_gifts DROP COLUMN [receiptPayments], [FKdefaultReceiptGroup]",
                "ALTER TABLE donor_gifts_payments DROP COLUMN [receipt], [FKreceiptGroup], [receiptHistory], "
                "[appraiserName], [appraiserAddress], [appraiserCity], [appraiserState], [appraiserZip]"}));
  EXPECT_EQ(One("SELECT receipt, FKreceiptGroup, appraiserName FROM donor_gifts_payments"), "False|1|");
  EXPECT_EQ(One("SELECT FKdefaultReceiptGroup FROM donor_donors"), "1");

  Exec("ALTER TABLE donor_donors DROP COLUMN FKdefaultReceiptGroup");
  EXPECT_THROW(UpgradeToSchema27("26"), com::ComError);
  EXPECT_EQ(Columns("SELECT receiptGifts FROM donor_donors"), "receiptGifts") << "the drop of the pair dropped none";
  EXPECT_EQ(page().Reports("Progress").size(), 1u);
}

// Gate 413 writes the gift list and the single payment with the receipting columns as their
// texts in the golden file: the payment's join conditions without blanks around the equals sign,
// both orders closed by a semicolon.
TEST_F(Schema27Test, TheTwoReceiptingQueriesAreWrittenAsTheirTexts) {
  ToSchema26();
  OnlyGates({413});
  auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema27("26")); });
  ASSERT_GE(statements.size(), 4u);
  statements.erase(statements.begin(), statements.end() - 4);
  EXPECT_EQ(statements, GoldenLines("schema27-receipt-queries-jet.txt", statements));
}

// A schema-22 file through every step to 27 as one run: the lines count on without a gap, the
// records stay, and the gift queries carry the number, amount and receipting columns.
TEST_F(Schema27Test, AWholeRunFrom22) {
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  for (int d = 1; d <= 2; ++d) {
    const std::string id = std::to_string(d);
    Exec("INSERT INTO donor_donors (id, [type], display) VALUES (" + id + ", 0, 'Donor " + id + "')");
    Exec("INSERT INTO donor_ext_inds (FKdonorId, fname, lName) VALUES (" + id + ", 'Ann', 'Lee" + id + "')");
    Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, created, pledge) VALUES (" + id + ", " + id + ", " + id +
         ", #2024-01-0" + id + "#, " + (d == 1 ? "-1" : "0") + ")");
    Exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, actualDate, expectedAmount, actualAmount, "
         "receiptedAmount, receiptNumber) VALUES (" + id + ", " + id + ", 1, #2024-01-0" + id + "#, " + id + "0, " + id +
         "0, 5, '" + id + "')");
  }
  ToSchema26();
  ASSERT_TRUE(UpgradeToSchema27("22"));
  const auto lines = page().Steps();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines.front(), "preparing schema 27|Step 29 of 53");
  EXPECT_EQ(lines.back(), "updating schema for notes searching|Step 37 of 53");

  EXPECT_EQ(Rows("SELECT id, display, fname, lname, soundex_fname, donotsolicit, receiptGifts FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"1|Donor 1|Ann|Lee1|A5000000|0|True", "2|Donor 2|Ann|Lee2|A5000000|0|True"}));
  EXPECT_EQ(Rows("SELECT id, giftId, actualAmount, receipt FROM donor_gifts_payments ORDER BY id"),
            (std::vector<std::string>{"1|1|10|True", "2|2|20|True"}));
  const struct {
    const char* query;
    long columns;
  } queries[] = {{"vw_donor_donation_history", 169}, {"vw_donor_donation_transaction_history", 169},
                 {"vw_donor_gift_list_query", 149}, {"vw_donor_gift_payments_query", 157},
                 {"vw_donor_gift_payment_query", 49}};
  for (const auto& q : queries) {
    const std::string columns = Columns(std::string("SELECT * FROM ") + q.query);
    EXPECT_EQ(std::count(columns.begin(), columns.end(), ' ') + 1, q.columns) << q.query;
  }
  EXPECT_EQ(Rows("SELECT PaymentID, acknowledged, nonreceiptedAmount, custom150, custom209 FROM vw_donor_donation_history "
                 "ORDER BY PaymentID"),
            (std::vector<std::string>{"1|False|5|0|0", "2|False|15|0|0"}));
  EXPECT_EQ(Rows("SELECT giftId, receiptPayments, receiptgroup FROM vw_donor_gift_list_query ORDER BY giftId"),
            (std::vector<std::string>{"1|True|Receipts", "2|False|Receipts"}));
}

}  // namespace
}  // namespace benivo::testupgrade
