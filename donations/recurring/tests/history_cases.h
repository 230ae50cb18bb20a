// The giving history of recurring profiles on a database, shared by the Jet and the SQL Server
// tests: gifts and payments made under two profiles (received, scheduled, of a deleted gift, on
// the bounds of the current period, at a time of day, without an amount), and what each
// profile's history figures must be; and a profile the gift manager stores new, finds again,
// edits and finds once more. `Base` is the ledger's fixture or its server variant.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "ado/row_reader.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "com/registry.h"
#include "records/DonationManage.h"
#include "recurring/RecurringProfile.h"
#include "recurring/Register.h"

namespace donations::testing {

inline double Day(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return static_cast<double>(sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count() + 25569);
}

template <class Base>
class HistoryTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    benivo::clock::SetNowForTesting(Day(2024, 3, 15) + 10.0 / 24);
    this->Sql("INSERT INTO donor_donors (display) VALUES ('Lee, Ann')");
    donor = this->Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
  }
  void TearDown() override {
    benivo::clock::SetNowForTesting(std::nullopt);
    Base::TearDown();
  }
  std::int32_t Gift(bool deleted = false) {
    this->Sql("INSERT INTO donor_gifts (DonorId, pledge, deleted) VALUES (" + std::to_string(donor) + ", 0, " +
              host::Sql(com::Variant(deleted), benivo::icBOOLEAN) + ")");
    return this->Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  }
  // A payment of `gift` under `profile`; `when` 0 for a scheduled one, `amount` Null for none.
  std::int32_t Payment(std::int32_t gift, std::int32_t profile, double when, const com::Variant& amount) {
    const std::string date = when == 0 ? "NULL" : host::Sql(com::Variant(com::Date{when}), benivo::icDATE);
    const std::string money = amount.IsNull() ? "NULL" : host::Sql(amount, benivo::icNUMBER);
    this->Sql("INSERT INTO donor_gifts_payments (giftId, FKRecurringProfileId, expectedDate, expectedAmount, actualDate, "
              "actualAmount) VALUES (" + std::to_string(gift) + ", " + std::to_string(profile) + ", " +
              host::Sql(com::Variant(com::Date{Day(2024, 3, 1)}), benivo::icDATE) + ", 50, " + date + ", " + money + ")");
    return this->Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32();
  }
  com::ComPtr<RecurringProfile> Profile(std::int32_t id, double amount, double from, double to) {
    auto p = com::MakeObject<RecurringProfile>();
    p->SetId(com::Variant(id));
    p->Set("Amount", com::Variant(amount));
    p->Set("CurrentPeriodStart", com::Variant(com::Date{from}));
    p->Set("CurrentPeriodEnd", com::Variant(com::Date{to}));
    return p;
  }
  static std::int64_t Cents(com::Currency c) { return c.scaled / 100; }
  std::vector<std::int32_t> PaymentIds(com::Variant rs) {
    std::vector<std::int32_t> ids;
    ado::RowReader rows(rs, false);
    for (; !rows.AtEnd(); rows.MoveNext()) ids.push_back(rows.Value("paymentId").ToInt32());
    return ids;
  }

  // Every figure of two profiles' histories, from one read each.
  // A new profile stored by the gift manager, found again with its period and history, edited
  // and found once more: one row throughout, under the same id.
  void CheckStoredThroughTheGiftManager() {
    RegisterRecurringClasses(com::ClassRegistry::Instance());
    auto manage = com::MakeObject<DonationManage>();
    com::Variant p = manage->GetNewRecurringProfile(com::Variant(donor));
    EXPECT_TRUE(com::Get(p, "IsNew").ToBool());
    EXPECT_FALSE(com::Get(p, "IsDirty").ToBool());
    EXPECT_EQ(com::Get(p, "FrequencyText").ToString(), "Unknown");
    com::Put(p, "Name", "Monthly gift");
    com::Put(p, "Frequency", 3);
    com::Put(p, "Amount", 25.5);
    com::Put(p, "StartDate", com::Date{Day(2024, 1, 31)});
    ASSERT_TRUE(manage->UpdateRecurringProfile(p, com::Variant(false)));
    const std::int32_t id = com::Get(p, "id").ToInt32();
    ASSERT_GT(id, 0);
    EXPECT_FALSE(com::Get(p, "IsNew").ToBool());
    EXPECT_FALSE(com::Get(p, "IsDirty").ToBool());
    Payment(Gift(), id, Day(2024, 3, 2), com::Variant(25.5));

    com::Variant loaded = manage->GetRecurringProfile(com::Variant(id));
    ASSERT_TRUE(loaded.IsObject() && !loaded.IsNothing());
    EXPECT_EQ(com::Get(loaded, "id").ToInt32(), id);
    EXPECT_FALSE(com::Get(loaded, "IsNew").ToBool());
    // Its stored values went in through their setters: a loaded profile reports changes.
    EXPECT_TRUE(com::Get(loaded, "IsDirty").ToBool());
    EXPECT_EQ(com::Get(loaded, "Name").ToString(), "Monthly gift");
    EXPECT_EQ(com::Get(loaded, "FrequencyText").ToString(), "Monthly");
    EXPECT_EQ(com::Get(loaded, "StatusText").ToString(), "Active");
    EXPECT_EQ(com::Get(loaded, "CurrentPeriodStart").ToDate().days, Day(2024, 2, 29));
    EXPECT_EQ(com::Get(loaded, "CurrentPeriodEnd").ToDate().days, Day(2024, 3, 30));
    EXPECT_EQ(com::Get(loaded, "CurrentPeriodExpected").ToCurrency().scaled, 255000);
    EXPECT_EQ(com::Get(loaded, "CurrentPeriodReceived").ToCurrency().scaled, 255000);
    EXPECT_EQ(com::Get(loaded, "CurrentPeriodOutstanding").ToCurrency().scaled, 0);

    com::Put(loaded, "Name", "Monthly gift, raised");
    com::Put(loaded, "Amount", 30);
    ASSERT_TRUE(manage->UpdateRecurringProfile(loaded, com::Variant(false)));
    EXPECT_EQ(com::Get(loaded, "id").ToInt32(), id);
    EXPECT_FALSE(com::Get(loaded, "IsDirty").ToBool());
    com::Variant again = manage->GetRecurringProfile(com::Variant(id));
    ASSERT_TRUE(again.IsObject() && !again.IsNothing());
    EXPECT_EQ(com::Get(again, "Name").ToString(), "Monthly gift, raised");
    EXPECT_EQ(com::Get(again, "Amount").ToCurrency().scaled, 300000);
    EXPECT_EQ(this->Scalar("SELECT COUNT(*) FROM donor_recurring_donation_profiles").ToInt32(), 1);
  }
  void CheckHistories() {
    const std::int32_t a = Gift(), deleted = Gift(true), c = Gift();
    const std::int32_t onEnd = Payment(a, 41, Day(2024, 3, 31), com::Variant(20));
    const std::int32_t after = Payment(a, 41, Day(2024, 4, 1), com::Variant(30));
    const std::int32_t onStart = Payment(a, 41, Day(2024, 3, 1), com::Variant(10.25));
    Payment(a, 41, 0, com::Variant(99));                          // scheduled: counts nowhere
    Payment(deleted, 41, Day(2024, 3, 10), com::Variant(500));     // of a deleted gift
    const std::int32_t early1 = Payment(c, 41, Day(2024, 1, 5), com::Variant(5));
    const std::int32_t early2 = Payment(c, 41, Day(2024, 1, 5), com::Variant(7));
    const std::int32_t evening = Payment(c, 41, Day(2024, 3, 20) + 0.75, com::Variant(4));  // 18:00
    Payment(c, 42, Day(2024, 3, 2), com::Variant(80));             // another profile
    Payment(c, 42, Day(2024, 3, 2), com::Variant(1));

    auto p = Profile(41, 50, Day(2024, 3, 1), Day(2024, 3, 31));
    com::Variant v(p);
    EXPECT_TRUE(com::Get(v, "hasDonations").ToBool());
    EXPECT_EQ(Cents(com::Get(v, "TotalReceived").ToCurrency()), 7625);            // 20 + 30 + 10.25 + 5 + 7 + 4
    EXPECT_EQ(Cents(com::Get(v, "CurrentPeriodReceived").ToCurrency()), 3425);    // 20 + 10.25 + 4
    EXPECT_EQ(Cents(com::Get(v, "CurrentPeriodOutstanding").ToCurrency()), 1575);
    EXPECT_EQ(com::Get(v, "FirstPaymentDate").ToDate().days, Day(2024, 1, 5));
    EXPECT_EQ(com::Get(v, "LastPaymentDate").ToDate().days, Day(2024, 4, 1));
    // Newest first, the higher payment first on one day; scheduled and deleted ones absent.
    EXPECT_EQ(PaymentIds(com::Get(v, "donationRecordSet")),
              (std::vector<std::int32_t>{after, onEnd, evening, onStart, early2, early1}));
    // Loaded once: a later change of the period leaves the figures.
    com::Put(v, "CurrentPeriodEnd", com::Date{Day(2024, 3, 30)});
    EXPECT_EQ(Cents(com::Get(v, "CurrentPeriodReceived").ToCurrency()), 3425);

    // More received than expected: nothing outstanding.
    auto q = Profile(42, 25, Day(2024, 3, 1), Day(2024, 3, 31));
    EXPECT_EQ(Cents(q->CurrentPeriodReceived()), 8100);
    EXPECT_EQ(q->CurrentPeriodOutstanding().scaled, 0);
    EXPECT_EQ(q->FirstPaymentDate().days, Day(2024, 3, 2));
    EXPECT_EQ(q->LastPaymentDate().days, Day(2024, 3, 2));

    // No counted payment: the whole expected amount is outstanding, and there is no record set.
    auto none = Profile(43, 25, Day(2024, 3, 1), Day(2024, 3, 31));
    EXPECT_FALSE(none->HasDonations());
    EXPECT_EQ(Cents(none->CurrentPeriodOutstanding()), 2500);
    EXPECT_TRUE(none->DonationRecordSet().IsNothing());
    EXPECT_EQ(none->FirstPaymentDate().days, 0);

    // A counted payment whose amount is no number fails the read that started the load.
    Payment(c, 44, Day(2024, 3, 21), com::Variant::Null());
    auto noAmount = Profile(44, 25, Day(2024, 3, 1), Day(2024, 3, 31));
    EXPECT_THROW(noAmount->TotalReceived(), com::ComError);
  }

  std::int32_t donor = 0;
};

}  // namespace donations::testing
