// The step to schema 26: its numbering and gates, the empty custom field values, the second
// and third contact columns and the procedure that fills them, the payment queries that count
// gifts of no amount, the two saved-list filters and the SmartEntry designs.
#include <gtest/gtest.h>

#include <regex>

#include "upgrade/modUpgrade.h"
#include "statement_recorder.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::UpgradeToSchema26;

class Schema26Test : public UpgradeTest {
 protected:
  void OnlyGates(std::initializer_list<std::int32_t> open) {
    page().everyGate = Variant(false);
    for (auto n : open) page().gates[n] = Variant(true);
  }
};

TEST_F(Schema26Test, TheProgressLinesAndGates) {
  OnlyGates({});
  // The counter and total follow the schema the run started at; closed gates still count.
  const struct {
    const char* start;
    int first, total;
  } cases[] = {{"22", 24, 53}, {"23", 10, 39}, {"24", 5, 34}, {"25", 1, 30}};
  const char* const texts[] = {"preparing schema 26", "updating schema for 2nd and 3rd contact information",
                               "updating schema for zero-dollar donations",
                               "updating schema for mailing SmartFields and Customizable Tables",
                               "updating schema for SmartEntry page designs"};
  for (const auto& c : cases) {
    const std::size_t before = page().Steps().size(), askedBefore = page().asked.size();
    EXPECT_TRUE(UpgradeToSchema26(c.start)) << c.start;
    std::vector<std::string> want;
    for (int i = 0; i < 5; ++i)
      want.push_back(std::string(texts[i]) + "|Step " + std::to_string(c.first + i) + " of " + std::to_string(c.total));
    const auto steps = page().Steps();
    EXPECT_EQ(std::vector<std::string>(steps.begin() + static_cast<std::ptrdiff_t>(before), steps.end()), want)
        << c.start;
    std::vector<std::int32_t> gates;
    for (std::int32_t n = 301; n <= 313; ++n) gates.push_back(n);
    EXPECT_EQ(std::vector<std::int32_t>(page().asked.begin() + static_cast<std::ptrdiff_t>(askedBefore),
                                        page().asked.end()),
              gates)
        << c.start;
  }
}

