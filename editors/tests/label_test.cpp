// The label layout as a table of sheets, envelopes, the label editor's previews with their
// events through the page site, and the RTF tools.
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "kxlabel/LabelEditor.h"
#include "kxlabel/LabelLayout.h"
#include "richtext/rtf.h"
#include "com/registry.h"
#include "com/strings.h"
#include "com/late.h"
#include "testing/temp_dir.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

namespace kxlabel {
namespace {

using com::Variant;

struct SheetCase {
  const char* what;
  SheetInput in;
  int tables, rows, columns, skip;
  std::vector<std::pair<int, LabelCell>> cells;  // label number from 1, its cell
};

TEST(LabelLayout, SheetsAsTheCasesGiveThem) {
  const SheetCase cases[] = {
      {"3 x 10, 31 labels from the first position", {.across = 3, .down = 10, .labelWidth = 3600, .labelHeight = 1440, .count = 31},
       2, 10, 3, 0, {{1, {0, 0, 0}}, {2, {0, 0, 1}}, {4, {0, 1, 0}}, {30, {0, 9, 2}}, {31, {1, 0, 0}}}},
      {"start 2/1 in row order skips one", {.across = 3, .down = 10, .startHorizontal = 1, .startVertical = 0, .count = 31},
       2, 10, 3, 1, {{1, {0, 0, 1}}, {2, {0, 0, 2}}, {3, {0, 1, 0}}, {29, {0, 9, 2}}, {30, {1, 0, 0}}, {31, {1, 0, 1}}}},
      {"start 2/1 in column order skips a column", {.across = 3, .down = 10, .startHorizontal = 1, .startVertical = 0, .columnOrder = true, .count = 31},
       2, 10, 3, 10, {{1, {0, 0, 1}}, {10, {0, 9, 1}}, {11, {0, 0, 2}}, {20, {0, 9, 2}}, {21, {1, 0, 0}}}},
      {"column order from the first position", {.across = 3, .down = 10, .columnOrder = true, .count = 12},
       1, 10, 3, 0, {{1, {0, 0, 0}}, {2, {0, 1, 0}}, {10, {0, 9, 0}}, {11, {0, 0, 1}}}},
      {"horizontal spacing 100: spacer columns", {.across = 3, .down = 10, .labelWidth = 3600, .horizontalSpacing = 100, .count = 4},
       1, 10, 5, 0, {{1, {0, 0, 0}}, {2, {0, 0, 2}}, {3, {0, 0, 4}}, {4, {0, 1, 0}}}},
      {"vertical spacing 50: spacer rows", {.across = 3, .down = 10, .verticalSpacing = 50, .count = 4},
       1, 19, 3, 0, {{3, {0, 0, 2}}, {4, {0, 2, 0}}}},
      {"no labels, no sheets", {.across = 3, .down = 10}, 0, 10, 3, 0, {}},
      {"sheets for the label count, cells for the labels", {.across = 3, .down = 10, .count = 1, .counted = 31},
       2, 10, 3, 0, {{1, {0, 0, 0}}}},
      {"a negative start counts as 0 in the sheets, not in the cells", {.across = 3, .down = 10, .startHorizontal = -1, .count = 2},
       1, 10, 3, 0, {{1, {0, 0, -1}}, {2, {0, 0, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SheetLayout out = LayoutLabels(c.in);
    EXPECT_EQ(out.tables, c.tables);
    EXPECT_EQ(out.rowsPerTable, c.rows);
    EXPECT_EQ(out.columnsPerTable, c.columns);
    EXPECT_EQ(out.skip, c.skip);
    ASSERT_EQ(out.cells.size(), static_cast<std::size_t>(c.in.count));
    for (const auto& [label, cell] : c.cells) EXPECT_EQ(out.cells[label - 1], cell) << "label " << label;
  }
}

TEST(LabelLayout, WidthsAndHeightsOfLabelAndSpacerColumnsAndRows) {
  const SheetLayout out = LayoutLabels({.across = 3, .down = 10, .labelWidth = 3600, .labelHeight = 1440,
                                        .horizontalSpacing = 100, .verticalSpacing = 50, .count = 1});
  EXPECT_EQ(out.columnWidths, (std::vector<std::int32_t>{3600, 100, 3600, 100, 3600}));
  ASSERT_EQ(out.rowHeights.size(), 19u);
  EXPECT_EQ(out.rowHeights[0], 1440);
  EXPECT_EQ(out.rowHeights[1], 50);
  EXPECT_EQ(out.rowHeights[18], 1440);
}

TEST(LabelLayout, TheSameInputLaysOutTheSameTwice) {
  const SheetInput in{.across = 3, .down = 10, .startHorizontal = 1, .startVertical = 2, .columnOrder = true, .count = 40};
  const SheetLayout first = LayoutLabels(in), second = LayoutLabels(in);
  EXPECT_EQ(first.cells, second.cells);
  EXPECT_EQ(in.startHorizontal, 1);
}

// Only the sheet count fails: a sheet of no positions, counts beyond 16 bits, and a start past
// the sheet (which would leave millions of empty sheets for a start of millions).
TEST(LabelLayout, TheSheetCountFailsAsItsArithmeticDoes) {
  const std::pair<int, SheetInput> bad[] = {
      {11, {.across = 0, .down = 10, .count = 3}},
      {11, {.across = 3, .down = 0, .count = 3}},
      {6, {.across = 32767, .down = 32767, .count = 3}},
      {6, {.across = 20000, .down = 1, .horizontalSpacing = 10, .count = 3}},
      {11, {.across = 20000, .down = 0, .horizontalSpacing = 10, .count = 3}},  // no sheet to size
      {5, {.across = 3, .down = 10, .startHorizontal = 3, .count = 3}},
      {5, {.across = 3, .down = 10, .startVertical = 2000000000, .count = 3}},
  };
  for (const auto& [number, in] : bad) {
    try {
      LayoutLabels(in);
      ADD_FAILURE() << "laid out, expected " << number;
    } catch (const LayoutError& e) {
      EXPECT_EQ(e.number(), number) << e.what();
    }
  }
  // Sizes and spacing are passed on as they are.
  EXPECT_EQ(LayoutLabels({.across = 2, .down = 1, .labelWidth = -5, .count = 1}).columnWidths, (std::vector<std::int32_t>{-5, -5}));
}

std::string LabelRtf(const std::string& name) { return "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 " + name + "\\par 1 Main St}"; }

class LabelEditorTest : public editors::testing::EditorFixture<LabelEditor> {
 protected:
  void Sheet(int count) {
    editor->labelsAcross = 3;
    editor->labelsDown = 10;
    editor->labelWidth = 3600;
    editor->labelHeight = 1440;
    for (int i = 1; i <= count; ++i) editor->AddLabel(LabelRtf("Donor " + std::to_string(i)));
  }
  std::vector<const richtext::Table*> Tables() {
    std::vector<const richtext::Table*> out;
    for (const auto& b : editor->Doc().Sections()[0].blocks)
      if (auto* t = std::get_if<richtext::Table>(&b)) out.push_back(t);
    return out;
  }
  std::string CellText(const richtext::Table& t, int row, int column) {
    return com::Utf16ToUtf8(richtext::ParagraphText(t.rows[row].cells[column].paragraphs[0]));
  }
  long HeardCount(const std::string& name) const {
    const auto heard = Heard();
    return std::count(heard.begin(), heard.end(), name);
  }
  // The automation error's number a call fails with, 0 when it does not fail.
  template <class F>
  static int FailsWith(F&& call) {
    try {
      call();
    } catch (const com::ComError& e) {
      return e.number();
    }
    return 0;
  }
};

TEST_F(LabelEditorTest, ThirtyOneLabelsMakeTwoSheetsWithABreakAndEvents) {
  Sheet(31);
  editor->labelStartHorizontal = 1;
  editor->labelStartVertical = 1;
  editor->PreviewLabels();
  const auto tables = Tables();
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->rows.size(), 10u);
  EXPECT_EQ(tables[0]->rows[0].cells.size(), 3u);
  EXPECT_EQ(tables[0]->rows[0].heightTw, 1440);
  EXPECT_TRUE(tables[0]->rows[0].exact);
  EXPECT_EQ(tables[0]->rows[0].cells[0].widthTw, 3600);
  EXPECT_EQ(CellText(*tables[0], 0, 1), "Donor 2");
  EXPECT_EQ(CellText(*tables[1], 0, 0), "Donor 31");
  EXPECT_EQ(editor->Doc().Fonts().back(), "Times New Roman");
  const auto& blocks = editor->Doc().Sections()[0].blocks;
  ASSERT_EQ(blocks.size(), 4u);  // the sheets before the document's one paragraph
  EXPECT_TRUE(std::holds_alternative<richtext::PageBreak>(blocks[1]));
  EXPECT_TRUE(std::holds_alternative<richtext::Paragraph>(blocks[3]));
  EXPECT_EQ(editor->Doc().CellAt(editor->Doc().Caret().line), (richtext::CellRef{0, 0, 0}));
  const auto heard = Heard();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "SetupCount"), 2);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "FillInCount"), 31);
  EXPECT_EQ(site->events[0].name, "SetupCount");
  EXPECT_EQ(site->events[0].args[0].ToInt32(), 1);
  // The build counts the start from 0 in the properties themselves (1 and 0 both name the
  // first position, so a second preview on a fresh document is the same) and gives alignment 0
  // its code 4096.
  EXPECT_EQ(editor->labelStartHorizontal, 0);
  EXPECT_EQ(editor->labelStartVertical, 0);
  EXPECT_EQ(editor->labelVerticalAlignment, 4096);
  const richtext::Document first = editor->Doc();
  editor->Reset(Variant());
  editor->PreviewLabels();
  EXPECT_TRUE(editor->Doc().SameContents(first));
}

// A preview adds its sheets at the caret, the text around it kept; with the caret in a cell
// (after a preview, before Reset) the surface cannot put a table there.
TEST_F(LabelEditorTest, APreviewAddsItsSheetsAtTheCaret) {
  editor->Doc().InsertText("Before after");
  editor->Doc().SetCaret({0, 7});
  Sheet(2);
  editor->PreviewLabels();
  const auto& blocks = editor->Doc().Sections()[0].blocks;
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(com::Utf16ToUtf8(richtext::ParagraphText(std::get<richtext::Paragraph>(blocks[0]))), "Before ");
  EXPECT_EQ(CellText(std::get<richtext::Table>(blocks[1]), 0, 1), "Donor 2");
  EXPECT_EQ(com::Utf16ToUtf8(richtext::ParagraphText(std::get<richtext::Paragraph>(blocks[2]))), "after");
  const richtext::Document once = editor->Doc();
  EXPECT_EQ(FailsWith([&] { editor->PreviewLabels(); }), 5);
  EXPECT_TRUE(editor->Doc().SameContents(once));
}

// Column order leaves the decreased start positions swapped, so a page that previews again
// without setting them starts elsewhere.
TEST_F(LabelEditorTest, ColumnOrderLeavesTheStartDecreasedAndSwapped) {
  Sheet(12);
  editor->labelStartHorizontal = 2;
  editor->labelStartVertical = 3;
  editor->labelPrintOrientation = 1;
  editor->PreviewLabels();
  EXPECT_EQ(CellText(*Tables()[0], 2, 1), "Donor 1");
  EXPECT_EQ(editor->labelStartHorizontal, 2);
  EXPECT_EQ(editor->labelStartVertical, 1);
  editor->Reset(Variant());
  editor->PreviewLabels();
  EXPECT_EQ(CellText(*Tables()[0], 0, 1), "Donor 1");
  EXPECT_EQ(editor->labelStartHorizontal, 0);
  EXPECT_EQ(editor->labelStartVertical, 1);
}

// The start positions are counted from 0 before the sheet count fails.
TEST_F(LabelEditorTest, ZeroAcrossFailsTheSheetCountAndBuildsNothing) {
  Sheet(3);
  editor->labelsAcross = 0;
  editor->labelStartHorizontal = 2;
  editor->labelStartVertical = 3;
  try {
    editor->PreviewLabels();
    ADD_FAILURE() << "previewed";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 11);
    EXPECT_EQ(e.description(), "Division by zero");
  }
  EXPECT_EQ(editor->labelStartHorizontal, 1);
  EXPECT_EQ(editor->labelStartVertical, 2);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(Tables().empty());
}

