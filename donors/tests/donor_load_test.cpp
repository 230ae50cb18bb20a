// Loading a donor: every column of the load map reaches its member and converts back to the
// stored value, Nulls keep the creation defaults, the picture is read only when asked for, and
// failures are reported under the member's name.
#include <gtest/gtest.h>

#include <cmath>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "donors/DonorFields.h"
#include "fixture.h"
#include "procedures/common.h"
#include "testing/slot_order.h"

namespace donors::testing {
namespace {

using com::Variant;

class DonorLoadTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    OpenJet();
  }
  com::ComPtr<Donor> Load(std::int32_t id, Variant picture = com::Missing()) {
    return AsDonor(manage->GetDonor(id, picture));
  }
};

TEST_F(DonorLoadTest, EveryColumnReachesItsMemberAndGoesBackUnchanged) { ExpectRoundTrip(); }

// Late binders cache member numbers: the load stands between the light read and the accounting
// name lookup.
TEST_F(DonorLoadTest, TheLoadKeepsItsPlaceAmongTheManagersMembers) {
  com::IDispatch* d = manage.get();
  EXPECT_EQ(com::DispIdOf(d, "GetDonor") - com::DispIdOf(d, "GetSmallDonor"), 1);
  EXPECT_EQ(com::DispIdOf(d, "GetDonorNameForAccountingID") - com::DispIdOf(d, "GetDonor"), 1);
}

// The manager's interface keeps its slots 1 to 36; members added since come after them, so a
// late binder's cached numbers of the interface's own members stay right.
TEST_F(DonorLoadTest, TheManagersInterfaceKeepsItsSlotsAndAddedMembersFollowIt) {
  testing_support::ExpectSlotOrder(
      manage->Table(),
      "GetNewDonor RefreshDonorAggregates UpdateDonorAggregates GetNewDonorCriteria GetDonorDupesCount "
      "GetDonorDupes GetDeletedDonors GetDonors GetDonorsBySearch GetSmallDonor GetDonor "
      "GetDonorNameForAccountingID ConvertContactToDonor AddGenericDonorHistoryEntry ConvertDonorToContact "
      "ChangeDonorProfile UpdateDonor DeleteDonor UpdateDonorAccountingId GetDonorInfo "
      "CreateDonorSummarySections CreateDonorSummary ResetDonorSummary ResetDonorsQBMapping MergeDonors "
      "DonorHasAlertNotes GetSmartEntryDefinitions GetSmartEntryDefinition InsertSmartEntryDefinition "
      "UpdateSmartEntryDefinition DeleteSmartEntryDefinition GetDisplayName GetFormalSalutation "
      "GetInformalSalutation GetFormalAddressee GetInformalAddressee");
  EXPECT_GT(com::DispIdOf(manage.get(), "UpdateAddedDonorsAggregates"), 36);
}

TEST_F(DonorLoadTest, NullColumnsKeepTheCreationDefaults) {
  const std::int32_t id = InsertDonor({{"[deleted]", "True"}, {"AccountingId", "'QB-77'"}});
  auto donor = Load(id);
  ASSERT_TRUE(donor);
  EXPECT_EQ(com::Get(donor, "AccountingId").ToString(), "");  // the column is not copied
  EXPECT_FALSE(com::Get(donor, "IsNew").ToBool());
  EXPECT_TRUE(com::Get(donor, "Deleted").ToBool());  // a deleted donor loads like any other
  EXPECT_EQ(com::Get(donor, "City").ToString(), "");
  EXPECT_EQ(com::Get(donor, "MemberSince").RawDate().days, 0.0);
  EXPECT_FALSE(donor->IsDirty());
}

TEST_F(DonorLoadTest, ThePictureIsReadOnlyWhenAskedFor) {
  const std::int32_t id = InsertDonor({{"pictureext", "'png'"}});
  StorePicture(id, "\x01\x02\x03");
  struct Case {
    Variant flag;
    bool loaded;
    std::size_t bytes;
  };
  for (const Case& c : {Case{com::Missing(), false, 0}, Case{Variant(false), false, 0}, Case{Variant(true), true, 3}}) {
    auto donor = Load(id, c.flag);
    ASSERT_TRUE(donor);
    EXPECT_EQ(com::Get(donor, "PictureLoaded").ToBool(), c.loaded);
    EXPECT_EQ(donor->PictureBytes().size(), c.bytes);
    EXPECT_EQ(com::Get(donor, "PictureExtension").ToString(), "png");
  }
  const std::int32_t bare = InsertDonor({{"[display]", "'No picture'"}});
  auto donor = Load(bare, Variant(true));
  EXPECT_TRUE(com::Get(donor, "PictureLoaded").ToBool());
  EXPECT_TRUE(donor->PictureBytes().empty());
}

TEST_F(DonorLoadTest, AnUnknownIdGivesNothingAndNoEvent) {
  app->sdk->donors->Register("DonationStats", "DonorTest.Stats");
  Variant none = manage->GetDonor(-5, com::Missing());
  EXPECT_TRUE(none.IsNothing());
  EXPECT_EQ(donormodules::CountingExtension::news, 0);
  EXPECT_TRUE(app->shell->errors.empty());
}

// A negative id reaches the statement with its sign: the row of -7 is loaded, not that of 7.
TEST_F(DonorLoadTest, ANegativeIdKeepsItsSign) {
  InsertDonor({{"id", "7"}, {"[display]", "'Seven'"}});
  InsertDonor({{"id", "-7"}, {"[display]", "'Minus seven'"}});
  auto donor = Load(-7);
  ASSERT_TRUE(donor);
  EXPECT_EQ(donor->Id(), -7);
  EXPECT_EQ(com::Get(donor, "Display").ToString(), "Minus seven");
}

TEST_F(DonorLoadTest, TheLoadEndsWithTheChangeEventAndGivesSeparateRecords) {
  app->sdk->donors->Register("DonationStats", "DonorTest.Stats");
  const std::int32_t id = InsertDonor({{"[display]", "'Ann'"}});
  auto first = Load(id), second = Load(id);
  EXPECT_EQ(donormodules::CountingExtension::changes, 2);
  com::Put(first, "Display", "Changed");
  EXPECT_EQ(com::Get(second, "Display").ToString(), "Ann");
}

TEST_F(DonorLoadTest, FailuresAreReportedUnderTheMembersName) {
  app->sdk->donors->Register("Stats", "DonorTest.Failing");
  const std::int32_t id = InsertDonor({{"[display]", "'Ann'"}});
  Variant result = manage->GetDonor(id, com::Missing());
  EXPECT_TRUE(result.IsEmpty());
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message.rfind("DonorManage:GetDonor:Failed calling 'OnChange()'", 0), 0u)
      << app->shell->errors[0].message;
  EXPECT_EQ(app->shell->errors[0].code, 1717);
  // A picture flag that is no Boolean fails before anything is read, unreported.
  EXPECT_THROW(manage->GetDonor(id, Variant("maybe")), com::ComError);
  EXPECT_EQ(app->shell->errors.size(), 1u);
  // When the report itself fails, that failure reaches the caller.
  app->shell->pageHandlesStop = false;
  EXPECT_THROW(manage->GetDonor(id, com::Missing()), com::ComError);
}

}  // namespace
}  // namespace donors::testing
