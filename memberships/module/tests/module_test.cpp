// The memberships module's entry on the test host: its name and the context settings (no toolbar
// button), every route of the table (and the addresses it refuses), the events it answers (the
// security zones) and those it leaves alone (the donor page's, the broadcasts), and the services.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "com/collection.h"
#include "com/late.h"
#include "memberships_fixture.h"
#include "mshipsmodule/Mailing.h"
#include "mshipsmodule/MshipsModule.h"
#include "mshipsmodule/Workflow.h"
#include "testing/report_definitions.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace memberships::testing {
namespace {

using com::Variant;

// The nine reports this module owns. The chooser test uses the list to check that each key has a
// "<key>.rpt" definition and an entry key="<key>" in memberships-reports.xml, so a new report
// needs its key here as well as in the chooser's expected string.
constexpr const char* kNineReportKeys[] = {"membership-summary", "membership-history", "membership-history-by-program",
                                           "membership-history-by-level", "membership-history-by-status",
                                           "membership-activity-analysis", "membership-overdue-renewals",
                                           "donation-history-by-membership", "membership-income-vs-expenses"};

// Fixture around one module that has been loaded and initialized against a fake application and a
// fake context. The fakes answer only what a handler or stored value gives them, and log the
// calls, so a test sets up its handlers, sends a command or event and then reads what the module
// asked for.
class ModuleTest : public MembershipsDb {
 protected:
  // The order matters: the toolbar and GetUIFile handlers must be in place before Initialize, or a
  // button added there would go unrecorded. A failed ASSERT here stops the test body from running
  // on a module that did not start.
  void SetUp() override {
    MembershipsDb::SetUp();
    // Each button the module asks for is kept together with its title, so an empty list proves
    // that none was requested.
    app->Child("Shell")->Child("Toolbar")->On("NewButton", [this](std::span<Variant> a) {
      auto button = com::MakeObject<Fake>("Button");
      buttons.push_back(button);
      titles.push_back(a[0].Deref().ToString());
      return Variant(button.get());
    });
    // The answer is the requested file name under "theme/". A path such as
    // "theme/memberships-reports.xml" in a later check therefore shows that the module asked the
    // context for the file and did not build the path itself.
    context->On("GetUIFile", [](std::span<Variant> a) { return Variant("theme/" + a[1].Deref().ToString()); });
    std::string name;
    ASSERT_EQ(module->Load(name), com::S_OK);
    EXPECT_EQ(name, "memberships");
    ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
    // Calls made during Initialize are dropped, so tests that compare the whole context log see
    // only what their own command caused.
    context->Log().clear();
  }
  // Sends an event the way the module receives it: key and data are placed on the loader's current
  // event, and the command itself carries neither. The event stays current after the call. A
  // failed ASSERT in here leaves only this helper, and the calling test goes on.
  void Fire(const std::string& key, Variant data = {}) {
    auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
    event->Value("Key", Variant(key));
    event->Value("Data", data);
    ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  }
  // Column files read as XML documents, every column the SDK makes kept in the answer.
  std::vector<com::ComPtr<Fake>>& ServeColumns() {
    app->Child("Utils")->On("NewXmlDocument", [](std::span<Variant>) { return Variant(com::MakeObject<xml::Document>().get()); });
    // Each column is stored before it is handed out, so a test can read the properties the module
    // set on it afterwards. The vector keeps growing across events, and tests that fire more than
    // once clear it between cases.
    app->Child("Modules")->Child("Benivo")->Child("Sievra")->On("GetNewColumn", [this](std::span<Variant>) {
      columnsMade.push_back(com::MakeObject<Fake>("Column"));
      return Variant(columnsMade.back().get());
    });
    return columnsMade;
  }
  com::ComPtr<Fake> context = com::MakeObject<Fake>("Context");
  com::ComPtr<Module> module = com::MakeObject<Module>();
  std::vector<com::ComPtr<Fake>> columnsMade;
  std::vector<com::ComPtr<Fake>> buttons;
  std::vector<std::string> titles;
};

TEST_F(ModuleTest, InitializeSetsTheContextAndAddsNoButton) {
  EXPECT_EQ(context->Stored("UIKey").ToString(), "");
  EXPECT_TRUE(context->Stored("UIDebugMode").ToBool());
  EXPECT_EQ(context->Stored("UIDebugFolder").ToString(), "");
  EXPECT_TRUE(titles.empty()) << "the module puts nothing on the toolbar";
  std::string name;
  // Load can be called again on a module that is already initialized, and it reports the same name
  // each time.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(module->Load(name), com::S_OK);
    EXPECT_EQ(name, "memberships");
  }
}

