// The upgrade's definitions on both providers, each against its raw baseline in the same run:
// eight columns of a generated donor_gifts dropped one statement each through the Jet provider (one
// rebuild) against one column dropped by SQLite itself (one rewrite of the table), the bound 1.3;
// and a column that twenty views read dropped and added again through the SQL Server provider
// (late binding) against the same done by hand on a raw connection (the readers looked up, dropped,
// the column dropped and added, the readers made again), the bound 1.1. BV_BENCH_ROWS sets the rows of donor_gifts (300,000 by default; the bound
// was set for 3,000,000).
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ado/catalog.h"
#include "ado/connection.h"
#include "ado/recordset.h"
#include "bench_files.h"
#include "com/variant.h"
#include "pg_bench.h"
#include "ratio.h"
#include "testing/bench_timing.h"
#include "testing/pg_server.h"

namespace {

using ado_bench::Seconds;
using testing_support::PgServer;

long Rows() {
  const char* v = std::getenv("BV_BENCH_ROWS");
  return v && *v ? std::atol(v) : 300000;
}

constexpr const char* kDropped[] = {"custom5", "custom6", "FKcustom7", "FKcustom8",
                                    "FKcustom9", "FKcustom10", "FKcustom11", "FKcustom12"};

std::string Columns() {
  std::string columns = "id INTEGER PRIMARY KEY AUTOINCREMENT, donorId INTEGER, amount CURRENCY, dateGiven DATETIME, "
                        "note TEXT(255) COLLATE NOCASE";
  for (const char* d : kDropped) columns += std::string(", ") + d + " INTEGER";
  return columns;
}

// A file with `template_gifts` of Rows() rows (kept) from which each round copies donor_gifts.
std::string MakeFile() {
  const char* dir = std::getenv("BV_BENCH_DIR");
  std::filesystem::path folder = dir && *dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
  std::string p = (folder / ("ddl_bench" + std::to_string(getpid()) + ".bds")).string();
  std::filesystem::remove(p);
  ado_bench::RemoveAtExit(p);
  auto c = com::MakeObject<ado::Catalog>()->Create("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + p + ";");
  c->Close();
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  const std::string columns = Columns();
  sqlite3_exec(db, ("CREATE TABLE template_gifts (" + columns + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Rows()) +
                ") INSERT INTO template_gifts SELECT i, i % 5000, i * 1.25, 45000 + i % 700, 'gift ' || i, i, i, i, i, i, "
                "i, i, i FROM n")
                   .c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, ("CREATE TABLE donor_gifts (" + columns + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return p;
}

void Refill(sqlite3* db) {
  sqlite3_exec(db, "DROP TABLE IF EXISTS donor_gifts", nullptr, nullptr, nullptr);
  sqlite3_exec(db, ("CREATE TABLE donor_gifts (" + Columns() + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "INSERT INTO donor_gifts SELECT * FROM template_gifts", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE INDEX [donor_gifts.idx_donor] ON donor_gifts (donorId)", nullptr, nullptr, nullptr);
}

void BM_DropEightColumnsRatio(benchmark::State& state) {
  const std::string path = MakeFile();
  auto conn = com::MakeObject<ado::Connection>();
  conn->Open(com::Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";"), com::Missing(), com::Missing(),
             com::Missing());
  sqlite3* raw = nullptr;
  sqlite3_open(path.c_str(), &raw);
  ado_bench::AlternateAndReport(
      state,
      [&](int) {
        Refill(raw);
        com::Variant n;
        return Seconds([&] {
          // One statement each, as the upgrade sends them; the next statement makes them.
          for (const char* d : kDropped)
            conn->Execute(std::string("ALTER TABLE donor_gifts DROP COLUMN [") + d + "]", n, com::Missing());
          conn->Execute("SELECT count(*) FROM donor_gifts WHERE id = 1", n, com::Missing());
        });
      },
      [&](int) {
        Refill(raw);
        return Seconds([&] { sqlite3_exec(raw, "ALTER TABLE donor_gifts DROP COLUMN custom5", nullptr, nullptr, nullptr); });
      },
      static_cast<double>(Rows()), "us_per_row");
  sqlite3_close(raw);
}

constexpr int kViews = 20;
constexpr int kWarmUpRounds = 5;

// `table` with twenty views that read its column `note`; answers the statements that make them.
// The column is citext, as the provider makes an nvarchar(max), so that every side makes the same
// views (a view over citext costs more to make than one over text).
std::string MakeViews(PGconn* pg, const std::string& table) {
  PQclear(PQexec(pg, ("CREATE TABLE " + table + " (id int, donor int, amount numeric(19,4), note citext)").c_str()));
  PQclear(PQexec(pg, ("INSERT INTO " + table + " SELECT i, i % 50, i, 'n' FROM generate_series(1, 1000) i").c_str()));
  std::string views;
  for (int v = 0; v < kViews; ++v)
    views += "CREATE VIEW " + table + "_v" + std::to_string(v) + " AS SELECT id, donor, note || '" + std::to_string(v) +
             "' AS note FROM " + table + ";";
  PQclear(PQexec(pg, views.c_str()));
  return views;
}

// The views that read `table`.`column`, each as "name\tdefinition": what a person asks the
// catalogue for before dropping a column other views read.
constexpr const char* kReaders =
    "SELECT DISTINCT format('%I.%I', n.nspname, c.relname), pg_get_viewdef(c.oid) FROM pg_depend d "
    "JOIN pg_rewrite r ON r.oid = d.objid JOIN pg_class c ON c.oid = r.ev_class "
    "JOIN pg_namespace n ON n.oid = c.relnamespace "
    "JOIN pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid "
    "WHERE d.classid = 'pg_rewrite'::regclass AND d.refclassid = 'pg_class'::regclass "
    "AND d.refobjid = $1::regclass AND a.attname = $2 AND c.oid <> d.refobjid";

// A column that twenty views read dropped and added again through the SQL Server provider, which
// sets the views aside at the drop and makes them again after the ADD, against the same done by
// hand on the raw connection: the readers looked up in the catalogue, then one text dropping
// them, dropping and adding the column and making them again (counter "ratio"). "ratio_known"
// compares with the same text written from views known beforehand, without the look-up. The
// three run in every round, in one order and then in the other, and the ratios are taken round
// by round (median and spread): BV_BENCH_ROUNDS rounds (100 by default; each run leaves a
// dropped column, and a table holds 1,600) after a few left out to warm up. The two sessions'
// server processes share one processor (counter "pinned"), so that no run compares two cores.
void BM_PgDropColumnUnderTwentyViewsRatio(benchmark::State& state) {
  static const bool ready = [] {
    PgServer::Shared().CreateDatabase("ado_ddl_bench");
    auto first = com::MakeObject<ado::Connection>();  // the support schema
    first->Open(com::Variant(ado_bench::PgConnectionString("ado_ddl_bench")), com::Missing(), com::Missing(), com::Missing());
    return true;
  }();
  (void)ready;
  testing_support::PgClient raw("ado_ddl_bench");
  PQclear(PQexec(raw.handle(), "SET search_path = dbo, public, tsql"));
  // The hand-written side compresses as the provider's sessions do, so the ratio is of the
  // provider's own work only.
  PQclear(PQexec(raw.handle(), "SELECT set_config('default_toast_compression', 'lz4', false) FROM pg_settings "
                               "WHERE name = 'default_toast_compression' AND 'lz4' = ANY (enumvals)"));
  MakeViews(raw.handle(), "late_t");
  MakeViews(raw.handle(), "looked_t");
  const std::string views = MakeViews(raw.handle(), "raw_t");
  std::string dropViews;
  for (int v = kViews - 1; v >= 0; --v) dropViews += "DROP VIEW raw_t_v" + std::to_string(v) + ";";
  const std::string known = dropViews + "ALTER TABLE raw_t DROP COLUMN note; ALTER TABLE raw_t ADD COLUMN note citext;" + views;
  auto lookedUp = [&] {
    const char* args[] = {"looked_t", "note"};
    PGresult* readers = PQexecParams(raw.handle(), kReaders, 2, nullptr, args, nullptr, nullptr, 0);
    std::string names, made;
    for (int i = 0; i < PQntuples(readers); ++i) {
      names += std::string(names.empty() ? "" : ", ") + PQgetvalue(readers, i, 0);
      made += std::string("CREATE VIEW ") + PQgetvalue(readers, i, 0) + " AS " + PQgetvalue(readers, i, 1);
    }
    PQclear(readers);
    PQclear(PQexec(raw.handle(), ("DROP VIEW " + names + "; ALTER TABLE looked_t DROP COLUMN note; "
                                  "ALTER TABLE looked_t ADD COLUMN note citext; " + made).c_str()));
  };
  auto conn = com::MakeObject<ado::Connection>();
  conn->Open(com::Variant(ado_bench::PgConnectionString("ado_ddl_bench")), com::Missing(), com::Missing(), com::Missing());
  com::Variant none;
  const auto providerBackend = static_cast<pid_t>(conn->Execute("SELECT @@SPID", none, com::Missing())->Value(0).ToInt32());
  state.counters["pinned"] = ado_bench::PinTogether({providerBackend, static_cast<pid_t>(PQbackendPID(raw.handle()))}) ? 1 : 0;
  ado_bench::AlternateRoundsAndReport(
      state, kWarmUpRounds,
      [&](int) {
        com::Variant n;
        return Seconds([&] {
          conn->Execute("ALTER TABLE [late_t] DROP COLUMN [note]", n, com::Missing());
          conn->Execute("ALTER TABLE [late_t] ADD [note] [nvarchar](max) NULL", n, com::Missing());
        });
      },
      {{"ratio", [&](int) { return Seconds(lookedUp); }},
       {"ratio_known", [&](int) { return Seconds([&] { PQclear(PQexec(raw.handle(), known.c_str())); }); }}},
      1.0, "us_per_drop_and_add");
  com::Variant n;
  bool back = true;
  for (const char* view : {"SELECT count(*) FROM late_t_v19", "SELECT count(*) FROM looked_t_v19"})
    back = back && conn->Execute(view, n, com::Missing())->Value(0).ToInt32() == 1000;
  if (!back) state.SkipWithError("the views did not come back");
}

}  // namespace

BENCHMARK(BM_DropEightColumnsRatio)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PgDropColumnUnderTwentyViewsRatio)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kWarmUpRounds + testing_support::EnvCount("BV_BENCH_ROUNDS", 100));

BENCHMARK_MAIN();
