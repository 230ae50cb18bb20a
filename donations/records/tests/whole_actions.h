// What holds for every gift action on either engine (the Jet file of gift_save_test.cpp, the
// PostgreSQL database of gifts_pg_test.cpp): a statement failing at any step of it leaves
// nothing of it and no lock row behind, and a donor lock held by another live program refuses
// it without writing anything (a gift given to another donor is refused while the donor it
// leaves is locked); and the daily refresh of recurring profiles picks the active profiles whose
// period was last worked out on another day than today, whatever the time of day.
#pragma once

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/error.h"
#include "fixture.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "records/DonationFunds.h"
#include "testing/lock_holder_process.h"

namespace donations::testing {

class WholeActionFixture : public GiftFixture {
 protected:
  struct Operation {
    const char* name;
    std::function<bool()> run;
  };

  std::vector<std::int32_t> Snapshot() {
    return {Count("donor_gifts"), Count("donor_gifts_payments"), Count("donor_gifts_payments_transactions"),
            Count("donor_gifts_payments_credits"), Count("donor_mailing_lists"), Count("history"),
            Count("donor_gifts", "notes = 'edited'"), Count("donor_gifts", "notes = 'listed'"),
            Count("donor_gifts", "deleted <> 0"), Count("donor_gifts", "DonorId = " + std::to_string(other))};
  }

  com::ComPtr<Donation> GiftWithEverything() {
    auto g = NewGift({{7, 30}, {9, 70}});
    g->SetByName("AcknowledgedMailingList", com::Variant(true));
    auto credit = manage->GetNewPaymentCredit(com::Variant(0));
    com::Put(credit, "CreditDonorId", other);
    com::Put(credit, "CreditAmount", 20);
    com::Call(g->PaymentCredits(), "Add", credit, com::Missing());
    return g;
  }

  // Every action on a stored gift `keptId`, and the new gifts they make, as one run each.
  std::vector<Operation> Operations(std::int32_t keptId) {
    auto edited = [this, keptId] {
      auto g = Load(keptId);
      g->SetByName("Notes", com::Variant("edited"));
      g->AddFund(com::Variant(7), com::Variant(3));
      g->SetByName("AcknowledgedMailingList", com::Variant(true));
      return g;
    };
    // One record through every failed try: each leaves it unsaved, so the try that works stores it.
    auto retried = GiftWithEverything();
    return {
        {"insert", [this, retried] { return Save(*retried) && Count("donor_gifts", "id = " + std::to_string(retried->Long("GiftId"))) == 1; }},
        {"edit", [this, edited] { auto g = edited(); return Save(*g); }},
        {"list of a new gift and an edit",
         [this, keptId] {
           auto list = com::MakeObject<Donations>();
           auto fresh = GiftWithEverything();
           auto changed = Load(keptId);
           changed->SetByName("Notes", com::Variant("listed"));
           com::Call(com::Variant(list.get()), "Add", com::Variant(fresh.get()), com::Missing());
           com::Call(com::Variant(list.get()), "Add", com::Variant(changed.get()), com::Missing());
           const auto gifts = Count("donor_gifts");
           manage->UpdateDonations(com::Variant(list.get()), com::Variant(false));
           return Count("donor_gifts") == gifts + 1 && Count("donor_gifts", "notes = 'listed'") == 1;
         }},
        {"credit written alone",
         [this, keptId] {
           com::Variant credit = manage->GetNewPaymentCredit(com::Variant(Load(keptId)->Long("PaymentId")));
           com::Put(credit, "CreditDonorId", other);
           com::Put(credit, "CreditAmount", 1);
           const auto credits = Count("donor_gifts_payments_credits");
           manage->UpdatePaymentCredit(credit);
           return Count("donor_gifts_payments_credits") == credits + 1;
         }},
        {"delete",
         [this, keptId] {
           try {
             return manage->DeleteGift(keptId, false, false, true, true);
           } catch (const com::ComError&) {
             return false;
           }
         }},
        {"restore",
         [this, keptId] {
           try {  // like the delete, a failing statement reaches the caller
             return manage->Restore(com::Variant(keptId), com::Variant(false));
           } catch (const com::ComError&) {
             return false;
           }
         }},
        // Last: the gift is the other donor's afterwards. The donor it leaves is locked too.
        {"given to another donor",
         [this, keptId] {
           auto g = Load(keptId);
           g->SetByName("DonorId", com::Variant(other));
           return Save(*g);
         }},
    };
  }

  // Every statement of each action in turn is made to fail (the donors' totals among them on
  // SQL Server): nothing of the action stays stored, no lock row is left, and the run without
  // a fault does it all.
  void EveryFaultLeavesNothingOfTheAction() {
    app->donor->donors->writeThrough = faulty;
    auto kept = NewGift({{9, 5}});
    ASSERT_TRUE(Save(*kept));
    for (const auto& op : Operations(kept->Long("GiftId"))) {
      const auto before = Snapshot();
      for (int n = 1;; ++n) {
        faulty->failAt = n;
        faulty->executes = 0;
        const bool done = op.run();
        faulty->failAt = 0;
        if (faulty->executes < n) {  // every statement has failed once: the last run had no fault
          EXPECT_TRUE(done) << op.name;
          EXPECT_NE(Snapshot(), before) << op.name;
          EXPECT_GE(n, 2) << op.name;
          break;
        }
        EXPECT_FALSE(done) << op.name << " statement " << n;
        EXPECT_EQ(Snapshot(), before) << op.name << " statement " << n;
        EXPECT_EQ(Count("INTERNAL_locks"), 0) << op.name << " statement " << n;
      }
    }
    app->donor->donors->writeThrough = nullptr;
  }

