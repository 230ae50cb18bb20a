// Record bytes as the format lays them out, and the shared string table's continuation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "kxbiffrecords/formula.h"
#include "kxbiffrecords/records.h"
#include "kxbiffrecords/sst.h"

namespace kxbiff {
namespace {

std::string Hex(const Bytes& b) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  for (auto c : b) s += std::string{d[c >> 4], d[c & 15]} + " ";
  if (!s.empty()) s.pop_back();
  return s;
}

template <class F>
std::string Written(F&& f) {
  BinaryWriter w;
  f(w);
  return Hex(w.Take());
}

TEST(Records, FixedRecordsAreWrittenByteForByte) {
  struct Case {
    const char* name;
    std::string bytes, expected;
  } cases[] = {
      {"BOF globals", Hex(BOF{}.Serialize()), "09 08 10 00 00 06 05 00 F3 27 CD 07 C9 40 00 00 06 01 00 00"},
      {"BOF sheet", Hex(BOF{bofWorkSheet}.Serialize()), "09 08 10 00 00 06 10 00 F3 27 CD 07 C9 40 00 00 06 01 00 00"},
      {"CALCMODE+CALCCOUNT", Hex(Calcmode{}.Serialize()), "0D 00 02 00 01 00 0C 00 02 00 64 00"},
      {"PRINTGRIDLINES+GRIDSET", Hex(PrintGridLines{}.Serialize()), "2B 00 02 00 00 00 82 00 02 00 01 00"},
      {"SUPBOOK", Hex(SupBook{1}.Serialize()), "AE 01 04 00 01 00 01 04"},
      {"DEFCOLWIDTH", Hex(DefaultColWidth{}.Serialize()), "55 00 02 00 08 00"},
      {"MERGEDCELLS", Hex(MergedCells{{{0, 1, 0, 2}}}.Serialize()), "E5 00 0A 00 01 00 00 00 01 00 00 00 02 00"},
      {"no MERGEDCELLS", Hex(MergedCells{}.Serialize()), ""},
      {"COLINFO width capped", Hex(ColInfoRecord{1, 3, 300, 21, true}.Serialize()), "7D 00 0C 00 01 00 03 00 FF FF 15 00 01 00 00 00"},
      {"BOUNDSHEET", Hex(BoundSheet{1124, 0, "Sheet1"}.Serialize()), "85 00 0E 00 64 04 00 00 00 00 06 00 53 68 65 65 74 31"},
      {"BOUNDSHEET hidden UTF-16", Hex(BoundSheet{0, 1, "\xCE\xA9"}.Serialize()), "85 00 0A 00 00 00 00 00 01 00 01 01 A9 03"},
      {"FORMAT compressed é", Hex(Format{164, "0.0\xC3\xA9"}.Serialize()), "1E 04 09 00 A4 00 04 00 00 30 2E 30 E9"},
      {"HEADER", Hex(HeaderFooterRecord{sid::kHeader, "&LPage &P"}.Serialize()), "14 00 0C 00 09 00 00 26 4C 50 61 67 65 20 26 50"},
      {"RK 5", Written([](BinaryWriter& w) { WriteRk(w, 0, 0, 15, 5); }), "7E 02 0A 00 00 00 00 00 0F 00 16 00 00 00"},
      {"RK -1", Written([](BinaryWriter& w) { WriteRk(w, 1, 2, 15, -1); }), "7E 02 0A 00 01 00 02 00 0F 00 FE FF FF FF"},
      {"BOOLERR true", Written([](BinaryWriter& w) { WriteBoolErr(w, 0, 1, 15, 1, false); }), "05 02 08 00 00 00 01 00 0F 00 01 00"},
      {"BLANK", Written([](BinaryWriter& w) { WriteBlank(w, 2, 1, 21); }), "01 02 06 00 02 00 01 00 15 00"},
      {"EOF", Written([](BinaryWriter& w) { WriteEof(w); }), "0A 00 00 00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.expected) << c.name;
}

TEST(Records, RecordsAnswerTheirNumberAndTheSizeTheyWrite) {
  Font arial;
  arial.FontName = "Arial";
  BoundSheet sheet;
  sheet.SheetName = "Sheet1";
  Format format;
  format.FormatString = "0.00";
  INdex index;
  index.DBCellOffsets = {1, 2};
  DBCellRecord dbcell;
  dbcell.CellOffsets = {1, 2, 3};
  struct Case {
    const char* name;
    std::uint16_t sid, size;
    std::uint16_t wantSid, wantSize;
  } cases[] = {
      {"BOF", BOF{}.SID(), BOF{}.RecordSize(), 0x0809, 20},
      {"WINDOW1", Window1{}.SID(), Window1{}.RecordSize(), 0x003D, 22},
      {"FONT", arial.SID(), arial.RecordSize(), 0x0031, 30},
      {"FONT without a name", Font{}.SID(), Font{}.RecordSize(), 0x0031, 0},
      {"XF", ExtendedFormat{}.SID(), ExtendedFormat{}.RecordSize(), 0x00E0, 24},
      {"BOUNDSHEET", sheet.SID(), sheet.RecordSize(), 0x0085, 18},
      {"FORMAT", format.SID(), format.RecordSize(), 0x041E, 13},
      {"DIMENSIONS", Dimensions{}.SID(), Dimensions{}.RecordSize(), 0x0200, 18},
      {"WINDOW2", Window2{}.SID(), Window2{}.RecordSize(), 0x023E, 22},
      {"ROW", Row{}.SID(), Row{}.RecordSize(), 0x0208, 20},
      {"INDEX", index.SID(), index.RecordSize(), 0x020B, 28},
      {"DEFCOLWIDTH", DefaultColWidth{}.SID(), DefaultColWidth{}.RecordSize(), 0x0055, 6},
      {"DBCELL", dbcell.SID(), dbcell.RecordSize(), 0x00D7, 14},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sid, c.wantSid) << c.name;
    EXPECT_EQ(c.size, c.wantSize) << c.name;
  }
  EXPECT_EQ(arial.RecordSize(), arial.Serialize().size());
}

TEST(Records, RowOptionsAreAssignedFromTheFieldsAndCarryTheColumnRange) {
  Row r;
  r.FirstColumn = 0;
  r.LastColumn = 3;
  r.Hidden = true;
  EXPECT_EQ(Hex(r.Serialize()), "08 02 10 00 00 00 00 00 03 00 00 80 00 00 00 00 20 01 00 00");
  r.Hidden = false;  // unhidden again: the bit goes
  r.ExplicitFormat = true;
  r.ExtendedFormatIndex = 21;
  EXPECT_EQ(Hex(r.Serialize()), "08 02 10 00 00 00 00 00 03 00 00 80 00 00 00 00 80 01 15 00");
}

TEST(Records, TheWriterWritesItsValueFormsLittleEndian) {
  const std::pair<std::string, std::string> cases[] = {
      {Written([](BinaryWriter& w) { w.WriteString("abc"); }), "03 00 61 62 63"},
      {Written([](BinaryWriter& w) { w.WriteString(""); }), "00 00"},
      {Written([](BinaryWriter& w) { w.WriteString("\xC3\xA9"); }), "01 00 E9"},  // one byte a character
      {Written([](BinaryWriter& w) { w.WriteBool(true); w.WriteBool(false); }), "FF FF 00 00"},
      {Written([](BinaryWriter& w) { w.WriteByte(7); w.WriteInt(-2); }), "07 FE FF"},
      {Written([](BinaryWriter& w) { w.WriteLong(0x01020304); }), "04 03 02 01"},
      {Written([](BinaryWriter& w) { w.WriteSingle(1.0f); }), "00 00 80 3F"},
      {Written([](BinaryWriter& w) { w.WriteDouble(1.0); }), "00 00 00 00 00 00 F0 3F"},
      {Written([](BinaryWriter& w) { w.WriteDate(2.0); }), "00 00 00 00 00 00 00 40"},
      // The initial size is room, not content: only what is written counts.
      {Written([](BinaryWriter& w) { w.WriteByte(9); w.SetInitialSize(3); w.WriteByte(1); }), "01"},
      // A position past the end leaves zero bytes in between once something is written there.
      {Written([](BinaryWriter& w) { w.WriteByte(9); w.SetPosition(3); w.WriteByte(1); }), "09 00 00 01"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
  BinaryWriter w;
  EXPECT_THROW(w.WriteString(std::string(32768, 'x')), BiffError);
  EXPECT_EQ(w.Length(), 0u);  // nothing written for a refused text
  // Moving back overwrites in place; the content keeps its length.
  const std::uint8_t hundred[100] = {};
  w.WriteBytes(hundred, 100);
  w.SetPosition(10);
  w.WriteLong(-1);
  EXPECT_EQ(w.Length(), 100u);
  EXPECT_EQ(w.Position(), 14u);
  EXPECT_EQ(w.Stream()[13], 0xFF);
  EXPECT_EQ(w.Stream()[14], 0x00);
  try {
    w.SetPosition(-1);
    ADD_FAILURE() << "a negative position was taken";
  } catch (const BiffError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x80040F1Du);
    EXPECT_EQ(e.source(), "BinaryReader.ReadString");
    EXPECT_EQ(e.description(), "Attempt to move past beginning of stream");
  }
  EXPECT_EQ(w.Position(), 14u);
  w.SetPosition(150);  // nothing written there yet: the content keeps its length
  EXPECT_EQ(w.Length(), 100u);
  EXPECT_EQ(w.Stream().size(), 100u);
  w.SetPosition(14);
  w.SetStream(Bytes(20, 0xAA));
  w.WriteByte(1);
  EXPECT_EQ(Hex(w.Stream()).substr(39), "AA 01 AA AA AA AA AA");  // byte 14 of the new content
  // A longer array keeps the content's end: only the bytes up to it are given.
  w.SetStream(Bytes(30, 0xBB));
  EXPECT_EQ(w.Stream(), Bytes(20, 0xBB));
  EXPECT_EQ(w.Position(), 15u);
}

// The room grows in steps of 2,048 bytes until it is past the last byte written; an initial
// size or a stream handed in sets it.
TEST(Records, TheWriterGrowsPastItsFirstBlock) {
  BinaryWriter w;
  EXPECT_EQ(w.Capacity(), 0u);
  const std::vector<std::uint8_t> bytes(2049, 0x5A);
  w.WriteBytes(bytes);
  EXPECT_EQ(w.Capacity(), 4096u);
  EXPECT_EQ(w.Stream(), bytes);
  EXPECT_EQ(w.Position(), 2049u);
  const struct {
    const char* what;
    std::function<void(BinaryWriter&)> calls;
    std::size_t capacity;
  } cases[] = {
      {"exactly one block", [](BinaryWriter& x) { x.WriteBytes(Bytes(2048, 1)); }, 4096},
      {"one byte short of a block", [](BinaryWriter& x) { x.WriteBytes(Bytes(2047, 1)); }, 2048},
      {"nothing written", [](BinaryWriter& x) { x.WriteBytes(Bytes{}); }, 0},
      {"a text across the block's end", [](BinaryWriter& x) { x.SetPosition(2040); x.WriteString("abcdefgh"); }, 4096},
      {"an initial size", [](BinaryWriter& x) { x.SetInitialSize(100); x.WriteBytes(Bytes(99, 1)); }, 100},
      {"an initial size filled", [](BinaryWriter& x) { x.SetInitialSize(100); x.WriteBytes(Bytes(100, 1)); }, 2148},
      {"a stream handed in", [](BinaryWriter& x) { x.WriteByte(1); x.SetStream(Bytes(10, 2)); }, 10},
  };
  for (const auto& c : cases) {
    BinaryWriter x;
    c.calls(x);
    EXPECT_EQ(x.Capacity(), c.capacity) << c.what;
  }
}

TEST(Records, ThePasswordVerifierIsTheFormats) {
  EXPECT_EQ(PasswordVerifier("abcdefghij"), 0xFEF1);  // the format's published example
  EXPECT_EQ(PasswordVerifier(""), 0xCE4B);
}

TEST(Records, WholeNumbersOutsideTheRkRangeFail) {
  BinaryWriter w;
  EXPECT_THROW(WriteRk(w, 0, 0, 15, 536870912), BiffError);
  EXPECT_TRUE(FitsRk(-536870912));
  EXPECT_FALSE(FitsRk(0.5));
}

TEST(Records, CommonProcedures) {
  EXPECT_EQ(ColumnLetters(1), "A");
  EXPECT_EQ(ColumnLetters(27), "AA");
  EXPECT_EQ(ColumnLetters(256), "IV");
  EXPECT_EQ(ColumnLetters(0), "A");
  EXPECT_EQ(StringToBytes(BiffString("Ab")), HexToBytes("41006200"));
  EXPECT_EQ(StringToBytes(BiffString("\xC3\xA9\xE2\x82\xAC")), HexToBytes("E900AC20"));  // é, and € as UTF-16
  EXPECT_EQ(CellRefText(0, 0), "A1");
  EXPECT_EQ(CellRefText(9, 27), "AB10");
  EXPECT_EQ(CellRefText(0, 255), "IV1");
  std::int16_t n, d;
  for (auto [x, en, ed] : {std::tuple{0.75, 3, 4}, {1.5, 3, 2}, {2.0, 2, 1}, {1.0, 1, 1}, {0.5, 1, 2}, {0.1, 3, 32},
                           {-1.25, -5, 4}, {32767.0, 32767, 1}}) {
    DecimalToFraction(x, 64, n, d);
    EXPECT_EQ(n, en) << x;
    EXPECT_EQ(d, ed) << x;
  }
  // No number leaves the terms as they were; a term past 16 bits is an overflow, not a wrap.
  n = 7, d = 9;
  DecimalToFraction(std::nan(""), 64, n, d);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(d, 9);
  for (double x : {32768.0, -40000.5, 1e300}) {
    try {
      DecimalToFraction(x, 64, n, d);
      ADD_FAILURE() << x << " gave " << n << "/" << d;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 6) << x;
    }
  }
  EXPECT_EQ(Hex(HexToBytes("0A000000")), "0A 00 00 00");
  try {
    HexToBytes("0A0G");
    ADD_FAILURE() << "a pair that is no hexadecimal number was taken";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 13);
  }
}

TEST(Records, MergedRangesAreSplitAtTheRecordLimit) {
  MergedCells m;
  m.Ranges.resize(1028);
  const Bytes b = m.Serialize();
  ASSERT_EQ(b.size(), (4 + 2 + 8 * 1027) + (4 + 2 + 8));
  EXPECT_EQ(b[4] | b[5] << 8, 1027);
  EXPECT_EQ(b[4 + 2 + 8 * 1027 + 4], 1);
}

TEST(Records, TheStringTableFindsEqualStringsAndContinuesPastTheRecordLimit) {
  SST sst;
  EXPECT_EQ(sst.AddString("a"), 0u);
  EXPECT_EQ(sst.AddString("A"), 1u);
  EXPECT_EQ(sst.AddString("a"), 0u);
  EXPECT_EQ(sst.TotalCount(), 3u);
  EXPECT_EQ(Hex(sst.Serialize()), "FC 00 10 00 03 00 00 00 02 00 00 00 01 00 00 61 01 00 00 41");

  // 9,000 strings of 10 characters: every record body stays within 8,224 bytes, and the
  // bodies joined read back as the strings.
  SST big;
  for (int i = 0; i < 9000; ++i) big.AddString("s" + std::to_string(1000000000 + i).substr(1));
  big.AddString(std::string(9000, 'x'));  // characters split over a CONTINUE
  const Bytes b = big.Serialize();
  std::size_t p = 0, records = 0;
  std::string joined;
  while (p < b.size()) {
    const std::size_t sid = b[p] | b[p + 1] << 8, len = b[p + 2] | b[p + 3] << 8;
    EXPECT_EQ(sid, records == 0 ? 0x00FCu : 0x003Cu);
    EXPECT_LE(len, kMaxRecordBody);
    joined.append(reinterpret_cast<const char*>(&b[p + 4]), len);
    p += 4 + len;
    ++records;
  }
  EXPECT_GT(records, 10u);
  EXPECT_NE(joined.find("s000008999"), std::string::npos);
}

TEST(Records, TheStringIndexPointsAtEveryBucketsFirstString) {
  struct Case {
    std::size_t strings, length;
    std::uint16_t perBucket;
    std::size_t buckets;
  } cases[] = {{1, 3, 8, 1}, {20, 3, 8, 3}, {9000, 10, 71, 127}, {1100, 40, 9, 123}};  // the last two continue
  for (const Case& c : cases) {
    SST sst;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < c.strings; ++i) {
      std::string t = std::to_string(i);
      texts.push_back(std::string(c.length - std::min(c.length - 1, t.size()), 's') + t);
      sst.AddString(texts.back());
    }
    BinaryWriter w;
    w.WriteBytes(Bytes(100, 0));  // what stands before the table in the stream
    sst.WriteWithIndex(w);
    const Bytes b = w.Take();
    std::size_t p = 100;
    auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(b[at] | b[at + 1] << 8); };
    std::vector<std::size_t> recordStarts;
    while (u16(p) != 0x00FF) {
      recordStarts.push_back(p);
      p += 4 + u16(p + 2);
    }
    ASSERT_EQ(u16(p + 2), 2 + 8 * c.buckets) << c.strings;
    EXPECT_EQ(u16(p + 4), c.perBucket) << c.strings;
    EXPECT_EQ(p + 4 + u16(p + 2), b.size()) << "EXTSST is the last record";
    for (std::size_t k = 0; k < c.buckets; ++k) {
      const std::size_t at = p + 6 + 8 * k;
      const std::size_t position = u16(at) | u16(at + 2) << 16, offset = u16(at + 4);
      const std::string& text = texts[k * c.perBucket];
      const std::size_t record = position - offset;
      ASSERT_NE(std::find(recordStarts.begin(), recordStarts.end(), record), recordStarts.end()) << k;
      EXPECT_EQ(u16(position), text.size()) << k;
      // The characters that stand in the same record (the rest continue in the next one).
      const std::size_t kept = std::min(text.size(), record + 4 + u16(record + 2) - (position + 3));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[position + 3]), kept), text.substr(0, kept)) << k;
    }
  }
  // Without strings there is nothing to index.
  BinaryWriter w;
  SST{}.WriteWithIndex(w);
  EXPECT_EQ(Hex(w.Take()), "FC 00 08 00 00 00 00 00 00 00 00 00");
}

