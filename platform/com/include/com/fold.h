// Text folded for searching: names typed without their accents ("Muller", "Lukasz") find the
// names written with them ("Müller", "Łukasz").
#pragma once

#include <string>
#include <string_view>

namespace com {

// Lower case, and the Latin letters of Latin-1 and Latin Extended-A without their marks: é → e,
// ł → l, ø → o; æ, œ, ß, þ and ĳ become two letters (ae, oe, ss, th, ij). Other characters are
// lower-cased as ToLower does. The database function bv_fold folds the same way on both engines.
std::string FoldForSearch(std::string_view s);

}  // namespace com
