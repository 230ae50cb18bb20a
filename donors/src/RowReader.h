// Reads the rows of a record set a document handed out: the data-access layer's own record set
// is read directly, any other one late-bound (rs.Fields(name).Value). Columns are found by
// name once; a missing column raises the record set's "item cannot be found" error.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace ado {
class Recordset;
}

namespace donors {

class RowReader {
 public:
  // `rs` may be Nothing or Empty: then there is no row.
  explicit RowReader(com::Variant rs);
  ~RowReader();
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  bool HasRecordset() const { return rs_.IsObject() && !rs_.IsNothing(); }
  bool AtEnd();
  void MoveNext();
  std::size_t Column(std::string_view name);
  com::Variant Value(std::size_t column);
  com::Variant Value(std::string_view name) { return Value(Column(name)); }
  // The field object of a column, for code that takes a record-set field.
  com::Variant FieldObject(std::string_view name);
  void Close();

 private:
  com::Variant rs_;
  ado::Recordset* typed_ = nullptr;
  com::Variant fields_;
  std::vector<com::Variant> lateFields_;
  bool closed_ = false;
};

}  // namespace donors
