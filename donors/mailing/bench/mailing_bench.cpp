// The mailing lists on the donors benchmark's generated database (1,000,000 donors unless
// BV_MAILING_BENCH_DONORS says otherwise), with a saved list of its first 100,000 donors:
// - on PostgreSQL, one page of 50 of that list with the members' merge data, as the list's page
//   asks for it, against the page statement alone run by hand on the engine in the same run
//   (goal: at most 1.5 times);
// - on both engines, the merge data of 100,000 recipients (goal: at least 20,000 a second),
//   beside the engine's own read of the same recipients (their statement over a key table of
//   the same ids, run by hand in the same run).
// Each figure is the median of its runs; the program prints them and whether each goal is met.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../bench/generator.h"
#include "../src/Recipients.h"
#include "ado/key_table.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "mailing_fixture.h"
#include "procedures/ListItems.h"
#include "services/CustomFields.h"
#include "sql/translator.h"
#include "testing/bench_goal.h"
#include "testing/bench_timing.h"
#include "testing/pg_server.h"

namespace donors::mailing::listsbench {
namespace {

using com::Variant;
using Clock = std::chrono::steady_clock;
constexpr std::int32_t kMembers = 100000, kPage = 50;

using testing_support::Median;

donors::bench::Size BenchSize() {
  donors::bench::Size size;
  size.gifts = 0;
  if (const char* n = std::getenv("BV_MAILING_BENCH_DONORS")) size.donors = std::max<std::int64_t>(std::atoll(n), kMembers);
  return size;
}

class MailingBench : public testing::MailingFixture {
 protected:
  void SetUp() override {
    MailingFixture::SetUp();
    app->core->fields = com::MakeObject<benivo::CustomFields>();
    app->document->preferences["editmailinglist|rowsperpage"] = Variant(kPage);
  }
  // The saved list of the first 100,000 donors; answers its id.
  std::int32_t MakeList() {
    Sql("INSERT INTO donor_list_mailinglists ([value], contentType) VALUES ('Bench list', -1)");
    const std::int32_t list = Scalar("SELECT Max(id) FROM donor_list_mailinglists").ToInt32();
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) SELECT " + std::to_string(list) +
        ", d.id, '' FROM donor_donors d WHERE d.id <= " + std::to_string(kMembers));
    return list;
  }
  Variant Recipients() {
    auto items = com::MakeObject<benivo::ListItems>();
    for (std::int32_t id = 1; id <= kMembers; ++id) {
      auto item = com::MakeObject<benivo::ListItem>();
      item->SetFKEntityId(id);
      Variant key(id), sort(true);
      items->Add(Variant(item), key, sort);
    }
    return Variant(items);
  }
  // The merge data of 100,000 recipients beside `byHand`, the engine's read of the same rows (ms);
  // answers recipients a second.
  double RecipientsPerSecond(const char* engine, double byHand) {
    const double ms = Median(3, [&] {
      Variant items = Recipients(), flags(std::int32_t{2}), show(false);
      if (!mailing->PopulateMailingInfo(Variant(std::int32_t{-1}), items, flags, show).ToBool())
        throw std::runtime_error("the recipients' merge data failed: " + (Reports().empty() ? "" : Reports().back()));
    });
    const double rate = kMembers / (ms / 1000);
    std::printf("%-4s merge data of %d recipients        %9.1f ms   %9.0f recipients/s   their read by hand %9.1f ms   "
                "ratio %5.2f   goal 20000/s %s\n",
                engine, kMembers, ms, rate, byHand, ms / byHand, rate >= 20000 ? "met" : "MISSED");
    std::fflush(stdout);
    return rate;
  }
  // The recipients' statement over a key table of their ids, made once; `read` runs the statement
  // by hand and answers its row count. Answers the median time of the read in ms.
  double RecipientsReadByHand(bool server, const std::function<std::size_t(const std::string&)>& read) {
    const std::string table = "[benchKeys]";
    Sql("CREATE TABLE " + table + " (Id int)");
    std::vector<std::int32_t> ids;
    for (std::int32_t id = 1; id <= kMembers; ++id) ids.push_back(id);
    for (const std::string& insert : ado::KeyTableInserts(table, "Id", ids)) Sql(insert);
    Sql("CREATE INDEX idx_bench_id ON " + table + " (id)");
    RecipientContext recipients;
    recipients.sqlServer = server;
    const std::string statement = RecipientStatement(-1, table, recipients);
    return Median(3, [&] {
      if (read(statement) != static_cast<std::size_t>(kMembers)) throw std::runtime_error("the recipients' read by hand lacks rows");
    });
  }
};

