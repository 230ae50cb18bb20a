// The importer's transfer speed: TARVEX_BENCH_RECORDS (default 100,000) source records into four
// tables (a donor, its address, its e-mail address, a gift) on the embedded engine, and the same
// rows written by hand (one record set per table, AddNew and Update per row) as the baseline
// of the same run, each in one transaction. Counters: records per second; the importer's time over the baseline's.
// Also the importer's peak memory on a large source against a small one (BM_ImportMemory).
// Built as tarvex_pg_bench, the tables are in a database of the PostgreSQL test server.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/variant.h"
#include "tarvex/Importer.h"
#include "testing/bench_goal.h"
#include "testing/temp_dir.h"
#ifdef BV_HAS_PG
#include "testing/pg_server.h"
#endif

namespace {

// Only an unset variable gives the default. A set one goes through atoi, so "5000" gives 5000.
int Records() {
  const char* n = std::getenv("TARVEX_BENCH_RECORDS");
  return n ? std::atoi(n) : 100000;
}

#ifdef BV_HAS_PG
// Goes into the map's destination element, so it must agree with the SQL dialect of kTables and
// the provider that Destination opens in the same build.
constexpr const char* kOutputType = "MSSQL";
const char* kTables[] = {
    "CREATE TABLE donor_donors (id INT IDENTITY(1,1) PRIMARY KEY, fname VARCHAR(50), lname VARCHAR(50))",
    "CREATE TABLE donor_addresses (id INT IDENTITY(1,1) PRIMARY KEY, FKdonorId INT, address1 VARCHAR(80), city VARCHAR(50))",
    "CREATE TABLE donor_emails (id INT IDENTITY(1,1) PRIMARY KEY, FKdonorId INT, [value] VARCHAR(80))",
    "CREATE TABLE donor_gifts (id INT IDENTITY(1,1) PRIMARY KEY, DonorId INT, Amount MONEY)",
};
#else
constexpr const char* kOutputType = "ACCESS";
// The same four tables in the other dialect: COUNTER for IDENTITY, LONG for INT, CURRENCY for
// MONEY. Table and column names must stay equal in both lists, because Map and the selects in
// HandWritten use one spelling for both builds.
const char* kTables[] = {
    "CREATE TABLE donor_donors (id COUNTER PRIMARY KEY, fname TEXT(50), lname TEXT(50))",
    "CREATE TABLE donor_addresses (id COUNTER PRIMARY KEY, FKdonorId LONG, address1 TEXT(80), city TEXT(50))",
    "CREATE TABLE donor_emails (id COUNTER PRIMARY KEY, FKdonorId LONG, [value] TEXT(80))",
    "CREATE TABLE donor_gifts (id COUNTER PRIMARY KEY, DonorId LONG, Amount CURRENCY)",
};
#endif

com::ComPtr<ado::Connection> NewFile(const std::string& connection) {
  auto cn = com::MakeObject<ado::Catalog>()->Create(connection);
  return cn;
}

void Exec(ado::Connection& cn, const std::string& sql) {
  com::Variant affected;
  cn.Execute(sql, affected, com::Variant(std::int32_t{-1}));
}

// Writes the Donors table to a new file in dir and returns its connection string. The connection
// is closed first, so each reader opens the file for itself.
std::string Source(const testing_support::TempDir& dir, int records, const std::string& name = "in.bds") {
  auto connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir / name).string();
  auto cn = NewFile(connection);
  Exec(*cn, "CREATE TABLE Donors (ID LONG, First TEXT(50), Last TEXT(50), Street TEXT(80), City TEXT(50), "
            "Email TEXT(80), Amount CURRENCY)");
  // One transaction around all the inserts, so there is a single commit and not one per row.
  cn->BeginTrans();
  for (int i = 1; i <= records; ++i)
    Exec(*cn, "INSERT INTO Donors VALUES (" + std::to_string(i) + ", 'First" + std::to_string(i) + "', 'Last" +
                  std::to_string(i) + "', '" + std::to_string(i) + " Main St', 'Springfield', 'd" + std::to_string(i) +
                  "@example.org', " + std::to_string(i % 500) + ")");
  cn->CommitTrans();
  cn->Close();
  return connection;
}

