// The stored queries of the schema-23 step: every form the fixes create and the forms step 16
// leaves compile and give their columns in order; the final forms on a pledge's payments; the
// volunteers add-in's queries only while it is set up; the obsolete queries dropped.
#include <gtest/gtest.h>
#include <regex>

#include "com/strings.h"
#include "statement_recorder.h"
#include "upgrade/modUpgrade.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using modUpgrade::UpgradeToSchema23;

// The column lists below are joined into whole expected strings, so each holds names parted by
// single spaces and none at either end; the case that uses one adds the spaces around it. The
// order of names counts, because most cases compare the full string.
const std::string kGiftDetails =
    "anonymous closed notes directed directedPurpose acknowledged howAcknowledged acknowledgedDate "
    "acknowledgedMailingList";
const std::string kGiftCustom =
    "custom1 custom2 custom3 custom4 custom5 custom6 FKcustom7 FKcustom8 FKcustom9 FKcustom10 FKcustom11 FKcustom12";
// Only the two final history forms use this run. It overlaps kPaymentRun but gives the card's
// expiry before the billing address and has creditCardType where the other has creditTypeId, so
// neither can stand in for the other.
const std::string kPaymentMethod =
    "equipmentManufacturer equipmentSerialNumber equipmentCondition equipmentModel transactionId creditCardType "
    "creditAccountNumber creditNameOnCard creditExpiresMonth creditExpiresYear creditBillingAddress creditBillingCity "
    "creditBillingState creditBillingZip securityCompany securityShares receiptedAmount receiptNumber receiptDate";
const std::string kDonorBlock =
    "profile address citystate title fName mName lName suffix nickname companyname salutationFormal "
    "salutationInformal addresseeFormal addresseeInformal donorDescription gender maritalStatus url phoneName phone "
    "emailName email addressName address1 address2 city state zip country";
// Columns of the fixes' forms alone: none of the final lists that step 16 is checked against has
// them.
const std::string kHousehold = "HouseholdName OnBehalfOfHouseHold OnBehalfOfOrganization";
// The summary columns appear in vw_donor_gift_summary_query and again, in the same order, inside
// vw_donor_list_query, so both checks share this one list.
const std::string kSummary =
    "totalGifts totalGiftAmount totalGiftExpectedAmount donorSince averageGiftAmount topGiftAmount topGiftDate "
    "lastPaymentAmount lastPaymentDate lastPaymentGiftId";
const std::string kPaymentRun =
    "expectedDate actualDate expectedAmount actualAmount receiptedAmount description equipmentManufacturer "
    "equipmentSerialNumber equipmentCondition equipmentModel transactionId creditAccountNumber creditNameOnCard "
    "creditBillingAddress creditBillingCity creditBillingState creditBillingZip creditExpiresMonth creditExpiresYear "
    "creditTypeId";

// Each test picks which gated parts of the upgrade run through Gates, runs UpgradeToSchema23, and
// reads the stored queries back by their columns or rows. Whether rows go in before or after the
// upgrade makes no difference to the results, since a stored query reads its tables at the time it
// is opened.
class StoredQueriesTest : public UpgradeTest {
 protected:
  // Closes all gates, then opens the given ones, so nothing carries over from an earlier call in
  // the same test. It also drops two columns and needs them to be there: a test that calls it
  // twice must add them back in between, because a run with only gate 16 open leaves them missing.
  void Gates(std::initializer_list<std::int32_t> open) {
    page().everyGate = Variant(false);
    page().gates.clear();
    for (auto n : open) page().gates[n] = Variant(true);
    Exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleId");  // fix 10 adds them
    Exec("ALTER TABLE donor_saved_lists_filters DROP COLUMN moduleDisplay");
  }
  // The schema-22 forms of the two queries the fixes' forms read.
  // The engine marks a repeated name with ":n"; the name is what the query gives.
  std::string ColumnsOf(const std::string& query) {
    // Names are put in lower case first, so expected lists must go through Lower as well. The
    // pattern takes digits only after a colon: "deleted:2" becomes "deleted", while "address1" and
    // "custom10" keep their digits.
    return std::regex_replace(com::ToLower(Columns("SELECT * FROM " + query)), std::regex(":[0-9]+"), "");
  }
  static std::string Lower(const std::string& s) { return com::ToLower(s); }
};

