// The services object's managers, each made by its class name on first read and kept, and the
// workflow verbs' right check.
#include <gtest/gtest.h>

#include "com/registry.h"
#include "donationsmodule/DonationServices.h"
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

}  // namespace
}  // namespace donations::module::testing