TEST(Records, TextsLongerThanTheCountHoldsAreCutAtTheirFirst65535Units) {
  const std::string a(65534, 'a'), face = "\xF0\x9F\x98\x80", omega = "\xCE\xA9";  // U+1F600: two units
  struct Case {
    std::string text;
    std::size_t count;
    std::uint8_t option;  // 0 compressed, 1 UTF-16
  } cases[] = {
      {std::string(70000, 'a'), 65535, 0},
      {a + "b", 65535, 0},                      // exactly what the count holds: kept whole
      {a + face + "b", 65534, 0},               // the pair is not parted; what is kept is all Latin-1
      {a + "b" + omega, 65535, 0},              // the only wide character is cut away
      {omega + std::string(70000, 'a'), 65535, 1},
  };
  for (const Case& c : cases) {
    SST sst;
    sst.AddString(c.text);
    const Bytes b = sst.Serialize();
    EXPECT_EQ(static_cast<std::size_t>(b[12] | b[13] << 8), c.count) << c.text.size();
    EXPECT_EQ(b[14], c.option) << c.text.size();
    // The characters kept, over the SST and its CONTINUE records (each with its option byte).
    const std::size_t unit = c.option ? 2 : 1;
    std::size_t p = 0, chars = 0;
    while (p < b.size()) {
      const std::size_t len = b[p + 2] | b[p + 3] << 8;
      chars += (len - (p == 0 ? 11 : 1)) / unit;
      p += 4 + len;
    }
    EXPECT_EQ(chars, c.count) << c.text.size();
  }
}

