// The statements built for a record, pinned as text and run on the document file.
#include <gtest/gtest.h>

#include "com/convert.h"
#include "com/enum.h"
#include "com/late.h"
#include "source_fixture.h"
#include "tarvex/ImportModes.h"
#include "tarvex/RowWriting.h"
#include "tarvex/Statements.h"
#include "tarvex/TypeNames.h"

namespace tarvex {
namespace {

using StatementsTest = tarvex_test::SourceRecordTest;

com::ComPtr<xField> Term(const std::string& name, const std::string& handler, std::int16_t type, const std::string& op,
                         const std::string& logic, std::int16_t required = 0) {
  auto field = com::MakeObject<xField>();
  field->Name = name;
  field->fldType = type;
  field->Operator = op;
  field->Logic = logic;
  field->Required = required;
  field->Condition = true;
  field->SetHandler(handler);
  return field;
}

com::ComPtr<xField> Column(const std::string& name) {
  auto field = com::MakeObject<xField>();
  field->Name = name;
  return field;
}

// A trace names the current record by its key field, or by the table it is linked to; callers
// by name read the same.
TEST_F(StatementsTest, TracesNameTheRecordForCallersByName) {
  auto own = com::MakeObject<xTrace>();
  own->Key = "ID";
  own->Fields.Add(Term("ID", "field::DONORS::ID", 3, "", ""), "ID");
  com::Variant trace(static_cast<com::IDispatch*>(own.get())), src(static_cast<com::IDispatch*>(source.get()));
  com::Put(trace, "Description", "Donor row");
  EXPECT_EQ(com::Call(trace, "GetIdentifier", src).ToString(), "7");
  EXPECT_EQ(com::Call(trace, "GetDescription", src).ToString(), "Donor row");
  EXPECT_EQ(com::Call(trace, "GetDisplay", src).ToString(), "GetDisplayValue");

  source->DestTables.Find("donor")->Trace.Get().Description = "Donor";
  auto linked = com::MakeObject<xTrace>();
  com::Variant link(static_cast<com::IDispatch*>(linked.get()));
  struct Case {
    const char* link;
    const char* description;
  } cases[] = {{"donor", "Donor"}, {"nosuch", ""}};
  for (const auto& c : cases) {
    com::Put(link, "Link", c.link);
    EXPECT_EQ(com::Call(link, "GetDescription", src).ToString(), c.description) << c.link;
    EXPECT_EQ(com::Call(link, "GetIdentifier", src).ToString(), "") << c.link;  // the table's trace has no key
  }
  EXPECT_THROW(com::Call(trace, "GetIdentifier", com::Variant(std::int32_t{1})), com::ComError);
}

// The record tracer for callers by name: a table trace started on the source and the table
// names the record by the table's trace and the source by the source's own; a first valid stop
// writes the table's trace fields (a card number masked); records and their sources are read,
// enumerated and removed by position or key.
TEST_F(StatementsTest, TheRecordTracerForCallersByName) {
  xTrace& tableTrace = source->DestTables.Find("donor")->Trace.Get();
  tableTrace.Key = "ID";
  tableTrace.Description = "Donor";
  tableTrace.Fields.Add(Term("ID", "field::DONORS::ID", 3, "", ""), "ID");
  tableTrace.Fields.Add(Term("CardNumber", "field::DONORS::Card", 200, "", ""), "CardNumber");
  tableTrace.Fields.Add(Term("Phone", "field::DONORS::Nosuch", 200, "", ""), "Phone");
  xTrace& sourceTrace = source->Trace.Get();
  sourceTrace.Key = "First";
  sourceTrace.Description = "row";
  sourceTrace.Fields.Add(Term("First", "field::DONORS::First", 200, "", ""), "First");

  com::Variant log(static_cast<com::IDispatch*>(trace.get()));
  com::Variant src(static_cast<com::IDispatch*>(source.get()));
  com::Variant donor(static_cast<com::IDispatch*>(source->DestTables.Find("donor")));
  com::Call(log, "StartTableTrace", src, donor);
  com::Call(log, "TraceWarning", std::int32_t{0}, "w");
  com::Call(log, "StopTableTrace", true);
  com::Call(log, "StartTableTrace", src, donor);
  com::Call(log, "StopTableTrace", true);  // counted again, its fields not written again

  const com::Variant tracer = com::Get(log, "RecordTracer");
  ASSERT_EQ(com::Get(tracer, "Count").ToInt32(), 1);
  const com::Variant record = com::Call(tracer, "Item", "7;Donor");
  EXPECT_EQ(com::Get(record, "Identifier").ToString(), "7");
  const com::Variant sources = com::Get(record, "Sources");
  EXPECT_EQ(com::Get(com::Call(sources, "Item", "Ann;row"), "Identifier").ToString(), "Ann");
  EXPECT_EQ(com::Get(com::Get(record, "CurrentSource"), "ReferenceCount").ToInt32(), 2);
  const std::string xml = com::Call(tracer, "GetXml").ToString();
  EXPECT_NE(xml.find("<field key='ID'><![CDATA[7]]></field>\r\n<field key='CardNumber'><![CDATA[************1111]]></field>\r\n"
                     "<field key='Phone'><![CDATA[]]></field>"),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("<field key='ID'>", xml.find("<field key='ID'>") + 1), std::string::npos) << xml;
  EXPECT_NE(xml.find("<warnings><![CDATA[WARNING: w\r\n]]></warnings>"), std::string::npos) << xml;
  // The same row's source made by name is the one already there.
  const com::Variant made = com::Call(sources, "CreateSource", src, donor);
  EXPECT_EQ(com::Get(made, "Identifier").ToString(), "Ann");
  EXPECT_EQ(com::Get(sources, "Count").ToInt32(), 1);  // the same key: the same source
  std::vector<std::string> walked;
  com::ForEach(sources, [&](const com::Variant& item) { walked.push_back(com::Get(item, "Identifier").ToString()); });
  EXPECT_EQ(walked, std::vector<std::string>{"Ann"});

  // A table without a trace leaves no current record.
  com::Call(log, "StartTableTrace", src, com::Call(com::Get(src, "DestTables"), "Add", "notes", "Notes", true, "n"));
  EXPECT_TRUE(com::Get(tracer, "CurrentRecord").IsNothing());
  EXPECT_THROW(com::Call(tracer, "Remove", "nosuch;"), com::ComError);
  com::Call(tracer, "Remove", std::int32_t{1});
  EXPECT_EQ(com::Get(tracer, "Count").ToInt32(), 0);
}

// A source's destination tables by name: Add makes a table from its properties; a key that no
// table has answers Nothing, while the fields of a table raise.
TEST_F(StatementsTest, DestinationTablesForCallersByName) {
  com::Variant src(static_cast<com::IDispatch*>(source.get()));
  const com::Variant tables = com::Get(src, "DestTables");
  EXPECT_TRUE(com::Call(tables, "Item", "nosuch").IsNothing());
  EXPECT_EQ(com::Get(com::Call(tables, "Item", "DONOR"), "cFields").ToDispatch().get(),
            source->DestTables.Find("donor")->cFields.Object().get());
  const com::Variant notes = com::Call(tables, "Add", "donor_notes", "Notes", true, "note");
  EXPECT_EQ(com::Get(notes, "Name").ToString(), "donor_notes");
  EXPECT_EQ(com::Get(notes, "desc").ToString(), "Notes");
  EXPECT_EQ(com::Get(notes, "Key").ToString(), "note");
  EXPECT_FALSE(com::Get(notes, "UpdateOnly").ToBool());
  EXPECT_EQ(source->DestTables.Find("note"), notes.ToDispatch().get());
  EXPECT_EQ(com::Get(tables, "Count").ToInt32(), 2);
  EXPECT_THROW(com::Call(tables, "Add", "other", "Other", true, "NOTE"), com::ComError);
  EXPECT_EQ(com::Get(tables, "Count").ToInt32(), 2);
  const com::Variant fields = com::Get(notes, "cFields");
  EXPECT_THROW(com::Call(fields, "Item", "nosuch"), com::ComError);

  // A table builds its statement and makes its parts on first reading, for callers by name too.
  EXPECT_TRUE(com::Call(notes, "MakeQuery", src, std::int16_t{dbJet}).ToBool());
  EXPECT_EQ(com::Get(notes, "Query").ToString(), "SELECT * FROM donor_notes WHERE 1=0");
  EXPECT_FALSE(com::Get(notes, "HasTest").ToBool());
  EXPECT_TRUE(com::Get(notes, "Test").IsObject());
  EXPECT_TRUE(com::Get(notes, "HasTest").ToBool());
  EXPECT_FALSE(com::Get(notes, "AddRow").ToBool());
  EXPECT_THROW(com::Put(notes, "AddRow", true), com::ComError) << "AddRow is read only";
}

// A caller by name may give a table its own parts and flags, and a table or field the trace log
// that takes its warnings.
TEST_F(StatementsTest, ATableAndAFieldTakeWhatACallerGives) {
  com::Variant src(static_cast<com::IDispatch*>(source.get()));
  auto table = com::MakeObject<xTable>();
  table->Name = "donor_notes";
  com::Variant t(static_cast<com::IDispatch*>(table.get()));
  auto fields = com::MakeObject<xFields>();
  auto condition = com::MakeObject<xCondition>();
  condition->cFields.Add(Term("id", "field::DONORS::ID", 3, "=", ""), "id");
  auto test = com::MakeObject<xTest>();
  auto trace = com::MakeObject<xTrace>();
  struct Part {
    const char* name;
    com::IDispatch* object;
  } parts[] = {{"cFields", fields.get()}, {"Condition", condition.get()}, {"Test", test.get()}, {"Trace", trace.get()}};
  for (const auto& p : parts) {
    com::PutRef(t, p.name, com::Variant(p.object));
    EXPECT_EQ(com::Get(t, p.name).ToDispatch().get(), p.object) << p.name;
    EXPECT_THROW(com::PutRef(t, p.name, src), com::ComError) << p.name;
  }
  EXPECT_TRUE(com::Call(t, "MakeQuery", src, std::int16_t{dbJet}).ToBool());
  EXPECT_EQ(table->Query, "SELECT * FROM donor_notes WHERE [id] = 7");
  // A test or trace put in does not set its flag; the flag is written on its own and keeps the
  // object.
  for (const char* flag : {"HasTest", "HasTrace"}) {
    EXPECT_FALSE(com::Get(t, flag).ToBool()) << flag;
    com::Put(t, flag, true);
    EXPECT_TRUE(com::Get(t, flag).ToBool()) << flag;
    com::Put(t, flag, false);
    EXPECT_FALSE(com::Get(t, flag).ToBool()) << flag;
  }
  EXPECT_EQ(com::Get(t, "Test").ToDispatch().get(), test.get());
  EXPECT_EQ(com::Get(t, "Trace").ToDispatch().get(), trace.get());
  // Read while unset, a test is made and marks the table as having one.
  auto fresh = com::MakeObject<xTable>();
  com::Variant f0(static_cast<com::IDispatch*>(fresh.get()));
  EXPECT_FALSE(com::Get(f0, "HasTest").ToBool());
  com::Get(f0, "Test");
  EXPECT_TRUE(com::Get(f0, "HasTest").ToBool());
  // A condition and a test take a caller's fields too.
  for (com::IDispatch* rule : {static_cast<com::IDispatch*>(condition.get()), static_cast<com::IDispatch*>(test.get())}) {
    com::Variant r(rule);
    com::PutRef(r, "cFields", com::Variant(static_cast<com::IDispatch*>(fields.get())));
    EXPECT_EQ(com::Get(r, "cFields").ToDispatch().get(), fields.get());
    EXPECT_THROW(com::PutRef(r, "cFields", src), com::ComError);
  }

  auto rs = com::MakeObject<ado::Recordset>();
  com::PutRef(t, "RS", com::Variant(static_cast<com::IDispatch*>(rs.get())));
  EXPECT_EQ(table->RS.get(), rs.get());
  // CloseRs only marks the set closed: OpenRS then opens the same set again.
  com::Variant connection(static_cast<com::IDispatch*>(cn.get()));
  table->Name = "donor_donors";
  com::PutRef(t, "Condition", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<xCondition>().get())));
  ASSERT_TRUE(com::Call(t, "OpenRS", connection, src, std::int16_t{dbJet}).ToBool());
  EXPECT_EQ(table->RS.get(), rs.get());
  com::Call(t, "CloseRs");
  EXPECT_EQ(table->RS.get(), rs.get());
  EXPECT_NE(rs->State(), 0);
  rs->Close();
  ASSERT_TRUE(com::Call(t, "OpenRS", connection, src, std::int16_t{dbJet}).ToBool());
  EXPECT_EQ(table->RS.get(), rs.get());
  EXPECT_TRUE(com::Get(t, "AddRow").ToBool());

