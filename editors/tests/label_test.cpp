// The label layout as a table of sheets, envelopes, the label editor's previews with their
// events through the page site, and the RTF tools.
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "kxlabel/LabelEditor.h"
#include "kxlabel/LabelLayout.h"
#include "richtext/rtf.h"
#include "com/strings.h"
#include "testing/temp_dir.h"

#include <filesystem>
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
      {"start 2/1 in row order skips one", {.across = 3, .down = 10, .startHorizontal = 2, .startVertical = 1, .count = 31},
       2, 10, 3, 1, {{1, {0, 0, 1}}, {2, {0, 0, 2}}, {3, {0, 1, 0}}, {29, {0, 9, 2}}, {30, {1, 0, 0}}, {31, {1, 0, 1}}}},
      {"start 2/1 in column order skips a column", {.across = 3, .down = 10, .startHorizontal = 2, .startVertical = 1, .columnOrder = true, .count = 31},
       2, 10, 3, 10, {{1, {0, 0, 1}}, {10, {0, 9, 1}}, {11, {0, 0, 2}}, {20, {0, 9, 2}}, {21, {1, 0, 0}}}},
      {"column order from the first position", {.across = 3, .down = 10, .columnOrder = true, .count = 12},
       1, 10, 3, 0, {{1, {0, 0, 0}}, {2, {0, 1, 0}}, {10, {0, 9, 0}}, {11, {0, 0, 1}}}},
      {"horizontal spacing 100: spacer columns", {.across = 3, .down = 10, .labelWidth = 3600, .horizontalSpacing = 100, .count = 4},
       1, 10, 5, 0, {{1, {0, 0, 0}}, {2, {0, 0, 2}}, {3, {0, 0, 4}}, {4, {0, 1, 0}}}},
      {"vertical spacing 50: spacer rows", {.across = 3, .down = 10, .verticalSpacing = 50, .count = 4},
       1, 19, 3, 0, {{3, {0, 0, 2}}, {4, {0, 2, 0}}}},
      {"no labels, no sheets", {.across = 3, .down = 10}, 0, 10, 3, 0, {}},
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
  const SheetInput in{.across = 3, .down = 10, .startHorizontal = 2, .startVertical = 3, .columnOrder = true, .count = 40};
  const SheetLayout first = LayoutLabels(in), second = LayoutLabels(in);
  EXPECT_EQ(first.cells, second.cells);
  EXPECT_EQ(in.startHorizontal, 2);
}

TEST(LabelLayout, SheetsItCannotHaveAreRefused) {
  const std::pair<const char*, SheetInput> bad[] = {
      {"at least 1", {.across = 0, .down = 10, .count = 3}},
      {"at least 1", {.across = 3, .down = -2, .count = 3}},
      {"at most 1000", {.across = 32767, .down = 32767, .count = 3}},
      {"negative", {.across = 3, .down = 10, .labelWidth = -1, .count = 3}},
      {"negative", {.across = 3, .down = 10, .verticalSpacing = -5, .count = 3}},
      {"outside", {.across = 3, .down = 10, .startHorizontal = 4, .count = 3}},
      {"outside", {.across = 3, .down = 10, .startVertical = 11, .count = 3}},
  };
  for (const auto& [words, in] : bad) {
    try {
      LayoutLabels(in);
      ADD_FAILURE() << "accepted: " << words;
    } catch (const LayoutError& e) {
      EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
  }
}

TEST(LabelLayout, EnvelopeGeometry) {
  const EnvelopeLayout e = LayoutEnvelope({.returnTop = 500, .returnLeft = 500, .addresseeTop = 2000, .addresseeLeft = 4000});
  EXPECT_EQ(e.marginLeft, 500);
  EXPECT_EQ(e.marginTop, 500);
  EXPECT_EQ(e.firstColumnWidth, 3500);
  EXPECT_EQ(e.firstRowHeight, 1500);
  EXPECT_EQ(e.secondRowHeight, 1100);
  EXPECT_THROW(LayoutEnvelope({.returnTop = 500, .returnLeft = 500, .addresseeTop = 100, .addresseeLeft = 4000}), LayoutError);
  EXPECT_THROW(LayoutEnvelope({.returnTop = -1}), LayoutError);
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
};

TEST_F(LabelEditorTest, ThirtyOneLabelsMakeTwoSheetsWithABreakAndEvents) {
  Sheet(31);
  editor->labelStartHorizontal = 1;
  editor->labelStartVertical = 1;
  ASSERT_TRUE(editor->PreviewLabels());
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
  EXPECT_TRUE(std::holds_alternative<richtext::PageBreak>(blocks[1]));
  const auto heard = Heard();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "SetupCount"), 2);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "FillInCount"), 31);
  EXPECT_EQ(site->events[0].name, "SetupCount");
  EXPECT_EQ(site->events[0].args[0].ToInt32(), 1);
  // The build counts the start from 0 in the properties themselves (1 and 0 both name the
  // first position, so a second preview is the same) and gives alignment 0 its code 4096.
  EXPECT_EQ(editor->labelStartHorizontal, 0);
  EXPECT_EQ(editor->labelStartVertical, 0);
  EXPECT_EQ(editor->labelVerticalAlignment, 4096);
  const richtext::Document first = editor->Doc();
  ASSERT_TRUE(editor->PreviewLabels());
  EXPECT_TRUE(editor->Doc().SameContents(first));
}

