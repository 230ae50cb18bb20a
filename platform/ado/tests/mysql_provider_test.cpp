// The MySQL ODBC provider on the test run's own MariaDB server: statements as written through the
// ADO objects, the storage mapping read back on both of the server's protocols, parameters, the
// record set members the database export uses (a one-row open, AddNew and a batch update, a keyed
// edit), errors as the provider's HRESULTs, transactions nesting as savepoints, and sessions the
// server ended reported as closed connections.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "mysql_fixture.h"
#include "server_calls.h"
#include "testing/mariadb_server.h"

namespace ado {
namespace {

using com::Variant;
using mysqltest::NewTestDatabase;
using mysqltest::OpenMySql;
using servertest::HResultOf;
using servertest::RowsOn;
using servertest::ScalarOn;
using testing_support::MariaDbClient;
using testing_support::MariaDbServer;

class MySqlProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = NewTestDatabase();
    conn_ = OpenMySql(db_);
  }

  com::ComPtr<Recordset> Exec(const std::string& sql) {
    Variant n;
    return conn_->Execute(sql, n, com::Missing());
  }
  std::int32_t Affected(const std::string& sql) {
    Variant n;
    conn_->Execute(sql, n, com::Missing());
    return n.ToInt32();
  }
  Variant Scalar(const std::string& sql) { return ScalarOn(*conn_, sql); }
  std::string Rows(const std::string& sql) { return RowsOn(*conn_, sql); }
  // A command of `sql` with `values` as its parameters.
  com::ComPtr<Command> CommandOf(const std::string& sql, const std::vector<Variant>& values) {
    auto cmd = com::MakeObject<Command>();
    cmd->SetActiveConnection(Variant(conn_));
    cmd->SetCommandText(sql);
    for (const Variant& v : values)
      cmd->GetParameters()->Append(Variant(cmd->CreateParameter(Variant(""), Variant(adVariant), Variant(adParamInput),
                                                                 Variant(0), v)));
    return cmd;
  }
  com::ComPtr<Recordset> OpenRs(const std::string& sql, std::int32_t cursor, std::int32_t lock) {
    auto rs = com::MakeObject<Recordset>();
    rs->SetCursorLocation(adUseClient);
    rs->Open(Variant(sql), Variant(conn_), cursor, lock, std::nullopt);
    return rs;
  }

  std::string db_;
  com::ComPtr<Connection> conn_;
};

TEST_F(MySqlProviderTest, OpensExecutesAndReadsAsWritten) {
  EXPECT_EQ(conn_->State(), adStateOpen);
  EXPECT_EQ(conn_->Provider(), "MSDASQL.1");
  Exec("CREATE TABLE donor (ID int AUTO_INCREMENT PRIMARY KEY, Name varchar(40) NOT NULL, City varchar(30))");
  EXPECT_EQ(Affected("INSERT INTO donor (Name, City) VALUES ('Ann', 'Leeds'), ('Bo', NULL), ('Cy', 'York')"), 3);
  EXPECT_EQ(Affected("UPDATE donor SET City = 'Hull' WHERE City IS NULL OR City = 'York'"), 2);
  // Rows that matched count, changed or not (the driver's "found rows").
  EXPECT_EQ(Affected("UPDATE donor SET City = 'Hull' WHERE City = 'Hull'"), 2);
  // MySQL's own syntax reaches the server as written: backquotes, LIMIT, a closing semicolon.
  auto rs = Exec("SELECT `ID`, Name, City FROM  donor ORDER BY ID LIMIT 0,2;");
  std::vector<std::string> seen;
  for (; !rs->EOF_(); rs->MoveNext())
    seen.push_back(rs->Collect(Variant("name")).ToString() + "/" + rs->Collect(Variant(std::int32_t{2})).ToString());
  EXPECT_EQ(seen, (std::vector<std::string>{"Ann/Leeds", "Bo/Hull"}));
  EXPECT_EQ(HResultOf([&] { rs->Collect(Variant("NoSuchColumn")); }), adErrItemNotFound);
  EXPECT_EQ(Affected("DELETE FROM donor WHERE ID > 1"), 2);
  EXPECT_EQ(Rows("SELECT Name FROM donor"), "Ann;");
}

