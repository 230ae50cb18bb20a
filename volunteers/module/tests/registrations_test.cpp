// The report, smart-list and mailing handlers on a real database of this build's back end: the
// report category with its nine reports and the chooser's by entity; the 21 hidden donor-list
// columns, the dialect's builder file and the batch update; the mailing registrations, whose
// joins over the hours give the same rows as the grouped derived tables they replace, and the
// lookups. The add-in's files run too: every derived table of the builder files, the skills
// criterion's table, and every report definition's rows and charts.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "addin/MailingHandler.h"
#include "addin/ReportHandler.h"
#include "addin/SmartListHandler.h"
#include "bvsdk/EventData.h"
#include "bvsdk/Mailings.h"
#include "bvsdk/Reports.h"
#include "bvsdk/Sievra.h"
#include "module_fixture.h"
#include "sql/translator.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace volunteers::testing {
namespace {

using R = std::vector<std::vector<std::string>>;
using events::kit::MailingEntry;

// The fixture hands the real SDK collections (reports, smart lists, mailings, updates) to the
// add-in through the scripted Benivo module. A test fires an event by its key and then reads what
// the handler left in the collection.
class Registrations : public AddinDb {
 protected:
  // The base runs first because it makes `app` and the module objects that are scripted further
  // here. The folder stands in for the installed module, so `Path` is given with its closing
  // slash, and handlers' paths are expected to start with exactly that text.
  void SetUp() override {
    AddinDb::SetUp();
    std::filesystem::create_directories(folder / "cache/lists");
    app->Child("Modules")->Child("volunteer")->Set("Path", Variant(folder.string() + "/"));
    auto sdk = app->Child("Modules")->Child("Benivo");
    sdk->Set("Reports", Variant(reports.get()));
    sdk->Set("Sievra", Variant(sievra.get()));
    sdk->Set("Mailings", Variant(mailings.get()));
    sdk->Set("SmartListUpdate", Variant(updates.get()));
    // Whatever class is asked for, the answer is this file system object. Its FileExists looks at
    // the real disk, so a test decides what a handler finds by putting a file in `folder` or
    // leaving it out.
    app->On("CreateObject", [](std::span<Variant>) {
      auto files = com::MakeObject<Fake>("FileSystemLib");
      files->On("FileExists", [](std::span<Variant> a) { return Variant(std::filesystem::exists(a[0].Deref().ToString())); });
      return Variant(files.get());
    });
  }
  // The folder goes after each test, so a file copied in by one test can't be found by the next,
  // which uses the same path in the same process.
  void TearDown() override {
    std::filesystem::remove_all(folder);
    AddinDb::TearDown();
  }
  std::string Path() const { return folder.string() + "/"; }
  // The keys come in the collection's own order, so a comparison with an expected list checks the
  // order as well as the members.
  static std::vector<std::string> Keys(const Variant& collection) {
    std::vector<std::string> out;
    com::ForEach(collection, [&](const Variant& r) { out.push_back(com::Get(r, "Key").ToString()); });
    return out;
  }
  Variant Categories() { return com::Call(Variant(reports.get()), "Categories"); }
  // The chooser's reports opened from `type` (a list of them or one).
  Variant Chooser(bool smartList, const std::string& type) {
    // The event's data carries both the question and the answer: the handler reads the two
    // properties set here and its reports are then read back from the same object.
    auto data = com::MakeObject<bvsdk::ReportsChooserDialogEventData>();
    data->Set("IsEntitySmartList", Variant(smartList));
    data->Set("EntityType", Variant(type));
    Fire("reports-chooser-dialog", Variant(data.get()));
    return com::Get(Variant(data.get()), "Reports");
  }
  // The SDK makes the event data for the list type, and the columns are read back from that same
  // object after the event. An unhandled list type therefore shows as an empty collection.
  Variant Columns(const std::string& listType) {
    Variant data = com::Call(Variant(sievra.get()), "GetNewColumnsEventData", listType);
    Fire("smartlist-columns", data);
    return com::Get(data, "Columns");
  }
  // The merge query as the mail merge puts it together: the recipients as T1, each join closing
  // a parenthesis opened before them.
  R Merge(const std::string& select, const std::vector<std::string>& joins) {
    // With two joins this gives (((SELECT ...) T1 join1) join2): two parentheses opened ahead, one
    // closed after each join. A join can refer to T1 and to the joins before it, so the order of
    // `joins` matters. Sorting by donorId lets the tests address a donor's row by its position.
    std::string from = std::string(joins.size(), '(') + "(SELECT d.id AS donorId FROM donor_donors d) T1";
    for (const std::string& j : joins) from += j + ")";
    return Rows("SELECT T1.donorId, " + select + " FROM " + from + " ORDER BY T1.donorId");
  }
  // The amount is passed as text and goes into the statement as written, so "2.5" keeps its point.
  // A job of 0 records hours without a job. The id returned is the table's highest, which is the
  // new row's as long as ids grow.
  std::string Hour(std::int32_t donor, std::int32_t job, double day, const char* amount) {
    Sql("INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, StartDate, Hours, Notes) VALUES (" +
        std::to_string(donor) + ", " + std::to_string(job) + ", " + Date(day) + ", " + amount + ", '')");
    return Text("SELECT MAX(Id) FROM volunteer_volunteer_hours");
  }
  // A file that fails to load is reported but doesn't stop the test here; the caller still gets
  // the document object and has to check for the nodes it needs.
  com::ComPtr<xml::Document> Load(const std::string& file) {
    auto loaded = com::MakeObject<xml::Document>();
    EXPECT_TRUE(loaded->Load(std::string(BV_VOLUNTEERS_DIR) + "/module/" + file)) << file;
    return loaded;
  }

