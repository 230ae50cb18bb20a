// The batch gift-entry control ("BVCONTROLS.SmartEntry", page element <bv-smartentry>): a
// grid with one row per gift, whose columns come from a saved entry design and the field
// dictionary that the page hands over. Every row starts with three columns of its own (the
// donor's hidden key, the row's status, the donor's name with a find button). The control
// checks each committed value by its column's type, fills new rows with the design's default
// values, brings a donor chosen in the donors module's find dialog into a row (with the
// donor's receipt settings, the row's donor fields locked), shows a status per row, keeps the
// page's validation result, and saves and loads the grid's entries in one text form (file and
// `GridData`). Everything else it reaches late-bound through the application object.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bvcontrols/GridControl.h"
#include "com/variant.h"

namespace bvcontrols {

class SmartEntry final : public GridControl {
 public:
  static constexpr const char* kProgId = "BVCONTROLS.SmartEntry";
  SmartEntry();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartEntry"; }

  // ---- definition and layout ----
  void Initialize(const com::Variant& application);
  com::Variant FieldDictionary() const { return dictionary_; }
  void SetFieldDictionary(const com::Variant& v) { dictionary_ = v.Deref(); }
  void SetDefinition(const com::Variant& definition) { definition_ = definition.Deref(); }
  void LoadDefinition(const com::Variant& includeLastColumn);
  void HideDonorSelection();
  bool DisableSort() const { return disableSort_; }
  void SetDisableSort(const com::Variant& v) { disableSort_ = v.ToBool(); }
  bool DisableHide() const { return disableHide_; }
  void SetDisableHide(const com::Variant& v) { disableHide_ = v.ToBool(); }
  bool AllowDonorSelection() const { return allowDonorSelection_; }

  // ---- grid behaviour ----
  void InsertRow();
  void SetDefaults();
  void PrintPreview(const com::Variant& printTitle, const com::Variant& printDesc);
  void Export(com::Variant& isProtected);
  std::string GridData() const;
  void SetGridData(const com::Variant& text);
  com::Variant Grid() { return GridDispatch(); }

  // ---- donors ----
  void SelectDonor(com::Variant& rowKey);
  void ClearDonor(com::Variant& rowKey);

  // ---- status, validation, saved entries ----
  void UpdateStatus(std::int32_t rowKey, const com::Variant& statusText, const com::Variant& toolTip,
                    const com::Variant& errorLevel);
  void Validate();
  std::int16_t ValidationError() const { return validationError_; }
  void SetValidationError(com::Variant& v) { validationError_ = v.Deref().ToInt16(); }
  std::string ValidationMessage() const { return validationMessage_; }
  void SetValidationMessage(com::Variant& v) { validationMessage_ = v.Deref().ToString(); }
  void SaveSmartEntry(const std::string& filename) const;
  void LoadSmartEntry(const std::string& filename);
  void SendKeys(const com::Variant&) {}

  // ---- what the page's renderer calls ----
  // Rows as JSON: each with its key and, per column, the text shown, the stored value as
  // text, the cell's style and whether it is read-only.
  std::string GetEntryRows(std::int64_t first, std::int64_t count) const;
  // Where Tab (`step` 1) or Shift+Tab (`step` -1) goes from the cell at `position`, `column`:
  // the next cell in reading order that takes typing, as {"pos":…,"col":…}, or "" at the
  // grid's end (the key then leaves the grid).
  std::string NextEntryCell(std::int64_t position, std::int32_t column, std::int32_t step) const;
  // A gesture of the renderer that is not a plain grid one: "commit" (position, column, text),
  // "button" (position, column), "cell" (position, column: the current cell moved),
  // "editstart", "keydownedit" and "keypressedit" (key code, shift), "sort" (column),
  // "hide" (column), "beforeinsert", "change".
  void EntryNotify(const std::string& name, const com::Variant& a, const com::Variant& b, const com::Variant& c);

