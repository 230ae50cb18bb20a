// The render members: the expressions evaluated in order, the set-up calls, the results and
// the compression.
#include <zlib.h>

#include "plotara/Dwi.h"
#include "server_fixture.h"

namespace plotara::server::test {
namespace {

// Runs the render members against the scripted engine and checks the order of the engine calls,
// the text or image that comes back, and the zlib bytes. Trace flattens the recorded calls into
// one line, so a single comparison covers both order and arguments; Bytes and Inflate unpack the
// answers. An answer has to be scripted under the exact expression the member evaluates, before
// the member is called.
std::string Trace(const std::vector<FakeWorkspaceEngine::Call>& calls) {
  std::string out;
  for (const auto& c : calls) {
    if (!out.empty()) out += " | ";
    out += c.kind + " " + c.name;
    if (c.kind == "Call1") out += "(" + Shape(c.right) + ")";
  }
  return out;
}

std::vector<std::uint8_t> Bytes(const Variant& v) {
  // This check does not stop the test, so a value that is no array becomes an empty vector, and
  // callers assert the size before they index.
  EXPECT_EQ(v.vt(), com::VT_ARRAY | com::VT_UI1);
  return v.IsArray() ? v.RawArray()->bytes() : std::vector<std::uint8_t>{};
}

std::string Inflate(const std::vector<std::uint8_t>& z) {
  std::string out(256, '\0');
  // Goes in as the buffer's capacity and comes back as the length written; text longer than 256
  // bytes would make uncompress fail.
  uLongf size = out.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size, z.data(), z.size()), Z_OK);
  out.resize(size);
  return out;
}

TEST_F(ServerTest, RenderMembersRunTheirExpressionsInOrder) {
  struct Case {
    const char* member;
    std::vector<Variant> args;
    std::string trace;
  };
  // The rows without arguments pin the defaults: RenderVML alone evaluates ShowPaper 1, and
  // RenderSVG still sends an empty header.
  const Case cases[] = {
      {"RenderVML", {}, "Exec ShowPaper 1 | Exec vmPS chClose"},
      {"RenderVML", {Variant(0)}, "Exec ShowPaper 0 | Exec vmPS chClose"},
      {"RenderVML", {Variant(-2)}, "Exec ShowPaper -2 | Exec vmPS chClose"},
      {"RenderSVG", {}, "Exec ShowPaper 1 | Call1 SetHeader(8:) | Exec svgPS GetFirstPage chClose"},
      {"RenderSVG", {Variant(0), Variant(false), Variant("<!-- h -->")},
       "Exec ShowPaper 0 | Call1 SetHeader(8:<!-- h -->) | Exec svgPS GetFirstPage chClose"},
      {"RenderPDF", {}, "Call1 pdfSetPageMode(3:0) | Exec MakePDF chClose"},
      {"RenderEPS", {}, "Call1 psSetColour(3:1) | Exec psWriteEPS chClose"},
      {"RenderEPS", {Variant(false)}, "Call1 psSetColour(3:0) | Exec psWriteEPS chClose"},
      {"ShowPaper", {Variant(true)}, "Call1 ShowPaper(11:True)"},
      {"VMLHeader", {}, "Exec vm_header"},
  };
  for (const Case& c : cases) {
    engine->Forget();
    com::InvokeByName(chart.get(), c.member, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET,
                      std::span<Variant>(const_cast<Variant*>(c.args.data()), c.args.size()));
    EXPECT_EQ(Trace(engine->calls), c.trace) << c.member;
    if (std::string(c.member) == "ShowPaper") {  // the boolean itself, not a number
      EXPECT_EQ(engine->calls.back().right.vt(), com::VT_BOOL);
      // True is stored as -1 in a COM boolean, so a plain 1 would be told apart here.
      EXPECT_EQ(engine->calls.back().right.RawInt(), -1);
    }
  }
}

