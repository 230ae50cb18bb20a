// The custom-field handlers on a destination with three donor fields (a text, a drop list with
// stored values and data, a number): values by type in every pass, new list values, and storing
// an edited definition — a caption change keeps the data, a type change rebuilds the lookup
// table, its code-list entry and the column, a failure midway changes nothing, and nothing is
// stored without the application or the right.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "com/convert.h"
#include "handler_fixture.h"
#include "host/Application.h"
#include "importhandlers/CustomFieldHandler.h"
#include "importhandlers/LibraryState.h"
#include "procedures/accessors.h"

namespace bvhandler {
namespace {

// The core's services object as far as the handlers use it.
class ProviderServices : public com::Object {
 public:
  int resets = 0;
  void ResetCodes() { ++resets; }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<ProviderServices>("ProviderServices").Method("ResetCodes", &ProviderServices::ResetCodes).Done();
    return t;
  }
};

class CustomFieldTest : public HandlerTest {
 protected:
  void SetUp() override {
    Exec(in, {"CREATE TABLE Donors (ID LONG, Note TEXT(50), Kind TEXT(50), Amount TEXT(20), Seen TEXT(20), "
              "Joined TEXT(20), Vip TEXT(5))",
              "INSERT INTO Donors VALUES (1, 'hello', 'Gold', '12.50', '3/15/2012', '3/15/2012', 'yes')",
              "INSERT INTO Donors VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL)",
              "INSERT INTO Donors VALUES (3, 'x', 'GOLD', 'abc', 'soon', 'soon', 'no')",
              "INSERT INTO Donors VALUES (4, 'y', 'Silver', '7', NULL, NULL, NULL)",
              "INSERT INTO Donors VALUES (5, 'z', NULL, '2,5', NULL, NULL, NULL)",
              "INSERT INTO Donors VALUES (6, 'w', NULL, '1,234.50', NULL, NULL, NULL)"});
    Exec(out, {"CREATE TABLE donor_field_metadata (id LONG, [type] LONG, caption TEXT(50), description TEXT(50), "
               "visible BIT, [order] LONG, FKCategory LONG, [default] TEXT(50))",
               "CREATE TABLE donor_field_categories (Id LONG, [order] LONG)",
               "INSERT INTO donor_field_categories VALUES (1, 1)",
               "INSERT INTO donor_field_metadata VALUES (1, 1, 'Note', '', 1, 3, 1, '')",
               "INSERT INTO donor_field_metadata VALUES (2, 2, 'Kind', '', 1, 1, 1, '')",
               "INSERT INTO donor_field_metadata VALUES (3, 7, 'Amount', '', 1, 2, 1, '')",
               "INSERT INTO donor_field_metadata VALUES (4, 4, 'Joined', '', 0, 4, 1, '')",
               "CREATE TABLE donor_list_custom2 (id COUNTER PRIMARY KEY, [value] TEXT(50), description TEXT(50), "
               "[order] LONG, [default] BIT, visible BIT)",
               "INSERT INTO donor_list_custom2 ([value], description, [order], [default], visible) VALUES ('', '', 1, 1, 1)",
               "INSERT INTO donor_list_custom2 ([value], description, [order], [default], visible) VALUES ('Gold', '', 4, 0, 1)",
               "CREATE TABLE donor_lists (id COUNTER PRIMARY KEY, displayName TEXT(50), [key] TEXT(50), tablename "
               "TEXT(50), [system] BIT, [readonly] BIT, special BIT, defaultValue LONG, emptyValue LONG, "
               "updateQuery1 TEXT(200))",
               "INSERT INTO donor_lists (displayName, [key], tablename, [system], [readonly], special, defaultValue, "
               "emptyValue, updateQuery1) VALUES ('Custom2', 'custom2', 'donor_list_custom2', 1, 1, 1, 0, 1, 'q')",
               "CREATE TABLE donor_donors (id COUNTER PRIMARY KEY, custom1 TEXT(50), FKcustom1 LONG, FKcustom2 LONG, "
               "custom2 TEXT(50), custom3 TEXT(50), custom4 TEXT(50))",
               "INSERT INTO donor_donors (custom1, FKcustom2, custom3) VALUES ('kept', 2, '5')"});
    services->resets = 0;
    app->modules->Register("Provider", services);
    app->security->allowAll = true;
    handler->Reset();
    handler->SetDestinationDSN(Variant(out));
    handler->OnInitialize(Variant(static_cast<com::IDispatch*>(app.get())));
  }
  void TearDown() override { benivo::modQuorvane::SetApplication({}); }

