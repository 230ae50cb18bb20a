// The gift wizard on a SQL Server database (the test run's PostgreSQL server): the open-pledge
// search in that dialect decides the first page, and the donor lock is held while the wizard
// runs and let go when it ends.
#include "wizard_fixture.h"
// after the fixture it builds on
#include "server_fixture.h"

namespace donations::testing {
namespace {

using com::Variant;

class WizardOnServer : public OnServer<WizardFixture> {};

TEST_F(WizardOnServer, TheOpenPledgeSearchDecidesTheFirstPageAndTheLockLastsWhileTheWizardRuns) {
  donorId = AddDonor("Doe, Jane", 0);
  struct Search {
    const char* why;
    std::int32_t pledgeGrant;
    bool paid;
    std::int32_t callerGrant;
    const char* page;
  };
  const Search cases[] = {
      {"no pledge", -1, false, 0, "dialog-add-gift1.htm"},
      {"open pledge", 0, false, 0, "dialog-choose-donation-type.htm"},
      {"paid pledge", 0, true, 0, "dialog-add-gift1.htm"},
      {"pledge of another grant", 3, false, 4, "dialog-add-gift1.htm"},
      {"pledge of the grant", 3, false, 3, "dialog-choose-donation-type.htm"},
  };
  for (const Search& s : cases) {
    SCOPED_TRACE(s.why);
    Sql("DELETE FROM donor_gifts_payments");
    Sql("DELETE FROM donor_gifts");
    if (s.pledgeGrant >= 0) AddPledge(donorId, s.pledgeGrant, s.paid);
    dialog()->clipboard->values.clear();
    context->loads.clear();
    SetClip("donorId", Variant(donorId));
    SetClip("donation-grantId", Variant(s.callerGrant));
    wizard->StartDonationWizard();
    ASSERT_EQ(context->loads.size(), 1u);
    EXPECT_EQ(context->loads[0].file, s.page);
    EXPECT_TRUE(DonorLocked());
  }
  // The gift path from its acknowledgement to its edit page lets the lock go and stores nothing.
  SetClip("wizard-type", Variant("gift"));
  dialog()->page = "dialog-donation-acknowledgement.htm";
  EXPECT_EQ(dialog()->ClosePage(Variant(true)).url, kWizardEditGiftUrl);
  EXPECT_FALSE(DonorLocked());
  EXPECT_EQ(Count("donor_gifts"), 1);
}

}  // namespace
}  // namespace donations::testing
