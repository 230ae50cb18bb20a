// The rows of a record set, shared between a record set and its clones: column metadata,
// the cells row by row, deleted flags, the values rows had before they were changed, and
// the changes waiting for UpdateBatch.
#pragma once

#include <unordered_map>
#include <vector>

#include "com/strings.h"
#include "engine.h"

namespace ado::detail {

struct OriginTable {
  std::string name;
  std::vector<std::size_t> columns;  // record-set columns from this table
  std::vector<std::size_t> key;      // those of them that make up its primary key
  bool keyComplete = false;          // every key column is in the record set
};

struct PendingChange {
  enum Kind { Insert, Update, Delete } kind;
  std::size_t row;
  std::vector<bool> changed;
};

struct RecordData {
  std::vector<ColumnInfo> columns;
  std::vector<std::string> names;  // as the record set shows them
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byName;
  // The column a name was last found at, by its length and letters (see Recordset::FieldIndex).
  std::uint16_t nameHints[32] = {};
  Cells cells;
  std::size_t rows = 0;
  std::vector<std::uint8_t> deleted;
  std::size_t deletedCount = 0;
  std::unordered_map<std::size_t, std::vector<com::Variant>> originals;
  std::vector<OriginTable> tables;
  bool tablesKnown = false;
  std::vector<PendingChange> pending;

  std::size_t width() const { return columns.size(); }
  com::Variant cell(std::size_t row, std::size_t col) const { return cells.Get(row * columns.size() + col); }
};

}  // namespace ado::detail
