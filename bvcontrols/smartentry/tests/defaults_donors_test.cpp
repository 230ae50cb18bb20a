// Row defaults and donor selection: each kind of default as a table (dates relative to today,
// amounts and numbers in the user's form, drop-down values only when listed, multiselect pairs
// into the companion column), the group filter that clearing a donor uses, the find-donor
// dialog and the donor's receipt settings, and a grid that is never left frozen.
#include <cmath>

#include "smartentry_fixture.h"

#include "com/convert.h"
#include "com/error.h"

namespace bvcontrols::test {
namespace {

std::string Day(double days) { return Variant::FromDate(days).ToString(); }
double Today() { return std::floor(com::Now()); }

class SmartEntryDefaultsTest : public SmartEntryControlTest {
 protected:
  // A design whose fields carry `defaults` (id → default text).
  void Design(const std::vector<std::pair<std::string, std::string>>& defaults) {
    std::string fields;
    for (const auto& [id, text] : defaults)
      fields += "<field id=\"" + id + "\" visible=\"true\"><default><![CDATA[" + text + "]]></default></field>";
    Layout(fields);
    control->InsertRow();
  }
};

TEST_F(SmartEntryDefaultsTest, EachKindOfDefaultIsWrittenInItsForm) {
  double nextMonth = 0;
  {
    com::DateParts p = com::PartsFromDate(Today());
    const int month = p.month == 12 ? 1 : p.month + 1, year = p.month == 12 ? p.year + 1 : p.year;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    com::DateFromParts({year, month, std::min(p.day, kDays[month - 1] - (month == 2 && year % 4 ? 1 : 0))}, nextMonth);
  }
  const struct {
    const char* field;
    std::string text, cell;
  } cases[] = {
      {"giftdate", "today", Day(Today())},
      {"giftdate", "x|add|1|m", Day(nextMonth)},
      {"giftdate", "x|back|2|d", Day(Today() - 2)},
      {"giftdate", "x|Add|1|d", Day(Today() - 1)},  // only "add" exactly counts forwards
      {"giftdate", "x|add|q|d", ""},                // cannot be worked out: emptied
      {"giftdate", "3/5/2024", "3/5/2024"},
      {"amount", "1234.5", "1234.5"},
      {"quantity", "2.5", "2"},  // halves to the even number
      {"quantity", "3.5", "4"},
      {"rate", "0.125", "0.125"},
      {"note", "Thank you", "Thank you"},
      {"receipt", "-1", "-1"},
      {"size", "2", "2"},
  };
  for (const auto& c : cases) {
    auto se = com::MakeObject<SmartEntry>();
    std::swap(control, se);
    control->Initialize(host.App());
    control->SetFieldDictionary(Doc(kDictionary));
    Design({{c.field, c.text}});
    control->SetDefaults();
    EXPECT_EQ(Text(1, c.field), c.cell) << c.field << " " << c.text;
    EXPECT_EQ(control->CellMarker(1, c.field).ToDisplayString(), "manual") << c.field;
    std::swap(control, se);
  }
}

TEST_F(SmartEntryDefaultsTest, ADropDownDefaultIsWrittenOnlyWhenTheListHasIt) {
  Design({{"size", "7"}, {"fund", "9"}});
  control->SetCell(1, "size", Variant("1"));
  control->SetDefaults();
  EXPECT_EQ(Text(1, "size"), "1");  // 7 is not among the stored values: untouched
  EXPECT_TRUE(control->CellMarker(1, "size").IsEmpty());
  EXPECT_EQ(Text(1, "fund"), "9");  // the text "9" matches the stored number 9
}

TEST_F(SmartEntryDefaultsTest, AMultiselectDefaultFillsItsCompanionColumn) {
  Design({{"groups", "3||Board::7||Volunteers"}});
  control->SetDefaults();
  EXPECT_EQ(Text(1, "groupsvalue"), "3;7");
  EXPECT_EQ(Text(1, "groups"), "Board, Volunteers");
  EXPECT_EQ(control->CellMarker(1, "groupsvalue").ToDisplayString(), "manual");
}

TEST_F(SmartEntryDefaultsTest, DefaultsResetTheDonorAndTellThePage) {
  Design({{"note", ""}, {"amount", "5"}});
  control->SetCell(1, "donorid", Variant(42));
  control->SetCell(1, "donorname", Variant("Ada"));
  control->SetCell(1, "note", Variant("typed"));
  control->SetDefaults();
  EXPECT_EQ(control->Cell(1, "donorid").ToInt32(), 0);
  EXPECT_EQ(Text(1, "donorname"), "");
  EXPECT_EQ(Text(1, "note"), "typed");  // an empty default leaves the cell alone
  EXPECT_EQ(Events("OnSetDefaultValues"), (std::vector<std::string>{"1"}));
}

TEST_F(SmartEntryDefaultsTest, WithoutDonorSelectionTheNameStays) {
  Design({{"amount", "5"}});
  control->HideDonorSelection();
  control->SetCell(1, "donorname", Variant("kept"));
  control->SetDefaults();
  EXPECT_EQ(Text(1, "donorname"), "kept");
}

TEST_F(SmartEntryDefaultsTest, ABadDefaultOrAFieldTheDictionaryLacksStopsTheDefaults) {
  Design({{"amount", "abc"}});
  EXPECT_THROW(control->SetDefaults(), com::ComError);
  control->SetFieldDictionary(Doc("<d><fields/></d>"));
  EXPECT_THROW(control->SetDefaults(), com::ComError);
}

// ---- donors ----

class SmartEntryDonorTest : public SmartEntryDefaultsTest {
 protected:
  void SetUp() override {
    SmartEntryDefaultsTest::SetUp();
    control->SetFieldDictionary(Doc(R"(<d><fields>
      <field id="firstname" control="text" maxcharacters="50" group="donor">First</field>
      <field id="groups" control="multiselect" valuesnode="groupsvalue" group="donor">Groups</field>
      <field id="amount" control="currency">Amount</field>
      <field id="receipt" control="checkbox">Receipt</field>
      <field id="fkreceiptgroup" control="listdropdown" data="special" values="groups">Group</field>
      <field id="fkrecurringprofileid" control="dialogselect" valuesnode="fkrecurringprofileidvalue">Profile</field>
      </fields></d>)"));
    Design({{"firstname", "Pat"}, {"groups", "3||Board"}, {"amount", "10"}, {"receipt", ""}, {"fkreceiptgroup", ""},
            {"fkrecurringprofileid", ""}});
    control->SetDefaults();
    control->SetCell(1, "fkrecurringprofileid", Variant("Monthly"));
    control->SetCell(1, "fkrecurringprofileidvalue", Variant("8"));
    site->events.clear();
  }
};

TEST_F(SmartEntryDonorTest, APickedDonorLocksTheDonorFieldsAndBringsTheReceiptSettings) {
  control->SetCurrentColumn(static_cast<std::int32_t>(*control->GridModel().ColumnIndex("firstname")));
  Variant key(1);
  control->SelectDonor(key);
  EXPECT_EQ(dialog->calls, (std::vector<std::string>{"Title=Find Donor", "Heading=Find a Donor", "AllowNew=True",
                                                     "AllowAdvanced=True", "Create()", "DonorId()", "DonorName()"}));
  EXPECT_TRUE(control->Cell(1, "donorid").IsString());  // the dialog's id as text
  EXPECT_EQ(Text(1, "donorid"), "42");
  EXPECT_EQ(Text(1, "donorname"), "Ada Lovelace");
  EXPECT_EQ(donorManage->CallsOf("GetDonor"), (std::vector<std::string>{"GetDonor(42)"}));
  EXPECT_EQ(control->Cell(1, "receipt").ToInt32(), -1);  // the yes/no list's value for True
  EXPECT_EQ(Text(1, "fkreceiptgroup"), "3");
  EXPECT_EQ(Text(1, "fkrecurringprofileid"), "");
  EXPECT_EQ(Text(1, "fkrecurringprofileidvalue"), "0");
  for (const char* field : {"firstname", "groups"}) {
    EXPECT_EQ(control->CellStyle(1, field), "Disabled") << field;
    EXPECT_EQ(Text(1, field), "") << field;
    EXPECT_TRUE(control->CellReadOnly(1, field)) << field;
  }
  EXPECT_EQ(Text(1, "groupsvalue"), "");  // the companion is a donor field too
  EXPECT_EQ(Text(1, "amount"), "10");
  // The current cell leaves the donor fields: the first visible column after them.
  EXPECT_EQ(control->GridModel().ColumnAt(static_cast<std::size_t>(control->CurrentColumn())).key, "amount");
  EXPECT_TRUE(control->GridModel().Redraw());
}

TEST_F(SmartEntryDonorTest, ACancelledDialogOrHiddenSelectionChangesNothing) {
  pickDonor = false;
  Variant key(1);
  control->SelectDonor(key);
  EXPECT_EQ(Text(1, "firstname"), "Pat");
  pickDonor = true;
  control->HideDonorSelection();
  dialogs->calls.clear();
  control->SelectDonor(key);
  EXPECT_TRUE(dialogs->calls.empty());
  EXPECT_EQ(control->Cell(1, "donorid").ToInt32(), 0);
}

TEST_F(SmartEntryDonorTest, AFailingDonorLookupLeavesTheGridRunning) {
  donorError = "the database is gone";
  Variant key(1);
  EXPECT_THROW(control->SelectDonor(key), com::ComError);
  EXPECT_TRUE(control->GridModel().Redraw());
}

TEST_F(SmartEntryDonorTest, ClearingTheDonorUnlocksTheFieldsAndWritesOnlyTheirDefaults) {
  Variant key(1);
  control->SelectDonor(key);
  control->SetCell(1, "amount", Variant("25"));
  control->ClearDonor(key);
  EXPECT_EQ(control->Cell(1, "donorid").ToInt32(), 0);
  EXPECT_EQ(Text(1, "donorname"), "");
  EXPECT_EQ(Text(1, "firstname"), "Pat");
  EXPECT_EQ(control->CellStyle(1, "firstname"), "Normal");
  EXPECT_FALSE(control->CellReadOnly(1, "firstname"));
  EXPECT_EQ(Text(1, "groups"), "Board");
  EXPECT_EQ(Text(1, "groupsvalue"), "3");
  EXPECT_EQ(Text(1, "amount"), "25");        // not a donor field: kept
  EXPECT_EQ(Text(1, "receipt"), "-1");       // the receipt columns keep their values
  EXPECT_EQ(Events("OnSetDefaultValues").back(), "1");
  EXPECT_TRUE(control->EditMode());  // put back as it was before
}

TEST_F(SmartEntryDonorTest, AClearingThatFailsStopsThereWithTheGridInEditMode) {
  Variant key(1);
  control->SelectDonor(key);
  control->EntryNotify("cell", Variant(control->RowPosition(1)), Variant(std::int32_t{0}), Variant());
  ASSERT_FALSE(control->EditMode());
  // The dictionary has lost the second field of the design.
  control->SetFieldDictionary(Doc(R"(<d><fields><field id="firstname" control="text" group="donor">First</field></fields></d>)"));
  EXPECT_THROW(control->ClearDonor(key), com::ComError);
  EXPECT_EQ(control->Cell(1, "donorid").ToInt32(), 0);  // written before the failure
  EXPECT_FALSE(control->CellReadOnly(1, "firstname"));
  EXPECT_EQ(Text(1, "firstname"), "Pat");
  EXPECT_TRUE(control->EditMode());
}

// Tab walks the cells that take typing in reading order: past the hidden key, the row's own
// locked columns and a picked donor's fields, on into the next row, and stops at either end.
TEST_F(SmartEntryDonorTest, TabAndShiftTabGoToTheNextCellThatTakesTyping) {
  control->InsertRow();
  Variant key(1);
  control->SelectDonor(key);
  auto next = [&](std::int32_t row, const std::string& column, std::int32_t step) {
    const std::string at = control->NextEntryCell(control->RowPosition(row),
                                                  static_cast<std::int32_t>(*control->GridModel().ColumnIndex(column)), step);
    if (at.empty()) return std::string("end");
    const std::size_t comma = at.find(",\"col\":");
    const std::int64_t pos = std::stoll(at.substr(7, comma - 7));
    const auto col = static_cast<std::size_t>(std::stoll(at.substr(comma + 7)));
    return std::to_string(control->RowKeyAt(pos)) + ":" + control->GridModel().ColumnAt(col).key;
  };
  const struct {
    std::int32_t row;
    const char* column;
    std::int32_t step;
    const char* reached;
  } cases[] = {
      {1, "rowstatus", 1, "1:amount"},            // the donor's name and fields are locked
      {1, "amount", 1, "1:receipt"},
      {1, "fkreceiptgroup", 1, "2:firstname"},    // past the dialog-chosen profile, into the next row
      {2, "firstname", -1, "1:fkreceiptgroup"},
      {2, "firstname", 1, "2:amount"},            // the groups are chosen in their dialog
      {1, "amount", -1, "end"},                   // nothing before it takes typing
      {2, "fkreceiptgroup", 1, "end"},
      {1, "amount", 0, "end"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(next(c.row, c.column, c.step), c.reached) << c.row << " " << c.column << " " << c.step;
}

TEST_F(SmartEntryDonorTest, AnUnknownRowKeyIsAnError) {
  Variant key(9);
  EXPECT_THROW(control->SelectDonor(key), com::ComError);
  EXPECT_THROW(control->ClearDonor(key), com::ComError);
}

}  // namespace
}  // namespace bvcontrols::test
