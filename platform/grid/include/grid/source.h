// Where a grid's rows come from. A grid shows either a bound record set (the rows stay in
// the record set; the grid reads only the rows it is asked for), rows added one by one
// (unbound, each cell with a value, a text and a tag) or virtual rows (a count, the rows asked
// of their owner block by block as the grid first needs them). Both stand behind `RowSource`, so the
// model, its sort, its groups and its windowed delivery never care which it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/object.h"
#include "com/variant.h"

namespace grid {

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual std::size_t RowCount() const = 0;
  virtual std::size_t FieldCount() const = 0;
  virtual std::string FieldName(std::size_t field) const = 0;
  // 0-based field of a name (without regard to case), or nullopt.
  virtual std::optional<std::size_t> FieldIndex(std::string_view name) const = 0;
  virtual com::Variant Value(std::size_t row, std::size_t field) const = 0;
  // Unbound rows may be written; a bound record set is read-only to the grid.
  virtual bool SetValue(std::size_t, std::size_t, const com::Variant&) { return false; }
  // Makes `row` the record set's current record (a bound grid keeps its data source on the
  // current row, so `SelectedRecord` reads the row the user is on).
  virtual void Position(std::size_t) {}
  // The data source object as the grid was given it (Nothing for unbound rows).
  virtual com::Variant Object() const { return com::Variant::Nothing(); }
};

// A record set of the data layer (any object with EOF/RecordCount/Fields/AbsolutePosition).
// The data layer's own record sets are read directly; other objects late-bound, one row at a
// time and only for the rows asked for.
std::unique_ptr<RowSource> BindRecordset(const com::Variant& recordset);

// Rows added one by one: `fields` names the cells of each row.
class UnboundRows final : public RowSource {
 public:
  explicit UnboundRows(std::vector<std::string> fields = {});
  std::size_t RowCount() const override { return rows_.size(); }
  std::size_t FieldCount() const override { return fields_.size(); }
  std::string FieldName(std::size_t field) const override { return fields_.at(field); }
  std::optional<std::size_t> FieldIndex(std::string_view name) const override;
  com::Variant Value(std::size_t row, std::size_t field) const override;
  bool SetValue(std::size_t row, std::size_t field, const com::Variant& value) override;

  // Adds a field to every row (for a column added to an unbound grid); answers its index.
  std::size_t AddField(std::string name);
  std::size_t AddRow();
  void RemoveAll() { rows_.clear(); }

 private:
  std::vector<std::string> fields_;
  std::vector<std::vector<com::Variant>> rows_;
};

// Virtual rows: `count` rows whose cells the owner gives when the grid first reads them. A
// read of a row not given yet asks `fetch(first, count)` for the block around it (rows from
// 0); the owner answers with `Give`. A row the owner left out reads as empty.
class VirtualRows final : public RowSource {
 public:
  static constexpr std::size_t kBlock = 100;
  using Fetch = std::function<void(std::size_t first, std::size_t count)>;
  VirtualRows(std::vector<std::string> fields, std::size_t count, Fetch fetch);
  std::size_t RowCount() const override { return count_; }
  std::size_t FieldCount() const override { return fields_.size(); }
  std::string FieldName(std::size_t field) const override { return fields_.at(field); }
  std::optional<std::size_t> FieldIndex(std::string_view name) const override;
  com::Variant Value(std::size_t row, std::size_t field) const override;
  // The owner's answer: a cell of a row (rows beyond the count are refused).
  bool Give(std::size_t row, std::size_t field, const com::Variant& value);

 private:
  std::vector<std::string> fields_;
  std::size_t count_;
  Fetch fetch_;
  mutable std::vector<std::vector<com::Variant>> rows_;  // empty: not given yet
  mutable std::vector<bool> asked_;                        // per block
};

}  // namespace grid
