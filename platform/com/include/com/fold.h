// Text folded for searching: names typed without their accents ("Muller", "Lukasz") find the
// names written with them ("Müller", "Łukasz").
#pragma once

#include <string>
#include <string_view>

namespace com {

// Every letter lowered as FoldCase lowers it ("Ș" → "ș", "Ǆ" → "ǆ", Armenian, Georgian), and the
// Latin letters of Latin-1 and Latin Extended-A without their marks: é → e, ł → l, ø → o; æ, œ,
// ß, þ and ĳ become two letters (ae, oe, ss, th, ij), a capital lowered into them too ("ẞ" →
// "ss"). The database function bv_fold folds the same way on both engines.
std::string FoldForSearch(std::string_view s);

// The program's case-blind text order, the one both databases sort and compare text columns
// in and record sets sort and filter in: the letters folded as FoldForSearch folds them, every
// other letter lowered as FoldCase lowers it, decide ("Ó" among the O's, "ß" as "ss", "Æ" as
// "ae", "Ș" with "ș"), then the letters as they are, case aside (the bare letter first), so two
// texts are equal exactly when FoldCase makes them the same text. <0, 0, >0.
int CompareTextOrder(std::string_view a, std::string_view b) noexcept;
// The order a file's indexes were built in before the one above: the same, but only ToLower's
// letters lose their case ("Ș" sorts apart from "ș"). A file keeps its indexes in it until they
// are rebuilt, and is read in it until then.
int CompareEarlierTextOrder(std::string_view a, std::string_view b) noexcept;

// Every letter in lower case by Unicode's simple case mapping, accents kept: the letters ToLower
// folds and those beyond its blocks too (Latin Extended-B and Additional, as in "Ștefan" and
// "Nguyễn", Armenian, Georgian, Cherokee, full-width letters, ...). "İ" is the plain "i" (its
// simple mapping; the full one adds a combining dot), the final sigma "ς" is "σ" (a name typed
// in capitals has only "Σ" to give, as case folding takes it) and "ß" stays "ß". What a match without
// regard to case compares, and what the databases' bv_lower gives. ToLower keeps its smaller
// table: identifiers and the earlier text order rest on it.
std::string FoldCase(std::string_view s);
// True when both text orders a file's indexes may be in (CompareTextOrder and the earlier one)
// fold the case of every letter of `s` as FoldCase does: a range in the order then holds every
// text that a match of `s` without regard to case finds, whichever order the file is read in.
bool TextOrderFoldsCase(std::string_view s) noexcept;

}  // namespace com
