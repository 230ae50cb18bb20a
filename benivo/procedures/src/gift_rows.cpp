// The linked gift and payment rows (see procedures/gift_rows.h).
#include "procedures/gift_rows.h"

namespace benivo {

// The where and orderBy texts are inserted as they are, after their keywords. Callers pass
// complete SQL in the matching dialect without the keywords, and neither may be empty, or the
// statement ends in a bare clause.
std::string GiftPaymentRowsSql(bool sqlServer, const std::string& trueLiteral, const std::string& where,
                               const std::string& orderBy, bool paymentsFirst) {
  std::string s = "SELECT donor_gifts.*, donor_gifts_payments.*, ";
  // In SQL Server IsDate returns a number and so needs a comparison, while Jet's IIf takes it as a
  // condition. In both, a payment without a date counts as not received.
  s += sqlServer ? "CASE WHEN NOT IsDate(donor_gifts_payments.actualDate)=0 THEN " + trueLiteral + " ELSE 0 END As PaymentReceived, "
                 : "IIf(IsDate(donor_gifts_payments.actualDate)," + trueLiteral + ",0) As PaymentReceived, ";
  // Both starred tables have an id column, so the aliases give callers names that tell the two
  // apart.
  s += "donor_gifts.id as Id, donor_gifts_payments.id as paymentId, ";
  s += "dfp.value AS PaymentFund, dfg.value AS GiftFund, donor_campaigns.value AS Campaign, "
       "donor_list_gifts_sources.value AS Appeal, MatchingDonor.id AS MatchingDonorId, MatchingDonor.display AS MatchingDonor, ";
  s += "MatchedDonor.id AS MatchedDonorId, MatchedDonor.display AS MatchedDonor, ";
  s += "'gift' As listtype, donor_gifts_payments.actualAmount As creditamount, donor_gifts_payments.id AS creditPaymentId, "
       "donor_gifts.donorId AS creditDonorId ";
  // The ten opening parentheses match the ten joins, each of which closes one; adding or removing
  // a join means changing both FROM texts. The inner join drops gifts without payments in either
  // order.
  s += paymentsFirst ? "FROM ((((((((((donor_gifts_payments "
                       "INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.id) "
                     : "FROM ((((((((((donor_gifts "
                       "INNER JOIN donor_gifts_payments ON donor_gifts.id = donor_gifts_payments.giftId) ";
  s += "LEFT JOIN donor_funds dfp ON donor_gifts_payments.FKFund = dfp.id) "
       "LEFT JOIN donor_funds dfg ON donor_gifts.FKFund = dfg.id) "
       "LEFT JOIN donor_campaigns ON donor_gifts.FKCampaign = donor_campaigns.id) "
       "LEFT JOIN donor_list_gifts_sources ON donor_gifts.FKSource = donor_list_gifts_sources.id) "
       "LEFT JOIN donor_gifts AS MatchingGift ON donor_gifts_payments.FKMatch = MatchingGift.id) "
       "LEFT JOIN donor_donors AS MatchingDonor ON MatchingGift.donorId = MatchingDonor.id) "
       "LEFT JOIN donor_gifts_payments AS MatchedPayment ON donor_gifts.FKMatch = MatchedPayment.id) "
       "LEFT JOIN donor_gifts AS MatchedGift ON MatchedPayment.giftId = MatchedGift.id) "
       "LEFT JOIN donor_donors AS MatchedDonor ON MatchedGift.DonorId = MatchedDonor.Id) ";
  return s + "WHERE " + where + " ORDER BY " + orderBy;
}

}  // namespace benivo