TEST_F(ModuleTest, RoutesLoadTheirBarsAndPanelsAndRefuseOtherAddresses) {
  // Each case lists the complete context log in order: title bar, panel, then the navigation bar
  // where the route has one. The last field is the value Navigate must leave in its save argument.
  // "/manage-memberships-process" is the one route here without a navigation bar.
  const struct {
    const char* url;
    std::vector<std::string> loads;
    bool saveTask;
  } cases[] = {
      {"/membership-details",
       {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)", "Context.loadpanel(1, membership-details.htm)",
        "Context.loadnavbar(1, browse-navbar.htm)"},
       true},
      {"/membership-fulledit",
       {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)", "Context.loadpanel(1, membership-fulledit.htm)",
        "Context.loadnavbar(1, edit-navbar.htm)"},
       false},
      {"/manage-data-field-membershipstatus",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)",
        "Context.loadpanel(1, manage-data-field-membershipstatus.htm)", "Context.loadnavbar(1, edit-navbar.htm)"},
       true},
      {"/manage-data-field-membershipprogram",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)",
        "Context.loadpanel(1, manage-data-field-membershipprogram.htm)", "Context.loadnavbar(1, edit-navbar.htm)"},
       false},
      {"/manage-data-field-membershiplevel",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)",
        "Context.loadpanel(1, manage-data-field-membershiplevel.htm)", "Context.loadnavbar(1, edit-navbar.htm)"},
       false},
      {"/manage-data-field-membershipbenefit",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)",
        "Context.loadpanel(1, manage-data-field-membershipbenefit.htm)", "Context.loadnavbar(1, edit-navbar.htm)"},
       true},
      {"/manage-memberships-process",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)", "Context.loadpanel(1, manage-memberships-process.htm)"},
       true},
  };
  for (const auto& c : cases) {
    context->Log().clear();
    // The flag starts as the opposite of the expected value, so the check passes only if Navigate
    // writes it. For "/membership-details" it goes in false and must come out true; for
    // "/membership-fulledit" it goes in true and must come out false.
    bool save = !c.saveTask;
    ASSERT_EQ(module->Navigate(c.url, save), com::S_OK) << c.url;
    EXPECT_EQ(save, c.saveTask) << c.url;
    EXPECT_EQ(context->Log(), c.loads) << c.url;
    // The panel named by a route must also exist on disk. Dropping the leading slash and adding
    // ".htm" turns "/membership-details" into "membership-details.htm" in the pages folder.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BV_MSHIPS_PAGES) / (std::string(c.url).substr(1) + ".htm")))
        << c.url;
  }
  // Any other page name, one in other letter case among them: the path and ".htm" under the donor
  // title bar, no navigation bar, the task kept.
  for (const char* url : {"/Membership-Details", "/widget-donors-memberships", "/membership-details-2"}) {
    context->Log().clear();
    bool save = false;
    ASSERT_EQ(module->Navigate(url, save), com::S_OK) << url;
    EXPECT_TRUE(save) << url;
    // The panel name keeps its leading slash here, as in "/widget-donors-memberships.htm", while
    // the routes of the table load theirs without one.
    EXPECT_EQ(context->Log(), (std::vector<std::string>{"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)",
                                                        "Context.loadpanel(1, " + std::string(url) + ".htm)"}))
        << url;
  }
  // An address that is no page name of the folder (one climbs out of it) loads nothing.
  for (const char* url : {"/../../etc/passwd", "/pages/x", "", "membership-details"}) {
    context->Log().clear();
    bool save = true;
    // Four shapes are refused: a path that climbs, a path with a second slash, an empty address
    // and a name without its leading slash. The log must stay empty too, so the refusal has to
    // come before the title bar is loaded, not after half a page is up.
    EXPECT_NE(module->Navigate(url, save), com::S_OK) << url;
    EXPECT_TRUE(context->Log().empty()) << url;
  }
}

TEST_F(ModuleTest, SecurityZonesAddTheRightsInOrder) {
  // One list collects zones, operations, tasks and dependencies alike. That checks the order
  // across the levels, for example that a task is added to its operation before the next operation
  // is made.
  std::vector<std::string> added;
  auto zones = app->Child("Security")->Child("Zones");
  // Each Add answers with a new fake that has its own handlers, because the module goes on working
  // with the object it gets back: operations are added to the zone, then tasks and dependencies to
  // the operation.
  zones->On("Add", [&added](std::span<Variant> a) {
    const std::string key = a[1].Deref().ToString();
    added.push_back("zone " + key + " " + a[2].Deref().ToDisplayString());
    auto zone = com::MakeObject<Fake>("Zone");
    // The zone's key is captured by value because it is a local of the outer handler, which has
    // returned by the time operations are added. The list is captured by reference, as it lives
    // until the end of the test.
    zone->Child("Operations")->On("Add", [&added, key](std::span<Variant> o) {
      added.push_back(key + "/" + o[1].Deref().ToString());
      auto op = com::MakeObject<Fake>("Operation");
      op->Child("Tasks")->On("Add", [&added](std::span<Variant> t) {
        added.push_back("  task " + t[0].Deref().ToString() + " " + t[1].Deref().ToString());
        return Variant();
      });
      op->On("AddDependency", [&added](std::span<Variant> d) {
        added.push_back("  needs " + d[0].Deref().ToString() + "/" + d[1].Deref().ToString());
        return Variant();
      });
      return Variant(op.get());
    });
    return Variant(zone.get());
  });
  Fire("Security-Zones-Load");  // the key is taken in lower case
  // Indented entries belong to the operation above them. "memberships/delete" has no task of its
  // own but depends on "memberships/edit", and manage-memberships-process appears twice, once
  // under "memberships/edit" and once under "settings/other".
  EXPECT_EQ(added, (std::vector<std::string>{
                       "zone memberships 16", "memberships/edit", "  task memberships membership-fulledit",
                       "  task memberships manage-memberships-process", "memberships/delete", "  needs memberships/edit",
                       "memberships/viewhistory", "zone settings 60", "settings/customize",
                       "  task memberships manage-data-field-membershipstatus",
                       "  task memberships manage-data-field-membershipprogram",
                       "  task memberships manage-data-field-membershiplevel",
                       "  task memberships manage-data-field-membershipbenefit", "settings/other",
                       "  task memberships manage-memberships-process"}));
  added.clear();
  // The zones event is still the loader's current event at this point, so a module that looked at
  // the event without checking the command would add the rights a second time.
  ASSERT_EQ(module->Execute("pageload", nullptr), com::S_OK);
  EXPECT_TRUE(added.empty()) << "only /qvml-event dispatches events";
}

