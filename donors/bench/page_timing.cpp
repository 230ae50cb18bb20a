// See page_timing.h.
#include "page_timing.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "ado/recordset.h"
#include "com/call_site.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/JetTemplate.h"
#include "procedures/accessors.h"
#include "sql/translator.h"
#include "testing/bench_goal.h"
#include "testing/bench_scratch.h"
#include "testing/bench_timing.h"

namespace donors::bench {

using com::Variant;
using testing_support::Millis;

namespace {

// Takes its own copy, since sorting reorders it, and needs at least one value. An odd count gives
// the true middle (5 values, index 2); an even count gives the upper of the two middle ones (4
// values, also index 2), with no averaging.
double MedianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

PageEngine::PageEngine(const std::string& name, Size size, const std::filesystem::path& dir, const std::string& title)
    : PageEngine(name, size, dir, title, donormodules::InstallApp()) {}

PageEngine::PageEngine(const std::string& name, Size size, const std::filesystem::path& dir, const std::string& title,
                       com::ComPtr<donormodules::App> app)
    : name_(name), pg_(name == "pg"), app_(std::move(app)) {
  // The document is created first and loaded differently for each engine. Both branches leave it
  // ready for the shared OpenDataStore below, and only the generation itself is timed, not the
  // creation of the empty database.
  doc_ = com::MakeObject<benivo::DocumentProvider>();
  double generation = 0;
  if (!pg_) {
    path_ = (dir / "bench.bds").string();
    benivo::JetTemplate::Write(path_);
    generation = Millis([&] { GenerateJet(path_, size); });
    doc_->SetDocumentType(0, true);
    doc_->Load(path_, "Ada");
    // Hand-written statements on the file go through this second connection, separate from the
    // document's. It stays null for PostgreSQL, where client_ plays that part.
    file_ = com::MakeObject<ado::Connection>();
    file_->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path_ + "\";"), com::Missing(), com::Missing(),
                com::Missing());
  } else {
    const std::string host = testing_support::SharedServerAddress();
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    app_->appDir = (dir / "app").string();
    app_->handler->documentType = 1;
    com::MakeObject<benivo::DatastoreSQL>()->CreateDatabase(title, host, "Ada", "postgres", "pw", false, false, com::Missing());
    // The title is turned into the server's database name once, so that generation, the document
    // and the client by hand all reach the same database.
    const std::string database = benivo::ConnectionManagerSQL::GetFixedName(title);
    generation = Millis([&] { GeneratePg(database, size); });
    doc_->SetDocumentType(1, true);
    doc_->Load(database, "Ada", Variant(host), Variant("postgres"), Variant("pw"));
    client_ = std::make_unique<testing_support::PgClient>(database);
    // The provider's session: its schema path, and no JIT compilation (a statement of this cost
    // would spend more compiling than running).
    client_->Exec("SET search_path = dbo, public, tsql");
    client_->Exec("SET jit = off");
  }
  doc_->OpenDataStore();
  app_->document = doc_;
  std::printf("%-4s generated %lld donors and %lld gifts in %.1f s\n", name_.c_str(), static_cast<long long>(size.donors),
              static_cast<long long>(size.gifts), generation / 1000);
  std::fflush(stdout);
}

// The application object may belong to the caller and outlive this engine, so its document is
// cleared before the data store closes. file_ is set only for the Jet engine, hence the test.
PageEngine::~PageEngine() {
  if (file_) file_->Close();
  app_->document = nullptr;
  doc_->CloseDataStore();
}

std::size_t PageEngine::ByHand(const std::string& sql) {
  if (pg_) {
    // Prepared once and executed, so that its plan is made once as the provider's are.
    auto [at, made] = prepared_.emplace(sql, "hand" + std::to_string(prepared_.size()));
    if (made)
      if (std::string error = client_->Exec("PREPARE " + at->second + " AS " + sql); !error.empty()) {
        // An entry left behind would make the next call skip PREPARE and execute a name the server
        // does not know. Only the newest entry is ever removed, so the size still yields a name
        // not in use.
        prepared_.erase(at);
        throw std::runtime_error(error);
      }
    return client_->Rows("EXECUTE " + at->second).size();
  }
  Variant affected;
  auto rs = file_->Execute(sql, affected, com::Missing());
  std::size_t rows = 0;
  // Reading each value through DoNotOptimize keeps the compiler from dropping the reads, so the
  // time covers fetching the data and not just stepping over rows.
  for (; !rs->EOF_(); rs->MoveNext(), ++rows)
    for (std::size_t c = 0, n = rs->FieldCount(); c < n; ++c) benchmark::DoNotOptimize(rs->Value(c));
  rs->Close();
  return rows;
}

