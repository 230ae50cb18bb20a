// The criterion editor ("BVControls.QueryBuilderDetails", page element
// <bv-querybuilderdetails>) with which a list builder page sets the details of one criterion
// of a smart list, and its category record `QueryBuilderCategory`. The category's value type
// picks one of six panels (checked list, amount, number, date with presets, text match,
// yes/no). The editor gives the criterion back as a context string (what a saved filter
// stores and the smart list engine reads), a description sentence, a completeness answer and
// SQL condition text, and raises `Changed` on every change of its inputs.
//
// The panels' entries, option buttons, drop-down list and checkable list are a child-control
// model here (`QueryChildren`): the page draws them as HTML inputs and reports what the user
// does through `UserInput`, so every rule runs, and is tested, without a browser.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bvcontrols/ObjectSafety.h"
#include "com/connection.h"
#include "web/page_control.h"

namespace bvcontrols {

class QueryBuilderCategory final : public com::Object {
 public:
  static constexpr const char* kProgId = "BVControls.QueryBuilderCategory";
  std::string Id, Name, DetailsType, DetailsSubType, Details, Description, DescriptionDefault, Sql, SqlDefault,
      SqlBase, ModuleId, ModuleDisplay;
  std::string GetId() const { return Id; }
  void SetId(const std::string& v) { Id = v; }
  std::string GetName() const { return Name; }
  void SetName(const std::string& v) { Name = v; }
  std::string GetDetailsType() const { return DetailsType; }
  void SetDetailsType(const std::string& v) { DetailsType = v; }
  std::string GetDetailsSubType() const { return DetailsSubType; }
  void SetDetailsSubType(const std::string& v) { DetailsSubType = v; }
  std::string GetDetails() const { return Details; }
  void SetDetails(const std::string& v) { Details = v; }
  std::string GetDescription() const { return Description; }
  void SetDescription(const std::string& v) { Description = v; }
  std::string GetDescriptionDefault() const { return DescriptionDefault; }
  void SetDescriptionDefault(const std::string& v) { DescriptionDefault = v; }
  std::string GetSql() const { return Sql; }
  void SetSql(const std::string& v) { Sql = v; }
  std::string GetSqlDefault() const { return SqlDefault; }
  void SetSqlDefault(const std::string& v) { SqlDefault = v; }
  std::string GetSqlBase() const { return SqlBase; }
  void SetSqlBase(const std::string& v) { SqlBase = v; }
  std::string GetModuleId() const { return ModuleId; }
  void SetModuleId(const std::string& v) { ModuleId = v; }
  std::string GetModuleDisplay() const { return ModuleDisplay; }
  void SetModuleDisplay(const std::string& v) { ModuleDisplay = v; }
  const com::DispatchTable& Table() const override;
};

// The child controls of the editor.
struct QueryEntry {
  std::string text;
  bool enabled = true, visible = true;
  std::uint32_t backColor = 0xFFFFFF;  // RGB as red + 256 green + 65536 blue
};
struct QueryOption {
  bool selected = false, enabled = true;
  std::string caption;
};
struct QueryListItem {
  std::string text;
  com::Variant value;
  bool checked = false, locked = false;
};
struct QueryChildren {
  std::map<std::string, QueryEntry> entries;               // CurrencyEdit1, DateEdit2, UnitNumber, …
  std::map<std::string, std::map<int, QueryOption>> options;  // CurrencyRadio, NumberRadio, DateRadio, YesNoRadio1
  std::map<std::string, QueryOption> labels;               // captions and enabled state of labels and buttons
  QueryOption checkIgnoreYear;
  std::vector<std::pair<std::string, std::string>> presets;  // Combobox1: caption, item data
  int curSel = -1;
  std::vector<QueryListItem> list;                         // ListList
  int listSelected = -1;
  std::string panel;                                       // the panel shown, or empty
  int numberDecimals = 0;
  std::string focus;  // the input that takes the keyboard focus when the panel is next drawn
};

class QueryBuilderDetails final : public web::PageControl, public ScriptSafe<> {
 public:
  BVCONTROLS_SAFE_UNKNOWN

  static constexpr const char* kProgId = "BVControls.QueryBuilderDetails";
  static constexpr std::uint32_t kNeedCount = 255 + 204 * 256 + 204 * 65536;     // light red
  static constexpr std::uint32_t kCountApplied = 235 + 242 * 256 + 252 * 65536;  // light blue
  QueryBuilderDetails();
  ~QueryBuilderDetails() override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QueryBuilderDetails"; }

