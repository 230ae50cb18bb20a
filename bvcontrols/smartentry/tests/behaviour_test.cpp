// The smart entry grid while the user works: commits checked by the column's type (the cell
// keeps the value and shows the error style; the page cannot refuse it), rows only through
// InsertRow, the events the page receives, the export and the print preview.
#include "smartentry_fixture.h"

#include "com/error.h"

namespace bvcontrols::test {
namespace {

// The tests here share a grid that already holds one row with key 1, laid out with five fields of
// differing kinds. They drive the control through its entry points and the grid's notifications,
// then read back the cells and the log of events the page received.
class SmartEntryBehaviourTest : public SmartEntryControlTest {
 protected:
  // The layout comes before InsertRow, so the row is added to a grid that already has the five
  // columns.
  void SetUp() override {
    SmartEntryControlTest::SetUp();
    Layout(R"(<field id="quantity" visible="1"/><field id="size" visible="1"/><field id="giftdate" visible="1"/>
              <field id="amount" visible="1"/><field id="note" visible="1"/>)");
    control->InsertRow();
  }
  // The key must name a column the grid has, because the lookup's result is dereferenced
  // unchecked. The index counts the control's own columns too, so it is not the field's place in
  // the layout above.
  std::int32_t Index(const std::string& key) { return static_cast<std::int32_t>(*control->GridModel().ColumnIndex(key)); }
};

TEST_F(SmartEntryBehaviourTest, CommitsAreCheckedByTheColumnsTypeAndAlwaysKept) {
  // The cases run in order on one row, so "12" after "abc" also shows that a good value takes the
  // error style off again. A date of blanks passes as no date. 31/31/2009 fails whether day or
  // month comes first, and 1/2/2009 passes either way, so regional order does not matter.
  const struct {
    const char* column;
    const char* text;
    const char* style;
  } cases[] = {
      {"quantity", "abc", "ValidateError"},
      {"quantity", "12", "Normal"},
      {"size", "abc", "Normal"},  // a drop-down list is not tested
      {"giftdate", "   ", "Normal"},
      {"giftdate", "1/2/2009", "Normal"},
      {"giftdate", "31/31/2009", "ValidateError"},
      {"amount", "12.50", "Normal"},
      {"amount", "lots", "ValidateError"},
      {"note", "anything", "Normal"},
  };
  // The page tries to refuse every value: the grid takes it anyway.
  site->On("OnValidateCell", [](std::span<Variant> a) {
    // The fourth argument is the event's by-reference cancel flag; Deref writes through to the
    // variable the control passed.
    a[3].Deref() = Variant(true);
    return true;
  });
  for (const auto& c : cases) {
    // The log is emptied for each case, so the counts of one below belong to this commit alone.
    site->events.clear();
    // CommitCell takes a grid position, while CellStyle and Text take the row key; RowPosition
    // turns key 1 into its position.
    const std::int64_t position = control->RowPosition(1);
    control->CommitCell(position, Index(c.column), Variant(c.text));
    EXPECT_EQ(control->CellStyle(1, c.column), c.style) << c.column << " " << c.text;
    EXPECT_EQ(Text(1, c.column), c.text) << c.column;
    ASSERT_EQ(Events("OnValidateCell").size(), 1u) << c.column;
    // Finding the prefix at 0 means the text starts with it. The rest is left out because the old
    // value differs by case: the second quantity commit replaces "abc".
    EXPECT_EQ(Events("OnValidateCell")[0].rfind("1, " + std::to_string(Index(c.column)) + ", ", 0), 0u);
    EXPECT_EQ(Events("OnChange").size(), 1u);
  }
}

// The event carries row key, column index, old value and cancel flag. The second commit replaces
// "first", so that is the value it reports.
TEST_F(SmartEntryBehaviourTest, TheOldValueGoesWithTheValidateEvent) {
  const std::int64_t position = control->RowPosition(1);
  control->CommitCell(position, Index("note"), Variant("first"));
  control->CommitCell(position, Index("note"), Variant("second"));
  EXPECT_EQ(Events("OnValidateCell").back(), "1, " + std::to_string(Index("note")) + ", first, False");
}

TEST_F(SmartEntryBehaviourTest, ADropDownKeepsTheItemsOwnValue) {
  // The commit passes the item's stored value "2", not its caption; the grid then shows the
  // caption "Large" for it.
  control->EntryNotify("commit", Variant(control->RowPosition(1)), Variant(Index("size")), Variant("2"));
  const Variant v = control->Cell(1, "size");
  EXPECT_EQ(v.vt(), com::VT_BSTR);  // the list text's value, as the list holds it
  EXPECT_EQ(control->GridModel().CellText(control->RowPosition(1), static_cast<std::size_t>(Index("size"))), "Large");
}

TEST_F(SmartEntryBehaviourTest, RowsComeOnlyThroughInsertRow) {
  site->events.clear();
  // The notification only raises the event, and the row count stays at 1 until InsertRow is
  // called.
  control->EntryNotify("beforeinsert", Variant(), Variant(), Variant());
  EXPECT_EQ(Events("OnBeforeInsert").size(), 1u);
  EXPECT_EQ(control->GridModel().DataRowCount(), 1u);
  control->InsertRow();
  EXPECT_EQ(control->GridModel().DataRowCount(), 2u);
  EXPECT_EQ(control->GridModel().CurrentRow(), control->RowPosition(2));
  EXPECT_TRUE(control->EditMode());
}

// This uses the base fixture, since the other one's SetUp already inserts a row. The heading takes
// position 0, so the first row has both position 1 and key 1.
TEST_F(SmartEntryControlTest, InsertRowOnAnEmptyGridAddsRowOne) {
  Layout(R"(<field id="amount"/>)");
  control->InsertRow();
  EXPECT_EQ(control->GridModel().CurrentRow(), 1);
  EXPECT_EQ(control->RowKeyAt(1), 1);
}

TEST_F(SmartEntryBehaviourTest, GesturesReachThePageAsEvents) {
  control->EntryNotify("button", Variant(control->RowPosition(1)), Variant(Index("donorname")), Variant());
  EXPECT_EQ(Events("OnButtonClick"), (std::vector<std::string>{"1, 2, False"}));
  // Moving to a cell ends the edit mode that InsertRow had turned on.
  control->EntryNotify("cell", Variant(control->RowPosition(1)), Variant(Index("amount")), Variant());
  EXPECT_EQ(Events("OnRowColumnChange").back(), "1, " + std::to_string(Index("amount")));
  EXPECT_FALSE(control->EditMode());
  control->EntryNotify("keydownedit", Variant(13), Variant(1), Variant());
  control->EntryNotify("keypressedit", Variant(65), Variant(), Variant());
  EXPECT_EQ(Events("OnKeyDownEdit"), (std::vector<std::string>{"13, 1"}));
  EXPECT_EQ(Events("OnKeyPressEdit"), (std::vector<std::string>{"65"}));
  control->GridNotify("keydown", Variant(40), Variant(0), Variant(), Variant(), Variant(), Variant(), Variant());
  EXPECT_EQ(Events("OnKeyDown"), (std::vector<std::string>{"40, 0"}));
  // The event orders its values differently from the notification: the fifth argument, 3, goes
  // last, after the row key and the column key.
  control->GridNotify("mousedown", Variant(1), Variant(0), Variant(30), Variant(12), Variant(3),
                      Variant(control->RowPosition(1)), Variant("amount"));
  EXPECT_EQ(Events("OnMouseDown"), (std::vector<std::string>{"1, 0, 30, 12, 1, amount, 3"}));
}

TEST_F(SmartEntryBehaviourTest, SortAndHideRequestsAreRefusedWhileThePageSaysSo) {
  control->InsertRow();
  // The notes are entered in descending order, so an ascending sort has to swap the rows and a
  // refused one shows as key 1 still on top.
  control->SetCell(1, "note", Variant("b"));
  control->SetCell(2, "note", Variant("a"));
  // The flags take whatever a page script may pass: the text "True" and the number 1 both count as
  // true.
  control->SetDisableSort(Variant("True"));
  control->SetDisableHide(Variant(1));
  control->EntryNotify("sort", Variant(Index("note")), Variant(), Variant());
  control->EntryNotify("hide", Variant(Index("note")), Variant(), Variant());
  EXPECT_EQ(control->RowKeyAt(1), 1);
  EXPECT_FALSE(Column("note").hidden);
  control->SetDisableSort(Variant(false));
  control->SetDisableHide(Variant(false));
  control->EntryNotify("sort", Variant(Index("note")), Variant(), Variant());
  control->EntryNotify("hide", Variant(Index("note")), Variant(), Variant());
  EXPECT_EQ(control->RowKeyAt(1), 2);  // sorted: row 2 ("a") comes first, keys stay with their rows
  EXPECT_EQ(Text(2, "note"), "a");
  EXPECT_TRUE(Column("note").hidden);
}

TEST_F(SmartEntryBehaviourTest, ExportSaysSoOnlyAfterTheFileIsWritten) {
  auto engine = MakeFake();
  host.reports->On("GetReport", [engine](std::span<Variant>) { return Variant(engine); });
  // The handler captures this by reference, so setting it to true later changes the answer for the
  // second export.
  bool confirm = false;
  const std::string file = (cache.path() / "batch.csv").string();
  // The file name is filled in even when the answer is False, so the first export shows that the
  // return value decides, not the presence of a name.
  engine->On("GetExportDetails", [&](std::span<Variant> a) {
    a[0].Deref() = Variant(file);
    a[1].Deref() = Variant(1);
    return Variant(confirm);
  });
  Variant isProtected;
  control->Export(isProtected);
  EXPECT_TRUE(host.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(file));
  confirm = true;
  control->Export(isProtected);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(host.messages["MsgBox"], "Export was successful\r\n\r\n" + file);
  // The log shows the arguments as they went in, so the two values the handler writes appear as
  // blanks.
  EXPECT_EQ(engine->CallsOf("GetExportDetails").back(), "GetExportDetails(, , False, ?)");
}

TEST_F(SmartEntryBehaviourTest, PrintPreviewHandsTheGridToTheReportsModule) {
  control->PrintPreview(Variant("Friday"), Variant::Missing());
  // The control puts the grid in front and True at the end; the missing second argument goes on as
  // a blank.
  EXPECT_EQ(host.reports->CallsOf("PrintPreview"), (std::vector<std::string>{"PrintPreview(<object>, Friday, , True)"}));
}

TEST_F(SmartEntryBehaviourTest, RowsForThePageCarryStylesLocksAndTips) {
  // Level 1 selects the style StatusError, and a tip that is not empty is kept as the cell's
  // marker, which the row text gives as "tip".
  control->UpdateStatus(1, Variant("Needs a donor"), Variant("Pick one"), Variant(1));
  const std::string rows = control->GetEntryRows(0, 10);
  EXPECT_NE(rows.find("{\"key\":1,"), std::string::npos) << rows;
  EXPECT_NE(rows.find("\"t\":\"Needs a donor\",\"v\":\"Needs a donor\",\"s\":\"StatusError\",\"r\":1,\"tip\":\"Pick one\""),
            std::string::npos)
      << rows;
}

}  // namespace
}  // namespace bvcontrols::test
