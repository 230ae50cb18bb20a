// Settings documents: the user's copy by revision, typed values on US and other locales, the
// column layout read and written, saving and resetting, on a document whose preference blobs are
// kept in memory.
#include <gtest/gtest.h>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "core/Settings.h"
#include "core_fakes.h"

namespace benivo::testcore {
namespace {

// The open document as the settings reach it: preference blobs by category and name.
class BlobDocument : public com::Object {
 public:
  std::map<std::string, Variant> blobs;
  Variant PreferencesBlob(const std::string& category, const std::string& name) const {
    auto it = blobs.find(category + "/" + name);
    return it == blobs.end() ? Variant() : it->second;
  }
  void SetPreferencesBlob(const std::string& category, const std::string& name, const Variant& value) {
    if (value.IsEmpty()) blobs.erase(category + "/" + name);
    else blobs[category + "/" + name] = value.Deref();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<BlobDocument>("Document")
        .Property("PreferencesBlob", &BlobDocument::PreferencesBlob, &BlobDocument::SetPreferencesBlob)
        .Done();
    return t;
  }
};

const char* kDefaults =
    "<settings revision=\"3\"><width>0.5</width><list sort=\"name\"/><columns>"
    "<column field=\"name\" width=\"200\" control=\"3\" src=\"names\">Name</column>"
    "<column field=\"city\" visible=\"false\" control=\"1\" src=\"ignored\" editable=\"1\">City</column>"
    "</columns></settings>";

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { modProvider::SetDocumentProvider(com::ComPtr<com::IDispatch>(document)); }
  void TearDown() override { modProvider::SetDocumentProvider(nullptr); }
  com::ComPtr<Settings> Loaded(const std::string& key = "donor-list") {
    auto settings = com::MakeObject<Settings>();
    Variant blob(kDefaults), k(key);
    settings->Load(blob, k);
    return settings;
  }
  std::string Stored(const std::string& key = "donor-list") {
    return document->PreferencesBlob("benivo-settings", key).ToDisplayString();
  }
  FakeHost host;
  com::ComPtr<BlobDocument> document = com::MakeObject<BlobDocument>();
};

TEST_F(SettingsTest, TheUsersCopyIsUsedOnlyWhileItsRevisionMatches) {
  struct Case {
    const char* name;
    std::string defaults, copy;
    bool customized;
  } cases[] = {
      {"older copy", "<settings revision=\"3\"/>", "<settings revision=\"2\" customized=\"true\"/>", false},
      {"same revision", "<settings revision=\"3\"/>", "<settings revision=\"3\" customized=\"TRUE\"/>", true},
      {"neither has one", "<settings/>", "<settings customized=\"true\"/>", true},
      {"copy not well formed", "<settings/>", "<settings customized=\"true\">", false},
      {"no copy", "<settings/>", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    document->blobs.clear();
    if (!c.copy.empty()) document->blobs["benivo-settings/k"] = Variant(c.copy);
    auto settings = com::MakeObject<Settings>();
    Variant blob(c.defaults), key("k");
    settings->Load(blob, key);
    EXPECT_EQ(settings->IsCustomized().ToBool(), c.customized);
  }
}

TEST_F(SettingsTest, MembersBeforeALoadAndBadDefaultsRaise) {
  auto settings = com::MakeObject<Settings>();
  try {
    settings->Root();
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.description(), "Settings have not been loaded yet.");
  }
  Variant bad("<settings>"), key("k");
  try {
    settings->Load(bad, key);
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.source(), "Settings.Load");
    EXPECT_EQ(e.description().rfind("Failed loading settings ", 0), 0u) << e.description();
  }
}

