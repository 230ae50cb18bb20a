// The page side of grids (renderer.h): the script and style sheet in js/, compiled in.
#include "grid/renderer.h"

namespace grid {

std::string_view RendererScript() {
  static constexpr std::string_view kScript =
#include "grid.js.inc"
      ;
  return kScript;
}

std::string_view RendererStyles() {
  static constexpr std::string_view kStyles =
#include "grid.css.inc"
      ;
  return kStyles;
}

}  // namespace grid
