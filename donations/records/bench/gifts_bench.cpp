// The gift records benchmark: on a generated Jet database (3,000,000 gifts with their payments
// and ledger rows over 60,000 donors unless told otherwise: --gifts=N) it times saving a new
// gift with two splits and one credit, and the search by donor for the first 50 gifts filled
// with their splits, each against the same statements run by hand on the engine in the same
// run, and prints the times and ratios.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/doubles.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "datastore/JetTemplate.h"
#include "procedures/accessors.h"
#include "records/DonationManage.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(int runs, const std::function<void()>& f) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Report(const char* what, double ms, double baseline) {
  std::printf("jet  %-58s %8.3f ms   by hand %8.3f ms   ratio %5.2f\n", what, ms, baseline, ms / baseline);
  std::fflush(stdout);
}

void Run(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("gifts_bench: " + text + " in " + sql.substr(0, 160));
  }
}

// Reads every column of every row of a query, as the engine hands them out.
void ReadAll(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < sqlite3_column_count(st); ++c) benchmark::DoNotOptimize(sqlite3_column_value(st, c));
  sqlite3_finalize(st);
}

std::string Rows(std::int64_t n) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) + ") ";
}

// Donors, then gifts spread over them with one payment and one active ledger row each.
void Generate(const std::string& path, std::int64_t gifts, std::int64_t donors) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  Run(db, "PRAGMA synchronous = OFF");
  Run(db, "BEGIN");
  Run(db, Rows(donors) + "INSERT INTO donor_donors (id, display, receiptgifts, FKdefaultReceiptGroup, deleted) "
                         "SELECT i, 'Donor ' || i, 0, 1, 0 FROM n");
  const std::string d = std::to_string(donors);
  Run(db, Rows(gifts) + "INSERT INTO donor_gifts (Id, DonorId, FKCreditId, created, FKfund, FKcampaign, FKsource, pledge, "
                        "deleted, FKMatch, dateEntered, lastAction) SELECT i, 1 + i % " + d + ", 1 + i % " + d +
                        ", 42000 + i % 3000, 7, 1, 1, 0, 0, 0, 42000 + i % 3000, 'Created' FROM n");
  Run(db, Rows(gifts) + "INSERT INTO donor_gifts_payments (Id, GiftId, paymentType, expectedDate, actualDate, expectedAmount, "
                        "actualAmount, FKFund, FKMatch) SELECT i, i, 1, 42000 + i % 3000, 42000 + i % 3000, 10 + i % 200, "
                        "10 + i % 200, 7, 0 FROM n");
  Run(db, Rows(gifts) + "INSERT INTO donor_gifts_payments_transactions (Id, FKPayment, FKFund, FKDebitAccount, FKCreditAccount, "
                        "FKClass, Amount, [Action], [Active], TransactionDate, lastActionBy, Posted) SELECT i, i, 7, 11, 22, 70, "
                        "10 + i % 200, 'Gift', -1, 42000 + i % 3000, 7, 0 FROM n");
  Run(db, "COMMIT");
  Run(db, "ANALYZE");
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t gifts = 3000000;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--gifts=", 8) == 0) gifts = std::stoll(argv[i] + 8);
  const std::int64_t donors = std::max<std::int64_t>(1, gifts / 50);
  const auto dir = std::filesystem::temp_directory_path() / ("bv-gifts-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "gifts.bds").string();
  benivo::JetTemplate::Write(path);
  auto start = Clock::now();
  Generate(path, gifts, donors);
  std::printf("generated %lld gifts over %lld donors in %.1f s\n", static_cast<long long>(gifts),
              static_cast<long long>(donors), std::chrono::duration<double>(Clock::now() - start).count());

  auto app = giftdoubles::InstallApp();
  auto& acc = *app->donation->accounting;
  acc.subTypeType = {{1, 1}};
  acc.fundClass = {{7, 70}, {9, 90}};
  acc.pairs = {{{7, 1}, {11, 22}}, {{9, 1}, {33, 44}}};
  auto doc = com::MakeObject<benivo::DocumentProvider>();
  doc->SetDocumentType(0, true);
  doc->Load(path, "Ada");
  doc->OpenDataStore();
  app->document = doc;
  auto manage = app->donation->manage;

  // ---- inserting a gift with two splits and one credit ----
  std::int32_t donor = 17;
  auto insert = [&] {
    auto g = com::MakeObject<donations::Donation>();
    g->SetIsNew(true);
    g->SetByName("DonorId", com::Variant(donor));
    g->SetByName("PaymentType", com::Variant(1));
    g->SetByName("DonationDate", com::Variant(com::Date{44986}));
    g->AddFund(com::Variant(7), com::Variant(30));
    g->AddFund(com::Variant(9), com::Variant(70));
    com::Variant credit = manage->GetNewPaymentCredit(com::Variant(0));
    com::Put(credit, "CreditDonorId", donor + 1);
    com::Put(credit, "CreditAmount", 20);
    com::Call(g->PaymentCredits(), "Add", credit, com::Missing());
    if (!manage->UpdateDonation(com::Variant(static_cast<com::IDispatch*>(g.get())), com::Variant(false)).ToBool())
      throw std::runtime_error("the gift was not saved");
  };
  for (int i = 0; i < 20; ++i) insert();
  const double ours = Median(200, insert);

  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  auto byHand = [&] {
    Run(db, "BEGIN IMMEDIATE");
    Run(db, "INSERT INTO INTERNAL_locks ([key], [record], [user], computername, [timestamp], [process]) VALUES ('donor', 17, 7, 'x', 45000, 1)");
    Run(db, "INSERT INTO donor_gifts (created, userId, donorId, FKcreditId, anonymous, notes, FKfund, lastAction) VALUES "
            "(44986, 7, 17, 17, 0, '', 1000, 'Created')");
    Run(db, "INSERT INTO donor_gifts_payments (GiftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, FKFund) "
            "VALUES (last_insert_rowid(), 1, 44986, 44986, 100, 100, 1000)");
    for (const char* row : {"7, 11, 22, 70, 30", "9, 33, 44, 90, 70"})
      Run(db, std::string("INSERT INTO donor_gifts_payments_transactions (FKPayment, FKFund, FKDebitAccount, FKCreditAccount, "
                          "FKClass, Amount, [Action], [Active], TransactionDate, lastActionBy) VALUES (1, ") + row +
                  ", 'Gift', -1, 45000, 7)");
    Run(db, "INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (1, 18, 20)");
    Run(db, "INSERT INTO history (UserId, [Source], [Group], [Action], Target, EntryDate, Description) VALUES (7, 2, 2, 1, 8, 45000, 'x')");
    Run(db, "DELETE FROM INTERNAL_locks WHERE [key] = 'donor' AND [record] = 17");
    Run(db, "COMMIT");
  };
  const double hand = Median(200, byHand);
  Report("UpdateDonation: a new gift, two splits, one credit", ours, hand);

  // ---- the first 50 gifts of a donor ----
  donor = static_cast<std::int32_t>(donors / 2);
  auto criteria = com::MakeObject<donations::DonationCriteria>();
  criteria->DonorId = com::Variant(donor);
  criteria->MaxRows = com::Variant(50);
  std::size_t found = 0;
  auto search = [&] {
    com::Variant list =
        manage->GetDonationsBySearch(com::Variant(static_cast<com::IDispatch*>(criteria.get())), com::Variant(true));
    found = static_cast<std::size_t>(com::Get(list, "Count").ToInt32());
  };
  search();
  const double searchOurs = Median(50, search);
  const std::string d = std::to_string(donor);
  auto searchByHand = [&] {
    ReadAll(db, "SELECT g.Id, p.Id FROM donor_gifts g INNER JOIN donor_gifts_payments p ON g.Id = p.GiftId WHERE g.pledge = 0 "
                "AND g.deleted = 0 AND g.DonorId = " + d + " LIMIT 50");
    ReadAll(db, "SELECT g.*, p.*, t.FKFund, t.Amount, t.Id FROM (donor_gifts g INNER JOIN donor_gifts_payments p ON g.Id = "
                "p.GiftId) LEFT JOIN donor_gifts_payments_transactions t ON (p.Id = t.FKPayment AND t.[Active] <> 0) WHERE "
                "p.GiftId IN (SELECT Id FROM donor_gifts WHERE DonorId = " + d + " AND pledge = 0 AND deleted = 0 LIMIT 50) "
                "AND g.pledge = 0 ORDER BY p.GiftId, t.Id");
  };
  const double searchHand = Median(50, searchByHand);
  std::printf("(%zu gifts found)\n", found);
  Report("GetDonationsBySearch: first 50 gifts of a donor, filled", searchOurs, searchHand);
  sqlite3_close(db);
  doc = nullptr;
  app->document = nullptr;
  benivo::modQuorvane::SetApplication(nullptr);
  std::filesystem::remove_all(dir);
  return 0;
}
