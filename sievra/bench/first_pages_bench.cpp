// The first pages a user opens, on one generated database per engine (1,000,000 donors and
// 3,000,000 gifts unless told otherwise; --donors=N --gifts=M --engines=jet,pg --rounds=N
// --page=TEXT, see donors/bench/page_timing.h), filled once: the donor list, the gift list by day
// and by creation, one donor's gifts, the receipts waiting, a smart list of donors (who gave in
// the last 12 months, by name) and one of gifts (given in the last 12 months, latest first). Each
// page is read as its page reads it, against the same statement written by hand run on the engine
// directly, both sides in interleaved rounds of the same run (a ratio over 1.2 is marked as the
// goal missed, with both plans). The pages are timed twice: over the indexes a new database is
// made with (a database moved to a server is one), and again after every index of the donors,
// gifts and payments but their keys was dropped and made again by the upgrade's index step, the
// one an upgraded database reaches its schema with.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../tests/fixture.h"
#include "../tests/gift_amount_forms.h"
#include "../tests/list_cases.h"
#include "com/late.h"
#include "com/safearray.h"
#include "donor_list_forms.h"
#include "donorsmodule/DonorFinder.h"
#include "gift_pages.h"
#include "mailing/MailingManage.h"
#include "page_timing.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "procedures/saved_lists.h"
#include "receipt_forms.h"
#include "sql/translator.h"
#include "testing/bench_timing.h"
#include "upgrade/SchemaChanges.h"

namespace {

using com::Variant;
using donors::bench::ComparePage;
using donors::bench::PageEngine;
using donors::bench::ReadAll;

class BenchHost : public sievra::testing::SievraFixture {
 public:
  void TestBody() override {}
};

// The tables whose indexes the pages read.
const char* const kPageTables[] = {"donor_donors", "donor_gifts", "donor_gifts_payments"};

std::string Native(const std::string& sql, bool pg) {
  return pg ? sql::Translate(sql, sql::Dialect::TSql, sql::Target::PostgreSQL) : sql;
}

// A gift's amount as the donation lists' builder files read it, by the gift's key.
const std::string kGiftAmountRead =
    "(SELECT Sum(gift_total.expectedAmount) FROM donor_gifts_payments AS gift_total WHERE gift_total.giftId = "
    "donor_gifts.Id) As donation_amount, ";

// The order a page's statement ends with: its last ORDER BY, without the page's limit.
std::string FinalOrder(const std::string& sql) {
  const std::size_t at = sql.rfind(" ORDER BY ");
  if (at == std::string::npos) return {};
  std::string order = sql.substr(at + 10);
  for (const char* limit : {" LIMIT ", " OFFSET "})
    if (const std::size_t end = order.find(limit); end != std::string::npos) order.erase(end);
  while (!order.empty() && order.back() == ' ') order.pop_back();
  return order;
}

// A donation list's page by hand, its amounts read last: the page's distinct rows first (the
// amount, a figure of the gift's key, decides nothing there), then each of its gifts' amount,
// the rows in `order` (the page's). None when the page's statement reads no amount.
std::vector<std::string> AmountsAfterThePage(const std::string& sql, const std::string& order) {
  const std::size_t at = sql.find(kGiftAmountRead);
  if (at == std::string::npos) return {};
  const std::string rows = sql.substr(0, at) + sql.substr(at + kGiftAmountRead.size());
  return {"SELECT page.donation_date, (SELECT Sum(expectedAmount) FROM donor_gifts_payments WHERE giftId = page.donation_id) "
          "As donation_amount, page.donation_donor, page.donation_payment_general_date, page.donation_payment_amount, "
          "page.donation_id FROM (" + rows + ") As page ORDER BY " + order};
}

// The smart list of gifts' further forms by hand, each giving the page's rows in the page's
// order (its last ORDER BY, which sorts the rows the date leaves tied by their other columns):
// the statement with the amounts worked out with every row (the item list's statement before
// its late form), its page sorted so; and that statement with its amounts read last.
std::vector<std::string> GiftPageForms(const Variant& items) {
  const std::string order = FinalOrder(com::Get(items, "PageSql").ToString());
  const std::string inside = sievra::testing::WithAmountsInside(items, "PageSql");
  std::vector<std::string> forms{"SELECT * FROM (" + inside + ") As page ORDER BY " + order};
  for (const auto& form : AmountsAfterThePage(inside, order)) forms.push_back(form);
  return forms;
}

// Each row's values as text, Null apart from every text.
using Table = std::vector<std::vector<std::string>>;
Table Texts(const Variant& rs) {
  Table rows;
  const Variant fields = com::Get(rs, "Fields");
  const std::int32_t count = com::Get(fields, "Count").ToInt32();
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) {
    auto& row = rows.emplace_back();
    for (std::int32_t c = 0; c < count; ++c) {
      const Variant v = com::Get(com::Call(fields, "Item", c), "Value");
      row.push_back(v.IsNull() ? std::string("\1null") : v.ToString());
    }
  }
  com::Call(rs, "Close");
  return rows;
}

