// The surface's dialogs for a command's values (the cell commands, the header and footer), the
// headers and footers shown in the editing view, and the ruler's indents: played through a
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

// The header and footer: edited in their dialog (the caret's section), shown in the editing
// view with the check on, kept in the RTF; one undo step; more lines than a margin holds are
// refused.
TEST_F(SurfaceDialogsTest, TheHeaderAndFooterAreEditedInTheirDialogAndShown) {
  surface->Doc().SetCaret({0, 0});
  ASSERT_TRUE(surface->Command(kEditHeaderFooter));
  EXPECT_NE(LastPatch().find("\"title\":\"Header and Footer\""), std::string::npos) << LastPatch();
  const Document before = surface->Doc();
  EXPECT_FALSE(Answer({std::string(10, '\n') + "x", ""}));
  EXPECT_NE(LastPatch().find("The header may have at most 10 lines."), std::string::npos) << LastPatch();
  EXPECT_FALSE(surface->CommandChecked(kShowHeaderFooter));
  EXPECT_TRUE(Answer({"Benivo Trust\n12 High Street", "Registered charity <1234> & co"}));
  const Section& s = surface->Doc().Sections()[0];
  ASSERT_EQ(s.header.size(), 2u);
  EXPECT_EQ(surface->Doc().StoryText(0, false), u"Benivo Trust\n12 High Street");
  EXPECT_EQ(surface->Doc().StoryText(0, true), u"Registered charity <1234> & co");
  // An edited header is shown: the view has it, escaped, outside the lines.
  EXPECT_TRUE(surface->CommandChecked(kShowHeaderFooter));
  std::string shown;
  for (const auto& patch : site->patches)
    if (patch.find("\"html\"") != std::string::npos) shown = patch;
  EXPECT_NE(shown.find("data-story=\\\"header\\\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("Registered charity &lt;1234&gt; &amp; co"), std::string::npos) << shown;
  const std::string rtf = surface->Rtf();
  EXPECT_NE(rtf.find("{\\header"), std::string::npos) << rtf;
  EXPECT_EQ(ReadRtf(rtf).Sections()[0].footer.size(), 1u);
  // Shown off: the view has no header; the dialog shows what is there; Undo takes both back.
  ASSERT_TRUE(surface->Command(kShowHeaderFooter));
  EXPECT_EQ(LastPatch().find("data-story"), std::string::npos);
  ASSERT_TRUE(surface->Command(kEditHeaderFooter));
  EXPECT_NE(LastPatch().find("Benivo Trust\\n12 High Street"), std::string::npos) << LastPatch();
  ASSERT_TRUE(surface->Doc().Undo());
  EXPECT_TRUE(surface->Doc().SameContents(before));
  // A double click on a section's header opens that section's dialog.
  surface->Doc().SetCaret({0, 0});
  ASSERT_TRUE(surface->Doc().InsertSectionBreak());
  EXPECT_TRUE(surface->Edit("story", Variant(1), 0, 0, 0, 0));
  EXPECT_NE(LastPatch().find("Header and Footer of Section 2"), std::string::npos) << LastPatch();
  EXPECT_TRUE(Answer({"Second", ""}));
  EXPECT_TRUE(surface->Doc().Sections()[0].header.empty());
  EXPECT_EQ(surface->Doc().StoryText(1, false), u"Second");
  EXPECT_FALSE(surface->Edit("story", Variant(7), 0, 0, 0, 0));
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