// The donors' page shows a donor's memberships itself (its figures through the donor's
// extension); the module adds nothing to it, and no broadcast or other command reaches it.
TEST_F(ModuleTest, TheDonorsPageTheBroadcastsAndOtherCommandsAreLeftAlone) {
  auto page = app->Child("Modules")->Child("Benivo")->Child("Donors")->Child("DetailsPage");
  // The page shows a donor that exists in the database, so a module that did react to the page
  // would have a real record to work on.
  page->Child("Donor")->Set("Id", Variant(InsertDonor("Ada")));
  int sections = 0;
  page->On("GetNewSection", [&sections](std::span<Variant>) {
    ++sections;
    return Variant(com::MakeObject<Fake>("Section").get());
  });
  // The cases without an event key are sent as plain commands, among them "/qvml-event/" with a
  // trailing slash, which does not count as the event command. The others go through Fire with
  // keys that other parts of the application handle.
  const struct {
    const char* command;
    const char* eventKey;  // the current event's key when the command is "/qvml-event"
  } cases[] = {
      {"theme-changed", nullptr},       {"Theme-Changed", nullptr},
      {"/qvml-event/", nullptr},        {"pageload", nullptr},
      {"/qvml-event", "donor-detailspage-tabinit"},
      {"/qvml-event", "application-signin"},
      {"/qvml-event", "smartlist-loadtypes"},
      {"/qvml-event", "modules-initialized"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + (c.eventKey ? c.eventKey : ""));
    app->Log().clear();
    if (c.eventKey) {
      Fire(c.eventKey, Variant("detail"));
    } else {
      ASSERT_EQ(module->Execute(c.command, nullptr), com::S_OK);
    }
    EXPECT_EQ(sections, 0);
    EXPECT_TRUE(buttons.empty());
    // The application's log may hold other calls, such as reading the current event, so it is
    // searched for the toolbar and the details page. The context has no part in these cases, and
    // its log must be empty.
    for (const std::string& call : app->Log()) {
      EXPECT_EQ(call.find("toolbar"), std::string::npos) << call;
      EXPECT_EQ(call.find("detailspage"), std::string::npos) << call;
    }
    EXPECT_TRUE(context->Log().empty()) << "no page or picture asked of the context";
  }
}

