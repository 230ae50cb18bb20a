// Metafiles placed in a chart: each format's red square lands in its box, as a BITMAP row in
// the drawing list (and so in the PNG) and as vector drawing in the SVG; the client's own
// bitmaps, lines and drawing rows.
#include <gtest/gtest.h>

#include <fstream>

#include "com/error.h"
#include "com/safearray.h"
#include "plotara/Dwi.h"
#include "gdi/raster.h"
#include "plotara/MemDrainRaster.h"
#include "testing/temp_dir.h"
#include "workspace/WSEngine.h"

namespace {

using com::Variant;
using plotara::Vector;

// Low byte first, as these formats store numbers: 1440 is 0x05A0 and is written as A0 05.
void Put16(std::vector<std::uint8_t>& b, int v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); }
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i))); }

// A one-inch square filled red, with the placeable header.
std::vector<std::uint8_t> RedWmf() {
  // Builds the file in two parts: the placeable header goes straight into b, while the records are
  // collected in rec because the standard header needs their total size.
  std::vector<std::uint8_t> b;
  Put32(b, 0x9AC6CDD7u);
  std::vector<int> head = {0, 0, 0, 1440, 1440, 1440};  // handle, left, top, right, bottom, units an inch
  for (int v : head) Put16(b, v);
  Put32(b, 0);
  std::uint16_t sum = 0;
  // The checksum is the exclusive or of the ten 16-bit words written so far: 4 + 12 + 4 = 20
  // bytes.
  for (std::size_t i = 0; i < 20; i += 2) sum ^= std::uint16_t(b[i] | (b[i + 1] << 8));
  Put16(b, sum);
  std::vector<std::uint8_t> rec;
  auto record = [&](int function, std::vector<int> params) {
    // Record sizes count 16-bit words, with two for the size itself and one for the function. The
    // brush with 4 parameters takes 3 + 4 = 7.
    Put32(rec, std::uint32_t(3 + params.size()));
    Put16(rec, function);
    for (int p : params) Put16(rec, p);
  };
  record(0x020B, {0, 0});        // window origin
  record(0x020C, {1440, 1440});  // window extent
  // The colour is split into two words, low word first, with red in its lowest byte.
  record(0x02FC, {0, 0x00FF, 0x0000, 0});  // solid brush, red
  // Selects object 0, the brush just created; without this the rectangle would not be filled red.
  record(0x012D, {0});
  record(0x041B, {1440, 1440, 0, 0});  // rectangle: bottom, right, top, left
  record(0x0000, {});
  std::vector<std::uint8_t> header;
  Put16(header, 1);
  Put16(header, 9);
  Put16(header, 0x0300);
  // The file size is in words and leaves out the placeable header: 18 header bytes are 9 words and
  // the records 31, so 40.
  Put32(header, std::uint32_t((18 + rec.size()) / 2));
  Put16(header, 1);
  // The size of the largest record, here 7 words for both the brush and the rectangle. It has to
  // grow if a longer record is added.
  Put32(header, 7);
  Put16(header, 0);
  b.insert(b.end(), header.begin(), header.end());
  b.insert(b.end(), rec.begin(), rec.end());
  return b;
}

// The same square as an enhanced metafile of 100 x 100 device pixels.
std::vector<std::uint8_t> RedEmf() {
  // The records come first here too, since the header states the total number of bytes.
  std::vector<std::uint8_t> r;
  auto rec = [&](std::uint32_t type, std::vector<std::uint32_t> v) {
    Put32(r, type);
    // Sizes are in bytes here, unlike in the WMF: 8 for type and size plus 4 a value, so the brush
    // record takes 24.
    Put32(r, std::uint32_t(8 + 4 * v.size()));
    for (auto x : v) Put32(r, x);
  };
  rec(39, {1, 0, 0x000000FF, 0});  // create a solid red brush as object 1
  rec(37, {1});                    // select it
  rec(43, {0, 0, 99, 99});         // rectangle
  rec(14, {0, 16, 20});            // end
  std::vector<std::uint8_t> b;
  Put32(b, 1);
  Put32(b, 88);
  // Bounds in pixels, then the frame in hundredths of a millimetre: 2540 is one inch.
  for (std::uint32_t v : {0u, 0u, 99u, 99u, 0u, 0u, 2540u, 2540u}) Put32(b, v);
  Put32(b, 0x464D4520);
  Put32(b, 0x10000);
  // 88 header bytes and 80 bytes of records give 168.
  Put32(b, std::uint32_t(88 + r.size()));
  // The record count includes the header: 1 + 4 = 5. The 2 handles that follow are the brush and
  // the reserved index 0.
  Put32(b, 5);
  Put16(b, 2);
  Put16(b, 0);
  for (std::uint32_t v : {0u, 0u, 0u, 1024u, 768u, 320u, 240u}) Put32(b, v);
  b.insert(b.end(), r.begin(), r.end());
  return b;
}

std::string RedSvg() {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"96\" height=\"96\" viewBox=\"0 0 10 10\">"
         "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>";
}

// Gives each test its own engine with the options loaded, so no chart state passes from one test
// to another.
com::ComPtr<plotara::workspace::WSEngine> Engine() {
  auto e = com::MakeObject<plotara::workspace::WSEngine>();
  e->SysCommand("load " + std::string(PLOTARA_W3));
  e->Exec("ShowPaper 0");
  return e;
}

int Rows(const Variant& dwi, const std::string& op) {
  // The list is stored column by column, so the first bound(0).count items are the opcodes.
  const com::SafeArray& a = *dwi.RawArray();
  int n = 0;
  for (std::uint32_t r = 0; r < a.bound(0).count; ++r) n += a.items()[r].ToString() == op;
  return n;
}