// With gate 1 alone open, step 16 does not replace the queries, so what is read here are the forms
// the fixes leave behind.
TEST_F(StoredQueriesTest, TheFormsTheFixesLeaveCompileWithTheirColumnsInOrder) {
  Gates({1});
  Schema22Queries();
  ASSERT_TRUE(UpgradeToSchema23());
  const struct {
    const char* query;
    // An empty list marks a query of which only one run of columns is checked, not its whole list.
    std::string columns;
  } cases[] = {
      {"vw_donor_gift_lastpayment_query", "giftid actualamount donorId endDate deleted"},
      {"vw_donor_gift_topgift_query", "giftid actualamount donorId endDate deleted"},
      {"vw_donor_list_topten_donors",
       "id totalGiven display phone citystate email donorType type householdName lastPaymentAmount lastPaymentDate"},
      {"vw_donor_gift_payment_summary_query",
       "giftId pledge openPledge expectedAmount actualAmount receiptedAmount outstandingAmount primaryType subType "
       "expectedPayments actualPayments outstandingPayments startDate endDate deleted nextPaymentDue "
       "nextPaymentAmount"},
      {"vw_donor_donation_history",
       "createDate id type giftType giftId FKcreditId donorName donorFriendlyName expectedDate actualDate "
       "expectedAmount actualAmount pledge donorId solicitor FKsource FKFund FKcampaign " +
           kGiftDetails + " fund campaign honorarium " + kGiftCustom +
           " deleted FKMatch checknumber paymentDescription checkdate " + kHousehold},
      {"vw_donor_donation_transaction_history",
       "createDate id type giftType giftId FKcreditId donorName donorFriendlyName actualDate actualAmount pledge "
       "donorId solicitor FKsource FKFund FKcampaign " +
           kGiftDetails + " fund campaign honorarium " + kGiftCustom +
           " deleted FKMatch checknumber paymentDescription checkdate " + kHousehold},
      {"vw_donor_gift_list_query",
       "createDate id type giftId FKcreditId donorName donorFriendlyName giftType pledge openPledge expectedAmount "
       "actualAmount receiptedAmount outstandingAmount primaryType subType expectedPayments actualPayments "
       "outstandingPayments donorId startDate endDate solicitor FKsource FKfund FKcampaign " +
           kGiftDetails + " fund campaign honorarium " + kGiftCustom + " deleted FKMatch nextPaymentDue nextPaymentAmount " +
           kHousehold},
      {"vw_donor_gift_payment_query",
       "id giftId typeId primaryType subType " + kPaymentRun +
           " creditType checkNumber checkDate securityCompany securityShares acknowledged howAcknowledged "
           "acknowledgedDate acknowledgedMailingList deleted FKMatch FKFund " +
           kHousehold},
      {"vw_donor_individual_list_query", ""},
  };
  // A filled list must match the full column string, so a missing, extra or moved column fails the
  // case. The query with the empty list only has to contain the organization and household names
  // side by side somewhere.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    if (c.columns.empty())
      EXPECT_NE(ColumnsOf(c.query).find(Lower("orgDisplay orgCity orgState orgZip HouseHoldName")), std::string::npos);
    else
      EXPECT_EQ(ColumnsOf(c.query), Lower(c.columns));
  }
  // Only the tail from totalGifts to the end is compared; the donor's own columns before it are
  // left unchecked. Were totalGifts missing, find would give npos and substr would throw
  // std::out_of_range, which also fails the test.
  EXPECT_EQ(ColumnsOf("vw_donor_list_query").substr(ColumnsOf("vw_donor_list_query").find("totalgifts ")),
            Lower(kSummary + " JobTitle HouseHoldName"));
  // Again a tail check: from FKFund on, the household names must be the last columns and nothing
  // may follow them.
  const std::string payments = ColumnsOf("vw_donor_gift_payments_query");
  EXPECT_EQ(payments.substr(payments.find("fkfund ")), Lower("FKFund " + kHousehold));
}

