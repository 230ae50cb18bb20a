// The gift list benchmark: on a generated database (--donors=N --gifts=M, 100,000 donors and
// 300,000 gifts unless told otherwise; --engines=jet,pg) it times the donation list's first page
// of 50 as its page reads it (the gift manager's item list statement through the document, every
// column of every row read from the record set) against the best of the same statement's forms
// written by hand and run on the engine directly (PostgreSQL: libpq; the file: a plain connection
// of the data layer, whose engine functions the file's row sources call, read by column
// index), in the same run, and prints both times and their ratio; a ratio over 1.2 is marked as
// the goal missed. BV_BENCH_DEBUG=1 prints each form's time and the page's statement.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/late.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "donormodules/DonorHost.h"
#include "generator.h"
#include "sql/translator.h"
#include "testing/bench_timing.h"
#include "testing/pg_server.h"

namespace {

using com::Variant;
using testing_support::Median;
using testing_support::Millis;

constexpr int kPage = 50;
// The donation list's order (DonationLists::FindGifts) and the gift manager's filter of the
// gifts that are not deleted (DonationManage::ItemList).
const std::string kByDay = "startDate DESC, nextPaymentDue DESC, giftId DESC";
const std::string kBase = "SELECT * FROM vw_donor_gift_list_query WHERE (deleted = 0)";

// The first page as the item list writes it for each engine.
std::string PageStatement(bool server) {
  return kBase + " ORDER BY " + kByDay +
         (server ? " OFFSET 0 ROWS FETCH NEXT " + std::to_string(kPage) + " ROWS ONLY" : " LIMIT " + std::to_string(kPage) + " OFFSET 0");
}

// The same page by hand: the view whole, and the page's keys found first and then their rows.
std::vector<std::string> HandForms(bool server) {
  const std::string order = server ? "startdate DESC NULLS LAST, nextpaymentdue DESC NULLS LAST, giftid DESC NULLS LAST"
                                   : "startDate DESC, nextPaymentDue DESC, giftId DESC";
  const std::string limit = " LIMIT " + std::to_string(kPage);
  const std::string keys = "SELECT giftId FROM vw_donor_gift_list_query WHERE deleted = 0 ORDER BY " + order + limit;
  if (!server)
    return {"SELECT TOP " + std::to_string(kPage) + " * FROM vw_donor_gift_list_query WHERE deleted = 0 ORDER BY " + order,
            "SELECT * FROM vw_donor_gift_list_query WHERE deleted = 0 AND giftId IN (SELECT TOP " + std::to_string(kPage) +
                " giftId FROM vw_donor_gift_list_query WHERE deleted = 0 ORDER BY " + order + ") ORDER BY " + order};
  return {"SELECT * FROM vw_donor_gift_list_query WHERE deleted = 0 ORDER BY " + order + limit,
          "SELECT * FROM vw_donor_gift_list_query WHERE deleted = 0 AND giftId IN (" + keys + ") ORDER BY " + order};
}

using RawQuery = std::function<std::size_t(const std::string&)>;

// A statement in the file's dialect on a connection of its own, every value of every row read.
RawQuery FileQuery(ado::Connection& connection) {
  return [&connection](const std::string& sql) {
    Variant affected;
    auto rs = connection.Execute(sql, affected, com::Missing());
    std::size_t rows = 0;
    for (; !rs->EOF_(); rs->MoveNext(), ++rows)
      for (std::size_t c = 0, n = rs->FieldCount(); c < n; ++c) benchmark::DoNotOptimize(rs->Value(c));
    rs->Close();
    return rows;
  };
}

// Every value of every row of the record set, as the page's row reader takes them.
std::size_t ReadAll(const Variant& rs) {
  std::size_t rows = 0;
  const Variant fields = com::Get(rs, "Fields");
  const std::int32_t count = com::Get(fields, "Count").ToInt32();
  for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"), ++rows)
    for (std::int32_t c = 0; c < count; ++c) benchmark::DoNotOptimize(com::Get(com::Call(fields, "Item", c), "Value"));
  com::Call(rs, "Close");
  return rows;
}

void RunEngine(const std::string& name, donors::bench::Size size, const std::filesystem::path& dir) {
  const bool pg = name == "pg";
  auto app = donormodules::InstallApp();
  auto doc = com::MakeObject<benivo::DocumentProvider>();
  auto file = com::MakeObject<ado::Connection>();
  std::unique_ptr<testing_support::PgClient> client;
  double generation = 0;
  if (!pg) {
    const std::string path = (dir / "gifts.bds").string();
    benivo::JetTemplate::Write(path);
    generation = Millis([&] { donors::bench::GenerateJet(path, size); });
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    file->Open(Variant("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";"), com::Missing(), com::Missing(),
               com::Missing());
  } else {
    const std::string host = testing_support::SharedServerAddress();
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    app->appDir = (dir / "app").string();
    app->handler->documentType = 1;
    com::MakeObject<benivo::DatastoreSQL>()->CreateDatabase("Gift List Bench", host, "Ada", "postgres", "pw", false, false,
                                                            com::Missing());
    const std::string database = benivo::ConnectionManagerSQL::GetFixedName("Gift List Bench");
    generation = Millis([&] { donors::bench::GeneratePg(database, size); });
    doc->SetDocumentType(1, true);
    doc->Load(database, "Ada", Variant(host), Variant("postgres"), Variant("pw"));
    client = std::make_unique<testing_support::PgClient>(database);
    // The provider's session: its schema path, and no JIT compilation (a statement of this cost
    // would spend more compiling than running).
    client->Exec("SET search_path = dbo, public, tsql");
    client->Exec("SET jit = off");
  }
  doc->OpenDataStore();
  app->document = doc;
  std::printf("%-4s generated %lld donors and %lld gifts in %.1f s\n", name.c_str(), static_cast<long long>(size.donors),
              static_cast<long long>(size.gifts), generation / 1000);
  std::fflush(stdout);
  const RawQuery run = pg ? RawQuery([&](const std::string& s) { return client->Rows(s).size(); }) : FileQuery(*file);

  const std::string page = PageStatement(pg);
  std::size_t ours = 0;
  const auto ourPage = [&] { ours = ReadAll(Variant(doc->Execute(page))); };
  ourPage();
  const double mine = Median(5, ourPage);
  if (std::getenv("BV_BENCH_DEBUG"))
    std::printf("debug: ours %.3f ms: %s\n", mine,
                pg ? sql::Translate(page, sql::Dialect::TSql, sql::Target::PostgreSQL).c_str() : page.c_str());
  double best = 1e300;
  std::size_t theirs = 0;
  for (const auto& form : HandForms(pg)) {
    try {
      theirs = run(form);
      const double t = Median(5, [&] { run(form); });
      if (std::getenv("BV_BENCH_DEBUG")) std::printf("debug: by hand %.3f ms (%zu rows): %s\n", t, theirs, form.c_str());
      best = std::min(best, t);
    } catch (const std::exception& e) {
      std::printf("%-4s a form by hand failed: %s\n", name.c_str(), e.what());
    }
  }
  std::printf("%-4s %-40s %10.3f ms (%zu rows)   best by hand %10.3f ms   ratio %5.2f%s\n", name.c_str(),
              "the gift list's first page", mine, ours, best, mine / best, mine / best > 1.2 ? "   (goal 1.2 missed)" : "");
  std::fflush(stdout);
  if (!pg) file->Close();
  app->document = nullptr;
  doc->CloseDataStore();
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
  }
  donormodules::RegisterDoubles();
  const auto dir = std::filesystem::temp_directory_path() / ("bv-gift-list-bench-" + std::to_string(::getpid()));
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
