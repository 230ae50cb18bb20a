// Whole imports from a document file into another: the modes, adding and updating rows, the
// event handler, a nested import refused, and the page cache its connections ask for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

#include "ado/connection_values.h"
#include "com/dispatch.h"
#include "com/late.h"
#include "ado/recordset.h"
#include "fixture.h"
#include "handlers.h"
#include "tarvex/Importer.h"
#include "tarvex/MapObjects.h"
#include "win/desktop.h"
#include "win/inprocess.h"
#include "win/queue.h"
#include "win/window.h"

namespace tarvex {
namespace {

using tarvex_test::LogWatch;

// The caller's event handler: counts progress reports and records, may stop the pass, and can
// try to start a second import from inside the first.
class Events : public com::Object {
 public:
  int progress = 0, rows = 0, stopAfter = 0;
  std::int32_t lastTotal = 0, nestedResult = -1;
  std::vector<std::int32_t> positions;  // each report's record position
  std::vector<std::string> recordLogs;
  com::ComPtr<Importer> nestedImporter;
  com::Variant nestedContext;
  std::function<void(int)> atProgress;  // called with the count of reports so far

  void SetProgress(std::int32_t& i, std::int32_t& total, std::string& subject) {
    ++progress;
    lastTotal = total;
    positions.push_back(i);
    if (nestedImporter) nestedResult = nestedImporter->Import(nestedContext);
    if (atProgress) atProgress(progress);
  }
  std::int32_t ParseImporterOutputRow(const com::Variant& tracer) {
    ++rows;
    recordLogs.push_back(com::Call(tracer, "GetXml").ToString());
    return stopAfter && rows >= stopAfter ? 2 : 0;
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Events>("Events")
        .Method("SetProgress", &Events::SetProgress)
        .Method("ParseImporterOutputRow", &Events::ParseImporterOutputRow)
        .Done();
    return table;
  }
};

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Exec(in, {"CREATE TABLE Donors (ID LONG, First TEXT(50), Last TEXT(50), Email TEXT(80))",
              "INSERT INTO Donors VALUES (1, 'Ann', 'Lee', 'ann@example.org')",
              "INSERT INTO Donors VALUES (2, 'Bo', 'O''Brien', '')",
              "INSERT INTO Donors VALUES (3, 'Cy', '', 'cy@example.org')"});
    Exec(out, {"CREATE TABLE donor_donors (id COUNTER PRIMARY KEY, fname TEXT(50), lname TEXT(50))",
               "CREATE TABLE donor_emails (id COUNTER PRIMARY KEY, FKdonorId LONG, [value] TEXT(80))"});
  }
  // Runs statements on the input or the output (definitions in the server's type words there).
  void Exec(const std::string& connection, std::initializer_list<const char*> statements) {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(connection, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    for (const char* sql : statements)
      cn->Execute(tarvex_test::OutputDdl(sql), affected, com::Variant(std::int32_t{-1}));
    cn->Close();
  }
  std::int32_t Count(const std::string& sql) {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(out, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    auto rs = cn->Execute(sql, affected, com::Variant(std::int32_t{-1}));
    auto n = rs->GetFields()->Item(com::Variant(std::int32_t{0}))->Value().ToInt32();
    rs->Close();
    cn->Close();
    return n;
  }
  // The donors map: donors found by last name or added, their e-mail addresses added.
  std::string Map(const std::string& donorKey = "<update><updatefield name='lname' type='VARCHAR' "
                                                "handler='field::DONORS::Last' operator='=' logic=''/></update>",
                  const std::string& donorAttributes = "") {
    return std::string("<import><source type='") + tarvex_test::kOutputType + "' connstr='" + in + "'/><destination type='" + tarvex_test::kOutputType + "' connstr='" + out + "'/>"
           "<sourcedata name='Donors' type='TABLE'>"
           "<trace key='ID' description='Donor row'><tracefield name='ID' handler='field::DONORS::ID'/></trace>"
           "<table name='donor_donors' key='donor'" + donorAttributes + ">"
           "<field name='fname' type='VARCHAR' size='50' handler='field::DONORS::First'/>"
           "<field name='lname' type='VARCHAR' size='50' handler='field::DONORS::Last' required='YES'/>"
           "<field name='id' type='INTEGER' handler='field::THIS::id' action='PERSIST'/>" + donorKey +
           "<trace key='Name' description='Donor'><tracefield name='Name' handler='field::DONORS::Last'/></trace>"
           "</table>"
           "<table name='donor_emails' key='email'>"
           "<field name='FKdonorId' type='INTEGER' handler='lookup::donor::id' required='NONZERONUMBER'/>"
           "<field name='value' type='VARCHAR' handler='field::DONORS::Email' required='YES'/>"
           "<trace linked='donor'/></table>"
           "</sourcedata></import>";
  }
  // Gifts from the table `table` of the source whose attributes are `source`: each record adds
  // its donor (by last name) and its gift, linked to the donor and traced by the row's ID.
  std::string GiftsMap(const std::string& source, const std::string& table) {
    Exec(out, {"CREATE TABLE donor_gifts (id COUNTER PRIMARY KEY, FKdonorId LONG, Amount CURRENCY, GiftDate DATETIME)"});
    return "<import><source " + source + "/><destination type='" + tarvex_test::kOutputType + "' connstr='" + out +
           "'/><sourcedata name='" + table + "' key='GIFTS' type='TABLE'>"
           "<trace key='ID' description='Gift row'><tracefield name='ID' handler='field::GIFTS::ID'/></trace>"
           "<table name='donor_donors' key='donor'>"
           "<field name='lname' type='VARCHAR' size='50' handler='field::GIFTS::Last' required='YES'/>"
           "<field name='id' type='INTEGER' handler='field::THIS::id' action='PERSIST'/>"
           "<trace key='Name' description='Donor'><tracefield name='Name' handler='field::GIFTS::Last'/></trace></table>"
           "<table name='donor_gifts' key='gift'>"
           "<field name='FKdonorId' type='INTEGER' handler='lookup::donor::id' required='NONZERONUMBER'/>"
           "<field name='Amount' type='CURRENCY' handler='field::GIFTS::Amount' required='YES'/>"
           "<field name='GiftDate' type='DATE' handler='field::GIFTS::GiftDate' required='YES'/>"
           "<trace linked='donor'/></table>"
           "</sourcedata></import>";
  }
  std::int32_t Import(const std::string& map, std::int32_t mode, Events* events = nullptr,
                      com::ComPtr<ImportContext>* keep = nullptr) {
    auto context = importer->CreateImportContext();
    context->ImportMode = mode;
    if (events) context->SetEventHandler(events);
    EXPECT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", map)), 0);
    com::Variant v(static_cast<com::IDispatch*>(context.get()));
    auto result = importer->Import(v);
    if (keep) *keep = context;
    return result;
  }

  testing_support::TempDir dir;
  // The input is of the output's kind: a document file, or a server database in the server build.
  std::string in = tarvex_test::NewOutput(dir, "in.bds");
  std::string out = tarvex_test::NewOutput(dir, "out.bds");
  com::ComPtr<Importer> importer = com::MakeObject<Importer>();
};

TEST_F(RunTest, EachModeGoesAsFarAsItSays) {
  struct Case {
    std::int32_t mode;
    int progress;
    std::int32_t donors, emails;
  } cases[] = {{importBindSources, 0, 0, 0}, {importCalculateRecords, 3, 0, 0}, {importConvertData, 3, 0, 0},
               {importTransferData, 3, 2, 1}};
  for (const auto& c : cases) {
    auto events = com::MakeObject<Events>();
    com::ComPtr<ImportContext> context;
    LogWatch watch;
    EXPECT_EQ(Import(Map(), c.mode, events.get(), &context), 0) << c.mode << watch.Added();
    EXPECT_EQ(context->SourceCount, 3) << c.mode;
    EXPECT_EQ(events->progress, c.progress) << c.mode;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), c.donors) << c.mode;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails"), c.emails) << c.mode;
  }
  // The e-mail row points at the donor row written for the same record.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails e INNER JOIN donor_donors d ON e.FKdonorId = d.id "
                  "WHERE d.lname = 'Lee'"),
            1);
}