// The export's way of writing rows: a record set opened on a query of at most one row (client
// cursor, optimistic batch locking), a new row per record with its columns set by name, and the
// rows sent in one batch update; the columns' types and sizes read from the fields.
TEST_F(MySqlProviderTest, OneRowOpenAddsRowsInOneBatch) {
  Exec("CREATE TABLE invoice (TxnID varchar(36) PRIMARY KEY, RefNumber varchar(11), TxnDate datetime, "
       "Subtotal decimal(19,4), IsPaid tinyint(1), Memo longtext NOT NULL, Seq int AUTO_INCREMENT UNIQUE)");
  Exec("INSERT INTO invoice (TxnID, RefNumber, Memo) VALUES ('OLD-1', '1', 'kept')");
  auto rs = OpenRs("SELECT * FROM  invoice LIMIT 0,1;", adOpenForwardOnly, adLockBatchOptimistic);
  ASSERT_EQ(rs->RecordCount(), 1);
  auto fields = rs->GetFields();
  struct Column {
    const char* name;
    DataTypeEnum type;
    std::int32_t size;
  };
  const Column columns[] = {{"TxnID", adVarWChar, 36},  {"RefNumber", adVarWChar, 11}, {"TxnDate", adDBTimeStamp, 0},
                            {"Subtotal", adCurrency, 0}, {"IsPaid", adBoolean, 0},     {"Memo", adLongVarWChar, -1}};
  for (const Column& c : columns) {
    Variant f = com::Call(Variant(fields), "Item", c.name);
    EXPECT_EQ(com::Get(f, "Type").ToInt32(), c.type) << c.name;
    if (c.size > 0) {
      EXPECT_EQ(com::Get(f, "DefinedSize").ToInt32(), c.size) << c.name;
    }
  }
  const char* ids[] = {"A-1", "B-2", "C-3"};
  for (int i = 0; i < 3; ++i) {
    rs->AddNew(com::Missing(), com::Missing());
    rs->SetCollect(Variant("TxnID"), Variant(ids[i]));
    rs->SetCollect(Variant("RefNumber"), Variant(std::to_string(100 + i)));
    rs->SetCollect(Variant("TxnDate"), Variant::FromDate(45474.0 + i));
    rs->SetCollect(Variant("Subtotal"), Variant("12.34"));
    rs->SetCollect(Variant("IsPaid"), Variant(i == 1 ? "true" : "false"));  // qbXML's Boolean text
    rs->SetCollect(Variant("Memo"), Variant(i == 2 ? std::string("l'\xc3\xa9t\xc3\xa9") : std::string()));
  }
  // Too long for its column: refused when assigned, so the value is left out.
  rs->AddNew(com::Missing(), com::Missing());
  EXPECT_EQ(HResultOf([&] { rs->SetCollect(Variant("RefNumber"), Variant("123456789012")); }), DB_E_ERRORSOCCURRED);
  rs->CancelUpdate();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM invoice").ToInt32(), 1);  // nothing sent before the batch
  rs->UpdateBatch(com::Missing());
  rs->Close();
  EXPECT_EQ(Rows("SELECT TxnID, RefNumber, DATE_FORMAT(TxnDate, '%Y-%m-%d'), Subtotal, IsPaid, Memo, Seq FROM invoice "
                 "ORDER BY Seq"),
            "OLD-1|1||||kept|1;"
            "A-1|100|2024-07-01|12.34|False||2;"
            "B-2|101|2024-07-02|12.34|True||3;"
            "C-3|102|2024-07-03|12.34|False|l'\xc3\xa9t\xc3\xa9|4;");
  // The reserved word as a table name, quoted the server's way.
  Exec("CREATE TABLE `check` (TxnID varchar(36), Amount double)");
  auto checks = OpenRs("SELECT * FROM  `check` LIMIT 0,1;", adOpenForwardOnly, adLockBatchOptimistic);
  EXPECT_TRUE(checks->EOF_());
  checks->AddNew(com::Missing(), com::Missing());
  checks->SetCollect(Variant("TxnID"), Variant("CK-1"));
  checks->SetCollect(Variant("Amount"), Variant("7.5"));
  checks->UpdateBatch(com::Missing());
  EXPECT_EQ(Rows("SELECT * FROM `check`"), "CK-1|7.5;");
}

// The driver's ANSI edition reports text as adVarChar and long text as adLongVarChar (201), the
// Unicode edition as the wide kinds; the values are the same UTF-8 text either way.
TEST_F(MySqlProviderTest, TextKindsFollowTheDriversEdition) {
  Exec("CREATE TABLE notes (Name varchar(20), Body text, Raw varbinary(8), Blob_ longblob)");
  Exec("INSERT INTO notes VALUES ('Zo\xc3\xab', 'b\xc3\xa9', x'00ff10', x'0102')");
  struct Edition {
    const char* driver;
    DataTypeEnum text, longText;
  };
  const Edition editions[] = {{"MySQL ODBC 3.51 Driver", adVarChar, adLongVarChar},
                              {"MySQL ODBC 5.1 Driver", adVarChar, adLongVarChar},
                              {"MySQL ODBC 8.0 ANSI Driver", adVarChar, adLongVarChar},
                              {"MySQL ODBC 8.0 Unicode Driver", adVarWChar, adLongVarWChar}};
  for (const Edition& e : editions) {
    SCOPED_TRACE(e.driver);
    auto c = OpenMySql(db_, e.driver);
    Variant n;
    auto rs = c->Execute("SELECT * FROM notes", n, com::Missing());
    Variant fields(rs->GetFields());
    EXPECT_EQ(com::Get(com::Call(fields, "Item", "Name"), "Type").ToInt32(), e.text);
    EXPECT_EQ(com::Get(com::Call(fields, "Item", "Name"), "DefinedSize").ToInt32(), 20);
    EXPECT_EQ(com::Get(com::Call(fields, "Item", "Body"), "Type").ToInt32(), e.longText);
    EXPECT_EQ(com::Get(com::Call(fields, "Item", "Raw"), "Type").ToInt32(), adVarBinary);
    EXPECT_EQ(com::Get(com::Call(fields, "Item", "Blob_"), "Type").ToInt32(), adLongVarBinary);
    EXPECT_EQ(rs->Collect(Variant("Name")).ToString(), "Zo\xc3\xab");
    EXPECT_EQ(rs->Collect(Variant("Body")).ToString(), "b\xc3\xa9");
    EXPECT_EQ(rs->Collect(Variant("Raw")).RawArray()->bytes(), (std::vector<std::uint8_t>{0, 255, 16}));
  }
}

