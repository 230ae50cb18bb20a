/*
 * Turns interpreted pages into raster images and writes them to the file named when drawing
 * begins. Output runs one step behind: the start of the next page, or the end of drawing, writes
 * the page before it and then discards it. The file format and colour mode cannot be changed in
 * between.
 */
#include "plotara/drainRaster.h"

#include "com/variant.h"
#include "gdi/dcx.h"
#include "gdi/raster.h"

namespace plotara {

TDrainRaster::TDrainRaster() {
  horizontalResolution = 300;
  verticalResolution = 300;
}

void TDrainRaster::SetResolution(std::int32_t dotsPerInch) {
  if (fileFormat_ == kBrookTroutDcx)
    throw DrainError("You can not change the resolution for a BrookTrout DCX image");
  horizontalResolution = verticalResolution = dotsPerInch;
}

void TDrainRaster::SetFileFormat(std::int32_t format) {
  if (drawing_) throw DrainError("You can not change the image format whilst drawing");
  fileFormat_ = format;
  if (format == kBrookTroutDcx) horizontalResolution = verticalResolution = kBrookTroutResolution;
}

void TDrainRaster::SetColorOutput(bool colour) {
  if (drawing_) throw DrainError("You can not change the image format whilst drawing");
  pixelFormat_ = colour ? kTrueColour : kBlackAndWhite;
}

void TDrainRaster::DrawBegin(const com::Variant& attrs, const com::Variant& data) {
  pageCount_ = 0;
  // Checked before drawing_ is set, so a refused name leaves that flag as it was.
  if (attrs.vt() != com::VT_BSTR) throw EFilenameError("Exception: Invalid filename");
  fileName_ = attrs.RawString();
  drawing_ = true;
  TDrainBaseDisplay::DrawBegin(attrs, data);
}

void TDrainRaster::InitPage(const com::Variant& attrs, const com::Variant& data) {
  // Must run before the count goes up: the first INITPAGE sees 0 and writes nothing, the second
  // sees 1 and writes page one.
  OutputPage();
  ++pageCount_;
  TDrainBaseDisplay::InitPage(attrs, data);
}

void TDrainRaster::DrawEnd(const com::Variant& attrs, const com::Variant& data) {
  OutputPage();
  drawing_ = false;
  TDrainBaseDisplay::DrawEnd(attrs, data);
}

void TDrainRaster::PagePixels(std::int32_t& width, std::int32_t& height) {
  const gdi::Picture& p = *CurrentPage("INITPAGE").picture;
  // Each quotient is a 32-bit number rounded toward zero; the product is taken in 64 bits so
  // that a very long page does not wrap to a wrong or negative size.
  width = static_cast<std::int32_t>(static_cast<std::int64_t>(p.physicalWidth()) * horizontalResolution / 2540);
  // A page 29700 units high at 300 dots per inch gives 3507 rows, as 3507.87 is cut.
  height = static_cast<std::int32_t>(static_cast<std::int64_t>(p.physicalHeight()) * verticalResolution / 2540);
}

void TDrainRaster::OutputPage() {
  if (pageCount_ == 0) return;
  // The count reaches 2 only after page one was output, so a PNG of that page is already written
  // when this throws.
  if (pageCount_ > 1 && fileFormat_ != kDcx && fileFormat_ != kBrookTroutDcx)
    throw DrainError("File format does not support multi page files");
  FinishPage();
  std::int32_t width, height;
  PagePixels(width, height);
  if (fileFormat_ != kDcx && fileFormat_ != kPng && fileFormat_ != kBrookTroutDcx)
    throw DrainError("Invalid file format");
  std::int32_t imageWidth = fileFormat_ == kBrookTroutDcx ? kBrookTroutWidth : width;
  // The raster starts white, so a BrookTrout page narrower than its image has white beside it.
  gdi::Raster image(imageWidth, height, pixelFormat_ == kTrueColour, horizontalResolution, verticalResolution);
  // Played at the page's own width, not imageWidth, so a BrookTrout page is not stretched to fill
  // its image.
  image.Play(*CurrentPage("INITPAGE").picture, width, height);
  if (fileFormat_ == kPng) {
    gdi::WriteFile(fileName_, image.EncodePng());
  } else if (pageCount_ == 1) {
    // Page one starts the file; later pages are added to it.
    gdi::WriteDcx(fileName_, image.EncodePcx());
  } else {
    gdi::AppendDcxPage(fileName_, image.EncodePcx());
  }
  DiscardCurrentPage();
}

}  // namespace plotara
