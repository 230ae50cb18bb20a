// The payment rows of the gifts linked to one record (an event, a grant) as the records' figures
// and pages read them: every column of the gift and the payment, whether the payment was
// received, the donor's name, the funds, campaign, appeal, the matching and matched donors and
// the credit columns of a gift list, newest gift first and a gift's payments latest due first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace events::kit {

// `linkColumn` is the gift's column that names the record ("FKEventId", "FKGrantId"), a name of
// the caller's own; deleted gifts are left out. Without `donorName` the rows carry no DonorName
// column (a grant's rows: its funder is the donor of every gift).
std::string GiftPaymentRowsSql(std::string_view linkColumn, std::int32_t id, bool sqlServer, bool donorName = true);

}  // namespace events::kit
