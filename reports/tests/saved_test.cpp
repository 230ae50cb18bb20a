// Saved reports on the back end this build tests (Jet here, SQL Server in the pg build): a new
// one is stored with its key, settings and favourite; every user's are found and changed (the
// manager checks no right); failures are reported and answered False or no object.
#include <gtest/gtest.h>

#include "com/error.h"
#include "fixture.h"

namespace reports::testing {
namespace {

constexpr const char* kReport = R"QVDF(<report caption="Saved Base" name="saved-base">
  <data key="d.id" keyfield="donorid" from="donor_donors d" order="d.id"><field name="donorid">d.id</field></data>
  <settings revision="1"><view index="1"/><columns><column field="donorid">Id</column></columns></settings>
  <views><view type="columnar" caption="List"/></views>
</report>)QVDF";

class SavedTest : public ReportsFixture {
 protected:
  com::ComPtr<cSavedReport> Save(const std::string& name, bool shared) {
    auto manage = services->GetReportManage();
    auto r = manage->GetNewSavedReport();
    r->Name = name;
    r->Description = "About " + name;
    r->SharedFlag = shared;
    r->ReportEngine = com::Variant(static_cast<com::IDispatch*>(Engine(url).get()));
    EXPECT_TRUE(manage->UpdateSavedReport(com::Variant(static_cast<com::IDispatch*>(r.get())))) << ErrorsText();
    return r;
  }
  std::string ErrorsText() const {
    std::string out;
    for (const auto& e : errors) out += e + "\n";
    return out;
  }
  std::vector<std::string> Names() {
    cSavedReportsCriteria all;
    std::vector<std::string> out;
    const auto list = services->GetReportManage()->GetSavedReportsBySearch(all);
    for (const auto& r : list->items) out.push_back(r->Name);
    return out;
  }
  std::string url;
  void SetUp() override {
    ReportsFixture::SetUp();
    url = Definition("saved.rpt", kReport);
  }
};

TEST_F(SavedTest, ANewSavedReportGetsItsKeySettingsAndFavourite) {
  auto r = Save("Mine", false);
  EXPECT_FALSE(r->IsNew);
  ASSERT_GT(r->Id, 0);
  EXPECT_EQ(r->ReportKey, "saved-base-~|saved~|-" + std::to_string(r->Id));
  EXPECT_EQ(Text("SELECT ReportKey FROM donor_saved_reports WHERE Id = " + std::to_string(r->Id)), r->ReportKey);
  EXPECT_EQ(Text("SELECT UserId FROM donor_saved_reports WHERE Id = " + std::to_string(r->Id)), "7");
  EXPECT_NE(doc->PreferencesBlob("reports-settings", r->ReportKey).ToString().find("customized=\"true\""), std::string::npos);
  EXPECT_EQ(doc->Preferences("userdata", "report-favorites2-default", com::Variant::Missing()).ToString(), r->ReportKey + ";");
  auto manage = services->GetReportManage();
  EXPECT_TRUE(manage->IsSavedReport(r->ReportKey));
  EXPECT_EQ(manage->GetSavedReportId(r->ReportKey), r->Id);
  EXPECT_EQ(manage->GetReportBaseName(r->ReportKey), "saved-base");
  // Its caption is the saved report's name, and the engine reads its own settings.
  auto e = Engine(url, r->ReportKey);
  EXPECT_EQ(e->Caption(), "Mine");
  EXPECT_TRUE(e->AreSettingsCustomized());
  // Saving again edits the row: no second row.
  r->Name = "Mine, renamed";
  EXPECT_TRUE(manage->UpdateSavedReport(com::Variant(static_cast<com::IDispatch*>(r.get()))));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM donor_saved_reports"), "1");
  EXPECT_EQ(Text("SELECT Name FROM donor_saved_reports"), "Mine, renamed");
}

TEST_F(SavedTest, EveryUsersSavedReportsAreFoundChangedAndDeletedAlike) {
  auto mine = Save("Private one", false);
  auto shared = Save("Shared one", true);
  SetUser(8);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Private one", "Shared one"}));
  auto manage = services->GetReportManage();
  EXPECT_FALSE(manage->GetSavedReport(com::Variant(mine->Id)).IsNothing());
  shared->Name = "Taken over";
  EXPECT_TRUE(manage->UpdateSavedReport(com::Variant(static_cast<com::IDispatch*>(shared.get())))) << ErrorsText();
  EXPECT_EQ(Text("SELECT Name FROM donor_saved_reports WHERE Id = " + std::to_string(shared->Id)), "Taken over");
  EXPECT_EQ(Text("SELECT UserId FROM donor_saved_reports WHERE Id = " + std::to_string(shared->Id)), "7");
  // A delete takes the saved report itself: the row and its settings go, its favourite stays.
  EXPECT_FALSE(manage->DeleteSavedReport(com::Variant(shared->Id)));
  EXPECT_FALSE(manage->DeleteSavedReport(com::Variant(static_cast<com::IDispatch*>(manage->GetNewSavedReport().get()))));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The DeleteSavedReport method requires a valid saved report object");
  EXPECT_TRUE(manage->DeleteSavedReport(com::Variant(static_cast<com::IDispatch*>(shared.get()))));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM donor_saved_reports"), "1");
  EXPECT_EQ(doc->PreferencesBlob("reports-settings", shared->ReportKey).ToString(), "");
  EXPECT_EQ(doc->Preferences("userdata", "report-favorites2-default", com::Variant::Missing()).ToString(),
            mine->ReportKey + ";" + shared->ReportKey + ";");
  EXPECT_EQ(Engine(url, shared->ReportKey)->Caption(), "Saved Base (Saved Report Does Not Exist)");
}

TEST_F(SavedTest, BadInputIsReportedAndStoresNothing) {
  auto manage = services->GetReportManage();
  auto r = manage->GetNewSavedReport();
  const com::Variant value(static_cast<com::IDispatch*>(r.get()));
  r->Name = "   ";
  EXPECT_FALSE(manage->UpdateSavedReport(value));
  r->Name = std::string(51, 'x');
  EXPECT_FALSE(manage->UpdateSavedReport(value));
  r->Name = "No engine";
  EXPECT_FALSE(manage->UpdateSavedReport(value));
  EXPECT_TRUE(manage->GetSavedReport(com::Variant("abc")).IsNothing());
  EXPECT_EQ(Text("SELECT COUNT(*) FROM donor_saved_reports"), "0");
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "ReportManage:UpdateSavedReport:Enter a name for the saved report.");
  EXPECT_EQ(errors[3],
            "ReportManage:GetSavedReport:Could not retrieve saved report because report id is not valid (reportid=abc)");
  // A name with quotes is stored as typed.
  auto quoted = Save("O'Brien's \"best\"", false);
  EXPECT_EQ(Text("SELECT Name FROM donor_saved_reports WHERE Id = " + std::to_string(quoted->Id)), "O'Brien's \"best\"");
}

}  // namespace
}  // namespace reports::testing
