// TDrainBaseDisplay: the interpreter of drawing-instruction lists (DWI). A list is a
// two-dimensional array of rows (opcode name, attribute vector, data vector); the
// interpreter draws it into pages, each a vector picture of its bounding box's size in
// hundredths of a millimetre with the hit objects of the chart on it.
//
// Units are hundredths of a millimetre with y upward from the page's bottom-left corner; the
// pages are drawn top-down, a point (x, y) of the list at (x, H - y), H the page height.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/variant.h"
#include "gdi/canvas.h"
#include "gdi/picture.h"
#include "plotara/DrainError.h"
#include "plotara/HitTest.h"

namespace plotara {

struct TFontTableEntry {
  std::int32_t id = 0;
  std::string faceName;
  bool italic = false;
  std::int32_t weight = 400;
};

// An 8 x 8 monochrome brush pattern; a row's first pixel is its most significant bit, and a
// 0 bit is a set cell (painted in the fill colour).
struct TTilePattern {
  static constexpr int height = 8, width = 8;
  std::int32_t id = 0;
  std::array<std::uint8_t, 8> bitmap{};
};

struct TPage {
  std::unique_ptr<gdi::Picture> picture;
  THitTestList hits;
  std::string name;
  std::int32_t height = 0;
};

class TDrainBaseDisplay {
 public:
  static constexpr std::int32_t kScreenPixelsPerInch = 96;

  TDrainBaseDisplay();
  virtual ~TDrainBaseDisplay();
  TDrainBaseDisplay(const TDrainBaseDisplay&) = delete;
  TDrainBaseDisplay& operator=(const TDrainBaseDisplay&) = delete;

  // Runs a list. Throws DrainError("Invalid DWI") for a value that is not a two-dimensional
  // array; an instruction's failure ends the run with what was drawn before it kept.
  void Interpret(const com::Variant& dwi);

  const std::vector<TPage>& pages() const { return pages_; }
  std::vector<TPage>& pages() { return pages_; }
  const std::vector<TFontTableEntry>& fontTable() const { return fonts_; }
  const std::vector<TTilePattern>& tilePatterns() const { return tiles_; }
  std::int32_t currentPageIndex() const { return current_; }
  gdi::Point currentPoint() const { return point_; }
  std::int32_t pageWidth() const { return pageWidth_; }
  std::int32_t pageHeight() const { return pageHeight_; }

  bool smoothText = true;
  std::int32_t horizontalResolution = kScreenPixelsPerInch;
  std::int32_t verticalResolution = kScreenPixelsPerInch;

  // The hit object of the current page that a hint or tip addresses: the last one with the
  // name (case-sensitive) and keys; null when there is none.
  THitTestObject* FindHitObject(const std::string& name, std::int32_t key1, std::int32_t key2);

  // The virtual operations in their slot order: the canvas set-up, the page's surface, the
  // pages' release, the end of a drawing, the two conversions, the page's end, then one per
  // page-structure instruction (the raster outputs add theirs after these).
 protected:
  virtual void PrepareCanvas(gdi::Canvas& canvas);
  virtual std::unique_ptr<gdi::Canvas> CreatePageCanvas();
  virtual void ClearPages();
  virtual void EndDrawing();

 public:
  virtual gdi::Point DeviceToPage(gdi::Point p) const;
  virtual gdi::Point PageToDevice(gdi::Point p) const;

 protected:
  virtual void FinishPage();
  virtual void DrawBegin(const com::Variant& attrs, const com::Variant& data);
  virtual void InitPage(const com::Variant& attrs, const com::Variant& data);
  virtual void DrawEnd(const com::Variant& attrs, const com::Variant& data);
  virtual void SetBoundingBox(const com::Variant& attrs, const com::Variant& data);

  // The current page, or a DrainError naming the instruction that needs one.
  TPage& CurrentPage(const char* opcode);
  bool HasCurrentPage() const { return current_ >= 0 && current_ < static_cast<std::int32_t>(pages_.size()); }
  // Frees the current page (the raster outputs do once it is written); no page is current.
  void DiscardCurrentPage();

 private:
  void Run(int op, const com::Variant& attrs, const com::Variant& data);
  void Fonts(const com::Variant& attrs, const com::Variant& data);
  void TilePatterns(const com::Variant& data);
  void SetPenAndBrush(const com::Variant& attrs);
  void Poly(const com::Variant& data, bool closed);
  void Rect(const com::Variant& attrs, const com::Variant& data);
  void Circle(const com::Variant& data);
  void Wedge(const com::Variant& data);
  void Ball(const com::Variant& data);
  void Text(const com::Variant& attrs, const com::Variant& data, int op);
  void Bitmap(const com::Variant& attrs, const com::Variant& data);
  void ChartObject(const com::Variant& attrs, const com::Variant& data);
  void ChartData(const com::Variant& attrs, const com::Variant& data);
  void HintOrTip(const com::Variant& attrs, const com::Variant& data, bool tip);
  std::int32_t Flip(double y) const;
  double ConversionHeight() const;

  std::vector<TPage> pages_;
  std::int32_t current_ = -1;
  std::vector<TFontTableEntry> fonts_;
  std::vector<TTilePattern> tiles_;
  std::unique_ptr<gdi::Canvas> canvas_;
  gdi::Point point_;
  std::int32_t pageHeight_ = 0, pageWidth_ = 0;
};

}  // namespace plotara
