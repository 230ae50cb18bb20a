/*
 * Writes pictures as SVG, PDF or EPS through a cairo stream surface that appends its output to the
 * document's own byte buffer. Pages are added first, outlines go to an open PDF, and Finish closes
 * the surface and returns the bytes. Once finished, further pages and outlines are ignored.
 */
#include "gdi/vector_document.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>

#include "gdi/picture.h"
#include "gdi/types.h"

namespace gdi {
namespace {

cairo_surface_t* Surf(void* p) { return static_cast<cairo_surface_t*>(p); }

cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

VectorDocument::VectorDocument(VectorFormat format) : format_(format) {
  // The first page's size is set when it is added; 1 x 1 until then.
  cairo_surface_t* s = nullptr;
  switch (format) {
    // The surface keeps a raw pointer to bytes_, so this object must stay at its address while the
    // surface lives.
    case VectorFormat::Svg: s = cairo_svg_surface_create_for_stream(Collect, &bytes_, 1, 1); break;
    case VectorFormat::Pdf: s = cairo_pdf_surface_create_for_stream(Collect, &bytes_, 1, 1); break;
    case VectorFormat::Eps:
      s = cairo_ps_surface_create_for_stream(Collect, &bytes_, 1, 1);
      cairo_ps_surface_set_eps(s, 1);
      break;
  }
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw GdiError("The vector document could not be started");
  }
  surface_ = s;
}

VectorDocument::~VectorDocument() {
  // Destroying an unfinished surface can still write to bytes_, which exists until this body has
  // ended.
  if (surface_) cairo_surface_destroy(Surf(surface_));
}

void VectorDocument::AddPage(const Picture& picture, double widthPoints, double heightPoints) {
  // Only PDF takes several pages; a second one for SVG or EPS is dropped without an error.
  if (finished_ || (format_ != VectorFormat::Pdf && pages_ > 0)) return;
  if (format_ == VectorFormat::Pdf) cairo_pdf_surface_set_size(Surf(surface_), widthPoints, heightPoints);
  else if (format_ == VectorFormat::Eps) cairo_ps_surface_set_size(Surf(surface_), widthPoints, heightPoints);
  else {
    // An SVG surface has its size at creation: start again with the right one.
    cairo_surface_destroy(Surf(surface_));
    // Cleared after the old surface is destroyed, as that may write its closing output, and before
    // the new one starts.
    bytes_.clear();
    surface_ = cairo_svg_surface_create_for_stream(Collect, &bytes_, widthPoints, heightPoints);
  }
  cairo_t* cr = cairo_create(Surf(surface_));
  if (picture.width() > 0 && picture.height() > 0) {
    // Stretches the picture to the page, each axis by itself: 200 units on 100 points scale by
    // 0.5.
    cairo_scale(cr, widthPoints / picture.width(), heightPoints / picture.height());
    picture.Replay(cr);
  }
  cairo_show_page(cr);
  cairo_destroy(cr);
  ++pages_;
}

int VectorDocument::AddOutline(int parent, const std::string& title, const std::string& link, bool open) {
  if (format_ != VectorFormat::Pdf || finished_) return 0;
  std::string attrs = link.empty() ? "page=1" : link;
  // A bare name such as intro becomes dest='intro'; text holding an equals sign passes as
  // ready-made attributes.
  if (attrs.find('=') == std::string::npos) attrs = "dest='" + attrs + "'";
  return cairo_pdf_surface_add_outline(Surf(surface_), parent, title.c_str(), attrs.c_str(),
                                       open ? CAIRO_PDF_OUTLINE_FLAG_OPEN : cairo_pdf_outline_flags_t(0));
}

std::vector<std::uint8_t> VectorDocument::Finish() {
  if (!finished_) {
    cairo_surface_finish(Surf(surface_));
    if (cairo_surface_status(Surf(surface_)) != CAIRO_STATUS_SUCCESS)
      throw GdiError(std::string("The vector document failed: ") +
                     cairo_status_to_string(cairo_surface_status(Surf(surface_))));
    // Set only after success, so a call after a failure throws again instead of returning a
    // partial document.
    finished_ = true;
  }
  return bytes_;
}

}  // namespace gdi
