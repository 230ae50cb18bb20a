// The interpreter: the list's shape, pages, resources, and what the shapes and texts put on
// the page, checked on its pixels. Pages are played at 254 dpi, where a pixel is 10 units.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/safearray.h"
#include "drain_support.h"

namespace {

using namespace plotara_test;
using plotara::Dwi;
using plotara::TDrainBaseDisplay;

constexpr int kDpi = 254;  // 10 drawing units a pixel

gdi::Colour At(const gdi::Raster& r, int unitsX, int unitsDown) { return r.Pixel(unitsX / 10, unitsDown / 10); }

TEST(Interpret, AListThatIsNotATwoDimensionalArrayIsRefused) {
  TDrainBaseDisplay d;
  for (const Variant& bad : {Variant(3.0), Variant("DRAWBEGIN"), Numbers({1, 2, 3}), Variant()}) {
    try {
      d.Interpret(bad);
      ADD_FAILURE() << "accepted";
    } catch (const plotara::DrainError& e) {
      EXPECT_STREQ(e.what(), "Invalid DWI");
    }
  }
  EXPECT_TRUE(d.pages().empty());
}

TEST(Interpret, AListOfTextsRunsTheRowsThatReadNoVectors) {
  // Rows of a typed list: the opcode, then two columns that these opcodes do not read.
  struct Case {
    std::vector<const char*> opcodes;
    std::size_t pages;
    bool fails;
  };
  const Case cases[] = {
      {{"drawbegin", "INITPAGE", "nothing", "DrawEnd"}, 1, false},
      {{"DRAWBEGIN", "INITPAGE", "INITPAGE"}, 2, false},
      {{"DRAWBEGIN", "INITPAGE", "BBX"}, 1, true},  // BBX reads a data vector
  };
  for (const Case& c : cases) {
    com::SafeArray list(com::VT_BSTR, {{0, static_cast<std::uint32_t>(c.opcodes.size())}, {0, 3}});
    for (std::size_t r = 0; r < c.opcodes.size(); ++r) {
      const std::int32_t row = static_cast<std::int32_t>(r);
      list.Put({row, 0}, Variant(c.opcodes[r]));
      list.Put({row, 1}, Variant(""));
      list.Put({row, 2}, Variant(""));
    }
    TDrainBaseDisplay d;
    if (c.fails) EXPECT_THROW(d.Interpret(Variant(std::move(list))), com::ComError) << c.opcodes.back();
    else d.Interpret(Variant(std::move(list)));
    EXPECT_EQ(d.pages().size(), c.pages) << c.opcodes.back();
  }
}

// The three columns of a row are read whatever its name: a list of two columns fails at its
// row, also when that row's name is none of the opcodes.
TEST(Interpret, AListShortOfAColumnFailsAtItsFirstRow) {
  for (const char* opcode : {"NoSuchThing", "DRAWBEGIN"}) {
    com::SafeArray list(com::VT_VARIANT, {{0, 1}, {0, 2}});
    list.Put({0, 0}, Variant(opcode));
    TDrainBaseDisplay d;
    try {
      d.Interpret(Variant(std::move(list)));
      ADD_FAILURE() << opcode << ": accepted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 9) << opcode;
    }
    EXPECT_TRUE(d.pages().empty()) << opcode;
  }
}

TEST(Interpret, APageIsWhiteAndMeasuresItsBoundingBox) {
  TDrainBaseDisplay d;
  d.Interpret(OnePage(10000, 5000, [](Dwi&) {}));
  ASSERT_EQ(d.pages().size(), 1u);
  const auto& page = d.pages()[0];
  EXPECT_EQ(page.name, "Page 1");
  EXPECT_EQ(page.height, 5000);
  EXPECT_EQ(page.picture->physicalWidth(), 10000);
  EXPECT_EQ(page.picture->physicalHeight(), 5000);
  auto r = Render(page, kDpi);
  ASSERT_EQ(r->width(), 1000);
  ASSERT_EQ(r->height(), 500);
  for (int y = 0; y < 500; y += 7)
    for (int x = 0; x < 1000; x += 7) ASSERT_EQ(r->Pixel(x, y), kWhite) << x << "," << y;
}

TEST(Interpret, OpcodesMatchInAnyCaseAndUnknownRowsAreSkipped) {
  TDrainBaseDisplay d;
  Dwi l;
  l.Row("drawbegin").Row("InitPage").Row("NoSuchThing", 1.0, 2.0).Row("bbx", {}, Numbers({0, 0, 2000, 1000}))
   .Row("shade", Shape(Rgb(255, 0, 0), 1), Numbers({0, 0, 2000, 0, 2000, 1000, 0, 1000})).Row("initpage")
   .Row("DrawEnd");
  d.Interpret(l.ToVariant());
  ASSERT_EQ(d.pages().size(), 2u);
  EXPECT_EQ(d.pages()[1].name, "Page 2");
  EXPECT_EQ(At(*Render(d.pages()[0], kDpi), 1000, 500), (gdi::Colour{255, 0, 0}));
}

TEST(Interpret, TheBoundingBoxGivesTheSizeButDoesNotShiftTheDrawing) {
  auto draw = [](double x1, double y1) {
    TDrainBaseDisplay d;
    Dwi l;
    l.Row("DRAWBEGIN").Row("INITPAGE").Row("BBX", {}, Numbers({x1, y1, x1 + 10000, y1 + 5000}))
     .Row("RECT", Shape(Rgb(0, 0, 255), 1), Numbers({1000, 1000, 3000, 2000})).Row("DRAWEND");
    d.Interpret(l.ToVariant());
    return Render(d.pages()[0], kDpi);
  };
  auto a = draw(0, 0), b = draw(100, 100);
  ASSERT_EQ(a->width(), b->width());
  ASSERT_EQ(a->height(), b->height());
  EXPECT_EQ(At(*b, 2000, 5000 - 1500), (gdi::Colour{0, 0, 255}));
  for (int y = 0; y < a->height(); y += 5)
    for (int x = 0; x < a->width(); x += 5) ASSERT_EQ(a->Pixel(x, y), b->Pixel(x, y));
}

TEST(Interpret, PenWidthsAreDrawingUnits) {
  // A horizontal line at y = 2500 on a page 5000 high: its ink is the pen's width thick.
  for (double width : {0.0, 100.0, 300.0, 800.0}) {
    TDrainBaseDisplay d;
    d.Interpret(OnePage(5000, 5000, [&](Dwi& l) {
      l.Row("POLY", Shape(Rgb(0, 0, 0), 0, width, Rgb(0, 0, 0)), Numbers({500, 2500, 4500, 2500, 999}));
    }));
    auto r = Render(d.pages()[0], kDpi);
    int dark = 0;
    for (int y = 0; y < r->height(); ++y) dark += r->Pixel(250, y).r < 128;
    EXPECT_NEAR(dark * 10, width, 10) << width;
  }
}

TEST(Interpret, RectangleIsPushedOutByHalfThePenOnItsRightAndLowerEdges) {
  TDrainBaseDisplay d;
  // Hollow, pen 400: the outline runs from (1000, H - 1000 + 200) to (3000 + 200, H - 3000).
  d.Interpret(OnePage(5000, 5000, [](Dwi& l) {
    l.Row("RECT", Shape(Rgb(0, 255, 0), 0, 400, Rgb(0, 0, 0)), Numbers({1000, 1000, 3000, 3000}));
  }));
  auto r = Render(d.pages()[0], kDpi);
  EXPECT_EQ(At(*r, 3200, 3000).r, 0);   // right edge at x 3200
  EXPECT_EQ(At(*r, 3450, 3000), kWhite);
  EXPECT_EQ(At(*r, 2000, 4200).r, 0);   // lower edge at H - 1000 + 200
  EXPECT_EQ(At(*r, 2000, 4450), kWhite);
  EXPECT_EQ(At(*r, 2000, 3000), kWhite);  // fill value 0: hollow whatever its colour
}

TEST(Interpret, SixRectValuesRoundTheCorners) {
  auto corner = [](std::initializer_list<double> data) {
    TDrainBaseDisplay d;
    d.Interpret(OnePage(5000, 5000, [&](Dwi& l) { l.Row("RECT", Shape(Rgb(0, 0, 0), 1), Numbers(data)); }));
    return At(*Render(d.pages()[0], kDpi), 1030, 5000 - 3970);  // just inside the upper-left corner
  };
  EXPECT_EQ(corner({1000, 1000, 4000, 4000}).r, 0);
  EXPECT_EQ(corner({1000, 1000, 4000, 4000, 7}).r, 0);  // five values: square corners
  EXPECT_EQ(corner({1000, 1000, 4000, 4000, 1000, 1000}), kWhite);
}

TEST(Interpret, WedgeRunsCounterClockwiseFromItsSecondAngleToItsFirst) {
  auto wedge = [](double flag) {
    TDrainBaseDisplay d;
    d.Interpret(OnePage(10000, 10000, [&](Dwi& l) {
      l.Row("WEDGE", Shape(Rgb(255, 0, 0), 1, 100, Rgb(0, 0, 255)), Numbers({5000, 5000, 1000, 90, 0, flag}));
    }));
    return Render(d.pages()[0], kDpi);
  };
  auto pie = wedge(0), arc = wedge(1);
  const gdi::Colour red{255, 0, 0};
  EXPECT_EQ(At(*pie, 5400, 4600), red);  // upper right
  EXPECT_EQ(At(*pie, 4600, 4600), kWhite);
  EXPECT_EQ(At(*pie, 5400, 5400), kWhite);
  EXPECT_EQ(At(*arc, 5400, 4600), kWhite);  // the arc alone
  gdi::Colour onArc = arc->Pixel(570, 430);  // (5000 + 707, 5000 - 707)
  EXPECT_GT(onArc.b, 128);
  EXPECT_LT(onArc.r, 128);
}

TEST(Interpret, BallIsEightDiscsFromTheFillColourToWhite) {
  TDrainBaseDisplay d;
  d.Interpret(OnePage(10000, 10000, [](Dwi& l) {
    l.Row("BALL", Shape(Rgb(0, 0, 255), 7), Numbers({5000, 5000, 800}));
  }));
  auto r = Render(d.pages()[0], kDpi);
  EXPECT_EQ(At(*r, 5700, 5000), (gdi::Colour{0, 0, 255}));   // disc 0 only
  EXPECT_EQ(At(*r, 5056, 5056), (gdi::Colour{98, 98, 255}));  // disc 1, outside disc 2
  EXPECT_EQ(At(*r, 4691, 4691), kWhite);                      // disc 7
  EXPECT_EQ(At(*r, 5000, 5900), kWhite);                      // outside the sphere
  // Fill value 0: eight white discs, whatever the fill colour (drawn over black to be seen).
  TDrainBaseDisplay hollow;
  hollow.Interpret(OnePage(10000, 10000, [](Dwi& l) {
    l.Row("SHADE", Shape(Rgb(0, 0, 0), 1), Numbers({0, 0, 10000, 0, 10000, 10000, 0, 10000}));
    l.Row("BALL", Shape(Rgb(0, 0, 255), 0), Numbers({5000, 5000, 800}));
  }));
  auto w = Render(hollow.pages()[0], kDpi);
  for (int at : {5700, 5056, 4691}) EXPECT_EQ(At(*w, at, at == 5700 ? 5000 : at), kWhite) << at;
  EXPECT_EQ(At(*w, 5000, 5900), (gdi::Colour{0, 0, 0}));
}

// A colour is red + 256 x green + 65536 x blue: a component out of range carries into the next.
TEST(Interpret, AColourIsItsComponentsWeighedTogether) {
  TDrainBaseDisplay d;
  d.Interpret(OnePage(2000, 2000, [](Dwi& l) {
    l.Row("SHADE", Shape(Rgb(300, -5, 128), 1), Numbers({0, 0, 2000, 0, 2000, 2000, 0, 2000}));
  }));
  // 300 - 1280 + 8388608 = 0x7FFC2C
  EXPECT_EQ(At(*Render(d.pages()[0], kDpi), 1000, 1000), (gdi::Colour{0x2C, 0xFC, 0x7F}));
}

TEST(TilePatterns, ARowsSetCellIsAZeroBitDrawnInTheFillColour) {
  auto cells = [](std::vector<double> firstRow, double rest) {
    std::vector<double> c(64, rest);
    std::copy(firstRow.begin(), firstRow.end(), c.begin());
    return Numbers(c);
  };
  TDrainBaseDisplay d;
  // At 300 dpi a pattern pixel is one output pixel.
  d.horizontalResolution = d.verticalResolution = 300;
  d.Interpret(OnePage(2540, 2540, [&](Dwi& l) {
    l.Row("TILEPATTERNS", {}, Vector({Vector({5.0, cells({1, 0, 0, 0, 0, 0, 0, 0}, 0)}),
                                      Vector({6.0, cells({}, 1)})}));
    l.Row("SHADE", Shape(Rgb(255, 0, 0), 5), Numbers({0, 0, 1270, 0, 1270, 2540, 0, 2540}));
    l.Row("SHADE", Shape(Rgb(0, 0, 255), 6), Numbers({1270, 0, 2540, 0, 2540, 2540, 1270, 2540}));
  }));
  ASSERT_EQ(d.tilePatterns().size(), 1u);  // the fully set pattern is not kept
  EXPECT_EQ(d.tilePatterns()[0].bitmap[0], 0xFE);
  EXPECT_EQ(d.tilePatterns()[0].bitmap[1], 0xFF);
  auto r = Render(d.pages()[0], 300);
  const gdi::Colour red{255, 0, 0};
  for (int x = 16; x < 24; ++x) EXPECT_EQ(r->Pixel(x, 40), x % 8 == 7 ? red : kWhite) << x;
  EXPECT_EQ(r->Pixel(20, 41), kWhite);                    // second row: nothing set
  EXPECT_EQ(r->Pixel(200, 41), (gdi::Colour{0, 0, 255}));  // id 6 drawn solid

  // A definition short of its 64 cells ends the list with the index error; the patterns
  // before it stay.
  TDrainBaseDisplay shortOne;
  try {
    shortOne.Interpret(OnePage(2540, 2540, [&](Dwi& l) {
      l.Row("TILEPATTERNS", {}, Vector({Vector({5.0, cells({1}, 0)}), Vector({7.0, Numbers(std::vector<double>(63, 1))})}));
    }));
    ADD_FAILURE() << "a short pattern was read";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
  }
  EXPECT_EQ(shortOne.tilePatterns().size(), 1u);
}

TEST(Fonts, GroupsOfFourAppendEntries) {
  TDrainBaseDisplay d;
  Dwi l;
  l.Row("DRAWBEGIN").Row("FONTS", Numbers({2}), Vector({1.0, "Arial", 1.0, 700.0, 2.0, "Courier New", 0.0, 400.0}))
   .Row("FONTS", Numbers({1}), Vector({1.0, "Times New Roman", 0.0, 400.0}));
  d.Interpret(l.ToVariant());
  ASSERT_EQ(d.fontTable().size(), 3u);
  EXPECT_EQ(d.fontTable()[0].faceName, "Arial");
  EXPECT_TRUE(d.fontTable()[0].italic);
  EXPECT_EQ(d.fontTable()[0].weight, 700);
  EXPECT_FALSE(d.fontTable()[1].italic);
  // A group short of its values ends the list; the table has grown by the whole count.
  Dwi cut;
  cut.Row("FONTS", Numbers({2}), Vector({3.0, "Verdana", 0.0, 400.0, 4.0}));
  EXPECT_THROW(d.Interpret(cut.ToVariant()), com::ComError);
  ASSERT_EQ(d.fontTable().size(), 5u);
  EXPECT_EQ(d.fontTable()[3].faceName, "Verdana");
  EXPECT_EQ(d.fontTable()[4].faceName, "");
  // DRAWBEGIN starts over.
  Dwi again;
  again.Row("drawbegin");
  d.Interpret(again.ToVariant());
  EXPECT_TRUE(d.fontTable().empty());
}

// A text names its font by id; of two entries with the id the later one draws, also when it
// came in a FONTS of its own.
TEST(Fonts, TheLaterEntryOfAnIdIsTheOneThatDraws) {
  auto draw = [](std::vector<std::pair<double, double>> fonts) {  // (id, weight), Arial each
    TDrainBaseDisplay d;
    d.Interpret(OnePage(10000, 3000, [&](Dwi& l) {
      for (auto [id, weight] : fonts) l.Row("FONTS", Numbers({1}), Vector({id, "Arial", 0.0, weight}));
      l.Row("TEXT", Vector({Rgb(0, 0, 0), Rgb(255, 255, 255), 800.0, 1.0, 0.0, 0.0}), Vector({"WWWW", 500.0, 1000.0}));
    }));
    auto r = Render(d.pages()[0], kDpi);
    int ink = 0;
    for (int y = 0; y < r->height(); ++y)
      for (int x = 0; x < r->width(); ++x) ink += r->Pixel(x, y).r < 128;
    return ink;
  };
  const int regular = draw({{1, 400}}), bold = draw({{1, 700}});
  ASSERT_GT(bold, regular);
  EXPECT_EQ(draw({{1, 400}, {1, 700}}), bold);
  EXPECT_EQ(draw({{1, 700}, {2, 400}, {1, 400}}), regular);
}

// Ink bounds of a page: left, top, right, bottom in pixels.
struct Box { int l = 1 << 30, t = 1 << 30, r = -1, b = -1; };
Box Ink(const gdi::Raster& r) {
  Box box;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x)
      if (r.Pixel(x, y).r < 128) {
        box.l = std::min(box.l, x); box.r = std::max(box.r, x);
        box.t = std::min(box.t, y); box.b = std::max(box.b, y);
      }
  return box;
}