// Values the surface cannot take fail the preview with its error, no message; what was built
// before stays in the document.
TEST_F(LabelEditorTest, ValuesTheSurfaceCannotTakeFailThePreview) {
  struct Case {
    const char* what;
    std::function<void(LabelEditor&)> set;
    int number;
    std::size_t tables;
    int setups, fills;
  } cases[] = {
      {"a negative margin", [](LabelEditor& e) { e.pageMarginTop = -1; }, 380, 0, 0, 0},
      {"a label width of 0", [](LabelEditor& e) { e.labelWidth = 0; }, 5, 2, 2, 0},
      {"a negative start", [](LabelEditor& e) { e.labelStartHorizontal = -2; }, 5, 2, 2, 1},
      {"an unreadable second label", [](LabelEditor& e) { e.ClearLabels(); e.AddLabel(LabelRtf("A")); e.AddLabel("{\\rtf1 " + std::string(300, '{')); }, 5, 1, 1, 2},
      {"an order beyond 16 bits", [](LabelEditor& e) { e.labelPrintOrientation = 40000; }, 6, 2, 2, 0},
      {"the envelope's addressee left of its return address",
       [](LabelEditor& e) { e.returnLeft = 500; e.addresseeLeft = 400; e.addresseeTop = 2000; }, 5, 1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    editor = com::MakeObject<LabelEditor>();
    site->Load(*editor, "Editor1");
    site->events.clear();
    Sheet(31);
    c.set(*editor);
    const bool envelopes = std::string(c.what).find("envelope") != std::string::npos;
    EXPECT_EQ(FailsWith([&] { envelopes ? editor->PreviewEnvelopes() : editor->PreviewLabels(); }), c.number);
    EXPECT_EQ(Tables().size(), c.tables);
    const auto heard = Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "SetupCount"), c.setups);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "FillInCount"), c.fills);
    EXPECT_TRUE(Messages().empty());
  }
}

