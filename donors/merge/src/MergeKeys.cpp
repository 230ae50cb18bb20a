// The merge-key vocabulary (see MergeKeys.h). One row of the table per key and kind group; the
// preparation walks KeysOf(kind) for every merge row, so a key added here is written everywhere.
#include "merge/MergeKeys.h"

namespace donors::merge {

// Holds one fixed table of merge keys and serves the part of it that belongs to a mailing kind.
// Build appends the rows, each marked with a block, a set of kind bits and a rule for obtaining
// the value, and MergeKeys keeps the result for the life of the program. KeysOf turns a kind into
// its bit through KindBit and collects pointers to the matching rows, block by block. A key may
// occur in several rows, so a row's block and its place in the table together decide when a
// mailing meets it.
unsigned KindBit(Kind kind) {
  switch (kind) {
    case Kind::Donors: return kDonorsKind;
    case Kind::Pledges: return kPledgesKind;
    case Kind::Donations: return kDonationsKind;
    case Kind::Consolidated: return kConsolidatedKind;
  }
  // A value outside the cases above gets no bit, and KeysOf then returns an empty list, because no
  // row's kinds can match 0.
  return 0;
}

std::string_view KindName(Kind kind) {
  switch (kind) {
    case Kind::Donors: return "donors";
    case Kind::Pledges: return "pledges";
    case Kind::Donations: return "donations";
    case Kind::Consolidated: return "consolidated donations";
  }
  return "";
}

namespace {

constexpr unsigned P = kPledgesKind, D = kDonationsKind, C = kConsolidatedKind, G = kGiftKinds;
// The kinds whose row table carries an Honorarium column; the donors kind has no such column and
// gets a row of its own in the trailer.
constexpr unsigned PG = kPledgesKind | kGiftKinds;

// The order of the calls is part of the result: within a block, KeysOf returns rows in the order
// they are appended here. Moving a line moves its keys for each kind it names.
std::vector<MergeKey> Build() {
  std::vector<MergeKey> t;
  // For keys spelt like their column: the one text serves as both key and column, and the second
  // column stays empty.
  auto col = [&](Block b, unsigned kinds, std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys) t.push_back({k, k, {}, Rule::Column, kinds, b});
  };
  // For a key whose column has another name or another spelling, such as tempDisplay, which reads
  // display.
  auto from = [&](Block b, unsigned kinds, std::string_view key, std::string_view column) {
    t.push_back({key, column, {}, Rule::Column, kinds, b});
  };
  // For values that are not a plain column read. The columns may be left out, as the Computed and
  // Empty rows do, while Difference names two.
  auto rule = [&](Block b, unsigned kinds, std::string_view key, Rule r, std::string_view column = {},
                  std::string_view column2 = {}) { t.push_back({key, column, column2, r, kinds, b}); };

  from(Block::Display, kDonorsKind, "tempDisplay", "display");

  // maritalStatus stands here and again in the name and address block, so KeysOf returns it twice
  // for a kind, both times with the same column.
  col(Block::Contact, kAllKinds,
      {"donorid", "email", "email2", "email3", "phone", "phone2", "phone3", "FKStatus", "donotmail", "donotemail",
       "donotsolicit", "membersince", "renewaldate", "donorstatus", "donorsource", "jobtitle", "nickname", "gender",
       "maritalStatus", "profession", "managername", "department", "assistantname", "url"});

  col(Block::Aggregates, kAllKinds,
      {"firstPaymentDateAll", "firstPaymentAmountAll", "lastPaymentDateAll", "lastPaymentAmountAll", "DonationTotalSum",
       "DonationLastYearSum", "DonationCurrYearSum", "DonationLastFiscalYearSum", "DonationCurrFiscalYearSum",
       "DonationTotalAvg", "DonationTotalMax", "DonationTotalCount", "DonationLastYearAvg", "DonationLastYearMax",
       "DonationLastYearCount", "DonationCurrYearAvg", "DonationCurrYearMax", "DonationCurrYearCount",
       "DonationLastFiscalYearAvg", "DonationLastFiscalYearMax", "DonationLastFiscalYearCount",
       "DonationCurrFiscalYearAvg", "DonationCurrFiscalYearMax", "DonationCurrFiscalYearCount",
       "donorNumOverduePayments", "donorOverdueAmount", "firstSoftCreditDateAll", "firstSoftCreditAmountAll",
       "lastSoftCreditDateAll", "lastSoftCreditAmountAll", "SoftCreditTotalSum", "SoftCreditTotalAvg",
       "SoftCreditTotalMax", "SoftCreditTotalCount", "firstOverallDateAll", "firstOverallAmountAll",
       "lastOverallDateAll", "lastOverallAmountAll", "OverallTotalSum", "OverallTotalAvg", "OverallTotalMax",
       "OverallTotalCount"});