// Each column kind read back the same through the text protocol (a statement without parameters)
// and the prepared one (with a parameter).
TEST_F(MySqlProviderTest, StorageMappingOnBothProtocols) {
  struct Case {
    const char* declaration;
    const char* literal;
    com::VARTYPE vt;
    const char* text;  // ToString of the value; dates by day number
  };
  const Case cases[] = {
      {"tinyint(1)", "1", com::VT_BOOL, "True"},
      {"bit(1)", "b'1'", com::VT_BOOL, "True"},
      {"bit(8)", "b'101'", com::VT_I4, "5"},
      {"tinyint unsigned", "200", com::VT_UI1, "200"},
      {"smallint", "-3", com::VT_I2, "-3"},
      {"int", "2147483647", com::VT_I4, "2147483647"},
      {"int unsigned", "4000000000", com::VT_I8, "4000000000"},
      {"bigint", "9007199254740993", com::VT_I8, "9007199254740993"},
      {"double", "0.1", com::VT_R8, "0.1"},
      {"float", "0.5", com::VT_R4, "0.5"},
      {"decimal(19,4)", "12.3456", com::VT_CY, "12.3456"},
      {"decimal(10,2)", "-1.25", com::VT_CY, "-1.25"},
      {"datetime", "'2024-07-01 18:00:00'", com::VT_DATE, "45474.75"},
      {"date", "'2024-07-01'", com::VT_DATE, "45474"},
      {"datetime", "'0000-00-00 00:00:00'", com::VT_NULL, ""},
      {"varchar(10)", "'Zo\xc3\xab'", com::VT_BSTR, "Zo\xc3\xab"},
      {"text", "'a\nb'", com::VT_BSTR, "a\nb"},
      {"int", "NULL", com::VT_NULL, ""},
  };
  std::string columns, values;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    columns += ", c" + std::to_string(i) + " " + cases[i].declaration;
    values += std::string(", ") + cases[i].literal;
  }
  Exec("CREATE TABLE mapping (id int PRIMARY KEY" + columns + ")");
  Exec("INSERT INTO mapping VALUES (1" + values + ")");
  auto text = Exec("SELECT * FROM mapping");
  auto prepared = CommandOf("SELECT * FROM mapping WHERE id = ?", {Variant(1)});
  Variant n;
  auto binary = prepared->Execute(n, com::Missing(), com::Missing());
  for (const auto& [name, rs] : {std::pair{"text", text}, std::pair{"prepared", binary}}) {
    ASSERT_FALSE(rs->EOF_()) << name;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(name) + ": " + cases[i].declaration + " " + cases[i].literal);
      Variant v = rs->Value(i + 1);
      EXPECT_EQ(v.vt(), cases[i].vt);
      if (v.vt() == com::VT_DATE) {
        EXPECT_EQ(com::Variant(v.RawDate().days).ToString(), cases[i].text);
      } else if (v.vt() != com::VT_NULL) {
        EXPECT_EQ(v.ToString(), cases[i].text);
      }
    }
  }
  // Bytes longer than the prepared statement's first buffer come whole.
  Exec("CREATE TABLE blobs (id int PRIMARY KEY, b longblob, t longtext)");
  Exec("INSERT INTO blobs VALUES (1, REPEAT(x'00ff', 1000), REPEAT('\xc3\xa9', 3000))");
  Variant none;
  auto big = CommandOf("SELECT b, t FROM blobs WHERE id = ?", {Variant(1)})->Execute(none, com::Missing(), com::Missing());
  EXPECT_EQ(big->Value(0).RawArray()->bytes().size(), 2000u);
  EXPECT_EQ(big->Value(0).RawArray()->bytes()[1], 0xff);
  EXPECT_EQ(big->Value(1).ToString().size(), 6000u);
}

