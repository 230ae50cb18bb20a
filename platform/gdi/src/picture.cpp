/*
 * Replays a recorded list of drawing operations onto a cairo context.
 */
#include "gdi/picture.h"

#include <cairo.h>

namespace gdi {

Picture::Picture(double width, double height)
    : ops_(std::make_shared<std::vector<Operation>>()), width_(width), height_(height),
      physicalWidth_(width), physicalHeight_(height) {}

void Picture::Replay(void* cairo) const {
  auto* cr = static_cast<cairo_t*>(cairo);
  cairo_save(cr);
  // Clips to the picture's bounds; the save and restore keep clip and line style from leaking to
  // the caller.
  cairo_rectangle(cr, 0, 0, width_, height_);
  cairo_clip(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const Operation& op : *ops_) op(cr);
  cairo_restore(cr);
}

}  // namespace gdi
