// The actions benchmark, on the Jet engine (SQLite; actions_bench) and on SQL Server
// (PostgreSQL; actions_pg_bench, the same source built for that back end): a database with N
// actions (100,000 unless --actions=N) and three assignments each (two users and a donor), and
// one with a tenth of them. The actions fall 30 a day, back from a month ahead, so that more
// actions make a longer history rather than busier days. It times the reminder check of the
// timer and the open-tasks widget's list, each through the module, against the same statements
// translated and run on the engine directly, and reports both ratios (module / engine,
// full / tenth). --plan prints each engine's plan of the two statements.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "../tests/fixture.h"
#include "actions/Queries.h"
#include "procedures/clock.h"
#include "sql/translator.h"
#include "testing/bench_timing.h"
#ifdef BV_HAS_PG
#include "datastore/ConnectionManagerSQL.h"
#include "testing/pg_server.h"
#endif

namespace {

using actions::testing::ActionsFixture;
using actions::testing::kToday;
using testing_support::Median;
using testing_support::Millis;

// The module's run and the engine's, taken in turns so that both meet the same load of the
// machine: each one's median time and the median of the ratios of the pairs.
struct Pair {
  double module, engine, ratio;
};
Pair Paired(int runs, const std::function<void()>& module, const std::function<void()>& engine) {
  std::vector<double> a, b, r;
  for (int i = 0; i < runs; ++i) {
    a.push_back(Millis(module));
    b.push_back(Millis(engine));
    r.push_back(a.back() / b.back());
  }
  for (auto* v : {&a, &b, &r}) std::sort(v->begin(), v->end());
  return {a[a.size() / 2], b[b.size() / 2], r[r.size() / 2]};
}

constexpr int kPerDay = 30, kDaysAhead = 30, kRuns = 61;
#ifdef BV_HAS_PG
constexpr bool kSqlServer = true;
constexpr const char* kEngine = "pg ";
#else
constexpr bool kSqlServer = false;
constexpr const char* kEngine = "jet";
#endif

class Bench : public ActionsFixture {
 public:
  void TestBody() override {}
};

// The engine under the document, for the statements run directly.
class Engine {
 public:
  virtual ~Engine() = default;
  virtual void Exec(const std::string& sql) = 0;
  virtual std::int64_t Rows(const std::string& sql) = 0;  // every value of every row read
  virtual void Plan(const std::string& sql) = 0;
  // The statement of the document's dialect as this engine runs it.
  static std::string Translate(const std::string& text) {
    return kSqlServer ? sql::Translate(text, sql::Dialect::TSql, sql::Target::PostgreSQL)
                      : sql::Translate(text, sql::Dialect::Jet, sql::Target::SQLite);
  }
};

class SqliteEngine final : public Engine {
 public:
  explicit SqliteEngine(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
  ~SqliteEngine() override { sqlite3_close(db_); }
  void Exec(const std::string& sql) override {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", error ? error : "?", sql.c_str());
      std::exit(1);
    }
  }
  std::int64_t Rows(const std::string& sql) override {
    sqlite3_stmt* st = Prepare(sql);
    std::int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) (void)sqlite3_column_value(st, c);
    }
    sqlite3_finalize(st);
    return rows;
  }
  void Plan(const std::string& sql) override {
    sqlite3_stmt* st = Prepare("EXPLAIN QUERY PLAN " + sql);
    while (sqlite3_step(st) == SQLITE_ROW)
      std::printf("    %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
  }

 private:
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sqlite3_errmsg(db_), sql.c_str());
      std::exit(1);
    }
    return st;
  }
  sqlite3* db_ = nullptr;
};

// Actions 30 a day back from a month ahead, twenty owners; each with its owner, a second user
// and a donor; the owner's reminder an hour before, those of past days shown already.
constexpr const char* kDonors = "5000";