// Parameters are values, whatever they hold: each kind written through a command and read back.
TEST_F(MySqlProviderTest, ParametersAreBoundByTheirKind) {
  Exec("CREATE TABLE params (id int AUTO_INCREMENT PRIMARY KEY, name varchar(60), active tinyint(1), "
       "amount decimal(19,4), entered datetime(3), ratio double, raw varbinary(8), big bigint)");
  const std::vector<Variant> values = {Variant("O'Brien; DROP TABLE params; --"), Variant(true),
                                       Variant::FromCurrencyScaled(-123456789),  // -12345.6789
                                       Variant::FromDate(45474.5), Variant(0.1),
                                       Variant(com::SafeArray::FromBytes(std::vector<std::uint8_t>{1, 0, 2})),
                                       Variant(static_cast<long long>(9007199254740993LL))};
  Variant n;
  CommandOf("INSERT INTO params (name, active, amount, entered, ratio, raw, big) VALUES (?, ?, ?, ?, ?, ?, ?)", values)
      ->Execute(n, com::Missing(), com::Missing());
  EXPECT_EQ(n.ToInt32(), 1);
  CommandOf("INSERT INTO params (name, active, amount) VALUES (?, ?, ?)", {Variant::Null(), Variant(false), Variant()})
      ->Execute(n, com::Missing(), com::Missing());
  EXPECT_EQ(Rows("SELECT name, active, amount, entered, ratio, HEX(raw), big FROM params ORDER BY id"),
            "O'Brien; DROP TABLE params; --|True|-12345.6789|" + Variant::FromDate(45474.5).ToDisplayString() +
                "|0.1|010002|9007199254740993;|False|||||;");
  // Found by the same values.
  auto found = CommandOf("SELECT COUNT(*) FROM params WHERE name = ? AND amount = ? AND entered = ?",
                         {values[0], values[2], values[3]})
                   ->Execute(n, com::Missing(), com::Missing());
  EXPECT_EQ(found->Value(0).ToInt32(), 1);
  // A text that cannot be stored whole is refused, not cut; too few values are refused too.
  for (const std::string& bad : {std::string("a\0b", 3), std::string("a\xff")}) {
    EXPECT_EQ(HResultOf([&] {
                CommandOf("INSERT INTO params (name) VALUES (?)", {Variant(bad)})->Execute(n, com::Missing(), com::Missing());
              }),
              DB_E_CANTCONVERTVALUE);
  }
  std::string why;
  EXPECT_EQ(HResultOf([&] { CommandOf("SELECT ? + ?", {Variant(1)})->Execute(n, com::Missing(), com::Missing()); }, &why),
            DB_E_PARAMNOTOPTIONAL);
  EXPECT_EQ(why, "No value given for one or more required parameters.");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM params").ToInt32(), 2);
  // The statement kept prepared reads the table as a later definition left it, another
  // session's or this one's.
  auto select = [&] {
    return CommandOf("SELECT * FROM params WHERE id = ?", {Variant(1)})->Execute(n, com::Missing(), com::Missing());
  };
  EXPECT_EQ(select()->FieldCount(), 8u);
  MariaDbClient(db_).Exec("ALTER TABLE params ADD COLUMN extra int DEFAULT 7");
  auto after = select();
  ASSERT_EQ(after->FieldCount(), 9u);
  EXPECT_EQ(after->Collect(Variant("extra")).ToInt32(), 7);
  Exec("ALTER TABLE params DROP COLUMN ratio, DROP COLUMN raw");
  EXPECT_EQ(select()->FieldCount(), 7u);
  // A procedure's call answers its rows, and the session is free after it.
  Exec("CREATE PROCEDURE named (IN wanted int) SELECT name FROM params WHERE id = wanted");
  auto called = CommandOf("CALL named(?)", {Variant(1)})->Execute(n, com::Missing(), com::Missing());
  EXPECT_EQ(called->Value(0).ToString(), "O'Brien; DROP TABLE params; --");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM params").ToInt32(), 2);
}

