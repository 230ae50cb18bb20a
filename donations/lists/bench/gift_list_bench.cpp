// The gift lists benchmark: on a generated database (--donors=N --gifts=M, 100,000 donors and
// 300,000 gifts unless told otherwise; --engines=jet,pg) it times the first page of each gift
// list a user opens (the donation list, one donor's gifts, the gift list by creation) as its page
// reads it (the gift manager's item list statement through the document, every column of every
// row read from the record set; the donation list's found among the gifts of the latest first
// payments, as the item list writes it) against the best of the same statement's forms written by hand
// and run on the engine directly (PostgreSQL: libpq, each form prepared once; the file: a plain
// connection of the data layer, whose engine functions the file's row sources call, read by
// column index), both sides in interleaved rounds of the same run (--rounds=N, five unless told;
// --page=TEXT only the pages whose names hold the text), and prints the medians and their ratio;
// a ratio over 1.2 is marked as the goal missed. BV_BENCH_DEBUG=1 prints each form's time and
// the page's statement.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ado/recordset.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "donormodules/DonorHost.h"
#include "generator.h"
#include "gift_pages.h"
#include "helpers/helpers.h"
#include "page_timing.h"
#include "sql/translator.h"
#include "testing/bench_goal.h"
#include "testing/bench_scratch.h"
#include "testing/bench_timing.h"

namespace {

using com::Variant;
using namespace donations::bench;
using testing_support::Millis;

int rounds = 5;     // --rounds=N: the interleaved rounds of each page
std::string only;   // --page=TEXT: only the pages whose names hold the text

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void RunEngine(const std::string& name, donors::bench::Size size, const std::filesystem::path& dir) {
  donors::bench::PageEngine engine(name, size, dir, "Gift List Bench");
  const bool pg = engine.Server();
  benivo::DocumentProvider* doc = &engine.Document();
  const auto run = [&](const std::string& s) { return engine.ByHand(s); };

  for (const Page& p : Pages(size.donors)) {
    if (p.name.find(only) == std::string::npos) continue;
    const std::string page = PageStatement(p, pg, *doc);
    if (std::getenv("BV_BENCH_DEBUG")) {
      // The plans of the page's statements: the candidates' read first, then the page's.
      const std::string plans = PageStatement(p, pg, *doc, [&](const std::string& sql) {
        std::printf("debug: the candidates' statement: %s\n%s", sql.c_str(), engine.OurPlan(sql).c_str());
        return Variant(doc->Execute(sql));
      });
      std::printf("debug: the page's plan:\n%s", engine.OurPlan(plans).c_str());
    }
    std::size_t ours = 0;
    const auto ourPage = [&] { ours = donors::bench::ReadAll(Variant(doc->Execute(PageStatement(p, pg, *doc)))); };
    const auto forms = HandForms(p, pg);
    std::vector<std::size_t> theirs(forms.size());
    std::vector<bool> failed(forms.size());
    // Each side once to warm the caches, then interleaved rounds: ours, then each form by hand.
    ourPage();
    for (std::size_t f = 0; f < forms.size(); ++f) try {
        theirs[f] = run(forms[f]);
      } catch (const std::exception& e) {
        std::printf("%-4s a form by hand failed: %s\n", name.c_str(), e.what());
        failed[f] = true;
      }
    std::vector<double> mine;
    std::vector<std::vector<double>> hand(forms.size());
    for (int round = 0; round < rounds; ++round) {
      mine.push_back(Millis(ourPage));
      for (std::size_t f = 0; f < forms.size(); ++f)
        if (!failed[f]) hand[f].push_back(Millis([&] { run(forms[f]); }));
    }
    const double ourMedian = MedianOf(mine);
    if (std::getenv("BV_BENCH_DEBUG"))
      std::printf("debug: ours %.3f ms: %s\n", ourMedian,
                  pg ? sql::Translate(page, sql::Dialect::TSql, sql::Target::PostgreSQL).c_str() : page.c_str());
    if (std::getenv("BV_BENCH_DEBUG")) {
      // The same page through the document read early-bound: what the late-bound reading costs.
      std::size_t columns = 0;
      const double early = testing_support::Median(rounds, [&] {
        Variant rs(doc->Execute(page));
        auto* set = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
        columns = set->FieldCount();
        for (; !set->EOF_(); set->MoveNext())
          for (std::size_t c = 0, n = set->FieldCount(); c < n; ++c) benchmark::DoNotOptimize(set->Value(c));
        set->Close();
      });
      std::printf("debug: ours read early-bound %.3f ms (%zu columns)\n", early, columns);
    }
    double best = 1e300;
    for (std::size_t f = 0; f < forms.size(); ++f) {
      if (failed[f]) continue;
      const double t = MedianOf(hand[f]);
      if (std::getenv("BV_BENCH_DEBUG")) std::printf("debug: by hand %.3f ms (%zu rows): %s\n", t, theirs[f], forms[f].c_str());
      if (theirs[f] != ours) std::printf("%-4s %s: a form by hand read %zu rows, the page %zu\n", name.c_str(), p.name.c_str(), theirs[f], ours);
      best = std::min(best, t);
    }
    // The first form by hand is the plain statement: the page is never to be slower than it.
    const double plain = failed[0] ? 0 : MedianOf(hand[0]);
    std::printf("%-4s %-40s %10.3f ms (%zu rows)   best by hand %10.3f ms   ratio %5.2f   plain %10.3f ms%s\n", name.c_str(),
                p.name.c_str(), ourMedian, ours, best, ourMedian / best, plain,
                ourMedian / best > 1.2 ? "   (goal 1.2 missed)" : "");
    testing_support::GoalAtMost(name + " " + p.name + " against the best by hand", ourMedian / best, 1.2, "x");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  donors::bench::Size size{100000, 300000};
  std::string engines = "jet,pg";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
    if (a.rfind("--gifts=", 0) == 0) size.gifts = std::stoll(a.substr(8));
    if (a.rfind("--engines=", 0) == 0) engines = a.substr(10);
    if (a.rfind("--page=", 0) == 0) only = a.substr(7);
    if (a.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::stoi(a.substr(9)));
  }
  donormodules::RegisterDoubles();
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch("bv-gift-list-bench");
  const std::filesystem::path& dir = scratch.path();
  int status = 0;
  for (const char* engine : {"jet", "pg"}) {
    if (engines.find(engine) == std::string::npos) continue;
    std::filesystem::create_directories(dir / engine);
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
