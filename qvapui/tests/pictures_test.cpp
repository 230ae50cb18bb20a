// The library's pictures: every name of the resource table is served under GIF/ (without
// regard to case), holds the format its family uses and has its size; and each theme folder of
// the install tree holds the pictures its pages name, as real GIFs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Pages.h"
#include "web/resources.h"

namespace qvapui {
namespace {

// The numbers default to zero, so a result that carries only a format, such as {"unknown"}, has
// size 0 by 0 and fails the size checks as well as the format check.
struct Size {
  std::string format;
  unsigned width = 0, height = 0;
};

// Reads two bytes, low byte first, as GIF and BMP store them: 18 00 gives 24. The casts matter
// because a plain char may be signed, and a byte of 0x80 or more would then spread its sign over
// the upper bits. Nothing is bounds-checked here; the caller must know that at + 1 lies inside the
// string.
unsigned Le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
// High byte first, the order PNG uses. The caller must have at least four bytes from at onwards.
unsigned Be32(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) << 24 | static_cast<unsigned char>(b[at + 1]) << 16 |
         static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]);
}

// The format and size from the picture's own header.
Size Probe(const std::string& b) {
  // Each size test covers the furthest byte its branch reads, here byte 9, so short or empty input
  // falls through to "unknown". Only the 89a signature counts as "gif"; a GIF87a file would be
  // reported as unknown.
  if (b.size() > 10 && b.compare(0, 6, "GIF89a") == 0) return {"gif", Le16(b, 6), Le16(b, 8)};
  // Byte 0 of the PNG signature is not a letter, so the comparison starts at 1. The IHDR chunk
  // comes first in a PNG, which fixes width at offset 16 and height at 20.
  if (b.size() > 24 && b.compare(1, 3, "PNG") == 0) return {"png", Be32(b, 16), Be32(b, 20)};
  if (b.size() > 30 && b.compare(0, 2, "BM") == 0) {
    // Offset 28 holds the bits per pixel. Any other depth gets a format name of its own, so that
    // the failure message tells the reason.
    if (Le16(b, 28) != 24) return {"bmp-not-24-bit"};
    // Both fields are 32 bits wide in the file; the low halves are enough for pictures under 65536
    // pixels a side.
    return {"bmp", Le16(b, 18), Le16(b, 22)};
  }
  if (b.size() > 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) {
    // A JPEG has no fixed place for its size, so the loop walks the segments after the two-byte
    // start marker until it meets a frame header. The bound keeps at + 8, the last byte read
    // below, inside the data. If the data ends first, the result is "unknown".
    for (std::size_t at = 2; at + 9 < b.size();) {
      if (static_cast<unsigned char>(b[at]) != 0xFF) return {"jpeg-damaged"};
      unsigned marker = static_cast<unsigned char>(b[at + 1]);
      unsigned length = static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]);
      // These markers open the baseline, extended and progressive frame headers. The header stores
      // height before width, hence the width is taken from the later bytes, 7 and 8.
      if (marker >= 0xC0 && marker <= 0xC2)
        return {"jpeg", static_cast<unsigned char>(b[at + 7]) << 8 | static_cast<unsigned char>(b[at + 8]),
                static_cast<unsigned char>(b[at + 5]) << 8 | static_cast<unsigned char>(b[at + 6])};
      // The length counts its own two bytes but not the marker's, so 2 is added: a segment at 2
      // with length 16 leads to the next one at 20. The step is at least 2, so the loop always
      // moves on.
      at += 2 + length;
    }
  }
  return {"unknown"};
}

// One row of the table: the name as it follows GIF/ in the address, including .PNG where the name
// has it, and what Probe must report for its bytes.
struct Expected {
  std::string name;
  std::string format;
  unsigned width, height;
};