// A row read by a keyed query is changed in place; optimistic locking refuses a change over
// another session's; a new row reads back the key and defaults the server gave it.
TEST_F(MySqlProviderTest, RecordSetEditsWriteBack) {
  Exec("CREATE TABLE history (TableName varchar(40), QBWFile varchar(255), ModifiedDate datetime, "
       "PRIMARY KEY (TableName, QBWFile))");
  const std::string file = "C:\\Books\\O'Hara & Sons.qbw";
  CommandOf("INSERT INTO history VALUES ('invoice', ?, '2024-07-01 10:00:00'), ('`check`', ?, '2024-07-01 10:00:00')",
            {Variant(file), Variant(file)})
      ->Execute(*std::make_unique<Variant>(), com::Missing(), com::Missing());
  auto cmd = CommandOf("SELECT * FROM history WHERE TableName = ? AND QBWFile = ?", {Variant("`check`"), Variant(file)});
  auto rs = com::MakeObject<Recordset>();
  rs->SetCursorLocation(adUseClient);
  rs->Open(Variant(cmd), com::Missing(), adOpenKeyset, adLockOptimistic, std::nullopt);
  ASSERT_EQ(rs->RecordCount(), 1);
  rs->SetCollect(Variant("ModifiedDate"), Variant::FromDate(45500.25));
  rs->Update(com::Missing(), com::Missing());
  EXPECT_EQ(Rows("SELECT TableName, ModifiedDate FROM history ORDER BY TableName = '`check`'"),
            "invoice|" + Variant::FromDate(45474 + 10.0 / 24).ToDisplayString() + ";`check`|" +
                Variant::FromDate(45500.25).ToDisplayString() + ";");
  // The same value again still finds its row (the rows matched count, not the rows changed).
  rs->SetCollect(Variant("ModifiedDate"), Variant::FromDate(45500.25));
  rs->Update(com::Missing(), com::Missing());
  // Another session changes the row: this record set's change would undo it, and is refused.
  MariaDbClient(db_).Exec("UPDATE history SET ModifiedDate = '2025-01-01' WHERE TableName = '`check`'");
  rs->SetCollect(Variant("ModifiedDate"), Variant::FromDate(45600));
  EXPECT_EQ(HResultOf([&] { rs->Update(com::Missing(), com::Missing()); }), DB_E_CANTLOCATE);

  Exec("CREATE TABLE items (Id int AUTO_INCREMENT PRIMARY KEY, Name varchar(20), Active tinyint(1) DEFAULT 1)");
  auto items = OpenRs("SELECT * FROM items LIMIT 0,1;", adOpenDynamic, adLockOptimistic);
  for (const char* name : {"Bolt", "Nut"}) {
    items->AddNew(com::Missing(), com::Missing());
    items->SetCollect(Variant("Name"), Variant(name));
    items->Update(com::Missing(), com::Missing());
  }
  EXPECT_EQ(items->Collect(Variant("Id")).ToInt32(), 2);     // INSERT … RETURNING
  EXPECT_TRUE(items->Collect(Variant("Active")).ToBool());  // the column's default
  items->Delete(com::Missing());
  EXPECT_EQ(Rows("SELECT Id, Name, Active FROM items"), "1|Bolt|True;");
  // Without a key, one row among equals changes.
  Exec("CREATE TABLE keyless (Code varchar(5), Label varchar(20))");
  Exec("INSERT INTO keyless VALUES ('a', 'same'), ('a', 'same')");
  auto keyless = OpenRs("SELECT Code, Label FROM keyless", adOpenKeyset, adLockOptimistic);
  keyless->SetCollect(Variant("Label"), Variant("changed"));
  keyless->Update(com::Missing(), com::Missing());
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM keyless WHERE Label = 'changed'").ToInt32(), 1);
}

TEST_F(MySqlProviderTest, ErrorsBecomeTheProvidersHResults) {
  Exec("CREATE TABLE errors_t (Id int PRIMARY KEY, Name varchar(5) NOT NULL, Amount decimal(5,2))");
  Exec("INSERT INTO errors_t VALUES (1, 'a', 1)");
  const servertest::ErrorCase cases[] = {
      {"INSERT INTO errors_t VALUES (1, 'b', 1)", DB_E_INTEGRITYVIOLATION},  // duplicate key
      {"INSERT INTO errors_t (Id) VALUES (2)", DB_E_INTEGRITYVIOLATION},     // NOT NULL without a default
      {"SELECT * FROM no_such_table", DB_E_NOTABLE},
      {"DELETE FROM no_such_table WHERE IDKEY = '1'", DB_E_NOTABLE},
      {"DELETE FROM errors_t WHERE ListID = '1'", DB_E_ERRORSINCOMMAND},  // no such column
      {"SELECT FROM WHERE", DB_E_ERRORSINCOMMAND},
      {"INSERT INTO errors_t VALUES (3, 'too long', 1)", DB_E_CANTCONVERTVALUE},
      {"INSERT INTO errors_t VALUES (4, 'b', 123456)", DB_E_CANTCONVERTVALUE},  // out of range
      {"SELECT TOP 1 * FROM errors_t", DB_E_ERRORSINCOMMAND},               // another server's dialect
      // The server may not ask the client for one of its files.
      {"LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE errors_t", DB_E_ERRORSINCOMMAND},
  };
  servertest::ExpectStatementErrors(*conn_, cases, "Microsoft OLE DB Provider for ODBC Drivers");
  EXPECT_EQ(Rows("SELECT * FROM errors_t"), "1|a|1;");
}