  // SetUp hands these objects to the scripted module once. A test that puts a new object in one of
  // these members must also set it on the module again, or the handlers go on filling the old one.
  com::ComPtr<bvsdk::Reports> reports = com::MakeObject<bvsdk::Reports>();
  com::ComPtr<bvsdk::Sievra> sievra = com::MakeObject<bvsdk::Sievra>();
  com::ComPtr<bvsdk::SmartListUpdate> updates = com::MakeObject<bvsdk::SmartListUpdate>();
  com::ComPtr<bvsdk::Mailings> mailings = com::MakeObject<bvsdk::Mailings>();
  // The process id keeps test processes running side by side out of each other's folder, which
  // matters because TearDown deletes it whole.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bv-vol-lists-" + std::to_string(::getpid()));
};

// The reports event looks for a category by key and fills the first match, so it depends on a
// category having been added before it. The test fires it too early, then with two matching
// categories present.
TEST_F(Registrations, TheFirstCategoryOfItsKeyInAnyCaseGetsTheNineReports) {
  Fire("reports-categories-reports");
  EXPECT_EQ(com::Get(Categories(), "Count").ToInt32(), 0) << "no category yet: nothing added";
  // This category is added by hand before the add-in's own, with the key in another case. It takes
  // position 1 and the add-in's takes position 2, which tells a search that ignores case from an
  // exact one.
  const Variant other = com::Call(Variant(reports.get()), "GetNewCategory");
  com::Put(other, "Key", "Volunteer-REPORTS");
  com::Call(Categories(), "Add", other);
  Fire("reports-categories");
  Fire("reports-categories-reports");
  const Variant own = com::Get(Categories(), "Item", 2);
  EXPECT_EQ(com::Get(own, "Name").ToString(), "Volunteer Reports");
  EXPECT_EQ(com::Get(own, "Description").ToString(), "Create reports to better understand your volunteers.");
  EXPECT_EQ(com::Get(com::Get(own, "Reports"), "Count").ToInt32(), 0) << "only the first category of the key is filled";
  const Variant list = com::Get(com::Get(Categories(), "Item", 1), "Reports");
  EXPECT_EQ(com::Get(list, "Count").ToInt32(), 9);
  // The expected keys come from the add-in's own table, so this checks that all the table's
  // reports arrive in the table's order; the literal 9 above is what notices a report dropped from
  // the table itself.
  std::vector<std::string> expected;
  for (const auto& r : addin::VolunteerReports()) expected.emplace_back(r.key);
  EXPECT_EQ(Keys(list), expected);
  struct Row {
    std::int32_t index;
    const char *icon, *path, *script;
  };
  // The rows below keep this string's c_str(), so it has to be a named variable that outlives
  // them; a temporary would leave them pointing at freed text.
  const std::string reportsFolder = Path() + "Cache\\Reports";
  // A report is run in one of two ways: from a definition, with a folder in Path and no script, as
  // 1 and 3 are, or by a script, with Path empty, as 8 and 9 are. The indexes count from 1.
  const Row rows[] = {
      {1, "report.gif", reportsFolder.c_str(), ""},
      {3, "chart.gif", reportsFolder.c_str(), ""},
      {8, "report.gif", "", "App.Modules.Volunteer.Objects('Workflow').Volunteer.ShowSummaryReport()"},
      {9, "report.gif", "", "App.Modules.Volunteer.Objects('Workflow').Job.ShowSummaryReport()"},
  };
  for (const Row& r : rows) {
    const Variant report = com::Get(list, "Item", r.index);
    // The icon is registered under the module's Cache folder, but that folder isn't filled in this
    // test; only the text is compared here, and the image files are looked for in the source tree
    // further down.
    EXPECT_EQ(com::Get(report, "IconImage").ToString(), Path() + "Cache/1033/Volunteers/gif/" + r.icon) << r.index;
    EXPECT_EQ(com::Get(report, "Path").ToString(), r.path) << r.index;
    EXPECT_EQ(com::Get(report, "Script").ToString(), r.script) << r.index;
    EXPECT_EQ(com::Get(report, "Language").ToString(), "vbscript") << r.index << ": the SDK's default is kept";
    EXPECT_EQ(com::Get(report, "Operation").ToString(), "") << r.index;
  }
  // Every report run from a definition has its file, and the icons are there to show.
  for (const auto& r : addin::VolunteerReports())
    EXPECT_TRUE(std::filesystem::exists(std::string(BV_VOLUNTEERS_DIR) + "/module/reports/" + std::string(r.key) + ".rpt")) << r.key;
  for (const char* icon : {"report.gif", "chart.gif"})
    EXPECT_TRUE(std::filesystem::exists(std::string(BV_VOLUNTEERS_DIR) + "/pages/gif/" + icon)) << icon;
}

// The chooser's answer depends on both the entity type and whether a list or a single record is
// open. The type is compared with its case, so "Donors" gets nothing, unlike the category key,
// which matches in any case.
TEST_F(Registrations, TheChooserOffersTheReportsOfADonorListOrOneDonorOnly) {
  struct Case {
    bool smartList;
    const char* type;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {true, "donors", {"volunteer-volunteer-list", "volunteer-volunteer-hour-history", "volunteer-volunteer-growth",
                        "volunteer-top-volunteers"}},
      {false, "donors", {"volunteer-volunteer-hour-history", "volunteer-summary"}},
      {false, "donations", {}},
      {true, "pledges", {}},
      {false, "Donors", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Keys(Chooser(c.smartList, c.type)), c.keys) << c.type << c.smartList;
  // In the chooser the summary runs from its definition.
  const Variant summary = com::Get(Chooser(false, "donors"), "Item", 2);
  // The category's reports 8 and 9 carry a script and no path; here it is the other way round, a
  // path and an empty script.
  EXPECT_EQ(com::Get(summary, "Name").ToString(), "Volunteer Summary");
  EXPECT_EQ(com::Get(summary, "Path").ToString(), Path() + "Cache\\Reports");
  EXPECT_EQ(com::Get(summary, "Script").ToString(), "");
}

// The columns are checked in two passes: what all 21 share, then a few picked by position for
// their details. Moving a column in the add-in's table therefore breaks the second pass even when
// nothing else about it changes.
TEST_F(Registrations, DonorListsGetTheTwentyOneHiddenColumnsAndOtherListsNone) {
  const Variant donors = Columns("donors");
  ASSERT_EQ(com::Get(donors, "Count").ToInt32(), 21);
  for (std::int32_t i = 1; i <= 21; ++i) {
    const Variant c = com::Get(donors, "Item", i);
    EXPECT_EQ(com::Get(c, "ModuleId").ToString(), "volunteer") << i;
    EXPECT_FALSE(com::Get(c, "Visible").ToBool()) << i;
  }
  struct Row {
    std::int32_t index;
    const char *key, *caption;
    std::int32_t width;
    const char* dataField;
    std::int32_t dataType;
  };
  // The sample takes the first and last columns and some between, so that a shift anywhere in the
  // order shows up at position 21 at the latest. It also covers the three data types that the rows
  // name and several widths.
  const Row rows[] = {
      {1, "volunteer_screendate", "Screen Date", 120, "ScreenDate", bvsdk::typeDateTime},
      {3, "volunteer_screenuser_display", "Screened By", 200, "ScreenUserId", bvsdk::typeEmpty},
      {8, "volunteer_total_hours", "Hours Worked", 100, "TotalHours", bvsdk::typeLong},  // the SDK's width
      {10, "volunteer_total_hours_current_fiscalyear", "Hours Worked Current Fiscal Year", 180, "TotalHoursCurrentFiscalYear",
       bvsdk::typeLong},
      {21, "volunteer_first_assignment_jobname", "Job Name of First Assignment", 200, "AssignmentFirstJobName", bvsdk::typeEmpty},
  };
  for (const Row& r : rows) {
    const Variant c = com::Get(donors, "Item", r.index);
    EXPECT_EQ(com::Get(c, "Key").ToString(), r.key);
    EXPECT_EQ(com::Get(c, "Caption").ToString(), r.caption);
    EXPECT_EQ(com::Get(c, "Width").ToInt32(), r.width) << r.key;
    EXPECT_EQ(com::Get(c, "DataField").ToString(), r.dataField);
    EXPECT_EQ(com::Get(c, "DataType").ToInt32(), r.dataType) << r.key;
  }
  for (const char* type : {"donations", "pledges", "Donors", ""}) EXPECT_EQ(com::Get(Columns(type), "Count").ToInt32(), 0) << type;
}

// Two registrations are covered: the schema file appended to the donor type, which depends on the
// database's dialect, and the batch-update option, which must not pile up when its event is
// repeated.
TEST_F(Registrations, TheDialectsBuilderFileGoesIntoTheDonorType) {
  auto donors = com::MakeObject<Fake>("donors");
  donors->Set("Operation", Variant(""));
  com::Call(com::Get(Variant(sievra.get()), "Types"), "Add", Variant(donors.get()), "donors");
  // These two events come before the one that matters and must leave the type alone; appending on
  // them as well would show here as a recorded call.
  Fire("smartlist-loadtypes");
  Fire("smartlist-schema");
  EXPECT_TRUE(donors->CallsOf("AppendSchema").empty());
  Fire("smartlist-modifytypes");
  EXPECT_EQ(donors->CallsOf("AppendSchema"),
            (std::vector<std::string>{"AppendSchema(" + Path() + std::string(addin::VolunteerBuilderFile(SqlServer())) +
                                      ", volunteer, Volunteers)"}));
  // Both dialects' names are checked by argument, whichever database the run uses; the expectation
  // above covers just the current one.
  EXPECT_EQ(addin::VolunteerBuilderFile(true), "cache/lists/builder-donors-sql.xml");
  EXPECT_EQ(addin::VolunteerBuilderFile(false), "cache/lists/builder-donors.xml");

  // The batch-update page raises the event each time it opens: the option is there once.
  Fire("smartlist-updates");
  Fire("smartlist-updates");
  const Variant options = com::Call(Variant(updates.get()), "Options");
  ASSERT_EQ(com::Get(options, "Count").ToInt32(), 1);
  const Variant option = com::Call(options, "ItemByKey", addin::kProfilesUpdateKey);
  EXPECT_EQ(com::Get(option, "Key").ToString(), "volunteers-add-volunteer-profile");
  EXPECT_EQ(com::Get(option, "Name").ToString(), "Add Volunteer Profiles for SmartList members");
  EXPECT_EQ(com::Get(option, "Path").ToString(), "quorvane://volunteer/manage-batchupdates-add-volunteer-profile");
  EXPECT_EQ(com::Get(option, "SmartListType").ToString(), "");
  // The message is built only when the check fails, that is, when `unexpected` has an entry;
  // front() on an empty vector would be undefined.
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

// The seven queries and twelve fields are counted after the event has been fired twice, so a
// second registration would show as doubled counts.
TEST_F(Registrations, TheMailingDataIsRegisteredOnceAndTheFieldSchemaOnlyWhenItIsThere) {
  Fire("mailing-data");
  Fire("mailing-data");
  const Variant info = com::Call(Variant(mailings.get()), "Info");
  EXPECT_EQ(com::Get(info, "QueryCount").ToInt32(), 7);
  std::vector<std::string> fields;
  com::ForEach(com::Get(info, "FieldMappings"), [&](const Variant& f) { fields.push_back(com::Get(f, "Id").ToString()); });
  EXPECT_EQ(fields.size(), 12u);
  EXPECT_EQ(fields.front(), "volunteer-screened");
  EXPECT_EQ(fields.back(), "volunteer-current-assignment-table");
  // Each merge field of the schema file is registered.
  auto schema = Load("lists/template-fields.xml");
  std::size_t offered = 0;
  // Each id in the file must be among the registered ones, and the counts must agree afterwards.
  // With distinct ids the two checks together mean that neither side has a field the other lacks.
  for (auto& f : schema->SelectNodes("//field")->Nodes()) {
    ++offered;
    EXPECT_NE(std::find(fields.begin(), fields.end(), f->Attribute("id").value_or("")), fields.end()) << f->Attribute("id").value_or("");
  }
  EXPECT_EQ(offered, fields.size());

  // The collection is fetched once and read after both events, so the second count shows what the
  // second event added to it.
  const Variant doms = com::Get(com::Get(Variant(mailings.get()), "FieldSchema"), "Doms");
  Fire("mailing-fields");
  EXPECT_EQ(com::Get(doms, "Count").ToInt32(), 0) << "no file: nothing, and nothing said";
  // SetUp has already made cache/lists; copy_file doesn't create directories and would throw
  // without it.
  std::filesystem::copy_file(std::string(BV_VOLUNTEERS_DIR) + "/module/lists/template-fields.xml", folder / "cache/lists/template-fields.xml");
  Fire("mailing-fields");
  EXPECT_EQ(com::Get(doms, "Count").ToInt32(), 1);
  EXPECT_TRUE(userErrors.empty());
}

// The dialect is read after the first three joins and again before the lookups. Nothing is
// caught: a provider failing at either read ends the event with its error, and what was
// registered before it stays.
TEST_F(Registrations, AFailingDialectReadEndsTheMailingDataAndKeepsWhatCameBefore) {
  // The full list is taken before the provider is scripted to fail, so it can serve as the measure
  // of what should have been registered in each case.
  const auto all = addin::VolunteerMailingEntries(SqlServer());
  struct Case {
    int failingRead;
    std::size_t queries, fields;
  } cases[] = {{1, 3, 0}, {2, 7, 9}};
  // Failing at the first read leaves 3 queries and no fields. Failing at the second leaves all 7
  // queries and 9 of the 12 fields, the missing three being the lookups.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingRead);
    // Each case needs empty mailings, since registrations stay after a failure and would count
    // towards the next case. The new object must be set on the module too, which still holds the
    // one from before.
    mailings = com::MakeObject<bvsdk::Mailings>();
    app->Child("Modules")->Child("Benivo")->Set("Mailings", Variant(mailings.get()));
    int reads = 0;
    // The count goes up at each read and the chosen one throws. The other reads answer 1 for SQL
    // Server and 0 otherwise, so the event runs on with the dialect the test database really has.
    app->Child("Provider")->On("GetDocumentType", [&](std::span<Variant>) {
      if (++reads == c.failingRead) throw com::ComError(com::DISP_E_EXCEPTION, "Provider", "The database is not open.");
      return Variant(std::int32_t{SqlServer() ? 1 : 0});
    });
    try {
      Fire("mailing-data");
      ADD_FAILURE() << "the provider's error did not reach the caller";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), "The database is not open.");
    }
    // Equal counts mean that the event stopped at the failure: a handler that swallowed the error
    // and carried on could read the dialect again.
    EXPECT_EQ(reads, c.failingRead);
    const Variant info = com::Call(Variant(mailings.get()), "Info");
    std::vector<std::string> queries, fields, expectedQueries, expectedFields;
    // Enumerating the info object itself gives the queries; the fields are in its FieldMappings.
    com::ForEach(info, [&](const Variant& q) { queries.push_back(com::Get(q, "Id").ToString()); });
    com::ForEach(com::Get(info, "FieldMappings"), [&](const Variant& f) { fields.push_back(com::Get(f, "Id").ToString()); });
    // This takes the first entries of each kind in table order, up to the case's number. In the
    // first case the limit for fields is 0, so none is taken and the registered list must be
    // empty.
    for (const MailingEntry& e : all) {
      auto& into = e.kind == MailingEntry::Query ? expectedQueries : expectedFields;
      if (into.size() < (e.kind == MailingEntry::Query ? c.queries : c.fields)) into.push_back(e.id);
    }
    EXPECT_EQ(queries, expectedQueries);
    EXPECT_EQ(fields, expectedFields);
  }
}

