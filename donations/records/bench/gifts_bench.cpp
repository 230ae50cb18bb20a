// The gift records benchmark: on a generated database (3,000,000 gifts with their payments and
// ledger rows over 60,000 donors unless told otherwise: --gifts=N --donors=M --engines=jet,pg) it times
// saving a new gift with two splits and one credit, and the search by donor for the first 50
// gifts filled with their splits, each against the same statements run by hand on the engine
// in the same run, and prints the times and ratios. The save is also timed in rounds alternated
// with its rows written bare by hand and with every statement it runs by hand (the donor's read
// and the history's entity rows too), so that a busy machine's swings meet all three alike; on
// the server once more with the donors' figures triggers standing aside on both connections
// (their one-donor recomputations outweigh every round trip of either side), and with the figures
// following, beside the same save with nothing written at the commit (the floor of any rewrite
// there) and beside the same save with the gift's row written again by its payment's trigger (the
// earlier insert). The generated server database is loaded with those triggers aside and refreshed
// once at the end. Bulk statements follow, among them a payment to one gift in twenty, whose gifts'
// received money is written as heap-only updates, beside the earlier donor index holding the amount.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/doubles.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "procedures/accessors.h"
#include "records/DonationManage.h"
#include "testing/bench_scratch.h"
#include "testing/bench_timing.h"
#include "testing/pg_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::Median;

std::string engineName = "jet";

void Report(const char* what, double ms, double baseline) {
  std::printf("%-4s %-58s %8.3f ms   by hand %8.3f ms   ratio %5.2f\n", engineName.c_str(), what, ms, baseline, ms / baseline);
  std::fflush(stdout);
}

void Run(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("gifts_bench: " + text + " in " + sql.substr(0, 160));
  }
}

// Reads every column of every row of a query, as the engine hands them out.
void ReadAll(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_value(st, c));
  sqlite3_finalize(st);
}

std::string Rows(std::int64_t n) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) + ") ";
}

// Donors, then gifts spread over them with one payment and one active ledger row each.
void Generate(const std::string& path, std::int64_t gifts, std::int64_t donors) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  Run(db, "PRAGMA synchronous = OFF");
  Run(db, "BEGIN");
  Run(db, Rows(donors) + "INSERT INTO donor_donors (id, display, receiptgifts, FKdefaultReceiptGroup, deleted) "
                         "SELECT i, 'Donor ' || i, 0, 1, 0 FROM n");
  const std::string d = std::to_string(donors);
  Run(db, Rows(gifts) + "INSERT INTO donor_gifts (Id, DonorId, FKCreditId, created, FKfund, FKcampaign, FKsource, pledge, "
                        "deleted, FKMatch, dateEntered, lastAction) SELECT i, 1 + i % " + d + ", 1 + i % " + d +
                        ", 42000 + i % 3000, 7, 1, 1, 0, 0, 0, 42000 + i % 3000, 'Created' FROM n");
  Run(db, Rows(gifts) + "INSERT INTO donor_gifts_payments (Id, GiftId, paymentType, expectedDate, actualDate, expectedAmount, "
                        "actualAmount, FKFund, FKMatch) SELECT i, i, 1, 42000 + i % 3000, 42000 + i % 3000, 10 + i % 200, "
                        "10 + i % 200, 7, 0 FROM n");
  Run(db, Rows(gifts) + "INSERT INTO donor_gifts_payments_transactions (Id, FKPayment, FKFund, FKDebitAccount, FKCreditAccount, "
                        "FKClass, Amount, [Action], [Active], TransactionDate, lastActionBy, Posted) SELECT i, i, 7, 11, 22, 70, "
                        "10 + i % 200, 'Gift', -1, 42000 + i % 3000, 7, 0 FROM n");
  Run(db, "COMMIT");
  Run(db, "ANALYZE");
  sqlite3_close(db);
}