// Makes an empty database with the four tables and returns its connection string. Callers do this
// before their clock starts, so creating tables counts for neither side.
std::string Destination(const testing_support::TempDir& dir, const std::string& name) {
#ifdef BV_HAS_PG
  (void)dir;
  // The part before the first dot names the database: "out0.bds" becomes tarvex_bench_out0. Both
  // benchmarks use the one shared server, so their names have to differ in that part.
  std::string database = "tarvex_bench_" + name.substr(0, name.find('.'));
  auto& server = testing_support::PgServer::Shared();
  server.CreateDatabase(database);
  const std::string connection = "Provider=sqloledb;Data Source=" + server.SocketDir().string() + "," +
                                 std::to_string(server.Port()) + ";Initial Catalog=" + database + ";User Id=" +
                                 testing_support::PgServer::kUser + ";Password=;";
  auto cn = com::MakeObject<ado::Connection>();
  cn->Open(connection, std::string(), std::string(), std::int32_t{-1});
#else
  auto connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir / name).string();
  auto cn = NewFile(connection);
#endif
  for (const char* sql : kTables) Exec(*cn, sql);
  cn->Close();
  return connection;
}

// Builds the import map for the four tables. The connection strings are put into single-quoted
// attributes as they are, so they must hold no single quote, ampersand or less-than sign.
std::string Map(const std::string& in, const std::string& out) {
  auto f = [](const char* name, const char* type, const char* handler) {
    return std::string("<field name='") + name + "' type='" + type + "' handler='" + handler + "'/>";
  };
  // The donor table comes first and carries the key 'donor'. The other three fill their donor
  // column through lookup::donor::id, which depends on that key name and on the persisted id
  // field.
  return "<import><source type='ACCESS' connstr='" + in + "'/><destination type='" + kOutputType + "' connstr='" + out + "'/>"
         "<sourcedata name='Donors' type='TABLE'>"
         "<table name='donor_donors' key='donor'>" + f("fname", "VARCHAR", "field::DONORS::First") +
         f("lname", "VARCHAR", "field::DONORS::Last") +
         "<field name='id' type='INTEGER' handler='field::THIS::id' action='PERSIST'/></table>"
         "<table name='donor_addresses'>" + f("FKdonorId", "INTEGER", "lookup::donor::id") +
         f("address1", "VARCHAR", "field::DONORS::Street") + f("city", "VARCHAR", "field::DONORS::City") + "</table>"
         "<table name='donor_emails'>" + f("FKdonorId", "INTEGER", "lookup::donor::id") +
         f("value", "VARCHAR", "field::DONORS::Email") + "</table>"
         "<table name='donor_gifts'>" + f("DonorId", "INTEGER", "lookup::donor::id") +
         f("Amount", "CURRENCY", "field::DONORS::Amount") + "</table>"
         "</sourcedata></import>";
}

