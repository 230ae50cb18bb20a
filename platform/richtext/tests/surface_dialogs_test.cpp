// The surface's dialogs for a command's values (the cell commands), the headers and footers
// edited in place in the editing view, and the ruler's indents and tab stops: played through a
// fake page site as the element's script plays them (Edit with the dialog's id and values).
#include <gtest/gtest.h>

#include <functional>

#include "richtext/html.h"
#include "richtext/rtf.h"
#include "richtext/surface.h"
#include "test_docs.h"
#include "web/fake_control_site.h"

namespace richtext {
namespace {

using com::Variant;

class SurfaceDialogsTest : public ::testing::Test {
 protected:
  com::ComPtr<Surface> surface = com::MakeObject<Surface>();
  std::shared_ptr<web::FakeControlSite> site = std::make_shared<web::FakeControlSite>();

  void SetUp() override {
    surface->Load(Letter({"Dear Ann,", "Thank you."}));
    site->Load(*surface, "Editor1");
    surface->Doc().SetCaret({1, 10});
    ASSERT_TRUE(surface->Doc().InsertTable(2, 2));
    ASSERT_TRUE(surface->Doc().CaretToCell({0, 0, 1}));
  }
  // The open dialog answered with `values` (each behind a U+001F, as the page sends them).
  bool Answer(const std::vector<std::string>& values) {
    std::string data = std::to_string(surface->OpenDialog());
    for (const auto& v : values) data += '\x1f' + v;
    return surface->Edit("dialog", Variant(data), 0, 0, 0, 0);
  }
  const std::string& LastPatch() const { return site->patches.back(); }
  const Cell& CellOf(CellRef at) const { return surface->Doc().TableAt(at.table)->rows[at.row].cells[at.column]; }
};

// Each cell dialog: a value it cannot take is refused with its message and the dialog stays;
// a good one changes the caret's cell (or row) and closes it; Undo takes the change back.
TEST_F(SurfaceDialogsTest, EachCellDialogRefusesABadValueAndSetsAGoodOne) {
  struct Case {
    std::int32_t command;
    const char* title;
    std::vector<std::string> bad;
    const char* message;
    std::vector<std::string> good;
    std::function<bool(const Row&, const Cell&)> took;
  };
  const std::vector<Case> cases = {
      {kRowHeight, "Row Height", {"tall", "Exactly"}, "The row height must be a number of inches from 0 to 22.",
       {"0.5", "Exactly"}, [](const Row& r, const Cell&) { return r.heightTw == 720 && r.exact; }},
      {kRowHeight, "Row Height", {"23", "At least"}, "from 0 to 22", {" 1 ", "At least"},
       [](const Row& r, const Cell&) { return r.heightTw == 1440 && !r.exact; }},
      {kCellWidth, "Cell Width", {"0"}, "The cell width must be a number of inches from 0.1 to 22.", {"2.25"},
       [](const Row&, const Cell& c) { return c.widthTw == 3240; }},
      {kCellBorderWidth, "Cell Border Width", {"-1"}, "The border width must be a number of points from 0 to 6.", {"1.5"},
       [](const Row&, const Cell& c) { return c.borderTw == 30; }},
      {kCellBorderColor, "Cell Border Color", {"#12345"}, "The border colour is not a colour.", {"#FF0000"},
       [](const Row&, const Cell& c) { return c.borderColor == 0xFF0000; }},
      {kCellShading, "Cell Shading", {"12.5"}, "The shading must be a whole percentage from 0 to 100.", {"50"},
       [](const Row&, const Cell& c) { return c.shading == 0x808080; }},
      {kCellColor, "Cell Color", {"pinkish"}, "The background colour is not a colour.", {"yellow"},
       [](const Row&, const Cell& c) { return c.shading == 0xFFFF00; }},
      {kCellVAlign, "Cell Vertical Align", {"Middle"}, "Choose where the text stands", {"Bottom"},
       [](const Row&, const Cell& c) { return c.valign == VAlign::Bottom; }},
      {kCellRotate, "Cell Rotate Text", {"Sideways"}, "Choose the text's direction", {"Upwards (bottom to top)"},
       [](const Row&, const Cell& c) { return c.rotation == 90; }},
  };
  const CellRef at{0, 0, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ASSERT_TRUE(surface->Doc().CaretToCell(at));
    const Document before = surface->Doc();
    ASSERT_TRUE(surface->Command(c.command));
    ASSERT_EQ(surface->OpenDialog(), c.command);
    EXPECT_NE(LastPatch().find(std::string("\"title\":\"") + c.title + "\""), std::string::npos) << LastPatch();
    EXPECT_FALSE(Answer(c.bad));
    EXPECT_NE(LastPatch().find("dialogError"), std::string::npos);
    EXPECT_NE(LastPatch().find(c.message), std::string::npos) << LastPatch();
    EXPECT_EQ(surface->OpenDialog(), c.command);
    EXPECT_TRUE(surface->Doc().SameContents(before));
    EXPECT_TRUE(Answer(c.good));
    EXPECT_EQ(surface->OpenDialog(), 0);
    EXPECT_TRUE(c.took(surface->Doc().TableAt(0)->rows[0], CellOf(at)));
    ASSERT_TRUE(surface->Doc().Undo());
    EXPECT_TRUE(surface->Doc().SameContents(before));
  }
}

TEST_F(SurfaceDialogsTest, TheCellDialogsAreThereOnlyInACellAndAStaleOrCancelledAnswerChangesNothing) {
  surface->Doc().SetCaret({0, 0});
  EXPECT_FALSE(surface->CommandAvailable(kCellWidth));
  EXPECT_FALSE(surface->Command(kCellWidth));
  EXPECT_EQ(surface->OpenDialog(), 0);
  ASSERT_TRUE(surface->Doc().CaretToCell({0, 1, 0}));
  ASSERT_TRUE(surface->Command(kCellWidth));
  const auto version = surface->Doc().Version();
  // An answer to another dialog is dropped; an answer without values cancels.
  EXPECT_FALSE(surface->Edit("dialog", Variant(std::to_string(kRowHeight) + "\x1f" "1\x1f" "Exactly"), 0, 0, 0, 0));
  EXPECT_EQ(surface->OpenDialog(), kCellWidth);
  EXPECT_FALSE(Answer({}));
  EXPECT_EQ(surface->OpenDialog(), 0);
  EXPECT_FALSE(surface->Edit("dialog", Variant(std::to_string(kCellWidth) + "\x1f" "2"), 0, 0, 0, 0));
  EXPECT_EQ(surface->Doc().Version(), version);
  // The cell the dialog was opened for is the one it changes, wherever the caret went since.
  ASSERT_TRUE(surface->Command(kCellWidth));
  surface->Doc().SetCaret({0, 0});
  EXPECT_TRUE(Answer({"3"}));
  EXPECT_EQ(CellOf({0, 1, 0}).widthTw, 4320);
}

// The header and footer: edited in place (the caret's section's header from the menu, another
// by a double click), shown in the editing view meanwhile, the body greyed and without lines;
// a field and a picture in the header stay whatever is typed around them; each edit an undo
// step that goes back into the header; more lines than a margin holds are refused.
TEST_F(SurfaceDialogsTest, TheHeaderAndFooterAreEditedInPlaceAndShown) {
  Document start = surface->Doc();
  Picture logo;
  logo.type = "png";
  logo.bytes = "\x89PNG";
  logo.widthTw = logo.heightTw = 300;
  Paragraph head;
  head.items = {Field{"OrgName", u"<<OrgName>>"}, TextRun{u" Trust"}, logo};
  start.Sections()[0].header = {head};
  start.Changed();
  surface->Load(start);
  surface->Doc().SetCaret({0, 0});
  const Document before = surface->Doc();
  EXPECT_FALSE(surface->CommandChecked(kEditHeaderFooter));
  ASSERT_TRUE(surface->Command(kEditHeaderFooter));
  EXPECT_TRUE(surface->CommandChecked(kEditHeaderFooter));
  EXPECT_TRUE(surface->CommandChecked(kShowHeaderFooter));
  ASSERT_TRUE(surface->Doc().EditedStory());
  // The view: the header's paragraph is line 0 and editable, the body has no lines.
  EXPECT_NE(LastPatch().find("bv-rt-editing"), std::string::npos) << LastPatch();
  EXPECT_NE(LastPatch().find("\"story\":true"), std::string::npos);
  EXPECT_EQ(LastPatch().find("data-line=\\\"1\\\""), std::string::npos) << LastPatch();
  EXPECT_FALSE(surface->CommandAvailable(kInsertTable));
  EXPECT_FALSE(surface->CommandAvailable(kPageBreak));
  // Typed between the field and " Trust", and at the end: the field and picture stay.
  const int end = surface->Doc().LineLength(0);
  ASSERT_TRUE(surface->Edit("text", Variant(" Benivo"), 0, 11, 0, 11));
  ASSERT_TRUE(surface->Edit("enter", Variant(), 0, end + 7, 0, end + 7));
  ASSERT_TRUE(surface->Edit("text", Variant("12 High Street"), 1, 0, 1, 0));
  const Section& s = surface->Doc().Sections()[0];
  ASSERT_EQ(s.header.size(), 2u);
  ASSERT_EQ(s.header[0].items.size(), 3u);
  EXPECT_EQ(std::get<Field>(s.header[0].items[0]).name, "OrgName");
  EXPECT_EQ(std::get<TextRun>(s.header[0].items[1]).text, u" Benivo Trust");
  EXPECT_TRUE(std::holds_alternative<Picture>(s.header[0].items[2]));
  EXPECT_EQ(surface->Doc().StoryText(0, false), u"<<OrgName>> Benivo Trust\n12 High Street");
  // A merge fills the header's field too.
  EXPECT_EQ(surface->Doc().Merge({"orgname"}, {"Hope & Co"}), 1);
  EXPECT_EQ(std::get<Field>(s.header[0].items[0]).data, u"Hope & Co");
  ASSERT_TRUE(surface->Doc().Undo());
  // Ten lines at most: the eleventh is refused with a message, the header as it was.
  for (int i = 2; i < Surface::kMaxStoryLines; ++i) ASSERT_TRUE(surface->Edit("enter", Variant(), i - 1, 0, i - 1, 0));
  EXPECT_EQ(surface->Doc().LineCount(), Surface::kMaxStoryLines);
  EXPECT_FALSE(surface->Edit("enter", Variant(), 0, 0, 0, 0));
  EXPECT_NE(LastPatch().find("A header or footer may have at most 10 lines."), std::string::npos) << LastPatch();
  EXPECT_FALSE(surface->Edit("text", Variant("a\nb"), 0, 0, 0, 0));
  EXPECT_EQ(surface->Doc().LineCount(), Surface::kMaxStoryLines);
  for (int i = 2; i < Surface::kMaxStoryLines; ++i) ASSERT_TRUE(surface->Doc().Undo());
  // Back to the body: the caret where it was; the RTF keeps the header whole.
  ASSERT_TRUE(surface->Edit("body", Variant(), 0, 0, 0, 0));
  EXPECT_FALSE(surface->Doc().EditedStory());
  EXPECT_EQ(surface->Doc().Caret(), (Position{0, 0}));
  EXPECT_EQ(surface->Doc().LineText(0), u"Dear Ann,");
  const Document back = ReadRtf(surface->Rtf());
  ASSERT_EQ(back.Sections()[0].header.size(), 2u);
  EXPECT_EQ(back.Sections()[0].header[0].items, s.header[0].items);
  // Undo goes back into the header, step by step, to the letter as it was.
  ASSERT_TRUE(surface->Doc().Undo());
  EXPECT_TRUE(surface->Doc().EditedStory());
  while (surface->Doc().Undo()) {
  }
  surface->Doc().EditBody();
  EXPECT_EQ(surface->Doc().Sections()[0].header, before.Sections()[0].header);
  // A double click on the second section's footer edits that one; an unknown section is refused.
  surface->Doc().SetCaret({1, 0});
  ASSERT_TRUE(surface->Doc().InsertSectionBreak());
  EXPECT_TRUE(surface->Edit("story", Variant("1 footer"), 0, 0, 0, 0));
  EXPECT_EQ(*surface->Doc().EditedStory(), (StoryRef{1, true}));
  ASSERT_TRUE(surface->Edit("text", Variant("Page two"), 0, 0, 0, 0));
  EXPECT_EQ(surface->Doc().StoryText(1, true), u"Page two");
  EXPECT_TRUE(surface->Doc().Sections()[0].footer.empty());
  EXPECT_FALSE(surface->Edit("story", Variant("7 header"), 0, 0, 0, 0));
  EXPECT_FALSE(surface->Edit("story", Variant("header"), 0, 0, 0, 0));
}

// The ruler's tab stops: the selected lines get the list the ruler sends, in one undo step;
// lists the model cannot take are refused, the lines as they were.
TEST_F(SurfaceDialogsTest, TheRulersTabStopsSetTheSelectedParagraphs) {
  struct Case {
    const char* data;
    bool taken;
  };
  for (const Case& c : std::vector<Case>{{"2880:2:1;720:0:0", true}, {"", true}, {"0:0:0", false}, {"720:4:0", false},
                                         {"720:0:0;720:1:0", false}, {"abc:0:0", false}, {"720:0", false},
                                         {"99999:0:0", false}}) {
    SCOPED_TRACE(c.data);
    surface->Load(Letter({"One", "Two", "Three"}));
    surface->Doc().Sections()[0].blocks[2] = Paragraph{{}, Align::Left, 0, 0, 0, false, {{1440}}};
    surface->Doc().Changed();
    const bool empty = std::string(c.data).empty();
    EXPECT_EQ(surface->Edit("tabs", Variant(c.data), 1, 1, 2, 0), c.taken);
    const auto& tabs = surface->Doc().LineParagraph(2)->tabs;
    if (c.taken && !empty) {
      ASSERT_EQ(tabs.size(), 2u);
      EXPECT_EQ(tabs[0], (TabStop{720}));
      EXPECT_EQ(tabs[1], (TabStop{2880, TabAlign::Right, TabLeader::Dots}));
      EXPECT_EQ(surface->Doc().LineParagraph(1)->tabs, tabs);
      EXPECT_NE(LastPatch().find("\"tabs\":[[720,0,0],[2880,2,1]]"), std::string::npos) << LastPatch();
      ASSERT_TRUE(surface->Doc().Undo());
      EXPECT_EQ(surface->Doc().LineParagraph(2)->tabs, (std::vector<TabStop>{{1440}}));
    } else {
      EXPECT_EQ(tabs, (c.taken ? std::vector<TabStop>{} : std::vector<TabStop>{{1440}}));
    }
    EXPECT_TRUE(surface->Doc().LineParagraph(0)->tabs.empty());
  }
}

// The ruler's handles send the indents of the selected lines; values that put text left of
// the page's edge or do not read as numbers are refused.
TEST_F(SurfaceDialogsTest, TheRulersIndentsSetTheSelectedParagraphs) {
  struct Case {
    const char* data;
    bool taken;
  };
  for (const Case& c : std::vector<Case>{{"720,-360,180", true}, {"-90,0,0", false}, {"0,-90,0", false},
                                         {"0,0,-1", false}, {"abc,0,0", false}, {"720,0", false}}) {
    SCOPED_TRACE(c.data);
    surface->Load(Letter({"One", "Two", "Three"}));
    EXPECT_EQ(surface->Edit("indent", Variant(c.data), 0, 1, 1, 2), c.taken);
    const Paragraph& two = *surface->Doc().LineParagraph(1);
    EXPECT_EQ(two.leftIndentTw, c.taken ? 720 : 0);
    EXPECT_EQ(two.firstIndentTw, c.taken ? -360 : 0);
    EXPECT_EQ(two.rightIndentTw, c.taken ? 180 : 0);
    EXPECT_EQ(surface->Doc().LineParagraph(0)->leftIndentTw, c.taken ? 720 : 0);
    EXPECT_EQ(surface->Doc().LineParagraph(2)->leftIndentTw, 0);
  }
  // The caret's indents go to the page with the caret, for the handles.
  surface->Load(Letter({"One", "Two"}));
  ASSERT_TRUE(surface->Edit("indent", Variant("720,-360,180"), 1, 0, 1, 0));
  EXPECT_NE(LastPatch().find("\"indents\":[720,-360,180]"), std::string::npos) << LastPatch();
}

}  // namespace
}  // namespace richtext
