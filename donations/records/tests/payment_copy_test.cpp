// Copying a payment before a dialog and putting it back when the dialog is cancelled: values
// and ledger rows come back, the live payment keeps its key and parent, rows the dialog added
// are dropped, and rows the snapshot brings back leave the removed list.
#include <gtest/gtest.h>

#include "com/enum.h"
#include "com/late.h"
#include "com/registry.h"
#include "doubles.h"
#include "ledger/InternalRecord.h"
#include "procedures/accessors.h"

namespace donations::testing {
namespace {

using com::Variant;

class PaymentCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = giftdoubles::InstallApp();
    manage = app->donation->manage;
  }
  void TearDown() override { benivo::modQuorvane::SetApplication(nullptr); }
  Variant Row(std::int32_t id, std::int32_t fund, double amount, bool isNew) {
    Variant row = com::Call(app->donation->accounting, "GetNewTransaction");
    com::Put(row, "id", id);
    com::Put(row, "FundId", fund);
    com::Put(row, "Amount", amount);
    com::Put(row, "DebitAccount", 11);
    SetRecordIsNew(row, Variant(isNew));
    com::Put(row, "IsDirty", false);
    return row;
  }
  static std::vector<std::string> Rows(const Variant& payment) {
    std::vector<std::string> out;
    com::ForEach(com::Get(payment, "Transactions"), [&](const Variant& r) {
      out.push_back(std::to_string(com::Get(r, "id").ToInt32()) + ":" + std::to_string(com::Get(r, "FundId").ToInt32()) + ":" +
                    com::Get(r, "Amount").ToString());
    });
    return out;
  }
  com::ComPtr<giftdoubles::App> app;
  com::ComPtr<DonationManage> manage;
};

TEST_F(PaymentCopyTest, ACancelledDialogLeavesThePaymentAsItWas) {
  Variant live(com::CreateObject("Donations.Payment"));
  Variant parent(com::CreateObject("Donations.Payment"));
  com::Put(live, "id", 40);
  com::Put(live, "GiftId", 9);
  com::PutRef(live, "Parent", parent);
  com::Put(live, "actualAmount", 100);
  com::Put(live, "ExpectedAmount", 120);
  com::Put(live, "checkNumber", "1001");
  Variant txs = com::Get(live, "Transactions");
  for (auto [id, fund, amount] : {std::tuple{5, 7, 60.0}, std::tuple{6, 9, 40.0}}) {
    Variant key(id);
    com::Call(txs, "Add", Row(id, fund, amount, false), com::Ref(key));
  }
  Variant snapshot = manage->CopyPayment(live);
  EXPECT_EQ(com::Get(snapshot, "id").ToInt32(), 40);
  EXPECT_EQ(com::Get(snapshot, "GiftId").ToInt32(), 0);  // not copied
  EXPECT_EQ(com::Get(snapshot, "Parent").RawDispatch(), parent.RawDispatch());
  EXPECT_EQ(Rows(snapshot), Rows(live));
  EXPECT_FALSE(com::Get(com::Call(com::Get(snapshot, "Transactions"), "Item", 1), "IsNew").ToBool());
  EXPECT_FALSE(com::Get(com::Call(com::Get(snapshot, "Transactions"), "Item", 1), "IsDirty").ToBool());
  // The dialog: the amount preset, one stored row removed, one new row added.
  com::Put(live, "actualAmount", com::Get(live, "ExpectedAmount"));
  com::Call(txs, "Remove", 2);
  Variant zero(0);
  com::Call(txs, "Add", Row(0, 12, 20, true), com::Ref(zero));
  com::Put(com::Call(txs, "Item", 1), "Amount", 80);
  EXPECT_EQ(com::Get(com::Call(com::Get(snapshot, "Transactions"), "Item", 1), "Amount").ToString(), "60");
  manage->RevertPayment(live, snapshot);
  EXPECT_EQ(com::Get(live, "actualAmount").ToString(), "100");
  EXPECT_EQ(com::Get(live, "id").ToInt32(), 40);
  EXPECT_EQ(com::Get(live, "GiftId").ToInt32(), 9);
  EXPECT_EQ(com::Get(live, "Parent").RawDispatch(), parent.RawDispatch());
  EXPECT_EQ(Rows(live), (std::vector<std::string>{"5:7:60", "6:9:40"}));
  EXPECT_EQ(com::Get(com::Get(live, "Transactions"), "DeletedItems").RawDispatch() != nullptr, true);
  EXPECT_EQ(com::Get(com::Get(com::Get(live, "Transactions"), "DeletedItems"), "Count").ToInt32(), 0);
}

