// Laying out the smart entry grid from a design and the field dictionary: the three leading
// columns, each kind of input's settings as a table, the value lists of every source, the
// companion and closing columns, and the failures that stop a layout with error 1717.
#include "smartentry_fixture.h"

#include "bvcontrols/ObjectSafety.h"
#include "com/error.h"
#include "com/late.h"

namespace bvcontrols::test {
namespace {

using Strings = std::vector<std::string>;

// Checks the whole path from design to column: order and width come from the design, caption and
// type from the dictionary, and the leading three from the control itself.
TEST_F(SmartEntryControlTest, TheLeadingColumnsComeFirstThenTheDesignsFieldsInOrder) {
  Layout(R"(<field id="amount" visible="true" width="12.5"/><field id="groups" visible="1" width="20"/><field id="note"/>)");
  // One design field can give two columns. "groups" is a multiselect field whose dictionary entry
  // names valuesnode "groupsvalue", so a hidden companion with that key follows directly after it.
  EXPECT_EQ(Keys(), (Strings{"donorid", "rowstatus", "donorname", "amount", "groups", "groupsvalue", "note"}));
  // Design widths are multiplied by ten: "12.5" gives 125 and "20" gives 200. Both "true" and "1"
  // count as visible.
  const struct {
    const char* key;
    const char* caption;
    bool hidden;
    double width;
    std::int32_t type;
    const char* style;
    bool readOnly;
    std::int32_t button;
  } cases[] = {
      {"donorid", "", true, 0, 3, "", false, 0},
      {"rowstatus", "Status", false, 1640, 8, "Status", true, 0},
      {"donorname", "Donor", false, 1440, 8, "Donor", true, 2},
      {"amount", "Amount", false, 125, 6, "", false, 0},
      {"groups", "Groups", false, 200, 8, "", true, 2},
      {"groupsvalue", "", true, 0, 8, "", false, 0},
      {"note", "Note", true, 0, 8, "", false, 0},  // no "visible": hidden; no "width": 0
  };
  for (const auto& c : cases) {
    const grid::Column& col = Column(c.key);
    // What the control knows about a column is split in two: the grid's column has caption, width
    // and type, while style, read-only flag and button are in the control's settings under the
    // same key.
    const SmartEntry::ColumnSettings& s = control->Settings(c.key);
    EXPECT_EQ(col.caption, c.caption) << c.key;
    EXPECT_EQ(col.hidden, c.hidden) << c.key;
    EXPECT_EQ(col.width, c.width) << c.key;
    EXPECT_EQ(col.dataType, c.type) << c.key;
    EXPECT_EQ(s.style, c.style) << c.key;
    EXPECT_EQ(s.readOnly, c.readOnly) << c.key;
    EXPECT_EQ(s.buttonKind, c.button) << c.key;
  }
  EXPECT_TRUE(control->Settings("rowstatus").leading);
  // "groups" has the same button kind as the donor column, 2, yet is not marked as a picker.
  EXPECT_FALSE(control->Settings("groups").picker);
  // The companion's tag carries the group of its field, which the dictionary gives as "donor".
  EXPECT_EQ(Column("groupsvalue").tag.ToString(), "donor");
  EXPECT_EQ(control->Settings("amount").closing, 1);
  EXPECT_EQ(control->GridModel().HeadingRows(), 1);
  EXPECT_EQ(control->GridModel().HeadingHeight(), 300);
  // Redrawing has to be on again once the layout is done.
  EXPECT_TRUE(control->GridModel().Redraw());
}

// The design gives nothing but ids here, so each expected setting follows from the dictionary's
// `control` and `maxcharacters` attributes.
TEST_F(SmartEntryControlTest, EachKindOfInputGetsItsEditorTypeAndLimits) {
  Layout(R"(<field id="firstname"/><field id="rate"/><field id="quantity"/><field id="amount"/><field id="giftdate"/>
            <field id="size"/><field id="source"/><field id="receipt"/><field id="groups"/><field id="remark"/>)");
  // Three cases of a maximum length: a number is taken as it is (firstname 50, source 40), an
  // empty attribute leaves -1 (rate), and a missing one gives 0 for the number field (quantity).
  // The list kinds drop down 7 rows, the check box 2, one for each of its items.
  const struct {
    const char* key;
    std::int32_t editor, type, maxLength, button, rows, align;
    bool dropdown;
  } cases[] = {
      {"firstname", 0, 8, 50, 0, 0, 1, false},
      {"rate", 0, 5, -1, 0, 0, 1, false},   // an empty maxcharacters sets none
      {"quantity", 0, 3, 0, 0, 0, 1, false},  // none given: "0"
      {"amount", 0, 6, -1, 0, 0, 1, false},
      {"giftdate", 0, 7, -1, 0, 0, 1, false},
      {"size", 4, 3, -1, 1, 7, 0, true},
      {"source", 3, 8, 40, 1, 7, 0, true},
      {"receipt", 4, 11, -1, 1, 2, 0, true},
      {"groups", 0, 8, -1, 2, 0, 0, false},
      {"remark", 0, 8, -1, 0, 0, 0, false},  // the kinds are named as written: "Text" is none of them
  };
  for (const auto& c : cases) {
    const SmartEntry::ColumnSettings& s = control->Settings(c.key);
    EXPECT_EQ(Column(c.key).controlKind, c.editor) << c.key;
    EXPECT_EQ(Column(c.key).dataType, c.type) << c.key;
    EXPECT_EQ(s.maxLength, c.maxLength) << c.key;
    EXPECT_EQ(s.buttonKind, c.button) << c.key;
    EXPECT_EQ(s.dropdownRows, c.rows) << c.key;
    EXPECT_EQ(s.styleAlign, c.align) << c.key;
    EXPECT_EQ(s.dropdown, c.dropdown) << c.key;
  }
  // "size" stores the number 1 and shows "Small", so it needs its texts. In "source" the stored
  // value is the text itself, so there is nothing to translate.
  EXPECT_TRUE(control->Settings("size").showsTexts);
  EXPECT_FALSE(control->Settings("source").showsTexts);
}

// Lists are compared as "value=display" texts. A leading "0=" is the blank choice, which the
// special sources add and the lookup and inline lists do not.
TEST_F(SmartEntryControlTest, ValueListsComeFromEachSource) {
  // Replaces the fixture's answer, and must do so before Layout, because the lists are fetched
  // while the columns are laid out. Any list key now gets the single code 11, so campaign and
  // source can be compared on the same data.
  host.provderModule->On("Codes", [this](std::span<Variant> a) {
    EXPECT_FALSE(a[1].ToBool()) << "hidden codes are left out";
    return List({Item({{"Id", Variant(11)}, {"value", Variant("Spring")}})});
  });
  Layout(R"(<field id="size"/><field id="receipt"/><field id="fund"/><field id="paytype"/><field id="campaign"/>
            <field id="source"/><field id="fkreceiptgroup"/><field id="groups"/>)");
  EXPECT_EQ(Items("size"), (Strings{"1=Small", "2=Large"}));
  EXPECT_EQ(Items("receipt"), (Strings{"0=No", "-1=Yes"}));
  EXPECT_EQ(Items("fund"), (Strings{"0=", "1=General", "9=Building"}));  // never fund 1000, nor a hidden one
  // The data set also holds row 2, "Old", which is missing here because its visible value is
  // false.
  EXPECT_EQ(Items("paytype"), (Strings{"0=", "1=Cash", "3=Check"}));
  EXPECT_EQ(Items("campaign"), (Strings{"11=Spring"}));
  // A text drop-down uses the code's text as both value and display. The id 11, which the campaign
  // list keeps, is dropped.
  EXPECT_EQ(Items("source"), (Strings{"Spring=Spring"}));
  // Group 5, "Old", is not visible and is left out.
  EXPECT_EQ(Items("fkreceiptgroup"), (Strings{"0=", "3=Board", "7=Volunteers"}));
  EXPECT_EQ(Items("groups"), Strings{});
  // The text of the query is compared exactly, so a change of spacing or sort order fails here.
  // The brackets matter because ORDER is a reserved word in SQL.
  EXPECT_EQ(host.document->CallsOf("GetDataSet").at(0),
            "GetDataSet(SELECT * FROM donor_list_gifts_payment_subtype ORDER BY [type] ASC, [order] ASC)");
}

// Replaces the fixture's dictionary with one that pairs sources and kinds in less usual ways.
TEST_F(SmartEntryControlTest, SpecialSourcesForMailingListsHonorariumsAndUnknownNames) {
  control->SetFieldDictionary(Doc(R"(<d><fields>
    <field id="ml" control="listdropdown" data="special" values="mailinglists">Lists</field>
    <field id="hon" control="listdropdown" data="special" values="honorarium">Honor</field>
    <field id="odd" control="listdropdown" data="special" values="planets">Odd</field>
    <field id="none" control="listdropdown" data="custom" values="">None</field>
    <field id="look" control="checkbox" data="lookup" values="campaigns">Look</field>
    <field id="looktext" control="text" maxcharacters="9" data="lookup" values="campaigns">Look text</field>
    <field id="lookmulti" control="multiselect" data="lookup" values="campaigns">Look multi</field></fields></d>)"));
  Layout(R"(<field id="ml"/><field id="hon"/><field id="odd"/><field id="none"/><field id="look"/><field id="looktext"/>
            <field id="lookmulti"/>)");
  EXPECT_EQ(Items("ml"), (Strings{"0=", "4=News (mail)"}));
  // The entries come from the same code lookup as campaigns, but through a special source, hence
  // the blank choice in front.
  EXPECT_EQ(Items("hon"), (Strings{"0=", "11=Spring", "12=Fall"}));
  // An unknown special name is no error: the blank choice remains alone. An unknown lookup key, by
  // contrast, stops the layout with error 1717.
  EXPECT_EQ(Items("odd"), (Strings{"0="}));
  EXPECT_EQ(Items("none"), Strings{});
  // A code list fills only the two drop-down kinds: a check box keeps its own two items, a text
  // box and a multiselect field get none.
  EXPECT_EQ(Items("look"), (Strings{"0=No", "-1=Yes"}));
  EXPECT_EQ(Items("looktext"), Strings{});
  EXPECT_EQ(Items("lookmulti"), Strings{});
}

TEST_F(SmartEntryControlTest, TheClosingColumnComesOnlyWhenAskedFor) {
  Layout(R"(<field id="amount" visible="true"/>)", true);
  EXPECT_EQ(Keys().back(), "end");
  EXPECT_EQ(Column("end").width, 720);
  EXPECT_EQ(control->Settings("end").style, "Disabled");
  // A second control is needed for the other half of the check, since the fixture's one already
  // has its closing column. Leaving the argument out counts as false.
  auto other = com::MakeObject<SmartEntry>();
  other->Initialize(host.App());
  other->SetFieldDictionary(Doc(kDictionary));
  other->SetDefinition(Doc(R"(<s><fields><field id="amount"/></fields></s>)"));
  other->LoadDefinition(Variant::Missing());
  EXPECT_FALSE(other->GridModel().FindColumn("end"));
}

TEST_F(SmartEntryControlTest, FailuresStopTheLayoutWithError1717AndKeepTheColumnsAdded) {
  // `lastKey` shows how far each layout came. A field without an id fails before its column is
  // added, so "donorname" is still last. In the other three the column was already added when its
  // settings or list failed, so the failing field itself is last.
  const struct {
    const char* fields;
    const char* description;
    const char* lastKey;
  } cases[] = {
      {R"(<field id="amount"/><field id="mystery"/>)", "Error in LoadGridDefinition: ", "mystery"},
      {R"(<field visible="true"/>)", "Error in LoadGridDefinition: A field of the entry definition has no id.", "donorname"},
      {R"(<field id="list"/>)", "Error in LoadGridDefinition: List key 'nolist' was not found.", "list"},
      {R"(<field id="bare"/>)", "Error in LoadGridDefinition: ", "bare"},  // a text field with an empty maximum
  };
  for (const auto& c : cases) {
    // Each case takes a new control, so that columns kept from one failed layout cannot appear in
    // the next.
    auto se = com::MakeObject<SmartEntry>();
    se->Initialize(host.App());
    se->SetFieldDictionary(Doc(R"(<d><fields><field id="amount" control="currency">Amount</field>
      <field id="list" control="listdropdown" data="lookup" values="nolist">L</field>
      <field id="bare" control="text" maxcharacters="">Bare</field></fields></d>)"));
    se->SetDefinition(Doc(std::string("<s><fields>") + c.fields + "</fields></s>"));
    try {
      se->LoadDefinition(Variant(false));
      ADD_FAILURE() << c.fields;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 1717) << c.fields;
      // The failing lookup throws number 9 with source "GetList". The caller sees 1717 and an
      // empty source, and only the description carries the original text on.
      EXPECT_EQ(e.source(), "");
      // rfind from position 0 tests for a prefix. Where the table gives just "Error in
      // LoadGridDefinition: ", the rest of the message is left open.
      EXPECT_EQ(e.description().rfind(c.description, 0), 0u) << e.description();
    }
    const auto& g = se->GridModel();
    EXPECT_EQ(g.ColumnAt(g.ColumnCount() - 1).key, c.lastKey) << c.fields;
    // A failed layout must switch redrawing back on too, or the grid would stay frozen with the
    // columns it has.
    EXPECT_TRUE(g.Redraw());
  }
  auto none = com::MakeObject<SmartEntry>();
  none->Initialize(host.App());
  EXPECT_THROW(none->LoadDefinition(Variant(false)), com::ComError);  // no definition at all
}

// An apostrophe would end a literal in single quotes if the id were put into a query as it stands.
// Getting the caption "O'Neil" shows that the id was matched whole.
TEST_F(SmartEntryControlTest, AQuoteInAFieldIdCannotBreakTheDictionaryLookup) {
  control->SetFieldDictionary(Doc(R"(<d><fields><field id="o'neil" control="text" maxcharacters="5">O'Neil</field></fields></d>)"));
  Layout(R"(<field id="o'neil" visible="true"/>)");
  EXPECT_EQ(Column("o'neil").caption, "O'Neil");
}

TEST_F(SmartEntryControlTest, HidingTheDonorSelection) {
  auto early = com::MakeObject<SmartEntry>();
  early->Initialize(host.App());
  // Hiding needs the donor column to exist, so it fails before a layout, whereas asking whether
  // selection is allowed simply answers false.
  EXPECT_THROW(early->HideDonorSelection(), com::ComError);  // no columns yet
  EXPECT_FALSE(early->AllowDonorSelection());
  Layout(R"(<field id="amount"/>)");
  control->HideDonorSelection();
  EXPECT_TRUE(Column("donorname").hidden);
  EXPECT_FALSE(control->AllowDonorSelection());
}

// A page assigns the dictionary either way a script assigns an object, and lays out from it.
TEST_F(SmartEntryControlTest, TheDictionaryIsTakenByPutOrBySet) {
  for (const bool byReference : {false, true}) {
    SCOPED_TRACE(byReference ? "set" : "let");
    auto se = com::MakeObject<SmartEntry>();
    se->Initialize(host.App());
    const Variant dictionary = Doc(kDictionary);
    if (byReference) com::PutRef(se, "FieldDictionary", dictionary);
    else com::Put(se, "FieldDictionary", dictionary);
    // Compares the pointers, not the contents: the property must give back the very object that
    // was assigned.
    EXPECT_EQ(com::Get(se, "FieldDictionary").ToDispatch().get(), dictionary.ToDispatch().get());
    se->SetDefinition(Doc(R"(<smartentry><fields><field id="amount"/></fields></smartentry>)"));
    // An empty argument is accepted as well as a missing one or a boolean.
    se->LoadDefinition(Variant());
    EXPECT_EQ(se->GridModel().FindColumn("amount")->caption, "Amount");
  }
}

TEST_F(SmartEntryControlTest, StartingNeedsTheThemesLayoutFile) {
  auto se = com::MakeObject<SmartEntry>();
  // SetUp copied the layout file for the "default" theme alone, so no file is found under this
  // name. The fixture's control was started earlier and keeps the styles it had read.
  host.shell->Set("Theme", Variant("missing"));
  EXPECT_THROW(se->Initialize(host.App()), com::ComError);
  EXPECT_EQ(control->GridModel().Styles().at("style.statuserror.back"), "#F8D0D0");
}

// In IObjectSafety, bit 1 concerns untrusted callers and bit 2 untrusted data. So 3 means that
// both options are supported, and 1 that just the caller option is on at the start. The answer
// depends on the interface asked about: IDispatch has one, IUnknown gives E_NOINTERFACE.
TEST_F(SmartEntryControlTest, TheControlIsSafeForScriptsAndPageParameters) {
  com::ComPtr<IObjectSafety> safety;
  ASSERT_EQ(control->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(safety.put())), com::S_OK);
  std::uint32_t supported = 0, enabled = 0;
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(&com::IID_IDispatch, &supported, &enabled), com::S_OK);
  EXPECT_EQ(supported, 3u);
  EXPECT_EQ(enabled, 1u);
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(&com::IID_IUnknown, &supported, &enabled), com::E_NOINTERFACE);
}

}  // namespace
}  // namespace bvcontrols::test