void PageEngine::Change(const std::string& sql) {
  if (pg_) {
    // Exec reports failure as a non-empty text, which becomes an exception here so that a failed
    // setup stops the run.
    if (std::string error = client_->Exec(sql); !error.empty()) throw std::runtime_error(error);
    return;
  }
  Variant affected;
  file_->Execute(sql, affected, com::Missing());
}

// On the file this opens a SQLite connection of its own for the one call, so the statement is run
// as written, without translation from the Jet dialect. On the server it is the same as Change.
void PageEngine::Native(const std::string& sql) {
  if (pg_) return Change(sql);
  sqlite3* db = nullptr;
  sqlite3_open(path_.c_str(), &db);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The text is copied before sqlite3_free releases it, and the connection is closed before the
  // throw, so a failing statement leaks neither.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(message);
}

std::string PageEngine::HandPlan(const std::string& sql) {
  std::string plan;
  if (pg_) {
    // EXPLAIN ANALYZE really runs the statement, so one that changes data would change it here.
    // The SQLite branch below only describes the plan.
    for (const auto& row : client_->Rows("EXPLAIN ANALYZE " + sql)) plan += "  " + row.at(0) + "\n";
    return plan;
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const std::string lite = "EXPLAIN QUERY PLAN " + sql::Translate(sql, sql::Dialect::Jet, sql::Target::SQLite);
  sqlite3_stmt* st = nullptr;
  // A statement that cannot be prepared gives its error text as the plan instead of throwing. st
  // is then null, so the loop is skipped and sqlite3_finalize does nothing. Otherwise column 3 of
  // each row holds the readable step.
  if (sqlite3_prepare_v2(db, lite.c_str(), -1, &st, nullptr) != SQLITE_OK) plan = std::string("  ") + sqlite3_errmsg(db) + "\n";
  while (st && sqlite3_step(st) == SQLITE_ROW) plan += std::string("  ") + reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + "\n";
  sqlite3_finalize(st);
  sqlite3_close(db);
  return plan;
}

std::string PageEngine::OurPlan(const std::string& ours) {
  // HandPlan sends PostgreSQL statements as they are but translates Jet ones itself, so only the
  // server's statement is translated here; doing so for Jet would translate it twice.
  return HandPlan(pg_ ? sql::Translate(ours, sql::Dialect::TSql, sql::Target::PostgreSQL) : ours);
}

// The reader's calls, each keeping the member it reached where it is written, as a page's script
// engine keeps each member it reached on the class's prototype.
const com::CallSite fieldsOf("Fields"), countOf("Count"), atEnd("EOF"), moveNext("MoveNext"), item("Item"), value("Value");

// The record set is read from its current position to the end and then closed, so it can't be read
// again. The fields object and its count are fetched once, before the loop, and reused for every
// row.
std::size_t ReadAll(const Variant& rs) {
  std::size_t rows = 0;
  const Variant fields = fieldsOf(rs);
  const std::int32_t count = countOf(fields).ToInt32();
  for (; !atEnd(rs).ToBool(); moveNext(rs), ++rows)
    for (std::int32_t c = 0; c < count; ++c) benchmark::DoNotOptimize(value(item(fields, c)));
  com::Call(rs, "Close");
  return rows;
}

bool ComparePage(PageEngine& engine, const std::string& what, const std::function<std::size_t()>& ours,
                 const std::string& ourSql, const std::vector<std::string>& forms, int rounds) {
  // Points into the engine's own string, which Name returns by reference, so it stays valid while
  // the engine lives.
  const char* name = engine.Name().c_str();
  // Each side once to warm the caches, then interleaved rounds: ours, then each form by hand.
  const std::size_t ourRows = ours();
  std::vector<std::size_t> theirs(forms.size());
  std::vector<bool> failed(forms.size());
  for (std::size_t f = 0; f < forms.size(); ++f) try {
      theirs[f] = engine.ByHand(forms[f]);
    } catch (const std::exception& e) {
      std::printf("%-4s a form by hand failed: %s\n", name, e.what());
      // A failed form keeps its place, so that the vectors still share one index with forms, but
      // it is left out of the timed rounds and of the choice of the best.
      failed[f] = true;
    }
  std::vector<double> mine;
  std::vector<std::vector<double>> hand(forms.size());
  // Taking turns within each round spreads any slow spell of the machine over both sides. At least
  // one round is needed, because MedianOf can't take an empty list.
  for (int round = 0; round < rounds; ++round) {
    mine.push_back(Millis([&] { ours(); }));
    for (std::size_t f = 0; f < forms.size(); ++f)
      if (!failed[f]) hand[f].push_back(Millis([&] { engine.ByHand(forms[f]); }));
  }
  const double ourMedian = MedianOf(mine);
  const bool debug = std::getenv("BV_BENCH_DEBUG") != nullptr;
  // Starts above any real median, so the first form timed always replaces it. The strict
  // comparison below keeps the earlier form on a tie.
  double best = 1e300;
  std::size_t bestForm = 0;
  for (std::size_t f = 0; f < forms.size(); ++f) {
    if (failed[f]) continue;
    const double t = MedianOf(hand[f]);
    std::printf("     by hand %10.3f ms (%zu rows): %s\n", t, theirs[f], forms[f].c_str());
    // A differing row count suggests that the form does not ask for the same data as the page. It
    // is only printed and does not change the result.
    if (theirs[f] != ourRows) std::printf("%-4s %s: a form by hand read %zu rows, the page %zu\n", name, what.c_str(), theirs[f], ourRows);
    if (t < best) best = t, bestForm = f;
  }
  // The ratio is the page's median over the fastest form's: 13 ms against 10 ms gives 1.3 and
  // misses the goal, 11 ms gives 1.1 and meets it.
  const bool met = testing_support::GoalAtMost(std::string(name) + " " + what + " against the best by hand", ourMedian / best, 1.2, "x");
  std::printf("%-4s %-44s %10.3f ms (%zu rows)   best by hand %10.3f ms   ratio %5.2f%s\n", name, what.c_str(), ourMedian,
              ourRows, best, ourMedian / best, met ? "" : "   (goal 1.2 missed)");
  // The plans are fetched only after all rounds are timed, so running the statements again for
  // them can't affect the medians.
  if (!met || debug) {
    std::printf("     the page's plan:\n%s     the plan by hand (%s):\n%s", engine.OurPlan(ourSql).c_str(), forms[bestForm].c_str(),
                engine.HandPlan(forms[bestForm]).c_str());
  }
  std::fflush(stdout);
  return met;
}

// Each test asks whether the argument starts with the option's name, and substr skips exactly that
// length: "--donors=500" leaves "500". Unknown arguments are ignored, a repeated option takes its
// last value, and a number that can't be read throws.
PageOptions ParsePageOptions(int argc, char** argv) {
  PageOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) o.size.donors = std::stoll(a.substr(9));
    if (a.rfind("--gifts=", 0) == 0) o.size.gifts = std::stoll(a.substr(8));
    if (a.rfind("--engines=", 0) == 0) o.engines = a.substr(10);
    if (a.rfind("--page=", 0) == 0) o.only = a.substr(7);
    // Zero or a negative number becomes 1, so that ComparePage always has a time to take the
    // median of.
    if (a.rfind("--rounds=", 0) == 0) o.rounds = std::max(1, std::stoi(a.substr(9)));
  }
  return o;
}

int RunPageBench(int argc, char** argv, const std::string& name,
                 const std::function<void(const std::string& engine, const PageOptions&, const std::filesystem::path&)>& run) {
  // Parsed outside the try below, so a bad number ends the whole run instead of counting as one
  // engine's failure.
  const PageOptions o = ParsePageOptions(argc, argv);
  donormodules::RegisterDoubles();
  // Removed however the run ends: its generated databases are large.
  const testing_support::ScratchFolder scratch("bv-" + name);
  const std::filesystem::path& dir = scratch.path();
  int status = 0;
  for (const char* engine : {"jet", "pg"}) {
    // A plain substring search, so the order and separator in --engines don't matter; jet runs
    // before pg in any case.
    if (o.engines.find(engine) == std::string::npos) continue;
    std::filesystem::create_directories(dir / engine);
    try {
      run(engine, o, dir / engine);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", engine, e.what());
      // One failed engine makes the exit status 1, even if the other then succeeds. A missed goal
      // does not set it here, since run returns nothing.
      status = 1;
    }
  }
  std::filesystem::remove_all(dir);
  benivo::modQuorvane::SetApplication(nullptr);
  return status;
}

}  // namespace donors::bench
