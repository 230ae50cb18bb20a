// The smart list view ("BVControls.SmartListView", page element <bv-smartlistview>): shows a
// saved smart list in a grid. On a Jet database the whole list is one record set bound to
// the grid, which sorts and groups it; on SQL Server the list is counted and shown one page
// at a time, and a sort is a new query. The grid delivers only the rows the page shows.
// The control turns gestures into calls of the list's action-menu object (row menu, chosen
// entry, default action with a browse list), keeps view-state strings, and hands reports,
// export, e-mail and customizing to the smart list and reports modules. Everything it uses
// of other modules it reaches late-bound by member name (App.Modules.Sievra, the list, its
// settings and item list, App.Modules.Reports).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bvcontrols/GridControl.h"
#include "com/connection.h"

namespace bvcontrols {

class SmartListView final : public GridControl {
 public:
  static constexpr const char* kProgId = "BVControls.SmartListView";
  SmartListView();
  ~SmartListView() override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorListCtrl"; }

  // ---- showing and paging ----
  bool trackStateChanges = false;
  bool disableSort = false;
  bool GetTrackStateChanges() const { return trackStateChanges; }
  void SetTrackStateChanges(bool on) { trackStateChanges = on; }
  bool GetDisableSort() const { return disableSort; }
  void SetDisableSort(const com::Variant& v) { disableSort = v.ToBool(); }
  void Clear();
  void ShowListById(const com::Variant& application, const com::Variant& id, const com::Variant& settingsKey);
  void ShowListByList(const com::Variant& application, const com::Variant& theList, const com::Variant& settingsKey);
  void RefreshList(const com::Variant& updateCount);
  void ClearList(const com::Variant& application);
  void ChangeSort(const com::Variant& columnKey, const com::Variant& sortDirection);
  void ChangePage(const com::Variant& pageNumber);
  void PositionList(std::int32_t listType, std::int32_t position) {}
  std::int32_t RecordCount();
  com::Variant CurrentPage() const { return com::Variant(currentPageNumber_); }
  com::Variant LastPage();
  // ---- selection, menus ----
  std::int32_t SelectedRecordIndex();
  com::Variant SelectedRecord();
  com::Variant SelectedRowPosition() const;
  void SelectRow(const com::Variant& rowPosition);
  com::Variant Menu();
  com::Variant GetPreviewMode();
  void SetPreviewMode(const com::Variant& v) { previewFlag_ = v.ToBool(); }
  com::Variant DesignMode();
  com::Variant ListName() const;
  com::Variant ListType() const;
  com::Variant ListClass() const { return currentList_; }
  com::Variant GridMember() { return GridDispatch(); }
  void Sort(const com::Variant& columnKey, const com::Variant& sortOrder, const com::Variant& sortType);
  // ---- reports, export, customizing ----
  void CreateReport();
  std::string SelectedRecordAddress(const com::Variant& singleLine);
  void PrintPreview(const com::Variant& printTitle, const com::Variant& printDesc);
  void Export(const com::Variant& isProtected, const com::Variant& style);
  void Email(const com::Variant& isProtected, const com::Variant& style);
  void ExportData(const com::Variant& path, const com::Variant& exportType);
  void Customize(const com::Variant& title, const com::Variant& pageHint, com::Variant& refreshed,
                 const com::Variant& updateCount);
  // ---- state strings ----
  com::Variant GetState();
  void SetState(const com::Variant& stateStr, const com::Variant& ignoreSelection);
  void WriteState(const com::Variant& stateStr);
  com::Variant ReadState();
  std::string GetInstanceState();
  void SetInstanceState(const com::Variant& stateStr);

  // The flat menu's choice (its Click event).
  void MenuClick(std::int32_t id);
  std::int32_t LastRow() const { return lastRow_; }

 protected:
  void OnMouseDown(std::int32_t button, std::int32_t shift, const HitInfo& hit) override;
  void OnDoubleClick(const HitInfo& hit) override;
  void OnKeyDown(com::Variant& keyCode, com::Variant& shift) override;
  void OnHeadClick(std::int32_t column) override;
  void OnViewChange() override { NotifyStateChange(); }

 private:
  std::int32_t DocumentType();
  com::Variant Settings();
  com::Variant SettingValue(const char* section, const char* key, const com::Variant& fallback);
  com::Variant LoadList(const com::Variant& list, const com::Variant& settingsKey, bool updateCount);
  void UpdateRecordcount(const com::Variant& list);
  com::Variant ItemListOf(const com::Variant& list);
  com::Variant GetListRecordset(const com::Variant& list, std::int32_t page, const std::string& sort);
  void ReportFetchFailure(const com::Variant& list);
  void RecordAccess(const com::Variant& list, std::int64_t count);
  void BindRecordset(const com::Variant& rs);
  void ResetGrid();
  void DisplayList(const com::Variant& rs);
  std::string GetSortExpression();
  std::int32_t PageSize();
  void ChangeCurrentRow();
  void NotifyStateChange();
  void BuildBrowseList(com::Variant& browseList, std::int32_t& position);
  std::int32_t GetCurrentValue(const std::string& field);
  std::string RecordIdField();
  void EnsureMenu();
  std::int64_t TopRow() const;
  void ShowEntry(const char* name, const com::Variant& application, const com::Variant& list,
                 const com::Variant& settingsKey, bool fromId);
  [[noreturn]] void Raise(const char* member, const std::string& text) const;

  com::Variant app_ = com::Variant::Nothing();
  com::Variant currentList_ = com::Variant::Nothing();
  com::Variant themeSettings_ = com::Variant::Nothing();
  com::Variant menu_ = com::Variant::Nothing();
  com::Connection menuSink_;
  std::string settingsKey_ = "default";
  std::int32_t currentPageNumber_ = 0, recordTotal_ = 0, lastRow_ = 0;
  bool previewFlag_ = false, stateWriting_ = false, busy_ = false;
};

}  // namespace bvcontrols
