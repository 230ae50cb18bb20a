// Row status, the page's validation result and saved entries: the status styles as a table,
// the tip that an empty one clears, the two stored validation values with their conversions,
// and saving a batch to a file or as GridData and reading it back as it was left.
#include "smartentry_fixture.h"

#include <fstream>

#include "com/error.h"

namespace bvcontrols::test {
namespace {

// Each test drives one control whose grid starts with two inserted rows, addressed as rows 1 and
// 2. Values go in through the control's calls and are read back as cell text, style, marker or
// variant type, so the checks cover what was stored as well as what was accepted. The save test
// repeats its checks on a second control, so nothing can survive merely by staying in the first
// one. Failing calls are expected to raise com::ComError, and two tests then check that the
// earlier value is still there.
class SmartEntryStatusTest : public SmartEntryControlTest {
 protected:
  // The base call comes first because it provides the control; the layout comes before the rows so
  // that they are inserted into a grid with these six fields.
  void SetUp() override {
    SmartEntryControlTest::SetUp();
    Layout(R"(<field id="firstname" visible="1"/><field id="amount" visible="1"/><field id="giftdate" visible="1"/>
              <field id="quantity" visible="1"/><field id="receipt" visible="1"/><field id="note" visible="1"/>)");
    control->InsertRow();
    control->InsertRow();
  }
};

TEST_F(SmartEntryStatusTest, TheErrorLevelChoosesTheStatusStyle) {
  // Only 1 and 2 have styles of their own; 0 and the unlisted 3 both give the plain one. The text
  // "2" shows that the level is converted, not compared by type.
  const struct {
    Variant level;
    const char* style;
  } cases[] = {{Variant(1), "StatusError"}, {Variant(2), "StatusWarning"}, {Variant(0), "Status"},
               {Variant(3), "Status"}, {Variant("2"), "StatusWarning"}};
  for (const auto& c : cases) {
    // Every case writes to the same row, so each pass must also replace the style left by the one
    // before.
    control->UpdateStatus(2, Variant("Checked"), Variant(""), c.level);
    EXPECT_EQ(control->CellStyle(2, "rowstatus"), c.style) << c.level.ToDisplayString();
    EXPECT_EQ(Text(2, "rowstatus"), "Checked");
  }
  // "severe" has no numeric value, and row 7 lies beyond the two rows.
  EXPECT_THROW(control->UpdateStatus(2, Variant("x"), Variant(""), Variant("severe")), com::ComError);
  EXPECT_THROW(control->UpdateStatus(7, Variant("x"), Variant(""), Variant(1)), com::ComError);
}

TEST_F(SmartEntryStatusTest, AnEmptyTipClearsTheEarlierOne) {
  control->UpdateStatus(1, Variant("No donor"), Variant("Choose a donor"), Variant(1));
  EXPECT_EQ(control->CellMarker(1, "rowstatus").ToString(), "Choose a donor");
  control->UpdateStatus(1, Variant("OK"), Variant::Null(), Variant(0));
  EXPECT_EQ(control->CellMarker(1, "rowstatus").ToString(), "");
}

TEST_F(SmartEntryStatusTest, ValidationIsThePagesOwnWithTwoStoredValues) {
  site->On("OnValidateGrid", [this](std::span<Variant>) {
    Variant error("3"), message(42);
    control->SetValidationError(error);
    control->SetValidationMessage(message);
    return true;
  });
  control->Validate();
  EXPECT_EQ(Events("OnValidateGrid").size(), 1u);
  // Both values change type on the way in: the text "3" is read as the number 3, the number 42 as
  // the text "42".
  EXPECT_EQ(control->ValidationError(), 3);
  EXPECT_EQ(control->ValidationMessage(), "42");
  Variant bad("many");
  EXPECT_THROW(control->SetValidationError(bad), com::ComError);
  EXPECT_EQ(control->ValidationError(), 3);
  // 70000 is over even the unsigned limit of 65535; the call must raise rather than wrap to 4464.
  Variant big(70000);
  EXPECT_THROW(control->SetValidationError(big), com::ComError);  // a 16-bit value
}

TEST_F(SmartEntryStatusTest, SavedEntriesComeBackAsTheyWereLeft) {
  control->SetCell(1, "firstname", Variant("Zoë \"Z\" <O'Neil> & co\tTab"));
  // Currency counts ten-thousandths, so 12345000 is 1234.5.
  control->SetCell(1, "amount", Variant(com::Currency{12345000}));
  // The fraction .5 is noon, so a save that kept only the day would be noticed.
  control->SetCell(1, "giftdate", Variant::FromDate(45360.5));
  control->SetCell(1, "quantity", Variant(std::int32_t{7}));
  control->SetCell(1, "receipt", Variant(true));
  // Outer spaces and the carriage return are easily lost in XML, where a parser turns a raw CR LF
  // into LF.
  control->SetCell(2, "note", Variant("  two spaces  \r\nand a line"));
  control->SetCell(2, "donorid", Variant(42));
  control->UpdateStatus(2, Variant("Duplicate?"), Variant("Same as row 1"), Variant(2));
  Variant key(1);
  control->SelectDonor(key);  // locks the donor fields of row 1
  const std::string file = (cache.path() / "batch.sge").string();
  control->SaveSmartEntry(file);
  const std::string text = control->GridData();

  // Pass 0 loads the file and pass 1 the text; both were taken from the same state, so the same
  // expectations hold.
  for (int way = 0; way < 2; ++way) {
    auto other = com::MakeObject<SmartEntry>();
    other->Initialize(host.App());
    other->SetFieldDictionary(Doc(kDictionary));
    // The columns must exist before loading, since cells without a matching column are skipped.
    other->SetDefinition(Doc(R"(<s><fields><field id="firstname"/><field id="amount"/><field id="giftdate"/><field id="quantity"/>
                                <field id="receipt"/><field id="note"/></fields></s>)"));
    other->LoadDefinition(Variant(false));
    other->InsertRow();  // replaced by what is loaded
    if (way == 0) other->LoadSmartEntry(file);
    else other->SetGridData(Variant(text));
    // Three rows would mean the inserted one was kept. The assertion stops the test here because
    // the checks below read row 2.
    ASSERT_EQ(other->GridModel().DataRowCount(), 2u);
    EXPECT_EQ(other->Cell(1, "firstname").ToString(), "");  // locked by the donor
    EXPECT_EQ(other->CellStyle(1, "firstname"), "Disabled");
    EXPECT_TRUE(other->CellReadOnly(1, "firstname"));
    EXPECT_EQ(other->Cell(1, "donorname").ToString(), "Ada Lovelace");
    EXPECT_EQ(other->Cell(1, "amount").vt(), com::VT_CY);
    EXPECT_EQ(other->Cell(1, "amount").ToDouble(), 1234.5);
    EXPECT_EQ(other->Cell(1, "giftdate").vt(), com::VT_DATE);
    EXPECT_EQ(other->Cell(1, "giftdate").ToDouble(), 45360.5);
    EXPECT_EQ(other->Cell(1, "quantity").vt(), com::VT_I4);
    EXPECT_TRUE(other->Cell(1, "receipt").ToBool());
    EXPECT_EQ(other->Cell(2, "note").ToString(), "  two spaces  \r\nand a line");
    EXPECT_EQ(other->Cell(2, "donorid").ToInt32(), 42);
    EXPECT_EQ(other->CellStyle(2, "rowstatus"), "StatusWarning");
    EXPECT_EQ(other->CellMarker(2, "rowstatus").ToString(), "Same as row 1");
    // Saving the loaded grid again must give the identical text, whichever way it came in.
    EXPECT_EQ(other->GridData(), text);
  }
  // The first field's text itself survives a save where the donor does not lock it.
  control->SetCell(2, "firstname", Variant("Zoë \"Z\" <O'Neil> & co\tTab"));
  control->SetGridData(Variant(control->GridData()));
  EXPECT_EQ(Text(2, "firstname"), "Zoë \"Z\" <O'Neil> & co\tTab");
}

TEST_F(SmartEntryStatusTest, ABadFileLeavesTheGridAsItWas) {
  control->SetCell(1, "note", Variant("keep me"));
  const std::string file = (cache.path() / "broken.sge").string();
  // The temporary stream closes at the end of this statement, so the cut-off XML is on disk before
  // the load.
  std::ofstream(file) << "<smartentry><row><cell key=\"note\"";
  EXPECT_THROW(control->LoadSmartEntry(file), com::ComError);
  EXPECT_THROW(control->LoadSmartEntry((cache.path() / "none.sge").string()), com::ComError);
  EXPECT_THROW(control->SetGridData(Variant("<other/>")), com::ComError);
  // Well-formed XML with the right root, but type 6 is currency and "lots" does not convert; the
  // failure must still leave the present rows alone.
  EXPECT_THROW(control->SetGridData(Variant("<smartentry><row><cell key=\"amount\" type=\"6\">lots</cell></row></smartentry>")),
               com::ComError);
  EXPECT_EQ(Text(1, "note"), "keep me");
  EXPECT_THROW(control->SaveSmartEntry((cache.path() / "no/such/folder/x.sge").string()), com::ComError);
}

TEST_F(SmartEntryStatusTest, ColumnsTheDesignNoLongerHasArePassedOver) {
  control->SetGridData(Variant(R"(<smartentry version="1"><row><cell key="gone" type="8">x</cell><cell key="note" type="8">kept</cell></row></smartentry>)"));
  EXPECT_EQ(Text(1, "note"), "kept");
  control->SendKeys(Variant("{TAB}"));
}

}  // namespace
}  // namespace bvcontrols::test
