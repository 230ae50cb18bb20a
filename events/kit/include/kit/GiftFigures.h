// The figures of the gifts linked to records (a grant's, a membership's gifts): one statement
// reads the linked gifts' payment rows, as narrow as the figures need (the record id, actual
// date and amount, expected date and amount, the gift's pledge flag), and they are folded here,
// so several records' figures (a donor's grants) cost one statement, not one per record. The
// records' payments are few; a grouped aggregate of the same figures cost more, its ten
// computed columns' typing being most of a statement's cost. Deleted gifts are left out. A
// payment counts as received when it has an actual date; a pledge's payment is placed by its
// actual date when received, else by its expected date, and an undated one takes no date figure.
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

// Adds one payment row of a linked gift to `f`: the payment's actual date and amount, its
// expected date and amount, and the gift's pledge flag (Null or Empty where the row has none).
void AddPayment(GiftFigures& f, const com::Variant& actualDate, const com::Variant& amount,
                const com::Variant& expectedDate, const com::Variant& expectedAmount, const com::Variant& pledge);

// The statement: the payment rows of the live gifts linked to a record among `ids` (a
// comma-separated list of numbers), the record id first. `linkColumn` is the gift's column
// naming the record ("FKGrantId", "FKMembershipId"), a name of the caller's own.
std::string GiftPaymentFactsSql(std::string_view linkColumn, const std::string& ids);

// The figures of each record in `ids` through the application's document; a record without a
// linked payment is absent from the answer. Raises what the document raises.
std::map<std::int32_t, GiftFigures> ReadGiftFigures(std::string_view linkColumn, std::span<const std::int32_t> ids);

}  // namespace events::kit