  // The trace log given is the one the warnings go to; it cannot be read back.
  auto given = com::MakeObject<TraceLog>();
  given->SetTraceLevel(2);
  auto field = Term("note", "command::static::abcdefgh", 200, "", "");
  field->SIZE = 5;
  com::Variant f(static_cast<com::IDispatch*>(field.get()));
  com::PutRef(f, "TraceLog", com::Variant(static_cast<com::IDispatch*>(given.get())));
  EXPECT_TRUE(com::Call(f, "GetValue", src).ToBool());
  EXPECT_EQ(field->Value.ToString(), "abcde");
  EXPECT_NE(given->Log().find("Field note truncated. Value: abcdefgh"), std::string::npos) << given->Log();
  EXPECT_THROW(com::Get(f, "TraceLog"), com::ComError);
  EXPECT_THROW(com::PutRef(t, "TraceLog", src), com::ComError);
  com::PutRef(t, "TraceLog", com::Variant(static_cast<com::IDispatch*>(given.get())));
  EXPECT_THROW(com::Get(t, "TraceLog"), com::ComError);
}

// A field's write into the destination row: "?IGNORE?" in its handler keeps an existing row's
// column unless the field overwrites; a new row always takes the value; outside a transfer
// nothing is written.
TEST_F(StatementsTest, AnIgnoredValueOverwritesOnlyWhenTheFieldSaysSo) {
  com::Variant affected;
  cn->Execute("INSERT INTO donor_donors (fname, lname) VALUES ('Ann', 'Lee')", affected, com::Variant(std::int32_t{-1}));
  auto table = com::MakeObject<xTable>();
  table->RS = com::MakeObject<ado::Recordset>();
  table->RS->Open(std::string("SELECT * FROM donor_donors"), com::Variant(static_cast<com::IDispatch*>(cn.get())), 1, 3, -1);
  ASSERT_FALSE(table->RS->EOF_());
  auto lname = [&] { return table->RS->GetFields()->Item(com::Variant(std::string("lname"))); };
  struct Case {
    const char* handler;
    std::int16_t action;  // 0 UPDATE, 2 OVERWRITE
    bool newRow;
    std::int32_t mode;
    const char* stored;
  } cases[] = {
      {"field::donors::?IGNORE?", 0, false, importTransferData, "Lee"},
      {"field::donors::?IGNORE?", 2, false, importTransferData, "Ng"},
      {"field::donors::?IGNORE?", 0, true, importTransferData, "Ng"},
      {"field::donors::Last", 0, false, importTransferData, "Ng"},
      {"field::donors::?ignore?", 0, false, importTransferData, "Ng"},  // the mark is matched in its case
      {"field::donors::Last", 2, false, importConvertData, "Lee"},
  };
  for (const Case& c : cases) {
    lname()->SetValue(com::Variant(std::string("Lee")));
    auto field = Column("lname");
    field->SetHandler(c.handler);
    field->Action = c.action;
    field->Value = com::Variant(std::string("Ng"));
    table->AddRow = c.newRow;
    EXPECT_TRUE(UpdateField(*field, *table, false, c.mode, *trace)) << c.handler;
    EXPECT_EQ(lname()->Value().ToString(), c.stored) << c.handler << " action " << c.action << (c.newRow ? " new row" : "");
  }
  table->RS->CancelUpdate();
  table->RS->Close();
}