  // ---- the page's members ----
  void GoButton_OnClick();
  void ResetDates();
  void LoadDateRangeFromSelection();
  void Initialize(const com::Variant& app, const com::Variant& listType);
  void SetCategory(const com::Variant& category);
  void ClearCategory();
  com::Variant GetFormattedSql();
  com::Variant GetFormattedDescription();
  com::Variant GetParent() const { return com::Variant::Nothing(); }
  com::Variant GetExtender() { return com::Variant(static_cast<com::IDispatch*>(this)); }
  com::Variant IsComplete();
  com::Variant GetContext();
  void SetContext(const com::Variant& context);
  com::Variant GetMaxChecked() const { return com::Variant(maxChecked_); }
  void SetMaxChecked(const com::Variant& v);
  std::string DoDoubleQuotes(const std::string& text) const;
  com::Variant GetCategoryId();
  com::Variant GetCategoryModuleId();
  com::Variant GetCategoryModuleDisplay();
  // What keeps the criterion from being used, said for the user ("" when nothing does): a value
  // that is no amount, number or date, a range whose ends are reversed, a box left empty, a
  // unit count not yet applied.
  std::string InputProblem();
  // What the user did to a child control: `name` the control ("CurrencyEdit1", "CurrencyRadio",
  // "Combobox1", "ListList", "ListAll", "GoButton", "lblNumberFieldCompareLink", "key", …; a date box or
  // the ignore-year box being left is its name with "Blur"), `index`
  // its option index or list row, `value` the new text or state.
  void UserInput(const std::string& name, const com::Variant& index, const com::Variant& value);
  // The field menu's choice (its Click event).
  void FieldMenuClick(std::int32_t id);

  // ---- for the program and its tests ----
  QueryChildren& Children() { return ui_; }
  QueryBuilderCategory& Category();
  const std::string& CompareField() const { return compareField_; }
  bool UnitRangeApplied() const { return unitRangeApplied_; }

 protected:
  // The page's "BackColor" (an OLE colour, the window background when it names none) is read
  // as the control loads.
  void OnAttach() override;

 private:
  void ShowDetailsPanel();
  void LoadCategoryDetails();
  void FillPresets();
  void Changed();
  void Render();
  QueryEntry& E(const char* name) { return ui_.entries[name]; }
  QueryOption& R(const char* group, int index) { return ui_.options[group][index]; }
  bool Selected(const char* group, int index) const;
  void Select(const char* group, int index);  // as a click: runs the group's handler
  void OptionClicked(const std::string& group);
  void EditChanged();
  void ClearCompareField();
  void FillFieldMenu(const std::string& type1, const std::string& type2);
  void OpenFieldMenu(const std::string& type1, const std::string& type2);
  void ShowFieldMenu();  // at the pointer; a choice comes back through FieldMenuClick
  void SetCompareField(const std::string& sql, const std::string& categoryId);
  void PresetSelected(int position);
  bool HasUnitValue(std::string* unitName) const;
  bool PresetAllowsIgnoreYear() const;
  bool RangeAllowsIgnoreYear() const;
  std::string ItemData() const;
  void ListItemClick(int item, int column);
  void CheckAll(bool check);
  void KeyPress(int code);
  // The number of the list's checked items.
  static std::int32_t GetCheckedCount(const std::vector<QueryListItem>& list);
  std::string EvaluateDate(const std::string& sql, bool& failed);
  com::Variant ValueToSql(const com::Variant& value, std::int32_t code);
  com::Variant Builder();
  void EnsureMenu();
  void Message(const std::string& text, const char* title = nullptr);

  com::Variant app_ = com::Variant::Nothing();
  std::string listType_;
  com::Variant schemaDom_ = com::Variant::Nothing();
  com::ComPtr<QueryBuilderCategory> category_;
  std::int32_t maxChecked_ = 0;
  std::int32_t backColor_ = static_cast<std::int32_t>(0x80000005u);  // the window background
  bool suppressDateEvents_ = false, suppressUnitEvents_ = false, suppressEditEvents_ = false;
  bool unitRangeApplied_ = false, changingPreset_ = false;
  std::string compareField_;
  QueryChildren ui_;
  com::Variant menu_ = com::Variant::Nothing();
  com::Connection menuSink_;
};

}  // namespace bvcontrols
