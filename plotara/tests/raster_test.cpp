// Raster outputs: settings and their messages, page sizes, PNG and DCX files read back
// through the image layer and GraphicsMagick, and the in-memory PNG.
#include <gtest/gtest.h>

#include <Magick++.h>

#include <filesystem>
#include <fstream>

#include "drain_support.h"
#include "gdi/dcx.h"
#include "image/bitmap.h"
#include "plotara/MemDrainRaster.h"
#include "plotara/drainRaster.h"
#include "testing/temp_dir.h"

namespace {

using namespace plotara_test;
using plotara::Dwi;
using plotara::TDrainRaster;
using plotara::TMemDrainRaster;

// `pages` pages of width x height, each with a black square in its upper-left quarter.
Variant Pages(const std::string& file, int pages, double width = 21000, double height = 29700) {
  // Rows follow the order the interpreter is given them in: one DRAWBEGIN with the file name, then
  // INITPAGE, BBX and SHADE for each page, then DRAWEND. Two pages make eight rows.
  Dwi l;
  l.Row("DRAWBEGIN", Variant(file));
  for (int i = 0; i < pages; ++i) {
    l.Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, width, height}));
    // The y axis points up, so the square hangs from y = height. On the default A4 page it covers
    // x 0 to 10500 and y 14850 to 29700, in hundredths of a millimetre.
    l.Row("SHADE", Shape(Rgb(0, 0, 0), 1), Numbers({0, height, width / 2, height, width / 2, height / 2, 0, height / 2}));
  }
  l.Row("DRAWEND");
  return l.ToVariant();
}

// Runs f and returns the text of what it throws. The placeholder for a normal return matches no
// expected message, so a missing exception fails the comparison instead of passing unnoticed.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no failure)";
}

// Binary mode keeps the bytes as they are on disk, which the fixed header offsets checked below
// depend on. A file that does not open gives an empty vector.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

class RasterTest : public ::testing::Test {
 protected:
  // GraphicsMagick is initialised once, before the first test of the suite reads an image.
  static void SetUpTestSuite() { Magick::InitializeMagick(nullptr); }
  // googletest builds a new fixture for each test, so files of the same name in two tests do not
  // meet.
  testing_support::TempDir dir;
};

TEST_F(RasterTest, SettingsAndTheirMessages) {
  TDrainRaster r;
  EXPECT_EQ(r.horizontalResolution, 300);
  EXPECT_EQ(r.verticalResolution, 300);
  EXPECT_EQ(r.fileFormat(), TDrainRaster::kDcx);
  EXPECT_EQ(r.pixelFormat(), TDrainRaster::kTrueColour);
  r.SetResolution(150);
  // Choosing this format replaces the 150 set just before with its own fixed 200 dpi. A later
  // attempt to change it throws and leaves 200 in place.
  r.SetFileFormat(TDrainRaster::kBrookTroutDcx);
  EXPECT_EQ(r.horizontalResolution, 200);
  EXPECT_EQ(r.verticalResolution, 200);
  EXPECT_EQ(Message([&] { r.SetResolution(300); }), "You can not change the resolution for a BrookTrout DCX image");
  EXPECT_EQ(r.horizontalResolution, 200);

  // A drawing left open (no DRAWEND) locks the format, not the resolution.
  TDrainRaster open;
  Dwi l;
  l.Row("DRAWBEGIN", Variant((dir / "x.dcx").string()));
  open.Interpret(l.ToVariant());
  EXPECT_TRUE(open.drawing());
  EXPECT_EQ(Message([&] { open.SetFileFormat(1); }), "You can not change the image format whilst drawing");
  EXPECT_EQ(Message([&] { open.SetColorOutput(false); }), "You can not change the image format whilst drawing");
  EXPECT_EQ(open.fileFormat(), TDrainRaster::kDcx);
  open.SetResolution(96);
  EXPECT_EQ(open.horizontalResolution, 96);
}