// A source's flags decide whether its children take part, whoever wrote them: a child read by
// name counts as configured, a flag written by a caller counts over the children held.
TEST_F(StatementsTest, ASourceDecidesByItsFlags) {
  auto gifts = com::MakeObject<xSource>();
  gifts->Name = "Gifts";
  com::Variant g(static_cast<com::IDispatch*>(gifts.get()));
  for (const char* flag : {"HasField", "HasCondition", "HasTest", "HasTrace", "HasParser", "HasQuery", "HasSubSource"})
    EXPECT_FALSE(com::Get(g, flag).ToBool()) << flag;
  struct Child {
    const char* name;
    const char* flag;
  } children[] = {{"cFields", "HasField"}, {"Condition", "HasCondition"}, {"Test", "HasTest"}, {"Trace", "HasTrace"},
                  {"Parsers", "HasParser"}, {"Queries", "HasQuery"}, {"SubSources", "HasSubSource"}};
  for (const auto& c : children) {
    const com::Variant child = com::Get(g, c.name);
    EXPECT_TRUE(com::Get(g, c.flag).ToBool()) << c.name;
    com::PutRef(g, c.name, child);
    EXPECT_EQ(com::Get(g, c.name).ToDispatch().get(), child.ToDispatch().get()) << c.name;
    EXPECT_THROW(com::PutRef(g, c.name, com::Variant(static_cast<com::IDispatch*>(trace.get()))), com::ComError) << c.name;
  }
  // A child put into a source nobody read leaves its flag False, and a flag written keeps the
  // child: the statement follows the flag.
  auto given = com::MakeObject<xSource>();
  given->Name = "Gifts";
  com::Variant s(static_cast<com::IDispatch*>(given.get()));
  auto columns = com::MakeObject<xFields>();
  columns->Add(Column("Amount"), "Amount");
  auto condition = com::MakeObject<xCondition>();
  condition->cFields.Add(Term("id", "field::DONORS::ID", 3, "=", ""), "id");
  const struct {
    const char* name;
    const char* flag;
    com::Variant child;
  } puts[] = {{"cFields", "HasField", com::Variant(static_cast<com::IDispatch*>(columns.get()))},
              {"Condition", "HasCondition", com::Variant(static_cast<com::IDispatch*>(condition.get()))},
              {"Test", "HasTest", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<xTest>().get()))},
              {"Trace", "HasTrace", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<xTrace>().get()))},
              {"Parsers", "HasParser", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<xParsers>().get()))},
              {"Queries", "HasQuery", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<xQueries>().get()))},
              {"SubSources", "HasSubSource", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<xSources>().get()))}};
  for (const auto& p : puts) {
    com::PutRef(s, p.name, p.child);
    EXPECT_FALSE(com::Get(s, p.flag).ToBool()) << p.name;
  }
  ASSERT_TRUE(MakeSourceQuery(*given, *source, dbJet, *trace));
  EXPECT_EQ(given->Query, "SELECT * FROM Gifts");
  for (const auto& p : puts) {
    com::Put(s, p.flag, true);
    EXPECT_TRUE(com::Get(s, p.flag).ToBool()) << p.name;
  }
  ASSERT_TRUE(MakeSourceQuery(*given, *source, dbJet, *trace));
  EXPECT_EQ(given->Query, "SELECT [Amount] FROM Gifts WHERE   id = 7");
  for (const auto& p : puts) {
    com::Put(s, p.flag, false);
    EXPECT_FALSE(com::Get(s, p.flag).ToBool()) << p.name;
    EXPECT_EQ(com::Get(s, p.name).ToDispatch().get(), p.child.ToDispatch().get()) << p.name;
    EXPECT_FALSE(com::Get(s, p.flag).ToBool()) << p.name << ": reading a child held sets no flag";
  }

  gifts->cFields.Add(Column("Amount"), "Amount");
  ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbJet, *trace));
  EXPECT_EQ(gifts->Query, "SELECT [Amount] FROM Gifts");
  com::Put(g, "HasField", false);
  ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbJet, *trace));
  EXPECT_EQ(gifts->Query, "SELECT * FROM Gifts");

  // A source whose sub-sources a caller turned off names none of them.
  auto sub = com::MakeObject<xSource>();
  sub->Key = "GIFTS";
  source->SubSources.Add(sub, "GIFTS");
  EXPECT_EQ(Call("field::gifts::Amount").ToString(), "dflt");  // the sub-source has no row
  com::Put(com::Variant(static_cast<com::IDispatch*>(source.get())), "HasSubSource", false);
  EXPECT_EQ(Failure("field::gifts::Amount"), "The 'AMOUNT' field was not found, or caused an error in the source data.\r\n");
}

