// Metafiles: an EMF, WMF or SVG file read as a vector picture of its own size, drawn scaled
// into a box as vector operations, or rendered to a Windows bitmap file for raster use. EMF
// and WMF are converted to SVG (libemf2svg, libwmf's SVG layer) and all three drawn by
// librsvg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdi {

class Canvas;

class Metafile {
 public:
  enum class Format { Emf, Wmf, Svg };

  // Throws GdiError naming the file when it cannot be read or is none of the three formats
  // (told apart by their contents, not their names).
  static Metafile Load(const std::string& path);
  static Metafile FromBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = "metafile");

  Format format() const { return format_; }
  // The natural size in points.
  double width() const { return width_; }
  double height() const { return height_; }

  // Kept in the canvas's picture as vector drawing, scaled into the box.
  void Draw(Canvas& canvas, double left, double top, double right, double bottom) const;
  // A 24-bit Windows bitmap file of width x height pixels, on white.
  std::vector<std::uint8_t> ToBmp(int width, int height) const;

 private:
  Format format_ = Format::Svg;
  std::shared_ptr<void> handle_;  // the SVG document (RsvgHandle)
  double width_ = 0, height_ = 0;
};

}  // namespace gdi