// A file connection's page cache grows with what it reads, up to 64 MB: the import's own
// connections ask for 1 MB, so that its memory stays that of a record however large its files.
// A size the map's connection strings give stands; a server's strings are left as they are.
TEST_F(RunTest, TheImportsFileConnectionsAskForASmallPageCache) {
  const bool files = std::string(tarvex_test::kOutputType) == "ACCESS";
  const std::string plainIn = in, plainOut = out;
  struct Case {
    std::string extra;
    std::optional<std::string> size;
  } cases[] = {{"", files ? std::optional<std::string>("1024") : std::nullopt},
               {";Jet OLEDB:Max Buffer Size=4096", files ? std::optional<std::string>("4096") : std::nullopt}};
  for (const auto& c : cases) {
    in = plainIn + (files ? c.extra : "");
    out = plainOut + (files ? c.extra : "");
    auto events = com::MakeObject<Events>();
    std::optional<std::string> inSize = std::string("not read"), outSize = inSize;
    events->atProgress = [&](int) {
      inSize = ado::ConnectionStringValue(CurrentImportContext()->InCn()->ConnectionString(), "Jet OLEDB:Max Buffer Size");
      outSize = ado::ConnectionStringValue(CurrentImportContext()->OutCn()->ConnectionString(), "Jet OLEDB:Max Buffer Size");
    };
    EXPECT_EQ(Import(Map(), importTransferData, events.get()), 0) << c.extra;
    EXPECT_EQ(inSize, c.size) << c.extra;
    EXPECT_EQ(outSize, c.size) << c.extra;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails"), 1) << c.extra;  // the import itself is the same
    Exec(plainOut, {"DELETE FROM donor_emails", "DELETE FROM donor_donors"});
  }
}

TEST_F(RunTest, AKeyFindsTheRowAgainAndNoKeyAlwaysAdds) {
  ASSERT_EQ(Import(Map(), importTransferData), 0);
  ASSERT_EQ(Import(Map(), importTransferData), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 2);  // found by last name the second time
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails"), 2);  // no key: added each time
  ASSERT_EQ(Import(Map(""), importTransferData), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 4);  // without a key nothing is overwritten
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors WHERE lname = 'O''Brien'"), 2);
}

TEST_F(RunTest, UpdateOnlyTablesNeverAddAndAMissIsNotHandedOver) {
  auto events = com::MakeObject<Events>();
  ASSERT_EQ(Import(Map(), importTransferData), 0);
  Exec(out, {"DELETE FROM donor_emails", "DELETE FROM donor_donors WHERE lname = 'Lee'"});
  ASSERT_EQ(Import(Map(std::string("<update><updatefield name='lname' type='VARCHAR' handler='field::DONORS::Last' "
                                   "operator='=' logic=''/></update>"),
                       " updateonly='true'"),
                   importTransferData, events.get()),
            0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 1);  // Lee was not added back
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails"), 0);  // its record skipped its other tables
  // Lee's record ended at the update-only table before it was handed over, so the caller was
  // called for the two other records only; its stopped trace shows in neither.
  ASSERT_EQ(events->rows, 2);
  EXPECT_NE(events->recordLogs[0].find("Brien"), std::string::npos) << events->recordLogs[0];
  for (const auto& log : events->recordLogs) EXPECT_EQ(log.find("Lee"), std::string::npos) << log;
}