// A field's grammar and inline functions for callers by name: the cut, the parse into the
// arguments (which keep what the parse does not set), and each inline function on the field's
// Value.
TEST_F(StatementsTest, AFieldsGrammarForCallersByName) {
  auto field = com::MakeObject<xField>();
  field->Name = "F";
  field->fldType = 200;
  com::Variant f(static_cast<com::IDispatch*>(field.get()));
  EXPECT_EQ(com::Call(f, "ParseInLineFunc", std::string("field::donors::Zip{=Y?Yes}")).ToString(), "field::donors::Zip");
  EXPECT_EQ(field->HandlerFunc, "=Y?Yes");

  com::Variant handler{std::string("field::donors::Zip")}, type{std::int16_t{0}}, sub{std::int16_t{9}},
      p1{std::string()}, p2{std::string()}, p3{std::string("kept")}, n{std::int16_t{0}};
  com::Call(f, "ParseHandler", com::Ref(handler), com::Ref(type), com::Ref(sub), com::Ref(p1), com::Ref(p2), com::Ref(p3),
            com::Ref(n));
  EXPECT_EQ(type.ToInt32(), 2);
  EXPECT_EQ(sub.ToInt32(), 9);
  EXPECT_EQ(p1.ToString() + "|" + p2.ToString() + "|" + p3.ToString(), "DONORS|ZIP|kept");
  handler = com::Variant(std::string("parse::donors::addr"));
  try {
    com::Call(f, "ParseHandler", com::Ref(handler), com::Ref(type), com::Ref(sub), com::Ref(p1), com::Ref(p2),
              com::Ref(p3), com::Ref(n));
    ADD_FAILURE() << "parse::donors::addr parsed";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.description().find("Syntax for field handler is 'field::table::<fieldname>'."), std::string::npos)
        << e.description();
  }

  com::Variant src(static_cast<com::IDispatch*>(source.get()));
  struct Case {
    const char* member;
    const char* handler;
    std::int16_t type;
    com::Variant value;
    std::string expected;
  } cases[] = {
      {"InlineFunc", "{=Y:N?Yes:No}", 200, com::Variant(std::string("N")), "No"},
      {"InlinePlus", "{++10}", 3, com::Variant(std::int32_t{5}), "15"},
      {"InlineAdd", "field::donors::First{+Last}", 200, com::Variant(std::string("Ann")), "AnnO'Brien"},
      {"InlineEval", "{EVAL(STRING(field::donors::First)==Ann)?Y}", 200, com::Variant(std::string("N")), "Y"},
  };
  for (const auto& c : cases) {
    field->fldType = c.type;
    field->SetHandler(c.handler);
    field->Value = c.value;
    if (std::string(c.member) == "InlineFunc" || std::string(c.member) == "InlinePlus") com::Call(f, c.member);
    else com::Call(f, c.member, src);
    EXPECT_EQ(field->Value.ToString(), c.expected) << c.member;
  }
  field->fldType = 200;
  field->SetHandler("{=A?}");
  EXPECT_THROW(com::Call(f, "InlineFunc"), com::ComError);
}