TEST_F(ModuleTest, TheThreeWidgetsAreRegisteredAndTheirPagesAnswerTheirOwnEvents) {
  auto registry = app->Child("Modules")->Child("Benivo")->Child("Widgets");
  std::vector<com::ComPtr<Fake>> made;
  // Widgets are kept in the order they are made, which is the order of the keys checked below:
  // made[0] is the program analysis, made[1] income vs expenses and made[2] the donor's
  // memberships.
  registry->On("GetNewWidget", [&made](std::span<Variant> a) {
    made.push_back(com::MakeObject<Fake>("Widget"));
    made.back()->Set("Key", a[0].Deref());
    return Variant(made.back().get());
  });
  std::vector<std::string> added;
  registry->Child("Widgets")->On("Add", [&added](std::span<Variant> a) {
    added.push_back(a[1].Deref().ToString());
    return Variant();
  });
  Fire("Widgets-Load");  // the key is read in lower case
  EXPECT_EQ(added, (std::vector<std::string>{"membership-program-analysis", "membership-income-vs-expenses",
                                             "donor-memberships"}));
  ASSERT_EQ(made.size(), 3u);
  for (const auto& w : made) {
    EXPECT_EQ(w->Stored("ColumnSpan").ToInt32(), 2);
    EXPECT_TRUE(w->Stored("DeferredContent").ToBool());
  }
  // The id in this markup is how a widget's page is found again: the content and options events
  // look an element up by an id of this form, such as "DonorMemberships" for the key
  // "donor-memberships". Changing the id in one place breaks the other.
  EXPECT_EQ(made[0]->Stored("Content").ToString(),
            "<object id='MembershipProgramAnalysis' style='width: 100%; height: 100%;' type='text/x-scriptlet' "
            "data='../memberships/widget-membership-program-analysis.htm' tabindex=-1></object>");
  EXPECT_EQ(made[1]->Stored("Title").ToString(), "Membership Income vs Expenses");
  EXPECT_EQ(made[2]->Stored("Title").ToString(), "Memberships");
  // The third page is "widget-donors-memberships.htm" although its widget's key is
  // "donor-memberships", so the file name cannot be derived from the key.
  for (const char* page : {"widget-membership-program-analysis.htm", "widget-membership-income-vs-expenses.htm",
                           "widget-donors-memberships.htm"})
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BV_MSHIPS_PAGES) / page)) << page;

  // Content and options go to the widget's own page; another module's widget is left alone.
  std::vector<std::string> calls;
  // Stands for the script window of the widget's page. The module reaches it through the element's
  // contentWindow and calls Init or HandleOptions on it.
  auto hosted = com::MakeObject<Fake>("Hosted");
  hosted->On("Init", [&calls](std::span<Variant> a) {
    calls.push_back("Init " + a[0].Deref().ToString() + " " + a[1].Deref().ToString());
    return Variant();
  });
  hosted->On("HandleOptions", [&calls](std::span<Variant> a) {
    calls.push_back(std::string("HandleOptions ") + (a[0].Deref().ToBool() ? "True" : "False"));
    return Variant();
  });
  auto element = com::MakeObject<Fake>("Element");
  element->Set("contentWindow", Variant(hosted.get()));
  std::vector<std::string> looked;
  // The same element is returned whatever id is asked for, so the recorded ids are the proof that
  // the module looked for the right one.
  app->Child("Shell")->Child("Page")->Child("Document")->On("getElementById", [&looked, element](std::span<Variant> a) {
    looked.push_back(a[0].Deref().ToString());
    return Variant(element.get());
  });
  auto data = com::MakeObject<Fake>("Data");
  data->Set("LocationKey", Variant("home"));
  // Both keys get the same three events. "donor-stats" belongs to another module and must cause no
  // lookup at all, so six events leave three lookups and three calls.
  for (const char* key : {"donor-stats", "donor-memberships"}) {
    data->Child("Widget")->Set("Key", Variant(key));
    Fire("widgets-content", Variant(data.get()));
    Fire("widgets-options-action", Variant(data.get()));
    Fire("widgets-options", Variant(data.get()));
  }
  EXPECT_EQ(looked, (std::vector<std::string>{"DonorMemberships", "DonorMemberships", "DonorMemberships"}));
  // widgets-content becomes Init with the widget's key and location. The two options events share
  // HandleOptions and differ only in its argument: True for widgets-options-action, False for
  // widgets-options.
  EXPECT_EQ(calls, (std::vector<std::string>{"Init donor-memberships home", "HandleOptions True", "HandleOptions False"}));
}

TEST_F(ModuleTest, ServicesKeepTheirManagersAndAnswerNothingElse) {
  com::ComPtr<com::IDispatch> first, second;
  ASSERT_EQ(module->Services(first), com::S_OK);
  ASSERT_EQ(module->Services(second), com::S_OK);
  // Asking twice must give the same object, since the pages share the managers that hang on it.
  EXPECT_EQ(first.get(), second.get());
  const Variant services(first.get());
  for (const char* member : {"Workflow", "MembershipsManage", "ProgramManage", "LevelManage", "ListManage", "Dialogs",
                             "MembershipDetailsPage"}) {
    EXPECT_TRUE(com::HasMember(services, member)) << member;
    // Reading a member twice must give the same object, so a manager is created once and kept, and
    // is not made anew at each read.
    EXPECT_EQ(com::Get(services, member).RawDispatch(), com::Get(services, member).RawDispatch()) << member;
  }
  // The pages work out expiry and today themselves and read names and figures through the managers.
  for (const char* member : {"GetExpireDate", "Today", "DonorNames", "ProgramFigures"})
    EXPECT_FALSE(com::HasMember(services, member)) << member;
}