// The same recipients are merged twice, once with the add-in's joins and once with the grouped
// tables, and the results must be equal cell by cell. The literal checks after that guard against
// both being wrong in the same way.
TEST_F(Registrations, TheKeyJoinsOverTheHoursGiveTheRowsOfTheGroupedTables) {
  // The donors are made in the order their rows are read below: Ann is row 0, Bob 1, Cy 2 and Dee
  // 3. Cy has a profile and no hours, so his row must still come out.
  const std::int32_t ann = Profile("Ann"), bob = Profile("Bob"), cy = Profile("Cy"), dee = InsertDonor("Dee");
  const std::int32_t gardening = Job("Gardening", 2);
  Hour(ann, gardening, 45000, "2.5");
  Hour(ann, 0, 45010, "2.5");
  Hour(ann, gardening, 45010, "1");  // the same latest day: the higher id is the latest
  Hour(bob, 0, 44000, "3");
  Hour(dee, gardening, 45000, "4");  // hours of a donor without a profile
  (void)cy;
  const auto entries = addin::VolunteerMailingEntries(SqlServer());
  // An unknown id is reported and an empty entry returned, so the merge that follows fails as well
  // instead of quietly leaving a join out.
  auto entry = [&](const std::string& id) {
    for (const MailingEntry& e : entries)
      if (e.id == id) return e;
    ADD_FAILURE() << id;
    return MailingEntry{};
  };
  const MailingEntry profiles = entry("volunteer-profiles"), total = entry("volunteer-hours-info"),
                     recent = entry("volunteer-hours-recent-recorded"), job = entry("volunteer-hours-recent-recorded-job");
  // The grouped forms these joins replace: the hours view and the latest hours as an anti-join.
  const std::string grouped =
      " LEFT JOIN (SELECT TOP 100 PERCENT t1.FKDonorId As vhrFKDonorId, t1.StartDate As MostRecentRecordDate, t1.Hours As "
      "MostRecentRecordHours, t1.FKJobId As MostRecentRecordJobId FROM (SELECT Id, FKDonorId, StartDate, Hours, FKJobId FROM "
      "volunteer_volunteer_hours) AS t1 LEFT JOIN (SELECT Id, FKDonorid, StartDate, Hours, FKJobId FROM "
      "volunteer_volunteer_hours) AS t2 ON (t2.FKdonorId = t1.FKdonorId) AND ((t2.startdate > t1.startdate) OR (t2.startdate "
      "= t1.startdate AND t2.id > t1.id)) Where(t2.Id Is Null) ORDER BY t1.startDate DESC ) vhr ON T1.donorId = "
      "vhr.vhrFKDonorId ";
  // In the grouped form t2 is a later row of the same donor, by date or, on the same date, by id;
  // a row without a t2 is the latest. Ann's rows of day 45010 show it: the one of 2.5 hours is
  // beaten by the one of 1 hour, which has the higher id. The job's join refers to vhr and must
  // follow it.
  const R before = Merge("vhi.TotalHours, vhrFKDonorId, MostRecentRecordDate, MostRecentRecordHours, MostRecentRecordJobId, "
                         "vhrj.Title As MostRecentRecordJobTitle",
                         {profiles.second, " LEFT JOIN vw_volunteer_hours_info vhi ON T1.donorId = vhi.FKdonorId ", grouped,
                          " LEFT JOIN volunteer_jobs vhrj ON vhr.MostRecentRecordJobId = vhrj.id "});
  // The columns must come in the order of the query above, because rows are compared by position:
  // 1 is the total, 4 the latest hours and 6 the job's title.
  const R after = Merge(total.first + ", " + recent.first + ", " + job.first,
                        {profiles.second, total.second, recent.second, job.second});
  EXPECT_EQ(after, before);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0][1], "6") << "2.5 + 2.5 + 1";
  EXPECT_EQ(after[0][4], "1") << "the higher id of the latest day";
  EXPECT_EQ(after[0][6], "Gardening");
  EXPECT_EQ(after[1][6], "NULL") << "hours without a job";
  EXPECT_EQ(after[3][1], "NULL") << "hours of a donor without a profile are not summed";
  // Every join runs in the merge query with the ones before it.
  std::vector<std::string> joins;
  std::string selects;
  for (const MailingEntry& e : entries) {
    if (e.kind != MailingEntry::Query) continue;
    joins.push_back(e.second);
    selects += (selects.empty() ? "" : ", ") + e.first;
  }
  // Four donors give four rows. A join that matched two rows for a donor would raise the count,
  // and one that dropped donors without a match would lower it.
  EXPECT_EQ(Merge(selects, joins).size(), 4u);
}

