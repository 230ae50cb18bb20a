// The sizes of the text columns a donor save writes, as the open database declares them, and
// the refusal of a value longer than its column: an engine that keeps any length (a Jet file
// here) would store it and every page showing it would break; one that refuses fails the save
// with an unclear engine message. The save checks before it writes anything.
#pragma once

#include <string>

namespace donors {

class Donor;

namespace writes {

// The message that refuses the save when a text of the donor, or of a contact item the save
// writes, is longer than its column holds; empty when everything fits.
std::string OverlongValue(Donor& donor);

}  // namespace writes
}  // namespace donors
