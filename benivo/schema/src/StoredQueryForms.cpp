// The texts of the stored queries the schema steps create (see StoredQueryForms.h). The runs of columns several
// queries share (gift details, custom fields, payment method, the donor block, the matching
// donors and the household columns of the earlier forms) are written once and joined in.
#include "schema/StoredQueryForms.h"

#include <map>
#include <utility>
#include <vector>

#include "com/error.h"
#include "schema/GiftRowSources.h"
#include "schema/StandardLetters.h"
#include "schema/ViewSql.h"

namespace benivo::schema {

namespace {

// Composes the SQL text of the stored queries and procedures in their several schema forms and
// hands them out by name and form number. Shared column runs and join chains are string constants
// and small builders; further builders assemble whole queries from them, and the schema-28 forms
// are cut from finished earlier texts by Schema28Form. MakeForms gathers the results in a map,
// which StoredQueryForm fills on its first call and then only reads. The constants are built at
// start-up from top to bottom, some from others above them, so their order matters.
const std::string kGiftDetails =
    "donor_gifts.anonymous, donor_gifts.closed, donor_gifts.notes, donor_gifts.directed, "
    "donor_gifts.directedPurpose, donor_gifts.acknowledged, donor_gifts.howAcknowledged, "
    "donor_gifts.acknowledgedDate, donor_gifts.acknowledgedMailingList";

// Like kGiftDetails, this run neither starts nor ends with a comma, so whoever joins it in writes
// the separators. The history, gift list and payments builders take either these twelve fields or
// GiftCustomGroup, not both, since custom1 to custom6 stand in both runs and would be selected
// twice.
const std::string kGiftCustomFields =
    "donor_gifts.custom1, donor_gifts.custom2, donor_gifts.custom3, donor_gifts.custom4, donor_gifts.custom5, "
    "donor_gifts.custom6, donor_gifts.FKcustom7, donor_gifts.FKcustom8, donor_gifts.FKcustom9, "
    "donor_gifts.FKcustom10, donor_gifts.FKcustom11, donor_gifts.FKcustom12";

// The gift custom field columns from schema 24 on: 25 texts, 10 dates and 20 list references;
// from schema 27 on also 10 numbers and 10 amounts.
std::string GiftCustomGroup(bool withNumbers = false) {
  std::string group;
  // Appends the columns numbered from to to, both ends included. The separator is chosen while
  // group is still without the new name, so the very first column gets none: custom1 gives
  // "donor_gifts.custom1", custom2 then gives ", donor_gifts.custom2".
  auto add = [&](const char* prefix, int from, int to) {
    for (int n = from; n <= to; ++n) group += std::string(group.empty() ? "" : ", ") + "donor_gifts." + prefix + std::to_string(n);
  };
  add("custom", 1, 25);
  add("custom", 50, 59);
  add("FKcustom", 100, 119);
  // These two ranges put 20 columns behind the 55 above, so the columns a schema-24 form already
  // has keep their places relative to each other.
  if (withNumbers) {
    add("custom", 150, 159);
    add("custom", 200, 209);
  }
  return group;
}

// receiptedAmount, receiptNumber and receiptDate have to stay the last three: PaymentMethodDetails
// cuts this text off in front of receiptedAmount and writes the rest anew. A column added behind
// them would be missing from the schema-27 histories.
const std::string kPaymentMethodDetails =
    "donor_gifts_payments.equipmentManufacturer, donor_gifts_payments.equipmentSerialNumber, "
    "donor_gifts_payments.equipmentCondition, donor_gifts_payments.equipmentModel, "
    "donor_gifts_payments.transactionId, donor_gifts_payments.creditCardType, "
    "donor_gifts_payments.creditAccountNumber, donor_gifts_payments.creditNameOnCard, "
    "donor_gifts_payments.creditExpiresMonth, donor_gifts_payments.creditExpiresYear, "
    "donor_gifts_payments.creditBillingAddress, donor_gifts_payments.creditBillingCity, "
    "donor_gifts_payments.creditBillingState, donor_gifts_payments.creditBillingZip, "
    "donor_gifts_payments.securityCompany, donor_gifts_payments.securityShares, "
    "donor_gifts_payments.receiptedAmount, donor_gifts_payments.receiptNumber, donor_gifts_payments.receiptDate";

// The gift details with the acknowledgement of the payment (schema 27 on), not of the gift.
std::string GiftDetails(bool paymentAcknowledgement) {
  // Both variants give the same nine output names in the same order; only the four acknowledgement
  // columns change their table. The second variant needs donor_gifts_payments among the query's
  // sources. The histories have it, but GiftList24 has one row per gift and does not join that
  // table, so it uses kGiftDetails in its schema-27 forms too.
  if (!paymentAcknowledgement) return kGiftDetails;
  return "donor_gifts.anonymous, donor_gifts.closed, donor_gifts.notes, donor_gifts.directed, "
         "donor_gifts.directedPurpose, donor_gifts_payments.acknowledged, donor_gifts_payments.howAcknowledged, "
         "donor_gifts_payments.acknowledgedDate, donor_gifts_payments.acknowledgedMailingList";
}

// The payment detail group of the histories; from schema 27 on with the appraiser, the amount
// not receipted and the receipt's flag and group.
std::string PaymentMethodDetails(bool receipts) {
  if (!receipts) return kPaymentMethodDetails;
  const std::string p = "donor_gifts_payments.";
  // Keeps the columns up to securityShares. The search text starts with the comma, so that goes as
  // well and the loops below can put their own in front of each name. If the text were not found,
  // substr would keep the whole run and the three receipt columns would be selected twice.
  std::string group = kPaymentMethodDetails.substr(0, kPaymentMethodDetails.find(", " + p + "receiptedAmount"));
  for (const char* c : {"appraiserName", "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip",
                        "receiptedAmount"})
    group += ", " + p + c;
  // A computed column: with 100 received and 40 receipted it gives 60. A null in either amount
  // makes the result null.
  group += ", " + p + "actualAmount - " + p + "receiptedAmount As nonreceiptedAmount";
  for (const char* c : {"receiptNumber", "receiptDate", "receipt", "FKReceiptGroup"}) group += ", " + p + c;
  return group;
}

// Lists 29 donor columns read from the table or alias d, which the caller must have among its
// sources; donor_donors and giftDonor are the two in use. Commas stand only between the columns,
// so the caller separates the block from its neighbours.
std::string DonorBlock(const std::string& d) {
  std::string block;
  for (const char* column : {"profile", "address", "citystate", "title", "fName", "mName", "lName", "suffix",
                             "nickname", "companyname", "salutationFormal", "salutationInformal", "addresseeFormal",
                             "addresseeInformal", "description", "gender", "maritalStatus", "url", "phoneName",
                             "phone", "emailName", "email", "addressName", "address1", "address2", "city", "state",
                             "zip", "country"}) {
    if (!block.empty()) block += ", ";
    block += d + "." + column;
    // Renamed because a payment's own description can stand in the same select: GiftPayments gives
    // out donor_gifts_payments.description under its plain name beside this block. The comparison
    // goes through std::string, since == on two character pointers would compare addresses.
    if (std::string(column) == "description") block += " AS donorDescription";
  }
  return block;
}

// Both names are aliases made by MatchingChain and by MatchingJoins, so a select with these
// columns has to take its sources from one of the two.
const std::string kMatchingDonors = "MatchingDonor.display AS MatchingDonor, MatchedDonor.display AS MatchedDonor";

// The five left joins that find the gift matching a payment and the payment a gift matches.
std::string MatchingChain(const std::string& rowSource) {
  // Two paths start at the row source, which must therefore offer both donor_gifts_payments and
  // donor_gifts. The payment's FKMatch leads to a gift and its donor; the gift's FKMatch leads to
  // a payment, that payment's gift and its donor. The left joins keep rows without a match, with
  // null names. Of the five opening parentheses one closes after rowSource and one after each of
  // the first four joins; the last join stays open, so a caller that joins more must wrap the
  // whole chain first.
  return "(((((" + rowSource +
         ") LEFT JOIN donor_gifts AS MatchingGift ON donor_gifts_payments.FKMatch = MatchingGift.id)"
         " LEFT JOIN vw_donor_list_query_simple AS MatchingDonor ON MatchingGift.donorId = MatchingDonor.id)"
         " LEFT JOIN donor_gifts_payments AS MatchedPayment ON donor_gifts.FKMatch = MatchedPayment.id)"
         " LEFT JOIN donor_gifts AS MatchedGift ON MatchedPayment.giftId = MatchedGift.id)"
         " LEFT JOIN vw_donor_list_query_simple AS MatchedDonor ON MatchedGift.donorId = MatchedDonor.id";
}

// Depends on the outer row through donor_gifts.donorId, so donor_gifts has to be among the query's
// sources. It goes from the donor over donor_ext_inds to the household, a donor_donors row of type
// 3; a donor without such a household gives null.
const std::string kHouseholdName =
    "(SELECT household_donor.friendlyDisplay FROM (donor_donors INNER JOIN donor_ext_inds ON donor_donors.id = "
    "donor_ext_inds.FKdonorId) INNER JOIN donor_donors AS household_donor ON donor_ext_inds.FKHousehold = "
    "household_donor.id WHERE household_donor.type=3  AND donor_donors.id = donor_gifts.donorId) AS HouseholdName";

// Names the donor credited for a gift when that is someone other than its giver and of the given
// type. For a gift of donor 5 with FKcreditId 9, where donor 9 has type 3, OnBehalfOf(3) gives the
// name of 9 and OnBehalfOf(1) gives null; with FKcreditId 5 both are null. The text carries no
// alias, so each use has to add one.
std::string OnBehalfOf(int type) {
  return "(SELECT donor_donors.friendlyDisplay FROM donor_donors WHERE (donor_gifts.FKcreditId = donor_donors.Id) AND "
         "(donor_gifts.FKcreditId <> donor_gifts.donorId) AND (donor_donors.type=" +
         std::to_string(type) + "))";
}

// These are three subqueries, each with a FROM and a WHERE inside the column list. A select that
// holds them cannot go through Schema28Form, which takes the first FROM it meets as the end of the
// columns.
const std::string kHouseholdColumns = kHouseholdName + ", " + OnBehalfOf(3) + " AS OnBehalfOfHouseHold, " +
                                      OnBehalfOf(1) + " AS OnBehalfOfOrganization";

// Reads the donor's row of vw_donor_gift_summary_query, which the select has to join by donorId.
// The donor lists use a left join for it, so a donor without a summary row stays listed and has
// nulls in these columns.
const std::string kSummaryColumns =
    "vw_donor_gift_summary_query.totalGifts, vw_donor_gift_summary_query.totalGiftAmount, "
    "vw_donor_gift_summary_query.totalGiftExpectedAmount, vw_donor_gift_summary_query.donorSince, "
    "vw_donor_gift_summary_query.averageGiftAmount, vw_donor_gift_summary_query.topGiftAmount, "
    "vw_donor_gift_summary_query.topGiftDate, vw_donor_gift_summary_query.lastPaymentAmount, "
    "vw_donor_gift_summary_query.lastPaymentDate, vw_donor_gift_summary_query.lastPaymentGiftId";

// The joins of a query with household columns, and of the earlier transaction histories, are
// written left to right, the inner joins first: the engine cannot resolve a subquery's outer
// column whose table stands inside a parenthesised right side of a join, nor a column of a right
// side nested inside another one (the results are the same). The others nest as written.

// The forms before schema 24; from schema 24 on the gift queries end in kJetNewestGiftFirst and
// kJetPaymentsByGift, each join of the histories in its own parentheses.
const std::string kGiftOrder = " ORDER BY donor_gifts.created DESC, donor_gifts.id DESC";

// ---- donor lists

std::string DonorListQuery(int form) {
  // The final form has no job title or household name and takes the whole of donor_ext_aggregates
  // instead. Both joins are left joins from donor_donors, so a donor without gifts or without
  // aggregates is still listed.
  if (form == kFinal)
    return "SELECT donor_donors.*, donor_donors.id AS donorId, " + kSummaryColumns +
           ", donor_ext_aggregates.* FROM (donor_donors LEFT JOIN vw_donor_gift_summary_query ON donor_donors.id = "
           "vw_donor_gift_summary_query.donorId) LEFT JOIN donor_ext_aggregates ON donor_donors.id = "
           "donor_ext_aggregates.FKdonorId ORDER BY donor_donors.display";
  // Forms 1 and 2 share this source. donor_ext_inds is left-joined so that a donor without a row
  // there stays in the list, and the IIf below gives every donor of a type other than 0 an empty
  // job title rather than a null.
  std::string source =
      "(donor_donors LEFT JOIN vw_donor_gift_summary_query ON donor_donors.id = vw_donor_gift_summary_query.donorId) "
      "LEFT JOIN donor_ext_inds ON donor_donors.id = donor_ext_inds.FKdonorId";
  std::string columns = "donor_donors.*, " + kSummaryColumns +
                        ", IIf(donor_donors.type=0,donor_ext_inds.JobTitle,\"\") AS JobTitle";
  if (form == 2) {
    // The two joins so far have to go into parentheses before a third is added, as the file engine
    // takes joins in nested pairs. donor_donors comes in a second time as householdDonor. The
    // type=3 test in the IIf gives an empty name both when the donor has no household link and
    // when the link leads to a donor of another type.
    source = "(" + source + ") LEFT JOIN donor_donors AS householdDonor ON donor_ext_inds.FKHousehold = householdDonor.id";
    columns += ", IIf(householdDonor.type=3,householdDonor.friendlyDisplay,\"\") AS HouseHoldName";
  }
  return "SELECT " + columns + " FROM " + source + " ORDER BY donor_donors.display";
}

// The inner join to donor_ext_inds limits this list to donors that have a row there; the
// organization, the gift summary and the household are left-joined and may be missing.
// donor_donors takes part three times, as the person, as donor_orgs and as householdDonor, so
// every column has to name its table or alias.
std::string IndividualListQuery() {
  std::string columns =
      "donor_donors.type, donor_donors.id, donor_donors.id AS donorId, donor_ext_inds.FKHousehold, "
      "donor_donors.display, donor_donors.friendlyDisplay, donor_donors.address, donor_donors.citystate, "
      "donor_donors.country";
  for (const char* c : {"lName", "fName", "mName", "title", "suffix", "nickname", "gender", "maritalStatus"})
    columns += std::string(", donor_ext_inds.") + c;
  for (const char* c : {"salutationFormal", "salutationInformal", "addresseeFormal", "addresseeInformal", "addressName",
                        "address1", "address2", "city", "state", "zip", "emailName", "email", "phoneName", "phone",
                        "bestTimeToContact", "bestWayToContact", "anonymous", "doNotCall", "doNotMail", "doNotEmail",
                        "memberSince", "assignedTo", "dateEntered", "dateLastAction", "lastActionBy", "lastAction",
                        "FKsource", "FKstatus"})
    columns += std::string(", donor_donors.") + c;
  for (const char* c : {"FKorg", "FKcontactType", "jobTitle", "department", "profession", "managerName", "assistantName"})
    columns += std::string(", donor_ext_inds.") + c;
  columns += ", donor_donors.deleted";
  // The twelve custom fields change their prefix at 7: custom1 to custom6, then FKcustom7 to
  // FKcustom12, the same split as in kGiftCustomFields.
  for (int n = 1; n <= 6; ++n) columns += ", donor_donors.custom" + std::to_string(n);
  for (int n = 7; n <= 12; ++n) columns += ", donor_donors.FKcustom" + std::to_string(n);
  // The organization's columns get org names because the person's own display, city, state and zip
  // are already in the list and the names would clash.
  columns += ", " + kSummaryColumns +
             ", donor_orgs.display AS orgDisplay, donor_orgs.city AS orgCity, donor_orgs.state AS orgState, "
             "donor_orgs.zip AS orgZip, IIf(householdDonor.type=3,householdDonor.friendlyDisplay,\"\") AS HouseHoldName";
  return "SELECT " + columns +
         " FROM (((donor_donors INNER JOIN donor_ext_inds ON donor_donors.id = donor_ext_inds.FKdonorId) LEFT JOIN "
         "donor_donors AS donor_orgs ON donor_ext_inds.FKorg = donor_orgs.id) LEFT JOIN vw_donor_gift_summary_query ON "
         "donor_donors.id = vw_donor_gift_summary_query.donorId) LEFT JOIN donor_donors AS householdDonor ON "
         "donor_ext_inds.FKHousehold = householdDonor.id ORDER BY donor_donors.display";
}

// ---- gift summaries

// One row per donor with a gift in the gift list that is not deleted, a last payment and a top
// gift: the figures over those gifts beside the two payments (one row each per donor, so the
// grouping counts each gift once).
std::string GiftSummary() {
  const std::string gl = "vw_donor_gift_list_query.", top = "vw_donor_gift_topgift_query.",
                    last = "vw_donor_gift_lastpayment_query.";
  // Every selected column that is not an aggregate has to stand in GROUP BY as well, so a new
  // column of the last or top payment goes into both lists. Count and Avg skip null amounts. For a
  // donor with one gift of 100 and one of 50 the row shows 2 gifts, 150 in total and an average of
  // 75.
  return "SELECT " + gl + "donorId, Count(" + gl + "actualAmount) AS totalGifts, Sum(" + gl +
         "actualAmount) AS totalGiftAmount, Sum(" + gl + "expectedAmount) AS totalGiftExpectedAmount, Min(" + gl +
         "startDate) AS donorSince, Avg(" + gl + "actualAmount) AS averageGiftAmount, " + top +
         "actualamount AS topGiftAmount, " + top + "endDate AS topGiftDate, " + last + "actualamount AS "
         "lastPaymentAmount, " + last + "endDate AS lastPaymentDate, " + last + "giftid AS lastPaymentGiftId FROM "
         "(vw_donor_gift_list_query INNER JOIN vw_donor_gift_lastpayment_query ON " + gl + "donorId = " + last +
         "donorId) INNER JOIN vw_donor_gift_topgift_query ON " + gl + "donorId = " + top + "donorId WHERE " + gl +
         "deleted = 0 GROUP BY " + gl + "donorId, " + top + "actualamount, " + top + "endDate, " + last +
         "actualamount, " + last + "endDate, " + last + "giftid";
}

// The gift's earliest unpaid payment, ties to the lower payment key.
std::string NextPayment(const char* column) {
  // The outer query is grouped, so the subselect has to sit inside an aggregate; it gives the same
  // value for every payment of the gift, and Min just passes that on. The second sort key is
  // needed because TOP 1 in the file engine returns all rows that tie on the order: without Id,
  // two unpaid payments due on the same day would make the subselect return two rows.
  return std::string("Min((SELECT TOP 1 dgp1.") + column +
         " FROM donor_gifts_payments dgp1 WHERE dgp1.giftid = donor_gifts_payments.giftid AND dgp1.actualamount = 0"
         " ORDER BY dgp1.expectedDate ASC, dgp1.Id ASC))";
}

std::string PaymentSummary() {
  // Gives one row per gift that has a payment of a listed type, as all the joins are inner. The
  // file engine's true is -1, so Abs turns openPledge into 1 or 0: 100 expected and 40 received
  // leave 60 > 0 and so 1, the value the gift lists test for. Count skips null dates, so three
  // expected dates and one actual date leave two outstanding payments.
  return "SELECT donor_gifts_payments.giftId, donor_gifts.pledge, "
    "(Abs((Sum(donor_gifts_payments.expectedAmount)-Sum(donor_gifts_payments.actualAmount))>0)) AS openPledge, "
    "Sum(donor_gifts_payments.expectedAmount) AS expectedAmount, Sum(donor_gifts_payments.actualAmount) AS "
    "actualAmount, Sum(donor_gifts_payments.receiptedAmount) AS receiptedAmount, "
    "Sum(donor_gifts_payments.expectedAmount)-Sum(donor_gifts_payments.actualAmount) AS outstandingAmount, "
    "Min(donor_list_gifts_payment_type.value) AS primaryType, Min(donor_list_gifts_payment_subtype.value) AS subType, "
    "Count(donor_gifts_payments.expectedDate) AS expectedPayments, Count(donor_gifts_payments.actualDate) AS "
    "actualPayments, (Count(donor_gifts_payments.expectedDate)-Count(donor_gifts_payments.actualDate)) AS "
    "outstandingPayments, Min(donor_gifts_payments.actualDate) "
    "AS startDate, Max(donor_gifts_payments.actualDate) AS endDate, donor_gifts.deleted, " +
    NextPayment("expectedDate") + " AS nextPaymentDue, " + NextPayment("expectedAmount") +
    " AS nextPaymentAmount FROM ((donor_gifts INNER JOIN donor_gifts_payments ON donor_gifts.id = "
    "donor_gifts_payments.giftId) INNER JOIN donor_list_gifts_payment_subtype ON donor_gifts_payments.paymentType = "
    "donor_list_gifts_payment_subtype.id) INNER JOIN donor_list_gifts_payment_type ON "
    "donor_list_gifts_payment_subtype.type = donor_list_gifts_payment_type.id GROUP BY "
    "donor_gifts_payments.giftId, donor_gifts.pledge, donor_gifts.deleted ORDER BY donor_gifts_payments.giftId, "
    "Max(donor_gifts_payments.actualDate) DESC";
}

// The step to 26's forms of the payment summary and of each donor's last and top payment: a
// payment counts as received by its date, so that gifts of no amount count too. The summary's
// texts are joined with nothing between them, the other two's lines by a carriage return and
// line feed. Two changes to the summary for the file engine: the outstanding payments are the two
// counts' difference written out (it reads no name given in the same select list), and its inner
// joins go left to right, the gift first (its check of the stored queries after a table changes
// cannot resolve the next-payment sub-selects' outer column inside a parenthesised right side).
const std::string kSummaryFrom26 =
    "SELECT donor_gifts_payments.giftId, donor_gifts.pledge, (Abs((Sum(donor_gifts_payments.expectedAmount)-Sum("
    "donor_gifts_payments.actualAmount))>0)) AS openPledge,  "
    "Sum(donor_gifts_payments.expectedAmount) AS expectedAmount, Sum(donor_gifts_payments.actualAmount) AS actualAmount, "
    "Sum(donor_gifts_payments.receiptedAmount) AS receiptedAmount, "
    "(Sum(donor_gifts_payments.expectedAmount)-Sum(donor_gifts_payments.actualAmount)) AS outstandingAmount, "
    "Min(donor_list_gifts_payment_type.value) AS primaryType, "
    "Min(donor_list_gifts_payment_subtype.value) AS subType, Count(donor_gifts_payments.expectedDate) AS "
    "expectedPayments, Count(donor_gifts_payments.actualDate) AS actualPayments, "
    "(Count(donor_gifts_payments.expectedDate)-Count(donor_gifts_payments.actualDate)) AS outstandingPayments, "
    "Min(donor_gifts_payments.actualDate) AS startDate, "
    "Max(donor_gifts_payments.actualDate) AS endDate, donor_gifts.deleted, "
    "Min(SELECT TOP 1 dgp1.expectedDate FROM donor_gifts_payments dgp1 WHERE dgp1.giftid = donor_gifts_payments.giftid "
    "AND (Not IsDate(dgp1.actualdate)) ORDER BY dgp1.expectedDate ASC, dgp1.Id ASC) AS nextPaymentDue, "
    "Min(SELECT TOP 1 dgp1.expectedAmount FROM donor_gifts_payments dgp1 WHERE dgp1.giftid = donor_gifts_payments.giftid "
    "AND (Not IsDate(dgp1.actualdate)) ORDER BY dgp1.expectedDate ASC, dgp1.Id ASC) AS nextPaymentAmount "
    "FROM ((donor_gifts INNER JOIN donor_gifts_payments ON donor_gifts.id=donor_gifts_payments.giftId) "
    "INNER JOIN donor_list_gifts_payment_subtype ON donor_gifts_payments.paymentType=donor_list_gifts_payment_subtype.id) "
    "INNER JOIN donor_list_gifts_payment_type ON donor_list_gifts_payment_subtype.type=donor_list_gifts_payment_type.id "
    "GROUP BY donor_gifts_payments.giftId, donor_gifts.pledge, donor_gifts.deleted "
    "ORDER BY donor_gifts_payments.giftId, Max(donor_gifts_payments.actualDate) DESC;";

// Each donor's payment of a gift not deleted that no other such payment of the donor comes after
// (`later`, over t2 and t1), when it is received.
std::string PaymentFrom26(const std::string& later, const std::string& order) {
  // The same select serves both sides of the join. The t1 side is written with two blanks after
  // SELECT, so substr(7) takes off this text's own "SELECT ", seven characters; if the beginning
  // changes, the cut has to follow.
  const std::string payments = "SELECT dg.donorId, dg.deleted, dgp.giftId, dgp.actualdate, dgp.actualamount, dgp.id FROM "
                               "donor_gifts dg INNER JOIN donor_gifts_payments dgp ON dg.id=dgp.giftid";
  // Pairs each payment t1 with the payments t2 that beat it and keeps t1 only where the left join
  // found none. Of two payments dated 5 January and 3 February, the January one finds the February
  // one and drops out. The t2 side leaves out deleted gifts in its own select, so a deleted gift's
  // payment cannot displace another one. The date test applies after the choice, not before it.
  return "\r\nSELECT t1.giftid, t1.actualamount, t1.donorId, t1.actualdate AS endDate, t1.deleted \r\nFROM (SELECT  " +
         payments.substr(7) + ")  AS t1 LEFT JOIN (" + payments + " WHERE dg.deleted<>True)  AS t2 ON " + later +
         " \r\nWHERE (t2.id IS NULL) and (IsDate(t1.actualdate)) AND (T1.deleted <> True) \r\nORDER BY " + order + ";";
}
// The later date wins, and on the same date the higher key: of payments 4 and 7 received on one
// day, 7 is kept. A comparison with a null date is not true, so an undated payment finds nothing
// later and would pass as a last payment too; the IsDate test in PaymentFrom26 takes it out.
const std::string kLastPaymentFrom26 = PaymentFrom26(
    "((t2.actualdate > t1.actualdate) OR (t2.actualdate = t1.actualdate AND t2.id > t1.id)) AND (t2.donorId = t1.donorId)",
    "t1.actualDate DESC");
// The larger amount wins, ties to the higher key: of payments 3 and 8 of 50 each and payment 9 of
// 20, payment 8 is kept. The date plays no part in the choice, so a donor whose chosen payment is
// undated has no row here; the next largest does not move up.
const std::string kTopGiftFrom26 = PaymentFrom26(
    "(t2.donorId = t1.donorId) AND ((t2.actualamount > t1.actualamount) OR (t2.actualamount = t1.actualamount AND t2.id > "
    "t1.id))",
    "t1.actualAmount DESC");

// The payments of the donor's gifts not deleted (`dated` narrowing them).
std::string DonorPayments(const std::string& donor, const std::string& dated) {
  // donor is SQL text, such as a column of the outer query, which ties the subselect to that row.
  // dated is appended as it stands, so it has to be empty or start with " AND ".
  return " FROM donor_gifts AS dg INNER JOIN donor_gifts_payments AS dgp ON dg.id = dgp.giftId WHERE dg.donorId = " + donor +
         " AND dg.deleted<>True" + dated;
}

// The donor's payment that comes last by key, ties to the higher payment key, found in one pass
// (bv_last_by) rather than by sorting the donor's payments.
std::string ChosenPayment(const std::string& donor, const std::string& key, const std::string& dated) {
  // Gives the payment's key and nothing else; amount, date and gift are then read from
  // donor_gifts_payments by that key. dgp.id stands twice, first as the value to return and last
  // as the tie-breaker.
  return "(SELECT bv_last_by(dgp.id, " + key + ", dgp.id)" + DonorPayments(donor, dated) + ")";
}
// kLatest and kLargest are the sort keys of the last and the top payment, the same ones
// kLastPaymentFrom26 and kTopGiftFrom26 rank by. Like kDated they name the alias dgp, so they work
// only inside the text DonorPayments writes.
const char* const kLatest = "dgp.actualDate";
const char* const kLargest = "dgp.actualAmount";
// Passed for the latest payment but not for the largest. The largest is chosen among undated
// payments too and its date is tested afterwards, as in kTopGiftFrom26; narrowing that choice here
// would bring up the next largest payment for a donor whose largest has no date.
const char* const kDated = " AND IsDate(dgp.actualDate)";

// The forms before schema 26 of each donor's last and top payment: every payment t1 with its
// gift, kept when no payment t2 of the donor's gifts not deleted comes after it (`later`), when
// its amount is positive and its gift is not deleted; ordered by `order`.
std::string PaymentBefore26(const std::string& later, const char* order) {
  // A select in square brackets followed by a full stop is the file engine's older way to write a
  // derived table. The text inside cannot hold square brackets of its own, so no bracketed name
  // may be added to payments. The filter differs from PaymentFrom26: a dated payment of 0 gives no
  // row here but does there.
  const std::string payments = "SELECT  dg.donorId, dg.deleted, dgp.giftId, dgp.actualdate, dgp.actualamount, dgp.id "
                               "FROM donor_gifts dg INNER JOIN donor_gifts_payments dgp ON dg.id=dgp.giftid";
  return "SELECT t1.giftid, t1.actualamount, t1.donorId, t1.actualdate AS endDate, t1.deleted FROM [" + payments +
         "]. AS t1 LEFT JOIN [" + payments + " WHERE dg.deleted<>True]. AS t2 ON " + later +
         " WHERE (t2.id IS NULL) and (t1.actualamount > 0) AND (T1.deleted <> True) ORDER BY " + order;
}
// Chooses by the same rule as kLastPaymentFrom26, and kTopGiftBefore26 by the same rule as
// kTopGiftFrom26; the conditions only stand in a different order in the text.
const std::string kLastPaymentBefore26 = PaymentBefore26(
    "(t2.donorId = t1.donorId) AND ((t2.actualdate > t1.actualdate) OR (t2.actualdate = t1.actualdate AND t2.id > "
    "t1.id))",
    "t1.actualDate DESC");
const std::string kTopGiftBefore26 = PaymentBefore26(
    "((t2.actualamount > t1.actualamount) OR (t2.actualamount = t1.actualamount AND t2.id > t1.id)) AND (t2.donorId = "
    "t1.donorId)",
    "t1.actualAmount DESC");

// The donor summary of schema 31, the same rows as GiftSummary's over the gift list of 31 and
// the payment queries of 26, read by key: each donor's figures over its gifts' payments of a
// listed type (a gift list row's figures are its own payments', so the donor's sums, count and
// first date are those of its payments), and the last and top payments taken by key from the
// donor's own. A donor with a dated top payment has a dated payment and so a last one, so the
// top payment alone is asked for. The average stays over the gift list's rows (a mean of the
// gifts' sums), read from its unordered twin, which the file engine flattens into the average. Each figure then costs a few look-ups of the donor's own rows, where reading the
// gift list or a payment query for one donor walks each of its gifts.
std::string GiftSummaryByKey() {
  // Narrows payments by their paymentType alone, whereas paid below joins the subtype table and
  // adds ListedSubtypeTest(). The two tests have to accept the same payments, or the gift count
  // and the sums would speak of different ones.
  const std::string listed = " AND lp.paymentType IN " + ListedPaymentSubtypes();
  // Starts with FROM so that it can follow both the Count(*) of totalGifts and the SELECT 1 of the
  // closing EXISTS. donor_donors.id belongs to the outer row.
  const std::string ofGifts = " FROM donor_gifts AS g WHERE g.donorId = donor_donors.id AND g.deleted = 0";
  const std::string paid = " FROM (donor_gifts AS g INNER JOIN donor_gifts_payments AS lp ON g.id = lp.giftId) INNER JOIN "
                           "donor_list_gifts_payment_subtype AS ls ON lp.paymentType = ls.id WHERE g.donorId = "
                           "donor_donors.id AND g.deleted = 0 AND " + ListedSubtypeTest();
  // EXISTS counts a gift once however many of its payments qualify: a gift paid in three
  // instalments adds 1 to totalGifts, where a join would add 3. condition goes behind another term
  // of the WHERE, so it has to be empty or start with " AND ".
  const auto ofGift = [&](const std::string& condition) {
    return "EXISTS (SELECT 1 FROM donor_gifts_payments AS lp WHERE lp.giftId = g.id" + condition + listed + ")";
  };
  // The chosen payments, each read once for the donor's row (the WHERE and two or three columns ask).
  const std::string last = HeldForRow("last payment", "donor_donors.id", ChosenPayment("donor_donors.id", kLatest, kDated)),
                    top = HeldForRow("top payment", "donor_donors.id", ChosenPayment("donor_donors.id", kLargest, ""));
  // Reads one column of a chosen payment by its key. chosen is SQL text that stands for that key,
  // and the subselect finds at most the one payment, so it can be used as a column.
  const auto of = [](const std::string& chosen, const char* column, const char* as) {
    return std::string("(SELECT t1.") + column + " FROM donor_gifts_payments AS t1 WHERE t1.id = " + chosen +
           " AND IsDate(t1.actualDate)) AS " + as;
  };
  // totalGifts asks for a listed payment with an amount because the Count(actualAmount) in
  // GiftSummary skips nulls. The average has to come from the gift list's rows: gifts paid as 30 +
  // 30 and as 40 give (60 + 40) / 2 = 50, where the mean of the three payments would be 33.33. The
  // two EXISTS at the end do the work of GiftSummary's inner joins and leave out donors without a
  // listed payment or without a dated top payment.
  return "SELECT donor_donors.id AS donorId, (SELECT Count(*)" + ofGifts + " AND " +
         ofGift(" AND lp.actualAmount IS NOT NULL") + ") AS totalGifts, (SELECT Sum(lp.actualAmount)" + paid +
         ") AS totalGiftAmount, (SELECT Sum(lp.expectedAmount)" + paid + ") AS totalGiftExpectedAmount, (SELECT "
         "Min(lp.actualDate)" + paid + ") AS donorSince, (SELECT Avg(gl.actualAmount) FROM " + std::string(kGiftListRows) +
         " AS gl WHERE gl.donorId = donor_donors.id AND gl.deleted = 0) AS averageGiftAmount, " +
         of(top, "actualAmount", "topGiftAmount") + ", " + of(top, "actualDate", "topGiftDate") + ", " +
         of(last, "actualAmount", "lastPaymentAmount") + ", " + of(last, "actualDate", "lastPaymentDate") + ", " +
         of(last, "giftId", "lastPaymentGiftId") + " FROM donor_donors WHERE EXISTS (SELECT 1" + ofGifts + " AND " +
         ofGift("") + ") AND EXISTS (SELECT 1 FROM donor_gifts_payments AS t1 WHERE t1.id = " + top +
         " AND IsDate(t1.actualDate))";
}

// Sums the payments per donor without deleted donors and gifts; HAVING drops type 3, so households
// do not compete with their members. last_payment is left-joined, which keeps a donor that has no
// positive last payment. TOP 10 gives more than ten rows when further donors tie with the tenth
// total. The selects inside the bracketed table use parentheses, since brackets cannot nest there.
const std::string kTopTen =
    "SELECT TOP 10 donor_gifts.donorId AS id, Sum(donor_gifts_payments.actualAmount) AS totalGiven, "
    "donor_donors.display, donor_donors.phone, donor_donors.citystate, donor_donors.email, "
    "IIf([donor_donors].[type]=0,'Individual','Organization') AS donorType, donor_donors.type, dh.display AS "
    "householdName, last_payment.lastPaymentAmount, last_payment.lastPaymentDate FROM ((((donor_gifts INNER JOIN "
    "donor_gifts_payments ON donor_gifts.id = donor_gifts_payments.giftId) INNER JOIN donor_donors ON "
    "donor_gifts.donorId = donor_donors.id) LEFT JOIN donor_ext_inds ON donor_donors.id = donor_ext_inds.FKdonorId) "
    "LEFT JOIN donor_donors AS dh ON donor_ext_inds.FKHousehold = dh.id) LEFT JOIN [SELECT T1.id AS "
    "lastPaymentPaymentId, T1.donorId AS lastPaymentDonorId, T1.actualAmount AS lastPaymentAmount, T1.actualDate AS "
    "lastPaymentDate FROM (SELECT dgp.id, dg.donorId, dgp.actualAmount, dgp.actualDate FROM donor_gifts dg INNER "
    "JOIN donor_gifts_payments dgp ON dg.id = dgp.giftid WHERE dg.deleted<>True) AS T1 LEFT JOIN (SELECT dgp.id, "
    "dg.donorId, dgp.actualAmount, dgp.actualDate FROM donor_gifts dg INNER JOIN donor_gifts_payments dgp ON dg.id = "
    "dgp.giftid WHERE dg.deleted<>True) AS T2 ON T2.donorId = T1.donorId AND ((T2.actualdate > T1.actualdate) OR "
    "(T2.actualdate = T1.actualdate AND T2.id > T1.id)) WHERE T2.id IS NULL AND T1.actualAmount > 0]. AS "
    "last_payment ON last_payment.lastPaymentDonorId = donor_donors.id WHERE (donor_donors.deleted=False AND "
    "donor_gifts.deleted=False) GROUP BY donor_gifts.donorId, donor_donors.display, "
    "IIf([donor_donors].[type]=0,'Individual','Organization'), donor_donors.type, dh.display, donor_donors.phone, "
    "donor_donors.citystate, donor_donors.email, last_payment.lastpaymentdate, last_payment.lastpaymentamount HAVING "
    "(((donor_donors.type)<>3)) ORDER BY Sum(donor_gifts_payments.actualAmount) DESC";

// ---- comparisons

std::string Comparison(const std::string& unit, const std::string& parameter, const std::string& window,
                       bool leaveOutDeleted) {
  // unit is both an SQL date function and the name of the output column. T1 sums per donor and
  // period, T3 averages those sums, and T4 holds the sums of the one donor asked for. If A gave
  // 100 and B gave 300 in 2020, the row for A reads 2020, 200, 100. Donors with no payment in the
  // period do not enter its average.
  const std::string part = unit + "([actualDate])";
  const std::string deleted = leaveOutDeleted ? " AND donor_gifts.deleted=0" : "";
  // Both halves share this text, so the window and the rule for deleted gifts apply alike to the
  // average and to the donor's own total. A filter written into only one half would compare unlike
  // figures.
  const std::string payments =
      " FROM donor_gifts INNER JOIN donor_gifts_payments ON donor_gifts.id = donor_gifts_payments.giftId WHERE " +
      window + deleted;
  // The text opens with the parameter list and its own AS, so MakeForms puts only a blank in
  // front. T3 is the left side of the join: a period in which others gave and this donor did not
  // still has a row, with a null DonorTotal.
  return "([@id] Long, [" + parameter + "] Long) AS SELECT T3." + unit + ", T3.AllDonorAverage, T4.DonorTotal FROM " +
         "(SELECT T1." + unit + ", Avg(T1.DonationTotal) AS AllDonorAverage FROM (SELECT donor_gifts.donorId, " + part +
         " AS " + unit + ", Sum(donor_gifts_payments.actualAmount) AS DonationTotal" + payments +
         " GROUP BY donor_gifts.donorId, " + part + ") AS T1 GROUP BY T1." + unit + ") AS T3 LEFT JOIN (SELECT " +
         "donor_gifts.donorId, " + part + " AS " + unit + ", Sum(donor_gifts_payments.actualAmount) AS DonorTotal" +
         payments + " AND donor_gifts.donorId = [@id] GROUP BY donor_gifts.donorId, " + part + ") AS T4 ON (T3." +
         unit + " = T4." + unit + ") Or (T4." + unit + " IS NOT NULL AND T3." + unit + " IS NULL) Or (T3." + unit +
         " IS NOT NULL AND T4." + unit + " IS NULL)";
}

// Compares whole years, not moments: run in 2024 with [@years] = 2 it takes payments from 1
// January 2022 on, so up to three calendar years appear.
const std::string kYearWindow =
    "Year(donor_gifts_payments.actualDate) >= Year(DateAdd(\"yyyy\", ([@years] * -1), Now()))";
// Compares moments: run on 15 June with [@months] = 3 it takes payments after the same time of day
// on 15 March, so March enters with only its second half.
const std::string kMonthWindow = "donor_gifts_payments.actualDate > DateAdd(\"m\", ([@months] * -1), Now())";

// Writes all five columns at once, so a caller has to pass the unchanged values as well. This form
// leaves visible as it is; kTemplateUpdateVisible takes it as one more parameter.
const std::string kTemplateUpdate =
    "(@id Int, @name VarChar(200), @type Int, @listid Int, @content Text, @textcontent Text) AS UPDATE "
    "donor_mailing_templates SET name = @name, type = @type, listid = @listid, content = @content, textcontent = "
    "@textcontent WHERE id = @id";
const std::string kTemplateUpdateVisible =
    "(@id Int, @name VarChar(200), @type Int, @listid Int, @content Text, @textcontent Text, @visible yesno) AS "
    "UPDATE donor_mailing_templates SET name = @name, type = @type, listid = @listid, content = @content, "
    "textcontent = @textcontent, visible = @visible WHERE id = @id";
// Names neither id nor visible, so for both a new row gets what the table itself supplies.
const std::string kTemplateInsert =
    "(@name VarChar(200), @type Int, @listid Int, @content Text, @textcontent Text) AS INSERT INTO "
    "donor_mailing_templates (name, type, listid, content, textcontent) VALUES (@name, @type, @listid, @content, "
    "@textcontent)";

// One donor's giving in a date range beside the average donor's: every payment in the range
// falls in the one group 0.
std::string FiscalComparison() {
  // Both ends belong to the range. A null date fails the two comparisons, so the key below is
  // computed for dated payments only.
  const std::string range =
      " FROM donor_gifts INNER JOIN donor_gifts_payments ON donor_gifts.id=donor_gifts_payments.giftId WHERE "
      "donor_gifts_payments.actualDate>=[@startDate] AND donor_gifts_payments.actualDate<=[@endDate] AND "
      "donor_gifts.deleted=0";
  // A year minus itself is 0, so payments on both sides of New Year fall into one group: July 2023
  // and March 2024 both give 0. Grouping by the year itself would split a fiscal year into two
  // rows.
  const std::string key = "(Year(actualDate)-Year(actualDate))";
  // Returns at most one row. If the donor gave nothing in the range, the average stays and
  // DonorTotal is null; if nobody gave, T3 is empty and there is no row at all, which a reader has
  // to expect.
  return "([@id] Long, [@startDate] DateTime, [@endDate] DateTime) AS \r\nSELECT T3.JoinId, T3.AllDonorAverage, "
         "T4.DonorTotal FROM (SELECT T1.JoinId, Avg(T1.DonationTotal) AS AllDonorAverage FROM (SELECT "
         "donor_gifts.donorId, " + key + " AS JoinId, Sum(donor_gifts_payments.actualAmount) AS DonationTotal" + range +
         " GROUP BY donor_gifts.donorId, " + key + ") AS T1 GROUP BY T1.JoinId) AS T3 LEFT JOIN (SELECT "
         "donor_gifts.donorId, " + key + " AS JoinId, Sum(donor_gifts_payments.actualAmount) AS DonorTotal" + range +
         " AND donor_gifts.donorId=[@id] GROUP BY donor_gifts.donorId, " + key + ") AS T4 ON (T3.JoinId=T4.JoinId) Or "
         "(T3.JoinId Is Not Null And T4.JoinId Is Null)";
}

// The final donor list without vw_donor_gift_summary_query: the same donors in the same order but
// no gift figures, so reading it does not evaluate the payment queries behind the summary.
const std::string kListNoSum =
    "SELECT donor_donors.*, donor_donors.id AS donorId, donor_ext_aggregates.* FROM donor_donors LEFT JOIN "
    "donor_ext_aggregates ON donor_donors.id=donor_ext_aggregates.FKdonorId ORDER BY donor_donors.display";

// ---- gift and payment histories

// The gifts of the earlier history forms with their donors and their campaign and honorarium
// names, joined as one right-hand side.
const std::string kNamedGifts =
    "(((donor_gifts INNER JOIN vw_donor_list_query_simple ON donor_gifts.donorId = vw_donor_list_query_simple.id) "
    "LEFT JOIN donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id) LEFT JOIN donor_list_honorariums ON "
    "donor_gifts.FKhonorarium = donor_list_honorariums.id)";

std::string DonationHistory(int form) {
  if (form == kFinal || form == kSchema24 || form == kSchema27) {
    // s24 means schema 24 or later, so kSchema27 sets both flags. They also move columns: the
    // final form has its twelve custom fields right behind the gift details, while the later forms
    // leave them out there and put GiftCustomGroup at the very end of the list.
    const bool s24 = form != kFinal, s27 = form == kSchema27;
    // One row per payment, so a gift's own columns repeat on each of its payments. The two
    // parentheses after FROM wrap the matching chain for the two joins behind it, the donor's full
    // row and the payment subtype.
    return "SELECT donor_gifts.created AS createDate, donor_gifts.id, vw_donor_list_query_simple.FKdonortype, "
           "vw_donor_list_query_simple.DonorType, IIf([donor_gifts.pledge],'Pledge Payment','Gift') AS giftType, "
           "donor_gifts.id AS giftId, donor_gifts.FKcreditId, vw_donor_list_query_simple.display AS donorName, "
           "vw_donor_list_query_simple.friendlyDisplay AS donorFriendlyName, donor_gifts_payments.expectedDate, "
           "donor_gifts_payments.actualDate, donor_gifts_payments.expectedAmount, donor_gifts_payments.actualAmount, "
           "donor_gifts.pledge, donor_gifts.donorId, donor_gifts.solicitor, donor_gifts.FKsource, "
           "donor_gifts_payments.FKFund, donor_gifts.FKcampaign, " +
           GiftDetails(s27) + (s24 ? "" : ", " + kGiftCustomFields) +
           ", donor_gifts.deleted, donor_gifts.FKMatch, donor_gifts_payments.checkNumber, "
           "donor_gifts_payments.description AS paymentDescription, donor_gifts_payments.checkDate, " +
           kMatchingDonors +
           ", donor_gifts_payments.id AS PaymentID, donor_list_gifts_payment_subtype.value AS paymentTypeDescription, " +
           PaymentMethodDetails(s27) + ", donor_gifts.FKhonorarium, " + DonorBlock("donor_donors") +
           (s24 ? ", " + GiftCustomGroup(s27) : "") + " FROM ((" +
           MatchingChain("donor_gifts_payments INNER JOIN (donor_gifts INNER JOIN vw_donor_list_query_simple ON "
                         "donor_gifts.donorId = vw_donor_list_query_simple.id) ON donor_gifts_payments.giftId = "
                         "donor_gifts.id") +
           ") LEFT JOIN donor_donors ON donor_gifts.donorId = donor_donors.id) LEFT JOIN "
           "donor_list_gifts_payment_subtype ON donor_gifts_payments.paymentType = donor_list_gifts_payment_subtype.id" +
           (s24 ? kJetNewestGiftFirst : kGiftOrder);
  }
  // The base of forms 1 to 3, which join in the names of fund, campaign and honorarium where the
  // later forms give only their keys. Form 3 writes the two gift type words in single quotes, the
  // others in double quotes; the file engine reads both as text.
  std::string columns =
      "donor_gifts.created AS createDate, donor_gifts.id, vw_donor_list_query_simple.type, " +
      std::string(form == 3 ? "IIf([pledge],'Pledge Payment','Gift')" : "IIf([pledge],\"Pledge Payment\",\"Gift\")") +
      " AS giftType, donor_gifts.id AS giftId, donor_gifts.FKcreditId, vw_donor_list_query_simple.display AS "
      "donorName, vw_donor_list_query_simple.friendlyDisplay AS donorFriendlyName, donor_gifts_payments.expectedDate, "
      "donor_gifts_payments.actualDate, donor_gifts_payments.expectedAmount, donor_gifts_payments.actualAmount, "
      "donor_gifts.pledge, donor_gifts.donorId, donor_gifts.solicitor, donor_gifts.FKsource, "
      "donor_gifts_payments.FKFund, donor_gifts.FKcampaign, " +
      kGiftDetails +
      ", donor_funds.value AS fund, donor_campaigns.value AS campaign, donor_list_honorariums.value AS honorarium, " +
      kGiftCustomFields +
      ", donor_gifts.deleted, donor_gifts.FKMatch, donor_gifts_payments.checknumber, donor_gifts_payments.description "
      "AS paymentDescription";
  if (form >= 2) columns += ", donor_gifts_payments.checkdate";
  if (form >= 3) columns += ", " + kHouseholdColumns;
  // Forms 1 and 2 have no subquery among their columns, so kNamedGifts may stand as a
  // parenthesised right side. Form 3 cannot use it, because its household columns read donor_gifts
  // from outside, and therefore joins the same tables left to right.
  if (form < 3)
    return "SELECT " + columns + " FROM (donor_gifts_payments INNER JOIN " + kNamedGifts +
           " ON donor_gifts_payments.giftId = donor_gifts.id) LEFT JOIN donor_funds ON donor_gifts_payments.FKFund = "
           "donor_funds.id" + kGiftOrder;
  return "SELECT " + columns +
         " FROM ((((donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id) "
         "INNER JOIN vw_donor_list_query_simple ON donor_gifts.donorId = vw_donor_list_query_simple.id) LEFT JOIN "
         "donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id) LEFT JOIN donor_list_honorariums ON "
         "donor_gifts.FKhonorarium = donor_list_honorariums.id) LEFT JOIN donor_funds ON "
         "donor_gifts_payments.FKFund = donor_funds.id" +
         kGiftOrder;
}

std::string TransactionHistory(int form) {
  // The unit here is the transaction, not the payment: a payment split over two funds gives two
  // rows, each with its own amount and FKFund, while the payment's dates, description and check
  // repeat on both.
  if (form == kFinal || form == kSchema24 || form == kSchema27) {
    const bool s24 = form != kFinal, s27 = form == kSchema27;
    // Both amounts come from the transaction. The IIf tests the payment's date, which counts as
    // true when there is one: a transaction of 25 in an undated payment shows 25 expected and 0
    // actual. donor_donors is already joined inside the row source, so unlike in DonationHistory
    // it is not joined again behind the chain.
    return "SELECT donor_gifts.created AS createDate, donor_gifts.id, IIf([donor_gifts.pledge],'Pledge "
           "Payment','Gift') AS giftType, donor_gifts.id AS giftId, donor_gifts.FKcreditId, donor_donors.display AS "
           "donorName, donor_donors.friendlyDisplay AS donorFriendlyName, donor_gifts_payments.expectedDate, "
           "donor_gifts_payments.actualDate, donor_gifts_payments_transactions.amount AS expectedAmount, "
           "IIf(donor_gifts_payments.actualDate,donor_gifts_payments_transactions.amount,0) AS actualAmount, "
           "donor_gifts.pledge, donor_gifts.donorId, donor_gifts.solicitor, donor_gifts.FKsource, "
           "donor_gifts_payments_transactions.FKFund, donor_gifts.FKcampaign, " +
           GiftDetails(s27) + (s24 ? "" : ", " + kGiftCustomFields) +
           ", donor_gifts.deleted, donor_gifts.FKMatch, donor_gifts_payments.checkNumber, "
           "donor_gifts_payments.description AS paymentDescription, donor_gifts_payments.checkDate, " +
           kMatchingDonors +
           ", donor_gifts_payments_transactions.id AS PaymentTransactionId, donor_gifts_payments.id AS PaymentId, "
           "donor_list_gifts_payment_subtype.value AS paymentTypeDescription, " +
           PaymentMethodDetails(s27) + ", donor_gifts.FKhonorarium, " + DonorBlock("donor_donors") +
           ", donor_donors.FKDonorType" + (s24 ? ", " + GiftCustomGroup(s27) : "") + " FROM (" +
           MatchingChain("donor_gifts_payments_transactions INNER JOIN (donor_gifts_payments INNER JOIN (donor_gifts "
                         "INNER JOIN donor_donors ON donor_gifts.donorId = donor_donors.id) ON "
                         "donor_gifts_payments.giftId = donor_gifts.id) ON donor_gifts_payments_transactions.FKPayment "
                         "= donor_gifts_payments.id") +
           ") LEFT JOIN donor_list_gifts_payment_subtype ON donor_gifts_payments.paymentType = "
           "donor_list_gifts_payment_subtype.id WHERE (((donor_gifts_payments_transactions.active)=True))" +
           (s24 ? kJetNewestGiftFirst : kGiftOrder);
  }
  // The earlier forms select no expectedAmount and show the transaction's amount as actualAmount
  // whether or not the payment has a date, so their figures are not comparable with those of the
  // forms above for undated payments.
  std::string columns =
      "donor_gifts.created AS createDate, donor_gifts.id, vw_donor_list_query_simple.type, "
      "IIf([pledge],'Pledge Payment','Gift') AS giftType, donor_gifts.id AS giftId, donor_gifts.FKcreditId, "
      "vw_donor_list_query_simple.display AS donorName, vw_donor_list_query_simple.friendlyDisplay AS "
      "donorFriendlyName, donor_gifts_payments.actualDate, donor_gifts_payments_transactions.amount AS actualAmount, "
      "donor_gifts.pledge, donor_gifts.donorId, donor_gifts.solicitor, donor_gifts.FKsource, "
      "donor_gifts_payments_transactions.FKFund, donor_gifts.FKcampaign, " +
      kGiftDetails +
      ", donor_funds.value AS fund, donor_campaigns.value AS campaign, donor_list_honorariums.value AS honorarium, " +
      kGiftCustomFields + ", donor_gifts.deleted, donor_gifts.FKMatch";
  // Each form keeps the columns of the one before and adds its own at the end: form 2 the check
  // number and the description, form 3 the check date, form 4 the household columns.
  if (form >= 2) columns += ", donor_gifts_payments.checknumber, donor_gifts_payments.description AS paymentDescription";
  if (form >= 3) columns += ", donor_gifts_payments.checkdate";
  if (form >= 4) columns += ", " + kHouseholdColumns;
  // All four forms join left to right here, not only the one with household columns. Form 1 writes
  // the active test as <>0 and the others as =True; on a yes/no column, where true is -1, both
  // pick the same rows.
  return "SELECT " + columns +
         " FROM (((((donor_gifts_payments_transactions INNER JOIN donor_gifts_payments ON "
         "donor_gifts_payments_transactions.FKPayment = donor_gifts_payments.id) INNER JOIN donor_gifts ON "
         "donor_gifts_payments.giftId = donor_gifts.id) INNER JOIN vw_donor_list_query_simple ON donor_gifts.donorId = "
         "vw_donor_list_query_simple.id) LEFT JOIN donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id) "
         "LEFT JOIN donor_list_honorariums ON donor_gifts.FKhonorarium = donor_list_honorariums.id) LEFT JOIN "
         "donor_funds ON donor_gifts_payments_transactions.FKFund = donor_funds.id WHERE " +
         std::string(form == 1 ? "(((donor_gifts_payments_transactions.active)<>0))"
                               : "(((donor_gifts_payments_transactions.active)=True))") +
         kGiftOrder;
}

// The gift list of schema 24: the payment summary's columns under their own names, the donor
// block and the gift custom fields; from schema 27 on the number and amount fields too, and
// with the receipting changes the pledge's receipt flag and its receipt group.
std::string GiftList24(int form = kSchema24) {
  // s27 is true for both schema-27 forms and brings the number and amount fields; receipts is true
  // for the second alone and governs the receipt columns and their join. GiftList24's default form
  // leaves both off.
  const bool s27 = form != kSchema24, receipts = form == kSchema27Receipts;
  const std::string s = "vw_donor_gift_payment_summary_query.";
  // openPledge is 1 while more is expected than received: a pledge of 100 with 40 received reads
  // 'Unfulfilled Pledge', and 'Fulfilled Pledge' once the 100 are in. A gift without the pledge
  // flag reads 'Gift' whatever its payments say.
  std::string columns =
      "donor_gifts.created AS createDate, donor_gifts.id, donor_gifts.id AS giftId, donor_gifts.FKcreditId, "
      "donor_donors.display AS donorName, donor_donors.friendlyDisplay AS donorFriendlyName, "
      "IIf(donor_gifts.pledge=True,IIf([openPledge]=1,'Unfulfilled Pledge','Fulfilled Pledge'),'Gift') AS giftType, "
      "donor_gifts.pledge, " + s + "openPledge";
  for (const char* c : {"expectedAmount", "actualAmount", "receiptedAmount"}) columns += ", " + s + c + " AS " + c;
  columns += ", " + s + "outstandingAmount, " + s + "primaryType, " + s + "subType";
  for (const char* c : {"expectedPayments", "actualPayments", "outstandingPayments"}) columns += ", " + s + c + " AS " + c;
  columns += ", donor_gifts.donorId, " + s + "startDate AS startDate, " + s + "endDate AS endDate, "
             "donor_gifts.solicitor, donor_gifts.FKsource, donor_gifts.FKfund, donor_gifts.FKcampaign, " +
             kGiftDetails + (receipts ? ", donor_gifts.receiptPayments" : "") +
             ", donor_funds.value AS fund, donor_campaigns.value AS campaign, donor_list_honorariums.value AS "
             "honorarium" + (receipts ? ", donor_list_receiptgroups.value AS receiptgroup" : "") +
             ", donor_gifts.deleted, donor_gifts.FKMatch, " + s + "nextPaymentDue AS nextPaymentDue, " + s +
             "nextPaymentAmount AS nextPaymentAmount, donor_gifts.FKhonorarium, " + DonorBlock("donor_donors") +
             ", donor_donors.FKdonortype, " + GiftCustomGroup(s27);
  // The receipt group join needs one more pair of parentheses: the opening one here and the
  // closing one in front of that join both hang on receipts and have to change together. The inner
  // join to the payment summary leaves out gifts that have no row there.
  return "SELECT " + columns + " FROM " + (receipts ? "(" : "") +
         "(((vw_donor_gift_payment_summary_query INNER JOIN (donor_gifts INNER JOIN donor_donors ON "
         "donor_gifts.donorId = donor_donors.id) ON vw_donor_gift_payment_summary_query.giftId = donor_gifts.id) "
         "LEFT JOIN donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id) LEFT JOIN donor_funds ON "
         "donor_gifts.FKfund = donor_funds.id) LEFT JOIN donor_list_honorariums ON donor_gifts.FKhonorarium = "
         "donor_list_honorariums.id" +
         (receipts ? ") LEFT JOIN donor_list_receiptgroups ON donor_gifts.FKdefaultReceiptGroup = "
                     "donor_list_receiptgroups.id"
                   : "") +
         kJetNewestGiftFirst;
}

std::string GiftList(int form) {
  // The later forms are built apart, so the code below deals with forms 1, 2 and kFinal only.
  if (form == kSchema24 || form == kSchema27 || form == kSchema27Receipts) return GiftList24(form);
  const bool final = form == kFinal;
  // Forms 1 and 2 take the donor from the simple donor list view, the final form from the table
  // itself, which its DonorBlock columns name. The same text is used in the columns and in the
  // joins, so the two cannot drift apart.
  const std::string donor = final ? "donor_donors" : "vw_donor_list_query_simple";
  std::string columns = "donor_gifts.created AS createDate, donor_gifts.id, ";
  if (!final) columns += "vw_donor_list_query_simple.type, ";
  columns += "vw_donor_gift_payment_summary_query.giftId, donor_gifts.FKcreditId, " + donor + ".display AS donorName, " +
             donor + ".friendlyDisplay AS donorFriendlyName, " +
             (form == 1 ? "IIf(donor_gifts.pledge=True,IIf([openPledge]=1,\"Unfulfilled Pledge\",\"Fulfilled "
                          "Pledge\"),\"Gift\")"
                        : "IIf(donor_gifts.pledge=True,IIf([openPledge]=1,'Unfulfilled Pledge','Fulfilled "
                          "Pledge'),'Gift')") +
             " AS giftType, donor_gifts.pledge";
  for (const char* c : {"openPledge", "expectedAmount", "actualAmount", "receiptedAmount", "outstandingAmount",
                        "primaryType", "subType", "expectedPayments", "actualPayments", "outstandingPayments"})
    columns += std::string(", vw_donor_gift_payment_summary_query.") + c;
  columns +=
      ", donor_gifts.donorId, vw_donor_gift_payment_summary_query.startDate, vw_donor_gift_payment_summary_query.endDate, "
      "donor_gifts.solicitor, donor_gifts.FKsource, donor_gifts.FKfund, donor_gifts.FKcampaign, " +
      kGiftDetails +
      ", donor_funds.value AS fund, donor_campaigns.value AS campaign, donor_list_honorariums.value AS honorarium, " +
      kGiftCustomFields +
      ", donor_gifts.deleted, donor_gifts.FKMatch, vw_donor_gift_payment_summary_query.nextPaymentDue, "
      "vw_donor_gift_payment_summary_query.nextPaymentAmount";
  if (final) columns += ", donor_gifts.FKhonorarium, " + DonorBlock("donor_donors") + ", donor_donors.FKdonortype";
  if (form == 2) columns += ", " + kHouseholdColumns;
  // Form 2 is the one with household subqueries, so it alone takes the left-to-right joins at the
  // end. Forms 1 and kFinal nest the gift and its donor as a right side; their columns have no
  // subquery that would have to reach into it.
  if (form != 2)
    return "SELECT " + columns + " FROM (((vw_donor_gift_payment_summary_query INNER JOIN (donor_gifts INNER JOIN " +
           donor + " ON donor_gifts.donorId = " + donor + ".id) ON vw_donor_gift_payment_summary_query.giftId = "
           "donor_gifts.id) LEFT JOIN donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id) LEFT JOIN "
           "donor_funds ON donor_gifts.FKfund = donor_funds.id) LEFT JOIN donor_list_honorariums ON "
           "donor_gifts.FKhonorarium = donor_list_honorariums.id" + kGiftOrder;
  return "SELECT " + columns +
         " FROM ((((vw_donor_gift_payment_summary_query INNER JOIN donor_gifts ON "
         "vw_donor_gift_payment_summary_query.giftId = donor_gifts.id) INNER JOIN " +
         donor + " ON donor_gifts.donorId = " + donor + ".id) LEFT JOIN donor_campaigns ON "
         "donor_gifts.FKcampaign = donor_campaigns.id) LEFT JOIN donor_funds ON donor_gifts.FKfund = donor_funds.id) "
         "LEFT JOIN donor_list_honorariums ON donor_gifts.FKhonorarium = donor_list_honorariums.id" +
         kGiftOrder;
}

// Writes a comma in front of every name, the first one included, so the result goes directly
// behind an existing column and cannot open a select list. An empty list gives an empty text.
std::string Payments(const std::initializer_list<const char*>& columns) {
  std::string out;
  for (const char* c : columns) out += std::string(", donor_gifts_payments.") + c;
  return out;
}

// Starts with a comma, as it is made with Payments. creditCardType goes out as creditTypeId
// because it is the key; GiftPayment adds the card's name from donor_list_creditcards as
// creditType.
const std::string kPaymentMiddle =
    Payments({"expectedDate", "actualDate", "expectedAmount", "actualAmount", "receiptedAmount", "description",
              "equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition", "equipmentModel",
              "transactionId", "creditAccountNumber", "creditNameOnCard", "creditBillingAddress", "creditBillingCity",
              "creditBillingState", "creditBillingZip", "creditExpiresMonth", "creditExpiresYear"}) +
    ", donor_gifts_payments.creditCardType AS creditTypeId";

std::string GiftPayment(int form) {
  // This text closes one parenthesis more than it opens, and each use below writes the missing one
  // in front. donor_gifts has to be among these joins: the household subqueries read its donorId
  // and FKcreditId, and the matching joins start from its FKMatch.
  const std::string source =
      "((donor_gifts_payments INNER JOIN donor_list_gifts_payment_subtype ON donor_gifts_payments.paymentType = "
      "donor_list_gifts_payment_subtype.id) INNER JOIN donor_list_gifts_payment_type ON "
      "donor_list_gifts_payment_subtype.type = donor_list_gifts_payment_type.id) LEFT JOIN donor_list_creditcards ON "
      "donor_gifts_payments.creditCardType = donor_list_creditcards.id) INNER JOIN donor_gifts ON "
      "donor_gifts_payments.giftId = donor_gifts.id";
  // The card list is left-joined, so a payment without a card stays with a null creditType. The
  // two type tables are joined inner, so a payment whose type is not in them does not appear.
  std::string columns =
      "donor_gifts_payments.id, donor_gifts_payments.giftId, donor_gifts_payments.paymentType AS typeId, "
      "donor_list_gifts_payment_type.value AS primaryType, donor_list_gifts_payment_subtype.value AS subType" +
      kPaymentMiddle + ", donor_list_creditcards.value AS creditType" +
      Payments({"checkNumber", "checkDate", "securityCompany", "securityShares", "acknowledged", "howAcknowledged",
                "acknowledgedDate", "acknowledgedMailingList"}) +
      ", donor_gifts.deleted, donor_gifts_payments.FKMatch, donor_gifts_payments.FKFund";
  const std::string order = " ORDER BY donor_gifts_payments.giftId, donor_gifts_payments.expectedDate DESC";
  if (form == kSchema27Receipts) {
    // The receipting form writes its join conditions without blanks around the equals sign and
    // closes its order with a semicolon.
    std::string joins = MatchingChain("(" + source);
    // Runs on the joins alone, before they go into the select, so the column list and the order
    // stay untouched. ReplaceEvery changes the text in place and goes on behind what it wrote, so
    // one pass is enough.
    ReplaceEvery(joins, " = ", "=");
    return "SELECT " + columns + ", " + kMatchingDonors + ", donor_gifts_payments.receiptDate, donor_gifts_payments.receiptNumber" +
           Payments({"receipt", "FKreceiptGroup", "receiptHistory", "appraiserName", "appraiserAddress", "appraiserCity",
                     "appraiserState", "appraiserZip"}) +
           " FROM " + joins + kJetPaymentsByGift;
  }
  // The final form shows the matching donors and the receipt's date and number, form 1 the
  // household columns instead. Neither has a WHERE, so payments of deleted gifts are returned too
  // and donor_gifts.deleted is there to filter by, unlike in GiftPayments.
  if (form == kFinal)
    return "SELECT " + columns + ", " + kMatchingDonors + ", donor_gifts_payments.receiptDate, donor_gifts_payments.receiptNumber" +
           " FROM " + MatchingChain("(" + source) + order;
  return "SELECT " + columns + ", " + kHouseholdColumns + " FROM (" + source + order;
}

std::string GiftPayments(int form) {
  // s24 covers schema 24 and 27 and makes final true as well, because those two extend the final
  // layout. Code that must treat kFinal differently therefore has to test s24, not final.
  const bool s24 = form == kSchema24 || form == kSchema27;
  const bool final = form == kFinal || s24;
  // Has to match the sources chosen below: the final layouts join donor_donors under the alias
  // giftDonor, form 1 joins vw_donor_list_query under its own name.
  const std::string donor = final ? "giftDonor" : "vw_donor_list_query";
  std::string columns =
      "donor_gifts_payments.id, donor_gifts_payments.giftId, donor_gifts_payments.paymentType AS paymentTypeId, "
      "donor_list_gifts_payment_subtype.type AS paymentSubTypeId, donor_gifts.pledge" +
      kPaymentMiddle +
      Payments({"checkNumber", "checkDate", "securityCompany", "securityShares", "acknowledged", "howAcknowledged"}) +
      ", donor_gifts.solicitor, donor_gifts.FKsource, donor_gifts.FKcampaign, donor_gifts.userId, "
      "donor_gifts.anonymous, donor_gifts.closed, " +
      donor +
      ".display AS donorName, donor_gifts.donorId, donor_gifts_payments.acknowledgedDate, "
      "donor_gifts_payments.acknowledgedMailingList, donor_gifts.deleted, donor_gifts_payments.FKMatch, "
      "donor_gifts_payments.FKFund";
  // Every form leaves out the payments of deleted gifts. The tail starts with WHERE, and that is
  // where Schema28Form cuts the schema-27 text, so the filter and the order pass unchanged into
  // the schema-28 form.
  const std::string tail = std::string(" WHERE (((donor_gifts.deleted)=False))") +
                           (s24 ? kJetPaymentsByGift
                                : " ORDER BY donor_gifts_payments.giftId, donor_gifts_payments.expectedDate DESC");
  // The parentheses are balanced here, unlike in GiftPayment's source, so each use wraps the whole
  // text before joining the donor. donor_gifts comes last because the donor joins need its donorId
  // and FKcreditId.
  const std::string inner =
      "(donor_gifts_payments INNER JOIN donor_list_gifts_payment_subtype ON donor_gifts_payments.paymentType = "
      "donor_list_gifts_payment_subtype.id) INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id";
  // The final form puts its twelve custom fields in front of notes and the two directed columns,
  // the later forms put GiftCustomGroup behind them. Both end in the matching chain, whose row
  // source already holds the giver as giftDonor.
  if (final)
    return "SELECT " + columns + ", " + kMatchingDonors + ", " + DonorBlock("giftDonor") +
           ", giftDonor.FKdonortype, donor_gifts_payments.id AS PaymentId, donor_gifts.FKHonorarium, "
           "donor_gifts.created AS createDate, " +
           (s24 ? "donor_gifts.notes, donor_gifts.directed, donor_gifts.directedPurpose, " + GiftCustomGroup(form == kSchema27) +
                      " FROM " +
                      MatchingChain("((" + inner +
                                    ") INNER JOIN donor_donors AS giftDonor ON donor_gifts.donorId = giftDonor.id) "
                                    "LEFT JOIN donor_donors AS creditDonor ON donor_gifts.FKcreditId = creditDonor.id")
                : kGiftCustomFields + ", donor_gifts.notes, donor_gifts.directed, donor_gifts.directedPurpose FROM " +
                      MatchingChain("(" + inner + ") INNER JOIN donor_donors AS giftDonor ON donor_gifts.donorId = giftDonor.id")) +
           tail;
  // Form 1 finds the credited donor through a join instead of OnBehalfOf's subqueries, so where
  // nothing applies it gives an empty text, not a null. For donorId 5 and FKcreditId 9 of type 3,
  // OnBehalfOfHouseHold is the name of 9 and OnBehalfOfOrganization is empty; with FKcreditId 5
  // both are empty.
  return "SELECT " + columns + ", " + kHouseholdName +
         ", IIf(donor_gifts.FKcreditId<>donor_gifts.donorId And creditDonor.type=3,creditDonor.friendlyDisplay,\"\") AS "
         "OnBehalfOfHouseHold, IIf(donor_gifts.FKcreditId<>donor_gifts.donorId And "
         "creditDonor.type=1,creditDonor.friendlyDisplay,\"\") AS OnBehalfOfOrganization FROM ((" +
         inner +
         ") INNER JOIN vw_donor_list_query ON donor_gifts.donorId = vw_donor_list_query.id) LEFT JOIN donor_donors AS "
         "creditDonor ON donor_gifts.FKcreditId = creditDonor.id" +
         tail;
}

// ---- the volunteers add-in

const std::string kVolunteerHours =
    "SELECT donor_donors.display, volunteer_volunteer_info.FKDonorId, Min(volunteer_volunteer_hours.StartDate) AS "
    "FirstDate, Max(volunteer_volunteer_hours.StartDate) AS LastDate, Avg(volunteer_volunteer_hours.Hours) AS "
    "AverageHours, Sum(volunteer_volunteer_hours.Hours) AS TotalHours FROM volunteer_volunteer_hours INNER JOIN "
    "(volunteer_volunteer_info LEFT JOIN donor_donors ON volunteer_volunteer_info.FKDonorId = donor_donors.id) ON "
    "volunteer_volunteer_hours.FKDonorId = volunteer_volunteer_info.FKDonorId GROUP BY donor_donors.display, "
    "volunteer_volunteer_info.FKDonorId";

// The job summary is a parenthesised derived table: its bracketed names cannot stand inside the
// [SELECT …]. form.
const std::string kVolunteerJobs =
    "SELECT volunteer_jobs.Id, volunteer_jobs.Title, volunteer_jobs.Description, volunteer_jobs.Notes, "
    "volunteer_jobs.FKProjectId, volunteer_jobs.FKManagerId, volunteer_jobs.StartDate, "
    "volunteer_jobs.NumberOfAssignments, volunteer_jobs.ActiveAssignments, volunteer_jobs.Status, "
    "volunteer_jobs.CreateUser, volunteer_jobs.CreateDate, volunteer_jobs.LastUpdateUser, "
    "volunteer_jobs.LastUpdateDate, vjs.EndDate, vjs.openCount, vjs.State, donor_donors.Display AS Manager FROM "
    "(volunteer_jobs INNER JOIN (SELECT volunteer_jobs.Id, Max(volunteer_job_assignments.EndDate) AS EndDate, "
    "[NumberOfAssignments]-[volunteer_jobs].[ActiveAssignments] AS openCount, "
    "IIf(([volunteer_jobs].[NumberOfAssignments]=0 And (IsNull([EndDate]) Or "
    "[EndDate]<Date())),8,IIf([volunteer_jobs].[Status]=1,4,IIf([volunteer_jobs].[NumberOfAssignments]>[volunteer_"
    "jobs].[ActiveAssignments],1,2))) AS State FROM volunteer_job_assignments RIGHT JOIN volunteer_jobs ON "
    "volunteer_job_assignments.FKJobId = volunteer_jobs.Id GROUP BY volunteer_jobs.Id, "
    "volunteer_jobs.NumberOfAssignments, volunteer_jobs.ActiveAssignments, volunteer_jobs.Status) AS vjs ON "
    "volunteer_jobs.Id = vjs.Id) LEFT JOIN donor_donors ON volunteer_jobs.FKManagerId = donor_donors.id";

// State and StateString run through the same tests in the same order and have to be changed
// together: 0 Not a Volunteer, 2 Unscreened, 16 Rejected, 8 Inactive, 4 Available. The first test
// that holds decides, so Status 1 with ScreenUserId 7 and ScreenResult 0 gives 16, not 8. The
// right join keeps a volunteer who has no manager.
const std::string kVolunteerProfiles =
    "SELECT volunteer_volunteer_info.*, donor_donors.display, donor_donors.phone AS PrimaryPhone, donor_donors.email "
    "AS PrimaryEmail, donor_donors_pm.display AS Manager, IIf(IsNull([Status]),0,IIf(([ScreenUserId]=0 Or "
    "IsNull([ScreenUserId])),2,IIf([ScreenResult]=0,16,IIf([Status]=1,8,4)))) AS State, "
    "IIf(IsNull([Status]),\"Not a Volunteer\",IIf(([ScreenUserId]=0 Or "
    "IsNull([ScreenUserId])),\"Unscreened\",IIf([ScreenResult]=0,\"Rejected\",IIf([Status]=1,\"Inactive\","
    "\"Available\")))) AS StateString, donor_donors.deleted FROM donor_donors AS donor_donors_pm RIGHT JOIN "
    "(volunteer_volunteer_info LEFT JOIN donor_donors ON volunteer_volunteer_info.FKDonorId = donor_donors.id) ON "
    "donor_donors_pm.id = volunteer_volunteer_info.FKManagerId";

// Schema 23's simple donor list leaves out donors without a donor type; from schema 26 they are
// listed too (that form is shared with new databases).
std::string ListSimple(const char* join) {
  // join is the SQL keyword itself. With INNER JOIN a donor needs a donor type that exists in the
  // list; with LEFT JOIN the donor would stay and DonorType be null.
  return "SELECT donor_donors.id, donor_donors.profile, donor_donors.display, donor_donors.friendlyDisplay, "
         "donor_donors.FKdonortype, donor_list_donortypes.value AS DonorType FROM donor_donors " + std::string(join) +
         " donor_list_donortypes ON donor_donors.FKdonortype = donor_list_donortypes.id ORDER BY donor_donors.display";
}

// ---- the schema-28 forms: a schema-27 form with the anonymous display columns in front, the
// audit columns (and the donor's group names) behind, and the joins they need around its sources

const std::string kAuditColumns =
    "donor_gifts.dateEntered, donor_gifts.dateLastAction, donor_gifts.lastActionBy, donor_gifts.lastAction, "
    "donor_gifts.createdBy";

// The anonymous display columns are written "IIF(" in capitals; only the transaction history's
// three are written "IIf(" (`iif` names the spelling).
std::string Anonymous(const std::string& gift, const std::string& name, const char* alias,
                      const char* iif = "IIF(") {
  // gift is the table or alias whose anonymous flag decides. For a gift that a left join did not
  // find the flag is null, which IIf takes as false, and the name is null as well, so a row
  // without a match shows no name rather than 'Anonymous'.
  return iif + gift + ".anonymous,'Anonymous'," + name + ") AS " + alias;
}
// The flag and the name have to come from the same path: MatchedGift decides for MatchedDonor, and
// below MatchingGift for MatchingDonor. Crossing them would show the name of a donor who gave
// anonymously.
const std::string kMatchedAnonymous = Anonymous("MatchedGift", "MatchedDonor.display", "MatchedAnonymousDisplay");
const std::string kMatchingAnonymous = Anonymous("MatchingGift", "MatchingDonor.display", "MatchingAnonymousDisplay");

// `base` is "SELECT <columns> FROM <sources>[ WHERE …] ORDER BY …" with no subquery among its
// columns; `sources` replaces its sources, `@` in it standing for them. The anonymous display
// names the column the base form calls donorName (an alias cannot be read inside the same
// select).
std::string Schema28Form(const std::string& base, const std::string& leading, const std::string& trailing,
                         const std::string& sources) {
  // Cuts the base by position. In "SELECT a FROM t ORDER BY a" from is 8, the columns are the text
  // from 7 to there, "a", and the sources start six characters after from, at "t". This holds only
  // while the base starts with "SELECT " and writes its keywords in capitals between single
  // blanks.
  const std::size_t from = base.find(" FROM ");
  // WHERE is looked for first because it stands in front of ORDER BY; looking for ORDER BY alone
  // would count the filter among the sources and lose it when these are replaced. The match
  // includes the leading blank, so the tail brings its own separator. A base needs at least one of
  // the two.
  std::size_t tail = base.find(" WHERE ", from);
  if (tail == std::string::npos) tail = base.find(" ORDER BY ", from);
  const std::string columns = base.substr(7, from - 7), own = base.substr(from + 6, tail - from - 6);
  std::string joined = sources;
  // Only the first @ is filled in. Sources without one, like those from LeftDeep, discard the
  // base's own, so they have to offer every table and alias that the base's columns, filter and
  // order name.
  if (const auto at = joined.find('@'); at != std::string::npos) joined.replace(at, 1, own);
  return "SELECT " + leading + ", " + columns + (trailing.empty() ? "" : ", " + trailing) + " FROM " + joined +
         base.substr(tail);
}

// Sources joined left to right, each join closing the parenthesis of the ones before it: the
// engine's schema check after a later column change cannot resolve a column of a table that
// stands inside a parenthesised right-hand join of these longer queries.
std::string LeftDeep(const std::string& first, const std::vector<std::string>& joins) {
  // Needs at least one join, as the size is unsigned and 0 - 1 would ask for an enormous run of
  // parentheses. For A with three joins it opens two and gives ((A J1) J2) J3: the first join
  // follows a blank, each later one first closes a parenthesis.
  std::string out = std::string(joins.size() - 1, '(') + first;
  for (std::size_t i = 0; i < joins.size(); ++i) out += (i ? ") " : " ") + joins[i];
  return out;
}

// The five joins of MatchingChain as separate texts without parentheses, for LeftDeep to place.
// The order is fixed: each join reads an alias made before it, and the gift list picks the last
// three by index.
std::vector<std::string> MatchingJoins() {
  return {"LEFT JOIN donor_gifts AS MatchingGift ON donor_gifts_payments.FKMatch = MatchingGift.id",
          "LEFT JOIN vw_donor_list_query_simple AS MatchingDonor ON MatchingGift.donorId = MatchingDonor.id",
          "LEFT JOIN donor_gifts_payments AS MatchedPayment ON donor_gifts.FKMatch = MatchedPayment.id",
          "LEFT JOIN donor_gifts AS MatchedGift ON MatchedPayment.giftId = MatchedGift.id",
          "LEFT JOIN vw_donor_list_query_simple AS MatchedDonor ON MatchedGift.donorId = MatchedDonor.id"};
}

// Appends more to its own copy of head, so lists can be nested in one expression. The result keeps
// the order given, which matters because a join may name only tables that come before it.
std::vector<std::string> Joins(std::vector<std::string> head, const std::vector<std::string>& more) {
  head.insert(head.end(), more.begin(), more.end());
  return head;
}

const std::string kSubtypeJoin =
    "LEFT JOIN donor_list_gifts_payment_subtype ON donor_gifts_payments.paymentType = donor_list_gifts_payment_subtype.id";
// Goes with the GroupNameString column: each schema-28 select that shows it needs this join, made
// on the name the donor has in that query. As a left join it keeps rows whose donor has no
// aggregates.
std::string AggregatesJoin(const std::string& donor) {
  return "LEFT JOIN donor_ext_aggregates ON " + donor + ".id = donor_ext_aggregates.FKDonorId";
}

// Three names are tested, and any other falls through to the payments query at the end, so a new
// name needs its own branch before that. Each branch pairs a schema-27 text with freshly written
// left-to-right sources, in which every table and alias of that text has to appear again.
std::string Schema28Gifts(const std::string& name) {
  const std::string audit = kAuditColumns + ", donor_ext_aggregates.GroupNameString";
  const std::string matched = kMatchedAnonymous + ", " + kMatchingAnonymous;
  // The gift list has no payment row, so the two joins that start from
  // donor_gifts_payments.FKMatch are impossible here. It takes only entries 2 to 4, from the
  // gift's own FKMatch to the matched donor, and accordingly shows kMatchedAnonymous but not
  // kMatchingAnonymous.
  if (name == "vw_donor_gift_list_query") {
    const auto matching = MatchingJoins();
    return Schema28Form(
        GiftList24(kSchema27Receipts),
        Anonymous("donor_gifts", "donor_donors.display", "AnonymousDisplay") + ", " + kMatchedAnonymous,
        "MatchedDonor.id AS MatchedDonorId, MatchedDonor.display AS MatchedDonor, donor_gifts.createdBy, "
        "donor_gifts.dateentered, donor_gifts.lastaction, donor_gifts.lastactionby, donor_gifts.datelastaction, "
        "donor_ext_aggregates.GroupNameString, donor_donors.AssignedTo",
        LeftDeep("donor_gifts",
                 {"INNER JOIN donor_donors ON donor_gifts.donorId = donor_donors.id",
                  "INNER JOIN vw_donor_gift_payment_summary_query ON vw_donor_gift_payment_summary_query.giftId = "
                  "donor_gifts.id",
                  "LEFT JOIN donor_campaigns ON donor_gifts.FKcampaign = donor_campaigns.id",
                  "LEFT JOIN donor_funds ON donor_gifts.FKfund = donor_funds.id",
                  "LEFT JOIN donor_list_honorariums ON donor_gifts.FKhonorarium = donor_list_honorariums.id",
                  "LEFT JOIN donor_list_receiptgroups ON donor_gifts.FKdefaultReceiptGroup = donor_list_receiptgroups.id",
                  matching[2], matching[3], matching[4], AggregatesJoin("donor_donors")}));
  }
  // donor_gifts has to come before the donor view and donor_donors, which are found through its
  // donorId, and before the matching joins, which read its FKMatch. Ten joins in all make LeftDeep
  // open nine parentheses.
  if (name == "vw_donor_donation_history")
    return Schema28Form(
        DonationHistory(kSchema27),
        Anonymous("donor_gifts", "vw_donor_list_query_simple.display", "AnonymousDisplay") + ", " + matched, audit,
        LeftDeep("donor_gifts_payments",
                 Joins({"INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id",
                        "INNER JOIN vw_donor_list_query_simple ON donor_gifts.donorId = vw_donor_list_query_simple.id"},
                       Joins(MatchingJoins(), {"LEFT JOIN donor_donors ON donor_gifts.donorId = donor_donors.id",
                                               kSubtypeJoin, AggregatesJoin("donor_donors")}))));
  // The base keeps only active transactions. That WHERE is part of the tail Schema28Form copies,
  // so it need not be repeated here; the sources start at the transactions and reach the gift by
  // way of the payment.
  if (name == "vw_donor_donation_transaction_history")
    return Schema28Form(
        TransactionHistory(kSchema27),
        Anonymous("donor_gifts", "donor_donors.display", "AnonymousDisplay", "IIf(") + ", " +
            Anonymous("MatchedGift", "MatchedDonor.display", "MatchedAnonymousDisplay", "IIf(") + ", " +
            Anonymous("MatchingGift", "MatchingDonor.display", "MatchingAnonymousDisplay", "IIf("),
        audit,
        LeftDeep("donor_gifts_payments_transactions",
                 Joins({"INNER JOIN donor_gifts_payments ON donor_gifts_payments_transactions.FKPayment = "
                        "donor_gifts_payments.id",
                        "INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id",
                        "INNER JOIN donor_donors ON donor_gifts.donorId = donor_donors.id"},
                       Joins(MatchingJoins(), {kSubtypeJoin, AggregatesJoin("donor_donors")}))));
  // The donor goes by the alias giftDonor in this query, so both the display column and the
  // aggregates join have to use it; donor_donors by its own name is not among the sources.
  return Schema28Form(
      GiftPayments(kSchema27), Anonymous("donor_gifts", "giftDonor.display", "AnonymousDisplay") + ", " + matched, audit,
      LeftDeep("donor_gifts_payments",
               Joins({"INNER JOIN donor_list_gifts_payment_subtype ON donor_gifts_payments.paymentType = "
                      "donor_list_gifts_payment_subtype.id",
                      "INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id",
                      "INNER JOIN donor_donors AS giftDonor ON donor_gifts.donorId = giftDonor.id",
                      "LEFT JOIN donor_donors AS creditDonor ON donor_gifts.FKcreditId = creditDonor.id"},
                     Joins(MatchingJoins(), {AggregatesJoin("giftDonor")}))));
}

using Forms = std::map<std::pair<std::string, int>, StoredQuery>;

Forms MakeForms() {
  Forms forms;
  // For views, whose text starts at SELECT. Procedures bring their parameter list and their own AS
  // and are entered directly with just a blank in front. Assigning through [] means that a second
  // entry under the same name and form would replace the first without notice.
  auto add = [&](const char* name, int form, bool procedure, std::string definition) {
    forms[{name, form}] = StoredQuery{name, procedure, " AS " + std::move(definition)};
  };
  add("vw_donor_list_query_simple", kFinal, false, ListSimple("INNER JOIN"));
  // The step to 26 writes the same select as a new database, line by line and closed by a
  // semicolon.
  forms[{"vw_donor_list_query_simple", kSchema26}] = {
      "vw_donor_list_query_simple", false,
      " AS \r\nSELECT donor_donors.id, donor_donors.profile, donor_donors.display, donor_donors.friendlyDisplay, "
      "donor_donors.FKdonortype, donor_list_donortypes.value AS DonorType \r\nFROM donor_donors LEFT JOIN "
      "donor_list_donortypes ON donor_donors.FKdonortype = donor_list_donortypes.id \r\nORDER BY donor_donors.display;"};
  add("vw_donor_list_query", 1, false, DonorListQuery(1));
  add("vw_donor_list_query", 2, false, DonorListQuery(2));
  add("vw_donor_list_query", kFinal, false, DonorListQuery(kFinal));
  add("vw_donor_individual_list_query", 1, false, IndividualListQuery());
  add("vw_donor_gift_summary_query", kFinal, false, GiftSummary());
  // Has to give the same column names as the form above, since the donor lists read them through
  // kSummaryColumns whichever form is installed.
  add("vw_donor_gift_summary_query", kSchema31, false, GiftSummaryByKey());
  add("vw_donor_gift_payment_summary_query", 1, false, PaymentSummary());
  add("vw_donor_gift_lastpayment_query", 1, false, kLastPaymentBefore26);
  add("vw_donor_gift_topgift_query", 1, false, kTopGiftBefore26);
  add("vw_donor_gift_payment_summary_query", kSchema26, false, kSummaryFrom26);
  // These two and their form 1 counterparts give the same five columns, giftid, actualamount,
  // donorId, endDate and deleted, so GiftSummary can read either form.
  add("vw_donor_gift_lastpayment_query", kSchema26, false, kLastPaymentFrom26);
  add("vw_donor_gift_topgift_query", kSchema26, false, kTopGiftFrom26);
  add("vw_donor_list_topten_donors", 1, false, kTopTen);
  // Forms 1 and 2 differ only in the deleted gifts: form 1 counts them in the average and in the
  // donor's total, form 2 in neither. The monthly comparison has a single form, which leaves them
  // out.
  forms[{"sp_donor_donation_comparison_yearly", 1}] = {"sp_donor_donation_comparison_yearly", true,
                                                       " " + Comparison("Year", "@years", kYearWindow, false)};
  forms[{"sp_donor_donation_comparison_yearly", 2}] = {"sp_donor_donation_comparison_yearly", true,
                                                       " " + Comparison("Year", "@years", kYearWindow, true)};
  forms[{"sp_donor_donation_comparison_monthly", 1}] = {"sp_donor_donation_comparison_monthly", true,
                                                        " " + Comparison("Month", "@months", kMonthWindow, true)};
  forms[{"sp_mailingtemplate_update", 1}] = {"sp_mailingtemplate_update", true, " " + kTemplateUpdate};
  forms[{"sp_mailingtemplate_update", 2}] = {"sp_mailingtemplate_update", true, " " + kTemplateUpdateVisible};
  forms[{"sp_donor_donation_comparison_fiscal_yearly", 1}] = {"sp_donor_donation_comparison_fiscal_yearly", true,
                                                              " " + FiscalComparison()};
  add("vw_donor_list_query_nosum", 1, false, kListNoSum);
  forms[{"sp_mailingtemplate_insert", 1}] = {"sp_mailingtemplate_insert", true, " " + kTemplateInsert};
  // The numbers listed in these loops have to agree with the forms the builders tell apart. A
  // builder given a number it does not know does not fail but falls into one of its earlier
  // layouts, which would then be stored under the wrong form.
  for (int form : {1, 2, 3, kFinal, kSchema24, kSchema27})
    add("vw_donor_donation_history", form, false, DonationHistory(form));
  for (int form : {1, 2, 3, 4, kFinal, kSchema24, kSchema27})
    add("vw_donor_donation_transaction_history", form, false, TransactionHistory(form));
  for (int form : {1, 2, kFinal, kSchema24, kSchema27, kSchema27Receipts})
    add("vw_donor_gift_list_query", form, false, GiftList(form));
  for (int form : {1, kFinal, kSchema27Receipts}) add("vw_donor_gift_payment_query", form, false, GiftPayment(form));
  for (int form : {1, kFinal, kSchema24, kSchema27})
    add("vw_donor_gift_payments_query", form, false, GiftPayments(form));
  for (const char* name : {"vw_donor_gift_list_query", "vw_donor_donation_history",
                           "vw_donor_donation_transaction_history", "vw_donor_gift_payments_query"})
    add(name, kSchema28, false, Schema28Gifts(name));
  // The single payment of schema 28 names the receipt's action after its history, too.
  // Its order is not closed by a semicolon.
  std::string payment = GiftPayment(kSchema27Receipts);
  payment.pop_back();
  const std::string history = "donor_gifts_payments.receiptHistory";
  // find takes the first occurrence, which lies in the column list, and the new column goes
  // directly behind it, in front of the next comma. The name has to be there: a failed search
  // would turn the sum into a wrong position.
  payment.insert(payment.find(history) + history.size(), ", donor_gifts_payments.FKreceiptAction");
  // The lone @ keeps the sources GiftPayment wrote, and these already hold the matching aliases
  // the two leading columns read. The empty trailing text adds neither a column nor a comma.
  add("vw_donor_gift_payment_query", kSchema28, false,
      Schema28Form(payment, kMatchedAnonymous + ", " + kMatchingAnonymous, "", "@"));
  add("vw_volunteer_hours_info", kFinal, false, kVolunteerHours);
  add("vw_volunteer_jobs", kFinal, false, kVolunteerJobs);
  add("vw_volunteer_profiles", kFinal, false, kVolunteerProfiles);
  return forms;
}

}  // namespace

// Looks up the exact pair of name and form; there is no falling back to an earlier form, so a step
// has to ask for a number MakeForms enters for that query. The reference points into a map that
// lives until the program ends and is not changed once built, so callers may keep it.
const StoredQuery& StoredQueryForm(const std::string& name, int form) {
  // Built on the first call, and only once even if several threads call together. The builders
  // read the string constants above, so that first call must not come from another source file's
  // start-up code, which could run before they exist.
  static const Forms forms = MakeForms();
  auto found = forms.find({name, form});
  // Raise has to leave by an exception, since the return below reads through found, which points
  // at no entry here.
  if (found == forms.end())
    com::Raise(1717, "Upgrade", "The upgrade has no form " + std::to_string(form) + " of the query " + name + ".");
  return found->second;
}

}  // namespace benivo::schema
