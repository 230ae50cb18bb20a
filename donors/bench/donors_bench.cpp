// The donors benchmark: on a generated database (1,000,000 donors and 3,000,000 gifts unless
// told otherwise: --donors=N --gifts=M --engines=jet,pg) it times loading one donor by id and
// the search by a name prefix for the first 50 donors (light records, and full ones against the
// search and the found donors' rows) against the same statements run by hand
// on the engine, and the aggregates refresh against its plain form, in the same run, and prints
// the times and ratios (the searches in interleaved rounds, --search-rounds=N, 15 unless told;
// --searches-only stops after them, --prefix=LETTERS searches another name prefix than Kab).
// --load-only times the load alone and --search-only
// the light prefix search alone (for profiling), --refresh-only the
// refresh alone (after the server's one-donor updates and a payment's edit with its figures
// followed by the database's triggers and without; --update-only those alone),
// --refresh-steps each statement of the Jet refresh alone, --one-connection the
// refresh without the database lock (a Jet refresh on one connection); --keep keeps the
// generated databases, --jet-file=PATH uses a copy of a kept Jet file instead of generating one,
// --hold waits after generating the PostgreSQL database (for psql on the test server) until a
// line comes on stdin.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/aggregates_reference.h"
#include "com/enum.h"
#include "com/late.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "donormodules/DonorHost.h"
#include "donors/DonorCriteria.h"
#include "donors/DonorManage.h"
#include "generator.h"
#include "hand_refresh.h"
#include "procedures/accessors.h"
#include "procedures/document_transaction.h"
#include "sql/translator.h"
#include "testing/bench_goal.h"
#include "testing/bench_scratch.h"
#include "testing/bench_timing.h"
#include "testing/pg_server.h"

namespace {

using com::Variant;
using testing_support::Median;
using testing_support::Millis;

void Report(const std::string& engine, const std::string& what, double ms, double baseline) {
  std::printf("%-4s %-52s %10.3f ms   by hand %10.3f ms   ratio %5.2f\n", engine.c_str(), what.c_str(), ms, baseline,
              ms / baseline);
  std::fflush(stdout);
}

// Ours against the work by hand in interleaved rounds (each side `batch` times a round, once each
// to warm first), reported as the medians of the rounds' means; a ratio over `goal` (when
// given) is reported as the goal missed.
int searchRounds = 15;  // --search-rounds=N
std::string namePrefix = "Kab";  // --prefix=LETTERS: the searches' name prefix
void Compare(const std::string& engine, const std::string& what, int batch, const std::function<void()>& ours,
             const std::function<void()>& hand, double goal = 0) {
  ours();
  hand();
  std::vector<double> a, b;
  for (int round = 0; round < searchRounds; ++round) {
    a.push_back(Millis([&] {
                  for (int i = 0; i < batch; ++i) ours();
                }) / batch);
    b.push_back(Millis([&] {
                  for (int i = 0; i < batch; ++i) hand();
                }) / batch);
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  const double mine = a[a.size() / 2], theirs = b[b.size() / 2];
  Report(engine, what, mine, theirs);
  if (goal > 0) testing_support::GoalAtMost(engine + " " + what + " against by hand", mine / theirs, goal, "x");
}

// One way of running a query by hand on the engine: all columns of all rows read as values.
struct Engine {
  std::function<void(const std::string&)> query;  // statement text in the engine's own dialect
  std::function<void(const std::vector<std::string>&)> script;  // in one transaction
};

Engine SqliteEngine(sqlite3* db) {
  Engine e;
  e.query = [db](const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_TEXT: benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)))); break;
          case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
          default: benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
        }
      }
    sqlite3_finalize(st);
  };
  e.script = [db](const std::vector<std::string>& statements) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& s : statements) {
      char* error = nullptr;
      if (sqlite3_exec(db, s.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "";
        sqlite3_free(error);
        throw std::runtime_error(text);
      }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  };
  return e;
}

Engine PgEngine(testing_support::PgClient& client) {
  Engine e;
  e.query = [&client](const std::string& sql) { benchmark::DoNotOptimize(client.Rows(sql)); };
  e.script = [&client](const std::vector<std::string>& statements) {
    client.Exec("BEGIN");
    for (const auto& s : statements) client.Exec(s);
    client.Exec("COMMIT");
  };
  return e;
}