TEST_F(Schema26Test, EmptyValuesOfVisibleListAndCheckBoxFields) {
  Exec("INSERT INTO donor_field_metadata (id, caption, [type], visible, [order]) VALUES (7, 'Region', 2, -1, 1)");
  Exec("INSERT INTO donor_field_metadata (id, caption, [type], visible, [order]) VALUES (8, 'Hidden', 2, 0, 2)");
  Exec("INSERT INTO donor_field_metadata (id, caption, [type], visible, [order]) VALUES (3, 'Member', 6, -1, 3)");
  Exec("INSERT INTO donor_field_metadata (id, caption, [type], visible, [order]) VALUES (4, 'Note', 1, -1, 4)");
  Exec("INSERT INTO donor_field_gifts_metadata (id, caption, [type], visible, [order]) VALUES (9, 'Program', 2, -1, 1)");
  Exec("ALTER TABLE donor_list_gifts_custom9 ADD [Order] LONG");  // a list table as the custom fields read it
  Exec("INSERT INTO donor_donors (id, FKCustom7, FKCustom8, custom3, custom4) VALUES (1, 0, 0, '', '')");
  Exec("INSERT INTO donor_donors (id, FKCustom7, FKCustom8, custom3, custom4) VALUES (2, NULL, NULL, 'Yes', '')");
  Exec("INSERT INTO donor_donors (id, FKCustom7, FKCustom8, custom3, custom4) VALUES (3, 5, 5, '', 'x')");
  Exec("INSERT INTO donor_gifts (id, FKCustom9) VALUES (1, 0)");
  Exec("INSERT INTO donor_gifts (id, FKCustom9) VALUES (2, 4)");
  Exec("INSERT INTO donor_gifts_payments (id, creditCardType) VALUES (1, 0)");
  OnlyGates({305, 306});
  ASSERT_TRUE(UpgradeToSchema26("25"));
  EXPECT_EQ(Rows("SELECT id, FKCustom7, FKCustom8, custom3, custom4 FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"1|1|0|No|", "2|1|<null>|Yes|", "3|5|5|No|x"}));
  EXPECT_EQ(Rows("SELECT FKCustom9 FROM donor_gifts ORDER BY id"), (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(One("SELECT creditCardType FROM donor_gifts_payments"), "1");
}

TEST_F(Schema26Test, TheSecondContactItemsAreCopiedByTheProcedure) {
  Exec("INSERT INTO donor_list_states (id, [value]) VALUES (1, '')");
  Exec("INSERT INTO donor_list_states (id, [value]) VALUES (2, 'ON')");
  Exec("INSERT INTO donor_list_countries (id, [value]) VALUES (3, 'Canada')");
  Exec("INSERT INTO donor_contactInfo_addresses (id, FKdonorId, name, address1, address2, city, FKstate, zip, FKcountry) "
       "VALUES (10, 1, 'Cottage', '1 Lake Rd', '', 'Town', 2, 'K0K', 3)");
  Exec("INSERT INTO donor_contactInfo_addresses (id, FKdonorId, name, address1, address2, city, FKstate, zip, FKcountry) "
       "VALUES (11, 2, 'Office', '5 Main St', 'Suite 2', '', 2, '', 0)");
  Exec("INSERT INTO donor_contactInfo_phones (id, FKdonorId, name, [value]) VALUES (20, 1, 'Cell', '555-0101')");
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee, Ann')");
  Exec("INSERT INTO donor_donors (id, display) VALUES (2, 'Roe, Rick')");
  OnlyGates({307, 308});
  ASSERT_TRUE(UpgradeToSchema26("25"));
  EXPECT_EQ(One("SELECT FKAddress2, addressName2, FKPhone3, email3 FROM donor_donors WHERE id = 1"), "0||0|");
  Exec("UPDATE donor_donors SET FKAddress2 = 10, FKPhone2 = 20, FKEmail2 = 99 WHERE id = 1");
  Exec("UPDATE donor_donors SET FKAddress2 = 11 WHERE id = 2");
  Exec("EXEC sp_donor_contactInfo_update2 1");
  Exec("EXEC sp_donor_contactInfo_update2 2");
  EXPECT_EQ(Rows("SELECT id, addresslines2, citystate2, addressName2, address2line1, city2, state2, zip2, country2, "
                 "phoneName2, phone2, emailName2, email2 FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"1|1 Lake Rd|Town, ON|Cottage|1 Lake Rd|Town|ON|K0K|Canada|Cell|555-0101||",
                                      "2|5 Main St, Suite 2|ON|Office|5 Main St||ON||||||"}));
  EXPECT_EQ(One("SELECT addresslines3 FROM donor_donors WHERE id = 1"), "");
}

TEST_F(Schema26Test, PaymentsOfNoAmountCountAndTheFiltersChange) {
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  Exec("INSERT INTO donor_gifts (id, donorId, deleted) VALUES (1, 1, 0)");
  Exec("INSERT INTO donor_gifts (id, donorId, deleted) VALUES (2, 1, -1)");
  Exec("INSERT INTO donor_gifts (id, donorId, deleted) VALUES (3, 2, 0)");
  // Two payments of no amount on one day: the higher key is the last and the top payment; the
  // deleted gift's larger, later payment counts for neither.
  for (const char* p : {"(1, 1, #2024-02-01#, 0, 0)", "(2, 1, #2024-02-01#, 0, 0)", "(3, 2, #2024-05-01#, 90, 90)",
                        "(4, 3, NULL, 25, 0)"})
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId, actualDate, expectedAmount, actualAmount) VALUES ") + p);
  Exec("UPDATE donor_gifts_payments SET paymentType = 1, expectedDate = #2024-06-01#");
  for (const char* f : {"(1, 1002, 'actual-amount')", "(2, 1002, 'other')", "(3, 5, 'actual-amount')",
                        "(4, 1918, 'actual-amount')"})
    Exec(std::string("INSERT INTO donor_saved_lists_filters (id, parent, [filter]) VALUES ") + f);
  OnlyGates({310, 311});
  ASSERT_TRUE(UpgradeToSchema26("25"));
  EXPECT_EQ(One("SELECT giftid, actualamount, donorId FROM vw_donor_gift_lastpayment_query"), "1|0|1");
  EXPECT_EQ(One("SELECT COUNT(*) FROM vw_donor_gift_topgift_query"), "1");
  EXPECT_EQ(One("SELECT giftid FROM vw_donor_gift_topgift_query"), "1");
  EXPECT_EQ(Rows("SELECT giftId, actualPayments, nextPaymentAmount FROM vw_donor_gift_payment_summary_query ORDER BY giftId"),
            (std::vector<std::string>{"1|2|<null>", "2|1|<null>", "3|0|25"}));
  EXPECT_EQ(Rows("SELECT id, [filter], [description], [context] FROM donor_saved_lists_filters ORDER BY id"),
            (std::vector<std::string>{
                "1|payment-date|payment date is 'All Dates'|payment-date:5:DateAdd(\"yyyy\",-30,Date()):DateAdd(\"s\",-1,"
                "DateAdd(\"d\",1,DateAdd(\"yyyy\",30,Date())))",
                "2|other|<null>|<null>", "3|actual-amount|<null>|<null>",
                "4|payment-date|payment date is 'All Dates'|payment-date:5:DateAdd(\"yyyy\",-30,Date()):DateAdd(\"s\",-1,"
                "DateAdd(\"d\",1,DateAdd(\"yyyy\",30,Date())))"}));
}

// Gate 310 drops and writes each of the three queries with its own text: the last and the top
// payment's lines joined by a carriage return and line feed, the summary's pieces by nothing.
TEST_F(Schema26Test, TheThreePaymentQueriesAreWrittenAsTheirTexts) {
  const auto joined = [](std::initializer_list<const char*> pieces, const char* between) {
    std::string text;
    for (const char* piece : pieces) text += (text.empty() ? "" : between) + std::string(piece);
    return text;
  };
  const std::vector<std::string> expected = {
      "DROP VIEW vw_donor_gift_lastpayment_query",
      joined({
      "CREATE PROCEDURE vw_donor_gift_lastpayment_query AS ",
      "SELECT t1.giftid, t1.actualamount, t1.donorId, t1.actualdate AS endDate, t1.deleted ",
      "FROM (SELECT  dg.donorId, dg.deleted, dgp.giftId, dgp.actualdate, dgp.actualamount, dgp.id FROM donor_gifts dg "
          "INNER JOIN donor_gifts_payments dgp ON dg.id=dgp.giftid)  AS t1 LEFT JOIN (SELECT dg.donorId, dg.deleted, "
          "dgp.giftId, dgp.actualdate, dgp.actualamount, dgp.id FROM donor_gifts dg INNER JOIN donor_gifts_payments dgp ON "
          "dg.id=dgp.giftid WHERE dg.deleted<>True)  AS t2 ON ((t2.actualdate > t1.actualdate) OR (t2.actualdate = "
          "t1.actualdate AND t2.id > t1.id)) AND (t2.donorId = t1.donorId) ",
      "WHERE (t2.id IS NULL) and (IsDate(t1.actualdate)) AND (T1.deleted <> True) ",
      "ORDER BY t1.actualDate DESC;"},
             "\r\n"),
      "DROP VIEW vw_donor_gift_payment_summary_query",
      joined({
      "CREATE PROCEDURE vw_donor_gift_payment_summary_query AS ",
      "SELECT donor_gifts_payments.giftId, donor_gifts.pledge, "
          "(Abs((Sum(donor_gifts_payments.expectedAmount)-Sum(donor_gifts_payments.actualAmount))>0)) AS openPledge,  ",
      "Sum(donor_gifts_payments.expectedAmount) AS expectedAmount, Sum(donor_gifts_payments.actualAmount) AS "
          "actualAmount, Sum(donor_gifts_payments.receiptedAmount) AS receiptedAmount, ",
      "(Sum(donor_gifts_payments.expectedAmount)-Sum(donor_gifts_payments.actualAmount)) AS outstandingAmount, "
          "Min(donor_list_gifts_payment_type.value) AS primaryType, ",
      "Min(donor_list_gifts_payment_subtype.value) AS subType, Count(donor_gifts_payments.expectedDate) AS "
          "expectedPayments, Count(donor_gifts_payments.actualDate) AS actualPayments, ",
      // The file engine reads no name given in the same select list: the counts written out.
      "(Count(donor_gifts_payments.expectedDate)-Count(donor_gifts_payments.actualDate)) AS outstandingPayments, "
          "Min(donor_gifts_payments.actualDate) AS startDate, Max(donor_gifts_payments.actualDate) AS endDate, "
          "donor_gifts.deleted, ",
      "Min(SELECT TOP 1 dgp1.expectedDate FROM donor_gifts_payments dgp1 WHERE dgp1.giftid = "
          "donor_gifts_payments.giftid AND (Not IsDate(dgp1.actualdate)) ORDER BY dgp1.expectedDate ASC, dgp1.Id ASC) AS "
          "nextPaymentDue, ",
      "Min(SELECT TOP 1 dgp1.expectedAmount FROM donor_gifts_payments dgp1 WHERE dgp1.giftid = "
          "donor_gifts_payments.giftid AND (Not IsDate(dgp1.actualdate)) ORDER BY dgp1.expectedDate ASC, dgp1.Id ASC) AS "
          "nextPaymentAmount ",
      // Its inner joins left to right, the gift first: the engine's check of the stored queries after
      // a table changes cannot resolve the sub-selects' outer column inside a parenthesised join.
      "FROM ((donor_gifts INNER JOIN donor_gifts_payments ON donor_gifts.id=donor_gifts_payments.giftId) "
      "INNER JOIN donor_list_gifts_payment_subtype ON donor_gifts_payments.paymentType="
          "donor_list_gifts_payment_subtype.id) ",
      "INNER JOIN donor_list_gifts_payment_type ON donor_list_gifts_payment_subtype.type=donor_list_gifts_payment_type.id ",
      "GROUP BY donor_gifts_payments.giftId, donor_gifts.pledge, donor_gifts.deleted ",
      "ORDER BY donor_gifts_payments.giftId, Max(donor_gifts_payments.actualDate) DESC;"},
             ""),
      "DROP VIEW vw_donor_gift_topgift_query",
      joined({
      "CREATE PROCEDURE vw_donor_gift_topgift_query AS ",
      "SELECT t1.giftid, t1.actualamount, t1.donorId, t1.actualdate AS endDate, t1.deleted ",
      "FROM (SELECT  dg.donorId, dg.deleted, dgp.giftId, dgp.actualdate, dgp.actualamount, dgp.id FROM donor_gifts dg "
          "INNER JOIN donor_gifts_payments dgp ON dg.id=dgp.giftid)  AS t1 LEFT JOIN (SELECT dg.donorId, dg.deleted, "
          "dgp.giftId, dgp.actualdate, dgp.actualamount, dgp.id FROM donor_gifts dg INNER JOIN donor_gifts_payments dgp ON "
          "dg.id=dgp.giftid WHERE dg.deleted<>True)  AS t2 ON (t2.donorId = t1.donorId) AND ((t2.actualamount > "
          "t1.actualamount) OR (t2.actualamount = t1.actualamount AND t2.id > t1.id)) ",
      "WHERE (t2.id IS NULL) and (IsDate(t1.actualdate)) AND (T1.deleted <> True) ",
      "ORDER BY t1.actualAmount DESC;"},
             "\r\n")};
  OnlyGates({310});
  EXPECT_EQ(StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema26("25")); }), expected);
}

