// The builder-schema merge: its attribute predicate and node path on their own, the merge
// steps as a table over small documents, and loading and appending through SmartListType.
#include <gtest/gtest.h>

#include "bvsdk/SchemaMerge.h"
#include "bvsdk/Sievra.h"
#include "com/late.h"
#include "sdk_fixture.h"

namespace {

using sdk_test::SdkTest;

com::Variant Parse(const std::string& text) {
  auto document = com::MakeObject<xml::Document>();
  EXPECT_TRUE(document->LoadXml(text)) << text;
  return com::Variant(document);
}

com::Variant Node(const com::Variant& document, const char* xpath) {
  com::Variant node = com::Call(document, "selectSingleNode", xpath);
  EXPECT_FALSE(node.IsNothing()) << xpath;
  return node;
}

std::string Xml(const com::Variant& document) { return com::Get(com::Get(document, "documentElement"), "xml").ToString(); }

TEST(SchemaPathsTest, PredicatesAndNodePaths) {
  const com::Variant doc = Parse(
      "<schema version=\"3\"><types><type id=\"donors\" name=\"Donors\"><groups><group key=\"g\"/></groups></type>"
      "<type id=\"o'neil\" name='say \"hi\" o&apos;k'><groups/></type></types></schema>");
  struct Case {
    const char* xpath;
    const char* predicate;
    const char* pathWithSelf;
    const char* pathWithoutSelf;
  } cases[] = {
      {"/schema", "[@version = '3']", "/schema", ""},
      {"/schema/types", "", "/schema[@version = '3']/types", "/schema[@version = '3']"},
      {"//type[1]/groups", "", "/schema[@version = '3']/types/type[@id = 'donors' and @name = 'Donors']/groups",
       "/schema[@version = '3']/types/type[@id = 'donors' and @name = 'Donors']"},
      {"//group", "[@key = 'g']",
       "/schema[@version = '3']/types/type[@id = 'donors' and @name = 'Donors']/groups/group",
       "/schema[@version = '3']/types/type[@id = 'donors' and @name = 'Donors']/groups"},
      // Values go in unchanged, apostrophes too: such a path is no valid selection.
      {"//type[2]", "[@id = 'o'neil' and @name = 'say \"hi\" o'k']", "/schema[@version = '3']/types/type",
       "/schema[@version = '3']/types"},
  };
  for (const auto& c : cases) {
    const com::Variant element = Node(doc, c.xpath);
    EXPECT_EQ(bvsdk::AttributePredicate(element), c.predicate) << c.xpath;
    EXPECT_EQ(bvsdk::NodePath(element, true), c.pathWithSelf) << c.xpath;
    EXPECT_EQ(bvsdk::NodePath(element, false), c.pathWithoutSelf) << c.xpath;
    if (std::string(c.predicate).find("o'") != std::string::npos) continue;
    // The path and predicate select the element itself again.
    EXPECT_EQ(com::Call(doc, "selectSingleNode", bvsdk::NodePath(element, true) + bvsdk::AttributePredicate(element))
                  .RawDispatch(),
              element.RawDispatch())
        << c.xpath;
  }
}

class SchemaMergeTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    app->shell->pageHandlesStop = true;  // reports return, so the merge's own outcome shows
  }
};