// Gate 1 lets the fixes create their forms first and gate 16 then replaces or drops them, so the
// lists here also show that the later form wins over the earlier one under the same name.
TEST_F(StoredQueriesTest, Step16LeavesTheFinalFormsAndDropsTheObsoleteQueries) {
  Gates({1, 4, 16});
  Schema22Queries();
  ASSERT_TRUE(UpgradeToSchema23());
  // Unlike the shared lists, this one carries a space at both ends, because it stands between two
  // other pieces in the cases below.
  const std::string matching = " MatchingDonor MatchedDonor ";
  // Compared with the fixes' forms, both histories give up the fund, campaign and honorarium names
  // for the FKhonorarium key and gain the payment method and donor block. The gift list keeps
  // those three names and adds the key beside them.
  const struct {
    const char* query;
    std::string columns;
  } cases[] = {
      {"vw_donor_list_query_simple", "id profile display friendlyDisplay FKdonortype DonorType"},
      {"vw_donor_donation_history",
       "createDate id FKdonortype DonorType giftType giftId FKcreditId donorName donorFriendlyName expectedDate "
       "actualDate expectedAmount actualAmount pledge donorId solicitor FKsource FKFund FKcampaign " +
           kGiftDetails + " " + kGiftCustom + " deleted FKMatch checkNumber paymentDescription checkDate" + matching +
           "PaymentID paymentTypeDescription " + kPaymentMethod + " FKhonorarium " + kDonorBlock},
      {"vw_donor_donation_transaction_history",
       "createDate id giftType giftId FKcreditId donorName donorFriendlyName expectedDate actualDate expectedAmount "
       "actualAmount pledge donorId solicitor FKsource FKFund FKcampaign " +
           kGiftDetails + " " + kGiftCustom + " deleted FKMatch checkNumber paymentDescription checkDate" + matching +
           "PaymentTransactionId PaymentId paymentTypeDescription " + kPaymentMethod + " FKhonorarium " + kDonorBlock +
           " FKDonorType"},
      {"vw_donor_gift_list_query",
       "createDate id giftId FKcreditId donorName donorFriendlyName giftType pledge openPledge expectedAmount "
       "actualAmount receiptedAmount outstandingAmount primaryType subType expectedPayments actualPayments "
       "outstandingPayments donorId startDate endDate solicitor FKsource FKfund FKcampaign " +
           kGiftDetails + " fund campaign honorarium " + kGiftCustom +
           " deleted FKMatch nextPaymentDue nextPaymentAmount FKhonorarium " + kDonorBlock + " FKdonortype"},
      {"vw_donor_gift_payment_query",
       "id giftId typeId primaryType subType " + kPaymentRun +
           " creditType checkNumber checkDate securityCompany securityShares acknowledged howAcknowledged "
           "acknowledgedDate acknowledgedMailingList deleted FKMatch FKFund" +
           matching + "receiptDate receiptNumber"},
      {"vw_donor_gift_payments_query",
       "id giftId paymentTypeId paymentSubTypeId pledge " + kPaymentRun +
           " checkNumber checkDate securityCompany securityShares acknowledged howAcknowledged solicitor FKsource "
           "FKcampaign userId anonymous closed donorName donorId acknowledgedDate acknowledgedMailingList deleted "
           "FKMatch FKFund" +
           matching + kDonorBlock + " FKdonortype PaymentId FKHonorarium createDate " + kGiftCustom +
           " notes directed directedPurpose"},
      {"vw_donor_gift_summary_query", "donorId " + kSummary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(ColumnsOf(c.query), Lower(c.columns));
  }
  // The list starts with all columns of donor_donors and ends with those of donor_ext_aggregates,
  // so only the run where the two meet the summary is checked. The space before donorId keeps the
  // match from starting inside a longer name such as FKdonorId.
  const std::string list = ColumnsOf("vw_donor_list_query");
  EXPECT_NE(list.find(Lower(" donorId " + kSummary + " FKDonorId FKGroupIdString GroupNameString")), std::string::npos);
  // The test before this one reads both queries with gate 1 alone, so they do get created; their
  // absence here shows that step 16 dropped them.
  for (const char* gone : {"vw_donor_individual_list_query", "vw_donor_list_topten_donors"})
    EXPECT_FALSE(HasTable(gone)) << gone;
  // No volunteer add-in setting is stored in this test, so opening gate 16 must not bring in the
  // add-in's queries.
  EXPECT_FALSE(HasTable("vw_volunteer_jobs"));
}

TEST_F(StoredQueriesTest, AfterEveryStepTheGiftQueriesShowAPledgeAndItsPayments) {
  // The empty call is still needed for the columns it drops. The line that opens all gates has to
  // follow it, since Gates sets everyGate back to false.
  Gates({});
  page().everyGate = Variant(true);
  Schema22Queries();
  Exec("INSERT INTO donor_donors (id, [type], display, friendlyDisplay) VALUES (1, 0, 'Lee, Ann', 'Ann Lee')");
  Exec("INSERT INTO donor_ext_inds (FKdonorId, fname, lName) VALUES (1, 'Ann', 'Lee')");
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  // Yes/No columns are written as numbers in these inserts: -1 is True and 0 is False. Gift 1 is
  // therefore a pledge, credited to its own donor.
  Exec("INSERT INTO donor_gifts (id, donorId, FKcreditId, pledge, created) VALUES (1, 1, 1, -1, #2024-01-01#)");
  // A pledge of 100: two payments of 30 and 10 received, one of 60 open; the same-day payments
  // of 30 and 10 make the higher key the last payment.
  Exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, actualDate, expectedAmount, "
       "actualAmount) VALUES (1, 1, 1, #2024-01-05#, #2024-01-05#, 30, 30)");
  Exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, actualDate, expectedAmount, "
       "actualAmount) VALUES (2, 1, 1, #2024-01-05#, #2024-01-05#, 10, 10)");
  // The open payment has no actualDate and an actualAmount of 0, so it counts toward what is
  // expected but not toward what has been received.
  Exec("INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, expectedAmount, actualAmount) "
       "VALUES (3, 1, 1, #2024-03-01#, 60, 0)");
  ASSERT_TRUE(UpgradeToSchema23());
  // The history has one row per payment, not per gift, and the payment still open is among them:
  // one gift, three rows.
  EXPECT_EQ(One("SELECT COUNT(*) FROM vw_donor_donation_history"), "3");
  // Expected is 30 + 10 + 60 = 100 and received is 30 + 10 = 40, which leaves 60 outstanding. The
  // next payment due is the one without a date of receipt, number 3, for 60.
  EXPECT_EQ(One("SELECT openPledge, outstandingAmount, nextPaymentAmount FROM vw_donor_gift_payment_summary_query "
                "WHERE nextPaymentDue = #2024-03-01#"),
            "1|60|60");
  EXPECT_EQ(Rows("SELECT giftType, expectedAmount, actualAmount FROM vw_donor_gift_list_query"),
            (std::vector<std::string>{"Unfulfilled Pledge|100|40"}));
  // Total 40 is what was received, not the 100 pledged. The top payment is number 1 with 30.
  // Payments 1 and 2 share a day, so the higher key 2 is the last one, with 10; number 3 cannot be
  // chosen because its amount is not above 0.
  EXPECT_EQ(One("SELECT totalGiftAmount, topGiftAmount, lastPaymentAmount, lastPaymentDate FROM "
                "vw_donor_gift_summary_query"),
            "40|30|10|1/5/2024");
  // Receiving the last 60 brings the actual amount to 100, equal to the expected one, and the
  // gift's name changes without another upgrade run because it is worked out when the query is
  // read.
  Exec("UPDATE donor_gifts_payments SET actualAmount = 60, actualDate = #2024-03-01# WHERE id = 3");
  EXPECT_EQ(One("SELECT giftType FROM vw_donor_gift_list_query"), "Fulfilled Pledge");
}

