// The rows of a record set, shared between a record set and its clones: column metadata,
// the cells row by row, deleted flags, the values rows had before they were changed, and
// the changes waiting for UpdateBatch.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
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

// The columns by name without regard to case: an open-addressed table of positions into the
// names, one allocation however wide the row (a map of a 150-column row made 150 nodes and
// copies of their names on every open).
class NameIndex {
 public:
  // Indexes `names`; a name that occurs twice keeps its first position. False when one did.
  bool Build(const std::vector<std::string>& names) {
    std::size_t size = 16;
    while (size < names.size() * 2) size *= 2;
    slots_.assign(size, kEmpty);
    bool unique = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::size_t at = com::NoCaseHash{}(names[i]) & (size - 1);
      for (; slots_[at] != kEmpty; at = (at + 1) & (size - 1))
        if (com::EqualsNoCase(names[slots_[at]], names[i])) break;
      if (slots_[at] == kEmpty) slots_[at] = static_cast<std::uint32_t>(i);
      else unique = false;
    }
    return unique;
  }
  // The position of `name` among the `names` the index was built from.
  std::optional<std::size_t> Find(const std::vector<std::string>& names, std::string_view name) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = com::NoCaseHash{}(name) & mask; slots_[at] != kEmpty; at = (at + 1) & mask)
      if (com::EqualsNoCase(names[slots_[at]], name)) return slots_[at];
    return std::nullopt;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  std::vector<std::uint32_t> slots_;
};

struct PendingChange {
  enum Kind { Insert, Update, Delete } kind;
  std::size_t row;
  std::vector<bool> changed;
};

struct RecordData {
  std::vector<ColumnInfo> columns;
  std::vector<std::string> names;  // as the record set shows them
  NameIndex byName;  // over `names`
  // Where a name occurs twice: the columns' own names, whose index keeps the first position, so
  // that the plain name answers the first of them as a record set does.
  std::vector<std::string> plainNames;
  NameIndex byPlainName;
  std::optional<std::size_t> FindName(std::string_view name) const {
    if (auto at = byName.Find(names, name)) return at;
    if (plainNames.empty()) return std::nullopt;
    return byPlainName.Find(plainNames, name);
  }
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
