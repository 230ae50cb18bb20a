// The database export of 20,000 invoices with two lines each (60,000 rows) in one run, into a
// database file, a PostgreSQL and a MariaDB database; each against the same rows written straight
// through the engine's own client in one transaction (sqlite3, libpq, MariaDB's client), measured
// in the same run.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "tandrel/LibraryState.h"
#include "tandrel/export/ExportSchema.h"
#include "tandrel/export/modAccess.h"
#include "testing/mariadb_server.h"
#include "testing/pg_server.h"
#include "xml/document.h"

namespace {

// The cached reply and the three direct writers all count to this constant, so both sides of a
// ratio insert the same rows: 20,000 invoices plus 2 x 20,000 lines make 60,000. The throughput
// counters divide it too.
constexpr int kInvoices = 20000;

// Builds the query reply the exporter reads. The ids come from the loop index: i = 0 gives TxnID
// 10000-1767000000, TxnNumber 1 and RefNumber 0, and its lines end in -0 and -1. The direct
// writers form their keys by the same rule, so a change here has to be made in them as well.
std::string InvoiceReply() {
  std::string s = "<QBXML><QBXMLMsgsRs><InvoiceQueryRs statusCode=\"0\">";
  for (int i = 0; i < kInvoices; ++i) {
    const std::string id = std::to_string(10000 + i) + "-1767000000";
    s += "<InvoiceRet><TxnID>" + id + "</TxnID><TimeCreated>2026-12-01T10:00:00+00:00</TimeCreated>"
         "<TimeModified>2026-12-01T10:00:00+00:00</TimeModified><EditSequence>1767000000</EditSequence>"
         "<TxnNumber>" + std::to_string(i + 1) + "</TxnNumber><CustomerRef><ListID>80000001-1767000000</ListID>"
         "<FullName>Ann Smith</FullName></CustomerRef><TxnDate>2026-12-01</TxnDate><RefNumber>" + std::to_string(i) +
         "</RefNumber><BillAddress><Addr1>1 Main St</Addr1><City>Springfield</City></BillAddress>"
         "<IsPending>false</IsPending><DueDate>2026-12-31</DueDate><Subtotal>75.00</Subtotal>"
         "<BalanceRemaining>75.00</BalanceRemaining><Memo>Gala tickets</Memo>";
    for (int l = 0; l < 2; ++l)
      s += "<InvoiceLineRet><TxnLineID>" + id + "-" + std::to_string(l) + "</TxnLineID><ItemRef><ListID>8000000A-1767000000"
           "</ListID><FullName>Tickets</FullName></ItemRef><Desc>Gala ticket</Desc><Quantity>1</Quantity>"
           "<Rate>37.50</Rate><Amount>37.50</Amount></InvoiceLineRet>";
    s += "</InvoiceRet>";
  }
  return s + "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>";
}

// Parses the reply on the first call and hands out the same document from then on. The static
// pointer holds it until the program ends, so the returned reference stays valid. The benchmarks
// call this before their loops to keep the building and parsing out of the timed export.
const xml::Document& Reply() {
  static com::ComPtr<xml::Document> doc = [] {
    auto d = com::MakeObject<xml::Document>();
    d->LoadXml(InvoiceReply());
    return d;
  }();
  return *doc;
}

// Wall time of one call, in seconds. The steady clock does not jump when the system time is
// changed, so a difference cannot come out negative.
double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Leaves a new database file with the export's tables in it and returns its path. A file from an
// earlier run is removed first; a missing one is no error to this call. The catalog and the
// connection are locals, so their references are gone before the caller opens the file by another
// route.
std::string FreshFile(const char* name) {
  auto p = (std::filesystem::temp_directory_path() / name).string();
  std::filesystem::remove(p);
  auto catalog = com::MakeObject<ado::Catalog>();
  auto c = catalog->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p);
  tandrel::exportdb::CreateExportSchema(*c, tandrel::exportdb::ExportDialect{tandrel::exportdb::Target::JetFile});
  return p;
}

