// The household texts of the field handler, built from the two persons of a parsed name:
// 1 formal and 2 informal salutation, 3 formal and 4 informal addressee of the household, and
// 5 to 8 (first person) and 9 to 12 (second person) the same texts for one person. Parts are
// used as they are (a part of blanks is present); shared last names are merged; "Mr."/"Dr." with
// "Mrs." make a title pair in the formal addressee. Any other number gives "".
#pragma once

#include <cstdint>
#include <string>

#include "importhandlers/ImportHandler.h"

namespace bvhandler {

std::string GetHouseholdInfo(const cParseName& name, std::int16_t info);

}  // namespace bvhandler
