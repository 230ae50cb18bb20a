// The editing surface in a real WebKit page under a private Xvfb: keys typed into the page
// around a merge field (the field selected by a click, typing landing behind it, Backspace
// taking it whole), the toolbar and ruler drawn, and a document of two sections printed to a
// PDF whose text and page sizes are read back with pdftotext and pdfinfo. Pictures are kept
// in the artefacts folder: surface-typed.png, surface-zoom.png.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>

#include "com/late.h"
#include "com/registry.h"
#include "gtk/printing.h"
#include "gtk/synthetic_input.h"
#include "gtk/web_panel.h"
#include "richtext/surface.h"
#include "test_docs.h"
#include "testing/command_output.h"
#include "testing/page_window.h"
#include "testing/temp_dir.h"
#include "web/resources.h"

namespace richtext {
namespace {

using com::Variant;

constexpr const char* kPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Surface</title>
<link rel="stylesheet" href="res://richtext.dll/surface.css">
<script src="res://richtexttest/pagecontrol.js"></script>
<script src="res://richtext.dll/surface.js"></script>
<style>html,body{margin:0;height:100%} bv-richtext{height:100%}</style></head>
<body><bv-richtext id="Editor1"></bv-richtext>
<script>
var heard = [];
function Editor1_FieldSelected(n) { heard.push('FieldSelected ' + n); }
function Editor1_DeleteField(n) { heard.push('DeleteField ' + n); }
function Heard() { return heard.join('|'); }
function Ready() { return document.querySelectorAll('[data-line]').length; }
function Box(selector) {
  var r = document.querySelector(selector).getBoundingClientRect();
  return [Math.round(r.left), Math.round(r.top), Math.round(r.right), Math.round(r.bottom)].join(',');
}
// Where a line's first tab ends and its text ends, from the text's left edge, in pixels.
function TabEnds(line) {
  var p = document.querySelector('[data-line="' + line + '"]');
  var o = p.getBoundingClientRect().left - parseFloat(getComputedStyle(p).marginLeft);
  var tab = p.querySelector('.bv-tab').getBoundingClientRect().right - o;
  var runs = p.querySelectorAll('span:not(.bv-tab)');
  return Math.round(tab) + ',' + Math.round(runs[runs.length - 1].getBoundingClientRect().right - o);
}
function TabMarks() { return document.querySelectorAll('.bv-rt-tab').length; }
function Shown() { return document.querySelector('.bv-rt-area').innerText.replace(/\n+$/, ''); }
</script></body></html>)";

Surface* g_surface = nullptr;

using testing_support::ReadWholeFile;

// How many dark pixels a band of a printed page has as pdftoppm draws it (at 30 dpi, in grey):
// text there shows, nothing lies over it.
int DarkPixels(const std::string& pdf, int page, double fromY, double toY) {
  const std::string n = std::to_string(page);
  const std::string pgm = testing_support::CommandOutput("pdftoppm -gray -r 30 -f " + n + " -l " + n + " '" + pdf + "'");
  int width = 0, height = 0, max = 0, used = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &width, &height, &max, &used) != 3) return -1;
  const std::size_t start = static_cast<std::size_t>(used) + 1;
  int dark = 0;
  for (int y = static_cast<int>(height * fromY); y < static_cast<int>(height * toY); ++y)
    for (int x = 0; x < width; ++x)
      if (start + y * width + x < pgm.size() && static_cast<unsigned char>(pgm[start + y * width + x]) < 128) ++dark;
  return dark;
}

