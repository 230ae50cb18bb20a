// RowBlock: the rows a record set has read, kept for reading cell by cell after the record set
// has closed, without a Variant per value. A caller that turns many rows into objects of its
// own (or only some of them, later) reads the typed cells here instead of walking the record
// set field by field. The block shares the record set's rows until the record set loads others
// (Close, Requery); edits made through the record set meanwhile are seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace ado {

namespace detail { struct RecordData; }
class Recordset;

class RowBlock {
 public:
  RowBlock() = default;

  // The rows the record set showed (its filter and sort applied, deleted rows left out), in
  // its order, and its fields.
  std::size_t rows() const { return order_.size(); }
  std::size_t width() const;
  // The 0-based field named `name` (without regard to case), as the record set names it.
  std::optional<std::size_t> Column(std::string_view name) const;

  // The kind of a value (VT_NULL, VT_I4, VT_BSTR, VT_DATE, …).
  com::VARTYPE Kind(std::size_t row, std::size_t column) const;
  bool IsNull(std::size_t row, std::size_t column) const { return Kind(row, column) == com::VT_NULL; }
  // For a value of an integer kind (VT_I1 … VT_UI4, VT_I8): the number; else 0.
  std::int64_t Int(std::size_t row, std::size_t column) const;
  // For VT_R8, VT_R4 and VT_DATE (its day number): the number; else 0.
  double Real(std::size_t row, std::size_t column) const;
  // For VT_BSTR: the text, valid while the block lives; else "".
  std::string_view Text(std::size_t row, std::size_t column) const;
  // Several values of one row in one call: for each of `columns`, its kind and, by kind, what
  // Int, Real or Text give (the others 0 or "").
  struct Typed {
    com::VARTYPE kind = com::VT_EMPTY;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
  };
  void Read(std::size_t row, std::span<const std::size_t> columns, Typed* out) const;
  // Any value, as Recordset::Value gives it.
  com::Variant Value(std::size_t row, std::size_t column) const;

 private:
  friend class Recordset;
  std::size_t Cell(std::size_t row, std::size_t column) const;
  std::shared_ptr<const detail::RecordData> data_;
  std::vector<std::size_t> order_;  // rows of data_
};

}  // namespace ado