TEST_F(StatementsTest, SourceStatements) {
  auto donors = com::MakeObject<xSource>();
  donors->Name = "Donors";
  donors->cFields.Add(Column("ID"), "ID");
  donors->cFields.Add(Column("Last"), "Last");
  donors->ImportMax = 50;
  ASSERT_TRUE(MakeSourceQuery(*donors, *source, dbJet, *trace));
  EXPECT_EQ(donors->Query, "SELECT TOP 50 [ID],[Last] FROM Donors");

  auto gifts = com::MakeObject<xSource>();
  gifts->Name = "Gifts";
  gifts->ImportMax = 25;
  ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbJet, *trace));
  EXPECT_EQ(gifts->Query, "SELECT TOP 25 *  FROM Gifts");

  // A sub-source follows its parent's record: the condition reads the parent's columns.
  gifts->ImportMax = 0;
  gifts->Condition.Get().cFields.Add(Term("DonorID", "field::donors::ID", 3, "=", ""), "DonorID");
  gifts->Condition.Get().cFields.Add(Term("Status", "command::static::A'B", 200, "=", "AND"), "Status");
  ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbJet, *trace));
  EXPECT_EQ(gifts->Query, "SELECT * FROM Gifts WHERE   DonorID = 7 AND Status = 'A''B'");
  ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbSqlServer, *trace));
  EXPECT_EQ(gifts->Query, "SELECT * FROM Gifts WHERE   DonorID = 7 AND Status = 'A''B'");

  // A required value that is missing: no statement, Query unchanged.
  gifts->Condition.Get().cFields.Add(Term("GiftDate", "field::donors::Middle", 7, ">", "AND", 1), "GiftDate");
  EXPECT_FALSE(MakeSourceQuery(*gifts, *source, dbJet, *trace));
  EXPECT_EQ(gifts->Query, "SELECT * FROM Gifts WHERE   DonorID = 7 AND Status = 'A''B'");
  // Not required, the date without a value adds no term; a text without one compares with ''.
  gifts->Condition.Get().cFields.At(3).Required = 0;
  gifts->Condition.Get().cFields.Add(Term("Note", "field::donors::Middle", 200, "=", "OR"), "Note");
  ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbJet, *trace));
  EXPECT_EQ(gifts->Query, "SELECT * FROM Gifts WHERE   DonorID = 7 AND Status = 'A''B' OR Note = ''");
}

