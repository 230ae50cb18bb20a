// The donations' builder schemas and record files as the program uses them: each loads through
// the SDK's smart-list type and merges into the donors' schema as the smart list engine merges
// the registered types, the list types' default columns and the record files' columns are
// fields of the merged schema, and none of their keys or groups is one the generated
// custom-field criteria own.
#include <gtest/gtest.h>

#include <filesystem>

#include "bvsdk/SchemaMerge.h"
#include "bvsdk/Sievra.h"
#include "module_fixture.h"
#include "xml/document.h"

namespace donations::module::testing {
namespace {

class ListFiles : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    app->Child("Utils")->On("NewXmlDocument", [](std::span<com::Variant>) {
      return com::Variant(static_cast<com::IDispatch*>(com::MakeObject<xml::Document>().get()));
    });
  }
  com::ComPtr<bvsdk::SmartListType> TypeOf(const std::filesystem::path& file) {
    auto type = com::MakeObject<bvsdk::SmartListType>();
    com::Put(com::Variant(static_cast<com::IDispatch*>(type.get())), "SchemaPath", file.string());
    return type;
  }
  static std::int32_t Count(const com::Variant& doc, const std::string& xpath) {
    return com::Get(com::Call(doc, "selectNodes", xpath), "length").ToInt32();
  }
  const std::filesystem::path lists = BV_DONATION_LISTS, donorLists = BV_DONOR_LISTS;
};

TEST_F(ListFiles, BothDialectsLoadAndMergeIntoTheDonorsSchema) {
  const std::vector<std::string> defaults = {"payment_queryid", "donation_created", "donation_pledge", "donation_id",
                                             "donation_paymentid", "donation_payment_general_date", "donor_donorid",
                                             "donor_profile", "donation_queryid"};
  for (const auto& [donorFile, file] : std::vector<std::pair<std::string, std::string>>{
           {"builder.xml", "builder-donations.xml"}, {"builder-sql.xml", "builder-donations-sql.xml"}}) {
    auto donors = TypeOf(donorLists / donorFile);
    auto gifts = TypeOf(lists / file);
    ASSERT_TRUE(donors->HasSchema()) << donorFile;
    ASSERT_TRUE(gifts->HasSchema()) << file;
    EXPECT_TRUE(app->Calls("App.shell.errorunexpected").empty()) << file;
    const com::Variant merged = donors->Schema();
    ASSERT_TRUE(bvsdk::MergeSchema(merged, gifts->Schema(), "donations", "Donations")) << file;
    EXPECT_EQ(Count(merged, "/builder/action/type[@id='donations']"), 1) << file;
    // The types are new to the donors' schema: they move whole, the donations with their twelve
    // criteria, the pledges with their five; the criteria of the lists other modules build
    // (a donor's, one record's, a receipt's, a date range's) are kept out of the builder's choices.
    EXPECT_EQ(Count(merged, "/builder/action/type[@id='donations']/category"), 12) << file;
    EXPECT_EQ(Count(merged, "/builder/action/type[@id='pledges']/category"), 5) << file;
    EXPECT_EQ(Count(merged, "/builder/action/type[@id='donations']/category[@id='donor-id' and @group='donotshow' and "
                            "@type='list' and sql='donation_donorid']"), 1) << file;
    EXPECT_EQ(Count(merged, "/builder/action/type[@id='pledges' and @entry='donor_gifts']/category[@group='donotshow']"), 3)
        << file;
    for (const char* id : {"donation-id", "donation-receipt-number", "payment-date"})
      EXPECT_EQ(Count(merged, std::string("/builder/action/type[@id='donations']/category[@id='") + id +
                                  "' and @group='donotshow']"), 1) << file << ": " << id;
    // The donor's list's columns and its order are fields of the merged schema; the donor's name
    // is the donors' own field, which a donations list reaches through its join to the donor.
    for (const char* key : {"payment_queryid", "donation_created", "donor_display"})
      EXPECT_EQ(Count(merged, std::string("/builder/schema/fields/field[@key='") + key + "']"), key == std::string("donor_display") ? 2 : 1)
          << file << ": " << key;
    EXPECT_EQ(Count(merged, "/builder/schema/joins/join[@entry='donor_gifts']/table[@to='donor_donors']"), 1) << file;
    for (const auto& key : defaults)
      EXPECT_EQ(Count(merged, "/builder/schema/fields/field[@key='" + key + "']"), 1) << file << ": " << key;
    // The display fields join the first list of display fields.
    for (const char* key : {"donation_date", "donation_payment_amount", "donation_created"})
      EXPECT_EQ(Count(merged, std::string("/builder/uses/fields/field[@key='") + key + "']"), 1) << file << ": " << key;
    // Keys and groups the custom-field criteria own and remove again, in the file as loaded (the
    // merge moved its nodes into the donors' schema).
    const com::Variant own = TypeOf(lists / file)->Schema();
    EXPECT_EQ(Count(own, "//field[starts-with(@key, 'custom')]"), 0) << file;
    EXPECT_EQ(Count(own, "//category[@group='custom' or @group='customgift']"), 0) << file;
    EXPECT_EQ(Count(own, "//type[@id='common']/category[@group='donotshow']"), 0) << file;
    EXPECT_EQ(Count(own, "//category[@group='donotshow']"), 7) << file << ": only the criteria of lists built by code";
  }
}

TEST_F(ListFiles, TheRecordFilesNameFieldsOfTheSchema) {
  auto gifts = TypeOf(lists / "builder-donations.xml");
  const com::Variant schema = gifts->Schema();
  for (const char* file : {"donation-record.xml", "pledge-record.xml"}) {
    auto record = com::MakeObject<xml::Document>();
    const com::Variant doc(static_cast<com::IDispatch*>(record.get()));
    ASSERT_TRUE(com::Call(doc, "load", (lists / file).string()).ToBool()) << file;
    const com::Variant columns = com::Call(doc, "selectNodes", std::string("/record/settings/columns/column"));
    ASSERT_GT(com::Get(columns, "length").ToInt32(), 2) << file;
    for (std::int32_t i = 0; i < com::Get(columns, "length").ToInt32(); ++i) {
      const std::string key = com::Call(com::Get(columns, "item", i), "getAttribute", std::string("field")).ToString();
      EXPECT_EQ(Count(schema, "/builder/schema/fields/field[@key='" + key + "']"), 1) << file << ": " << key;
    }
  }
}

}  // namespace
}  // namespace donations::module::testing
