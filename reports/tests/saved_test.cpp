// Saved reports on the back end this build tests (Jet here, SQL Server in the pg build): a new
// one is stored with its key, settings and favourite; every user's are found and changed (the
// manager checks no right); the search's statement; the collection a search answers; failures
// are reported and answered False or no object.
#include <gtest/gtest.h>

#include "com/enum.h"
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
    std::vector<std::string> out;
    const com::Variant list = services->GetReportManage()->GetSavedReports();
    for (std::int32_t i = 1; i <= com::Get(list, "Count").ToInt32(); ++i)
      out.push_back(com::Get(com::Call(list, "Item", i), "Name").ToString());
    return out;
  }
  static com::Variant AsArg(const com::ComPtr<cSavedReport>& r) { return com::Variant(static_cast<com::IDispatch*>(r.get())); }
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
  EXPECT_EQ(manage->GetSavedReportId(r->ReportKey).ToString(), std::to_string(r->Id));
  EXPECT_EQ(manage->GetReportBaseName(r->ReportKey), "saved-base");
  // Its caption is the saved report's name, and the engine reads its own settings.
  auto e = Engine(url, r->ReportKey);
  EXPECT_EQ(e->Caption(), "Mine");
  // The name needs no definition: an engine not yet given one answers it too.
  auto bare = services->GetReport();
  bare->SettingsKey = r->ReportKey;
  EXPECT_EQ(bare->Caption(), "Mine");
  EXPECT_TRUE(e->AreSettingsCustomized());
  // Saving again edits the row: no second row.
  com::Put(AsArg(r), "Name", std::string("Mine, renamed"));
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
  com::Put(AsArg(shared), "Name", std::string("Taken over"));
  EXPECT_TRUE(manage->UpdateSavedReport(com::Variant(static_cast<com::IDispatch*>(shared.get())))) << ErrorsText();
  EXPECT_EQ(Text("SELECT Name FROM donor_saved_reports WHERE Id = " + std::to_string(shared->Id)), "Taken over");
  EXPECT_EQ(Text("SELECT UserId FROM donor_saved_reports WHERE Id = " + std::to_string(shared->Id)), "7");
  // A delete takes the saved report itself: the row and its settings go, its favourite stays.
  com::Variant notReport(shared->Id), neverStored = AsArg(manage->GetNewSavedReport()), stored = AsArg(shared);
  EXPECT_FALSE(manage->DeleteSavedReport(notReport));
  EXPECT_FALSE(manage->DeleteSavedReport(neverStored));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "The DeleteSavedReport method requires a valid saved report object");
  EXPECT_EQ(errorCodes[0], 0);
  EXPECT_TRUE(manage->DeleteSavedReport(stored));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM donor_saved_reports"), "1");
  EXPECT_EQ(doc->PreferencesBlob("reports-settings", shared->ReportKey).ToString(), "");
  EXPECT_EQ(doc->Preferences("userdata", "report-favorites2-default", com::Variant::Missing()).ToString(),
            mine->ReportKey + ";" + shared->ReportKey + ";");
  EXPECT_EQ(Engine(url, shared->ReportKey)->Caption(), "Saved Base (Saved Report Does Not Exist)");
}

// A change to a saved report that another user deleted in the meantime is not written anywhere:
// it is told and answered False, so the saving page does not say it was saved.
TEST_F(SavedTest, AChangeToASavedReportDeletedElsewhereIsToldAndAnsweredFalse) {
  auto r = Save("Soon gone", false);
  Sql("DELETE FROM donor_saved_reports WHERE Id = " + std::to_string(r->Id));
  com::Put(AsArg(r), "Name", std::string("Renamed"));
  EXPECT_FALSE(services->GetReportManage()->UpdateSavedReport(AsArg(r)));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "ReportManage:EditSavedReport:The saved report no longer exists.");
  EXPECT_EQ(errorCodes[0], 1717);
  EXPECT_EQ(Text("SELECT COUNT(*) FROM donor_saved_reports"), "0");
}

