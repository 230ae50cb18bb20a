// The services object's managers, each made by its class name on first read and kept, and the
// workflow verbs' right check.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "donationsmodule/DonationServices.h"
#include "ledger/AccountingManage.h"
#include "ledger/Transaction.h"
#include "module_fixture.h"
#include "payments/PaymentCredit.h"
#include "payments/Register.h"
#include "records/DonationManage.h"

namespace donations::module::testing {
namespace {

class Services : public ModuleFixture {};

TEST_F(Services, MakesEachManagerOnceByItsClassName) {
  struct Case {
    const char* member;
    const char* progId;
  };
  const Case cases[] = {{"AttributeManage", "Donations.AttributeManage"},
                        {"Accounting", "Donations.AccountingManage"},
                        {"QBManage", "Donations.QBManage"},
                        {"Donations", "Donations.DonationManage"},
                        {"Dialogs", "Donations.Dialogs"}};
  // Until the accounting export is installed (no other test installs it) its member raises what
  // the creation raises, and nothing is kept: a later read creates it.
  try {
    com::Get(com::Variant(static_cast<com::IDispatch*>(com::MakeObject<DonationServices>().get())), "QBManage");
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 429);
    EXPECT_EQ(e.description(), "ActiveX component can't create object");
  }
  static std::map<std::string, int> made;
  const com::CLSID clsids[] = {com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1E01"),
                               com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1E02"),
                               com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1E03"),
                               com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1E04"),
                               com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1E05")};
  int n = 0;
  for (const auto& c : cases) {
    const std::string progId = c.progId;
    com::ClassRegistry::Instance().Register(progId + ".100", clsids[n++],
                                            [progId] {
                                              ++made[progId];
                                              return com::ComPtr<com::IUnknown>(com::MakeObject<Fake>(progId).get());
                                            });
  }
  auto services = com::MakeObject<DonationServices>();
  const com::Variant object(static_cast<com::IDispatch*>(services.get()));
  for (const auto& c : cases) {
    const com::Variant first = com::Get(object, c.member);
    EXPECT_EQ(first.RawDispatch(), com::Get(object, c.member).RawDispatch()) << c.member;
    EXPECT_EQ(made[c.progId], 1) << c.member;
  }
  // Another services object has managers of its own.
  auto other = com::MakeObject<DonationServices>();
  com::Get(com::Variant(static_cast<com::IDispatch*>(other.get())), "Donations");
  EXPECT_EQ(made["Donations.DonationManage"], 2);
}

TEST_F(Services, InitialiseTheModuleWideReferences) {
  auto services = com::MakeObject<DonationServices>();
  auto other = com::MakeObject<Fake>("OtherApp");
  benivo::modQuorvane::SetApplication(nullptr);
  com::Call(com::Variant(static_cast<com::IDispatch*>(services.get())), "OnInitialize", V(other));
  EXPECT_EQ(benivo::modQuorvane::GetApplication().get(), static_cast<com::IDispatch*>(other.get()));
  com::Call(com::Variant(static_cast<com::IDispatch*>(services.get())), "SetModuleContext", V(other));
  EXPECT_EQ(benivo::modQuorvane::GetModuleContext().get(), static_cast<com::IDispatch*>(other.get()));
}

TEST_F(Services, WorkflowVerbsTellAUserWithoutTheEditRight) {
  auto workflow = com::MakeObject<Workflow>();
  const com::Variant w(static_cast<com::IDispatch*>(workflow.get()));
  const com::Variant verbs = com::Get(w, "Donation");
  EXPECT_EQ(verbs.RawDispatch(), com::Get(w, "Donation").RawDispatch());
  struct Case {
    const char* verb;
    std::set<std::string> denied;
    const char* message;  // "" none
  };
  const Case cases[] = {
      {"AddDonation", {"donations/edit"}, "add a donation"},
      {"EditDonation", {"donations/edit"}, "edit a donation"},
      {"DeleteDonation", {"donations/edit"}, "delete a donation"},
      {"DeleteDonation", {"donations/delete"}, ""},
      {"AddDonation", {}, ""},
  };
  for (const auto& c : cases) {
    denied = c.denied;
    app->Log().clear();
    if (std::string(c.verb) == "AddDonation")
      com::Call(verbs, c.verb);
    else
      com::Call(verbs, c.verb, std::int32_t{12});
    const auto boxes = app->Calls("App.shell.msgbox");
    if (!*c.message) {
      EXPECT_TRUE(boxes.empty()) << c.verb;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.verb;
    EXPECT_EQ(boxes[0], std::string("App.shell.msgbox(Based on your current security settings, you are not authorized to ") +
                            c.message + ".  Contact your Benivo database administrator, Not Authorized)");
  }
}

// The gift manager makes a new soft credit of the payments' own class by its name and marks it
// new through the credit's module-internal setter, which is no member of its interface.
TEST_F(Services, TheGiftManagerMakesANewSoftCreditOfThePaymentsClass) {
  RegisterPaymentClasses(com::ClassRegistry::Instance());
  const com::Variant credit = com::MakeObject<DonationManage>()->GetNewPaymentCredit(com::Variant(7));
  ASSERT_TRUE(dynamic_cast<PaymentCredit*>(credit.RawDispatch()));
  EXPECT_FALSE(com::HasMember(credit, "SetIsNew"));
  EXPECT_EQ(com::Get(credit, "PaymentId").ToInt32(), 7);
  EXPECT_TRUE(com::Get(credit, "IsNew").ToBool());
  EXPECT_TRUE(com::Get(credit, "IsDirty").ToBool());
}

// Copying a payment before a dialog and putting it back on a cancel, with the payments' own
// payment and the ledger's own rows: the copies are new rows of the ledger's class whose IsNew
// and UserId came through the rows' module-internal setters (no members of their interface);
// putting the copy back leaves the stored row as it was and schedules nothing for deletion.
TEST_F(Services, TheGiftManagerCopiesAndRevertsAPaymentWithTheLedgersOwnRows) {
  RegisterPaymentClasses(com::ClassRegistry::Instance());
  auto accounting = com::MakeObject<AccountingManage>();
  app->Child("Modules")->Child("Donation")->Value("Accounting", com::Variant(accounting));
  const com::Variant credit(com::MakeObject<Account>()), debit(com::MakeObject<Account>());
  struct Row {
    std::int32_t id, fund;
    double amount;
    bool isNew;
    std::int32_t user;
  };
  const Row rows[] = {{5, 7, 60, false, 3}, {0, 9, 40, true, 0}};
  com::Variant live(com::CreateObject("Donations.Payment"));
  const com::Variant ledger = com::Get(live, "Transactions");  // not stored yet: no rows read
  for (const Row& r : rows) {
    const com::Variant row(accounting->GetNewTransaction(com::Variant::Missing(), com::Variant::Missing()));
    com::Put(row, "id", r.id);
    com::Put(row, "FundId", r.fund);
    com::Put(row, "Amount", r.amount);
    com::PutRef(row, "CreditAccount", credit);
    com::PutRef(row, "DebitAccount", debit);
    SetRecordIsNew(row, com::Variant(r.isNew));
    SetRecordUserId(row, com::Variant(r.user));
    com::Put(row, "IsDirty", false);
    com::Variant key(r.id);
    com::Call(ledger, "Add", row, com::Ref(key));
  }
  com::Put(live, "id", 40);
  com::Put(live, "actualAmount", 100);
  auto manage = com::MakeObject<DonationManage>();
  const com::Variant copy = manage->CopyPayment(live);
  const com::Variant copied = com::Get(copy, "Transactions");
  ASSERT_EQ(com::Get(copied, "Count").ToInt32(), 2);
  for (std::int32_t i = 1; i <= 2; ++i) {
    const com::Variant from = com::Call(ledger, "Item", i), to = com::Call(copied, "Item", i);
    const Row& r = rows[i - 1];
    ASSERT_TRUE(AsTransaction(to)) << i;
    EXPECT_NE(to.RawDispatch(), from.RawDispatch()) << i;
    for (const char* setter : {"SetIsNew", "SetUserId"}) EXPECT_FALSE(com::HasMember(to, setter)) << setter;
    EXPECT_EQ(com::Get(to, "id").ToInt32(), r.id) << i;
    EXPECT_EQ(com::Get(to, "FundId").ToInt32(), r.fund) << i;
    EXPECT_EQ(com::Get(to, "Amount").ToDouble(), r.amount) << i;
    EXPECT_EQ(com::Get(to, "CreditAccount").RawDispatch(), credit.RawDispatch()) << i;
    EXPECT_EQ(com::Get(to, "IsNew").ToBool(), r.isNew) << i;
    EXPECT_EQ(com::Get(to, "UserId").ToInt32(), r.user) << i;
    EXPECT_FALSE(com::Get(to, "IsDirty").ToBool()) << i;  // as dirty as the row it copies
  }
  // The dialog: another amount, the stored row removed, a row added; then the cancel.
  com::Put(live, "actualAmount", 120);
  com::Call(ledger, "Remove", 1);
  com::Variant zero(0);
  com::Call(ledger, "Add", com::Variant(accounting->GetNewTransaction(com::Variant::Missing(), com::Variant::Missing())),
            com::Ref(zero));
  manage->RevertPayment(live, copy);
  EXPECT_EQ(com::Get(live, "actualAmount").ToDouble(), 100);
  EXPECT_EQ(com::Get(live, "id").ToInt32(), 40);
  ASSERT_EQ(com::Get(ledger, "Count").ToInt32(), 2);
  const com::Variant back = com::Call(ledger, "Item", 1);
  EXPECT_EQ(com::Get(back, "id").ToInt32(), 5);
  EXPECT_FALSE(com::Get(back, "IsNew").ToBool());
  EXPECT_EQ(com::Get(back, "UserId").ToInt32(), 3);
  EXPECT_EQ(com::Get(com::Get(ledger, "DeletedItems"), "Count").ToInt32(), 0);
}

}  // namespace
}  // namespace donations::module::testing
