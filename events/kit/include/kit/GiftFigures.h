// The figures of the gifts linked to records (a grant's, a membership's gifts) computed by the
// engine: one grouped statement over the gifts and their payments, so several records' figures
// (a donor's grants) cost one statement, not one per record; one record's figures are folded
// from its payment rows (GiftPaymentFactsSql). Deleted gifts are left out. A payment counts as received when it has an
// actual date; a pledge's payment is placed by its actual date when received, else by its
// expected date, and an undated one takes no date figure.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace events::kit {

struct GiftFigures {
  bool any = false;                    // a payment row of a linked gift exists
  std::int32_t receivedRows = 0;       // received payments
  std::int32_t receivedAmounts = 0;    // received payments with an amount
  com::Currency received{0};           // their amounts (a Null amount adds nothing)
  com::Currency largest{0};            // the largest received amount, 0 when none is above 0
  com::Currency pledged{0};            // the expected amounts of the pledges' payments
  com::Date firstPledgePayment{0}, lastPledgePayment{0}, nextPaymentDue{0};  // 0: none
};

// The statement: one row per record id among `ids` (a comma-separated list of numbers) that has
// a payment row, its id first, then the payment rows' count and the figures in the order of
// GiftFigures. `linkColumn` is the gift's column naming the record ("FKGrantId",
// "FKMembershipId"), a name of the caller's own.
std::string GiftFiguresSql(std::string_view linkColumn, const std::string& ids, bool sqlServer);
// One record's payment rows, as narrow as its figures need (actual date and amount, expected
// date and amount, the gift's pledge flag), folded into its figures by the grouped statement's
// rules: a record's figures cost one indexed read of its few payments.
std::string GiftPaymentFactsSql(std::string_view linkColumn, std::int32_t id);

// The figures of each record in `ids` through the application's document; a record without a
// linked payment is absent from the answer. Raises what the document raises.
std::map<std::int32_t, GiftFigures> ReadGiftFigures(std::string_view linkColumn, std::span<const std::int32_t> ids);

}  // namespace events::kit
