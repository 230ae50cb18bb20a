// A report's table columns: one `Column` per `column` element of the user's settings (caption,
// data field, width in twips, visibility, value-list source, control and data type, sort order,
// total and its alignment, the module that contributes it and the right that guards it), and
// `Columns`, the ordered collection keyed by field name without regard to case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/dispatch.h"
#include "com/enum.h"
#include "com/object.h"
#include "com/variant.h"
#include "reports/FieldObject.h"

namespace reports {

// The column enumerations, names and values as the settings and callers know them.
enum ControlTypes : std::int32_t { ctGeneral = 0, ctTextBox = 1, ctCheckBox = 2, ctDropEdit = 3, ctDropList = 4 };
enum DataTypes : std::int32_t {
  dtEmtpy = 0, dtShort = 2, dtLong = 3, dtFloat = 4, dtDouble = 5, dtCurrency = 6, dtDateTime = 7, dtString = 8,
  dtBool = 11, dtDecimal = 14, dtByte = 17, dtBinary = 65
};
enum SortOrderTypes : std::int32_t { sortDescending = -1, sortNone = 0, sortAscending = 1 };

// A total kind and a total alignment as the settings store them ("Sum", "Right") and as the
// SDK's columns hold them (ColumnTotalType, ColumnAlignment). A number without a text gives
// "None" / "General"; a text without a number (either letter case of a listed text) gives 0.
std::string ConvertTotalType(std::int32_t number);
std::int32_t ConvertTotalType(const std::string& text);
std::string ConvertTotalAlign(std::int32_t number);
std::int32_t ConvertTotalAlign(const std::string& text);

// True when `sql` is one SELECT statement that only reads: no second statement, no comment,
// no INTO, no statement keyword that changes data or the schema outside literals.
bool IsReadOnlyQuery(std::string_view sql);

class Column final : public FieldObject<Column> {
 public:
  std::string Caption, Field, Source, Key, Total, TotalAlignment, ModuleId, Operation;
  // A new column holds empty texts, zeros and false.
  std::int32_t Width = 0;  // twelfths of the settings' width
  bool Visible = false;
  std::int32_t Control = ctGeneral, DataType = dtEmtpy, SortOrder = sortNone;

  // True when the column needs no right or the signed-in user holds it.
  bool IsAllowed() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Column"; }
};

class Columns final : public com::Object {
 public:
  // Raises 1717 ("Columns.Add") when `field` is already a column's, whatever its case.
  com::ComPtr<Column> Add(const std::string& caption, const std::string& field, std::int32_t width, bool visible,
                          const std::string& source, std::int32_t control, std::int32_t dataType,
                          std::int32_t sortOrder, const std::string& key, const std::string& total,
                          const std::string& totalAlignment, const std::string& moduleId = {},
                          const std::string& operation = {});
  // By 1-based position or by field name (any letter case); error 9 for a position outside
  // the list, 5 for a field no column has.
  com::Variant Item(const com::Variant& index);
  void Remove(const com::Variant& index);
  void RemoveAll();
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;  // the columns in order
  Column* Find(const std::string& field) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  void Clear() { RemoveAll(); }
  const std::vector<com::ComPtr<Column>>& items() const { return items_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Columns"; }

 private:
  com::ComPtr<Column> AddMember(const std::string& caption, const std::string& field, const com::Variant& width,
                                const com::Variant& visible, const com::Variant& source, const com::Variant& control,
                                const com::Variant& dataType, const com::Variant& sortOrder, const com::Variant& key,
                                const com::Variant& total, const com::Variant& totalAlignment,
                                const std::optional<std::string>& moduleId, const std::optional<std::string>& operation);
  std::size_t Position(const com::Variant& index) const;
  std::vector<com::ComPtr<Column>> items_;
};

}  // namespace reports
