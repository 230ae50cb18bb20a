// The smart-list handler on a host without a database: the add-in's builder files merged into
// the donor and donation types (and into the pledge type only when it has a schema of its own),
// and the hidden event columns offered for donor, donation and pledge lists only.
#include <gtest/gtest.h>

#include "bvsdk/Sievra.h"
#include "host_fixture.h"
#include "integration/SmartListHandler.h"

namespace events::integration::testing {
namespace {

// Each test fills a smart-list object with scripted types, fires an event key through the
// inherited Fire, and then checks the calls those types recorded or the columns added to the
// event's data. The object reaches the handler only through the application's module tree, so a
// test that replaces `sievra` must publish it there again. The database kind is the other shared
// input: the scripted provider answers with `documentType`, which a test sets before it fires.
class Lists : public AddinHost {
 protected:
  void SetUp() override {
    AddinHost::SetUp();
    app->Child("Modules")->Child("Benivo")->Set("Sievra", Variant(sievra.get()));
    // The callback reads the member when it is called, so assigning `documentType` later is enough
    // and the script needs no second setup.
    app->Child("Provider")->On("GetDocumentType", [this](std::span<Variant>) { return Variant(documentType); });
  }
  // The type goes into whichever `sievra` is current, under `key`. The returned pointer is the
  // same fake, so the test can read the AppendSchema calls made on it.
  com::ComPtr<Fake> AddType(const std::string& key, bool hasSchema) {
    auto type = com::MakeObject<Fake>(key);
    type->Set("HasSchema", Variant(hasSchema));
    type->Set("Operation", Variant(""));
    com::Call(com::Get(Variant(sievra.get()), "Types"), "Add", Variant(type.get()), key);
    return type;
  }
  // The columns offered for `listType`, as the smart lists ask for them.
  Variant Columns(const std::string& listType) {
    // The handler's answer comes back through this object: it travels as the event's Data, and its
    // Columns are read once the event has been handled.
    Variant data = com::Call(Variant(sievra.get()), "GetNewColumnsEventData", listType);
    Fire("smartlist-columns", data);
    return com::Get(data, "Columns");
  }

