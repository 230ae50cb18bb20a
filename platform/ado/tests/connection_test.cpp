// Connection: opening, statements, the provider's error codes and nested transactions.
#include "fixture.h"

#include <fstream>

#include "com/late.h"
#include "server_calls.h"

namespace ado::testing {
namespace {

using com::Variant;

// Drives a Connection on a fresh Jet file and checks what a caller sees: rows affected, values,
// error codes and the connection's state. The fixture creates the file and opens conn_, then SetUp
// adds the donors table that the tests share. Most statements go through Exec, Count or Scalar on
// conn_, and HResultOf turns an expected throw into a code to compare. Names in donors are unique
// without regard to case, which is how the tests provoke a failing insert. Tests about opening,
// passwords or a second user make connections of their own.
class ConnectionTest : public DatabaseTest {
 protected:
  // The base class must run first, since it creates the conn_ that Native uses. Native skips the
  // translation from Jet, so this table is written in the engine's own dialect.
  void SetUp() override {
    DatabaseTest::SetUp();
    Native("CREATE TABLE donors (Id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT(50) COLLATE NOCASE UNIQUE, "
           "Active YESNO, Born DATETIME, Gift CURRENCY)");
  }
  std::int32_t Count(const std::string& where = "1=1") {
    return Scalar("SELECT count(*) FROM donors WHERE " + where).ToInt32();
  }
  // Execute writes the row count into the Variant it is given. A failing statement throws out of
  // here, so callers that expect one wrap the call in HResultOf.
  std::int32_t Exec(const std::string& sql) {
    Variant affected;
    conn_->Execute(sql, affected, com::Missing());
    return affected.ToInt32();
  }
};

// A NUL in a name is refused whole on the file database, as on the server one.
TEST_F(ConnectionTest, NulInATextLiteralIsRefusedAlsoInAStatementOfAKnownShape) {
  // An ordinary insert runs first, so the connection has already seen a statement of this form
  // when the shared check starts.
  Exec("INSERT INTO donors (Name) VALUES ('Ann')");
  servertest::ExpectNulNameRefused(*conn_);
}

TEST_F(ConnectionTest, AKeyTableFilledInOneStatementHoldsItsIds) { servertest::ExpectKeyTablesHoldTheirIds(*conn_, false); }

TEST_F(ConnectionTest, ExecuteReportsRowsAffectedAndStateIsOpen) {
  EXPECT_EQ(conn_->State(), adStateOpen);
  EXPECT_EQ(Exec("INSERT INTO donors (Name) VALUES ('Ann')"), 1);
  EXPECT_EQ(Exec("INSERT INTO donors (Name) VALUES ('Bob')"), 1);
  // In Jet, True is -1.
  EXPECT_EQ(Exec("UPDATE donors SET Active = -1"), 2);
  Variant affected;
  auto rs = conn_->Execute("DELETE FROM donors WHERE Name = 'ann'", affected, com::Missing());
  EXPECT_EQ(affected.ToInt32(), 1);  // text compares without regard to case
  // A statement without rows still returns a record set, but a closed one. With adExecuteNoRecords
  // the result is a null pointer, so callers must not use it unchecked.
  EXPECT_EQ(rs->State(), adStateClosed);
  EXPECT_EQ(conn_->Execute("DELETE FROM donors", affected, Variant(adExecuteNoRecords)), nullptr);
  conn_->Close();
  EXPECT_EQ(conn_->State(), adStateClosed);
}

TEST_F(ConnectionTest, IdentityIsTheConnectionsLastInsert) {
  Exec("INSERT INTO donors (Name) VALUES ('Ann')");
  Exec("INSERT INTO donors (Name) VALUES ('Bob')");
  auto other = com::MakeObject<Connection>();
  other->Open(Variant(JetConnectionString(path_)), com::Missing(), com::Missing(), com::Missing());
  Variant affected;
  other->Execute("INSERT INTO donors (Name) VALUES ('Cy')", affected, com::Missing());
  // The file's newest row is Cy with Id 3, yet this connection still answers 2, its own last
  // insert.
  EXPECT_EQ(Scalar("SELECT @@IDENTITY").ToInt32(), 2);
  EXPECT_EQ(other->Execute("SELECT @@IDENTITY", affected, com::Missing())->Value(0).ToInt32(), 3);
}

TEST_F(ConnectionTest, FailuresMapToTheProvidersCodes) {
  Exec("INSERT INTO donors (Name) VALUES ('Ann')");
  struct Case {
    const char* sql;
    com::HRESULT hr;
    const char* text;  // part of the description
  };
  // 'ANN' collides with 'Ann' because the column ignores case. An unknown column is reported as a
  // parameter without a value, as Jet treats names it cannot resolve.
  const Case cases[] = {
      {"INSERT INTO donors (Name) VALUES ('ANN')", com::E_FAIL, "duplicate values"},
      {"SELEC * FROM donors", DB_E_ERRORSINCOMMAND, "syntax error"},
      {"SELECT * FROM nowhere", DB_E_NOTABLE, "'nowhere'"},
      {"SELECT nocolumn FROM donors", DB_E_PARAMNOTOPTIONAL, "nocolumn"},
      {"SELECT CLng('abc')", DB_E_CANTCONVERTVALUE, "Type mismatch"},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(HResultOf([&] { Exec(c.sql); }, &text), c.hr) << c.sql;
    EXPECT_NE(text.find(c.text), std::string::npos) << c.sql << ": " << text;
    // Each failure replaces the one before: the fifth row must also find a single error, not five.
    // Item counts from 1 here, so Item(1) is that error.
    ASSERT_EQ(conn_->Errors()->Count(), 1u);
    EXPECT_EQ(com::Get(conn_->Errors()->Item(1), "Number").ToInt32(), c.hr);
  }
}

TEST_F(ConnectionTest, OpenFailures) {
  struct Case {
    std::string connect;
    com::HRESULT hr;
  };
  conn_->Close();
  // A missing file is an error, since Open does not create one; the fixture uses Catalog's Create
  // for that. A Jet string without a data source fails with the same code.
  const Case cases[] = {
      {JetConnectionString((dir_ / "missing.bds").string()), com::E_FAIL},
      {"Provider=NoSuch.Provider;Data Source=server", adErrProviderNotFound},
      // A server that cannot be reached (a socket folder without a server).
      {"Provider=SQLOLEDB;Data Source=" + (dir_ / "no-server").string() + ";Initial Catalog=x", com::E_FAIL},
      {"Provider=Microsoft.Jet.OLEDB.4.0", com::E_FAIL},
  };
  for (const auto& c : cases) {
    auto conn = com::MakeObject<Connection>();
    EXPECT_EQ(HResultOf([&] { conn->Open(Variant(c.connect), com::Missing(), com::Missing(), com::Missing()); }), c.hr)
        << c.connect;
    // A failed open must leave the object closed, not half open.
    EXPECT_EQ(conn->State(), adStateClosed);
  }
  // The stream is a temporary, so the text is written and the file closed before Open reads it.
  // The code is the same E_FAIL as for a missing file; only the description tells them apart.
  std::filesystem::path junk = dir_ / "junk.bds";
  { std::ofstream(junk) << "not a database at all, just text that fills a page"; }
  std::string text;
  auto conn = com::MakeObject<Connection>();
  EXPECT_EQ(HResultOf([&] { conn->Open(Variant(JetConnectionString(junk.string())), com::Missing(), com::Missing(), com::Missing()); }, &text),
            com::E_FAIL);
  EXPECT_NE(text.find("Unrecognized database format"), std::string::npos);
}

TEST_F(ConnectionTest, DatabasePasswordIsCheckedAndChangedOnlyExclusively) {
  std::string text;
  // The fixture's connection is open in shared mode, so the change is refused.
  EXPECT_EQ(HResultOf([&] { Exec("ALTER DATABASE PASSWORD [s3cret] NULL"); }, &text), com::E_FAIL);
  // The exclusive open below needs the file to itself, so this connection has to let go first.
  conn_->Close();
  auto open = [&](const std::string& extra) {
    auto c = com::MakeObject<Connection>();
    c->Open(Variant(JetConnectionString(path_, extra)), com::Missing(), com::Missing(), com::Missing());
    return c;
  };
  {
    // The new password comes first and the old one second, with NULL for none. The end of the
    // block releases this exclusive connection; held any longer, it would stand in the way of the
    // opens that follow.
    auto exclusive = open("Mode=12;");
    Variant affected;
    exclusive->Execute("ALTER DATABASE PASSWORD [s3cret] NULL", affected, com::Missing());
  }
  EXPECT_EQ(HResultOf([&] { open(""); }), DB_SEC_E_AUTH_FAILED);
  EXPECT_EQ(HResultOf([&] { open("Jet OLEDB:Database Password=wrong;"); }), DB_SEC_E_AUTH_FAILED);
  {
    auto reopened = open("Jet OLEDB:Database Password=s3cret;");
    EXPECT_EQ(reopened->State(), adStateOpen);
    // The opened connection's string no longer shows the password, yet it opens again.
    EXPECT_EQ(reopened->ConnectionString().find("s3cret"), std::string::npos);
    reopened->Close();
    reopened->Open(com::Missing(), com::Missing(), com::Missing(), com::Missing());
    EXPECT_EQ(reopened->State(), adStateOpen);
  }
  {
    // Having opened with the right password is not enough: the statement must name the old one
    // too. The refused attempt changes nothing, so the next statement can still remove the
    // password with the right one.
    auto exclusive = open("Jet OLEDB:Database Password=s3cret;Mode=Share Exclusive;");
    Variant affected;
    EXPECT_EQ(HResultOf([&] { exclusive->Execute("ALTER DATABASE PASSWORD NULL [wrong]", affected, com::Missing()); }),
              DB_SEC_E_AUTH_FAILED);
    exclusive->Execute("ALTER DATABASE PASSWORD NULL [s3cret]", affected, com::Missing());
  }
  EXPECT_EQ(open("")->State(), adStateOpen);
}

TEST_F(ConnectionTest, NestedTransactionsRollBackAtEachLevel) {
  // Each row names the levels that are rolled back (the others commit).
  struct Case {
    bool rollback1, rollback2, rollback3;
    std::int32_t expectedRows;
  };
  // A commit at an inner level only hands its rows to the level outside it. In the third row level
  // 3 commits into level 2, which rolls back, so L2 and L3 are both lost and one row remains.
  const Case cases[] = {
      {false, false, false, 3}, {false, false, true, 2}, {false, true, false, 1},
      {true, false, false, 0}, {false, true, true, 1},
  };
  for (const auto& c : cases) {
    // Clears what the previous row committed, which would otherwise break both the count and the
    // unique names.
    Exec("DELETE FROM donors");
    // BeginTrans returns the depth reached. Getting 1 again on each pass shows that the previous
    // pass closed all its levels.
    EXPECT_EQ(conn_->BeginTrans(), 1);
    Exec("INSERT INTO donors (Name) VALUES ('L1')");
    EXPECT_EQ(conn_->BeginTrans(), 2);
    Exec("INSERT INTO donors (Name) VALUES ('L2')");
    EXPECT_EQ(conn_->BeginTrans(), 3);
    Exec("INSERT INTO donors (Name) VALUES ('L3')");
    // Each call ends the innermost open level, so the order must be 3, 2, 1.
    c.rollback3 ? conn_->RollbackTrans() : conn_->CommitTrans();
    c.rollback2 ? conn_->RollbackTrans() : conn_->CommitTrans();
    c.rollback1 ? conn_->RollbackTrans() : conn_->CommitTrans();
    EXPECT_EQ(Count(), c.expectedRows) << c.rollback1 << c.rollback2 << c.rollback3;
  }
}

TEST_F(ConnectionTest, CommitOrRollbackWithoutTransactionFails) {
  // With no level open both calls throw instead of doing nothing, so clean-up code has to expect
  // that.
  EXPECT_EQ(HResultOf([&] { conn_->CommitTrans(); }), XACT_E_NOTRANSACTION);
  EXPECT_EQ(HResultOf([&] { conn_->RollbackTrans(); }), XACT_E_NOTRANSACTION);
}

TEST_F(ConnectionTest, FailedStatementInsideTransactionUndoesOnlyItself) {
  conn_->BeginTrans();
  Exec("INSERT INTO donors (Name) VALUES ('Ann')");
  // The duplicate undoes its own work but leaves the transaction open: the first Ann survives and
  // Bob can still be added, which makes two rows.
  EXPECT_EQ(HResultOf([&] { Exec("INSERT INTO donors (Name) VALUES ('Ann')"); }), com::E_FAIL);
  Exec("INSERT INTO donors (Name) VALUES ('Bob')");
  conn_->CommitTrans();
  EXPECT_EQ(Count(), 2);
}

TEST_F(ConnectionTest, DoomedTransactionRollsBackAtTheOuterCommit) {
  conn_->BeginTrans();
  Exec("INSERT INTO donors (Name) VALUES ('Ann')");
  conn_->BeginTrans();
  // The mark is set at level 2 but outlives it. The inner commit succeeds, and the outermost one
  // throws with this text and rolls everything back, including the Ann inserted at level 1.
  conn_->MarkTransactionDoomed("the gift could not be saved");
  conn_->CommitTrans();  // the inner level commits into the outer one
  std::string text;
  EXPECT_EQ(HResultOf([&] { conn_->CommitTrans(); }, &text), com::E_FAIL);
  EXPECT_NE(text.find("the gift could not be saved"), std::string::npos);
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(conn_->BeginTrans(), 1);  // the connection is usable again
  conn_->CommitTrans();
}

TEST_F(ConnectionTest, LateBoundCallsReachTheSameMembers) {
  Variant c(conn_);
  EXPECT_EQ(com::Get(c, "State").ToInt32(), adStateOpen);
  EXPECT_EQ(com::Call(c, "BeginTrans").ToInt32(), 1);
  Variant affected;
  // Ref passes the Variant by reference, so that the late-bound call can write the row count back
  // into it.
  com::Call(c, "Execute", "INSERT INTO donors (Name) VALUES ('Ann')", com::Ref(affected));
  EXPECT_EQ(affected.ToInt32(), 1);
  com::Call(c, "RollbackTrans");
  // Count goes through the typed pointer, which shows that the rollback by name reached the same
  // connection.
  EXPECT_EQ(Count(), 0);
  com::Put(c, "CommandTimeout", 0);
  EXPECT_EQ(com::Get(c, "CommandTimeout").ToInt32(), 0);
  // The file a Jet connection reads, by the property's name in any case.
  EXPECT_EQ(com::Get(com::Get(c, "Properties", "data source name"), "Value").ToString(), path_);
  EXPECT_THROW(com::Get(c, "Properties", "no such property"), com::ComError);
}

}  // namespace
}  // namespace ado::testing