// A cancel keeps what was made so far: in the build the sheets (empty), Cancel raised before
// the page is shown them; in the fill the labels up to the one being filled, shown before
// Cancel is raised.
TEST_F(LabelEditorTest, CancelStopsThePreviewWhereItIsAndRaisesCancel) {
  struct Case {
    const char* event;
    int at;  // the event's count the page cancels in
    std::size_t tables;
    int filled, setups;
    bool shownBeforeCancel;
  } cases[] = {{"SetupCount", 1, 1, 0, 1, false}, {"FillInCount", 5, 2, 5, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    editor->Reset(Variant(true));
    site->events.clear();
    Sheet(31);
    const std::size_t shown = site->patches.size();
    std::size_t shownAtCancel = 0;
    site->On("Cancel", [&](std::span<Variant>) {
      shownAtCancel = site->patches.size();
      return true;
    });
    site->On(c.event, [&](std::span<Variant> a) {
      if (a[0].Deref().ToInt32() == c.at) editor->Cancel();
      return true;
    });
    editor->PreviewLabels();
    site->On(c.event, [](std::span<Variant>) { return true; });
    const auto heard = Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "SetupCount"), c.setups);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "FillInCount"), c.filled);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "Cancel");
    EXPECT_EQ(shownAtCancel > shown, c.shownBeforeCancel);
    EXPECT_GT(site->patches.size(), shown);
    const auto tables = Tables();
    ASSERT_EQ(tables.size(), c.tables);
    EXPECT_EQ(CellText(*tables[0], 1, 1), c.filled >= 5 ? "Donor 5" : "");
    // The flag was cleared: the next preview runs whole.
    editor->Reset(Variant());
    site->events.clear();
    editor->PreviewLabels();
    EXPECT_EQ(Tables().size(), 2u);
    EXPECT_EQ(HeardCount("Cancel"), 0);
  }
}