// The year- and month-to-date sums against grouped tables over every hour row with the same
// conditions (on SQL Server as written): the same rows, the first day of the month and a donor
// without a profile's hours counted, hours of an earlier year and of tomorrow left out.
TEST_F(Registrations, TheToDateSumsGiveTheRowsOfGroupedTables) {
  // Rows are read by position again: Ann 0, Bob 1, Dee 2 and Cy 3, since Cy is added after Dee
  // here.
  const std::int32_t ann = Profile("Ann"), bob = Profile("Bob"), dee = InsertDonor("Dee");
  Profile("Cy");  // no hours
  // The engine's today (the procedures' clock may be fixed by the fixture): the local day.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The seconds are moved to local time and cut to whole days since 1970-01-01, which is day 25569
  // of the date serials. At half past midnight on 2 January 1970, local time, this gives 25570.
  // Without the offset, the day would be wrong for the hours in which the local date and the UTC
  // date differ.
  const double today = std::floor((static_cast<double>(now) + local.tm_gmtoff) / 86400) + 25569;
  Hour(ann, 0, today, "1.5");
  Hour(ann, 0, today, "2.25");
  // On the 17th this subtracts 16 days. On the 1st it subtracts none and the row falls on today,
  // so the sum stays 1.5 + 2.25 + 0.5 = 4.25 on whatever day the test runs.
  Hour(ann, 0, today - (local.tm_mday - 1), "0.5");  // the first of this month
  // No year has 400 days, so this date falls in an earlier year whatever today is.
  Hour(ann, 0, today - 400, "8");                    // an earlier year
  Hour(bob, 0, today + 1, "5");                      // tomorrow
  Hour(dee, 0, today, "4");                          // a donor without a profile
  // This builds the reference table for one period. Off SQL Server the range runs from the first
  // of the month, or of January for the year, up to but not including tomorrow, so hours dated
  // today count and Bob's don't.
  auto grouped = [&](bool month) {
    const std::string total = month ? "TotalHoursMTD" : "TotalHoursYTD", alias = month ? "vhm" : "vhy";
    const std::string where =
        SqlServer() ? (month ? "(((Year(StartDate) = Year(getdate()) AND Month(StartDate) = Month(getDate()))) AND "
                               "((StartDate) < DateAdd(d,1,CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate()))))))"
                             : "((Year(StartDate) = Year(getDate())) AND (StartDate < "
                               "DateAdd(d,1,CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,GetDate()))))))")
                    : std::string("StartDate >= DateSerial(Year(Date()), ") + (month ? "Month(Date())" : "1") +
                          ", 1) AND StartDate < DateAdd(\"d\", 1, Date())";
    return " LEFT JOIN (SELECT Sum(Hours) As " + total + ", FKDonorId As k" + alias + " From volunteer_volunteer_hours WHERE " +
           where + " GROUP BY FKDonorId) " + alias + " ON T1.donorId = " + alias + ".k" + alias + " ";
  };
  std::vector<std::string> joins;
  std::string fields;
  for (const MailingEntry& e : addin::VolunteerMailingEntries(SqlServer())) {
    // The two entries are picked by "todate" in their ids. The count asserted below catches a
    // renamed entry, which would otherwise just be left out of the comparison.
    if (e.kind != MailingEntry::Query || e.id.find("todate") == std::string::npos) continue;
    joins.push_back(e.second);
    fields += (fields.empty() ? "" : ", ") + e.first;
  }
  ASSERT_EQ(joins.size(), 2u);
  const R after = Merge(fields, joins);
  // The columns are compared by position, so the year's entry has to come before the month's in
  // the add-in's table, as in this select.
  EXPECT_EQ(after, Merge("vhy.TotalHoursYTD, vhm.TotalHoursMTD", {grouped(false), grouped(true)}));
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0][1], "4.25") << "this year's hours, the first of the month's included";
  EXPECT_EQ(after[0][2], "4.25") << "this month's hours";
  EXPECT_EQ(after[1][1], "NULL") << "tomorrow's hours";
  EXPECT_EQ(after[2][2], "4") << "a donor without a profile";
  EXPECT_EQ(after[3][1], "NULL") << "no hours";
}