TEST_F(StatementsTest, TableStatementsFindTheRowByTheirKeyOrAddOne) {
  auto donor = com::MakeObject<xTable>();
  donor->Name = "donor_donors";
  ASSERT_TRUE(MakeTableQuery(*donor, *source, dbJet, *trace));
  EXPECT_EQ(donor->Query, "SELECT * FROM donor_donors WHERE 1=0");  // no key: every record adds a row

  donor->cFields.Add(Column("fname"), "fname");
  donor->cFields.Add(Column("lname"), "lname");
  auto& key = donor->Condition.Get().cFields;
  key.Add(Term("id", "field::donors::ID", 3, "=", "OR"), "id");
  key.Add(Term("lname", "field::donors::Last", 200, "=", "AND"), "lname");
  ASSERT_TRUE(MakeTableQuery(*donor, *source, dbJet, *trace));
  EXPECT_EQ(donor->Query, "SELECT [fname],[lname] FROM donor_donors WHERE [id] = 7 AND [lname] = 'O''Brien'");

  // Terms whose values are all missing match nothing, never the table's first row.
  auto blank = com::MakeObject<xTable>();
  blank->Name = "donor_donors";
  blank->Condition.Get().cFields.Add(Term("created", "field::donors::Middle", 7, "=", ""), "created");
  ASSERT_TRUE(MakeTableQuery(*blank, *source, dbJet, *trace));
  EXPECT_EQ(blank->Query, "SELECT * FROM donor_donors WHERE 1=0");
  blank->Condition.Get().cFields.At(1).Required = 1;
  EXPECT_FALSE(MakeTableQuery(*blank, *source, dbJet, *trace));

  // Each statement runs as built.
  for (const auto& sql : {donor->Query, blank->Query, std::string("SELECT * FROM Gifts WHERE   DonorID = 7 AND Amount = 'x'")}) {
    auto rs = com::MakeObject<ado::Recordset>();
    ASSERT_NO_THROW(rs->Open(sql, com::Variant(static_cast<com::IDispatch*>(cn.get())), 1, 3, -1)) << sql;
    EXPECT_TRUE(rs->EOF_()) << sql;
    rs->Close();
  }
}

