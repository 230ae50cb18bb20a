// The donation statistics of one donor: the query over the donor's gift payments and received
// soft credits, walked once in memory.
#include "donorsmodule/DonationStats.h"

#include <cmath>

#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/late.h"
#include "host.h"
#include "procedures/clock.h"
#include "procedures/common.h"

namespace donors::module {

namespace {

// Moves a date by whole years through its calendar parts, since adding 365 days would drift across
// leap years. DateFromParts refuses a day that does not exist, and the result then falls back to
// the 28th: 29 February 2024 plus 1 year gives 28 February 2025.
double AddYears(double day, int years) {
  com::DateParts p = com::PartsFromDate(day);
  p.year += years;
  double out = day;
  if (!com::DateFromParts(p, out)) {  // 29 February in a common year: the last day of February
    p.day = 28;
    com::DateFromParts(p, out);
  }
  return out;
}

int YearOf(double day) { return com::PartsFromDate(day).year; }

// Sums and differences work on the scaled integers, so no rounding enters before an average is
// taken: 12.50 is held as 125000.
com::Currency Add(com::Currency a, com::Currency b) { return {a.scaled + b.scaled}; }
com::Currency Sub(com::Currency a, com::Currency b) { return {a.scaled - b.scaled}; }

// An amount column the schema lets be NULL (a payment's actual or expected amount) counts as 0:
// refusing it would fail the whole of the donor's statistics over one payment left blank.
com::Currency Money(const com::Variant& v) {
  // Null and Empty are answered before ToCurrency, so a blank amount adds nothing to a total while
  // its row still takes part in the counts.
  if (v.IsNull() || v.IsEmpty()) return {};
  return v.ToCurrency();
}

}  // namespace

// Takes one received payment into the group. Rows may come in any order: first and last are
// settled by date, and on the same day by the payment's id, so of payments 7 and 9 on one day 7 is
// the first and 9 the last.
void GivingGroup::Received(double day, double paymentId, com::Currency amount, int thisYear) {
  ++received;
  // The first payment seeds every extreme. Starting from the zeros of a fresh group would leave
  // smallest at 0 for a donor whose gifts are all positive.
  if (received == 1) {
    firstDay = lastDay = day;
    firstPayment = lastPayment = paymentId;
    first = last = largest = smallest = amount;
  } else {
    // The else is enough here: firstDay never lies after lastDay, so once the group is seeded one
    // payment cannot both precede the first and follow the last.
    if (day < firstDay || (day == firstDay && paymentId < firstPayment)) {
      firstDay = day, firstPayment = paymentId, first = amount;
    } else if (day > lastDay || (day == lastDay && paymentId > lastPayment)) {
      lastDay = day, lastPayment = paymentId, last = amount;
    }
    // Strict comparisons leave an equal amount alone, and an amount above the largest cannot also
    // be below the smallest.
    if (amount > largest)
      largest = amount;
    else if (amount < smallest)
      smallest = amount;
  }
  // The dates handed to callers are rewritten from the plain day numbers each time. A group that
  // receives nothing never gets here and keeps its default dates.
  firstDate = com::Variant(com::Date{firstDay});
  lastDate = com::Variant(com::Date{lastDay});
  total = Add(total, amount);
  // These are calendar years, apart from the fiscal totals Compute keeps. With thisYear 2025, a
  // payment of 31 December 2024 goes to previousYear, and one from 2023 goes into total alone.
  const int year = YearOf(day);
  if (year == thisYear) currentYear = Add(currentYear, amount);
  if (year == thisYear - 1) previousYear = Add(previousYear, amount);
}

// Divides by the payments received, not by count, which also holds those still unpaid. It needs
// the final total, so Compute calls it after its walk; with nothing received it returns early,
// which avoids a division by zero.
void GivingGroup::Average() {
  if (received <= 0) return;
  // Half to even at the currency's fourth decimal.
  const double q = static_cast<double>(total.scaled) / received;
  // nearbyint follows the current rounding mode, by default half to even: a scaled total of 5 over
  // 2 payments is 2.5 and becomes 2, while 10.00 over 3 becomes 3.3333.
  average = {static_cast<std::int64_t>(std::nearbyint(q))};
}

// Only remembers the parent. No query runs until OnInvoke, so creating the object costs no
// database work.
void DonationStats::OnNew(const com::Variant& parent) {
  parent_ = parent.Deref();
  computed_ = false;
}

void DonationStats::OnInvoke() { Compute(); }

// Recalculates only when figures were already asked for; before the first OnInvoke there is
// nothing to bring up to date.
void DonationStats::OnChange() {
  if (computed_) Compute();
}

// Builds one statement for both engines, with sqlServer choosing the expressions they do not
// share. The derived table giftslist holds one row for each payment of the donor's own gifts and
// one for each soft credit given to the donor; the outer joins then add the details.
std::string DonationStats::Query(std::int32_t donorId, bool sqlServer) {
  const std::string id = benivo::modCommon::VToSQL(com::Variant(donorId), benivo::icNUMBER);
  const std::string t = benivo::modCommon::VToSQL(com::Variant(true), benivo::icBOOLEAN);
  std::string q = "SELECT giftslist.*,  donor_donors.display, donor_gifts.*, donor_gifts_payments.*, ";
  // SQL Server's IsDate gives a number, so it is compared with 0 inside a CASE, while Jet takes it
  // directly as the condition of IIf. Either way a payment counts as received when its actualDate
  // holds a date.
  q += sqlServer ? "CASE WHEN NOT IsDate(donor_gifts_payments.actualDate)=0 THEN " + t + " ELSE 0 END As PaymentReceived, "
                 : "IIf(IsDate(donor_gifts_payments.actualDate)," + t + ",0) As PaymentReceived, ";
  // Both tables bring an id through their .* columns, so each id is given an alias of its own.
  q += "donor_gifts.id as id, donor_gifts_payments.id as paymentId, ";
  q += "dfp.value AS PaymentFund, dfg.value AS GiftFund, donor_campaigns.value AS Campaign, donor_list_gifts_sources.value "
       "AS Appeal, MatchingDonor.id AS MatchingDonorId, MatchingDonor.display AS MatchingDonor, ";
  q += "MatchedDonor.id AS MatchedDonorId, MatchedDonor.display AS MatchedDonor ";
  // Jet wants chained joins nested in parentheses. Eleven of these close after the first eleven
  // joins below, and the twelfth opens the derived table; one more join needs one more parenthesis
  // here.
  q += "FROM ((((((((((( ( ";
  q += "SELECT 'gift' As listtype, donor_gifts_payments.actualAmount As creditamount, donor_gifts_payments.id AS "
       "creditPaymentId, donor_gifts.donorId AS creditDonorId, ";
  // SUM over no rows is NULL, so it is turned into 0. SQL Server's IsNull takes a replacement
  // value, whereas Jet's only tests, hence the IIf.
  q += sqlServer ? "(SELECT IsNull(SUM(creditAmount),0) " : "(SELECT IIf(SUM(creditAmount) IS NULL,0,SUM(creditAmount)) ";
  q += "FROM donor_gifts_payments_credits WHERE donor_gifts_payments_credits.FKPayment = donor_gifts_payments.Id AND NOT "
       "donor_gifts_payments_credits.ExcludeFromDonationDonorOverallGiving = 0) AS excludeamount, ";
  q += sqlServer ? "(SELECT IsNull(COUNT(ExcludeFromDonationDonorOverallGiving),0) "
                 : "(SELECT IIf(COUNT(ExcludeFromDonationDonorOverallGiving) IS "
                   "NULL,0,COUNT(ExcludeFromDonationDonorOverallGiving)) ";
  q += "FROM donor_gifts_payments_credits WHERE donor_gifts_payments_credits.FKPayment = donor_gifts_payments.Id AND NOT "
       "donor_gifts_payments_credits.ExcludeFromDonationDonorOverallGiving = 0) AS excludecount ";
  q += "FROM ((donor_donors INNER JOIN donor_gifts ON donor_donors.id = donor_gifts.donorId) INNER JOIN "
       "donor_gifts_payments ON donor_gifts.id = donor_gifts_payments.giftId) ";
  q += "WHERE (donor_donors.Id = " + id + ") And (donor_gifts.Deleted = 0) ";
  // UNION ALL keeps rows that are alike: two equal soft credits to this donor on one payment would
  // be merged into one by a plain UNION. The two halves match by position, so their columns must
  // stay in the same order.
  q += "UNION ALL ";
  // A soft credit carries 0 for both exclude columns, so Compute always counts it in full in the
  // overall group.
  q += "SELECT 'softcredit' As listtype, donor_gifts_payments_credits.creditAmount As creditamount, "
       "donor_gifts_payments_credits.FKPayment AS creditPaymentId, donor_gifts_payments_credits.creditDonorId AS "
       "creditDonorId, 0 As excludeamount, 0 As excludecount ";
  q += "FROM (((donor_donors INNER JOIN donor_gifts_payments_credits ON donor_donors.id = "
       "donor_gifts_payments_credits.creditdonorId) INNER JOIN donor_gifts_payments ON "
       "donor_gifts_payments_credits.FKPayment = donor_gifts_payments.Id) INNER JOIN donor_gifts ON "
       "donor_gifts_payments.giftId = donor_gifts.Id) ";
  q += "WHERE (donor_donors.Id = " + id + ") AND (donor_gifts.deleted = 0) ";
  q += ") AS giftslist ";
  // Payment and gift must exist, but funds, campaign, source and matches are left joined, so a row
  // lacking them still counts. On a soft credit row the gift belongs to the giver, while display
  // names the credited donor.
  q += "INNER JOIN donor_gifts_payments ON giftslist.creditPaymentId = donor_gifts_payments.id) INNER JOIN donor_gifts ON "
       "donor_gifts_payments.giftId = donor_gifts.Id) LEFT JOIN donor_funds dfp ON donor_gifts_payments.FKFund = dfp.id) "
       "INNER JOIN donor_donors ON giftslist.creditDonorId = donor_donors.Id) ";
  q += "LEFT JOIN donor_funds dfg ON donor_gifts.FKFund = dfg.id) LEFT JOIN donor_campaigns ON donor_gifts.FKCampaign = "
       "donor_campaigns.id) LEFT JOIN donor_list_gifts_sources ON donor_gifts.FKSource = donor_list_gifts_sources.id) LEFT "
       "JOIN donor_gifts AS MatchingGift ON donor_gifts_payments.FKMatch = MatchingGift.id) ";
  // The two match keys point in opposite ways: a payment's FKMatch names a gift, and a gift's
  // FKMatch names a payment, whose own gift then leads to the matched donor.
  q += "LEFT JOIN donor_donors AS MatchingDonor ON MatchingGift.donorId = MatchingDonor.id) LEFT JOIN "
       "donor_gifts_payments AS MatchedPayment ON donor_gifts.FKMatch = MatchedPayment.id) LEFT JOIN donor_gifts AS "
       "MatchedGift ON MatchedPayment.giftId = MatchedGift.id) ";
  q += "LEFT JOIN donor_donors AS MatchedDonor ON MatchedGift.DonorId = MatchedDonor.Id ";
  q += "ORDER BY donor_gifts.created DESC, donor_gifts.id DESC, donor_gifts_payments.expectedDate DESC";
  return q;
}

// Clears every figure, runs the query and walks its rows once, feeding three groups: own gifts,
// soft credits, and both together less the excluded credits. It can be called again, as OnChange
// does.
void DonationStats::Compute() {
  computed_ = true;
  own = soft = overall = GivingGroup{};
  previousFiscal = currentFiscal = expectedPledge = totalPledged = {};
  excluded = false;
  // Nothing is caught: a donor that has gone (its wrapper fails the call), or none given yet
  // (91), reaches the caller.
  const std::int32_t donorId = com::Get(parent_, "id").ToInt32();
  // The record set stays with this object (its Recordset member): the reader leaves it open.
  ado::RowReader rows(
      com::Call(com::Get(host::App(), "Document"), "GetDataSet", Query(donorId, host::IsSqlServer())), false);
  // A donor without gifts or credits keeps the zeros set above. Leaving here also avoids
  // MoveFirst, which ADO refuses on an empty record set.
  if (rows.AtEnd()) return;

  const com::Variant defaults = com::Get(com::Get(host::Modules(), "Provider"), "DefaultValues");
  com::Variant month = com::Get(com::Call(defaults, "GetDefaultValueByKey", std::int32_t{-2}, std::string("fiscalmonth")),
                                "defaultValue");
  com::Variant day = com::Get(com::Call(defaults, "GetDefaultValueByKey", std::int32_t{-2}, std::string("fiscalday")),
                              "defaultValue");
  const double fiscalStart = benivo::modCommon::GetCurrentFiscalYearStart(month, day).days;
  const double second = 1.0 / 86400.0;
  // The end is the last second of the fiscal year, so the range tests can include both bounds: a
  // start of 1 July 2024 ends on 30 June 2025 at 23:59:59.
  const double fiscalEnd = AddYears(fiscalStart, 1) - second;
  const double previousStart = AddYears(fiscalStart, -1), previousEnd = AddYears(fiscalEnd, -1);
  const int thisYear = YearOf(benivo::clock::Today());

  // Column positions are looked up once, before the loop, rather than by name on every row.
  const std::size_t listType = rows.Column("listtype"), receivedColumn = rows.Column("PaymentReceived"),
                    creditAmount = rows.Column("creditamount"), creditPaymentId = rows.Column("creditPaymentId"),
                    actualDate = rows.Column("actualDate"), pledge = rows.Column("pledge"),
                    expectedAmount = rows.Column("expectedAmount"), excludeCountColumn = rows.Column("excludecount"),
                    excludeAmountColumn = rows.Column("excludeamount");
  for (; !rows.AtEnd(); rows.MoveNext()) {
    const std::string type = host::Text(rows.Value(listType));
    const bool received = rows.Value(receivedColumn).ToBool();
    const com::Currency amount = Money(rows.Value(creditAmount));
    const double paymentId = rows.Value(creditPaymentId).ToDouble();
    // actualDate is read only for a received payment, as it may be blank otherwise. The 0 is never
    // used, since each use of date below is guarded by received.
    const double date = received ? rows.Value(actualDate).ToDate().days : 0;
    if (type == "gift") {
      ++own.count;
      if (received) {
        own.Received(date, paymentId, amount, thisYear);
        if (date >= fiscalStart && date <= fiscalEnd) currentFiscal = Add(currentFiscal, amount);
        if (date >= previousStart && date <= previousEnd) previousFiscal = Add(previousFiscal, amount);
      }
      // Pledges are measured by the expected amount. With three pledged payments of 100 and one
      // received, totalPledged is 300 and expectedPledge 200.
      if (rows.Value(pledge).ToBool()) {
        const com::Currency expected = Money(rows.Value(expectedAmount));
        totalPledged = Add(totalPledged, expected);
        if (!received) expectedPledge = Add(expectedPledge, expected);
      }
    } else if (type == "softcredit") {
      ++soft.count;
      if (received) soft.Received(date, paymentId, amount, thisYear);
    }
    const std::int32_t excludeCount = rows.Value(excludeCountColumn).ToInt32();
    const com::Currency excludeAmount = Money(rows.Value(excludeAmountColumn));
    if (excludeCount != 0) excluded = true;
    // Excluded credits are taken off the donor's overall giving. A payment of 100 with 40 excluded
    // adds 60; with all 100 excluded it is left out of the overall count too. A payment without
    // such credits counts even at amount 0.
    if (excludeCount == 0 || amount > excludeAmount) {
      ++overall.count;
      if (received) overall.Received(date, paymentId, Sub(amount, excludeAmount), thisYear);
    }
  }
  // The walk left the cursor past the last row; callers reading Recordset start from the first.
  com::Call(rows.recordset(), "MoveFirst");
  own.Average();
  soft.Average();
  overall.Average();
  recordset = rows.recordset();
}


const com::DispatchTable& DonationStats::Table() const {
  // Built on the first call and shared by all instances. Each name is tied to its getter and
  // setter, so script reads stored figures and no property read starts a query.
  static const auto table = [] {
    auto b = com::DispatchTable::Build<DonationStats>("_DonationStats");
    // The fields first, then the class extender's calls.
    b.Property("DonationCount", &DonationStats::OwnCount, &DonationStats::SetOwnCount)
        .Property("NumReceivedDonations", &DonationStats::OwnReceived, &DonationStats::SetOwnReceived)
        .Property("LastDonationDate", &DonationStats::OwnLastDate, &DonationStats::SetOwnLastDate)
        .Property("LastDonation", &DonationStats::OwnLast, &DonationStats::SetOwnLast)
        .Property("FirstDonationDate", &DonationStats::OwnFirstDate, &DonationStats::SetOwnFirstDate)
        .Property("FirstDonation", &DonationStats::OwnFirst, &DonationStats::SetOwnFirst)
        .Property("TotalDonations", &DonationStats::OwnTotal, &DonationStats::SetOwnTotal)
        .Property("AverageDonation", &DonationStats::OwnAverage, &DonationStats::SetOwnAverage)
        .Property("LargestDonation", &DonationStats::OwnLargest, &DonationStats::SetOwnLargest)
        .Property("SmallestDonation", &DonationStats::OwnSmallest, &DonationStats::SetOwnSmallest)
        .Property("CurrentYearDonations", &DonationStats::OwnCurrentYear, &DonationStats::SetOwnCurrentYear)
        .Property("PreviousYearDonations", &DonationStats::OwnPreviousYear, &DonationStats::SetOwnPreviousYear)
        .Property("PreviousFiscalYearDonations", &DonationStats::PreviousFiscal, &DonationStats::SetPreviousFiscal)
        .Property("CurrentFiscalYearDonations", &DonationStats::CurrentFiscal, &DonationStats::SetCurrentFiscal)
        .Property("ExpectedPledgePayments", &DonationStats::ExpectedPledge, &DonationStats::SetExpectedPledge)
        .Property("TotalPledged", &DonationStats::TotalPledged, &DonationStats::SetTotalPledged)
        .Property("SoftCreditDonationCount", &DonationStats::SoftCount, &DonationStats::SetSoftCount)
        .Property("SoftCreditNumReceivedDonations", &DonationStats::SoftReceived, &DonationStats::SetSoftReceived)
        .Property("SoftCreditLastDonationDate", &DonationStats::SoftLastDate, &DonationStats::SetSoftLastDate)
        .Property("SoftCreditLastDonation", &DonationStats::SoftLast, &DonationStats::SetSoftLast)
        .Property("SoftCreditFirstDonationDate", &DonationStats::SoftFirstDate, &DonationStats::SetSoftFirstDate)
        .Property("SoftCreditFirstDonation", &DonationStats::SoftFirst, &DonationStats::SetSoftFirst)
        .Property("SoftCreditTotalDonations", &DonationStats::SoftTotal, &DonationStats::SetSoftTotal)
        .Property("SoftCreditAverageDonation", &DonationStats::SoftAverage, &DonationStats::SetSoftAverage)
        .Property("SoftCreditLargestDonation", &DonationStats::SoftLargest, &DonationStats::SetSoftLargest)
        .Property("SoftCreditSmallestDonation", &DonationStats::SoftSmallest, &DonationStats::SetSoftSmallest)
        .Property("SoftCreditCurrentYearDonations", &DonationStats::SoftCurrentYear, &DonationStats::SetSoftCurrentYear)
        .Property("SoftCreditPreviousYearDonations", &DonationStats::SoftPreviousYear, &DonationStats::SetSoftPreviousYear)
        .Property("OverallDonationCount", &DonationStats::AllCount, &DonationStats::SetAllCount)
        .Property("OverallNumReceivedDonations", &DonationStats::AllReceived, &DonationStats::SetAllReceived)
        .Property("OverallLastDonationDate", &DonationStats::AllLastDate, &DonationStats::SetAllLastDate)
        .Property("OverallLastDonation", &DonationStats::AllLast, &DonationStats::SetAllLast)
        .Property("OverallFirstDonationDate", &DonationStats::AllFirstDate, &DonationStats::SetAllFirstDate)
        .Property("OverallFirstDonation", &DonationStats::AllFirst, &DonationStats::SetAllFirst)
        .Property("OverallTotalDonations", &DonationStats::AllTotal, &DonationStats::SetAllTotal)
        .Property("OverallAverageDonation", &DonationStats::AllAverage, &DonationStats::SetAllAverage)
        .Property("OverallLargestDonation", &DonationStats::AllLargest, &DonationStats::SetAllLargest)
        .Property("OverallSmallestDonation", &DonationStats::AllSmallest, &DonationStats::SetAllSmallest)
        .Property("OverallCurrentYearDonations", &DonationStats::AllCurrentYear, &DonationStats::SetAllCurrentYear)
        .Property("OverallPreviousYearDonations", &DonationStats::AllPreviousYear, &DonationStats::SetAllPreviousYear)
        .Property("ExcludedDonations", &DonationStats::Excluded, &DonationStats::SetExcluded)
        .Property("Recordset", &DonationStats::GetRecordset, &DonationStats::SetRecordset)
        .Method("OnNew", &DonationStats::OnNew)
        .Method("OnInvoke", &DonationStats::OnInvoke)
        .Method("OnChange", &DonationStats::OnChange);
    return b.Done();
  }();
  return table;
}

}  // namespace donors::module