// Gate 303 writes the simple donor list in four lines joined by a carriage return and line
// feed, the last closed by a semicolon; the list then reads the donors by display name.
TEST_F(Schema26Test, TheSimpleDonorListIsWrittenLineByLine) {
  // The columns a schema-25 donor row has and the list read.
  Exec("ALTER TABLE donor_donors ADD profile INT,FKdonortype INT");
  Exec("CREATE TABLE donor_list_donortypes (id INT, [value] TEXT(50))");
  OnlyGates({303});
  EXPECT_EQ(StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema26("25")); }),
            (std::vector<std::string>{
                "DROP VIEW vw_donor_list_query_simple",
                "CREATE PROCEDURE vw_donor_list_query_simple AS \r\n"
                "SELECT donor_donors.id, donor_donors.profile, donor_donors.display, donor_donors.friendlyDisplay, "
                "donor_donors.FKdonortype, donor_list_donortypes.value AS DonorType \r\n"
                "FROM donor_donors LEFT JOIN donor_list_donortypes ON donor_donors.FKdonortype = "
                "donor_list_donortypes.id \r\n"
                "ORDER BY donor_donors.display;"}));
  Exec("INSERT INTO donor_list_donortypes (id, [value]) VALUES (2, 'Board')");
  Exec("INSERT INTO donor_donors (id, display, FKdonortype) VALUES (1, 'Roe, Rick', 0)");
  Exec("INSERT INTO donor_donors (id, display, FKdonortype) VALUES (2, 'Lee, Ann', 2)");
  EXPECT_EQ(Rows("SELECT id, display, DonorType FROM vw_donor_list_query_simple"),
            (std::vector<std::string>{"2|Lee, Ann|Board", "1|Roe, Rick|<null>"}));
}