// A table of sheets for formula tests: Sheet1, Sheet2, Data.
struct Sheets : IExternSheet {
  std::vector<tExternSheet> entries;
  std::int32_t SheetNameToIndex(std::string_view n) const override {
    const char* names[] = {"sheet1", "sheet2", "data", "other sheet", "donor's"};
    for (int i = 0; i < 5; ++i) {
      std::string l(n);
      for (auto& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (l == names[i]) return i;
    }
    return -1;
  }
  std::uint16_t AddEntry(std::uint16_t a, std::uint16_t b) override {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == tExternSheet{0, a, b}) return static_cast<std::uint16_t>(i);
    entries.push_back({0, a, b});
    return static_cast<std::uint16_t>(entries.size() - 1);
  }
};

TEST(Formulas, TokensAsTheFormatEncodesThem) {
  Sheets sheets;
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"=A1+B1*2", "44 00 00 00 C0 44 00 00 01 C0 1E 02 00 05 03"},
      {"=(A1+B1)*2", "44 00 00 00 C0 44 00 00 01 C0 03 15 1E 02 00 05"},
      // Left to right at one precedence, power from the right; a parenthesis follows each
      // operator it closes, and none stands around a single operand.
      {"=8/4/2", "1E 08 00 1E 04 00 06 1E 02 00 06"},
      {"=2^3^2", "1E 02 00 1E 03 00 1E 02 00 07 07"},
      {"=(A1)*2", "44 00 00 00 C0 1E 02 00 05"},
      {"=(A1+B1*2)", "44 00 00 00 C0 44 00 00 01 C0 1E 02 00 05 15 03 15"},
      {"=(A1*B1+2)", "44 00 00 00 C0 44 00 00 01 C0 05 1E 02 00 03 15"},
      {"=((A1+B1))", "44 00 00 00 C0 44 00 00 01 C0 03 15"},
      {"=SUM(B2:B9)", "25 01 00 08 00 01 C0 01 C0 19 10 00 00"},
      {"=AVERAGE(A1:A3)", "25 00 00 02 00 00 C0 00 C0 42 01 05 00"},
      {"=COUNT(A1:A3)", "25 00 00 02 00 00 C0 00 C0 42 01 00 00"},
      {"=SUBTOTAL(9,A1:A3)", "1E 09 00 25 00 00 02 00 00 C0 00 C0 42 02 58 01"},
      // The function number is written as given, whatever the spreadsheet program makes of it.
      {"=SUBTOTAL(109,A1:A3)", "1E 6D 00 25 00 00 02 00 00 C0 00 C0 42 02 58 01"},
      {"=SUBTOTAL(0,Data!A1)", "1E 00 00 5A 00 00 00 00 00 C0 42 02 58 01"},
      {"=Data!C3", "5A 00 00 02 00 02 C0"},
      // A "$" makes no reference absolute; column letters are read without regard to case.
      {"=$B$3", "44 02 00 01 C0"},
      {"=ab12", "44 0B 00 1B C0"},
      {"=SUM(A1:B2)", "25 00 00 01 00 00 C0 01 C0 19 10 00 00"},
      {"=SUM(Sheet1:Sheet2!A1:A2)", "3B 01 00 00 00 01 00 00 C0 00 C0 19 10 00 00"},
      {"=32767+1.5", "1E FF 7F 1F 00 00 00 00 00 00 F8 3F 03"},
      {"= 1.5", "1F 00 00 00 00 00 00 F8 3F"},
      // "=" is dropped wherever it stands, as blanks are.
      {"==A1+=2", "44 00 00 00 C0 1E 02 00 03"},
      {"=70000.0", "1F 00 00 00 00 00 17 F1 40"},
      {"=-A1", "44 00 00 00 C0 13"},
      {"= A1 \\ 4", "44 00 00 00 C0 1E 04 00 06"},
      // Numbers with an exponent, as doubles.
      {"=1E+300*10", "1F 9C 75 00 88 3C E4 37 7E 1E 0A 00 05"},
      {"=2.5E-3*4", "1F 7B 14 AE 47 E1 7A 64 3F 1E 04 00 05"},
      {"=4e2", "1F 00 00 00 00 00 00 79 40"},
      // Sheet ranges whose names need quotes, at either end or around both; the same range
      // given last sheet first is a pair of its own.
      {"=SUM(Data:'Other Sheet'!A1)", "5A 02 00 00 00 00 C0 19 10 00 00"},
      {"=SUM('Data:Other Sheet'!A1)", "5A 02 00 00 00 00 C0 19 10 00 00"},
      {"=SUM('Other Sheet':Data!A1)", "5A 03 00 00 00 00 C0 19 10 00 00"},
      {"='Donor''s'!B2", "5A 04 00 01 00 01 C0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(Formula::Parse(c.text, sheets, 0).EncodeTokens(sheets)), c.tokens) << c.text;
}