#ifndef BV_HAS_PG
void GenerateJet(Engine& db, int actions) {
  db.Exec("BEGIN");
  db.Exec(std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ") + kDonors +
          ") INSERT INTO donor_donors (id, display, address, citystate, deleted) SELECT i, 'Donor ' || i, '1 Main St', "
          "'Springfield', 0 FROM n");
  for (int i = 0; i < actions; ++i) {
    const double day = kToday + kDaysAhead - i / kPerDay + 0.375;
    const int owner = 1 + i % 20, other = 1 + (i + 7) % 20, donor = 1 + i % 5000;
    char sql[1024];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO actions_actions (actionId, actionType, actionState, actionDateTimePrimary, "
                  "actionDateTimeSecondary, actionTitle, actionBody, actionGroup, actionOwner, actionFKGrantId) VALUES "
                  "(%d, %d, %d, %.6f, %.6f, 'Action %d', 'Notes', '%s', %d, 0)",
                  i + 1, i % 2 ? 2 : 1, i % 50 == 0 ? 16 : 1, day, day, i, i % 2 ? "Task" : "Event", owner);
    db.Exec(sql);
    const bool shown = day < kToday;
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState, "
                  "assignReminder, assignWasNotified) VALUES (%d, %d, -1, 4, %.6f, %d), (%d, %d, -1, 1, NULL, 0), "
                  "(%d, %d, 0, 1, NULL, 0)",
                  i + 1, owner, day - 1.0 / 24, shown ? -1 : 0, i + 1, other, i + 1, donor);
    db.Exec(sql);
  }
  db.Exec("COMMIT");
}
#else
class PgEngine final : public Engine {
 public:
  explicit PgEngine(const std::string& database) : client_(database) { Exec("SET search_path = dbo, public, tsql"); }
  void Exec(const std::string& sql) override {
    if (std::string error = client_.Exec(sql); !error.empty()) {
      std::fprintf(stderr, "%s: %s\n", error.c_str(), sql.c_str());
      std::exit(1);
    }
  }
  std::int64_t Rows(const std::string& sql) override { return static_cast<std::int64_t>(client_.Rows(sql).size()); }
  void Plan(const std::string& sql) override {
    for (const auto& row : client_.Rows("EXPLAIN (ANALYZE, SUMMARY) " + sql)) std::printf("    %s\n", row[0].c_str());
  }

 private:
  testing_support::PgClient client_;
};

// The same rows as GenerateJet, in two statements; the owner's assignment ties to its action
// through the action's reference (its number).
void GeneratePg(Engine& db, int actions) {
  const std::string day = "(" + std::to_string(kToday + kDaysAhead) + " - i / " + std::to_string(kPerDay) + " + 0.375)";
  const std::string stamp = "timestamp '1899-12-30' + " + day + " * interval '1 day'";
  db.Exec("BEGIN");
  db.Exec(std::string("INSERT INTO donor_donors (id, display, address, citystate, deleted) SELECT i, 'Donor ' || i, "
                      "'1 Main St', 'Springfield', 0 FROM generate_series(1, ") + kDonors + ") AS i");
  db.Exec("INSERT INTO actions_actions (actionType, actionState, actionDateTimePrimary, actionDateTimeSecondary, "
          "actionTitle, actionBody, actionReference, actionGroup, actionOwner, actionFKGrantId) SELECT "
          "CASE WHEN i % 2 = 1 THEN 2 ELSE 1 END, CASE WHEN i % 50 = 0 THEN 16 ELSE 1 END, " + stamp + ", " + stamp +
          ", 'Action ' || i, 'Notes', i::text, CASE WHEN i % 2 = 1 THEN 'Task' ELSE 'Event' END, 1 + i % 20, 0 "
          "FROM generate_series(0, " + std::to_string(actions - 1) + ") AS i");
  db.Exec("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState, "
          "assignReminder, assignWasNotified) SELECT a.actionId, r.entity, r.isUser, r.state, r.reminder, r.notified "
          "FROM actions_actions AS a CROSS JOIN LATERAL (SELECT a.actionReference::int AS i) AS n CROSS JOIN LATERAL "
          "(VALUES (1 + n.i % 20, 1, 4, a.actionDateTimePrimary - interval '1 hour', "
          "CASE WHEN a.actionDateTimePrimary < timestamp '1899-12-30' + " + std::to_string(kToday) +
          " * interval '1 day' THEN 1 ELSE 0 END), (1 + (n.i + 7) % 20, 1, 1, NULL::timestamp, 0), "
          "(1 + n.i % 5000, 0, 1, NULL::timestamp, 0)) AS r (entity, isUser, state, reminder, notified)");
  db.Exec("COMMIT");
  db.Exec("VACUUM ANALYZE actions_actions");
  db.Exec("VACUUM ANALYZE actions_assignments");
  db.Exec("VACUUM ANALYZE donor_donors");
}
#endif

