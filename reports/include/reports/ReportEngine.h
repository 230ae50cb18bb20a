// ReportEngine: one report. A page or module gets it from App.Modules.Reports.GetReport, gives it
// the settings key, the definition's address (ReportUrl), optionally a data source (List, an item
// list, or Recordset) and the page's report grid (SharpGrid), then renders it: as a list in the
// grid (RenderReport), through the current view's section templates (RenderReportRTF), or as a
// CSV file (ExportToCSV). The page opens the rows it hands over, draws the charts and sends the
// report by e-mail through a ReportRows (reports/ReportRows.h).
//
// The definition (root `report`) is read once per engine, and only from a file installed below
// the program's folder. Its scripts fill the script table when it loads. Each user's copy of
// the settings is a preference blob ("reports-settings", SettingsKey), taken in place of the
// defaults while its revision matches the definition's.
//
// The renderers read only the rows they are handed. A page's ReportRows opens them over the
// definition's own `data` (key, fields, tables, condition, order) with the filter's condition:
// for the list the keys first and then the rows of each window the grid shows (WindowedRows),
// for the templates and the export one forward read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "reports/Columns.h"
#include "reports/FieldObject.h"
#include "reports/Template.h"

namespace xml {
class Document;
class Node;
}  // namespace xml

namespace script {
class ScriptControl;
}

namespace reports {
class WindowedRows;
}

namespace reports {

enum ViewTypes : std::int32_t {
  viewtypeColumnar = 1,
  viewtypeHtml = 2,
  viewtypeBarChart = 3,
  viewtypeLineChart = 4,
  viewtypePieChart = 5,
  viewtypeRtf = 6
};

// What report scripts see as `Helper`.
class ScriptHelper final : public FieldObject<ScriptHelper> {
 public:
  std::string ReturnVal;
  com::Variant ReturnObject, App, Field, Report;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ScriptHelper"; }
};

class ReportEngine final : public FieldObject<ReportEngine> {
 public:
  static constexpr const char* kSettingsCategory = "reports-settings";

  ReportEngine();
  ~ReportEngine() override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ReportEngine"; }

  // Public fields.
  com::Variant List, Recordset, SharpGrid;
  bool UsePrintCaption = false, SharedView = false;
  std::string PrintCaption, OverrideCaption, SubCaption, SettingsKey;
  // The records the report is limited to, as a page's ReportRows hands them over (no automation
  // members of the engine's own).
  // The id of the record a report on one record shows (the page's `sourcevalue`): a definition
  // whose `data` names a `source` column keeps only the rows where that column holds it. Empty
  // means none, which matches no row.
  com::Variant SourceValue;
  // What kind of record SourceValue names ("donors", "events", …; the page's `sourcetype`): a
  // definition's `data/scope` of that type names the column holding its id. Empty keeps the
  // definition's `source`.
  std::string SourceType;
  // The id of a smart list whose records the report is limited to (the page's `sourcelist`): the
  // rows whose column of the list's type (`data/scope`) is among the list's record ids, read in
  // the same statement. Empty means no list.
  com::Variant SourceList;
  // The column a definition's `data/scope` names for records of `type`; none when it has no scope
  // of that type.
  static std::optional<std::string> ScopeColumn(xml::Document& definition, const std::string& type);
  com::ComPtr<Columns> TableColumns;
  com::ComPtr<Columns> TableColumnsMember() { return TableColumns; }
  // Another columns object in their place; anything else is refused (13).
  void SetTableColumns(const com::Variant& columns);

  // The definition.
  std::string ReportUrl() const { return reportUrl_; }
  void SetReportUrl(const std::string& url);
  std::string Caption();
  com::Variant GetReportDom();
  com::Variant GetReportName();
  std::string ReportName();  // "" when the root has no name
  // The definition's file on disk for an address: a path or file:// URL below the program's
  // folder, or "[module]/<file>" for the definitions that come with the program.
  static std::filesystem::path ResolveDefinition(const std::string& url, const std::filesystem::path& appDir);

  // Settings.
  com::Variant GetSettings();
  com::Variant GetSetting(const std::string& path, const std::optional<std::string>& name,
                          const com::Variant& defaultValue, const std::optional<std::int32_t>& dataType);
  void PutSetting(const std::string& path, const std::string& name, const com::Variant& value,
                  const std::optional<std::int32_t>& dataType);
  bool AreSettingsCustomized();
  void SaveSettings(const std::optional<std::string>& reportKey);
  void SaveTableColumns();
  void ResetSettings();
  void ParseTableColumns();