TEST(Formulas, WhatCannotBeExpressedFailsWithAReason) {
  Sheets sheets;
  for (const char* bad : {"=", "=A1+", "=SUM(A1:A2", "=MAX(A1:A2)", "=A1:A2+1", "=Nowhere!A1", "=SUBTOTAL(A1:A2)",
                          "=SUBTOTAL(,A1:A2)",
                          "=SUM(A1+B1)", "=A0", "=IW1", "=1+)", "=1E", "=1E+*2", "=1E+400",
                          "=Data:'Other Sheet!A1", "=Data:Sheet1:Sheet2!A1"})
    EXPECT_THROW(Formula::Parse(bad, sheets, 0), FormulaError) << bad;
}

// A sheet pair takes its entry once: the first pair added is entry 0, a pair seen again reuses
// its entry, a new pair takes the next.
// The A1 routines: digits joined less one for the row, the letters in base 26 less one for the
// column, whatever the case and the "$"s; a text without digits has no row.
TEST(Formulas, RowsAndColumnsOfAnA1Text) {
  struct Case {
    const char* ref;
    std::uint16_t row;
    std::int16_t column;
  } cases[] = {{"A1", 0, 0}, {"$B$3", 2, 1}, {"ab12", 11, 27}, {"Z9", 8, 25}, {"AA1", 0, 26}, {"iv65536", 65535, 255}};
  for (const auto& c : cases) {
    EXPECT_EQ(RowFromRef(c.ref), c.row) << c.ref;
    EXPECT_EQ(ColumnFromRef(c.ref), c.column) << c.ref;
  }
  for (auto [ref, number] : {std::pair{"B", kErrTypeMismatch}, {"A65537", kErrOverflow}}) {
    try {
      RowFromRef(ref);
      ADD_FAILURE() << ref;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), number) << ref;
    }
  }
}

