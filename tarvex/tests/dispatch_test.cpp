// Handler dispatch and field values over a source record read from a document file.
#include <gtest/gtest.h>

#include "com/late.h"
#include "fixture.h"
#include "handlers.h"
#include "tarvex/HandlerDispatch.h"
#include "tarvex/Importer.h"
#include "tarvex/MapObjects.h"
#include "tarvex/TraceLog.h"

namespace tarvex {
namespace {

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = tarvex_test::NewJetFile(dir, "in.bds");
    cn = com::MakeObject<ado::Connection>();
    cn->Open(connection, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    for (const char* sql : {"CREATE TABLE Donors (ID LONG, First TEXT(50), Middle TEXT(50), Last TEXT(50), Phone TEXT(20), "
                            "Card TEXT(20))",
                            "INSERT INTO Donors VALUES (7, 'Ann', '', 'O''Brien', '   ', '4111111111111111')"})
      cn->Execute(sql, affected, com::Variant(std::int32_t{-1}));
    source = com::MakeObject<xSource>();
    source->Key = "DONORS";
    source->RS = com::MakeObject<ado::Recordset>();
    source->RS->Open(std::string("SELECT * FROM Donors"), com::Variant(static_cast<com::IDispatch*>(cn.get())), 1, 3, -1);
    auto donor = com::MakeObject<xTable>();
    auto id = com::MakeObject<xField>();
    id->Name = "id";
    id->Value = com::Variant(std::int32_t{42});
    donor->cFields.Add(id, "id");
    source->DestTables.Add(donor, "donor");
    trace->SetTraceLevel(2);
  }
  void TearDown() override {
    source->RS->Close();
    cn->Close();
  }

  com::Variant Call(const std::string& text, const std::string& def = "dflt") {
    HandlerParse parse;
    std::string func, part = ParseInLineFunc(text, func);
    ParseHandler(part, parse, "F", part);
    return CallHandler(*source, part, parse, def, trace.get());
  }
  std::string Failure(const std::string& text) {
    try {
      Call(text);
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.source(), "CallHandler");
      return e.description();
    }
    return "(no error)";
  }

  testing_support::TempDir dir;
  com::ComPtr<ado::Connection> cn;
  com::ComPtr<xSource> source;
  com::ComPtr<TraceLog> trace = com::MakeObject<TraceLog>();
};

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

TEST_F(DispatchTest, AFailingCustomHandlerGivesEmptyAndSaysSo) {
  tarvex_test::RegisterTestHandlers();
  EXPECT_TRUE(Call("custom::Nobody::x").IsEmpty());
  EXPECT_NE(trace->Log().find("WARNING: Custom handler failed: Nobody: CustomHandler... \r\n"
                              "--> Custom handler specified does not exist: Nobody <--"),
            std::string::npos)
      << trace->Log();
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

}  // namespace
}  // namespace tarvex