  // The same database opened by a second document, as another program opens it.
  virtual com::ComPtr<benivo::DocumentProvider> OpenAgain() = 0;

  // Another program (a child process with a document of its own) holds the donor's lock. Every
  // action is refused, writes nothing and leaves that program's row; once that program has
  // gone its row is stale and every action goes through.
  // Another live program holding the lock of donor `donorId` until the test kills it.
  std::unique_ptr<testing_support::LockHolderProcess> HoldDonorElsewhere(std::int32_t donorId) {
    return std::make_unique<testing_support::LockHolderProcess>([&](const std::function<void(bool)>& hold) {
      auto elsewhere = OpenAgain();
      com::Variant message(std::string("held"));
      com::Variant lock = com::Call(com::Variant(elsewhere.get()), "GetLock", std::string("donor"), donorId, message);
      hold(com::Get(lock, "Locked").ToBool());
    });
  }

  void LiveHolderElsewhereRefusesEveryAction() {
    auto kept = NewGift({{9, 5}});
    ASSERT_TRUE(Save(*kept));
    auto held = HoldDonorElsewhere(donor);
    auto& holder = *held;
    ASSERT_TRUE(holder.Holding());
    const auto ops = Operations(kept->Long("GiftId"));
    for (const auto& op : ops) {
      if (std::string(op.name) == "restore") continue;  // needs the delete first
      const auto before = Snapshot();
      app->shell->errors.clear();
      EXPECT_FALSE(op.run()) << op.name;
      EXPECT_NE(LastError().find("currently being edited by"), std::string::npos) << op.name << ": " << LastError();
      EXPECT_EQ(Snapshot(), before) << op.name;
      EXPECT_EQ(Count("INTERNAL_locks"), 1) << op.name;
      EXPECT_EQ(Count("INTERNAL_locks", "[process] = " + std::to_string(holder.Pid())), 1) << op.name;
    }
    holder.Kill();
    for (const auto& op : ops) EXPECT_TRUE(op.run()) << op.name << " after the holder has gone";
    EXPECT_EQ(Count("INTERNAL_locks"), 0);
  }

  // Profiles saved at different moments (the save stamps the refresh time), one of them with its
  // stamp taken away; the automatic refresh then rewrites exactly those an independent reading of
  // the stamps picks: status 1, and no stamp or one of another day (a year ago on the same date
  // too). The clock stands at noon of 15 March 2023.
  void TheDailyRefreshPicksTheProfilesNotRefreshedToday() {
    const double now = 45000.5;
    struct Row {
      const char* name;
      std::int32_t status;
      double savedAt;
    };
    const Row rows[] = {{"Zo\xC3\xAB's monthly", 1, 44999.95},   // late yesterday
                        {"Ann \"weekly\"", 1, 45000.1},          // early today
                        {"Bob", 1, 45000.4},                      // today, stamp cleared below
                        {"Cyd", 2, 44999.5},                      // not active
                        {"Dee", 1, 44635.5},                      // the same date a year ago
                        {"\xC3\x89mile", 1, 45000.0}};           // midnight today
    for (const Row& r : rows) {
      benivo::clock::SetNowForTesting(r.savedAt);
      com::Variant p = manage->GetNewRecurringProfile(com::Variant(donor));
      com::Put(p, "Name", std::string(r.name));
      com::Put(p, "Frequency", 3);
      com::Put(p, "StartDate", com::Date{44927});  // 1 January 2023
      com::Put(p, "Amount", 25);
      com::Put(p, "Status", r.status);
      ASSERT_TRUE(manage->UpdateRecurringProfile(p, com::Variant(false))) << LastError();
    }
    benivo::clock::SetNowForTesting(now);
    Sql("UPDATE donor_recurring_donation_profiles SET CurrentPeriodLastUpdate = NULL WHERE [name] = 'Bob'");
    auto stamps = [&] {
      std::map<std::string, std::pair<std::int32_t, double>> out;  // name: status, stamp (-1 none)
      for (const Row& r : rows) {
        const std::string where = " FROM donor_recurring_donation_profiles WHERE id = " +
                                  Scalar("SELECT MIN(id) FROM donor_recurring_donation_profiles WHERE [name] = " +
                                         benivo::modCommon::VToSQL(com::Variant(std::string(r.name)), benivo::icSTRING))
                                      .ToDisplayString();
        const com::Variant stamp = Scalar("SELECT CurrentPeriodLastUpdate" + where);
        out[r.name] = {Scalar("SELECT Status" + where).ToInt32(), stamp.IsNull() ? -1.0 : stamp.ToDate().days};
      }
      return out;
    };
    const auto before = stamps();
    ASSERT_EQ(before.at("Bob").second, -1.0);
    std::map<std::string, double> want;
    for (const auto& [name, row] : before)
      want[name] = row.first == 1 && (row.second < 0 || std::floor(row.second) != std::floor(now)) ? now : row.second;
    const com::Variant none = com::Missing();
    manage->UpdateRecurringProfilesCurrentPeriod(none, none, none, none);
    EXPECT_TRUE(app->shell->errors.empty()) << LastError();
    std::map<std::string, double> got;
    for (const auto& [name, row] : stamps()) got[name] = row.second;
    EXPECT_EQ(got, want);
    EXPECT_EQ(want.at("Dee"), now);  // the oracle itself: a year-old stamp is refreshed
    EXPECT_EQ(want.at("\xC3\x89mile"), 45000.0);
    EXPECT_EQ(doc->Setting("RecurringProfilesLastUpdate").ToString(), "3/15/2023");
  }
};

}  // namespace donations::testing