TEST_F(MySqlProviderTest, TransactionsNestAndSurviveAFailedStatement) {
  Exec("CREATE TABLE txn (Id int PRIMARY KEY)");
  EXPECT_EQ(conn_->BeginTrans(), 1);
  Exec("INSERT INTO txn VALUES (1)");
  EXPECT_EQ(conn_->BeginTrans(), 2);
  Exec("INSERT INTO txn VALUES (2)");
  conn_->RollbackTrans();  // level 2 only
  EXPECT_EQ(conn_->BeginTrans(), 2);
  Exec("INSERT INTO txn VALUES (3)");
  EXPECT_EQ(conn_->BeginTrans(), 3);
  Exec("INSERT INTO txn VALUES (4)");
  conn_->CommitTrans();  // into level 2
  // A failed statement undoes only itself.
  EXPECT_EQ(HResultOf([&] { Exec("INSERT INTO txn VALUES (3)"); }), DB_E_INTEGRITYVIOLATION);
  conn_->CommitTrans();
  EXPECT_EQ(Rows("SELECT Id FROM txn ORDER BY Id"), "1;3;4;");  // not committed yet: another session sees none
  EXPECT_EQ(MariaDbClient(db_).Value("SELECT COUNT(*) FROM txn"), "0");
  conn_->CommitTrans();
  EXPECT_EQ(MariaDbClient(db_).Value("SELECT COUNT(*) FROM txn"), "3");
  conn_->BeginTrans();
  Exec("DELETE FROM txn");
  conn_->RollbackTrans();
  EXPECT_EQ(Rows("SELECT Id FROM txn ORDER BY Id"), "1;3;4;");
  EXPECT_EQ(HResultOf([&] { conn_->CommitTrans(); }), XACT_E_NOTRANSACTION);
  EXPECT_EQ(HResultOf([&] { conn_->RollbackTrans(); }), XACT_E_NOTRANSACTION);

  // Several statements in one text are one unit: a failure leaves none of them, inside a
  // transaction or not; a batch update likewise.
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "on its own");
    if (inTransaction) conn_->BeginTrans();
    std::string why;
    EXPECT_EQ(HResultOf([&] { Exec("INSERT INTO txn VALUES (10); INSERT INTO txn VALUES (1)"); }, &why),
              DB_E_INTEGRITYVIOLATION) << why;
    auto batch = OpenRs("SELECT * FROM txn LIMIT 0,1;", adOpenForwardOnly, adLockBatchOptimistic);
    batch->AddNew(Variant("Id"), Variant(11));
    batch->AddNew(Variant("Id"), Variant(4));
    EXPECT_EQ(HResultOf([&] { batch->UpdateBatch(com::Missing()); }, &why), DB_E_INTEGRITYVIOLATION) << why;
    EXPECT_EQ(Rows("SELECT Id FROM txn ORDER BY Id"), "1;3;4;");
    if (inTransaction) conn_->CommitTrans();
  }
  EXPECT_EQ(Affected("INSERT INTO txn VALUES (20); INSERT INTO txn VALUES (21); DELETE FROM txn WHERE Id = 1"), 3);
}

// The server commits an open transaction at a definition: what came before stays, what follows
// is still one unit, and the rollback says that it could not undo everything.
TEST_F(MySqlProviderTest, ADefinitionInsideATransactionIsReported) {
  Exec("CREATE TABLE before_t (Id int)");
  conn_->BeginTrans();
  Exec("INSERT INTO before_t VALUES (1)");
  Exec("CREATE TABLE made_t (Id int)");
  Exec("INSERT INTO before_t VALUES (2)");
  std::string why;
  EXPECT_EQ(HResultOf([&] { conn_->RollbackTrans(); }, &why), com::E_FAIL);
  EXPECT_NE(why.find("only the work after it was rolled back"), std::string::npos) << why;
  EXPECT_EQ(Rows("SELECT Id FROM before_t"), "1;");
  EXPECT_EQ(conn_->BeginTrans(), 1);  // the next transaction starts clean
  Exec("INSERT INTO before_t VALUES (3)");
  conn_->RollbackTrans();
  EXPECT_EQ(Rows("SELECT Id FROM before_t"), "1;");
}