// A table that only updates (here one that reads the stored donor's profile back) and finds no
// row ends its record: the rows of the tables before it stay, the later ones are not written,
// and the record log says so with a warning instead of passing for a record imported whole.
TEST_F(RunTest, ARecordEndedByAnUpdateOnlyTableSaysItsLaterRowsWereNotWritten) {
  auto events = com::MakeObject<Events>();
  const std::string lookup =
      "<table name='donor_donors' key='donor_donors_persist_profile' desc='Stored profile' updateonly='true'>"
      "<field name='id' type='INTEGER' handler='field::THIS::id' action='PERSIST'/>"
      "<update><updatefield name='fname' type='VARCHAR' handler='command::static::nobody' operator='=' logic=''/>"
      "</update><trace linked='donor'/></table>";
  std::string map = Map();
  map.insert(map.find("<table name='donor_emails'"), lookup);
  com::ComPtr<ImportContext> context;
  ASSERT_EQ(Import(map, importTransferData, events.get(), &context), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 2);  // the donors' rows came before it
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails"), 0);  // the e-mail rows after it did not
  // Every record ended at that table before it was handed over, so their traces wait in the
  // tracer, each with the warning.
  EXPECT_EQ(events->rows, 0);
  auto waiting = [&] {
    return com::Call(com::Variant(static_cast<com::IDispatch*>(context->Trace().RecordTracerObject().get())), "GetXml")
        .ToString();
  };
  const std::string log = waiting();
  EXPECT_NE(log.find("haswarnings='True'"), std::string::npos) << log;
  EXPECT_NE(log.find("No existing row of Stored profile was found to update, so the record's later rows were not written."),
            std::string::npos)
      << log;
  // A preview writes nothing and so warns of nothing.
  events = com::MakeObject<Events>();
  ASSERT_EQ(Import(map, importConvertData, events.get(), &context), 0);
  EXPECT_EQ(events->rows, 0);
  EXPECT_EQ(waiting().find("No existing row"), std::string::npos) << waiting();
}

// A table whose row cannot be looked for (its key's required value is missing) ends its record
// there: the tables after it are not written for that record, and the record still goes to
// the caller.
TEST_F(RunTest, ADestinationThatCannotBeOpenedEndsTheRecordsTables) {
  Exec(out, {"CREATE TABLE donor_notes (id COUNTER PRIMARY KEY, [text] TEXT(50))"});
  const std::string notes =
      "<table name='donor_notes' key='note'><field name='text' type='VARCHAR' handler='field::DONORS::First'/></table>";
  for (bool keyMissing : {false, true}) {
    Exec(out, {"DELETE FROM donor_notes", "DELETE FROM donor_emails", "DELETE FROM donor_donors"});
    std::string map = Map(std::string("<update><updatefield name='lname' type='") + (keyMissing ? "DATE" : "VARCHAR") +
                          "' handler='" + (keyMissing ? "command::static::" : "field::DONORS::Last") +
                          "' operator='=' logic='' required='YES'/></update>");
    map.insert(map.find("<table name='donor_emails'"), notes);
    auto events = com::MakeObject<Events>();
    ASSERT_EQ(Import(map, importTransferData, events.get()), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), keyMissing ? 0 : 2) << keyMissing;
    // Cy's donor row is left out by its own check before its row is looked for, which does not
    // end the record: Cy's note is written either way.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_notes"), keyMissing ? 1 : 3) << keyMissing;
    EXPECT_EQ(events->rows, 3) << keyMissing;
  }
}

// A parser whose value cannot be read ends the run, its failure named behind the parser's line.
TEST_F(RunTest, AFailingParserEndsTheRunBehindItsOwnLine) {
  std::string map = Map();
  map.insert(map.find("<table name='donor_donors'"),
             "<parser name='name' handler='relate::nosuch::First' type='FULLNAME'/>");
  com::ComPtr<ImportContext> context;
  LogWatch watch;
  EXPECT_EQ(Import(map, importTransferData, nullptr, &context), 1);
  EXPECT_NE(watch.Added().find("Importing from database source... \r\nExecuting parser... \r\n"), std::string::npos)
      << watch.Added();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 0);
}

TEST_F(RunTest, TheEventHandlerSeesEachRecordAndCanStopThePass) {
  auto events = com::MakeObject<Events>();
  events->stopAfter = 1;
  com::ComPtr<ImportContext> context;
  EXPECT_EQ(Import(Map(), importTransferData, events.get(), &context), 2);
  EXPECT_EQ(events->rows, 1);
  // The stopped record's entries stay in the tracer for the caller to read.
  EXPECT_EQ(context->Trace().RecordTracer().GetXml(), events->recordLogs.at(0));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 1);
  ASSERT_EQ(events->recordLogs.size(), 1u);
  EXPECT_NE(events->recordLogs[0].find("<field key='Name'><![CDATA[Lee]]></field>"), std::string::npos)
      << events->recordLogs[0];
  EXPECT_NE(events->recordLogs[0].find("<identifier><![CDATA[1]]></identifier>"), std::string::npos);
}

// A caller that writes because of the run's rows (the donors' figures) is handed the output
// connection once, in a transfer only, before the commit: its statement joins the run's one
// transaction, and its failure fails the run with everything written before it.
class FinishingEvents : public Events {
 public:
  int calls = 0;
  bool fail = false;
  void ImportWritten(const com::Variant& connection) {
    ++calls;
    com::Call(connection, "Execute", fail ? "UPDATE no_such_table SET x = 1" : "UPDATE donor_donors SET fname = 'seen'");
  }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<FinishingEvents>("FinishingEvents")
        .Method("SetProgress", &FinishingEvents::SetProgress)
        .Method("ParseImporterOutputRow", &FinishingEvents::ParseImporterOutputRow)
        .Method("ImportWritten", &FinishingEvents::ImportWritten)
        .Done();
    return table;
  }
};

