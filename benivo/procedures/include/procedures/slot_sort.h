// The classic display-order sort that `CollectionTemplate::Sort` uses, for other keepers of an
// ordered array with an always-empty slot 0.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "com/variant.h"

namespace benivo {

// Orders slots 1..n of `items` by the named property's upper-cased text (Null first) with the
// classic quicksort; slot 0 and the slots past n are untouched.
void SortSlotsByProperty(std::vector<com::Variant>& items, std::size_t n, const std::string& column);

}  // namespace benivo
