// The map-file loader: the object tree a map becomes, and every message of a map that breaks
// the format, with its chain of context lines, as golden texts.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/registry.h"
#include "fixture.h"
#include "handlers.h"
#include "source_fixture.h"
#ifdef TARVEX_WITH_HANDLERS
#include "importhandlers/Register.h"
#endif
#include "tarvex/Importer.h"
#include "tarvex/MapLoader.h"
#include "tarvex/MapObjects.h"

namespace tarvex {
namespace {

using tarvex_test::WriteFile;

// Load builds a new context each time, so one test can load many maps without their names
// colliding. `path` and `context` always belong to the latest Load.
class LoaderTest : public ::testing::Test {
 protected:
  // Loads `body` (the children of `import` after source and destination); answers the error's
  // description, or "" when the load succeeded.
  std::string Load(const std::string& body, const std::string& source = "<source type='ACCESS' connstr='in'/>") {
    context = com::MakeObject<Importer>()->CreateImportContext();
    path = WriteFile(dir, "map.xml", "<import>" + source + "<destination type='ACCESS' connstr='out'/>" + body + "</import>");
    // This step only reads the file. Maps that break the format still pass it, and their errors
    // come from LoadImportMap below.
    EXPECT_EQ(context->LoadMapFile(path), 0);
    try {
      LoadImportMap(*context);
    } catch (const com::ComError& e) {
      return e.description();
    }
    return {};
  }
  // `i` counts from 1. The cast is unchecked and relies on the collection holding xSource objects.
  // The reference is borrowed from `context`, so the next Load leaves it dangling and it has to be
  // fetched again.
  xSource& Source(std::size_t i) { return *static_cast<xSource*>(context->Sources().Item(i).ToDispatch().get()); }
  // Reads `path`, so it is right only after the Load whose message it is compared with.
  std::string Top() const { return "Parsing map file '" + path + "'... \r\nIterating through all <sourcedata> elements... \r\n"; }

