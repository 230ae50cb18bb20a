/*
 * Turns EMF, WMF or SVG bytes into one drawable SVG document. Loading sniffs the format, converts
 * EMF and WMF to SVG text, then hands the text to librsvg, whose handle the Metafile keeps with a
 * size in points. Drawing only records an operation on a canvas, so rendering happens later, when
 * the picture is replayed. Failures on the way surface as GdiError with the file's name in front.
 */
#include "gdi/metafile.h"

#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gdi/canvas.h"
#include "gdi/picture.h"
#include "gdi/raster.h"
#include "gdi/types.h"

namespace gdi {
namespace {

// Reads four bytes as a little-endian number with no bounds check, so callers test the size first.
// The top byte is widened before its shift because a value of 0x80 or more would not fit a signed
// int.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

bool IsEmf(const std::vector<std::uint8_t>& b) {
  // The size test comes first, so the reads at offsets 0 and 40 stay inside the buffer.
  return b.size() >= 88 && Le32(b, 0) == 1 && std::memcmp(&b[40], " EMF", 4) == 0;
}

bool IsWmf(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 22 && Le32(b, 0) == 0x9AC6CDD7u) return true;  // with the placeable header
  // Without the placeable header the file starts with the plain one: type 1 or 2, then a header
  // length of 9 words, which is the 18 bytes asked for here.
  return b.size() >= 18 && (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0;
}

std::string EmfToSvg(const std::vector<std::uint8_t>& b, const std::string& name) {
  generatorOptions options{};
  options.svgDelimiter = true;
  options.emfplus = true;
  char* out = nullptr;
  size_t length = 0;
  // The converter takes a non-const pointer, so it works on a copy and the caller's bytes stay as
  // they are.
  std::vector<char> copy(b.begin(), b.end());
  if (!emf2svg(copy.data(), copy.size(), &out, &length, &options) || !out) {
    std::free(out);
    throw GdiError(name + ": the EMF file could not be read");
  }
  std::string svg(out, length);
  std::free(out);
  return svg;
}

std::string WmfToSvg(const std::vector<std::uint8_t>& b, const std::string& name) {
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf_svg_function;
  if (wmf_api_create(&api, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL, &options) != wmf_E_None)
    throw GdiError(name + ": the WMF reader could not start");
  char* text = nullptr;
  size_t length = 0;
  // The memory stream owns growing storage behind text and length; both are dependable only once
  // the stream is flushed or closed.
  FILE* out = open_memstream(&text, &length);
  std::vector<unsigned char> copy(b.begin(), b.end());
  wmfD_Rect bbox{};
  bool ok = out && wmf_mem_open(api, copy.data(), static_cast<long>(copy.size())) == wmf_E_None &&
            wmf_scan(api, 0, &bbox) == wmf_E_None;
  if (ok) {
    wmf_svg_t* svg = WMF_SVG_GetData(api);
    svg->out = wmf_stream_create(api, out);
    svg->Description = const_cast<char*>("metafile");
    svg->bbox = bbox;
    unsigned int w = 0, h = 0;
    // Asks for the size at 72 units to the inch, so the SVG's width and height come out in points.
    wmf_display_size(api, &w, &h, 72, 72);
    svg->width = w;
    svg->height = h;
    ok = wmf_play(api, 0, &bbox) == wmf_E_None;
  }
  // The player goes first, while the FILE its output stream writes to is still open; closing the
  // FILE then settles text and length for the copy below.
  wmf_api_destroy(api);
  if (out) std::fclose(out);
  std::string svg = ok && text ? std::string(text, length) : std::string();
  std::free(text);
  if (svg.empty()) throw GdiError(name + ": the WMF file could not be read");
  return svg;
}

RsvgHandle* Rsvg(const std::shared_ptr<void>& h) { return static_cast<RsvgHandle*>(h.get()); }

}  // namespace

Metafile Metafile::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw GdiError(path + ": " + std::strerror(errno));
  // The second, empty iterator marks the end of the stream, so the whole file is read.
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  return FromBytes(bytes, path);
}

Metafile Metafile::FromBytes(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  Metafile m;
  std::string svg;
  if (IsEmf(bytes)) {
    m.format_ = Format::Emf;
    svg = EmfToSvg(bytes, name);
  } else if (IsWmf(bytes)) {
    m.format_ = Format::Wmf;
    svg = WmfToSvg(bytes, name);
  } else if (std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 4096)).find("<svg") !=
             std::string::npos) {
    m.format_ = Format::Svg;
    svg.assign(bytes.begin(), bytes.end());
  } else {
    throw GdiError(name + ": not an EMF, WMF or SVG file");
  }
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!h) {
    std::string why = err ? err->message : "unreadable";
    if (err) g_error_free(err);
    throw GdiError(name + ": " + why);
  }
  // The deleter drops the GLib reference when the last copy goes, so Metafile copies and recorded
  // drawing operations can share one handle.
  m.handle_ = std::shared_ptr<void>(h, [](void* p) { g_object_unref(p); });
  gdouble w = 0, hgt = 0;
  // A document without a fixed size, such as one with only a viewBox, is measured against a 100 x
  // 100 viewport instead, and 100 stands in for a side that still has no extent. Both sides are
  // therefore positive afterwards.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt) || w <= 0 || hgt <= 0) {
    RsvgRectangle viewport{0, 0, 100, 100}, ink, logical;
    rsvg_handle_get_geometry_for_layer(h, nullptr, &viewport, &ink, &logical, nullptr);
    w = logical.width > 0 ? logical.width : 100;
    hgt = logical.height > 0 ? logical.height : 100;
  }
  // Pixels at 96 to the inch, as the SVG reader counts them.
  m.width_ = w * 72 / 96;
  m.height_ = hgt * 72 / 96;
  return m;
}

void Metafile::Draw(Canvas& canvas, double left, double top, double right, double bottom) const {
  // The operation holds its own reference, so the picture may be replayed after this Metafile is
  // gone.
  std::shared_ptr<void> handle = handle_;
  canvas.AddOperation([handle, left, top, right, bottom](void* p) {
    auto* cr = static_cast<cairo_t*>(p);
    cairo_save(cr);
    RsvgRectangle viewport{left, top, right - left, bottom - top};
    rsvg_handle_render_document(Rsvg(handle), cr, &viewport, nullptr);
    cairo_restore(cr);
  });
}

std::vector<std::uint8_t> Metafile::ToBmp(int width, int height) const {
  if (width <= 0 || height <= 0) throw GdiError("Invalid image size");
  Picture picture(width, height);
  {
    Canvas canvas(picture);
    Draw(canvas, 0, 0, width, height);
  }
  // Picture and raster have the same size, so Play scales by 1 and one picture unit is one pixel.
  Raster raster(width, height, true, 96, 96);
  raster.Play(picture, width, height);
  return raster.EncodeBmp();
}

}  // namespace gdi