TEST(Text, TurnsWithItsOpcodeAndAdvancesTheCurrentPoint) {
  struct Case { const char* op; int attrCount; };
  auto text = [](const char* op, double angle, int* advanceX, int* advanceY) {
    TDrainBaseDisplay d;
    d.Interpret(OnePage(10000, 10000, [&](Dwi& l) {
      l.Row("FONTS", Numbers({1}), Vector({1.0, "Arial", 0.0, 400.0}));
      l.Row("MOVETO", {}, Numbers({5000, 5000}));
      l.Row(op, Vector({Rgb(0, 0, 0), Rgb(255, 255, 255), 600.0, 1.0, 0.0, 0.0, 0.0, 0.0, angle}), Vector({"HHHHHH"}));
    }));
    *advanceX = d.currentPoint().x - 5000;
    *advanceY = d.currentPoint().y - 5000;
    return Ink(*Render(d.pages()[0], kDpi));
  };
  int dx, dy;
  Box flat = text("TEXT", 0, &dx, &dy);
  int w = dx;
  EXPECT_GT(w, 1500);
  EXPECT_EQ(dy, 0);
  EXPECT_GT(flat.r - flat.l, 3 * (flat.b - flat.t));
  EXPECT_LE(flat.b, 500);  // above the baseline, to the right of the point
  EXPECT_GE(flat.l, 498);

  Box up = text("VTEXT", 0, &dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, w);  // w toward the bottom of the page
  EXPECT_GT(up.b - up.t, 3 * (up.r - up.l));
  EXPECT_LE(up.b, 502);  // reads upward from the point
  EXPECT_LE(up.r, 501);

  Box turned = text("TEXT3D", 45, &dx, &dy);
  EXPECT_NEAR(dx, w * 0.7071, 2);
  EXPECT_NEAR(dy, w * 0.7071, 2);
  EXPECT_NEAR(turned.r - turned.l, turned.b - turned.t, 40);
}