class SurfaceDesktopTest : public ::testing::Test {
 protected:
  // One window and page for the suite: the tests take turns on it.
  static void SetUpTestSuite() {
    static bool once = [] {
      RegisterRichtextClasses(com::ClassRegistry::Instance());
      com::ClassRegistry::Instance().Register("Richtext.Surface", com::MakeGuid("5B0E7A52-6C1D-4F3A-9E52-2A7C1D0B5E52"), [] {
        auto s = com::MakeObject<Surface>();
        s->Load(Letter({"Dear {FirstName=Margaret},", "Thank you."}));
        g_surface = s.get();
        return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(s.get()));
      });
      web::ResourceRegistry::Global().Register("richtexttest", "pagecontrol.js", std::string(web::PageControlScript()), "js");
      web::ResourceRegistry::Global().Register("richtexttest", "editor.html", kPage);
      return true;
    }();
    (void)once;
    page_.Open("RichtextDesktopTest", "Rich text", 900, 560, "res://richtexttest/editor.html",
               [] { return Call("Ready").ToDisplayString() == "2"; },
               [] { return Call("Ready").ToDisplayString() + "/" + Call("Shown").ToDisplayString(); });
    view_ = page_.view(), window_ = page_.window();
  }
  static void TearDownTestSuite() { page_.Close(); }
  void SetUp() override { ASSERT_NE(view_, nullptr); }
  static Variant Call(const std::string& name, const std::string& arg = {}) {
    return arg.empty() ? page_.Call(name) : page_.Call(name, arg);
  }

  static void Pause(int ms) { testing_support::PumpFor(ms); }
  void Click(const std::string& selector, bool atEnd) {
    const std::string box = Call("Box", selector).ToDisplayString();
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(box.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << box;
    const int x = atEnd ? r - 1 : (l + r) / 2, y = (t + b) / 2;
    gtk::SendButton(view_, true, 1, x, y);
    gtk::SendButton(view_, false, 1, x, y);
    Pause(200);
  }
  void ClickAt(int x, int y) {
    gtk::SendButton(view_, true, 1, x, y);
    gtk::SendButton(view_, false, 1, x, y);
    Pause(200);
  }
  void Type(const std::string& text) {
    for (char c : text) {
      const unsigned key = c == ' ' ? GDK_KEY_space : c == '!' ? GDK_KEY_exclam : gdk_unicode_to_keyval(static_cast<unsigned char>(c));
      gtk::SendKey(view_, key);
      gtk::SendKey(view_, key, 0, false);
      Pause(30);
    }
  }
  void Key(unsigned key, unsigned modifiers = 0) {
    gtk::SendKey(view_, key, modifiers);
    gtk::SendKey(view_, key, modifiers, false);
    Pause(100);
  }
  std::string Line(int i) { return com::Utf16ToUtf8(g_surface->Doc().LineText(i)); }

  static inline testing_support::PageWindow page_;
  static inline GtkWidget* view_ = nullptr;
  static inline GtkWidget* window_ = nullptr;
};