// Column order leaves the decreased start positions swapped, so a page that previews again
// without setting them starts elsewhere.
TEST_F(LabelEditorTest, ColumnOrderLeavesTheStartDecreasedAndSwapped) {
  Sheet(12);
  editor->labelStartHorizontal = 2;
  editor->labelStartVertical = 3;
  editor->labelPrintOrientation = 1;
  ASSERT_TRUE(editor->PreviewLabels());
  EXPECT_EQ(CellText(*Tables()[0], 2, 1), "Donor 1");
  EXPECT_EQ(editor->labelStartHorizontal, 2);
  EXPECT_EQ(editor->labelStartVertical, 1);
  ASSERT_TRUE(editor->PreviewLabels());
  EXPECT_EQ(CellText(*Tables()[0], 0, 1), "Donor 1");
  EXPECT_EQ(editor->labelStartHorizontal, 0);
  EXPECT_EQ(editor->labelStartVertical, 1);
}

TEST_F(LabelEditorTest, ZeroAcrossFailsTheSheetCountAndBuildsNothing) {
  Sheet(3);
  editor->labelsAcross = 0;
  try {
    editor->PreviewLabels();
    ADD_FAILURE() << "previewed";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 11);
    EXPECT_EQ(e.description(), "Division by zero");
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(Tables().empty());
}

// A cancel keeps what was made so far: in the build the sheets (empty), then the page hears
// Cancel before the preview shows; in the fill the labels up to the one being filled, shown
// before Cancel is raised.
TEST_F(LabelEditorTest, CancelStopsThePreviewWhereItIsAndRaisesCancel) {
  struct Case {
    const char* event;
    int at;  // the event's count the page cancels in
    std::size_t tables;
    int filled, setups;
    std::vector<std::string> last;  // the events heard last, in order
  } cases[] = {{"SetupCount", 1, 1, 0, 1, {"Cancel", "Changed"}},
               {"FillInCount", 5, 2, 5, 2, {"Changed", "Cancel"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    editor->Reset(Variant(true));
    site->events.clear();
    Sheet(31);
    site->On(c.event, [&](std::span<Variant> a) {
      if (a[0].Deref().ToInt32() == c.at) editor->Cancel();
      return true;
    });
    EXPECT_FALSE(editor->PreviewLabels());
    site->On(c.event, [](std::span<Variant>) { return true; });
    const auto heard = Heard();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "SetupCount"), c.setups);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "FillInCount"), c.filled);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ((std::vector<std::string>{heard[heard.size() - 2], heard.back()}), c.last);
    const auto tables = Tables();
    ASSERT_EQ(tables.size(), c.tables);
    EXPECT_EQ(CellText(*tables[0], 1, 1), c.filled >= 5 ? "Donor 5" : "");
    // The flag was cleared: the next preview runs whole.
    EXPECT_TRUE(editor->PreviewLabels());
  }
}

TEST_F(LabelEditorTest, EnvelopesPutTheAddresseeOneCellIn) {
  editor->returnTop = editor->returnLeft = 500;
  editor->addresseeTop = 2000;
  editor->addresseeLeft = 4000;
  editor->envelopeReturnAddress = LabelRtf("Benivo Trust");
  editor->AddLabel(LabelRtf("Ada Byron"));
  editor->AddLabel(LabelRtf("Mary Shelley"));
  ASSERT_TRUE(editor->PreviewEnvelopes());
  const auto tables = Tables();
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0]->rows[0].cells[0].widthTw, 3500);
  EXPECT_EQ(tables[0]->rows[0].heightTw, 1500);
  EXPECT_EQ(tables[0]->rows[1].heightTw, 1100);
  EXPECT_EQ(CellText(*tables[0], 0, 0), "Benivo Trust");
  EXPECT_EQ(CellText(*tables[1], 1, 1), "Mary Shelley");
  EXPECT_EQ(editor->Doc().PageOf(0).marginLeftTw, 500);
  EXPECT_EQ(editor->Doc().PageOf(0).marginTopTw, 500);
}

TEST_F(LabelEditorTest, LabelCountFailsBeforeAnyLabelAndAfterAFullReset) {
  EXPECT_THROW(editor->LabelCount(), com::ComError);
  editor->AddLabel(LabelRtf("A"));
  EXPECT_EQ(editor->LabelCount().ToInt32(), 1);
  editor->ClearLabels();
  EXPECT_EQ(editor->LabelCount().ToInt32(), 0);
  EXPECT_FALSE(editor->PreviewLabels());  // no labels: nothing, no events
  EXPECT_TRUE(Heard().empty());
  editor->Reset(Variant(true));
  EXPECT_THROW(editor->LabelCount(), com::ComError);
}

TEST_F(LabelEditorTest, PrintingWithoutAPrinterSaysSo) {
  ui->defaultPrinter = "";
  editor->GetPrintSettings()->SetEditorWindow();
  Sheet(2);
  ASSERT_TRUE(editor->PreviewLabels());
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
  ASSERT_TRUE(editor->PreviewLabels());
  EXPECT_FALSE(editor->SaveAs());  // the dialog cancelled: nothing written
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
  ASSERT_TRUE(editor->PreviewLabels());
  ASSERT_TRUE(editor->Save());  // the same file, no dialog
  EXPECT_EQ(ui->fileDialogs.size(), 2u);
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

TEST(RTFTools, ATextIsPreparedOnItsOwnDocument) {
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
  EXPECT_FALSE(tools->ChangeField(missing, data).ToBool());
  tools->SuppressEmptyFields(Variant(""));
  const richtext::Document back = richtext::ReadRtf(tools->Rtf());
  ASSERT_EQ(back.LineCount(), 3);  // the empty field's line went; the truly blank line stayed
  EXPECT_EQ(com::Utf16ToUtf8(back.LineText(0)), "Ada Byron");
  EXPECT_EQ(com::Utf16ToUtf8(back.LineText(1)), "");
  EXPECT_EQ(com::Utf16ToUtf8(back.LineText(2)), "Kent");
}

}  // namespace
}  // namespace kxlabel