TEST_F(RasterTest, AnA4PageHasThePixelsOfItsResolution) {
  struct Case { int dpi; int width, height; };
  // Pixel counts are cut off, not rounded. 21000 / 2540 * 300 is 2480.3 and 29700 gives 3507.9,
  // hence 2480 x 3507; at 96 dpi, 793.7 x 1122.5 becomes 793 x 1122.
  for (const Case& c : {Case{300, 2480, 3507}, Case{96, 793, 1122}}) {
    std::string file = (dir / ("a4-" + std::to_string(c.dpi) + ".png")).string();
    TDrainRaster r;
    r.SetFileFormat(TDrainRaster::kPng);
    r.SetResolution(c.dpi);
    r.Interpret(Pages(file, 1));
    image::Bitmap b;
    b.Load(file);
    EXPECT_EQ(b.Width(), c.width);
    EXPECT_EQ(b.Height(), c.height);
    EXPECT_TRUE(r.pages().empty());  // written and freed
  }
}

TEST_F(RasterTest, BrookTroutPagesAre1728PixelsWideWithWhiteBesideANarrowerPage) {
  std::string file = (dir / "fax.dcx").string();
  TDrainRaster r;
  r.SetFileFormat(TDrainRaster::kBrookTroutDcx);
  Dwi l;
  l.Row("DRAWBEGIN", Variant(file)).Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, 21000, 29700}))
   .Row("SHADE", Shape(Rgb(0, 0, 0), 1), Numbers({0, 0, 21000, 0, 21000, 29700, 0, 29700})).Row("DRAWEND");
  r.Interpret(l.ToVariant());
  std::vector<Magick::Image> frames;
  Magick::readImages(&frames, file);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].columns(), 1728u);
  EXPECT_EQ(frames[0].rows(), 2338u);
  EXPECT_LT(Magick::ColorRGB(frames[0].pixelColor(1640, 1000)).red(), 0.5);  // the drawing, 1653 wide
  // Column 1700 lies between the drawing's 1653 columns (21000 / 2540 * 200, cut off) and the full
  // 1728, so it must be white.
  EXPECT_GT(Magick::ColorRGB(frames[0].pixelColor(1700, 1000)).red(), 0.5);
}

TEST_F(RasterTest, ThreePagesMakeADcxFileOfThreePages) {
  std::string file = (dir / "three.dcx").string();
  // The temporary stream closes at the end of this statement, so the old bytes are on disk before
  // the raster opens the same path.
  std::ofstream(file) << "an older file, replaced";
  TDrainRaster r;
  r.SetResolution(30);
  r.Interpret(Pages(file, 3));
  // The pages are counted twice: from the offsets in the DCX header, then by decoding the file
  // with an independent reader.
  EXPECT_EQ(gdi::DcxPageOffsets(ReadAll(file)).size(), 3u);
  std::vector<Magick::Image> frames;
  Magick::readImages(&frames, file);
  ASSERT_EQ(frames.size(), 3u);
  for (auto& f : frames) {
    EXPECT_EQ(f.columns(), 248u);
    // At 30 dpi the page is 248 x 350 pixels and its black quarter about 124 x 175. (20, 20) falls
    // inside it and (200, 300) in the white opposite corner.
    EXPECT_LT(Magick::ColorRGB(f.pixelColor(20, 20)).red(), 0.5);   // the black quarter
    EXPECT_GT(Magick::ColorRGB(f.pixelColor(200, 300)).red(), 0.5);
  }
}

TEST_F(RasterTest, TwoPagesOfPngWriteTheFirstAndThenFail) {
  std::string file = (dir / "two.png").string();
  TDrainRaster r;
  r.SetFileFormat(TDrainRaster::kPng);
  r.SetResolution(30);
  // The exception comes at the second page, when the first is already in the file; the checks
  // below load that file and find the drawing not closed, as DRAWEND was not reached.
  EXPECT_EQ(Message([&] { r.Interpret(Pages(file, 2)); }), "File format does not support multi page files");
  image::Bitmap b;
  b.Load(file);
  EXPECT_EQ(b.Width(), 248);
  EXPECT_TRUE(r.drawing());  // a failure leaves the drawing open
}

