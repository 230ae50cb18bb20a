// Loading a donor: every column of the load map reaches its member and converts back to the
// stored value, Nulls keep the creation defaults, the picture is read only when asked for, and
// failures are reported under the member's name.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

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

// Values the samples do not reach: accents and a dash, a leap day with a time, the zero date
// stored as a value, a negative currency with four places, a tiny double and the largest long.
// Each member holds what a query of its own column reads, in the member's type.
TEST_F(DonorLoadTest, MembersHoldWhatTheirColumnsHold) {
  struct Case {
    const char* column;
    const char* literal;
    const char* member;
    Variant want;
  };
  const Case cases[] = {
      {"city", "'Z\u00fcrich \u2013 Stra\u00dfe'", "City", Variant("Z\u00fcrich \u2013 Stra\u00dfe")},
      {"lName", "'N\u00fa\u00f1ez-\u00c5berg'", "LName", Variant("N\u00fa\u00f1ez-\u00c5berg")},
      {"memberSince", "#2/29/2024 13:45:00#", "MemberSince", Variant(com::Date{45351.0 + 13.75 / 24})},
      {"Custom50", "#12/30/1899#", "Custom50", Variant(com::Date{0.0})},
      {"Custom200", "-1234.5678", "Custom200", Variant(com::Currency{-12345678})},
      {"Custom150", "1.5E-7", "Custom150", Variant(1.5e-7)},
      {"FKCustom100", "2147483647", "FKCustom100", Variant(std::int32_t{2147483647})},
      {"latitude", "-33.8688", "Latitude", Variant(-33.8688)},
      {"doNotCall", "2", "DoNotCall", Variant(std::int16_t{2})},
      {"anonymous", "True", "Anonymous", Variant(true)},
  };
  std::map<std::string, std::string> columns;
  for (const Case& c : cases) columns[c.column] = c.literal;
  const std::int32_t id = InsertDonor(columns);
  auto donor = Load(id);
  ASSERT_TRUE(donor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const Variant got = com::Get(donor, c.member);
    const Variant stored = Scalar(std::string("SELECT ") + c.column + " FROM donor_donors WHERE id = " + std::to_string(id));
    EXPECT_EQ(got.vt(), c.want.vt());
    if (c.want.vt() == com::VT_DATE) {
      EXPECT_NEAR(got.RawDate().days, c.want.RawDate().days, 1e-9);
      EXPECT_NEAR(got.RawDate().days, stored.ChangeType(com::VT_DATE).RawDate().days, 1e-9);
    } else {
      EXPECT_EQ(got.ToDisplayString(), c.want.ToDisplayString());
      EXPECT_EQ(got.ToDisplayString(), stored.ChangeType(c.want.vt()).ToDisplayString());
    }
  }
  EXPECT_FALSE(donor->IsDirty());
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