TEST_F(SchemaMergeTest, MergeStepsOnSmallDocuments) {
  struct Case {
    const char* what;
    const char* target;
    const char* source;
    const char* merged;
    const char* sourceLeft;  // what stays in the source
  } cases[] = {
      {"an action the target lacks is added beside the others",
       "<schema v=\"3\"><actions><action id=\"a\"/></actions></schema>",
       "<schema v=\"3\"><actions><action id=\"a\"/><action id=\"b\"/><action id=\"a\" x=\"1\"/></actions></schema>",
       "<schema v=\"3\"><actions><action id=\"a\"/><action id=\"b\"/><action id=\"a\" x=\"1\"/></actions></schema>",
       "<schema v=\"3\"><actions><action id=\"a\"/></actions></schema>"},
      {"an action without its parent in the target stays where it is",
       "<schema v=\"3\"/>", "<schema v=\"3\"><actions><action id=\"a\"/></actions></schema>", "<schema v=\"3\"/>",
       "<schema v=\"3\"><actions><action id=\"a\"/></actions></schema>"},
      {"a new type moves whole; a known type gets its groups' children",
       "<schema v=\"3\"><types><type id=\"donors\"><groups><group k=\"1\"/></groups></type></types></schema>",
       "<schema v=\"3\"><types><type id=\"donors\"><groups><group k=\"2\"/><group k=\"3\"/></groups></type>"
       "<type id=\"gifts\"><groups><group k=\"g\"/></groups></type></types></schema>",
       "<schema v=\"3\"><types><type id=\"donors\"><groups><group k=\"1\"/><group k=\"2\"/><group k=\"3\"/></groups>"
       "</type><type id=\"gifts\"><groups><group k=\"g\"/></groups></type></types></schema>",
       "<schema v=\"3\"><types><type id=\"donors\"><groups/></type></types></schema>"},
      {"categories are stamped with the module, also one the target has",
       "<schema v=\"3\"><cats><category key=\"c\"/></cats></schema>",
       "<schema v=\"3\"><cats><category key=\"c\"/><category key=\"d\"/></cats></schema>",
       "<schema v=\"3\"><cats><category key=\"c\"/><category key=\"c\" moduleid=\"m1\" moduledisplay=\"Gifts\"/>"
       "<category key=\"d\" moduleid=\"m1\" moduledisplay=\"Gifts\"/></cats></schema>",
       "<schema v=\"3\"><cats/></schema>"},
      {"fields, joins, tables and used fields move into their lists",
       "<schema v=\"3\"><fields><f k=\"a\"/></fields><joins/><tables/><uses><fields/></uses></schema>",
       "<schema v=\"3\"><fields><f k=\"b\"/></fields><joins><j k=\"j\"/></joins><tables><t k=\"t\"/></tables>"
       "<uses><fields><f k=\"u\"/></fields></uses></schema>",
       "<schema v=\"3\"><fields><f k=\"a\"/><f k=\"b\"/></fields><joins><j k=\"j\"/></joins><tables><t k=\"t\"/></tables>"
       "<uses><fields><f k=\"u\"/></fields></uses></schema>",
       "<schema v=\"3\"><fields/><joins/><tables/><uses><fields/></uses></schema>"},
      {"attribute values with double quotes select like any other",
       "<schema v=\"3\"><types><type id=\"neil\" t='a \"b\"'><groups/></type></types></schema>",
       "<schema v=\"3\"><types><type id=\"neil\" t='a \"b\"'><groups><group k=\"1\"/></groups></type></types></schema>",
       "<schema v=\"3\"><types><type id=\"neil\" t=\"a &quot;b&quot;\"><groups><group k=\"1\"/></groups></type>"
       "</types></schema>",
       "<schema v=\"3\"><types><type id=\"neil\" t=\"a &quot;b&quot;\"><groups/></type></types></schema>"},
  };
  for (const auto& c : cases) {
    const com::Variant target = Parse(c.target), source = Parse(c.source);
    EXPECT_TRUE(bvsdk::MergeSchema(target, source, "m1", "Gifts")) << c.what;
    EXPECT_EQ(Xml(target), c.merged) << c.what;
    EXPECT_EQ(Xml(source), c.sourceLeft) << c.what;
  }
  EXPECT_TRUE(app->shell->errors.empty());
}

