// The rows of a record set kept as a block (see row_block.h).
#include "ado/row_block.h"

#include "ado/recordset.h"
#include "record_data.h"

namespace ado {

// Reads cells straight out of a record set's data through a list of row numbers. Recordset::Rows
// fills that list with the rows in their current order, and the accessors map their row argument
// through it before they reach the cells. Neither row nor column is range-checked, and just width
// and Column cope with a block that has no data.
std::size_t RowBlock::width() const { return data_ ? data_->width() : 0; }

std::optional<std::size_t> RowBlock::Column(std::string_view name) const {
  if (!data_) return std::nullopt;
  return data_->FindName(name);
}

// Cells lie row after row: with order_ {0, 2} and a width of 3, row 1, column 2 is cell 2 * 3 + 2
// = 8.
std::size_t RowBlock::Cell(std::size_t row, std::size_t column) const { return order_[row] * data_->width() + column; }

com::VARTYPE RowBlock::Kind(std::size_t row, std::size_t column) const { return data_->cells.Kind(Cell(row, column)); }

std::int64_t RowBlock::Int(std::size_t row, std::size_t column) const { return data_->cells.IntAt(Cell(row, column)); }

double RowBlock::Real(std::size_t row, std::size_t column) const { return data_->cells.RealAt(Cell(row, column)); }

std::string_view RowBlock::Text(std::size_t row, std::size_t column) const {
  return data_->cells.TextAt(Cell(row, column));
}

void RowBlock::Read(std::size_t row, std::span<const std::size_t> columns, Typed* out) const {
  const std::size_t base = order_[row] * data_->width();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const detail::Cells::Typed t = data_->cells.TypedAt(base + columns[i]);
    out[i] = Typed{t.kind, t.integer, t.real, t.text};
  }
}

com::Variant RowBlock::Value(std::size_t row, std::size_t column) const { return data_->cells.Get(Cell(row, column)); }

RowBlock Recordset::Rows() const {
  RequireScrollable();
  RowBlock block;
  block.data_ = data_;
  block.order_.reserve(order_.size());
  // The deleted flag is looked up by stored row number, and only here, so a row deleted afterwards
  // keeps its place in the block.
  for (std::size_t row : order_)
    if (!data_->deleted[row]) block.order_.push_back(row);
  return block;
}

}  // namespace ado
