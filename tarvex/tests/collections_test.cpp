// The importer's keyed collections and the named parser and query as callers by name see them:
// Add with each collection's item properties, the parser's own handler grammar and its run, the
// query's type and statement.
#include <gtest/gtest.h>

#include <functional>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "source_fixture.h"
#include "tarvex/MapObjects.h"
#include "tarvex/xFullName.h"

namespace tarvex {
namespace {

com::Variant AsVariant(com::IDispatch* object) { return com::Variant(object); }

std::string RaisedText(const std::function<void()>& body) {
  try {
    body();
  } catch (const com::ComError& e) {
    return e.description().empty() ? "raised" : e.description();
  }
  return {};
}

TEST(ImporterCollections, AddSetsTheItemFromItsArgumentsAndKeysAreUnique) {
  auto fields = AsVariant(com::MakeObject<xFields>().get());
  // The type is set before the value is converted: an empty value of an INTEGER field is 0.
  auto id = com::Call(fields, "Add", std::string("id"), std::int16_t{3}, std::int16_t{5}, std::string("field::donors::Id"),
                      std::string(""), std::string("7"), std::int16_t{2}, std::int16_t{1}, std::string("="),
                      std::string("AND"), true, std::string("ID"), std::string("command::static::x"));
  EXPECT_EQ(com::Get(id, "Value").ToInt32(), 0);
  EXPECT_EQ(com::Get(id, "SIZE").ToInt32(), 5);
  EXPECT_EQ(com::Get(id, "Handler").ToString(), "field::donors::Id");
  EXPECT_EQ(com::Get(id, "Handler2").ToString(), "command::static::x");
  EXPECT_EQ(com::Get(id, "Required").ToInt32(), 1);
  EXPECT_EQ(com::Get(id, "Logic").ToString(), "AND");
  EXPECT_EQ(com::Get(id, "Condition").ToInt32(), -1);
  EXPECT_EQ(com::Get(com::Call(fields, "Item", std::string("id")), "Name").ToString(), "id");
  // A second item under a key already there, or one whose handler is refused, is not added.
  auto again = [&](const std::string& handler, const std::string& key) {
    com::Call(fields, "Add", std::string("x"), std::int16_t{200}, std::int16_t{0}, handler, std::string(""),
              std::string(""), std::int16_t{0}, std::int16_t{0}, std::string(""), std::string(""), false, key);
  };
  EXPECT_NE(RaisedText([&] { again("field::a::b", "Id"); }), "");
  EXPECT_NE(RaisedText([&] { again("nosuch::a", ""); }), "");
  EXPECT_EQ(com::Get(fields, "Count").ToInt32(), 1);
  EXPECT_NE(RaisedText([&] { com::Call(fields, "Item", std::string("missing")); }), "");

  auto sources = AsVariant(com::MakeObject<xSources>().get());
  auto donors = com::Call(sources, "Add", std::string("tblDonors"), std::int16_t{2}, std::string("Contacts/Friends"),
                          std::string("dest"), std::string("SELECT 1"), std::string("Id;Zip"), std::string("DONORS"));
  EXPECT_EQ(com::Get(donors, "SubFolder").ToString(), "Contacts/Friends");
  EXPECT_EQ(com::Get(donors, "Key").ToString(), "DONORS");
  EXPECT_EQ(com::Get(donors, "KeyField").ToString(), "Id;Zip");
  EXPECT_EQ(com::Get(donors, "xType").ToInt32(), 2);
  com::Call(sources, "Add", std::string("unkeyed"), std::int16_t{1}, std::string(""), std::string(""),
            std::string(""), std::string(""));
  EXPECT_EQ(com::Get(sources, "Count").ToInt32(), 2);
  EXPECT_NE(RaisedText([&] { com::Call(sources, "Item", std::string("missing")); }), "");
  com::Call(sources, "Remove", std::string("donors"));
  EXPECT_EQ(com::Get(com::Call(sources, "Item", 1), "Name").ToString(), "unkeyed");

  auto parsers = AsVariant(com::MakeObject<xParsers>().get());
  auto parser = com::Call(parsers, "Add", std::string("addr"), std::int16_t{1}, std::string("field::src::addr"),
                          std::string("none"), std::string("addr"));
  EXPECT_EQ(com::Get(parser, "Handler").ToString(), "FIELD::SRC::ADDR");
  EXPECT_EQ(com::Get(parser, "ParseType").ToInt32(), 1);
  EXPECT_EQ(com::Get(parser, "Default").ToString(), "none");
  EXPECT_NE(RaisedText([&] { com::Call(parsers, "Item", std::string("missing")); }), "");

  auto queries = AsVariant(com::MakeObject<xQueries>().get());
  auto query = com::Call(queries, "Add", std::string("lookup"), std::string("source"), std::string("funds"),
                         std::string("SELECT * FROM funds"), std::string("FUND"));
  EXPECT_EQ(com::Get(query, "Table").ToString(), "funds");
  EXPECT_EQ(com::Get(query, "Query").ToString(), "SELECT * FROM funds");
  EXPECT_TRUE(static_cast<xQuery*>(com::Call(queries, "Item", std::string("fund")).ToDispatch().get())->OnSource());
  EXPECT_NE(RaisedText([&] { com::Call(queries, "Item", std::string("lookup")); }), "");
}

// Every keyed collection answers Add, Item, Count, Remove and NewEnum in that order; NewEnum is
// the for-each member and also answers by its name, walking the items in the order they were added.
TEST(ImporterCollections, EachAnswersItsMembersAndNewEnumWalksTheItemsInOrder) {
  auto tables = com::MakeObject<xTables>();
  auto fields = com::MakeObject<xFields>();
  auto sources = com::MakeObject<xSources>();
  auto parsers = com::MakeObject<xParsers>();
  auto queries = com::MakeObject<xQueries>();
  for (const char* name : {"first", "second"}) {
    tables->NewTable(name, "", true, name, false);
    fields->AddField(name, 200, 0, "command::static::x", com::Variant(""), "", 0, 0, "=", "", false, name, "");
    sources->AddSource(name, 1, "", "", "", "", name);
    parsers->AddParser(name, 1, "field::src::addr", "", name);
    queries->AddQuery(name, "destination", "funds", "SELECT 1", name);
  }
  const struct {
    const char* kind;
    com::Object* list;
  } cases[] = {{"xTables", tables.get()},
               {"xFields", fields.get()},
               {"Sources", sources.get()},
               {"xParsers", parsers.get()},
               {"xQueries", queries.get()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::vector<std::string> members;
    for (const com::Member& m : c.list->Table().members()) members.push_back(m.name);
    EXPECT_EQ(members, (std::vector<std::string>{"Add", "Item", "Count", "Remove", "NewEnum"}));
    EXPECT_EQ(com::DispIdOf(c.list, "NewEnum"), com::DISPID_NEWENUM);
    const com::Variant list(static_cast<com::IDispatch*>(c.list));
    std::vector<std::string> walked;
    com::ForEach(list, [&](const com::Variant& item) { walked.push_back(com::Get(item, "Name").ToString()); });
    EXPECT_EQ(walked, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(com::Get(list, "NewEnum").IsObject());
  }
}

TEST(ImporterField, ParseResultsConversionValueAndUpdateForCallersByName) {
  auto fields = com::MakeObject<xFields>();
  auto& zip = fields->AddField("Zip", 200, 0, "field::donors::Zip{=x?y}", com::Variant(std::string()), "", 0, 0, "",
                               "", false, "zip", "relate::gifts::Amount");
  auto field = AsVariant(&zip);
  EXPECT_EQ(com::Get(field, "HandlerType").ToInt32(), 2);
  EXPECT_EQ(com::Get(field, "HandlerParam1").ToString(), "DONORS");
  EXPECT_EQ(com::Get(field, "HandlerParam2").ToString(), "ZIP");
  EXPECT_EQ(com::Get(field, "HandlerFunc").ToString(), "=x?y");
  EXPECT_EQ(com::Get(field, "Handler2Type").ToInt32(), 4);
  EXPECT_EQ(com::Get(field, "Handler2Param1").ToString(), "GIFTS");
  EXPECT_EQ(com::Get(field, "Handler2Param2").ToString(), "AMOUNT");
  com::Put(field, "Handler2", std::string("relate::gifts::Amount{++1}"));  // its own braces win
  EXPECT_EQ(com::Get(field, "HandlerFunc").ToString(), "++1");
  EXPECT_EQ(com::Get(field, "Handler2").ToString(), "relate::gifts::Amount");

  struct Case {
    const char* value;
    std::int16_t type;
    const char* expected;
  } conversions[] = {{"", 2, "0"},           {"", 11, "False"},      {"", 200, ""},        {"Yes", 11, "True"},
                     {"yes", 11, "True"},     {"TRUE", 11, "True"},   {"true", 11, "True"}, {"Y", 11, "False"},
                     {"1", 11, "False"},      {"-1", 11, "False"},    {"12", 5, "12"},      {"abc", 200, "abc"}};
  for (const auto& c : conversions)
    EXPECT_EQ(com::Call(field, "ConvertValue", std::string(c.value), c.type).ToString(), c.expected) << c.value;
  EXPECT_TRUE(com::Call(field, "ConvertValue", std::string(""), std::int16_t{7}).IsNull());
  // Assigning Value converts it to the field's type.
  auto& count = fields->AddField("n", 3, 0, "command::static::42", com::Variant(), "", 0, 0, "", "", false, "n", "");
  com::Put(AsVariant(&count), "Value", std::string("17"));
  EXPECT_EQ(count.Value.vt(), com::VT_I4);

  auto source = com::MakeObject<xSource>();
  EXPECT_TRUE(com::Call(AsVariant(&count), "GetValue", AsVariant(source.get())).ToBool());
  EXPECT_EQ(count.Value.ToInt32(), 42);

  // Outside a transfer an UPDATE field is done without touching the row; a PERSIST field that
  // reads no column of its own row is not.
  auto table = com::MakeObject<xTable>();
  com::Put(AsVariant(&count), "ImportMode", std::int32_t{2});
  EXPECT_TRUE(com::Call(AsVariant(&count), "Update", AsVariant(table.get()), AsVariant(source.get())).ToBool());
  count.Action = 1;
  EXPECT_FALSE(com::Call(AsVariant(&count), "Update", AsVariant(table.get()), AsVariant(source.get()), false).ToBool());

  // Callers by slot see the field's members in its interface's order.
  std::string order;
  for (const com::Member& m : count.Table().members()) order += (order.empty() ? "" : " ") + m.name;
  EXPECT_EQ(order,
            "ImportMode TraceLog HandlerFunc SIZE Required GetValue Update Default Condition Action Logic Operator "
            "Handler Handler2 HandlerParam1 HandlerParam2 HandlerParam3 Handler2Param1 Handler2Param2 Handler2Param3 "
            "nParam1 HandlerType Handler2Type HandlerSubType Handler2SubType Value fldType Name ParseHandler "
            "ConvertValue ParseInLineFunc InlineFunc InlineFunc_Outlook InlinePlus InlineAdd InlineEval");
}

TEST(ImporterSource, KeyFieldsRangeLimitAndStatementForCallersByName) {
  auto sources = com::MakeObject<xSources>();
  auto& never = *com::MakeObject<xSource>();
  EXPECT_EQ(never.NumKeyField(), 0);
  struct Case {
    const char* keyField;
    int count;
    const char *first, *second;
  } keys[] = {{"", -1, "", ""}, {"ID", 1, "ID", ""}, {"Last;First", 2, "Last", "First"}, {"A;;B", 3, "A", ""}};
  for (const auto& c : keys) {
    auto source = AsVariant(&sources->AddSource("s", 1, "", "", "", c.keyField, ""));
    EXPECT_EQ(com::Get(source, "NumKeyField").ToInt32(), c.count) << c.keyField;
    EXPECT_EQ(com::Call(source, "GetKeyField", std::int16_t{0}).ToString(), c.first) << c.keyField;
    EXPECT_EQ(com::Call(source, "GetKeyField", std::int16_t{1}).ToString(), c.second) << c.keyField;
  }
  EXPECT_EQ(sources->AddSource("s", 1, "", "", "", "A;;B", "").GetKeyField(2), "B");

  auto& gifts = sources->AddSource("Gifts", 1, "", "", "", "", "GIFTS");
  auto source = AsVariant(&gifts);
  com::Put(source, "Range", std::string("1-3"));
  com::Put(source, "Range", std::string("5"));
  EXPECT_EQ(com::Get(source, "BeginRecord").ToInt32(), 5);
  EXPECT_EQ(com::Get(source, "EndRecord").ToInt32(), 3);
  com::Put(source, "Range", std::string("abc"));
  EXPECT_EQ(com::Get(source, "BeginRecord").ToInt32(), 5);
  EXPECT_NE(RaisedText([&] { com::Get(source, "Range"); }), "");
  com::Put(source, "Range", std::string("32767"));
  EXPECT_EQ(com::Get(source, "BeginRecord").ToInt32(), 32767);
  EXPECT_NE(RaisedText([&] { com::Put(source, "Range", std::string("2-40000")); }), "");
  EXPECT_EQ(com::Get(source, "EndRecord").ToInt32(), 3) << "a bound out of range is not taken";

  com::Put(source, "ImportMax", std::string("25"));
  EXPECT_EQ(com::Get(source, "ImportMax").ToString(), "25");
  EXPECT_NE(RaisedText([&] { com::Put(source, "ImportMax", std::string("many")); }), "");
  for (const auto& [text, limit] : {std::pair{"2.5", 2}, std::pair{"3.5", 4}, std::pair{"7.4", 7}}) {
    com::Put(source, "ImportMax", std::string(text));
    EXPECT_EQ(com::Get(source, "ImportMax").ToString(), std::to_string(limit)) << text << ": a half to the even one";
  }
  {
    // The limit is the map's text: a decimal point and thousands as the map writes them.
    tarvex_test::GermanNumbers german;
    for (const auto& [text, limit] : {std::pair{"2.5", 2}, std::pair{"1,000", 1000}}) {
      com::Put(source, "ImportMax", std::string(text));
      EXPECT_EQ(gifts.ImportMax, limit) << text << " under a decimal comma";
    }
    com::Put(source, "Range", std::string("10.5-1,000"));
    EXPECT_EQ(gifts.BeginRecord, 10);
    EXPECT_EQ(gifts.EndRecord, 1000);
  }
  com::Put(source, "ImportMax", std::string("25"));
  EXPECT_TRUE(com::Call(source, "MakeQuery", source, std::int16_t{1}).ToBool());
  EXPECT_EQ(com::Get(source, "Query").ToString(), "SELECT TOP 25 *  FROM Gifts");
  EXPECT_FALSE(com::Get(source, "HasCondition").ToBool());
  com::Get(source, "Condition");
  EXPECT_TRUE(com::Get(source, "HasCondition").ToBool());

  // Resetting the tables' values gives each field Null as its type converts it.
  auto& table = gifts.DestTables.List();
  auto donor = table.AddTable("donor", "donor", com::Variant(true), com::Variant(std::string("donor")), com::Variant());
  auto& amount = static_cast<xTable*>(donor.ToDispatch().get())->cFields.List().AddField(
      "amount", 3, 0, "command::static::5", com::Variant(std::string("5")), "", 0, 0, "", "", false, "amount", "");
  com::Call(source, "ResetTableValues");
  EXPECT_EQ(amount.Value.ToInt32(), 0);
  EXPECT_FALSE(amount.Value.IsNull());
}

TEST(NamedParser, ParsesItsHandlerByItsOwnGrammar) {
  struct Case {
    const char* handler;
    int type, subType;
    const char *param1, *param2, *error;
  } cases[] = {
      {"field::src::addr", 2, 0, "SRC", "ADDR", nullptr},
      {"field::src::a{b}", 2, 0, "SRC", "A{B}", nullptr},
      {"command::auto", 1, 1, "1", "", nullptr},
      {"command::auto::5", 1, 1, "5", "", nullptr},
      {"command::join", 1, 3, "", "", nullptr},
      {"parse::address::city", 3, 1, "CITY", "", nullptr},
      {"relate::donors::id", 4, 0, "DONORS", "ID", nullptr},
      {"query::q::col", 5, 0, "", "", nullptr},
      {"custom::h::x", 6, 0, "", "", nullptr},
      {"outlook::contacts::lastname", 7, 10, "LASTNAME", "", nullptr},
      // As a field's: the sub-type is taken before the missing property fails the text.
      {"outlook::contacts", 7, 10, "", "", "Syntax for outlook handler is 'outlook::contacts::<property>'."},
      {"command::static::x", 1, 0, "", "", "Command Handler: type is not recognized: STATIC name: p"},
      {"parse::donors::p::first", 0, 0, "", "", "Parser: DONORS not implemented."},
      {"lookup::funds::name", 0, 0, "", "", "Handler type is not recognized: LOOKUP name: p"},
      {"field::src", 2, 0, "", "", "Syntax for field handler is 'field::table::<fieldname>'."},
  };
  for (const auto& c : cases) {
    auto parser = com::MakeObject<xParser>();
    parser->Name = "p";
    auto object = AsVariant(parser.get());
    auto error = RaisedText([&] { com::Put(object, "Handler", std::string(c.handler)); });
    if (c.error) EXPECT_EQ(error, std::string("ParseHandler... \r\n--> ") + c.error + " <--") << c.handler;
    else EXPECT_EQ(error, "") << c.handler;
    EXPECT_EQ(com::Get(object, "HandlerType").ToInt32(), c.type) << c.handler;
    EXPECT_EQ(com::Get(object, "HandlerSubType").ToInt32(), c.subType) << c.handler;
    EXPECT_EQ(com::Get(object, "HandlerParam1").ToString(), c.param1) << c.handler;
    EXPECT_EQ(com::Get(object, "HandlerParam2").ToString(), c.param2) << c.handler;
  }
}

TEST(NamedParser, ExecuteSplitsTheHandlersValueOrKeepsItsObjectForAnotherKind) {
  auto source = com::MakeObject<xSource>();
  auto parsers = com::MakeObject<xParsers>();
  auto& name = parsers->AddParser("name", 3, "command::auto::Lee, Ann", "", "name");
  auto object = AsVariant(&name);
  com::Call(object, "Execute", AsVariant(source.get()));
  EXPECT_EQ(com::Get(object, "Value").ToString(), "LEE, ANN");
  auto parts = com::Get(object, "Obj");
  EXPECT_EQ(com::Call(parts, "GetValue", std::string("LastName")).ToString(), "LEE");
  EXPECT_EQ(com::Call(parts, "GetValue", std::string("FirstName")).ToString(), "ANN");

  // A kind that is neither an address nor a full name answers False and keeps the parts it had.
  com::Put(object, "ParseType", std::int16_t{2});
  com::Put(object, "Handler", std::string("command::auto::Cy Young"));
  EXPECT_FALSE(com::Call(object, "Execute", AsVariant(source.get())).ToBool());
  EXPECT_EQ(com::Get(object, "Value").ToString(), "CY YOUNG");
  EXPECT_EQ(com::Get(object, "Obj").ToDispatch().get(), parts.ToDispatch().get());
  // GetValue runs the handler only.
  com::Put(object, "Handler", std::string("command::auto::Dee"));
  EXPECT_EQ(com::Call(object, "GetValue", AsVariant(source.get())).ToString(), "DEE");
  EXPECT_EQ(com::Get(object, "Obj").ToDispatch().get(), parts.ToDispatch().get());
  // A caller may hand the parser an object of its own.
  auto other = com::MakeObject<xFullName>();
  com::PutRef(object, "Obj", AsVariant(other.get()));
  EXPECT_EQ(com::Get(object, "Obj").ToDispatch().get(), static_cast<com::IDispatch*>(other.get()));
  // Obj is only set; Value is written or set.
  EXPECT_THROW(com::Put(object, "Obj", std::string("parts")), com::ComError);
  com::PutRef(object, "Value", AsVariant(other.get()));
  EXPECT_EQ(com::Get(object, "Value").ToDispatch().get(), static_cast<com::IDispatch*>(other.get()));
}

// The kind decides before the value is read as text: a value that is no text leaves a parser of
// another kind answering False, and fails an address's run with the new parts in place.
TEST(NamedParser, ItsKindDecidesBeforeTheValueIsReadAsText) {
  auto source = com::MakeObject<xSource>();
  auto& query = source->Queries.List().AddQuery("q", "", "t", "", "q");
  query.cFields.List().AddField("f", 200, 0, "", com::Variant(std::string()), "", 0, 0, "", "", false, "f", "");
  query.cFields.At(1).Value = com::Variant::Nothing();
  auto& parser = source->Parsers.List().AddParser("p", 1, "command::auto::12 Main St", "", "p");
  auto object = AsVariant(&parser);
  com::Call(object, "Execute", AsVariant(source.get()));
  const auto before = com::Get(object, "Obj").ToDispatch();
  ASSERT_TRUE(before);
  com::Put(object, "Handler", std::string("query::q::f"));
  com::Put(object, "HandlerParam1", std::string("q"));
  com::Put(object, "HandlerParam2", std::string("f"));

  com::Put(object, "ParseType", std::int16_t{2});
  EXPECT_FALSE(com::Call(object, "Execute", AsVariant(source.get())).ToBool());
  EXPECT_EQ(com::Get(object, "Obj").ToDispatch().get(), before.get());

  com::Put(object, "ParseType", std::int16_t{1});
  EXPECT_EQ(RaisedText([&] { com::Call(object, "Execute", AsVariant(source.get())); }).rfind("Executing parser", 0), 0u);
  const auto after = com::Get(object, "Obj").ToDispatch();
  EXPECT_TRUE(after && after.get() != before.get()) << "the last record's parts are gone";
}

TEST(NamedQuery, TypeSourceStaysOnceSetAndAFixedStatementIsKept) {
  auto query = com::MakeObject<xQuery>();
  auto object = AsVariant(query.get());
  com::Put(object, "QueryType", std::string(""));
  EXPECT_FALSE(query->OnSource());
  com::Put(object, "QueryType", std::string("Source"));
  com::Put(object, "QueryType", std::string("output"));
  EXPECT_TRUE(query->OnSource());
  EXPECT_NE(RaisedText([&] { com::Get(object, "QueryType"); }), "");

  auto source = com::MakeObject<xSource>();
  com::Put(object, "Query", std::string("SELECT name FROM funds WHERE id=1"));
  com::Put(object, "Table", std::string("funds"));
  EXPECT_TRUE(com::Call(object, "MakeQuery", AsVariant(source.get()), std::int16_t{1}).ToBool());
  EXPECT_EQ(com::Get(object, "Query").ToString(), "SELECT name FROM funds WHERE id=1");
  // With a condition the statement is built from the table, the fields and the condition.
  com::Get(object, "Condition");
  query->cFields.List().AddField("name", 200, 0, "", com::Variant(std::string()), "", 0, 0, "", "", false, "name", "");
  EXPECT_TRUE(com::Call(object, "MakeQuery", AsVariant(source.get()), std::int16_t{1}).ToBool());
  EXPECT_EQ(com::Get(object, "Query").ToString(), "SELECT [name] FROM [funds]");
  // A caller's own fields and condition take the place of the query's.
  auto fields = com::MakeObject<xFields>();
  fields->AddField("id", 3, 0, "", com::Variant(std::string()), "", 0, 0, "", "", false, "id", "");
  com::PutRef(object, "cFields", AsVariant(fields.get()));
  auto condition = com::MakeObject<xCondition>();
  com::PutRef(object, "Condition", AsVariant(condition.get()));
  EXPECT_EQ(com::Get(object, "Condition").ToDispatch().get(), static_cast<com::IDispatch*>(condition.get()));
  EXPECT_TRUE(com::Call(object, "MakeQuery", AsVariant(source.get()), std::int16_t{1}).ToBool());
  EXPECT_EQ(com::Get(object, "Query").ToString(), "SELECT [id] FROM [funds]");
  EXPECT_NE(RaisedText([&] { com::PutRef(object, "cFields", AsVariant(condition.get())); }), "");
}

}  // namespace
}  // namespace tarvex