// The resource table's 93 pictures by family.
std::vector<Expected> Table() {
  // The families add up as 15 + 3 + 6 from the button loops, 39 from the .PNG loop and 30 single
  // rows, which makes 93. A picture added to or removed from any of them also changes the count
  // the first test asserts.
  std::vector<Expected> t;
  for (const char* b : {"BACKBUTTON", "FRONTBUTTON", "HELPBUTTON", "HOMEBUTTON", "REFRESHBUTTON"})
    for (const char* form : {"", "HILITE", "DISABLE"}) t.push_back({std::string(b) + form, "gif", 24, 22});
  for (const char* form : {"", "HILITE", "DISABLE"})
    t.push_back({std::string("MOREBUTTON") + form, "gif", 20, 20});
  for (const char* b : {"BROWSERBUTTON", "GOBUTTON", "STOPBUTTON"})
    for (const char* form : {"", "HILITE"}) t.push_back({std::string(b) + form, "gif", 22, 22});
  struct Pp {
    const char* stem;
    unsigned w, h;
    // Whether the stem has a _DISABLED picture. Six of the eleven do, so the loop yields 11 * 3 +
    // 6 = 39 names.
    bool disabled;
  };
  for (const Pp& p : {Pp{"PRINTIMG", 35, 27, false}, Pp{"PORTRAIT", 30, 27, true}, Pp{"LANDSCAPE", 34, 27, true},
                      Pp{"SETTINGS", 31, 27, false}, Pp{"HEADERIMG", 36, 27, false}, Pp{"ZOOMWIDTH", 35, 27, false},
                      Pp{"ZOOMPAGE", 36, 27, false}, Pp{"LEFT", 30, 30, true}, Pp{"LEFTMOST", 30, 30, true},
                      Pp{"RIGHT", 30, 30, true}, Pp{"RIGHTMOST", 30, 30, true}}) {
    for (const char* form : {"", "_HOVER", "_DOWN", "_DISABLED"}) {
      // The conversion to std::string makes this a comparison of text; two const char* would be
      // compared by address.
      if (std::string(form) == "_DISABLED" && !p.disabled) continue;
      t.push_back({std::string(p.stem) + form + ".PNG", "png", p.w, p.h});
    }
  }
  const Expected rest[] = {
      {"DIVIDER.PNG", "png", 2, 31}, {"TB_BACK.PNG", "png", 6, 31}, {"TB_CENTRE.PNG", "png", 438, 31},
      {"RESIZE_HORIZONTAL.PNG", "png", 19, 19}, {"RESIZE_VERTICAL.PNG", "png", 19, 19},
      {"PRINT-NORMAL", "gif", 61, 27}, {"PORTRAIT-NORMAL", "gif", 75, 27}, {"LANDSCAPE-NORMAL", "gif", 89, 27},
      {"IDR_MENUPOINT", "gif", 15, 19}, {"IDR_MENUPOINTHILITE", "gif", 15, 19},
      {"IDR_MENUPOINTDISABLED", "gif", 15, 19}, {"IDR_MENUSEPERATOR", "gif", 400, 3},
      {"IDR_FOOTERSEPERATOR", "gif", 7, 19}, {"IDR_TOOLBARBGLEFT", "gif", 6, 53},
      {"IDR_TOOLBARBGRIGHT", "gif", 6, 53}, {"IDR_TOOLBARBGCENTER", "gif", 15, 53},
      {"IDR_KEYBOARD", "gif", 512, 57}, {"MENUARROW", "gif", 17, 10}, {"BULLET", "gif", 6, 7},
      {"DOCK", "gif", 13, 13}, {"UNDOCK", "gif", 13, 13}, {"WAITING", "gif", 11, 11},
      {"WAITING-DISABLED", "gif", 11, 11}, {"TRANSPARENT", "gif", 1, 1}, {"BACK", "bmp", 9, 9},
      {"BACK-DISABLED", "bmp", 9, 9}, {"FRONT", "bmp", 9, 9}, {"FRONT-DISABLED", "bmp", 9, 9},
      {"CLOSE", "bmp", 8, 8}, {"MENUHEADER", "jpeg", 237, 15}};
  t.insert(t.end(), std::begin(rest), std::end(rest));
  return t;
}

