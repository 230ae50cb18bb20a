// Criteria of a record set's Filter and Find ("Name = 'Ann' AND (Amount > 5 OR Paid = True)")
// and its Sort text ("Name ASC, [Due Date] DESC"), parsed once and evaluated against rows in
// memory. Texts compare in the program's text order (com::CompareTextOrder), the order the
// databases sort text columns in; LIKE takes * or % and _ or ? wildcards.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace ado::detail {

// Column of a field name; throws the record set's "item not found" error for an unknown one.
using ColumnResolver = std::function<std::size_t(std::string_view)>;
using CellReader = std::function<com::Variant(std::size_t column)>;

class Criteria {
 public:
  // Throws ComError (adErrInvalidArgument) for text it cannot read.
  static Criteria Parse(std::string_view text, const ColumnResolver& resolve);
  bool Matches(const CellReader& cell) const;

  struct Node;
 private:
  std::shared_ptr<const Node> root_;
};

struct SortKey {
  std::size_t column;
  bool descending;
};
std::vector<SortKey> ParseSort(std::string_view text, const ColumnResolver& resolve);

// Null first, then texts in the program's text order and other values by the automation
// comparison.
int CompareCells(const com::Variant& a, const com::Variant& b);
bool LikeMatch(std::string_view text, std::string_view pattern);

}  // namespace ado::detail
