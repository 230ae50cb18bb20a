// Handler dispatch and field values over a source record read from a document file.
#include <gtest/gtest.h>

#include "com/late.h"
#include "handlers.h"
#include "source_fixture.h"
#include "tarvex/HandlerDispatch.h"
#include "tarvex/Importer.h"
#include "tarvex/MapObjects.h"
#include "tarvex/Statements.h"
#include "tarvex/TraceLog.h"

namespace tarvex {
namespace {

using DispatchTest = tarvex_test::SourceRecordTest;

TEST_F(DispatchTest, HandlersGiveTheirValues) {
  struct Case {
    const char *text, *expected;
  } cases[] = {
      {"field::donors::Last", "O'Brien"},
      {"field::donors::?IGNORE?", ""},
      {"command::join::DONORS::First::Middle::Last", "Ann  O'Brien"},
      {"command::join::DONORS", ""},
      {"command::isempty::DONORS::Phone", "True"},
      {"command::isempty::DONORS::First", "False"},
      {"command::static::As Written", "As Written"},
      {"command::auto::7", "7"},
      {"lookup::donor::hasrecord", "False"},
      {"lookup::donor::addmode", "False"},
      {"relate::donor::id", "dflt"},
      {"{=1?Y}", "dflt"},
  };
  for (const auto& c : cases) EXPECT_EQ(Call(c.text).ToString(), c.expected) << c.text;
  source->DestTables.Find("donor")->HasRecord = true;
  EXPECT_EQ(Call("relate::donor::id").ToInt32(), 42);
  EXPECT_EQ(Call("lookup::donor::id").ToInt32(), 42);
  EXPECT_TRUE(Call("lookup::donor::HasRecord").ToBool());
}

TEST_F(DispatchTest, FailuresRaiseTheirKindsMessage) {
  struct Case {
    const char *text, *expected;
  } cases[] = {
      {"field::donors::Nope", "The 'NOPE' field was not found, or caused an error in the source data.\r\n"},
      {"field::gifts::Amount", "The 'AMOUNT' field was not found, or caused an error in the source data.\r\n"},
      {"lookup::gift::id", "Lookup handler failed for table=GIFT, field=ID.\r\n"},
      {"relate::gift::id", "Relate handler failed: (GIFT).\r\n"},
      {"query::q::x", "Query handler failed: (Q).\r\n"},
      {"parse::donors::addr::City", "Parser failed: (DONORS).\r\n"},
      {"command::join::donors::First::Last", "Command could not be executed: ().\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Failure(c.text), c.expected) << c.text;
}

// A sub-source without a row for this record gives the default, never an earlier record's row.
TEST_F(DispatchTest, ASubSourceWithoutARowGivesTheDefault) {
  auto gifts = com::MakeObject<xSource>();
  gifts->Key = "GIFTS";
  source->SubSources.Add(gifts, "GIFTS");
  EXPECT_EQ(Call("field::gifts::Amount").ToString(), "dflt");
}

// A custom handler that cannot be found, or that raises, gives the field Empty and leaves no
// line in the trace: its failure is not reported.
TEST_F(DispatchTest, AFailingCustomHandlerGivesEmptyWithoutAMessage) {
  tarvex_test::RegisterTestHandlers();
  const std::string before = trace->Log();
  for (const char* text : {"custom::Nobody::x", "CUSTOM::Other::y"}) {
    EXPECT_TRUE(Call(text).IsEmpty()) << text;
    EXPECT_EQ(trace->Log(), before) << text;
  }
}

TEST_F(DispatchTest, FieldValuesAreConvertedTransformedAndCut) {
  struct Case {
    const char* handler;
    std::int16_t type, size;
    bool ok;
    const char *value, *warning;
  } cases[] = {
      {"field::donors::ID", 2, 0, true, "7", ""},
      {"field::donors::Middle", 2, 0, true, "0", ""},
      {"field::donors::First{=Ann?Yes:No}", 200, 0, true, "Yes", ""},
      {"field::donors::Last{+First}", 200, 0, true, "O'BrienAnn", ""},
      {"field::donors::Last", 200, 3, true, "O'B", "WARNING: Field F truncated. Value: O'Brien\r\n"},
      {"field::donors::Card", 200, 4, true, "4111", "WARNING: Field F truncated. Value: 4111111111111111\r\n"},
      {"field::donors::Nope", 200, 0, false, "",
       "WARNING: GetValue Error - There was an error importing this record.  The record was not imported.  If you need "
       "assistance, please contact Tessaly support.  Provide them with the following information: The 'NOPE' field was "
       "not found, or caused an error in the source data.\r\n"},
  };
  for (const auto& c : cases) {
    auto field = com::MakeObject<xField>();
    field->Name = "F";
    field->fldType = c.type;
    field->SIZE = c.size;
    field->SetHandler(c.handler);
    auto log = com::MakeObject<TraceLog>();
    log->SetTraceLevel(2);
    EXPECT_EQ(field->GetValue(*source, *log), c.ok) << c.handler;
    EXPECT_EQ(field->Value.ToString(), c.value) << c.handler;
    EXPECT_EQ(log->Log(), c.warning) << c.handler;
  }
  // The value of a card column is masked in the warning.
  auto card = com::MakeObject<xField>();
  card->Name = "CardNumber";
  card->fldType = 200;
  card->SIZE = 4;
  card->SetHandler("field::donors::Card");
  auto log = com::MakeObject<TraceLog>();
  log->SetTraceLevel(2);
  card->GetValue(*source, *log);
  EXPECT_EQ(log->Log(), "WARNING: Field CardNumber truncated. Value: ************1111\r\n");
}

// Under a decimal comma the map's numbers (a static value, a default, an initial value, an
// inline function's conditions, results, operands and comparands) read as the file writes them,
// with a decimal point, the same on every machine; a source's text reads as the user's settings
// write it, and a number the source holds as a number is that number.
TEST_F(DispatchTest, UnderADecimalCommaTheMapReadsItsNumbersWithAPointAndASourceAsTheUserWrites) {
  com::Variant affected;
  for (const char* sql : {"CREATE TABLE Amounts (Typed DOUBLE, Written TEXT(20))", "INSERT INTO Amounts VALUES (10.5, '10,5')"})
    cn->Execute(sql, affected, com::Variant(std::int32_t{-1}));
  auto amounts = com::MakeObject<xSource>();
  amounts->Key = "AMOUNTS";
  amounts->RS = com::MakeObject<ado::Recordset>();
  amounts->RS->Open(std::string("SELECT * FROM Amounts"), com::Variant(static_cast<com::IDispatch*>(cn.get())), 1, 3, -1);
  tarvex_test::GermanNumbers german;
  struct Case {
    const char *handler, *defaultValue;
    std::int16_t type;
    double expected;
  } cases[] = {
      {"command::static::10.5", "", 5, 10.5},
      {"command::static::10.5", "", 6, 10.5},
      {"command::static::2.5", "", 3, 2},  // rounded half to even, not 25
      {"", "10.5", 5, 10.5},
      {"field::amounts::Written", "", 5, 10.5},
      {"field::amounts::Typed", "", 5, 10.5},
      {"field::amounts::Written{++0.25}", "", 5, 10.75},
      {"command::static::10.5{=10.5?1.5:2.5}", "", 5, 1.5},
      {"field::amounts::Written{EVAL(DOUBLE(field::amounts::Written)==10.5)?7}", "", 5, 7},
  };
  for (const auto& c : cases) {
    auto field = com::MakeObject<xField>();
    field->Name = "F";
    field->fldType = c.type;
    field->Default = c.defaultValue;
    field->SetHandler(c.handler);
    ASSERT_TRUE(field->GetValue(*amounts, *trace)) << c.handler << trace->Log();
    EXPECT_DOUBLE_EQ(field->Value.ToDouble(), c.expected) << c.handler << " " << c.type;
  }
  auto fields = com::MakeObject<xFields>();
  const xField& initial = fields->AddField("F", 5, 0, "", com::Variant("10.5"), "", 0, 0, "", "", false, "", "");
  EXPECT_DOUBLE_EQ(initial.Value.ToDouble(), 10.5) << "the map's initial value";
  // A table's test compares the map's 10.5 with the source's 10,5 as the same number.
  auto table = com::MakeObject<xTable>();
  auto test = com::MakeObject<xField>();
  test->fldType = 5;
  test->Operator = "==";
  test->SetHandler("command::static::10.5");
  test->SetHandler2("field::amounts::Written");
  table->Test.Get().cFields.Add(test, {});
  EXPECT_TRUE(EvaluateTableTest(*amounts, *table, *trace));
  amounts->RS->Close();
}

}  // namespace
}  // namespace tarvex
