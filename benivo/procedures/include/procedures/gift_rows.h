// The linked gift and payment rows a record's giving figures are read from (a recurring
// profile's, a membership's): every column of the gift and of the payment, whether the payment
// was received (PaymentReceived, the dialect's True or 0), the payment's and the gift's funds,
// the campaign, the appeal, the matching and matched donors, and the credit columns the giving
// lists read ("gift" as listtype, the actual amount as creditamount).
#pragma once

#include <string>

namespace benivo {

// The statement of those rows under `where` (conditions on donor_gifts and
// donor_gifts_payments, written by the caller's own code) in the order `orderBy`; `sqlServer`
// chooses the dialect of PaymentReceived, `trueLiteral` is the dialect's True. The rows are the
// same either way; `paymentsFirst` writes the first join from the payments to their gifts (a
// recurring profile's statement), otherwise from the gifts to their payments.
std::string GiftPaymentRowsSql(bool sqlServer, const std::string& trueLiteral, const std::string& where,
                               const std::string& orderBy, bool paymentsFirst = false);

}  // namespace benivo
