// The volunteer merge fields' benchmark (make bench), on the volunteers data's benchmark
// database (100,000 donors unless told otherwise: --donors=N --engines=jet,pg): a merge query
// with every volunteer join of the mailing registrations, read whole through the document, for
// 100,000 recipients (goal: at least 30,000 recipients/s) and for 10 recipients against the same
// 10 recipients on a database with a hundredth of the hour rows, measured in the same run (goal:
// at most 2 times). It prints the times, rates and ratios; a missed goal says "GOAL MISSED" and the run still ends with 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../data/bench/bench_database.h"
#include "addin/MailingHandler.h"
#include "com/late.h"
#include "sql/translator.h"
#include "testing/bench_goal.h"
#include "testing/bench_scratch.h"
#include "testing/bench_timing.h"

namespace {

using com::Variant;
using volunteers::bench::BenchDatabase;

// The merge of the recipients in merge_recipients with every volunteer join (without the year-
// and month-to-date sums when `toDate` is false), as the mailing manager builds it: each join
// bracketed onto the ones before it.
std::string MergeSql(bool sqlServer, bool toDate = true) {
  std::string select, from = "(SELECT donorId FROM merge_recipients) T1";
  int joins = 0;
  for (const auto& e : volunteers::addin::VolunteerMailingEntries(sqlServer)) {
    if (e.kind != events::kit::MailingEntry::Query) continue;
    if (!toDate && e.id.find("todate") != std::string::npos) continue;
    select += ", " + e.first;
    from += e.second + ")";
    ++joins;
  }
  return "SELECT T1.donorId" + select + " FROM " + std::string(joins, '(') + from;
}

// `n` donors spread over the donors (about half with a profile) as the recipients.
void Recipients(BenchDatabase& b, std::int64_t donors, int n) {
  const Variant d(b.doc.get());
  com::Call(d, "Execute", std::string("DELETE FROM merge_recipients"));
  const std::int64_t step = donors / n > 0 ? donors / n : 1;
  com::Call(d, "Execute", "INSERT INTO merge_recipients (donorId) SELECT id FROM donor_donors WHERE id" +
                              std::string(b.pg ? " % " : " MOD ") + std::to_string(step) + " = 0 AND id <= " +
                              std::to_string(step * n));
  // The server plans by its statistics: a table just filled is counted first, as the
  // server's own analysis does soon after (a merge's recipients come from counted tables).
  if (b.pg && b.client) {
    const std::string failed = b.client->Exec("SET search_path = dbo, public, tsql; ANALYZE merge_recipients");
    if (!failed.empty()) std::fprintf(stderr, "ANALYZE: %s\n", failed.c_str());
  }
}

double TimeMerge(BenchDatabase& b, std::size_t& rows, bool toDate = true) {
  const Variant d(b.doc.get());
  const std::string sql = MergeSql(b.pg, toDate);
  // The server's plan of the merge, with its times (BV_VOLUNTEERS_MERGE_PLANS set).
  if (b.pg && b.client && std::getenv("BV_VOLUNTEERS_MERGE_PLANS")) {
    for (const auto& row : b.client->Rows("SET search_path = dbo, public, tsql; EXPLAIN ANALYZE " +
                                          sql::Translate(sql, sql::Dialect::TSql, sql::Target::PostgreSQL)))
      std::printf("       %s\n", row.empty() ? "" : row[0].c_str());
  }
  return testing_support::Median(3, [&] { rows = volunteers::bench::ReadAll(d, sql); });
}

void Prepare(BenchDatabase& b) {
  com::Call(Variant(b.doc.get()), "Execute", std::string("CREATE TABLE merge_recipients (donorId INTEGER PRIMARY KEY)"));
}

void RunEngine(const std::string& name, donors::bench::Size size, const std::filesystem::path& dir) {
  double few = 0, fewSmall = 0, fewWithout = 0, fewSmallWithout = 0;
  std::size_t rows = 0;
  {
    BenchDatabase b(name, size, dir / "full");
    Prepare(b);
    Recipients(b, size.donors, 100000);
    const double all = TimeMerge(b, rows);
    const double rate = rows / (all / 1000);
    const bool fast = rate >= 30000;
    std::printf("%-4s merge of %zu recipients: %.1f ms, %.0f recipients/s   goal 30000/s: %s\n", name.c_str(), rows, all, rate,
                fast ? "met" : "MISSED");
    testing_support::GoalAtLeast(name + " merge of every recipient", rate, 30000, " recipients/s");
    Recipients(b, size.donors, 10);
    few = TimeMerge(b, rows);
    fewWithout = TimeMerge(b, rows, false);
  }
  {
    volunteers::bench::Counts small;
    small.hours /= 100;
    BenchDatabase b(name, size, dir / "small", small);
    Prepare(b);
    Recipients(b, size.donors, 10);
    fewSmall = TimeMerge(b, rows);
    fewSmallWithout = TimeMerge(b, rows, false);
  }
  const double ratio = few / fewSmall;
  std::printf("%-4s merge of 10 recipients: %.3f ms over %d hour rows, %.3f ms over a hundredth of them, ratio %.2f   goal 2: %s\n",
              name.c_str(), few, volunteers::bench::Counts{}.hours, fewSmall, ratio, ratio <= 2 ? "met" : "MISSED");
  // For the record: the same without the year- and month-to-date sums, which group all hours.
  std::printf("%-4s   the same without the to-date sums: %.3f ms and %.3f ms, ratio %.2f\n", name.c_str(), fewWithout,
              fewSmallWithout, fewWithout / fewSmallWithout);
  std::fflush(stdout);
  testing_support::GoalAtMost(name + " merge of 10 recipients over every hour row against a hundredth", ratio, 2, "x");
}

}  // namespace

int main(int argc, char** argv) {
  donors::bench::Size size{.donors = 100000, .gifts = 0};
  std::string engines = "jet,pg";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
    if (a.rfind("--engines=", 0) == 0) engines = a.substr(10);
  }
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch("bv-volunteers-merge-bench");
  const std::filesystem::path& dir = scratch.path();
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
  std::filesystem::remove_all(dir);
  return status;
}