  // ---- for the program and tests: cells by row key and column key ----
  // Row keys are the rows' own numbers from 1, kept through sorting.
  std::int64_t RowPosition(std::int32_t rowKey) const;  // raises for an unknown key
  std::int32_t RowKeyAt(std::int64_t position) const;
  com::Variant Cell(std::int32_t rowKey, const std::string& column) const;
  void SetCell(std::int32_t rowKey, const std::string& column, const com::Variant& value);
  std::string CellStyle(std::int32_t rowKey, const std::string& column) const;
  com::Variant CellMarker(std::int32_t rowKey, const std::string& column) const;
  bool CellReadOnly(std::int32_t rowKey, const std::string& column) const;
  bool EditMode() const { return editMode_; }
  std::int32_t CurrentColumn() const { return currentColumn_; }
  void SetCurrentColumn(std::int32_t index) { currentColumn_ = index; }

  // The settings of a column that the grid model does not carry.
  struct ColumnSettings {
    bool readOnly = false, leading = false, picker = true, dropdown = false, showsTexts = false;
    std::int32_t buttonKind = 0, dropdownRows = 0, dropdownSetting = -1, closing = 0, styleAlign = 0;
    std::int32_t maxLength = -1;  // -1: not set
    std::string style;            // the column's named style
  };
  const ColumnSettings& Settings(const std::string& column) const;

  // Commits `text` into a cell as the user would (the check, the style, OnValidateCell).
  void CommitCell(std::int64_t position, std::int32_t column, const com::Variant& text);
  // The grid's row-kind-less notifications, for the page's renderer and tests.
  void CellButton(std::int64_t position, std::int32_t column);

 protected:
  void OnMouseDown(std::int32_t button, std::int32_t shift, const HitInfo& hit) override;
  void OnKeyDown(com::Variant& keyCode, com::Variant& shift) override;
  void OnHeadClick(std::int32_t column) override;

 private:
  struct CellState {
    std::string style;
    com::Variant marker;
    bool readOnly = false;
  };
  // The layout.
  void LoadGridLayout();
  void LoadGridDefinition(const com::Variant& definition, bool includeLastColumn);
  grid::Column& AddEntryColumn(const std::string& key);
  void FillValueList(grid::Column& column, ColumnSettings& settings, const std::string& control,
                     const std::string& data, const std::string& values);
  void SendEntryModel();
  const ColumnSettings& SettingsAt(std::size_t index) const;
  // Defaults and donors.
  void SetRowDefaults(std::int64_t position, const std::string& group);
  void SetRowDonor(std::int64_t position, const std::string& donorId, const std::string& donorName);
  void DisableDonorFields(std::int64_t position);
  void EnableDonorFields(std::int64_t position);
  void LockDonorFields(std::int64_t position, bool locked);
  bool ColumnExists(const std::string& key) const { return grid_.ColumnIndex(key).has_value(); }
  void SuspendGrid();
  void ResumeGrid();
  com::Variant DictionaryEntry(const std::string& id) const;
  // Cells.
  std::size_t ColumnOf(const std::string& key) const;  // raises for an unknown key
  CellState& State(std::int64_t position, std::size_t column);
  const CellState* FindState(std::int64_t position, std::size_t column) const;
  bool ReadOnlyAt(std::int64_t position, std::size_t column) const;  // the column's lock or the cell's
  void Write(std::int64_t position, const std::string& column, const com::Variant& value);
  void Restyle();
  void CellsChanged();
  std::int32_t RecordKey(std::int64_t position) const;
  // Saved entries.
  std::string EntryText() const;
  void LoadEntryText(const std::string& text);

  com::Variant app_, dictionary_, definition_;
  std::vector<ColumnSettings> settings_;  // by grid column index
  std::unordered_map<std::uint64_t, CellState> cells_;  // by (record, column)
  bool disableSort_ = false, disableHide_ = false, allowDonorSelection_ = true;
  // The grid's edit-mode flag, and its value kept while the grid is suspended.
  bool editMode_ = false, savedEditMode_ = false;
  std::int16_t validationError_ = 0;
  std::string validationMessage_;
  std::int32_t currentColumn_ = 0;
};

}  // namespace bvcontrols
