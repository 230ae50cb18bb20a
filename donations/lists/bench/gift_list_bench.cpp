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
#include "helpers/helpers.h"
#include "page_timing.h"
#include "sql/translator.h"
#include "testing/bench_goal.h"
#include "testing/bench_scratch.h"
#include "testing/bench_timing.h"

namespace {

using com::Variant;
using testing_support::Millis;

int rounds = 5;     // --rounds=N: the interleaved rounds of each page
std::string only;   // --page=TEXT: only the pages whose names hold the text

double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A first page as its list opens it: the item list's base query, its filters and order, and
// the page's size; and the forms of the same page written by hand for each engine.
struct Page {
  std::string name, filter, order, serverOrder;
  int size;
};

// The gift manager's item list (DonationManage::ItemList): its base query, the caller's filter
// first and the filter of the gifts that are not deleted after it.
std::string Where(const Page& p) {
  return " FROM vw_donor_gift_list_query WHERE " + (p.filter.empty() ? "" : "(" + p.filter + ") AND ") + "(deleted = 0)";
}

// The first page as the item list writes it for each engine (ItemList::PageSql): the donation
// list's candidates read first on the document, as the item list reads it.
std::string PageStatement(const Page& p, bool server, benivo::DocumentProvider& doc,
                          std::function<Variant(const std::string&)> read = {}) {
  const std::string base = "SELECT * FROM vw_donor_gift_list_query";
  std::vector<std::string> conditions = {"deleted = 0"};
  if (!p.filter.empty()) conditions.insert(conditions.begin(), p.filter);
  if (!read) read = [&](const std::string& sql) { return Variant(doc.Execute(sql)); };
  if (std::string bounded = helpers::BoundedPageSql(base, conditions, p.order, server, 0, p.size, read); !bounded.empty())
    return bounded;
  return "SELECT *" + Where(p) + " ORDER BY " + p.order +
         (server ? " OFFSET 0 ROWS FETCH NEXT " + std::to_string(p.size) + " ROWS ONLY"
                 : " LIMIT " + std::to_string(p.size) + " OFFSET 0");
}

// The same page by hand: the view whole, and the page's keys found first and then their rows.
std::vector<std::string> HandForms(const Page& p, bool server) {
  const std::string order = server ? p.serverOrder : p.order;
  const std::string where = Where(p);
  const bool byDay = p.order.rfind("startDate", 0) == 0 && p.filter.empty();
  // By the day of the first payment: the page's keys among the gifts whose first payment was
  // received from the page's last day on, that day read from the gifts of the latest first
  // payments (the payments' received index, each payment's gift's earlier ones by the gift's
  // index), as one who knows the data has few gifts a day would write it: with no test of the
  // candidates' count. Written for the file; the server's text is its translation.
  const auto amongLatest = [&] {
    const std::string top = "TOP ";
    const std::string typed =
        "paymentType IN (SELECT ls.id FROM donor_list_gifts_payment_subtype AS ls INNER JOIN donor_list_gifts_payment_type AS lt "
        "ON ls.type = lt.id)";
    const std::string firsts = " giftId FROM donor_gifts_payments AS d WHERE d." + typed +
                               " AND NOT EXISTS (SELECT 1 FROM donor_gifts_payments AS e WHERE e.giftId = d.giftId AND "
                               "e.actualDate < d.actualDate AND e." + typed + ")";
    const std::string latest =
        "SELECT " + top + std::to_string(4 * p.size) + firsts + " AND d.actualDate IS NOT NULL ORDER BY d.actualDate DESC";
    const std::string day = "(SELECT TOP 1 startDate FROM (SELECT " + top + std::to_string(p.size) + " startDate" + where +
                            " AND giftId IN (" + latest + ") ORDER BY startDate DESC) days ORDER BY startDate)";
    const std::string since =
        "SELECT " + top + std::to_string(40 * p.size) + firsts + " AND d.actualDate >= " + day + " ORDER BY d.actualDate DESC";
    const std::string sql = "SELECT *" + where + " AND giftId IN (SELECT " + top + std::to_string(p.size) + " giftId" + where +
                            " AND giftId IN (" + since + ") ORDER BY " + p.order + ") ORDER BY " + p.order;
    return server ? sql::Translate(sql, sql::Dialect::TSql, sql::Target::PostgreSQL) : sql;
  };
  if (!server) {
    std::vector<std::string> forms = {
        "SELECT TOP " + std::to_string(p.size) + " *" + where + " ORDER BY " + order,
        "SELECT *" + where + " AND giftId IN (SELECT TOP " + std::to_string(p.size) + " giftId" + where + " ORDER BY " + order +
            ") ORDER BY " + order};
    if (byDay) forms.push_back(amongLatest());
    return forms;
  }
  const std::string limit = " LIMIT " + std::to_string(p.size);
  std::vector<std::string> forms = {
      "SELECT *" + where + " ORDER BY " + order + limit,
      "SELECT *" + where + " AND giftId IN (SELECT giftId" + where + " ORDER BY " + order + limit + ") ORDER BY " + order};
  if (byDay) forms.push_back(amongLatest());
  return forms;
}

// The pages a user opens on the gifts: the donation list (DonationLists::FindGifts, by the
// days of its gifts, latest first), one donor's gifts in the same order, and the gift list by
// creation (the list views' order: the gifts entered last first).
std::vector<Page> Pages(std::int64_t donors) {
  const std::string byDay = "startDate DESC, nextPaymentDue DESC, giftId DESC";
  const std::string byDayServer = "startdate DESC NULLS LAST, nextpaymentdue DESC NULLS LAST, giftid DESC NULLS LAST";
  // A donor the generator gave gifts to (gift i goes to donor 1 + i * 7919 mod donors).
  const std::string donor = std::to_string(1 + (7919 * 1000) % donors);
  return {{"the gift list's first page", "", byDay, byDayServer, 50},
          {"a donor's gifts, first page", "donorId = " + donor, byDay, byDayServer, 50},
          {"the gift list by creation, first 100", "", "createDate DESC, giftId DESC",
           "createdate DESC NULLS LAST, giftid DESC NULLS LAST", 100}};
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
