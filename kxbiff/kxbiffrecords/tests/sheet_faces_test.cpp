// The sheet, cell and page-setup records through their automation faces: the bytes from the
// properties as a table, the row's height in display pixels and its option bits, and the
// refusals of values that do not fit.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "face_bytes.h"
#include "kxbiffrecords/sheet_faces.h"

namespace kxbiff {
namespace {

using com::Variant;

template <class F>
Variant Face() {
  return Variant(com::ComPtr<com::IDispatch>(com::MakeObject<F>().get()));
}

Variant Array(std::vector<Variant> items) { return Variant(com::SafeArray::FromVector(std::move(items))); }
Variant I16(int v) { return Variant(static_cast<std::int16_t>(v)); }
// A text as the byte array of its 8-bit characters.
Variant TextBytes(const std::string& text) {
  return Variant(com::SafeArray::FromBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
}

TEST(SheetRecordFaces, EachRecordIsWrittenFromItsProperties) {
  struct Case {
    const char* name;
    Variant face;
    std::vector<std::pair<const char*, Variant>> properties;
    const char* hex;
  };
  const Variant cell{std::int32_t{2}};
  const Case cases[] = {
      {"Number", Face<NumberFace>(), {{"Row", cell}, {"Column", I16(1)}, {"CellStyle", I16(15)}, {"Value", Variant(1.5)}},
       "03020E0002000100 0F00000000000000F83F"},
      {"RK", Face<RKFace>(), {{"Row", cell}, {"Column", I16(1)}, {"CellStyle", I16(15)}, {"Value", Variant(std::int32_t{-3})}},
       "7E020A00020001000F00F6FFFFFF"},
      {"Blank", Face<BlankFace>(), {{"Row", cell}, {"Column", I16(3)}, {"CellStyle", I16(16)}}, "01020600020003001000"},
      {"LabelSST", Face<LabelSSTFace>(), {{"Row", cell}, {"Column", I16(0)}, {"CellStyle", I16(15)}, {"SSTIndex", Variant(std::int32_t{7})}},
       "FD000A00020000000F0007000000"},
      {"MergedCells", Face<MergedCellsFace>(), {{"MergedCells", Array({Array({Variant(0), Variant(1), Variant(0), Variant(3)})})}},
       "E5000A0001000000010000000300"},
      {"SCL", Face<SCLFace>(), {{"Numerator", I16(3)}, {"Denominator", I16(4)}}, "A000040003000400"},
      // pane 3, the active cell, range 0 of 1, the range of that one cell
      {"Selection", Face<SelectionFace>(), {{"Row", cell}, {"Column", I16(1)}}, "1D000F0003 02000100 00000100 0200020001 01"},
      // A row is a signed 16-bit number in two's complement: -1 is the last row.
      {"Selection, the last cell", Face<SelectionFace>(), {{"Row", I16(-1)}, {"Column", I16(255)}},
       "1D000F0003 FFFFFF00 00000100 FFFFFFFFFF FF"},
      {"Blank on the last row", Face<BlankFace>(), {{"Row", I16(-1)}, {"Column", I16(0)}}, "01020600 FFFF 0000 0000"},
      {"LabelSST on row 32,768", Face<LabelSSTFace>(), {{"Row", I16(-32768)}, {"SSTIndex", Variant(std::int32_t{1})}},
       "FD000A00 0080 0000 0000 01000000"},
      // Records that no property was given start at zero.
      {"Window2, new", Face<Window2Face>(), {}, "3E021200 0000 0000 0000 0000 0000 0000 0000 00000000"},
      {"Window2", Face<Window2Face>(),
       {{"OptionFlags", I16(0x06B6)}, {"FirstVisibleRow", I16(3)}, {"FirstVisibleColumn", I16(2)}, {"GridLineColour", I16(64)}},
       "3E021200 B606 0300 0200 4000 0000 0000 0000 00000000"},
      {"SCL, new", Face<SCLFace>(), {}, "A0000400 0000 0000"},
      {"Dimensions", Face<DimensionsFace>(),
       {{"FirstRow", Variant(std::int32_t{1})}, {"LastRow", Variant(std::int32_t{70000})}, {"FirstColumn", I16(0)}, {"LastColumn", I16(4)}},
       "00020E00 01000000 70110100 0000 0400 0000"},
      {"HCenter", Face<Value16Face<HCenterKind>>(), {{"Center", I16(1)}}, "830002000100"},
      {"Password", Face<Value16Face<PasswordKind>>(), {{"PasswordHash", I16(0x4A3B)}}, "130002003B4A"},
      {"PrintSheetHeaders", Face<Value16Face<PrintSheetHeadersKind>>(), {{"PrintHeaders", I16(1)}}, "2A0002000100"},
      {"LMargin", Face<MarginFace<LMarginKind>>(), {{"Value", Variant(0.5)}}, "260008000000000000 00E03F"},
      {"Header", Face<HeaderFooterFace<HeaderKind>>(), {{"Header", TextBytes("&CGifts")}}, "14000A0007000026434769667473"},
      {"Calcmode", Face<CalcmodeFace>(), {}, "0D00020001000C0002006400"},
      {"PrintGridLines", Face<PrintGridLinesFace>(), {{"PrintLines", I16(1)}}, "2B00020001008200020001 00"},
      {"PrintGridLines off, GRIDSET still 1", Face<PrintGridLinesFace>(), {{"PrintLines", I16(0)}},
       "2B00020000008200020001 00"},
      {"RK 1", Face<RKFace>(), {{"Row", cell}, {"Column", I16(1)}, {"CellStyle", I16(15)}, {"Value", Variant(std::int32_t{1})}},
       "7E020A00020001000F00 06000000"},
      {"RK -1", Face<RKFace>(), {{"Row", cell}, {"Column", I16(1)}, {"CellStyle", I16(15)}, {"Value", Variant(std::int32_t{-1})}},
       "7E020A00020001000F00 FEFFFFFF"},
      {"ColInfo, a width over 255 kept at 255", Face<ColInfoFace>(),
       {{"FirstColumn", I16(1)}, {"LastColumn", I16(2)}, {"Width", I16(300)}, {"CellStyle", I16(15)}},
       "7D000C00 0100 0200 FFFF 0F00 0000 0000"},
      {"Protect", Face<Value16Face<ProtectKind>>(), {{"Protect", I16(1)}}, "120002000100"},
      {"WindowProtect", Face<Value16Face<WindowProtectKind>>(), {{"Protect", I16(1)}}, "190002000100"},
      // A byte the format's 8-bit strings cannot carry (they are the low bytes of UTF-16 units,
      // and 0x80 is the euro sign in the text's code page) goes as the UTF-16 unit it stands for.
      {"Footer with a euro sign", Face<HeaderFooterFace<FooterKind>>(), {{"Header", TextBytes("5\x80")}},
       "15000700 0200 01 3500AC20"},
      {"Setup, new", Face<SetupFace>(), {}, "A1002200 0000000000000000 0000000000000000 0000000000000000 0000000000000000 0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [property, value] : c.properties) com::Put(c.face, property, value);
    EXPECT_EQ(BytesOf(c.face), HexBytes(c.hex));
  }
}

TEST(SheetRecordFaces, TheRowsHeightIsInDisplayPixelsAndItsBitsFollowTheFields) {
  const Variant row = Face<RowFace>();
  com::Put(row, "RowNumber", std::int32_t{4});
  com::Put(row, "FirstColumnNumber", I16(0));
  com::Put(row, "LastColumnNumber", I16(3));
  com::Put(row, "HeightInPoints", 20.0);
  com::Put(row, "ExtendedFormatIndex", I16(21));
  com::Put(row, "Hidden", true);
  EXPECT_EQ(com::Get(row, "HeightInPoints").ToInt32(), 20);
  EXPECT_EQ(com::Get(row, "LastColumnNumber").ToInt32(), 3);
  const Bytes b = BytesOf(row);
  ASSERT_EQ(b.size(), 20u);
  EXPECT_EQ(b[10] | b[11] << 8, 300);  // 20 pixels of 15 twips
  EXPECT_EQ(b[16], 0x20 | 0x40 | 0x80);
  EXPECT_EQ(b[18] | b[19] << 8, 21);
  EXPECT_EQ(com::Get(row, "SID").ToInt32(), 0x0208);
  EXPECT_EQ(com::Get(row, "RecordSize").ToInt32(), 20);
  com::Put(row, "Hidden", false);  // assigned, not accumulated
  EXPECT_EQ(BytesOf(row)[16], 0x40 | 0x80);
  EXPECT_THROW(com::Put(row, "ExtendedFormatIndex", I16(4096)), com::ComError);
  // The row number is a signed 16-bit number in two's complement: -1 is the last row.
  com::Put(row, "RowNumber", I16(-1));
  EXPECT_EQ(BytesOf(row)[4] | BytesOf(row)[5] << 8, 0xFFFF);
  // A row never given a height is at the default one and reads back no pixels.
  EXPECT_EQ(com::Get(Face<RowFace>(), "HeightInPoints").ToInt32(), 0);
  // The height is a whole number of pixels: a fraction is rounded to one first, halves to even.
  for (const auto& [pixels, twips] : {std::pair{20.5, 300}, std::pair{21.5, 330}, std::pair{2184.0, 32760}}) {
    com::Put(row, "HeightInPoints", pixels);
    EXPECT_EQ(BytesOf(row)[10] | BytesOf(row)[11] << 8, twips) << pixels;
  }
  EXPECT_THROW(com::Put(row, "HeightInPoints", I16(2185)), com::ComError);  // 32,775 twips
}

TEST(SheetRecordFaces, ValuesThatDoNotFitAreRefused) {
  EXPECT_THROW(com::Put(Face<RKFace>(), "Value", Variant(std::int32_t{536870912})), com::ComError);
  EXPECT_THROW(com::Put(Face<NumberFace>(), "Column", I16(256)), com::ComError);
  // A row beyond the 16-bit property's range overflows; rows past 32,767 are negative numbers.
  const std::pair<Variant, const char*> rows[] = {{Face<SelectionFace>(), "Row"}, {Face<NumberFace>(), "Row"},
                                                  {Face<RKFace>(), "Row"},        {Face<BlankFace>(), "Row"},
                                                  {Face<LabelSSTFace>(), "Row"},  {Face<RowFace>(), "RowNumber"}};
  for (const auto& [face, property] : rows)
    for (std::int32_t row : {32768, 65535, -32769})
      try {
        com::Put(face, property, Variant(row));
        ADD_FAILURE() << property << " " << row << " taken";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 6) << property << " " << row;
      }
  EXPECT_THROW(com::Put(Face<SelectionFace>(), "Column", I16(256)), com::ComError);
  EXPECT_THROW(com::Put(Face<SelectionFace>(), "Column", I16(-1)), com::ComError);
  EXPECT_THROW(com::Put(Face<HeaderFooterFace<FooterKind>>(), "Header", TextBytes(std::string(256, 'f'))), com::ComError);
  EXPECT_TRUE(BytesOf(Face<MergedCellsFace>()).empty());  // no ranges: no record
  // A header takes its text as bytes of 8-bit characters; one never given its text has none
  // to write.
  const Variant header = Face<HeaderFooterFace<HeaderKind>>();
  EXPECT_THROW(BytesOf(header), com::ComError);
  try {
    com::Put(header, "Header", Variant("abc"));
    ADD_FAILURE() << "a text was taken";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 13);
  }
  EXPECT_THROW(BytesOf(header), com::ComError);  // still never given its bytes
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  com::Put(header, "Header", Variant(com::SafeArray::FromBytes(abc)));
  EXPECT_EQ(BytesOf(header), HexBytes("14000600 0300 00 616263"));
  // An INDEX with 60 DBCELL offsets has a body of 256 bytes.
  const Variant index = Face<INdexFace>();
  com::Put(index, "DBCellOffsets", Array(std::vector<Variant>(60, Variant(std::int32_t{1}))));
  const Bytes sixty = BytesOf(index);
  ASSERT_EQ(sixty.size(), 260u);
  EXPECT_EQ(sixty[2] | sixty[3] << 8, 256);
  // A list of offsets must be an array.
  EXPECT_THROW(com::Put(Face<INdexFace>(), "DBCellOffsets", Variant("1, 2")), com::ComError);
  EXPECT_THROW(com::Put(Face<DBCellFace>(), "CellOffsets", Variant("1, 2")), com::ComError);
}

// A list of ranges that is no array, or has a range that cannot be read, keeps the ranges set
// before; a row's XF 0 gives it no format of its own.
TEST(SheetRecordFaces, UnreadableRangesKeepThePreviousOnesAndXfZeroIsNoRowFormat) {
  const Variant merged = Face<MergedCellsFace>();
  com::Put(merged, "MergedCells", Array({Array({Variant(0), Variant(1), Variant(0), Variant(2)})}));
  const Bytes one = HexBytes("E5000A00 0100 0000 0100 0000 0200");
  EXPECT_EQ(BytesOf(merged), one);
  for (const Variant& ignored : {Variant("no list"), Array({Array({Variant(1), Variant(2)})}),
                                 Array({Array({Variant("x"), Variant(1), Variant(0), Variant(2)})}),
                                 Array({Array({Variant(0), Variant(70000), Variant(0), Variant(2)})})}) {
    com::Put(merged, "MergedCells", ignored);
    EXPECT_EQ(BytesOf(merged), one);
  }
  EXPECT_TRUE(BytesOf(Face<MergedCellsFace>()).empty());
  com::Put(Face<MergedCellsFace>(), "MergedCells", Variant(5));  // never an error
  // Rows past 32,767 come as negative numbers, as every 16-bit field takes them.
  com::Put(merged, "MergedCells", Array({Array({Variant(-2), Variant(-1), Variant(0), Variant(2)})}));
  EXPECT_EQ(BytesOf(merged), HexBytes("E5000A00 0100 FEFF FFFF 0000 0200"));

  const Variant row = Face<RowFace>();
  com::Put(row, "RowNumber", std::int32_t{5});
  EXPECT_EQ(BytesOf(row), HexBytes("08021000 0500 0000 0000 0080 0000 0000 0001 0000"));
  com::Put(row, "ExtendedFormatIndex", I16(0));
  EXPECT_EQ(BytesOf(row)[16], 0);
  com::Put(row, "ExtendedFormatIndex", I16(1));
  EXPECT_EQ(BytesOf(row)[16], 0x80);
}

}  // namespace
}  // namespace kxbiff