TEST_F(SavedTest, BadInputIsReportedAndStoresNothing) {
  auto manage = services->GetReportManage();
  auto r = manage->GetNewSavedReport();
  const com::Variant value(static_cast<com::IDispatch*>(r.get()));
  r->Name = std::string(51, 'x');
  EXPECT_FALSE(manage->UpdateSavedReport(value));
  r->Name = "No engine";
  EXPECT_FALSE(manage->UpdateSavedReport(value));  // the row inserted first is rolled back
  EXPECT_EQ(Text("SELECT COUNT(*) FROM donor_saved_reports"), "0");
  EXPECT_FALSE(manage->UpdateSavedReport(com::Variant(std::int32_t{3})));
  EXPECT_FALSE(manage->UpdateSavedReports(value));
  EXPECT_TRUE(manage->GetSavedReport(com::Variant(std::int32_t{0})).IsNothing());
  EXPECT_TRUE(manage->GetSavedReport(com::Variant("abc")).IsEmpty());
  EXPECT_TRUE(manage->GetSavedReportsBySearch(com::Variant::Nothing()).IsEmpty());
  EXPECT_TRUE(manage->GetSavedReportsBySearch(value).IsEmpty());
  EXPECT_TRUE(manage->GetSavedReport(com::Variant(std::int32_t{99})).IsNothing());  // no row: no message
  const std::vector<std::pair<std::string, std::int32_t>> told = {
      {"ReportManage:InsertSavedReport:The name of a saved report has at most 50 characters.", 1717},
      {"ReportManage:InsertSavedReport:Object variable or With block variable not set", 1717},
      {"The UpdateSavedReport method requires a valid saved report object", 0},
      {"The UpdateSavedReports method requires a valid saved reports object", 0},
      {"Could not retrieve saved report because report id is not valid (reportid=0)", 0},
      {"GetSavedReport could not be executed (reportid=abc, err=Type mismatch)", 1717},
      {"The GetSavedReportsBySearch method requires a valid search class", 0},
      {"GetSavedReportsBySearch could not be executed err=Type mismatch)", 1717},
  };
  ASSERT_EQ(errors.size(), told.size());
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(errors[i], told[i].first);
    EXPECT_EQ(errorCodes[i], told[i].second) << told[i].first;
  }
  // A name with quotes is stored as typed.
  auto quoted = Save("O'Brien's \"best\"", false);
  EXPECT_EQ(Text("SELECT Name FROM donor_saved_reports WHERE Id = " + std::to_string(quoted->Id)), "O'Brien's \"best\"");
}

// The reads go through the search: a failed search tells its own failure and answers Empty,
// and the read of one report then fails on that answer and tells its own as well.
TEST_F(SavedTest, AFailedSearchIsToldByTheSearchAndThenByTheReadOfOne) {
  Sql("DROP TABLE donor_saved_reports");
  auto manage = services->GetReportManage();
  EXPECT_TRUE(manage->GetSavedReports().IsEmpty());
  EXPECT_TRUE(manage->GetSavedReport(com::Variant(std::int32_t{5})).IsEmpty());
  const std::vector<std::string> told = {"GetSavedReportsBySearch could not be executed err=",
                                         "GetSavedReportsBySearch could not be executed err=",
                                         "GetSavedReport could not be executed (reportid=5, err="};
  // The document tells its own connection error before each of the manager's.
  std::vector<std::pair<std::string, std::int32_t>> managers;
  for (std::size_t i = 0; i < errors.size(); ++i)
    if (errors[i].rfind("Database connection error", 0) != 0) managers.emplace_back(errors[i], errorCodes[i]);
  ASSERT_EQ(managers.size(), told.size()) << ErrorsText();
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(managers[i].first.rfind(told[i], 0), 0u) << managers[i].first;
    EXPECT_EQ(managers[i].second, 1717) << managers[i].first;
  }
}