// The final gift and payment queries on one set of records: a gift without payments is in none
// of them, a deleted gift in all but the payments of live gifts, a transaction listed while it is
// active and received only once its payment has a date, the matching donors both ways, and a donor
// whose type names no donor type out of the donation history alone.
TEST_F(StoredQueriesTest, TheFinalGiftQueriesOnGiftsPaymentsAndTransactions) {
  // All three gates are open so that the fixes' forms are made and then replaced by the final
  // ones, which the rest of this test reads.
  Gates({1, 4, 16});
  Schema22Queries();
  ASSERT_TRUE(UpgradeToSchema23());
  // This is the only donor type on record. Donor 3 below points at type 7, which has no row, and
  // so drops out of a query that joins the donor types.
  Exec("INSERT INTO donor_list_donortypes (id, [value]) VALUES (1, '')");
  for (const char* d : {"(1, 'Lee, Ann', 1)", "(2, 'Kim, Bo', 1)", "(3, 'Roe, Cy', 7)"})
    Exec(std::string("INSERT INTO donor_donors (id, display, FKdonortype) VALUES ") + d);
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  // Gift 2 is deleted, gift 3 has no payment, gift 4 (Kim) matches payment 1 (Lee), gift 5 is
  // the donor of no type's, gift 6's payment is still open.
  for (const char* g : {"(1, 1, 0, 0)", "(2, 1, -1, 0)", "(3, 1, 0, 0)", "(4, 2, 0, 1)", "(5, 3, 0, 0)", "(6, 1, 0, 0)"})
    Exec(std::string("INSERT INTO donor_gifts (id, donorId, deleted, FKMatch) VALUES ") + g);
  // The match is recorded from both sides: payment 1 holds 4 in FKMatch and gift 4 holds 1.
  // Payment 6 has neither a date nor an amount, which makes it the one still open.
  for (const char* p : {"(1, 1, #2024-01-05#, 30, 4)", "(2, 2, #2024-01-06#, 20, 0)", "(4, 4, #2024-01-07#, 30, 0)",
                        "(5, 5, #2024-01-08#, 10, 0)", "(6, 6, NULL, 0, 0)"})
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId, actualDate, actualAmount, FKMatch) VALUES ") + p);
  // Every payment gets the listed type 1 and the same expected amount of 30. Payment 2 received
  // only 20, so a row that shows 20 as expected cannot have taken it from the payment.
  Exec("UPDATE donor_gifts_payments SET paymentType = 1, expectedAmount = 30");
  // Transaction 3 is inactive, and its amount of 99 would stand out if it were listed. Transaction
  // 4 belongs to the deleted gift 2, and transaction 2 to payment 6, which has no date.
  for (const char* t : {"(1, 1, 30, -1)", "(2, 6, 25, -1)", "(3, 1, 99, 0)", "(4, 2, 20, -1)"})
    Exec(std::string("INSERT INTO donor_gifts_payments_transactions (id, FKPayment, amount, active) VALUES ") + t);

  // Payment 5 is missing because its donor's type 7 is not on record. Payment 1 names Kim as the
  // donor matching it, and payment 4 names Lee as the donor it matched; a payment with no match
  // gets Null in both columns, not an absent row.
  EXPECT_EQ(Rows("SELECT PaymentID, giftId, deleted, MatchingDonor, MatchedDonor FROM vw_donor_donation_history "
                 "ORDER BY PaymentID"),
            (std::vector<std::string>{"1|1|False|Kim, Bo|<null>", "2|2|True|<null>|<null>", "4|4|False|<null>|Lee, Ann",
                                      "6|6|False|<null>|<null>"}));
  // The expected amount is the transaction's own: transaction 4 shows 20 although its payment
  // expects 30. The actual amount repeats it only if the payment has a date, so transaction 2
  // expects 25 and has received 0.
  EXPECT_EQ(Rows("SELECT PaymentTransactionId, PaymentId, expectedAmount, actualAmount, deleted FROM "
                 "vw_donor_donation_transaction_history ORDER BY PaymentTransactionId"),
            (std::vector<std::string>{"1|1|30|30|False", "2|6|25|0|False", "4|2|20|20|True"}));
  // Gift 3 is left out for want of a payment. Gift 5 is listed here although the history omits it,
  // since this query joins the donor's record without asking for a donor type.
  EXPECT_EQ(Rows("SELECT giftId, deleted FROM vw_donor_gift_list_query ORDER BY giftId"),
            (std::vector<std::string>{"1|False", "2|True", "4|False", "5|False", "6|False"}));
  EXPECT_EQ(Rows("SELECT id, deleted, MatchingDonor, MatchedDonor FROM vw_donor_gift_payment_query ORDER BY id"),
            (std::vector<std::string>{"1|False|Kim, Bo|<null>", "2|True|<null>|<null>", "4|False|<null>|Lee, Ann",
                                      "5|False|<null>|<null>", "6|False|<null>|<null>"}));
  // Payment 2 is gone because its gift is deleted, while Roe's payment 5 stays: this query leaves
  // out deleted gifts but does not need a known donor type.
  EXPECT_EQ(Rows("SELECT id, donorName FROM vw_donor_gift_payments_query ORDER BY id"),
            (std::vector<std::string>{"1|Lee, Ann", "4|Kim, Bo", "5|Roe, Cy", "6|Lee, Ann"}));
}

// The fixes' forms on a giver in a household: each history names the household, and the gift
// credited to another household or an organization names it as given on its behalf (the
// payments of live gifts with the empty text, not Null, where it is neither). The rows come in
// the queries' own order, the newest gift first and, on one day, the higher key first.
TEST_F(StoredQueriesTest, TheFixesFormsNameTheHouseholdAndWhomAGiftIsGivenFor) {
  Gates({1});
  Schema22Queries();
  // The second value is the kind of donor: 0 for the person, 1 for the organization and 3 for the
  // household. The household's two names differ on purpose, so the rows show which of them a query
  // takes.
  for (const char* d : {"(1, 0, 'Müller, Zoë', 'Zoë Müller')", "(2, 1, 'Ärzte e.V.', 'Ärzte e.V.')",
                        "(3, 3, 'Müller Household', 'The Müllers')"})
    Exec(std::string("INSERT INTO donor_donors (id, [type], display, friendlyDisplay) VALUES ") + d);
  // FKhousehold is what ties the giver to donor 3. Without it HouseholdName would have no
  // household to name for any of the gifts.
  Exec("INSERT INTO donor_ext_inds (FKdonorId, fname, lName, FKhousehold) VALUES (1, 'Zoë', 'Müller', 3)");
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  // Gift 1, a pledge credited to the household, and gift 2, credited to the organization, on
  // the leap day; gift 3, the giver's own, a year before.
  for (const char* g : {"(1, 1, 3, -1, #2024-02-29#)", "(2, 1, 2, 0, #2024-02-29#)", "(3, 1, 1, 0, #2023-03-01#)"})
    Exec(std::string("INSERT INTO donor_gifts (id, donorId, FKcreditId, pledge, created) VALUES ") + g);
  for (const char* p : {"(1, 1)", "(2, 2)", "(3, 3)"})
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId) VALUES ") + p);
  // All payments get the same dates and amounts, so the order of the rows below can only come from
  // the gifts: their created date, then their key.
  Exec("UPDATE donor_gifts_payments SET paymentType = 1, expectedDate = #2024-02-29#, actualDate = #2024-02-29#, "
       "expectedAmount = 25, actualAmount = 25");
  // One active transaction for each payment makes the transaction history give the same rows as
  // the payment history, so both can be held against one list.
  for (const char* t : {"(1, 1, 25, -1)", "(2, 2, 25, -1)", "(3, 3, 25, -1)"})
    Exec(std::string("INSERT INTO donor_gifts_payments_transactions (id, FKPayment, amount, active) VALUES ") + t);
  ASSERT_TRUE(UpgradeToSchema23());

  // Gifts 2 and 1 share the leap day, so the higher key comes first, and gift 3 from 2023 is last.
  // The donor name stays that of the giver whoever is credited, and the household is given by its
  // friendlyDisplay, "The Müllers".
  const std::vector<std::string> histories = {"2|Gift|Müller, Zoë|The Müllers|<null>|Ärzte e.V.",
                                              "1|Pledge Payment|Müller, Zoë|The Müllers|The Müllers|<null>",
                                              "3|Gift|Müller, Zoë|The Müllers|<null>|<null>"};
  // The statement has no ORDER BY, so that the order stored in the query itself is what gets
  // compared.
  for (const char* query : {"vw_donor_donation_history", "vw_donor_donation_transaction_history"})
    EXPECT_EQ(Rows(std::string("SELECT giftId, giftType, donorName, HouseholdName, OnBehalfOfHouseHold, "
                               "OnBehalfOfOrganization FROM ") + query),
              histories)
        << query;
  // Two bars with nothing between them are the empty text: gift 2 is not on behalf of a household,
  // and here that prints as nothing, where the histories print <null>.
  EXPECT_EQ(Rows("SELECT giftId, HouseholdName, OnBehalfOfHouseHold, OnBehalfOfOrganization FROM vw_donor_gift_payments_query"),
            (std::vector<std::string>{"1|The Müllers|The Müllers|", "2|The Müllers||Ärzte e.V.", "3|The Müllers||"}));
}