  // Views and filters (numbered from 1 in document order).
  // The view at `index`, or the current view's setting when it is omitted or empty.
  std::int32_t ViewType(const com::Variant& index = com::Variant::Missing());
  bool IsViewCalculated(const com::Variant& index = com::Variant::Missing());
  com::Variant GetAutoResize(const com::Variant& index = com::Variant::Missing());
  bool UseDisconnectedDataSet(const com::Variant& index = com::Variant::Missing());
  // What the renderers read of the views and filters (pages list them through FillViewMenu,
  // FillFilterMenu and ViewType; these are not on the automation interface).
  std::int32_t ViewCount();
  std::string ViewCaption(std::int32_t index);
  std::int32_t ViewKind(std::int32_t index);  // its ViewTypes value
  bool ViewShown(std::int32_t index);
  std::int32_t CurrentView();
  std::int32_t FilterCount();
  std::string FilterCaption(std::int32_t index);
  std::int32_t CurrentFilter();
  void FillViewMenu(const com::Variant& menu);
  void FillFilterMenu(const com::Variant& menu);

  // Rendering.
  void RenderReport(const std::optional<std::int32_t>& viewId, const std::optional<std::int32_t>& filterId);
  std::int32_t RenderReportRTF(com::Variant& buffer, com::Variant& errStr, const std::optional<std::int32_t>& viewId,
                               const std::optional<std::int32_t>& filterId);
  void VirtualReadData(const com::Variant& rowBuffer);
  // The records the last render showed; a stopped section render shows fewer than match. A page
  // reads these through its ReportRows (they are not on the automation interface).
  std::int32_t RowCount() const { return rowCount_; }
  // The records the last render's data holds (-1 when the data cannot count them); equal to
  // RowCount unless a section render was stopped.
  std::int32_t RecordCount() const { return recordCount_; }
  // Whether the user closed the last section render's progress window before its end.
  bool Stopped() const { return stopped_; }

  // Scripts.
  com::Variant ExecuteScript(com::Variant& text, com::Variant& retVal, com::Variant& retErrorDescription,
                             const std::optional<bool>& returnObject);
  // The text one template expands to for the current record of `rs`.
  std::string ExpandTemplate(const std::string& text, const com::Variant& rs, Escape escape);

  // Export and e-mail.
  com::Variant GetExportDetails(com::Variant& filename, com::Variant& exportType, const std::optional<bool>& isProtected,
                        const com::Variant& style);
  com::Variant GetEmailDetails(com::Variant& filename, com::Variant& exportType, const std::optional<bool>& isProtected,
                       const com::Variant& style);
  void ExportToCSV(const com::Variant& filename, const com::Variant& ignoreEvent);
  // Writes the CSV file and answers the number of data lines (no messages), -1 when the view
  // has no columns; raises on failure.
  std::int32_t WriteCsv(const std::string& path);

  void GenerateReport(const com::Variant& defFile, com::Variant& list, const com::Variant& ignoreEvent);
  void PrintPreview();
  void HandleEvents();

  // For the tests and the benchmark: the keys the list shows (after RenderReport), none when
  // the grid reads a caller's record set itself.
  const std::vector<std::int32_t>& Keys() const;

 private:
  // The page's side of the rows: it opens them, draws the charts and sends the report.
  friend class ReportRows;
  // The list condition of the last SourceList read (the list's statement is built once).
  std::string listScopeId_, listScope_;

  xml::Document& Definition();
  // Raises 1000 when the engine has no report address.
  void CheckReportUrl() const;
  xml::Document& Settings();
  std::string SettingsBlobKey() const;
  std::int16_t GetDefaultFilterIndex();
  std::int16_t GetCurrentViewIndex();
  com::ComPtr<xml::Node> ViewNode(std::int32_t index);
  // The view a view member names by its index argument (the current view without one).
  com::ComPtr<xml::Node> LookedUpView(const com::Variant& index);
  std::int32_t StoredViewIndex();  // the "view" setting as a 16-bit number; fails when it is none
  // The view and filter a renderer runs with: 0 or none means the current; both written back.
  void ResolveViewAndFilter(const std::optional<std::int32_t>& viewId, const std::optional<std::int32_t>& filterId,
                            std::int32_t& view, std::int32_t& filter);
  // Fills the script table from the definition's scripts ("Report.Settings" read as
  // "Report.GetSetting"); ids are compared without regard to case, a later one replacing an
  // earlier unless `refuseRepeatedIds` makes a repeated id an error.
  void LoadScripts(bool refuseRepeatedIds);