TEST_F(ModuleTest, TheSmartListsTakeTheBuilderFilesOfTheDialectAndTheColumnFileOfTheirListType) {
  // The process id in the folder name keeps test runs that happen at the same time from using each
  // other's files.
  const auto folder = std::filesystem::temp_directory_path() / ("mships-lists-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "1033");
  // The module looks for its files in "1033/memberships" under CacheDir, so the real list files
  // are copied to that place and the test reads what is shipped.
  std::filesystem::copy(BV_MSHIPS_LISTS, folder / "1033" / "memberships");
  app->Set("CacheDir", Variant(folder.string()));
  bool sqlServer = false;
  // The flag is captured by reference, so setting it later changes the answer of this same
  // handler: 0 at first, 1 once sqlServer is true.
  app->Child("Provider")->On("GetDocumentType", [&](std::span<Variant>) { return Variant(std::int32_t{sqlServer ? 1 : 0}); });
  std::vector<std::string> appended;
  auto type = com::MakeObject<Fake>("Type");
  // Only the file name of the schema path is recorded, because the folder differs from run to run.
  type->On("AppendSchema", [&](std::span<Variant> a) {
    appended.push_back(std::filesystem::path(a[0].Deref().ToString()).filename().string() + " " + a[1].Deref().ToString() + " " +
                       a[2].Deref().ToString());
    return Variant();
  });
  // Every list type asked for is answered with the same fake, so the two types are told apart by
  // the order of the appended files: donors first, then donations.
  app->Child("Modules")->Child("Benivo")->Child("Sievra")->Child("Types")->On("Item", [&](std::span<Variant>) {
    return Variant(type.get());
  });
  Fire("smartlist-modifytypes");
  sqlServer = true;
  // The second event must pick the "-sql" files, so the module has to ask for the dialect at each
  // event and may not remember the first answer.
  Fire("smartlist-modifytypes");
  EXPECT_EQ(appended, (std::vector<std::string>{"builder-donors.xml memberships Memberships", "builder-donations.xml memberships Memberships",
                                                "builder-donors-sql.xml memberships Memberships",
                                                "builder-donations-sql.xml memberships Memberships"}));

  // Each list type its own file, every column a field of the builder schema of its list.
  std::vector<com::ComPtr<Fake>>& made = ServeColumns();
  auto data = com::MakeObject<Fake>("Data");
  const auto schemaText = [&](const char* file) {
    std::ifstream in(folder / "1033" / "memberships" / file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Pledges take three columns from the donations schema. A list type with 0 columns has no column
  // file, and the event must then pass without adding anything.
  const struct {
    const char* listType;
    std::size_t columns;
    const char* schema;
  } cases[] = {{"donors", 6, "builder-donors-sql.xml"}, {"donations", 3, "builder-donations.xml"}, {"pledges", 3, "builder-donations.xml"},
               {"memberships", 0, ""}, {"", 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listType);
    made.clear();
    data->Set("ListType", Variant(c.listType));
    std::size_t added = 0;
    // The handler is set again on every pass because it refers to this pass's counter; the one
    // from the pass before refers to a variable that is gone.
    data->Child("Columns")->On("Add", [&](std::span<Variant>) { ++added; return Variant(); });
    Fire("smartlist-columns", Variant(data.get()));
    EXPECT_EQ(added, c.columns);
    if (!c.columns) continue;
    const std::string schema = schemaText(c.schema);
    for (const auto& column : made) {
      EXPECT_EQ(column->Stored("ModuleId").ToString(), "memberships");
      const std::string field = column->Stored("DataField").ToString();
      // A column whose DataField is not a field of the schema would ask the list for data its
      // query does not supply.
      EXPECT_NE(schema.find("field key=\"" + field + "\""), std::string::npos) << field;
    }
  }
  std::filesystem::remove_all(folder);
}
// A column takes its caption from the element's text and only the attributes that are given and
// not empty; a column file that does not parse is told by name and reason and adds nothing.
TEST_F(ModuleTest, AColumnFileGivesOnlyItsNonEmptyAttributesAndABrokenOneIsTold) {
  const auto folder = std::filesystem::temp_directory_path() / ("mships-columns-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "1033" / "memberships");
  // This is the column file the module reads for the list type "donors". The path is kept as text
  // because the error message must quote it in the same form.
  const std::string file = (folder / "1033" / "memberships" / "donor-record.xml").string();
  app->Set("CacheDir", Variant(folder.string()));
  std::vector<com::ComPtr<Fake>>& made = ServeColumns();
  auto data = com::MakeObject<Fake>("Data");
  data->Set("ListType", Variant("donors"));
  std::size_t added = 0;
  data->Child("Columns")->On("Add", [&](std::span<Variant>) { ++added; return Variant(); });
  // The properties a column can copy from its element. The file writes the attributes in lower
  // case ("datafield"), while the column takes them under these names ("DataField").
  constexpr const char* kCopied[] = {"Key", "Visible", "Width", "DataField", "DataType", "Operation"};
  // The cases are an element with no attributes, one with an empty attribute, one with every
  // attribute but no text, and a file whose root element is never closed.
  const struct {
    const char* text;
    std::size_t columns;
    const char* caption;
    std::map<std::string, std::string> stored;  // the copied properties set; the others stay unset
  } cases[] = {
      {"<columns><column>Dues</column></columns>", 1, "Dues", {}},
      {"<columns><column visible=\"\" width=\"120\">Dues</column></columns>", 1, "Dues", {{"Width", "120"}}},
      {"<columns><column key=\"k\" visible=\"False\" width=\"80\" datafield=\"f\" datatype=\"3\" operation=\"memberships/edit\">"
       "</column></columns>",
       1,
       "",
       {{"Key", "k"}, {"Visible", "False"}, {"Width", "80"}, {"DataField", "f"}, {"DataType", "3"}, {"Operation", "memberships/edit"}}},
      {"<columns><column>Dues</column>", 0, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the event makes the module read it. Truncating removes what the previous case wrote.
    std::ofstream(file, std::ios::trunc) << c.text;
    made.clear();
    added = 0;
    app->Log().clear();
    Fire("smartlist-columns", Variant(data.get()));
    EXPECT_EQ(added, c.columns);
    bool told = false;
    for (const auto& line : app->Log())
      told = told || line.find("Could not load columns from file '" + file + "', ") != std::string::npos;
    // The message and the columns exclude each other: it appears for the unclosed file and for
    // none of the files that parse.
    EXPECT_EQ(told, c.columns == 0) << ::testing::PrintToString(app->Log());
    if (!c.columns) continue;
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Stored("ModuleId").ToString(), "memberships");
    EXPECT_EQ(made[0]->Stored("Caption").ToString(), c.caption);
    for (const char* property : kCopied) {
      const auto want = c.stored.find(property);
      // An attribute that is missing or empty must leave the property unset, which is not the same
      // as setting it to empty text. With visible="" and width="120" only Width is stored, and
      // Visible stays empty.
      if (want == c.stored.end()) EXPECT_TRUE(made[0]->Stored(property).IsEmpty()) << property;
      else EXPECT_EQ(made[0]->Stored(property).ToString(), want->second) << property;
    }
  }
  std::filesystem::remove_all(folder);
}


TEST_F(ModuleTest, TheReportsGetTheModulesFolderAndTheChooserItsReportsByEntity) {
  app->Set("CacheDir", Variant("/app/Cache"));
  auto reports = app->Child("Modules")->Child("Benivo")->Child("Reports");
  std::vector<std::string> loaded;
  // The second argument tells the two loads apart: true asks for the categories of the file, false
  // for its reports. Both events use the same file.
  reports->On("LoadReportsFromXml", [&](std::span<Variant> a) {
    loaded.push_back(a[0].Deref().ToString() + (a[1].Deref().ToBool() ? " categories" : " reports"));
    return Variant();
  });
  // A category holding one report of this module's token (in capitals) and one of another's.
  auto ours = com::MakeObject<Fake>("Ours"), theirs = com::MakeObject<Fake>("Theirs");
  ours->Set("Path", Variant("#MembershipModulePath#"));
  theirs->Set("Path", Variant("[module]/donation-history.rpt"));
  // Real collections are used here, not fakes, so the module can walk the categories and the
  // reports inside each.
  auto list = com::MakeObject<com::Collection>();
  auto category = com::MakeObject<Fake>("Category");
  auto inCategory = com::MakeObject<com::Collection>();
  inCategory->Add(Variant(ours.get()));
  inCategory->Add(Variant(theirs.get()));
  category->Set("Reports", Variant(inCategory.get()));
  list->Add(Variant(category.get()));
  reports->Set("Categories", Variant(list.get()));
  Fire("reports-categories");
  Fire("reports-categories-reports");
  EXPECT_EQ(loaded, (std::vector<std::string>{"theme/memberships-reports.xml categories", "theme/memberships-reports.xml reports"}));
  // The token is replaced by the module's own folder under CacheDir. The report in the same
  // category that does not carry the token must keep its path as it was.
  EXPECT_EQ(ours->Stored("Path").ToString(), "/app/Cache/1033/memberships");
  EXPECT_EQ(theirs->Stored("Path").ToString(), "[module]/donation-history.rpt");

  std::vector<com::ComPtr<Fake>> made;
  reports->On("GetNewReport", [&](std::span<Variant>) {
    made.push_back(com::MakeObject<Fake>("Report"));
    return Variant(made.back().get());
  });
  auto data = com::MakeObject<Fake>("Data");
  // Fires the chooser event and joins the offered reports in the order they were made, as "key;"
  // or "key@operation;" when a report needs a right. An empty result means that none was offered.
  // Each call clears the reports of the call before.
  const auto chosen = [&](bool smartList, const char* entity) {
    made.clear();
    data->Set("IsEntitySmartList", Variant(smartList));
    data->Set("EntityType", Variant(entity));
    Fire("reports-chooser-dialog", Variant(data.get()));
    std::string out;
    for (const auto& r : made)
      out += r->Stored("Key").ToString() + (r->Stored("Operation").IsEmpty() ? "" : "@" + r->Stored("Operation").ToString()) + ";";
    return out;
  };
  const std::string nine = chosen(false, "donors");
  EXPECT_EQ(nine, chosen(true, "donors"));
  EXPECT_EQ(nine, "membership-summary;membership-history;membership-history-by-program;membership-history-by-level;"
                  "membership-history-by-status;membership-activity-analysis;membership-overdue-renewals;"
                  "donation-history-by-membership@donations/view;membership-income-vs-expenses;");
  // Donations get a report only as a smart list; the same entity as a single record gets none, as
  // checked below.
  EXPECT_EQ(chosen(true, "donations"), "donation-history-by-membership@donations/view;");
  EXPECT_EQ(chosen(false, "memberships"), "membership-summary;");
  // These two checks read the report made by the call for "memberships" just above, so they must
  // stay ahead of the next call, which empties the list.
  EXPECT_EQ(made[0]->Stored("Name").ToString(), "Membership Summary");
  EXPECT_EQ(made[0]->Stored("Path").ToString(), "/app/Cache/1033/memberships");
  EXPECT_EQ(chosen(false, "donations"), "");
  EXPECT_EQ(chosen(true, "pledges"), "");
  // Every report the chooser offers has its definition and is in the report centre's list.
  std::ifstream in(std::string(BV_MSHIPS_REPORTS) + "/memberships-reports.xml");
  const std::string listed(std::istreambuf_iterator<char>(in), {});
  for (const auto& r : kNineReportKeys) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BV_MSHIPS_REPORTS) / (std::string(r) + ".rpt"))) << r;
    EXPECT_NE(listed.find("key=\"" + std::string(r) + "\""), std::string::npos) << r;
  }
}


