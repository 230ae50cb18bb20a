// The library's pictures under res://qvapui.dll/GIF/<NAME>. They are drawn at build time from
// the vector sources in pictures/library.pics (pictures/maker.cpp) and compiled in as one
// table of encoded GIF, PNG, BMP and JPEG bytes; each is served with the type of its bytes.
#include <string>
#include <string_view>

#include "web/resources.h"

namespace qvapui {
namespace {

struct PictureBytes {
  const char* name;
  const char* type;  // "gif", "png", "bmp", "jpeg"
  const unsigned char* bytes;
  std::size_t size;
};

#include "pictures.inc"

}  // namespace

void RegisterPictures(web::ResourceRegistry& registry) {
#ifndef QVAPUI_NO_PICTURES
  for (const PictureBytes& p : kPictures)
    registry.Register("qvapui.dll", std::string("GIF/") + p.name,
                      std::string(reinterpret_cast<const char*>(p.bytes), p.size), p.type);
#else
  (void)registry;
#endif
}

}  // namespace qvapui