void GeneratePg(const std::string& database, std::int64_t gifts, std::int64_t donors) {
  testing_support::PgClient client(database);
  client.Exec("SET search_path = dbo, public, tsql");
  auto run = [&](const std::string& sql) {
    std::string error = client.Exec(sql);
    if (!error.empty()) throw std::runtime_error("gifts_bench: " + error);
  };
  const std::string g = std::to_string(gifts), d = std::to_string(donors);
  // A load of this size leaves the donors' figures to one refresh at its end, as the move of a
  // file does: the triggers that follow each change would recompute every donor per statement.
  run("SELECT set_config('bv.figures_deferred', 'on', false)");
  run("BEGIN");
  run("INSERT INTO donor_donors (id, display, receiptgifts, fkdefaultreceiptgroup, deleted) OVERRIDING SYSTEM VALUE "
      "SELECT i, 'Donor ' || i, 0, 1, 0 FROM generate_series(1, " + d + ") i");
  run("INSERT INTO donor_gifts (id, donorid, fkcreditid, created, fkfund, fkcampaign, fksource, pledge, deleted, fkmatch, "
      "dateentered, lastaction) OVERRIDING SYSTEM VALUE SELECT i, 1 + i % " + d + ", 1 + i % " + d +
      ", timestamp '2014-12-27' + (i % 3000) * interval '1 day', 7, 1, 1, 0, 0, 0, timestamp '2014-12-27', 'Created' "
      "FROM generate_series(1, " + g + ") i");
  run("INSERT INTO donor_gifts_payments (id, giftid, paymenttype, expecteddate, actualdate, expectedamount, actualamount, "
      "fkfund, fkmatch) OVERRIDING SYSTEM VALUE SELECT i, i, 1, timestamp '2014-12-27' + (i % 3000) * interval '1 day', "
      "timestamp '2014-12-27' + (i % 3000) * interval '1 day', 10 + i % 200, 10 + i % 200, 7, 0 FROM generate_series(1, " + g + ") i");
  run("INSERT INTO donor_gifts_payments_transactions (id, fkpayment, fkfund, fkdebitaccount, fkcreditaccount, fkclass, amount, "
      "action, active, transactiondate, lastactionby, posted) OVERRIDING SYSTEM VALUE SELECT i, i, 7, 11, 22, 70, 10 + i % 200, "
      "'Gift', 1, timestamp '2014-12-27', 7, 0 FROM generate_series(1, " + g + ") i");
  for (const char* t : {"donor_donors", "donor_gifts", "donor_gifts_payments", "donor_gifts_payments_transactions"})
    run(std::string("SELECT setval(pg_get_serial_sequence('") + t + "', 'id'), (SELECT MAX(id) FROM " + t + "))");
  run("COMMIT");
  run("SELECT set_config('bv.figures_deferred', 'off', false)");
  run("ANALYZE");
  run("SELECT sp_refresh_donor_aggregates()");
  // The refresh filled the aggregates after the statistics above counted none; a live server's
  // autovacuum counts them, and the rewrites' plans are made for what it counts.
  run("ANALYZE donor_ext_aggregates");
}

// One way of running statements by hand on an engine, in its own dialect.
struct Engine {
  std::function<void(const std::string&)> exec, read;
  bool pg = false;
};