bool loadOnly = false;  // --load-only: the donor load alone (for profiling)
bool searchOnly = false;  // --search-only: the light prefix search alone (for profiling)
bool searchesOnly = false;  // --searches-only: the load and the searches against their statements by hand, no refresh
bool keep = false;      // --keep: the generated databases stay (their folder is printed)
bool refreshOnly = false;  // --refresh-only: the aggregates refresh alone
bool updateOnly = false;  // --update-only: the server's one-donor updates alone
bool refreshSteps = false;  // --refresh-steps: each statement of the Jet refresh timed on its own
bool oneConnection = false;  // --one-connection: the refresh without the database lock (one Jet connection)
int rounds = 3;              // --rounds=N: rounds of the PostgreSQL refresh against the rewrite by hand
bool holdPg = false;         // --hold: after generating, wait for a line on stdin (the server stays up for psql)
std::string jetFile;    // --jet-file=PATH: a copy of this file (one --keep left) instead of a generated one

void RunEngine(const std::string& name, donors::bench::Size size, const std::filesystem::path& dir) {
  auto app = donormodules::InstallApp();
  auto manage = com::MakeObject<donors::DonorManage>();
  auto doc = com::MakeObject<benivo::DocumentProvider>();
  const bool pg = name == "pg";
  sqlite3* raw = nullptr;
  std::unique_ptr<testing_support::PgClient> client;
  const std::string host = pg ? testing_support::SharedServerAddress() : "";
  double generation = 0;
  if (!pg) {
    const std::string path = (dir / "bench.bds").string();
    benivo::JetTemplate::Write(path);
    if (jetFile.empty())
      generation = Millis([&] { donors::bench::GenerateJet(path, size); });
    else
      std::filesystem::copy_file(jetFile, path, std::filesystem::copy_options::overwrite_existing);
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    sqlite3_open(path.c_str(), &raw);
    // Nz is a Jet function the provider adds to its connections; this one gets the same.
    sqlite3_create_function(raw, "Nz", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            [](sqlite3_context* ctx, int, sqlite3_value** v) {
                              sqlite3_result_value(ctx, sqlite3_value_type(v[0]) == SQLITE_NULL ? v[1] : v[0]);
                            },
                            nullptr, nullptr);
  } else {
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    app->appDir = (dir / "app").string();
    app->handler->documentType = 1;
    auto creator = com::MakeObject<benivo::DatastoreSQL>();
    creator->CreateDatabase("Donors Bench", host, "Ada", "postgres", "pw", false, false, com::Missing());
    const std::string database = benivo::ConnectionManagerSQL::GetFixedName("Donors Bench");
    generation = Millis([&] { donors::bench::GeneratePg(database, size); });
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant("postgres"), Variant("pw"));
    client = std::make_unique<testing_support::PgClient>(database);
    client->Exec("SET search_path = dbo, public, tsql");
    if (holdPg) {
      std::printf("pg   database %s on the server at %s; a line on stdin goes on\n", database.c_str(), host.c_str());
      std::fflush(stdout);
      std::string line;
      std::getline(std::cin, line);
    }
  }
  doc->OpenDataStore();
  app->document = doc;
  struct Cleanup {  // on every way out: the raw connection, the document, the host
    sqlite3*& raw;
    com::ComPtr<donormodules::App>& app;
    com::ComPtr<benivo::DocumentProvider>& doc;
    ~Cleanup() {
      if (raw) sqlite3_close(raw);
      app->document = nullptr;
      doc = nullptr;
      benivo::modQuorvane::SetApplication(nullptr);
    }
  } cleanup{raw, app, doc};
  std::fflush(stdout);
  std::printf("%-4s generated %lld donors and %lld gifts in %.1f s\n", name.c_str(), static_cast<long long>(size.donors),
              static_cast<long long>(size.gifts), generation / 1000);
  Engine engine = pg ? PgEngine(*client) : SqliteEngine(raw);
  auto translate = [&](const std::string& text) {
    return pg ? sql::Translate(text, sql::Dialect::TSql, sql::Target::PostgreSQL)
              : sql::Translate(text, sql::Dialect::Jet, sql::Target::SQLite);
  };

  if (!refreshOnly) {
    // Loading one donor by id: the member against the same statement read by hand.
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 200; ++i) ids.push_back(static_cast<std::int32_t>(1 + (static_cast<std::int64_t>(i) * 48271) % size.donors));
    const std::string loadSql = "SELECT donor_donors.* FROM donor_donors  WHERE donor_donors.id = ";
    manage->GetDonor(ids[0], com::Missing());  // warm the caches once
    // Side by side: the two loops alternate in rounds and the rounds' medians are compared, so
    // that the machine's load weighs on both alike.
    std::vector<double> ours, theirs;
    for (int round = 0; round < std::max(searchRounds, 5); ++round) {
      ours.push_back(Millis([&] {
                       for (auto id : ids) benchmark::DoNotOptimize(manage->GetDonor(id, com::Missing()));
                     }) / ids.size());
      theirs.push_back(Millis([&] {
                         for (auto id : ids) engine.query(translate(loadSql + std::to_string(id)));
                       }) / ids.size());
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    const double load = ours[ours.size() / 2], loadRaw = theirs[theirs.size() / 2];
    double machine[1] = {0};
    getloadavg(machine, 1);
    Report(name, "GetDonor by id (mean of 200, medians of " + std::to_string(ours.size()) + " rounds, load " +
                     std::to_string(static_cast<int>(machine[0] + 0.5)) + ")",
           load, loadRaw);
    testing_support::GoalAtMost(name + " GetDonor by id against the statement by hand", load / loadRaw, 1.5, "x");
    if (!pg) {
      // The best a loop by hand does: one statement prepared once, each key bound, every column read.
      sqlite3_stmt* st = nullptr;
      const std::string keyed = translate(loadSql + "1");
      if (sqlite3_prepare_v2(raw, (keyed.substr(0, keyed.size() - 1) + "?").c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(raw));
      const double loadBound = Median(5, [&] {
                                 for (auto id : ids) {
                                   sqlite3_bind_int64(st, 1, id);
                                   while (sqlite3_step(st) == SQLITE_ROW)
                                     for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
                                       if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                                         benchmark::DoNotOptimize(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
                                       else
                                         benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
                                   sqlite3_reset(st);
                                 }
                               }) / ids.size();
      sqlite3_finalize(st);
      Report(name, "GetDonor by id, by hand prepared once (mean of 200)", load, loadBound);
      if (load > 1.5 * loadBound) std::printf("jet  the load misses its bound of 1.5x one statement prepared once by hand\n");
    }
    if (loadOnly) {
      for (int i = 0; i < 20; ++i)
        for (auto id : ids) benchmark::DoNotOptimize(manage->GetDonor(id, com::Missing()));
      return;
    }

    // The search by a name prefix for the first 50 donors.
    auto search = [&](const std::string& where, const std::string& order, const Variant& searchString, bool full) {
      auto c = com::MakeObject<donors::DonorCriteria>();
      c->SearchString = searchString;
      c->CustomWhere = Variant(where);
      c->CustomOrderBy = Variant(order);
      c->MaxResults = Variant(50);
      Variant list = manage->GetDonorsBySearch(Variant(static_cast<com::IDispatch*>(c.get())), Variant(full));
      if (com::Get(list, "Count").ToInt32() == 0) throw std::runtime_error("the search found nothing");
      return list;
    };
    // Full records are the search and then the found donors' whole rows: by hand the same two
    // statements, every column read.
    auto wholeRows = [&](const Variant& found) {
      std::string ids;
      com::ForEach(found, [&](const Variant& d) { ids += (ids.empty() ? "" : ", ") + std::to_string(com::Get(d, "id").ToInt32()); });
      return translate("SELECT donor_donors.* FROM donor_donors WHERE donor_donors.id IN (" + ids + ")");
    };
    const std::string& prefix = namePrefix;
    std::string next = prefix;
    ++next.back();
    const std::string where = "display LIKE '" + prefix + "%'", order = "display";
    if (searchOnly) {
      for (int i = 0; i < 20000; ++i) search(where, order, Variant(std::string()), false);
      return;
    }
    const std::string prefixSql = "SELECT TOP 50 id, display FROM donor_donors WHERE (" + where + ") ORDER BY display";
    const std::string prefixRows = wholeRows(search(where, order, Variant(std::string()), false));
    const std::string containsSql = "SELECT TOP 50 id, display FROM donor_donors WHERE (display LIKE '%" + prefix + "%')";
    // A name prefix as a range over the display name: the form an index serves on both engines.
    const std::string range = "display >= '" + prefix + "' AND display < '" + next + "'";
    const std::string rangeSql = "SELECT TOP 50 id, display FROM donor_donors WHERE (" + range + ") ORDER BY display";
    const std::string rangeRows = wholeRows(search(range, order, Variant(std::string()), false));
    const std::string prefixHand = translate(prefixSql), rangeHand = translate(rangeSql), containsHand = translate(containsSql);
    Compare(name, "search '" + prefix + "%' by display, first 50, light records", 20,
            [&] { search(where, order, Variant(std::string()), false); }, [&] { engine.query(prefixHand); }, 1.2);
    Compare(name, "search '" + prefix + "%' by display, first 50, full records", 5, [&] { search(where, order, Variant(std::string()), true); },
            [&] {
              engine.query(prefixHand);
              engine.query(prefixRows);
            });
    Compare(name, "search '" + prefix + "'..'" + next + "' by display, first 50, light records", 20,
            [&] { search(range, order, Variant(std::string()), false); }, [&] { engine.query(rangeHand); }, 1.2);
    Compare(name, "search '" + prefix + "'..'" + next + "' by display, first 50, full records", 5,
            [&] { search(range, order, Variant(std::string()), true); },
            [&] {
              engine.query(rangeHand);
              engine.query(rangeRows);
            });
    Compare(name, "search string '" + prefix + "' (anywhere), first 50, light", 1, [&] { search("", "", Variant(prefix), false); },
            [&] { engine.query(containsHand); });
    if (searchesOnly) return;
  }

  if (pg) {
    // A change's own update on the server: a giver whose payments credit other donors, whose
    // giving the update rewrites too, against by hand the one statement that reads the same
    // donors' rows from the row function (the least any update of them reads); the two sides
    // alternate and the medians of seven rounds are compared.
    std::vector<std::int32_t> givers;
    std::size_t credited = 0;
    for (const auto& row : client->Rows(
             "SELECT g.donorid, COUNT(DISTINCT c.creditdonorid) FROM donor_gifts_payments_credits c JOIN "
             "donor_gifts_payments p ON p.id = c.fkpayment JOIN donor_gifts g ON g.id = p.giftid WHERE c.creditdonorid > 0 "
             "GROUP BY g.donorid ORDER BY g.donorid LIMIT 20")) {
      givers.push_back(std::stoi(row[0]));
      credited += std::stoul(row[1]);
    }
    if (!givers.empty()) {
      auto ours = [&] {
        for (auto id : givers) manage->UpdateDonorAggregates(id, Variant(false), com::Missing(), com::Missing());
      };
      auto hand = [&] {
        for (auto id : givers) {
          const std::string d = std::to_string(id);
          engine.query("SELECT n.* FROM (SELECT " + d + " id UNION SELECT c.creditdonorid FROM donor_gifts g JOIN "
                       "donor_gifts_payments p ON p.giftid = g.id JOIN donor_gifts_payments_credits c ON c.fkpayment = p.id "
                       "WHERE g.donorid = " + d + " AND c.creditdonorid > 0) t CROSS JOIN LATERAL sp_donor_aggregate_rows(t.id, "
                       "t.id + 1, date_trunc('year', localtimestamp), date_trunc('year', localtimestamp) - interval '1 year', "
                       "true) n");
        }
      };
      std::vector<double> a, b;
      for (int round = 0; round < 7; ++round) {
        a.push_back(Millis(ours) / givers.size());
        b.push_back(Millis(hand) / givers.size());
      }
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      char what[64];
      std::snprintf(what, sizeof what, "UpdateDonorAggregates, giver + %.1f credited (mean of %zu)",
                    static_cast<double>(credited) / givers.size(), givers.size());
      Report(name, what, a[3], b[3]);
      if (a[3] > 1.5 * b[3]) std::printf("pg   the update misses its bound of 1.5x the rows read by hand\n");
      if (!app->shell->errors.empty()) throw std::runtime_error("the update failed: " + app->shell->errors.back().message);
    }
    // A payment's change written by a plain statement, its donors' figures followed by the
    // database's triggers in that statement, against the same statements with the triggers
    // standing aside: what following each change costs a save (medians of seven rounds).
    std::vector<std::string> payments;
    for (const auto& row : client->Rows("SELECT MIN(p.id) FROM donor_gifts_payments p JOIN donor_gifts g ON g.id = p.giftid "
                                        "WHERE g.pledge = 0 GROUP BY g.donorid ORDER BY g.donorid LIMIT 20"))
      payments.push_back(row[0]);
    if (!payments.empty()) {
      auto edits = [&] {
        for (const auto& id : payments)
          for (const char* by : {"+ 1", "- 1"})
            if (const auto error = client->Exec(std::string("UPDATE donor_gifts_payments SET actualamount = actualamount ") +
                                                by + " WHERE id = " + id);
                !error.empty())
              throw std::runtime_error("the payment's edit failed: " + error);
      };
      auto deferred = [&](bool on) { client->Exec(std::string("SELECT set_config('bv.figures_deferred', '") + (on ? "on" : "off") + "', false)"); };
      std::vector<double> a, b;
      for (int round = 0; round < 7; ++round) {
        a.push_back(Millis(edits) / (2 * payments.size()));
        deferred(true);
        b.push_back(Millis(edits) / (2 * payments.size()));
        deferred(false);
      }
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      std::printf("pg   a payment's edit (mean of 40): %.3f ms with its donors' figures followed, %.3f ms without\n", a[3],
                  b[3]);
      std::fflush(stdout);
    }
    if (updateOnly) return;
  }

  // The aggregates refresh against its plain form (the reference statements: the donor index
  // and an ordered subquery per donor for each of the first and last amounts) in the same run,
  // through the same connection: on an empty table, and again with nothing changed since.
  Variant show(false);
  Variant document(static_cast<com::IDispatch*>(doc.get()));
  auto refresh = [&] {
    // Under the database lock, as a user runs it (on Jet the rows are then made on several
    // connections); --one-connection leaves the lock out, which keeps a Jet refresh on one.
    if (!manage->RefreshDonorAggregates(show, Variant(!oneConnection)).ToBool())
      throw std::runtime_error("the refresh failed: " + (app->shell->errors.empty() ? "" : app->shell->errors.back().message));
  };
  auto plain = [&] {
    if (pg) return engine.script(donors::testing::reference::PgRefresh());
    benivo::InDocumentTransaction(document, [&] {
      for (const auto& s : donors::testing::reference::JetRefresh()) doc->Execute(s);
    });
  };
  if (refreshSteps && !pg) {
    // Each statement of the refresh on its own, in one transaction, twice: on an empty table and
    // with nothing changed.
    for (int round = 0; round < 2; ++round) {
      if (round == 0) engine.script({"DELETE FROM donor_ext_aggregates"});
      doc->Execute("PRAGMA cache_size = -262144");  // as the refresh sets it
      benivo::InDocumentTransaction(document, [&] {
        for (const auto& s : donors::aggregates::JetRefresh()) {
          const double ms = Millis([&] { doc->Execute(s); });
          std::printf("jet  %s step %9.1f ms  %.90s\n", round == 0 ? "empty" : "same ", ms, s.c_str());
        }
      });
    }
    return;
  }
  if (pg) {
    // Against the full rewrite by hand, in one insert and with its rows made in parallel first: the
    // rounds alternate them with the refresh, and the medians are compared, the refresh against the
    // faster rewrite. After each rewrite its rows are kept and the refresh that follows must leave
    // the same.
    auto handIn = [&](bool parallel) {
      client->Exec("BEGIN");
      for (const auto& s : donors::bench::HandRefresh(parallel))
        if (const auto error = client->Exec(s); !error.empty()) {
          client->Exec("ROLLBACK");
          throw std::runtime_error("the refresh by hand failed: " + error);
        }
      client->Exec("COMMIT");
    };
    auto hand = [&] { handIn(false); };
    auto handParallel = [&] { handIn(true); };
    // Each row is kept as a digest of its text, which keeps the copy and the comparison small.
    const std::string differing =
        "SELECT count(*) FROM bv_hand_rows h FULL JOIN donor_ext_aggregates a ON a.fkdonorid = h.fkdonorid "
        "WHERE h.digest IS DISTINCT FROM md5(a::text)";
    std::vector<double> byHand, inParallel, same, emptied;
    long long wrong = 0;
    for (int round = 0; round < rounds; ++round) {
      byHand.push_back(Millis(hand));
      inParallel.push_back(Millis(handParallel));
      client->Exec("DROP TABLE IF EXISTS bv_hand_rows");
      client->Exec("CREATE TABLE bv_hand_rows AS SELECT a.fkdonorid, md5(a::text) digest FROM donor_ext_aggregates a");
      same.push_back(Millis(refresh));
      wrong += std::stoll(client->Rows(differing).at(0).at(0));
      client->Exec("TRUNCATE donor_ext_aggregates");
      emptied.push_back(Millis(refresh));
      wrong += std::stoll(client->Rows(differing).at(0).at(0));
      std::printf("pg   round %d: by hand %.0f ms (rows made in parallel %.0f ms), refresh with nothing changed %.0f ms, "
                  "into an empty table %.0f ms\n",
                  round + 1, byHand.back(), inParallel.back(), same.back(), emptied.back());
      std::fflush(stdout);
    }
    client->Exec("DROP TABLE bv_hand_rows");
    const auto middle = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    const double h = std::min(middle(byHand), middle(inParallel)), c = middle(emptied), w = middle(same);
    std::printf("pg   %zu rounds, %lld rows differ between the refresh and the rewrite by hand; by hand %.0f ms in one "
                "insert, %.0f ms with its rows made in parallel (medians)\n",
                byHand.size(), wrong, middle(byHand), middle(inParallel));
    Report(name, "RefreshDonorAggregates, empty table (median)", c, h);
    Report(name, "RefreshDonorAggregates, nothing changed (median)", w, h);
    for (const auto& [what, ms] : {std::pair{"empty table", c}, std::pair{"nothing changed", w}})
      if (ms > 5000) testing_support::GoalAtMost(std::string("pg   RefreshDonorAggregates, ") + what + ", over 5 s: against the rewrite by hand", ms / h, 1.2, "x");
    if (wrong) throw std::runtime_error("the refresh and the rewrite by hand differ");
    return;
  }
  double cold = 1e18, warm = 1e18, base = 1e18;
  for (int round = 0; round < 2; ++round) {
    base = std::min(base, Millis(plain));
    warm = std::min(warm, Millis(refresh));
    engine.script({"DELETE FROM donor_ext_aggregates"});
    cold = std::min(cold, Millis(refresh));
  }
  Report(name, "RefreshDonorAggregates, empty table (best of 2)", cold, base);
  Report(name, "RefreshDonorAggregates, nothing changed (best of 2)", warm, base);
}

}  // namespace

