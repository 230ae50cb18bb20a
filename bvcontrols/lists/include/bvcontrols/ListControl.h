// The list grid ("BVControls.ListControl", page element <bv-listcontrol>): a generic list in a
// grid, filled by the page through the grid's XML import, a layout file or the `Grid` object.
// It numbers data rows from 1 whether or not the heading row shows, reports selection, double
// clicks, keys, context menus, heading clicks and link clicks to the page, can lock sorting,
// draws special column types (HTML kept to a safe tag set, links, short dates and times,
// auto width), keeps a view-state string, and exports and previews through the reports
// module. It touches no database.
#pragma once

#include <cstdint>
#include <string>

#include "bvcontrols/GridControl.h"

namespace bvcontrols {

// Special column types (bit flags; a column may carry several).
enum SpecialColumnType : std::int32_t {
  columnHTML = 1,
  columnLink = 2,
  columnShortDate = 4,
  columnShortTime = 8,
  columnShortDateTime = 16,
  columnAutoWidth = 32,
  columnHTMLFixedHeight = 64,
};

class ListControl final : public GridControl {
 public:
  static constexpr const char* kProgId = "BVControls.ListControl";
  static constexpr double kAutoWidthMarker = 2340.284;
  ListControl();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListControl"; }

  bool trackStateChanges = false;
  bool GetTrackStateChanges() const { return trackStateChanges; }
  void SetTrackStateChanges(bool on) { trackStateChanges = on; }
  com::Variant GridMember() { return GridDispatch(); }
  com::Variant RowsMember() { return RowsDispatch(); }
  com::Variant ColumnsMember() { return ColumnsDispatch(); }
  bool GetDisableSort() const { return disableSort_; }
  void SetDisableSort(const com::Variant& v) { disableSort_ = v.ToBool(); }
  bool GetRedrawEnabled() const { return grid_.Redraw(); }
  void SetRedrawEnabled(const com::Variant& v);
  com::Variant SelectedRowPosition() const;
  void SetRowHeight(const com::Variant& newHeight);
  com::Variant GetRowData(const com::Variant& rowPosition) const;
  void SetRowData(const com::Variant& rowPosition, const com::Variant& value);
  com::Variant GetRowValue(const com::Variant& rowPosition, const com::Variant& columnPosition) const;
  void SetRowValue(const com::Variant& rowPosition, const com::Variant& columnPosition, const com::Variant& value);
  std::int32_t RowCount() const { return static_cast<std::int32_t>(grid_.DataRowCount()); }
  void SelectRow(const com::Variant& rowPosition);
  std::int32_t ColumnCount() const { return static_cast<std::int32_t>(grid_.ColumnCount()); }
  void Sort(const com::Variant& columnKey, const com::Variant& sortOrder, const com::Variant& sortType);
  com::Variant GetState() const;
  void SetState(const com::Variant& stateStr, const com::Variant& ignoreSelection, const com::Variant& ingoreSort);
  bool GetEnabled() const { return grid_.Enabled(); }
  void SetEnabled(bool on) { grid_.SetEnabled(on); }
  void LoadLayout(const com::Variant& file);
  bool GetShowHeading() const { return grid_.HeadingRows() > 0; }
  void SetShowHeading(const com::Variant& value);
  void ImportXML(const com::Variant& file);
  void ImportXMLString(const com::Variant& str);
  com::Variant GetHeadingHeight() const;
  void SetHeadingHeight(const com::Variant& value);
  void SetSpecialColumnType(const com::Variant& colPos, const com::Variant& specialType);
  com::Variant GetSpecialColumnType(const com::Variant& colPos) const;
  void Export(const com::Variant& application, const com::Variant& isProtected, const com::Variant& style);
  void ExportData(const com::Variant& path, const com::Variant& exportType);
  void PrintPreview(const com::Variant& application, const com::Variant& printTitle, const com::Variant& printDesc);

  std::int32_t CurrentRow() const { return currentRow_; }
  bool HtmlRowsGrow() const { return htmlRowsGrow_; }

  // The text of a short-date, short-time or date-and-time cell: "Today" for today's date;
  // else, under the United States conventions, month/day/two-digit year and "3:05pm" or "3pm",
  // and the regional short date and short time elsewhere; `today` is the OLE day number of today.
  static std::string FormatShortDate(const com::Variant& value, double today);
  static std::string FormatShortTime(const com::Variant& value);

 protected:
  // While HTML rows grow, an HTML column still at the auto-width marker takes the width the
  // grid's other columns (visible and sized) leave, less 20 twips.
  void OnViewShown() override;
  void OnAttach() override;
  void OnMouseDown(std::int32_t button, std::int32_t shift, const HitInfo& hit) override;
  void OnMouseUp(std::int32_t button, std::int32_t shift, const HitInfo& hit) override;
  void OnDoubleClick(const HitInfo& hit) override;
  void OnHeadClick(std::int32_t column) override;
  void OnKeyDown(com::Variant& keyCode, com::Variant& shift) override;
  void OnViewChange() override;

 private:
  std::int64_t ToGridRow(std::int64_t n) const { return grid_.HeadingRows() > 0 ? n : n - 1; }
  std::int64_t FromGridRow(std::int64_t p) const { return grid_.HeadingRows() > 0 ? p : p + 1; }
  // Selects grid position `p` alone and makes it the grid's current row.
  void SelectAlone(std::int64_t p);
  void SelectionChanged();
  void StateChange();
  void SortGrid(const std::string& key, std::int32_t order, std::int32_t sortType);
  bool IsLinkColumn(const std::string& key);
  grid::Column& ColumnAtPos(const com::Variant& colPos);
  void SendLook();

  bool disableSort_ = false, htmlRowsGrow_ = true;
  std::int32_t currentRow_ = 0;
  std::int32_t borderSize_ = 0;
  std::uint32_t borderColor_ = 8421504;
};

}  // namespace bvcontrols