TEST(Metafiles, EachFormatIsPlacedInItsBox) {
  testing_support::TempDir dir;
  struct Case { const char* name; std::string bytes; };
  auto wmf = RedWmf(), emf = RedEmf();
  for (const Case& c : {Case{"square.wmf", std::string(wmf.begin(), wmf.end())},
                        Case{"square.emf", std::string(emf.begin(), emf.end())},
                        Case{"square.svg", RedSvg()}}) {
    std::string path = (dir / c.name).string();
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the engine reads it.
    std::ofstream(path, std::ios::binary) << c.bytes;
    auto e = Engine();
    // 72 x 72 points at (100, 100) from the bottom-left of the 432 x 288 frame.
    e->Call1("chMetafile", Vector({path, 100.0, 100.0, 72.0, 72.0}));
    Variant dwi = e->Exec("rotate dwPS GetFirstPage chClose");
    EXPECT_EQ(Rows(dwi, "BITMAP"), 1) << c.name;

    plotara::TMemDrainRaster raster;
    raster.SetResolution(72);  // a pixel a point
    raster.SetFileFormat(1);
    raster.Interpret(dwi);
    ASSERT_NE(raster.stream(), nullptr);
    plotara::TDrainBaseDisplay display;
    display.Interpret(dwi);
    gdi::Raster img(432, 288, true, 72, 72);
    // The frame of 432 x 288 points is played at 72 dots an inch, so points and pixels have the
    // same numbers.
    img.Play(*display.pages()[0].picture, 432, 288);
    // The box runs from 100 to 172 both ways, with its centre at 136. Pixel rows count from the
    // top, hence 288 - 136.
    EXPECT_EQ(img.Pixel(136, 288 - 136), (gdi::Colour{255, 0, 0})) << c.name;
    // 90 is 10 points left of the box, so the page must still be white there.
    EXPECT_EQ(img.Pixel(90, 288 - 136), (gdi::Colour{255, 255, 255})) << c.name;

    // Placed again because chClose took the first chart, and its metafile, out of the workspace.
    e->Call1("chMetafile", Vector({path, 100.0, 100.0, 72.0, 72.0}));
    std::string svg = e->Exec("svgPS GetFirstPage chClose").ToString();
    EXPECT_EQ(svg.find("<image"), std::string::npos) << c.name;  // vector, not a picture
    EXPECT_NE(svg.find("rgb(100%,0%,0%)"), std::string::npos) << c.name;
  }
}

TEST(ClientDrawing, BitmapsLinesAndIncludedRowsJoinThePage) {
  testing_support::TempDir dir;
  std::string png = (dir / "dot.png").string();
  gdi::Raster dot(4, 2, true, 96, 96);
  auto bytes = dot.EncodePng();
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  auto e = Engine();
  e->Call1("chBitmap", Vector({png, 10.0, 20.0, 48.0}));  // 48 dpi: twice as big as at 96
  e->Call1("chDraw", plotara::Numbers({0, 0, 100, 100, 200, 0}));
  plotara::Dwi own;
  // A client's own list brings a DRAWBEGIN row, which must not appear a second time in the page's
  // list.
  own.Row("DRAWBEGIN", Variant("x")).Row("RECT", Vector({plotara::Rgb(0, 0, 255), 1.0, 0.0, 0.0, plotara::Rgb(0, 0, 0)}),
                                        plotara::Numbers({0, 0, 500, 500}));
  e->Call1("chInclude", own.ToVariant());
  Variant dwi = e->Exec("rotate dwPS GetFirstPage chClose");
  EXPECT_EQ(Rows(dwi, "BITMAP"), 1);
  EXPECT_EQ(Rows(dwi, "RECT"), 1);
  EXPECT_EQ(Rows(dwi, "DRAWBEGIN"), 1);  // the included one is left out
  EXPECT_GE(Rows(dwi, "POLY"), 1);
  const com::SafeArray& a = *dwi.RawArray();
  for (std::uint32_t r = 0; r < a.bound(0).count; ++r) {
    if (a.items()[r].ToString() != "BITMAP") continue;
    // Adding the row count once moves from the opcode to the second column of the same row, where
    // the box is.
    const auto& box = a.items()[r + a.bound(0).count].RawArray()->items();
    // 4 pixels at 48 dots an inch are 4 / 48 of an inch, about 211.67 units at 2540 an inch.
    EXPECT_NEAR(box[2].ToDouble() - box[0].ToDouble(), 4 * 2540.0 / 48, 1e-6);
    EXPECT_NEAR(box[1].ToDouble(), 20 * 2540.0 / 72, 1e-6);
  }
  // A plain vector has one dimension and is refused as drawing rows; the two numbers in the next
  // check make only one point.
  EXPECT_THROW(e->Call1("chInclude", plotara::Numbers({1, 2})), com::ComError);
  EXPECT_THROW(e->Call1("chDraw", plotara::Numbers({1, 2})), com::ComError);
}

TEST(Metafiles, AFileThatIsNoMetafileFailsTheRender) {
  testing_support::TempDir dir;
  std::string path = (dir / "notes.txt").string();
  std::ofstream(path) << "plain text";
  auto e = Engine();
  // Accepted without an error, as the file is not read until the chart is laid out.
  e->Call1("chMetafile", Vector({path, 0.0, 0.0, 0.0, 0.0}));
  EXPECT_THROW(e->Exec("rotate dwPS GetFirstPage chClose"), com::ComError);
  // The message has no command name in front because the failure came from the layout in Exec and
  // not from Apply. It can still be read since Call0 answers this name without clearing it.
  EXPECT_EQ(e->Call0("chGetLastError").ToString(), path + ": not an EMF, WMF or SVG file");
}

}  // namespace
