// The event-data objects: their members and defaults, the numbered adds of the donor
// deletion, and the rights filter of the report chooser's reports.
#include <gtest/gtest.h>

#include "bvsdk/DetailsPages.h"
#include "bvsdk/EventData.h"
#include "bvsdk/Reports.h"
#include "bvsdk/Sievra.h"
#include "bvsdk/Widgets.h"
#include "sdk_fixture.h"

namespace {

using sdk_test::SdkTest;

// Checks the type tag as well as the text of each default, because text alone would not tell a
// 16-bit 0 from a 32-bit 0: both display as "0".
TEST_F(SdkTest, EventDataMembersAndDefaults) {
  auto sievra = com::MakeObject<bvsdk::Sievra>();
  auto widgets = com::MakeObject<bvsdk::Widgets>();
  const com::Variant view = com::Call(sievra, "GetNewSmartListViewEventData", "donors");
  const com::Variant tab = com::Call(sievra, "GetNewSmartListTabEventData", "gifts");
  const com::Variant deletion = com::Call(com::MakeObject<bvsdk::Donors>(), "GetNewDonorDeleteEventData");
  const com::Variant chooser = com::Call(com::MakeObject<bvsdk::Reports>(), "GetNewChooserDialogEventData");
  const com::Variant options = com::Call(widgets, "GetNewWidgetOptionsEventData");
  const com::Variant action = com::Call(widgets, "GetNewWidgetOptionsActionEventData");
  const com::Variant deferred = com::Call(widgets, "GetNewWidgetDeferredEventData");
  const com::Variant schema(com::MakeObject<bvsdk::SmartListSchema>());
  // The data member is a reference, so the variants made above must outlive the table. They are
  // locals of the test and do. A temporary in this place would leave the row dangling.
  struct Case {
    const com::Variant& data;
    const char* member;
    com::Variant expected;
  } cases[] = {
      {view, "ListContentType", com::Variant("donors")}, {view, "ListId", com::Variant(0)},
      {view, "ActionId", com::Variant(0)},               {view, "EntityId", com::Variant(0)},
      {view, "Position", com::Variant(0)},               {view, "ActionMenu", com::Variant()},
      {tab, "ListContentType", com::Variant("gifts")},   {tab, "PreviewTab", com::Variant()},
      {deletion, "EntityId", com::Variant(0)},           {deletion, "EntityType", com::Variant("")},
      {deletion, "DeleteType", com::Variant(std::int16_t{0})}, {deletion, "UserData", com::Variant("")},
      {chooser, "IsEntitySmartList", com::Variant(false)}, {chooser, "EntityType", com::Variant("")},
      {options, "LocationKey", com::Variant()},          {action, "ActionId", com::Variant()},
      {deferred, "ContentElement", com::Variant()},      {schema, "ModuleId", com::Variant("")},
  };
  // The member name is streamed into both expectations, as the loop would otherwise not say which
  // row failed.
  for (const auto& c : cases) {
    const com::Variant got = com::Get(c.data, c.member);
    EXPECT_EQ(got.vt(), c.expected.vt()) << c.member;
    EXPECT_EQ(got.ToDisplayString(), c.expected.ToDisplayString()) << c.member;
  }
  // Members keep what listeners set, objects by reference.
  com::Put(view, "EntityId", 17);
  // The chooser data serves here merely as some object to store. The comparison below is by
  // dispatch pointer, so it shows that the same object comes back and not a copy.
  com::PutRef(view, "ActionMenu", chooser);
  EXPECT_EQ(com::Get(view, "EntityId").ToInt32(), 17);
  EXPECT_EQ(com::Get(view, "ActionMenu").RawDispatch(), chooser.RawDispatch());
  com::Put(options, "LocationKey", "home");
  EXPECT_EQ(com::Get(options, "LocationKey").ToString(), "home");
  // DeleteType holds 16 bits, as its default above shows, so its largest value is 32767 and 40000
  // does not fit. The put raises an error and does not wrap round.
  EXPECT_THROW(com::Put(deletion, "DeleteType", 40000), com::ComError);  // overflow of an integer
}

// The list type goes in as the number 5 and is read back as the string "5", so code that compares
// ListType has to compare text.
TEST_F(SdkTest, ColumnsEventDataTakesTheTextOfItsListType) {
  auto sievra = com::MakeObject<bvsdk::Sievra>();
  const com::Variant data = com::Call(sievra, "GetNewColumnsEventData", 5);
  EXPECT_EQ(com::Get(data, "ListType").vt(), com::VT_BSTR);
  EXPECT_EQ(com::Get(data, "ListType").ToString(), "5");
  EXPECT_THROW(com::Put(data, "ListType", "gifts"), com::ComError);  // read-only
  EXPECT_EQ(com::Get(com::Get(data, "Columns"), "Count").ToInt32(), 0);
  // Columns is fetched anew for the add and for the count. The count of 1 therefore also shows
  // that the property hands out one lasting collection and not a new one per read.
  com::Call(com::Get(data, "Columns"), "Add", com::Call(sievra, "GetNewColumn"));
  EXPECT_EQ(com::Get(com::Get(data, "Columns"), "Count").ToInt32(), 1);
}

// Messages are filed under running numbers kept as text: the first error is found under "1" and
// the second under "2". The caller of an add gives no key.
TEST_F(SdkTest, DonorDeletionCollectsNumberedMessages) {
  auto donors = com::MakeObject<bvsdk::Donors>();
  const com::Variant data = com::Call(donors, "GetNewDonorDeleteEventData");
  // Without any listener the raiser reads empty collections, not Nothing.
  EXPECT_EQ(com::Get(com::Get(data, "ValidationErrors"), "Count").ToInt32(), 0);
  EXPECT_EQ(com::Get(com::Get(data, "ConfirmationMessages"), "Count").ToInt32(), 0);
  com::Call(data, "AddValidationError", "Has open pledges");
  com::Call(data, "AddValidationError", "Is a grant maker");
  com::Call(data, "AddConfirmationMessage", "Gifts will be deleted");
  const com::Variant errors = com::Get(data, "ValidationErrors");
  // A fatal check, since the two reads by key below make sense only once both errors are there.
  ASSERT_EQ(com::Get(errors, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(errors, "Item", "1").ToString(), "Has open pledges");
  EXPECT_EQ(com::Get(errors, "Item", "2").ToString(), "Is a grant maker");
  // The confirmations have their own numbering: this one is "1" although two validation errors
  // were added before it.
  EXPECT_EQ(com::Get(com::Get(data, "ConfirmationMessages"), "Item", "1").ToString(), "Gifts will be deleted");
}

// Three reports are offered and two stay. The one with an empty Operation is kept, so a report
// that names no operation needs no right, while "reports/secret" is dropped by the add without an
// error.
TEST_F(SdkTest, ChooserReportsAreFilteredByRights) {
  auto reports = com::MakeObject<bvsdk::Reports>();
  const com::Variant data = com::Call(reports, "GetNewChooserDialogEventData");
  for (const char* operation : {"reports/donors", "reports/secret", ""}) {
    const com::Variant report = com::Call(reports, "GetNewReport");
    com::Put(report, "Key", operation);
    com::Put(report, "Operation", operation);
    // The operation doubles as the key, so the last report goes in under the empty string. That
    // counts as a key of its own and does not stop the add.
    com::Call(com::Get(data, "Reports"), "Add", report, operation);
  }
  const com::Variant list = com::Get(data, "Reports");
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 2);
  // ItemByKey answers Empty for a key that is not there, which lets the test ask for the refused
  // report without catching an error.
  EXPECT_TRUE(com::Call(list, "ItemByKey", "reports/secret").IsEmpty());
}

}  // namespace