// The same 60,000 rows (their ten and nine columns) through one prepared statement per table.
double RawSqlite(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Opening and closing the file stay outside the timer; preparing the statements and committing
  // are inside it.
  const double t = Seconds([&] {
    // One transaction spans all the inserts, so the file is committed once and not row by row.
    // IMMEDIATE takes the write lock here instead of at the first insert.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *inv = nullptr, *line = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO invoice (TxnID, TxnNumber, TxnDate, RefNumber, CustomerRef_ListID, "
                       "CustomerRef_FullName, BillAddress_Addr1, BillAddress_City, Subtotal, Memo) VALUES (?,?,?,?,?,?,?,?,?,?)",
                       -1, &inv, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO invoicelinedetail (IDKey, TxnLineID, ItemRef_ListID, ItemRef_FullName, Desc, "
                       "Quantity, Rate, Amount) VALUES (?,?,?,?,?,?,?,?)", -1, &line, nullptr);
    for (int i = 0; i < kInvoices; ++i) {
      const std::string id = std::to_string(10000 + i) + "-1767000000";
      // SQLITE_TRANSIENT makes sqlite3 copy the text at once. The RefNumber below needs that,
      // because its temporary string is gone before the statement is stepped. Literals outlive the
      // statement, so SQLITE_STATIC spares them the copy.
      sqlite3_bind_text(inv, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(inv, 2, i + 1);
      // The date goes in as a number here, where the two server writers send the text 2026-12-01.
      sqlite3_bind_double(inv, 3, 46357);
      sqlite3_bind_text(inv, 4, std::to_string(i).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(inv, 5, "80000001-1767000000", -1, SQLITE_STATIC);
      sqlite3_bind_text(inv, 6, "Ann Smith", -1, SQLITE_STATIC);
      sqlite3_bind_text(inv, 7, "1 Main St", -1, SQLITE_STATIC);
      sqlite3_bind_text(inv, 8, "Springfield", -1, SQLITE_STATIC);
      sqlite3_bind_double(inv, 9, 75.0);
      sqlite3_bind_text(inv, 10, "Gala tickets", -1, SQLITE_STATIC);
      sqlite3_step(inv);
      // A reset readies the statement for another run but keeps its bindings. The next round binds
      // all ten parameters again, so no value carries over from one invoice to the next.
      sqlite3_reset(inv);
      for (int l = 0; l < 2; ++l) {
        const std::string lid = id + "-" + std::to_string(l);
        sqlite3_bind_text(line, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 2, lid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(line, 3, "8000000A-1767000000", -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 4, "Tickets", -1, SQLITE_STATIC);
        sqlite3_bind_text(line, 5, "Gala ticket", -1, SQLITE_STATIC);
        sqlite3_bind_double(line, 6, 1);
        sqlite3_bind_double(line, 7, 37.5);
        sqlite3_bind_double(line, 8, 37.5);
        sqlite3_step(line);
        sqlite3_reset(line);
      }
    }
    // Both statements have to be finalized before sqlite3_close, which refuses a connection that
    // still has prepared statements.
    sqlite3_finalize(inv);
    sqlite3_finalize(line);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  sqlite3_close(db);
  return t;
}

// Times one export of the cached document to the target. The overwrite mode is set in the shared
// session before the clock starts, and it stays set afterwards.
double Export(const std::string& target) {
  tandrel::State().session.databaseMode = tandrel::exportdb::qoDBOverwrite;
  return Seconds([&] { tandrel::exportdb::ExportFirstResponse(Reply(), target, "Invoice"); });
}

void BM_ExportInvoicesToFile(benchmark::State& state) {
  Reply();
  for (auto _ : state) {
    // Both files are made anew in each iteration, so neither writer meets rows from the round
    // before. This work is not in the reported time, which is set by hand below.
    const std::string a = FreshFile("bench-export-ado.mdb"), b = FreshFile("bench-export-raw.mdb");
    const double exported = Export(a), raw = RawSqlite(b);
    state.SetIterationTime(exported);
    state.counters["invoices_per_s"] = kInvoices / exported;
    // Above 1 the export is the slower side: 3 s against 2 s gives 1.5. Each iteration overwrites
    // the counters, so the last one's values are reported.
    state.counters["ratio_to_sqlite3"] = exported / raw;
  }
}
// With manual time the library counts what SetIterationTime was given and ignores the set-up and
// the direct writer. The fixed count of two keeps it from choosing a longer run by itself.
BENCHMARK(BM_ExportInvoicesToFile)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The same rows through libpq, one statement per row inside one transaction.
double RawPg(const std::string& database) {
  auto keywords = testing_support::PgServer::Shared().Keywords(database);
  std::vector<const char*> k, v;
  // The loop variables are references on purpose: the pointers stored here must point into the
  // strings that `keywords` owns until the connection is made, not into copies that end with each
  // round.
  for (auto& [key, value] : keywords) {
    k.push_back(key.c_str());
    v.push_back(value.c_str());
  }
  // PQconnectdbParams takes no length and stops at the first null keyword, so the arrays need this
  // closing entry.
  k.push_back(nullptr);
  v.push_back(nullptr);
  PGconn* c = PQconnectdbParams(k.data(), v.data(), 0);
  const double t = Seconds([&] {
    // libpq hands back a result for each command, and the caller owns it; without PQclear around
    // the call, the results of 60,000 inserts would pile up in memory.
    PQclear(PQexec(c, "BEGIN"));
    for (int i = 0; i < kInvoices; ++i) {
      const std::string id = std::to_string(10000 + i) + "-1767000000", ref = std::to_string(i), num = std::to_string(i + 1);
      // The array holds bare pointers, so the texts made from the index have to be named strings
      // that live until the call returns.
      const char* p[] = {id.c_str(), num.c_str(), "2026-12-01", ref.c_str(), "80000001-1767000000", "Ann Smith",
                         "1 Main St", "Springfield", "75.00", "Gala tickets"};
      // With null for the types, the server infers each parameter's type from its column; all
      // values travel as text. The statement's text is sent and parsed again for each row, as
      // nothing is prepared beforehand.
      PQclear(PQexecParams(c, "INSERT INTO dbo.invoice (\"TxnID\", \"TxnNumber\", \"TxnDate\", \"RefNumber\", "
                           "\"CustomerRef_ListID\", \"CustomerRef_FullName\", \"BillAddress_Addr1\", \"BillAddress_City\", "
                           "\"Subtotal\", \"Memo\") VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10)",
                           10, nullptr, p, nullptr, nullptr, 0));
      for (int l = 0; l < 2; ++l) {
        const std::string lid = id + "-" + std::to_string(l);
        const char* q[] = {id.c_str(), lid.c_str(), "8000000A-1767000000", "Tickets", "Gala ticket", "1", "37.50", "37.50"};
        PQclear(PQexecParams(c, "INSERT INTO dbo.invoicelinedetail (\"IDKey\", \"TxnLineID\", \"ItemRef_ListID\", "
                             "\"ItemRef_FullName\", \"Desc\", \"Quantity\", \"Rate\", \"Amount\") VALUES ($1,$2,$3,$4,$5,$6,$7,$8)",
                             8, nullptr, q, nullptr, nullptr, 0));
      }
    }
    PQclear(PQexec(c, "COMMIT"));
  });
  PQfinish(c);
  return t;
}

void BM_ExportInvoicesToServer(benchmark::State& state) {
  Reply();
  auto& server = testing_support::PgServer::Shared();
  int run = 0;
  for (auto _ : state) {
    // The number is raised in the second name, after the first has used it: run 0 makes
    // bench_export_ado_0 and bench_export_raw_0, and the next iteration gets a new pair.
    const std::string a = "bench_export_ado_" + std::to_string(run), b = "bench_export_raw_" + std::to_string(run++);
    std::string cs;
    for (const auto& name : {a, b}) {
      server.CreateDatabase(name);
      cs = "Provider=sqloledb;Data Source=" + server.SocketDir().string() + "," + std::to_string(server.Port()) +
           ";Initial Catalog=" + name + ";User Id=" + testing_support::PgServer::kUser + ";Password=;";
      auto c = com::MakeObject<ado::Connection>();
      c->Open(com::Variant(cs), com::Missing(), com::Missing(), com::Missing());
      tandrel::exportdb::CreateExportSchema(*c, tandrel::exportdb::ExportDialect{tandrel::exportdb::Target::SqlServer});
      // The export's target below names no database, so the session has to carry the connection
      // string, and it must be that of the first database. After the loop `cs` holds the second
      // one's.
      if (name == a) tandrel::State().session.adoConnStr = cs;
    }
    const double exported = Export("ADOCON"), raw = RawPg(b);
    state.SetIterationTime(exported);
    state.counters["invoices_per_s"] = kInvoices / exported;
    state.counters["ratio_to_libpq"] = exported / raw;
  }
}
BENCHMARK(BM_ExportInvoicesToServer)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The same rows through MariaDB's client, one statement a row inside one transaction.
double RawMariaDb(const std::string& database) {
  // The client connects before the timer starts, as in the other two direct writers.
  testing_support::MariaDbClient c(database);
  return Seconds([&] {
    c.Exec("START TRANSACTION");
    for (int i = 0; i < kInvoices; ++i) {
      const std::string id = std::to_string(10000 + i) + "-1767000000";
      // The values are written into the statement's text. Those that vary are made of digits and
      // dashes, so none of them needs escaping.
      c.Exec("INSERT INTO invoice (TxnID, TxnNumber, TxnDate, RefNumber, CustomerRef_ListID, CustomerRef_FullName, "
             "BillAddress_Addr1, BillAddress_City, Subtotal, Memo) VALUES ('" + id + "', " + std::to_string(i + 1) +
             ", '2026-12-01', '" + std::to_string(i) + "', '80000001-1767000000', 'Ann Smith', '1 Main St', "
             "'Springfield', 75.00, 'Gala tickets')");
      for (int l = 0; l < 2; ++l)
        c.Exec("INSERT INTO invoicelinedetail (IDKey, TxnLineID, ItemRef_ListID, ItemRef_FullName, Description, Quantity, "
               "Rate, Amount) VALUES ('" + id + "', '" + id + "-" + std::to_string(l) +
               "', '8000000A-1767000000', 'Tickets', 'Gala ticket', 1, 37.50, 37.50)");
    }
    c.Exec("COMMIT");
  });
}

void BM_ExportInvoicesToMariaDb(benchmark::State& state) {
  Reply();
  auto& server = testing_support::MariaDbServer::Shared();
  int run = 0;
  for (auto _ : state) {
    const std::string a = "bench_export_ado_" + std::to_string(run), b = "bench_export_raw_" + std::to_string(run++);
    // The list holds copies of the two names, so the test for the first database below compares
    // text, not addresses.
    for (const auto& name : {a, b}) {
      server.CreateDatabase(name);
      const std::string cs = testing_support::MySqlOdbcString(name, "MySQL ODBC 8.0 Unicode Driver");
      auto c = com::MakeObject<ado::Connection>();
      c->Open(com::Variant(cs), com::Missing(), com::Missing(), com::Missing());
      tandrel::exportdb::CreateExportSchema(*c, tandrel::exportdb::ExportDialect{tandrel::exportdb::Target::MySql});
      if (name == a) tandrel::State().session.adoConnStr = cs;
    }
    const double exported = Export("ADOCON"), raw = RawMariaDb(b);
    state.SetIterationTime(exported);
    state.counters["invoices_per_s"] = kInvoices / exported;
    state.counters["ratio_to_client"] = exported / raw;
  }
}
// As with the other two, the time comes from SetIterationTime alone, so creating the databases and
// their tables is not counted.
BENCHMARK(BM_ExportInvoicesToMariaDb)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