// The final forms on the same kind of records: the histories and the gift list in their own
// order, each pledge payment named as one.
TEST_F(StoredQueriesTest, TheFinalFormsGiveTheNewestGiftFirst) {
  Gates({1, 4, 16});
  Schema22Queries();
  ASSERT_TRUE(UpgradeToSchema23());
  // The final history leaves out a donor whose type is not on record, so this row and the donor's
  // FKdonortype of 1 are both needed for any history rows to appear.
  Exec("INSERT INTO donor_list_donortypes (id, [value]) VALUES (1, '')");
  Exec("INSERT INTO donor_donors (id, display, friendlyDisplay, FKdonortype) VALUES (1, 'Müller, Zoë', 'Zoë Müller', 1)");
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  // Gift 3 has a higher key than gifts 1 and 2 but is a year older. Sorting by key alone would
  // give 4, 3, 2, 1; by date and then key it is 4, 2, 1, 3.
  for (const char* g : {"(1, -1, #2024-02-29#)", "(2, 0, #2024-02-29#)", "(3, 0, #2023-03-01#)", "(4, 0, #2025-01-01#)"})
    Exec(std::string("INSERT INTO donor_gifts (id, pledge, created) VALUES ") + g);
  Exec("UPDATE donor_gifts SET donorId = 1, FKcreditId = 1");
  for (const char* p : {"(1, 1)", "(2, 2)", "(3, 3)", "(4, 4)"})
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId) VALUES ") + p);
  // With one payment date for all, sorting by the payment instead of the gift's created date could
  // not give the expected order.
  Exec("UPDATE donor_gifts_payments SET paymentType = 1, expectedAmount = 25, actualAmount = 25, "
       "actualDate = #2024-02-29#");
  for (const char* t : {"(1, 1, 25, -1)", "(2, 2, 25, -1)", "(3, 3, 25, -1)", "(4, 4, 25, -1)"})
    Exec(std::string("INSERT INTO donor_gifts_payments_transactions (id, FKPayment, amount, active) VALUES ") + t);

  const std::vector<std::string> histories = {"4|Gift|Müller, Zoë|Zoë Müller", "2|Gift|Müller, Zoë|Zoë Müller",
                                              "1|Pledge Payment|Müller, Zoë|Zoë Müller",
                                              "3|Gift|Müller, Zoë|Zoë Müller"};
  for (const char* query : {"vw_donor_donation_history", "vw_donor_donation_transaction_history"})
    EXPECT_EQ(Rows(std::string("SELECT giftId, giftType, donorName, donorFriendlyName FROM ") + query), histories)
        << query;
  // The gift list names a pledge by its state, and 25 expected against 25 received makes gift 1 a
  // fulfilled one. The histories call a row of the same gift a pledge payment.
  EXPECT_EQ(Rows("SELECT giftId, giftType FROM vw_donor_gift_list_query"),
            (std::vector<std::string>{"4|Gift", "2|Gift", "1|Fulfilled Pledge", "3|Gift"}));
}

