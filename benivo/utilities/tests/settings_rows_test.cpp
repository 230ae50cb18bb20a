// The setting rows of INTERNAL_settings, read, written and deleted through the document
// provider on a Jet store.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "datastore/DocumentProvider.h"
#include "procedures/accessors.h"
#include "store_fixture.h"
#include "utilities/modModule.h"

namespace benivo {
namespace {

// Each test runs against a provider opened on the fixture's store and registered with modProvider,
// because the modModule calls take no provider argument.
class SettingRows : public testds::StoreTest {
 protected:
  void SetUp() override {
    // The base runs first: `path`, loaded below, comes from it.
    StoreTest::SetUp();
    doc = com::MakeObject<DocumentProvider>();
    doc->SetDocumentType(0, true);
    doc->Load(path, "Ada");
    doc->OpenDataStore();
    modProvider::SetDocumentProvider(doc);
  }
  void TearDown() override {
    // Unregistered before the store is torn down, so the next test cannot meet this test's
    // provider.
    modProvider::SetDocumentProvider(nullptr);
    doc = nullptr;
    StoreTest::TearDown();
  }
  // `name` goes into the SQL literal as it stands, so pass one without an apostrophe.
  int Rows(const std::string& name) {
    std::string value;
    com::Variant rs = com::Call(doc, "GetDataSet",
                                "SELECT COUNT(*) AS n FROM INTERNAL_settings WHERE settingName='" + name + "'");
    return com::Get(rs, "Collect", "n").ToInt32();
  }
  com::ComPtr<DocumentProvider> doc;
};

TEST_F(SettingRows, WriteReadAndDelete) {
  // The apostrophe in the second name would end a SQL literal early unless escaped; "it's
  // protected" tests the same for values.
  for (const std::string name : {"security", "donor's note"}) {
    SCOPED_TRACE(name);
    // Starts non-empty to show that a miss clears the caller's string as well as returning false.
    std::string value = "stale";
    EXPECT_FALSE(modModule::GetDatabaseSetting(name, value));
    EXPECT_EQ(value, "");
    modModule::PutDatabaseSetting(name, "users");
    EXPECT_TRUE(modModule::GetDatabaseSetting(name, value));
    EXPECT_EQ(value, "users");
    modModule::PutDatabaseSetting(name, "it's protected");
    EXPECT_TRUE(modModule::GetDatabaseSetting(name, value));
    EXPECT_EQ(value, "it's protected");
    modModule::DeleteDatabaseSetting(name);
    EXPECT_FALSE(modModule::GetDatabaseSetting(name, value));
  }
  modModule::PutDatabaseSetting("twice", "1");
  modModule::PutDatabaseSetting("twice", "2");
  // Reading back could not tell a replaced row from a duplicate; the count can.
  EXPECT_EQ(Rows("twice"), 1);
}

TEST_F(SettingRows, NullValueReadsAsEmpty) {
  com::Call(doc, "Execute", "INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES ('blank', NULL)");
  std::string value = "x";
  // True with empty text means the row exists; a missing name gives the same text but false.
  EXPECT_TRUE(modModule::GetDatabaseSetting("blank", value));
  EXPECT_EQ(value, "");
}

TEST_F(SettingRows, TheDocumentsGuardsReachTheCaller) {
  // Dropped after SetUp has opened the store, so the error arises from the read itself.
  app->security->hasSession = false;
  std::string value;
  EXPECT_THROW(modModule::GetDatabaseSetting("security", value), com::ComError);
}

}  // namespace
}  // namespace benivo
