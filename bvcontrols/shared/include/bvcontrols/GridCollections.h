// The grid's rows and columns as collections, for the controls' `Rows` and `Columns` members:
// a row by grid position (0 is the heading row when it shows) with its data value, height and
// cells; a column by key or position with its key, tag, position, hidden flag, width and sort.
// Each object reaches the grid through the control's grid object, so it fails cleanly once the
// control is gone.
#pragma once

#include <cstdint>
#include <string>

#include "bvcontrols/GridObject.h"
#include "com/object.h"
#include "com/variant.h"

namespace bvcontrols {

class GridCell final : public com::Object {
 public:
  GridCell(com::ComPtr<GridObject> owner, std::int64_t position, std::size_t column)
      : owner_(std::move(owner)), position_(position), column_(column) {}
  com::Variant Value() const;
  void SetValue(const com::Variant& value);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Grid"; }

 private:
  com::ComPtr<GridObject> owner_;
  std::int64_t position_;
  std::size_t column_;
};

class GridCells final : public com::Object {
 public:
  GridCells(com::ComPtr<GridObject> owner, std::int64_t position) : owner_(std::move(owner)), position_(position) {}
  std::int32_t Count() const;
  com::ComPtr<GridCell> Item(std::int32_t column) const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Grid"; }

 private:
  com::ComPtr<GridObject> owner_;
  std::int64_t position_;
};

class GridRow final : public com::Object {
 public:
  GridRow(com::ComPtr<GridObject> owner, std::int64_t position) : owner_(std::move(owner)), position_(position) {}
  com::Variant Data() const;
  void SetData(const com::Variant& value);
  double Height() const;
  void SetHeight(double twips);
  std::string Key() const { return std::to_string(position_); }
  std::int32_t Position() const { return static_cast<std::int32_t>(position_); }
  com::ComPtr<GridCells> Cells() const { return com::MakeObject<GridCells>(owner_, position_); }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Grid"; }

 private:
  com::ComPtr<GridObject> owner_;
  std::int64_t position_;
};

class GridRows final : public com::Object {
 public:
  explicit GridRows(com::ComPtr<GridObject> owner) : owner_(std::move(owner)) {}
  std::int32_t Count() const;
  com::ComPtr<GridRow> Item(std::int32_t position) const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Grid"; }

 private:
  com::ComPtr<GridObject> owner_;
};

class GridColumn final : public com::Object {
 public:
  GridColumn(com::ComPtr<GridObject> owner, std::string key) : owner_(std::move(owner)), key_(std::move(key)) {}
  std::string Key() const { return key_; }
  com::Variant Tag() const;
  void SetTag(const com::Variant& tag);
  std::int32_t Position() const;
  bool Hidden() const;
  void SetHidden(bool hidden);
  double Width() const;
  void SetWidth(double twips);
  std::int32_t SortOrder() const;
  void SetSortOrder(std::int32_t order);
  std::int32_t SortType() const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Grid"; }

 private:
  com::ComPtr<GridObject> owner_;
  std::string key_;
};

class GridColumns final : public com::Object {
 public:
  explicit GridColumns(com::ComPtr<GridObject> owner) : owner_(std::move(owner)) {}
  std::int32_t Count() const;
  // By key (a text) or by position (a number, from 0).
  com::ComPtr<GridColumn> Item(const com::Variant& index) const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Grid"; }

 private:
  com::ComPtr<GridObject> owner_;
};

}  // namespace bvcontrols
