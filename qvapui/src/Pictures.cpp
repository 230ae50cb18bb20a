// The library's pictures under res://qvapui.dll/GIF/<NAME>. The spacer is a real GIF; the
// button and menu pictures are small vector drawings (served as SVG), each in its normal,
// highlighted and disabled colours, so pages show their buttons without bitmap files.
#include <string>
#include <string_view>

#include "web/resources.h"

namespace qvapui {
namespace {

// A 1 by 1 transparent GIF.
constexpr unsigned char kTransparentGif[] = {
    'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, '!', 0xF9, 4, 1, 0, 0, 0,
    0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};

struct Drawing {
  const char* name;
  int width, height;
  const char* path;  // SVG path data, drawn in the form's colour
};

constexpr Drawing kDrawings[] = {
    {"BACKBUTTON", 24, 22, "M15 5 L8 11 L15 17 Z"},
    {"FRONTBUTTON", 24, 22, "M9 5 L16 11 L9 17 Z"},
    {"HOMEBUTTON", 24, 22, "M12 4 L4 11 H7 V18 H10 V14 H14 V18 H17 V11 H20 Z"},
    {"REFRESHBUTTON", 24, 22, "M12 5 A6 6 0 1 0 18 11 H16 A4 4 0 1 1 12 7 V9 L16 6 L12 3 Z"},
    {"HELPBUTTON", 24, 22, "M9 8 A3 3 0 1 1 13 11 V13 H11 V10 A1.5 1.5 0 1 0 9.5 8.5 Z M11 15 H13 V17 H11 Z"},
    {"MOREBUTTON", 20, 20, "M6 7 L10 11 L14 7 Z M6 11 L10 15 L14 11 Z"},
    {"BROWSERBUTTON", 22, 22, "M4 6 H18 V16 H4 Z M6 9 V14 H16 V9 Z"},
    {"GOBUTTON", 22, 22, "M8 5 L15 11 L8 17 Z"},
    {"STOPBUTTON", 22, 22, "M6 6 H16 V16 H6 Z"},
};

struct Form {
  const char* suffix;
  const char* colour;
};

std::string Svg(const Drawing& d, const char* colour) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(d.width) + "\" height=\"" +
         std::to_string(d.height) + "\" viewBox=\"0 0 " + std::to_string(d.width) + " " + std::to_string(d.height) +
         "\"><path fill=\"" + colour + "\" d=\"" + d.path + "\"/></svg>";
}

}  // namespace

void RegisterPictures(web::ResourceRegistry& registry) {
  constexpr std::string_view lib = "qvapui.dll";
  registry.Register(lib, "GIF/TRANSPARENT",
                    std::string(reinterpret_cast<const char*>(kTransparentGif), sizeof kTransparentGif), "gif");
  for (const Drawing& d : kDrawings) {
    for (const Form& f : {Form{"", "#E6E6E6"}, Form{"HILITE", "#FFFFFF"}, Form{"DISABLE", "#8C9CC8"}})
      registry.Register(lib, std::string("GIF/") + d.name + f.suffix, Svg(d, f.colour), "svg");
  }
  const Drawing arrow{"MENUARROW", 17, 10, "M6 2 L11 5 L6 8 Z"};
  registry.Register(lib, "GIF/MENUARROW", Svg(arrow, "#000000"), "svg");
  const Drawing bullet{"BULLET", 6, 7, "M1 1 H5 V6 H1 Z"};
  registry.Register(lib, "GIF/BULLET", Svg(bullet, "#31619C"), "svg");
}

}  // namespace qvapui
