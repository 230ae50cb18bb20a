// Record bytes as the format lays them out, and the shared string table's continuation.
#include <gtest/gtest.h>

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
      {"BOF sheet", Hex(BOF{BofType::kWorksheet}.Serialize()), "09 08 10 00 00 06 10 00 F3 27 CD 07 C9 40 00 00 06 01 00 00"},
      {"CALCMODE+CALCCOUNT", Hex(Calcmode{}.Serialize()), "0D 00 02 00 01 00 0C 00 02 00 64 00"},
      {"PRINTGRIDLINES+GRIDSET", Hex(PrintGridLines{}.Serialize()), "2B 00 02 00 00 00 82 00 02 00 01 00"},
      {"SUPBOOK", Hex(SupBook{1}.Serialize()), "AE 01 04 00 01 00 01 04"},
      {"DEFCOLWIDTH", Hex(DefaultColWidth{}.Serialize()), "55 00 02 00 08 00"},
      {"MERGEDCELLS", Hex(MergedCells{{{0, 1, 0, 2}}}.Serialize()), "E5 00 0A 00 01 00 00 00 01 00 00 00 02 00"},
      {"no MERGEDCELLS", Hex(MergedCells{}.Serialize()), ""},
      {"COLINFO width capped", Hex(ColInfo{1, 3, 300, 21, true}.Serialize()), "7D 00 0C 00 01 00 03 00 FF FF 15 00 01 00 00 00"},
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
  EXPECT_EQ(CellReference(0, 0), "A1");
  std::int32_t n, d;
  for (auto [x, en, ed] : {std::tuple{0.75, 3, 4}, {1.5, 3, 2}, {2.0, 2, 1}}) {
    DecimalToFraction(x, 64, n, d);
    EXPECT_EQ(n, en);
    EXPECT_EQ(d, ed);
  }
  EXPECT_EQ(Hex(HexToBytes("0A000000")), "0A 00 00 00");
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

// A table of sheets for formula tests: Sheet1, Sheet2, Data.
struct Sheets : IExternSheet {
  std::vector<tExternSheet> entries;
  std::int32_t SheetNameToIndex(std::string_view n) const override {
    const char* names[] = {"sheet1", "sheet2", "data"};
    for (int i = 0; i < 3; ++i) {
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
      {"=SUM(B2:B9)", "25 01 00 08 00 01 C0 01 C0 19 10 00 00"},
      {"=AVERAGE(A1:A3)", "25 00 00 02 00 00 C0 00 C0 42 01 05 00"},
      {"=COUNT(A1:A3)", "25 00 00 02 00 00 C0 00 C0 42 01 00 00"},
      {"=SUBTOTAL(9,A1:A3)", "1E 09 00 25 00 00 02 00 00 C0 00 C0 42 02 58 01"},
      {"=Data!C3", "5A 00 00 02 00 02 C0"},
      {"=SUM(Sheet1:Sheet2!A1:A2)", "3B 01 00 00 00 01 00 00 C0 00 C0 19 10 00 00"},
      {"=70000+1.5", "1F 00 00 00 00 00 17 F1 40 1F 00 00 00 00 00 00 F8 3F 03"},
      {"=-A1", "44 00 00 00 C0 13"},
      {"= A1 \\ 4", "44 00 00 00 C0 1E 04 00 06"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(Formula::Parse(c.text, sheets, 0).EncodeTokens(sheets)), c.tokens) << c.text;
}

TEST(Formulas, WhatCannotBeExpressedFailsWithAReason) {
  Sheets sheets;
  for (const char* bad : {"=", "=A1+", "=SUM(A1:A2", "=MAX(A1:A2)", "=A1:A2+1", "=Nowhere!A1", "=SUBTOTAL(12,A1:A2)",
                          "=SUM(A1+B1)", "=A0", "=IW1", "=1+)"})
    EXPECT_THROW(Formula::Parse(bad, sheets, 0), FormulaError) << bad;
}

TEST(Formulas, ResultsAsTheFormulasCompute) {
  Sheets sheets;
  // A1..A4 hold 1, 2, "x", empty; B1 holds 0.
  auto at = [](std::uint16_t s, std::uint32_t r, std::uint16_t c) -> CellValue {
    if (s != 0) return CellValue::Number(100);
    if (c == 0 && r == 0) return CellValue::Number(1);
    if (c == 0 && r == 1) return CellValue::Number(2);
    if (c == 0 && r == 2) return CellValue::Text("x");
    if (c == 1 && r == 0) return CellValue::Number(0);
    return {};
  };
  struct Case {
    const char* text;
    CellValue::Kind kind;
    double value;
  } cases[] = {
      {"=A1+A2*2", CellValue::Kind::kNumber, 5},
      {"=(A1+A2)*2", CellValue::Kind::kNumber, 6},
      {"=2^3^2", CellValue::Kind::kNumber, 64},
      {"=-A2^2", CellValue::Kind::kNumber, 4},
      {"=SUM(A1:A4)", CellValue::Kind::kNumber, 3},
      {"=COUNT(A1:A4)", CellValue::Kind::kNumber, 2},
      {"=AVERAGE(A1:A4)", CellValue::Kind::kNumber, 1.5},
      {"=A1/B1", CellValue::Kind::kError, kErrorDiv0},
      {"=A3+1", CellValue::Kind::kError, kErrorValue},
      {"=A4", CellValue::Kind::kNumber, 0},
      {"=SUBTOTAL(1,A1:A4)", CellValue::Kind::kNumber, 1.5},
      {"=SUBTOTAL(2,A1:A4)", CellValue::Kind::kNumber, 2},
      {"=SUBTOTAL(3,A1:A4)", CellValue::Kind::kNumber, 3},
      {"=SUBTOTAL(4,A1:A4)", CellValue::Kind::kNumber, 2},
      {"=SUBTOTAL(5,A1:A4)", CellValue::Kind::kNumber, 1},
      {"=SUBTOTAL(6,A1:A4)", CellValue::Kind::kNumber, 2},
      {"=SUBTOTAL(8,A1:A2)", CellValue::Kind::kNumber, 0.5},
      {"=SUBTOTAL(9,A1:A4)", CellValue::Kind::kNumber, 3},
      {"=SUBTOTAL(10,A1:A2)", CellValue::Kind::kNumber, 0.5},
      {"=SUBTOTAL(11,A1:A2)", CellValue::Kind::kNumber, 0.25},
      {"=SUM(Sheet2:Data!A1:A2)", CellValue::Kind::kNumber, 400},
  };
  for (const Case& c : cases) {
    const CellValue v = Formula::Parse(c.text, sheets, 0).Calculate(at);
    EXPECT_EQ(v.kind, c.kind) << c.text;
    EXPECT_DOUBLE_EQ(v.number, c.value) << c.text;
  }
  EXPECT_NEAR(Formula::Parse("=SUBTOTAL(7,A1:A2)", sheets, 0).Calculate(at).number, 0.70710678, 1e-7);
}

}  // namespace
}  // namespace kxbiff
