// SummaryList: the compact, read-only list of a record's donors, gifts or pledges. What it lists
// comes from an installed summary definition file: named views, each with its settings (the
// core settings object's format) and its query. The control opens the view the user chose last
// for this place (a preference under the summary key), falls back to the first view the user
// may see, loads the view's settings and rows, and keeps the choice.
//
// A view's query and its macros come only from the definition file, never from a user's saved
// settings: the settings object still gives the view's look, with the user's customisation.
//
// The rows show in the control's own grid (the grid layer; pages do not reach it): the theme's list look, the
// view's columns with their widths, alignment, sort marks and value lists, the record set bound
// and rows sorted by what they show. A double click opens the row's record; the right button on
// a row opens the record's context menu.
#pragma once

#include <cstdint>
#include <string>

#include "bvcontrols/GridControl.h"
#include "xml/document.h"

namespace bvcontrols {

enum ViewModes : std::int32_t { viewModeSql = 0, viewModeGroup = 1 };

class SummaryList : public GridControl {
 public:
  static constexpr const char* kProgId = "BVCONTROLS.SummaryList";
  static constexpr const char* kPreferenceCategory = "qxdctl-summary-list";
  static constexpr const char* kReturnValue = "script-execute-returnval";

  SummaryList();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SummaryList"; }

  void Initialize(const com::Variant& application, com::Variant& filepath, com::Variant& summaryKey);
  // Re-applies the theme's list look and shows the grid.
  void Clear();
  // The grid's data rows.
  std::int32_t RecordCount() const;
  // The reports module's preview of the grid, captioned `PrintTitle` ("Print Preview" when
  // missing) over the view's display name.
  void PrintPreview(const com::Variant& printTitle);
  // The grid's row comparison: the texts the two cells show, without regard to case.
  std::int16_t CompareRows(std::int64_t row1, std::size_t column1, std::int64_t row2, std::size_t column2) const;
  std::string DisplayName() const { return displayName_; }
  // The text with each %%macro%% replaced by its value (see the README).
  std::string MacroReplace(const std::string& text);
  // The view menu: the usable views (1000 + position among all views), categories as
  // submenus, and the donor groups (10000 + group id) when the group view may be seen.
  void FormatViewMenu(com::Variant& menuObj);
  // Switches to the view or group of a view-menu id; a wrong id only beeps.
  void HandleViewMenuCommand(com::Variant& viewCommand);
  // A command of a row's context menu (the record context menu's ids) on the current row.
  void RunRowCommand(std::int32_t index);

  const std::string& ViewName() const { return viewName_; }
  std::int32_t ViewMode() const { return viewMode_; }
  std::int32_t GroupId() const { return groupId_; }
  com::Variant Data() const { return data_; }
  com::Variant Settings() const { return settings_; }
  com::Variant ThemeSettings() const { return themeSettings_; }

  // The current row's field as a Boolean, text or whole number; false, "" or 0 on any failure.
  bool FieldAsBoolean(const std::string& name) const;
  std::string FieldAsText(const std::string& name) const;
  std::int32_t FieldAsLong(const std::string& name) const;

 protected:
  void OnMouseDown(std::int32_t button, std::int32_t shift, const HitInfo& hit) override;
  void OnDoubleClick(const HitInfo& hit) override;
  void OnHeadClick(std::int32_t column) override;

 private:
  void LoadTheme();
  void FillGrid();
  // Lets the page's pending messages through; false when a fill begun meanwhile rebuilt the grid.
  bool LetMessagesThrough(std::uint64_t fill);
  std::string ThemeFolder() const;
  com::ComPtr<xml::Node> FindView(const std::string& name) const;
  void SwitchTo(const com::ComPtr<xml::Node>& view);
  void LoadSettings();
  void Navigate(const std::string& url) const;
  bool PaymentReceived(std::int32_t paymentId) const;
  void DeleteDonation();
  void DeletePledge();
  void Beep() const;
  bool Usable(const xml::Node& view) const;
  void LoadData();
  std::string Preference(const char* category, const std::string& name) const;
  void SetPreference(const char* category, const std::string& name, const com::Variant& value) const;

  com::Variant app_;
  com::ComPtr<xml::Document> definition_;
  com::ComPtr<xml::Node> view_;
  std::string viewName_, summaryKey_, displayName_;
  std::int32_t viewMode_ = viewModeSql, groupId_ = 0;
  std::uint64_t fills_ = 0;  // fills begun, so a fill knows whether another ran inside it
  com::Variant settings_, data_, themeSettings_;
  com::Variant menu_;  // Flatmenu1, the row context menu
};

}  // namespace bvcontrols