// A merge of a few recipients reads their hours by the donor's key on this engine: no part of
// its plan reads the hours whole (the merge then costs in proportion to its recipients).
TEST_F(Registrations, AMergeReadsOnlyItsRecipientsHours) {
  // The merge is narrowed to one donor inside the recipients' query, which is why it is built here
  // and not by Merge, whose recipients are all donors. Ann's three rows of hours must still give a
  // single merged row.
  const std::int32_t ann = Profile("Ann");
  for (int k = 0; k < 3; ++k) Hour(ann, 0, 45000 + k, "1");
  std::string select, from = "(SELECT d.id AS donorId FROM donor_donors d WHERE d.id = " + std::to_string(ann) + ") T1";
  std::size_t joins = 0;
  for (const MailingEntry& e : addin::VolunteerMailingEntries(SqlServer())) {
    if (e.kind != MailingEntry::Query) continue;
    select += ", " + e.first;
    // The closing parentheses are added along the way and the opening ones put in front
    // afterwards, when the number of joins is known; the two counts have to agree for the
    // statement to parse.
    from += e.second + ")";
    ++joins;
  }
  const std::string merge = "SELECT T1.donorId" + select + " FROM " + std::string(joins, '(') + from;
  // The plan is asked of the engine itself, so the statement is first translated as its dialect
  // requires: T-SQL to PostgreSQL, Jet to SQLite.
  const std::string native = SqlServer() ? sql::Translate(merge, sql::Dialect::TSql, sql::Target::PostgreSQL)
                                         : sql::Translate(merge, sql::Dialect::Jet, sql::Target::SQLite);
  const auto plan = Plan(native);
  std::string text;
  for (const std::string& line : plan) text += line + "\n";
  // An empty plan, or one that only says it can't be made, contains no scan and would pass the
  // checks below without proving anything.
  ASSERT_FALSE(plan.empty());
  ASSERT_EQ(text.find("cannot plan"), std::string::npos) << text;
  // A plan may name a table by its alias, so the aliases are looked for along with the table's own
  // name. A join that reads the hours under a new alias needs adding here to be covered.
  for (const char* hours : {"volunteer_volunteer_hours", "vhs", "vhyh", "vhmh", "vhr", "vhx"})
    EXPECT_FALSE(ScansWhole(plan, hours)) << hours << "\n" << text;
  EXPECT_EQ(Rows(merge).size(), 1u);
}