void RunEngine(const std::string& name, std::int64_t gifts, std::int64_t donorsAsked, const std::filesystem::path& dir) {
  engineName = name;
  const std::int64_t donors = donorsAsked > 0 ? donorsAsked : std::max<std::int64_t>(1, gifts / 50);
  const bool pg = name == "pg";
  auto app = giftdoubles::InstallApp();
  auto& acc = *app->donation->accounting;
  acc.subTypeType = {{1, 1}};
  acc.fundClass = {{7, 70}, {9, 90}};
  acc.pairs = {{{7, 1}, {11, 22}}, {{9, 1}, {33, 44}}};
  auto doc = com::MakeObject<benivo::DocumentProvider>();
  Engine engine;
  engine.pg = pg;
  sqlite3* db = nullptr;
  std::unique_ptr<testing_support::PgClient> client;
  auto start = Clock::now();
  if (!pg) {
    const std::string path = (dir / "gifts.bds").string();
    benivo::JetTemplate::Write(path);
    Generate(path, gifts, donors);
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    sqlite3_open(path.c_str(), &db);
    engine.exec = [db](const std::string& sql) { Run(db, sql); };
    engine.read = [db](const std::string& sql) { ReadAll(db, sql); };
  } else {
    const std::string host = testing_support::SharedServerAddress();
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    app->appDir = (dir / "app").string();
    app->handler->documentType = 1;
    auto creator = com::MakeObject<benivo::DatastoreSQL>();
    creator->CreateDatabase("Gifts Bench", host, "Ada", "postgres", "pw", false, false, com::Missing());
    const std::string database = benivo::ConnectionManagerSQL::GetFixedName("Gifts Bench");
    GeneratePg(database, gifts, donors);
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", com::Variant(host), com::Variant("postgres"), com::Variant("pw"));
    client = std::make_unique<testing_support::PgClient>(database);
    client->Exec("SET search_path = dbo, public, tsql");
    engine.exec = [&client](const std::string& sql) {
      std::string error = client->Exec(sql);
      if (!error.empty()) throw std::runtime_error("gifts_bench: " + error);
    };
    engine.read = [&client](const std::string& sql) { benchmark::DoNotOptimize(client->Rows(sql)); };
  }
  std::printf("%s: generated %lld gifts over %lld donors in %.1f s\n", name.c_str(), static_cast<long long>(gifts),
              static_cast<long long>(donors), std::chrono::duration<double>(Clock::now() - start).count());
  doc->OpenDataStore();
  app->document = doc;
  auto manage = app->donation->manage;

  // ---- saving a new gift with two splits and one credit ----
  std::int32_t donor = 17;
  auto insert = [&] {
    auto g = com::MakeObject<donations::Donation>();
    g->SetIsNew(true);
    g->SetByName("DonorId", com::Variant(donor));
    g->SetByName("PaymentType", com::Variant(1));
    g->SetByName("DonationDate", com::Variant(com::Date{44986}));
    g->AddFund(com::Variant(7), com::Variant(30));
    g->AddFund(com::Variant(9), com::Variant(70));
    com::Variant credit = manage->GetNewPaymentCredit(com::Variant(0));
    com::Put(credit, "CreditDonorId", donor + 1);
    com::Put(credit, "CreditAmount", 20);
    com::Call(g->PaymentCredits(), "Add", credit, com::Missing());
    if (!manage->UpdateDonation(com::Variant(static_cast<com::IDispatch*>(g.get())), com::Variant(false)).ToBool())
      throw std::runtime_error("the gift was not saved");
  };
  for (int i = 0; i < 20; ++i) insert();
  const double ours = Median(200, insert);
  const std::string yes = pg ? "1" : "-1", when = pg ? "timestamp '2023-03-01'" : "44986";
  // One bare durable commit of the same rows: the lock row, the gift with its rows, the lock
  // row's removal. With `all`, the save's other statements too: the donor's small read before
  // the lock (the save checks the donor and names it in the history text) and the history
  // entry's two entity rows, in one statement as the history writes them.
  auto handSave = [&](bool all) {
    if (all) engine.read("SELECT id, display, receiptgifts, FKdefaultReceiptGroup FROM donor_donors WHERE id = 17");
    engine.exec(pg ? "BEGIN" : "BEGIN IMMEDIATE");
    engine.exec("INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) VALUES "
                "('donor', 17, 7, 'x', " + when + ", 1)");
    engine.exec("INSERT INTO donor_gifts (created, userId, donorId, FKcreditId, anonymous, notes, FKfund, lastAction) VALUES (" +
                when + ", 7, 17, 17, 0, '', 1000, 'Created')");
    engine.exec("INSERT INTO donor_gifts_payments (GiftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
                "FKFund) VALUES (" + std::string(pg ? "lastval()" : "last_insert_rowid()") + ", 1, " + when + ", " + when +
                ", 100, 100, 1000)");
    // Both splits' ledger rows in one statement, as the save writes them.
    engine.exec("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKDebitAccount, FKCreditAccount, FKClass, "
                "Amount, Action, Active, TransactionDate, lastActionBy) VALUES (1, 7, 11, 22, 70, 30, 'Gift', " + yes + ", " + when +
                ", 7), (1, 9, 33, 44, 90, 70, 'Gift', " + yes + ", " + when + ", 7)");
    engine.exec("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (1, 18, 20)");
    engine.exec("INSERT INTO history (UserId, Source, \"group\", Action, Target, EntryDate, Description) VALUES (7, 2, 2, 1, 8, " +
                when + ", 'x')");
    if (all)
      engine.exec("INSERT INTO history_entities (HistoryId, EntityCategory, EntityId) SELECT MAX(Id), 8, 1 FROM history "
                  "UNION ALL SELECT MAX(Id), 1, 17 FROM history");
    engine.exec("DELETE FROM INTERNAL_locks WHERE [key] = 'donor' AND [record] = 17");
    engine.exec("COMMIT");
  };
  auto byHand = [&] { handSave(false); };
  auto sameStatements = [&] { handSave(true); };
  if (pg) {  // the by-hand statements in PostgreSQL's own spelling
    auto raw = engine.exec;
    engine.exec = [raw](std::string sql) {
      for (auto [from, to] : {std::pair<std::string, std::string>{"[key]", "key"}, {"[record]", "record"}, {"[user]", "\"user\""},
                              {"[timestamp]", "\"timestamp\""}, {"[process]", "process"}})
        for (std::size_t at; (at = sql.find(from)) != std::string::npos;) sql.replace(at, from.size(), to);
      raw(sql);
    };
  }
  const double hand = Median(200, byHand);
  Report("UpdateDonation: a new gift, two splits, one credit", ours, hand);
  const auto middle = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  // The two forms by hand and the save again, alternated, so that all three meet the same load.
  const auto alternated = [&](const char* bareLine, const char* sameLine) {
    std::vector<double> bare, same, again;
    for (int round = 0; round < 5; ++round) {
      bare.push_back(Median(40, byHand));
      same.push_back(Median(40, sameStatements));
      again.push_back(Median(40, insert));
    }
    Report(bareLine, middle(again), middle(bare));
    Report(sameLine, middle(again), middle(same));
  };
  alternated("  again, alternated with the two forms by hand (bare)", "  the same statements by hand (donor read, entities too)");
  if (pg) {
    // On the server the figures' triggers recompute each donor a statement's rows lead to (the
    // giver, the credited donor) on both sides alike, which outweighs every round trip; with
    // them standing aside on both connections the save's own statements are what is compared.
    const auto deferred = [&](bool on) {
      const std::string sql = std::string("SELECT set_config('bv.figures_deferred', '") + (on ? "on" : "off") + "', false)";
      doc->Execute(sql);
      engine.exec(sql);
    };
    deferred(true);
    alternated("  the figures' triggers aside: bare form by hand", "  the figures' triggers aside: the same statements by hand");
    deferred(false);
    // The save as the user meets it, the figures following, against the bare rows by hand with the
    // triggers aside on the hand's connection alone. Alternated with it, the earlier form: the
    // commit's trigger made immediate, so that each statement rewrites the donors it leads to at
    // once, through the row function planned for each call (its copy for a few donors, with the
    // plan it keeps, made a plain call of it, and the rewrite's own plans made for each call too). Each save goes to the next of the first thousand
    // donors (fifty generated gifts each), as a user's saves do; the rounds above gave donor 17 hundreds.
    const std::string fewRows = client->Value("SELECT pg_get_functiondef('bv_donor_aggregate_rows_few'::regproc)");
    const auto server = [&](const std::string& sql) {
      if (const std::string error = client->Exec(sql); !error.empty()) throw std::runtime_error("gifts_bench: " + error);
    };
    // The commit's trigger made anew over `function`, deferred to the commit or fired at each statement.
    const auto commitTrigger = [&](const std::string& function, bool atTheCommit) {
      server("DROP TRIGGER bv_figures_noted_follow ON bv_figures_noted");
      server(std::string("CREATE CONSTRAINT TRIGGER bv_figures_noted_follow AFTER INSERT ON bv_figures_noted ") +
             (atTheCommit ? "DEFERRABLE INITIALLY DEFERRED " : "") + "FOR EACH ROW WHEN (NEW.donorid = 0) EXECUTE FUNCTION " +
             function + "()");
    };
    const auto earlierForm = [&](bool on) {
      commitTrigger("bv_noted_figures_follow", !on);
      server(on ? "DO 'DECLARE f regprocedure := ''sp_donor_aggregate_rows(bigint, bigint, timestamp, timestamp, "
                  "boolean)''::regprocedure; BEGIN EXECUTE format(''CREATE OR REPLACE FUNCTION bv_donor_aggregate_rows_few("
                  "bigint, bigint, timestamp, timestamp, boolean) RETURNS %s LANGUAGE sql STABLE AS %L'', "
                  "pg_get_function_result(f), ''SELECT * FROM sp_donor_aggregate_rows($1, $2, $3, $4, $5)''); END'"
                : fewRows);
      server(std::string("ALTER FUNCTION bv_donor_figures_follow(integer[]) ") +
             (on ? "RESET plan_cache_mode" : "SET plan_cache_mode = force_generic_plan"));
    };
    const auto handAside = [&](bool on) {
      engine.exec(std::string("SELECT set_config('bv.figures_deferred', '") + (on ? "on" : "off") + "', false)");
    };
    std::int32_t next = 0;
    const auto insertForAnother = [&] {
      donor = static_cast<std::int32_t>(1 + next++ % std::min<std::int64_t>(1000, std::max<std::int64_t>(1, donors - 1)));
      insert();
    };
    // The floor of any rewrite at the commit: the statement triggers note the donors as before and
    // the commit's trigger only takes the transaction's notes away, writing no figure. What the
    // save then costs above the bare rows is its own statements and the noting.
    server("CREATE OR REPLACE FUNCTION bv_bench_notes_dropped() RETURNS trigger LANGUAGE plpgsql AS "
           "'BEGIN DELETE FROM bv_figures_noted WHERE txid = txid_current(); RETURN NULL; END'");
    // The earlier form of the new gift's row: written without its received money and date, which
    // its payment's trigger then writes onto it (a second version of the row, in every gift index).
    const auto giftWithoutMoney = [&](bool on) {
      server(on ? "CREATE OR REPLACE FUNCTION bv_bench_gift_bare() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN NEW.amount := NULL; "
                  "NEW.giftdate := NULL; RETURN NEW; END'; CREATE TRIGGER bv_bench_gift_bare BEFORE INSERT ON donor_gifts FOR EACH "
                  "ROW EXECUTE FUNCTION bv_bench_gift_bare()"
                : "DROP TRIGGER bv_bench_gift_bare ON donor_gifts; DROP FUNCTION bv_bench_gift_bare()");
    };
    std::vector<double> bare, atCommit, eachStatement, notesOnly, rewritten;
    for (int round = 0; round < 5; ++round) {
      handAside(true);
      bare.push_back(Median(40, byHand));
      handAside(false);
      atCommit.push_back(Median(40, insertForAnother));
      giftWithoutMoney(true);
      rewritten.push_back(Median(40, insertForAnother));
      giftWithoutMoney(false);
      earlierForm(true);
      eachStatement.push_back(Median(40, insertForAnother));
      earlierForm(false);
      commitTrigger("bv_bench_notes_dropped", true);
      notesOnly.push_back(Median(40, insertForAnother));
      commitTrigger("bv_noted_figures_follow", true);
    }
    server("DROP FUNCTION bv_bench_notes_dropped()");
    // The donors those saves left unwritten are rewritten, so the later lines meet true figures.
    server("SELECT bv_donor_figures_follow(ARRAY(SELECT generate_series(1, 1001)))");
    Report("  figures at the commit, against the bare rows, triggers aside", middle(atCommit), middle(bare));
    Report("  figures at each statement (earlier form), against the same", middle(eachStatement), middle(bare));
    Report("  donors noted, no figure written at the commit, against the same", middle(notesOnly), middle(bare));
    Report("  figures at the commit, the gift's row written again (earlier form)", middle(rewritten), middle(bare));

    // A bulk statement (a payment added to every gift of the first n donors) followed at its
    // commit, against the full refresh of every donor in the same run, and the statement itself
    // against the same statement with the triggers aside; then the two rewrites of
    // the commit side by side on the same donors, which the count of donors chooses between.
    const auto timed = [](const std::function<void()>& work) {
      const auto t0 = Clock::now();
      work();
      return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    for (const std::int64_t n : {std::int64_t{1000}, std::int64_t{20000}, std::int64_t{200000}}) {
      if (n > donors) break;
      const std::string upTo = std::to_string(n);
      const auto bulk = [&] {
        server("INSERT INTO donor_gifts_payments (giftid, expecteddate, expectedamount, actualdate, actualamount, "
               "receiptnumber, fkmatch) SELECT id, timestamp '2025-06-01', 5, timestamp '2025-06-01', 5, -1, 0 FROM donor_gifts "
               "WHERE donorid <= " + upTo);
      };
      // The same statement first with the triggers aside for its transaction, rolled back.
      server("BEGIN");
      server("SELECT set_config('bv.figures_deferred', 'on', true)");
      const double aside = timed(bulk);
      server("ROLLBACK");
      server("BEGIN");
      const double statement = timed(bulk);
      const double commit = timed([&] { server("COMMIT"); });
      const double refresh = timed([&] { server("SELECT sp_refresh_donor_aggregates()"); });
      const std::string line = "  one statement over " + upTo + " donors' gifts, its commit, against the full refresh";
      Report(line.c_str(), commit, refresh);
      Report("  the same statement itself, against the full refresh", statement, refresh);
      Report("  the same statement itself, against it with the triggers aside", statement, aside);
    }
    // A payment added to one gift in twenty of every donor, so that each page of gifts holds a few
    // of them: their received money is written as heap-only updates where the page has room,
    // beside the same statement with the gifts' donor index holding the amount (the earlier form:
    // each write a new entry in every gift index), alternated; each against the statement with the
    // triggers aside in the same round, with the share of the gifts' writes that were heap-only.
    {
      const std::string current = client->Value("SELECT pg_get_indexdef('\"donor_gifts.idx_donor_gifts_donor\"'::regclass)");
      const std::string drop = "DROP INDEX \"donor_gifts.idx_donor_gifts_donor\"; ";
      const std::string earlier = drop + "CREATE INDEX \"donor_gifts.idx_donor_gifts_donor\" ON donor_gifts (donorid NULLS FIRST, "
                                  "giftdate NULLS FIRST, id NULLS FIRST, deleted NULLS FIRST, pledge NULLS FIRST, amount NULLS FIRST, "
                                  "acknowledged NULLS FIRST)";
      const auto spread = [&] {
        server("INSERT INTO donor_gifts_payments (giftid, expecteddate, expectedamount, actualdate, actualamount, receiptnumber, "
               "fkmatch) SELECT id, timestamp '2025-06-01', 5, timestamp '2025-06-01', 5, -1, 0 FROM donor_gifts WHERE id % 20 = 0");
      };
      const auto gifts = [&](const char* counter) {
        return std::stod(client->Value(std::string("SELECT pg_stat_get_xact_tuples_") + counter + "('donor_gifts'::regclass)"));
      };
      std::vector<double> aside, heapOnly, indexed, shares[2];
      for (int round = 0; round < 3; ++round) {
        for (const bool earlierForm : {false, true}) {
          server(earlierForm ? earlier : drop + current);
          server("VACUUM ANALYZE donor_gifts");
          server("BEGIN");
          server("SELECT set_config('bv.figures_deferred', 'on', true)");
          aside.push_back(timed(spread));
          server("ROLLBACK");
          server("BEGIN");
          const double updated = gifts("updated"), hot = gifts("hot_updated");
          (earlierForm ? indexed : heapOnly).push_back(timed(spread));
          shares[earlierForm].push_back((gifts("hot_updated") - hot) / std::max(1.0, gifts("updated") - updated));
          server("ROLLBACK");
        }
      }
      server(drop + current);
      server("VACUUM ANALYZE donor_gifts");
      Report("  a payment to one gift in twenty, against it with the triggers aside", middle(heapOnly), middle(aside));
      Report("  the same, the amount in the donor index (earlier form)", middle(indexed), middle(aside));
      std::printf("     heap-only writes of the gifts' received money: %.0f%% (earlier form %.0f%%)\n", 100 * middle(shares[0]),
                  100 * middle(shares[1]));
    }
    // The added payments go (their figures with them, through the refresh), as the later lines
    // read the generated gifts.
    handAside(true);
    server("DELETE FROM donor_gifts_payments WHERE receiptnumber = -1");
    handAside(false);
    server("SELECT sp_refresh_donor_aggregates()");
    for (const std::int64_t n : {std::int64_t{250}, std::int64_t{1000}, std::int64_t{4000}}) {
      if (n > donors) break;
      const std::string ids = "ARRAY(SELECT generate_series(1, " + std::to_string(n) + "))";
      const auto rewrite = [&](const char* function) {
        return timed([&] {
          server("BEGIN");
          server("UPDATE donor_ext_aggregates SET totaldonations = -1 WHERE fkdonorid <= " + std::to_string(n));
          server(std::string("SELECT ") + function + "(" + ids + ")");
          server("ROLLBACK");
        });
      };
      std::vector<double> runs, many;
      for (int round = 0; round < 3; ++round) {
        runs.push_back(rewrite("bv_donor_figures_follow"));
        many.push_back(rewrite("bv_donor_figures_follow_many"));
      }
      const std::string line = "  " + std::to_string(n) + " donors rewritten a run at a time, against set-based";
      Report(line.c_str(), middle(runs), middle(many));
    }
  }

  // ---- the first 50 gifts of a donor ----
  donor = static_cast<std::int32_t>(donors / 2);
  auto criteria = com::MakeObject<donations::DonationCriteria>();
  criteria->DonorId = com::Variant(donor);
  criteria->MaxRows = com::Variant(50);
  std::size_t found = 0;
  auto search = [&] {
    com::Variant list =
        manage->GetDonationsBySearch(com::Variant(static_cast<com::IDispatch*>(criteria.get())), com::Variant(true));
    found = static_cast<std::size_t>(com::Get(list, "Count").ToInt32());
  };
  search();
  const double searchOurs = Median(50, search);
  const std::string d = std::to_string(donor);
  auto searchByHand = [&] {
    engine.read("SELECT g.Id, p.Id FROM donor_gifts g INNER JOIN donor_gifts_payments p ON g.Id = p.GiftId WHERE g.pledge = 0 "
                "AND g.deleted = 0 AND g.DonorId = " + d + " LIMIT 50");
    engine.read("SELECT g.*, p.*, t.FKFund, t.Amount, t.Id FROM (donor_gifts g INNER JOIN donor_gifts_payments p ON g.Id = "
                "p.GiftId) LEFT JOIN donor_gifts_payments_transactions t ON (p.Id = t.FKPayment AND t.Active <> 0) WHERE "
                "p.GiftId IN (SELECT Id FROM donor_gifts WHERE DonorId = " + d + " AND pledge = 0 AND deleted = 0 LIMIT 50) "
                "AND g.pledge = 0 ORDER BY p.GiftId, t.Id");
  };
  const double searchHand = Median(50, searchByHand);
  std::printf("(%zu gifts found)\n", found);
  Report("GetDonationsBySearch: first 50 gifts of a donor, filled", searchOurs, searchHand);
  if (db) sqlite3_close(db);
  client.reset();
  app->document = nullptr;
  doc = nullptr;
  benivo::modQuorvane::SetApplication(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t gifts = 3000000, donors = 0;
  std::string engines = "jet,pg";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--gifts=", 8) == 0) gifts = std::stoll(argv[i] + 8);
    if (std::strncmp(argv[i], "--donors=", 9) == 0) donors = std::stoll(argv[i] + 9);
    if (std::strncmp(argv[i], "--engines=", 10) == 0) engines = argv[i] + 10;
  }
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch("bv-gifts-bench");
  const std::filesystem::path& dir = scratch.path();
  std::filesystem::create_directories(dir);
  for (const char* name : {"jet", "pg"})
    if (engines.find(name) != std::string::npos) RunEngine(name, gifts, donors, dir);
  std::filesystem::remove_all(dir);
  return 0;
}
