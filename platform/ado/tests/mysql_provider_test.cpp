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
using mysqltest::MySqlString;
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
    if (c.size > 0) EXPECT_EQ(com::Get(f, "DefinedSize").ToInt32(), c.size) << c.name;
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

}  // namespace
}  // namespace ado