  testing_support::TempDir dir;
  std::string path;
  com::ComPtr<ImportContext> context;
};

// Each element on the way down adds one context line, and the message comes last. The context line
// is not always the tag from the map: an <updatefield> appears as "cfield". Attribute names depend
// on letter case, so a source with Name instead of name counts as unnamed. Several rows lack
// exactly one attribute, which ties each message to its own check.
TEST_F(LoaderTest, TheMapFilesMessagesWithTheirContextLines) {
  // Shared start of the rows whose source is named D; rows with an unnamed or differently named
  // source spell the line out.
  const std::string src = "In <sourcedata name='D'... \r\n";
  struct Case {
    std::string body, chain;
  } cases[] = {
      {"<sourcedata type='TABLE'/>", "In <sourcedata name=''... \r\n--> SourceData's node must contain a name attribute <--"},
      {"<sourcedata Name='D' type='TABLE'/>", "In <sourcedata name=''... \r\n--> SourceData's node must contain a name attribute <--"},
      {"<sourcedata name='D'/>", src + "--> SourceData's node must contain a Type attribute <--"},
      {"<sourcedata name='D' type='T'><subsourcedata type='T' destination=''/></sourcedata>",
       src + "In <subsourcedata name=''... \r\n--> Table's node must contain a name attribute <--"},
      {"<sourcedata name='D' type='T'><subsourcedata name='S' destination=''/></sourcedata>",
       src + "In <subsourcedata name='S'... \r\n--> SourceData's node must contain a Type attribute <--"},
      {"<sourcedata name='D' type='T'><subsourcedata name='S' type='T'/></sourcedata>",
       src + "In <subsourcedata name='S'... \r\n--> SourceData's node must contain a Destination attribute <--"},
      {"<sourcedata name='D' type='T'><table/></sourcedata>",
       src + "In <table name=''... \r\n--> Table's node must contain a name attribute <--"},
      {"<sourcedata name='D' type='T'><query table='x'/></sourcedata>",
       src + "In <query name=''... \r\n--> Query's node must contain a name attribute <--"},
      {"<sourcedata name='D' type='T'><query name='Q' table='' query=''/></sourcedata>",
       src + "In <query name='Q'... \r\n--> Query's node must contain a table or query attribute <--"},
      {"<sourcedata name='D' type='T'><condition><updatefield type='INTEGER' operator='=' logic=''/></condition></sourcedata>",
       src + "In <condition... \r\nIn <cfield name=''... \r\n--> Condition's field node must contain a name attribute <--"},
      {"<sourcedata name='D' type='T'><condition><updatefield name='ID' operator='=' logic=''/></condition></sourcedata>",
       src + "In <condition... \r\nIn <cfield name='ID'... \r\n--> Condition's field node must contain a type attribute <--"},
      {"<sourcedata name='D' type='T'><condition><updatefield name='ID' type='INTEGER' logic=''/></condition></sourcedata>",
       src + "In <condition... \r\nIn <cfield name='ID'... \r\n--> Condition's field node must contain a Operator attribute <--"},
      {"<sourcedata name='D' type='T'><condition><updatefield name='ID' type='INTEGER' operator='='/></condition></sourcedata>",
       src + "In <condition... \r\nIn <cfield name='ID'... \r\n--> Condition's field node must contain a Logic attribute <--"},
      {"<sourcedata name='D' type='T'><table name='t'><test><testfield lhshandler='a' rhshandler='b' operator='==' logic=''/></test></table></sourcedata>",
       src + "In <table name='t'... \r\nIn <test... \r\nIn <testfield name=''... \r\n--> Test's field node must contain a type attribute <--"},
      {"<sourcedata name='D' type='T'><table name='t'><test><testfield type='STRING' rhshandler='b' operator='==' logic=''/></test></table></sourcedata>",
       src + "In <table name='t'... \r\nIn <test... \r\nIn <testfield name=''... \r\n--> Test's field node must contain a lhs attribute <--"},
      {"<sourcedata name='D' type='T'><table name='t'><test><testfield type='STRING' lhshandler='a' operator='==' logic=''/></test></table></sourcedata>",
       src + "In <table name='t'... \r\nIn <test... \r\nIn <testfield name=''... \r\n--> Test's field node must contain a rhs attribute <--"},
      {"<sourcedata name='D' type='T'><table name='t'><test><testfield type='STRING' lhshandler='a' rhshandler='b' logic=''/></test></table></sourcedata>",
       src + "In <table name='t'... \r\nIn <test... \r\nIn <testfield name=''... \r\n--> Test's field node must contain a Operator attribute <--"},
      {"<sourcedata name='D' type='T'><table name='t'><test><testfield type='STRING' lhshandler='a' rhshandler='b' operator='=='/></test></table></sourcedata>",
       src + "In <table name='t'... \r\nIn <test... \r\nIn <testfield name=''... \r\n--> Condition's field node must contain a Logic attribute <--"},
      {"<sourcedata name='D' type='T'><trace description='x'><tracefield/></trace></sourcedata>",
       src + "In <trace description='x'... \r\nIn <tracefield name=''... \r\n--> Condition's field node must contain a name attribute <--"},
      {"<sourcedata name='Donors' type='T'><table name='donor'><field name='First'/></table></sourcedata>",
       "In <sourcedata name='Donors'... \r\nIn <table name='donor'... \r\nIn <field name='First'... \r\n--> Table's field node must contain a type attribute <--"},
      // The source's fields are read before its tables, wherever the map writes them.
      {"<sourcedata name='D' type='T'><table name='t'><field name='B'/></table><field name='A'/></sourcedata>",
       src + "In <field name='A'... \r\n--> Table's field node must contain a type attribute <--"},
      {"<sourcedata name='D' type='T'><table name='t'><field name='' type='STRING'/></table></sourcedata>",
       src + "In <table name='t'... \r\nIn <field name=''... \r\n--> Table's field node must contain a name attribute <--"},
      {"<sourcedata name='D' type='T'><parser handler='field::D::A' type='ADDRESS'/></sourcedata>",
       src + "In <parser name=''... \r\n--> Table's field node must contain a name attribute <--"},
      {"<sourcedata name='D' type='T'><parser name='p' type='ADDRESS'/></sourcedata>",
       src + "In <parser name='p'... \r\n--> Table's field node must contain a handler attribute <--"},
      {"<sourcedata name='D' type='T'><parser name='p' handler='field::D::A'/></sourcedata>",
       src + "In <parser name='p'... \r\n--> Table's field node must contain a type attribute <--"},
      {"<sourcedata name='D' type='T'><parser name='p' handler='field::D::A' type='phone'/></sourcedata>",
       src + "In <parser name='p'... \r\n--> Parser: phone not implemented. <--"},
      {"<sourcedata name='D' type='T'><table name='t'><field name='A' type='STRING' handler='field::D'/></table></sourcedata>",
       src + "In <table name='t'... \r\nIn <field name='A'... \r\nParsing handler: value='field::D'... \r\n"
             "--> Syntax for field handler is 'field::table::<fieldname>'. <--"},
      {"<sourcedata name='D' type='T'><table name='t'/><table name='T'/></sourcedata>",
       src + "In <table name='T'... \r\nThis key is already associated with an element of this collection"},
      {"<sourcedata name='D' type='T'><table name='tbl]x'/></sourcedata>",
       src + "In <table name='tbl]x'... \r\n--> A name in the map file cannot hold \"]\": tbl]x <--"},
      {"<sourcedata name='D' type='T'><table name='t'><field name='[a]b]' type='STRING'/></table></sourcedata>",
       src + "In <table name='t'... \r\nIn <field name='[a]b]'... \r\n--> A name in the map file cannot hold \"]\": [a]b] <--"},
  };
  for (const auto& c : cases) {
    // Load gets its own statement because Top() needs the path it sets; inside one comparison the
    // order of the two calls would not be certain.
    auto got = Load(c.body);
    EXPECT_EQ(got, Top() + c.chain) << c.body;
  }
  // The source element is checked before the loader starts on <sourcedata>, so the chain has the
  // map line but no "Iterating" line, and Top() cannot be used.
  auto got = Load("", "<source type='ACCESS' connstr=''/>");
  EXPECT_EQ(got, "Parsing map file '" + path + "'... \r\n--> Source's node must contain a connection string. <--");
  // "d" and "D" make the same key. The context line names the second one, the element that could
  // not be added.
  got = Load("<sourcedata name='d' type='T'/><sourcedata name='D' type='T'/>");
  EXPECT_EQ(got, Top() + "In <sourcedata name='D'... \r\nThis key is already associated with an element of this collection");
}

TEST_F(LoaderTest, AMapBecomesTheContextsTreeOfObjects) {
  // One large map covers many elements at once. Their order is mixed on purpose for the checks
  // below: a source field stands between tables, and two <update> elements sit in one table. An
  // empty answer means that even the odd values in it, such as size='abc' and the handler
  // 'nope::x', did not stop the load.
  ASSERT_EQ(Load("<sourcedata name='Donors' type='table' keyfield='ID' range='1-10'>"
                 "<table name='donor'><field name='Last' type='STRING' size='abc' handler='field::donors::Last' required='AtLeastOne'/>"
                 "<update action='add'><updatefield name='ID' type='INTEGER' operator='=' logic='' handler='field::donors::ID'/>"
                 "<updatefield name='ID' type='STRING' operator='=' logic=''/>"
                 "<updatefield name='Bad' type='STRING' operator='=' logic='' handler='nope::x'/></update>"
                 "<update action='update'/></table>"
                 "<field name='ID' type='INTEGER' size='12.5'/>"
                 "<table name='gift' updateonly='1' enabled='no'/><table name='note' updateonly='abc' enabled='false'/>"
                 "<subsourcedata name='Gifts' type='query' destination=''/>"
                 "<query name='q' table='tblDonor'/>"
                 "<parser name='addr' type='address' handler='field::donors::Address'/>"
                 "</sourcedata><sourcedata name='c' key='abc' type='OUTLOOK_CONTACTS'/>"
                 "<sourcedata name='[Sheet1$]' type='TABLE'/>"),
            "");
  ASSERT_EQ(context->Sources().Count(), 3u);
  // The key is the name in capitals; the brackets and the dollar sign stay part of it.
  EXPECT_EQ(Source(3).Key, "[SHEET1$]");
  auto& donors = Source(1);
  EXPECT_EQ(donors.Key, "DONORS");
  EXPECT_EQ(donors.KeyField, "ID");
  EXPECT_EQ(donors.Range, "1-10");
  // An explicit key attribute takes the place of the name: the source is called c, but its key is
  // ABC.
  EXPECT_EQ(Source(2).Key, "ABC");
  EXPECT_EQ(Source(2).xType, sourceOutlookContacts);
  // Only the field written directly under the source counts here. Those inside <table> belong to
  // their table.
  ASSERT_EQ(donors.cFields.Count(), 1u);
  EXPECT_EQ(donors.cFields.At(1).SIZE, 12);  // rounded half to even
  ASSERT_EQ(donors.DestTables.Count(), 3u);
  auto& donor = donors.DestTables.At(1);
  EXPECT_EQ(donor.desc, "donor");
  EXPECT_TRUE(donor.isEnabled);
  EXPECT_FALSE(donor.UpdateOnly);
  auto& last = donor.cFields.At(1);
  // A size that is no number reads as 0 and does not fail the load.
  EXPECT_EQ(last.SIZE, 0);
  EXPECT_EQ(last.Required, 2);
  // The handler text is already parsed by the time the load ends, with the field name in capitals:
  // "field::donors::Last" gives LAST.
  EXPECT_EQ(last.Parse().type, handlerField);
  EXPECT_EQ(last.Parse().param2, "LAST");
  // Two update elements feed one condition; the repeated and the refused terms are left out.
  EXPECT_EQ(donor.Condition.Get().Action, 2);
  // Of three terms one is left. The second repeats the name ID and the third has a handler type
  // that is not recognised. Unlike a bad handler on a table's <field>, which fails the load, a bad
  // one on an <updatefield> just drops the term.
  ASSERT_EQ(donor.Condition.Get().cFields.Count(), 1u);
  // The type is that of the first ID, written as INTEGER, so the first term wins and the later
  // STRING one does not overwrite it.
  EXPECT_EQ(donor.Condition.Get().cFields.At(1).fldType, 3);
  // The two flags read their text differently. updateonly='1' is true, and 'abc' counts as false
  // without an error. enabled='no' switches a table off, while enabled='false' leaves it on.
  EXPECT_TRUE(donors.DestTables.At(2).UpdateOnly);
  EXPECT_FALSE(donors.DestTables.At(2).isEnabled);
  EXPECT_FALSE(donors.DestTables.At(3).UpdateOnly);
  EXPECT_TRUE(donors.DestTables.At(3).isEnabled);
  // A sub-source keeps its name as written for a key, unlike a source, whose key is put in
  // capitals.
  EXPECT_EQ(donors.SubSources.At(1).Key, "Gifts");
  EXPECT_EQ(donors.SubSources.At(1).xType, sourceQuery);
  EXPECT_EQ(donors.Queries.At(1).TableName, "tblDonor");
  EXPECT_EQ(donors.Parsers.At(1).ParseType, 1);
  // The donor table has no <test> element, so it must not appear to carry a test.
  EXPECT_FALSE(donor.Test.Has());
}

// The map's numbers (a size, a range's bounds, a Boolean written as a number) read as the map
// writes them, with a decimal point and a comma between thousands, on every machine: under a
// decimal comma the regional reading took "10.5" for 105 and "1,000" for 1.
TEST_F(LoaderTest, UnderADecimalCommaTheMapsNumbersReadAsTheMapWritesThem) {
  // Lives to the end of the test, so the checks of `recursive` after the loop run under the
  // decimal comma too.
  tarvex_test::GermanNumbers german;
  // In the first row 10.5 and 20.5 round to 10 and 20, while updateonly '0.5' is true because it
  // is not zero, so it is not rounded first. In the last row 3.5 rounds to 4, and a range without
  // a dash leaves the end at 0.
  struct Case {
    const char *size, *range, *updateOnly;
    int fieldSize, begin, end;
    bool only;
  } cases[] = {
      {"12.5", "10.5-20.5", "0.5", 12, 10, 20, true},  // halves to the even number
      {"1,000", "1,000-2,000", "0", 1000, 1000, 2000, false},
      {"7", "3.5", ",5", 7, 4, 0, false},  // a leading comma is no number: not Boolean text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    // A fatal check: if the load failed, there might be no source for the lines below to read.
    ASSERT_EQ(Load(std::string("<sourcedata name='Donors' type='table' range='") + c.range + "'>" +
                   "<field name='ID' type='INTEGER' size='" + c.size + "'/>" +
                   "<table name='donor' updateonly='" + c.updateOnly + "'/></sourcedata>"),
              "");
    // Taken anew in each round, since the Load above has replaced the context that owned the
    // previous source.
    auto& donors = Source(1);
    EXPECT_EQ(donors.cFields.At(1).SIZE, c.fieldSize);
    EXPECT_EQ(donors.BeginRecord, c.begin);
    EXPECT_EQ(donors.EndRecord, c.end);
    EXPECT_EQ(donors.DestTables.At(1).UpdateOnly, c.only);
  }
  ASSERT_EQ(Load("", "<source type='OUTLOOK' connstr='' recursive='0.5'/>"), "");
  // True is stored as -1, not 1, so comparing the flag with 1 would fail.
  EXPECT_EQ(context->Recursive(), -1);
  // The same ",5" that only turns updateonly into false is an error for the source's recursive
  // flag.
  EXPECT_NE(Load("", "<source type='OUTLOOK' connstr='' recursive=',5'/>"), "") << "no number in the map's form";
}

TEST_F(LoaderTest, TheSourceElementsTypesAndTheOutlookFlag) {
  // An empty connection string is accepted for Outlook, whereas the ACCESS source in the message
  // test is refused for it. The type names match in any letter case.
  ASSERT_EQ(Load("", "<source type='Outlook' connstr='' recursive='true'/>"), "");
  EXPECT_EQ(context->InDBType, dbOutlook);
  EXPECT_EQ(context->Recursive(), -1);
  ASSERT_EQ(Load("", "<source type='Excel' connstr='x'/>"), "");
  EXPECT_EQ(context->InDBType, dbExcel);
  // An unknown type does not fail; it becomes dbOther.
  ASSERT_EQ(Load("", "<source type='Oracle' connstr='x'/>"), "");
  EXPECT_EQ(context->InDBType, dbOther);
  // A recursive flag that is neither a Boolean word nor a number stops the load instead of falling
  // back to a default.
  EXPECT_NE(Load("", "<source type='OUTLOOK' connstr='' recursive='maybe'/>"), "");
}

// A context that keeps the loader's progress texts with their percentages.
class StatusContext : public ImportContext {
 public:
  // Keeps each report as "text|number" in the order received, so that one comparison covers the
  // wording, the numbers and the sequence.
  bool SetStatus(const std::string& msg, std::int16_t percentage) override {
    statuses.push_back(msg + "|" + std::to_string(percentage));
    return true;
  }
  std::vector<std::string> statuses;
};

// Each element's text comes before the element is read, counted from 1 per kind; tables come
// before queries whatever the order of the map.
TEST_F(LoaderTest, TheLoaderTellsItsProgressPerKindOfElement) {
  // The expected numbers fit the position divided by the count, rounded to a whole number with
  // halves going to the even one, so they run from 0 to 1 and not to 100. For example 1 of 3 gives
  // 0, 2 of 3 gives 1, 1 of 2 is a half and gives 0, and 1 of 1 gives 1. In the second row the
  // query stands before the tables in the map but is reported after them.
  struct Case {
    std::string body;
    std::vector<std::string> statuses;
    bool fails;
  } cases[] = {
      {"", {}, false},
      {"<sourcedata name='A' type='T'/><sourcedata name='B' type='T'><query name='q' table='x'/><table name='t1'/>"
       "<table name='t2'/></sourcedata><sourcedata name='C' type='T'/>",
       {"Loading sourcedata nodes: 1 of 3|0", "Loading sourcedata nodes: 2 of 3|1", "Loading table nodes: 1 of 2|0",
        "Loading table nodes: 2 of 2|1", "Loading query nodes: 1 of 1|1", "Loading sourcedata nodes: 3 of 3|1"},
       false},
      {"<sourcedata name='A' type='T'/><sourcedata name='B'/>",
       {"Loading sourcedata nodes: 1 of 2|0", "Loading sourcedata nodes: 2 of 2|1"}, true},
  };
  for (const auto& c : cases) {
    // The fixture's Load creates a plain context, so the steps are repeated here with the class
    // that records the reports.
    auto status = com::MakeObject<StatusContext>();
    path = WriteFile(dir, "map.xml", "<import><source type='ACCESS' connstr='in'/><destination type='ACCESS' connstr='out'/>" +
                                         c.body + "</import>");
    ASSERT_EQ(status->LoadMapFile(path), 0);
    if (c.fails) EXPECT_THROW(LoadImportMap(*status), com::ComError) << c.body;
    else EXPECT_NO_THROW(LoadImportMap(*status)) << c.body;
    // Checked for the failing row as well: source B lacks a type, yet its report is there, because
    // the text is sent before the element is read.
    EXPECT_EQ(status->statuses, c.statuses) << c.body;
  }
}

// The loader only adds: a second load of the same context meets its own first source again.
TEST_F(LoaderTest, ASecondLoadOfOneContextFailsAtItsFirstSource) {
  // Two sources, so that the failure at Donors also shows that the second load stops there and
  // never gets as far as Gifts.
  ASSERT_EQ(Load("<sourcedata name='Donors' type='TABLE'/><sourcedata name='Gifts' type='TABLE'/>"), "");
  try {
    LoadImportMap(*context);
    FAIL() << "the second load went through";
  } catch (const com::ComError& e) {
    // 457 is the number of the duplicate-key error, whose text the other tests compare.
    EXPECT_EQ(e.number(), 457);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(e.description().rfind(Top() + "In <sourcedata name='Donors'... \r\n", 0), 0u) << e.description();
  }
  // The failed load neither added a source nor removed those of the first one.
  EXPECT_EQ(context->Sources().Count(), 2u);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// The shipped templates load into the trees the import pages will run.
TEST(MapTemplates, EachTemplateLoads) {
  // `tables` is the number of destination tables in the template's single source, so adding a
  // table to a template or removing one means changing this row. The vCard folder template is
  // expected to report the Outlook type.
  struct Case {
    const char* file;
    std::int16_t inType;
    std::size_t tables;
  } cases[] = {{"access-donors.xml", dbJet, 5}, {"excel-gifts.xml", dbExcel, 4}, {"vcard-folder.xml", dbOutlook, 3}};
  // Loading a map creates the custom handlers it names, so their classes have to be registered
  // before the loop.
  tarvex_test::RegisterTestHandlers();  // the program's handler the card template names
#ifdef TARVEX_WITH_HANDLERS
  bvhandler::RegisterHandlerClasses(com::ClassRegistry::Instance());  // the import handlers the others name
#else
  // Returns from the test at this point, so without the import handlers no template is loaded, not
  // even one that does not need them.
  GTEST_SKIP() << "the import handlers are not built";
#endif
  for (const auto& c : cases) {
    auto context = com::MakeObject<Importer>()->CreateImportContext();
    // The folder comes from a macro set by the build. Stopping at the first failure is right here,
    // as the later checks need a loaded tree.
    ASSERT_EQ(context->LoadMapFile(std::string(TARVEX_TEMPLATES) + "/" + c.file), 0) << c.file;
    ASSERT_NO_THROW(LoadImportMap(*context)) << c.file;
    EXPECT_EQ(context->InDBType, c.inType) << c.file;
    ASSERT_EQ(context->Sources().Count(), 1u) << c.file;
    auto& source = *static_cast<xSource*>(context->Sources().Item(1).ToDispatch().get());
    EXPECT_EQ(source.DestTables.Count(), c.tables) << c.file;
    // The collection counts from 1, hence the start value and the "<=". A table without fields
    // would show that its <field> elements were not read into it.
    for (std::size_t i = 1; i <= source.DestTables.Count(); ++i)
      EXPECT_GT(source.DestTables.At(i).cFields.Count(), 0u) << c.file;
  }
}

}  // namespace
}  // namespace tarvex
