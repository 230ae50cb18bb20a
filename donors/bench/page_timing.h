// A list's first page timed on a generated database of each engine (see generator.h): the
// database opened as the program opens it, its document installed on a test host, and the same
// statement written by hand run on the engine directly (the file: a plain connection of the data
// layer, read by column index; PostgreSQL: libpq, each form prepared once), both sides in
// interleaved rounds of the same run; the medians and their ratio are printed, a ratio over 1.2
// marked as the goal missed, with both sides' plans after a miss (BV_BENCH_DEBUG=1: always); each
// form by hand is printed with its median.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "datastore/DocumentProvider.h"
#include "donormodules/DonorHost.h"
#include "generator.h"
#include "testing/pg_server.h"

namespace donors::bench {

class PageEngine {
 public:
  // Generates `size` into a new database of engine `name` ("jet" or "pg") under `dir`; `title`
  // names the server's database.
  PageEngine(const std::string& name, Size size, const std::filesystem::path& dir, const std::string& title);
  // The same over the application double of a host the caller installed (a benchmark whose pages
  // need more of the host than the donor classes' doubles).
  PageEngine(const std::string& name, Size size, const std::filesystem::path& dir, const std::string& title,
             com::ComPtr<donormodules::App> app);
  ~PageEngine();

  bool Server() const { return pg_; }
  const std::string& Name() const { return name_; }
  benivo::DocumentProvider& Document() { return *doc_; }
  // A statement on the engine by hand (the file's dialect on the file, PostgreSQL's on the
  // server), every value of every row read; answers the rows.
  std::size_t ByHand(const std::string& sql);
  // A change by hand on the engine, in its own dialect (the data's setup before the timing).
  void Change(const std::string& sql);
  // A statement in the engine's own SQL (SQLite under the file), such as an index the program
  // does not make.
  void Native(const std::string& sql);
  // The plan of a statement by hand, and of the program's statement `ours` in its dialect.
  std::string HandPlan(const std::string& sql);
  std::string OurPlan(const std::string& ours);

 private:
  std::string name_;
  bool pg_;
  com::ComPtr<donormodules::App> app_;
  com::ComPtr<benivo::DocumentProvider> doc_;
  com::ComPtr<ado::Connection> file_;
  std::string path_;
  std::unique_ptr<testing_support::PgClient> client_;
  std::map<std::string, std::string> prepared_;
};

// Every value of every row of a record set read late-bound, as a page's row reader takes them
// (each call through a call site that keeps the member it reached, com::CallSite); answers the
// rows.
std::size_t ReadAll(const com::Variant& rs);

// The interleaved rounds of a page (`ours` answers its rows) against each of `forms` by hand;
// prints the line of the page, and both plans when the goal is missed. Answers whether it was met.
bool ComparePage(PageEngine& engine, const std::string& what, const std::function<std::size_t()>& ours,
                 const std::string& ourSql, const std::vector<std::string>& forms, int rounds);

// The options the page benchmarks share: --donors=N --gifts=M --engines=jet,pg --rounds=N
// --page=TEXT; answers the engines' names.
struct PageOptions {
  Size size{1000000, 3000000};
  std::string engines = "jet,pg", only;
  int rounds = 5;
};
PageOptions ParsePageOptions(int argc, char** argv);

// A page benchmark's run: the options read, `run` called for each engine asked for with a folder
// of its own under a temporary one named after `name` (removed at the end); an engine that fails
// is reported and does not stop the others. Answers the program's exit status.
int RunPageBench(int argc, char** argv, const std::string& name,
                 const std::function<void(const std::string& engine, const PageOptions&, const std::filesystem::path&)>& run);

}  // namespace donors::bench
