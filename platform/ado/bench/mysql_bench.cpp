// Rows written through the MySQL ODBC provider against MariaDB's client library by hand, in the
// same run, on the benchmark's own MariaDB server: the database export's way (a one-row open,
// AddNew per record, one batch update, in one transaction) and a Command's parameterised insert
// per row, each against a prepared INSERT executed per row in one transaction. Each benchmark
// alternates the two and reports the ratio of their best runs.
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstring>
#include <optional>
#include <string>

#include "ado/command.h"
#include "ado/connection.h"
#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/safearray.h"
#include "com/variant.h"
#include "ratio.h"
#include "testing/mariadb_server.h"

namespace {

using testing_support::MariaDbClient;
using testing_support::MariaDbServer;

// Times three ways of writing the same number of rows: through a record set, through a Command and
// through the client library. The provider's two ways fill invoice and the hand loop fills
// raw_invoice, which are created alike, so the table layout does not favour a side. Each writer
// empties its table before its clock starts and then times one whole transaction, commit included.
// Both benchmarks open their own provider connection and raw client on one database, made once per
// process.
constexpr int kRows = 5000;
constexpr const char* kColumns = "(TxnID varchar(36) PRIMARY KEY, RefNumber varchar(11), TxnDate datetime, "
                                 "Subtotal decimal(19,4), Memo longtext)";

com::ComPtr<ado::Connection> OpenConnection() {
  // The static initialiser runs on the first call only, so the second benchmark finds the tables
  // already there instead of creating them again.
  static const bool ready = [] {
    MariaDbServer::Shared().CreateDatabase("ado_mysql_bench");
    MariaDbClient c("ado_mysql_bench");
    for (const char* t : {"invoice", "raw_invoice"}) c.Exec(std::string("CREATE TABLE ") + t + " " + kColumns);
    return true;
  }();
  (void)ready;
  auto conn = com::MakeObject<ado::Connection>();
  conn->Open(com::Variant(testing_support::MySqlOdbcString("ado_mysql_bench")), com::Missing(), com::Missing(),
             com::Missing());
  return conn;
}

// Round 2, row 17 gives "2-17": unique within a round, as the primary key needs.
std::string Id(int round, int i) { return std::to_string(round) + "-" + std::to_string(i); }

// Called outside the timed part, so deleting the last run's rows is not charged to the provider,
// and an id used again meets no old row.
void Empty(ado::Connection& conn, const char* table) {
  com::Variant n;
  conn.Execute(std::string("DELETE FROM ") + table, n, com::Missing());
}

double BatchRows(ado::Connection& conn, int round) {
  Empty(conn, "invoice");
  return ado_bench::Seconds([&] {
    conn.BeginTrans();
    auto rs = com::MakeObject<ado::Recordset>();
    rs->SetCursorLocation(ado::adUseClient);
    // The table has just been emptied, so this returns no row; it supplies the columns that AddNew
    // fills.
    rs->Open(com::Variant("SELECT * FROM  invoice LIMIT 0,1;"), com::Variant(com::ComPtr<ado::Connection>(&conn)),
             ado::adOpenForwardOnly, ado::adLockBatchOptimistic, std::nullopt);
    for (int i = 0; i < kRows; ++i) {
      rs->AddNew(com::Missing(), com::Missing());
      rs->SetCollect(com::Variant("TxnID"), com::Variant(Id(round, i)));
      rs->SetCollect(com::Variant("RefNumber"), com::Variant(std::to_string(i)));
      rs->SetCollect(com::Variant("TxnDate"), com::Variant::FromDate(45000.0 + i % 900));
      rs->SetCollect(com::Variant("Subtotal"), com::Variant("12.34"));
      rs->SetCollect(com::Variant("Memo"), com::Variant("Thank you for your gift"));
    }
    // In batch mode the added records wait in the record set until this call sends them, so it
    // must come before Close and the commit.
    rs->UpdateBatch(com::Missing());
    rs->Close();
    conn.CommitTrans();
  });
}

double CommandRows(ado::Connection& conn, int round) {
  Empty(conn, "invoice");
  auto cmd = com::MakeObject<ado::Command>();
  cmd->SetActiveConnection(com::Variant(com::ComPtr<ado::Connection>(&conn)));
  cmd->SetCommandText("INSERT INTO invoice (TxnID, RefNumber, TxnDate, Subtotal, Memo) VALUES (?, ?, ?, ?, ?)");
  return ado_bench::Seconds([&] {
    conn.BeginTrans();
    com::Variant n;
    for (int i = 0; i < kRows; ++i) {
      com::Variant values = com::Variant(com::SafeArray::FromVector(
          {com::Variant(Id(round, i)), com::Variant(std::to_string(i)), com::Variant::FromDate(45000.0 + i % 900),
           com::Variant::FromCurrencyScaled(123400), com::Variant("Thank you for your gift")}));
      cmd->Execute(n, values, com::Variant(ado::adExecuteNoRecords));
    }
    conn.CommitTrans();
  });
}

// The same rows by hand: one prepared INSERT, its parameters bound as text, executed per row.
double RawRows(MYSQL* db, int round) {
  mysql_query(db, "DELETE FROM raw_invoice");
  return ado_bench::Seconds([&] {
    mysql_query(db, "START TRANSACTION");
    MYSQL_STMT* stmt = mysql_stmt_init(db);
    const char* sql = "INSERT INTO raw_invoice (TxnID, RefNumber, TxnDate, Subtotal, Memo) VALUES (?, ?, ?, ?, ?)";
    // Prepared once inside the timed part, so its cost is spread over all the rows.
    mysql_stmt_prepare(stmt, sql, std::strlen(sql));
    for (int i = 0; i < kRows; ++i) {
      std::string values[] = {Id(round, i), std::to_string(i), "2023-03-15 00:00:00", "12.3400", "Thank you for your gift"};
      MYSQL_BIND binds[5];
      // Zeroing leaves the length and null-indicator pointers null, so the library takes each
      // value's size from buffer_length and treats none as NULL.
      std::memset(binds, 0, sizeof binds);
      for (int k = 0; k < 5; ++k) {
        binds[k].buffer_type = MYSQL_TYPE_STRING;
        binds[k].buffer = values[k].data();
        binds[k].buffer_length = values[k].size();
      }
      // Bound again for each row because the strings are new in each pass; they must outlive the
      // execute, which reads their buffers.
      mysql_stmt_bind_param(stmt, binds);
      mysql_stmt_execute(stmt);
    }
    mysql_stmt_close(stmt);
    mysql_query(db, "COMMIT");
  });
}

void BM_MySqlExportBatchRatio(benchmark::State& state) {
  auto conn = OpenConnection();
  MariaDbClient raw("ado_mysql_bench");
  ado_bench::AlternateAndReport(
      state, [&](int round) { return BatchRows(*conn, round); }, [&](int round) { return RawRows(raw.handle(), round); },
      kRows, "us_per_row");
}

void BM_MySqlCommandInsertsRatio(benchmark::State& state) {
  auto conn = OpenConnection();
  MariaDbClient raw("ado_mysql_bench");
  ado_bench::AlternateAndReport(
      state, [&](int round) { return CommandRows(*conn, round); }, [&](int round) { return RawRows(raw.handle(), round); },
      kRows, "us_per_row");
}

}  // namespace

// The fixed count keeps the library from choosing the number of iterations by elapsed time.
BENCHMARK(BM_MySqlExportBatchRatio)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MySqlCommandInsertsRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
