// The base of the grid-showing controls (GridControl.h).
#include "bvcontrols/GridControl.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bvcontrols/GridObject.h"
#include "bvcontrols/GridCollections.h"
#include "com/error.h"

namespace bvcontrols {
namespace {

// Connects a grid model to the page that draws it. Outward, the whole model is sent on attach and
// later changes arrive through GridPatch. Inward, the page reports by name through GridNotify,
// which updates the grid or calls the control's event methods. Scripts reach the grid through one
// GridObject made on first use, which the row and column collections share.
std::int32_t Int(const com::Variant& v) { return v.IsMissing() || v.IsEmpty() ? 0 : v.ToInt32(); }

}  // namespace

GridControl::GridControl() { grid_.SetView(this); }

// Scripts may still hold the grid object after the control is gone. Clearing the view and
// detaching cut both paths back into the control before its grid is destroyed.
GridControl::~GridControl() {
  grid_.SetView(nullptr);
  if (dispatch_) dispatch_->Detach();
}

void GridControl::OnAttach() { SendPatch(grid_.ModelJson()); }

void GridControl::GridPatch(const std::string& json) { SendPatch(json); }

// Made once and kept, so scripts get the same object each time and the destructor can detach it.
com::Variant GridControl::GridDispatch() {
  if (!dispatch_) dispatch_ = com::MakeObject<GridObject>(grid_);
  return com::Variant(dispatch_);
}

com::Variant GridControl::RowsDispatch() {
  // Called for its effect: it makes sure dispatch_ exists before the collection takes it.
  GridDispatch();
  return com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<GridRows>(dispatch_)));
}

com::Variant GridControl::ColumnsDispatch() {
  GridDispatch();
  return com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<GridColumns>(dispatch_)));
}

// The meaning of a to g depends on the name. For mouse events c and d are the point, e the area, f
// the row position and g a key; for "colwidth" a is the key and b the width. An unknown name
// raises an error.
void GridControl::GridNotify(const std::string& name, const com::Variant& a, const com::Variant& b,
                             const com::Variant& c, const com::Variant& d, const com::Variant& e,
                             const com::Variant& f, const com::Variant& g) {
  com::ComPtr<GridControl> keep(this);  // a handler may drop the page's last reference
  if (name == "mousedown" || name == "mouseup") {
    HitInfo hit;
    hit.x = static_cast<float>(Int(c));
    hit.y = static_cast<float>(Int(d));
    hit.area = Int(e);
    // A missing position becomes -1, which no row has.
    hit.position = f.IsMissing() ? -1 : f.ToInt64();
    hit.key = g.IsMissing() || g.IsNull() ? std::string() : g.ToString();
    if (name == "mousedown") {
      hit_ = hit;
      OnMouseDown(Int(a), Int(b), hit);
    } else {
      OnMouseUp(Int(a), Int(b), hit);
    }
  } else if (name == "dblclick") {
    // The double click acts where the last press was.
    OnDoubleClick(hit_);
  } else if (name == "expand") {
    // The toggle of a group heading row opens or closes that group.
    if (auto group = grid_.GroupIndexAt(a.ToInt64())) grid_.SetGroupExpanded(*group, !grid_.Groups()[*group].expanded);
  } else if (name == "groupby") {
    OnGroupBy(a.ToString());
  } else if (name == "headclick") {
    OnHeadClick(Int(a));
  } else if (name == "keydown") {
    // Key and shift are named variables of 16-bit type because OnKeyDown receives variants; a
    // missing key is sent as 0.
    com::Variant key = a.IsMissing() ? com::Variant(std::int16_t{0}) : com::Variant(static_cast<std::int16_t>(Int(a)));
    com::Variant shift = com::Variant(static_cast<std::int16_t>(Int(b)));
    OnKeyDown(key, shift);
  } else if (name == "scroll" || name == "view") {
    // Both names update what the grid knows of the visible part, but only "scroll" counts as a
    // view change.
    grid_.ReportView(Int(a), Int(b));
    OnViewShown();
    if (name == "scroll") OnViewChange();
  } else if (name == "heights") {
    // What the page measured of rows that grow: version, first view row, "h,h,…" in pixels.
    std::vector<double> pixels;
    const std::string text = c.IsMissing() || c.IsNull() ? std::string() : c.ToString();
    // "12,30.5" gives 12 and 30.5: strtod stops at the comma, and the last piece, which has no
    // comma after it, ends at text.size(). The position then passes the end and the loop stops.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find(',', at), text.size());
      pixels.push_back(std::strtod(text.c_str() + at, nullptr));
      at = end + 1;
    }
    grid_.ReportRowHeights(static_cast<std::uint64_t>(a.ToInt64()), b.ToInt64(), pixels);
  } else if (name == "colwidth") {
    // A key that no longer exists is ignored. The width is written directly, without
    // ColumnsChanged.
    if (grid::Column* col = grid_.FindColumn(a.ToString())) {
      col->width = b.ToDouble();
      OnViewChange();
    }
  } else {
    throw com::ComError(com::E_INVALIDARG, "GridControl.GridNotify", "Unknown grid notification '" + name + "'.");
  }
}

const com::DispatchTable& GridControl::Members() {
  // The numbers given here fix the dispatch ids of the two methods, so they do not depend on the
  // order of registration.
  static const auto table = com::DispatchTable::Build<GridControl>("GridControl")
      .Method("GetRows", &GridControl::GetRows, 0x60032001)
      .Method("GridNotify", &GridControl::GridNotify, 0x60032002)
      .Inherit(web::PageControl::Members())
      .Done();
  return table;
}

}  // namespace bvcontrols