// One reference, or a function's argument, as its token; a pair of sheets is added once. An
// area's corners and a range's sheets are written in the order the text gives them.
TEST(Formulas, AReferencerWritesOneReferenceToken) {
  Sheets sheets;
  Referencer r;
  r.SetExternSheet(&sheets);
  struct Case {
    const char* reference;
    const char* tokens;
  } cases[] = {
      {"A1", "44 00 00 00 C0"},
      {"$B$3", "44 02 00 01 C0"},
      {"Sheet2!C3", "5A 00 00 02 00 02 C0"},
      {"A1:B2", "25 00 00 01 00 00 C0 01 C0"},
      {"SUM(A1:A9)", "25 00 00 08 00 00 C0 00 C0"},
      {"Sheet1:Data!A1:A2", "3B 01 00 00 00 01 00 00 C0 00 C0"},
      {"Sheet1:Data!B1", "5A 01 00 00 00 01 C0"},
      {"Sheet1:$Data!B2", "5A 01 00 01 00 01 C0"},
      {"$Sheet2!C3", "5A 00 00 02 00 02 C0"},
      {"B2:A1", "25 01 00 00 00 01 C0 00 C0"},
      {"A2:B1", "25 01 00 00 00 00 C0 01 C0"},
      {"SUM(C1:A9)", "25 00 00 08 00 02 C0 00 C0"},
      {"Data:Sheet1!B3:A1", "3B 02 00 02 00 00 00 01 C0 00 C0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(r.Serialize(c.reference)), c.tokens) << c.reference;
  EXPECT_EQ(sheets.entries, (std::vector<tExternSheet>{{0, 1, 1}, {0, 0, 2}, {0, 2, 0}}));
  EXPECT_THROW(r.Serialize("A1+B1"), FormulaError);
}

TEST(Formulas, SheetPairsShareTheirEntry) {
  Sheets sheets;
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"=Sheet2!C3", "5A 00 00 02 00 02 C0"},
      {"=SUM(Sheet1:Data!A1:A2)+SUM(Sheet1:Data!B1:B2)",
       "3B 01 00 00 00 01 00 00 C0 00 C0 19 10 00 00 3B 01 00 00 00 01 00 01 C0 01 C0 19 10 00 00 03"},
      {"=Sheet2!A1", "5A 00 00 00 00 00 C0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(Formula::Parse(c.text, sheets, 0).EncodeTokens(sheets)), c.tokens) << c.text;
  EXPECT_EQ(sheets.entries.size(), 2u);
}

// A column without a row fails as a type mismatch, a row past what 16 bits hold as an overflow.
TEST(Formulas, ARowThatIsNoNumberOrTooLargeFailsWithItsError) {
  Sheets sheets;
  const struct {
    const char* text;
    std::int32_t error;
  } cases[] = {{"=B", 13}, {"=SUM(A1:C)", 13}, {"=Data!A", 13}, {"=A65537", 6}, {"=SUM(A1:A123456789)", 6}};
  for (const auto& c : cases) {
    try {
      Formula::Parse(c.text, sheets, 0);
      ADD_FAILURE() << c.text << " parsed";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.error) << c.text;
    }
  }
  EXPECT_EQ(Hex(Formula::Parse("=A65536", sheets, 0).EncodeTokens(sheets)), "44 FF FF 00 C0");
  // At most 501 operators wait for their right operand, and 8,118 bytes of tokens are written;
  // past either the formula fails with 9, as do groups nested past 1,000.
  auto chain = [](const char* op, std::size_t n) {
    std::string t = "=1";
    for (std::size_t i = 0; i < n; ++i) t += std::string(op) + "1";
    return t;
  };
  const auto nest = [](std::size_t n) { return "=" + std::string(n, '(') + "1" + std::string(n, ')'); };
  const std::string nested = nest(1001);
  std::string grouped = "=1";
  for (int i = 0; i < 502; ++i) grouped += "*(1";
  grouped += std::string(502, ')');
  for (const std::string& text : {chain("^", 502), grouped, nested, chain("+", 2029)}) {
    try {
      Formula::Parse(text, sheets, 0).EncodeTokens(sheets);
      ADD_FAILURE() << text.size() << " characters written";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 9) << text.substr(0, 12);
    }
  }
  EXPECT_EQ(Formula::Parse(chain("^", 501), sheets, 0).EncodeTokens(sheets).size(), 502u * 3 + 501);
  EXPECT_EQ(Hex(Formula::Parse(nest(1000), sheets, 0).EncodeTokens(sheets)), "1E 01 00");
  EXPECT_EQ(Formula::Parse(chain("+", 2028), sheets, 0).EncodeTokens(sheets).size(), 2029u * 3 + 2028);
  // A whole number is written in 16 bits: past 32,767 it overflows when it is written.
  for (const char* text : {"=40000", "=A1+32768", "=SUBTOTAL(32768,A1:A2)"}) {
    const Formula f = Formula::Parse(text, sheets, 0);
    try {
      f.EncodeTokens(sheets);
      ADD_FAILURE() << text << " written";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 6) << text;
    }
  }
}