TEST_F(RunTest, TheCallersLastWritesJoinTheRunsTransaction) {
  struct Case {
    const char* what;
    std::int32_t mode;
    bool fail;
    std::int32_t result, calls, donors, seen;
  } cases[] = {{"a transfer", importTransferData, false, 0, 1, 2, 2},
               {"a preview", importConvertData, false, 0, 0, 0, 0},
               {"a transfer whose last write fails", importTransferData, true, 1, 1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Exec(out, {"DELETE FROM donor_donors"});
    auto events = com::MakeObject<FinishingEvents>();
    events->fail = c.fail;
    LogWatch watch;
    EXPECT_EQ(Import(Map(), c.mode, events.get()), c.result) << watch.Added();
    EXPECT_EQ(events->calls, c.calls);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), c.donors);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors WHERE fname = 'seen'"), c.seen);
  }
}

// What decides whether a table takes part in a record, as a table of maps.
TEST_F(RunTest, WhichRecordsAndTablesTakePart) {
  auto withRange = [&](const std::string& range) {
    auto map = Map();
    map.replace(map.find("type='TABLE'>"), 13, "type='TABLE' range='" + range + "'>");
    return map;
  };
  auto emailsFirst = [&] {
    // The e-mail table reads the donor table, which comes after it: it must see this record's
    // donor (none yet), never the row the record before wrote.
    auto map = Map();
    auto begin = map.find("<table name='donor_emails'"), end = map.find("</table>", begin) + 8;
    auto emails = map.substr(begin, end - begin);
    map.erase(begin, end - begin);
    map.insert(map.find("<table name='donor_donors'"), emails);
    return map;
  };
  auto failingTest = [&] {
    auto map = Map();
    map.insert(map.find("<trace key='Name'"), "<test><testfield type='INTEGER' lhshandler='field::DONORS::Last' "
                                               "rhshandler='command::static::1' operator='==' logic=''/></test>");
    return map;
  };
  struct Case {
    const char* name;
    std::string map;
    std::int32_t sourceCount, donors, emails;
  } cases[] = {
      {"range 2-2", withRange("2-2"), 1, 1, 0},
      {"range 2 to the end", withRange("2"), 2, 1, 0},
      {"disabled donor table", Map(std::string("<update><updatefield name='lname' type='VARCHAR' handler='field::DONORS::Last' "
                                               "operator='=' logic=''/></update>"),
                                   " enabled='NO'"),
       3, 0, 0},
      {"a later table read first", emailsFirst(), 3, 2, 0},
      // Told as a warning, and the table still takes part: the same rows as without the test.
      {"a test that cannot be evaluated", failingTest(), 3, 2, 1},
  };
  for (const auto& c : cases) {
    Exec(out, {"DELETE FROM donor_emails", "DELETE FROM donor_donors"});
    com::ComPtr<ImportContext> context;
    EXPECT_EQ(Import(c.map, importTransferData, nullptr, &context), 0) << c.name;
    EXPECT_EQ(context->SourceCount, c.sourceCount) << c.name;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), c.donors) << c.name;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails"), c.emails) << c.name;
    if (std::string(c.name) == "a test that cannot be evaluated")
      EXPECT_NE(context->Trace().Log().find("WARNING: Error while evaluating test field ("), std::string::npos);
  }
}

// A record range: the records before it are passed over without a report or a hand-over, the
// pass ends at the first record after it, and the count is the range's.
TEST_F(RunTest, ARecordRangeIsPassedOverAndEndedWithoutACallback) {
  Exec(in, {"INSERT INTO Donors VALUES (4, 'Di', 'Dunn', '')", "INSERT INTO Donors VALUES (5, 'Ed', 'Egan', '')",
            "INSERT INTO Donors VALUES (6, 'Flo', 'Finch', '')", "INSERT INTO Donors VALUES (7, 'Gus', 'Gray', '')"});
  auto map = Map();
  map.replace(map.find("type='TABLE'>"), 13, "type='TABLE' range='3-5'>");
  auto events = com::MakeObject<Events>();
  com::ComPtr<ImportContext> context;
  ASSERT_EQ(Import(map, importTransferData, events.get(), &context), 0);
  EXPECT_EQ(context->SourceCount, 3);
  EXPECT_EQ(events->positions, (std::vector<std::int32_t>{3, 4, 5}));
  EXPECT_EQ(events->lastTotal, 3);
  EXPECT_EQ(events->rows, 3);
  // Record 3 has no last name and writes nothing; 4 and 5 are written, 6 and 7 never read.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors WHERE lname IN ('Dunn', 'Egan')"), 2);
}

