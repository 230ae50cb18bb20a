// PictureViewer: a page control that shows one picture and can make it a square thumbnail.
// The picture lives in its viewer's bitmap (the image kit's bitmap object); the page loads,
// zooms and changes it through `Viewer` and `Picture`. While the viewer updates automatically,
// each change of the bitmap or of the viewer's look is sent to the page element, which draws
// the picture fitted and centred as the viewer's settings say.
#pragma once

#include <cstdint>
#include <string>

#include "bvcontrols/ObjectSafety.h"
#include "image/BitmapObject.h"
#include "web/page_control.h"

namespace bvcontrols {

class PictureViewer;

// The viewer the control places over its whole face, with the settings it is stored with.
class BitmapViewer : public com::Object {
 public:
  BitmapViewer();
  ~BitmapViewer() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BitmapViewer"; }

  com::ComPtr<image::BitmapObject> Bitmap() const { return bitmap_; }
  bool GetAutoUpdate() const { return autoUpdate_; }
  void SetAutoUpdate(bool on);
  bool GetAutoZoom() const { return autoZoom_; }
  void SetAutoZoom(bool on) { autoZoom_ = on; Changed(); }
  double GetZoom() const { return zoom_; }
  void SetZoom(double zoom);
  std::int32_t GetBackColor() const { return backColor_; }
  void SetBackColor(std::int32_t color) { backColor_ = color; Changed(); }
  std::int32_t GetImageAlignment() const { return alignment_; }
  void SetImageAlignment(std::int32_t alignment) { alignment_ = alignment; Changed(); }
  bool GetImageBorderVisible() const { return borderVisible_; }
  void SetImageBorderVisible(bool on) { borderVisible_ = on; Changed(); }
  std::int32_t GetImageBorderColor() const { return borderColor_; }
  void SetImageBorderColor(std::int32_t color) { borderColor_ = color; Changed(); }
  std::int32_t GetImageBorderWidth() const { return borderWidth_; }
  void SetImageBorderWidth(std::int32_t width) { borderWidth_ = width; Changed(); }
  // Draws the picture again now, whatever AutoUpdate says.
  void Refresh();

// The settings the control stores with its viewer that do not change how the page draws the
// picture: kept and answered as set.
#define BV_VIEWER_SETTING(type, name, initial)            \
  type Get##name() const { return name##_; }              \
  void Set##name(type value) { name##_ = value; }         \
                                                          \
 private:                                                 \
  type name##_ = initial;                                 \
                                                          \
 public:
  BV_VIEWER_SETTING(std::int32_t, BorderStyle, 0)
  BV_VIEWER_SETTING(std::int32_t, ScrollBarsStyle, 0)
  BV_VIEWER_SETTING(double, ZoomScrollChange, 1.5)
  BV_VIEWER_SETTING(std::int32_t, ImageBackgroundStyle, 0)
  BV_VIEWER_SETTING(bool, UseAlpha, true)
  BV_VIEWER_SETTING(std::int32_t, ZoomQuality, 0)
  BV_VIEWER_SETTING(bool, AutoSize, false)
  BV_VIEWER_SETTING(std::int32_t, MouseMode, 0)
  BV_VIEWER_SETTING(std::int32_t, SelectionLineColor, 0x0000FF)  // red (blue, green, red bytes)
  BV_VIEWER_SETTING(std::int32_t, SelectionLineWidth, 1)
  BV_VIEWER_SETTING(std::int32_t, SelectionLineStyle, 2)
  BV_VIEWER_SETTING(std::int32_t, HScrollSmallChange, 1)
  BV_VIEWER_SETTING(std::int32_t, HScrollLargeChange, 5)
  BV_VIEWER_SETTING(std::int32_t, VScrollSmallChange, 1)
  BV_VIEWER_SETTING(std::int32_t, VScrollLargeChange, 5)
  BV_VIEWER_SETTING(double, MinZoom, 0.01)
  BV_VIEWER_SETTING(double, MaxZoom, 16.0)
  BV_VIEWER_SETTING(bool, ActualSize, false)
  BV_VIEWER_SETTING(std::int32_t, ImageBackColor1, static_cast<std::int32_t>(0xFFC0C0C0u))
  BV_VIEWER_SETTING(std::int32_t, ImageBackColor2, 0x00FFFFFF)
  BV_VIEWER_SETTING(bool, Enabled, true)
  BV_VIEWER_SETTING(bool, TabStop, true)
#undef BV_VIEWER_SETTING

  // How many times the picture was sent to the page (for tests and the busy check).
  int Draws() const { return draws_; }
  void SetOwner(PictureViewer* owner) { owner_ = owner; }

 private:
  void Changed();

  com::ComPtr<image::BitmapObject> bitmap_;
  PictureViewer* owner_ = nullptr;
  bool autoUpdate_ = true, autoZoom_ = true, borderVisible_ = true;
  double zoom_ = 1.0;
  std::int32_t backColor_ = 0x00FFFFFF, alignment_ = 4, borderColor_ = 0, borderWidth_ = 2;
  int draws_ = 0;
};

class PictureViewer : public web::PageControl, public ScriptSafe<> {
 public:
  static constexpr const char* kProgId = "BVCONTROLS.PictureViewer";
  static constexpr std::int32_t kHighQuality = 2;

  BVCONTROLS_SAFE_UNKNOWN

  PictureViewer();
  ~PictureViewer() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "PictureViewer"; }

  com::Variant Viewer() const;
  com::Variant Picture() const;
  // Scales the picture so its shorter side is `dimension` pixels and keeps the middle square.
  void FormatAsThumbnail(const com::Variant& dimension);

  // The viewer's picture and look, to the page element.
  void Draw(const BitmapViewer& viewer);

 private:
  com::ComPtr<BitmapViewer> viewer_;
};

}  // namespace bvcontrols
