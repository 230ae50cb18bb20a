// The grants module's reports and mailing answers on the SDK's own registries: the report centre's
// category and reports from the module's reports file (the path marker of any module's report
// replaced by the module's folder, every definition there), the chooser's sets by entity, the
// merge-field schema (missing, present, broken) and the merge data of both dialects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "bvsdk/EventData.h"
#include "bvsdk/Mailings.h"
#include "bvsdk/Reports.h"
#include "com/enum.h"
#include "module_fixture.h"
#include "xml/document.h"

namespace grants::module::testing {
namespace {

// Fires host events at the grants module and checks what it writes into the SDK's own report and
// mailing registries. The fixture hangs those registries and a cache folder on the faked
// application before the module starts. Each test then sets the loader's current event, runs the
// module's event route, and reads the answer back from the registry or from the event's own data.
// The dialect flag and the files in the cache folder are the state a test changes between events
// to steer the next answer.
class ReportsAndMailings : public ModuleFixture {
 protected:
  // The base set-up runs first because the lines below use its context and application, and
  // Start() comes last so that the module finds every fake in place.
  void SetUp() override {
    ModuleFixture::SetUp();
    context->On("GetUIFile", [](std::span<Variant> a) {
      return Variant(std::string(BV_GRANTS_DIR) + "/pages/" + a[1].Deref().ToString());
    });
    // A real XML document is handed out, so a broken schema file fails in a real parser.
    app->Child("Utils")->On("NewXmlDocument", [](std::span<Variant>) { return Variant(com::MakeObject<xml::Document>().get()); });
    app->Child("Modules")->Child("Benivo")->Set("Reports", Variant(reports.get()));
    app->Child("Modules")->Child("Benivo")->Set("Mailings", Variant(mailings.get()));
    app->Set("CacheDir", Variant(folder.string()));
    // The flag is read at the time of the call, not here, so a test can switch dialect after
    // set-up: false answers 0, true answers 1.
    app->Child("Provider")->On("GetDocumentType", [this](std::span<Variant>) { return Variant(std::int32_t{sqlServer ? 1 : 0}); });
    // The same files object is returned whatever class is asked for. Its FileExists looks at the
    // real disk, so putting a file into the cache folder is enough for the module to see it.
    app->On("CreateObject", [this](std::span<Variant>) {
      auto files = com::MakeObject<Fake>("Files");
      files->On("FileExists", [](std::span<Variant> a) { return Variant(std::filesystem::exists(a[0].Deref().ToString())); });
      return V(files);
    });
    // The schema test writes its file straight into this folder, and neither copy_file nor
    // ofstream creates missing directories.
    std::filesystem::create_directories(folder / "1033" / "grants");
    Start();
  }
  // Tests run in one process share the folder's name, so a schema file left behind would spoil the
  // step that expects none.
  void TearDown() override {
    std::filesystem::remove_all(folder);
    ModuleFixture::TearDown();
  }
  // Data is overwritten on every call, so an event fired without any does not carry the previous
  // one's. A failed ASSERT here leaves only this helper; the calling test goes on.
  void Fire(const std::string& key, const Variant& data = Variant()) {
    auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
    event->Set("Key", Variant(key));
    event->Set("Data", data);
    ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK) << key;
  }
  Variant Categories() { return com::Call(Variant(reports.get()), "Categories"); }
  std::string Grants() const { return folder.string() + "/1033/grants"; }