// The required rules of a table's fields decide whether it takes part in the record: a YES
// field needs a value, a NONZERONUMBER field a number other than 0, and the ATLEASTONE fields
// one value among them.
TEST_F(RunTest, TheRequiredRulesLeaveATableOutOfTheRecord) {
  Exec(in, {"CREATE TABLE Vals (ID LONG, A TEXT(20), B TEXT(20))"});
  Exec(out, {"CREATE TABLE donor_notes (id COUNTER PRIMARY KEY, a TEXT(20), b TEXT(20))"});
  const struct {
    const char* name;
    const char *ruleA, *ruleB;
    const char *a, *b;  // the record's values, as SQL literals
    std::int32_t written;
  } cases[] = {
      {"no rule", "", "", "''", "NULL", 1},
      {"YES with a value", "YES", "", "'x'", "NULL", 1},
      {"YES empty", "YES", "", "''", "'y'", 0},
      {"YES Null", "YES", "", "NULL", "'y'", 0},
      {"NONZERONUMBER 7", "NONZERONUMBER", "", "'7'", "NULL", 1},
      {"NONZERONUMBER 0", "NONZERONUMBER", "", "'0'", "'y'", 0},
      {"NONZERONUMBER abc", "NONZERONUMBER", "", "'abc'", "'y'", 0},
      {"NONZERONUMBER Null", "NONZERONUMBER", "", "NULL", "'y'", 0},
      {"ATLEASTONE none", "ATLEASTONE", "ATLEASTONE", "''", "NULL", 0},
      {"ATLEASTONE the first", "ATLEASTONE", "ATLEASTONE", "'x'", "''", 1},
      {"ATLEASTONE the last", "ATLEASTONE", "ATLEASTONE", "NULL", "'y'", 1},
  };
  auto rule = [](const char* r) { return *r ? std::string(" required='") + r + "'" : std::string(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string row = std::string("INSERT INTO Vals VALUES (1, ") + c.a + ", " + c.b + ")";
    Exec(in, {"DELETE FROM Vals", row.c_str()});
    Exec(out, {"DELETE FROM donor_notes"});
    const std::string map =
        std::string("<import><source type='") + tarvex_test::kOutputType + "' connstr='" + in + "'/><destination type='" +
        tarvex_test::kOutputType + "' connstr='" + out + "'/><sourcedata name='Vals' key='VALS' type='TABLE'>" +
        "<table name='donor_notes' key='note'>" +
        "<field name='a' type='VARCHAR' size='20' handler='field::VALS::A'" + rule(c.ruleA) + "/>" +
        "<field name='b' type='VARCHAR' size='20' handler='field::VALS::B'" + rule(c.ruleB) + "/>" +
        "</table></sourcedata></import>";
    LogWatch watch;
    ASSERT_EQ(Import(map, importTransferData), 0) << watch.Added();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_notes"), c.written);
  }
}

// Named queries: a fixed statement, one built from the record (its first row, or the default
// when there is none or when the required value is missing, never the last record's row), and
// one on the source.
TEST_F(RunTest, NamedQueriesKeepTheFirstRowOrTheirDefaults) {
  Exec(in, {"INSERT INTO Donors VALUES (4, 'Di', 'Lee', '')", "INSERT INTO Donors VALUES (5, 'Ed', '', '')",
            "CREATE TABLE Regions (DonorID LONG, Region TEXT(20))",
            "INSERT INTO Regions VALUES (1, 'North')", "INSERT INTO Regions VALUES (1, 'South')",
            "INSERT INTO Regions VALUES (4, 'East')"});
  Exec(out, {"CREATE TABLE donor_funds (id LONG, [value] TEXT(20))", "INSERT INTO donor_funds VALUES (10, 'General')",
             "INSERT INTO donor_funds VALUES (11, 'Lee')", "INSERT INTO donor_funds VALUES (12, 'Lee')",
             "CREATE TABLE donor_notes (id COUNTER PRIMARY KEY, FKdonor LONG, general LONG, byname LONG, region TEXT(20))"});
  const std::string map =
      std::string("<import><source type='") + tarvex_test::kOutputType + "' connstr='" + in + "'/><destination type='" + tarvex_test::kOutputType + "' connstr='" + out + "'/>"
      "<sourcedata name='Donors' type='TABLE'>"
      "<query name='general' query=\"SELECT [id] FROM donor_funds WHERE [value] = 'General'\">"
      "<field name='id' type='INTEGER' default='-1'/></query>"
      "<query name='byName' table='donor_funds'><field name='id' type='INTEGER' default='-1'/><condition>"
      "<updatefield name='value' type='VARCHAR' handler='field::DONORS::Last' operator='=' logic='' required='YES'/>"
      "</condition></query>"
      "<query name='region' type='Source' table='Regions'><field name='Region' type='VARCHAR' default='none'/><condition>"
      "<updatefield name='DonorID' type='INTEGER' handler='field::DONORS::ID' operator='=' logic=''/></condition></query>"
      "<table name='donor_notes' key='note'>"
      "<field name='FKdonor' type='INTEGER' handler='field::DONORS::ID'/>"
      "<field name='general' type='INTEGER' handler='query::general::id'/>"
      "<field name='byname' type='INTEGER' handler='query::byName::id'/>"
      "<field name='region' type='VARCHAR' handler='query::region::Region'/></table>"
      "</sourcedata></import>";
  com::ComPtr<ImportContext> context;
  LogWatch watch;
  ASSERT_EQ(Import(map, importTransferData, nullptr, &context), 0) << watch.Added();
  auto cn = com::MakeObject<ado::Connection>();
  cn->Open(out, std::string(), std::string(), std::int32_t{-1});
  com::Variant affected;
  auto rs = cn->Execute("SELECT FKdonor, general, byname, region FROM donor_notes ORDER BY FKdonor", affected,
                        com::Variant(std::int32_t{-1}));
  std::vector<std::string> rows;
  for (; !rs->EOF_(); rs->MoveNext())
    rows.push_back(rs->Value(0).ToString() + "|" + rs->Value(1).ToString() + "|" + rs->Value(2).ToString() + "|" +
                   rs->Value(3).ToString());
  rs->Close();
  cn->Close();
  EXPECT_EQ(rows, (std::vector<std::string>{"1|10|11|North", "2|10|-1|none", "3|10|-1|none", "4|10|11|East", "5|10|-1|none"}));
  auto& source = *static_cast<xSource*>(context->Sources().Item(1).ToDispatch().get());
  EXPECT_EQ(source.Queries.Find("byName")->Query, "SELECT [id] FROM [donor_funds] WHERE   [value] = ''");  // the last record's
  EXPECT_EQ(source.Queries.Find("region")->Query, "SELECT [Region] FROM [Regions] WHERE   [DonorID] = 5");
}

// Compaction gives a Jet output its free pages back in place, only while the run's connection
// is the only one; with the document open elsewhere each compaction is skipped without a word
// in the trace, and the records are written either way.
#ifndef BV_HAS_PG  // a server database is not compacted
TEST_F(RunTest, CompactionRunsInPlaceOnlyWhileTheOutputIsNotInUse) {
  const auto file = (dir / "out.bds").string();
  auto fill = [&] {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(out, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    cn->Execute("CREATE TABLE filler (t MEMO)", affected, com::Variant(std::int32_t{-1}));
    cn->Execute("INSERT INTO filler VALUES ('" + std::string(4000, 'x') + "')", affected, com::Variant(std::int32_t{-1}));
    for (int i = 0; i < 8; ++i) cn->Execute("INSERT INTO filler SELECT t FROM filler", affected, com::Variant(std::int32_t{-1}));
    cn->Execute("DROP TABLE filler", affected, com::Variant(std::int32_t{-1}));
    cn->Close();
    return std::filesystem::file_size(file);
  };
  auto titles = [](const std::string& log) {
    int n = 0;
    for (auto at = log.find("Compaction skipped: the database is in use."); at != std::string::npos;
         at = log.find("Compaction skipped: the database is in use.", at + 1))
      ++n;
    return n;
  };
  struct Case {
    const char* name;
    std::int32_t mode, interval;
    bool documentOpen, shrinks;
  } cases[] = {
      {"alone", importTransferData, 2, false, true},
      {"document open elsewhere", importTransferData, 1, true, false},  // skipped, not reported
      {"convert mode never compacts", importConvertData, 1, true, false},
      {"interval 0 never compacts", importTransferData, 0, false, false},
  };
  for (const auto& c : cases) {
    Exec(out, {"DELETE FROM donor_emails", "DELETE FROM donor_donors"});
    const auto before = fill();
    auto other = com::MakeObject<ado::Connection>();
    if (c.documentOpen) other->Open(out, std::string(), std::string(), std::int32_t{-1});
    auto context = importer->CreateImportContext();
    context->ImportMode = c.mode;
    context->CompactInterval = c.interval;
    ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", Map())), 0);
    com::Variant v(static_cast<com::IDispatch*>(context.get()));
    LogWatch watch;
    EXPECT_EQ(importer->Import(v), 0) << c.name << watch.Added();
    if (c.documentOpen) other->Close();
    EXPECT_EQ(titles(context->Trace().Log()), 0) << c.name;
    EXPECT_EQ(std::filesystem::file_size(file) < before / 2, c.shrinks) << c.name;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), c.mode == importTransferData ? 2 : 0) << c.name;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails"), c.mode == importTransferData ? 1 : 0) << c.name;
  }
}
#endif

