// The smart list benchmark: on a generated database (1,000,000 donors and 3,000,000 gifts
// unless told otherwise: --donors=N --gifts=M --engines=jet,pg) it times the list "donors who
// gave in the last 12 months, sorted by name": the generation of its statement, its first
// page of 100 through the item list, and its exact count, each against the best of a few
// statements written by hand for the same result and run on the engine directly, in the same
// run. The gifts' dates are moved so that their three thousand days end today.
// BV_BENCH_PAGES_ONLY=1 leaves the counts out (on a small PostgreSQL server one hand-written
// count form takes minutes); BV_BENCH_DEBUG=1 prints each form's time and the statements.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../tests/fixture.h"
#include "../tests/list_cases.h"
#include "com/late.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/JetTemplate.h"
#include "generator.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "sql/translator.h"
#include "testing/bench_scratch.h"
#include "testing/bench_timing.h"
#include "testing/pg_server.h"

namespace {

using testing_support::Median;
using testing_support::Millis;
void Report(const std::string& engine, const std::string& what, double ms, double baseline) {
  std::printf("%-4s %-44s %10.3f ms   best by hand %10.3f ms   ratio %5.2f\n", engine.c_str(), what.c_str(), ms, baseline,
              ms / baseline);
  std::fflush(stdout);
}

// A statement run on the engine directly, every column of every row read.
using RawQuery = std::function<std::int64_t(const std::string&)>;

RawQuery SqliteQuery(sqlite3* db) {
  return [db](const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db) + (": " + sql));
    std::int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
        if (sqlite3_column_type(st, c) == SQLITE_TEXT)
          benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        else
          benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
    }
    sqlite3_finalize(st);
    return rows;
  };
}

class BenchHost : public sievra::testing::SievraFixture {
 public:
  void TestBody() override {}
};