  com::ComPtr<bvsdk::Reports> reports = com::MakeObject<bvsdk::Reports>();
  com::ComPtr<bvsdk::Mailings> mailings = com::MakeObject<bvsdk::Mailings>();
  // The process id keeps test processes running at the same time out of each other's folder.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("grants-reports-" + std::to_string(::getpid()));
  bool sqlServer = false;
};

TEST_F(ReportsAndMailings, TheCategoryHoldsTheGrantReportsAndTheMarkerOfAnyModuleBecomesTheFolder) {
  // This event adds the module's category, and it must come before "others" is added, since the
  // test later reads the grants category as item 1.
  Fire("reports-categories");
  // Another module's report that carries the marker in another case, and one that does not.
  const Variant other = com::Call(Variant(reports.get()), "GetNewCategory");
  com::Put(other, "Key", "others");
  com::Call(Categories(), "Add", other, "others");
  for (const char* path : {"#GrantModulePath#", "[module]/x.rpt"}) {
    const Variant r = com::Call(Variant(reports.get()), "GetNewReport");
    com::Put(r, "Key", path);
    com::Put(r, "Path", path);
    com::Call(com::Get(other, "Reports"), "Add", r);
  }
  // The second event fills the categories with reports and replaces markers, so the foreign
  // reports must be registered by now.
  Fire("reports-categories-reports");
  ASSERT_EQ(com::Get(Categories(), "Count").ToInt32(), 2);
  const Variant grants = com::Get(Categories(), "Item", 1);
  EXPECT_EQ(com::Get(grants, "Key").ToString(), "grants");
  EXPECT_EQ(com::Get(grants, "Name").ToString(), "Grant Reports");
  std::vector<std::string> fromFolder, fromScript;
  com::ForEach(com::Get(grants, "Reports"), [&](const Variant& r) {
    const std::string key = com::Get(r, "Key").ToString(), path = com::Get(r, "Path").ToString();
    // An empty path marks a report opened by script. The others carry only the folder, without a
    // file name, and the key gives the name of the .rpt file.
    if (path.empty()) {
      fromScript.push_back(key);
      EXPECT_NE(com::Get(r, "Script").ToString().find("App.Modules.grants.Workflow.Grants.Show"), std::string::npos) << key;
    } else {
      fromFolder.push_back(key);
      EXPECT_EQ(path, Grants()) << key;
    }
  });
  EXPECT_EQ(fromFolder, (std::vector<std::string>{"grant-history", "grant-history-by-granttype", "grant-history-by-fundertype",
                                                  "grant-history-by-status", "grant-top-grants", "grant-analysis",
                                                  "donation-history-by-grant"}));
  EXPECT_EQ(fromScript, (std::vector<std::string>{"grant-summary", "grant-tasks", "grant-notes", "grant-donation-history"}));
  // Every report of the category and of the chooser has its definition in the module's folder.
  for (const auto& key : fromFolder) EXPECT_TRUE(std::filesystem::exists(std::string(BV_GRANTS_DIR) + "/reports/" + key + ".rpt")) << key;
  for (const auto& key : fromScript) EXPECT_TRUE(std::filesystem::exists(std::string(BV_GRANTS_DIR) + "/reports/" + key + ".rpt")) << key;
  // The first path was nothing but the marker, so it becomes exactly the folder; the second holds
  // no marker and must stay as it was.
  const Variant marked = com::Get(com::Get(other, "Reports"), "Item", 1), plain = com::Get(com::Get(other, "Reports"), "Item", 2);
  EXPECT_EQ(com::Get(marked, "Path").ToString(), Grants());
  EXPECT_EQ(com::Get(plain, "Path").ToString(), "[module]/x.rpt");
}

TEST_F(ReportsAndMailings, TheChooserOffersTheSetOfTheEntity) {
  struct Case {
    const char* type;
    bool smartList;
    std::vector<std::string> keys;
  };
  const std::vector<std::string> donorSet = {"grant-summary", "grant-history", "grant-history-by-granttype",
                                             "grant-history-by-fundertype", "grant-history-by-status", "grant-top-grants",
                                             "grant-analysis", "donation-history-by-grant"};
  // Donors get the same eight reports with or without a smart list, donations only with one,
  // grants only without. The capitalised "Donors" gets none, so the entity type is matched by
  // case.
  const Case cases[] = {
      {"donors", true, donorSet},
      {"donors", false, donorSet},
      {"donations", true, {"donation-history-by-grant"}},
      {"donations", false, {}},
      {"grants", false, {"grant-summary", "grant-tasks", "grant-notes", "grant-donation-history"}},
      {"grants", true, {}},
      {"Donors", false, {}},
  };
  for (const Case& c : cases) {
    // A new data object for each case keeps one case's reports from being counted in the next.
    auto data = com::MakeObject<bvsdk::ReportsChooserDialogEventData>();
    data->Set("IsEntitySmartList", Variant(c.smartList));
    data->Set("EntityType", Variant(std::string(c.type)));
    Fire("reports-chooser-dialog", Variant(data.get()));
    std::vector<std::string> keys, names, operations;
    com::ForEach(com::Get(Variant(data.get()), "Reports"), [&](const Variant& r) {
      keys.push_back(com::Get(r, "Key").ToString());
      names.push_back(com::Get(r, "Name").ToString());
      operations.push_back(com::Get(r, "Operation").ToString());
      // Here even grant-summary carries the folder, although its entry in the category has an
      // empty path.
      EXPECT_EQ(com::Get(r, "Path").ToString(), Grants());
    });
    EXPECT_EQ(keys, c.keys) << c.type << " " << c.smartList;
    // Calling front() or back() on an empty vector is undefined, so empty sets stop here, after
    // their keys have been compared.
    if (keys.empty()) continue;
    EXPECT_EQ(operations.back(), keys.back() == "grant-tasks" ? "" : "donations/view") << c.type;
    // With a single report, as for a donations smart list, first and last are the same entry,
    // which already had to ask for donations/view.
    if (keys.size() > 1) EXPECT_EQ(operations.front(), "") << c.type;
    if (c.keys == donorSet) EXPECT_EQ(names.front(), "Grant Summary Sheets");
    if (c.type == std::string("grants")) EXPECT_EQ(names.front(), "Grant Summary");
  }
}

TEST_F(ReportsAndMailings, TheMergeFieldSchemaIsAddedWhenThereAndABrokenOneIsToldAndAddedEmpty) {
  const Variant doms = com::Get(com::Get(Variant(mailings.get()), "FieldSchema"), "Doms");
  Fire("mailing-fields");  // no file: nothing
  EXPECT_EQ(com::Get(doms, "Count").ToInt32(), 0);
  // copy_file throws when the target already exists, so this relies on the folder starting empty.
  std::filesystem::copy_file(std::string(BV_GRANTS_DIR) + "/lists/template-fields.xml", folder / "1033" / "grants" / "template-fields.xml");
  Fire("mailing-fields");
  ASSERT_EQ(com::Get(doms, "Count").ToInt32(), 1);
  const Variant dom = com::Get(doms, "Item", "grant-mailing-fields");
  // Every field the schema offers is one the merge data registers.
  std::vector<std::string> offered;
  com::ForEach(com::Call(dom, "selectNodes", "//field"), [&](const Variant& f) { offered.push_back(com::Call(f, "getAttribute", "id").ToString()); });
  std::vector<std::string> mapped;
  for (const auto& e : GrantMailingEntries(false))
    if (e.kind == GrantMailingEntry::FieldMapping) mapped.push_back(e.id);
  // Only the order is ignored: the sorted vectors still differ if an id is missing, extra or
  // repeated on one side.
  std::sort(offered.begin(), offered.end());
  std::sort(mapped.begin(), mapped.end());
  EXPECT_EQ(offered, mapped);

  com::Call(com::Get(Variant(mailings.get()), "FieldSchema"), "Init");
  // The temporary stream closes at the end of this statement, so the unclosed XML is on disk
  // before the event fires.
  std::ofstream(folder / "1033" / "grants" / "template-fields.xml", std::ios::trunc) << "<fields><field>";
  // Clearing the log makes sure the message found below comes from this event.
  app->Log().clear();
  Fire("mailing-fields");
  EXPECT_EQ(com::Get(doms, "Count").ToInt32(), 1);
  bool told = false;
  // Both fragments must stand in the same log line.
  for (const auto& line : app->Log())
    told = told || (line.find("The template field file was unable to be loaded (") != std::string::npos &&
                    line.find("1717") != std::string::npos);
  EXPECT_TRUE(told) << ::testing::PrintToString(app->Log());
}

TEST_F(ReportsAndMailings, TheMergeDataIsTwoQueriesAndSixMappingsInTheDocumentsDialect) {
  for (const bool server : {false, true}) {
    sqlServer = server;
    const Variant info = com::Call(Variant(mailings.get()), "Info");
    // Both dialects use the same registry, and the exact lists below leave no room for entries
    // from the first pass.
    com::Call(info, "Reset");
    Fire("mailing-data");
    std::vector<std::string> queries;
    com::ForEach(info, [&](const Variant& q) {
      queries.push_back(com::Get(q, "Id").ToString() + " " + com::Get(q, "MailingTypes").ToString());
      const std::string select = com::Get(q, "SelectString").ToString(), join = com::Get(q, "Join").ToString();
      // rfind with position 0 is a prefix test, so the leading blank is required too.
      EXPECT_EQ(join.rfind(" LEFT JOIN ", 0), 0u) << join;
      EXPECT_NE(join.find("T1."), std::string::npos) << join;
      if (com::Get(q, "Id").ToString() == "donor-grant-funderdetails") {
        // The merge gains the derived table's columns; the yes/no column is in the dialect's form.
        EXPECT_EQ(select, "donorgrantfunderyesno, donorgrantfundertype, donorgrantdefaultrating, donorgrantmanager, "
                          "donorgrantwriter");
        // Both forms give No for 0 and Yes for other numbers such as -1 or 1, though the IIf form
        // names the two answers directly and the CASE form tests for zero first.
        EXPECT_EQ(join.rfind(std::string(" LEFT JOIN (SELECT ") +
                                 (server ? "CASE WHEN dd.grantFunder=0 THEN 'No' ELSE 'Yes' END as donorgrantfunderyesno, "
                                         : "IIf(dd.grantFunder=0,'No','Yes') as donorgrantfunderyesno, "),
                             0),
                  0u)
            << join;
        EXPECT_NE(join.find(") GrantFunders ON T1.DonorId = GrantFunders.GrantDonorId "), std::string::npos) << join;
      }
    });
    EXPECT_EQ(queries, (std::vector<std::string>{"donation-grant 2,4,5", "donor-grant-funderdetails -1,2,4,5"}));
    std::vector<std::string> fields;
    com::ForEach(com::Get(info, "FieldMappings"), [&](const Variant& f) {
      fields.push_back(com::Get(f, "Id").ToString() + "=" + com::Get(f, "DataField").ToString() + " " +
                       com::Get(f, "MailingTypes").ToString());
    });
    // Each mapping repeats the mailing types of the query that supplies its column: the first goes
    // with donation-grant, the other five with the funder details.
    EXPECT_EQ(fields, (std::vector<std::string>{"donation-grant=donationgrantname 2,4,5",
                                                "donor-grant-funder=donorgrantfunderyesno -1,2,4,5",
                                                "donor-grant-fundertype=donorgrantfundertype -1,2,4,5",
                                                "donor-grant-defaultrating=donorgrantdefaultrating -1,2,4,5",
                                                "donor-grant-manager=donorgrantmanager -1,2,4,5",
                                                "donor-grant-writer=donorgrantwriter -1,2,4,5"}))
        << server;
  }
}

}  // namespace
}  // namespace grants::module::testing