// A donor has a last payment when one of its gifts not deleted has a dated one, whichever gift
// holds it (not the first, when the first is deleted or unpaid); the count is the rows'.
TEST_F(Schema26Test, EachDonorWithADatedPaymentHasOneLastPaymentWhicheverGiftHoldsIt) {
  // Donor 1's first gift is paid; donor 2's is deleted and its second unpaid; donor 3 has only
  // an unpaid gift, donor 4 only a deleted one; donor 5's first gift is unpaid.
  for (const char* g : {"(1, 1, 0)", "(2, 2, -1)", "(3, 2, 0)", "(4, 2, 0)", "(5, 3, 0)", "(6, 4, -1)", "(7, 5, 0)",
                        "(8, 5, 0)"})
    Exec(std::string("INSERT INTO donor_gifts (id, donorId, deleted) VALUES ") + g);
  for (const char* p : {"(1, 1, #2024-02-01#, 5)", "(2, 1, #2024-02-01#, 6)", "(3, 2, #2024-09-01#, 90)",
                        "(4, 3, NULL, 0)", "(5, 4, #2024-03-01#, 15)", "(6, 5, NULL, 0)", "(7, 6, #2024-01-01#, 9)",
                        "(8, 7, NULL, 0)", "(9, 8, #2024-01-02#, 7)", "(10, 8, #2024-04-04#, 8)"})
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId, actualDate, actualAmount) VALUES ") + p);
  OnlyGates({310});
  ASSERT_TRUE(UpgradeToSchema26("25"));
  EXPECT_EQ(Rows("SELECT donorId, giftid, actualamount, deleted FROM vw_donor_gift_lastpayment_query ORDER BY donorId"),
            (std::vector<std::string>{"1|1|6|False", "2|4|15|False", "5|8|8|False"}));
  EXPECT_EQ(One("SELECT COUNT(*) FROM vw_donor_gift_lastpayment_query"), "3");
  // Each query in its own order: the latest payment first, the largest first (donor 3's largest
  // payment is not received, so it has no top payment).
  EXPECT_EQ(Rows("SELECT donorId FROM vw_donor_gift_lastpayment_query"), (std::vector<std::string>{"5", "2", "1"}));
  EXPECT_EQ(Rows("SELECT donorId, giftid, actualamount FROM vw_donor_gift_topgift_query"),
            (std::vector<std::string>{"2|4|15", "5|8|8", "1|1|6"}));
}