// The progress window: opened for the run when asked for, its text per record by the mode,
// the subject as written (an "&" stays one), the bar at the record's share; closed at the end.
TEST_F(RunTest, TheProgressWindowFollowsTheRecords) {
  Exec(in, {"INSERT INTO Donors VALUES (4, 'Al', 'Smith & Sons', '')"});
  auto map = Map();
  map.replace(map.find("<tracefield name='ID' handler='field::DONORS::ID'/>"), 51,
              "<tracefield name='ID' handler='field::DONORS::Last'/>");
  struct Case {
    std::int32_t mode;
    bool show;
    const char* word;
  } cases[] = {{importTransferData, true, "Importing"}, {importCalculateRecords, true, "Scanning"},
               {importTransferData, false, ""}};
  for (const auto& c : cases) {
    win::Desktop desktop;
    auto ui = std::make_shared<win::InProcessUi>();
    desktop.SetServices(ui);
    auto context = importer->CreateImportContext();
    context->ImportMode = c.mode;
    context->ShowProgressWindow = c.show;
    ASSERT_EQ(context->LoadMapFile(tarvex_test::WriteFile(dir, "map.xml", map)), 0);
    com::Variant v(static_cast<com::IDispatch*>(context.get()));
    ASSERT_EQ(importer->Import(v), 0);
    if (!c.show) {
      EXPECT_TRUE(ui->progressWindows.empty());
      continue;
    }
    ASSERT_EQ(ui->progressWindows.size(), 1u) << c.mode;
    const auto& shown = ui->progressWindows[0];
    EXPECT_EQ(shown.request.title, "Importing");
    EXPECT_EQ(shown.request.font, "Tahoma");
    const std::string word = c.word;
    EXPECT_EQ(shown.texts, (std::vector<std::string>{"Progress", word + " record 1 of 4\r\n\r\nLee",
                                                     word + " record 2 of 4\r\n\r\nO'Brien", word + " record 3 of 4\r\n\r\n",
                                                     word + " record 4 of 4\r\n\r\nSmith & Sons"}));
    EXPECT_EQ(shown.values, (std::vector<double>{25, 50, 75, 100}));
    EXPECT_FALSE(shown.open);
  }
}

// One import is one transaction: a run that fails leaves the document as it was.
TEST_F(RunTest, AFailedRunLeavesTheDocumentAsItWas) {
  auto map = Map();
  map.insert(map.find("</import>"), "<sourcedata name='Missing' type='TABLE'/>");
  LogWatch watch;
  EXPECT_EQ(Import(map, importTransferData), 1);
  EXPECT_NE(watch.Added().find("Executing the import... \r\nImporting from database source... \r\nOpenRS... \r\n"),
            std::string::npos)
      << watch.Added();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 0);
}

