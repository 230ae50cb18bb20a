// How the donation lists reach the host beyond the donations' common host calls (ledger/Host.h):
// the shell, the current host event's data and the donations module's services object, all
// late-bound.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"
#include "ledger/Host.h"

namespace donations::listhost {

inline constexpr std::int32_t kErrorCode = 1717;

com::Variant Shell();
// App.Modules.Donation and its gift manager App.Modules.Donation.Donations.
com::Variant Services();
com::Variant Donations();
// App.Modules.Loader.CurrentEvent.Data.
com::Variant EventData();
void Navigate(const std::string& url, const com::Variant& ignoreEvent = com::Missing());
// A value's text: "" for Missing, Empty and Null.
std::string Text(const com::Variant& v);
// Whether a value holds an object (not Nothing).
bool HoldsObject(const com::Variant& v);

}  // namespace donations::listhost
