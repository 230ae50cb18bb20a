// RTF: round trips of small documents as a table (each kind of content the model holds),
// foreign RTF read as text and structure, hostile text within bounds, and our RTF read back
// by LibreOffice (through the documents layer, to PDF, its text by pdftotext) as a reader
// that is not ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "com/strings.h"
#include "documents/process.h"
#include "documents/rtf_converter.h"
#include "image/bitmap.h"
#include "richtext/picture.h"
#include "richtext/rtf.h"
#include "test_docs.h"
#include "testing/temp_dir.h"

namespace richtext {
namespace {


// Builds sample documents, one builder for each larger kind of content, and passes them through
// WriteRtf and ReadRtf. The builders serve several tests: the round trip compares them with what
// comes back, the mangling test cuts up their RTF, and the LibreOffice test converts the table
// document to PDF. Other tests feed handwritten RTF to the reader and look at lines, fields, links
// and tab stops, or at the RtfError it throws when a limit is passed. Builders that edit
// paragraphs or sections directly call Changed() afterwards.
Document WithTable() {
  Document d = Letter({"Before", "After"});
  d.SetCaret({1, 0});
  d.InsertTable(2, 2);
  d.InsertText("cell {one}");
  d.CaretToCell({0, 1, 1});
  d.InsertField("Amount", "50.00");
  // Splitting inside the cell gives it two paragraphs, so the round trip must keep a paragraph end
  // apart from a cell end.
  d.SplitParagraph();
  d.InsertText("second paragraph");
  d.SetRowHeight(0, 0, 500, true);
  d.SetRowHeight(0, 1, 300, false);
  d.SetColumnWidth(0, 1, 3000);
  d.SetCellVAlign({0, 1, 0}, VAlign::Center);
  d.SetCellLook({0, 0, 1}, 30, 0x0000FF, 0xEEEEEE);
  d.SetCellLook({0, 1, 1}, 0, 0, kAutoColor);
  return d;
}

Document WithSections() {
  Document d = Letter({"First page", "Second section"});
  // The break goes in before "Second section", which makes that line the start of section 1;
  // SetPage(1, ...) and Sections()[1] below depend on the break being there.
  d.SetCaret({1, 0});
  d.InsertSectionBreak();
  d.SetPage(1, A4Landscape());
  d.Sections()[0].header = {Para("Head {Page=1}")};
  d.Sections()[1].footer = {Para("Foot one"), Para("Foot two")};
  // Column 5 is just after "First", so the page break falls inside a line's text and not at its
  // edge.
  d.SetCaret({0, 5});
  d.InsertPageBreak();
  d.Changed();
  return d;
}

Document WithPictures() {
  Document d = Letter({"A  picture"});
  // Eight signature bytes, three NULs and "rest" make 15, so the length of 16 takes in the
  // literal's closing NUL. The count must be explicit, or the string would end at the first NUL.
  Picture inl{std::string("\x89PNG\r\n\x1a\n\0\0\0rest", 16), "png", 1500, 900, Placement::Inline, 0, 0};
  // The braces and the backslash are RTF's own syntax, so these bytes would upset the group
  // structure if they were written raw as text. The negative offset checks that signs are kept.
  Picture fl{std::string("\xFF\xD8\xFF\xE0jpegdata{}\\", 16), "jpeg", 3000, 2000, Placement::Wrap, 200, -100};
  Picture front = fl;
  front.placement = Placement::InFront;
  d.SetCaret({0, 2});
  d.InsertPicture(inl);
  d.InsertPicture(fl);
  d.InsertPicture(front);
  return d;
}

Document WithFormatting() {
  Document d = Letter({""});
  const int times = d.CreateFont("Times New Roman", 36, true, true, true);
  const int mono = d.CreateFont("DejaVu Sans Mono", 20);
  d.InsertText("Bold big ", times);
  d.InsertText("mono", mono);
  d.SplitParagraph();
  auto& p = const_cast<Paragraph&>(*d.LineParagraph(1));
  p.align = Align::Right;
  p.leftIndentTw = 720;
  p.firstIndentTw = -360;
  p.rightIndentTw = 100;
  p.bullet = true;
  std::get<TextRun>(const_cast<Paragraph&>(*d.LineParagraph(0)).items[0]).style.color = 0x123456;
  d.InsertText("centred \\ {braces} tab\there");
  const_cast<Paragraph&>(*d.LineParagraph(1)).align = Align::Center;
  d.SplitParagraph();
  const_cast<Paragraph&>(*d.LineParagraph(2)).align = Align::Justify;
  d.Changed();
  return d;
}

// Tab stops of every kind and leader, in the body, a cell and a header, with tabs in the text.
Document WithTabStops() {
  Document d = Letter({"Name\tAmount\tDate", "Total\t12.50", "plain\ttab"});
  auto& body = d.Sections()[0].blocks;
  std::get<Paragraph>(body[0]).tabs = {{2880, TabAlign::Left, TabLeader::None}, {5040, TabAlign::Center, TabLeader::Hyphens},
                                       {8640, TabAlign::Right, TabLeader::Dots}};
  std::get<Paragraph>(body[1]).tabs = {{4320, TabAlign::Decimal, TabLeader::Underline}};
  std::get<Paragraph>(body[1]).leftIndentTw = 360;
  d.Changed();
  d.SetCaret({2, 0});
  d.InsertTable(1, 1);
  d.InsertText("in\tcell");
  const_cast<Paragraph&>(*d.LineParagraph(2)).tabs = {{720, TabAlign::Right, TabLeader::None}};
  Paragraph head = Para("Ref\tPage");
  head.tabs = {{9000, TabAlign::Right, TabLeader::Dots}};
  d.Sections()[0].header = {head};
  d.Changed();
  return d;
}

TEST(RtfRoundTrip, EveryKindOfContentComesBack) {
  struct Case {
    const char* what;
    Document doc;
  } cases[] = {
      {"empty", Document{}},
      {"plain lines", Letter({"Dear donor,", "", "Thank you."})},
      {"unicode", Letter({"Zo\xC3\xAB \xE2\x82\xAC 5 \xE2\x80\x94 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 \xCE\xA9", "\xE2\x80\x9Cq\xE2\x80\x9D"})},
      {"fields", Letter({"Dear {Title=Mr} {LastName=O'Brien \\ {x}},", "{Empty=}{Two Words=a b}", "{Quote\"d=q}"})},
      {"formatting", WithFormatting()},
      {"table", WithTable()},
      {"sections, headers, breaks", WithSections()},
      {"pictures", WithPictures()},
      {"tab stops", WithTabStops()},
      {"links", [] {
         Document d = Letter({"see ", "x"});
         CharStyle link;
         link.link = "https://example.org/a?b=c&d={x}";
         link.underline = true;
         d.Sections()[0].blocks[0] = Paragraph{{TextRun{u"see ", {}}, TextRun{u"our site", link}}};
         d.Changed();
         return d;
       }()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string rtf = WriteRtf(c.doc);
    const Document back = ReadRtf(rtf);
    EXPECT_EQ(Texts(back), Texts(c.doc)) << rtf;
    EXPECT_TRUE(back.SameContents(c.doc)) << rtf;
    // Writing the document just read must give the same bytes, which also catches a difference
    // that SameContents does not compare but the writer expresses.
    EXPECT_EQ(WriteRtf(back), rtf);
  }
}

TEST(RtfRead, ForeignTextAsTheModelSeesIt) {
  struct Case {
    const char* what;
    std::string rtf;
    std::vector<std::string> lines;
  } cases[] = {
      {"cp1252 and unicode fallbacks", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 caf\'e9 \'80 \uc2\u8364\'80\'80 x\uc1\u-3913?\par})",
       {"caf\xC3\xA9 \xE2\x82\xAC \xE2\x82\xAC x\xEF\x82\xB7"}},
      {"unknown groups skipped", R"({\rtf1{\*\generator Foo;}{\info{\title T}}{\*\unknown {nested} text}a{\*\bkmkstart b}b\par c})",
       {"ab", "c"}},
      {"unsafe links lose their address", R"x({\rtf1 {\field{\*\fldinst HYPERLINK "javascript:alert(1)"}{\fldrslt click}}})x", {"click"}},
      {"other fields show their result", R"({\rtf1 p {\field{\*\fldinst PAGE}{\fldrslt 3}} {\field{\*\fldinst{ MERGEFIELD  "First Name" \* MERGEFORMAT}}{\fldrslt {\b <<First Name>>}}}})",
       {"p 3 <<First Name>>"}},
      {"plain text", "line one\r\nline two\nthree", {"line one", "line two", "three"}},
      {"unended groups", R"({\rtf1 {\b bold {\i both)", {"bold both"}},
      {"symbols", R"({\rtf1 a\tab b\~c\emdash d\line e\-f})", {"a\tb\xC2\xA0" "c\xE2\x80\x94" "d\xE2\x80\xA8" "ef"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Texts(ReadRtf(c.rtf)), c.lines);
  }
  EXPECT_TRUE(std::get<TextRun>(ReadRtf(cases[2].rtf).LineParagraph(0)->items[0]).style.link.empty());
  const Document d = ReadRtf(cases[3].rtf);
  // A count of one shows that PAGE became plain text while MERGEFIELD became a field. The
  // assertion also stops the test before Fields()[0] is read from an empty list.
  ASSERT_EQ(d.Fields().size(), 1u);
  EXPECT_EQ(d.Fields()[0].name, "First Name");
  // The text before the merge field, "p 3 ", is a single run at items[0], so the field is
  // items[1]; its bold comes from the \b inside the result group.
  EXPECT_TRUE(std::get<Field>(d.LineParagraph(0)->items[1]).style.bold);
}

// Tab stops as other programs write them: the kind and leader before each \tx, a bar tab's
// words for nothing, stops in any order sorted, and \pard ending them.
TEST(RtfRead, ForeignTabStops) {
  struct Case {
    const char* rtf;
    // A kind or leader counts for one stop: in the first row \tqr\tldot goes with 5000, and 720
    // falls back to a plain left stop. In the fourth, 0, -5 and 99999999 give no stop, and 800
    // given twice gives one.
    std::vector<TabStop> stops;
  } cases[] = {
      {R"({\rtf1\pard\tqr\tldot\tx5000\tx720 a\tab b\par})", {{720}, {5000, TabAlign::Right, TabLeader::Dots}}},
      {R"({\rtf1\pard\tqc\tx3000\tqdec\tlth\tx1500 x\par})", {{1500, TabAlign::Decimal, TabLeader::Underline}, {3000, TabAlign::Center}}},
      {R"({\rtf1\pard\tqr\tb2000\tx2500\tlhyph\tx4000 x\par})", {{2500}, {4000, TabAlign::Left, TabLeader::Hyphens}}},
      {R"({\rtf1\pard\tx0\tx-5\tx99999999\tx800\tx800 x\par})", {{800}}},
      {R"({\rtf1\pard\tx1000 a\par\pard b\par})", {{1000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    const Document d = ReadRtf(c.rtf);
    EXPECT_EQ(d.LineParagraph(0)->tabs, c.stops);
  }
  EXPECT_TRUE(ReadRtf(cases[4].rtf).LineParagraph(1)->tabs.empty());
  EXPECT_EQ(ReadRtf(cases[0].rtf).LineText(0), u"a\tb");
}

TEST(RtfRead, FragmentsGoInAtTheCaretOrIntoACell) {
  const std::string fragment = R"({\rtf1{\fonttbl{\f0 Courier;}}\f0 one {\field{\*\fldinst MERGEFIELD Amount}{\fldrslt 50}}\par two})";
  Document d = Letter({"[]", "x"});
  d.SetCaret({0, 1});
  InsertRtf(d, fragment);
  // The fragment's first paragraph joins the text before the caret and its last joins the text
  // after it, so "[" and "]" end up on different lines.
  EXPECT_EQ(Texts(d), (std::vector<std::string>{"[one 50", "two]", "x"}));
  d.SetCaret({2, 0});
  d.InsertTable(1, 2);
  d.CaretToCell({0, 0, 1});
  InsertRtf(d, fragment);
  EXPECT_EQ(d.CellAt(3), (CellRef{0, 0, 1}));
  EXPECT_EQ(d.CellAt(4), (CellRef{0, 0, 1}));
  EXPECT_EQ(d.LineText(4), u"two");
  EXPECT_EQ(d.Fields().size(), 2u);
  // One undo takes back the whole second fragment, its field included, and leaves the field of the
  // first.
  d.Undo();
  EXPECT_EQ(d.Fields().size(), 1u);
}

TEST(RtfRead, HostileTextStaysWithinBounds) {
  // Low limits let short inputs cross them. With maxBinaryBytes at 100, \bin50 passes the size
  // limit and fails because the text ends first, which is a different error from "too large".
  RtfLimits small;
  small.maxDepth = 50;
  small.maxPictureBytes = 8;
  small.maxBinaryBytes = 100;
  struct Case {
    const char* what;
    std::string rtf;
    const char* error;  // nullptr: it reads
  } cases[] = {
      {"deep nesting", "{\\rtf1 " + std::string(100000, '{') + "x", "nested too deeply"},
      {"binary too large", R"({\rtf1 {\*\x\bin999999999 }})", "too large"},
      {"binary past the end", R"({\rtf1 {\*\x\bin50 abc}})", "past the end"},
      {"negative binary", R"({\rtf1 {\*\x\bin-5 abc}})", "too large"},
      {"picture too large", R"({\rtf1 a{\pict\pngblip 0102030405060708090a0b0c}b})", nullptr},
      {"huge numbers", R"({\rtf1\fs99999999999999999\fi-99999999999\u99999999999 z\trowd\cellx-5\cell\row})", nullptr},
      {"broken escapes", "{\\rtf1 a\\'", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.error) {
      try {
        ReadRtf(c.rtf, small);
        // Reached when ReadRtf returns normally, which would otherwise let a case that expects an
        // error pass unnoticed.
        ADD_FAILURE() << "no error";
      } catch (const RtfError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    } else {
      EXPECT_NO_THROW(ReadRtf(c.rtf, small));
    }
  }
  // Index 4 is the picture row: 12 bytes of hex against a limit of 8. Unlike nesting and binary
  // data, an oversized picture does not stop the reading.
  const Document big = ReadRtf(cases[4].rtf, small);
  EXPECT_EQ(Texts(big), (std::vector<std::string>{"ab"}));  // the picture is left out
}

TEST(RtfRead, MangledTextNeverBreaksTheReader) {
  const std::string good = WriteRtf(WithTable()) + WriteRtf(WithSections()) + WriteRtf(WithPictures());
  // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
  std::mt19937 random(52);
  const char pieces[] = "{}\\'*0123456789abcdef- ;";
  for (int round = 0; round < 3000; ++round) {
    std::string rtf = good.substr(0, good.size() / 3);
    for (int k = 0; k < 8; ++k) {
      // The modulo needs a non-empty rtf. Eight erasures of at most 19 characters remove up to
      // 152, so a third of good has to stay longer than that.
      const std::size_t at = random() % rtf.size();
      switch (random() % 3) {
        // The - 1 leaves out the NUL that ends the literal.
        case 0: rtf[at] = pieces[random() % (sizeof pieces - 1)]; break;
        case 1: rtf.erase(at, random() % 20); break;
        default: rtf.insert(at, good.substr(random() % good.size(), random() % 40)); break;
      }
    }
    try {
      Document d = ReadRtf(rtf);
      (void)WriteRtf(d);
      ASSERT_GE(d.LineCount(), 1);
    } catch (const RtfError&) {
    }
  }
}

std::string ReadFile(const std::filesystem::path& p);

TEST(RtfPictures, GifAndBmpBecomePngThatRoundTrips) {
  testing_support::TempDir dir;
  // A 2 x 1 GIF, and the same picture as a BMP.
  const std::string gif("GIF89a\x02\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff,\x00\x00\x00\x00\x02\x00\x01"
                        "\x00\x00\x02\x02\x44\x0a\x00;", 36);
  // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
  // file is loaded below.
  std::ofstream(dir / "a.gif", std::ios::binary) << gif;
  std::ofstream(dir / "c.gif", std::ios::binary) << "not a picture";
  {
    image::Bitmap bitmap;
    bitmap.Load((dir / "a.gif").string());
    bitmap.Save((dir / "b.bmp").string());
  }
  const Picture a = PictureFromFile((dir / "a.gif").string());
  EXPECT_EQ(a.type, "png");
  EXPECT_EQ(a.bytes.substr(1, 3), "PNG");
  // The picture is 2 by 1 pixels, and at 96 pixels to the inch a pixel is 1440 / 96 = 15 twips.
  EXPECT_EQ(a.widthTw, 30);
  EXPECT_EQ(a.heightTw, 15);
  const Picture b = PictureFromFile((dir / "b.bmp").string(), Placement::Wrap);
  EXPECT_EQ(b.type, "png");
  EXPECT_EQ(b.placement, Placement::Wrap);
  EXPECT_THROW(PictureFromFile((dir / "c.gif").string()), PictureError);
  EXPECT_THROW(PictureFromFile((dir / "missing.gif").string()), PictureError);
  // The same file loaded above without this argument; with a limit of 10 it is refused.
  EXPECT_THROW(PictureFromFile((dir / "a.gif").string(), Placement::Inline, 10), PictureError);
  Document d = Letter({"x"});
  d.InsertPicture(a);
  d.InsertPicture(b);
  EXPECT_TRUE(ReadRtf(WriteRtf(d)).SameContents(d));
}

// A file that cannot be opened gives an empty string, so a missing output shows up in the text
// checks of the caller.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RtfRead, LibreOfficeReadsOurRtf) {
  if (!documents::FindProgram("soffice") || !documents::FindProgram("pdftotext"))
    GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
  Document d = WithTable();
  d.SetCaret({0, 0});
  d.InsertText("Zo\xC3\xAB \xE2\x82\xAC ");
  d.InsertField("FirstName", "Margaret");
  // The caret goes to the start of "After", so the break and "Page two" come before that word.
  d.SetCaret({d.LineCount() - 1, 0});
  d.InsertPageBreak();
  d.InsertText("Page two");
  const auto pdf = documents::ConvertRtfText(WriteRtf(d));
  ASSERT_TRUE(pdf.has_value());
  testing_support::TempDir dir;
  std::ofstream(dir / "out.pdf", std::ios::binary) << *pdf;
  documents::RunProgram({*documents::FindProgram("pdftotext"), (dir / "out.pdf").string(), (dir / "out.txt").string()},
                        std::chrono::seconds(30));
  const std::string text = ReadFile(dir / "out.txt");
  for (const char* want : {"Zo\xC3\xAB \xE2\x82\xAC MargaretBefore", "cell {one}", "50.00", "second paragraph", "Page two"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_NE(text.find('\f'), std::string::npos);  // two pages
}

}  // namespace
}  // namespace richtext