// One lookup lists the hours and two the assignments. The donor has an open and a completed
// assignment, so the two assignment lookups must differ by exactly the completed one.
TEST_F(Registrations, TheLookupsListTheDonorsHoursAndAssignments) {
  const std::int32_t ann = Profile("Ann");
  const std::int32_t open = Job("Gardening", 2), done = Job("Painting", 1);
  Hour(ann, 0, 45000, "2");
  // The first flag is spelled out as a std::string so that both pairs have the same type, as a
  // braced list in a range loop requires; True() gives the database's own literal.
  for (const auto& [job, completed] : {std::pair{open, std::string("0")}, std::pair{done, True()}})
    Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, Completed, Notes) VALUES (" + std::to_string(job) +
        ", " + std::to_string(ann) + ", " + Date(45000) + ", " + completed + ", '')");
  std::map<std::string, std::string> lookups;
  for (const MailingEntry& e : addin::VolunteerMailingEntries(SqlServer()))
    if (e.kind == MailingEntry::FieldLookup) lookups[e.id] = e.first;
  auto run = [&](const std::string& id, const std::string& columns) {
    std::string sql = lookups.at(id);
    // The placeholder is 11 characters long and its first occurrence is replaced. In a lookup
    // without it, find returns npos and replace throws, so the test fails rather than running for
    // no donor in particular.
    sql.replace(sql.find("<<donorId>>"), 11, std::to_string(ann));
    return Rows("SELECT " + columns + " FROM (" + sql + ") l ORDER BY JobTitle");
  };
  // Hours with job 0 have no title to show, and the lookup gives this text in its place instead of
  // dropping the row.
  EXPECT_EQ(run("volunteer-hours-table", "hours, JobTitle"), (R{{"2", "(No job selected)"}}));
  EXPECT_EQ(run("volunteer-assignment-table", "JobTitle"), (R{{"Gardening"}, {"Painting"}}));
  EXPECT_EQ(run("volunteer-current-assignment-table", "JobTitle"), (R{{"Gardening"}}));
}