  // The pledges kind: one row per pledge, its sums and schedule folded from its installments.
  col(Block::Own, P, {"giftid", "DonationCreateDate"});
  from(Block::Own, P, "ExpectedDate", "expectedDate");
  from(Block::Own, P, "ExpectedAmount", "expectedAmount");
  // Reads the same column as a date key would, but under a key that FormOf does not list, so
  // MergeText leaves the digits as they are instead of rewriting them as a short date.
  rule(Block::Own, P, "actualDateCYMD", Rule::DateDigits, "actualDate");
  col(Block::Own, P, {"DonationNote", "PledgeFund", "DonationCampaign", "Solicitor"});
  // The pledge's schedule, sums, counts and next installment are columns of its output row.
  col(Block::Own, P,
      {"PledgePaymentTable", "PledgeActual", "PledgeTotal", "PledgeBalance", "expectedPayments", "actualPayments",
       "outstandingPayments", "nextPaymentDue", "nextPaymentAmount"});
  // InstallmentColumns selects no column of this name, so a Column row would have nothing to read.
  rule(Block::Own, P, "pledgetypedescription", Rule::Computed);
  col(Block::Own, P,
      {"sourcedescription", "directedYesNo", "directedPurpose", "donationanonymousYesNo", "pledgeacknowledgedYesNo",
       "pledgehowAcknowledged", "pledgeacknowledgeddate", "receiptpaymentsYesNo", "pledgereceiptgroupdescription",
       "closedYesNo"});

  // The gift kinds: one row per payment or credit (donations) or per donor (consolidated).
  col(Block::Own, G, {"giftid", "paymentid", "actualDate"});
  rule(Block::Own, G, "actualDateCYMD", Rule::DateDigits, "actualDate");
  col(Block::Own, G, {"actualAmount", "expectedDate", "expectedAmount", "receiptedAmount"});
  // PaymentColumns selects no non-receipted amount; it has to come from these two columns. Their
  // order matters: with 100 paid and 60 receipted the difference is 40, and swapped it would be
  // -40.
  rule(Block::Own, G, "nonreceiptedAmount", Rule::Difference, "actualAmount", "receiptedAmount");
  col(Block::Own, G, {"DonationNote", "DonationFund", "DonationCampaign", "PaymentType", "PaymentDescription",
                      "CheckNumber", "CheckDate"});
  // A consolidated donor's sums are columns of its output row, its payment table and
  // transactions folded from its rows.
  rule(Block::Own, C, "PaymentTable", Rule::Computed);
  // FillOutput has already replaced these columns by sums over the donor's rows: payments of 100
  // and 50 leave 150 in DonationTotal on both rows.
  col(Block::Own, C, {"DonationTotal", "DonationReceiptedTotal"});
  rule(Block::Own, C, "DonationNonReceiptedTotal", Rule::Difference, "DonationTotal", "DonationReceiptedTotal");
  rule(Block::Own, C, "transactions", Rule::Computed);
  col(Block::Own, G,
      {"gifttypedescription", "transactionid", "creditcardtypedescription", "creditaccountnumber", "creditnameoncard",
       "creditexpiresmonth", "creditexpiresyear", "creditbillingaddress", "creditbillingcity", "creditbillingstate",
       "creditbillingzip", "securitycompany", "securityshares", "equipmentmanufacturer", "equipmentmodel",
       "equipmentserialnumber", "equipmentcondition", "appraisername", "appraiseraddress", "appraisercity",
       "appraiserstate", "appraiserzip", "receiptnumber", "receiptdate", "receiptYesNo",
       "donationreceiptgroupdescription", "sourcedescription", "solicitor", "directedYesNo", "directedPurpose",
       "donationanonymousYesNo", "acknowledgedYesNo", "howAcknowledged", "acknowledgeddate", "recurringprofilename"});
  // The fundraising service's event, team and fundraiser columns of the merge rows; the keys are
  // the generic ones.
  from(Block::Own, G, "fundraisingeventname", "frontstreameventname");
  from(Block::Own, G, "fundraisingteamname", "frontstreamteamname");
  from(Block::Own, G, "fundraisername", "frontstreamfundraiser");
  // Blanks for the pledge keys, so that a plain gift still has a value for each. The same keys
  // return in the Pledge block, which KeysOf puts last, and there a pledge payment's real values
  // follow the blanks. The two lists must stay equal: a key found only in the Pledge block would
  // have no blank for a plain gift.
  for (std::string_view k : {"DonationCreateDate", "PledgeFund", "pledgeacknowledgedYesNo", "pledgehowAcknowledged",
                             "pledgeacknowledgeddate", "receiptpaymentsYesNo", "pledgereceiptgroupdescription",
                             "closedYesNo", "PledgeActual", "PledgeTotal", "PledgeBalance", "expectedPayments",
                             "actualPayments", "outstandingPayments", "nextPaymentDue", "nextPaymentAmount",
                             "pledgetypedescription", "PledgePaymentTable"})
    rule(Block::Own, G, k, Rule::Empty);
  // Here the total is that of a single payment, since PaymentColumns fills DonationTotal from the
  // payment's own actualAmount. The rows are apart from the consolidated ones because the keys
  // stand at another place in this kind's order.
  col(Block::Own, D, {"DonationTotal", "DonationReceiptedTotal"});
  rule(Block::Own, D, "DonationNonReceiptedTotal", Rule::Difference, "DonationTotal", "DonationReceiptedTotal");
  for (std::string_view k : {"SoftCreditAmount", "SoftCreditAcknowledgedYesNo", "SoftCreditHowAcknowledged",
                             "SoftCreditAcknowledgedDate"})
    rule(Block::Own, G, k, Rule::SoftCredit, k);
  rule(Block::Own, D | C, "SoftCreditTotal", Rule::SoftCredit, "SoftCreditTotal");
  // These name the donor who made the gift, while the donorId of a credit's row is the donor
  // credited.
  for (std::string_view k : {"PrimaryDisplay", "PrimaryAddresseeFormal", "PrimaryAddresseeInformal"})
    rule(Block::Own, G, k, Rule::SoftCredit, k);
  rule(Block::Own, D, "PaymentTable", Rule::Computed);
  rule(Block::Own, D, "activeTransactionCYMD", Rule::Computed);
  rule(Block::Own, D, "transactions", Rule::Computed);
  rule(Block::Own, G, "receiptstatus", Rule::Computed);