TEST(Text, ExplicitCoordinatesDrawThereButAdvanceFromTheCurrentPoint) {
  TDrainBaseDisplay d;
  d.Interpret(OnePage(10000, 10000, [](Dwi& l) {
    l.Row("FONTS", Numbers({1}), Vector({1.0, "Arial", 0.0, 400.0}));
    l.Row("MOVETO", {}, Numbers({1000, 2000}));
    // Font 9 is not in the table: the first font draws.
    l.Row("TEXT", Vector({Rgb(0, 0, 0), Rgb(255, 255, 255), 400.0, 9.0, 0.0, 0.0}), Vector({"Hi", 5000.0, 5000.0}));
  }));
  EXPECT_GT(d.currentPoint().x, 1000);
  EXPECT_EQ(d.currentPoint().y, 10000 - 2000);
  Box ink = Ink(*Render(d.pages()[0], kDpi));
  EXPECT_GE(ink.l, 499);
  EXPECT_LE(ink.b, 500);
}

TEST(Text, OpaqueBackgroundsAndUnsmoothedText) {
  auto draw = [](bool smooth, double flags) {
    TDrainBaseDisplay d;
    d.smoothText = smooth;
    d.Interpret(OnePage(10000, 5000, [&](Dwi& l) {
      l.Row("FONTS", Numbers({1}), Vector({1.0, "Arial", 0.0, 700.0}));
      l.Row("TEXT", Vector({Rgb(0, 0, 0), Rgb(0, 200, 0), 800.0, 1.0, 0.0, flags}), Vector({"W W", 1000.0, 2500.0}));
    }));
    return Render(d.pages()[0], kDpi);
  };
  auto opaque = draw(true, 1), clear = draw(true, 0), rough = draw(false, 0);
  // Between the two letters, just above the baseline: the background box or the page.
  Box ink = Ink(*clear);
  int gapX = (ink.l + ink.r) / 2, y = ink.b - 5;
  EXPECT_EQ(opaque->Pixel(gapX, y), (gdi::Colour{0, 200, 0}));
  EXPECT_EQ(clear->Pixel(gapX, y), kWhite);
  int grey = 0;
  for (int py = ink.t; py <= ink.b; ++py)
    for (int px = ink.l; px <= ink.r; ++px) {
      gdi::Colour c = rough->Pixel(px, py);
      grey += c != kWhite && c != gdi::Colour{0, 0, 0};
    }
  EXPECT_EQ(grey, 0);  // without smoothing every pixel is ink or page
}

