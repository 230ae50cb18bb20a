// Translation speed for a typical 500-character Jet statement, uncached and cached, for its
// T-SQL counterpart uncached, and for both with a new value each time (served by the statement's
// shape), each also given as a ratio to copying and hashing the Jet text in
// the same run ("x_baseline").
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

#include "sql/translator.h"

namespace {

const std::string kStatement =
    "SELECT TOP 50 dd.Id, dd.Name & ' (' & dd.FirstName & ')' AS Label, IIf(IsNull(dg.amount),0,dg.amount) AS Amount, "
    "dgp.expectedDate, (SELECT TOP 1 dgp1.expectedDate FROM donor_gifts_payments dgp1 WHERE dgp1.giftid = dg.id "
    "AND (IsDate(dgp1.actualdate)=0) ORDER BY dgp1.expectedDate ASC, dgp1.Id ASC) AS nextPaymentDue "
    "FROM ((donor_donors dd INNER JOIN donor_gifts dg ON dd.Id = dg.DonorId) LEFT JOIN donor_gifts_payments dgp "
    "ON dg.id = dgp.giftId) WHERE dg.pledge = True AND dg.dateEntered >= #7/1/2024 0:0:0# AND [dd]![deleted] = False "
    "ORDER BY dd.Name";

// Copying and hashing the statement: what any cache lookup costs at the least.
void Baseline(const std::string& s) {
  std::string copy = s;
  benchmark::DoNotOptimize(std::hash<std::string>{}(copy));
}

// Nanoseconds per copy-and-hash, from BM_CopyAndHash (which runs first) or measured here.
double g_baselineNs = 0;

double BaselineNs() {
  if (g_baselineNs == 0) {
    constexpr int kRounds = 200000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) Baseline(kStatement);
    g_baselineNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kRounds;
  }
  return g_baselineNs;
}

template <typename F>
void Measure(benchmark::State& state, F&& f, bool isBaseline = false) {
  auto start = std::chrono::steady_clock::now();
  std::int64_t n = 0;
  for (auto _ : state) {
    f();
    ++n;
  }
  double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / n;
  if (isBaseline) g_baselineNs = ns;
  state.counters["x_baseline"] = ns / BaselineNs();
  state.counters["chars"] = static_cast<double>(kStatement.size());
}

void BM_CopyAndHash(benchmark::State& state) {
  Measure(state, [] { Baseline(kStatement); }, true);
}

void BM_TranslateUncached(benchmark::State& state) {
  Measure(state, [] {
    benchmark::DoNotOptimize(sql::TranslateUncached(kStatement, sql::Dialect::Jet, sql::Target::SQLite));
  });
}

void BM_TranslateCached(benchmark::State& state) {
  sql::Translate(kStatement, sql::Dialect::Jet, sql::Target::SQLite);
  Measure(state, [] { benchmark::DoNotOptimize(sql::Translate(kStatement, sql::Dialect::Jet, sql::Target::SQLite)); });
}

// A statement of the same weight in T-SQL, for PostgreSQL.
const std::string kTsqlStatement =
    "SELECT TOP 50 dd.Id, dd.Name + ' (' + dd.FirstName + ')' AS Label, IsNull(dg.amount,0) AS Amount, "
    "dgp.expectedDate, (SELECT TOP 1 dgp1.expectedDate FROM donor_gifts_payments dgp1 WHERE dgp1.giftid = dg.id "
    "AND (IsDate(dgp1.actualdate)=0) ORDER BY dgp1.expectedDate ASC, dgp1.Id ASC) AS nextPaymentDue "
    "FROM ((donor_donors dd INNER JOIN donor_gifts dg ON dd.Id = dg.DonorId) LEFT JOIN donor_gifts_payments dgp "
    "ON dg.id = dgp.giftId) WHERE dg.pledge = 1 AND dg.dateEntered >= CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,"
    "GetDate()))) AND [dd].[deleted] = 0 ORDER BY dd.Name";

void BM_TranslateTsqlUncached(benchmark::State& state) {
  Measure(state, [] {
    benchmark::DoNotOptimize(sql::TranslateUncached(kTsqlStatement, sql::Dialect::TSql, sql::Target::PostgreSQL));
  });
}

// The same statements with a value of their own each time ("… AND dd.Id = 17", 18, …): every text
// is new, and the statement's shape serves it.
template <sql::Dialect D>
void BM_TranslateNewValues(benchmark::State& state) {
  const std::string& base = D == sql::Dialect::Jet ? kStatement : kTsqlStatement;
  const std::string head = base.substr(0, base.rfind(" ORDER BY")) + " AND dd.Id = ";
  const sql::Target target = D == sql::Dialect::Jet ? sql::Target::SQLite : sql::Target::PostgreSQL;
  for (int i = 0; i < 2; ++i) sql::Translate(head + std::to_string(i), D, target);
  int id = 1000;
  Measure(state, [&] { benchmark::DoNotOptimize(sql::Translate(head + std::to_string(++id), D, target)); });
}

BENCHMARK(BM_CopyAndHash);
BENCHMARK(BM_TranslateUncached);
BENCHMARK(BM_TranslateCached);
BENCHMARK(BM_TranslateTsqlUncached);
BENCHMARK(BM_TranslateNewValues<sql::Dialect::Jet>);
BENCHMARK(BM_TranslateNewValues<sql::Dialect::TSql>);

}  // namespace

BENCHMARK_MAIN();
