// The rows of a recipient statement as PopulateMailingInfo copies them (Recipients.cpp): a
// record set of the data layer is read from its block of rows, so a Null or a text cell costs no
// Variant; any other record set through its fields (ado::RowReader). Columns are found by name
// without regard to case, the first of a name as the record set's Fields find it.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ado/row_block.h"
#include "ado/row_reader.h"
#include "com/variant.h"

namespace donors::mailing {

// Whether a cell of the kind is a whole number (VT_I1 … VT_UI4, VT_I8), which Text writes in
// digits.
bool IsWholeKind(com::VARTYPE kind);

class RecipientRows {
 public:
  explicit RecipientRows(com::Variant recordset);
  RecipientRows(const RecipientRows&) = delete;
  RecipientRows& operator=(const RecipientRows&) = delete;

  bool AtEnd();
  void MoveNext();
  // The position of the column `name`; raises "Item cannot be found in the collection…" (3265)
  // when the statement has none.
  std::size_t Column(std::string_view name) { return reader_.Column(name); }

  bool IsNull(std::size_t column);
  com::Variant Value(std::size_t column);
  // The cell's text as com::Variant::ToString gives it (raising as it does for a value without
  // one); a text or a whole number without the Variant.
  std::string Text(std::size_t column);

  // The current row's cells at `columns` (positions the statement has) into `out`, as
  // ado::RowBlock::Read gives them; false when the rows are no block of this layer, whose cells
  // are then read one by one.
  bool Read(std::span<const std::size_t> columns, ado::RowBlock::Typed* out);
  // The text of a cell Read or Cell gave for `column`, as Text gives it.
  std::string TextOf(const ado::RowBlock::Typed& cell, std::size_t column);
  // The current row's cell at `column`, as Read gives it, for any record set (a text valid until
  // the next row); raises as Value does for a position past the last column.
  ado::RowBlock::Typed Cell(std::size_t column);

  // Starts loading the cells at `columns` of the row `ahead` rows on (and their texts) while the
  // current one is copied, so that the loads of a row's scattered cells overlap.
  void Prefetch(std::size_t ahead, std::span<const std::size_t> columns) const;
  // The rows as a block of the data layer, or null for any other record set; the current row's
  // place in it.
  const ado::RowBlock* Block() const { return block_ ? &*block_ : nullptr; }
  std::size_t Row() const { return row_; }
  // The type of the field at `column` (ADO's DataTypeEnum).
  std::int32_t FieldType(std::size_t column);

  // Closes the record set, once.
  void Close() { reader_.Close(); }

 private:
  ado::RowReader reader_;
  std::optional<ado::RowBlock> block_;
  std::size_t row_ = 0;
  std::deque<com::Variant> held_;  // the values of the row's cells Cell gave, without a block
};

}  // namespace donors::mailing
