// The actions benchmark on the Jet engine (SQLite): a database with N actions (100,000 unless
// --actions=N) and three assignments each (two users and a donor), and one with a tenth of them.
// It times the reminder check of the timer and the open-tasks widget's list, each through the
// module, against the same statements translated and run on the engine directly, and reports
// both ratios (module / engine, full / tenth).
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../tests/fixture.h"
#include "actions/Queries.h"
#include "procedures/clock.h"
#include "sql/translator.h"
#include "testing/bench_timing.h"

namespace {

using actions::testing::ActionsFixture;
using actions::testing::kToday;
using testing_support::Median;

class Bench : public ActionsFixture {
 public:
  void TestBody() override {}
};

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", error ? error : "?", sql.c_str());
    std::exit(1);
  }
}

std::int64_t Raw(sqlite3* db, const std::string& jet) {
  const std::string sql = sql::Translate(jet, sql::Dialect::Jet, sql::Target::SQLite);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sqlite3_errmsg(db), sql.c_str());
    std::exit(1);
  }
  std::int64_t rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) (void)sqlite3_column_value(st, c);
  }
  sqlite3_finalize(st);
  return rows;
}

struct Times {
  double check, checkRaw, widget, widgetRaw;
};

Times Run(int actions) {
  Bench f;
  f.SetUp();
  const std::string path = (f.dir / "actions.bds").string();
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, "BEGIN");
  // Actions over three years around today, twenty owners; each with its owner, a second user and
  // a donor; reminders an hour before, the older ones shown already.
  for (int i = 0; i < actions; ++i) {
    const double day = kToday - 1000 + (i % 1100) + 0.375;
    const int owner = 1 + i % 20, other = 1 + (i + 7) % 20, donor = 1 + i % 5000;
    char sql[1024];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO actions_actions (actionId, actionType, actionState, actionDateTimePrimary, "
                  "actionDateTimeSecondary, actionTitle, actionBody, actionGroup, actionOwner, actionFKGrantId) VALUES "
                  "(%d, %d, %d, %.6f, %.6f, 'Action %d', 'Notes', '%s', %d, 0)",
                  i + 1, i % 2 ? 2 : 1, i % 50 == 0 ? 16 : 1, day, day, i, i % 2 ? "Task" : "Event", owner);
    Exec(db, sql);
    const bool shown = day < kToday;
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState, "
                  "assignReminder, assignWasNotified) VALUES (%d, %d, -1, 4, %.6f, %d), (%d, %d, -1, 1, NULL, 0), "
                  "(%d, %d, 0, 1, NULL, 0)",
                  i + 1, owner, day - 1.0 / 24, shown ? -1 : 0, i + 1, other, i + 1, donor);
    Exec(db, sql);
  }
  Exec(db, "COMMIT");
  Exec(db, "ANALYZE");
  f.SetUser(1);
  f.SetNow(kToday + 0.5);
  Times t{};
  f.services->CheckReminders();  // the first check shows what is due
  t.check = Median(7, [&] { f.services->CheckReminders(); });
  auto c = com::MakeObject<actions::ActionCriteria>();
  c->UserId = com::Variant(std::int32_t{1});
  c->ActionType = com::Variant(std::int32_t{3});
  c->ReminderDue = com::Variant(com::Date{kToday + 0.5});
  const std::string check = actions::queries::AssignmentsSql(c.get(), "ASC", false, actions::queries::Dialect{});
  t.checkRaw = Median(7, [&] { Raw(db, check); });
  auto widget = com::MakeObject<actions::OpenTasksWidget>();
  t.widget = Median(7, [&] { widget->GetTasksHtml("home"); });
  const std::string list = actions::queries::WidgetSql(100, 1, kToday + 0.5, actions::queries::Dialect{});
  t.widgetRaw = Median(7, [&] { Raw(db, list); });
  sqlite3_close(db);
  f.TearDown();
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int actions = 100000;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--actions=", 10) == 0) actions = std::atoi(argv[i] + 10);
  const Times full = Run(actions), tenth = Run(actions / 10);
  std::printf("jet  reminder check   %8.3f ms  engine %8.3f ms  ratio %5.2f  tenth %8.3f ms  growth %5.2f\n", full.check,
              full.checkRaw, full.check / full.checkRaw, tenth.check, full.check / tenth.check);
  std::printf("jet  widget list      %8.3f ms  engine %8.3f ms  ratio %5.2f  tenth %8.3f ms  growth %5.2f\n", full.widget,
              full.widgetRaw, full.widget / full.widgetRaw, tenth.widget, full.widget / tenth.widget);
  return 0;
}