TEST_F(RasterTest, AnUnknownFormatFailsWhenAPageIsOutput) {
  std::string file = (dir / "seven.img").string();
  TDrainRaster r;
  // The setter accepts any number; the error appears only when a page has to be written, and no
  // file is left behind.
  r.SetFileFormat(7);
  EXPECT_EQ(Message([&] { r.Interpret(Pages(file, 1)); }), "Invalid file format");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(RasterTest, AFileThatCannotBeCreatedEndsTheDrawingWithTheSystemsText) {
  // The directory "missing" is not created, so opening the file fails. The message is the path
  // followed by the operating system's own text.
  std::string file = (dir / "missing" / "page.png").string();
  TDrainRaster r;
  r.SetFileFormat(TDrainRaster::kPng);
  r.SetResolution(30);
  EXPECT_EQ(Message([&] { r.Interpret(Pages(file, 1)); }), file + ": No such file or directory");
}

TEST_F(RasterTest, BlackAndWhiteIsOneBitAPixel) {
  std::string png = (dir / "bw.png").string(), dcx = (dir / "bw.dcx").string();
  for (auto [file, format] : {std::pair{png, 1}, std::pair{dcx, 0}}) {
    TDrainRaster r;
    r.SetFileFormat(format);
    r.SetColorOutput(false);
    r.SetResolution(30);
    r.Interpret(Pages(file, 1));
  }
  auto bytes = ReadAll(png);
  // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes each.
  // Width and height take bytes 16 to 23, which puts bit depth at 24 and colour type at 25.
  EXPECT_EQ(bytes[24], 1);  // bit depth
  EXPECT_EQ(bytes[25], 0);  // greyscale
  auto pcx = ReadAll(dcx);
  // A DCX header is a 4-byte identifier and 1024 page offsets of 4 bytes, 4100 bytes in all. The
  // first page's PCX header follows, with bits at its byte 3 and planes at byte 65.
  EXPECT_EQ(pcx[4100 + 3], 1);   // bits a plane
  EXPECT_EQ(pcx[4100 + 65], 1);  // planes
  Magick::Image img(png);
  EXPECT_LT(Magick::ColorRGB(img.pixelColor(20, 20)).red(), 0.5);
  EXPECT_GT(Magick::ColorRGB(img.pixelColor(200, 300)).red(), 0.5);
}

TEST_F(RasterTest, TheFileNameMustBeAText) {
  // The memory raster must reject a number as file name just as the file raster does.
  for (bool memory : {false, true}) {
    std::unique_ptr<TDrainRaster> r = memory ? std::make_unique<TMemDrainRaster>() : std::make_unique<TDrainRaster>();
    Dwi l;
    l.Row("DRAWBEGIN", Variant(std::int32_t{0})).Row("INITPAGE");
    try {
      r->Interpret(l.ToVariant());
      // Reached only when Interpret returns normally; an exception of another type escapes the
      // handler and googletest reports it.
      ADD_FAILURE();
    } catch (const plotara::EFilenameError& e) {
      EXPECT_STREQ(e.what(), "Exception: Invalid filename");
    }
    EXPECT_TRUE(r->pages().empty());
  }
  TMemDrainRaster empty;
  empty.SetFileFormat(1);
  EXPECT_NO_THROW(empty.Interpret(Pages("", 1, 1000, 1000)));
}

TEST_F(RasterTest, MemoryRasterHoldsOnePngOnlyInThePngFormat) {
  TMemDrainRaster dcx;
  // The format is still the default DCX here, and in that format no stream is made.
  dcx.Interpret(Pages("unused", 1, 2540, 2540));
  EXPECT_EQ(dcx.stream(), nullptr);

  TMemDrainRaster png;
  png.SetFileFormat(1);
  png.SetResolution(100);
  // 2540 units are one inch, so 100 dpi gives 100 pixels a side, with the black square in the
  // first 50 of each.
  png.Interpret(Pages("unused", 1, 2540, 2540));
  // TakeStream hands the stream to the caller, after which the raster holds none.
  auto stream = png.TakeStream();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(png.stream(), nullptr);
  Magick::Blob blob(stream->data(), stream->size());
  Magick::Image img(blob);
  EXPECT_EQ(img.magick(), "PNG");
  EXPECT_EQ(img.columns(), 100u);
  EXPECT_LT(Magick::ColorRGB(img.pixelColor(10, 10)).red(), 0.5);
  EXPECT_GT(Magick::ColorRGB(img.pixelColor(90, 90)).red(), 0.5);

  TMemDrainRaster two;
  two.SetFileFormat(1);
  two.SetResolution(10);
  EXPECT_EQ(Message([&] { two.Interpret(Pages("unused", 2, 2540, 2540)); }),
            "File format does not support multi page files");
  // Unlike the file raster, which keeps its first page on disk, a failed two-page drawing leaves
  // no stream at all.
  EXPECT_EQ(two.stream(), nullptr);
}

}  // namespace
