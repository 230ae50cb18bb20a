// Column: one column of a list layout, with the two checks that decide whether it may be
// offered: the operation that guards it (App.Security.IsAllowed) and the module it belongs
// to (App.Modules.IsModuleLoaded).
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

// Holds the settings of one list column as plain values and answers whether the column may be
// offered. The setters store what they are given without checking it; Control and SortOrder travel
// as plain 32-bit integers, so a number that neither enum lists is kept as it is. The two checks
// read Operation and ModuleId at the moment of the call, so those have to be set first. Table
// gives late-bound callers the same accessors and checks by name.
enum ControlTypes : std::int32_t { ctGeneral = 0, ctTextBox = 1, ctCheckBox = 2, ctDropEdit = 3, ctDropList = 4 };
// The sign gives the direction and 0 means unsorted, which is also what a new Column holds.
enum SortOrderTypes : std::int32_t { sortDescending = -1, sortNone = 0, sortAscending = 1 };

// A new column has empty texts, zero numbers and false flags, so it reports Visible and Editable
// as false until a caller sets them.
class Column : public com::Object {
 public:
  // Properties in their slot order, each read and written.
  std::string GetCaption() const { return Caption_; }
  void SetCaption(const std::string& v) { Caption_ = v; }
  std::string GetBaseCaption() const { return BaseCaption_; }
  void SetBaseCaption(const std::string& v) { BaseCaption_ = v; }
  std::string Getfield() const { return field_; }
  void Setfield(const std::string& v) { field_ = v; }
  std::int32_t GetWidth() const { return Width_; }
  void SetWidth(std::int32_t v) { Width_ = v; }
  bool GetVisible() const { return Visible_; }
  void SetVisible(bool v) { Visible_ = v; }
  std::int32_t GetControl() const { return Control_; }
  void SetControl(std::int32_t v) { Control_ = v; }
  std::string GetSource() const { return Source_; }
  void SetSource(const std::string& v) { Source_ = v; }
  std::int32_t GetDataType() const { return DataType_; }
  void SetDataType(std::int32_t v) { DataType_ = v; }
  std::int32_t GetSortOrder() const { return SortOrder_; }
  void SetSortOrder(std::int32_t v) { SortOrder_ = v; }
  std::string GetKey() const { return Key_; }
  void SetKey(const std::string& v) { Key_ = v; }
  std::string GetTotal() const { return Total_; }
  void SetTotal(const std::string& v) { Total_ = v; }
  std::string GetTotalAlignment() const { return TotalAlignment_; }
  void SetTotalAlignment(const std::string& v) { TotalAlignment_ = v; }
  bool GetEditable() const { return Editable_; }
  void SetEditable(bool v) { Editable_ = v; }
  std::string GetOperation() const { return Operation_; }
  void SetOperation(const std::string& v) { Operation_ = v; }
  std::string GetModuleId() const { return ModuleId_; }
  void SetModuleId(const std::string& v) { ModuleId_ = v; }

  // Neither check keeps its answer: a changed Operation or ModuleId, or a changed answer of the
  // host, shows at the next call.
  com::Variant IsAllowed();
  com::Variant IsModuleLoaded();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Provider.Column"; }

 private:
  std::string Caption_;
  std::string BaseCaption_;
  std::string field_;
  std::int32_t Width_ = 0;
  bool Visible_ = false;
  std::int32_t Control_ = 0;
  std::string Source_;
  std::int32_t DataType_ = 0;
  std::int32_t SortOrder_ = 0;
  std::string Key_;
  std::string Total_;
  std::string TotalAlignment_;
  bool Editable_ = false;
  // Empty means that no operation guards the column, and IsAllowed is then True.
  std::string Operation_;
  std::string ModuleId_;
};

}  // namespace benivo