TEST_F(ModuleTest, TheMergeQueriesGiveTheGiftsMembershipAndTheDonorsActiveOne) {
  const std::int32_t ada = InsertDonor("Ada"), bob = InsertDonor("Bob");
  const std::int32_t program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  // Ada's membership carries dues of 100 with 30 paid outside gifts, and the gift added below pays
  // another 25. The type 2 set here is the one the gift query shows as "Renewal".
  auto active = Add(ada, program, level, 45000, 45364, 1);
  active->Put("Dues", Variant(100.0));
  active->Put("DuesPaid", Variant(30.0));
  active->Put("MembershipType", Variant(std::int32_t{2}));
  ASSERT_TRUE(manage->UpdateMembership(Variant(active.get()), Variant(false), Variant(false)));
  Add(bob, program, level, 44000, 44364, 3);  // inactive: no active membership for Bob
  const std::int32_t gift = Gift(ada, active->Int("Id"), 25, 45010);
  Gift(bob, 0, 10, 45010);  // a gift of no membership
  // The queries are built for the back end the test runs on, since their joins are executed below.
  const auto queries = MembershipMergeQueries(SqlServer());
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].id, "donation-membership");
  EXPECT_EQ(queries[1].mailingTypes, "-1,2,4,5");
  // Each join runs against the merge's base rows (T1: a donor, and a gift for gift mailings).
  const auto gifts = Rows("SELECT T1.Giftid, MembershipGifts.donationmembershipprogram, MembershipGifts.donationmembershiplevel, "
                          "MembershipGifts.donationmembershiptype FROM (SELECT g.Id AS Giftid, g.DonorId FROM donor_gifts g) T1" +
                          queries[0].join + " ORDER BY T1.Giftid");
  // Both gifts must come back, each once. A join that dropped a gift without a membership would
  // lose its letter from the mailing, and one that matched several rows would repeat it.
  ASSERT_EQ(gifts.size(), 2u);
  EXPECT_EQ(gifts[0], (std::vector<std::string>{std::to_string(gift), "Annual", "Gold", "Renewal"}));
  EXPECT_EQ(gifts[1][1], "NULL") << "a gift of no membership merges empty";
  const auto donors = Rows("SELECT T1.DonorId, ActiveMembership.donormembershipprogram, ActiveMembership.donormembershipdues, "
                           "ActiveMembership.donormembershipoutstandingdues FROM (SELECT id AS DonorId FROM donor_donors) T1" +
                           queries[1].join + " ORDER BY T1.DonorId");
  ASSERT_EQ(donors.size(), 2u);
  EXPECT_EQ(donors[0][1], "Annual");
  // The amounts are compared as numbers, so the way a back end writes them as text does not
  // matter.
  EXPECT_EQ(std::stod(donors[0][2]), 100.0);
  EXPECT_EQ(std::stod(donors[0][3]), 45.0) << "the dues less what was paid outside gifts (30) and through them (25)";
  EXPECT_EQ(donors[1][1], "NULL") << "Bob has no active membership";

  // Only the gift query's first text differs by dialect.
  const std::string jetFirst = "SELECT IIF(IsNull(dme.MembershipId),'',dme.MembershipDisplay) As donationmembershipdisplay, ";
  const std::string sqlFirst = "SELECT dme.MembershipDisplay As donationmembershipdisplay, ";
  std::string jetJoin = MembershipMergeQueries(false)[0].join, sqlJoin = MembershipMergeQueries(true)[0].join;
  // Both texts must be found before the replacement below, because replacing at a position that
  // was not found throws an exception.
  ASSERT_NE(jetJoin.find(jetFirst), std::string::npos);
  ASSERT_NE(sqlJoin.find(sqlFirst), std::string::npos);
  // The Jet text is swapped for the SQL Server one in place. If the joins are then equal, that
  // opening was their only difference, and an edit made to one dialect alone fails here.
  jetJoin.replace(jetJoin.find(jetFirst), jetFirst.size(), sqlFirst);
  EXPECT_EQ(jetJoin, sqlJoin);
  EXPECT_EQ(MembershipMergeQueries(false)[1].join, MembershipMergeQueries(true)[1].join);

  // "mailing-data" registers both queries and the 24 field mappings: the gift fields for the
  // gift mailings, the donor fields for content type -1 too, and only the dues formatted.
  std::vector<std::string> calls;
  auto info = app->Child("Modules")->Child("Benivo")->Child("Mailings")->Child("Info");
  info->On("AddQuery", [&](std::span<Variant> a) {
    calls.push_back("query " + a[0].Deref().ToString() + " " + a[4].Deref().ToString());
    return Variant();
  });
  // A "$" marks a mapping that was given a format, and the text after the space lists the mailing
  // types it applies to.
  info->On("AddFieldMapping", [&](std::span<Variant> a) {
    calls.push_back(a[0].Deref().ToString() + (a[2].Deref().IsMissing() ? "" : "$") + " " + a[3].Deref().ToString());
    return Variant();
  });
  Fire("mailing-data");
  ASSERT_EQ(calls.size(), 26u);
  EXPECT_EQ(calls[0], "query donation-membership 2,4,5");
  EXPECT_EQ(calls[1], "query donor-membership-membershipdetails -1,2,4,5");
  // The two queries come first, so the mappings start at 2. Indexes 2 to 10 are the nine gift
  // fields and 11 to 25 the fifteen donor fields. Fields with "dues" in their name must carry the
  // format mark, and the others must not.
  for (std::size_t i = 2; i < calls.size(); ++i) {
    const std::string& c = calls[i];
    const bool gift = c.rfind("donation-", 0) == 0;
    EXPECT_EQ(gift, i < 11) << c;
    EXPECT_TRUE(c.ends_with(gift ? " 2,4,5" : " -1,2,4,5")) << c;
    const bool dues = c.find("dues") != std::string::npos;
    EXPECT_EQ(c.find("$ ") != std::string::npos, dues) << c;
  }
  EXPECT_EQ(calls[18], "donor-membership-dues$ -1,2,4,5");
  EXPECT_EQ(calls[25], "donor-active-membership-outstanding-dues$ -1,2,4,5");
}

