// The table of contents' branches: each row of the contents table has a depth (1 for the top
// level) and, in the cell at that position, an expander showing "6" when the branch below it is
// open and "4" when it is closed (the pane's style sheet draws the two as arrows).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "com/variant.h"

namespace qvhlpmod {

class ContentsRow {
 public:
  virtual ~ContentsRow() = default;
  // The row's depth; none when it cannot be read (that ends a walk).
  virtual std::optional<int> Depth() = 0;
  virtual bool Shown() = 0;
  virtual void Show(bool shown) = 0;
  virtual std::string Expander() = 0;
  virtual void SetExpander(const std::string& glyph) = 0;
  // The row after this one; null at the table's end.
  virtual std::unique_ptr<ContentsRow> Next() = 0;
};

// Opens the branch below the row one level, or closes it with every branch inside it when it is
// open; answers whether it opened it (false too when there is nothing below the row).
bool ExpandChildren(ContentsRow& clicked);

// A row of the pane's page, reached through its element.
std::unique_ptr<ContentsRow> PageRow(const com::Variant& element);

}  // namespace qvhlpmod