// Each donor's one last and one top payment, taken by key among the payments of its gifts that
// are not deleted (of any payment type, the donor's record standing or not), and the donor
// summary over the gift list with those two payments.
TEST_F(StoredQueriesTest, EachDonorHasOneLastAndOneTopPaymentAndItsSummary) {
  Gates({});
  page().everyGate = Variant(true);
  Schema22Queries();
  // Donor 9 is given gifts below but has no row here, which separates the queries that need a
  // donor's record from those that read only gifts and payments.
  for (const char* d : {"(1, 'Lee')", "(2, 'Kim')", "(4, 'Roe')"})
    Exec(std::string("INSERT INTO donor_donors (id, display) VALUES ") + d);
  Exec("INSERT INTO donor_list_gifts_payment_type (id, [value]) VALUES (1, 'Cash')");
  Exec("INSERT INTO donor_list_gifts_payment_subtype (id, [value], [type]) VALUES (1, 'Cash', 1)");
  // Donor 9 has no record; gifts 2 and 3 are deleted; gift 5's payment is of no listed type.
  for (const char* g : {"(1, 1, 0)", "(2, 1, -1)", "(3, 2, -1)", "(5, 1, 0)", "(6, 9, 0)", "(7, 9, 0)"})
    Exec(std::string("INSERT INTO donor_gifts (id, donorId, deleted) VALUES ") + g);
  // Two payments of 30 on one day (the higher key is the top one), the deleted gifts' larger and
  // later payments, and donor 9's two payments on one day (the higher key is the last one).
  for (const char* p : {"(1, 1, 1, #2024-01-05#, 30)", "(2, 1, 1, #2024-01-05#, 30)", "(3, 2, 1, #2024-08-01#, 500)",
                        "(4, 3, 1, #2024-02-01#, 50)", "(7, 5, 9, #2024-07-01#, 5)", "(8, 6, 1, #2024-01-01#, 7)",
                        "(10, 7, 1, #2024-01-01#, 3)"})
    Exec(std::string("INSERT INTO donor_gifts_payments (id, giftId, paymentType, actualDate, actualAmount) VALUES ") + p);
  // Equal amounts leave nothing outstanding, so the sums in the summary depend only on which gifts
  // and payments are counted.
  Exec("UPDATE donor_gifts_payments SET expectedAmount = actualAmount");
  ASSERT_TRUE(UpgradeToSchema23());
  // Donor 1's latest payment is number 3 in August, but its gift is deleted, so number 7 of July
  // wins, though its type is not listed. Donor 9's payments 8 and 10 share a day and the higher
  // key gives gift 7. Donor 2 has only a deleted gift and gets no row.
  EXPECT_EQ(Rows("SELECT donorId, giftId, actualamount, endDate FROM vw_donor_gift_lastpayment_query ORDER BY donorId"),
            (std::vector<std::string>{"1|5|5|7/1/2024", "9|7|3|1/1/2024"}));
  // Payments 1 and 2 tie at 30 and the key decides between them; without that tie-break donor 1
  // would appear twice. Donor 9's larger payment is the 7 of gift 6, so its top and last payments
  // differ.
  EXPECT_EQ(Rows("SELECT donorId, giftId, actualamount FROM vw_donor_gift_topgift_query ORDER BY donorId"),
            (std::vector<std::string>{"1|1|30", "9|6|7"}));
  // Gift 5 is not in the gift list, as its payment type is unknown, so donor 1 has one gift of 30
  // + 30 = 60. The last payment still comes from gift 5, because the two payment queries do not
  // look at the type. Donor 9 has no record and so no summary.
  EXPECT_EQ(Rows("SELECT donorId, totalGifts, totalGiftAmount, topGiftAmount, lastPaymentAmount, lastPaymentGiftId FROM "
                 "vw_donor_gift_summary_query"),
            (std::vector<std::string>{"1|1|60|30|5|5"}));
  // The donor list keeps donors without a summary: 2 and 4 have Null in its columns. Joining the
  // summary with an inner join would lose them.
  EXPECT_EQ(Rows("SELECT id, totalGifts, lastPaymentGiftId FROM vw_donor_list_query ORDER BY id"),
            (std::vector<std::string>{"1|1|5", "2|<null>|<null>", "4|<null>|<null>"}));
  // A reader that gives no order of its own gets the donors by their display names.
  EXPECT_EQ(Rows("SELECT display FROM vw_donor_list_query"), (std::vector<std::string>{"Kim", "Lee", "Roe"}));
}