// The first row is at least the distance between the two, as the second is at least 1100.
TEST_F(LabelEditorTest, EnvelopesPutTheAddresseeOneCellIn) {
  editor->returnTop = editor->returnLeft = 500;
  editor->addresseeTop = 2000;
  editor->addresseeLeft = 4000;
  editor->envelopeReturnAddress = LabelRtf("Benivo Trust");
  editor->AddLabel(LabelRtf("Ada Byron"));
  editor->AddLabel(LabelRtf("Mary Shelley"));
  editor->PreviewEnvelopes();
  const auto tables = Tables();
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->rows[0].cells[0].widthTw, 3500);
  EXPECT_EQ(tables[0]->rows[0].heightTw, 1500);
  EXPECT_FALSE(tables[0]->rows[0].exact);
  EXPECT_EQ(tables[0]->rows[1].heightTw, 1100);
  EXPECT_EQ(CellText(*tables[0], 0, 0), "Benivo Trust");
  EXPECT_EQ(CellText(*tables[1], 1, 1), "Mary Shelley");
  EXPECT_EQ(editor->Doc().PageOf(0).marginLeftTw, 500);
  EXPECT_EQ(editor->Doc().PageOf(0).marginTopTw, 500);
  EXPECT_EQ(HeardCount("SetupCount"), 2);
  EXPECT_EQ(HeardCount("FillInCount"), 2);
}