TEST_F(MailingBench, Jet) {
  const std::string path = (dir / "bench.bds").string();
  benivo::JetTemplate::Write(path);
  const auto start = Clock::now();
  donors::bench::GenerateJet(path, BenchSize());
  std::printf("jet  generated %lld donors in %.1f s\n", static_cast<long long>(BenchSize().donors),
              std::chrono::duration<double>(Clock::now() - start).count());
  auto d = com::MakeObject<benivo::DocumentProvider>();
  d->SetDocumentType(0, true);
  d->Load(path, "Ada");
  d->OpenDataStore();
  UseDocument(d, 0);
  MakeList();
  sqlite3* raw = nullptr;
  sqlite3_open(path.c_str(), &raw);
  // Every column of every row read as text, as the merge copies them.
  const double byHand = RecipientsReadByHand(false, [&](const std::string& jet) {
    const std::string sql = sql::Translate(jet, sql::Dialect::Jet, sql::Target::SQLite);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(raw));
    std::size_t rows = 0, bytes = 0;
    for (; sqlite3_step(st) == SQLITE_ROW; ++rows)
      for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, c));
    sqlite3_finalize(st);
    return bytes == 0 ? 0 : rows;
  });
  sqlite3_close(raw);
  testing_support::GoalAtLeast("jet  merge data of the recipients", RecipientsPerSecond("jet", byHand), 20000, " recipients/s");
}

TEST_F(MailingBench, PostgreSql) {
  const std::string host = testing_support::SharedServerAddress();
  testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  app->appDir = (dir / "app").string();
  app->provider->documentType = 1;
  auto creator = com::MakeObject<benivo::DatastoreSQL>();
  creator->CreateDatabase("Mailing Bench", host, "Ada", "postgres", "pw", false, false, com::Missing());
  const std::string database = benivo::ConnectionManagerSQL::GetFixedName("Mailing Bench");
  const auto start = Clock::now();
  donors::bench::GeneratePg(database, BenchSize());
  std::printf("pg   generated %lld donors in %.1f s\n", static_cast<long long>(BenchSize().donors),
              std::chrono::duration<double>(Clock::now() - start).count());
  auto d = com::MakeObject<benivo::DocumentProvider>();
  d->SetDocumentType(1, true);
  d->Load(database, "Ada", Variant(host), Variant("postgres"), Variant("pw"));
  d->OpenDataStore();
  UseDocument(d, 1);
  const std::int32_t list = MakeList();
  testing_support::PgClient client(database);
  client.Exec("SET search_path = dbo, public, tsql");
  client.Exec("ANALYZE");

  // The list's first page as its page asks for it: the count, the page and the merge data.
  auto page = [&] {
    Variant total;
    const Variant items = mailing->GetMailingListItemsComplete(Variant(std::int32_t{-1}), Variant(list), Variant(true),
                                                               Variant(std::int32_t{2}), Variant(std::int32_t{1}), total,
                                                               Variant(false));
    if (com::Get(items, "Count").ToInt32() != kPage || total.ToInt32() != kMembers)
      throw std::runtime_error("the page has " + com::Get(items, "Count").ToDisplayString() + " rows of " +
                               total.ToDisplayString());
  };
  page();
  const double ms = Median(9, page);
  const std::string statement =
      sql::Translate(MailingManage::ListContentsPage(list, -1, 1, kPage), sql::Dialect::TSql, sql::Target::PostgreSQL);
  const double hand = Median(9, [&] {
    if (client.Rows(statement).size() != kPage) throw std::runtime_error("the page statement has no page");
  });
  std::printf("pg   page of %d of a list of %d with merge data %9.3f ms   page statement by hand %9.3f ms   ratio %5.2f   "
              "goal 1.5 %s\n", kPage, kMembers, ms, hand, ms / hand, ms / hand <= 1.5 ? "met" : "MISSED");
  std::fflush(stdout);
  testing_support::GoalAtMost("pg   page of a list with merge data against its statement by hand", ms / hand, 1.5, "x");
  const double byHand = RecipientsReadByHand(true, [&](const std::string& tsql) {
    return client.Rows(sql::Translate(tsql, sql::Dialect::TSql, sql::Target::PostgreSQL)).size();
  });
  testing_support::GoalAtLeast("pg   merge data of the recipients", RecipientsPerSecond("pg", byHand), 20000, " recipients/s");
}

}  // namespace
}  // namespace donors::mailing::listsbench

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