TEST(Text, NothingIsDrawnWithoutAFontTable) {
  TDrainBaseDisplay d;
  d.Interpret(OnePage(5000, 5000, [](Dwi& l) {
    l.Row("TEXT", Vector({Rgb(0, 0, 0), Rgb(0, 0, 0), 400.0, 1.0, 0.0, 1.0}), Vector({"Hi", 100.0, 100.0}));
  }));
  EXPECT_EQ(d.currentPoint().x, 0);
  EXPECT_EQ(Ink(*Render(d.pages()[0], kDpi)).r, -1);
}

// A 2 x 1 bitmap file: a red pixel and a blue one.
std::vector<double> TwoPixelBmp() {
  std::vector<double> b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                           40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                           8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0, 0, 255, 255, 0, 0, 0, 0};  // B, G, R per pixel; rows padded to 4
  return b;
}

TEST(Bitmap, IsStretchedIntoItsRectangleAndBadBytesFail) {
  TDrainBaseDisplay d;
  auto bytes = TwoPixelBmp();
  d.Interpret(OnePage(4000, 2000, [&](Dwi& l) {
    l.Row("BITMAP", Numbers({0, 0, 4000, 1000}), Numbers(bytes));
  }));
  auto r = Render(d.pages()[0], kDpi);
  EXPECT_EQ(At(*r, 1000, 1500), (gdi::Colour{255, 0, 0}));
  EXPECT_EQ(At(*r, 3000, 1500), (gdi::Colour{0, 0, 255}));
  EXPECT_EQ(At(*r, 1000, 500), kWhite);

  TDrainBaseDisplay bad;
  EXPECT_THROW(bad.Interpret(OnePage(4000, 2000, [](Dwi& l) { l.Row("BITMAP", Numbers({0, 0, 10, 10}), Numbers({1, 2, 3})); })),
               gdi::InvalidImage);
}