// The forms (in the program's dialect) whose rows and order are the page's: a baseline is the
// page's statement written by hand, so a form that answers other rows, or the page's rows in
// another order, is told and left out.
std::vector<std::string> SameRowsAsThePage(PageEngine& engine, const std::string& what, const Table& page,
                                           const std::vector<std::string>& forms) {
  std::vector<std::string> same;
  for (const auto& form : forms) {
    const Table rows = Texts(Variant(com::ComPtr<com::IDispatch>(engine.Document().Execute(form))));
    if (rows == page) {
      same.push_back(form);
      continue;
    }
    std::size_t row = 0;
    while (row < rows.size() && row < page.size() && rows[row] == page[row]) ++row;
    std::printf("%-4s %s: left out, a form by hand whose rows differ from the page's from row %zu (%zu rows, the page %zu): %s\n",
                engine.Name().c_str(), what.c_str(), row + 1, rows.size(), page.size(), form.c_str());
  }
  return same;
}

// A smart list of the test cases' shape, its first page of 100 through a fresh item list each
// time as the list's page opens it, against its statement run by hand (and `more` forms of it,
// those that give the page's rows in its order); `inside` reads it with every column worked out
// with its rows (the item list's late form set aside), as the list read it before it had one.
void SmartListPage(PageEngine& engine, BenchHost& host, const std::string& what, const sievra::testing::ListCase& c, int rounds,
                   const std::function<std::vector<std::string>(const Variant&)>& more = nullptr, bool inside = false) {
  auto list = sievra::testing::StoreList(host.ServicesVariant(), c);
  const auto page = [&] {
    Variant items = list->ItemList();
    if (inside) com::Put(items, "PageQuery", std::string());
    com::Put(items, "BasePerPage", 100);
    com::Put(items, "BasePageNumber", 1);
    return items;
  };
  const std::string sql = com::Get(page(), "PageSql").ToString();
  std::vector<std::string> forms{sql};
  if (more)
    for (const auto& form : more(page())) forms.push_back(form);
  forms = SameRowsAsThePage(engine, what, Texts(com::Get(page(), "Recordset")), forms);
  for (auto& form : forms) form = Native(form, engine.Server());
  ComparePage(engine, what, [&] { return ReadAll(com::Get(page(), "Recordset")); }, sql, forms, rounds);
  // Of the page's time, what making its statement takes (which the statement by hand does not).
  std::printf("%-4s %-44s %10.3f ms\n", engine.Name().c_str(), "     of which making the statement",
              testing_support::Median(rounds, [&] { com::Get(page(), "PageSql"); }));
}