TEST_F(SurfaceDesktopTest, TypingAroundAFieldKeepsItWhole) {
  ASSERT_NE(g_surface, nullptr);
  // The end of "Thank you.". On a busy machine the page can take the click after letters sent at
  // once (they would land where the caret still was): the letters wait until the surface has the
  // caret on that line, and the first click on a page just shown is given again if it was lost.
  const auto caretOnLine1 = [&] {
    Click("[data-line=\"1\"]", true);
    return gtk::RunUntil([&] { return g_surface->Doc().Caret().line == 1; }, 3000);
  };
  if (!caretOnLine1()) ASSERT_TRUE(caretOnLine1()) << "the click never reached the second line";
  Type(" Bye");
  ASSERT_TRUE(gtk::RunUntil([&] { return Line(1) == "Thank you. Bye"; }, 3000)) << Line(1);
  Key(GDK_KEY_Return);
  Type("Yours");
  ASSERT_TRUE(gtk::RunUntil([&] { return Line(2) == "Yours"; }, 3000)) << Line(2);
  // A click on the field selects it; typing lands behind it.
  Click(".bv-field", false);
  gtk::RunUntil([&] { return g_surface->Doc().HasSelection(); }, 3000);
  EXPECT_EQ(Call("Heard").ToDisplayString(), "FieldSelected FirstName");
  Type("!");
  ASSERT_TRUE(gtk::RunUntil([&] { return Line(0) == "Dear Margaret!,"; }, 3000)) << Line(0);
  ASSERT_EQ(g_surface->Doc().Fields().size(), 1u);
  EXPECT_EQ(Call("Shown").ToDisplayString(), "Dear Margaret!,\nThank you. Bye\nYours");
  Pause(300);  // the page paints what it holds after this turn
  gtk::SaveWindowPng(window_, std::string(BV_RICHTEXT_ARTEFACTS) + "/surface-typed.png");
  // Backspace: the "!" and then the field, whole.
  Key(GDK_KEY_BackSpace);
  Key(GDK_KEY_BackSpace);
  ASSERT_TRUE(gtk::RunUntil([&] { return Line(0) == "Dear ,"; }, 3000)) << Line(0);
  EXPECT_EQ(Call("Heard").ToDisplayString(), "FieldSelected FirstName|DeleteField FirstName");
  EXPECT_TRUE(g_surface->Doc().Fields().empty());
  EXPECT_EQ(Call("Shown").ToDisplayString(), "Dear ,\nThank you. Bye\nYours");
  // Undo from the keyboard brings the field back.
  gtk::SendKey(view_, GDK_KEY_z, GDK_CONTROL_MASK);
  gtk::SendKey(view_, GDK_KEY_z, GDK_CONTROL_MASK, false);
  // The "!" and its Backspace were one typing step; the field's removal is the next.
  ASSERT_TRUE(gtk::RunUntil([&] { return Line(0) == "Dear Margaret,"; }, 3000)) << Line(0);
  g_surface->SetZoom(150);
  g_surface->ShowRuler(true);
  Pause(300);
  gtk::SaveWindowPng(window_, std::string(BV_RICHTEXT_ARTEFACTS) + "/surface-zoom.png");
}