// Merging the types' documents into one: only the first groups element of the source gives
// its children, and text beside the elements stays behind.
TEST_F(SchemaMergeTest, MergingTypesTakesTheFirstGroupsAndOnlyElements) {
  struct Case {
    const char* what;
    bvsdk::MergeRules rules;
    const char* merged;
    const char* sourceLeft;
  } cases[] = {
      {"appending a file", bvsdk::MergeRules::AppendFile,
       "<b><type id=\"1\"><groups><g k=\"0\"/>x<g k=\"1\"/></groups></type><type id=\"2\"><groups><g k=\"2\"/></groups></type>"
       "<schema><fields><f k=\"a\"/>x<f k=\"b\"/></fields></schema></b>",
       "<b><type id=\"1\"><groups/></type><type id=\"2\"><groups/></type><schema><fields/></schema></b>"},
      {"merging the types", bvsdk::MergeRules::MergeTypes,
       "<b><type id=\"1\"><groups><g k=\"0\"/><g k=\"1\"/></groups></type><type id=\"2\"><groups/></type>"
       "<schema><fields><f k=\"a\"/><f k=\"b\"/></fields></schema></b>",
       "<b><type id=\"1\"><groups>x</groups></type><type id=\"2\"><groups><g k=\"2\"/></groups></type><schema><fields>x</fields></schema></b>"},
  };
  for (const auto& c : cases) {
    const com::Variant target =
        Parse("<b><type id=\"1\"><groups><g k=\"0\"/></groups></type><type id=\"2\"><groups/></type><schema><fields><f k=\"a\"/></fields></schema></b>");
    const com::Variant source =
        Parse("<b><type id=\"1\"><groups>x<g k=\"1\"/></groups></type><type id=\"2\"><groups><g k=\"2\"/></groups></type>"
              "<schema><fields>x<f k=\"b\"/></fields></schema></b>");
    EXPECT_TRUE(bvsdk::MergeSchema(target, source, "m1", "Gifts", c.rules)) << c.what;
    EXPECT_EQ(Xml(target), c.merged) << c.what;
    EXPECT_EQ(Xml(source), c.sourceLeft) << c.what;
  }
}

TEST_F(SchemaMergeTest, AnApostropheInAnAttributeValueEndsTheMerge) {
  // Values go into the selection unchanged: the apostrophe breaks it, and the error is the
  // caller's to report.
  const com::Variant t = Parse("<schema v=\"3\"><types><type id=\"o'neil\"><groups/></type></types></schema>");
  const com::Variant s = Parse("<schema v=\"3\"><types><type id=\"o'neil\"><groups><g/></groups></type></types></schema>");
  EXPECT_THROW(bvsdk::MergeSchema(t, s, "m", "M"), com::ComError);
  EXPECT_EQ(Xml(t), "<schema v=\"3\"><types><type id=\"o'neil\"><groups/></type></types></schema>");
}

TEST_F(SchemaMergeTest, AnotherVersionChangesNothing) {
  const char* target = "<schema version=\"3\"><fields/></schema>";
  const com::Variant t = Parse(target);
  EXPECT_FALSE(bvsdk::MergeSchema(t, Parse("<schema version=\"4\"><fields><f/></fields></schema>"), "m", "M"));
  EXPECT_EQ(Xml(t), target);
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message, bvsdk::kIncompatibleSchemaMessage);
  EXPECT_EQ(app->shell->errors[0].code, 1717);
}

// A source whose file was missing or did not parse has no root element to compare: that is no
// other version, the merge fails (for an append and for the engine's merge of the types alike)
// and the caller tells it; the target is unchanged.
TEST_F(SchemaMergeTest, ASourceWithoutARootElementFailsTheMergeUnreported) {
  const char* target = "<schema version=\"3\"><fields/></schema>";
  const com::Variant t = Parse(target);
  for (bvsdk::MergeRules rules : {bvsdk::MergeRules::AppendFile, bvsdk::MergeRules::MergeTypes}) {
    const com::Variant empty(com::MakeObject<xml::Document>());
    EXPECT_THROW(bvsdk::MergeSchema(t, empty, "m", "M", rules), com::ComError);
  }
  EXPECT_TRUE(app->shell->errors.empty());
  EXPECT_EQ(Xml(t), target);
}

TEST_F(SchemaMergeTest, WithTheStandardPageLibraryBothReportsReachTheCaller) {
  // The merge's report fails, so the append reports too, and that failure ends the call.
  app->shell->pageHandlesStop = false;
  auto type = com::MakeObject<bvsdk::SmartListType>();
  com::Put(type, "SchemaPath", sdk_test::Fixture("donors-schema.xml"));
  const std::string other = sdk_test::Fixture("other-version.xml");
  EXPECT_THROW(com::Call(type, "AppendSchema", other, "m", "M"), com::ComError);
  ASSERT_EQ(app->shell->errors.size(), 2u);
  EXPECT_EQ(app->shell->errors[0].message, bvsdk::kIncompatibleSchemaMessage);
  EXPECT_EQ(app->shell->errors[1].message, bvsdk::kSchemaAppendMessage + other);
  EXPECT_EQ(com::Get(com::Call(com::Get(type, "Schema"), "selectNodes", "//group"), "length").ToInt32(), 1);
}

