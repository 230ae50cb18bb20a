// Word capitalisation for names: display names, imported names and salutations all use these
// two, so their output is the same wherever a name is made.
#pragma once

#include <string>

#include "com/variant.h"

namespace benivo {

// The value's text with its first character upper-cased (ASCII letters only; others stay).
std::string CapitalizeFirstLetter(const com::Variant& word);

// Trims, then upper-cases the first letter of every word but "and" (any case) when there are
// several words; runs of blanks keep their empty words.
std::string CapitalizeWords(const std::string& text);

}  // namespace benivo
