// The donor list's pages on a generated database (1,000,000 donors and 3,000,000 gifts unless
// told otherwise; --donors=N --gifts=M --engines=jet,pg --rounds=N --page=TEXT, see
// donors/bench/page_timing.h): the first page of 50 by name, the first page of a name prefix and
// a page after the middle of the list, each through the donor pages' list object against the
// same statement written by hand (the statement itself, and its page's keys found first and then
// their rows) run on the engine in interleaved rounds of the same run; and the find box's search
// anywhere, which has no statement by hand. A ratio over 1.2 is marked as the goal missed, with
// both plans.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../bench/page_timing.h"
#include "com/late.h"
#include "com/safearray.h"
#include "donorsmodule/DonorFinder.h"
#include "donor_list_forms.h"
#include "testing/bench_timing.h"

namespace {

using donors::module::DonorFinder;
using donors::module::bench::HandForms;

void RunEngine(const std::string& name, const donors::bench::PageOptions& o, const std::filesystem::path& dir) {
  donors::bench::PageEngine engine(name, o.size, dir, "Donor List Bench");
  const bool pg = engine.Server();
  auto finder = com::MakeObject<DonorFinder>();
  auto rows = [](const com::Variant& page) { return page.RawArray()->items().size() / DonorFinder::kColumns; };
  // A display name in the middle of the list, for the deep page.
  const com::Variant middle = finder->FirstPage("Mab", 1);
  const std::string middleName = middle.RawArray()->items().at(1).ToString();
  const std::int32_t middleId = middle.RawArray()->items().at(0).ToInt32();
  struct Case {
    const char* what;
    std::string search, after;
  };
  for (const Case& c : {Case{"the donor list's first page of 50 by name", "", ""},
                        Case{"first page of names beginning 'Kab'", "Kab", ""},
                        Case{"page of 50 after the middle of the list", "", middleName}}) {
    if (std::string(c.what).find(o.only) == std::string::npos) continue;
    const std::string* last = c.after.empty() ? nullptr : &c.after;
    const std::string page = DonorFinder::PageSql(c.search, last, middleId, 50, pg);
    donors::bench::ComparePage(
        engine, c.what,
        [&] { return rows(last ? finder->PageAfter(c.search, *last, middleId, 50) : finder->FirstPage(c.search, 50)); }, page,
        HandForms(page, pg), o.rounds);
  }
  // The find box's default place: each word anywhere in the names, organization, city, postcode,
  // e-mail and phone, folded (bv_fold is the program's, so there is no statement by hand).
  for (const Case& c : {Case{"first page of 50 finding 'kab' anywhere", "kab", ""},
                        Case{"first page finding a text no donor has", "zzqx", ""}}) {
    if (std::string(c.what).find(o.only) == std::string::npos) continue;
    const double ms = testing_support::Median(o.rounds, [&] { finder->Find("any", c.search, 50); });
    std::printf("%-4s %-44s %10.3f ms\n", name.c_str(), c.what, ms);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) { return donors::bench::RunPageBench(argc, argv, "donor-list-bench", RunEngine); }