// The final donor list and each donor's last and top payment are stored as these texts, each
// with its order, and the donor summary grouped over the gift list and the two payments; the
// gift lists and the first two histories join their sources as nested as written.
TEST_F(StoredQueriesTest, TheDonorListSummaryAndLastAndTopPaymentsAreWrittenAsTheirTexts) {
  Gates({1, 4, 16});
  Schema22Queries();
  // The recording document collects the statements run during the upgrade, in their order. An
  // ASSERT inside the lambda leaves only the lambda, so the comparisons below still run on
  // whatever was recorded up to then.
  const auto statements = StatementsOf<RecordingDocument>([] { ASSERT_TRUE(UpgradeToSchema23()); });
  // The last text each query is created with.
  const auto created = [&](const std::string& query) {
    // The closing " AS " belongs to the match: without it, the head for vw_donor_list_query would
    // also fit the statement that creates vw_donor_list_query_simple.
    const std::string head = "CREATE PROCEDURE " + query + " AS ";
    std::string last;
    // Later matches overwrite earlier ones, since a query may be created by a fix and again by
    // step 16. A query that was not created gives an empty text, which matches no case.
    for (const auto& s : statements)
      if (s.rfind(head, 0) == 0) last = s.substr(head.size());
    return last;
  };
  // The texts are compared character by character, so the two spaces after SELECT are part of what
  // is expected.
  const std::string payments =
      "SELECT  dg.donorId, dg.deleted, dgp.giftId, dgp.actualdate, dgp.actualamount, dgp.id FROM donor_gifts dg INNER "
      "JOIN donor_gifts_payments dgp ON dg.id=dgp.giftid";
  // Each payment t1 is paired with the better payments t2 of the same donor, and the one with no
  // better partner is kept. Deleted gifts must be barred inside t2 as well: otherwise a larger
  // payment of a deleted gift would beat all the live ones, fail the outer test itself, and leave
  // the donor without a row.
  const std::string t1t2 = "SELECT t1.giftid, t1.actualamount, t1.donorId, t1.actualdate AS endDate, t1.deleted FROM [" +
                           payments + "]. AS t1 LEFT JOIN [" + payments + " WHERE dg.deleted<>True]. AS t2 ON ";
  // t2.id is Null exactly where no better payment was found. The amount test keeps open payments
  // of 0 from being chosen.
  const std::string kept = " WHERE (t2.id IS NULL) and (t1.actualamount > 0) AND (T1.deleted <> True) ORDER BY ";
  std::string summary;
  // Each name is put in with a comma before it, so the list can follow donorId directly in the
  // text of the donor list.
  for (const char* c : {"totalGifts", "totalGiftAmount", "totalGiftExpectedAmount", "donorSince", "averageGiftAmount",
                        "topGiftAmount", "topGiftDate", "lastPaymentAmount", "lastPaymentDate", "lastPaymentGiftId"})
    summary += std::string(", vw_donor_gift_summary_query.") + c;
  const std::string gl = "vw_donor_gift_list_query.", top = "vw_donor_gift_topgift_query.",
                    last = "vw_donor_gift_lastpayment_query.";
  // These columns are selected without an aggregate and so must be repeated in GROUP BY. As each
  // donor has one last and one top payment, grouping by them does not split a donor into several
  // rows.
  const std::string chosen = top + "actualamount, " + top + "endDate, " + last + "actualamount, " + last + "endDate, " +
                             last + "giftid";
  const struct {
    const char* query;
    std::string text;
  } cases[] = {
      {"vw_donor_gift_lastpayment_query",
       t1t2 + "(t2.donorId = t1.donorId) AND ((t2.actualdate > t1.actualdate) OR (t2.actualdate = t1.actualdate AND "
              "t2.id > t1.id))" + kept + "t1.actualDate DESC"},
      {"vw_donor_gift_topgift_query",
       t1t2 + "((t2.actualamount > t1.actualamount) OR (t2.actualamount = t1.actualamount AND t2.id > t1.id)) AND "
              "(t2.donorId = t1.donorId)" + kept + "t1.actualAmount DESC"},
      {"vw_donor_gift_summary_query",
       "SELECT " + gl + "donorId, Count(" + gl + "actualAmount) AS totalGifts, Sum(" + gl + "actualAmount) AS "
           "totalGiftAmount, Sum(" + gl + "expectedAmount) AS totalGiftExpectedAmount, Min(" + gl + "startDate) AS "
           "donorSince, Avg(" + gl + "actualAmount) AS averageGiftAmount, " + top + "actualamount AS topGiftAmount, " +
           top + "endDate AS topGiftDate, " + last + "actualamount AS lastPaymentAmount, " + last + "endDate AS "
           "lastPaymentDate, " + last + "giftid AS lastPaymentGiftId FROM (vw_donor_gift_list_query INNER JOIN "
           "vw_donor_gift_lastpayment_query ON " + gl + "donorId = " + last + "donorId) INNER JOIN "
           "vw_donor_gift_topgift_query ON " + gl + "donorId = " + top + "donorId WHERE " + gl + "deleted = 0 GROUP BY " +
           gl + "donorId, " + chosen},
      {"vw_donor_list_query",
       "SELECT donor_donors.*, donor_donors.id AS donorId" + summary +
           ", donor_ext_aggregates.* FROM (donor_donors LEFT JOIN vw_donor_gift_summary_query ON donor_donors.id = "
           "vw_donor_gift_summary_query.donorId) LEFT JOIN donor_ext_aggregates ON donor_donors.id = "
           "donor_ext_aggregates.FKdonorId ORDER BY donor_donors.display"},
  };
  for (const auto& c : cases) EXPECT_EQ(created(c.query), c.text) << c.query;

  // The sources of the earlier history forms and of the gift lists, nested as written.
  const auto sources = [&](const std::string& query, std::size_t nth) {
    const std::string head = "CREATE PROCEDURE " + query + " AS ";
    // Keeps all creations of the query in the order they ran, so that nth can pick an earlier form
    // that a later one has replaced.
    std::vector<std::string> texts;
    for (const auto& s : statements)
      if (s.rfind(head, 0) == 0) texts.push_back(s);
    // Asking for a creation that did not happen gives a marker text, so the comparison fails with
    // a readable message instead of indexing past the end.
    if (nth >= texts.size()) return std::string("<not created>");
    const std::string& t = texts[nth];
    // The 6 is the length of " FROM " with both its spaces. What is returned runs from there up to
    // " ORDER BY "; in a text without one, the unsigned difference is so large that substr simply
    // takes the rest.
    const std::size_t from = t.find(" FROM ") + 6;
    return t.substr(from, t.find(" ORDER BY ") - from);
  };
  // The two forms of the gift list differ here only in where the donor comes from: the simple
  // donor query in the fix, the donor_donors table in step 16. The fund is taken from the gift's
  // FKfund.
  const auto giftList = [](const std::string& donor) {
    return "(((vw_donor_gift_payment_summary_query INNER JOIN (donor_gifts INNER JOIN " + donor +
           " ON donor_gifts.donorId = " + donor + ".id) ON vw_donor_gift_payment_summary_query.giftId = donor_gifts.id) "
           "LEFT JOIN donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id) LEFT JOIN donor_funds ON "
           "donor_gifts.FKfund = donor_funds.id) LEFT JOIN donor_list_honorariums ON donor_gifts.FKhonorarium = "
           "donor_list_honorariums.id";
  };
  // Unlike the gift list, the history takes the fund from the payment's FKFund, so payments of one
  // gift may name different funds.
  const std::string history =
      "(donor_gifts_payments INNER JOIN (((donor_gifts INNER JOIN vw_donor_list_query_simple ON donor_gifts.donorId = "
      "vw_donor_list_query_simple.id) LEFT JOIN donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id) LEFT "
      "JOIN donor_list_honorariums ON donor_gifts.FKhonorarium = donor_list_honorariums.id) ON "
      "donor_gifts_payments.giftId = donor_gifts.id) LEFT JOIN donor_funds ON donor_gifts_payments.FKFund = "
      "donor_funds.id";
  const struct {
    const char* query;
    std::size_t nth;  // 0 the first creation
    std::string from;
  } nested[] = {
      {"vw_donor_donation_history", 0, history},  // fix 18
      {"vw_donor_donation_history", 1, history},  // fix 22
      {"vw_donor_gift_list_query", 0, giftList("vw_donor_list_query_simple")},  // fix 16
      {"vw_donor_gift_list_query", 2, giftList("donor_donors")},                // step 16
  };
  for (const auto& c : nested) EXPECT_EQ(sources(c.query, c.nth), c.from) << c.query << " " << c.nth;
}