// The same rows by hand: the source read once, each table's empty record set kept open,
// AddNew and Update per row, the donor's new id read back.
double HandWritten(const std::string& in, const std::string& out) {
  // The clock covers opening and closing the connections and record sets too, not just the row
  // loop.
  auto start = std::chrono::steady_clock::now();
  auto src = com::MakeObject<ado::Connection>();
  src->Open(in, std::string(), std::string(), std::int32_t{-1});
  auto dst = com::MakeObject<ado::Connection>();
  dst->Open(out, std::string(), std::string(), std::int32_t{-1});
  // The connection wrapped as a variant, so that the four record sets open on this one connection
  // and the transaction begun on it covers them all.
  com::Variant dstV(static_cast<com::IDispatch*>(dst.get()));
  auto rs = com::MakeObject<ado::Recordset>();
  rs->Open(std::string("SELECT * FROM Donors"), com::Variant(static_cast<com::IDispatch*>(src.get())), 1, 3, -1);
  // WHERE 1=0 matches no row, so each record set opens with its columns and no data, however full
  // the table is. The donor select includes id because the loop reads it back.
  const char* selects[] = {"SELECT [fname],[lname],[id] FROM donor_donors WHERE 1=0",
                           "SELECT [FKdonorId],[address1],[city] FROM donor_addresses WHERE 1=0",
                           "SELECT [FKdonorId],[value] FROM donor_emails WHERE 1=0",
                           "SELECT [DonorId],[Amount] FROM donor_gifts WHERE 1=0"};
  com::ComPtr<ado::Recordset> tables[4];
  for (int t = 0; t < 4; ++t) {
    tables[t] = com::MakeObject<ado::Recordset>();
    tables[t]->Open(std::string(selects[t]), dstV, 1, 3, -1);
  }
  // Reads from the source row that rs stands on, so every value for a row must be fetched before
  // MoveNext.
  auto value = [&](const char* name) { return rs->GetFields()->Item(com::Variant(std::string(name)))->Value(); };
  auto set = [](ado::Recordset& r, const char* name, const com::Variant& v) {
    r.GetFields()->Item(com::Variant(std::string(name)))->SetValue(v);
  };
  // Stands for the omitted optional arguments of AddNew and Update. The fields are set one at a
  // time between the two calls.
  auto missing = com::Variant::Missing();
  dst->BeginTrans();
  for (; !rs->EOF_(); rs->MoveNext()) {
    tables[0]->AddNew(missing, missing);
    set(*tables[0], "fname", value("First"));
    set(*tables[0], "lname", value("Last"));
    tables[0]->Update(missing, missing);
    // The database assigns the id, so it is read after Update and before the next AddNew moves to
    // another new row. The address, e-mail and gift rows all need it.
    auto id = tables[0]->GetFields()->Item(com::Variant(std::string("id")))->Value();
    tables[1]->AddNew(missing, missing);
    set(*tables[1], "FKdonorId", id);
    set(*tables[1], "address1", value("Street"));
    set(*tables[1], "city", value("City"));
    tables[1]->Update(missing, missing);
    tables[2]->AddNew(missing, missing);
    set(*tables[2], "FKdonorId", id);
    set(*tables[2], "value", value("Email"));
    tables[2]->Update(missing, missing);
    tables[3]->AddNew(missing, missing);
    set(*tables[3], "DonorId", id);
    set(*tables[3], "Amount", value("Amount"));
    tables[3]->Update(missing, missing);
  }
  dst->CommitTrans();
  for (auto& t : tables) t->Close();
  rs->Close();
  src->Close();
  dst->Close();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TransferFourTables(benchmark::State& state) {
  int records = Records();
  testing_support::TempDir dir;
  // Written once, outside the loop and both clocks. The baseline and the importer read this same
  // file.
  auto in = Source(dir, records);
  double importer = 0, baseline = 0;
  int run = 0;
  for (auto _ : state) {
    auto out = Destination(dir, "out" + std::to_string(run) + ".bds");
    // The increment sits in the second name, so both destinations of an iteration share a number:
    // out0 with hand0, then out1 with hand1. Each iteration starts with empty tables.
    auto hand = Destination(dir, "hand" + std::to_string(run++) + ".bds");
    baseline += HandWritten(in, hand);
    // From here the importer's time includes creating its objects and writing and loading the map,
    // as well as the import itself.
    auto start = std::chrono::steady_clock::now();
    auto tarvexImporter = com::MakeObject<tarvex::Importer>();
    auto context = tarvexImporter->CreateImportContext();
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the map before LoadMapFile reads it.
    std::ofstream((dir / "map.xml").string()) << Map(in, out);
    context->LoadMapFile((dir / "map.xml").string());
    com::Variant v(static_cast<com::IDispatch*>(context.get()));
    if (tarvexImporter->Import(v) != 0) state.SkipWithError(context->ErrorLog().ToString().c_str());
    importer += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Both times are sums over the iterations, so the record count is multiplied too: 100,000
  // records once in 2 s give 50,000 per second. With a baseline of 1.6 s, over_baseline is 1.25;
  // below 1 the importer is the faster.
  state.counters["records_per_s"] = records * state.iterations() / importer;
  state.counters["baseline_records_per_s"] = records * state.iterations() / baseline;
  state.counters["over_baseline"] = importer / baseline;
}
// A fixed count of one keeps the library from repeating the transfer to fill its minimum time.
BENCHMARK(BM_TransferFourTables)->Iterations(1)->Unit(benchmark::kSecond);

// The importer's memory is bounded by a source row, not by the source: the peak resident size
// of an import of TARVEX_BENCH_MEMORY_RECORDS (default 1,000,000) records against that of
// 10,000, each import in a fresh run of this program (`--import-peak=<map>`, started after its
// source is written and closed), so that neither peak holds what this process did before.
// Goal: at most 1.2 times.
constexpr std::string_view kImportPeak = "--import-peak=";

// The child's part: the import of the map, then its peak resident size in KB on stdout (-1
// when the import failed). VmHWM, the high-water mark of this program's own memory: getrusage's
// figure outlives exec and would hold the parent's.
int ImportPeakChild(const std::string& map) {
  auto importer = com::MakeObject<tarvex::Importer>();
  auto context = importer->CreateImportContext();
  context->LoadMapFile(map);
  com::Variant v(static_cast<com::IDispatch*>(context.get()));
  // Stays -1 when Import reports failure. The child still exits with 0 then, so the parent learns
  // of it from the number and not from the exit status.
  long peak = -1;
  if (importer->Import(v) == 0) {
    std::ifstream status("/proc/self/status");
    // The offset 6 skips "VmHWM:", and atol passes over the blanks and stops at the unit: "VmHWM:
    // 20480 kB" gives 20480.
    for (std::string line; std::getline(status, line);)
      if (line.starts_with("VmHWM:")) peak = std::atol(line.c_str() + 6);
  }
  std::printf("%ld\n", peak);
  return 0;
}

// Returns the child's peak in KB, or -1 when the pipe can't be made, the child ends abnormally or
// prints nothing, or its import fails.
long ImportPeakKb(const testing_support::TempDir& dir, int records) {
  const std::string name = std::to_string(records);
  auto in = Source(dir, records, "memory-in-" + name + ".bds");
  auto out = Destination(dir, "memory-out-" + name + ".bds");
  const std::string map = (dir / ("memory-map-" + name + ".xml")).string();
  std::ofstream(map) << Map(in, out);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The pipe becomes the child's standard output and stays so across execv, so the printf in
    // ImportPeakChild reaches the parent.
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::string argument = std::string(kImportPeak) + map;
    char self[] = "/proc/self/exe";
    char* argv[] = {self, argument.data(), nullptr};
    execv(self, argv);
    // Reached only when execv fails. _exit skips the exit handlers and buffers copied from the
    // parent, and the nonzero status makes the parent return -1.
    _exit(127);
  }
  // The parent's copy of the write end must be closed before the loop below, since read reports
  // the end only when no write end is open.
  close(pipeEnds[1]);
  std::string answer;
  char buffer[64];
  // Reads to the end before waitpid. Waiting first could hang both processes if the child filled
  // the pipe.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  // The peak is the child's last line, whatever else it printed.
  const std::size_t last = answer.find_last_not_of('\n');
  if (last == std::string::npos) return -1;
  // For "note\n20480\n", last is 9 and this newline is at 4, so the number is read from 5. With a
  // single line there is no earlier newline and reading starts at 0.
  const std::size_t line = answer.find_last_of('\n', last);
  return std::atol(answer.c_str() + (line == std::string::npos ? 0 : line + 1));
}

void BM_ImportMemory(benchmark::State& state) {
  const char* n = std::getenv("TARVEX_BENCH_MEMORY_RECORDS");
  const int large = n ? std::atoi(n) : 1000000;
  testing_support::TempDir dir;
  long small = 0, big = 0;
  for (auto _ : state) {
    small = ImportPeakKb(dir, 10000);
    big = ImportPeakKb(dir, large);
  }
  // Catches the -1 of a failed run and also keeps the division below from a zero.
  if (small <= 0 || big <= 0) {
    state.SkipWithError("an import failed");
    return;
  }
  const double ratio = static_cast<double>(big) / static_cast<double>(small);
  state.counters["peak_10000_MB"] = small / 1024.0;
  state.counters["peak_large_MB"] = big / 1024.0;
  state.counters["large_over_10000"] = ratio;
  // The limit 1.2 appears in this text, in its comparison and in the GoalAtMost call, and all
  // three must change together.
  std::printf("Import memory: %d records peak %.1f MB, 10,000 records %.1f MB, ratio %.2f (goal 1.2: %s)\n", large,
              big / 1024.0, small / 1024.0, ratio, ratio <= 1.2 ? "met" : "MISSED");
  testing_support::GoalAtMost("import memory, the large import's peak against that of 10,000 records", ratio, 1.2, "x");
}
BENCHMARK(BM_ImportMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // Comes before the benchmark library sees the arguments, as it would reject this flag as
  // unrecognized. The child does its one import and returns without running any benchmark, so it
  // starts no children of its own.
  if (argc == 2 && std::string_view(argv[1]).starts_with(kImportPeak))
    return ImportPeakChild(std::string(std::string_view(argv[1]).substr(kImportPeak.size())));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
