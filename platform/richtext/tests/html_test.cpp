// HTML: the writer's markup read back into the same model, hostile markup as a table (what
// must not come through, what text must stay), and merged values escaped.
#include <gtest/gtest.h>

#include "com/strings.h"
#include "richtext/html.h"
#include "test_docs.h"

namespace richtext {
namespace {

// Builds documents with the test_docs helpers, writes them with WriteHtml and reads the markup
// back with ReadHtml. The round trip compares text through Texts and the rest of the model through
// SameContents. Foreign markup goes the other way: it is read first and then written, so the
// checks look at the writer's output for the model the reader kept. The last tests put markup
// characters into merged values and field names, and call SafeLink directly.
TEST(HtmlRoundTrip, TheWritersMarkupReadsBackAsTheSameModel) {
  Document formatted = Letter({"Dear {Title=Mr} {Last=O'Brien & <Sons>},", "", "  two  spaces\xE2\x80\xA8next line", "Zo\xC3\xAB \xE2\x82\xAC"});
  const int times = formatted.CreateFont("Times New Roman", 36, true, true, true);
  formatted.SetCaret({3, 0});
  formatted.InsertText("Big ", times);
  // LineParagraph gives a const paragraph, so the cast edits it in place and goes round the
  // document's own editing calls; Changed() follows once these direct edits are done.
  auto& p = const_cast<Paragraph&>(*formatted.LineParagraph(1));
  p.align = Align::Center;
  p.leftIndentTw = 720;
  p.firstIndentTw = -360;
  p.items.push_back(TextRun{u"centred", {}});
  const_cast<Paragraph&>(*formatted.LineParagraph(0)).bullet = true;
  std::get<Field>(const_cast<Paragraph&>(*formatted.LineParagraph(0)).items[1]).color = 0xFF0000;
  formatted.Changed();

  Document table = Letter({"Before", "After"});
  table.SetCaret({1, 0});
  table.InsertTable(2, 2);
  table.InsertText("cell");
  table.CaretToCell({0, 1, 1});
  table.InsertField("Amount", "50.00");
  table.SetRowHeight(0, 0, 500, true);
  table.SetCellVAlign({0, 1, 0}, VAlign::Bottom);
  table.SetCellLook({0, 0, 1}, 20, 0x0000FF, 0xEEEEEE);

  Document picture = Letter({"a b"});
  picture.SetCaret({0, 1});
  // The length is given because the bytes hold a NUL: eight signature bytes and three more make
  // 11, where a plain C string would stop after 8.
  picture.InsertPicture(Picture{std::string("\x89PNG\r\n\x1a\n\0\x01\x02", 11), "png", 1500, 900, Placement::Inline, 0, 0});

  // Tabs: each paragraph with tabs is a table of its pieces, read back as the paragraph.
  Document tabs = Letter({"Name\tAmount\t{Date=1 May}", "\tindented\t", "no stops\there"});
  std::get<Paragraph>(tabs.Sections()[0].blocks[0]).tabs = {{2880, TabAlign::Center, TabLeader::None},
                                                           {8640, TabAlign::Right, TabLeader::Dots}};
  auto& second = std::get<Paragraph>(tabs.Sections()[0].blocks[1]);
  // This line begins and ends with a tab, so its pieces are "", "indented" and ""; the empty ones
  // must survive too. The third line has a tab but no stops of its own.
  second.tabs = {{1440, TabAlign::Decimal, TabLeader::Hyphens}};
  second.leftIndentTw = 360;
  second.firstIndentTw = -180;
  second.align = Align::Right;
  tabs.Changed();

  for (Document* d : {&formatted, &table, &picture, &tabs}) {
    const std::string html = WriteHtml(*d);
    const Document back = ReadHtml(html);
    EXPECT_EQ(Texts(back), Texts(*d)) << html;
    EXPECT_TRUE(back.SameContents(*d)) << html << "\n" << WriteHtml(back);
  }
}

TEST(HtmlRead, HostileMarkupAsATable) {
  struct Case {
    const char* what;
    std::string html;
    std::vector<std::string> forbidden;  // none of these may be in what the writer makes of it
    // In the broken markup, </p> ends "abc", the stray <td> outside a table starts no new line, so
    // "d" and "e" join as "de", and the real cell gives "f" a line of its own.
    std::string text;                    // the lines' text, joined by "|"
  } cases[] = {
      {"script", "<p>Hi<script>alert(1)</script> there</p><script src=x></script>", {"<script", "alert"}, "Hi there"},
      {"event attributes", "<p onclick=\"steal()\">a<img src=x onerror=\"steal()\">b<b onmouseover=x>c</b></p>",
       {"onclick", "onerror", "onmouseover", "steal"}, "abc"},
      {"style sheets and loading styles",
       "<style>body{background:url(http://x/t.gif)}</style><p style=\"background:url(http://x/p);color:red;"
       "width:expression(alert(1))\">t<span style=\"behavior:url(x.htc);font-weight:bold\">u</span></p>",
       {"url(", "expression", "behavior", "http://x"}, "tu"},
      {"links", "<p><a href=\"javascript:alert(1)\">j</a> <a href=\" JaVaScRiPt:x\">k</a> <a href=\"http://ok.example/a?b=1&amp;c=2\">h</a>"
       " <a href=\"mailto:a@b.example\">m</a> <a href=\"file:///etc/passwd\">f</a> <a href=\"data:text/html,x\">d</a></p>",
       {"javascript", "file:", "data:text", "JaVa"}, "j k h m f d"},
      {"frames, objects and forms", "<iframe src=\"http://x\">i</iframe><object data=x>o</object><embed src=y><form>"
       "<input value=v><textarea>t</textarea>kept</form>", {"iframe", "object", "embed", "input", "textarea", "http://x"}, "kept"},
      {"pictures from elsewhere", "<p>a<img src=\"http://tracker.example/p.gif\">b<img src=\"data:image/svg+xml;base64,PHN2Zz4=\">c</p>",
       {"tracker", "svg"}, "abc"},
      {"nested deeply", std::string(5000, '<') + "b>x", {"<b"}, ""},
      {"broken markup", "<p>a<b>b<i>c</p>d<td>e<table><tr><td>f", {}, "abc|de|f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Document d = ReadHtml(c.html);
    const std::string out = WriteHtml(d);
    for (const auto& bad : c.forbidden) EXPECT_EQ(out.find(bad), std::string::npos) << bad << "\n" << out;
    std::string joined;
    for (const auto& t : Texts(d)) joined += (joined.empty() ? "" : "|") + t;
    // The text made from 5000 "<" signs is not pinned down, just that reading returns and no "<b"
    // is written. The std::string makes this a comparison of characters, not of pointers.
    if (c.what != std::string("nested deeply")) EXPECT_EQ(joined, c.text) << out;
  }
  // Index 3 is the "links" row, so the table's order matters. A reader that dropped every address
  // would pass the loop above; these checks require the http and mailto ones to stay, with "&amp;"
  // decoded and encoded once, not doubled.
  const std::string links = WriteHtml(ReadHtml(cases[3].html));
  EXPECT_NE(links.find("href=\"http://ok.example/a?b=1&amp;c=2\""), std::string::npos) << links;
  EXPECT_NE(links.find("href=\"mailto:a@b.example\""), std::string::npos) << links;
}

TEST(HtmlWrite, MergedValuesAreEscaped) {
  Document d = Letter({"Dear {First=x},"});
  d.Merge({"First"}, {"<script>alert('x')</script>\" onmouseover=\"y"});
  // Here the quote sits in the field's name instead of its value, so names need escaping as well.
  d.Sections()[0].blocks.push_back(Para("{Evil\" onclick=\"z=}"));
  d.Changed();
  const std::string html = WriteHtml(d);
  EXPECT_EQ(html.find("<script"), std::string::npos) << html;
  EXPECT_EQ(html.find("\" onmouseover"), std::string::npos) << html;
  EXPECT_EQ(html.find("\" onclick"), std::string::npos) << html;
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos) << html;
  // Escaping must be undone on reading: the field's data is again the raw value that was merged.
  EXPECT_EQ(ReadHtml(html).Fields()[0].data, u"<script>alert('x')</script>\" onmouseover=\"y");
}

// The scheme is matched whatever its letter case, and leading spaces are allowed. An address with
// no scheme is refused, and so is an http one holding a double quote, which would end the href
// attribute it is written into.
TEST(HtmlWrite, SafeLinksAsATable) {
  struct Case {
    const char* url;
    bool safe;
  } cases[] = {{"http://a", true}, {"HTTPS://a", true}, {"mailto:x@y", true}, {"  http://a", true},
               {"javascript:x", false}, {"java\tscript:x", false}, {"vbscript:x", false}, {"file:///x", false},
               {"/relative", false}, {"http://a\"onclick", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(SafeLink(c.url), c.safe) << c.url;
}

}  // namespace
}  // namespace richtext