// A drop that fails for any reason is passed over: an obsolete name held by a table stays and the
// step completes; a table where step 16 makes a query ends the step with the creation's error.
TEST_F(StoredQueriesTest, AFailingDropIsPassedOverAndTheCreationAnswersForIt) {
  Exec("CREATE TABLE vw_donor_organization_list_query (id LONG)");
  Gates({16});
  ASSERT_TRUE(UpgradeToSchema23());
  EXPECT_TRUE(HasTable("vw_donor_organization_list_query"));

  // The second call of Gates drops these columns again, and the run above did not put them back,
  // as it had only gate 16 open.
  Exec("ALTER TABLE donor_saved_lists_filters ADD moduleId TEXT(50), moduleDisplay TEXT(255)");
  // The first run created this query, so it has to go before a table can take the same name.
  Exec("DROP VIEW vw_donor_list_query_simple");
  Exec("CREATE TABLE vw_donor_list_query_simple (id LONG)");
  Gates({16});
  try {
    UpgradeToSchema23();
    // Reached only if the upgrade returns at all, whatever its result. An exception of another
    // type is not caught here and fails the test as well.
    ADD_FAILURE() << "the step went on past a table in the way";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
  }
  const auto reports = page().Reports("Progress");
  // The check stops the test before back() is called on an empty list, which would be undefined.
  ASSERT_FALSE(reports.empty());
  // The failure is both thrown to the caller and shown to the user: the last progress report names
  // the two schema versions and carries the error's own text in parentheses.
  EXPECT_EQ(reports.back(), "The database upgrade from 22 to 23 experienced an error (table "
                            "vw_donor_list_query_simple already exists)");
}

TEST_F(StoredQueriesTest, TheVolunteerQueriesFollowTheAddInsFlag) {
  // The add-in's tables exist before either pass, so when its queries are missing with the flag at
  // 0, that is due to the flag and not to missing tables.
  Exec("CREATE TABLE volunteer_volunteer_info (FKDonorId LONG, FKManagerId LONG, Status LONG, ScreenUserId LONG, "
       "ScreenResult LONG)");
  Exec("CREATE TABLE volunteer_volunteer_hours (FKDonorId LONG, StartDate DATETIME, Hours DOUBLE)");
  Exec("CREATE TABLE volunteer_jobs (Id COUNTER PRIMARY KEY, Title TEXT(50), Description MEMO, Notes MEMO, "
       "FKProjectId LONG, FKManagerId LONG, StartDate DATETIME, NumberOfAssignments LONG, ActiveAssignments LONG, "
       "Status LONG, CreateUser LONG, CreateDate DATETIME, LastUpdateUser LONG, LastUpdateDate DATETIME)");
  Exec("CREATE TABLE volunteer_job_assignments (Id COUNTER PRIMARY KEY, FKJobId LONG, EndDate DATETIME)");
  Exec("INSERT INTO donor_donors (id, display) VALUES (1, 'Lee, Ann')");
  // The values are pieces of SQL, so that "NULL" can be written into the insert as it is. Rows
  // three and four differ only in the screening result: 0 gives Rejected even though the status is
  // 1, which would otherwise give Inactive.
  const struct {
    const char* status;
    const char* screenUser;
    const char* result;
    const char* state;
  } volunteers[] = {{"NULL", "5", "1", "0|Not a Volunteer"},
                    {"1", "NULL", "1", "2|Unscreened"},  // screening is asked before the status
                    {"1", "5", "0", "16|Rejected"},
                    {"1", "5", "1", "8|Inactive"},
                    {"0", "5", "1", "4|Available"}};
  // The pass with 0 must come first, while no run has yet made the queries; the pass with 1 then
  // leaves them in place for the rest of the test.
  for (const char* flag : {"0", "1"}) {
    SCOPED_TRACE(flag);
    com::Put(doc, "Setting", std::string("volunteer-addin-init"), std::string(flag));
    Gates({16});
    ASSERT_TRUE(UpgradeToSchema23());
    EXPECT_EQ(HasTable("vw_volunteer_profiles"), std::string(flag) == "1");
    // Restores what Gates dropped, as the next pass calls it again and a run with only gate 16
    // open does not add the columns.
    Exec("ALTER TABLE donor_saved_lists_filters ADD moduleId TEXT(50), moduleDisplay TEXT(255)");
  }
  for (const auto& v : volunteers) {
    // Leaves one record at a time for the single volunteer, so that the profile read below belongs
    // to the case just inserted.
    Exec("DELETE FROM volunteer_volunteer_info");
    Exec(std::string("INSERT INTO volunteer_volunteer_info (FKDonorId, Status, ScreenUserId, ScreenResult) VALUES (1, ") +
         v.status + ", " + v.screenUser + ", " + v.result + ")");
    EXPECT_EQ(One("SELECT State, StateString FROM vw_volunteer_profiles"), v.state);
  }
  // A job that wants no assignments and whose assignment ended yesterday; one that wants two of
  // which one is active.
  Exec("INSERT INTO volunteer_jobs (Id, Title, NumberOfAssignments, ActiveAssignments, Status, FKManagerId) VALUES "
       "(1, 'Done', 0, 0, 0, 1)");
  // No manager is given, so the job must still be listed, with Null as its manager.
  Exec("INSERT INTO volunteer_jobs (Id, Title, NumberOfAssignments, ActiveAssignments, Status) VALUES "
       "(2, 'Open', 2, 1, 0)");
  // The end date is reckoned from the current day, so the assignment is over whenever the test
  // runs.
  Exec("INSERT INTO volunteer_job_assignments (FKJobId, EndDate) VALUES (1, Date() - 1)");
  // The open count is what is wanted less what is active: 0 - 0 = 0 for job 1 and 2 - 1 = 1 for
  // job 2. Both jobs have status 0, so the differing states 8 and 1 come from their assignments.
  EXPECT_EQ(Rows("SELECT Id, State, openCount, Manager FROM vw_volunteer_jobs ORDER BY Id"),
            (std::vector<std::string>{"1|8|0|Lee, Ann", "2|1|1|<null>"}));
  Exec("INSERT INTO volunteer_volunteer_hours (FKDonorId, StartDate, Hours) VALUES (1, #2024-01-02#, 2)");
  Exec("INSERT INTO volunteer_volunteer_hours (FKDonorId, StartDate, Hours) VALUES (1, #2024-02-03#, 4)");
  // Two entries of 2 and 4 hours become one row for the volunteer: the average is 6 / 2 = 3 and
  // the total 6.
  EXPECT_EQ(One("SELECT display, AverageHours, TotalHours FROM vw_volunteer_hours_info"), "Lee, Ann|3|6");
}

}  // namespace
}  // namespace benivo::testupgrade
