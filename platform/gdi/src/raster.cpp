/*
 * Renders a Picture onto a white cairo surface and encodes the pixels as PNG, PCX or BMP. The
 * surface is 24-bit colour in either mode; the 1-bit mode takes effect only when Pixel reads a
 * value back. The three encoders go through Pixel, so they agree on what is black and white. Play
 * comes before encoding, otherwise the output is a blank white image.
 */
#include "gdi/raster.h"

#include <cairo.h>
#include <png.h>

#include <cmath>
#include <cstring>

#include "gdi/picture.h"

namespace gdi {
namespace {

cairo_surface_t* Surf(void* p) { return static_cast<cairo_surface_t*>(p); }

// The 1-bit format keeps a pixel white when its luminance is at least half.
bool IsWhite(Colour c) { return c.r * 299 + c.g * 587 + c.b * 114 >= 128 * 1000; }

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}

void Put16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// Run-length coding of PCX: runs of up to 63 equal bytes as 0xC0 | count, value; a single
// byte below 0xC0 stands for itself.
void PcxEncodeLine(const std::uint8_t* line, std::size_t n, std::vector<std::uint8_t>& out) {
  // A run stops at 63 because the count has six bits: 70 zero bytes become 0xFF 0x00 0xC7 0x00. A
  // lone byte of 0xC0 or more would read as a count, so 0xC5 is written as 0xC1 0xC5.
  std::size_t i = 0;
  while (i < n) {
    std::uint8_t v = line[i];
    std::size_t run = 1;
    while (i + run < n && line[i + run] == v && run < 63) ++run;
    if (run > 1 || v >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
    out.push_back(v);
    i += run;
  }
}

}  // namespace

Raster::Raster(int width, int height, bool trueColour, int dpiX, int dpiY)
    : width_(width), height_(height), trueColour_(trueColour), dpiX_(dpiX), dpiY_(dpiY) {
  // The upper limit of 32767 also keeps the size arithmetic in EncodeBmp within 32 bits.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
    throw GdiError("Invalid image size " + std::to_string(width) + " x " + std::to_string(height));
  auto* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // The destructor does not run when a constructor throws, so the failed surface is released
    // here.
    cairo_surface_destroy(s);
    throw GdiError("Out of memory for an image of " + std::to_string(width) + " x " + std::to_string(height));
  }
  surface_ = s;
  // A new RGB24 surface starts out black; painting it gives pictures a white page.
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
}

Raster::~Raster() { cairo_surface_destroy(Surf(surface_)); }

void Raster::Play(const Picture& picture, int width, int height) {
  cairo_t* cr = cairo_create(Surf(surface_));
  // An empty picture would divide by zero, so it leaves the surface as it is.
  if (picture.width() > 0 && picture.height() > 0) {
    cairo_scale(cr, width / picture.width(), height / picture.height());
    picture.Replay(cr);
  }
  cairo_destroy(cr);
  // Pixel reads the surface memory directly, so pending drawing has to reach it first.
  cairo_surface_flush(Surf(surface_));
}

// Expects x and y inside the image; nothing is checked here. Rows are found by cairo's stride,
// which may be longer than the pixels need.
Colour Raster::Pixel(int x, int y) const {
  auto* s = Surf(surface_);
  const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                           y * cairo_image_surface_get_stride(s));
  // RGB24 packs a pixel into a native 32-bit word with red in bits 16 to 23, so shifting gives the
  // right channels on either byte order.
  std::uint32_t p = row[x];
  Colour c{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p)};
  // Pure green weighs 255 * 587 = 149685, above 128000, and turns white; pure red weighs 76245 and
  // turns black.
  if (!trueColour_) return IsWhite(c) ? Colour::White() : Colour{};
  return c;
}

