// RowReader: how this program's own code walks a record set it was handed as a Variant (a
// document's GetDataSet, a caller's argument). The layer's own record set is read through its
// typed members, so a cell costs no late-bound call; any other record-set object is read by
// member name, each of its Field objects taken once. Columns are found by name once (without
// regard to case) and read by their 0-based position after:
//
//   ado::RowReader rows(com::Call(doc, "GetDataSet", sql));
//   const std::size_t name = rows.Column("name");
//   for (; !rows.AtEnd(); rows.MoveNext()) use(rows.Value(name), rows.Value("amount"));
//
// A name the record set lacks raises "Item cannot be found in the collection…" (3265), as
// Fields("x") does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace ado {

class Recordset;

class RowReader {
 public:
  // `rs` may be Nothing or Empty: then there is no row. An `owned` record set is closed by
  // Close and when the reader goes; a caller's (owned false) stays open.
  explicit RowReader(com::Variant rs, bool owned = true);
  ~RowReader();
  RowReader(const RowReader&) = delete;
  RowReader& operator=(const RowReader&) = delete;

  bool HasRecordset() const { return rs_.IsObject() && !rs_.IsNothing(); }
  const com::Variant& recordset() const { return rs_; }
  // True without a record set, once closed, and at the end of the rows.
  bool AtEnd();
  void MoveNext();

  // The 0-based position of the field `name`.
  std::size_t Column(std::string_view name);
  // The value of the current row's field at `column` (a position, or what Column answered).
  com::Variant Value(std::size_t column);
  com::Variant Value(std::int32_t column) { return Value(static_cast<std::size_t>(column)); }
  com::Variant Value(std::string_view name) { return Value(Column(name)); }
  com::Variant Value(const char* name) { return Value(Column(name)); }
  com::Variant Value(const std::string& name) { return Value(Column(name)); }
  // The field object itself, for code that takes a record-set field.
  com::Variant FieldObject(std::string_view name);

  // Closes an owned record set (once); a caller's is left open.
  void Close();

 private:
  void LoadLateNames();

  com::Variant rs_;
  Recordset* typed_ = nullptr;
  bool owned_ = true, closed_ = false;
  // Any other record set: its Fields, their names, and each Field once it was read.
  com::Variant fields_;
  std::vector<std::string> names_;
  std::vector<com::Variant> lateFields_;
  bool namesLoaded_ = false;
};

}  // namespace ado