// A session the server ended is an error at once, never a wait: the statement fails with the
// text the export recognises, the connection answers closed, and opens again while the server
// is there.
TEST_F(MySqlProviderTest, ALostSessionIsReportedAndTheConnectionCloses) {
  struct Ending {
    const char* name;
    bool serverStays;
  };
  const Ending endings[] = {{"session killed", true}, {"server gone", false}};
  // A statement with a parameter runs prepared: the session holds it when it is lost.
  const char* statements[] = {"SELECT COUNT(*) FROM end_t", "INSERT INTO end_t VALUES (?)"};
  auto run = [](Connection& c, const char* statement) {
    Variant n;
    if (!std::string_view(statement).ends_with("(?)")) return c.Execute(statement, n, com::Missing()), void();
    auto cmd = com::MakeObject<Command>();
    cmd->SetActiveConnection(Variant(com::ComPtr<Connection>(&c)));
    cmd->SetCommandText(statement);
    cmd->Execute(n, Variant(com::SafeArray::FromVector({Variant(1)})), com::Missing());
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    std::optional<MariaDbServer> own;
    if (!ending.serverStays) own.emplace();
    MariaDbServer& server = own ? *own : MariaDbServer::Shared();
    server.CreateDatabase("lost");
    Variant n;
    OpenMySql("lost", "MySQL ODBC 5.1 Driver", server)->Execute("CREATE TABLE end_t (id int)", n, com::Missing());
    struct Session {
      const char* statement;
      bool inTransaction;
      com::ComPtr<Connection> connection;
      std::string id;
    };
    std::vector<Session> sessions;
    for (const char* statement : statements)
      for (bool inTransaction : {false, true}) {
        auto c = OpenMySql("lost", "MySQL ODBC 5.1 Driver", server);
        if (inTransaction) c->BeginTrans();
        run(*c, statement);
        sessions.push_back({statement, inTransaction, c, ScalarOn(*c, "SELECT CONNECTION_ID()").ToString()});
      }
    if (own) {
      own->Kill();
    } else {
      MariaDbClient admin({}, server);
      for (const Session& s : sessions) EXPECT_EQ(admin.Exec("KILL " + s.id), "");
    }
    for (Session& s : sessions) {
      SCOPED_TRACE(std::string(s.statement) + (s.inTransaction ? ", in a transaction" : ""));
      Connection& c = *s.connection;
      std::string text;
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(HResultOf([&] { run(c, s.statement); }, &text), com::E_FAIL);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
      std::string lower = text;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_NE(lower.find("lost connection to mysql server during query"), std::string::npos) << text;
      EXPECT_EQ(c.State(), adStateClosed);
      if (s.inTransaction) {
        EXPECT_EQ(HResultOf([&] { c.CommitTrans(); }), XACT_E_NOTRANSACTION);
      }
      c.Close();  // quietly: the owner had it open
      if (!ending.serverStays) continue;
      c.Open(com::Missing(), com::Missing(), com::Missing(), com::Missing());
      EXPECT_EQ(c.State(), adStateOpen);
      EXPECT_EQ(c.BeginTrans(), 1);  // the lost transaction went with its session
      c.RollbackTrans();
    }
    // The inserts of the sessions in a transaction went with them.
    if (ending.serverStays) {
      EXPECT_EQ(MariaDbClient("lost").Value("SELECT COUNT(*) FROM end_t"), "1");
    }
  }
}