  col(Block::NameAddress, kAllKinds,
      {"display", "address", "address1", "address2", "citystate", "city", "state", "zip", "dpbc", "country",
       "addresslines2", "address2line1", "address2line2", "citystate2", "city2", "state2", "zip2", "dpbc2", "country2",
       "addresslines3", "address3line1", "address3line2", "citystate3", "city3", "state3", "zip3", "dpbc3", "country3",
       "salutationFormal", "salutationInformal", "addresseeFormal", "addresseeInformal", "companyname", "title", "fname",
       "mname", "lname", "suffix", "profile", "profiledescription", "entitytypedescription", "donordescription",
       "donortypedescription", "maritalStatus", "phoneName", "phoneName2", "phoneName3", "emailName", "emailName2", "emailName3",
       "addressName", "addressName2", "addressName3", "contacttypedescription", "donotemaildescription",
       "donotcalldescription", "donotmaildescription", "donotsolicitdescription", "besttimetocontact",
       "bestwaytocontact", "anonymousyesno", "assignedtodescription", "acceptsmatchyesno", "matchdescription",
       "receiptgiftsyesno", "donorreceiptgroupdescription", "groupnamestring", "mailinglistnamestring", "dateEntered",
       "dateLastAction", "lastActionBydescription", "lastAction"});

  // A donors mailing's rows hold no payments and no honorarium column, so both keys are computed;
  // the other kinds read Honorarium straight from their rows.
  rule(Block::Trailer, kDonorsKind, "PaymentTable", Rule::Computed);
  rule(Block::Trailer, kDonorsKind, "Honorarium", Rule::Computed);
  from(Block::Trailer, PG, "Honorarium", "Honorarium");

  // The pledge information of the gift kinds, written after the rows for pledge payments.
  for (std::string_view k : {"DonationCreateDate", "PledgeFund", "pledgeacknowledgedYesNo", "pledgehowAcknowledged",
                             "pledgeacknowledgeddate", "receiptpaymentsYesNo", "pledgereceiptgroupdescription",
                             "closedYesNo"})
    from(Block::Pledge, G, k, k);
  // The pledge table cannot serve these as plain columns: it has no balance, outstanding count or
  // pledge type, and its counts go by other names, such as PledgeExpectedPayments.
  for (std::string_view k : {"PledgeActual", "PledgeTotal", "PledgeBalance", "expectedPayments", "actualPayments",
                             "outstandingPayments", "nextPaymentDue", "nextPaymentAmount", "pledgetypedescription",
                             "PledgePaymentTable"})
    rule(Block::Pledge, G, k, Rule::Computed);
  return t;
}

}  // namespace

// Built on the first call, which the language makes safe when threads race for it. The table is
// const and never grows, so pointers to its rows stay valid until the program ends.
const std::vector<MergeKey>& MergeKeys() {
  static const std::vector<MergeKey> table = Build();
  return table;
}

// The pointers refer to the shared table, so the caller must not delete them. Repeated keys are
// kept.
std::vector<const MergeKey*> KeysOf(Kind kind) {
  const unsigned bit = KindBit(kind);
  std::vector<const MergeKey*> out;
  // This list, not the order of the enumeration, fixes the order of the blocks. A block left out
  // of it would never be returned, and Pledge must stay behind Own for its values to follow the
  // blanks.
  for (Block b : {Block::Display, Block::Contact, Block::Aggregates, Block::Own, Block::NameAddress, Block::Trailer,
                  Block::Pledge})
    for (const MergeKey& k : MergeKeys())
      if (k.block == b && (k.kinds & bit)) out.push_back(&k);
  return out;
}

}  // namespace donors::merge