// The snapshot carries the payment's fifty members (its parent by reference) and leaves the
// gift's own links and the working figures at a new payment's values; putting it back restores
// those fifty, the parent excepted, and leaves the rest as the dialog left them.
TEST_F(PaymentCopyTest, TheSnapshotCarriesTheFiftyMembersAndNoOthers) {
  static const char* const kCopied[] = {
      "Acknowledged", "AcknowledgedDate", "actualAmount", "ActualDate", "checkDate", "checkNumber", "CreditAccountNumber",
      "creditBillingAddress", "creditBillingCity", "creditBillingState", "creditBillingZip", "CreditExpiresMonth",
      "CreditExpiresYear", "creditNameOnCard", "creditTypeId", "Deleted", "Description", "equipmentCondition",
      "equipmentManufacturer", "equipmentModel", "equipmentSerialNumber", "ExpectedAmount", "ExpectedDate", "FKmatch",
      "HowAcknowledged", "receiptNumber", "receiptDate", "receipt", "FKreceiptGroup", "FKRecurringProfileId", "IsNew",
      "MailingList", "PermDeleted", "receiptedAmount", "securityCompany", "securityShares", "appraiserName",
      "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip", "TransactionId", "TypeId",
      "VaredIdadidContactId", "VaredIdadidEventId", "VaredIdadidSource", "VaredIdadidTeamId", "FundraiserId",
      "VaredIdadidFundraiserId"};
  static const char* const kKept[] = {"GiftId",          "Pledge",         "workingAmount", "updatePaymentID",
                                      "receiptHistory",  "FKreceiptAction", "FKFund",       "HistoryRecord"};
  ASSERT_EQ(std::size(kCopied), 49u);  // and Parent, set rather than copied
  Variant live(com::CreateObject("Donations.Payment"));
  Variant parent(com::CreateObject("Donations.Payment"));
  com::PutRef(live, "Parent", parent);
  com::Put(live, "id", 40);
  auto mark = [](const char* member, const char* round) { return std::string(round) + ":" + member; };
  for (const char* m : kCopied) com::Put(live, m, mark(m, "before"));
  for (const char* m : kKept) com::Put(live, m, mark(m, "before"));
  Variant snapshot = manage->CopyPayment(live);
  EXPECT_EQ(com::Get(snapshot, "id").ToInt32(), 40);
  EXPECT_EQ(com::Get(snapshot, "Parent").RawDispatch(), parent.RawDispatch());
  for (const char* m : kCopied) EXPECT_EQ(com::Get(snapshot, m).ToString(), mark(m, "before")) << m;
  const Variant fresh(com::CreateObject("Donations.Payment"));
  for (const char* m : kKept) EXPECT_EQ(com::Get(snapshot, m).ToString(), com::Get(fresh, m).ToString()) << m;

  Variant other(com::CreateObject("Donations.Payment"));
  com::PutRef(live, "Parent", other);
  for (const char* m : kCopied) com::Put(live, m, mark(m, "dialog"));
  for (const char* m : kKept) com::Put(live, m, mark(m, "dialog"));
  manage->RevertPayment(live, snapshot);
  EXPECT_EQ(com::Get(live, "Parent").RawDispatch(), other.RawDispatch());
  for (const char* m : kCopied) EXPECT_EQ(com::Get(live, m).ToString(), mark(m, "before")) << m;
  for (const char* m : kKept) EXPECT_EQ(com::Get(live, m).ToString(), mark(m, "dialog")) << m;
}

// A row the payment had not stored yet (id 0) is copied with id 0 and still new, and putting it
// back adds a new row object that is new too (the collection files it under a free key).
TEST_F(PaymentCopyTest, AnUnstoredRowComesBackUnderANegativeKey) {
  Variant live(com::CreateObject("Donations.Payment"));
  com::Put(live, "id", 41);
  Variant txs = com::Get(live, "Transactions");
  Variant zero(0);
  com::Call(txs, "Add", Row(0, 7, 25, true), com::Ref(zero));
  ASSERT_LT(zero.ToInt32(), 0);
  Variant snapshot = manage->CopyPayment(live);
  Variant copied = com::Call(com::Get(snapshot, "Transactions"), "Item", 1);
  EXPECT_EQ(com::Get(copied, "id").ToInt32(), 0);
  EXPECT_TRUE(com::Get(copied, "IsNew").ToBool());
  manage->RevertPayment(live, snapshot);
  EXPECT_EQ(Rows(live), (std::vector<std::string>{"0:7:25"}));
  Variant back = com::Call(txs, "Item", 1);
  EXPECT_NE(back.RawDispatch(), copied.RawDispatch());  // a row of its own, not the snapshot's
  EXPECT_TRUE(com::Get(back, "IsNew").ToBool());
}

}  // namespace
}  // namespace donations::testing
