// The payment rows of a record's gifts (see kit/GiftRows.h).
#include "kit/GiftRows.h"

namespace events::kit {

// Builds the SELECT that lists one record's gifts with a row for each payment, in either of two
// SQL dialects. linkColumn must name the donor_gifts column that holds the record's id. The inner
// join drops a gift that has no payment row, while the left joins keep a payment whose fund,
// campaign, appeal or match is absent. Gifts marked deleted are left out.
std::string GiftPaymentRowsSql(std::string_view linkColumn, std::int32_t id, bool sqlServer, bool donorName) {
  const std::string yes = sqlServer ? "1" : "-1";  // the true literal of the dialect
  // The two match paths run in opposite directions: a payment's FKMatch leads to a gift and its
  // donor (MatchingDonor), while a gift's FKMatch leads to a payment, that payment's gift and then
  // its donor (MatchedDonor). Each join closes one opening parenthesis, so the donorName join
  // needs the extra one before the ten. Sorting by gift id after created keeps together the
  // payments of gifts created at the same moment.
  return "SELECT donor_gifts.*, donor_gifts_payments.*, " + std::string(donorName ? "dd.Display As DonorName, " : "") +
         (sqlServer ? "CASE WHEN NOT IsDate(donor_gifts_payments.actualDate)=0 THEN " + yes +
                          " ELSE 0 END As PaymentReceived, "
                    : "IIf(IsDate(donor_gifts_payments.actualDate)," + yes + ",0) As PaymentReceived, ") +
         "donor_gifts.id As Id, donor_gifts_payments.id As paymentId, dfp.value As PaymentFund, dfg.value As GiftFund, "
         "donor_campaigns.value As Campaign, donor_list_gifts_sources.value As Appeal, MatchingDonor.id As "
         "MatchingDonorId, "
         "MatchingDonor.display As MatchingDonor, MatchedDonor.id As MatchedDonorId, MatchedDonor.display As "
         "MatchedDonor, "
         "'gift' As listtype, donor_gifts_payments.actualAmount As creditamount, donor_gifts_payments.id As "
         "creditPaymentId, "
         "donor_gifts.donorId As creditDonorId "
         "FROM " + std::string(donorName ? "(" : "") +
         "((((((((((donor_gifts INNER JOIN donor_gifts_payments ON donor_gifts.id = donor_gifts_payments.giftId) " +
         std::string(donorName ? "LEFT JOIN donor_donors dd ON donor_gifts.donorId = dd.id) " : "") +
         "LEFT JOIN donor_funds dfp ON donor_gifts_payments.FKFund = dfp.id) "
         "LEFT JOIN donor_funds dfg ON donor_gifts.FKFund = dfg.id) "
         "LEFT JOIN donor_campaigns ON donor_gifts.FKCampaign = donor_campaigns.id) "
         "LEFT JOIN donor_list_gifts_sources ON donor_gifts.FKSource = donor_list_gifts_sources.id) "
         "LEFT JOIN donor_gifts MatchingGift ON donor_gifts_payments.FKMatch = MatchingGift.id) "
         "LEFT JOIN donor_donors MatchingDonor ON MatchingGift.donorId = MatchingDonor.id) "
         "LEFT JOIN donor_gifts_payments MatchedPayment ON donor_gifts.FKMatch = MatchedPayment.id) "
         "LEFT JOIN donor_gifts MatchedGift ON MatchedPayment.giftId = MatchedGift.id) "
         "LEFT JOIN donor_donors MatchedDonor ON MatchedGift.DonorId = MatchedDonor.Id) "
         "WHERE (donor_gifts." +
         std::string(linkColumn) + " = " + std::to_string(id) +
         ") And (donor_gifts.Deleted = 0) "
         "ORDER BY donor_gifts.created DESC, donor_gifts.id DESC, donor_gifts_payments.expectedDate DESC";
}

}  // namespace events::kit