TEST_F(SettingsTest, ValuesByPathAndAttribute) {
  auto settings = Loaded();
  Variant none = com::Missing(), fallback("dflt"), type = com::Missing();
  Variant sortName("sort");
  EXPECT_EQ(settings->GetValue("list", sortName, none, type).ToDisplayString(), "name");
  Variant missing("nothere");
  EXPECT_EQ(settings->GetValue("list", missing, fallback, type).ToDisplayString(), "dflt");
  EXPECT_EQ(settings->GetValue("absent", none, fallback, type).ToDisplayString(), "dflt");
  // On a US locale the stored text comes back as it is, whatever type is asked for.
  Variant date(std::int32_t{7});
  EXPECT_EQ(settings->GetValue("width", none, fallback, date).ToDisplayString(), "0.5");
  // Elsewhere it is read as a US number.
  com::RegionalSettings comma;
  comma.decimalSeparator = ",";
  comma.thousandsSeparator = ".";
  comma.dateOrder = "DMY";
  com::ScopedRegional region(comma);
  Variant dbl(std::int32_t{5});
  Variant read = settings->GetValue("width", none, fallback, dbl);
  EXPECT_DOUBLE_EQ(read.ToDouble(), 0.5);
  EXPECT_EQ(settings->GetValue("width", none, fallback, date).vt(), com::VT_DATE);
  // A stored text that is not a US number gives the default.
  EXPECT_EQ(settings->GetValue("list", sortName, fallback, date).ToDisplayString(), "dflt");
  Variant odd(std::int32_t{17});
  host.shell().pageHandlesStop = true;
  EXPECT_EQ(settings->GetValue("width", none, fallback, odd).ToDisplayString(), "0.5");
  EXPECT_EQ(host.shell().errors.back().message, "Unexpected VarType passed to GetValue()");
  // Writing a double on such a locale turns the caller's value into US number text.
  Variant value(1.25);
  settings->PutValue("width", "", value, dbl);
  EXPECT_EQ(value.ToDisplayString(), "1.25");
  EXPECT_EQ(settings->GetValue("width", none, fallback, type).ToDisplayString(), "1.25");
  // A setting the defaults do not declare is not added.
  Variant text("x");
  settings->PutValue("undeclared", "", text, type);
  EXPECT_EQ(settings->GetValue("undeclared", none, fallback, type).ToDisplayString(), "dflt");
}

TEST_F(SettingsTest, TheColumnLayoutReadsWithItsDefaultsAndWritesBack) {
  auto settings = Loaded();
  auto columns = settings->GetColumnDefinitions();
  ASSERT_EQ(columns->Count(), 2);
  auto name = columns->Item(Variant("NAME"));
  EXPECT_EQ(name->GetCaption(), "Name");
  EXPECT_EQ(name->GetWidth(), 200);
  EXPECT_TRUE(name->GetVisible());
  EXPECT_EQ(name->GetSource(), "names");
  EXPECT_EQ(name->GetDataType(), 8);
  auto city = columns->Item(Variant(std::int32_t{2}));
  EXPECT_EQ(city->GetWidth(), 150);
  EXPECT_FALSE(city->GetVisible());
  EXPECT_EQ(city->GetSource(), "") << "a text box has no list source";
  EXPECT_TRUE(city->GetEditable());
  // A duplicate field is refused and the first stays.
  try {
    columns->Add("Again", "City", 1, true, "", 0, 8, 0, "", "", "", false, com::Missing(), com::Missing());
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
    EXPECT_EQ(e.description(), "The field 'City' has already been added to the Columns collection.");
  }
  EXPECT_EQ(columns->Count(), 2);
  // The user's changes are saved with the document and come back on the next load.
  city->SetWidth(90);
  city->SetVisible(true);
  columns->Remove(Variant("name"));
  settings->Save(com::Missing());
  EXPECT_NE(Stored().find("customized=\"true\""), std::string::npos);
  auto again = Loaded();
  ASSERT_EQ(again->GetColumnDefinitions()->Count(), 1);
  EXPECT_EQ(again->GetColumnDefinitions()->Item(Variant(std::int32_t{1}))->GetWidth(), 90);
  EXPECT_TRUE(again->GetColumnDefinitions()->Item(Variant(std::int32_t{1}))->GetVisible());
  EXPECT_TRUE(again->IsCustomized().ToBool());
  // Reset deletes the copy and starts from the defaults.
  again->Reset();
  EXPECT_EQ(Stored(), "");
  EXPECT_EQ(again->GetColumnDefinitions()->Count(), 2);
  EXPECT_FALSE(again->IsCustomized().ToBool());
}

TEST_F(SettingsTest, SavingNeedsAKey) {
  auto settings = Loaded("");
  try {
    settings->Save(com::Missing());
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Settings does not have a key to save as.");
  }
  EXPECT_TRUE(settings->IsCustomized().ToBool()) << "the document was already marked";
  settings->Save(Variant(""));
  EXPECT_NE(Stored("").find("<settings"), std::string::npos);
  // Without a key a reset leaves the stored copies alone and starts again from the defaults.
  settings->Reset();
  EXPECT_NE(Stored("").find("customized"), std::string::npos);
  EXPECT_FALSE(settings->IsCustomized().ToBool());
  EXPECT_EQ(settings->GetColumnDefinitions()->Count(), 2);
}

}  // namespace
}  // namespace benivo::testcore
