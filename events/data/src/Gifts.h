// The gifts tied to an event's records (by event or by reservation) as the deletes of the
// events data access handle them: their ids read in one statement, then each deleted through
// the donations module (App.Modules.Donation.Donations.Delete(Id, false)), inside the caller's
// transaction. The donations module's delete checks its own right, donations/delete, and keeps
// a gift the user may not delete (answering False).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/variant.h"

namespace events::data {

// The first column of the rows of `sql`, as ids.
std::vector<std::int32_t> Ids(const com::Variant& doc, const std::string& sql);

// Deletes each gift through the donations module, in the order given. False at the first gift
// the module keeps (its Delete answers False, having told the user why): the gifts after it are
// not handed over, and the caller undoes its own delete, or the kept gift would stay tied to a
// record that is gone.
bool DeleteGifts(const std::vector<std::int32_t>& gifts);

}  // namespace events::data