TEST(Formulas, ResultsAsTheFormulasCompute) {
  Sheets sheets;
  // On the first sheet A1 1, A2 a cell without a value yet, A3 2, A4 "x", A5 "7", B1 0; other
  // sheets 100 in every cell of A1:A2; nothing else exists.
  auto at = [](std::uint16_t s, std::uint32_t r, std::uint16_t c) -> CellValue {
    if (s != 0) return r < 2 && c == 0 ? CellValue::Number(100) : CellValue::Absent();
    if (c == 1 && r == 0) return CellValue::Number(0);
    if (c != 0) return CellValue::Absent();
    switch (r) {
      case 0: return CellValue::Number(1);
      case 1: return {};
      case 2: return CellValue::Number(2);
      case 3: return CellValue::Text("x");
      case 4: return CellValue::Text("7");
      default: return CellValue::Absent();
    }
  };
  const auto number = CellValue::Kind::kNumber, empty = CellValue::Kind::kEmpty;
  struct Case {
    const char* text;
    CellValue::Kind kind;
    double value;
  } cases[] = {
      {"=A1+A3*2", number, 5},
      {"=(A1+A3)*2", number, 6},
      {"=2^3^2", number, 512},  // 2^(3^2)
      {"=-A3^2", number, 4},
      {"=A1/B1", number, 0},                 // a division by 0 gives 0
      {"=A5*2", number, 14},                 // a text that reads as a number
      {"=C9", number, 0},                    // a cell that does not exist counts 0
      {"=C9+1", number, 1},
      {"=A2", empty, 0},                     // a cell not computed yet ends the formula
      {"=A2+1", empty, 0},
      {"=SUM(A1:A3)", number, 3},
      {"=COUNT(A1:A3)", number, 3},          // the cells that exist, whatever their values
      {"=AVERAGE(A1:A3)", number, 1},
      {"=SUM(A3:A5)", empty, 0},             // a text that reads as no number
      {"=AVERAGE(A1:A4)", empty, 0},
      {"=COUNT(A1:A5)", number, 4},          // the walk stops at the text
      {"=SUM(A5:A5)", number, 7},
      {"=SUM(C1:C3)", number, 0},
      {"=COUNT(C1:C3)", number, 0},
      {"=AVERAGE(C1:C3)", empty, 0},         // no cell to divide by
      {"=SUM(A1)", empty, 0},                // a function of one cell
      {"=SUM(A1:A40000)", empty, 0},         // more cells than a walk takes
      {"=SUBTOTAL(9,A1:A3)", empty, 0},      // written, not computed
      {"=1+SUBTOTAL(9,A1:A3)", empty, 0},
      {"=SUM(Sheet2:Data!A1:A2)", number, 400},
      {"=8/4/2", number, 1},
      {"=SUM(A3:A1)", empty, 0},             // a reversed area is walked by no function
      {"=COUNT(A3:A1)", number, 0},
  };
  for (const Case& c : cases) {
    const CellValue v = Formula::Parse(c.text, sheets, 0).Calculate(at);
    EXPECT_EQ(v.kind, c.kind) << c.text;
    EXPECT_DOUBLE_EQ(v.number, c.value) << c.text;
  }
  const struct {
    const char* text;
    std::int32_t error;
  } failures[] = {{"=A4+1", 13}, {"=10^400", 6}};
  for (const auto& f : failures) {
    try {
      Formula::Parse(f.text, sheets, 0).Calculate(at);
      ADD_FAILURE() << f.text << " computed";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), f.error) << f.text;
    }
  }
}

}  // namespace
}  // namespace kxbiff
