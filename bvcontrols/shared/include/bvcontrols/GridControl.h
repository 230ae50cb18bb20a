// The base of the library's controls that show a grid (the smart list view, the list grid):
// a page control that owns a `grid::Grid`, forwards the grid's model patches to its page
// element, answers the renderer's requests for rows (`GetRows`) and turns the renderer's
// gesture reports (`GridNotify`) into the grid notifications the controls handle.
#pragma once

#include <cstdint>
#include <string>

#include "bvcontrols/ObjectSafety.h"
#include "com/variant.h"
#include "grid/grid.h"
#include "web/page_control.h"

namespace bvcontrols {

class GridObject;

// Where the last mouse press landed, as the page worked it out.
struct HitInfo {
  std::int32_t area = grid::kAreaNone;
  std::int64_t position = -1;
  std::string key;
  float x = 0, y = 0;
};

class GridControl : public web::PageControl, public ScriptSafe<>, protected grid::GridView {
 public:
  BVCONTROLS_SAFE_UNKNOWN

  grid::Grid& GridModel() { return grid_; }
  const grid::Grid& GridModel() const { return grid_; }

  // For the renderer: a window of view rows as JSON text.
  // A window is what one screen shows; a larger request is cut to kMostRows.
  static constexpr std::int64_t kMostRows = 1000;
  std::string GetRows(std::int64_t first, std::int64_t count) const {
    return grid_.WindowJson(first, count < kMostRows ? count : kMostRows);
  }
  // For the renderer: a gesture ("mousedown", "mouseup", "dblclick", "headclick", "keydown",
  // "expand" (a group row's toggle), "groupby" (a heading dropped on the group box),
  // "scroll", "view", "colwidth", "heights" (what the page measured of rows that grow) with
  // its arguments.
  void GridNotify(const std::string& name, const com::Variant& a, const com::Variant& b, const com::Variant& c,
                  const com::Variant& d, const com::Variant& e, const com::Variant& f, const com::Variant& g);
  // The last hit test the page reported for a point (the press position).
  const HitInfo& LastHit() const { return hit_; }
  // The grid as an automation object (`Grid` of the controls).
  com::Variant GridDispatch();
  // The grid's rows and columns collections (`Rows` and `Columns` of the controls).
  com::Variant RowsDispatch();
  com::Variant ColumnsDispatch();

  static const com::DispatchTable& Members();

 protected:
  GridControl();
  ~GridControl() override;

  void OnAttach() override;
  void GridPatch(const std::string& json) override;

  // Grid notifications; the defaults do nothing.
  virtual void OnMouseDown(std::int32_t button, std::int32_t shift, const HitInfo& hit) {}
  virtual void OnMouseUp(std::int32_t button, std::int32_t shift, const HitInfo& hit) {}
  virtual void OnDoubleClick(const HitInfo& hit) {}
  virtual void OnHeadClick(std::int32_t column) {}
  // A heading dropped on the group box; the default leaves the grouping to the control's page.
  virtual void OnGroupBy(const std::string& key) {}
  virtual void OnKeyDown(com::Variant& keyCode, com::Variant& shift) {}
  // The view moved (scrolled) or was resized, or a column width changed.
  virtual void OnViewChange() {}
  // The page has drawn the grid's rows ("view" or "scroll"): what is sized on drawing is sized.
  virtual void OnViewShown() {}

  grid::Grid grid_;

 private:
  HitInfo hit_;
  com::ComPtr<GridObject> dispatch_;
};

}  // namespace bvcontrols