TEST_F(Schema26Test, TheThreeSmartEntryDesigns) {
  OnlyGates({312, 313});
  ASSERT_TRUE(UpgradeToSchema26("25"));
  EXPECT_EQ(One("SELECT COUNT(*) FROM donor_list_mailing_definitions"), "0");
  const auto designs = Rows("SELECT Id, [Name], CreateUser, LastUpdateUser FROM donor_list_batchentry_definitions ORDER BY Id");
  EXPECT_EQ(designs, (std::vector<std::string>{"1|Simple Donors|1|<null>", "2|Simple Donations|1|<null>",
                                               "3|Simple Donors and Donations|1|<null>"}));
  const std::string field = "<field id=\"%\" visible=\"true\" width=\"%\"><default><![CDATA[%]]></default></field>";
  auto f = [&](const char* id, const char* width, const char* value) {
    std::string s = field;
    for (const char* part : {id, width, value}) s.replace(s.find('%'), 1, part);
    return s;
  };
  EXPECT_EQ(One("SELECT DefinitionXML FROM donor_list_batchentry_definitions WHERE Id = 2"),
            "<smartentryfields><fields>" + f("donationdate", "120", "") + f("fkfund", "240", "1") +
                f("amount", "150", "") + f("receiptedamount", "150", "") + f("fkpaymenttype", "180", "3") +
                f("checkDate", "120", "") + f("checkNumber", "120", "") + f("fkcampaign", "240", "1") +
                "</fields></smartentryfields>");
  for (const auto& [id, fields] : std::vector<std::pair<int, std::string>>{
           {1, "profile title fname mname lname companyname gender maritalstatus phone email address1 address2 city "
               "fkstate zip fkcountry groups mailinglists"},
           {3, "profile title fname mname lname companyname phone email address1 address2 city fkstate zip fkcountry "
               "donationdate fkfund amount receiptedamount fkpaymenttype checkDate checkNumber fkcampaign"}}) {
    const std::string xml = One("SELECT DefinitionXML FROM donor_list_batchentry_definitions WHERE Id = " + std::to_string(id));
    std::string ids;
    const std::regex fieldId("id=\"([^\"]+)\"");
    for (std::sregex_iterator m(xml.begin(), xml.end(), fieldId), end; m != end; ++m)
      ids += (ids.empty() ? "" : " ") + (*m)[1].str();
    EXPECT_EQ(ids, fields) << id;
  }
}