// A table names its columns when the fields are its own (added to its list, or the list read by
// name); a list a caller puts into a table never read selects every column.
TEST_F(StatementsTest, ATableNamesItsColumnsOnlyForItsOwnFields) {
  auto given = com::MakeObject<xFields>();
  given->Add(Column("fname"), "fname");
  const com::Variant list(static_cast<com::IDispatch*>(given.get()));
  struct Case {
    const char* name;
    bool addFirst, readFirst, putIn;
    const char* select;
  } cases[] = {
      {"fields added", true, false, false, "SELECT [lname]"},
      {"list read by name, none added", false, true, false, "SELECT *"},
      {"list put in, never read", false, false, true, "SELECT *"},
      {"list read by name, then put in", false, true, true, "SELECT [fname]"},
      {"fields added, then a list put in", true, false, true, "SELECT [fname]"},
  };
  for (const auto& c : cases) {
    auto table = com::MakeObject<xTable>();
    table->Name = "donor_donors";
    const com::Variant t(static_cast<com::IDispatch*>(table.get()));
    if (c.addFirst) table->cFields.Add(Column("lname"), "lname");
    if (c.readFirst) com::Get(t, "cFields");
    if (c.putIn) com::PutRef(t, "cFields", list);
    ASSERT_TRUE(MakeTableQuery(*table, *source, dbJet, *trace)) << c.name;
    EXPECT_EQ(table->Query, std::string(c.select) + " FROM donor_donors WHERE 1=0") << c.name;
  }
}

// A date enters the statement as the language writes it in the US form, whatever the regional
// settings: the date alone at midnight, its time of day otherwise; the statement finds the
// rows of that moment on.
TEST_F(StatementsTest, DatesEnterInTheUsFormWhateverTheRegionalSettings) {
  for (const char* date : {"#2/22/2012#", "#2/23/2012#", "#2/23/2012 14:05:09#", "#3/1/2012#"}) {
    com::Variant affected;
    cn->Execute(std::string("INSERT INTO Gifts (DonorID, Amount, GiftDate) VALUES (7, 10, ") + date + ")", affected,
                com::Variant(std::int32_t{-1}));
  }
  com::RegionalSettings dayFirst;
  dayFirst.dateOrder = "DMY";
  dayFirst.twelveHourClock = false;
  com::ScopedRegional regional(dayFirst);
  struct Case {
    const char* handler;
    const char* jet;
    const char* server;
    int rows;
  } cases[] = {
      {"command::static::2012-02-23", "#2/23/2012#", "'2/23/2012'", 3},
      {"command::static::2012-02-23 14:05:09", "#2/23/2012 2:05:09 PM#", "'2/23/2012 2:05:09 PM'", 2},
  };
  for (const auto& c : cases) {
    auto gifts = com::MakeObject<xSource>();
    gifts->Name = "Gifts";
    gifts->Condition.Get().cFields.Add(Term("GiftDate", c.handler, 7, ">=", ""), "GiftDate");
    ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbSqlServer, *trace));
    EXPECT_EQ(gifts->Query, std::string("SELECT * FROM Gifts WHERE   GiftDate >= ") + c.server);
    ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbJet, *trace));
    EXPECT_EQ(gifts->Query, std::string("SELECT * FROM Gifts WHERE   GiftDate >= ") + c.jet);
    auto rs = com::MakeObject<ado::Recordset>();
    rs->Open(gifts->Query, com::Variant(static_cast<com::IDispatch*>(cn.get())), 3, 1, -1);
    EXPECT_EQ(rs->RecordCount(), c.rows) << gifts->Query;
    rs->Close();
  }
}

