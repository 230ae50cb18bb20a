// The handler library's hot paths.
// - BM_CachedGiftLookups: per gift the field handler's FUND, CLASS and ACCOUNT values with the
//   fund names cached, the class and account read by query (counter: look-ups per second,
//   connections opened during the loop); baseline
//   BM_QueriedGiftLookups, the same three look-ups as keyed queries on an open connection.
//   Report the ratio of the two rates.
// - BM_ImportWithParsedNames: BVHANDLER_BENCH_RECORDS (default 100,000) donors imported into
//   four tables (donor, address, e-mail, gift) with the donor's first, middle and last names
//   taken from the name parser through the field handler;
//   counters: the import's seconds, the same import from plain columns, and the parses of the
//   same names alone, with their share of the import's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/guid.h"
#include "com/late.h"
#include "com/registry.h"
#include "importhandlers/FieldHandler.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/Register.h"
#include "nomivex/Parse.h"
#include "tarvex/ImportContext.h"
#include "tarvex/Importer.h"
#include "tarvex/MapObjects.h"
#include "tarvex/xField.h"
#include "testing/temp_dir.h"

namespace {

using com::Variant;

// Takes the donor count from the environment. Text that does not start with a number becomes 0
// through atoi, which leaves the Donors table empty. A negative count must not be given, because
// DonorNames passes it to reserve as a size_t.
int Records() {
  const char* n = std::getenv("BVHANDLER_BENCH_RECORDS");
  return n ? std::atoi(n) : 100000;
}

void Exec(ado::Connection& cn, const std::string& sql) {
  Variant affected;
  cn.Execute(sql, affected, Variant(std::int32_t{-1}));
}

// Returns the connection string rather than the path, so the result can go to Open or into a map's
// connstr. The connection that Create hands back is closed at once; users of the file open their
// own.
std::string NewFile(const testing_support::TempDir& dir, const std::string& name) {
  const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + (dir / name).string();
  com::MakeObject<ado::Catalog>()->Create(connection)->Close();
  return connection;
}

com::ComPtr<ado::Connection> Open(const std::string& connection) {
  auto cn = com::MakeObject<ado::Connection>();
  cn->Open(connection, std::string(), std::string(), std::int32_t{-1});
  return cn;
}

// The static's initialiser runs once per process, so every benchmark can call this first, even
// though the library may enter a benchmark function several times while it settles on an iteration
// count.
void Setup() {
  static bool done = [] {
    // The map in ImportSeconds names its handler by progid, so the classes have to be registered
    // before an import runs.
    bvhandler::RegisterHandlerClasses(com::ClassRegistry::Instance());
    com::ClassRegistry::Instance().RegisterClass<nomivex::Parse>("Nomivex.Parse",
                                                                 com::MakeGuid("9C1D2E30-9A42-4D6B-8F13-2C6A0E9D4C01"));
    nomivex::SetEngineLibraryPath(NOMIVEX_ENGINE_LIBRARY);
    // The handlers look for the parser's files beside their own library: here, this program.
    const auto here = std::filesystem::canonical("/proc/self/exe").parent_path();
    // The error code overload keeps create_symlink from throwing when a link is left from an
    // earlier run. Any other failure to link passes silently here too.
    for (const char* file : {"Nomivex.ref", "Nomivex.gnd"}) {
      std::error_code ignored;
      std::filesystem::create_symlink(std::filesystem::path(NOMIVEX_APP_DIR) / file, here / file, ignored);
    }
    return true;
  }();
  (void)done;
}

// A destination with ten funds, their accounts and payment subtypes; a source row naming one.
struct Gifts {
  // Must stay the first member: the initialisers of in and out create their files inside it, and
  // members are destroyed in reverse order, so the directory outlives both strings.
  testing_support::TempDir dir;
  std::string in = NewFile(dir, "in.bds"), out = NewFile(dir, "out.bds");
  Gifts() {
    auto cn = Open(out);
    Exec(*cn, "CREATE TABLE donor_funds (id COUNTER PRIMARY KEY, [value] TEXT(50), [order] LONG, [default] BIT, "
              "visible BIT, FKClass LONG)");
    Exec(*cn, "CREATE TABLE donor_funds_accounts (id COUNTER PRIMARY KEY, FKFund LONG, DonationType LONG, "
              "FKDebitAccount LONG, FKCreditAccount LONG, [Order] LONG)");
    Exec(*cn, "CREATE TABLE donor_list_gifts_payment_subtype (id LONG, [type] LONG)");
    // The accounts use f as FKFund, which relies on the counter column numbering the ten inserts 1
    // to 10 in a fresh table. Fund 7 thus gets id 7, class 7 % 3 = 1 and, for donation type 2,
    // debit account 702 and credit account 1402.
    for (int f = 1; f <= 10; ++f) {
      Exec(*cn, "INSERT INTO donor_funds ([value], [order], [default], visible, FKClass) VALUES ('Fund " +
                    std::to_string(f) + "', " + std::to_string(f) + ", 0, 1, " + std::to_string(f % 3) + ")");
      for (int t = 1; t <= 3; ++t)
        Exec(*cn, "INSERT INTO donor_funds_accounts (FKFund, DonationType, FKDebitAccount, FKCreditAccount, [Order]) "
                  "VALUES (" + std::to_string(f) + ", " + std::to_string(t) + ", " + std::to_string(100 * f + t) + ", " +
                  std::to_string(200 * f + t) + ", " + std::to_string(t) + ")");
    }
    // Maps subtype 5 to type 2, the DonationType that the queried baseline writes as a literal.
    Exec(*cn, "INSERT INTO donor_list_gifts_payment_subtype VALUES (5, 2)");
    cn->Close();
    auto src = Open(in);
    Exec(*src, "CREATE TABLE Gifts (ID LONG, Fund TEXT(50))");
    Exec(*src, "INSERT INTO Gifts VALUES (1, 'Fund 7')");
    src->Close();
  }
};

// Calls the handler directly, without an import or a map file. The context, source row and
// destination tables that an import would supply are built by hand before the timed loop.
void BM_CachedGiftLookups(benchmark::State& state) {
  Setup();
  Gifts gifts;
  auto importer = com::MakeObject<tarvex::Importer>();
  auto context = importer->CreateImportContext();
  context->OutDSN = gifts.out;
  const Variant ctx(static_cast<com::IDispatch*>(context.get()));
  auto inCn = Open(gifts.in);
  auto source = com::MakeObject<tarvex::xSource>();
  Variant affected;
  // The recordset is left on its only row, and inCn stays in scope so that the row remains
  // readable throughout the loop.
  source->RS = inCn->Execute("SELECT * FROM Gifts", affected, Variant(std::int32_t{-1}));
  // The keys gift and pay are the table names used in the handler texts below; 7 is the id of Fund
  // 7 and 5 the subtype stored by Gifts. The first element spells out std::tuple because it fixes
  // the type to which the second braced list is converted.
  for (auto [table, field, value] : {std::tuple{"gift", "FKFund", 7}, {"pay", "paymentType", 5}}) {
    auto t = com::MakeObject<tarvex::xTable>();
    auto f = com::MakeObject<tarvex::xField>();
    f->Name = field;
    f->Value = Variant(std::int32_t{value});
    t->cFields.Add(f, field);
    t->HasRecord = true;
    source->DestTables.Add(t, table);
  }
  const Variant src(static_cast<com::IDispatch*>(source.get()));
  auto handler = com::MakeObject<bvhandler::cFieldHandler>();
  Variant node;
  handler->Init(node, 3);
  // Passes the whole handler text together with its parts already split, so p3 has to match the
  // first part of text in upper case, as "X" does for "x::CLASS::gift".
  auto value = [&](const std::string& text, const std::string& p3) {
    return handler->GetValue(ctx, src, "CUSTOM::f::GIFTS::" + text, 6, 0, "f", "GIFTS", p3, 0, Variant()).ToInt32();
  };
  value("FUND::FUND", "FUND");  // the funds read once
  value("x::CLASS::gift", "X");
  // Taken after the two warm-up calls, so connections they opened are not counted. The CREDIT
  // look-up is not warmed up; a connection it needed first would appear in the counter.
  const std::size_t pooled = bvhandler::PooledConnections();
  std::int64_t sum = 0;
  for (auto _ : state) {
    sum += value("FUND::FUND", "FUND");
    sum += value("x::CLASS::gift", "X");
    sum += value("CREDIT::ACCOUNT::gift::pay", "CREDIT");
  }
  // Keeps the sum, and with it the results of the look-ups, from being discarded as unused.
  benchmark::DoNotOptimize(sum);
  // Each pass makes three look-ups, and kIsRate divides the total by the measured time: 1,000
  // passes in 0.5 s give 6,000 per second.
  state.counters["lookups_per_s"] = benchmark::Counter(3.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["connections_opened"] = static_cast<double>(bvhandler::PooledConnections() - pooled);
}

void BM_QueriedGiftLookups(benchmark::State& state) {
  Setup();
  Gifts gifts;
  auto cn = Open(gifts.out);
  // Reads the first column of the first row, so each query must return a row. The value is copied
  // out before the recordset is closed.
  auto scalar = [&](const std::string& sql) {
    Variant affected;
    auto rs = cn->Execute(sql, affected, Variant(std::int32_t{-1}));
    const std::int32_t v = rs->GetFields()->Item(Variant(std::int32_t{0}))->Value().ToInt32();
    rs->Close();
    return v;
  };
  std::int64_t sum = 0;
  for (auto _ : state) {
    // The fund id found here keys the next two queries, so the three cannot be reordered. With the
    // Gifts data one pass adds 7 + 1 + 1402 = 1410.
    const std::int32_t fund = scalar("SELECT MIN([id]) FROM donor_funds WHERE [value] = 'Fund 7' AND [id] <> 1000");
    sum += fund + scalar("SELECT FKClass FROM donor_funds WHERE id = " + std::to_string(fund));
    sum += scalar("SELECT FKCreditAccount FROM donor_funds_accounts WHERE FKFund = " + std::to_string(fund) +
                  " AND DonationType = 2");
  }
  benchmark::DoNotOptimize(sum);
  state.counters["lookups_per_s"] = benchmark::Counter(3.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- names ----

std::vector<std::string> DonorNames(int n) {
  static const char* firsts[] = {"John", "Mary", "Robert", "Patricia", "Michael", "Linda", "David", "Susan", "Ann", "Luis"};
  static const char* lasts[] = {"Smith", "Johnson", "Garcia", "Miller", "Davis", "Van Dyke", "O'Brien", "Lee", "Nguyen"};
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(n));
  // Names depend only on i, so every run gets the same data. Row 0 is "Dr. John A. Smith" and row
  // 12 "Dr. Robert M. Johnson". The sequence repeats after 2,340 rows, the least common multiple
  // of 90, 4, 3 and 26, so large runs contain many duplicates.
  for (int i = 0; i < n; ++i) {
    std::string name = std::string(i % 4 == 0 ? "Dr. " : "") + firsts[i % 10];
    if (i % 3 == 0) name += " " + std::string(1, static_cast<char>('A' + i % 26)) + ".";
    name += std::string(" ") + lasts[(i / 10) % 9];
    names.push_back(name);
  }
  return names;
}

std::string Source(const testing_support::TempDir& dir, const std::vector<std::string>& names) {
  const std::string connection = NewFile(dir, "donors.bds");
  auto cn = Open(connection);
  Exec(*cn, "CREATE TABLE Donors (ID LONG, FullName TEXT(80), First TEXT(50), Middle TEXT(50), Last TEXT(50), "
            "Street TEXT(80), Email TEXT(80), Amount CURRENCY)");
  // One transaction spans all the inserts, so the rows are committed together instead of one by
  // one.
  cn->BeginTrans();
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string quoted = names[i];
    // Doubles each quote for the SQL literal, turning O'Brien into O''Brien. The search resumes
    // two places on, past both quotes; one place on it would find the original quote again and
    // never end.
    for (auto at = quoted.find('\''); at != std::string::npos; at = quoted.find('\'', at + 2)) quoted.insert(at, "'");
    // The plain name columns hold the same constants in every row, so the plain import fills the
    // same three fields with no parsing.
    Exec(*cn, "INSERT INTO Donors VALUES (" + std::to_string(i + 1) + ", '" + quoted + "', 'First', 'M', 'Last', '" +
                  std::to_string(i) + " Main St', 'd" + std::to_string(i) + "@example.org', " + std::to_string(i % 500) + ")");
  }
  cn->CommitTrans();
  cn->Close();
  return connection;
}

// Builds a fresh destination and map, then times the Import call alone. Returns -1 if the map does
// not load or the import fails. outName names both the database and the map file, so it must be
// new for each call.
double ImportSeconds(const testing_support::TempDir& dir, const std::string& in, const std::string& outName, bool parsed) {
  const std::string out = NewFile(dir, outName);
  {
    auto cn = Open(out);
    Exec(*cn, "CREATE TABLE donor_donors (id COUNTER PRIMARY KEY, fname TEXT(50), mname TEXT(50), lname TEXT(50))");
    Exec(*cn, "CREATE TABLE donor_addresses (id COUNTER PRIMARY KEY, FKdonorId LONG, address1 TEXT(80))");
    Exec(*cn, "CREATE TABLE donor_emails (id COUNTER PRIMARY KEY, FKdonorId LONG, [value] TEXT(80))");
    Exec(*cn, "CREATE TABLE donor_gifts (id COUNTER PRIMARY KEY, DonorId LONG, Amount CURRENCY)");
    cn->Close();
  }
  // For "lname" this gives custom::f::DONORS::FullName;;PARSE;;last;;FML when parsed and
  // field::DONORS::Last otherwise. The text lands in a single-quoted XML attribute, so the
  // arguments must not contain a quote.
  auto field = [&](const char* name, const char* part, const char* column) {
    const std::string handler = parsed ? std::string("custom::f::DONORS::FullName;;PARSE;;") + part + ";;FML"
                                       : std::string("field::DONORS::") + column;
    return std::string("<field name='") + name + "' type='VARCHAR' size='50' handler='" + handler + "'/>";
  };
  // donor_donors comes first and persists its new id under the key donor, which the other three
  // tables look up for their foreign keys. The custom handler is declared in both variants, so
  // apart from the output file the maps differ only in the three name fields.
  const std::string map = "<import><source type='ACCESS' connstr='" + in + "'/><destination type='ACCESS' connstr='" +
                          out + "'/><sourcedata name='Donors' type='TABLE'>"
                          "<custom name='f' progid='BVHandler.cFieldHandler'/>"
                          "<table name='donor_donors' key='donor'>" +
                          field("fname", "first", "First") + field("mname", "middle", "Middle") +
                          field("lname", "last", "Last") +
                          "<field name='id' type='INTEGER' handler='field::THIS::id' action='PERSIST'/></table>"
                          "<table name='donor_addresses'><field name='FKdonorId' type='INTEGER' handler='lookup::donor::id'/>"
                          "<field name='address1' type='VARCHAR' size='80' handler='field::DONORS::Street'/></table>"
                          "<table name='donor_emails'><field name='FKdonorId' type='INTEGER' handler='lookup::donor::id'/>"
                          "<field name='value' type='VARCHAR' size='80' handler='field::DONORS::Email'/></table>"
                          "<table name='donor_gifts'><field name='DonorId' type='INTEGER' handler='lookup::donor::id'/>"
                          "<field name='Amount' type='CURRENCY' handler='field::DONORS::Amount'/></table>"
                          "</sourcedata></import>";
  const std::string path = (dir / (outName + ".xml")).string();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadMapFile reads it.
  std::ofstream(path) << map;
  auto importer = com::MakeObject<tarvex::Importer>();
  auto context = importer->CreateImportContext();
  context->ImportMode = tarvex::importTransferData;
  if (context->LoadMapFile(path) != 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  Variant v(static_cast<com::IDispatch*>(context.get()));
  if (importer->Import(v) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ImportWithParsedNames(benchmark::State& state) {
  Setup();
  testing_support::TempDir dir;
  const auto names = DonorNames(Records());
  const std::string in = Source(dir, names);
  double parsedSeconds = 0, plainSeconds = 0, parseOnly = 0;
  int run = 0;
  // The results are overwritten on each pass, so the counters describe the last one. The library's
  // own time covers both imports and the separate parses together; the counters are what tell them
  // apart.
  for (auto _ : state) {
    ++run;
    parsedSeconds = ImportSeconds(dir, in, "parsed" + std::to_string(run) + ".bds", true);
    plainSeconds = ImportSeconds(dir, in, "plain" + std::to_string(run) + ".bds", false);
    auto parser = com::MakeObject<nomivex::Parse>();
    parser->SetReference_File_Path(std::string(NOMIVEX_APP_DIR) + "/Nomivex.ref");
    parser->SetGender_File_Path(std::string(NOMIVEX_APP_DIR) + "/Nomivex.gnd");
    parser->SetCompany_Check(Variant(true));
    // Started after the parser is created and given its files, so only the parses are timed. Each
    // name is parsed once, in the same FML style the map asks for.
    const auto start = std::chrono::steady_clock::now();
    for (const auto& name : names) {
      parser->SetName_In(name);
      parser->SetName_Style("FML");
      parser->DoParse();
    }
    parseOnly = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["import_parsed_s"] = parsedSeconds;
  state.counters["import_plain_s"] = plainSeconds;
  state.counters["parses_alone_s"] = parseOnly;
  // Parses of 2 s against an import of 8 s give 25. A failed import reports -1 seconds, and the
  // share is then -1 as well.
  state.counters["parse_share_pct"] = parsedSeconds > 0 ? 100.0 * parseOnly / parsedSeconds : -1;
}

BENCHMARK(BM_CachedGiftLookups);
BENCHMARK(BM_QueriedGiftLookups);
// Fixed at one iteration because a single pass already runs two complete imports.
BENCHMARK(BM_ImportWithParsedNames)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