  com::ComPtr<bvsdk::Sievra> sievra = com::MakeObject<bvsdk::Sievra>();
  std::int32_t documentType = 0;
};

// Document type 1 expects the "-sql" files, while 0 and 2 expect the plain ones. Case 2 also gives
// the pledge type a schema, and it then receives the donations file, not one of its own.
TEST_F(Lists, TheBuilderFilesOfTheOpenDatabasesDialectGoIntoTheDonorAndDonationTypes) {
  struct Case {
    std::int32_t documentType;
    bool pledgeSchema;
    std::vector<std::string> donors, donations, pledges;
  };
  const std::string p = addinPath;
  const Case cases[] = {
      {0, false, {"AppendSchema(" + p + "cache/lists/builder-donors.xml, events, Events)"},
       {"AppendSchema(" + p + "cache/lists/builder-donations.xml, events, Events)"}, {}},
      {1, false, {"AppendSchema(" + p + "cache/lists/builder-donors-sql.xml, events, Events)"},
       {"AppendSchema(" + p + "cache/lists/builder-donations-sql.xml, events, Events)"}, {}},
      {2, true, {"AppendSchema(" + p + "cache/lists/builder-donors.xml, events, Events)"},
       {"AppendSchema(" + p + "cache/lists/builder-donations.xml, events, Events)"},
       {"AppendSchema(" + p + "cache/lists/builder-donations.xml, events, Events)"}},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps the previous case's three types out of Types. It must be
    // set on the module again, which would otherwise still hold the old one.
    sievra = com::MakeObject<bvsdk::Sievra>();
    app->Child("Modules")->Child("Benivo")->Set("Sievra", Variant(sievra.get()));
    documentType = c.documentType;
    // The pledge type is present in every case, so an empty expectation for it rests on HasSchema
    // and not on a missing type.
    auto donors = AddType("donors", true), donations = AddType("donations", true), pledges = AddType("pledges", c.pledgeSchema);
    Fire("smartlist-loadtypes");
    EXPECT_TRUE(donors->CallsOf("AppendSchema").empty()) << "loading the types adds nothing";
    Fire("smartlist-modifytypes");
    EXPECT_EQ(donors->CallsOf("AppendSchema"), c.donors) << c.documentType;
    EXPECT_EQ(donations->CallsOf("AppendSchema"), c.donations) << c.documentType;
    EXPECT_EQ(pledges->CallsOf("AppendSchema"), c.pledges) << c.documentType;
  }
}

// The donation type is registered and has a schema, so its empty call list shows that the donor
// type is handled first and that its error ends the work.
TEST_F(Lists, WithoutTheDonorTypeTheErrorStopsTheHandlerBeforeTheDonations) {
  auto donations = AddType("donations", true);
  EXPECT_THROW(Fire("smartlist-modifytypes"), com::ComError);
  EXPECT_TRUE(donations->CallsOf("AppendSchema").empty());
}

TEST_F(Lists, DonorDonationAndPledgeListsGetTheirHiddenEventColumnsInOrder) {
  const Variant donors = Columns("donors");
  ASSERT_EQ(com::Get(donors, "Count").ToInt32(), 39);
  // Item counts from 1. Columns 1 to 15 have no operation, and 16 to 39 carry "donations/view".
  for (std::int32_t i = 1; i <= 39; ++i) {
    const Variant c = com::Get(donors, "Item", i);
    EXPECT_EQ(com::Get(c, "ModuleId").ToString(), "events");
    EXPECT_FALSE(com::Get(c, "Visible").ToBool());
    EXPECT_EQ(com::Get(c, "Operation").ToString(), i >= 16 ? "donations/view" : "") << i;
  }
  struct Row {
    std::int32_t index;
    const char *key, *caption;
    std::int32_t width;
    const char* dataField;
    std::int32_t dataType;
  };
  // Samples from both sides of that boundary: 15 is the last column without an operation, 17 and
  // 39 lie beyond it. In these rows the data field is the key without its underscores.
  const Row rows[] = {
      {1, "events_invited_value", "Invited to Event", 100, "eventsinvitedvalue", bvsdk::typeString},
      {4, "events_latest_invited_name", "Most Recent Event Invited To", 200, "eventslatestinvitedname", bvsdk::typeEmpty},
      {15, "events_first_sponsored_date", "First Event Sponsored Date", 120, "eventsfirstsponsoreddate", bvsdk::typeDateTime},
      {17, "events_amount_due", "Event Reservations Outstanding Money", 110, "eventsamountdue", bvsdk::typeCurrency},
      {39, "events_sponsorship_amount_period4", "Period 4 Event Sponsorship Money", 110, "eventssponsorshipamountperiod4",
       bvsdk::typeCurrency},
  };
  for (const Row& r : rows) {
    const Variant c = com::Get(donors, "Item", r.index);
    EXPECT_EQ(com::Get(c, "Key").ToString(), r.key);
    EXPECT_EQ(com::Get(c, "Caption").ToString(), r.caption);
    EXPECT_EQ(com::Get(c, "Width").ToInt32(), r.width);
    EXPECT_EQ(com::Get(c, "DataField").ToString(), r.dataField);
    EXPECT_EQ(com::Get(c, "DataType").ToInt32(), r.dataType);
  }
  // The same key, another caption: donation and pledge lists name the same data.
  const Variant donations = Columns("donations"), pledges = Columns("pledges");
  // A wrong count ends the test here, before items 1 to 3 are asked for.
  ASSERT_EQ(com::Get(donations, "Count").ToInt32(), 3);
  ASSERT_EQ(com::Get(pledges, "Count").ToInt32(), 3);
  EXPECT_EQ(com::Get(com::Get(donations, "Item", 1), "DataField").ToString(), "donationHasEventOrReservation");
  EXPECT_EQ(com::Get(com::Get(pledges, "Item", 1), "Key").ToString(), "donation_haseventYesNo");
  EXPECT_EQ(com::Get(com::Get(donations, "Item", 2), "Caption").ToString(), "Event/Reservation Name");
  EXPECT_EQ(com::Get(com::Get(pledges, "Item", 2), "Caption").ToString(), "Event Name");
  EXPECT_EQ(com::Get(com::Get(pledges, "Item", 3), "DataType").ToInt32(), bvsdk::typeLong);
  EXPECT_EQ(com::Get(com::Get(pledges, "Item", 3), "Operation").ToString(), "");
}

TEST_F(Lists, OtherListTypesAndOtherKeysGetNothing) {
  // List types match exactly: other capitals ("Donors") or a singular ("pledge") yield no columns.
  for (const char* type : {"events", "Donors", "DONATIONS", "pledge", ""})
    EXPECT_EQ(com::Get(Columns(type), "Count").ToInt32(), 0) << type;
  auto donors = AddType("donors", true);
  Fire("smartlist-schema");
  EXPECT_TRUE(donors->CallsOf("AppendSchema").empty());
  // The one type counted is the donor type added above, so the unknown key neither added nor
  // removed a type.
  EXPECT_EQ(com::Get(com::Get(Variant(sievra.get()), "Types"), "Count").ToInt32(), 1);
}

}  // namespace
}  // namespace events::integration::testing
