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

// The program's case-blind text order, the one both databases sort and compare text columns
// in and record sets sort and filter in: the letters folded as FoldForSearch folds them decide
// ("Ó" among the O's, "ß" as "ss", "Æ" as "ae"), then the letters as they are, case aside (the
// bare letter first), so two texts are equal exactly when they differ in case alone. <0, 0, >0.
int CompareTextOrder(std::string_view a, std::string_view b) noexcept;

// Every letter in lower case by Unicode's simple case mapping, accents kept: the letters ToLower
// folds and those beyond its blocks too (Latin Extended-B and Additional, as in "Ștefan" and
// "Nguyễn", Armenian, Georgian, Cherokee, full-width letters, ...). What a match without regard to
// case compares, as the server's case-blind collation folds every letter. ToLower keeps its
// smaller table: the text order above rests on it, and so does the order of stored indexes.
std::string FoldCase(std::string_view s);
// True when the text order folds the case of every letter of `s` as FoldCase does (a letter
// beyond ToLower's blocks that has a case sorts apart from its other case).
bool TextOrderFoldsCase(std::string_view s) noexcept;

}  // namespace com