  // Dynamic columns: the custom-field kinds the settings ask for, the column list built from the
  // custom-field definitions and the settings' module columns (the SDK's column container), and
  // its merge into the settings document, followed by the definition's column script.
  std::string GetCustomFieldsType(xml::Document& settings);
  std::string GetCustomFields2Type(xml::Document& settings);
  com::Variant GetDynamicColumns(xml::Document& settings, const std::string& primary, const std::string& secondary);
  void LoadDynamicColumns(com::ComPtr<xml::Document>& settings, const com::Variant& columns);
  // GetCustomFieldsType .. LoadDynamicColumns on a freshly read settings document.
  void MergeDynamicColumns(com::ComPtr<xml::Document>& settings);
  // Fills the value lists of the grid's columns (those `shown`) that carry one.
  void FillValueLists(const com::Variant& grid, const std::vector<const Column*>& shown);
  // Each item of the value lists of `shown` (a column's field, a stored value, its text).
  using ValueItemSink = std::function<void(const std::string&, const com::Variant&, const com::Variant&)>;
  void ReadValueLists(const std::vector<const Column*>& shown, const ValueItemSink& add);

  // The definition's own data.
  bool HasOwnData();
  std::string Condition(std::int32_t filter);
  // `source` = SourceValue as a number literal; raises when SourceValue is no whole number.
  std::string SourceCondition(const std::string& source);
  // The condition that limits the rows to one record or to a list's records ("" for none):
  // SourceList first, then SourceType with SourceValue, then the definition's `source`.
  std::string ScopeCondition();
  // The data's fields (name, expression): the definition's, then the custom-field columns'.
  std::vector<std::pair<std::string, std::string>> DataFields();
  std::string SelectList();
  std::string DataSql(std::int32_t filter, const std::string& order);
  com::Variant OpenData(std::int32_t filter, const std::string& order);
  // The current theme's folder, which holds the list view's theme files.
  static std::filesystem::path ThemeFolder();
  // The shell page's title set to the report's caption (see Render.cpp).
  static void TitlePage(const std::string& caption);
  // The order of a view's rows: its own, else the definition's data's.
  std::string ViewOrder(std::int32_t view);
  // The field the list is grouped by: the "groupby" setting when it names a column the user
  // may see, else none.
  std::string ListGroupField();
  // The list's rows under a filter: the keys in the list's order, read now, and the rows by
  // windows. Grouped by `groupField` (a data field), the keys come group by group, so that a
  // group's rows are one run across the windows.
  com::ComPtr<WindowedRows> ListRows(std::int32_t filter, const std::string& groupField);
  std::vector<std::pair<std::string, std::string>> ExportColumns(std::int32_t view);
  // The ReturnVal of `function` of the script `id` for the record `rs`; on failure the error's
  // source, description and line, with `status` 1 (the call failed) or 2 (the code could not be added).
  std::string ScriptValue(const std::string& id, const std::string& function, const com::Variant& rs, int& status);
  // One row of a window as a record a script reads (Fields("name").Value, or the name itself).
  // A value of a date column (type 7) that the database hands back as a number (a computed
  // expression on a Jet file carries no column type) becomes the date it stands for.
  com::Variant InColumnType(const std::string& field, com::Variant value) const;
  // Whether `field` is a column the user's rights leave out (its value shown nowhere).
  bool Withheld(const std::string& field) const;
  static com::Variant RowObject(const std::vector<std::string>& names, const std::vector<com::Variant>& values);
  const std::vector<TemplatePart>& Compile(const std::string& text);

  std::string reportUrl_;
  com::ComPtr<xml::Document> definition_, settings_;
  std::map<std::string, std::string> scripts_;  // id (lower case) -> text
  std::map<std::string, com::ComPtr<script::ScriptControl>> controls_;
  std::map<std::string, std::vector<TemplatePart>> compiled_;
  bool stopped_ = false;
  // Set when the column script of the last merge failed or handed back no settings.
  bool columnScriptFailed_ = false;
  com::ComPtr<ScriptHelper> helper_;
  std::int32_t rowCount_ = 0, recordCount_ = 0;
  // The rows the grid reads by windows (none when it reads a caller's record set itself) and
  // the grid's data columns.
  com::ComPtr<WindowedRows> gridRows_;
  std::vector<std::string> listFields_;
};

}  // namespace reports
