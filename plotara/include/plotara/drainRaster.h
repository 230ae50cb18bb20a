// TDrainRaster: the interpreter that writes each finished page as a raster image into the
// file DRAWBEGIN names, as soon as the page is done: a PNG file (one page), a DCX file (pages
// appended to its directory) or a BrookTrout DCX file (pages 1728 pixels wide at 200 dpi).
// One page is held in memory at a time.
#pragma once

#include <cstdint>
#include <string>

#include "plotara/BaseDrainDisplay.h"

namespace plotara {

class TDrainRaster : public TDrainBaseDisplay {
 public:
  enum FileFormat : std::int32_t { kDcx = 0, kPng = 1, kBrookTroutDcx = 2 };
  static constexpr std::uint8_t kTrueColour = 5, kBlackAndWhite = 0;
  static constexpr std::int32_t kBrookTroutWidth = 1728, kBrookTroutResolution = 200;

  TDrainRaster();

  void SetResolution(std::int32_t dotsPerInch);
  void SetFileFormat(std::int32_t format);
  void SetColorOutput(bool colour);

  const std::string& fileName() const { return fileName_; }
  std::int32_t pageCount() const { return pageCount_; }
  std::int32_t fileFormat() const { return fileFormat_; }
  bool drawing() const { return drawing_; }
  std::uint8_t pixelFormat() const { return pixelFormat_; }

 protected:
  void DrawBegin(const com::Variant& attrs, const com::Variant& data) override;
  void InitPage(const com::Variant& attrs, const com::Variant& data) override;
  void DrawEnd(const com::Variant& attrs, const com::Variant& data) override;
  virtual void OutputPage();

  // The pixel size of the current page at the resolutions, after FinishPage.
  void PagePixels(std::int32_t& width, std::int32_t& height);

  std::string fileName_;
  std::int32_t pageCount_ = 0;
  std::int32_t fileFormat_ = kDcx;
  bool drawing_ = false;
  std::uint8_t pixelFormat_ = kTrueColour;
};

}  // namespace plotara