// Where the caret goes as the browser moves it, and where the next key lands: Ctrl+End and a
// press below the last line go to the end of the letter (the browser puts those points after
// the lines), Ctrl+Home to its start, Home and End to the line's, a press right of a line's end
// to that end. Each starts from the middle of the second line.
TEST_F(SurfaceDesktopTest, CaretMovesLandWhereTheKeyOrPressPutsThem) {
  // The presses below aim by the page's unzoomed measures: the page is shown at 100 %, whatever
  // the test before left.
  g_surface->SetZoom(100);
  const struct {
    const char* what;
    std::function<void()> move;
    Position caret;
    int line;          // where "z" then lands
    const char* text;  // that line's text
  } cases[] = {
      {"Ctrl+End", [&] { Key(GDK_KEY_End, GDK_CONTROL_MASK); }, {2, 5}, 2, "Yoursz"},
      {"Ctrl+Home", [&] { Key(GDK_KEY_Home, GDK_CONTROL_MASK); }, {0, 0}, 0, "zDear Margaret,"},
      {"End", [&] { Key(GDK_KEY_End); }, {1, 24}, 1, "Thank you for your gift.z"},
      {"Home", [&] { Key(GDK_KEY_Home); }, {1, 0}, 1, "zThank you for your gift."},
      {"a press below the last line",
       [&] {
         int l = 0, t = 0, r = 0, b = 0;
         std::sscanf(Call("Box", ".bv-rt-area").ToDisplayString().c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
         ClickAt((l + r) / 2, b - 8);
       },
       {2, 5}, 2, "Yoursz"},
      {"a press right of the first line's end", [&] { Click("[data-line=\"0\"]", true); }, {0, 14}, 0, "Dear Margaret,z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_surface->Load(Letter({"Dear {FirstName=Margaret},", "Thank you for your gift.", "Yours"}));
    ASSERT_TRUE(gtk::RunUntil([&] { return Call("Ready").ToDisplayString() == "3"; }, 3000));
    Pause(100);
    Click("[data-line=\"1\"] span", false);
    ASSERT_TRUE(gtk::RunUntil([&] { return g_surface->Doc().Caret().line == 1; }, 3000));
    const Position from = g_surface->Doc().Caret();
    EXPECT_GT(from.column, 0);
    EXPECT_LT(from.column, 24);
    c.move();
    EXPECT_TRUE(gtk::RunUntil([&] { return g_surface->Doc().Caret() == c.caret; }, 3000))
        << g_surface->Doc().Caret().line << "," << g_surface->Doc().Caret().column;
    Type("z");
    EXPECT_TRUE(gtk::RunUntil([&] { return Line(c.line) == c.text; }, 3000)) << Line(c.line);
  }
}

// Tabs in the page stand where the paragraph's stops say (a left stop at 2 inches, a right one
// at 3); a press on the ruler sets a stop for the caret's paragraph, and the stop dragged off
// the ruler goes, each one undo step.
TEST_F(SurfaceDesktopTest, TabsStandAtTheirStopsAndTheRulerSetsAndRemovesThem) {
  Document d = Letter({"x\ty", "x\tend", "plain"});
  std::get<Paragraph>(d.Sections()[0].blocks[0]).tabs = {{2880}};
  std::get<Paragraph>(d.Sections()[0].blocks[1]).tabs = {{4320, TabAlign::Right, TabLeader::Dots}};
  d.Changed();
  g_surface->ShowRuler(true);
  // At any zoom (the page's measures are in its own unzoomed pixels).
  for (int zoom : {75, 150, 100}) {
    SCOPED_TRACE(zoom);
    g_surface->SetZoom(zoom);
    g_surface->Load(d);
    ASSERT_TRUE(gtk::RunUntil([&] { return Call("Ready").ToDisplayString() == "3"; }, 3000));
    Pause(200);
    int tab = 0, end = 0;
    ASSERT_EQ(std::sscanf(Call("TabEnds", "0").ToDisplayString().c_str(), "%d,%d", &tab, &end), 2);
    EXPECT_NEAR(tab, 192, 2);  // 2880 twips
    ASSERT_EQ(std::sscanf(Call("TabEnds", "1").ToDisplayString().c_str(), "%d,%d", &tab, &end), 2);
    EXPECT_NEAR(end, 288, 2);  // the text ends at 4320 twips
  }
  gtk::SaveWindowPng(window_, std::string(BV_RICHTEXT_ARTEFACTS) + "/surface-tabs.png");
  // The caret into "plain", then a press on the ruler one inch into the text.
  Click("[data-line=\"2\"]", true);
  const std::string box = Call("Box", ".bv-rt-scale").ToDisplayString();
  int l = 0, t = 0, r = 0, b = 0;
  ASSERT_EQ(std::sscanf(box.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << box;
  const int x = l + (1440 + 1440) / 15, y = (t + b) / 2;
  gtk::SendButton(view_, true, 1, x, y);
  gtk::SendButton(view_, false, 1, x, y);
  ASSERT_TRUE(gtk::RunUntil([&] { return !g_surface->Doc().LineParagraph(2)->tabs.empty(); }, 3000));
  EXPECT_EQ(g_surface->Doc().LineParagraph(2)->tabs, (std::vector<TabStop>{{1440}}));
  ASSERT_TRUE(gtk::RunUntil([&] { return Call("TabMarks").ToDisplayString() == "1"; }, 3000));
  Pause(200);
  gtk::SaveWindowPng(window_, std::string(BV_RICHTEXT_ARTEFACTS) + "/surface-ruler-tab.png");
  // Dragged half an inch right it moves; dragged down off the ruler it goes.
  gtk::SendButton(view_, true, 1, x, b - 4);
  gtk::SendPointerMove(view_, x + 48, b - 4, 0, 0);
  gtk::SendButton(view_, false, 1, x + 48, b - 4);
  ASSERT_TRUE(gtk::RunUntil([&] { return g_surface->Doc().LineParagraph(2)->tabs == std::vector<TabStop>{{2160}}; }, 3000));
  gtk::SendButton(view_, true, 1, x + 48, b - 4);
  gtk::SendPointerMove(view_, x + 48, b + 60, 0, 0);
  gtk::SendButton(view_, false, 1, x + 48, b + 60);
  ASSERT_TRUE(gtk::RunUntil([&] { return g_surface->Doc().LineParagraph(2)->tabs.empty(); }, 3000));
  ASSERT_TRUE(g_surface->Doc().Undo());
  EXPECT_EQ(g_surface->Doc().LineParagraph(2)->tabs, (std::vector<TabStop>{{2160}}));
}

TEST_F(SurfaceDesktopTest, PrintingToPdfTakesThePageSetup) {
  testing_support::TempDir dir;
  const std::string pdf = (dir / "letter.pdf").string();
  gtk::SetPrintToPdf(pdf);
  EXPECT_EQ(Surface::DefaultPrinterName(), "Print to File");
  // A first section of two Letter pages with a footer, a second on A4 turned with a header.
  std::vector<std::string> lines{"Dear {FirstName=Margaret},", "Thank you for your gift of 50.00."};
  for (int i = 0; i < 60; ++i) lines.push_back("Line " + std::to_string(i));
  lines.push_back("Landscape part");
  Document d = Letter(lines);
  d.SetCaret({static_cast<int>(lines.size()) - 1, 0});
  d.InsertSectionBreak();
  const PageSetup a4 = A4Landscape();
  d.SetPage(1, a4);
  d.Sections()[0].footer = {Para("Footer text")};
  d.Sections()[1].footer.clear();
  d.Sections()[1].header = {Para("Landscape head")};
  d.Changed();
  g_surface->Load(d);
  ASSERT_TRUE(g_surface->Print());
  gtk::SetPrintToPdf("");
  const auto printed = testing_support::PdfText(pdf, dir / "out.txt");
  if (!printed) GTEST_SKIP() << "pdftotext is not installed";
  const std::string& text = *printed;
  for (const char* want : {"Dear Margaret,", "Thank you for your gift of 50.00.", "Footer text", "Landscape part"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  EXPECT_NE(text.find('\f'), std::string::npos);  // the second section on a page of its own
  // Each section's pages on its own paper, as pdfinfo reads them.
  const std::string info = testing_support::CommandOutput("pdfinfo -f 1 -l 9 '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    1 size:  612 x 792 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  612 x 792 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    3 size:  842 x 595 pts"), std::string::npos) << info;
  // The footer at the foot of each of its pages (half an inch up), the header at the top of
  // the landscape page (25 points down), where pdftotext finds their words.
  const std::string words = testing_support::CommandOutput("pdftotext -bbox '" + pdf + "' -");
  std::vector<double> footers, heads;
  for (std::size_t at = words.find(">Footer<"); at != std::string::npos; at = words.find(">Footer<", at + 1)) {
    const std::size_t y = words.rfind("yMax=\"", at);
    footers.push_back(std::atof(words.c_str() + y + 6));
  }
  for (std::size_t at = words.find(">Landscape<"); at != std::string::npos; at = words.find(">Landscape<", at + 1)) {
    const std::size_t y = words.rfind("yMin=\"", at);
    heads.push_back(std::atof(words.c_str() + y + 6));
  }
  ASSERT_EQ(footers.size(), 2u) << words;
  for (double y : footers) EXPECT_NEAR(y, 792 - 36, 6) << words;
  ASSERT_EQ(heads.size(), 2u) << words;  // the header, then the text
  EXPECT_NEAR(heads[0], 25, 6) << words;
  // The page laid over each page hides nothing: the text shows between header and footer.
  EXPECT_GT(DarkPixels(pdf, 1, 0.1, 0.8), 50);
  EXPECT_GT(DarkPixels(pdf, 3, 0.06, 0.5), 5);  // "Landscape part" below the header
  // A landscape first section turns the paper.
  g_surface->Doc().SetPage(0, a4);
  const std::string turned = (dir / "turned.pdf").string();
  gtk::SetPrintToPdf(turned);
  ASSERT_TRUE(g_surface->Print());
  gtk::SetPrintToPdf("");
  const std::string second = ReadWholeFile(turned);
  const std::size_t box = second.find("/MediaBox");
  ASSERT_NE(box, std::string::npos);
  EXPECT_NE(second.substr(box, 30).find("842 595"), std::string::npos) << second.substr(box, 30);
}

}  // namespace
}  // namespace richtext
