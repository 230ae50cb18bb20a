// Row sources (source.h): the data layer's record sets read in place, other record-set
// objects late-bound, and unbound rows.
#include "grid/source.h"

#include <algorithm>

#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"

namespace grid {
namespace {

// The data layer's own record set: rows are read by position, with no call per cell.
class AdoSource final : public RowSource {
 public:
  explicit AdoSource(com::ComPtr<ado::Recordset> rs) : rs_(std::move(rs)) {
    count_ = rs_->State() == ado::adStateOpen ? static_cast<std::size_t>(std::max(0, rs_->RecordCount())) : 0;
    fields_ = rs_->State() == ado::adStateOpen ? rs_->FieldCount() : 0;
  }
  std::size_t RowCount() const override { return count_; }
  std::size_t FieldCount() const override { return fields_; }
  std::string FieldName(std::size_t field) const override {
    return com::Get(com::Get(rs_->GetFields(), "Item", static_cast<std::int32_t>(field)), "Name").ToString();
  }
  std::optional<std::size_t> FieldIndex(std::string_view name) const override { return rs_->FieldIndex(name); }
  com::Variant Value(std::size_t row, std::size_t field) const override {
    Move(row);
    return rs_->Value(field);
  }
  void Position(std::size_t row) override { Move(row); }
  com::Variant Object() const override { return com::Variant(rs_); }

 private:
  void Move(std::size_t row) const {
    const auto want = static_cast<std::int32_t>(row + 1);
    if (rs_->AbsolutePosition() != want) rs_->SetAbsolutePosition(want);
  }
  com::ComPtr<ado::Recordset> rs_;
  std::size_t count_ = 0, fields_ = 0;
};

// Any other record-set object, by member name.
class LateSource final : public RowSource {
 public:
  explicit LateSource(com::Variant rs) : rs_(std::move(rs)) {
    count_ = static_cast<std::size_t>(std::max<std::int32_t>(0, com::Get(rs_, "RecordCount").ToInt32()));
    com::Variant fields = com::Get(rs_, "Fields");
    const std::int32_t n = com::Get(fields, "Count").ToInt32();
    for (std::int32_t i = 0; i < n; ++i) names_.push_back(com::Get(com::Get(fields, "Item", i), "Name").ToString());
  }
  std::size_t RowCount() const override { return count_; }
  std::size_t FieldCount() const override { return names_.size(); }
  std::string FieldName(std::size_t field) const override { return names_.at(field); }
  std::optional<std::size_t> FieldIndex(std::string_view name) const override {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (com::EqualsNoCase(names_[i], name)) return i;
    return std::nullopt;
  }
  com::Variant Value(std::size_t row, std::size_t field) const override {
    const_cast<LateSource*>(this)->Position(row);
    return com::Get(com::Get(com::Get(rs_, "Fields"), "Item", static_cast<std::int32_t>(field)), "Value");
  }
  void Position(std::size_t row) override {
    const auto want = static_cast<std::int32_t>(row + 1);
    if (com::Get(rs_, "AbsolutePosition").ToInt32() != want) com::Put(rs_, "AbsolutePosition", want);
  }
  com::Variant Object() const override { return rs_; }

 private:
  com::Variant rs_;
  std::size_t count_ = 0;
  std::vector<std::string> names_;
};

}  // namespace

std::unique_ptr<RowSource> BindRecordset(const com::Variant& recordset) {
  if (!recordset.IsObject() || recordset.IsNothing()) return nullptr;
  if (auto* rs = dynamic_cast<ado::Recordset*>(recordset.RawDispatch()))
    return std::make_unique<AdoSource>(com::ComPtr<ado::Recordset>(rs));
  return std::make_unique<LateSource>(recordset);
}

UnboundRows::UnboundRows(std::vector<std::string> fields) : fields_(std::move(fields)) {}

std::optional<std::size_t> UnboundRows::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (com::EqualsNoCase(fields_[i], name)) return i;
  return std::nullopt;
}

com::Variant UnboundRows::Value(std::size_t row, std::size_t field) const {
  const auto& r = rows_.at(row);
  return field < r.size() ? r[field] : com::Variant();
}

bool UnboundRows::SetValue(std::size_t row, std::size_t field, const com::Variant& value) {
  if (row >= rows_.size() || field >= fields_.size()) return false;
  auto& r = rows_[row];
  if (r.size() <= field) r.resize(fields_.size());
  r[field] = value;
  return true;
}

std::size_t UnboundRows::AddField(std::string name) {
  fields_.push_back(std::move(name));
  return fields_.size() - 1;
}

std::size_t UnboundRows::AddRow() {
  rows_.emplace_back(fields_.size());
  return rows_.size() - 1;
}

VirtualRows::VirtualRows(std::vector<std::string> fields, std::size_t count, Fetch fetch)
    : fields_(std::move(fields)), count_(count), fetch_(std::move(fetch)), rows_(count),
      asked_((count + kBlock - 1) / kBlock, false) {}

std::optional<std::size_t> VirtualRows::FieldIndex(std::string_view name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (com::EqualsNoCase(fields_[i], name)) return i;
  return std::nullopt;
}

com::Variant VirtualRows::Value(std::size_t row, std::size_t field) const {
  if (row >= count_) return {};
  const std::size_t block = row / kBlock;
  if (!asked_[block]) {
    asked_[block] = true;  // asked once: a block the owner leaves empty is not asked again
    if (fetch_) fetch_(block * kBlock, std::min(kBlock, count_ - block * kBlock));
  }
  const auto& r = rows_[row];
  return field < r.size() ? r[field] : com::Variant();
}

bool VirtualRows::Give(std::size_t row, std::size_t field, const com::Variant& value) {
  if (row >= count_ || field >= fields_.size()) return false;
  auto& r = rows_[row];
  if (r.size() < fields_.size()) r.resize(fields_.size());
  r[field] = value;
  return true;
}

}  // namespace grid
