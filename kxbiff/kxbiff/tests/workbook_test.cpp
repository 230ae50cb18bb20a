// Workbooks byte for byte, and files read back by an independent reader (xlrd).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "read_back.h"
#include "kxbiff/workbook.h"
#include "com/late.h"
#include "com/safearray.h"
#include "files/shell_open.h"
#include "storage/compound_file.h"
#include "win/registry.h"
#include "testing/test_folder.h"

namespace kxbiff {
namespace {

namespace fs = std::filesystem;
using com::Variant;

Bytes FromHex(std::string hex) {
  // Comments (/* … */) in the text mark mended bytes.
  for (std::size_t a; (a = hex.find("/*")) != std::string::npos;) hex.erase(a, hex.find("*/", a) + 2 - a);
  std::string clean;
  for (char c : hex)
    if (std::isxdigit(static_cast<unsigned char>(c))) clean += c;
  return HexToBytes(clean);
}

struct Folder {
  fs::path dir = testing_support::TestFolder("kxbiff");
  Folder() { fs::create_directories(dir); }
  ~Folder() { fs::remove_all(dir); }
};

com::ComPtr<ExcelWorkbook> Book() {
  auto b = com::MakeObject<ExcelWorkbook>();
  b->SetMessageSink(nullptr);
  return b;
}

// The one-sheet workbook whose only cell is A1 = 5: 1,124 bytes of globals and a 272-byte
// sheet. Two bytes differ from the original layout, marked MENDED: the default cell XF takes
// every used-attribute bit (so readers show the cell's own style), and the ROW record carries
// its column range.
TEST(Workbook, TheOneSheetWorkbookIsWrittenByteForByte) {
  auto book = Book();
  book->CreateSheet()->AddCell(1, 1, com::Variant(std::int32_t{5}));
  const std::string font = "31 00 1C 00 C8 00 00 00 FF 7F 90 01 00 00 00 00 00 00 06 01 54 00 61 00 68 00 6F 00 6D 00 61 00";
  auto xf = [](std::string font, std::string format, std::string type, std::string used) {
    return "E0 00 14 00 " + font + " 00 " + format + " 00 " + type + " 20 00 00 " + used + " 00 00 00 00 00 00 00 00 C0 20 ";
  };
  std::string xfs = xf("00", "00", "F5 FF", "00") + xf("01", "00", "F5 FF", "F4") + xf("01", "00", "F5 FF", "F4") +
                    xf("02", "00", "F5 FF", "F4") + xf("02", "00", "F5 FF", "F4");
  for (int i = 5; i <= 14; ++i) xfs += xf("00", "00", "F5 FF", "F4");
  xfs += xf("00", "00", "01 00", /* MENDED: 00 */ "FC");
  for (const char* f : {"2B", "29", "2C", "2A", "09"}) xfs += xf("01", f, "F5 FF", "F8");
  std::string formats;
  const char* hexFormats[] = {
      "1E041800050013000022A322232C2323303B5C2D22A322232C232330",
      "1E041D00060018000022A322232C2323303B5B5265645D5C2D22A322232C232330",
      "1E041E00070019000022A322232C2323302E30303B5C2D22A322232C2323302E3030",
      "1E04230008001E000022A322232C2323302E30303B5B5265645D5C2D22A322232C2323302E3030",
      "1E0435002A003000005F2D22A3222A20232C2323305F2D3B5C2D22A3222A20232C2323305F2D3B5F2D22A3222A20222D225F2D3B5F2D405F2D",
      "1E042C0029002700005F2D2A20232C2323305F2D3B5C2D2A20232C2323305F2D3B5F2D2A20222D225F2D3B5F2D405F2D",
      "1E043D002C003800005F2D22A3222A20232C2323302E30305F2D3B5C2D22A3222A20232C2323302E30305F2D3B5F2D22A3222A20222D223F3F5F2D3B5F2D405F2D",
      "1E0434002B002F00005F2D2A20232C2323302E30305F2D3B5C2D2A20232C2323302E30305F2D3B5F2D2A20222D223F3F5F2D3B5F2D405F2D"};
  for (const char* f : hexFormats) formats += f;
  const std::string globals =
      "09 08 10 00 00 06 05 00 F3 27 CD 07 C9 40 00 00 06 01 00 00"           // BOF
      "3D 00 12 00 00 00 00 00 00 3C 00 2D 38 00 00 00 00 00 01 00 58 02" +  // WINDOW1
      font + font + font + font + formats + xfs +
      "93020400108003FF93020400118006FF93020400128004FF93020400138007FF93020400008000FF93020400148005FF"
      "85 00 0E 00 64 04 00 00 00 00 06 00 53 68 65 65 74 31"  // BOUNDSHEET at 1,124
      "AE 01 04 00 01 00 01 04"                                // SUPBOOK
      "FC 00 08 00 00 00 00 00 00 00 00 00"                    // SST
      "0A 00 00 00";
  const std::string sheet =
      "09 08 10 00 00 06 10 00 F3 27 CD 07 C9 40 00 00 06 01 00 00"
      "0B 02 14 00 00 00 00 00 00 00 00 00 01 00 00 00 16 05 00 00 50 05 00 00"  // INDEX
      "0D 00 02 00 01 00 0C 00 02 00 64 00"
      "2A 00 02 00 00 00"
      "2B 00 02 00 00 00 82 00 02 00 01 00"
      "81 00 02 00 C1 00"
      "83 00 02 00 00 00 84 00 02 00 00 00"
      "26 00 08 00 66 66 66 66 66 66 E6 3F 27 00 08 00 66 66 66 66 66 66 E6 3F"
      "28 00 08 00 00 00 00 00 00 00 F0 3F 29 00 08 00 00 00 00 00 00 00 F0 3F"
      "A1 00 22 00 09 00 64 00 01 00 01 00 01 00 02 00 58 02 58 02 00 00 00 00 00 00 E0 3F 00 00 00 00 00 00 E0 3F 01 00"
      "55 00 02 00 08 00"
      "00 02 0E 00 00 00 00 00 01 00 00 00 00 00 01 00 00 00"
      "08 02 10 00 00 00 00 00 /* MENDED: 00 00 */ 01 00 00 80 00 00 00 00 00 01 00 00"
      "7E 02 0A 00 00 00 00 00 0F 00 16 00 00 00"
      "D7 00 06 00 22 00 00 00 00 00"
      "3E 02 12 00 16 02 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"
      "0A 00 00 00";
  const Bytes expected = FromHex(globals + sheet);
  const Bytes stream = book->BuildStream();
  for (std::size_t i = 0; i < std::min(stream.size(), expected.size()); ++i) ASSERT_EQ(stream[i], expected[i]) << "at byte " << i;
  ASSERT_EQ(expected.size(), 1396u);
  ASSERT_EQ(stream.size(), 1396u);
  // A second build starts every sheet afresh: the same bytes.
  EXPECT_EQ(book->BuildStream(), stream);
}

struct Record {
  std::size_t at;
  std::uint16_t sid;
  Bytes body;
};
std::vector<Record> Records(const Bytes& b) {
  std::vector<Record> out;
  for (std::size_t p = 0; p + 4 <= b.size();) {
    const std::size_t len = b[p + 2] | b[p + 3] << 8;
    out.push_back({p, static_cast<std::uint16_t>(b[p] | b[p + 1] << 8), Bytes(b.begin() + p + 4, b.begin() + p + 4 + len)});
    p += 4 + len;
  }
  return out;
}
std::uint32_t U32(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24; }

TEST(Workbook, SheetsCarryTheirBlocksIndexSettingsAndProtection) {
  auto book = Book();
  auto first = book->CreateSheet();
  auto data = book->CreateSheet("Data", false);
  data->AddCell(1, 1, com::Variant(std::int32_t{1}));
  data->AddCell(2, 100, com::Variant("x"));
  data->SetScaleFactor(75);
  data->Header()->AddText("Page ");
  data->Header()->AddPageNumber();
  data->Header()->AddText(" of ");
  data->Header()->AddPageCount();
  data->Footer()->AddText(std::string(300, 'f'));
  book->SetActiveSheet(com::Variant("Data"));
  book->SetPassword("secret");
  const Bytes stream = book->BuildStream();
  const auto recs = Records(stream);
  std::vector<const Record*> bounds, dbcells, indexes, window1, scl, headers, footers, passwords, window2;
  for (const auto& r : recs) {
    if (r.sid == 0x0085) bounds.push_back(&r);
    if (r.sid == 0x00D7) dbcells.push_back(&r);
    if (r.sid == 0x020B) indexes.push_back(&r);
    if (r.sid == 0x003D) window1.push_back(&r);
    if (r.sid == 0x00A0) scl.push_back(&r);
    if (r.sid == 0x0014) headers.push_back(&r);
    if (r.sid == 0x0015) footers.push_back(&r);
    if (r.sid == 0x0013) passwords.push_back(&r);
    if (r.sid == 0x023E) window2.push_back(&r);
  }
  ASSERT_EQ(bounds.size(), 2u);
  EXPECT_EQ(bounds[1]->body[4], 1);  // hidden
  for (const Record* b : bounds) EXPECT_EQ(stream[U32(b->body, 0)], 0x09);  // each offset is its sheet's BOF
  EXPECT_EQ(window1[0]->body[10], 1);  // the 0-based active sheet
  ASSERT_EQ(window2.size(), 2u);
  EXPECT_EQ(window2[1]->body[0] | window2[1]->body[1] << 8, 0x0216);  // selected
  // Rows 1 and 100: four blocks, the two between them a lone DBCELL; the first sheet has none.
  ASSERT_EQ(indexes.size(), 1u);
  ASSERT_EQ(dbcells.size(), 4u);
  EXPECT_EQ(dbcells[1]->body, Bytes(4, 0));
  EXPECT_EQ(dbcells[2]->body, Bytes(4, 0));
  EXPECT_EQ(U32(indexes[0]->body, 8), 100u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(U32(indexes[0]->body, 16 + 4 * i), dbcells[i]->at);
  EXPECT_EQ(stream[U32(indexes[0]->body, 12)], 0x55);  // DEFCOLWIDTH
  ASSERT_EQ(scl.size(), 1u);
  EXPECT_EQ(scl[0]->body, (Bytes{3, 0, 4, 0}));
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(std::string(headers[0]->body.begin() + 3, headers[0]->body.end()), "&LPage &P of &N");
  ASSERT_EQ(footers.size(), 1u);
  EXPECT_EQ(footers[0]->body[0] | footers[0]->body[1] << 8, 255);  // the format's limit
  // Both sheets protected with one verifier.
  ASSERT_EQ(passwords.size(), 2u);
  EXPECT_EQ(passwords[0]->body, passwords[1]->body);
  EXPECT_EQ(passwords[0]->body, (Bytes{static_cast<std::uint8_t>(PasswordVerifier("secret")),
                                       static_cast<std::uint8_t>(PasswordVerifier("secret") >> 8)}));
}

// A sheet's page setup as its records carry it: SETUP (paper, scale, first page, fit wide and
// high, options, resolutions, header and footer margins, copies), WSBOOL, LEFTMARGIN; and
// PRINTGRIDLINES is followed by GRIDSET 1.
TEST(Workbook, ThePrintSetupsPropertiesReachItsRecords) {
  struct Case {
    const char* what;
    std::function<void(ExcelPrintSetup&)> set;
    std::array<std::uint16_t, 8> setup;  // the SETUP record's first eight fields
    double header, left;
    std::uint16_t wsbool;
  } cases[] = {
      {"new", [](ExcelPrintSetup&) {}, {9, 100, 1, 1, 1, 0x0002, 600, 600}, 0.5, 0.7, 0x00C1},
      {"margins in centimetres over 2.5", [](ExcelPrintSetup& p) { p.SetLeftMargin(1.9); p.SetHeaderMargin(1.25); },
       {9, 100, 1, 1, 1, 0x0002, 600, 600}, 0.5, 0.76, 0x00C1},
      {"landscape", [](ExcelPrintSetup& p) { p.SetOrientation(oLandscape); }, {9, 100, 1, 1, 1, 0, 600, 600}, 0.5, 0.7, 0x00C1},
      {"1 is landscape too", [](ExcelPrintSetup& p) { p.SetOrientation(1); }, {9, 100, 1, 1, 1, 0, 600, 600}, 0.5, 0.7, 0x00C1},
      {"portrait again", [](ExcelPrintSetup& p) { p.SetOrientation(oLandscape); p.SetOrientation(oPortrait); },
       {9, 100, 1, 1, 1, 0x0002, 600, 600}, 0.5, 0.7, 0x00C1},
      {"fit to pages", [](ExcelPrintSetup& p) { p.SetFitPagesWide(1); p.SetFitPagesHigh(0); },
       {9, 100, 1, 1, 0, 0x0002, 600, 600}, 0.5, 0.7, 0x01C1},
      {"then scaled", [](ExcelPrintSetup& p) { p.SetFitPagesWide(1); p.SetFitPagesHigh(0); p.SetScaleFactor(80); },
       {9, 80, 1, 1, 0, 0x0002, 600, 600}, 0.5, 0.7, 0x00C1},
      {"draft", [](ExcelPrintSetup& p) { p.SetPrintDraftQuality(true); }, {9, 100, 1, 1, 1, 0x0012, 300, 300}, 0.5, 0.7, 0x00C1},
      {"draft and back", [](ExcelPrintSetup& p) { p.SetPrintDraftQuality(true); p.SetPrintDraftQuality(false); },
       {9, 100, 1, 1, 1, 0x0002, 600, 600}, 0.5, 0.7, 0x00C1},
      {"start page", [](ExcelPrintSetup& p) { p.SetStartPage(3); }, {9, 100, 3, 1, 1, 0x0082, 600, 600}, 0.5, 0.7, 0x00C1},
      {"black and white, landscape", [](ExcelPrintSetup& p) { p.SetPrintBlackAndWhite(true); p.SetOrientation(oLandscape); },
       {9, 100, 1, 1, 1, 0x0008, 600, 600}, 0.5, 0.7, 0x00C1},
      {"A3", [](ExcelPrintSetup& p) { p.SetPaperSize(psA3); }, {8, 100, 1, 1, 1, 0x0002, 600, 600}, 0.5, 0.7, 0x00C1},
  };
  auto u16 = [](const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  auto f64 = [](const Bytes& b, std::size_t at) {
    double d;
    std::memcpy(&d, b.data() + at, 8);
    return d;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = Book();
    c.set(*book->CreateSheet()->PrintSetup());
    const auto recs = Records(book->BuildStream());
    const auto find = [&](std::uint16_t sid) {
      const auto r = std::find_if(recs.begin(), recs.end(), [&](const Record& x) { return x.sid == sid; });
      return r == recs.end() ? nullptr : &*r;
    };
    const Record *setup = find(0x00A1), *wsbool = find(0x0081), *left = find(0x0026), *grid = find(0x002B);
    ASSERT_TRUE(setup && wsbool && left && grid);
    ASSERT_EQ(setup->body.size(), 34u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(u16(setup->body, 2 * i), c.setup[i]) << "field " << i;
    EXPECT_DOUBLE_EQ(f64(setup->body, 16), c.header);
    EXPECT_DOUBLE_EQ(f64(setup->body, 24), 0.5);
    EXPECT_EQ(u16(setup->body, 32), 1);
    EXPECT_EQ(u16(wsbool->body, 0), c.wsbool);
    EXPECT_DOUBLE_EQ(f64(left->body, 0), c.left);
    ASSERT_LT(grid + 1, &*recs.end());
    EXPECT_EQ(grid[1].sid, 0x0082);
    EXPECT_EQ(grid[1].body, (Bytes{1, 0}));
  }
  // A paper code or an orientation beyond 16 bits overflows.
  auto setup = com::MakeObject<ExcelPrintSetup>();
  for (auto set : {+[](ExcelPrintSetup& p) { p.SetPaperSize(40000); }, +[](ExcelPrintSetup& p) { p.SetOrientation(70000); }}) {
    try {
      set(*setup);
      ADD_FAILURE() << "taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 6);
    }
  }
}

// Each page-setup record of a new print setup as the sheet writer takes it, whole: record
// number, length and body; asking twice gives the same bytes.
TEST(Workbook, APrintSetupGivesEachOfItsRecordsWhole) {
  auto p = com::MakeObject<ExcelPrintSetup>();
  const Bytes inch07{0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0xE6, 0x3F}, inch1{0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
      inch05{0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
  auto record = [](std::initializer_list<std::uint8_t> head, const std::vector<Bytes>& parts) {
    Bytes b(head);
    for (const Bytes& part : parts) b.insert(b.end(), part.begin(), part.end());
    return b;
  };
  const std::pair<const char*, Bytes (ExcelPrintSetup::*)() const> builders[] = {
      {"PRINTHEADERS", &ExcelPrintSetup::PrintHeadersRecord}, {"PRINTGRIDLINES", &ExcelPrintSetup::PrintGridLinesRecord},
      {"WSBOOL", &ExcelPrintSetup::WSBoolRecord},             {"HCENTER", &ExcelPrintSetup::HCenterRecord},
      {"VCENTER", &ExcelPrintSetup::VCenterRecord},           {"LEFTMARGIN", &ExcelPrintSetup::LeftMarginRecord},
      {"RIGHTMARGIN", &ExcelPrintSetup::RightMarginRecord},   {"TOPMARGIN", &ExcelPrintSetup::TopMarginRecord},
      {"BOTTOMMARGIN", &ExcelPrintSetup::BottomMarginRecord}, {"SETUP", &ExcelPrintSetup::SetupRecord}};
  const Bytes expected[] = {
      {0x2A, 0, 2, 0, 0, 0},
      {0x2B, 0, 2, 0, 0, 0, 0x82, 0, 2, 0, 1, 0},
      {0x81, 0, 2, 0, 0xC1, 0},
      {0x83, 0, 2, 0, 0, 0},
      {0x84, 0, 2, 0, 0, 0},
      record({0x26, 0, 8, 0}, {inch07}),
      record({0x27, 0, 8, 0}, {inch07}),
      record({0x28, 0, 8, 0}, {inch1}),
      record({0x29, 0, 8, 0}, {inch1}),
      record({0xA1, 0, 34, 0, 9, 0, 100, 0, 1, 0, 1, 0, 1, 0, 2, 0, 0x58, 2, 0x58, 2}, {inch05, inch05, {1, 0}}),
  };
  for (std::size_t i = 0; i < std::size(builders); ++i) {
    SCOPED_TRACE(builders[i].first);
    EXPECT_EQ(((*p).*builders[i].second)(), expected[i]);
    EXPECT_EQ(((*p).*builders[i].second)(), expected[i]);
  }
  // An empty header gives no bytes; one without a section code keeps the left section's code it
  // was given, so a second record is the same.
  auto header = com::MakeObject<ExcelHeader>();
  EXPECT_TRUE(header->Serialize().empty());
  header->AddText("P");
  const Bytes once = header->Serialize();
  EXPECT_EQ(once, (Bytes{0x14, 0, 6, 0, 3, 0, 0, '&', 'L', 'P'}));
  EXPECT_EQ(header->Serialize(), once);
  EXPECT_EQ(header->Text(), "&LP");
}

// A style XF's rotation byte is what was written last: an angle, or 255 for stacked text;
// turning stacking off gives it the angle back. A clone keeps the byte.
TEST(Workbook, AStyleXfRotationIsTheAngleOrTheStackingWrittenLast) {
  struct Case {
    const char* what;
    std::function<void(ExcelCellStyle&)> build;
    std::uint8_t rotation;
  } cases[] = {
      {"an angle", [](ExcelCellStyle& s) { s.SetTextRotationAngle(45); }, 45},
      {"an angle, then stacked", [](ExcelCellStyle& s) { s.SetTextRotationAngle(45); s.SetStackText(true); }, 255},
      {"stacked, then an angle", [](ExcelCellStyle& s) { s.SetStackText(true); s.SetTextRotationAngle(45); }, 45},
      {"stacked, then not", [](ExcelCellStyle& s) { s.SetTextRotationAngle(30); s.SetStackText(true); s.SetStackText(false); }, 30},
      {"an angle above 180 ignored", [](ExcelCellStyle& s) { s.SetStackText(true); s.SetTextRotationAngle(181); }, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto style = com::MakeObject<ExcelCellStyle>();
    c.build(*style);
    EXPECT_EQ(style->Serialize()[11], c.rotation);
    EXPECT_EQ(style->Clone()->Serialize()[11], c.rotation);
  }
}

// The writer's own setters of a style mark it changed; putting its defaults back does not.
TEST(Workbook, AStylesIndexesAndUsedAttributeMarkItChangedAndItsDefaultsDoNot) {
  const std::pair<const char*, std::function<void(ExcelCellStyle&)>> cases[] = {
      {"FontIndex", [](ExcelCellStyle& s) { s.SetFontIndex(5); }},
      {"FormatIndex", [](ExcelCellStyle& s) { s.SetFormatIndex(164); }},
      {"UsedAttribute", [](ExcelCellStyle& s) { s.SetUsedAttribute(0x04); }},
  };
  for (const auto& [what, set] : cases) {
    SCOPED_TRACE(what);
    auto style = com::MakeObject<ExcelCellStyle>();
    set(*style);
    EXPECT_TRUE(style->IsChanged());
  }
  // The defaults go back into the fields alone: the record keeps what was set, and the changed
  // flag stays as it was.
  auto style = com::MakeObject<ExcelCellStyle>();
  const auto fresh = style->Get();
  const Bytes freshRecord = style->Serialize();
  style->ResetDefaults();
  EXPECT_FALSE(style->IsChanged());
  EXPECT_EQ(style->Serialize(), freshRecord);
  style->SetVerticalAlignment(xfvaTop), style->SetPatternForeColour(cBlack), style->SetCellIsLocked(false);
  style->SetStyleType(xftStyle);
  const Bytes setRecord = style->Serialize();
  style->ResetDefaults();
  EXPECT_EQ(style->Get(), fresh);
  EXPECT_EQ(style->Serialize(), setRecord);
  EXPECT_TRUE(style->IsChanged());
}

// A clone takes every property through its setter, the whole border first: it matches the
// style it came from, except that a line kept without a colour gets the system border colour.
TEST(Workbook, AStylesCloneMatchesItUnlessALineHasNoColour) {
  const struct {
    const char* what;
    std::function<void(ExcelCellStyle&)> build;
    bool matches;
    std::int32_t borderColour, leftColour, diagColour;
  } cases[] = {
      {"a thin border", [](ExcelCellStyle& s) { s.SetBorderLineStyle(xfbtThin); s.SetLeftLineColour(cRed); }, true,
       cSystemBorder, cRed, 0},
      {"sides and a pattern", [](ExcelCellStyle& s) { s.SetTopLineStyle(xfbtThick); s.SetPattern(xffSolid); s.SetPatternForeColour(cGold); s.SetWrapText(true); },
       true, 0, 0, 0},
      {"a border whose colour went back to 0", [](ExcelCellStyle& s) { s.SetBorderLineStyle(xfbtThin); s.SetBorderColour(0); },
       false, cSystemBorder, cSystemBorder, 0},
      {"a diagonal whose colour went back to 0", [](ExcelCellStyle& s) { s.SetDiagLineStyle(xfbtDashed); s.SetDiagLineColour(0); },
       false, 0, 0, cSystemBorder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto style = com::MakeObject<ExcelCellStyle>();
    c.build(*style);
    auto clone = style->Clone();
    EXPECT_EQ(clone->Matches(*style), c.matches);
    EXPECT_TRUE(clone->IsChanged());
    EXPECT_NE(clone->Font().get(), style->Font().get());
    EXPECT_EQ(clone->BorderColour(), c.borderColour);
    EXPECT_EQ(clone->LeftLineColour(), c.leftColour);
    EXPECT_EQ(clone->DiagLineColour(), c.diagColour);
  }
}

// A style XF's used-attribute byte: what UsedAttribute gave it, with the borders marked used
// once a line is drawn; a clone draws its lines, so its borders are marked too. A cell XF takes
// every bit.
TEST(Workbook, AStyleXfMarksItsBordersUsedOnceALineIsDrawn) {
  struct Case {
    const char* what;
    std::function<com::ComPtr<ExcelCellStyle>(ExcelCellStyle&)> build;
    std::uint8_t used;
  } cases[] = {
      {"nothing drawn", [](ExcelCellStyle& s) { s.SetUsedAttribute(0x04); return com::ComPtr<ExcelCellStyle>(&s); }, 0x04},
      {"a left line", [](ExcelCellStyle& s) { s.SetLeftLineStyle(xfbtThin); return com::ComPtr<ExcelCellStyle>(&s); }, 0x20},
      {"a diagonal flag", [](ExcelCellStyle& s) { s.SetDiagLineTopRightToBottomLeft(true); return com::ComPtr<ExcelCellStyle>(&s); }, 0x20},
      {"the whole border", [](ExcelCellStyle& s) { s.SetBorderLineStyle(xfbtNone); return com::ComPtr<ExcelCellStyle>(&s); }, 0x20},
      {"a line, then the byte given", [](ExcelCellStyle& s) { s.SetTopLineStyle(xfbtThick); s.SetUsedAttribute(0x04); return com::ComPtr<ExcelCellStyle>(&s); }, 0x04},
      {"a clone", [](ExcelCellStyle& s) { s.SetUsedAttribute(0x04); return s.Clone(); }, 0x24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto style = com::MakeObject<ExcelCellStyle>();
    style->SetStyleType(xftStyle);
    auto made = c.build(*style);
    EXPECT_EQ(made->Serialize()[13], c.used);
    made->SetStyleType(xftCell);
    EXPECT_EQ(made->Serialize()[13], 0xFC);
  }
  // A column given such a style reads back with it.
  Folder f;
  auto book = Book();
  auto style = com::MakeObject<ExcelCellStyle>();
  style->SetStyleType(xftStyle);
  style->SetLeftLineStyle(xfbtThin);
  auto sheet = book->CreateSheet();
  sheet->SetColumnStyle(1, 1, 10, style);
  sheet->AddCell(2, 1, Variant(std::int32_t{1}));
  ASSERT_TRUE(book->Save((f.dir / "styled.xls").string()));
  const std::string out = ReadBackWorkbook(f.dir / "styled.xls");
  EXPECT_NE(out.find("{\"font\": 5, \"format\": 0, \"style\": true, \"halign\": 0, \"bold\": false}"), std::string::npos)
      << out;
}

// A new formatting object with what `set` gives it.
template <class T>
com::ComPtr<T> Made(const std::function<void(T&)>& set) {
  auto made = com::MakeObject<T>();
  set(*made);
  return made;
}

// The lookup a save runs for a changed style: fonts match the four default ones first and are
// added from 5 on (exact names, every attribute counted; a font with no name takes 0 and is never
// added); formats match by their exact text and are added from 164 on (only the empty text is
// General); styles match field by field and are added from 21 on.
TEST(Workbook, TheLookupNumbersFontsFormatsAndStylesInTheOrderTheyAreAdded) {
  com::ComPtr<ExcelFont> nameless;
  std::thread([&] { nameless = com::MakeObject<ExcelFont>(); }).join();  // no workbook on that thread yet
  auto book = Book();
  book->SetDefaultFont("Arial", 10);
  const auto font = Made<ExcelFont>;
  const struct {
    const char* what;
    com::ComPtr<ExcelFont> font;
    std::uint16_t index;
  } fonts[] = {
      {"the default font", font([](ExcelFont& f) { f.SetName("Arial"); }), 0},
      {"bold", font([](ExcelFont& f) { f.SetBold(true); }), 5},
      {"struck out", font([](ExcelFont& f) { f.SetStruckout(true); }), 6},
      {"bold again", font([](ExcelFont& f) { f.SetBold(true); }), 5},
      {"the name in other letters", font([](ExcelFont& f) { f.SetName("ARIAL"); }), 7},
      {"a font made before any workbook", nameless, 0},
  };
  for (const auto& c : fonts) EXPECT_EQ(book->FontIndex(*c.font), c.index) << c.what;
  EXPECT_TRUE(nameless->name().empty());

  const struct {
    const char* text;
    std::uint16_t index;
  } formats[] = {{"0.00", 164}, {"0.00", 164}, {"0.0", 165}, {"General", 166}, {"", 0}};
  for (const auto& c : formats) {
    auto f = com::MakeObject<ExcelFormat>();
    f->SetFormatString(c.text);
    EXPECT_EQ(book->FormatIndex(*f), c.index) << c.text;
  }

  const auto style = Made<ExcelCellStyle>;
  const struct {
    const char* what;
    com::ComPtr<ExcelCellStyle> style;
    std::uint16_t xf;
  } styles[] = {
      {"the first style", style([](ExcelCellStyle& s) { s.SetDiagLineColour(cRed); }), 21},
      {"a matching one", style([](ExcelCellStyle& s) { s.SetDiagLineColour(cRed); }), 21},
      {"another diagonal colour", style([](ExcelCellStyle& s) { s.SetDiagLineColour(cBlue); }), 22},
  };
  for (const auto& c : styles) EXPECT_EQ(book->XfIndex(*c.style), c.xf) << c.what;
  EXPECT_EQ(styles[2].style->DiagLineColour(), cBlue);
  EXPECT_FALSE(styles[1].style->Matches(*styles[2].style));
}

// The appends behind the lookup add without matching: an equal font or format added twice is two
// entries. A font without a name and a format without a code add nothing and answer 0; a format
// added is told its index. Sheet entries are found by name without regard to case.
TEST(Workbook, TheAppendsAddEveryEntryTheyAreGivenAndSheetsAreFoundByEntryName) {
  auto book = Book();
  auto bold = [] {
    auto f = com::MakeObject<ExcelFont>();
    f->SetBold(true);
    return f;
  };
  auto nameless = com::MakeObject<ExcelFont>();
  nameless->SetName("");
  const struct {
    com::ComPtr<ExcelFont> font;
    std::uint16_t index;
  } fonts[] = {{bold(), 5}, {bold(), 6}, {nameless, 0}, {bold(), 7}};
  for (const auto& c : fonts) EXPECT_EQ(book->AddFont(*c.font), c.index);

  const struct {
    const char* code;
    std::uint16_t index;
  } formats[] = {{"0.00", 164}, {"0.00", 165}, {"", 0}};
  for (const auto& c : formats) {
    auto f = com::MakeObject<ExcelFormat>();
    f->SetFormatString(c.code);
    EXPECT_EQ(book->AddFormat(*f), c.index) << c.code;
    if (c.index) EXPECT_EQ(f->Index(), c.index) << c.code;
  }
  auto plain = com::MakeObject<ExcelCellStyle>();
  EXPECT_EQ(book->AddCellStyle(*plain), 21);
  EXPECT_EQ(book->AddCellStyle(*com::MakeObject<ExcelCellStyle>()), 22);

  book->CreateSheet("Data");
  book->CreateSheet("Totals");
  const struct {
    const char* name;
    std::int32_t index;
  } sheets[] = {{"Data", 0}, {"TOTALS", 1}, {"Summary", -1}, {"", -1}};
  for (const auto& c : sheets) EXPECT_EQ(book->FindSheetIndex(c.name), c.index) << c.name;
}

// A sheet is found by its 1-based number (0 counts as 1) or by the name it was created with, in
// any case; a sheet renamed later keeps that name as its key. A number or name with no sheet finds
// nothing, and taking one out of the collection by an unknown index is ignored.
TEST(Workbook, SheetsAreFoundByNumberOrByTheNameTheyWereCreatedWith) {
  auto book = Book();
  auto data = book->CreateSheet("Data", false);
  auto second = book->CreateSheet();
  data->SetSheetName("Totals");
  const struct {
    Variant which;
    ExcelWorksheet* found;
  } cases[] = {{Variant(std::int32_t{0}), data.get()}, {Variant(std::int32_t{1}), data.get()},
               {Variant(2.0), second.get()},          {Variant("DATA"), data.get()},
               {Variant("Sheet2"), second.get()},     {Variant("Totals"), nullptr},
               {Variant(std::int32_t{3}), nullptr},   {Variant(std::int32_t{-1}), nullptr},
               {Variant("2"), nullptr},               {Variant(), nullptr}};
  for (const auto& c : cases) EXPECT_EQ(book->GetSheet(c.which).get(), c.found) << c.which.ToDisplayString();
  EXPECT_EQ(book->FindSheetIndex("Totals"), -1);

  Worksheets sheets;
  sheets.Add(data, "Data");
  sheets.Add(second, "Sheet2");
  sheets.Remove(Variant("Nowhere"));
  sheets.Remove(Variant(std::int32_t{5}));
  EXPECT_EQ(sheets.count(), 2u);
  sheets.Remove(Variant("data"));
  EXPECT_EQ(sheets.count(), 1u);
  EXPECT_EQ(sheets.Item(Variant(std::int32_t{1})).get(), second.get());
}

// A style counts as changed through its own properties or its font's and format's: a new font
// put in its place changes nothing until the font itself is set. The whole border draws the four
// sides in the system border colour and leaves the diagonal alone.
TEST(Workbook, AStyleIsChangedByItsFontAndTheWholeBorderDrawsTheFourSides) {
  auto style = com::MakeObject<ExcelCellStyle>();
  style->SetFont(com::MakeObject<ExcelFont>());
  EXPECT_FALSE(style->IsChanged());
  com::Put(com::Get(Variant(static_cast<com::IDispatch*>(style.get())), "Font"), "Bold", true);
  EXPECT_TRUE(style->IsChanged());

  auto border = com::MakeObject<ExcelCellStyle>();
  border->SetBorderLineStyle(xfbtThin);
  for (std::int32_t side : {border->LeftLineStyle(), border->RightLineStyle(), border->TopLineStyle(), border->BottomLineStyle()})
    EXPECT_EQ(side, xfbtThin);
  for (std::int32_t colour : {border->LeftLineColour(), border->RightLineColour(), border->TopLineColour(),
                              border->BottomLineColour(), border->BorderColour()})
    EXPECT_EQ(colour, cSystemBorder);
  EXPECT_EQ(border->DiagLineStyle(), xfbtNone);
  const ExtendedFormat xf = border->Record();
  EXPECT_EQ(xf.Border1 & 0x3FFFFFFF, 0x1111u | 64u << 16 | 64u << 23);
  EXPECT_EQ(xf.Border2, 64u | 64u << 7);
}

// The workbook holds the styles and formats it collected by reference: one changed after a save
// is matched by what it holds now, so another with its old values gets an index of its own.
TEST(Workbook, ACollectedStyleOrFormatChangedAfterASaveMatchesByItsNewValues) {
  auto book = Book();
  book->CreateSheet()->AddCell(1, 1, Variant(std::int32_t{1}));
  auto aligned = [](std::int32_t alignment) {
    auto s = com::MakeObject<ExcelCellStyle>();
    s->SetHorizontalAlignment(alignment);
    return s;
  };
  auto formatted = [](const std::string& text) {
    auto f = com::MakeObject<ExcelFormat>();
    f->SetFormatString(text);
    return f;
  };
  auto right = aligned(xfhaRight);
  auto twoPlaces = formatted("0.00");
  EXPECT_EQ(book->XfIndex(*right), 21);
  EXPECT_EQ(book->FormatIndex(*twoPlaces), 164);
  ASSERT_FALSE(book->BuildStream().empty());
  right->SetHorizontalAlignment(xfhaCenter);
  twoPlaces->SetFormatString("0.0");
  ASSERT_FALSE(book->BuildStream().empty());
  EXPECT_EQ(book->XfIndex(*aligned(xfhaRight)), 22);
  EXPECT_EQ(book->XfIndex(*right), 21);
  EXPECT_EQ(book->FormatIndex(*formatted("0.00")), 165);
  EXPECT_EQ(book->FormatIndex(*twoPlaces), 164);
}

// A header's codes as its members append them, written as the HEADER record's text (a text
// without a section code goes to the left section); an empty header writes no record. The
// window options of a sheet made visible and selected are 0x0616.
TEST(Workbook, HeaderCodesAreWrittenAsTheMembersAppendThem) {
  struct Case {
    const char* what;
    std::function<void(ExcelHeaderFooter&)> build;
    const char* text;  // nullptr: no HEADER record
  } cases[] = {
      {"no calls", [](ExcelHeaderFooter&) {}, nullptr},
      {"page of pages", [](ExcelHeaderFooter& h) { h.AddText("Page "); h.AddPageNumber(); h.AddText(" of "); h.AddPageCount(); },
       "&LPage &P of &N"},
      {"sections given", [](ExcelHeaderFooter& h) { h.StartCenterSection(); h.AddSheetName(); h.StartRightSection(); h.AddCurrentDate(); },
       "&C&A&R&D"},
      {"ampersands doubled", [](ExcelHeaderFooter& h) { h.AddText("Smith & Sons &&"); }, "&LSmith && Sons &&&&"},
      {"a font by name and style", [](ExcelHeaderFooter& h) { h.SetFont("Arial", fsBold); h.SetFont("Arial", 7); h.SetFont("Tahoma", std::nullopt); },
       "&L&\"Arial,Bold\"&\"Arial,\"&\"Tahoma,Regular\""},
      {"a size then digits", [](ExcelHeaderFooter& h) { h.SetFontSize(12); h.AddText("3 copies"); }, "&L&123 copies"},
      {"a lower-case l is no section", [](ExcelHeaderFooter& h) { h.AddText("&l"); }, "&L&&l"},
      {"the switches and fields", [](ExcelHeaderFooter& h) {
         h.StartLeftSection(); h.SetBoldOnOff(); h.SetItalicOnOff(); h.SetUnderlineOnOff(); h.SetDoubleUnderlineOnOff();
         h.SetStrikeOutOnOff(); h.SetSuperScriptOutOnOff(); h.SetSubScriptOutOnOff(); h.AddCurrentTime();
         h.AddFileNameNoPath(); h.AddPathNoName(); }, "&L&B&I&U&E&S&X&Y&T&F&Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = Book();
    auto sheet = book->CreateSheet();
    c.build(*sheet->Header());
    sheet->SetVisible(true);
    sheet->SetSelected(true);
    for (int save = 0; save < 2; ++save) {  // the same bytes at every save
      const auto recs = Records(book->BuildStream());
      std::vector<std::string> headers;
      for (const auto& r : recs) {
        if (r.sid == 0x0014) headers.emplace_back(r.body.begin() + 3, r.body.end());
        if (r.sid == 0x023E) EXPECT_EQ(r.body[0] | r.body[1] << 8, 0x0616);
      }
      EXPECT_EQ(headers, c.text ? std::vector<std::string>{c.text} : std::vector<std::string>{});
    }
  }
}

TEST(Workbook, TablesAndRowsOfValuesFillTheirCellsThroughTheAutomationFace) {
  auto book = Book();
  const Variant sheet(com::ComPtr<com::IDispatch>(book->CreateSheet().get()));
  com::SafeArray two(com::VT_VARIANT, {{0, 2}, {0, 3}});  // (0..1, 0..2)
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j <= 2; ++j) two.Put({i, j}, Variant(std::int32_t{10 * i + j + 1}));
  com::Call(sheet, "AddTable", std::int32_t{2}, std::int32_t{3}, Variant::Missing(), Variant(std::move(two)));
  com::Call(sheet, "AddTable", std::int32_t{4}, std::int32_t{2}, Variant::Missing(),
            Variant(com::SafeArray::FromVector({Variant("a"), Variant("b"), Variant("c")})));
  com::Call(sheet, "AddTable", std::int32_t{9}, std::int32_t{9}, Variant::Missing(), Variant(std::int32_t{5}));  // nothing
  com::Call(sheet, "AddCells", std::int32_t{5}, std::int32_t{6}, std::int32_t{1}, Variant::Missing(),
            Variant(com::SafeArray::FromVector({Variant(1.5), Variant(2.5)})));
  auto s = book->GetSheet(Variant(std::int32_t{1}));
  auto value = [&](int c, int r) { return s->GetCell(c, r)->Value(); };
  EXPECT_EQ(value(2, 3).ToInt32(), 1);   // B3 = (0, 0)
  EXPECT_EQ(value(2, 5).ToInt32(), 3);   // B5 = (0, 2)
  EXPECT_EQ(value(3, 4).ToInt32(), 12);  // C4 = (1, 1)
  EXPECT_EQ(value(4, 4).ToString(), "c");
  EXPECT_EQ(value(6, 1).ToDouble(), 2.5);
  EXPECT_TRUE(value(9, 9).IsEmpty());
}

// A table's indexes run from 0 to each upper bound whatever the array's lower bounds: an array
// that starts at 1 fails on its element 0, which AddTable shows as its own error 9 with no cell
// added; one that starts at -1 gives its elements from 0 on, from the given cell.
TEST(Workbook, ATablesIndexesStartAtZeroWhateverItsLowerBounds) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::int32_t, std::int32_t>> bounds;  // (element count, lower bound) per dimension
    const char* message;                                          // AddTable's, or nullptr
    std::vector<std::tuple<int, int, int>> filled;                // (column, row, value)
  } cases[] = {
      {"one dimension from 1", {{3, 1}}, "{AddTable}\r\n\r\nError :- 9\r\n", {}},
      {"one dimension from -1", {{3, -1}}, nullptr, {{2, 3, 0}, {2, 4, 1}}},
      {"two dimensions, the second from 1", {{2, 0}, {3, 1}}, "{AddTable}\r\n\r\nError :- 9\r\n", {}},
      {"two dimensions, the first from -1", {{2, -1}, {1, 0}}, nullptr, {{2, 3, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = Book();
    std::vector<std::string> messages;
    book->SetMessageSink([&](const std::string& text, const std::string&) { messages.push_back(text); });
    auto s = book->CreateSheet();
    std::vector<com::ArrayBound> bounds;
    for (const auto& [count, lower] : c.bounds) bounds.push_back({lower, static_cast<std::uint32_t>(count)});
    com::SafeArray array(com::VT_VARIANT, bounds);
    // Each element holds its first index.
    if (c.bounds.size() == 1)
      for (int i = c.bounds[0].second; i < c.bounds[0].second + c.bounds[0].first; ++i) array.Put({i}, Variant(std::int32_t{i}));
    else
      for (int i = c.bounds[0].second; i < c.bounds[0].second + c.bounds[0].first; ++i)
        for (int j = c.bounds[1].second; j < c.bounds[1].second + c.bounds[1].first; ++j) array.Put({i, j}, Variant(std::int32_t{i}));
    com::Call(Variant(com::ComPtr<com::IDispatch>(s.get())), "AddTable", std::int32_t{2}, std::int32_t{3}, Variant::Missing(),
              Variant(std::move(array)));
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
      EXPECT_EQ(s->RowCount(), 0);
    } else {
      EXPECT_TRUE(messages.empty());
    }
    for (const auto& [column, row, v] : c.filled) EXPECT_EQ(s->GetCell(column, row)->Value().ToInt32(), v);
    if (!c.filled.empty()) EXPECT_TRUE(s->GetCell(2, 3 + static_cast<int>(c.filled.size()))->Value().IsEmpty());
  }
}

// Through the automation face a member that fails shows its message, titled "Error", and
// answers no object; a refused cell leaves the used columns as they were, and the cells of a
// table or a row of values that fit are still added (each one refused has AddCell's message).
// A member reaches its rows and cells as GetRow, GetCell and AddCell do, each showing its own
// failure: the member that asked then fails on the missing object (91), shown as its own where
// it traps and raised to the caller where it does not.
TEST(Workbook, ASheetMemberThatFailsShowsItsMessageAndGoesOn) {
  struct Case {
    const char* what;
    std::function<Variant(const Variant&)> call;
    std::vector<std::pair<const char*, int>> shown;  // the members whose messages are shown, with the error
    std::vector<std::pair<int, int>> filled;  // cells (column, row) that hold a value afterwards
    bool onlyColumnA = false;  // the used columns are still A only
    int raised = 0;  // the error that reaches the caller
  };
  const auto n = [](int v) { return Variant(std::int32_t{v}); };
  const Case cases[] = {
      {"a cell past column 256", [&](const Variant& s) { return com::Call(s, "AddCell", n(300), n(1), n(1)); },
       {{"AddCell", 9}}, {}, true},
      {"a cell reached past column 256", [&](const Variant& s) { return com::Call(s, "GetCell", n(300), n(2)); },
       {{"GetCell", 9}}, {}, true},
      {"a row past the last", [&](const Variant& s) { return com::Call(s, "GetRow", n(32768)); }, {{"GetRow", 6}}, {}, true},
      {"a cell on a row past the last", [&](const Variant& s) { return com::Call(s, "AddCell", n(2), n(40000), n(1)); },
       {{"GetRow", 6}, {"AddCell", 91}}, {}, true},
      {"a cell reached on a row past the last", [&](const Variant& s) { return com::Call(s, "GetCell", n(2), n(40000)); },
       {{"GetRow", 6}, {"GetCell", 91}}, {}, true},
      {"a table over the last column", [&](const Variant& s) {
         com::SafeArray two(com::VT_VARIANT, {{0, 2}, {0, 1}});
         for (int i = 0; i < 2; ++i) two.Put({i, 0}, n(i + 1));
         return com::Call(s, "AddTable", n(256), n(3), Variant::Missing(), Variant(std::move(two)));
       }, {{"AddCell", 9}}, {{256, 3}}},
      {"values over the last column", [&](const Variant& s) {
         return com::Call(s, "AddCells", n(255), n(258), n(4), Variant::Missing(),
                          Variant(com::SafeArray::FromVector({n(1), n(2), n(3), n(4)})));
       }, {{"AddCell", 9}, {"AddCell", 9}}, {{255, 4}, {256, 4}}},
      {"aggregates over the last column", [&](const Variant& s) {
         return com::Call(s, "SumRows", n(255), n(258), n(1), n(2), n(3)); }, {{"AddCell", 9}, {"AddCell", 9}}, {{255, 3}, {256, 3}}},
      {"a merge past the last column (its anchor made)", [&](const Variant& s) {
         return com::Call(s, "MergeCells", n(256), n(5), n(258), n(5)); }, {{"AddCell", 9}, {"MergeCells", 91}}, {}},
      {"a merge whose anchor is past the last column", [&](const Variant& s) {
         return com::Call(s, "MergeCells", n(257), n(5), n(258), n(5)); }, {{"GetCell", 9}}, {}, true},
      {"a border past the last column", [&](const Variant& s) {
         return com::Call(s, "AddBorder", n(256), n(6), n(257), n(6), n(1)); }, {{"GetCell", 9}, {"AddBorder", 91}}, {}},
      {"a style past the last column", [&](const Variant& s) {
         return com::Call(s, "SetStyle", n(256), n(7), n(257), n(7), Variant::Missing()); }, {{"GetCell", 9}}, {}, false, 91},
      {"emptying a row past the last", [&](const Variant& s) {
         return com::Call(s, "DeleteCells", n(1), n(40000), n(2), n(40000)); }, {{"GetRow", 6}}, {}, true, 91},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = Book();
    std::vector<std::string> messages;
    book->SetMessageSink([&](const std::string& text, const std::string& title) { messages.push_back(title + ": " + text); });
    auto sheet = book->CreateSheet();
    sheet->AddCell(1, 1, n(7));
    int raised = 0;
    try {
      const Variant answer = c.call(Variant(com::ComPtr<com::IDispatch>(sheet.get())));
      EXPECT_TRUE(answer.IsEmpty() || answer.IsNothing());
    } catch (const com::ComError& e) {
      raised = e.number();
    }
    EXPECT_EQ(raised, c.raised);
    ASSERT_EQ(messages.size(), c.shown.size());
    for (std::size_t i = 0; i < messages.size(); ++i)
      EXPECT_EQ(messages[i].rfind(std::string("Error: An Unexpected Error has occured in \r\n\r\n{Rorur8}.{ExcelWorksheet}.{") +
                                      c.shown[i].first + "}\r\n\r\nError :- " + std::to_string(c.shown[i].second) + "\r\n", 0),
                0u) << messages[i];
    for (const auto& [column, row] : c.filled) EXPECT_FALSE(sheet->GetCell(column, row)->Value().IsEmpty());
    if (c.onlyColumnA) {
      const auto recs = Records(book->BuildStream());
      const auto dim = std::find_if(recs.begin(), recs.end(), [](const Record& r) { return r.sid == 0x0200; });
      ASSERT_NE(dim, recs.end());
      EXPECT_EQ((Bytes(dim->body.begin() + 8, dim->body.end())), (Bytes{0, 0, 1, 0, 0, 0}));
    }
  }
}

// A cell refused by its column is asked for on a row that is made first: the row is written,
// empty, and counted, while the used columns stay as they were. A value of no kind the writer
// knows is placed like any other cell; the save that meets it reports it and writes nothing.
TEST(Workbook, ARefusedColumnStillMakesItsRowAndAnUnknownValueFailsTheSave) {
  auto book = Book();
  std::vector<std::string> messages;
  book->SetMessageSink([&](const std::string& text, const std::string& title) { messages.push_back(title + ": " + text); });
  auto sheet = book->CreateSheet();
  const Variant face(com::ComPtr<com::IDispatch>(sheet.get()));
  const auto n = [](int v) { return Variant(std::int32_t{v}); };
  sheet->AddCell(1, 1, n(7));
  EXPECT_TRUE(com::Call(face, "AddCell", n(300), n(5), n(1)).IsNothing());
  EXPECT_TRUE(com::Call(face, "GetCell", n(257), n(6)).IsNothing());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("{Rorur8}.{ExcelWorksheet}.{AddCell}\r\n\r\nError :- 9\r\n"), std::string::npos);
  EXPECT_NE(messages[1].find("{Rorur8}.{ExcelWorksheet}.{GetCell}\r\n\r\nError :- 9\r\n"), std::string::npos);
  EXPECT_EQ(sheet->RowCount(), 3);
  EXPECT_EQ(sheet->LastRow(), 5);
  std::vector<int> rows;
  const auto recs = Records(book->BuildStream());
  for (const auto& r : recs) {
    if (r.sid == 0x0208) rows.push_back(r.body[0] | r.body[1] << 8);
    if (r.sid == 0x0200) EXPECT_EQ((Bytes(r.body.begin() + 4, r.body.end())), (Bytes{6, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 4, 5}));

  messages.clear();
  auto other = book->CreateSheet();
  const Variant unknown = Variant::Error(0x800A07FA);  // an error value (not the missing argument)
  const Variant placed = com::Call(Variant(com::ComPtr<com::IDispatch>(other.get())), "AddCell", n(2), n(1), unknown);
  ASSERT_TRUE(placed.IsObject());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(other->GetCell(2, 1)->Value().vt(), com::VT_ERROR);
  other->CreateSheetBuffer();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("{WriteRowBlocks}\r\n\r\nError :- -2147220503\r\nUnknown Cell Type"), std::string::npos)
      << messages[0];
}

// The grid grows as its members ask: rows and cells 0 and 1 both mean the first, a row asked
// for is made and counted, emptied cells leave their row, and the aggregate rows write their
// formulas over 1-based rows.
TEST(Workbook, TheGridGrowsAsItsMembersAskForRowsAndCells) {
  struct Case {
    const char* what;
    std::function<void(ExcelWorksheet&)> fill;
    std::int32_t rows, firstRow, lastRow;  // row count and the used rows, 0-based
    std::vector<std::tuple<int, int, const char*>> values;  // (column, row, value as text)
    std::vector<std::uint16_t> written;  // the sids of the cell records, in order
  } cases[] = {
      {"0 and 1 are the first", [](ExcelWorksheet& s) { s.AddCell(0, 0, Variant(std::int32_t{5})); s.AddCell(1, 1, Variant(std::int32_t{6})); },
       1, 0, 0, {{1, 1, "6"}}, {0x027E}},
      {"a row asked for", [](ExcelWorksheet& s) { s.GetRow(60); }, 1, 59, 59, {}, {}},
      {"a cell looked up is blank", [](ExcelWorksheet& s) { s.GetCell(3, 2); s.GetCell(3, 2); }, 1, 1, 1, {}, {0x0201}},
      {"emptied cells keep their row", [](ExcelWorksheet& s) { s.DeleteCells(1, 5, 3, 5); }, 1, 4, 4, {}, {}},
      {"aggregates over 1-based rows", [](ExcelWorksheet& s) { s.SumRows(1, 1, 2, 9, 10); s.CountRows(27, 27, 1, 5, 6); },
       2, 5, 9, {{1, 10, "=SUM(A2:A9)"}, {27, 6, "=COUNT(AA1:AA5)"}}, {0x0006, 0x0006}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = Book();
    auto sheet = book->CreateSheet();
    c.fill(*sheet);
    EXPECT_EQ(sheet->RowCount(), c.rows);
    EXPECT_EQ(sheet->FirstRow(), c.firstRow);
    EXPECT_EQ(sheet->LastRow(), c.lastRow);
    for (const auto& [column, row, text] : c.values)
      EXPECT_EQ(sheet->GetCell(column, row)->Value().ToString(), text);
    std::vector<std::uint16_t> cells, rows;
    for (const Record& r : Records(book->BuildStream())) {
      if (r.sid == 0x0201 || r.sid == 0x027E || r.sid == 0x0006 || r.sid == 0x00FD) cells.push_back(r.sid);
      if (r.sid == 0x0208) rows.push_back(static_cast<std::uint16_t>(r.body[0] | r.body[1] << 8));
    }
    EXPECT_EQ(cells, c.written);
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.rows));
    if (!rows.empty()) EXPECT_EQ(rows.front(), c.firstRow);
  }
  // A cell looked up twice is one object; one added anew is another, and the lookups then
  // find that one; the row holds it, so it is the same object after its callers let go.
  auto sheet = Book()->CreateSheet();
  auto first = sheet->GetCell(3, 2);
  EXPECT_EQ(sheet->GetCell(3, 2).get(), first.get());
  auto added = sheet->AddCell(3, 2, Variant(std::int32_t{4}));
  EXPECT_NE(added.get(), first.get());
  EXPECT_EQ(sheet->GetCell(3, 2).get(), added.get());
  const ExcelCell* held = added.get();
  first = nullptr;
  added = nullptr;
  auto again = sheet->GetCell(3, 2);
  EXPECT_EQ(again->Value().ToInt32(), 4);
  EXPECT_EQ(again.get(), held);
  // Emptying past the last column fails with 9 after the columns before it were emptied.
  for (int c : {255, 256}) sheet->AddCell(c, 1, Variant(std::int32_t{c}));
  try {
    sheet->DeleteCells(255, 1, 258, 1);
    ADD_FAILURE() << "column 257 was emptied";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
  }
  for (int c : {255, 256}) EXPECT_TRUE(sheet->GetCell(c, 1)->Value().IsEmpty());
}

// A border outlines its rectangle: every cell gets a style of its own with the lines of its
// sides on the outline, in the given style and colour, and none else; a style the cells shared
// stays as it was.
TEST(Workbook, ABorderOutlinesItsRectangleWithStylesOfTheCellsOwn) {
  auto sheet = Book()->CreateSheet();
  auto shared = com::MakeObject<ExcelCellStyle>();
  shared->SetBottomLineStyle(xfbtThick);
  sheet->SetStyle(2, 2, 4, 4, shared);
  sheet->AddBorder(2, 2, 4, 4, xfbtThin);
  const struct {
    int column, row;
    const char* sides;  // T top, L left, B bottom, R right
  } cases[] = {{2, 2, "TL"}, {3, 2, "T"}, {4, 2, "TR"}, {2, 3, "L"}, {3, 3, ""},
               {4, 3, "R"},  {2, 4, "LB"}, {3, 4, "B"}, {4, 4, "RB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    auto st = sheet->GetCell(c.column, c.row)->Style();
    EXPECT_NE(st.get(), shared.get());
    const std::string sides = c.sides;
    auto has = [&](char side) { return sides.find(side) != std::string::npos; };
    EXPECT_EQ(std::make_pair(st->TopLineStyle(), st->TopLineColour()), has('T') ? std::make_pair(1, 64) : std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(st->LeftLineStyle(), st->LeftLineColour()), has('L') ? std::make_pair(1, 64) : std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(st->BottomLineStyle(), st->BottomLineColour()),
              has('B') ? std::make_pair(1, 64) : std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(st->RightLineStyle(), st->RightLineColour()), has('R') ? std::make_pair(1, 64) : std::make_pair(0, 0));
  }
  EXPECT_EQ(shared->BottomLineStyle(), xfbtThick);
  EXPECT_EQ(shared->TopLineStyle(), 0);
}

// The default font is chosen by the first call (a later one is ignored), else by the save as
// Tahoma 10; it makes FONT records 0 to 3 and the font every new font starts as. A size no FONT
// record holds is refused and leaves the choice to the save.
TEST(Workbook, TheDefaultFontIsChosenOnceAndARefusedSizeChoosesNothing) {
  struct Case {
    const char* what;
    std::function<void(ExcelWorkbook&)> calls;
    std::string name;
    std::int16_t size;
  } cases[] = {
      {"no call", [](ExcelWorkbook&) {}, "Tahoma", 10},
      {"the first call holds", [](ExcelWorkbook& b) { b.SetDefaultFont("Verdana", 9); b.SetDefaultFont("Arial", 12); },
       "Verdana", 9},
      {"a refused size", [](ExcelWorkbook& b) {
         try {
           b.SetDefaultFont("Verdana", 2000);
           ADD_FAILURE() << "2000 points was taken";
         } catch (const com::ComError& e) {
           EXPECT_EQ(e.number(), 6);
         }
       }, "Tahoma", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = Book();
    c.calls(*book);
    book->CreateSheet()->AddCell(1, 1, Variant(std::int32_t{1}));
    std::vector<const Record*> fonts;
    const auto recs = Records(book->BuildStream());
    for (const Record& r : recs)
      if (r.sid == 0x0031) fonts.push_back(&r);
    ASSERT_EQ(fonts.size(), 4u);
    for (const Record* f : fonts) {
      EXPECT_EQ(f->body[0] | f->body[1] << 8, c.size * 20);
      EXPECT_EQ(f->body[4] | f->body[5] << 8, 0x7FFF);
      std::string name;
      for (std::size_t i = 0; i < f->body[14]; ++i) name += static_cast<char>(f->body[16 + 2 * i]);
      EXPECT_EQ(name, c.name);
    }
    const auto font = com::MakeObject<ExcelFont>();
    EXPECT_EQ(font->name(), c.name);
    EXPECT_EQ(font->Size(), c.size);
  }
}

// A merged range keeps its anchor; every other cell is new and empty, and the cells along the
// edges take the anchor's outer line on their side, a side the anchor draws no line on too
// (their style is their own then); a cell inside the range keeps the default style.
TEST(Workbook, AMergedRangesEdgesRepeatTheAnchorsOuterLines) {
  auto sheet = Book()->CreateSheet();
  auto line = com::MakeObject<ExcelCellStyle>();
  line->SetTopLineStyle(xfbtThin);
  line->SetBottomLineStyle(xfbtThick);
  line->SetRightLineStyle(xfbtDashed);
  sheet->AddCell(1, 1, Variant("Total"), line);
  sheet->AddCell(2, 1, Variant(std::int32_t{7}));
  sheet->MergeCells(1, 1, 3, 3);
  struct Case {
    int column, row;
    std::int32_t top, left, bottom, right;
    bool ownStyle;
  } cases[] = {
      {2, 1, xfbtThin, 0, 0, 0, true},           {3, 1, xfbtThin, 0, 0, xfbtDashed, true},
      {1, 2, 0, 0, 0, 0, true},                  {2, 2, 0, 0, 0, 0, false},
      {3, 2, 0, 0, 0, xfbtDashed, true},         {1, 3, 0, 0, xfbtThick, 0, true},
      {2, 3, 0, 0, xfbtThick, 0, true},          {3, 3, 0, 0, xfbtThick, xfbtDashed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    auto cell = sheet->GetCell(c.column, c.row);
    EXPECT_TRUE(cell->Value().IsEmpty());
    auto st = cell->Style();
    EXPECT_EQ(st->TopLineStyle(), c.top);
    EXPECT_EQ(st->LeftLineStyle(), c.left);
    EXPECT_EQ(st->BottomLineStyle(), c.bottom);
    EXPECT_EQ(st->RightLineStyle(), c.right);
    EXPECT_EQ(st->IsChanged(), c.ownStyle);
  }
  EXPECT_EQ(sheet->GetCell(1, 1)->Value().ToString(), "Total");
  EXPECT_EQ(sheet->GetCell(1, 1)->Style().get(), line.get());
}

// The first choice of the active sheet holds: by position, by name (with case), a text that
// reads as a number by the sheet it names; what names no sheet is refused and the save then
// activates nothing else, leaving the window at the second tab (the first when there is one).
TEST(Workbook, TheActiveSheetIsChosenOnceByPositionOrName) {
  struct Case {
    const char* what;
    std::vector<Variant> choices;
    std::uint16_t active;
    int selected;         // 0-based, -1: none
    const char* refusal;  // the first choice's error, or nullptr
    std::size_t sheets = 3;
  } cases[] = {
      {"the save's own choice", {}, 0, 0, nullptr},
      {"by name, then a number that changes nothing", {Variant("Data"), Variant(std::int32_t{1})}, 1, 1, nullptr},
      {"a text that reads as a number names the sheet", {Variant("2")}, 2, 2, nullptr},
      {"a number past the sheets", {Variant(std::int32_t{5})}, 1, -1, "5 is not a valid Sheet Number"},
      {"a number text that names no sheet", {Variant("7")}, 1, -1, "7 is not a valid Sheet Number"},
      {"a name in another case", {Variant("data")}, 1, -1, "data is not a valid Sheet Name"},
      {"one sheet, a refused choice: its only tab", {Variant(std::int32_t{5})}, 0, -1, "5 is not a valid Sheet Number", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = Book();
    for (const char* name : {"First", "Data", "2"})
      if (book->SheetNames().size() < c.sheets) book->CreateSheet(name);
    for (std::size_t i = 0; i < c.choices.size(); ++i) {
      try {
        book->SetActiveSheet(c.choices[i]);
        EXPECT_FALSE(i == 0 && c.refusal) << "taken";
      } catch (const com::ComError& e) {
        ASSERT_TRUE(i == 0 && c.refusal) << e.description();
        EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x8004029Du);
        EXPECT_EQ(e.description(), c.refusal);
      }
    }
    const auto recs = Records(book->BuildStream());
    const auto window1 = std::find_if(recs.begin(), recs.end(), [](const Record& r) { return r.sid == 0x003D; });
    ASSERT_NE(window1, recs.end());
    EXPECT_EQ(window1->body[10] | window1->body[11] << 8, c.active);
    std::vector<int> selected;
    int sheet = -1;
    for (const Record& r : recs) {
      if (r.sid == 0x0809 && (r.body[2] | r.body[3] << 8) == 0x0010) ++sheet;
      if (r.sid == 0x023E && (r.body[1] & 0x02)) selected.push_back(sheet);
    }
    EXPECT_EQ(selected, c.selected < 0 ? std::vector<int>{} : std::vector<int>{c.selected});
  }
}

TEST(Workbook, ASavedFileReadsBackWithItsValuesTypesAndStyles) {
  Folder f;
  auto book = Book();
  auto sheet = book->CreateSheet("Gifts");
  auto bold = com::MakeObject<ExcelCellStyle>();
  bold->Font()->SetBold(true);
  auto money = com::MakeObject<ExcelCellStyle>();
  money->Format()->SetFormatString("#,##0.00");
  money->SetHorizontalAlignment(3);
  sheet->AddCell(1, 1, com::Variant("Name"), bold);
  sheet->AddCell(2, 1, com::Variant("Amount"), bold);
  sheet->AddCell(1, 2, com::Variant("\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC \xE6\x97\xA5"));  // Łódź € 日
  sheet->AddCell(2, 2, com::Variant(com::Currency{125000}), money);                               // 12.5
  sheet->AddCell(3, 2, com::Variant(true));
  sheet->AddCell(4, 2, com::Variant(com::Date{36526}));
  sheet->AddCell(2, 3, com::Variant(2.25));
  sheet->AddCell(3, 3, com::Variant(std::int32_t{0}));
  sheet->SumRows(2, 2, 2, 3, 4, bold);
  sheet->AddCell(3, 4, com::Variant("=B4/C3"));
  sheet->AddCell(4, 4, com::Variant("=SUBTOTAL(9,B2:B3)+Other!A1"));
  sheet->MergeCells(1, 5, 3, 6);
  sheet->SetColumnStyle(1, 1, 30);
  book->CreateSheet("Other")->AddCell(1, 1, com::Variant(std::int32_t{100}));
  const SaveResult saved = book->Save((f.dir / "gifts.xls").string());
  ASSERT_TRUE(saved) << saved.message;
  const std::string out = ReadBackWorkbook(f.dir / "gifts.xls");
  for (const char* expected : {
           "\"name\": \"Gifts\"", "\"name\": \"Other\"",
           "[0, 0, 1, \"Name\", 21]",                                 // text, bold style
           "[1, 0, 1, \"\xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC \xE6\x97\xA5\", 15]",  // non-Latin-1 text
           "[1, 1, 2, 12.5, 22]",                                     // currency as a number, own XF
           "[1, 2, 4, 1, 15]",                                        // Boolean
           "[1, 3, 2, 36526.0, 15]",                                  // date serial
           "[3, 1, 2, 14.75, 21]",                                    // =SUM(B2:B3), cached
           "[3, 2, 2, 0.0, 15]",                                      // a division by 0 gives 0
           "[3, 3, 1, \"\", 15]",                                      // SUBTOTAL: written without a value
           "\"merged\": [[4, 6, 0, 3]]",
           "\"0\": 7935",                                             // column A: 30 characters
           "\"164\": \"#,##0.00\"",
           "{\"font\": 5, \"format\": 0, \"style\": false, \"halign\": 0, \"bold\": true}",
           "{\"font\": 6, \"format\": 164, \"style\": false, \"halign\": 3, \"bold\": false}",
       })
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin " << out;
}

TEST(Workbook, ManyDistinctStringsReadBack) {
  Folder f;
  auto book = Book();
  auto sheet = book->CreateSheet();
  for (int i = 0; i < 9000; ++i) sheet->PutCell(1 + i % 3, 1 + i / 3, com::Variant("name " + std::to_string(i) + (i % 7 ? "" : " \xC3\xA9\xE2\x80\x99")));
  ASSERT_TRUE(book->Save((f.dir / "many.xls").string()));
  const std::string out = ReadBackWorkbook(f.dir / "many.xls");
  EXPECT_NE(out.find("\"rows\": 3000"), std::string::npos);
  EXPECT_NE(out.find("[2999, 2, 1, \"name 8999\", 15]"), std::string::npos);
  EXPECT_NE(out.find("[2333, 1, 1, \"name 7000 \xC3\xA9\xE2\x80\x99\", 15]"), std::string::npos);
}

TEST(Workbook, TextsLongerThanACellHoldsReadBackCutAndTheStringsAfterThemIntact) {
  Folder f;
  auto book = Book();
  auto sheet = book->CreateSheet();
  sheet->AddCell(1, 1, com::Variant(std::string(70000, 'a') + "z"));
  sheet->AddCell(1, 2, com::Variant("\xCE\xA9" + std::string(70000, 'b')));  // Ω, then Latin-1
  sheet->AddCell(1, 3, com::Variant("after"));
  ASSERT_TRUE(book->Save((f.dir / "long.xls").string()));
  const std::string out = ReadBackWorkbook(f.dir / "long.xls");
  EXPECT_NE(out.find("[0, 0, 1, \"" + std::string(65535, 'a') + "\", 15]"), std::string::npos);
  EXPECT_NE(out.find("[1, 0, 1, \"\xCE\xA9" + std::string(65534, 'b') + "\", 15]"), std::string::npos);
  EXPECT_NE(out.find("[2, 0, 1, \"after\", 15]"), std::string::npos) << out.substr(out.size() - 300);
}

// The SST record's two counts in a saved file's Workbook stream: every text cell, and every
// distinct text.
std::pair<std::uint32_t, std::uint32_t> StringCounts(const fs::path& file) {
  const auto streams = storage::ReadStreams(file);
  EXPECT_EQ(streams.size(), 1u);
  const std::string& b = streams.at(0).bytes;
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
  };
  for (std::size_t at = 0; at + 4 <= b.size(); at += 4 + u16(at + 2))
    if (u16(at) == 0xFC) return {u16(at + 4) | u16(at + 6) << 16, u16(at + 8) | u16(at + 10) << 16};
  ADD_FAILURE() << "no SST record";
  return {};
}

// Formulas with exponents and with sheet ranges that need quotes are written, so the workbook
// is saved, and read back with their values; an empty text is a blank cell whose string still
// enters the table (counted like any other text).
TEST(Workbook, ExponentsQuotedSheetRangesAndEmptyTextsReadBack) {
  Folder f;
  auto book = Book();
  book->CreateSheet("Data")->AddCell(1, 1, Variant(std::int32_t{2}));
  book->CreateSheet("Other Sheet")->AddCell(1, 1, Variant(std::int32_t{3}));
  auto sheet = book->CreateSheet("Summary");
  const char* formulas[] = {"=1E+300*10", "=2.5E-3*4", "=SUM(Data:'Other Sheet'!A1)", "=SUM('Data:Other Sheet'!A1)",
                            "=4e2+'Other Sheet'!A1"};
  for (std::int32_t r = 0; r < 5; ++r) sheet->AddCell(1, r + 1, Variant(formulas[r]));
  for (std::int32_t r = 0; r < 4; ++r) sheet->AddCell(2, r + 1, Variant(r % 3 == 0 ? "" : "Gift"));
  const SaveResult saved = book->Save((f.dir / "formulas.xls").string());
  ASSERT_TRUE(saved) << saved.message;
  const std::string out = ReadBackWorkbook(f.dir / "formulas.xls");
  // A SUM of one cell (on a range of sheets too) has no value.
  for (const char* expected : {"[0, 0, 2, 1e+301, 15]", "[1, 0, 2, 0.01, 15]", "[2, 0, 1, \"\", 15]", "[3, 0, 1, \"\", 15]",
                               "[4, 0, 2, 403.0, 15]", "[0, 1, 6, \"\", 15]", "[1, 1, 1, \"Gift\", 15]",
                               "[2, 1, 1, \"Gift\", 15]", "[3, 1, 6, \"\", 15]"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin " << out;
  EXPECT_EQ(StringCounts(f.dir / "formulas.xls"), std::make_pair(4u, 2u));
}

// Grouped and chained operators are written and read back with the values their tokens give:
// power from the right, the others from the left.
TEST(Workbook, GroupedAndChainedOperatorsReadBackWithTheirValues) {
  Folder f;
  auto book = Book();
  auto sheet = book->CreateSheet("Data");
  sheet->AddCell(1, 1, Variant(std::int32_t{1}));
  sheet->AddCell(2, 1, Variant(std::int32_t{3}));
  const char* formulas[] = {"=(A1+B1*2)", "=2^3^2", "=8/4/2", "=(A1)*(B1-A1-1)"};
  for (std::int32_t c = 0; c < 4; ++c) sheet->AddCell(3 + c, 1, Variant(formulas[c]));
  const SaveResult saved = book->Save((f.dir / "operators.xls").string());
  ASSERT_TRUE(saved) << saved.message;
  const std::string out = ReadBackWorkbook(f.dir / "operators.xls");
  for (const char* expected : {"[0, 2, 2, 7.0, 15]", "[0, 3, 2, 512.0, 15]", "[0, 4, 2, 1.0, 15]", "[0, 5, 2, 1.0, 15]"})
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\nin " << out;
}

// The calculation takes numbers, dates and formulas: a text or blank cell is read as no cell, so a
// formula over one still gets its number and nothing is asked.
TEST(Workbook, FormulasReadTextAndBlankCellsAsNoCell) {
  Folder f;
  auto book = Book();
  book->SetQuestionSink([](const std::string& text, const std::string&) {
    ADD_FAILURE() << "asked: " << text;
    return false;
  });
  auto sheet = book->CreateSheet("Data");
  sheet->AddCell(1, 1, Variant("Gift"));
  sheet->AddCell(2, 1, Variant("5"));
  sheet->AddCell(3, 1, Variant());
  sheet->AddCell(4, 1, Variant(com::Date{36526}));
  sheet->AddCell(5, 1, Variant(std::int32_t{2}));
  const struct {
    const char* formula;
    const char* cached;  // row 2 of the read-back: [row, column, type, value, xf]
  } cases[] = {
      {"=A1+1", "[1, 0, 2, 1.0, 15]"},           {"=B1+1", "[1, 1, 2, 1.0, 15]"},
      {"=C1*3+1", "[1, 2, 2, 1.0, 15]"},         {"=D1+1", "[1, 3, 2, 36527.0, 15]"},
      {"=SUM(A1:E1)", "[1, 4, 2, 36528.0, 15]"}, {"=COUNT(A1:E1)", "[1, 5, 2, 2.0, 15]"},
  };
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(std::size(cases)); ++c)
    sheet->AddCell(c + 1, 2, Variant(cases[c].formula));
  const SaveResult saved = book->Save((f.dir / "texts.xls").string());
  ASSERT_TRUE(saved) << saved.message;
  const std::string out = ReadBackWorkbook(f.dir / "texts.xls");
  for (const auto& c : cases) EXPECT_NE(out.find(c.cached), std::string::npos) << c.formula << "\nin " << out;
}

TEST(Workbook, TheSheetRangeTableFindsSheetsAndKeepsOneEntryPerRange) {
  std::vector<std::string> messages;
  auto book = Book();
  book->SetMessageSink([&](const std::string& text, const std::string& title) { messages.push_back(title + ": " + text); });
  book->CreateSheet("Sheet1");
  book->CreateSheet("Sheet2");
  const Variant table(book->ExternSheetTable().get());
  struct Case {
    const char* from;
    const char* to;
    std::int32_t entry;
  } cases[] = {{"Sheet2", "", 0}, {"Sheet2", "", 0}, {"Sheet1", "Sheet2", 1}, {"sheet2", "SHEET2", 0}, {"Nowhere", "", 0},
               {"Sheet1", "Nowhere", 0}};
  for (const Case& c : cases) EXPECT_EQ(com::Call(table, "AddEntry", c.from, c.to).ToInt32(), c.entry) << c.from << ":" << c.to;
  EXPECT_EQ(messages, (std::vector<std::string>{"Error: Invalid Sheet Name", "Error: Invalid Sheet Name"}));
  Variant index;
  com::Call(table, "SheetNameToIndex", "SHEET2", com::Ref(index));
  EXPECT_EQ(index.ToInt32(), 1);
  com::Call(table, "SheetNameToIndex", "Nowhere", com::Ref(index));
  EXPECT_EQ(index.ToInt32(), -1);
  // The workbook's EXTERNSHEET carries the two entries (0, 1, 1) and (0, 0, 1).
  book->GetSheet(Variant(std::int32_t{1}))->AddCell(1, 1, Variant(std::int32_t{1}));
  const Bytes stream = book->BuildStream();
  const Bytes record = FromHex("17 00 0E 00 02 00 00 00 01 00 01 00 00 00 00 00 01 00");
  EXPECT_NE(std::search(stream.begin(), stream.end(), record.begin(), record.end()), stream.end());
  // Accented names are found in another case too, and the helper writes the name as created.
  book->CreateSheet("Données");
  EXPECT_EQ(com::Call(table, "AddEntry", "DONNÉES", "données").ToInt32(), 2);
  EXPECT_EQ(book->helper()->ConvertColRowToRef(2, 29, Variant("DONNÉES")), "Données!B29");
  EXPECT_EQ(messages.size(), 2u);  // no further "Invalid Sheet Name"
}

// Without an entry the table has no record, and a workbook whose formulas name no other sheet
// writes no EXTERNSHEET.
TEST(Workbook, ASheetRangeTableWithoutEntriesWritesNoRecord) {
  auto book = Book();
  book->CreateSheet("Data");
  book->GetSheet(Variant(std::int32_t{1}))->AddCell(1, 1, Variant("=1+2"));
  EXPECT_TRUE(book->ExternSheetTable()->Serialize().empty());
  for (const Record& r : Records(book->BuildStream())) EXPECT_NE(r.sid, 0x0017);
  com::Call(Variant(book->ExternSheetTable().get()), "AddEntry", "data", "");
  EXPECT_EQ(book->ExternSheetTable()->Serialize(), FromHex("17 00 08 00 01 00 00 00 00 00 00 00"));
}

// The globals end with the shared string table and EOF: texts write no EXTSST after it.
TEST(Workbook, TheGlobalsEndWithTheStringTableAndEof) {
  for (const int texts : {0, 1, 300}) {
    auto book = Book();
    auto sheet = book->CreateSheet("Data");
    for (int i = 0; i < texts; ++i) sheet->AddCell(1, i + 1, Variant("text " + std::to_string(i)));
    const auto recs = Records(book->BuildStream());
    std::size_t eof = 0;
    while (recs[eof].sid != 0x000A) ++eof;
    ASSERT_GE(eof, 1u);
    EXPECT_EQ(recs[eof - 1].sid, 0x00FC) << texts << " texts";
    for (const Record& r : recs) EXPECT_NE(r.sid, 0x00FF) << texts << " texts";
  }
}

// A sheet's entry gives its BOUNDSHEET from what it holds now: written first with no offset at
// the place it remembers, then again there with the sheet's offset, over the same bytes.
TEST(Workbook, ASheetEntryIsRewrittenInPlaceWithItsOffset) {
  Boundsheet entry;
  entry.sheetName("Data");
  entry.Visible(0);
  EXPECT_EQ(entry.sheetName(), "Data");
  BinaryWriter w;
  w.WriteBytes(Bytes(6, 0xEE));
  entry.StreamOffset(static_cast<std::int32_t>(w.Position()));
  w.WriteBytes(entry.WriteRecord());
  w.WriteBytes(Bytes(2, 0xEE));
  w.SetPosition(entry.StreamOffset());
  entry.SheetOffset(0x0464);
  entry.Visible(-1);
  w.WriteBytes(entry.WriteRecord());
  EXPECT_EQ(entry.StreamOffset(), 6);
  EXPECT_EQ(w.Stream(), FromHex("EE EE EE EE EE EE 85 00 0C 00 64 04 00 00 00 00 04 00 44 61 74 61 EE EE"));
}

TEST(Workbook, SubtotalsAreWrittenWithoutAValueAndTheFormulasOnThemToo) {
  Folder f;
  auto book = Book();
  auto sheet = book->CreateSheet();
  // Two groups with their subtotals, the grand subtotal over all of it, a formula on a subtotal
  // and a plain sum over the same cells, which passes over the cells without a value.
  sheet->AddCell(1, 1, Variant("=SUBTOTAL(9,A2:A7)"));
  sheet->AddCell(1, 2, Variant(std::int32_t{1}));
  sheet->AddCell(1, 3, Variant(std::int32_t{2}));
  sheet->AddCell(1, 4, Variant("=SUBTOTAL(9,A2:A3)"));
  sheet->AddCell(1, 5, Variant(std::int32_t{10}));
  sheet->AddCell(1, 6, Variant("=1+SUBTOTAL(9,A5)"));  // a formula holding a SUBTOTAL counts as one
  sheet->AddCell(1, 7, Variant("=A5*2"));
  sheet->AddCell(2, 1, Variant("=SUM(A2:A7)"));
  ASSERT_TRUE(book->Save((f.dir / "subtotals.xls").string()));
  const std::string out = ReadBackWorkbook(f.dir / "subtotals.xls");
  for (const char* cell : {"[0, 0, 1, \"\", 15]", "[3, 0, 1, \"\", 15]", "[5, 0, 1, \"\", 15]", "[6, 0, 2, 20.0, 15]",
                           "[0, 1, 2, 33.0, 15]"})
    EXPECT_NE(out.find(cell), std::string::npos) << cell << " in " << out;
}

TEST(Workbook, TheHelperWritesReferenceTextsAndRefusesASheetTheWorkbookHasNot) {
  auto book = Book();
  book->CreateSheet("Data");
  book->CreateSheet("Summary");
  const Variant helper = com::Get(Variant(com::ComPtr<com::IDispatch>(book.get())), "helper");
  const Variant none = Variant::Missing();
  using I = std::int32_t;
  struct Case {
    Variant got;
    const char* text;
  } cases[] = {
      {com::Call(helper, "ConvertColRowToRef", I{1}, I{1}), "A1"},
      {com::Call(helper, "ConvertColRowToRef", I{28}, I{5}, I{1}), "Data!AB5"},
      {com::Call(helper, "ConvertColRowToRef", I{28}, I{5}, I{0}), "Data!AB5"},
      {com::Call(helper, "ConvertColRowToRef", I{28}, I{5}, "0"), "Data!AB5"},
      {com::Call(helper, "ConvertColRowToRef", I{256}, I{32767}, "summary"), "Summary!IV32767"},
      {com::Call(helper, "ConvertColRowToAreaRef", I{1}, I{1}, I{2}, I{2}, "Data"), "Data!A1:B2"},
      {com::Call(helper, "ConvertColRowToAreaRef", I{1}, I{1}, I{3}, I{10}, "Data", "Summary"), "Data:Summary!A1:C10"},
      {com::Call(helper, "ConvertColRowToAreaRef", I{1}, I{1}, I{3}, I{10}, none, I{2}), "Summary!A1:C10"},
      {com::Call(helper, "ConvertColRowToAreaRef", I{1}, I{1}, I{3}, I{10}), "A1:C10"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got.ToString(), c.text);
  struct Bad {
    std::function<void()> call;
    const char* source;
    const char* description;
  } bad[] = {
      {[&] { com::Call(helper, "ConvertColRowToRef", I{1}, I{1}, "Nowhere"); }, "{Rorur8}.{ExcelHelper}.{ConvertColRowToRef}",
       "Nowhere is not a valid Sheet Name"},
      {[&] { com::Call(helper, "ConvertColRowToRef", I{1}, I{1}, I{3}); }, "{Rorur8}.{ExcelHelper}.{ConvertColRowToRef}",
       "3 is not a valid Sheet Name"},
      {[&] { com::Call(helper, "ConvertColRowToAreaRef", I{1}, I{1}, I{2}, I{2}, "Data", "Nowhere"); },
       "{Rorur8}.{ExcelHelper}.{ConvertColRowToAreaRef}", "Nowhere is not a valid Sheet Name"},
      {[&] { com::Call(helper, "ConvertColRowToAreaRef", I{1}, I{1}, I{2}, I{2}, Variant::Null()); },
       "{Rorur8}.{ExcelHelper}.{ConvertColRowToAreaRef}", " is not a valid Sheet Name"},
  };
  for (const Bad& b : bad) {
    try {
      b.call();
      ADD_FAILURE() << b.description;
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.hr()), 0x8004029Du);
      EXPECT_EQ(e.source(), b.source);
      EXPECT_EQ(e.description(), b.description);
    }
  }
  // Columns and rows are 16-bit numbers: one past 32,767 fails with 6 (overflow) before any sheet is looked up.
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { com::Call(helper, "ConvertColRowToRef", I{1}, I{32768}); },
           [&] { com::Call(helper, "ConvertColRowToRef", I{40000}, I{1}, "Nowhere"); },
           [&] { com::Call(helper, "ConvertColRowToAreaRef", I{1}, I{1}, I{2}, I{65536}, "Data"); }}) {
    try {
      call();
      ADD_FAILURE() << "a number past 16 bits was taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 6);
    }
  }
  // The helper keeps its workbook: held alone, it still answers.
  com::ComPtr<ExcelHelper> held = book->helper();
  book = nullptr;
  EXPECT_EQ(held->ConvertColRowToRef(2, 3, Variant("Data")), "Data!B3");
}

TEST(Workbook, AFontsFlagsHoldItalicAndStruckOutAndBoldIsItsWeight) {
  const struct {
    bool bold, italic, struckout;
    std::uint16_t flags, weight;
  } cases[] = {{false, false, false, 0x00, 400}, {true, false, false, 0x00, 700}, {false, true, false, 0x02, 400},
               {true, true, true, 0x0A, 700}, {false, false, true, 0x08, 400}};
  for (const auto& c : cases) {
    auto font = com::MakeObject<ExcelFont>();
    font->SetItalic(true);  // set and cleared again: no flag is left behind
    font->SetItalic(c.italic);
    font->SetBold(c.bold);
    font->SetStruckout(c.struckout);
    const Font r = font->Record();
    EXPECT_EQ(r.Attributes, c.flags) << c.bold << c.italic << c.struckout;
    EXPECT_EQ(r.Weight, c.weight) << c.bold << c.italic << c.struckout;
  }
}

// A font's colour and escapement take any 16-bit value (a negative one as its two bytes), its
// byte fields 0 to 255 and its size up to 1638 points; past that the write fails with
// overflow and the font keeps what it had.
// Each setting is taken (and marks the object changed) or refused with 6, leaving the object's
// record and its changed flag as they were.
template <class T>
struct RangeCase {
  const char* what;
  std::function<void(T&)> set;
  bool taken;
};
template <class T>
void ExpectTakenOrOverflow(const std::vector<RangeCase<T>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto made = com::MakeObject<T>();
    const Bytes before = made->Serialize();
    try {
      c.set(*made);
      EXPECT_TRUE(c.taken);
      EXPECT_TRUE(made->IsChanged());
    } catch (const com::ComError& e) {
      EXPECT_FALSE(c.taken);
      EXPECT_EQ(e.number(), 6);
      EXPECT_FALSE(made->IsChanged());
      EXPECT_EQ(made->Serialize(), before);
    }
  }
}

TEST(Workbook, AFontsValuesPastTheirRangeOverflow) {
  ExpectTakenOrOverflow<ExcelFont>({
      {"colour 32767", [](ExcelFont& f) { f.SetColour(cSystemText); }, true},
      {"colour 32768", [](ExcelFont& f) { f.SetColour(32768); }, false},
      {"colour -1", [](ExcelFont& f) { f.SetColour(-1); }, true},
      {"escapement -32769", [](ExcelFont& f) { f.SetEscapement(-32769); }, false},
      {"character set 255", [](ExcelFont& f) { f.SetCharacterSet(csANSI_LatinI); }, true},
      {"character set 256", [](ExcelFont& f) { f.SetCharacterSet(256); }, false},
      {"size 1638", [](ExcelFont& f) { f.SetSize(1638); }, true},
      {"size 1639", [](ExcelFont& f) { f.SetSize(1639); }, false},
  });
  auto font = com::MakeObject<ExcelFont>();
  font->SetColour(-1);
  EXPECT_EQ(font->Record().ColourIndex, 0xFFFF);
}

// A refused value is kept by the property all the same: the field takes it before the record
// refuses it, so the getter answers it while the record and the changed flag stay as they were;
// matching, which compares the properties, tells the object from a fresh one, and a clone, which
// assigns the properties again, is refused the same way.
template <class T, class V>
struct RefusedCase {
  const char* what;
  std::function<void(T&)> set;
  std::function<V(const T&)> get;
  V given;
};
template <class T, class V>
void ExpectRefusedYetReadBack(const std::vector<RefusedCase<T, V>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto made = com::MakeObject<T>();
    const Bytes before = made->Serialize();
    EXPECT_THROW(c.set(*made), com::ComError);
    EXPECT_EQ(c.get(*made), c.given);
    EXPECT_EQ(made->Serialize(), before);
    EXPECT_FALSE(made->IsChanged());
    EXPECT_FALSE(made->Matches(*com::MakeObject<T>()));
    EXPECT_THROW(made->Clone(), com::ComError);
  }
}

TEST(Workbook, ARefusedValueIsReadBackWhileTheRecordKeepsItsOld) {
  using S = ExcelCellStyle;
  ExpectRefusedYetReadBack<S, std::int32_t>({
      {"horizontal alignment", [](S& s) { s.SetHorizontalAlignment(300); }, [](const S& s) { return s.HorizontalAlignment(); },
       300},
      {"pattern", [](S& s) { s.SetPattern(40); }, [](const S& s) { return s.Pattern(); }, 40},
      {"a side's colour", [](S& s) { s.SetTopLineColour(cSystemText); }, [](const S& s) { return s.TopLineColour(); },
       cSystemText},
      {"the border's colour on every side", [](S& s) { s.SetBorderColour(cSystemText); },
       [](const S& s) { return s.LeftLineColour(); }, cSystemText},
      {"a line with no colour yet", [](S& s) { s.SetLeftLineStyle(256); },
       [](const S& s) { return s.LeftLineStyle() * 1000 + s.LeftLineColour(); }, 256000},
  });
  // The angle is a byte as the argument is taken: one beyond fails before it is stored.
  auto turned = com::MakeObject<S>();
  EXPECT_THROW(turned->SetTextRotationAngle(256), com::ComError);
  EXPECT_EQ(turned->TextRotationAngle(), 0);
  using F = ExcelFont;
  auto book = Book();  // the default font a workbook gives, so that a font has its record
  ExpectRefusedYetReadBack<F, std::string>({
      {"size", [](F& f) { f.SetSize(2000); }, [](const F& f) { return std::to_string(f.Size()); }, "2000"},
      {"colour", [](F& f) { f.SetColour(40000); }, [](const F& f) { return std::to_string(f.Colour()); }, "40000"},
      {"family", [](F& f) { f.SetFamily(256); }, [](const F& f) { return std::to_string(f.Family()); }, "256"},
      {"name", [](F& f) { f.SetName(std::string(256, 'n')); }, [](const F& f) { return f.name(); }, std::string(256, 'n')},
  });
}

// A style's alignments and line styles take any byte (the vertical alignment up to 15, the
// pattern up to 31); the record keeps only the field's own bits, so the fields beside stay as
// they were.
TEST(Workbook, AStylesValuesPastTheirRangeOverflow) {
  ExpectTakenOrOverflow<ExcelCellStyle>({
      {"horizontal alignment 8", [](ExcelCellStyle& s) { s.SetHorizontalAlignment(8); }, true},
      {"horizontal alignment 256", [](ExcelCellStyle& s) { s.SetHorizontalAlignment(256); }, false},
      {"vertical alignment 15", [](ExcelCellStyle& s) { s.SetVerticalAlignment(15); }, true},
      {"vertical alignment 16", [](ExcelCellStyle& s) { s.SetVerticalAlignment(16); }, false},
      {"left line style 255", [](ExcelCellStyle& s) { s.SetLeftLineStyle(255); }, true},
      {"diagonal line style 256", [](ExcelCellStyle& s) { s.SetDiagLineStyle(256); }, false},
      {"border line style 16", [](ExcelCellStyle& s) { s.SetBorderLineStyle(16); }, true},
      {"border line style -1", [](ExcelCellStyle& s) { s.SetBorderLineStyle(-1); }, false},
      {"pattern 32", [](ExcelCellStyle& s) { s.SetPattern(32); }, false},
      {"style type 256", [](ExcelCellStyle& s) { s.SetStyleType(256); }, false},
      {"rotation 256", [](ExcelCellStyle& s) { s.SetTextRotationAngle(256); }, false},
  });
  auto style = com::MakeObject<ExcelCellStyle>();
  style->SetHorizontalAlignment(8 | xfhaRight);
  style->SetVerticalAlignment(8 | xfvaTop);
  style->SetLeftLineStyle(0x10 | xfbtThin);
  const ExtendedFormat x = style->Record();
  EXPECT_EQ(x.Alignment, xfhaRight);  // no wrap, top, nothing in bit 7
  EXPECT_EQ(x.Border1 & 0xFF, static_cast<std::uint32_t>(xfbtThin));  // the right line stays none
}

TEST(Workbook, ANumberFormatOver250CharactersFailsWhenItIsWritten) {
  Folder f;
  for (const std::size_t length : {250u, 251u}) {
    auto book = Book();
    auto style = com::MakeObject<ExcelCellStyle>();
    style->Format()->SetFormatString(std::string(length, '0'));  // taken whatever its length
    EXPECT_EQ(style->Format()->FormatString().size(), length);
    book->CreateSheet()->AddCell(1, 1, com::Variant(std::int32_t{5}), style);
    const SaveResult r = book->Save((f.dir / ("f" + std::to_string(length) + ".xls")).string());
    EXPECT_EQ(static_cast<bool>(r), length == 250) << r.message;
    if (length > 250) EXPECT_NE(r.message.find("longer than 250 characters"), std::string::npos) << r.message;
  }
}

TEST(Workbook, FailuresReachTheCallerAndLeaveTheOldFile) {
  Folder f;
  const fs::path target = f.dir / "old.xls";
  { std::ofstream(target) << "old"; }
  std::vector<std::string> messages;
  auto read = [&] {
    std::ifstream in(target);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  {
    auto book = Book();
    std::vector<std::string> questions;
    book->SetMessageSink([&](const std::string& text, const std::string& title) { messages.push_back(title + ": " + text); });
    book->SetQuestionSink([&](const std::string& text, const std::string& title) {
      questions.push_back(title + ": " + text);
      return false;
    });
    EXPECT_FALSE(book->Save(target.string()));  // no sheet
    auto s = book->CreateSheet();
    s->AddCell(1, 1, com::Variant("=Nowhere!A1"));
    EXPECT_FALSE(book->Save(target.string()));  // the formula is reported, and No writes nothing
    // Formulas in a circle have no value: the user is asked, and No writes nothing.
    s->AddCell(1, 1, com::Variant("=B1"));
    s->AddCell(2, 1, com::Variant("=A1+1"));
    const SaveResult no = book->Save(target.string());
    EXPECT_FALSE(no);
    EXPECT_EQ(no.message, "");
    EXPECT_THROW(s->GetRow(32768), BiffError);
    EXPECT_THROW(book->CreateSheet("a name longer than thirty-one chars"), BiffError);
    const std::string question =
        "Warning: Some Formula cells could not be calculated, do you want to create the sheet anyway?\r\n\r\nThis will "
        "only cause a problem if you intent the workbook to be opened using the Microsoft Excel 97 Viewer as this "
        "program does not recalculate formulae but reads the value from disk\r\n\r\nCreate anyway?";
    EXPECT_EQ(questions, (std::vector<std::string>{question, question}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Unexpected Error: An Unexpected Error has occured in \r\n\r\n{Rorur8}.{Workbook}.{WriteWorkbook}"
                                "\r\n\r\nError :- ", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("\r\nThe workbook has no sheet to save."), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1].rfind("Error: An Unexpected Error has occured in \r\n\r\n{Rorur8}.{ExcelWorkbook}.{Calculate}"
                                "\r\n\r\nError :- -2147220503\r\nThe formula in ", 0), 0u) << messages[1];
    EXPECT_NE(messages[1].find("There is no sheet named \"Nowhere\""), std::string::npos) << messages[1];
  }
  EXPECT_EQ(read(), "old");
  {
    // Answered Yes, the circle is written with no value for its cells.
    auto book = Book();
    book->SetQuestionSink([](const std::string&, const std::string&) { return true; });
    auto s = book->CreateSheet();
    s->AddCell(1, 1, com::Variant("=B1"));
    s->AddCell(2, 1, com::Variant("=A1+1"));
    s->AddCell(3, 1, com::Variant("=2*3"));
    EXPECT_TRUE(book->Save((f.dir / "circle.xls").string()));
    book->SetQuestionSink([](const std::string&, const std::string&) {
      ADD_FAILURE() << "asked although every formula has its number";
      return false;
    });
    s->AddCell(1, 1, com::Variant("=C1"));
    EXPECT_TRUE(book->Save((f.dir / "circle.xls").string()));  // no circle now: nothing asked
    fs::remove(f.dir / "circle.xls");
  }
  // Half-way through the stream the producer fails: the old file stays, no part file is left.
  const storage::Status st = storage::WriteSingleStreamFile(target, "Workbook", [](const storage::StreamSink& sink) {
    const std::uint8_t some[5000] = {};
    sink(some);
    throw std::runtime_error("the disk is full");
  });
  EXPECT_FALSE(st);
  EXPECT_EQ(st.message, "the disk is full");
  EXPECT_EQ(read(), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 1);
  // A good save replaces it; the container holds the one stream.
  auto book = Book();
  book->CreateSheet()->AddCell(1, 1, com::Variant(std::int32_t{5}));
  ASSERT_TRUE(book->Save(target.string()));
  const auto streams = storage::ReadStreams(target);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].name, "Workbook");
  EXPECT_EQ(streams[0].bytes.size(), 1396u);
}

// The file system's refusals: a place the user may not write gets the permission message,
// any other failure the unexpected-error message with its system error; nothing is written.
TEST(Workbook, AFileThatCannotBeCreatedIsReportedByWhyItFailed) {
  Folder f;
  const std::string missing = (f.dir / "none").string();
  struct Case {
    std::string target, message;
  } cases[] = {
      {"/sys/book.xls", "File Access Error: Could not Create File \r\n\r\n/sys/book.xls\r\n\r\nPermission Denied"},
      {missing + "/book.xls",
       "Unexpected Error: An Unexpected Error has occured in \r\n\r\n{Rorur8}.{Workbook}.{WriteWorkbook}\r\n\r\n"
       "Error :- -2147024894\r\nThe folder " + missing + " does not exist."},
  };
  for (const Case& c : cases) {
    auto book = Book();
    std::vector<std::string> messages;
    book->SetMessageSink([&](const std::string& text, const std::string& title) { messages.push_back(title + ": " + text); });
    book->CreateSheet()->AddCell(1, 1, com::Variant(std::int32_t{5}));
    const SaveResult r = book->Save(c.target);
    EXPECT_FALSE(r) << c.target;
    EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.target;
    EXPECT_FALSE(fs::exists(c.target)) << c.target;
  }
}

// A cell that cannot be written ends the row blocks with a message of its own; the blocks
// after it have no DBCELL, so the INDEX cannot be patched and the save stops there.
TEST(Workbook, TheProtectionBlockIsOffUntilAPasswordSwitchesItOn) {
  SheetProtection p;
  EXPECT_EQ(p.WriteRecords(), FromHex("12 00 02 00 00 00 DD 00 02 00 00 00 63 00 02 00 00 00 13 00 02 00 00 00"));
  p.SetPassword("secret");
  const std::uint16_t v = PasswordVerifier("secret");
  Bytes on = FromHex("12 00 02 00 01 00 DD 00 02 00 01 00 63 00 02 00 01 00 13 00 02 00");
  on.push_back(static_cast<std::uint8_t>(v));
  on.push_back(static_cast<std::uint8_t>(v >> 8));
  EXPECT_EQ(p.WriteRecords(), on);
}

// In the sheet's stream: with the workbook's password, PROTECT, SCENPROTECT, OBJPROTECT and
// PASSWORD between SETUP and DEFCOLWIDTH, the same verifier on every sheet, and kept by a sheet
// after the workbook's password is cleared; without one none of them. The merged ranges come
// after WINDOW2 as one MERGEDCELLS record.
TEST(Workbook, TheProtectionBlockFollowsSetupAndTheMergedRangesWindow2) {
  const std::uint16_t v = PasswordVerifier("secret");
  const std::vector<std::uint16_t> locked = {0x00A1, 0x0012, 0x00DD, 0x0063, 0x0013, 0x0055}, open = {0x00A1, 0x0055};
  // The records of each sheet from SETUP to DEFCOLWIDTH, and its MERGEDCELLS records.
  const auto sheets = [](ExcelWorkbook& book, std::vector<std::vector<std::uint16_t>>& around,
                         std::vector<Bytes>& merged, std::vector<Bytes>& passwords) {
    around.clear(), merged.clear(), passwords.clear();
    bool inSheet = false, between = false;
    std::uint16_t previous = 0;
    for (const Record& r : Records(book.BuildStream())) {
      if (r.sid == 0x0809) inSheet = r.body[2] == 0x10;  // a worksheet's BOF
      if (!inSheet) continue;
      if (r.sid == 0x00A1) around.emplace_back(), between = true;
      if (between) around.back().push_back(r.sid);
      if (r.sid == 0x0055) between = false;
      if (r.sid == 0x0013) passwords.push_back(r.body);
      if (r.sid == 0x00E5) {
        EXPECT_EQ(previous, 0x023E) << "MERGEDCELLS follows WINDOW2";
        merged.push_back(r.body);
      }
      previous = r.sid;
    }
  };
  auto book = Book();
  auto first = book->CreateSheet();
  book->CreateSheet();
  first->MergeCells(1, 1, 3, 2);
  std::vector<std::vector<std::uint16_t>> around;
  std::vector<Bytes> merged, passwords;
  sheets(*book, around, merged, passwords);
  EXPECT_EQ(around, (std::vector<std::vector<std::uint16_t>>{open, open}));
  ASSERT_EQ(merged.size(), 1u);
  Bytes record = {0xE5, 0x00, 0x0A, 0x00};
  record.insert(record.end(), merged[0].begin(), merged[0].end());
  EXPECT_EQ(record, FromHex("E5 00 0A 00 01 00 00 00 01 00 00 00 02 00"));
  book->SetPassword("secret");
  sheets(*book, around, merged, passwords);
  EXPECT_EQ(around, (std::vector<std::vector<std::uint16_t>>{locked, locked}));
  const Bytes verifier = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  EXPECT_EQ(passwords, (std::vector<Bytes>{verifier, verifier}));
  book->SetPassword("");
  sheets(*book, around, merged, passwords);
  EXPECT_EQ(around, (std::vector<std::vector<std::uint16_t>>{locked, locked})) << "each sheet keeps the password it was given";
  EXPECT_EQ(passwords, (std::vector<Bytes>{verifier, verifier}));
}

TEST(Workbook, MergedRangesAreKeptAsGivenInTheOrderAdded) {
  MergedCell m;
  EXPECT_EQ(m.Count(), 0);
  EXPECT_TRUE(m.WriteRecord().empty());
  m.Add(1, 2, 1, 3);
  EXPECT_EQ(m.WriteRecord(), FromHex("E5 00 0A 00 01 00 00 00 01 00 00 00 02 00"));
  m.Add(0, -4, 5, 2);  // below 1 becomes 0; inverted stays inverted
  for (std::int32_t i = 3; i <= 11; ++i) m.Add(i, i, i, i);
  ASSERT_EQ(m.Count(), 11);
  EXPECT_EQ(m.Ranges()[1].mcFirstRow, 0);
  EXPECT_EQ(m.Ranges()[1].mcLastRow, 0);
  EXPECT_EQ(m.Ranges()[1].mcFirstCol, 4);
  EXPECT_EQ(m.Ranges()[1].mcLastCol, 1);
  EXPECT_EQ(m.Ranges()[10].mcFirstRow, 10);
  EXPECT_EQ(m.WriteRecord().size(), 4u + 2 + 8 * 11);
}

TEST(Workbook, ACellThatCannotBeWrittenEndsTheBlocksAndThePatchFails) {
  auto book = Book();
  std::vector<std::string> messages;
  book->SetMessageSink([&](const std::string& text, const std::string& title) { messages.push_back(title + ": " + text); });
  auto s = book->CreateSheet();
  s->AddCell(1, 1, com::Variant(std::int32_t{5}));
  s->AddCell(1, 40, com::Variant("=Nowhere!A1"));  // second block; never calculated
  EXPECT_EQ(s->CalculateRowBlocks(), 2u);
  s->CreateSheetBuffer();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("Error: An Unexpected Error has occured in \r\n\r\n{Rorur8}.{WorkSheet}.{WriteRowBlocks}"
                              "\r\n\r\nError :- -2147220503\r\nThe formula in ", 0), 0u) << messages[0];
  try {
    s->PatchIndex(1000);
    ADD_FAILURE() << "the INDEX was patched with a block missing";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
  }
  // Without rows there are no blocks and nothing to patch.
  auto empty = book->CreateSheet();
  EXPECT_EQ(empty->CalculateRowBlocks(), 0u);
  empty->CreateSheetBuffer();
  EXPECT_NO_THROW(empty->PatchIndex(1000));
}

// The entries a sheet's substream is indexed by, as their records carry them: the INDEX's last
// row one past the last used (the sheet's last row too), COLINFO's columns 0-based from the
// entry's 1-based ones, a block without rows a DBCELL of its row offset alone.
TEST(Workbook, TheSheetStreamEntriesWriteTheirRecords) {
  Index index;
  index.SetFirstRowUsed(3);
  index.SetLastRowUsed(65535);
  index.SetDefColumnRecordOffset(0x0530);
  index.SetDBCellOffsets({0x0600, 0x0700});
  DBCell block;
  block.SetRowOffset(44);
  block.SetCellOffsets({0, 12});
  ColInfo column;
  column.Init(2, 4, 30, 21, true);
  const std::pair<const char*, Bytes> cases[] = {
      {"0B 02 18 00 00 00 00 00 03 00 00 00 00 00 01 00 30 05 00 00 00 06 00 00 00 07 00 00", index.WriteRecord()},
      {"D7 00 08 00 2C 00 00 00 00 00 0C 00", block.WriteRecord()},
      {"D7 00 04 00 00 00 00 00", DBCell{}.WriteRecord()},
      {"55 00 02 00 08 00", DefColWidth{}.WriteRecord()},
      {"7D 00 0C 00 01 00 03 00 FF 1E 15 00 01 00 00 00", column.WriteRecord()},
  };
  for (const auto& [hex, bytes] : cases) EXPECT_EQ(bytes, FromHex(hex)) << hex;
  EXPECT_EQ(index.DBCellOffsets(), (std::vector<std::uint32_t>{0x0600, 0x0700}));
  EXPECT_EQ(block.CellOffsets(), (std::vector<std::uint16_t>{0, 12}));
  EXPECT_EQ(column.FirstColumn(), 2);
  EXPECT_EQ(column.LastColumn(), 4);
  EXPECT_EQ(column.XFIndex(), 21);
}

// A column entry without a style carries the default cell XF 15, one with a style the XF the
// style resolves to; the first entry in call order that holds a column gives its XF.
TEST(Workbook, ColumnEntriesCarryTheirStylesXFOrTheDefaultCellXF) {
  auto book = Book();
  auto s = book->CreateSheet();
  auto style = com::MakeObject<ExcelCellStyle>();
  style->SetHorizontalAlignment(2);
  s->SetColumnStyle(2, 4);
  s->SetColumnStyle(4, 6, 12, style);
  s->GetCell(3, 1);  // takes its XF from the first entry
  s->GetCell(5, 1);  // only in the styled entry
  s->GetCell(8, 1);  // outside every entry
  ASSERT_TRUE(s->CreateSheetBuffer());
  std::vector<std::array<int, 3>> columns, blanks;  // first, last, XF; row, column, XF
  for (const Record& r : Records(s->SheetBuffer())) {
    auto u16 = [&](std::size_t at) { return r.body[at] | r.body[at + 1] << 8; };
    if (r.sid == 0x007D) columns.push_back({u16(0), u16(2), u16(6)});
    if (r.sid == 0x0201) blanks.push_back({u16(0), u16(2), u16(4)});
  }
  EXPECT_EQ(columns, (std::vector<std::array<int, 3>>{{1, 3, 15}, {3, 5, 21}}));
  EXPECT_EQ(blanks, (std::vector<std::array<int, 3>>{{0, 2, 15}, {0, 4, 21}, {0, 7, 15}}));
}

// A column entry's style is resolved when the entry is made, by what the collected styles hold
// then: a style changed since it was collected no longer stands for its old values, and one
// changed to equal a style collected before it resolves to that earlier style's XF.
TEST(Workbook, AColumnStyleResolvesByWhatTheCollectedStylesHoldNow) {
  struct Case {
    const char* what;
    std::function<void(ExcelWorksheet&, ExcelCellStyle&, ExcelCellStyle&)> fill;
    std::vector<int> xfs;  // the COLINFO records' XF indexes, in order
  } cases[] = {
      {"the first style changed, then an equal of its old values",
       [](ExcelWorksheet& s, ExcelCellStyle& a, ExcelCellStyle& b) {
         a.SetHorizontalAlignment(2);
         s.SetColumnStyle(1, 1, 8, com::ComPtr<ExcelCellStyle>(&a));
         a.SetHorizontalAlignment(3);
         b.SetHorizontalAlignment(2);
         s.SetColumnStyle(2, 2, 8, com::ComPtr<ExcelCellStyle>(&b));
       },
       {21, 22}},
      {"the second style changed to equal the first",
       [](ExcelWorksheet& s, ExcelCellStyle& a, ExcelCellStyle& b) {
         a.SetHorizontalAlignment(2);
         b.SetHorizontalAlignment(4);
         s.SetColumnStyle(1, 1, 8, com::ComPtr<ExcelCellStyle>(&a));
         s.SetColumnStyle(2, 2, 8, com::ComPtr<ExcelCellStyle>(&b));
         b.SetHorizontalAlignment(2);
         s.SetColumnStyle(3, 3, 8, com::ComPtr<ExcelCellStyle>(&b));
       },
       {21, 22, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = Book();
    auto s = book->CreateSheet();
    auto a = com::MakeObject<ExcelCellStyle>(), b = com::MakeObject<ExcelCellStyle>();
    c.fill(*s, *a, *b);
    ASSERT_TRUE(s->CreateSheetBuffer());
    std::vector<int> xfs;
    for (const Record& r : Records(s->SheetBuffer()))
      if (r.sid == 0x007D) xfs.push_back(r.body[6] | r.body[7] << 8);
    EXPECT_EQ(xfs, c.xfs);
  }
}

// A sheet without rows writes its fixed records alone, in their order: no INDEX, ROW or DBCELL,
// DIMENSIONS all 0 and WINDOW2 with the new sheet's options. A header without a footer adds
// HEADER alone, and a scale of 100 writes no SCL where 75 does.
TEST(Workbook, ASheetWithoutRowsWritesItsFixedRecordsInOrder) {
  const std::vector<std::uint16_t> fixed = {0x0809, 0x000D, 0x000C, 0x002A, 0x002B, 0x0082, 0x0081, 0x0083, 0x0084,
                                            0x0026, 0x0027, 0x0028, 0x0029, 0x00A1, 0x0055, 0x0200, 0x023E, 0x000A};
  auto with = [&](std::uint16_t sid, std::uint16_t before) {
    std::vector<std::uint16_t> v = fixed;
    v.insert(std::find(v.begin(), v.end(), before), sid);
    return v;
  };
  struct Case {
    const char* what;
    std::function<void(ExcelWorksheet&)> fill;
    std::vector<std::uint16_t> sids;
  } cases[] = {
      {"nothing set", [](ExcelWorksheet&) {}, fixed},
      {"a header, no footer", [](ExcelWorksheet& s) { s.Header()->AddText("Donors"); }, with(0x0014, 0x0083)},
      {"scale 100", [](ExcelWorksheet& s) { s.SetScaleFactor(100); }, fixed},
      {"scale 75", [](ExcelWorksheet& s) { s.SetScaleFactor(75); }, with(0x00A0, 0x000A)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto book = Book();
    auto s = book->CreateSheet();
    c.fill(*s);
    ASSERT_TRUE(s->CreateSheetBuffer());
    std::vector<std::uint16_t> sids;
    for (const Record& r : Records(s->SheetBuffer())) {
      sids.push_back(r.sid);
      if (r.sid == 0x0200) EXPECT_EQ(r.body, Bytes(14, 0));
      if (r.sid == 0x023E) EXPECT_EQ(r.body[0] | r.body[1] << 8, 0x0016);
    }
    EXPECT_EQ(sids, c.sids);
    EXPECT_NO_THROW(s->PatchIndex(1000));
  }
}

// Rows 1 and 40: two blocks. The INDEX is written right after the BOF with no offsets; patched
// with the sheet's start p, each of its positions less p is a record of the buffer.
TEST(Workbook, PatchingTheIndexPointsItAtTheSheetsOwnRecords) {
  auto book = Book();
  auto s = book->CreateSheet();
  s->AddCell(1, 1, com::Variant(std::int32_t{1}));
  s->AddCell(3, 40, com::Variant("x"));
  s->SetColumnStyle(2, 3, 12, nullptr);
  ASSERT_TRUE(s->CreateSheetBuffer());
  auto indexOf = [](const Bytes& buffer) {
    const auto recs = Records(buffer);
    EXPECT_EQ(recs.at(1).sid, 0x020B);
    EXPECT_EQ(recs.at(1).at, 20u);
    return recs.at(1).body;
  };
  EXPECT_EQ(indexOf(s->SheetBuffer()), FromHex("00000000 00000000 28000000 00000000 00000000 00000000"));
  const std::uint32_t p = 5000;
  s->PatchIndex(p);
  const Bytes& buffer = s->SheetBuffer();
  const Bytes index = indexOf(buffer);
  ASSERT_EQ(index.size(), 24u);
  auto sidAt = [&](std::uint32_t absolute) -> int {
    if (absolute < p || absolute - p + 1 >= buffer.size()) return -1;
    return buffer[absolute - p] | buffer[absolute - p + 1] << 8;
  };
  EXPECT_EQ(sidAt(U32(index, 12)), 0x0055);
  EXPECT_EQ(sidAt(U32(index, 16)), 0x00D7);
  EXPECT_EQ(sidAt(U32(index, 20)), 0x00D7);
  EXPECT_LT(U32(index, 16), U32(index, 20));
  std::vector<Record> dims, columns;
  for (const auto& r : Records(buffer)) {
    if (r.sid == 0x0200) dims.push_back(r);
    if (r.sid == 0x007D) columns.push_back(r);
  }
  ASSERT_EQ(dims.size(), 1u);
  EXPECT_EQ(dims[0].body, FromHex("00000000 28000000 0000 0300 0000"));
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].body, FromHex("0100 0200 FF0C 0F00 0000 0000"));
  // The next build starts afresh: offsets 0 again until patched.
  ASSERT_TRUE(s->CreateSheetBuffer());
  EXPECT_EQ(U32(indexOf(s->SheetBuffer()), 12), 0u);
}

// The row blocks read back the way a reader walks them, from the records alone: each INDEX
// position is a DBCELL; its row offset leads back to the block's first ROW record; the ROW
// records are the block's used rows in order; the cells after them are those rows' cells in
// row and column order; and each cell offset, counted from the start of the second ROW record,
// lands on the first cell of its row. The sheet's rows stand at slots 0, 1, 7 and 31 of the
// first block, slot 0 of the second, slot 31 of one after an empty block, and alone after two
// empty ones, with texts beyond Latin-1, an empty text, numbers, Booleans, a date and formulas.
TEST(Workbook, TheRowBlocksLeadAReaderToEveryRowsCells) {
  auto book = Book();
  auto s = book->CreateSheet();
  const struct {
    std::int32_t row, column;
    Variant value;
  } cells[] = {
      {3, 1, Variant("Zo\u00EB")},        {3, 2, Variant(std::int32_t{5})},   {3, 256, Variant(1.5)},
      {4, 2, Variant("")},                  {4, 1, Variant(true)},              {10, 7, Variant("\u20AC 12,50")},
      {34, 3, Variant("=A3+1")},            {34, 4, com::Variant::FromDate(60.0)},
      {35, 1, Variant(std::int32_t{-7})},  {35, 2, Variant(6.0e8)},
      {35, 3, Variant("=SUM(A35:B35)")},   {130, 5, Variant("\u6F22\u5B57")},  {200, 2, Variant(false)},
  };
  std::map<std::uint16_t, std::vector<std::uint16_t>> expected;  // 0-based row -> 0-based columns
  for (const auto& c : cells) {
    ASSERT_TRUE(s->AddCell(c.column, c.row, c.value)) << c.row << "," << c.column;
    expected[static_cast<std::uint16_t>(c.row - 1)].push_back(static_cast<std::uint16_t>(c.column - 1));
  }
  for (auto& [row, columns] : expected) std::sort(columns.begin(), columns.end());
  ASSERT_TRUE(s->CreateSheetBuffer());
  const std::uint32_t p = 777;
  s->PatchIndex(p);
  const Bytes& buffer = s->SheetBuffer();
  const auto recs = Records(buffer);
  std::map<std::size_t, std::size_t> byPosition;  // record position -> its number in recs
  for (std::size_t i = 0; i < recs.size(); ++i) byPosition[recs[i].at] = i;
  const std::set<std::uint16_t> cellSids = {0x0201, 0x0203, 0x00FD, 0x0205, 0x027E, 0x0006};
  auto u16 = [](const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };

  ASSERT_EQ(recs.at(1).sid, 0x020B);
  const Bytes& index = recs[1].body;
  const std::uint32_t first = U32(index, 4);
  EXPECT_EQ(first, 2u);
  EXPECT_EQ(U32(index, 8), 200u);
  const std::size_t blocks = (index.size() - 16) / 4;
  ASSERT_EQ(blocks, (199u - 2u) / 32 + 1);
  std::map<std::uint16_t, std::vector<std::uint16_t>> seen;
  for (std::size_t b = 0; b < blocks; ++b) {
    SCOPED_TRACE("block " + std::to_string(b));
    const std::uint32_t absolute = U32(index, 16 + 4 * b);
    ASSERT_GE(absolute, p);
    ASSERT_TRUE(byPosition.count(absolute - p));
    const Record& db = recs[byPosition[absolute - p]];
    ASSERT_EQ(db.sid, 0x00D7);
    const std::size_t start = db.at - U32(db.body, 0);
    const std::size_t rowCount = (db.body.size() - 4) / 2;
    std::vector<std::uint16_t> blockRows;
    for (const auto& [row, columns] : expected)
      if (row >= first + 32 * b && row < first + 32 * (b + 1)) blockRows.push_back(row);
    ASSERT_EQ(rowCount, blockRows.size());
    if (rowCount == 0) {
      EXPECT_EQ(U32(db.body, 0), 0u) << "a block without rows is its DBCELL alone";
      continue;
    }
    ASSERT_TRUE(byPosition.count(start));
    std::size_t at = byPosition[start];
    for (std::uint16_t row : blockRows) {
      ASSERT_EQ(recs[at].sid, 0x0208);
      EXPECT_EQ(u16(recs[at].body, 0), row);
      ++at;
    }
    // The cell offsets, as the file format defines them.
    std::size_t firstCellOfRow = start + 20;
    for (std::size_t i = 0; i < rowCount; ++i) {
      firstCellOfRow += u16(db.body, 4 + 2 * i);
      ASSERT_TRUE(byPosition.count(firstCellOfRow)) << "row " << blockRows[i];
      const Record& cell = recs[byPosition[firstCellOfRow]];
      EXPECT_TRUE(cellSids.count(cell.sid)) << std::hex << cell.sid;
      EXPECT_EQ(u16(cell.body, 0), blockRows[i]);
      EXPECT_EQ(u16(cell.body, 2), expected[blockRows[i]].front());
    }
    for (std::uint16_t previous = 0; recs[at].at < db.at; ++at) {
      ASSERT_TRUE(cellSids.count(recs[at].sid)) << std::hex << recs[at].sid;
      const std::uint16_t row = u16(recs[at].body, 0);
      EXPECT_GE(row, previous);
      previous = row;
      seen[row].push_back(u16(recs[at].body, 2));
    }
    EXPECT_EQ(recs[at].at, db.at);
  }
  EXPECT_EQ(seen, expected);
}

TEST(Workbook, OpeningAfterSavingUsesTheDesktopOpenerAndSaysWhenThereIsNone) {
  Folder f;
  const fs::path opener = f.dir / "opener", log = f.dir / "args.txt";
  std::ofstream(opener) << "#!/bin/sh\nprintf '[%s]' \"$1\" > '" << log.string() << ".part' && mv '" << log.string()
                        << ".part' '" << log.string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  std::vector<std::string> titles;
  auto book = Book();
  book->SetMessageSink([&](const std::string&, const std::string& title) { titles.push_back(title); });
  book->CreateSheet()->AddCell(1, 1, com::Variant("x"));
  book->SetOpenExcelInstance(true);
  files::SetShellOpenProgram(opener.string());
  const std::string target = (f.dir / "open me.xls").string();
  ASSERT_TRUE(book->Save(target));
  for (int i = 0; i < 500 && !fs::exists(log); ++i) ::usleep(10000);
  std::stringstream recorded;
  recorded << std::ifstream(log).rdbuf();
  EXPECT_EQ(recorded.str(), "[" + target + "]");
  files::SetShellOpenProgram((f.dir / "no-such-opener").string());
  EXPECT_TRUE(book->Save(target));  // saved all the same
  files::SetShellOpenProgram({});
  EXPECT_EQ(titles, (std::vector<std::string>{"Application not found"}));
}

TEST(Workbook, TheRegistryNamesTheSpreadsheetProgramThatOpensTheFile) {
  Folder f;
  win::SetRegistryLocations({(f.dir / "user.reg").string(), (f.dir / "machine.reg").string()});
  auto set = [](const std::string& key, const std::string& name, const std::string& text) {
    win::ScopedKey k;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CLASSES_ROOT, key, win::KEY_ALL_ACCESS, k.Out()), 0) << key;
    ASSERT_EQ(win::RegSetString(k.Get(), name, text), 0) << key;
  };
  set("Test\\Key", "", "text");
  {
    win::ScopedKey k;
    ASSERT_EQ(win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, "Test\\Key", 0, win::KEY_ALL_ACCESS, k.Out()), 0);
    win::RegSetDword(k.Get(), "n", 7);
    win::RegSetValueEx(k.Get(), "bin", win::REG_BINARY, "ab");
  }
  const auto root = static_cast<std::uint32_t>(win::HKEY_CLASSES_ROOT);
  struct Case {
    const char* key;
    const char* name;
    Variant value;
  } cases[] = {{"Test\\Key", "", Variant("text")}, {"test\\key", "n", Variant(std::int32_t{7})},
               {"Test\\Key", "bin", Variant()},   {"Test\\Key", "none", Variant()},
               {"No\\Such", "", Variant()}};
  for (const Case& c : cases) {
    const Variant got = Registry::GetKeyValue(root, c.key, c.name);
    EXPECT_EQ(got.vt(), c.value.vt()) << c.key << " " << c.name;
    if (!c.value.IsEmpty()) EXPECT_EQ(got.ToString(), c.value.ToString()) << c.key << " " << c.name;
  }
  EXPECT_TRUE(Registry::GetKeyValue(0x12345u, "Test\\Key", "").IsEmpty());  // no such root
  EXPECT_EQ(SplitCommandLine("\"/opt/Spread Sheet/run\" /automation  -x"),
            (std::vector<std::string>{"/opt/Spread Sheet/run", "/automation", "-x"}));
  EXPECT_TRUE(SplitCommandLine("  ").empty());

  // The program the registry names gets the file as its last argument, not through a shell.
  fs::create_directories(f.dir / "Spread Sheet");
  const fs::path program = f.dir / "Spread Sheet" / "run", log = f.dir / "args.txt";
  std::ofstream(program) << "#!/bin/sh\nprintf '[%s]' \"$@\" > '" << log.string() << ".part' && mv '" << log.string()
                         << ".part' '" << log.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  auto opened = [&](const std::string& target) {
    fs::remove(log);
    auto book = Book();
    book->CreateSheet()->AddCell(1, 1, Variant("x"));
    book->SetOpenExcelInstance(true);
    EXPECT_TRUE(book->Save(target));
    for (int i = 0; i < 500 && !fs::exists(log); ++i) ::usleep(10000);
    std::stringstream recorded;
    recorded << std::ifstream(log).rdbuf();
    return recorded.str();
  };
  const std::string target = (f.dir / "a b; 'c'.xls").string();
  set("CLSID\\{00020820-0000-0000-C000-000000000046}\\LocalServer", "", "\"" + program.string() + "\" /automation");
  EXPECT_EQ(opened(target), "[/automation][" + target + "]");
  // The current version's own server comes first.
  set("EXCEL.Application\\CurVer", "", "EXCEL.Application.8");
  set("EXCEL.Application.8\\CLSID", "", "{00020820-0000-0000-C000-000000000008}");
  set("CLSID\\{00020820-0000-0000-C000-000000000008}\\LocalServer", "", "\"" + program.string() + "\" /e");
  EXPECT_EQ(opened(target), "[/e][" + target + "]");
  win::SetRegistryLocations({});
}

// A sheet's row numbers are 16-bit: rows 1 to 32,767 are written and read back, and the next
// one overflows (error 6) with nothing added (late-bound, the failing members' table above).
// A sheet whose owner widened its limit holds the format's whole grid.
TEST(Workbook, ASheetHoldsRowsUpToItsLimitAndTheNextOneOverflows) {
  Folder f;
  auto book = Book();
  auto sheet = book->CreateSheet();
  for (std::int32_t r = 1; r <= 32767; ++r) sheet->PutCell(1, r, com::Variant(r % 2 ? com::Variant(r) : com::Variant("r" + std::to_string(r))));
  sheet->PutCell(2, 32767, com::Variant("=SUM(A1:A32766)"));
  try {
    sheet->PutCell(1, 32768, com::Variant(1));
    ADD_FAILURE() << "row 32,768 was taken";
  } catch (const BiffError& e) {
    EXPECT_EQ(e.number(), 6);
    EXPECT_NE(e.description().find("rows 1 to 32767"), std::string::npos) << e.description();
  }
  EXPECT_EQ(sheet->RowCount(), 32767);
  EXPECT_EQ(sheet->LastRow(), 32766);
  ASSERT_TRUE(book->Save((f.dir / "full.xls").string()));
  const std::string out = ReadBackWorkbook(f.dir / "full.xls");
  EXPECT_NE(out.find("\"rows\": 32767"), std::string::npos);
  EXPECT_NE(out.find("[32765, 0, 1, \"r32766\", 15]"), std::string::npos);
  EXPECT_NE(out.find("[32766, 0, 2, 32767.0, 15]"), std::string::npos) << out.substr(out.size() - 400);
  EXPECT_NE(out.find("[32766, 1, 2, 268402689.0, 15]"), std::string::npos);  // the odd rows' sum, 16,383²

  // Widened to the format's grid, as the report grid's builder does: 65,536 rows, and no more.
  auto wide = Book();
  auto whole = wide->CreateSheet();
  whole->SetRowLimit(kFormatRows);
  for (std::int32_t r = 1; r <= 65536; ++r) whole->PutCell(1, r, com::Variant(r));
  EXPECT_THROW(whole->PutCell(1, 65537, com::Variant(1)), BiffError);
  ASSERT_TRUE(wide->Save((f.dir / "wide.xls").string()));
  EXPECT_NE(ReadBackWorkbook(f.dir / "wide.xls").find("\"rows\": 65536"), std::string::npos);
}

}  // namespace
}  // namespace kxbiff