// Under a decimal comma (the system's German settings, as the program takes them at start; the C
// library's numbers German too) a number still enters the statement with a decimal point: "10,5"
// would be no number to the statement and turn into a text. The map's own "10.5" is the number
// it says, not 105.
TEST_F(StatementsTest, NumbersEnterWithADecimalPointWhateverTheRegionalSettings) {
  for (const char* amount : {"10", "10.5", "11"}) {
    com::Variant affected;
    cn->Execute(std::string("INSERT INTO Gifts (DonorID, Amount, GiftDate) VALUES (7, ") + amount + ", #3/1/2012#)", affected,
                com::Variant(std::int32_t{-1}));
  }
  tarvex_test::GermanNumbers german;
  EXPECT_EQ(com::Variant(10.5).ToString(), "10,5");  // the settings are in force
  struct Case {
    com::Variant value;
    const char* text;
  } values[] = {{com::Variant(10.5), "10.5"}, {com::Variant(-0.25f), "-0.25"}, {com::Variant::FromCurrencyScaled(105000), "10.5"},
                {com::Variant(1e21), "1E+21"}, {com::Variant(std::int32_t{1234567}), "1234567"}};
  for (const auto& c : values) EXPECT_EQ(FormatSqlValue(LiteralText(c.value), 5, 1), c.text) << c.text;
  auto gifts = com::MakeObject<xSource>();
  gifts->Name = "Gifts";
  gifts->Condition.Get().cFields.Add(Term("Amount", "command::static::10.5", 5, ">=", ""), "Amount");
  ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbSqlServer, *trace));
  EXPECT_EQ(gifts->Query, "SELECT * FROM Gifts WHERE   Amount >= 10.5");
  ASSERT_TRUE(MakeSourceQuery(*gifts, *source, dbJet, *trace));
  EXPECT_EQ(gifts->Query, "SELECT * FROM Gifts WHERE   Amount >= 10.5");
  auto rs = com::MakeObject<ado::Recordset>();
  rs->Open(gifts->Query, com::Variant(static_cast<com::IDispatch*>(cn.get())), 3, 1, -1);
  EXPECT_EQ(rs->RecordCount(), 2) << gifts->Query;
  rs->Close();
}

// Adds to `table`'s test one field comparing the two handlers' values.
void AddTestField(xTable& table, const char* lhs, const char* op, const char* rhs, const char* logic,
                  std::int16_t type) {
  auto field = com::MakeObject<xField>();
  field->fldType = type;
  field->Operator = op;
  field->Logic = logic;
  field->SetHandler(lhs);
  field->SetHandler2(rhs);
  table.Test.Get().cFields.Add(field, {});
}

TEST_F(StatementsTest, TableTests) {
  struct Case {
    const char *lhs, *rhs, *op, *logic;
    std::int16_t type;
    bool expected;
  } cases[] = {
      {"field::donors::Last", "command::static::o'brien", "==", "", 200, true},
      {"field::donors::ID", "command::static::10", "<", "", 3, true},
      {"field::donors::ID", "command::static::10", ">=", "", 3, false},
      {"field::donors::First", "command::static::Bob", "!=", "", 200, true},
      {"field::donors::Middle", "command::static::0", "==", "", 3, true},
      {"lookup::donor::hasrecord", "command::static::True", "==", "", 11, false},
  };
  for (const auto& c : cases) {
    auto table = com::MakeObject<xTable>();
    AddTestField(*table, c.lhs, c.op, c.rhs, c.logic, c.type);
    EXPECT_EQ(EvaluateTableTest(*source, *table, *trace), c.expected) << c.lhs << " " << c.op << " " << c.rhs;
  }
  // A side that cannot be converted ends the evaluation with its error.
  auto table = com::MakeObject<xTable>();
  AddTestField(*table, "field::donors::Last", "==", "command::static::1", "", 3);
  EXPECT_THROW(EvaluateTableTest(*source, *table, *trace), com::ComError);
}

TEST_F(StatementsTest, TableTestFieldsCombineByTheirLogicWord) {
  struct Rule {
    const char *lhs, *op, *rhs, *logic;
    std::int16_t type;
  };
  const Rule no{"command::static::1", "==", "command::static::2", "", 200};
  const Rule yes{"command::static::1", "==", "command::static::1", "", 200};
  auto with = [](Rule r, const char* logic) { return r.logic = logic, r; };
  struct Case {
    const char* name;
    std::vector<Rule> rules;
    bool expected;
  } cases[] = {
      {"false AND true", {no, with(yes, "AND")}, false},
      {"false OR true", {no, with(yes, "OR")}, true},
      {"an empty logic replaces the result", {no, yes}, true},
      {"a lower-case word changes nothing", {no, with(yes, "and")}, false},
      {"a single = leaves the outcome true", {{"command::static::1", "=", "command::static::2", "", 200}}, true},
      {"both sides upper-cased", {{"command::static::abc", "==", "command::static::ABC", "", 200}}, true},
      {"10 > 9 as integers", {{"command::static::10", ">", "command::static::9", "", 3}}, true},
      {"10 > 9 as texts", {{"command::static::10", ">", "command::static::9", "", 200}}, false},
      {"a failing side is the empty text", {{"field::donors::Nosuch", "==", "command::static::", "", 200}}, true},
  };
  for (const auto& c : cases) {
    auto table = com::MakeObject<xTable>();
    for (const auto& r : c.rules) AddTestField(*table, r.lhs, r.op, r.rhs, r.logic, r.type);
    EXPECT_EQ(EvaluateTableTest(*source, *table, *trace), c.expected) << c.name;
  }
  EXPECT_NE(trace->Log().find("Error while evaluating LHS of test field ("), std::string::npos);
}

}  // namespace
}  // namespace tarvex