// A failure that is no automation error ends the run as one does: here a window of the program
// whose handler fails while the run lets the messages through, at the second record, after the
// first one was written. The result is 1, "Import failed!" carries the run's context lines and
// the failure's text, both sides are closed and the document is as it was.
TEST_F(RunTest, AFailureThatIsNoAutomationErrorEndsTheRunAsAnyFailureDoes) {
  std::function<void()> fail;
  win::WNDCLASS wc;
  wc.lpszClassName = "TarvexTestFailingWindow";
  wc.lpfnWndProc = [&](win::HWND h, win::UINT msg, win::WPARAM w, win::LPARAM l) -> win::LRESULT {
    if (msg == win::WM_APP) fail();
    return win::DefWindowProc(h, msg, w, l);
  };
  win::RegisterClass(wc);
  const win::HWND window = win::CreateWindowEx(0, wc.lpszClassName, "", 0, 0, 0, 10, 10, win::NullWindow);
  ASSERT_FALSE(win::IsNull(window));
  const struct {
    const char* name;
    std::function<void()> fail;
    std::string text;
  } cases[] = {
      {"a standard exception", [] { throw std::runtime_error("The list of windows is damaged."); },
       "The list of windows is damaged."},
      {"out of memory", [] { throw std::bad_alloc(); }, com::ComError(com::E_OUTOFMEMORY).description()},
      {"anything else", [] { throw 42; }, com::ComError(com::E_UNEXPECTED).description()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fail = c.fail;
    auto events = com::MakeObject<Events>();
    events->atProgress = [&](int reports) {
      if (reports == 2) win::PostMessage(window, win::WM_APP, 0, 0);
    };
    LogWatch watch;
    com::ComPtr<ImportContext> context;
    EXPECT_EQ(Import(Map(), importTransferData, events.get(), &context), 1);
    EXPECT_EQ(events->rows, 1) << "the first record went through";
    EXPECT_EQ(watch.Added(), "Import failed!\r\nExecuting the import... \r\nImporting from database source... \r\n" +
                                 c.text + "\r\n\r\n [SOFTWARE BUG, PLEASE REPORT]\r\n");
    const std::string log = context->Trace().Log();
    EXPECT_EQ(log.substr(log.size() - std::min<std::size_t>(log.size(), 77)),
              "Close source database: successful \r\nClose destination database: successful \r\n");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 0);
    EXPECT_EQ(CurrentImportContext(), nullptr);
  }
  win::DestroyWindow(window);
}

// A handler that fails while a record is written fails that record's value the way an
// automation error does, whatever it throws: a custom handler's failure gives the field an
// empty value without a message, and the run goes on with the next record. Here the donor's
// first name comes from a handler that throws at the second of the three records.
TEST_F(RunTest, AHandlerFailingAtARecordFailsThatRecordsValueWhateverItThrows) {
  tarvex_test::RegisterTestHandlers();
  std::string map = Map();
  map.replace(map.find("field::DONORS::First"), 20, "custom::thrower::First");
  const std::string sourceData = "<sourcedata name='Donors' type='TABLE'>";
  map.insert(map.find(sourceData) + sourceData.size(), "<custom name='thrower' progid='TarvexTest.Throwing'/>");
  for (const auto& c : tarvex_test::FailureKinds("Thrower", "The list of names is damaged.")) {
    SCOPED_TRACE(c.name);
    Exec(out, {"DELETE FROM donor_emails", "DELETE FROM donor_donors"});
    tarvex_test::ThrowingCalls() = 0;
    tarvex_test::ThrowingAt() = 2;
    tarvex_test::ThrowingFailure() = c.fail;
    auto events = com::MakeObject<Events>();
    LogWatch watch;
    com::ComPtr<ImportContext> context;
    EXPECT_EQ(Import(map, importTransferData, events.get(), &context), 0);
    EXPECT_EQ(watch.Added(), "");
    EXPECT_EQ(events->rows, 3) << "every record was handed over";
    EXPECT_EQ(tarvex_test::ThrowingCalls(), 3);
    EXPECT_EQ(context->Trace().Log().find("WARNING"), std::string::npos) << context->Trace().Log();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors WHERE lname = 'Lee' AND fname = 'kept'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors WHERE lname = 'O''Brien' AND fname = ''"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails"), 1);
  }
  tarvex_test::ThrowingFailure() = nullptr;
}