  Variant Field(std::int32_t field, std::int32_t row, const std::string& p3) {
    return Value(*handler, Context(out), SourceOn(row), "CUSTOM::cf::DONORS::" + p3 + "::" + std::to_string(field), p3);
  }
  cCustomField& Cached(std::int32_t field) {
    handler->Fields();
    return *dynamic_cast<cCustomField*>(handler->Item(Variant(std::to_string(field))).ToDispatch().get());
  }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<ProviderServices> services = com::MakeObject<ProviderServices>();
  com::ComPtr<cCustomHandler> handler = com::MakeObject<cCustomHandler>();
};

TEST_F(CustomFieldTest, ValuesTakeTheStoredFormOfTheFieldsType) {
  // Besides the fixture's fields: a drop edit with a stored value and a check box.
  Exec(out, {"INSERT INTO donor_field_metadata VALUES (5, 3, 'Tier', '', 1, 5, 1, '')",
             "INSERT INTO donor_field_metadata VALUES (6, 6, 'Vip', '', 1, 6, 1, '')",
             "CREATE TABLE donor_list_custom5 (id COUNTER PRIMARY KEY, [value] TEXT(50), description TEXT(50), "
             "[order] LONG, [default] BIT, visible BIT)",
             "INSERT INTO donor_list_custom5 ([value], description, [order], [default], visible) VALUES ('', '', 1, 1, 1)",
             "INSERT INTO donor_list_custom5 ([value], description, [order], [default], visible) VALUES ('Gold', '', 2, 0, 1)"});
  Variant node;
  handler->Init(node, 3);
  struct Case {
    std::int32_t field, row;
    const char* p3;
    const char* expected;  // display text; "<empty>" for Empty
  } cases[] = {
      {1, 1, "NOTE", "hello"},      {1, 2, "NOTE", ""},           {1, 1, "|static|fixed", "FIXED"},
      {2, 1, "KIND", "2"},          {2, 3, "KIND", "2"},          {2, 2, "KIND", "0"},  // stored, other case, Null (no entry)
      {2, 4, "KIND", "3"},          {2, 4, "KIND", "3"},          // added once
      {3, 1, "AMOUNT", "12.5"},     {3, 3, "AMOUNT", "0"},        {3, 2, "AMOUNT", "0"},  // the US form read
      {3, 5, "AMOUNT", "0"},        {3, 6, "AMOUNT", "1234.5"},  // "2,5" is no number, though CDbl reads 25
      {4, 1, "JOINED", "3/15/2012"}, {4, 3, "JOINED", "<empty>"}, {4, 2, "JOINED", "<empty>"},
      // A drop edit answers the value as its table holds it, adding one it lacks; Null is "".
      {5, 3, "KIND", "Gold"},       {5, 2, "KIND", ""},           {5, 4, "KIND", "Silver"},
      {6, 1, "VIP", "Yes"},         {6, 3, "VIP", "No"},          {6, 2, "VIP", "No"},
  };
  for (const auto& c : cases) {
    const Variant v = Field(c.field, c.row, c.p3);
    EXPECT_EQ(v.IsEmpty() ? std::string("<empty>") : v.ToDisplayString(), c.expected) << c.field << " " << c.p3 << " row " << c.row;
  }
  EXPECT_EQ(Rows(out, "SELECT id, [value], [default], visible, [order] FROM donor_list_custom2 ORDER BY id"),
            (std::vector<std::string>{"1||1|1|1", "2|Gold|0|1|4", "3|Silver|0|1|5"}));
  EXPECT_EQ(Rows(out, "SELECT id, [value], [order] FROM donor_list_custom5 ORDER BY id"),
            (std::vector<std::string>{"1||1", "2|Gold|2", "3|Silver|3"}));
  // A key that names no field fails in transfer; a short text fails in every pass.
  EXPECT_THROW(Field(9, 1, "NOTE"), com::ComError);
  EXPECT_THROW(Value(*handler, Context(out), SourceOn(1), "CUSTOM::cf::DONORS::NOTE", "NOTE"), com::ComError);
}

TEST_F(CustomFieldTest, NumbersAndDatesReadInTheUsFormUnderOtherSettings) {
  Variant node;
  handler->Init(node, 3);
  com::RegionalSettings german;
  german.decimalSeparator = german.currencyDecimalSeparator = ",";
  german.thousandsSeparator = german.currencyThousandsSeparator = ".";
  german.dateSeparator = ".";
  german.dateOrder = "DMY";
  com::ScopedRegional scope(german);
  EXPECT_DOUBLE_EQ(Field(3, 1, "AMOUNT").ToDouble(), 12.5);  // "12.50"
  EXPECT_DOUBLE_EQ(Field(3, 6, "AMOUNT").ToDouble(), 1234.5);  // "1,234.50"
  EXPECT_DOUBLE_EQ(Field(3, 5, "AMOUNT").ToDouble(), 2.5);  // "2,5", the regional form
  const com::DateParts day = com::PartsFromDate(Field(4, 1, "JOINED").ToDate().days);  // "3/15/2012"
  EXPECT_EQ(day.year * 10000 + day.month * 100 + day.day, 20120315);
}

TEST_F(CustomFieldTest, OtherPassesAndIgnoredSourcesGiveTheEmptyValueOfTheType) {
  Variant node;
  handler->Init(node, 3);
  handler->Fields();
  // An ignored source stores no edited definition, even in the transfer pass.
  Cached(1).SetCaption("Remark");
  const std::pair<std::int32_t, const char*> ignored[] = {{1, ""}, {2, "0"}, {3, "0"}};
  for (const auto& [field, expected] : ignored) EXPECT_EQ(Field(field, 1, "?IGNORE?").ToDisplayString(), expected) << field;
  EXPECT_TRUE(Field(4, 1, "?IGNORE?").IsEmpty());  // a hidden field
  EXPECT_TRUE(Cached(1).Dirty);
  EXPECT_EQ(Rows(out, "SELECT caption FROM donor_field_metadata WHERE id = 1"), std::vector<std::string>{"Note"});
  handler->Init(node, 2);
  EXPECT_EQ(Field(1, 1, "NOTE").ToDisplayString(), "hello");
  EXPECT_EQ(Field(3, 3, "AMOUNT").ToDisplayString(), "0");
  EXPECT_EQ(Field(3, 1, "AMOUNT").ToDisplayString(), "12.50");
  EXPECT_TRUE(Field(9, 1, "NOTE").IsEmpty());
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_list_custom2"), std::vector<std::string>{"2"});
}

TEST_F(CustomFieldTest, ReloadingMergesKnownFieldsAndReadsEachVisibleListAgain) {
  cCustomField& kind = Cached(2);
  kind.SetCaption("Edited");
  kind.ListItems()->Clear();
  handler->LoadFields();
  EXPECT_EQ(&Cached(2), &kind);  // the cached object stays, with its own list
  EXPECT_EQ(kind.Caption(), "Kind");
  EXPECT_FALSE(kind.Dirty);
  EXPECT_EQ(kind.ListItems()->Count(), 0u);
  // The list of a visible list field is read on every load, so a lost lookup table fails it.
  Exec(out, {"DROP TABLE donor_list_custom2"});
  EXPECT_THROW(handler->LoadFields(), com::ComError);
}

// An edited definition is stored only by a transfer value of its field: an ignored source, another
// pass or another field's value leave it dirty and the database as it was.
TEST_F(CustomFieldTest, ADirtyDefinitionWithoutATransferValueIsNeverStored) {
  Cached(2).SetCaption("Never stored");
  Variant node;
  const struct {
    std::int16_t pass;
    std::int32_t field;
    const char* p3;
  } cases[] = {{3, 2, "?IGNORE?"}, {2, 2, "KIND"}, {1, 2, "KIND"}, {3, 1, "NOTE"}};
  for (const auto& c : cases) {
    handler->Init(node, c.pass);
    Field(c.field, 1, c.p3);
    EXPECT_TRUE(Cached(2).Dirty) << c.pass << " " << c.p3;
  }
  EXPECT_EQ(Rows(out, "SELECT caption FROM donor_field_metadata WHERE id = 2"), std::vector<std::string>{"Kind"});
}

TEST_F(CustomFieldTest, ACaptionChangeOnlyUpdatesTheDefinition) {
  Variant node;
  handler->Init(node, 3);
  cCustomField& kind = Cached(2);
  kind.SetCaption("Kind of donor");
  kind.SetVisible(false);
  EXPECT_EQ(Field(2, 1, "KIND").ToInt32(), 2);
  EXPECT_FALSE(kind.Dirty);
  // The other visible fields keep their order (Amount 1, Note 2), the saved one follows, the hidden last.
  EXPECT_EQ(Rows(out, "SELECT id, caption, visible, [order], FKCategory FROM donor_field_metadata ORDER BY id"),
            (std::vector<std::string>{"1|Note|1|2|1", "2|Kind of donor|0|3|1", "3|Amount|1|1|1", "4|Joined|0|4|1"}));
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_list_custom2"), std::vector<std::string>{"2"});
  EXPECT_EQ(Rows(out, "SELECT custom1, FKcustom2 FROM donor_donors"), std::vector<std::string>{"kept|2"});
  EXPECT_EQ(services->resets, 0);
}

TEST_F(CustomFieldTest, ATypeChangeRebuildsTheListAndResetsTheColumn) {
  Variant node;
  handler->Init(node, 3);
  // The drop list becomes a text: its lookup table and code-list entry go, the column is emptied.
  Cached(2).SetFieldType(1);
  EXPECT_EQ(Field(2, 1, "KIND").ToDisplayString(), "Gold");
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_lists"), std::vector<std::string>{"0"});
  EXPECT_THROW(Rows(out, "SELECT * FROM donor_list_custom2"), com::ComError);
  EXPECT_EQ(Rows(out, "SELECT custom2, custom1 FROM donor_donors"), std::vector<std::string>{"|kept"});
  // The text becomes a drop list: a new lookup table with its blank row, its entry, the column at 1.
  Cached(1).SetFieldType(2);
  EXPECT_EQ(Field(1, 1, "NOTE").ToInt32(), 2);
  EXPECT_EQ(Rows(out, "SELECT id, [value], [order], [default], visible FROM donor_list_custom1 ORDER BY id"),
            (std::vector<std::string>{"1||1|1|1", "2|hello|2|0|1"}));
  EXPECT_EQ(Rows(out, "SELECT displayName, [key], tablename, [system], [readonly], special, defaultValue, emptyValue, "
                      "updateQuery1 FROM donor_lists"),
            std::vector<std::string>{"Custom1|custom1|donor_list_custom1|1|1|1|0|1|UPDATE donor_donors SET FKCustom1 = "
                                     "## WHERE FKCustom1=%%;"});
  EXPECT_EQ(services->resets, 2);
}

TEST_F(CustomFieldTest, AFailedSaveChangesNothingAndLeavesTheFieldDirty) {
  Variant node;
  handler->Init(node, 3);
  // Field 4 becomes a drop list, but donor_donors has no FKcustom4 column: the last step fails.
  Cached(4).SetFieldType(2);
  Cached(4).SetCaption("Joined on");
  const auto before = Rows(out, "SELECT id, [type], caption, [order] FROM donor_field_metadata ORDER BY id");
  EXPECT_THROW(Field(4, 1, "JOINED"), com::ComError);
  EXPECT_TRUE(Cached(4).Dirty);
  EXPECT_EQ(Rows(out, "SELECT id, [type], caption, [order] FROM donor_field_metadata ORDER BY id"), before);
  EXPECT_EQ(Rows(out, "SELECT [key] FROM donor_lists"), std::vector<std::string>{"custom2"});
  EXPECT_THROW(Rows(out, "SELECT * FROM donor_list_custom4"), com::ComError);
}

TEST_F(CustomFieldTest, NothingIsStoredWithoutTheApplicationOrTheRight) {
  Variant node;
  handler->Init(node, 3);
  Cached(2).SetFieldType(1);
  app->security->allowAll = false;
  EXPECT_THROW(Field(2, 1, "KIND"), com::ComError);
  benivo::modQuorvane::SetApplication({});
  EXPECT_THROW(Field(2, 1, "KIND"), com::ComError);
  EXPECT_TRUE(Cached(2).Dirty);
  EXPECT_EQ(Rows(out, "SELECT [type] FROM donor_field_metadata WHERE id = 2"), std::vector<std::string>{"2"});
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_list_custom2"), std::vector<std::string>{"2"});
}

TEST_F(CustomFieldTest, TheStatementsOfATypeChangeAreThoseOfTheDestinationsDialect) {
#ifdef BV_HAS_PG
  const std::string yes = "1";
  const std::string create =
      "CREATE TABLE donor_list_custom1 (id INT IDENTITY(1,1), [value] NVARCHAR(50) NOT NULL DEFAULT '', [description] "
      "NTEXT NOT NULL DEFAULT '', [order] INT DEFAULT 0, [default] BIT NOT NULL, [visible] BIT NOT NULL, CONSTRAINT "
      "donor_list_custom1_primarykey PRIMARY KEY(Id) )";
#else
  const std::string yes = "-1";
  const std::string create =
      "CREATE TABLE donor_list_custom1 (id IDENTITY(1,1), [value] TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\", "
      "[description] MEMO WITH COMPRESSION NOT NULL DEFAULT \"\", [order] INT DEFAULT 0, [default] YESNO, [visible] "
      "YESNO, CONSTRAINT MultiConstraint PRIMARY KEY(Id) )";
#endif
  Variant node;
  handler->Init(node, 3);
  Cached(1).SetFieldType(2);
  std::vector<std::string> log;
  LogStatementsForTesting(&log);
  EXPECT_EQ(Field(1, 1, "NOTE").ToInt32(), 2);
  LogStatementsForTesting(nullptr);
  const std::vector<std::string> expected = {
      "SELECT * FROM donor_field_metadata WHERE NOT [Visible] = 0 AND Id<>1 ORDER BY [Order]",
      "UPDATE donor_field_metadata SET [Order] = 1 WHERE Id = 2",
      "UPDATE donor_field_metadata SET [Order] = 2 WHERE Id = 3",
      "SELECT * FROM donor_field_metadata WHERE Visible=0 AND Id<>1 ORDER BY [Order]",
      "UPDATE donor_field_metadata SET [Order] = 4 WHERE Id = 4",
      "SELECT [type] FROM donor_field_metadata WHERE [id]=1",
      "UPDATE donor_field_metadata SET [type]=2, [caption]='Note', [description]='', [visible]=" + yes +
          ", [order]=3, [FKCategory]=1, [default]='' WHERE [id]=1",
      "DROP table donor_list_custom1",
      create,
      "CREATE UNIQUE INDEX [idx_value] ON donor_list_custom1 ([value])",
      "INSERT INTO donor_list_custom1 ([value], [description], [order], [default], [visible]) VALUES ('','',1," +
          yes + "," + yes + ")",
      "DELETE FROM donor_lists WHERE [key] = 'custom1'",
      "INSERT INTO donor_lists ([displayName],[key],[tablename],[system],[readonly],[special],[defaultValue],"
      "[emptyValue],[updateQuery1]) VALUES ('Custom1','custom1','donor_list_custom1'," + yes + "," + yes + "," + yes +
          ",0,1,'UPDATE donor_donors SET FKCustom1 = ## WHERE FKCustom1=%%;')",
      "UPDATE donor_donors SET FKcustom1=1",
      "SELECT Max([Order]) FROM donor_list_custom1",
      "INSERT INTO donor_list_custom1 ([value], [description], [default], [visible], [order]) VALUES ('hello', '', 0, " +
          yes + ",2)",
      "SELECT @@IDENTITY",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(CustomFieldTest, GiftFieldsHaveTheirOwnTablesAndCache) {
  Exec(out, {"CREATE TABLE donor_field_gifts_metadata (id LONG, [type] LONG, caption TEXT(50), description TEXT(50), "
             "visible BIT, [order] LONG, FKCategory LONG, [default] TEXT(50))",
             "CREATE TABLE donor_field_gifts_categories (Id LONG, [order] LONG)",
             "INSERT INTO donor_field_gifts_categories VALUES (1, 1)",
             "INSERT INTO donor_field_gifts_metadata VALUES (2, 1, 'Campaign', '', 1, 1, 1, '')",
             "INSERT INTO donor_field_gifts_metadata VALUES (5, 1, 'Hidden', '', 0, 2, 1, '')",
             "CREATE TABLE donor_gifts (id COUNTER PRIMARY KEY, custom2 TEXT(50), FKcustom2 LONG)",
             "INSERT INTO donor_gifts (custom2, FKcustom2) VALUES ('old', 0)"});
  auto gifts = com::MakeObject<cCustomDonationHandler>();
  gifts->Reset();
  Variant node;
  gifts->Init(node, 3);
  gifts->SetDestinationDSN(Variant(out));
  EXPECT_EQ(gifts->Count(), 0);
  auto* field = dynamic_cast<cCustomField*>(gifts->Fields()->Item(std::string_view("2")).ToDispatch().get());
  ASSERT_TRUE(field);
  EXPECT_TRUE(field->IsDonationType);
  EXPECT_EQ(gifts->Count(), 2);
  EXPECT_EQ(Cached(2).Caption(), "Kind");  // the donor handler's field 2 is another
  field->SetFieldType(2);
  EXPECT_EQ(Value(*gifts, Context(out), SourceOn(1), "CUSTOM::g::GIFTS::KIND::2", "KIND").ToInt32(), 2);
  EXPECT_EQ(Rows(out, "SELECT [value] FROM donor_list_gifts_custom2 ORDER BY id"), (std::vector<std::string>{"", "Gold"}));
  EXPECT_EQ(Rows(out, "SELECT [key], tablename, displayName, updateQuery1 FROM donor_lists WHERE [key] = 'gifts_custom2'"),
            std::vector<std::string>{"gifts_custom2|donor_list_gifts_custom2|Custom2|UPDATE donor_gifts SET FKCustom2 = ## "
                                     "WHERE FKCustom2=%%;"});
  EXPECT_EQ(Rows(out, "SELECT FKcustom2 FROM donor_gifts"), std::vector<std::string>{"1"});
  EXPECT_EQ(Rows(out, "SELECT id, [order] FROM donor_field_gifts_metadata ORDER BY id"),
            (std::vector<std::string>{"2|1", "5|2"}));
  EXPECT_EQ(Rows(out, "SELECT COUNT(*) FROM donor_list_custom2"), std::vector<std::string>{"2"});  // the donors' list
}

// The statement that creates `table` in a new database, as the program's schema writes it: the Jet
// template's description, or the server schema's install statements.
std::string SchemaCreate(const std::string& table) {
#ifdef BV_HAS_PG
  const char *file = "/data-schema-sql.xml", *end = "</table>";
#else
  const char *file = "/datastore-jet.sql", *end = ";";
#endif
  std::ifstream in(std::string(BV_DATASTORE_DATA) + file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string schema = text.str(), head = "CREATE TABLE " + table + " (";
  const auto at = schema.find(head);
  if (at == std::string::npos) return {};
  return schema.substr(at, schema.find(end, at) - at);
}

// Drop lists whose tables are made as a new database makes them: no blank first row, the first
// entry id 1, values of up to 100 characters. Every entry is found in any case, a missing one is
// added once, an empty cell names no entry and adds none.
TEST_F(CustomFieldTest, ListsOfANewDatabaseAreReadWhole) {
  const std::string level = SchemaCreate("donor_list_custom100"), tier = SchemaCreate("donor_list_custom5");
  ASSERT_FALSE(level.empty());
  ASSERT_FALSE(tier.empty());
  Exec(out, {level.c_str(), tier.c_str(),
             "INSERT INTO donor_list_custom100 ([value], [description], [order], [default], visible) VALUES ('Gold', '', 1, 0, 1)",
             "INSERT INTO donor_list_custom5 ([value], [description], [order], [default], visible) VALUES ('Gold', '', 1, 0, 1)",
             "INSERT INTO donor_field_metadata VALUES (100, 2, 'Level', '', 1, 5, 1, '')",
             "INSERT INTO donor_field_metadata VALUES (5, 3, 'Tier', '', 1, 6, 1, '')"});
  const std::string longest(100, 'L');
  Exec(in, {("INSERT INTO Donors (ID, Kind) VALUES (7, '" + longest + "')").c_str(),
            "INSERT INTO Donors (ID, Kind) VALUES (8, '')", "INSERT INTO Donors (ID, Kind) VALUES (9, '   ')"});
  Variant node;
  handler->Init(node, 3);
  const struct {
    std::int32_t field, row;
    const char* p3;
    const char* expected;  // display text
  } cases[] = {
      {100, 1, "KIND", "1"}, {100, 3, "KIND", "1"},  // the first entry, in its case and another
      {100, 4, "KIND", "2"}, {100, 4, "KIND", "2"},  // added once
      {100, 2, "KIND", "0"}, {100, 8, "KIND", "0"}, {100, 9, "KIND", "0"},  // Null, empty, blank: no entry
      {100, 1, "?IGNORE?", "0"}, {100, 7, "KIND", "3"},
      {5, 3, "KIND", "Gold"}, {5, 4, "KIND", "Silver"}, {5, 8, "KIND", ""}, {5, 9, "KIND", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Field(c.field, c.row, c.p3).ToDisplayString(), c.expected) << c.field << " " << c.p3 << " row " << c.row;
  EXPECT_EQ(Rows(out, "SELECT id, [value], [order] FROM donor_list_custom100 ORDER BY id"),
            (std::vector<std::string>{"1|Gold|1", "2|Silver|2", "3|" + longest + "|3"}));
  EXPECT_EQ(Rows(out, "SELECT id, [value], [order] FROM donor_list_custom5 ORDER BY id"),
            (std::vector<std::string>{"1|Gold|1", "2|Silver|2"}));
}

}  // namespace
}  // namespace bvhandler
