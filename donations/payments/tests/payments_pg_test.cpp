// Payments and payment attributes on a SQL Server database (the test run's PostgreSQL server
// behind the provider): a payment with its card number saved and loaded again, a payment
// type's change clearing what it gave up, and the honorarium lists' joins.
#include <gtest/gtest.h>

#include <functional>

#include "com/error.h"
#include "com/late.h"
#include "datastore/ConnectionManagerSQL.h"
#include "ledger/AccountingManage.h"
#include "payments/Attributes.h"
#include "payments_fixture.h"
#include "server_fixture.h"
#include "testing/stored_figures.h"

namespace donations {
namespace {

class PaymentsPgTest : public testing::OnServer<testing::PaymentsFixture> {
 protected:
  std::int32_t ServerGift() {
    Sql("INSERT INTO donor_donors (display) VALUES ('Jane Doe')");
    const std::int32_t donorId = Scalar("SELECT MAX(id) FROM donor_donors").ToInt32();
    Sql("INSERT INTO donor_gifts (DonorId, pledge, FKFund, created) VALUES (" + std::to_string(donorId) +
        ", 0, 1, '1/2/2021')");
    return Scalar("SELECT MAX(Id) FROM donor_gifts").ToInt32();
  }
};

TEST_F(PaymentsPgTest, APaymentGoesAndComesBack) {
  const std::int32_t gift = ServerGift();
  auto list = NewList();
  auto p = list->AddPayment(com::Missing());
  p->Set(Payment::kTypeId, com::Variant(std::int16_t{2}));
  p->Set(Payment::kExpectedAmount, com::Variant(19.99));
  p->Set(Payment::kActualAmount, com::Variant(19.99));
  p->SetExpectedDate(com::Variant("3/3/2021").ToDate());
  p->SetActualDate(com::Variant("3/4/2021").ToDate());
  p->SetCardNumber("4111111111111111");
  p->Set(Payment::kCheckNumber, com::Variant("kept out"));
  p->SetHistoryRecord(com::Variant(true));
  list->Save(com::Variant(gift));
  EXPECT_EQ(Column(p->id(), "creditAccountNumber").ToString().rfind("bvsec1:", 0), 0u);
  EXPECT_EQ(Column(p->id(), "checkNumber").ToString(), "");
  auto loaded = NewList();
  loaded->Load(gift, com::Missing());
  ASSERT_EQ(loaded->payments().size(), 1u);
  Payment& back = *loaded->payments()[0];
  EXPECT_EQ(back.CardNumber(), "4111111111111111");
  EXPECT_EQ(back.Get(Payment::kActualAmount).ToCurrency().scaled, 199900);
  EXPECT_DOUBLE_EQ(back.ActualDate().RawDate().days, com::Variant("3/4/2021").ToDate().days);
  EXPECT_FALSE(back.Get(Payment::kPledge).ToBool());
  // Every save on SQL Server refreshes the donor's stored giving, with or without history.
  EXPECT_EQ(donor->manage->refreshed.size(), 1u);
  back.SetHistoryRecord(com::Variant(false));
  loaded->Save(com::Missing());
  EXPECT_EQ(donor->manage->refreshed.size(), 2u);
}

// Turning a received pledge payment back into an expected one refreshes the server's figures of
// its donor in its own transaction: when the last of its refreshes fails, the payment stays
// received.
TEST_F(PaymentsPgTest, AFailedFiguresRefreshLeavesAPledgePaymentReceived) {
  auto manage = com::MakeObject<AccountingManage>();
  const auto receivedPledge = [&] {
    const std::int32_t gift = ServerGift();
    Sql("UPDATE donor_gifts SET pledge = 1 WHERE Id = " + std::to_string(gift));
    Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
        "checkNumber, receipt, FKreceiptGroup) VALUES (" + std::to_string(gift) +
        ", 3, '1/2/2021', '1/2/2021', 100, 80, '101', 1, 4)");
    return std::make_pair(gift, Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32());
  };
  const auto [first, firstPayment] = receivedPledge();
  donor->manage->refreshed.clear();
  manage->RemovePledgePayment(first, firstPayment);
  const std::size_t refreshes = donor->manage->refreshed.size();
  ASSERT_GT(refreshes, 0u);
  const auto [gift, payment] = receivedPledge();
  donor->manage->refreshed.clear();
  donor->manage->failRefresh = true;
  donor->manage->failAfter = refreshes - 1;
  EXPECT_THROW(manage->RemovePledgePayment(gift, payment), com::ComError);
  EXPECT_EQ(Column(payment, "actualAmount").ToInt32(), 80);
  EXPECT_EQ(Column(payment, "checkNumber").ToString(), "101");
  donor->manage->failRefresh = false;
  manage->RemovePledgePayment(gift, payment);
  EXPECT_EQ(Column(payment, "actualAmount").ToInt32(), 0);
}

// A matching gift kept but unlinked: on SQL Server the matching donor's stored figures are
// refreshed before the pledge donor's, after the payment's saves.
TEST_F(PaymentsPgTest, AnUnlinkedMatchingGiftsDonorIsRefreshedBeforeThePledgeDonor) {
  auto manage = com::MakeObject<AccountingManage>();
  const std::int32_t gift = ServerGift(), matching = ServerGift();
  const std::int32_t pledgeDonor = Scalar("SELECT DonorId FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToInt32();
  const std::int32_t matchingDonor =
      Scalar("SELECT DonorId FROM donor_gifts WHERE Id = " + std::to_string(matching)).ToInt32();
  Sql("UPDATE donor_gifts SET pledge = 1 WHERE Id = " + std::to_string(gift));
  Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, expectedDate, actualDate, expectedAmount, actualAmount, "
      "FKMatch) VALUES (" + std::to_string(gift) + ", 3, '1/2/2021', '1/2/2021', 100, 80, " + std::to_string(matching) + ")");
  const std::int32_t payment = Scalar("SELECT MAX(Id) FROM donor_gifts_payments").ToInt32();
  Sql("UPDATE donor_gifts SET FKMatch = " + std::to_string(payment) + " WHERE Id = " + std::to_string(matching));
  donation->dialogs->match->answer = com::Variant(true);
  donation->dialogs->match->deleteAction = 1;
  donor->manage->refreshed.clear();
  manage->RemovePledgePayment(gift, payment);
  EXPECT_EQ(Scalar("SELECT FKMatch FROM donor_gifts WHERE Id = " + std::to_string(matching)).ToInt32(), 0);
  const auto& refreshed = donor->manage->refreshed;
  ASSERT_GE(refreshed.size(), 2u);
  EXPECT_EQ(refreshed[refreshed.size() - 2], matchingDonor);
  EXPECT_EQ(refreshed.back(), pledgeDonor);
}

// With the donors module writing no figures (its double only counts the asks), the server's own
// triggers keep them through the payments' saves: a pledge of three expected payments, the first
// received, the second received too, then the third deleted; after each save every stored figure
// is what a full refresh writes, and the pledge's figures are its donor's.
TEST_F(PaymentsPgTest, EveryPaymentSaveLeavesTheFiguresAsTheRefreshWritesThem) {
  const std::int32_t gift = ServerGift();
  Sql("UPDATE donor_gifts SET pledge = 1 WHERE Id = " + std::to_string(gift));
  const std::string donorId = Scalar("SELECT DonorId FROM donor_gifts WHERE Id = " + std::to_string(gift)).ToDisplayString();
  const std::string database = benivo::ConnectionManagerSQL::GetFixedName(testing_support::TestDatabaseName(
      ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()));
  auto list = NewList();
  for (const char* due : {"3/3/2021", "4/3/2021", "5/3/2021"}) {
    auto p = list->AddPayment(com::Missing());
    p->Set(Payment::kTypeId, com::Variant(std::int16_t{2}));
    p->Set(Payment::kExpectedAmount, com::Variant(50));
    p->SetExpectedDate(com::Variant(due).ToDate());
  }
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* figures;  // TotalPledged, TotalReceivedPledge, TotalOutstandingPledge, NumberPledges, TotalDonations
  };
  const auto payment = [&](std::size_t i) { return list->payments()[i]; };
  const Step steps[] = {
      {"three payments expected", [] {}, "150.0000|0.0000|150.0000|1|0.0000"},
      {"the first received",
       [&] {
         payment(0)->Set(Payment::kActualAmount, com::Variant(50));
         payment(0)->SetActualDate(com::Variant("3/4/2021").ToDate());
       },
       "150.0000|50.0000|100.0000|1|50.0000"},
      {"the second received with less",
       [&] {
         payment(1)->Set(Payment::kActualAmount, com::Variant(30));
         payment(1)->SetActualDate(com::Variant("4/4/2021").ToDate());
       },
       "150.0000|80.0000|50.0000|1|80.0000"},
      {"the third deleted", [&] { list->DeletePayment(com::Variant(3)); }, "100.0000|80.0000|0.0000|1|80.0000"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    list->Save(com::Variant(gift));
    const auto figures = testing_support::StoredFiguresAndRefreshed(database);
    EXPECT_EQ(figures.stored, figures.refreshed);
    EXPECT_EQ(Scalar("SELECT CONCAT(TotalPledged, '|', TotalReceivedPledge, '|', TotalOutstandingPledge, '|', NumberPledges, "
                     "'|', TotalDonations) FROM donor_ext_aggregates WHERE FKDonorId = " + donorId)
                  .ToDisplayString(),
              s.figures);
  }
  EXPECT_TRUE(app->shell->errors.empty()) << app->shell->errors.front().message;
}

TEST_F(PaymentsPgTest, PaymentTypesAndHonorariums) {
  auto manage = com::MakeObject<AttributeManage>();
  EXPECT_EQ(com::Get(manage->GetPaymentTypes(com::Missing()), "Count").ToInt32(), 9);
  const std::int32_t gift = ServerGift();
  Sql("INSERT INTO donor_gifts_payments (giftId, paymentType, checkNumber, actualDate) VALUES (" + std::to_string(gift) +
      ", 3, '101', '1/5/2021')");
  auto check = manage->LoadPaymentType(3);
  check->SetFieldsString("2");
  EXPECT_TRUE(manage->UpdatePaymentType(com::Variant(check)));
  EXPECT_EQ(Scalar("SELECT checkNumber FROM donor_gifts_payments").ToString(), "");
  Sql("INSERT INTO donor_list_honorariums ([value], visible) VALUES ('Tribute', 1)");
  const std::int32_t h = Scalar("SELECT MAX(id) FROM donor_list_honorariums").ToInt32();
  Sql("UPDATE donor_gifts SET FKHonorarium = " + std::to_string(h));
  EXPECT_TRUE(manage->AddToNotifyList(com::Variant(Scalar("SELECT MAX(id) FROM donor_donors").ToInt32()), com::Variant(h)).ToInt32() > 0);
  com::Variant both = manage->GetHonorariums(com::Missing(), com::Variant(true), com::Variant(true));
  ASSERT_EQ(com::Get(both, "Count").ToInt32(), 1);
  EXPECT_DOUBLE_EQ(com::Get(com::Get(both, "Item", 1), "LastDonation").ToDate().days, com::Variant("1/5/2021").ToDate().days);
  EXPECT_TRUE(manage->DeleteHonorarium(manage->GetHonorarium(com::Variant(h))));
  EXPECT_EQ(Count("donor_list_honorariums_notify"), 0);
  EXPECT_TRUE(app->shell->errors.empty()) << app->shell->errors.front().message;
}

}  // namespace
}  // namespace donations