namespace ado::testing {
namespace {

// Statements in the Jet dialect, as modules write them, reach the engine translated.
TEST_F(ConnectionTest, JetDialectRunsOnTheEngine) {
  Exec("INSERT INTO donors (Name, Active, Born, Gift) VALUES ('Dee', True, #1/5/2024 9:07:03#, 50)");
  // Jet reads double quotes as text, where standard SQL would take "Eve" for a column name. Born
  // is left out and stays Null, which the IIf row below relies on.
  Exec("INSERT INTO donors (Name, Active) VALUES (\"Eve\", False)");
  // The & operator treats Null as empty text, so Dee, ! and Null join to "Dee!". The comparisons
  // with 'eve' and 'd%' ignore case.
  const std::pair<const char*, const char*> cases[] = {
      {"SELECT TOP 1 Name FROM donors ORDER BY Name DESC", "Eve"},
      {"SELECT Name & '!' & Null FROM donors WHERE Active = True", "Dee!"},
      {"SELECT Year(Born) FROM donors WHERE Born > #1/1/2024#", "2024"},
      {"SELECT Left(Name, 2) FROM donors WHERE Gift = 50", "De"},
      {"SELECT IIf(IsNull(Born), 'none', 'some') FROM donors WHERE Name = 'eve'", "none"},
      {"SELECT count(*) FROM donors WHERE Name LIKE 'd%'", "1"},
  };
  for (auto [sql, expected] : cases) {
    // Catching inside the loop turns a throw into a failure that names its statement, and the
    // remaining rows still run.
    try {
      EXPECT_EQ(Scalar(sql).ToDisplayString(), expected) << sql;
    } catch (const com::ComError& e) {
      ADD_FAILURE() << sql << ": " << e.description();
    }
  }
  // The values must arrive as a date and a Boolean, not as whatever form the engine stores them
  // in.
  auto rs = Open("SELECT Born, Active FROM donors WHERE Name = 'Dee'");
  EXPECT_EQ(rs->Value(0).vt(), com::VT_DATE);
  EXPECT_TRUE(rs->Value(1).RawBool());
}

// Tables made with Jet DDL read back with the Jet field types.
TEST_F(ConnectionTest, JetTablesHaveJetFieldTypes) {
  Exec("CREATE TABLE donor_list_classes (Id IDENTITY(1,1), [Value] TEXT(255) WITH COMPRESSION, "
       "Description MEMO WITH COMPRESSION, [Order] INT DEFAULT 0, [Default] YESNO, Since DATETIME, "
       "Fee CURRENCY, CONSTRAINT MultiConstraint PRIMARY KEY(Id))");
  // The condition is never true, so the set has fields but no rows; it can still take a new one.
  auto rs = Open("SELECT * FROM donor_list_classes WHERE 0=1", adOpenDynamic, adLockOptimistic);
  const std::pair<const char*, std::int32_t> types[] = {
      {"Id", adInteger}, {"Value", adVarWChar}, {"Description", adLongVarWChar}, {"Order", adInteger},
      {"Default", adBoolean}, {"Since", adDate}, {"Fee", adCurrency}};
  for (auto [name, type] : types) EXPECT_EQ(rs->GetFields()->Item(Variant(name))->Type(), type) << name;
  rs->AddNew(com::Missing(), com::Missing());
  rs->SetValue(1, Variant("First"));
  rs->Update(com::Missing(), com::Missing());
  // Id was never set: after Update the current row shows the number that the engine gave it.
  EXPECT_EQ(rs->Value(0).ToInt32(), 1);
  // 'First' is found as 'FIRST' although the CREATE TABLE names no collation, so text columns made
  // through Jet DDL ignore case by default.
  EXPECT_EQ(Scalar("SELECT count(*) FROM donor_list_classes WHERE [Value] = 'FIRST'").ToInt32(), 1);
}

}  // namespace
}  // namespace ado::testing