int main(int argc, char** argv) {
  donors::bench::Size size;
  std::string engines = "jet,pg";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
    if (a.rfind("--gifts=", 0) == 0) size.gifts = std::stoll(a.substr(8));
    if (a.rfind("--engines=", 0) == 0) engines = a.substr(10);
    if (a == "--load-only") loadOnly = true;
    if (a == "--search-only") searchOnly = true;
    if (a == "--searches-only") searchesOnly = true;
    if (a.rfind("--search-rounds=", 0) == 0) searchRounds = std::max(1, std::stoi(a.substr(16)));
    if (a.rfind("--prefix=", 0) == 0) {
      namePrefix = a.substr(9);
      if (namePrefix.empty() || namePrefix.size() > 20 ||
          !std::all_of(namePrefix.begin(), namePrefix.end(), [](unsigned char c) { return std::isalpha(c) && c != 'z' && c != 'Z'; })) {
        std::fprintf(stderr, "--prefix takes letters (the last not z)\n");
        return 2;
      }
    }
    if (a == "--keep") keep = true;
    if (a == "--refresh-only") refreshOnly = true;
    if (a == "--update-only") refreshOnly = updateOnly = true;
    if (a == "--refresh-steps") refreshOnly = refreshSteps = true;
    if (a.rfind("--jet-file=", 0) == 0) jetFile = a.substr(11);
    if (a == "--one-connection") oneConnection = true;
    if (a == "--hold") holdPg = true;
    if (a.rfind("--rounds=", 0) == 0) rounds = std::stoi(a.substr(9));
    if (a == "--print-hand") {  // the rewrite by hand's statements, for psql
      for (const auto& s : donors::bench::HandRefresh()) std::printf("%s;\n", s.c_str());
      return 0;
    }
  }
  donormodules::RegisterDoubles();
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch("bv-donors-bench");
  const std::filesystem::path& dir = scratch.path();
  std::filesystem::create_directories(dir);
  int status = 0;
  for (const char* engine : {"jet", "pg"}) {
    if (engines.find(engine) == std::string::npos) continue;
    try {
      RunEngine(engine, size, dir / engine);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", engine, e.what());
      status = 1;
    }
  }
  if (keep)
    std::printf("the generated databases are kept in %s\n", dir.string().c_str());
  else
    std::filesystem::remove_all(dir);
  return status;
}
