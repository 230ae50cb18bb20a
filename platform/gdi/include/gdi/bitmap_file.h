// Picture files (BMP, PNG, JPEG, GIF and whatever gdk-pixbuf reads) as Windows bitmap files,
// the form drawing lists carry them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

struct BitmapFile {
  std::vector<std::uint8_t> bmp;  // a 24-bit Windows bitmap file
  int width = 0, height = 0;      // pixels
};

// Throws GdiError naming the file when it is missing or no picture.
BitmapFile LoadBitmapFile(const std::string& path);

}  // namespace gdi