TEST_F(SavedTest, ASearchsStatementCarriesEachGivenCondition) {
  const std::string yes = SqlServer() ? "1" : "-1";
  cSavedReportsCriteria none, some, quoted, zero;
  some.ReportId = com::Variant(std::int32_t{5});
  some.SharedFlag = com::Variant(true);
  some.MaxRows = com::Variant(std::int32_t{1});
  quoted.UserId = com::Variant(std::int32_t{7});
  quoted.ReportKey = com::Variant("O'Brien-~|saved~|-3");
  zero.ReportId = com::Variant(std::int32_t{0});
  const std::vector<std::pair<const cSavedReportsCriteria*, std::string>> cases = {
      {&none, "SELECT  * FROM donor_saved_reports "},
      {&some, "SELECT TOP 1 * FROM donor_saved_reports  WHERE Id = 5 AND Shared = " + yes},
      {&quoted, "SELECT  * FROM donor_saved_reports  WHERE UserId = 7 AND ReportKey = 'O''Brien-~|saved~|-3'"},
      {&zero, "SELECT  * FROM donor_saved_reports  WHERE Id = NULL"},
  };
  for (const auto& [criteria, sql] : cases) EXPECT_EQ(ReportManage::SearchSql(*criteria), sql);
  // The statements run: every user's reports in the table's order, the key matched whole.
  auto first = Save("Zeta", true);
  SetUser(8);
  auto second = Save("Alpha", false);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Zeta", "Alpha"}));
  auto manage = services->GetReportManage();
  auto byKey = manage->GetNewSavedReportsCriteria();
  EXPECT_TRUE(byKey->ReportId.IsEmpty());
  byKey->ReportKey = com::Variant(second->ReportKey);
  const com::Variant found = manage->GetSavedReportsBySearch(com::Variant(static_cast<com::IDispatch*>(byKey.get())));
  ASSERT_EQ(com::Get(found, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Call(found, "Item", std::int32_t{1}), "Name").ToString(), "Alpha");
  byKey->ReportKey = com::Variant("saved-base");
  EXPECT_EQ(com::Get(manage->GetSavedReportsBySearch(com::Variant(static_cast<com::IDispatch*>(byKey.get()))), "Count")
                .ToInt32(),
            0);
  // A page composes its own condition and order on the criteria's automation members.
  const com::Variant custom(static_cast<com::IDispatch*>(manage->GetNewSavedReportsCriteria().get()));
  com::Put(custom, "CustomWhere", std::string("Name <> 'Zeta'"));
  com::Put(custom, "CustomOrderBy", std::string("Name DESC"));
  EXPECT_EQ(ReportManage::SearchSql(*dynamic_cast<cSavedReportsCriteria*>(custom.RawDispatch())),
            "SELECT  * FROM donor_saved_reports  WHERE Name <> 'Zeta' ORDER BY Name DESC");
  const com::Variant ordered = manage->GetSavedReportsBySearch(custom);
  ASSERT_EQ(com::Get(ordered, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Call(ordered, "Item", std::int32_t{1}), "Name").ToString(), "Alpha");
  EXPECT_TRUE(errors.empty());
}