TEST(Pictures, EveryPictureOfTheTableHasItsFormatAndSize) {
  web::ResourceRegistry registry;
  RegisterPages(registry);
  auto table = Table();
  // Guards the loop below: a row dropped from the table by mistake would otherwise just go
  // unchecked.
  ASSERT_EQ(table.size(), 93u);
  for (const Expected& e : table) {
    auto found = registry.FindUrl("res://qvapui.dll/GIF/" + e.name);
    // This has to be an ASSERT, since the lines below dereference the result and must not run on
    // an empty optional.
    ASSERT_TRUE(found.has_value()) << e.name;
    Size got = Probe(found->content);
    EXPECT_EQ(got.format, e.format) << e.name;
    EXPECT_EQ(got.width, e.width) << e.name;
    EXPECT_EQ(got.height, e.height) << e.name;
    EXPECT_EQ(found->type, e.format) << e.name;  // served with the type of its bytes
  }
  // Names are matched without regard to case, and the relative form of the library's pages.
  EXPECT_EQ(registry.FindUrl("res://qvapui.dll/gif/printimg_hover.png")->content,
            registry.FindUrl("res://qvapui.dll/GIF/PRINTIMG_HOVER.PNG")->content);
  // An unknown name must give an empty result, not some substitute picture, or the lookups above
  // would prove little.
  EXPECT_FALSE(registry.FindUrl("res://qvapui.dll/GIF/NOSUCHPICTURE").has_value());
}

// The forms of a button share format and size, so the table test would still pass if one picture
// were served under two names. Comparing the bytes catches that.
TEST(Pictures, DifferentFormsOfAButtonDiffer) {
  web::ResourceRegistry registry;
  RegisterPages(registry);
  auto content = [&](const char* name) { return registry.FindUrl(std::string("res://qvapui.dll/GIF/") + name)->content; };
  EXPECT_NE(content("BACKBUTTON"), content("BACKBUTTONHILITE"));
  EXPECT_NE(content("BACKBUTTON"), content("BACKBUTTONDISABLE"));
  EXPECT_NE(content("BACKBUTTON"), content("FRONTBUTTON"));
  EXPECT_NE(content("LEFT.PNG"), content("LEFT_DISABLED.PNG"));
}

TEST(ThemePictures, EveryThemeHoldsThePicturesItsPagesName) {
  for (const char* theme : {"default", "slate"}) {
    // These pictures are read from disk and not through the registry. BV_QVAPUI_APP_DIR must be
    // defined at compile time as the root that holds Cache/UI/Themes.
    std::filesystem::path folder = std::filesystem::path(BV_QVAPUI_APP_DIR) / "Cache/UI/Themes" / theme;
    for (const char* stem : {"back", "forward", "home", "help"}) {
      for (const char* form : {"-normal.gif", "-over.gif", "-disabled.gif"}) {
        // A missing file needs no check of its own: the stream yields no bytes, Probe answers
        // "unknown", and the expectations fail with the theme and file name while the loop goes on
        // to the rest.
        std::ifstream in(folder / (std::string(stem) + form), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        Size got = Probe(bytes.str());
        EXPECT_EQ(got.format, "gif") << theme << " " << stem << form;
        EXPECT_EQ(got.width, 24u) << theme << " " << stem << form;
        EXPECT_EQ(got.height, 22u) << theme << " " << stem << form;
      }
    }
    // For these only the format is checked, so their sizes may differ between themes without
    // failing the test.
    for (const char* name : {"more-normal.gif", "more-over.gif", "more-disabled.gif", "update-chevron-normal.gif",
                             "update-chevron-over.gif", "update-chevron-disabled.gif", "help-options-arrow.gif",
                             "help-back-normal.gif", "help-back-disabled.gif", "help-forward-normal.gif",
                             "help-forward-disabled.gif"}) {
      std::ifstream in(folder / name, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      EXPECT_EQ(Probe(bytes.str()).format, "gif") << theme << " " << name;
    }
  }
  // The two themes draw their buttons in their own colours.
  auto read = [](const char* theme) {
    std::ifstream in(std::filesystem::path(BV_QVAPUI_APP_DIR) / "Cache/UI/Themes" / theme / "back-normal.gif",
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  // If both files were missing, the two strings would be empty and equal, so this fails in that
  // case too.
  EXPECT_NE(read("default"), read("slate"));
}

}  // namespace
}  // namespace qvapui