// A schema-22 file through every step to 26, as one run: the progress lines count on without a
// gap from step to step, and the donors, gifts, payments and custom values the steps do not
// change are all still there (custom fields and card codes followed to their new places).
TEST_F(Schema26Test, AWholeRunFrom22KeepsTheRecords) {
  SeedRecordsToKeep();
  RunFrom22Through(26, [this] { SetCardFields(); });

  std::vector<std::string> numbers;
  for (const auto& line : page().Steps()) numbers.push_back(line.substr(line.find("|Step ") + 6));
  ASSERT_EQ(numbers.size(), 28u) << "every gate open: 14 lines of the step to 23, then 5, 4 and 5";
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::to_string(i + 1) + " of 53");

  EXPECT_EQ(Rows("SELECT id, display, custom1, custom51, FKcustom100 FROM donor_donors ORDER BY id"),
            (std::vector<std::string>{"1|Donor 1|text 1|5/1/2021|2", "2|Donor 2|text 2|5/2/2021|1", "3|Donor 3|text 3|5/3/2021|1"}))
      << "an empty list value points at item 1 from schema 26 on";
  EXPECT_EQ(Rows("SELECT id, donorId, FKcreditId, custom1 FROM donor_gifts ORDER BY id"),
            (std::vector<std::string>{"1|1|1|g1", "2|2|2|g2", "3|3|3|g3"}));
  // Card codes 0, 1, 2 of card payments: Visa (5), Master Card (6), American Express (2).
  EXPECT_EQ(Rows("SELECT id, giftId, expectedAmount, actualAmount, creditCardType FROM donor_gifts_payments ORDER BY id"),
            (std::vector<std::string>{"1|1|10|10|5", "2|2|20|20|6", "3|3|30|30|2"}));
  EXPECT_EQ(Rows("SELECT [value] FROM donor_list_custom100 ORDER BY id"), (std::vector<std::string>{"", "North"}));
  EXPECT_EQ(One("SELECT COUNT(*) FROM vw_donor_donation_history"), "3");
  EXPECT_EQ(One("SELECT COUNT(*) FROM vw_donor_gift_lastpayment_query"), "3");
}

}  // namespace
}  // namespace benivo::testupgrade