TEST_F(SavedTest, TheCollectionIsKeyedByIdAndItsChangesAreWrittenDeletesFirst) {
  auto keep = Save("Keep", false);
  auto drop = Save("Drop", false);
  auto manage = services->GetReportManage();
  com::Variant list = manage->GetSavedReports();
  const com::Variant keepRead = com::Call(list, "ItemByKey", std::to_string(keep->Id));
  EXPECT_EQ(com::Get(keepRead, "Name").ToString(), "Keep");
  std::vector<std::string> enumerated;
  com::ForEach(list, [&](const com::Variant& item) { enumerated.push_back(com::Get(item, "Name").ToString()); });
  EXPECT_EQ(enumerated, (std::vector<std::string>{"Keep", "Drop"}));
  // Read and handed back unchanged: nothing is written, the pages are still told.
  const int before = document->forceUpdates;
  Sql("UPDATE donor_saved_reports SET Description = 'changed elsewhere' WHERE Id = " + std::to_string(keep->Id));
  EXPECT_TRUE(manage->UpdateSavedReport(keepRead));
  EXPECT_EQ(document->forceUpdates, before + 1);
  EXPECT_EQ(Text("SELECT Description FROM donor_saved_reports WHERE Id = " + std::to_string(keep->Id)), "changed elsewhere");
  // One removed, one changed: the removed row and its settings go, the changed one is written.
  com::Call(list, "RemoveByKey", std::to_string(drop->Id), true);
  EXPECT_EQ(com::Get(com::Get(list, "DeletedItems"), "Count").ToInt32(), 1);
  com::Put(keepRead, "Name", std::string("Kept"));
  // An item that is no saved report is handed on too: its own call tells it, the rest is written.
  com::Variant oddKey(std::int32_t{999});
  com::Call(list, "Add", com::Variant(static_cast<com::IDispatch*>(manage->GetNewSavedReportsCriteria().get())), oddKey);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(manage->UpdateSavedReports(list));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Kept"}));
  EXPECT_EQ(doc->PreferencesBlob("reports-settings", drop->ReportKey).ToString(), "");
  EXPECT_EQ(errors, (std::vector<std::string>{"The UpdateSavedReport method requires a valid saved report object"}));
}

// The record, the collection, the criteria and the manager show their members in their
// interfaces' order, under these names.
TEST_F(SavedTest, TheClassesShowTheirMembersInTheirInterfacesOrder) {
  using Names = std::vector<std::string>;
  const struct {
    const com::DispatchTable& table;
    Names members;
  } cases[] = {
      {com::MakeObject<cSavedReport>()->Table(),
       {"Id", "UserId", "ReportKey", "Name", "Description", "SharedFlag", "ReportEngine"}},
      {com::MakeObject<cSavedReports>()->Table(),
       {"Add", "Item", "ItemByKey", "SortedItems", "Count", "Remove", "RemoveByKey", "RemoveAll", "NewEnum",
        "DeletedItems", "Items", "Move", "MoveByKey", "Sort"}},
      {com::MakeObject<cSavedReportsCriteria>()->Table(),
       {"ReportId", "UserId", "SharedFlag", "ReportKey", "CustomWhere", "CustomOrderBy", "MaxRows"}},
      {services->GetReportManage()->Table(),
       {"GetNewSavedReport", "GetSavedReport", "GetSavedReports", "GetSavedReportsBySearch", "GetNewSavedReportsCriteria",
        "UpdateSavedReports", "UpdateSavedReport", "DeleteSavedReport", "GetReportBaseName", "IsSavedReport",
        "GetSavedReportId"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MemberNames(c.table), c.members);
}

TEST_F(SavedTest, KeysAreTakenApartAsTheyStand) {
  auto manage = services->GetReportManage();
  struct Case {
    std::string key, base;
    com::Variant id;
  };
  const std::vector<Case> cases = {
      {" donor-list ", " donor-list ", com::Variant(std::int32_t{0})},
      {"donor-list-~|saved~|-12", "donor-list", com::Variant("12")},
      {"donor-list-~|saved~|-", "donor-list", com::Variant("")},
      {"-~|saved~|-4", "", com::Variant("4")},
      {"~|saved~|- 9 ", "", com::Variant("9")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(manage->GetReportBaseName(c.key), c.base) << c.key;
    const com::Variant id = manage->GetSavedReportId(c.key);
    EXPECT_EQ(id.IsString(), c.id.IsString()) << c.key;
    EXPECT_EQ(id.ToString(), c.id.ToString()) << c.key;
  }
  EXPECT_FALSE(manage->IsSavedReport("donor-list-~|SAVED~|-1"));
}

}  // namespace
}  // namespace reports::testing
