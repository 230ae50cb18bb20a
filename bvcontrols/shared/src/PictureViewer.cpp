// The picture viewer and its bitmap viewer (see PictureViewer.h).
#include "bvcontrols/PictureViewer.h"

#include "bvcontrols/DropdownControl.h"
#include "com/error.h"
#include "com/late.h"

namespace bvcontrols {

using com::Variant;

// Hooks the viewer to its bitmap: a change made to the picture, even by code that holds only the
// bitmap, calls Changed, which leads through Refresh to the owner's Draw. The listener captures a
// plain this, so it must not outlive the viewer.
BitmapViewer::BitmapViewer() : bitmap_(com::MakeObject<image::BitmapObject>()) {
  bitmap_->bitmap().SetChangeListener([this] { Changed(); });
}

// The bitmap is reference counted and may live on in a caller's hands. Without this reset, its
// next change would call into a destroyed viewer.
BitmapViewer::~BitmapViewer() { bitmap_->bitmap().SetChangeListener(nullptr); }

// Turning it on redraws even when nothing changed or it was already on; turning it off draws
// nothing.
void BitmapViewer::SetAutoUpdate(bool on) {
  autoUpdate_ = on;
  if (on) Refresh();  // what changed meanwhile shows now
}

void BitmapViewer::SetZoom(double zoom) {
  // Checked before the store, so a zero or negative zoom neither replaces the current one nor
  // causes a redraw.
  if (zoom <= 0) com::Raise(5, std::string(ErrorSource()), "The zoom must be greater than 0.");
  zoom_ = zoom;
  Changed();
}

// The automatic path, which AutoUpdate can hold back; a direct call to Refresh draws regardless of
// that setting.
void BitmapViewer::Changed() {
  if (autoUpdate_) Refresh();
}

void BitmapViewer::Refresh() {
  if (!owner_) return;
  // Counts requests passed to an owner, including those for which Draw sends nothing because the
  // control is not attached.
  ++draws_;
  owner_->Draw(*this);
}

const com::DispatchTable& BitmapViewer::Table() const {
  using V = BitmapViewer;
  static const auto table = com::DispatchTable::Build<V>("BitmapViewer")
      .Get("Bitmap", &V::Bitmap)
      .Property("AutoUpdate", &V::GetAutoUpdate, &V::SetAutoUpdate)
      .Property("AutoZoom", &V::GetAutoZoom, &V::SetAutoZoom)
      .Property("Zoom", &V::GetZoom, &V::SetZoom)
      .Property("BackColor", &V::GetBackColor, &V::SetBackColor)
      .Property("ImageAlignment", &V::GetImageAlignment, &V::SetImageAlignment)
      .Property("ImageBorderVisible", &V::GetImageBorderVisible, &V::SetImageBorderVisible)
      .Property("ImageBorderColor", &V::GetImageBorderColor, &V::SetImageBorderColor)
      .Property("ImageBorderWidth", &V::GetImageBorderWidth, &V::SetImageBorderWidth)
      .Method("Refresh", &V::Refresh)
      .Property("BorderStyle", &V::GetBorderStyle, &V::SetBorderStyle)
      .Property("ScrollBarsStyle", &V::GetScrollBarsStyle, &V::SetScrollBarsStyle)
      .Property("ZoomScrollChange", &V::GetZoomScrollChange, &V::SetZoomScrollChange)
      .Property("ImageBackgroundStyle", &V::GetImageBackgroundStyle, &V::SetImageBackgroundStyle)
      .Property("UseAlpha", &V::GetUseAlpha, &V::SetUseAlpha)
      .Property("ZoomQuality", &V::GetZoomQuality, &V::SetZoomQuality)
      .Property("AutoSize", &V::GetAutoSize, &V::SetAutoSize)
      .Property("MouseMode", &V::GetMouseMode, &V::SetMouseMode)
      .Property("SelectionLineColor", &V::GetSelectionLineColor, &V::SetSelectionLineColor)
      .Property("SelectionLineWidth", &V::GetSelectionLineWidth, &V::SetSelectionLineWidth)
      .Property("SelectionLineStyle", &V::GetSelectionLineStyle, &V::SetSelectionLineStyle)
      .Property("HScrollSmallChange", &V::GetHScrollSmallChange, &V::SetHScrollSmallChange)
      .Property("HScrollLargeChange", &V::GetHScrollLargeChange, &V::SetHScrollLargeChange)
      .Property("VScrollSmallChange", &V::GetVScrollSmallChange, &V::SetVScrollSmallChange)
      .Property("VScrollLargeChange", &V::GetVScrollLargeChange, &V::SetVScrollLargeChange)
      .Property("MinZoom", &V::GetMinZoom, &V::SetMinZoom)
      .Property("MaxZoom", &V::GetMaxZoom, &V::SetMaxZoom)
      .Property("ActualSize", &V::GetActualSize, &V::SetActualSize)
      .Property("ImageBackColor1", &V::GetImageBackColor1, &V::SetImageBackColor1)
      .Property("ImageBackColor2", &V::GetImageBackColor2, &V::SetImageBackColor2)
      .Property("Enabled", &V::GetEnabled, &V::SetEnabled)
      .Property("TabStop", &V::GetTabStop, &V::SetTabStop)
      .Done();
  return table;
}

PictureViewer::PictureViewer() : viewer_(com::MakeObject<BitmapViewer>()) {
  viewer_->Bitmap()->SetIsLzwEnabled(true);
  viewer_->SetOwner(this);
}

// A caller that got the viewer from Viewer() can keep it after this control is gone. With the
// owner cleared, its Refresh returns early instead of drawing through a dangling pointer.
PictureViewer::~PictureViewer() { viewer_->SetOwner(nullptr); }

Variant PictureViewer::Viewer() const { return Variant(com::ComPtr<com::IDispatch>(viewer_)); }
// Hands out the viewer's own bitmap object, not a copy, so edits made through it show up here by
// way of the change listener.
Variant PictureViewer::Picture() const { return Variant(com::ComPtr<com::IDispatch>(viewer_->Bitmap())); }

// Sends the complete state each time, picture included, so the page needs nothing from earlier
// patches. A hidden border goes out as width 0, whatever width is stored.
void PictureViewer::Draw(const BitmapViewer& viewer) {
  if (!Attached()) return;
  const std::string picture = viewer.Bitmap()->bitmap().PngDataUrl();
  SendPatch(std::string("{\"picture\":") + web::JsonString(picture) + ",\"back\":\"" +
            CssColor(viewer.GetBackColor()) + "\",\"fit\":" + (viewer.GetAutoZoom() ? "true" : "false") +
            ",\"zoom\":" + std::to_string(viewer.GetZoom()) + ",\"align\":" + std::to_string(viewer.GetImageAlignment()) +
            ",\"border\":" + std::to_string(viewer.GetImageBorderVisible() ? viewer.GetImageBorderWidth() : 0) +
            ",\"borderColor\":\"" + CssColor(viewer.GetImageBorderColor()) + "\"}");
}

// Makes a d by d thumbnail: the shorter side is resized to d, then the longer one is cropped
// evenly at both ends. AutoUpdate is off meanwhile, so the resize and the crop don't each trigger
// a draw.
void PictureViewer::FormatAsThumbnail(const Variant& dimension) {
  const double d = dimension.Deref().ToDouble();
  const Variant viewer = Viewer(), bitmap = Picture();
  com::Put(viewer, "AutoUpdate", false);
  // A failure leaves AutoUpdate off, as the steps already done stay done.
  const Variant data = com::Get(bitmap, "Data");
  const double w = com::Get(data, "Width").ToDouble(), h = com::Get(data, "Height").ToDouble();
  const Variant transforms = com::Get(bitmap, "Transforms");
  if (w > h) {
    com::Call(transforms, "Resize", -1.0, d, kHighQuality);
    // Read again because the resize changed it. For a 400 by 200 picture and d = 100, a resized
    // width of 200 gives a crop starting at 200 / 2 - 100 / 2 = 50.
    const double wide = com::Get(com::Get(bitmap, "Data"), "Width").ToDouble();
    if (wide > d) com::Call(transforms, "Crop", wide / 2 - d / 2, 0.0, d, d);
  } else {
    // Square pictures come this way too; a resized height of exactly d needs no crop.
    com::Call(transforms, "Resize", d, -1.0, kHighQuality);
    const double tall = com::Get(com::Get(bitmap, "Data"), "Height").ToDouble();
    if (tall > d) com::Call(transforms, "Crop", 0.0, tall / 2 - d / 2, d, d);
  }
  // Shows the finished result in one draw, and leaves AutoUpdate on even if it was off before the
  // call.
  com::Put(viewer, "AutoUpdate", true);
}

const com::DispatchTable& PictureViewer::Table() const {
  using P = PictureViewer;
  static const auto table = com::DispatchTable::Build<P>("PictureViewer")
      .Inherit(web::PageControl::Members())
      .Get("Viewer", &P::Viewer)
      .Get("Picture", &P::Picture)
      .Method("FormatAsThumbnail", &P::FormatAsThumbnail)
      .Done();
  return table;
}

}  // namespace bvcontrols