TEST_F(MySqlProviderTest, ConnectFailuresNameNoPassword) {
  MariaDbClient(db_).Exec("CREATE USER 'ann'@'localhost' IDENTIFIED BY 'right;pw'");
  MariaDbClient(db_).Exec("GRANT ALL ON `" + db_ + "`.* TO 'ann'@'localhost'");
  const std::string base = "Driver={MySQL ODBC 5.1 Driver};Socket=" + MariaDbServer::Shared().Socket().string() +
                           ";Database=" + db_ + ";User=ann;";
  struct Case {
    std::string text;
    com::HRESULT hr;
  };
  const Case cases[] = {
      {base + "Password={right;pw}", com::S_OK},
      {base + "Password={wrong;secret}", com::E_FAIL},
      {"Driver={MySQL ODBC 5.1 Driver};Socket=/nonexistent/mysqld.sock;User=ann;Password=sekrit", com::E_FAIL},
      {"Driver={MySQL ODBC 5.1 Driver};Socket=" + MariaDbServer::Shared().Socket().string() +
           ";Database=no_such_db;User=root", com::E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto conn = com::MakeObject<Connection>();
    std::string why;
    EXPECT_EQ(HResultOf([&] { conn->Open(Variant(c.text), com::Missing(), com::Missing(), com::Missing()); }, &why), c.hr);
    EXPECT_EQ(why.find("secret"), std::string::npos) << why;
    EXPECT_EQ(why.find("sekrit"), std::string::npos) << why;
    if (c.hr == com::S_OK) {
      EXPECT_EQ(conn->ConnectionString().find("right"), std::string::npos) << conn->ConnectionString();
      EXPECT_NE(conn->ConnectionString().find("MySQL ODBC"), std::string::npos);
    } else {
      EXPECT_NE(why.find("Cannot connect to the MySQL server"), std::string::npos) << why;
      EXPECT_EQ(conn->State(), adStateClosed);
    }
  }
  // Open's own password wins over the string's.
  auto conn = com::MakeObject<Connection>();
  conn->Open(Variant(base + "Password=none"), Variant("ann"), Variant("right;pw"), com::Missing());
  EXPECT_EQ(conn->State(), adStateOpen);
}

TEST_F(MySqlProviderTest, CommandTimeoutEndsALongStatement) {
  auto cmd = CommandOf("SELECT SLEEP(5)", {});
  cmd->SetCommandTimeout(1);
  Variant n;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HResultOf([&] { cmd->Execute(n, com::Missing(), com::Missing()); }), DB_E_ABORTLIMITREACHED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(conn_->State(), adStateOpen);
  // The connection's own time-out holds again for its next statement.
  EXPECT_EQ(Scalar("SELECT @@max_statement_time").ToDouble(), 30.0);
}

// The server rolls back a deadlock's victim whole: that transaction's commit must not answer
// success for work that is gone.
TEST_F(MySqlProviderTest, ADeadlockVictimsCommitRaises) {
  Exec("CREATE TABLE dl (id int PRIMARY KEY, v int)");
  Exec("INSERT INTO dl VALUES (1, 0), (2, 0)");
  com::ComPtr<Connection> sessions[] = {OpenMySql(db_), OpenMySql(db_)};
  Variant n;
  for (int i = 0; i < 2; ++i) {
    sessions[i]->BeginTrans();
    sessions[i]->Execute("UPDATE dl SET v = " + std::to_string(i + 1) + " WHERE id = " + std::to_string(i + 1), n,
                         com::Missing());
  }
  // Each now wants the other's row; one waits, and the server ends the other.
  com::HRESULT results[2] = {};
  std::thread first([&] {
    results[0] = HResultOf([&] { sessions[0]->Execute("UPDATE dl SET v = 1 WHERE id = 2", n, com::Missing()); });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Variant m;
  results[1] = HResultOf([&] { sessions[1]->Execute("UPDATE dl SET v = 2 WHERE id = 1", m, com::Missing()); });
  first.join();
  ASSERT_EQ((results[0] == com::E_FAIL) + (results[1] == com::E_FAIL), 1) << results[0] << " " << results[1];
  const int victim = results[0] == com::E_FAIL ? 0 : 1;
  std::string why;
  EXPECT_EQ(HResultOf([&] { sessions[victim]->CommitTrans(); }, &why), com::E_FAIL);
  EXPECT_NE(why.find("rolled back"), std::string::npos) << why;
  sessions[1 - victim]->CommitTrans();
  EXPECT_EQ(Rows("SELECT v FROM dl ORDER BY id"), victim == 0 ? "2;2;" : "1;1;");
}

// The statements the database export sends to a MySQL target, in its own spelling, each with
// its values as parameters: what they answer on the server.
TEST_F(MySqlProviderTest, TheExportsStatementsRunAsTheyAreSpelt) {
  Exec("CREATE TABLE bill (TxnID varchar(36) PRIMARY KEY)");
  Exec("CREATE TABLE txnexpenselinedetail (IDKEY varchar(36), Amount double)");
  Exec("CREATE TABLE linkedtxndetail (IDKEY varchar(36))");
  Exec("CREATE TABLE dataextdetail (IDKEY varchar(36), OwnerType varchar(20))");
  Exec("CREATE TABLE items (ListID varchar(36), FullName varchar(255), TableName varchar(40))");
  Exec("CREATE TABLE `check` (TxnID varchar(36))");
  Exec("INSERT INTO bill VALUES ('B1'), ('B2')");
  Exec("INSERT INTO txnexpenselinedetail VALUES ('B1', 1), ('B1', 2), ('B2', 3)");
  Exec("INSERT INTO linkedtxndetail VALUES ('B1'), ('X')");
  Exec("INSERT INTO dataextdetail VALUES ('C1', 'Customer'), ('V1', 'Vendor')");
  Exec("INSERT INTO items VALUES ('80-1', 'Bolt', 'itemservice'), ('80-2', 'Nut', 'itempart')");
  Exec("INSERT INTO `check` VALUES ('K1')");
  struct Case {
    const char* sql;
    std::vector<Variant> values;
    std::int32_t affected;  // -1: a query, whose rows are `rows`
    const char* rows;
  };
  const Case cases[] = {
      {"SELECT * FROM  bill LIMIT 0,1;", {}, -1, "B1;"},
      {"SELECT * FROM items WHERE ListID = ? LIMIT 0,1", {Variant("80-2")}, -1, "80-2|Nut|itempart;"},
      {"SELECT * FROM  `check` LIMIT 0,1;", {}, -1, "K1;"},
      {"select count(*) from txnexpenselinedetail", {}, -1, "3;"},
      {"delete from txnexpenselinedetail where idkey = ?", {Variant("B1")}, 2, ""},
      {"DELETE FROM linkedtxndetail WHERE IDKEY = ?", {Variant("B1")}, 1, ""},
      {"DELETE FROM dataextdetail WHERE OwnerType = ?", {Variant("Vendor")}, 1, ""},
      {"Delete from bill", {}, 2, ""},
      {"DELETE FROM `check`", {}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto cmd = CommandOf(c.sql, c.values);
    cmd->SetCommandTimeout(60);
    Variant n;
    auto rs = cmd->Execute(n, com::Missing(), com::Missing());
    if (c.affected >= 0) {
      EXPECT_EQ(n.ToInt32(), c.affected);
      continue;
    }
    std::string rows;
    for (; !rs->EOF_(); rs->MoveNext()) {
      for (std::size_t i = 0; i < rs->FieldCount(); ++i) rows += (i ? "|" : "") + rs->Value(i).ToString();
      rows += ";";
    }
    EXPECT_EQ(rows, c.rows);
  }
  EXPECT_EQ(Rows("SELECT IDKEY FROM txnexpenselinedetail"), "B2;");
  EXPECT_EQ(Rows("SELECT IDKEY FROM linkedtxndetail"), "X;");
}

}  // namespace
}  // namespace ado