TEST_F(ServerTest, RenderPngDrawsTheWorkspacesListIntoAPng) {
  Dwi list;
  // The box is in hundredths of a millimetre: 2540 of them are 25.4 mm, one inch each way.
  list.Row("DRAWBEGIN", Variant("")).Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, 2540, 2540})).Row("DRAWEND");
  engine->Answer("rotate dwPS GetFirstPage chClose", list.ToVariant());
  const auto png = Bytes(com::Call(chart, "RenderPNG", 96, true));
  EXPECT_EQ(Trace(engine->calls), "Exec ShowPaper 1 | Exec rotate dwPS GetFirstPage chClose");
  // The signature takes 8 bytes and the first chunk's length and type 8 more, so the width is at
  // 16 to 19, high byte first, and the height ends at byte 24.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 4), (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));
  // A one-inch page at 96 dots per inch.
  EXPECT_EQ((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19], 96);

  // A list that ends no page leaves no image: a failure, not an empty picture.
  Dwi nothing;
  nothing.Row("DRAWBEGIN", Variant(""));
  engine->Answer("rotate dwPS GetFirstPage chClose", nothing.ToVariant());
  EXPECT_EQ(FailureOf([&] { com::Call(chart, "RenderPNG", 96, true); }), com::E_UNEXPECTED);

  // A PNG holds one page.
  Dwi two;
  two.Row("DRAWBEGIN", Variant(""));
  for (int page = 0; page < 2; ++page) two.Row("INITPAGE").Row("BBX", {}, Numbers({0, 0, 2540, 2540}));
  two.Row("DRAWEND");
  engine->Answer("rotate dwPS GetFirstPage chClose", two.ToVariant());
  std::string description;
  // The code is the same as for the list without a page, so the description is what tells the two
  // failures apart.
  EXPECT_EQ(FailureOf([&] { com::Call(chart, "RenderPNG", 96, true); }, &description), com::E_UNEXPECTED);
  EXPECT_EQ(description, "File format does not support multi page files");
}

TEST_F(ServerTest, CompressMakesALevelNineZlibStreamOfTheUtf8Text) {
  // After the header 78 DA come an empty final block, 03 00, and the checksum of no data, which is
  // 1.
  EXPECT_EQ(Bytes(com::Call(chart, "Compress", "")), (std::vector<std::uint8_t>{0x78, 0xDA, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  const auto abc = Bytes(com::Call(chart, "Compress", "abc"));
  ASSERT_GE(abc.size(), 6u);
  EXPECT_EQ(abc[0], 0x78);
  EXPECT_EQ(abc[1], 0xDA);
  // The Adler-32 of "abc", high byte first: the byte sum is 1 + 97 + 98 + 99 = 295 = 0x127, and
  // the running sums 98 + 196 + 295 make 589 = 0x24D.
  EXPECT_EQ(std::vector<std::uint8_t>(abc.end() - 4, abc.end()), (std::vector<std::uint8_t>{0x02, 0x4D, 0x01, 0x27}));
  EXPECT_EQ(Inflate(abc), "abc");
  // No character is lost: what is outside any single-byte code page survives.
  EXPECT_EQ(Inflate(Bytes(com::Call(chart, "Compress", "Zürich – 東京"))), "Zürich – 東京");
  EXPECT_TRUE(engine->calls.empty());
}

TEST_F(ServerTest, RenderSvgAnswersTheTextOrItsCompressedBytes) {
  const std::string svg = "<svg>Zürich – 東京</svg>";
  engine->Answer("svgPS GetFirstPage chClose", Variant(svg));
  const Variant text = com::Call(chart, "RenderSVG");
  EXPECT_EQ(text.vt(), com::VT_BSTR);
  EXPECT_EQ(text.RawString(), svg);
  const auto packed = Bytes(com::Call(chart, "RenderSVG", 1, true));
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(packed[0], 0x78);
  EXPECT_EQ(packed[1], 0xDA);
  EXPECT_EQ(Inflate(packed), svg);
}

}  // namespace
}  // namespace plotara::server::test
