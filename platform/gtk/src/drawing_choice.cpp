// The drawing chosen for the machine (drawing_choice.h).
#include "drawing_choice.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace gtk {

bool HasRenderNode(const std::string& driFolder) {
  std::error_code ec;
  // With the error code overloads a missing or unreadable folder throws nothing: the loop ends,
  // the answer is false, and ChooseDrawing then asks for processor drawing as on a machine without
  // a node.
  for (std::filesystem::directory_iterator it(driFolder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

void ChooseDrawing(const std::string& driFolder) {
  if (HasRenderNode(driFolder)) return;
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  setenv("GDK_GL", "disable", 0);
}

}  // namespace gtk
