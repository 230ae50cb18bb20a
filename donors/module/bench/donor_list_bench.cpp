// The donor list's pages on a generated Jet database (1,000,000 donors unless told otherwise:
// --donors=N): the first page of 50 by name, the first page of a name prefix, and a page deep
// in the list, each through the donor pages' list object and against the same statement run by
// hand on the engine in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../../bench/generator.h"
#include "com/late.h"
#include "com/safearray.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "donormodules/DonorHost.h"
#include "donorsmodule/DonorFinder.h"
#include "procedures/accessors.h"
#include "sql/translator.h"
#include "testing/bench_timing.h"

namespace {

using testing_support::Median;

void ByHand(sqlite3* db, const std::string& jet) {
  const std::string sql = sql::Translate(jet, sql::Dialect::Jet, sql::Target::SQLite);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
  sqlite3_finalize(st);
}

}  // namespace

int main(int argc, char** argv) {
  donors::bench::Size size;
  size.gifts = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--donors=", 0) == 0) size.donors = std::stoll(a.substr(9));
  }
  donormodules::RegisterDoubles();
  const auto dir = std::filesystem::temp_directory_path() / ("bv-donor-list-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  int status = 0;
  try {
    auto app = donormodules::InstallApp();
    const std::string path = (dir / "bench.bds").string();
    benivo::JetTemplate::Write(path);
    donors::bench::GenerateJet(path, size);
    auto doc = com::MakeObject<benivo::DocumentProvider>();
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    doc->OpenDataStore();
    app->document = doc;
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    auto finder = com::MakeObject<donors::module::DonorFinder>();
    auto rows = [](const com::Variant& page) { return page.RawArray()->items().size() / donors::module::DonorFinder::kColumns; };
    std::printf("jet  %lld donors\n", static_cast<long long>(size.donors));
    struct Case {
      const char* what;
      std::string search, after;
    };
    // A display name in the middle of the list, for the deep page.
    const com::Variant middle = finder->FirstPage("Mab", 1);
    const std::string middleName = middle.RawArray()->items().at(1).ToString();
    const std::int32_t middleId = middle.RawArray()->items().at(0).ToInt32();
    for (const Case& c : {Case{"first page of 50 by name", "", ""}, Case{"first page of names beginning 'Kab'", "Kab", ""},
                          Case{"page of 50 after the middle of the list", "", middleName}}) {
      const std::string* last = c.after.empty() ? nullptr : &c.after;
      auto page = [&] {
        const com::Variant p = last ? finder->PageAfter(c.search, *last, middleId, 50) : finder->FirstPage(c.search, 50);
        if (rows(p) == 0) throw std::runtime_error(std::string("no rows: ") + c.what);
      };
      page();
      const double ms = Median(9, page);
      const std::string sql = donors::module::DonorFinder::PageSql(c.search, last, middleId, 50, false);
      const double hand = Median(9, [&] { ByHand(raw, sql); });
      std::printf("jet  %-44s %9.3f ms   by hand %9.3f ms   ratio %5.2f\n", c.what, ms, hand, ms / hand);
      std::fflush(stdout);
    }
    // The find box's default place: each word anywhere in the names, organization, city, postcode,
    // e-mail and phone, folded (bv_fold is the program's, so there is no statement by hand): the
    // display-name index walked in order until a page is found, or to its end when few match.
    for (const Case& c : {Case{"first page of 50 finding 'kab' anywhere", "kab", ""},
                          Case{"first page finding a text no donor has", "zzqx", ""}}) {
      const double ms = Median(9, [&] { finder->Find("any", c.search, 50); });
      std::printf("jet  %-44s %9.3f ms\n", c.what, ms);
      std::fflush(stdout);
    }
    sqlite3_close(raw);
    app->document = nullptr;
    doc = nullptr;
    benivo::modQuorvane::SetApplication(nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "jet: %s\n", e.what());
    status = 1;
  }
  std::filesystem::remove_all(dir);
  return status;
}
