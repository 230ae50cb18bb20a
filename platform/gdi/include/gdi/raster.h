// A raster image in true colour (24 bits a pixel) or black and white (1 bit a pixel) with its
// resolution, onto which pictures are played, and its encodings: PNG, PCX (the page format of
// DCX files, dcx.h) and BMP.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/types.h"

namespace gdi {

class Picture;

class Raster {
 public:
  // An image of width x height pixels, white, at dpiX x dpiY dots per inch.
  Raster(int width, int height, bool trueColour, int dpiX, int dpiY);
  ~Raster();
  Raster(const Raster&) = delete;
  Raster& operator=(const Raster&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool trueColour() const { return trueColour_; }

  // Plays the picture scaled into the rectangle from 0, 0 to width, height pixels (which
  // may be larger than the image: what lies beyond is cut off).
  void Play(const Picture& picture, int width, int height);
  // The pixel at x, y as the encodings write it (black or white in the 1-bit format).
  Colour Pixel(int x, int y) const;

  std::vector<std::uint8_t> EncodePng() const;
  std::vector<std::uint8_t> EncodePcx() const;
  // A 24-bit Windows bitmap file (bottom-up rows).
  std::vector<std::uint8_t> EncodeBmp() const;

 private:
  void* surface_ = nullptr;
  int width_, height_;
  bool trueColour_;
  int dpiX_, dpiY_;
};

}  // namespace gdi