// The file's derived tables are put together as statements, run on the database and read for one
// donor. The fields and columns that refer to them are checked against the same tables by name.
TEST_F(Registrations, TheBuilderFilesTablesRunAndGiveEachDonorsVolunteerFields) {
  const std::int32_t ann = Profile("Ann");
  const std::int32_t gardening = Job("Gardening", 2);
  // Both days lie inside the period put in below, 36526 to 47848, so the period's sum must equal
  // the full total, 2.5 + 2.5 = 5.
  Hour(ann, gardening, 45000, "2.5");
  Hour(ann, gardening, 45100, "2.5");
  const std::int32_t skill = Skill(Category("Outdoor"), "Digging");
  Sql("INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) VALUES (" + std::to_string(ann) + ", " +
      std::to_string(skill) + ")");
  Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, StartDate, Completed, Notes) VALUES (" +
      std::to_string(gardening) + ", " + std::to_string(ann) + ", " + Date(45000) + ", 0, '')");
  auto builder = Load(std::string("lists/builder-donors") + (SqlServer() ? "-sql" : "") + ".xml");
  std::map<std::string, std::string> tables;
  for (auto& table : builder->SelectNodes("//tables/table[@type='DERIVED']")->Nodes()) {
    std::string sql = "SELECT ";
    bool first = true;
    // The comma operator clears `first` after each element, so the separator is left out before
    // the first column alone.
    for (auto& e : table->SelectNodes("sql/SELECT/e")->Nodes()) sql += (first ? "" : ", ") + e->text(), first = false;
    // The clauses are added in the order SQL wants them, whatever their order in the file, and an
    // element that is absent adds nothing.
    for (const auto& [element, word] : {std::pair{"FROM", " FROM "}, {"WHERE", " WHERE "}, {"GROUPBY", " GROUP BY "}})
      if (auto n = table->SelectSingleNode(std::string("sql/") + element)) sql += word + n->text();
    // The periods as the smart lists put them in: date literals.
    for (const char* bound : {"START}", "END}"})
      for (const std::string macro : {"{CURRENTFISCALYEAR", "{PREVIOUSFISCALYEAR", "{PERIOD1", "{PERIOD2", "{PERIOD3", "{PERIOD4"})
        for (std::size_t at; (at = sql.find(macro + bound)) != std::string::npos;)
          sql.replace(at, macro.size() + std::strlen(bound), Date(std::string(bound) == "START}" ? 36526 : 47848));
    // By now the period macros are gone from the text: {PERIOD1START} became the literal for day
    // 36526 and {PERIOD1END} the one for 47848. Left in, they would make the statement fail to
    // run.
    tables[table->Attribute("id").value_or("")] = sql;
  }
  // The count is asserted because the checks below fetch the tables by id with at(), which throws
  // for a missing one.
  ASSERT_EQ(tables.size(), 4u);
  // Each field names a column of its table, and each column's data field is a field's key.
  for (auto& f : builder->SelectNodes("//fields/field")->Nodes()) {
    const std::string table = f->Attribute("table").value_or("");
    ASSERT_TRUE(tables.count(table)) << table;
    // The rows don't matter here: selecting a column that the table doesn't produce raises an
    // error, and that is what is being looked for.
    EXPECT_NO_THROW(Rows("SELECT " + f->Attribute("id").value_or("") + " FROM (" + tables.at(table) + ") t"))
        << f->Attribute("key").value_or("");
  }
  // A list column finds its data through the field whose key equals its dataField, so a key
  // changed on one side only is caught here.
  for (const auto& c : addin::VolunteerListColumns())
    EXPECT_TRUE(builder->SelectSingleNode("//fields/field[@key='" + std::string(c.dataField) + "']")) << c.dataField;
  const std::string a = std::to_string(ann);
  EXPECT_EQ(Rows("SELECT StateString, ScreenResult FROM (" + tables.at("vol_profile") + ") t WHERE FKDonorId = " + a),
            (R{{"Available", "Accepted"}}));
  EXPECT_EQ(Rows("SELECT TotalHours, TotalHoursPeriod1 FROM (" + tables.at("vol_hours") + ") t WHERE FKDonorId = " + a),
            (R{{"5", "5"}}));
  EXPECT_EQ(Rows("SELECT NumberAssignments, AssignmentFirstJobName FROM (" + tables.at("vol_assignments") +
                 ") t WHERE FKDonorId = " + a),
            (R{{"1", "Gardening"}}));
  // The skills criterion: the donors holding the skill.
  EXPECT_EQ(Rows("SELECT FKDonorId FROM (" + tables.at("vol_skills") + ") t WHERE FKSkillId = " + std::to_string(skill)),
            (R{{a}}));
}

