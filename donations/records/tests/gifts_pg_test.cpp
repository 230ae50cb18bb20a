// The gift records on a SQL Server database (the test run's PostgreSQL server behind the
// provider): every column back from a save, the ledger through edit, delete and restore, the
// search's date-part condition, the deleted list's warning, the refresh of donor totals, and
// a failing statement rolling a save back inside a caller's transaction.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/error.h"
#include "datastore/ConnectionManagerSQL.h"
#include "datastore/DatastoreSQL.h"
#include "donor_totals.h"
#include "whole_actions.h"
#include "testing/pg_server.h"
#include "testing/stored_figures.h"

namespace donations::testing {
namespace {

class GiftPgTest : public WholeActionFixture {
 protected:
  void SetUp() override {
    WholeActionFixture::SetUp();
    host = testing_support::SharedServerAddress();
    testing_support::CopySqlSchema(BV_DATASTORE_DATA, dir / "app");
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    app->handler->documentType = 1;
    app->appDir = (dir / "app").string();
    auto creator = com::MakeObject<benivo::DatastoreSQL>();
    creator->CreateDatabase(Name(), host, "Ada", "postgres", "pw", false, false, com::Missing());
    doc = com::MakeObject<benivo::DocumentProvider>();
    doc->SetDocumentType(1, true);
    doc->Load(benivo::ConnectionManagerSQL::GetFixedName(Name()), "Ada", com::Variant(host), com::Variant("postgres"),
              com::Variant("pw"));
    doc->OpenDataStore();
    Attach();
  }
  com::ComPtr<benivo::DocumentProvider> OpenAgain() override {
    auto other = com::MakeObject<benivo::DocumentProvider>();
    other->SetDocumentType(1, true);
    other->Load(benivo::ConnectionManagerSQL::GetFixedName(Name()), "Ada", com::Variant(host), com::Variant("postgres"),
                com::Variant("pw"));
    other->OpenDataStore();
    return other;
  }
  static std::string Name() { return std::string("Gifts ") + ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  std::string host;
};

// The server's procedure gives the same figures as the Jet statements (donor_totals_test.cpp).
class GiftPgTotalsTest : public DonorTotalsFixture<GiftPgTest> {
 protected:
  // Every step of the gift changes, after which every stored figure of every donor is what a full
  // refresh writes; each donor has its row of figures first, as the donors module's save of a new
  // donor gives it.
  void EveryStepLeavesWhatTheRefreshWrites(bool donorsWrite) {
    const std::string database = benivo::ConnectionManagerSQL::GetFixedName(Name());
    testing_support::StoredFiguresAndRefreshed(database);
    FiguresFollowEveryGiftChange(donorsWrite, [&](const std::string& step) {
      const auto figures = testing_support::StoredFiguresAndRefreshed(database);
      EXPECT_EQ(figures.stored, figures.refreshed) << step;
    });
  }
};

TEST_F(GiftPgTotalsTest, FiguresFollowEveryGiftChange) { FiguresFollowEveryGiftChange(); }

// With the donors module writing no figures at all, the server's own triggers keep them through
// every save of the gift records (splits, an edit, a soft credit, a delete, a restore, a
// permanent delete, a gift given to another donor): after each, every stored figure of every
// donor is what a full refresh writes.
TEST_F(GiftPgTotalsTest, TheDatabaseAloneKeepsEveryFigureThroughEachSave) { EveryStepLeavesWhatTheRefreshWrites(false); }

// With the donors module's update after each save as well (the server's procedure, which leaves
// the giving figures to the triggers and writes the group and list texts), every stored figure
// of every donor is still what a full refresh writes.
TEST_F(GiftPgTotalsTest, EachSaveAndTheDonorsUpdateLeaveEveryFigureAsTheRefreshWrites) { EveryStepLeavesWhatTheRefreshWrites(true); }
TEST_F(GiftPgTotalsTest, CreditsSavedWithAGiftGiveTheCreditedDonorsFigures) { CreditsSavedWithAGiftGiveTheCreditedDonorsFigures(); }

TEST_F(GiftPgTest, SaveLoadEditDeleteRestore) {
  auto gift = NewGift({{7, 30}, {9, 70}});
  gift->SetByName("Notes", com::Variant("O'Neil's gift"));
  gift->SetByName("Custom200", com::Variant(com::Currency{123456}));
  gift->SetByName("CreditAccountNumber", com::Variant("4111111111111111"));
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::int32_t id = gift->Long("GiftId");
  EXPECT_EQ(app->donor->donors->aggregates, (std::vector<std::int32_t>{donor}));  // after a save, on this back end
  auto loaded = Load(id);
  EXPECT_EQ(loaded->GetByName("Notes").ToString(), "O'Neil's gift");
  EXPECT_EQ(loaded->Money("Custom200").scaled, 123456);
  EXPECT_EQ(loaded->CardNumber(), "4111111111111111");
  EXPECT_EQ(loaded->Funds()->Count(), 2);
  EXPECT_FALSE(loaded->Flag("Deleted"));
  loaded->RemoveFund(com::Variant(9));
  loaded->UpdateFund(com::Variant(7), com::Variant(120));
  ASSERT_TRUE(Save(*loaded)) << LastError();
  EXPECT_EQ(Active(id, 7), 1200000);
  EXPECT_EQ(Active(id, 9), 0);
  EXPECT_EQ(Scalar("SELECT FKfund FROM donor_gifts").ToInt32(), 7);
  Sql("UPDATE donor_gifts_payments_transactions SET Posted = 1 WHERE [Action] = 'Gift' AND [Active] = 0");
  ASSERT_TRUE(manage->DeleteGift(id, false, false, true, true));
  EXPECT_EQ(Active(id, 7), 0);
  com::Variant rs = manage->GetDeletedDonations(com::Variant(donor), com::Variant(10));
  auto* r = dynamic_cast<ado::Recordset*>(rs.RawDispatch());
  ASSERT_FALSE(r->EOF_());
  EXPECT_TRUE(r->Value(*r->FieldIndex("Warning")).ToBool());
  ASSERT_TRUE(manage->Restore(com::Variant(id), com::Variant(false))) << LastError();
  EXPECT_EQ(Active(id, 7), 1200000);
  // The receipt check on the server's dialect: a received payment's receipt counts, a scheduled one's not.
  const com::Variant payment(gift->Long("PaymentId"));
  EXPECT_FALSE(manage->HasReceipt(payment, com::Missing())) << LastError();
  Sql("UPDATE donor_gifts_payments SET receiptNumber = 12");
  EXPECT_TRUE(manage->HasReceipt(payment, com::Missing())) << LastError();
  Sql("UPDATE donor_gifts_payments SET actualDate = NULL");
  EXPECT_FALSE(manage->HasReceipt(payment, com::Missing())) << LastError();
}

TEST_F(GiftPgTest, AnEditSavedByAnotherProgramSinceTheReadIsNotOverwritten) {
  auto gift = NewGift({{7, 10}});
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::int32_t id = gift->Long("GiftId");
  const auto answers = TwoEditsOneAfterTheOther(id, [&] { return OpenAgain(); });
  EXPECT_EQ(answers, (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(Scalar("SELECT notes FROM donor_gifts WHERE id = " + std::to_string(id)).ToString(), "Writer 0");
}

// On the server a credit written alone refreshes the giving figures of the donor it was moved
// away from, then of the donor it names, even when nothing of it changed; a deleted credit
// refreshes the donor that held it.
TEST_F(GiftPgTest, ACreditWriteRefreshesTheDonorItLeftThenTheOneItNames) {
  auto gift = NewGift({{7, 100}});
  ASSERT_TRUE(Save(*gift)) << LastError();
  com::Variant credit = manage->GetNewPaymentCredit(com::Variant(gift->Long("PaymentId")));
  com::Put(credit, "CreditDonorId", other);
  com::Put(credit, "CreditAmount", 20);
  auto& refreshed = app->donor->donors->aggregates;
  refreshed.clear();
  manage->UpdatePaymentCredit(credit);
  EXPECT_EQ(refreshed, (std::vector<std::int32_t>{other})) << LastError();
  com::Variant stored = manage->GetPaymentCredit(com::Get(credit, "id").ToInt32());
  ASSERT_TRUE(stored.IsObject() && !stored.IsNothing()) << LastError();
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::int32_t> refreshed;
  };
  const Step steps[] = {
      {"unchanged", [&] { manage->UpdatePaymentCredit(stored); }, {other}},
      {"moved", [&] { com::Put(stored, "CreditDonorId", donor); manage->UpdatePaymentCredit(stored); }, {other, donor}},
      {"deleted", [&] { manage->DeletePaymentCredit(stored); }, {donor}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    refreshed.clear();
    s.act();
    EXPECT_EQ(refreshed, s.refreshed) << LastError();
  }
  EXPECT_EQ(Count("donor_gifts_payments_credits"), 0);
}

// On the server a delete refreshes the figures of the donors its gift touched: the credited
// donors, the donors of the gifts matching its payments, the donor of the gift it matches, and
// last its own donor.
TEST_F(GiftPgTest, ADeleteRefreshesTheCreditedMatchingMatchedAndOwnDonorsInThatOrder) {
  const std::int32_t matchingDonor = InsertDonor("Moe, Cy"), matchedDonor = InsertDonor("Dee, Di");
  auto saved = [&](std::int32_t who) {
    auto g = NewGift({{7, 100}});
    g->SetByName("DonorId", com::Variant(who));
    EXPECT_TRUE(Save(*g)) << LastError();
    return g->Long("GiftId");
  };
  const std::int32_t gift = saved(donor), matching = saved(matchingDonor), matched = saved(matchedDonor);
  auto payment = [&](std::int32_t g) {
    return std::to_string(Scalar("SELECT Id FROM donor_gifts_payments WHERE GiftId = " + std::to_string(g)).ToInt32());
  };
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (" + payment(gift) + ", " +
      std::to_string(other) + ", 5)");
  Sql("UPDATE donor_gifts_payments SET FKMatch = " + std::to_string(matching) + " WHERE GiftId = " + std::to_string(gift));
  Sql("UPDATE donor_gifts SET FKMatch = " + payment(gift) + " WHERE Id = " + std::to_string(matching));
  Sql("UPDATE donor_gifts_payments SET FKMatch = " + std::to_string(gift) + " WHERE GiftId = " + std::to_string(matched));
  Sql("UPDATE donor_gifts SET FKMatch = " + payment(matched) + " WHERE Id = " + std::to_string(gift));
  app->shell->dialog->isOpen = true;  // the matching gift is kept without a question
  auto& refreshed = app->donor->donors->aggregates;
  refreshed.clear();
  ASSERT_TRUE(manage->DeleteGift(gift, false, false, true, true)) << LastError();
  EXPECT_EQ(refreshed, (std::vector<std::int32_t>{other, matchingDonor, matchedDonor, donor}));
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts_payments WHERE GiftId = " + std::to_string(matched)).ToInt32(), 0);
}

// On the server one donation's delete reads its soft credits before anything goes, then
// refreshes the credited donors, the donor of the gift it matches and last its own donor.
TEST_F(GiftPgTest, DeletingOneDonationRefreshesTheCreditedTheMatchedAndItsOwnDonorInThatOrder) {
  const std::int32_t third = InsertDonor("Roe, Al"), matchedDonor = InsertDonor("Dee, Di");
  auto matched = NewGift({{7, 40}});
  matched->SetByName("DonorId", com::Variant(matchedDonor));
  ASSERT_TRUE(Save(*matched)) << LastError();
  auto gift = NewGift({{7, 100}});
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::string payment = std::to_string(gift->Long("PaymentId")), matchedId = std::to_string(matched->Long("GiftId"));
  for (std::int32_t credited : {other, third})
    Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (" + payment + ", " +
        std::to_string(credited) + ", 5)");
  Sql("UPDATE donor_gifts_payments SET FKMatch = " + matchedId + " WHERE Id = " + payment);
  Sql("UPDATE donor_gifts SET FKMatch = " + payment + " WHERE Id = " + matchedId);
  auto record = Load(gift->Long("GiftId"));
  auto& refreshed = app->donor->donors->aggregates;
  refreshed.clear();
  ASSERT_TRUE(manage->DeleteDonation(com::Variant(static_cast<com::IDispatch*>(record.get())), com::Variant(1),
                                     com::Variant(false)))
      << LastError();
  EXPECT_EQ(refreshed, (std::vector<std::int32_t>{other, third, matchedDonor, donor}));
  EXPECT_EQ(Count("donor_gifts_payments_credits"), 0);
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts WHERE Id = " + matchedId).ToInt32(), 0);
}

// Deleting every gift of a donor refreshes the server's figures of the donor in its own
// transaction: when that refresh fails, the gifts stay.
TEST_F(GiftPgTest, AFailedFiguresRefreshLeavesTheDonorsGiftsUndeleted) {
  auto gift = NewGift({{7, 100}});
  ASSERT_TRUE(Save(*gift)) << LastError();
  app->donor->donors->failFor = donor;
  com::Variant refresh(false);
  EXPECT_THROW(manage->DeleteAllForDonor(com::Variant(donor), com::Variant(0), refresh), com::ComError);
  EXPECT_EQ(Count("donor_gifts"), 1);
  EXPECT_EQ(Count("donor_gifts_payments"), 1);
  app->donor->donors->failFor = 0;
  manage->DeleteAllForDonor(com::Variant(donor), com::Variant(0), refresh);
  EXPECT_EQ(Count("donor_gifts"), 0);
}

TEST_F(GiftPgTest, SearchByDayAndByDonor) {
  auto evening = NewGift({{7, 10}});
  evening->SetByName("DonationDate", com::Variant(com::Date{44986.75}));
  ASSERT_TRUE(Save(*evening)) << LastError();
  auto next = NewGift({{7, 10}});
  next->SetByName("DonationDate", com::Variant(com::Date{44987}));
  ASSERT_TRUE(Save(*next));
  auto c = com::MakeObject<DonationCriteria>();
  c->DonationDate = com::Variant(com::Date{44986});
  com::Variant found = manage->GetDonationsBySearch(com::Variant(static_cast<com::IDispatch*>(c.get())), com::Missing());
  ASSERT_TRUE(found.IsObject()) << LastError();
  EXPECT_EQ(com::Get(found, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Call(found, "Item", 1), "GiftId").ToInt32(), evening->Long("GiftId"));
  c = com::MakeObject<DonationCriteria>();
  c->DonorId = com::Variant(donor);
  c->MaxRows = com::Variant(1);
  c->CustomOrderBy = com::Variant("ActualDate DESC");
  found = manage->GetDonationsBySearch(com::Variant(static_cast<com::IDispatch*>(c.get())), com::Missing());
  EXPECT_EQ(com::Get(com::Call(found, "Item", 1), "GiftId").ToInt32(), next->Long("GiftId"));
}

// The server does not nest: inside a caller's transaction a failing save answers false and
// ends nothing; the caller's one rollback then undoes the caller's work and the save's alike.
TEST_F(GiftPgTest, AFailingSaveInsideACallersTransactionLeavesTheEndToTheCaller) {
  Sql("INSERT INTO donor_list_status ([value]) VALUES ('kept')");
  const auto kept = Count("donor_list_status");  // a new database's statuses and the row kept
  EXPECT_EQ(doc->BeginTrans().ToInt32(), 1);
  Sql("INSERT INTO donor_list_status ([value]) VALUES ('caller')");
  auto gift = NewGift({{7, 30}, {9, 70}});
  faulty->failAt = 3;  // the first ledger row
  faulty->executes = 0;
  EXPECT_FALSE(Save(*gift));
  faulty->failAt = 0;
  EXPECT_EQ(Count("donor_gifts"), 1);  // still inside the caller's open transaction
  doc->RollbackTrans();
  EXPECT_EQ(Count("donor_list_status"), kept);
  EXPECT_EQ(Count("donor_gifts"), 0);
  EXPECT_EQ(Count("donor_gifts_payments"), 0);
  EXPECT_EQ(Count("INTERNAL_locks"), 0);
  EXPECT_THROW(doc->CommitTrans(), com::ComError);  // the caller's rollback ended it all
}

// Each statement of a transaction only notes the donors it leads to; they are rewritten at the
// commit, once each. Before the commit no donor has been recomputed (the server's count of the
// calls of the row function and of its copy for a few donors in the transaction) unless the
// transaction sets its constraints immediate; after it nothing is left noted and every stored
// figure of every donor is what the full refresh writes, rolled-back work (a whole transaction,
// or a savepoint) included.
TEST_F(GiftPgTest, ATransactionsDonorsAreRewrittenAtItsCommit) {
  const std::string database = benivo::ConnectionManagerSQL::GetFixedName(Name());
  testing_support::PgClient client(database);
  client.Exec("SET search_path = dbo, public, tsql");
  ASSERT_EQ(client.Exec("SET track_functions = 'all'"), "");
  std::map<std::string, std::string> donor;
  for (const char* name : {"Ann", "Bob", "Cy"})
    donor[name] = client.Value(std::string("INSERT INTO donor_donors (display, deleted) VALUES ('") + name +
                               "', 0) RETURNING id");
  // More donors than the commit rewrites one run at a time: a statement touching them all is
  // rewritten with the full refresh's set-based statements.
  ASSERT_EQ(client.Exec("INSERT INTO donor_donors (display, deleted) SELECT 'Many ' || k, 0 FROM generate_series(1, 1200) k"), "");
  ASSERT_EQ(client.Exec("SELECT sp_refresh_donor_aggregates()"), "");
  // A gift of a donor with its one payment (received, or expected only for a pledge), named by its notes.
  const auto gift = [&](const std::string& who, const std::string& notes, int pledge, const std::string& received) {
    return "WITH g AS (INSERT INTO donor_gifts (donorid, pledge, acknowledged, deleted, fkmatch, notes) VALUES (" + donor[who] +
           ", " + std::to_string(pledge) + ", 0, 0, 0, '" + notes + "') RETURNING id) INSERT INTO donor_gifts_payments "
           "(giftid, expecteddate, expectedamount, actualdate, actualamount, receiptnumber, fkmatch) SELECT g.id, timestamp "
           "'2025-03-01', 100, " + (received.empty() ? "NULL, 0" : "timestamp '2025-03-01', " + received) + ", 0, 0 FROM g";
  };
  const auto paymentOf = [](const std::string& notes) {
    return "(SELECT p.id FROM donor_gifts_payments p JOIN donor_gifts g ON g.id = p.giftid WHERE g.notes = '" + notes + "')";
  };
  const auto giftOf = [](const std::string& notes) { return "(SELECT id FROM donor_gifts WHERE notes = '" + notes + "')"; };
  struct Case {
    const char* name;
    std::vector<std::string> statements;
    const char* end;  // COMMIT or ROLLBACK
    bool rewrittenBefore;  // some donor's figures written before the end
  };
  const std::vector<Case> cases = {
      {"a gift with its payment, two ledger rows and a soft credit",
       {gift("Ann", "split", 0, "100"),
        "INSERT INTO donor_gifts_payments_transactions (fkpayment, fkfund, amount, action, active) SELECT " + paymentOf("split") +
            ", f.v, f.v * 10, 'Gift', 1 FROM (VALUES (3), (7)) f(v)",
        "INSERT INTO donor_gifts_payments_credits (fkpayment, creditdonorid, creditamount) SELECT " + paymentOf("split") + ", " +
            donor["Bob"] + ", 40"},
       "COMMIT", false},
      {"the gift given to another donor", {"UPDATE donor_gifts SET donorid = " + donor["Cy"] + " WHERE notes = 'split'"}, "COMMIT", false},
      {"a pledge, then a payment received on it",
       {gift("Bob", "pledge", 1, ""),
        "UPDATE donor_gifts_payments SET actualdate = timestamp '2025-04-01', actualamount = 60 WHERE id = " + paymentOf("pledge")},
       "COMMIT", false},
      {"the credited gift deleted with its rows",
       {"DELETE FROM donor_gifts_payments_credits WHERE fkpayment = " + paymentOf("split"),
        "DELETE FROM donor_gifts_payments_transactions WHERE fkpayment = " + paymentOf("split"),
        "DELETE FROM donor_gifts_payments WHERE giftid = " + giftOf("split"), "DELETE FROM donor_gifts WHERE notes = 'split'"},
       "COMMIT", false},
      {"a gift rolled back", {gift("Cy", "gone", 0, "75")}, "ROLLBACK", false},
      {"two savepoints, the second rolled back",
       {"SAVEPOINT kept", gift("Ann", "kept", 0, "30"), "RELEASE SAVEPOINT kept", "SAVEPOINT undone", gift("Cy", "undone", 0, "20"),
        "UPDATE donor_gifts_payments SET actualamount = 90 WHERE id = " + paymentOf("pledge"), "ROLLBACK TO SAVEPOINT undone"},
       "COMMIT", false},
      {"one statement giving each of many donors a gift: pledges, payments, soft credits, a deleted gift",
       {"WITH d AS (SELECT id, row_number() OVER (ORDER BY id) k FROM donor_donors WHERE display LIKE 'Many %'), g AS (INSERT "
        "INTO donor_gifts (donorid, pledge, acknowledged, deleted, fkmatch, notes) SELECT d.id, (d.k % 3 = 0)::int, (d.k % 4 = "
        "0)::int, (d.k = 7)::int, 0, 'many ' || d.k FROM d RETURNING id, donorid, pledge), p AS (INSERT INTO donor_gifts_payments "
        "(giftid, expecteddate, expectedamount, actualdate, actualamount, receiptnumber, fkmatch) SELECT g.id, timestamp "
        "'2025-03-01', 100 + g.donorid % 7, CASE WHEN g.pledge = 1 AND g.donorid % 2 = 0 THEN NULL ELSE timestamp '2025-03-01' "
        "- g.donorid % 400 * interval '1 day' END, CASE WHEN g.pledge = 1 AND g.donorid % 2 = 0 THEN 0 ELSE 50 + g.donorid % 9 "
        "END, 0, 0 FROM g RETURNING id, giftid) INSERT INTO donor_gifts_payments_credits (fkpayment, creditdonorid, "
        "creditamount) SELECT p.id, " + donor["Bob"] + ", 10 FROM p JOIN g ON g.id = p.giftid WHERE g.donorid % 5 = 0"},
       "COMMIT", false},
      {"constraints set immediate: each statement's donors at once",
       {"SET CONSTRAINTS ALL IMMEDIATE", gift("Cy", "now", 0, "15")}, "COMMIT", true},
  };
  const std::string calls =
      "SELECT COALESCE(SUM(calls), 0) FROM pg_stat_xact_user_functions WHERE funcname IN ('sp_donor_aggregate_rows', "
      "'bv_donor_aggregate_rows_few')";
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_EQ(client.Exec("BEGIN"), "");
    const std::string callsBefore = client.Value(calls);  // the session's counts not yet reported are in it too
    for (const auto& sql : k.statements) ASSERT_EQ(client.Exec(sql), "") << sql;
    EXPECT_EQ(client.Value(calls) != callsBefore, k.rewrittenBefore);
    ASSERT_EQ(client.Exec(k.end), "");
    EXPECT_EQ(client.Value("SELECT COUNT(*) FROM bv_figures_noted"), "0");
    const auto figures = testing_support::StoredFiguresAndRefreshed(database);
    EXPECT_EQ(figures.stored, figures.refreshed);
  }
  EXPECT_EQ(client.Value("SELECT COUNT(*) FROM donor_gifts WHERE notes IN ('gone', 'undone')"), "0");
  EXPECT_EQ(client.Value("SELECT numberdonations || '/' || totaldonations FROM donor_ext_aggregates WHERE fkdonorid = " +
                         donor["Ann"]),
            "1/30.0000");
}

// A statement of many rows is followed through its whole transition tables at once, one of a few
// rows through the look-ups of each; either way, after its commit each gift's received money and
// first received date and every donor's figures are what the full refresh writes. Each statement
// below runs at both sizes (its rows' donors out of 150, each with two gifts, a pledge among them,
// and soft credits to three donors of no gifts of their own).
TEST_F(GiftPgTest, ABulkStatementsRowsAreFollowedAsTheRefreshHasThem) {
  const std::string database = benivo::ConnectionManagerSQL::GetFixedName(Name());
  testing_support::PgClient client(database);
  client.Exec("SET search_path = dbo, public, tsql");
  // The commit rewrites runs of near ids whole: a hundred donors of nothing apart, the credited donors
  // are rewritten only when noted.
  ASSERT_EQ(client.Exec("INSERT INTO donor_donors (display, deleted) SELECT 'Credited ' || k, 0 FROM generate_series(1, 3) k"), "");
  ASSERT_EQ(client.Exec("INSERT INTO donor_donors (display, deleted) SELECT 'Apart ' || k, 0 FROM generate_series(1, 100) k"), "");
  const std::string credited = client.Value("SELECT MIN(id) FROM donor_donors WHERE display LIKE 'Credited %'");
  ASSERT_EQ(client.Exec("WITH d AS (INSERT INTO donor_donors (display, deleted) SELECT 'Bulk ' || k, 0 FROM generate_series(1, 150) k "
                        "RETURNING id), g AS (INSERT INTO donor_gifts (donorid, pledge, acknowledged, deleted, fkmatch, notes) SELECT "
                        "d.id, (k = 2 AND d.id % 3 = 0)::int, 0, 0, 0, 'bulk' FROM d, generate_series(1, 2) k RETURNING id, donorid, "
                        "pledge), p AS (INSERT INTO donor_gifts_payments (giftid, expecteddate, expectedamount, actualdate, "
                        "actualamount, receiptnumber, fkmatch) SELECT g.id, timestamp '2025-03-01', 100, CASE WHEN g.pledge = 1 THEN "
                        "NULL ELSE timestamp '2025-03-01' - g.id % 300 * interval '1 day' END, CASE WHEN g.pledge = 1 THEN 0 ELSE "
                        "20 + g.id % 9 END, 0, 0 FROM g RETURNING id, giftid) INSERT INTO donor_gifts_payments_credits (fkpayment, "
                        "creditdonorid, creditamount) SELECT p.id, " +
                            credited + " + g.id % 7 % 3, 5 FROM p JOIN g ON g.id = p.giftid WHERE g.id % 2 = 0"),
            "");
  ASSERT_EQ(client.Exec("SELECT sp_refresh_donor_aggregates()"), "");
  const std::string first = client.Value("SELECT MIN(id) FROM donor_donors WHERE display LIKE 'Bulk %'");
  // The gifts' stored money and first received date, one line a gift.
  const auto gifts = [&] {
    std::string out;
    for (const auto& row : client.Rows("SELECT id, amount, giftdate FROM donor_gifts ORDER BY id"))
      out += row[0] + " " + row[1] + " " + row[2] + "\n";
    return out;
  };
  struct Case {
    const char* name;
    std::string statement;  // over the gifts of the donors {donors} names
  };
  const std::vector<Case> cases = {
      {"payments inserted (two for some gifts), updated and deleted in one statement",
       "WITH i AS (INSERT INTO donor_gifts_payments (giftid, expecteddate, expectedamount, actualdate, actualamount, receiptnumber, "
       "fkmatch) SELECT g.id, timestamp '2025-05-01', 30, CASE WHEN k = 2 THEN NULL ELSE timestamp '2020-01-01' + g.id % 50 * "
       "interval '1 day' END, 30, 0, 0 FROM donor_gifts g, generate_series(1, 1 + g.id % 2) k WHERE g.id % 3 = 0 AND {donors}), u AS "
       "(UPDATE donor_gifts_payments p SET actualamount = p.actualamount + 7, actualdate = CASE WHEN p.id % 2 = 0 THEN NULL ELSE "
       "p.actualdate END FROM donor_gifts g WHERE g.id = p.giftid AND g.id % 3 = 1 AND {donors}), d AS (DELETE FROM "
       "donor_gifts_payments p USING donor_gifts g WHERE g.id = p.giftid AND g.id % 3 = 2 AND g.id % 2 = 0 AND {donors}) SELECT 1"},
      {"gifts given to the donor before and some marked deleted",
       "UPDATE donor_gifts g SET donorid = g.donorid - 1, deleted = (g.id % 5 = 0)::int WHERE g.id % 3 <> 1 AND g.donorid > " + first +
           " AND {donors}"},
      {"soft credits given to another donor, changed and removed in one statement",
       "WITH u AS (UPDATE donor_gifts_payments_credits c SET creditdonorid = " + credited + " + c.id % 3, creditamount = 9, "
       "excludefromdonationdonoroverallgiving = 1 FROM "
       "donor_gifts_payments p JOIN donor_gifts g ON g.id = p.giftid WHERE p.id = c.fkpayment AND c.id % 2 = 0 AND {donors}), d AS "
       "(DELETE FROM donor_gifts_payments_credits c USING donor_gifts_payments p JOIN donor_gifts g ON g.id = p.giftid WHERE p.id = "
       "c.fkpayment AND c.id % 2 = 1 AND {donors}) SELECT 1"},
      {"gifts deleted with their payments and credits in one statement",
       "WITH x AS (SELECT g.id FROM donor_gifts g WHERE g.id % 3 = 0 AND {donors}), c AS (DELETE FROM donor_gifts_payments_credits c "
       "USING donor_gifts_payments p WHERE p.id = c.fkpayment AND p.giftid IN (SELECT id FROM x)), p AS (DELETE FROM "
       "donor_gifts_payments p WHERE p.giftid IN (SELECT id FROM x)) DELETE FROM donor_gifts g WHERE g.id IN (SELECT id FROM x)"},
  };
  // A few rows (three donors' gifts) and many (every donor's).
  for (const std::string donors : {"g.donorid < 3 + ", "g.donorid < 150 + "}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(k.name) + ", " + donors);
      std::string sql = k.statement;
      for (std::size_t at; (at = sql.find("{donors}")) != std::string::npos;) sql.replace(at, 8, donors + first);
      ASSERT_EQ(client.Exec("BEGIN"), "");
      ASSERT_EQ(client.Exec(sql), "") << sql;
      ASSERT_EQ(client.Exec("COMMIT"), "");
      const std::string kept = gifts();
      const auto figures = testing_support::StoredFiguresAndRefreshed(database);
      EXPECT_EQ(kept, gifts()) << "the gifts' received money";
      EXPECT_EQ(figures.stored, figures.refreshed);
    }
  }
}

// A payment's received money is written onto its gift without a new entry in any gift index (a
// heap-only update: the amount is in none of them and the pages keep room), whether the statement
// is of a few rows or of many; a new gift's save writes its row once, already holding what its
// payment makes of it. The gifts and the figures are then what the full refresh writes.
TEST_F(GiftPgTest, ReceivedMoneyIsWrittenOntoItsGiftAsAHeapOnlyUpdate) {
  const std::string database = benivo::ConnectionManagerSQL::GetFixedName(Name());
  testing_support::PgClient client(database);
  client.Exec("SET search_path = dbo, public, tsql");
  ASSERT_EQ(client.Exec("WITH d AS (INSERT INTO donor_donors (display, deleted) SELECT 'Spread ' || k, 0 FROM generate_series(1, 40) k "
                        "RETURNING id), g AS (INSERT INTO donor_gifts (donorid, pledge, acknowledged, deleted, fkmatch) SELECT d.id, 0, "
                        "0, 0, 0 FROM d, generate_series(1, 50) k RETURNING id) INSERT INTO donor_gifts_payments (giftid, expecteddate, "
                        "expectedamount, actualdate, actualamount, receiptnumber, fkmatch) SELECT g.id, timestamp '2024-03-01', 40, "
                        "timestamp '2024-03-01' - g.id % 90 * interval '1 day', 40, 0, 0 FROM g"),
            "");
  ASSERT_EQ(client.Exec("SELECT sp_refresh_donor_aggregates()"), "");
  ASSERT_EQ(client.Exec("VACUUM FULL donor_gifts"), "") << "the refresh's first write of the gifts, packed at the fill factor";
  const auto gifts = [&] {
    std::string out;
    for (const auto& row : client.Rows("SELECT id, amount, giftdate FROM donor_gifts ORDER BY id")) out += row[0] + " " + row[1] + " " + row[2] + "\n";
    return out;
  };
  struct Case {
    const char* name;
    const char* statement;
    int gifts;  // whose received money the statement changes
  };
  const Case cases[] = {
      {"a payment added to one gift", "INSERT INTO donor_gifts_payments (giftid, expecteddate, expectedamount, actualdate, actualamount, "
       "receiptnumber, fkmatch) SELECT MIN(id), timestamp '2025-06-01', 5, timestamp '2025-06-01', 5, 0, 0 FROM donor_gifts", 1},
      {"a payment added to one gift in twenty, in one statement", "INSERT INTO donor_gifts_payments (giftid, expecteddate, "
       "expectedamount, actualdate, actualamount, receiptnumber, fkmatch) SELECT id, timestamp '2025-06-01', 5, timestamp "
       "'2025-06-01', 5, 0, 0 FROM donor_gifts WHERE id % 20 = 0", 100},
      {"the received amounts of one gift in twenty changed, in one statement", "UPDATE donor_gifts_payments SET actualamount = "
       "actualamount + 1 WHERE giftid % 20 = 10", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The session's counts not yet handed to the server's statistics, read around the statement in
    // its transaction (nothing is handed over before it ends).
    const auto updates = [&] {
      const auto row = client.Rows("SELECT pg_stat_get_xact_tuples_updated('donor_gifts'::regclass), "
                                   "pg_stat_get_xact_tuples_hot_updated('donor_gifts'::regclass)");
      return std::pair<long, long>{std::stol(row.at(0).at(0)), std::stol(row.at(0).at(1))};
    };
    ASSERT_EQ(client.Exec("BEGIN"), "");
    const auto before = updates();
    ASSERT_EQ(client.Exec(c.statement), "");
    const auto after = updates();
    ASSERT_EQ(client.Exec("COMMIT"), "");
    EXPECT_EQ(after.first - before.first, c.gifts) << "gifts written";
    EXPECT_EQ(after.second - before.second, c.gifts) << "of them heap-only";
    const std::string kept = gifts();
    const auto figures = testing_support::StoredFiguresAndRefreshed(database);
    EXPECT_EQ(kept, gifts()) << "the gifts' received money";
    EXPECT_EQ(figures.stored, figures.refreshed);
  }
  // Through the program.
  auto gift = NewGift({{7, 30}, {9, 70}});
  ASSERT_TRUE(Save(*gift)) << LastError();
  const std::string id = std::to_string(gift->Long("GiftId"));
  EXPECT_EQ(client.Value("SELECT g.cmin::text::int < p.cmin::text::int FROM donor_gifts g JOIN donor_gifts_payments p ON p.giftid = "
                         "g.id WHERE g.id = " + id),
            "t")
      << "the gift's row written before its payment and not again";
  EXPECT_EQ(client.Rows("SELECT amount, giftdate FROM donor_gifts WHERE id = " + id),
            (std::vector<std::vector<std::string>>{{"100.0000", "2023-03-01 00:00:00"}}));
  const std::string kept = gifts();
  const auto figures = testing_support::StoredFiguresAndRefreshed(database);
  EXPECT_EQ(kept, gifts()) << "the gifts' received money";
  EXPECT_EQ(figures.stored, figures.refreshed);
}

TEST_F(GiftPgTest, AFailureAtAnyStatementRollsTheWholeActionBack) { EveryFaultLeavesNothingOfTheAction(); }
TEST_F(GiftPgTest, TheDailyRefreshPicksTheProfilesNotRefreshedToday) { TheDailyRefreshPicksTheProfilesNotRefreshedToday(); }

TEST_F(GiftPgTest, ADonorLockOfAnotherLiveProgramRefusesEveryAction) { LiveHolderElsewhereRefusesEveryAction(); }

}  // namespace
}  // namespace donations::testing