// After ClearLabels the sheets are still counted for the labels added before; after a full
// Reset a preview does nothing.
TEST_F(LabelEditorTest, LabelCountFailsBeforeAnyLabelAndAfterAFullReset) {
  EXPECT_THROW(editor->LabelCount(), com::ComError);
  Sheet(31);
  EXPECT_EQ(editor->LabelCount().ToInt32(), 31);
  editor->ClearLabels();
  EXPECT_EQ(editor->LabelCount().ToInt32(), 0);
  editor->PreviewLabels();
  EXPECT_EQ(Tables().size(), 2u);
  EXPECT_EQ(HeardCount("FillInCount"), 0);
  editor->Reset(Variant(true));
  site->events.clear();
  EXPECT_THROW(editor->LabelCount(), com::ComError);
  editor->PreviewLabels();
  editor->PreviewEnvelopes();
  EXPECT_TRUE(Heard().empty());
  EXPECT_TRUE(Tables().empty());
}

TEST_F(LabelEditorTest, PrintingWithoutAPrinterSaysSo) {
  ui->defaultPrinter = "";
  editor->GetPrintSettings()->SetEditorWindow();
  Sheet(2);
  editor->PreviewLabels();
  editor->PrintLabels();
  EXPECT_TRUE(ui->printJobs.empty());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "Default Printer: There is no default printer set up.  Please set up a default printer and try printing again.");
  ui->defaultPrinter = "Office";
  editor->GetPrintSettings()->GetSettingsFromDialog();  // no printer known: does nothing
  EXPECT_FALSE(editor->GetPrintSettings()->HasDefaultPrinter());
  editor->GetPrintSettings()->SetEditorWindow();
  EXPECT_EQ(editor->GetPrintSettings()->GetPrinterName(), "Office");
  editor->PrintLabels();
  EXPECT_EQ(ui->printJobs.size(), 1u);
}

