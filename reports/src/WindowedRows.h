// WindowedRows: a report's rows as its list reads them. The keys of every row, in the list's
// order, are read when it is made; the rows themselves are read a window of 100 at a time, one
// statement each, when they are first asked for (the last 16 windows are kept). The list view
// reads a row's fields through Row; as a record set it offers RecordCount, EOF, BOF, MoveFirst,
// MoveNext and Move (from the first record), and no fields of its own, so that a renderer that
// reads its rows in one pass refuses it rather than reading a window at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace reports {

class WindowedRows final : public com::Object {
 public:
  static constexpr std::int32_t kWindow = 100;

  // `keys` the rows' keys in order; `select` the statement of a window's rows without its end,
  // to which the window's keys are added as "<keys>)"; `keyField` the name of the rows' key;
  // `names` the rows' fields.
  WindowedRows(std::vector<std::int32_t> keys, std::string select, std::string keyField, std::vector<std::string> names);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Recordset"; }

  std::int32_t RecordCount() const { return static_cast<std::int32_t>(keys_.size()); }
  bool EOF_() const { return position_ >= RecordCount(); }
  bool BOF() const { return position_ < 0; }
  void MoveFirst() { position_ = 0; }
  void MoveNext();
  // `rows` records on from the first record (the only start there is).
  void Move(std::int32_t rows, const com::Variant& start);

  const std::vector<std::int32_t>& Keys() const { return keys_; }
  const std::vector<std::string>& Names() const { return names_; }
  // The fields of the row at `index` (0-based, below RecordCount), in Names' order; none for a
  // row whose key is gone since the keys were read.
  const std::vector<com::Variant>& Row(std::int32_t index);

 private:
  struct Window {
    std::int32_t first = 0;
    std::vector<std::vector<com::Variant>> rows;  // in the keys' order
  };
  const Window& WindowAt(std::int32_t first);

  std::vector<std::int32_t> keys_;
  std::string select_, keyField_;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::int32_t position_ = 0;
};

}  // namespace reports
