// The donor's stored giving figures on a Jet file after each change to a gift (donor_totals.h);
// the same steps run on a server database in gifts_pg_test.cpp.
#include "donor_totals.h"

namespace donations::testing {
namespace {

class JetDonorTotalsTest : public DonorTotalsFixture<GiftFixture> {
 protected:
  void SetUp() override {
    GiftFixture::SetUp();
    OpenJet();
  }
};

TEST_F(JetDonorTotalsTest, FiguresFollowEveryGiftChange) { FiguresFollowEveryGiftChange(); }

}  // namespace
}  // namespace donations::testing