TEST_F(Registrations, EveryReportDefinitionsRowsAndChartsRun) {
  const std::int32_t ann = Profile("Ann");
  // One donor with one row of hours is enough data for each definition to return something, which
  // is required below.
  Hour(ann, Job("Gardening", 2), 45000, "2.5");
  for (const auto& r : addin::VolunteerReports()) {
    auto definition = Load("reports/" + std::string(r.key) + ".rpt");
    auto data = definition->SelectSingleNode("/report/data");
    ASSERT_TRUE(data) << r.key;
    // On SQL Server an attribute may have its own version under the same name with "sql" added,
    // such as "wheresql" for "where". When it is absent the common one is used, and an attribute
    // missing altogether reads as empty.
    auto attr = [&](const com::ComPtr<xml::Node>& n, const char* name) {
      if (SqlServer())
        if (auto own = n->Attribute(std::string(name) + "sql")) return *own;
      return n->Attribute(name).value_or("");
    };
    std::string fields;
    for (auto& f : data->SelectNodes("field")->Nodes())
      fields += (fields.empty() ? "" : ", ") + (SqlServer() && f->Attribute("sql") ? *f->Attribute("sql") : f->text()) + " AS " +
                f->Attribute("name").value_or("");
    std::string where = attr(data, "where");
    // A definition with a `source` is limited to the one donor by that column. The parentheses
    // matter when the condition contains an OR: without them the donor's restriction would bind to
    // its last part alone.
    if (!attr(data, "source").empty()) where = (where.empty() ? "" : "(" + where + ") AND ") + attr(data, "source") + " = " + std::to_string(ann);
    const std::string from = " FROM " + attr(data, "from") + (where.empty() ? "" : " WHERE " + where);
    R rows;
    // The assignment sits inside the macro so that the rows can be checked next; if the query
    // throws, they stay empty and that check fails too.
    EXPECT_NO_THROW(rows = Rows("SELECT " + fields + from + " ORDER BY " + attr(data, "order"))) << r.key;
    EXPECT_FALSE(rows.empty()) << r.key;
    // The keys are read from `keyfrom` alone, with the condition and the order.
    const std::string keyFrom = attr(data, "keyfrom").empty() ? attr(data, "from") : attr(data, "keyfrom");
    // The condition and order are reused unchanged, so they may refer only to what `keyfrom`
    // provides; a column found just in the wider `from` would raise an error here.
    EXPECT_NO_THROW(Rows("SELECT " + attr(data, "key") + " FROM " + keyFrom + (where.empty() ? "" : " WHERE " + where) +
                         " ORDER BY " + attr(data, "order")))
        << r.key;
    for (auto& filter : definition->SelectNodes("//filter")->Nodes()) {
      const std::string w = attr(filter, "where");
      // A filter's condition is joined to the definition's own with AND, or begins the WHERE when
      // there is none. Its count isn't checked, as a filter may well leave no rows; a filter with
      // an empty condition has nothing to run.
      if (!w.empty()) EXPECT_NO_THROW(Rows("SELECT COUNT(*)" + from + (where.empty() ? " WHERE " : " AND ") + "(" + w + ")")) << r.key << " " << w;
    }
    // The grouping repeats the label's whole expression and not its alias, so the expression must
    // be one that can be grouped on in either dialect.
    for (auto& view : definition->SelectNodes("//views/view[@type='barchart']")->Nodes())
      EXPECT_NO_THROW(Rows("SELECT " + attr(view, "label") + " AS label, " + attr(view, "value") + " AS amount" + from +
                           " GROUP BY " + attr(view, "label")))
          << r.key;
  }
}

}  // namespace
}  // namespace volunteers::testing