TEST_F(LabelEditorTest, SaveAsWritesTheLabelsAsRtfAndSaveWritesThereAgain) {
  testing_support::TempDir dir;
  const std::string path = (dir / "labels.rtf").string();
  Sheet(4);
  editor->PreviewLabels();
  EXPECT_FALSE(editor->SaveAs());  // the dialog cancelled: nothing written
  EXPECT_FALSE(std::filesystem::exists(path));
  // Through the interface neither member answers anything.
  const Variant self(static_cast<com::IDispatch*>(editor.get()));
  EXPECT_TRUE(com::Call(self, "SaveAs").IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(path));
  ui->fileAnswer = [&](const win::FileDialogRequest& r) -> std::optional<std::string> {
    EXPECT_TRUE(r.save);
    return path;
  };
  ASSERT_TRUE(editor->SaveAs());
  std::ifstream in(path, std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(richtext::ReadRtf(rtf).SameContents(editor->Doc()));
  ui->fileAnswer = nullptr;
  editor->AddLabel(LabelRtf("Donor 5"));
  editor->Reset(Variant());
  editor->PreviewLabels();
  ASSERT_TRUE(editor->Save());  // the same file, no dialog
  EXPECT_TRUE(com::Call(self, "Save").IsEmpty());
  EXPECT_EQ(ui->fileDialogs.size(), 3u);
}

// The interface's members in slot order, each property's pair in one slot; the page element's
// own members come after them.
TEST_F(LabelEditorTest, TheMembersStandInTheInterfacesOrder) {
  std::vector<std::string> names;
  for (const auto& m : editor->Table().members())
    if (names.empty() || names.back() != m.name) names.push_back(m.name);
  const std::vector<std::string> expected{
      "LabelDisplay", "LabelId", "PaperSize", "PaperOrientation", "PageHeight", "PageWidth", "PageMarginLeft",
      "PageMarginRight", "PageMarginTop", "PageMarginBottom", "LabelsAcross", "LabelsDown", "LabelHeight", "LabelWidth",
      "LabelHorizontalSpacing", "LabelVerticalSpacing", "LabelStartHorizontal", "LabelStartVertical",
      "LabelPrintOrientation", "Envelope_ReturnAddress", "Envelope_ReturnAddress_Top", "Envelope_ReturnAddress_Left",
      "Envelope_Addressee_Top", "Envelope_Addressee_Left", "Envelope_Id", "RTFTools", "Control", "Reset",
      "PreviewLabels", "PreviewEnvelopes", "PrintLabels", "Save", "SaveAs", "AddLabel", "ClearLabels", "LabelCount",
      "ShowToolbar", "ShowRuler", "SetZoom", "ShowToolbarItem", "AddNewToolbarItem", "AddExistingToolbarItem",
      "AddToolbarDivider", "Cancel", "LabelVerticalAlignment", "AddTray", "ImageMaxBytes", "PrintSettings"};
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

TEST_F(LabelEditorTest, ARightClickShowsNoMenuAndRaisesNothing) {
  editor->ContextMenu(10, 10);
  EXPECT_TRUE(Heard().empty());
  EXPECT_TRUE(ui->menus.empty());
}

// The label editor has none of the surface's events and no field keys: the user's edits, a
// field removed by Backspace and a toolbar command included, raise nothing.
TEST_F(LabelEditorTest, EditingRaisesNoneOfTheSurfacesEditEvents) {
  editor->Doc().InsertText("To ");
  editor->Doc().InsertField("LastName", "<<Last Name>>");
  editor->Edit("field", Variant(), 0, 4, 0, 4);
  editor->Edit("text", Variant("x"), 0, 3, 0, 3);
  editor->Edit("backspace", Variant(), 0, 17, 0, 17);
  editor->Doc().Select({0, 0}, {0, 4});
  editor->Edit("command", Variant(std::int32_t{richtext::kBold}), 0, 0, 0, 4);
  EXPECT_EQ(com::Utf16ToUtf8(editor->Doc().LineText(0)), "To x");
  EXPECT_TRUE(Heard().empty()) << Heard().front();
}

class Tray final : public com::Object {
 public:
  explicit Tray(std::string k) : key(std::move(k)) {}
  std::string key;
  std::string Key() const { return key; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<Tray>("Tray").Get("key", &Tray::Key).Done();
    return t;
  }
};

TEST_F(LabelEditorTest, TraysAreKeyedAndADuplicateKeyFails) {
  Variant a(com::ComPtr<com::IDispatch>(com::MakeObject<Tray>("T1"))), b(com::ComPtr<com::IDispatch>(com::MakeObject<Tray>("t1")));
  editor->AddTray(a);
  EXPECT_THROW(editor->AddTray(b), com::ComError);
}

// The library's classes, registered once for the tests that create them by ProgID.
void RegisterOnce() {
  static const bool once = [] {
    RegisterLabelClasses(com::ClassRegistry::Instance());
    return true;
  }();
  (void)once;
}

TEST(RTFTools, ItsMiniEditorIsMadeByProgIdOrItCannotBeMade) {
  if (!com::ClassRegistry::Instance().IsRegistered(MiniEditor::kProgId)) {
    try {
      com::MakeObject<RTFTools>();
      ADD_FAILURE() << "made without a mini editor";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 429);
    }
  }
  RegisterOnce();
  const com::ComPtr<com::IDispatch> tools = com::CreateObject(RTFTools::kProgId);
  EXPECT_EQ(com::Call(Variant(tools), "Version").ToString(), "1");
}

TEST(RTFTools, ATextIsPreparedOnItsOwnDocument) {
  RegisterOnce();
  auto tools = com::MakeObject<RTFTools>();
  EXPECT_EQ(tools->Version(), "1");
  tools->Reset();
  tools->AddRtf("{\\rtf1\\ansi {\\field{\\*\\fldinst MERGEFIELD FirstName}{\\fldrslt <<First Name>>}} Byron\\par "
                "{\\field{\\*\\fldinst MERGEFIELD Address2}{\\fldrslt }}\\par\\par Kent}");
  EXPECT_TRUE(tools->ContainsField(Variant("FirstName")).ToBool());
  EXPECT_FALSE(tools->ContainsField(Variant("First")).ToBool());  // exact names only
  Variant id("FirstName"), data("Ada");
  EXPECT_TRUE(tools->ChangeField(id, data).ToBool());
  Variant missing("Nickname");
  const std::string before = tools->Rtf();
  EXPECT_FALSE(tools->ChangeField(missing, data).ToBool());
  EXPECT_EQ(tools->Rtf(), before) << "a field the text lacks changes nothing";
  tools->SuppressEmptyFields(Variant(""));
  const richtext::Document back = richtext::ReadRtf(tools->Rtf());
  ASSERT_EQ(back.LineCount(), 3);  // the empty field's line went; the truly blank line stayed
  EXPECT_EQ(com::Utf16ToUtf8(back.LineText(0)), "Ada Byron");
  EXPECT_EQ(com::Utf16ToUtf8(back.LineText(1)), "");
  EXPECT_EQ(com::Utf16ToUtf8(back.LineText(2)), "Kent");
}

using MiniEditorTest = editors::testing::EditorFixture<MiniEditor>;

// The mini editor only holds its document: typing, a click on a field, Backspace taking it, a
// context menu without the flat menu and a picture from the dialog reach the page as no event.
TEST_F(MiniEditorTest, EditsOnItsDocumentRaiseNoEvents) {
  editor->SetRtf("{\\rtf1\\ansi Dear {\\field{\\*\\fldinst MERGEFIELD FirstName}{\\fldrslt Ann}},\\par}");
  auto edit = [&](const char* op, int line, int column) {
    com::Call(Variant(com::ComPtr<com::IDispatch>(editor)), "Edit", op, Variant("x"), line, column, line, column);
  };
  edit("text", 0, 0);
  edit("field", 0, 7);
  edit("backspace", 0, 9);
  editor->ContextMenu(10, 10);
  testing_support::TempDir dir;
  const std::string notPicture = (dir / "note.gif").string();
  std::ofstream(notPicture) << "not a picture";
  ui->fileAnswer = [notPicture](const win::FileDialogRequest&) { return std::optional<std::string>(notPicture); };
  editor->Command(richtext::kPictureInline);
  ui->fileAnswer = nullptr;
  EXPECT_EQ(editor->Doc().LineText(0), u"xDear ,") << "the edits were made";
  EXPECT_EQ(ui->fileDialogs.size(), 1u);
  EXPECT_TRUE(Heard().empty()) << Heard().front();
}

}  // namespace
}  // namespace kxlabel
