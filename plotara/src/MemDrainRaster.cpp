/*
 * Keeps a finished PNG page as a stream in memory instead of writing it to a file.
 */
#include "plotara/MemDrainRaster.h"

#include "gdi/raster.h"

namespace plotara {

void TMemDrainRaster::OutputPage() {
  // Dropped before the early return, so an earlier page's stream does not outlast a call that
  // encodes nothing.
  stream_.reset();
  if (pageCount_ == 0 || fileFormat_ != kPng) return;
  if (pageCount_ > 1) throw DrainError("File format does not support multi page files");
  FinishPage();
  std::int32_t width, height;
  PagePixels(width, height);
  gdi::Raster image(width, height, pixelFormat_ == kTrueColour, horizontalResolution, verticalResolution);
  image.Play(*CurrentPage("INITPAGE").picture, width, height);
  stream_ = std::make_unique<Stream>(image.EncodePng());
  DiscardCurrentPage();
}

}  // namespace plotara