void RunEngine(const std::string& name, donors::bench::Size size, const std::filesystem::path& dir) {
  const bool pg = name == "pg";
  BenchHost host;
  host.SetUp();
  const double today = static_cast<double>(static_cast<std::int64_t>(benivo::clock::Now()));
  sqlite3* raw = nullptr;
  std::unique_ptr<testing_support::PgClient> client;
  std::string path, database;
  const std::string pgHost = pg ? testing_support::SharedServerAddress() : "";
  double generation = 0;
  if (!pg) {
    path = (dir / "lists.bds").string();
    benivo::JetTemplate::Write(path);
    generation = Millis([&] { donors::bench::GenerateJet(path, size); });
    sqlite3_open(path.c_str(), &raw);
    // The last gift of the generated history falls on today.
    const std::string shift = std::to_string(today - 44999);
    sqlite3_exec(raw, ("UPDATE donor_gifts SET GiftDate = GiftDate + " + shift + "; UPDATE donor_gifts_payments SET actualDate = "
                       "actualDate + " + shift + ", expectedDate = expectedDate + " + shift + "; ANALYZE").c_str(),
                 nullptr, nullptr, nullptr);
    host.doc = com::MakeObject<benivo::DocumentProvider>();
    host.doc->SetDocumentType(0, true);
    host.doc->Load(path, "Ada");
  } else {
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    host.donorApp->appDir = (dir / "app").string();
    host.donorApp->handler->documentType = 1;
    auto creator = com::MakeObject<benivo::DatastoreSQL>();
    creator->CreateDatabase("Lists Bench", pgHost, "Ada", "postgres", "pw", false, false, com::Missing());
    database = benivo::ConnectionManagerSQL::GetFixedName("Lists Bench");
    generation = Millis([&] { donors::bench::GeneratePg(database, size); });
    client = std::make_unique<testing_support::PgClient>(database);
    client->Exec("SET search_path = dbo, public, tsql");
    const std::string shift = " + (current_date - date '2023-03-16') * interval '1 day'";
    client->Exec("UPDATE donor_gifts SET giftdate = giftdate" + shift);
    client->Exec("UPDATE donor_gifts_payments SET actualdate = actualdate" + shift + ", expecteddate = expecteddate" + shift);
    client->Exec("VACUUM ANALYZE donor_gifts");
    client->Exec("VACUUM ANALYZE donor_gifts_payments");
    host.doc = com::MakeObject<benivo::DocumentProvider>();
    host.doc->SetDocumentType(1, true);
    host.doc->Load(database, "Ada", com::Variant(pgHost), com::Variant("postgres"), com::Variant("pw"));
  }
  host.doc->OpenDataStore();
  host.donorApp->document = host.doc;
  host.SetDocument();
  host.RegisterTypes(pg);
  if (pg) host.provider->On("GetDocumentType", [](auto) { return com::Variant(std::int32_t{1}); });
  std::fflush(stdout);
  std::printf("%-4s generated %lld donors and %lld gifts in %.1f s\n", name.c_str(), static_cast<long long>(size.donors),
              static_cast<long long>(size.gifts), generation / 1000);

  RawQuery run = pg ? RawQuery([&](const std::string& s) { return static_cast<std::int64_t>(client->Rows(s).size()); }) : SqliteQuery(raw);
  // The lists as a user builds them, each with the statements written by hand for its first page
  // (and its count): the same records and order, the engine's own dialect.
  const std::string from = pg ? "(current_date - interval '12 months')" : std::to_string(today - 365);
  const std::string to = pg ? "(current_date + interval '1 day' - interval '1 second')" : std::to_string(today + 86399.0 / 86400.0);
  const std::string nullsFirst = pg ? " NULLS FIRST" : "", nullsLast = pg ? " NULLS LAST" : "";
  // A donor gave in the period when money of a gift that is not deleted came in then.
  const std::string cameIn = "p.actualDate >= " + from + " AND p.actualDate <= " + to;
  const std::string gave = "SELECT g.DonorId FROM donor_gifts g JOIN donor_gifts_payments p ON p.giftId = g.Id WHERE g.deleted = 0 AND " + cameIn;
  struct PageCase {
    sievra::testing::ListCase list;
    std::vector<std::string> pages, counts;  // no counts: the first page alone
  };
  const std::vector<PageCase> cases = {
      {{"gave in the last 12 months", "donors", {{{"donor-gave", sievra::testing::Preset(pg, "Last 12 Months")}}}, {},
        {"donor_display"}, sievra::testing::Sort("donor_display", "ASC"), {}},
       {"SELECT d.display, d.id FROM donor_donors d WHERE d.deleted = 0 AND d.id IN (" + gave + ") ORDER BY d.display" +
            nullsFirst + " LIMIT 100",
        "SELECT d.display, d.id FROM donor_donors d WHERE d.deleted = 0 AND EXISTS (SELECT 1 FROM donor_gifts g JOIN "
        "donor_gifts_payments p ON p.giftId = g.Id WHERE g.DonorId = d.id AND g.deleted = 0 AND " + cameIn + ") ORDER BY d.display" +
            nullsFirst + " LIMIT 100"},
       {"SELECT COUNT(*) FROM donor_donors d WHERE d.deleted = 0 AND d.id IN (" + gave + ")",
        "SELECT COUNT(*) FROM donor_donors d WHERE d.deleted = 0 AND EXISTS (SELECT 1 FROM donor_gifts g JOIN donor_gifts_payments p "
        "ON p.giftId = g.Id WHERE g.DonorId = d.id AND g.deleted = 0 AND " + cameIn + ")",
        "SELECT COUNT(*) FROM (SELECT DISTINCT g.DonorId FROM donor_gifts g JOIN donor_gifts_payments p ON p.giftId = g.Id JOIN "
        "donor_donors d ON d.id = g.DonorId WHERE d.deleted = 0 AND g.deleted = 0 AND " + cameIn + ") x"}},
  };
  for (const PageCase& pc : cases) {
    const sievra::testing::ListCase& c = pc.list;
    const bool pagesOnly = std::getenv("BV_BENCH_PAGES_ONLY") != nullptr || pc.counts.empty();
    auto list = sievra::testing::StoreList(host.ServicesVariant(), c);
    com::Variant items;
    const double generate = Median(21, [&] { items = list->ItemList(); });
    com::Put(items, "BasePerPage", 100);
    com::Put(items, "BasePageNumber", 1);
    const std::string pageSql = com::Get(items, "PageSql").ToString();
    const std::string countSql = "SELECT COUNT(*) FROM (" + com::Get(items, "sqltext").ToString() + ") [countQuery]";
    auto translate = [&](const std::string& text) {
      return pg ? sql::Translate(text, sql::Dialect::TSql, sql::Target::PostgreSQL) : sql::Translate(text, sql::Dialect::Jet, sql::Target::SQLite);
    };
    // Our path: a fresh item list each time, its page through the document's record set.
    std::int64_t pageRows = 0, counted = 0;
    auto page = [&] {
      com::Variant fresh = list->ItemList();
      com::Put(fresh, "BasePerPage", 100);
      com::Put(fresh, "BasePageNumber", 1);
      com::Variant rs = com::Get(fresh, "Recordset");
      pageRows = com::Get(rs, "RecordCount").ToInt32();
      com::Call(rs, "Close");
    };
    auto count = [&] {
      com::Variant rs = com::Call(host.app->Get("Document"), "Execute", countSql);
      counted = com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value").ToInt32();
      com::Call(rs, "Close");
    };
    page();
    if (!pagesOnly) count();
    const double ourPage = Median(9, page), ourCount = pagesOnly ? 1 : Median(5, count);

    auto best = [&](const std::vector<std::string>& forms, int runs) {
      double b = 1e300;
      for (const auto& f : forms) {
        run(f);
        const double t = Median(runs, [&] { run(f); });
        if (std::getenv("BV_BENCH_DEBUG")) std::printf("debug: by hand %.3f ms: %s\n", t, f.c_str());
        b = std::min(b, t);
      }
      return b;
    };
    const double handPage = best(pc.pages, 9), handCount = pagesOnly ? 1 : best(pc.counts, 5);
    if (std::getenv("BV_BENCH_DEBUG")) {
      const double viaDoc = Median(9, [&] { com::Call(com::Call(host.app->Get("Document"), "Execute", pageSql), "Close"); });
      std::printf("debug: page statement through the document %.3f ms\n%s\n%s\n", viaDoc, pageSql.c_str(), translate(pageSql).c_str());
      if (raw) {
        sqlite3_stmt* st = nullptr;
        for (const std::string& q : {pc.pages[0], translate(pageSql)}) {
          sqlite3_prepare_v2(raw, ("EXPLAIN QUERY PLAN " + q).c_str(), -1, &st, nullptr);
          while (sqlite3_step(st) == SQLITE_ROW) std::printf("plan: %s\n", sqlite3_column_text(st, 3));
          sqlite3_finalize(st);
          std::printf("--\n");
        }
      }
    }
    // Our statements run the same way, to tell the statement from the record set around it.
    double ourRawPage = 0, ourRawCount = 0;
    {
      const std::string rawPage = translate(pageSql), rawCount = translate(countSql);
      run(rawPage);
      ourRawPage = Median(9, [&] { run(rawPage); });
      ourRawCount = pagesOnly ? 1 : Median(5, [&] { run(rawCount); });
    }

    std::printf("%-4s the list \"%s\" has %lld records; its first page %lld rows\n", name.c_str(), c.name, static_cast<long long>(counted),
                static_cast<long long>(pageRows));
    Report(name, "generation of the statement", generate, handPage);
    Report(name, "first page of 100 (item list, record set)", ourPage, handPage);
    Report(name, "first page of 100 (our statement, raw)", ourRawPage, handPage);
    if (!pagesOnly) {
      Report(name, "exact count (document)", ourCount, handCount);
      Report(name, "exact count (our statement, raw)", ourRawCount, handCount);
    }
    list = nullptr;
    items = com::Variant();
  }
  if (raw) sqlite3_close(raw);
  host.TearDown();
}

}  // namespace

int main(int argc, char** argv) {
  donors::bench::Size size;
  std::vector<std::string> engines = {"jet", "pg"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
    else if (a.rfind("--gifts=", 0) == 0) size.gifts = std::stoll(a.substr(8));
    else if (a.rfind("--engines=", 0) == 0) {
      engines.clear();
      std::string list = a.substr(10);
      for (std::size_t s = 0, e; s <= list.size(); s = e + 1) {
        e = list.find(',', s);
        if (e == std::string::npos) e = list.size();
        engines.push_back(list.substr(s, e - s));
      }
    }
  }
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch("bv-sievra-bench");
  const std::filesystem::path& dir = scratch.path();
  std::filesystem::create_directories(dir);
  for (const auto& e : engines) RunEngine(e, size, dir);
  std::filesystem::remove_all(dir);
  return 0;
}