// A record is written whole or not at all: a value its field's type refuses leaves out the
// rows the record wrote before it (the donor of a gift whose amount or date is wrong), names
// the table, field and value, and the other records are written whole. The check of a table
// stops at its first failing field: the preview, which writes nothing and so has no donor for
// the gift, stops at the missing donor and never reads the amount or the date.
TEST_F(RunTest, ARecordWithARefusedValueIsLeftOutWhole) {
  Exec(in, {"CREATE TABLE Gifts (ID LONG, Last TEXT(50), Amount TEXT(20), GiftDate TEXT(20))",
            "INSERT INTO Gifts VALUES (1, 'Lee', '12.50', '2026-03-01')",
            "INSERT INTO Gifts VALUES (2, 'Ng', '12,5x', '2026-03-02')",
            "INSERT INTO Gifts VALUES (3, 'Ode', '7', '2027-02-30')",
            "INSERT INTO Gifts VALUES (4, 'Poe', '3', '2026-03-04')"});
  const std::string map = GiftsMap("type='" + std::string(tarvex_test::kOutputType) + "' connstr='" + in + "'", "Gifts");
  const std::string amount = "<refused key='donor_gifts.Amount'><![CDATA[12,5x]]></refused>",
                    date = "<refused key='donor_gifts.GiftDate'><![CDATA[2027-02-30]]></refused>";
  struct Case {
    std::int32_t mode;
    std::int32_t donors, gifts;
    std::string refused[4];
  } cases[] = {{importConvertData, 0, 0, {"", "", "", ""}}, {importTransferData, 2, 2, {"", amount, date, ""}}};
  for (const auto& c : cases) {
    auto events = com::MakeObject<Events>();
    ASSERT_EQ(Import(map, c.mode, events.get()), 0) << c.mode;
    ASSERT_EQ(events->recordLogs.size(), 4u) << c.mode;
    const auto& refused = c.refused;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto& log = events->recordLogs[i];
      EXPECT_EQ(log.find("<refused") != std::string::npos, !refused[i].empty()) << c.mode << " " << i << log;
      if (!refused[i].empty()) EXPECT_NE(log.find(refused[i]), std::string::npos) << c.mode << " " << i << log;
      EXPECT_EQ(log.find("rolled back") != std::string::npos, c.mode == importTransferData && !refused[i].empty())
          << c.mode << " " << i << log;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), c.donors) << c.mode;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_gifts"), c.gifts) << c.mode;
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors WHERE lname IN ('Ng', 'Ode')"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_gifts g INNER JOIN donor_donors d ON g.FKdonorId = d.id "
                  "WHERE d.lname IN ('Lee', 'Poe')"),
            2);
}

// A gift row of a delimited text file whose amount holds a thousands mark out of its place
// ("2,5", which the language's conversion reads as 25) is refused as any amount that is no
// number: the record log names the row and the value, and neither its donor nor its gift is
// written; the good row is imported.
TEST_F(RunTest, AGiftRowOfATextFileWhoseAmountIsNoNumberIsRefusedWhole) {
  std::filesystem::create_directory(dir / "text");
  std::ofstream(dir / "text" / "gifts.csv", std::ios::binary)
      << "ID,Last,Amount,GiftDate\r\n1,Lee,\"1,234.50\",2026-03-01\r\n2,Ng,\"2,5\",2026-03-02\r\n";
  const std::string map = GiftsMap("type='ACCESS' connstr='Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                       (dir / "text").string() + ";Extended Properties=\"text;HDR=Yes\"'",
                                   "[gifts#csv]");
  auto events = com::MakeObject<Events>();
  com::ComPtr<ImportContext> context;
  ASSERT_EQ(Import(map, importTransferData, events.get(), &context), 0);
  ASSERT_EQ(events->recordLogs.size(), 2u);
  EXPECT_EQ(events->recordLogs[0].find("<refused"), std::string::npos) << events->recordLogs[0];
  const std::string& refused = events->recordLogs[1];
  EXPECT_NE(refused.find("<refused key='donor_gifts.Amount'><![CDATA[2,5]]></refused>"), std::string::npos) << refused;
  EXPECT_NE(refused.find("<identifier><![CDATA[2]]></identifier>"), std::string::npos) << "the gift row's ID: " << refused;
  EXPECT_NE(refused.find("Type mismatch"), std::string::npos) << refused;
  EXPECT_NE(refused.find("The record was rolled back: none of its rows were written."), std::string::npos) << refused;
  EXPECT_NE(context->Trace().Log().find("WARNING: GetValue Error - "), std::string::npos) << context->Trace().Log();
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors WHERE lname = 'Ng'"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_gifts"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_gifts g INNER JOIN donor_donors d ON g.FKdonorId = d.id "
                  "WHERE d.lname = 'Lee' AND g.Amount = 1234.5"),
            1);
}

// A table the map gives no key adds a row for every record, also past the rows one open set
// holds before it is opened again: every row is written once and linked to its own record's.
TEST_F(RunTest, AnAddOnlyTableWritesEveryRecordOfALongSource) {
  constexpr int kRecords = 2600;
  {
    auto cn = com::MakeObject<ado::Connection>();
    cn->Open(in, std::string(), std::string(), std::int32_t{-1});
    com::Variant affected;
    cn->BeginTrans();
    for (int i = 4; i <= kRecords; ++i) {
      const std::string n = std::to_string(i);
      cn->Execute("INSERT INTO Donors VALUES (" + n + ", 'n" + n + "', 'L" + n + "', 'n" + n + "')", affected,
                  com::Variant(std::int32_t{-1}));
    }
    cn->CommitTrans();
    cn->Close();
  }
  ASSERT_EQ(Import(Map(""), importTransferData), 0);
  // Of the first three records, one has no last name and one no e-mail address.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), kRecords - 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails"), kRecords - 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_emails e INNER JOIN donor_donors d ON e.FKdonorId = d.id "
                  "WHERE e.[value] = d.fname"),
            kRecords - 3);
}

TEST_F(RunTest, AnImportStartedDuringAnImportIsRefused) {
  auto events = com::MakeObject<Events>();
  events->nestedImporter = importer;
  auto other = importer->CreateImportContext();
  events->nestedContext = com::Variant(static_cast<com::IDispatch*>(other.get()));
  LogWatch watch;
  EXPECT_EQ(Import(Map(), importTransferData, events.get()), 0);
  EXPECT_EQ(events->nestedResult, 1);
  // Each refusal is an import failure of its own, with the fault marker after it.
  std::string refusals;
  for (int i = 0; i < 3; ++i) refusals += "Import failed!\r\nAn import is already running.\r\n\r\n [SOFTWARE BUG, PLEASE REPORT]\r\n";
  EXPECT_EQ(watch.Added(), refusals);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM donor_donors"), 2);  // the running import went on
  EXPECT_EQ(CurrentImportContext(), nullptr);
}

}  // namespace
}  // namespace tarvex