TEST(Interpret, MissingOperandsRaiseTheIndexErrorAndKeepWhatWasDrawn) {
  TDrainBaseDisplay d;
  Dwi l;
  l.Row("DRAWBEGIN").Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, 1000, 1000}))
   .Row("RECT", Shape(Rgb(0, 0, 0), 1), Numbers({1, 2, 3})).Row("INITPAGE");
  try {
    d.Interpret(l.ToVariant());
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
  }
  EXPECT_EQ(d.pages().size(), 1u);
}

TEST(Interpret, RowsThatAddressNoPageFailWithTheirName) {
  struct Case { const char* op; Variant attrs, data; };
  for (const Case& c : {Case{"BBX", {}, Numbers({0, 0, 10, 10})},
                        Case{"COBJ", Vector({"n", "d", 2.0, 1.0}), Numbers({0, 0, 10, 10})},
                        Case{"CDATA", Vector({"n", "d", 1.0, 0.0}), Numbers({})},
                        Case{"CTIP", Vector({"n"}), Numbers({})}}) {
    TDrainBaseDisplay d;
    Dwi l;
    l.Row("DRAWBEGIN").Row(c.op, c.attrs, c.data);
    try {
      d.Interpret(l.ToVariant());
      ADD_FAILURE() << c.op;
    } catch (const plotara::DrainError& e) {
      EXPECT_EQ(std::string(e.what()), std::string(c.op) + " addresses no page: INITPAGE must open one first");
    }
  }
}

TEST(Interpret, DrawBeginWithASurfaceOpenClosesItFirst) {
  TDrainBaseDisplay d;
  Dwi l;
  l.Row("DRAWBEGIN").Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, 1000, 1000})).Row("DRAWBEGIN")
   .Row("RECT", Shape(Rgb(0, 0, 0), 1), Numbers({0, 0, 10, 10}));  // no surface: skipped
  d.Interpret(l.ToVariant());
  EXPECT_TRUE(d.pages().empty());
}

}  // namespace
