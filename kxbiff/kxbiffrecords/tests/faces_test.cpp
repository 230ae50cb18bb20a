// The workbook-globals records through their automation faces: the bytes of each record from
// its properties, SID and RecordSize, the setters' own rules (the font's size in points and
// bold weight, the XF's packed words, assigned window flags) and the refusals.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "face_bytes.h"
#include "kxbiffrecords/faces.h"

namespace kxbiff {
namespace {

using com::Variant;

template <class F>
Variant Face(const com::ComPtr<F>& f) {
  return Variant(com::ComPtr<com::IDispatch>(f.get()));
}

Variant Array(std::vector<Variant> items) { return Variant(com::SafeArray::FromVector(std::move(items))); }

TEST(RecordFaces, EachRecordIsWrittenFromItsProperties) {
  struct Case {
    const char* name;
    Variant face;
    std::vector<std::pair<const char*, Variant>> properties;
    const char* hex;
    std::int32_t sid;  // 0: the record has no SID member
  };
  const Case cases[] = {
      {"BOF", Face(com::MakeObject<BOFFace>()), {{"DataType", Variant(std::int16_t{bofWorkSheet})}},
       "0908100000061000F327CD07C940000006010000", 0x0809},
      // A flag once set stays set: false after true leaves its bit.
      {"Window1 (a flag set, then set false)", Face(com::MakeObject<Window1Face>()),
       {{"Width", Variant(std::int16_t{1000})}, {"ActivewWorksheet", Variant(std::int16_t{2})},
        {"HorizontalScrollBar", Variant(true)}, {"WindowHidden", Variant(true)}, {"WindowHidden", Variant(false)},
        {"Iconic", Variant(false)}},
       "3D00120000000000E803002D09000200000001005802", 0x003D},
      {"SupBook", Face(com::MakeObject<SupBookFace>()), {{"TotalSheets", Variant(std::int16_t{3})}}, "AE01040003000104", 0},
      {"ExternSheet", Face(com::MakeObject<ExternSheetFace>()),
       {{"ExternSheets", Array({Array({Variant(0), Variant(0), Variant(1)}), Array({Variant(0), Variant(2), Variant(2)})})}},
       "17000E000200000000000100000002000200", 0},
      {"ExternSheet, one entry", Face(com::MakeObject<ExternSheetFace>()),
       {{"ExternSheets", Array({Array({Variant(0), Variant(1), Variant(1)})})}}, "170008000100 000001000100", 0},
      {"ExternSheet, no entry: no record", Face(com::MakeObject<ExternSheetFace>()), {}, "", 0},
      {"SST, no strings", Face(com::MakeObject<SSTFace>()), {{"TotalStringCells", Variant(std::int32_t{4})}},
       "FC000800 04000000 00000000", 0},
      {"EOF", Face(com::MakeObject<EOFFace>()), {}, "0A000000", 0x000A},
      // STYLE: the style word (XF index, bit 15 for a built-in style), then the identifier and 0,
      // or the name's count, option byte and characters.
      {"Style, built-in by default", Face(com::MakeObject<StyleFace>()),
       {{"XFIndex", Variant(std::int16_t{0x10})}, {"BuiltinStyle", Variant(std::uint8_t{bsComma})}}, "9302040010800300", 0x0293},
      {"Style, built-in Normal", Face(com::MakeObject<StyleFace>()), {{"StyleType", Variant(std::int16_t{sBuiltIn})}},
       "9302040000800000", 0x0293},
      {"Style, user-defined", Face(com::MakeObject<StyleFace>()),
       {{"StyleType", Variant(std::int16_t{sUserDefined})}, {"XFIndex", Variant(std::int16_t{21})}, {"UserStyleName", Variant("Totals")}},
       "93020B0015000600 00546F74616C73", 0x0293},
      {"Style, user-defined beyond Latin-1", Face(com::MakeObject<StyleFace>()),
       {{"StyleType", Variant(std::int16_t{0})}, {"XFIndex", Variant(std::int16_t{22})},
        {"UserStyleName", Variant("\xCE\xA3um")}},  // Σum
       "93020B0016000300 01A3037500 6D00", 0x0293},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [property, value] : c.properties) com::Put(c.face, property, value);
    const Bytes bytes = BytesOf(c.face);
    EXPECT_EQ(bytes, HexBytes(c.hex));
    if (c.sid) {
      EXPECT_EQ(com::Get(c.face, "SID").ToInt32(), c.sid);
      EXPECT_EQ(com::Get(c.face, "RecordSize").ToInt32(), static_cast<std::int32_t>(bytes.size()));
    }
  }
}

// The style word follows the fields at each write: a second XF index replaces the first, and
// the built-in bit follows the type both ways.
TEST(RecordFaces, TheStyleWordIsMadeFromItsFields) {
  const Variant face = Face(com::MakeObject<StyleFace>());
  com::Put(face, "XFIndex", std::int16_t{0x0F0});
  com::Put(face, "XFIndex", std::int16_t{0x00F});
  com::Put(face, "StyleType", std::int16_t{0});
  com::Put(face, "UserStyleName", "A");
  com::Put(face, "StyleType", std::int16_t{1});
  EXPECT_EQ(BytesOf(face), HexToBytes("930204000F800000"));
  com::Put(face, "StyleType", std::int16_t{0});
  EXPECT_EQ(BytesOf(face), HexToBytes("930206000F0001000041"));
  EXPECT_EQ(com::Get(face, "RecordSize").ToInt32(), 10);
  for (std::int16_t bad : {std::int16_t{-1}, std::int16_t{0x1000}})
    EXPECT_THROW(com::Put(face, "XFIndex", bad), com::ComError) << bad;
  EXPECT_THROW(com::Put(face, "UserStyleName", std::string(256, 'n')), com::ComError);
  EXPECT_EQ(BytesOf(face), HexToBytes("930206000F0001000041"));  // refusals change nothing
}

TEST(RecordFaces, TheFontTakesPointsAndBoldSetsTheWeight) {
  auto font = com::MakeObject<FontFace>();
  const Variant face = Face(font);
  EXPECT_TRUE(BytesOf(face).empty());  // no name: no record
  com::Put(face, "Size", 10.5);  // whole points: 10.5 is 10, to the even one
  EXPECT_EQ(com::Get(face, "Size").ToInt32(), 10);
  com::Put(face, "Attributes", std::int16_t{1});
  com::Put(face, "FontName", "Arial");
  const Bytes b = BytesOf(face);
  ASSERT_EQ(b.size(), 20u + 2 * 5);
  EXPECT_EQ(b[2] | b[3] << 8, 26);  // the body
  EXPECT_EQ(b[4] | b[5] << 8, 200);
  EXPECT_EQ(std::make_pair(b[18], b[19]), std::make_pair(std::uint8_t{5}, std::uint8_t{1}));  // 5 characters of 16 bits
  EXPECT_EQ(b[10] | b[11] << 8, 700);
  EXPECT_EQ(com::Get(face, "RecordSize").ToInt32(), 30);
  EXPECT_THROW(com::Put(face, "FontName", std::string(256, 'x')), com::ComError);
  EXPECT_THROW(com::Put(face, "Size", 4000.0), com::ComError);
}

TEST(RecordFaces, TheExtendedFormatPacksItsComponents) {
  auto xf = com::MakeObject<ExtendedFormatFace>();
  const Variant face = Face(xf);
  com::Put(face, "StyleType", std::int16_t{1});
  com::Put(face, "CellIsLocked", true);
  com::Put(face, "HorizontalAlignment", std::uint8_t{1});
  com::Put(face, "WrapText", true);
  com::Put(face, "VerticalAlignment", std::uint8_t{2});
  com::Put(face, "LeftLineStyle", std::int16_t{1});
  com::Put(face, "LeftLineColour", std::int16_t{8});
  com::Put(face, "TopLineColour", std::int16_t{9});
  com::Put(face, "FillPattern", std::int16_t{1});
  com::Put(face, "PatternForeColour", std::int16_t{64});
  com::Put(face, "PatternBackColour", std::int16_t{65});
  const Bytes b = BytesOf(face);
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ(b[8] | b[9] << 8, 0xFFF5);         // locked, style XF, no parent
  EXPECT_EQ(b[10], 0x29);                       // left, wrapped, centred vertically
  EXPECT_EQ(b[13], 0x20);                       // borders used
  EXPECT_EQ(b[14] | b[15] << 8 | b[16] << 16 | b[17] << 24, 1 | 8 << 16);
  EXPECT_EQ(b[18] | b[19] << 8 | b[20] << 16 | static_cast<std::uint32_t>(b[21]) << 24, 9u | 1u << 26);
  EXPECT_EQ(b[22] | b[23] << 8, 64 | 65 << 7);
  EXPECT_THROW(com::Put(face, "VerticalAlignment", std::uint8_t{16}), com::ComError);
  com::Put(face, "StyleType", std::int16_t{0});
  EXPECT_EQ(BytesOf(face)[8] | BytesOf(face)[9] << 8, 0xFFF1);  // the style bit alone goes

  // A diagonal flag is the top bit of the first border word and marks the borders used.
  const Variant diagonal = Face(com::MakeObject<ExtendedFormatFace>());
  com::Put(diagonal, "DiagLineTopRightToBottonLeft", std::int16_t{1});
  const Bytes d = BytesOf(diagonal);
  EXPECT_EQ(d[17], 0x80);
  EXPECT_EQ(d[13], 0x20);
}

TEST(RecordFaces, SheetNamesFormatsAndTheStringTableKeepTheirTexts) {
  auto sheet = com::MakeObject<BoundSheetFace>();
  const Variant bound = Face(sheet);
  com::Put(bound, "StreamPosition", std::int32_t{0x1234});
  com::Put(bound, "SheetName", "Data");
  com::Put(bound, "Visible", std::uint8_t{1});
  EXPECT_EQ(BytesOf(bound), HexToBytes("85000C00341200000100040044617461"));
  EXPECT_THROW(com::Put(bound, "SheetName", std::string(256, 's')), com::ComError);

  auto format = com::MakeObject<FormatFace>();
  const Variant f = Face(format);
  com::Put(f, "INdex", std::int16_t{164});
  com::Put(f, "FormatString", "0.00");
  const Bytes fb = BytesOf(f);
  EXPECT_EQ(fb[4] | fb[5] << 8, 164);
  EXPECT_EQ(fb[6] | fb[7] << 8, 4);
  EXPECT_EQ(com::Get(f, "RecordSize").ToInt32(), static_cast<std::int32_t>(fb.size()));
  // The record takes any text its 16-bit count holds: n characters make n + 9 bytes.
  com::Put(f, "FormatString", std::string(251, '0'));
  EXPECT_EQ(BytesOf(f).size(), 260u);
  EXPECT_EQ(com::Get(f, "RecordSize").ToInt32(), 260);

  auto sst = com::MakeObject<SSTFace>();
  const Variant table = Face(sst);
  com::Put(table, "TotalStringCells", std::int32_t{3});
  com::Put(table, "SharedStrings", Array({Variant("Name"), Variant("name")}));
  const Bytes sb = BytesOf(table);
  EXPECT_EQ(sb[0] | sb[1] << 8, 0x00FC);
  EXPECT_EQ(sb[4], 3);   // cells that use the table
  EXPECT_EQ(sb[8], 2);   // distinct strings
  com::Put(table, "SharedStrings", "not an array");
  EXPECT_EQ(BytesOf(table)[8], 0);
}

// What the record classes take as given: any BOF type, a font height in signed twips, the
// strings of an SST one by one (repeats too), and an EXTERNSHEET list only when it reads whole;
// FONT and BOUNDSHEET know their size from their last Serialize.
TEST(RecordFaces, TheRecordsTakeTheirValuesAsGiven) {
  const Variant bof = Face(com::MakeObject<BOFFace>());
  EXPECT_EQ(BytesOf(bof), HexBytes("0908100000060500F327CD07C940000006010000"));  // a new BOF: the workbook
  com::Put(bof, "DataType", std::int16_t{0x20});
  EXPECT_EQ(BytesOf(bof)[6], 0x20);

  const Variant font = Face(com::MakeObject<FontFace>());
  com::Put(font, "FontName", "Arial");
  EXPECT_EQ(com::Get(font, "RecordSize").ToInt32(), 0);  // not written yet
  // The size is whole points, a fraction rounded halves to the even one; the height read back
  // below 1 twip is 0.
  const struct {
    double points;
    std::int32_t back;
    std::uint16_t twips;
  } sizes[] = {{11.5, 12, 240}, {10.5, 10, 200}, {-3.0, 0, 0xFFC4}};
  for (const auto& c : sizes) {
    com::Put(font, "Size", c.points);
    EXPECT_EQ(com::Get(font, "Size").ToInt32(), c.back) << c.points;
    const Bytes height = BytesOf(font);
    EXPECT_EQ(height[4] | height[5] << 8, c.twips) << c.points;
  }
  EXPECT_THROW(com::Put(font, "Size", 1700.0), com::ComError);  // 34,000 twips
  const Bytes f = BytesOf(font);
  EXPECT_EQ(f[4] | f[5] << 8, 0xFFC4);  // -60 twips, as stored
  EXPECT_EQ(f[18], 5);
  EXPECT_EQ(f[19], 1);
  EXPECT_EQ(com::Get(font, "RecordSize").ToInt32(), 30);

  const Variant sheet = Face(com::MakeObject<BoundSheetFace>());
  com::Put(sheet, "SheetName", "Data");
  EXPECT_EQ(com::Get(sheet, "RecordSize").ToInt32(), 0);
  EXPECT_EQ(BytesOf(sheet).size(), 16u);
  EXPECT_EQ(com::Get(sheet, "RecordSize").ToInt32(), 16);

  const Variant sst = Face(com::MakeObject<SSTFace>());
  EXPECT_EQ(BytesOf(sst), HexBytes("FC0008000000000000000000"));  // no strings: 12 bytes
  com::Put(sst, "TotalStringCells", std::int32_t{4});
  com::Put(sst, "SharedStrings", Array({Variant("ab"), Variant("ab")}));
  EXPECT_EQ(BytesOf(sst), HexBytes("FC00120004000000020000000200006162020000 6162"));

  const Variant extern_ = Face(com::MakeObject<ExternSheetFace>());
  com::Put(extern_, "ExternSheets", Array({Array({Variant(0), Variant(1), Variant(1)})}));
  const Bytes one = HexBytes("170008000100000001000100");
  EXPECT_EQ(BytesOf(extern_), one);
  for (const Variant& ignored : {Variant("no list"), Array({Array({Variant(0), Variant(1)})}),
                                 Array({Array({Variant("x"), Variant(1), Variant(1)})})}) {
    com::Put(extern_, "ExternSheets", ignored);
    EXPECT_EQ(BytesOf(extern_), one);
  }
}

}  // namespace
}  // namespace kxbiff
