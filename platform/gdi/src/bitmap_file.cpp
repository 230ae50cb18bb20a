/*
 * Converts a picture file by drawing it on a Canvas, playing the resulting Picture onto a white
 * Raster of the same pixel size and encoding that as BMP.
 */
#include "gdi/bitmap_file.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <iterator>

#include "gdi/canvas.h"
#include "gdi/picture.h"
#include "gdi/raster.h"
#include "gdi/types.h"

namespace gdi {

BitmapFile LoadBitmapFile(const std::string& path) {
  BitmapFile out;
  // Supplies the pixel size that picture, box and raster share; undecodable contents surface
  // later, as DrawBitmap's exception.
  if (!gdk_pixbuf_get_file_info(path.c_str(), &out.width, &out.height) || out.width <= 0 || out.height <= 0)
    throw GdiError(path + ": not a picture file");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // Drawn onto white at its own size, so the bitmap carries no transparency.
  Picture picture(out.width, out.height);
  {
    Canvas canvas(picture);
    canvas.DrawBitmap(bytes, 0, 0, out.width, out.height);
  }
  Raster raster(out.width, out.height, true, 96, 96);
  raster.Play(picture, out.width, out.height);
  out.bmp = raster.EncodeBmp();
  return out;
}

}  // namespace gdi