TEST_F(SchemaMergeTest, SomethingToMoveWithoutAPlaceFailsTheMerge) {
  const com::Variant target = Parse("<schema v=\"3\"/>");
  EXPECT_THROW(bvsdk::MergeSchema(target, Parse("<schema v=\"3\"><joins><j/></joins></schema>"), "m", "M"),
               com::ComError);
  // An empty list has nothing to move and needs no place.
  EXPECT_TRUE(bvsdk::MergeSchema(target, Parse("<schema v=\"3\"><joins/></schema>"), "m", "M"));
}

TEST_F(SchemaMergeTest, LoadingAndAppendingThroughTheType) {
  auto type = com::MakeObject<bvsdk::SmartListType>();
  EXPECT_FALSE(type->HasSchema());
  EXPECT_TRUE(com::Get(type, "Schema").IsNothing());
  // Appending before any schema was loaded has no target.
  com::Call(type, "AppendSchema", sdk_test::Fixture("gifts-builder.xml"), "gifts", "Gifts");
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message, bvsdk::kSchemaAppendMessage + sdk_test::Fixture("gifts-builder.xml"));

  com::Put(type, "SchemaPath", sdk_test::Fixture("donors-schema.xml"));
  EXPECT_TRUE(com::Get(type, "HasSchema").ToBool());
  EXPECT_EQ(com::Get(type, "SchemaPath").ToString(), sdk_test::Fixture("donors-schema.xml"));
  com::Call(type, "AppendSchema", sdk_test::Fixture("gifts-builder.xml"), "gifts", "Gifts");
  EXPECT_EQ(app->shell->errors.size(), 1u);
  const com::Variant schema = com::Get(type, "Schema");
  EXPECT_EQ(com::Get(com::Call(schema, "selectNodes", "//type[@id='donors']/groups/group"), "length").ToInt32(), 2);
  EXPECT_EQ(com::Call(com::Call(schema, "selectSingleNode", "//category"), "getAttribute", "moduledisplay").ToString(),
            "Gifts");
  EXPECT_EQ(com::Get(com::Call(schema, "selectNodes", "/schema/joins/join"), "length").ToInt32(), 1);

  // A broken or missing source file is reported with the append's own message and changes nothing.
  const std::string before = Xml(schema);
  for (const std::string& file : {sdk_test::Fixture("broken.xml"), sdk_test::Fixture("missing.xml")}) {
    app->shell->errors.clear();
    com::Call(type, "AppendSchema", file);
    ASSERT_EQ(app->shell->errors.size(), 1u) << file;
    EXPECT_EQ(app->shell->errors[0].message, bvsdk::kSchemaAppendMessage + file);
    EXPECT_EQ(Xml(schema), before) << file;
  }
}

TEST_F(SchemaMergeTest, ASchemaFileThatIsMissingOrBrokenLeavesAnEmptySchema) {
  for (const std::string& file : {sdk_test::Fixture("broken.xml"), sdk_test::Fixture("missing.xml")}) {
    app->shell->errors.clear();
    auto type = com::MakeObject<bvsdk::SmartListType>();
    com::Put(type, "SchemaPath", sdk_test::Fixture("donors-schema.xml"));
    com::Put(type, "SchemaPath", file);
    // The load itself is not tested: the type has a schema, an empty document, and no report.
    EXPECT_TRUE(type->HasSchema()) << file;
    EXPECT_EQ(type->SchemaPath(), file) << file;
    EXPECT_TRUE(app->shell->errors.empty()) << file;
    EXPECT_FALSE(com::Get(type, "Schema").IsNothing()) << file;
    // Writing again dropped what was there; an append finds nothing to merge into.
    com::Call(type, "AppendSchema", sdk_test::Fixture("gifts-builder.xml"), "gifts", "Gifts");
    ASSERT_EQ(app->shell->errors.size(), 1u) << file;
    EXPECT_EQ(app->shell->errors[0].message, bvsdk::kIncompatibleSchemaMessage);
    EXPECT_EQ(app->shell->errors[0].code, 1717);
  }
  // A Null path is no text: the write fails.
  EXPECT_THROW(com::Put(com::MakeObject<bvsdk::SmartListType>(), "SchemaPath", com::Variant::Null()), com::ComError);
}

}  // namespace