void TimePages(PageEngine& engine, BenchHost& host, const donors::bench::PageOptions& o, const std::string& kind) {
  const bool pg = engine.Server();
  const auto wanted = [&](const std::string& what) { return what.find(o.only) != std::string::npos; };
  const auto named = [&](const std::string& what) { return what + " (" + kind + ")"; };
  std::printf("%-4s the pages over the indexes of %s database\n", engine.Name().c_str(), kind == "new" ? "a new" : "an upgraded");
  std::fflush(stdout);

  using donors::module::DonorFinder;
  if (wanted("the donor list")) {
    auto finder = com::MakeObject<DonorFinder>();
    const std::string sql = DonorFinder::PageSql("", nullptr, 0, 50, pg);
    ComparePage(
        engine, named("the donor list, first 50"),
        [&] { return finder->FirstPage("", 50).RawArray()->items().size() / DonorFinder::kColumns; }, sql,
        donors::module::bench::HandForms(sql, pg), o.rounds);
  }
  // The gift lists through the gift manager's item list (DonationManage::ItemList).
  for (const donations::bench::Page& p : donations::bench::Pages(o.size.donors)) {
    if (!wanted(p.name)) continue;
    const auto list = [&] {
      Variant items = benivo::modModule::NewItemList(p.filter, p.order);
      com::Put(items, "BaseQuery", std::string("SELECT * FROM vw_donor_gift_list_query"));
      com::Call(items, "appendfilter", std::string("deleted = 0"));
      com::Put(items, "BasePerPage", p.size);
      com::Put(items, "BasePageNumber", 1);
      return items;
    };
    // The donation list by day has no index that orders it: its plain forms read every gift
    // (seconds at this size), so only the search by hand among the latest payments is timed.
    auto forms = donations::bench::HandForms(p, pg);
    if (forms.size() > 2) forms = {forms.back()};
    ComparePage(engine, named(p.name), [&] { return ReadAll(com::Get(list(), "Recordset")); },
                com::Get(list(), "PageSql").ToString(), forms, o.rounds);
  }
  if (wanted("the receipts waiting")) {
    auto mailing = com::MakeObject<donors::mailing::MailingManage>();
    ComparePage(engine, named("the receipts waiting"), [&] { return ReadAll(mailing->GetDonationReceipts(false)); },
                donors::mailing::bench::OurStatement(false), donors::mailing::bench::HandForms(false, pg), o.rounds);
  }
  using sievra::testing::ListCase;
  using sievra::testing::Preset;
  using sievra::testing::Sort;
  if (wanted("a smart list of donors"))
    SmartListPage(engine, host, named("a smart list of donors, first 100"),
                  ListCase{"gave in the last 12 months", "donors", {{{"donor-gave", Preset(pg, "Last 12 Months")}}}, {},
                           {"donor_display"}, Sort("donor_display", "ASC"), {}},
                  o.rounds);
  const ListCase gifts{"given in the last 12 months", "donations", {{{"donation-date", Preset(pg, "Last 12 Months")}}}, {},
                       {"donation_date", "donation_amount", "donation_donor", "donation_payment_general_date",
                        "donation_payment_amount"},
                       Sort("donation_date", "DESC"), {}};
  if (wanted("a smart list of gifts")) {
    SmartListPage(engine, host, named("a smart list of gifts, first 100"), gifts, o.rounds, GiftPageForms);
    SmartListPage(engine, host, named("the same, amounts inside"), gifts, o.rounds,
                  [](const Variant& items) {
                    const std::string sql = com::Get(items, "PageSql").ToString();
                    return AmountsAfterThePage(sql, FinalOrder(sql));
                  },
                  true);
  }
}

// Every index of the pages' tables but their keys dropped, then made again by the upgrade's
// step that gives a database every index a new one has.
void UpgradeIndexes(PageEngine& engine) {
  for (const char* table : kPageTables) benivo::modUpgrade::DropTableIndexes(table, "");
  const auto made = benivo::modUpgrade::AddNewDatabaseIndexes();
  std::printf("%-4s the upgrade's index step made %zu indexes:", engine.Name().c_str(), made.size());
  for (const auto& index : made) std::printf(" %s", index.c_str());
  std::printf("\n");
  if (engine.Server()) engine.Change("ANALYZE");
  else engine.Native("ANALYZE");
}

void RunEngine(const std::string& name, const donors::bench::PageOptions& o, const std::filesystem::path& dir) {
  BenchHost host;
  host.SetUp();
  {
    PageEngine engine(name, o.size, dir, "First Pages Bench", host.donorApp);
    const bool pg = engine.Server();
    host.doc = com::ComPtr<benivo::DocumentProvider>(&engine.Document());
    host.SetDocument();
    host.RegisterTypes(pg);
    if (pg) host.provider->On("GetDocumentType", [](auto) { return Variant(std::int32_t{1}); });
    benivo::modProvider::SetDocumentProvider(host.doc);
    // The file's generated history ends on 16 March 2023: moved so that its last day is today, as
    // the server's is (the smart lists ask for the last 12 months).
    if (!pg) {
      const std::string shift = std::to_string(static_cast<std::int64_t>(benivo::clock::Now()) - 44999);
      engine.Native("UPDATE donor_gifts SET GiftDate = GiftDate + " + shift + ", created = created + " + shift);
      engine.Native("UPDATE donor_gifts_payments SET actualDate = actualDate + " + shift + ", expectedDate = expectedDate + " + shift);
    }
    donors::mailing::bench::MarkReceipts(engine);
    if (pg) engine.Change("ANALYZE");
    else engine.Native("ANALYZE");
    TimePages(engine, host, o, "new");
    UpgradeIndexes(engine);
    // Timed on a connection of its own, as the next session reads them (a file's upgrade ends with
    // its compaction, which connects again): the connection that made the indexes reads the pages
    // slower until it connects again, the file's many times (BV_BENCH_SAME_CONNECTION=1 keeps it).
    if (!std::getenv("BV_BENCH_SAME_CONNECTION")) {
      engine.Document().CloseDataStore();
      engine.Document().OpenDataStore();
    }
    TimePages(engine, host, o, "upgraded");
    benivo::modProvider::SetDocumentProvider(nullptr);
    host.doc = nullptr;
  }
  host.TearDown();
}

}  // namespace

int main(int argc, char** argv) { return donors::bench::RunPageBench(argc, argv, "first-pages-bench", RunEngine); }