// The summary of one membership: the verb opens its report for the membership with the kind of
// record it names, and the definition is limited by that kind to the membership's own rows (the
// report page refuses a kind its definition has no scope for).
TEST_F(ModuleTest, TheSummaryVerbOpensADefinitionLimitedToTheMembershipByTheKindItNames) {
  std::vector<std::string> opened;  // key, source, kind
  // The report key, its source and its kind are taken from arguments 0, 2 and 3; a call string is
  // returned so that the verb has something to navigate to.
  app->Child("Modules")->Child("Benivo")->Child("Reports")->On("GetReportTaskString", [&opened](std::span<Variant> a) {
    opened = {a[0].Deref().ToString(), a[2].Deref().ToDisplayString(), a[3].Deref().ToString()};
    return Variant("quorvane://reports/report-show?report-name=" + opened[0]);
  });
  app->Child("Shell")->On("Navigate", [](std::span<Variant>) { return Variant(); });
  auto verbs = com::MakeObject<WorkflowMemberships>();
  verbs->ShowSummaryReport(Variant(std::int32_t{12}));
  // The handler fills the list only when it is called, so this stops the test before it reads
  // entries that a verb without a report request would not have produced.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], "membership-summary");
  EXPECT_EQ(opened[1], "12");
  auto definition = com::MakeObject<xml::Document>();
  ASSERT_TRUE(definition->Load(std::string(BV_MSHIPS_REPORTS) + "/membership-summary.rpt"));
  const std::string source = definition->SelectSingleNode("/report/data")->Attribute("source").value_or("");
  std::string column;
  // The column is set only by a scope whose type is the kind the verb passed. It must equal the
  // data's source column, so that the id 12 is compared with the membership's own id and not with,
  // say, a donor's.
  for (auto& scope : definition->SelectNodes("/report/data/scope")->Nodes())
    if (scope->Attribute("type").value_or("") == opened[2]) column = scope->Attribute("column").value_or("");
  EXPECT_EQ(column, source) << "no scope of the kind \"" << opened[2] << "\" on the membership's own column";
}

// Every report definition runs on both back ends over a membership with a gift: keys, rows,
// filters, view orders and charts, each column a field the data reads.
TEST_F(ModuleTest, EveryReportDefinitionRuns) {
  const std::int32_t ada = InsertDonor("Ada"), program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  // One membership with one gift gives both the membership reports and the donation report rows to
  // read.
  auto m = Add(ada, program, level, 45000, 45364, 1);
  Gift(ada, m->Int("Id"), 25, 45010);
  const testing_support::ReportDefinitions reports(SqlServer(), [this](const std::string& q) { return Rows(q); });
  // The result must be 9, the same number of reports as kNineReportKeys holds. The membership's id
  // is passed as text, for the definitions to run over the record made above.
  EXPECT_EQ(reports.RunEvery(BV_MSHIPS_REPORTS, std::to_string(m->Int("Id"))), 9);
}

}  // namespace
}  // namespace memberships::testing