std::vector<std::uint8_t> Raster::EncodePng() const {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw GdiError("The PNG encoder could not start");
  }
  std::vector<std::uint8_t> row;
  // An error in the libpng calls below jumps back here, where both structs are freed before the
  // exception leaves.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw GdiError("The PNG image could not be written");
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, width_, height_, trueColour_ ? 8 : 1,
               trueColour_ ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // PNG stores pixels per metre: 300 dpi gives 11811.
  png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(dpiX_ / 0.0254)),
               static_cast<png_uint_32>(std::lround(dpiY_ / 0.0254)), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // One-bit rows are rounded up to whole bytes, so 17 pixels take 3.
  row.resize(trueColour_ ? std::size_t(width_) * 3 : (std::size_t(width_) + 7) / 8);
  for (int y = 0; y < height_; ++y) {
    // The 1-bit branch only sets bits, so those of the previous row must be cleared.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width_; ++x) {
      Colour c = Pixel(x, y);
      if (trueColour_) {
        row[3 * x] = c.r; row[3 * x + 1] = c.g; row[3 * x + 2] = c.b;
      } else if (c.r) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Testing one channel
        // is enough, as Pixel returns just two colours in this mode.
        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<std::uint8_t> Raster::EncodePcx() const {
  int planes = trueColour_ ? 3 : 1;
  int bytesPerLine = trueColour_ ? width_ : (width_ + 7) / 8;
  bytesPerLine += bytesPerLine % 2;  // scan lines have an even length
  std::vector<std::uint8_t> out(128, 0);
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version 3.0 with palette information
  out[2] = 1;   // run-length coding
  out[3] = trueColour_ ? 8 : 1;
  // The header holds the last column and row, not the size: 17 pixels wide is stored as 16.
  Put16(out, 8, width_ - 1);
  Put16(out, 10, height_ - 1);
  Put16(out, 12, dpiX_);
  Put16(out, 14, dpiY_);
  // The 16-colour palette: black and white for the 1-bit format.
  std::memset(&out[16 + 3], 0xFF, 3);
  out[65] = static_cast<std::uint8_t>(planes);
  Put16(out, 66, bytesPerLine);
  Put16(out, 68, trueColour_ ? 1 : 2);
  std::vector<std::uint8_t> line(bytesPerLine);
  for (int y = 0; y < height_; ++y) {
    // Colour lines are stored plane by plane, all reds, then greens, then blues. Each plane is
    // encoded on its own, so no run crosses from one into the next, and the padding byte is
    // encoded with it.
    for (int plane = 0; plane < planes; ++plane) {
      std::fill(line.begin(), line.end(), 0);
      for (int x = 0; x < width_; ++x) {
        Colour c = Pixel(x, y);
        if (trueColour_) line[x] = plane == 0 ? c.r : plane == 1 ? c.g : c.b;
        else if (c.r) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      PcxEncodeLine(line.data(), line.size(), out);
    }
  }
  return out;
}

std::vector<std::uint8_t> Raster::EncodeBmp() const {
  // Rows are padded to a multiple of four bytes: 5 pixels need 15 and take 16.
  const int rowBytes = (width_ * 3 + 3) & ~3;
  // The largest image, 32767 square, needs 3221127222 bytes, which fits an unsigned 32-bit number
  // but not a signed one.
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(rowBytes) * static_cast<std::uint32_t>(height_);
  // Zero filling also covers the row padding and the header fields not set below.
  std::vector<std::uint8_t> bmp(size, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width_));
  put32(22, static_cast<std::uint32_t>(height_));
  bmp[26] = 1;
  bmp[28] = 24;
  put32(38, static_cast<std::uint32_t>(std::lround(dpiX_ / 0.0254)));
  put32(42, static_cast<std::uint32_t>(std::lround(dpiY_ / 0.0254)));
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* out = &bmp[54 + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes)];
    for (int x = 0; x < width_; ++x) {
      // A positive height means the rows run bottom-up, so the first row written is the image's
      // last.
      Colour c = Pixel(x, height_ - 1 - y);
      out[3 * x] = c.b;
      out[3 * x + 1] = c.g;
      out[3 * x + 2] = c.r;
    }
  }
  return bmp;
}

}  // namespace gdi
