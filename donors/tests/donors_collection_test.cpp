// The donors collection: keys of the core's keyed collection, provisional keys written back,
// removal into the deleted items, and the text form of the list.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "donors/Donors.h"
#include "donors/Register.h"
#include "fixture.h"

namespace donors::testing {
namespace {

using com::Variant;

class DonorsCollectionTest : public HostFixture {
 protected:
  Variant Named(const char* display) {
    auto d = Donor::Create();
    com::Put(d, "Display", display);
    return Variant(static_cast<com::IDispatch*>(d.get()));
  }
  com::ComPtr<Donors> list = com::MakeObject<Donors>();
};

TEST_F(DonorsCollectionTest, KeysAreFoundByIdAndByInnerKey) {
  Variant ann = Named("Ann"), key(12);
  com::Call(list, "Add", ann, com::Ref(key));
  EXPECT_EQ(com::Get(list, "ItemByKey", 12).RawDispatch(), ann.RawDispatch());
  EXPECT_EQ(com::Get(list, "Item", "FK=12").RawDispatch(), ann.RawDispatch());
  EXPECT_EQ(com::Get(list, "Item", 1).RawDispatch(), ann.RawDispatch());
  EXPECT_TRUE(com::Get(list, "ItemByKey", 13).IsEmpty());
  Variant again(12);
  EXPECT_THROW(com::Call(list, "Add", Named("Bob"), com::Ref(again)), com::ComError);
  EXPECT_EQ(list->Count(), 1);
}

TEST_F(DonorsCollectionTest, KeyZeroTakesTheNextFreeProvisionalKey) {
  Variant first(0), second(0);
  com::Call(list, "Add", Named("Ann"), com::Ref(first));
  com::Call(list, "Add", Named("Bob"), com::Ref(second));
  EXPECT_EQ(first.ToInt32(), -1);
  EXPECT_EQ(second.ToInt32(), -2);
  EXPECT_EQ(com::Get(com::Get(list, "Item", "FK=-2"), "Display").ToString(), "Bob");
}

TEST_F(DonorsCollectionTest, TheManagersListsKeyEachDonorByItsIdAsAddDoes) {
  for (std::int32_t id : {12, -3, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}) {
    auto filled = com::MakeObject<Donors>();
    filled->AddUnderId(Named("Ann"), id);
    EXPECT_EQ(com::Get(com::Get(filled, "Item", "FK=" + std::to_string(id)), "Display").ToString(), "Ann") << id;
    EXPECT_EQ(com::Get(com::Get(filled, "ItemByKey", id), "Display").ToString(), "Ann") << id;
    EXPECT_THROW(filled->AddUnderId(Named("Bob"), id), com::ComError) << id;  // an id once
    EXPECT_EQ(filled->Count(), 1) << id;
  }
  list->AddUnderId(Named("Ann"), 0);  // no id yet: the first free provisional key
  EXPECT_EQ(com::Get(com::Get(list, "Item", "FK=-1"), "Display").ToString(), "Ann");
}

TEST_F(DonorsCollectionTest, RemovalsAreRecordedUnlessAskedNotTo) {
  for (int id : {11, 12, 13}) list->AddUnderId(Named(("D" + std::to_string(id)).c_str()), id);
  com::Call(list, "RemoveByKey", 12, false);
  EXPECT_EQ(list->DeletedItems()->Count(), 0u);
  com::Call(list, "RemoveByKey", 11);
  EXPECT_EQ(list->DeletedItems()->Count(), 1u);
  EXPECT_THROW(com::Call(list, "RemoveByKey", 99), com::ComError);
  list->AddUnderId(Named("D14"), 14);
  com::Call(list, "RemoveAll");
  EXPECT_EQ(list->Count(), 0);
  ASSERT_EQ(list->DeletedItems()->Count(), 3u);
  EXPECT_EQ(com::Get(list->DeletedItems()->Item(2), "Display").ToString(), "D13");
  EXPECT_EQ(com::Get(list->DeletedItems()->Item(3), "Display").ToString(), "D14");
}

TEST_F(DonorsCollectionTest, ToStringJoinsTheDisplayNames) {
  Variant none = com::Missing();
  EXPECT_EQ(list->ToString(none), "");
  list->AddUnderId(Named("Ann"), 1);
  list->AddUnderId(Named("Bob"), 2);
  Variant sep = com::Missing();
  EXPECT_EQ(list->ToString(sep), "Ann, Bob");
  EXPECT_EQ(sep.ToString(), ", ");  // the default reaches the caller's variable
  Variant semicolon(";");
  EXPECT_EQ(com::Call(list, "ToString", com::Ref(semicolon)).ToString(), "Ann;Bob");
}

// The enumerator is the member NewEnum under the enumeration's dispatch id; a walk by it meets the
// entries in their order.
TEST_F(DonorsCollectionTest, NewEnumWalksTheEntriesInOrder) {
  list->AddUnderId(Named("Ann"), 7);
  list->AddUnderId(Named("Bob"), 3);
  EXPECT_EQ(com::DispIdOf(list.get(), "NewEnum"), com::DISPID_NEWENUM);
  std::vector<std::string> seen;
  com::ForEach(Variant(static_cast<com::IDispatch*>(list.get())),
               [&](const Variant& d) { seen.push_back(com::Get(d, "Display").ToString()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"Ann", "Bob"}));
}

}  // namespace
}  // namespace donors::testing

namespace donors::testing {
namespace {

TEST_F(DonorsCollectionTest, TheClassesAreCreatedByProgId) {
  RegisterDonorClasses(com::ClassRegistry::Instance());
  auto manage = com::CreateObject("Donors.DonorManage");
  com::Variant criteria = com::Call(manage, "GetNewDonorCriteria");
  EXPECT_EQ(com::Get(criteria, "MaxResults").vt(), com::VT_I2);
  EXPECT_EQ(com::Get(criteria, "SearchString").ToString(), "");
  EXPECT_EQ(com::Get(com::CreateObject("Donors.Donors"), "Count").ToInt32(), 0);
}

}  // namespace
}  // namespace donors::testing
