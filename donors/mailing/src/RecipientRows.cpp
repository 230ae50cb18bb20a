// Reading a recipient statement's rows (see RecipientRows.h).
#include "RecipientRows.h"

#include <utility>

#include "ado/recordset.h"
#include "com/late.h"

namespace donors::mailing {

using com::Variant;

// Reads the rows of a recipient statement from a block when the record set is an ado::Recordset
// with rows, and through the row reader otherwise. The constructor makes that choice once and the
// other methods follow it by testing block_. With a block, MoveNext advances only row_ and leaves
// the reader where it is.
RecipientRows::RecipientRows(Variant recordset) : reader_(std::move(recordset)) {
  const Variant& rs = reader_.recordset();
  if (auto* typed = reader_.HasRecordset() ? dynamic_cast<ado::Recordset*>(rs.RawDispatch()) : nullptr;
      typed && !reader_.AtEnd())
    block_ = typed->Rows();
}

bool RecipientRows::AtEnd() { return block_ ? row_ >= block_->rows() : reader_.AtEnd(); }

void RecipientRows::MoveNext() {
  if (block_) {
    ++row_;
  } else {
    // Cells handed out for the row being left may refer to these values, so they must not be used
    // after this call.
    held_.clear();
    reader_.MoveNext();
  }
}

bool RecipientRows::IsNull(std::size_t column) {
  return block_ ? column < block_->width() && block_->IsNull(row_, column) : reader_.Value(column).IsNull();
}

Variant RecipientRows::Value(std::size_t column) {
  // A position past the last column raises as the record set does.
  if (!block_ || column >= block_->width()) return reader_.Value(column);
  return block_->Value(row_, column);
}

bool IsWholeKind(com::VARTYPE kind) {
  switch (kind) {
    case com::VT_I1:
    case com::VT_UI1:
    case com::VT_I2:
    case com::VT_UI2:
    case com::VT_I4:
    case com::VT_UI4:
    // VT_UI8 is not in the list, so such a value takes the general path through Value.
    case com::VT_I8: return true;
    default: return false;
  }
}

std::string RecipientRows::Text(std::size_t column) {
  if (block_ && column < block_->width()) {
    const com::VARTYPE kind = block_->Kind(row_, column);
    // Text and whole numbers come straight from the block, without a Variant in between.
    if (kind == com::VT_BSTR) return std::string(block_->Text(row_, column));
    if (IsWholeKind(kind)) return std::to_string(block_->Int(row_, column));
  }
  return Value(column).ToString();
}

void RecipientRows::Prefetch(std::size_t ahead, std::span<const std::size_t> columns) const {
  // Near the end there is no row that far ahead, so nothing is fetched.
  if (!block_ || row_ + ahead >= block_->rows()) return;
  for (std::size_t column : columns)
    if (const std::string_view text = block_->Text(row_ + ahead, column); !text.empty()) __builtin_prefetch(text.data());
}

std::int32_t RecipientRows::FieldType(std::size_t column) {
  return com::Get(com::Call(com::Get(reader_.recordset(), "Fields"), "Item", static_cast<std::int32_t>(column)), "Type")
      .ToInt32();
}

bool RecipientRows::Read(std::span<const std::size_t> columns, ado::RowBlock::Typed* out) {
  // Without a block nothing is written to out, so the result must be checked before the cells are
  // used.
  if (!block_) return false;
  block_->Read(row_, columns, out);
  return true;
}

std::string RecipientRows::TextOf(const ado::RowBlock::Typed& cell, std::size_t column) {
  if (cell.kind == com::VT_BSTR) return std::string(cell.text);
  if (IsWholeKind(cell.kind)) return std::to_string(cell.integer);
  // Other kinds are read again from the current row, so column must be the one the cell came from,
  // before any MoveNext.
  return Value(column).ToString();
}

ado::RowBlock::Typed RecipientRows::Cell(std::size_t column) {
  ado::RowBlock::Typed cell;
  if (block_ && column < block_->width()) {
    const std::size_t one[] = {column};
    block_->Read(row_, one, &cell);
    return cell;
  }
  // The value is kept in held_ because the cell's text refers to it after this method returns.
  const Variant& v = held_.emplace_back(Value(column));
  cell.kind = v.vt();
  if (cell.kind == com::VT_BSTR) cell.text = v.RawString();
  if (IsWholeKind(cell.kind)) cell.integer = v.ToInt64();
  return cell;
}

}  // namespace donors::mailing