struct Times {
  double check, checkRaw, checkRatio, checkDocument, widget, widgetRaw, widgetRatio;
};

Times Run(int actions, bool plan) {
  static int run = 0;
  Bench f;
  f.databaseName = "Actions Bench " + std::to_string(++run);
  f.SetUp();
#ifdef BV_HAS_PG
  std::unique_ptr<Engine> db =
      std::make_unique<PgEngine>(benivo::ConnectionManagerSQL::GetFixedName(f.databaseName));
  GeneratePg(*db, actions);
#else
  std::unique_ptr<Engine> db = std::make_unique<SqliteEngine>((f.dir / "actions.bds").string());
  GenerateJet(*db, actions);
#endif
  f.SetUser(1);
  f.SetNow(kToday + 0.5);
  const actions::queries::Dialect dialect{kSqlServer, false};
  Times t{};
  f.services->CheckReminders();  // the first check shows what is due
  auto c = com::MakeObject<actions::ActionCriteria>();
  c->UserId = com::Variant(std::int32_t{1});
  c->ActionType = com::Variant(std::int32_t{3});
  c->ReminderDue = com::Variant(com::Date{kToday + 0.5});
  const std::string check = Engine::Translate(actions::queries::AssignmentsSql(c.get(), "ASC", false, dialect));
  const Pair checks = Paired(kRuns, [&] { f.services->CheckReminders(); }, [&] { db->Rows(check); });
  t.check = checks.module;
  t.checkRaw = checks.engine;
  t.checkRatio = checks.ratio;
  // The same statement through the document alone (the data layer's own cost, without the module's).
  const std::string checkText = actions::queries::AssignmentsSql(c.get(), "ASC", false, dialect);
  const com::Variant document(static_cast<com::IDispatch*>(f.doc.get()));
  t.checkDocument = Median(kRuns, [&] { com::Call(com::Call(document, "GetDataSet", checkText), "Close"); });
  auto widget = com::MakeObject<actions::OpenTasksWidget>();
  std::string html;
  const std::string list = Engine::Translate(actions::queries::WidgetSql(100, 1, kToday + 0.5, dialect));
  std::int64_t rows = 0;
  const Pair lists = Paired(kRuns, [&] { html = widget->GetTasksHtml("home"); }, [&] { rows = db->Rows(list); });
  t.widget = lists.module;
  t.widgetRaw = lists.engine;
  t.widgetRatio = lists.ratio;
  std::printf("%s  %7d actions: the widget lists %lld rows\n", kEngine, actions, static_cast<long long>(rows));
  if (plan) {
    std::printf("  reminder check:\n");
    db->Plan(check);
    std::printf("  widget list:\n");
    db->Plan(list);
  }
  db.reset();
  f.TearDown();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int actions = 100000;
  bool plan = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--actions=", 10) == 0) actions = std::atoi(argv[i] + 10);
    if (std::strcmp(argv[i], "--plan") == 0) plan = true;
  }
#ifdef BV_HAS_PG
  testing_support::PgServer::Shared();  // started by the thread that outlives the runs
#endif
  const Times full = Run(actions, plan), tenth = Run(actions / 10, plan);
  std::printf("%s  reminder check   %8.3f ms  engine %8.3f ms  ratio %5.2f  tenth %8.3f ms  growth %5.2f"
              "  (document alone %8.3f ms)\n",
              kEngine, full.check, full.checkRaw, full.checkRatio, tenth.check, full.check / tenth.check,
              full.checkDocument);
  std::printf("%s  widget list      %8.3f ms  engine %8.3f ms  ratio %5.2f  tenth %8.3f ms  growth %5.2f\n", kEngine,
              full.widget, full.widgetRaw, full.widgetRatio, tenth.widget, full.widget / tenth.widget);
  return 0;
}
