// The grants module as the host meets it: its name, routes (no toolbar button), services,
// dialog factory, security zones and workflow verbs, over the scriptable host double.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "com/late.h"
#include "grantsdata/Grant.h"
#include "grantsmodule/GrantDialogs.h"
#include "grantsmodule/Module.h"
#include "grantsmodule/Workflow.h"
#include "kit/Common.h"
#include "module_fixture.h"
#include "procedures/accessors.h"
#include "testing/fake.h"
#include "testing/module_routes.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace grants::module::testing {
namespace {

// Drives the module through Load, Execute, its routes and its workflow verbs, and judges it by the
// calls logged on the fakes and the values stored in them. The event tests hang answers on the
// fakes' paths, set the key of CurrentEvent, call Execute and compare. The logs pile up from call
// to call, so a step that counts or compares lines clears them first, and lambdas that capture a
// local flag by reference let a test change the host's answer without starting again. Routes adds
// the helpers of RoutesOf, such as Go and last, to the plain fixture.
class Routes : public testing_support::RoutesOf<ModuleFixture> {};

// A case gives the address, the load calls expected in their order, and the answer expected from
// Go, which is false for the edit page alone. The five cases run twice, with and without rights,
// and must give the same result both times.
TEST_F(Routes, LoadTheirBarsAndPanelsAndTheEditPageDropsTheTask) {
  EXPECT_EQ(buttonTitle, "") << "the module puts nothing on the toolbar";
  const testing_support::RouteCase cases[] = {
      {"/grant-details",
       {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)", "Context.loadpanel(1, grant-details.htm)",
        "Context.loadnavbar(1, browse-navbar.htm)"},
       true},
      {"/grant-fulledit",
       {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)", "Context.loadpanel(1, grant-fulledit.htm)",
        "Context.loadnavbar(1, edit-navbar.htm)"},
       false},
      {"/manage-data-field-grantwriter",
       {"Context.loadtitlebar(1, titlebar-standard-setup.htm, 30)", "Context.loadpanel(1, manage-data-field-grantwriter.htm)",
        "Context.loadnavbar(1, edit-navbar.htm)"},
       true},
      // Not the details route (case counts): a page of the module's folder by its name and ".htm".
      {"/Grant-Details", {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)", "Context.loadpanel(1, Grant-Details.htm)"}, true},
      {"/grants-list", {"Context.loadtitlebar(1, titlebar-standard-donor.htm, 30)", "Context.loadpanel(1, grants-list.htm)"}, true},
  };
  // The routes check no right: a user without the page's right gets the same pages (the pages
  // tell it), and nobody is told anything by the route.
  for (bool withoutRights : {false, true}) {
    // The IsAllowed answer looks into this set at the moment of the call, so filling it between
    // the passes is enough and the host stays the same.
    if (withoutRights) denied = {"grants/edit", "settings/customize"};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.url) + (withoutRights ? " without rights" : ""));
      app->Log().clear();
      EXPECT_EQ(Go(c.url), c.saveTask);
      std::vector<std::string> loads;
      // A line is cut just after its first closing bracket, so whatever the log writes behind the
      // arguments is not compared. A line without a bracket becomes empty, because npos + 1 wraps
      // to 0, and then fails the comparison instead of slipping through.
      for (const auto& line : context->Log())
        if (line.find(".load") != std::string::npos) loads.push_back(line.substr(0, line.find(')') + 1));
      EXPECT_EQ(loads, c.loads);
      for (const auto& line : app->Log()) EXPECT_EQ(line.find("msgbox"), std::string::npos) << line;
    }
  }
  // A path that could leave the folder is refused.
  Go("/../secret");
  // The refusal shows in the result code kept in last; Go's own answer is dropped because it tells
  // of the task, not of failure.
  EXPECT_NE(last, com::S_OK);
}

// Two lifetimes are set against each other here: the services object and its members are made once
// and handed out again, so pointers are compared for equality, while NewDialog must make a fresh
// object for the same key, so that one dialog's state cannot show up in the next.
TEST_F(ModuleFixture, ServicesAndDialogsAreKeptAndMadeByKey) {
  Start();
  std::string name;
  ASSERT_EQ(module->Load(name), com::S_OK);
  EXPECT_EQ(name, "grants") << "a second Load names the module again";
  com::ComPtr<com::IDispatch> first, second;
  ASSERT_EQ(module->Services(first), com::S_OK);
  ASSERT_EQ(module->Services(second), com::S_OK);
  EXPECT_EQ(first.get(), second.get());
  auto services = module->GetServices();
  EXPECT_EQ(services->GrantsManage().RawDispatch(), services->GrantsManage().RawDispatch());
  EXPECT_EQ(services->Workflow().RawDispatch(), services->Workflow().RawDispatch());
  const Variant dialogs = services->Dialogs();
  // The blanks around the key are deliberate: the factory has to ignore them and still answer an
  // AddGrantDialog.
  Variant key(" AddGrant ");
  const Variant a = com::Call(dialogs, "NewDialog", com::Ref(key)), b = com::Call(dialogs, "NewDialog", com::Ref(key));
  ASSERT_NE(dynamic_cast<AddGrantDialog*>(a.RawDispatch()), nullptr);
  EXPECT_NE(a.RawDispatch(), b.RawDispatch());
  Variant blank("");
  // A blank key does not throw. The caller gets an Empty value and the user is told through the
  // shell, so script that calls the factory has to test the answer before using it.
  EXPECT_TRUE(com::Call(dialogs, "NewDialog", com::Ref(blank)).IsEmpty());
  EXPECT_NE(std::find(app->Log().begin(), app->Log().end(), "App.shell.errorunexpected(A valid dialog key must be provided.)"),
            app->Log().end()) << ::testing::PrintToString(app->Log());
  // The add dialog takes a grant and nothing else.
  EXPECT_THROW(com::PutRef(a, "GrantInfo", Variant(com::MakeObject<Fake>("NotAGrant").get())), com::ComError);
  // There is nothing to expect here: a refused object throws, as the line above shows, and an
  // exception leaving the test body fails the test.
  com::PutRef(a, "GrantInfo", Variant(com::MakeObject<cGrant>().get()));
}

// The module builds a tree of zones, operations and tasks by calling Add on whatever the previous
// Add returned, so the host has to answer with objects that can themselves be added to.
TEST_F(ModuleFixture, SecurityZonesNameTheGrantsRightsAndTheListPages) {
  Start();
  // Each Add answers a zone or an operation whose own Add records the names given.
  std::vector<com::ComPtr<Fake>> made;
  // The lambda hangs itself on the objects it makes, which is why it is a std::function captured
  // by reference: a zone's operations and an operation's tasks are answered by the same code,
  // however deep the module goes. It must outlive the Execute call below.
  std::function<Variant(std::span<Variant>)> add = [&](std::span<Variant>) {
    // The list holds a reference to each object made, so their logs can still be read once the
    // module has let go of them.
    made.push_back(com::MakeObject<Fake>("Made"));
    made.back()->Child("Operations")->On("Add", add);
    made.back()->Child("Tasks")->On("Add", add);
    return V(made.back());
  };
  app->Child("Security")->Child("Zones")->On("Add", add);
  // The key is in capitals on purpose: event keys are matched without regard to case here, whereas
  // the command is not, since "/QVML-EVENT" is ignored in a later test.
  app->Child("Modules")->Child("Loader")->Child("CurrentEvent")->Set("Key", Variant("SECURITY-ZONES-LOAD"));
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  std::vector<std::string> calls;
  for (const auto& line : app->Log())
    if (line.find("add") != std::string::npos) calls.push_back(line);
  // The Add of a zone is logged on app, but that of an operation or task on the fake it was called
  // on, so both sources are gathered before searching.
  for (const auto& m : made)
    for (const auto& line : m->Log())
      if (line.find("add") != std::string::npos) calls.push_back(line);
  // The calls are joined into one text and searched piece by piece. This proves that the named
  // calls were made with these arguments, but neither their order nor that there were no others.
  const std::string all = ::testing::PrintToString(calls);
  for (const char* expected : {"add(Grants, grants, 15)", "add(Add and edit grants, edit, 2)", "add(grants, grant-fulledit)",
                               "add(Delete grants, delete, 2)", "adddependency(grants, edit)",
                               "add(View History, viewhistory, 2)", "add(Settings, settings, 60)",
                               "add(Edit 'Fields, Lists and More' section, customize, 4, <missing>, 20)",
                               "add(grants, manage-data-field-grantstatus)", "add(grants, manage-data-field-grantmanager)",
                               "add(grants, manage-data-field-grantwriter)"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
}

TEST_F(ModuleFixture, TheRecentGrantsWidgetIsOfferedAndOnlyItsOwnPageFilled) {
  Start();
  auto widgets = app->Child("Modules")->Child("Benivo")->Child("Widgets");
  auto widget = com::MakeObject<Fake>("Widget");
  // The host makes the widget and gives it its key; the module is expected to fill in the title,
  // the column span and the content, and then to add it to the collection.
  widgets->On("GetNewWidget", [&widget](std::span<Variant> a) {
    widget->Set("Key", a[0].Deref());
    return V(widget);
  });
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  app->Set("CacheDir", Variant("/app/Cache"));
  event->Set("Key", Variant("widgets-load"));
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  EXPECT_EQ(widget->Stored("Title").ToString(), "Recent Grants");
  EXPECT_EQ(widget->Stored("ColumnSpan").ToInt32(), 1);
  EXPECT_TRUE(widget->Stored("DeferredContent").ToBool());
  // The scriptlet is the page of the grants folder under the host's cache folder.
  EXPECT_EQ(widget->Stored("Content").ToString(),
            "<object id='GrantsList' style='width: 100%; height: 100%;' type='text/x-scriptlet' "
            "data='/app/Cache/1033/grants/widget-grants.htm' tabindex=-1></object>");
  EXPECT_EQ(widgets->Child("Widgets")->CallsOf("Add").size(), 1u);
  // Another module's box is left alone: its page is not asked.
  event->Set("Key", Variant("widgets-content"));
  event->Child("Data")->Child("Widget")->Set("Key", Variant("donor-donations"));
  // The log is cleared so that the absence of getElementById below speaks of this event alone.
  app->Log().clear();
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  for (const auto& line : app->Log()) EXPECT_EQ(line.find("getelementbyid"), std::string::npos) << line;
  // Its own box is filled when the page shows it, with the widget's key and the location's;
  // a page without it has nothing to fill.
  event->Child("Data")->Child("Widget")->Set("Key", Variant("grants-list"));
  event->Child("Data")->Set("LocationKey", Variant("home"));
  // This stands for the scriptlet element on the host's page. Its contentWindow is the page
  // inside, and Init on that page is what the module has to call.
  auto box = com::MakeObject<Fake>("GrantsList");
  std::vector<std::string> inits;
  box->Child("contentWindow")->On("Init", [&inits](std::span<Variant> a) {  // the page in the box
    inits.push_back(a[0].Deref().ToString() + " " + a[1].Deref().ToString());
    return Variant();
  });
  bool shown = true;
  app->Child("Shell")->Child("Page")->Child("Document")->On("getElementById", [&](std::span<Variant> a) {
    EXPECT_EQ(a[0].Deref().ToString(), "GrantsList");
    // With shown false the lookup answers Nothing, as for a page that has no such element, and the
    // module has to cope with that answer.
    return shown ? V(box) : Variant::Nothing();
  });
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  // The widget's key comes first and the location's second; swapped arguments would give "home
  // grants-list".
  EXPECT_EQ(inits, std::vector<std::string>{"grants-list home"});
  shown = false;
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  // The count is still 1 from the event before: without the element Execute must succeed and leave
  // Init uncalled.
  EXPECT_EQ(inits.size(), 1u);
}

TEST_F(ModuleFixture, TheDonorAndDonationListsTakeTheBuilderFilesOfTheDocumentsDialect) {
  Start();
  app->Set("CacheDir", Variant("/app/Cache"));
  std::string sqlServer;
  // The answer is worked out at each call: 0 until sqlServer is filled, then 1. One started module
  // can thus be sent the same event twice and has to ask for the dialect again, since a dialect
  // kept from the first event would repeat the first pair of files.
  app->Child("Provider")->On("GetDocumentType", [&sqlServer](std::span<Variant>) {
    return Variant(std::int32_t{sqlServer.empty() ? 0 : 1});
  });
  auto type = com::MakeObject<Fake>("Type");
  std::vector<std::string> appended;
  type->On("AppendSchema", [&appended](std::span<Variant> a) {
    appended.push_back(a[0].Deref().ToString() + " " + a[1].Deref().ToString() + " " + a[2].Deref().ToString());
    return Variant();
  });
  // Whatever type is asked for, the same fake comes back, so the type names are not checked here;
  // the file names in appended show which schema was meant.
  app->Child("Modules")->Child("Benivo")->Child("Sievra")->Child("Types")->On("Item", [&type](std::span<Variant>) {
    return V(type);
  });
  app->Child("Modules")->Child("Loader")->Child("CurrentEvent")->Set("Key", Variant("smartlist-modifytypes"));
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  sqlServer = "yes";
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  // Two events with two types each give four entries. The whole vector is compared, so donors must
  // come before donations and an extra or repeated append fails.
  EXPECT_EQ(appended, (std::vector<std::string>{"/app/Cache/1033/grants/builder-donors.xml grants Grants",
                                                "/app/Cache/1033/grants/builder-donations.xml grants Grants",
                                                "/app/Cache/1033/grants/builder-donors-sql.xml grants Grants",
                                                "/app/Cache/1033/grants/builder-donations-sql.xml grants Grants"}));
}

TEST_F(ModuleFixture, EachListTypeTakesTheGrantColumnsOfItsFileAndABrokenFileIsTold) {
  Start();
  // The process id keeps test runs that go on at the same time out of each other's files.
  const auto folder = std::filesystem::temp_directory_path() / ("grants-columns-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "1033" / "grants");
  app->Set("CacheDir", Variant(folder.string()));
  // A real XML document is handed out instead of a fake, because the column files have to be
  // parsed, and the broken one has to fail in the parser.
  app->Child("Utils")->On("NewXmlDocument", [](std::span<Variant>) { return Variant(com::MakeObject<xml::Document>().get()); });
  std::vector<com::ComPtr<Fake>> made;
  app->Child("Modules")->Child("Benivo")->Child("Sievra")->On("GetNewColumn", [&made](std::span<Variant>) {
    made.push_back(com::MakeObject<Fake>("Column"));
    return V(made.back());
  });
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  event->Set("Key", Variant("smartlist-columns"));
  auto data = event->Child("Data");
  auto columns = data->Child("Columns");
  int added = 0;
  columns->On("Add", [&added](std::span<Variant>) { ++added; return Variant(); });
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before
  // the module reads it. Writing to the same name again replaces the old text, which is how the
  // broken file takes the good one's place further down.
  const auto write = [&](const std::string& text, const char* file = "donor-record.xml") {
    std::ofstream(folder / "1033" / "grants" / file) << text;
  };
  write("<columns><column key=\"donor_grant_awarded\" width=\"110\" datafield=\"donor_grant_awarded\">Total Awarded</column>"
        "<column>Plain</column></columns>");
  // The donation and pledge lists read their own files; a list type in another case reads none.
  write("<columns><column key=\"d\">D</column></columns>", "donation-record.xml");
  write("<columns><column key=\"p1\">P</column><column key=\"p2\" width=\"\">Q</column></columns>", "pledge-record.xml");
  // The number is how many columns the type should add. "Donors" gets 0 although donor-record.xml
  // holds two columns, because the type's name is matched with its case; "grants" gets 0 because
  // it is not one of the lists the module extends.
  for (const auto& [type, columns] : {std::pair{"Donors", 0}, {"donations", 1}, {"pledges", 2}, {"grants", 0}}) {
    made.clear();
    added = 0;
    data->Set("ListType", Variant(type));
    ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
    EXPECT_EQ(added, columns) << type;
  }
  EXPECT_EQ(made[1]->Stored("Key").ToString(), "p2");
  EXPECT_TRUE(made[1]->Stored("Width").IsEmpty());  // an empty attribute is not copied
  made.clear();
  added = 0;
  data->Set("ListType", Variant("donors"));
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  // This is an ASSERT because made[0] and made[1] are indexed below and a shorter list would be
  // read past its end.
  ASSERT_EQ(added, 2);
  EXPECT_EQ(made[0]->Stored("ModuleId").ToString(), "grants");
  EXPECT_EQ(made[0]->Stored("Key").ToString(), "donor_grant_awarded");
  EXPECT_EQ(made[0]->Stored("Caption").ToString(), "Total Awarded");
  EXPECT_EQ(made[0]->Stored("Width").ToString(), "110");
  EXPECT_TRUE(made[1]->Stored("Key").IsEmpty());  // no key: left as the SDK made it
  // The elements are left open, so parsing fails. Execute still has to return S_OK: a bad file
  // costs the list its extra columns but not the event, and the user is told through the host. The
  // counter is not reset, so 2 means that nothing was added since.
  write("<columns><column>");
  app->Log().clear();
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  EXPECT_EQ(added, 2);
  bool told = false;
  for (const auto& line : app->Log()) told = told || line.find("Could not load columns from file '") != std::string::npos;
  EXPECT_TRUE(told) << ::testing::PrintToString(app->Log());
  std::filesystem::remove_all(folder);
}

// The donors' page shows a donor's grant figures itself (through the donor's extension); the
// module adds nothing to it, and no broadcast, other command or unlisted event reaches it.
TEST_F(ModuleFixture, TheDonorsPageTheBroadcastsAndOtherCommandsAreLeftAlone) {
  Start();
  auto page = app->Child("Modules")->Child("Benivo")->Child("Donors")->Child("DetailsPage");
  int sections = 0;
  page->On("GetNewSection", [&sections](std::span<Variant>) {
    ++sections;
    return V(com::MakeObject<Fake>("Section"));
  });
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  // The first four cases must fail on the command (a trailing blank, two other words, capitals),
  // and three of them carry a key the module would act on, so a command let through by mistake
  // would show up as calls on the zones. The last four have the right command with keys the module
  // must pass over.
  const struct {
    const char* command;
    const char* eventKey;  // the current event's key
  } cases[] = {
      {"/qvml-event ", "security-zones-load"}, {"pageload", "security-zones-load"},
      {"theme-changed", nullptr},              {"/QVML-EVENT", "security-zones-load"},
      {"/qvml-event", "donor-detailspage-tabinit"}, {"/qvml-event", "application-signin"},
      {"/qvml-event", "smartlist-loadtypes"},  {"/qvml-event", "application-modules-initialized"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + (c.eventKey ? c.eventKey : ""));
    event->Value("Key", Variant(c.eventKey ? c.eventKey : ""));
    event->Value("Data", Variant("detail"));
    app->Log().clear();
    ASSERT_EQ(module->Execute(c.command, nullptr), com::S_OK);
    EXPECT_EQ(sections, 0);
    EXPECT_EQ(buttonTitle, "");
    // The log writes member names in small letters, so the words searched for are in small letters
    // too; "DetailsPage" would never be found.
    for (const std::string& call : app->Log()) {
      EXPECT_EQ(call.find("toolbar"), std::string::npos) << call;
      EXPECT_EQ(call.find("detailspage"), std::string::npos) << call;
      EXPECT_EQ(call.find("zones"), std::string::npos) << call;
    }
    EXPECT_TRUE(context->Log().empty()) << "no page or picture asked of the context";
  }
}

// The four reports on one grant: each verb opens its report for the grant with the kind of record
// it names, and the report's definition is limited by that kind to the grant's own rows (the
// report page refuses a kind its definition has no scope for).
TEST_F(ModuleFixture, EachReportVerbOpensADefinitionLimitedToTheGrantByTheKindItNames) {
  Start();
  struct Opened {
    std::string key, path, source, type;
  };
  std::vector<Opened> opened;
  // The fake stands where a verb turns a report into an address, and keeps the four arguments. The
  // record's id and its kind are the third and fourth, and the kind is what gets checked against
  // the definition.
  app->Child("Modules")->Child("Benivo")->Child("Reports")->On("GetReportTaskString", [&opened](std::span<Variant> a) {
    opened.push_back({a[0].Deref().ToString(), a[1].Deref().ToString(), a[2].Deref().ToDisplayString(), a[3].Deref().ToString()});
    return Variant("quorvane://reports/report-show?report-name=" + opened.back().key);
  });
  // The verbs object is made directly and not taken from the module's services; it still finds the
  // host, through the application set by the fixture.
  auto verbs = com::MakeObject<WorkflowGrants>();
  using Verb = void (WorkflowGrants::*)(const Variant&);
  const struct {
    Verb verb;
    const char* key;
  } cases[] = {{&WorkflowGrants::ShowSummaryReport, "grant-summary"},
               {&WorkflowGrants::ShowGrantTasksReport, "grant-tasks"},
               {&WorkflowGrants::ShowGrantNotesReport, "grant-notes"},
               {&WorkflowGrants::ShowGrantDonationHistoryReport, "grant-donation-history"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    opened.clear();
    ((*verbs).*c.verb)(Variant(std::int32_t{12}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].key, c.key);
    EXPECT_EQ(opened[0].source, "12");
    auto definition = com::MakeObject<xml::Document>();
    // The definition is the module's own .rpt file, so renaming a scope in the file or a kind in
    // the verb, without changing the other, fails here.
    ASSERT_TRUE(definition->Load(std::string(BV_GRANTS_DIR) + "/reports/" + c.key + ".rpt"));
    const std::string source = definition->SelectSingleNode("/report/data")->Attribute("source").value_or("");
    ASSERT_FALSE(source.empty());
    // The column stays empty when no scope has the verb's kind, and source was just asserted not
    // to be empty, so a missing scope fails as surely as one on a wrong column.
    std::string column;
    for (auto& scope : definition->SelectNodes("/report/data/scope")->Nodes())
      if (scope->Attribute("type").value_or("") == opened[0].type) column = scope->Attribute("column").value_or("");
    EXPECT_EQ(column, source) << "no scope of the kind \"" << opened[0].type << "\" on the grant's own column";
  }
}

TEST_F(ModuleFixture, VerbsGoToTheirPagesOrSayTheRequestIsNotValid) {
  Start();
  auto manage = app->Child("Modules")->Child("grants")->Child("GrantsManage");
  bool valid = true;
  // The reason for a refusal comes back through the third argument, which is by reference, so the
  // fake writes through Deref; the return value only says yes or no.
  manage->On("IsValidGrantAction", [&valid](std::span<Variant> a) {
    if (!valid) a[2].Deref() = Variant("The grant no longer exists.</br></br>The request to Edit the grant is no longer valid.");
    return Variant(valid);
  });
  // Locked being true means that this user got the lock. The same object answers each request, so
  // changing it later decides how the next verb fares.
  auto lock = com::MakeObject<Fake>("Lock");
  lock->Set("Locked", Variant(true));
  app->Child("Document")->On("GetLock", [&lock](std::span<Variant>) { return V(lock); });
  auto verbs = com::MakeObject<WorkflowGrants>();
  // Page changes and message boxes are gathered together in the order they happened, so an equal
  // list also proves that no box came with a page and no page with a box.
  const auto navigations = [this] {
    std::vector<std::string> n;
    for (const auto& line : app->Log())
      if (line.find("shell.navigate") != std::string::npos || line.find("shell.msgbox") != std::string::npos) n.push_back(line);
    return n;
  };
  // The blanks and the ampersand must be escaped in the address: "donor & co" has to arrive as
  // donor%20%26%20co, or the part after the ampersand would read as another parameter. With the
  // source missing, actiontype is left out altogether.
  Variant source("donor & co"), none = com::Missing();
  verbs->EditGrant(Variant(std::int32_t{12}), source);
  verbs->ViewGrant(Variant(std::int32_t{12}));
  verbs->CreateGrant(none, Variant(false));
  EXPECT_EQ(navigations(), (std::vector<std::string>{
                               "App.shell.navigate(quorvane://grants/grant-fulledit?id=12&action=edit&actiontype=donor%20%26%20co)",
                               "App.shell.navigate(quorvane://grants/grant-details?id=12, True)",
                               "App.shell.navigate(quorvane://grants/grant-fulledit?action=new)"}));
  app->Log().clear();
  valid = false;
  verbs->EditGrant(Variant(std::int32_t{5}), none);
  // Each "</br>" of the reason becomes a line break in the box, so the two in a row leave an empty
  // line, and the prompt to continue is added after another break. There is no navigation in the
  // list: a refused edit stays where it is.
  EXPECT_EQ(navigations(), (std::vector<std::string>{
                               "App.shell.msgbox(The grant no longer exists.\r\n\r\nThe request to Edit the grant is no "
                               "longer valid.\r\nClick OK to continue., Request Is Not Valid)"}));
  // A grant another user holds: the document says so, and the edit page still opens.
  app->Log().clear();
  valid = true;
  lock->Set("Locked", Variant(false));
  verbs->EditGrant(Variant(std::int32_t{5}), none);
  EXPECT_EQ(navigations(), (std::vector<std::string>{"App.shell.navigate(quorvane://grants/grant-fulledit?id=5&action=edit)"}));
  // The delete dialog does not: the delete ends at the lock it did not get, nothing opened.
  auto dialog = com::MakeObject<Fake>("DeleteDialog");
  dialog->On("Create", [](std::span<Variant>) { return Variant(false); });
  std::vector<std::string> opened;
  app->Child("Modules")->Child("grants")->Child("Dialogs")->On("NewDialog", [&](std::span<Variant> a) {
    opened.push_back(a[0].Deref().ToString());
    return V(dialog);
  });
  app->Log().clear();
  try {
    verbs->DeleteGrant(Variant(std::int32_t{5}));
    // This line is reached only if DeleteGrant returns normally, which would mean the lock was not
    // respected.
    ADD_FAILURE() << "the delete went on under another user's lock";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "The grant is locked by another user.");
  }
  EXPECT_TRUE(opened.empty());
  // The order is part of the rule: the lock is sought first, and without it the grant's validity
  // is not even asked.
  EXPECT_TRUE(app->Calls("App.modules.grants.grantsmanage.isvalidgrantaction").empty()) << "no check either";
  // With the lock got, it opens.
  lock->Set("Locked", Variant(true));
  verbs->DeleteGrant(Variant(std::int32_t{5}));
  // Even with Create answering false the dialog was made and had its GrantId set, so the id has to
  // be handed over before the dialog is shown.
  EXPECT_EQ(opened, std::vector<std::string>{"deletegrant"});
  EXPECT_EQ(dialog->Stored("GrantId").ToInt32(), 5);
}

// The verbs that open no page of a stored grant: a prepared grant handed to the new-grant page,
// from a page or from within a dialog; the funder found first, or given; the delete dialog's
// confirmation; a report's grant found first, and the summary's session value set before it opens.
TEST_F(ModuleFixture, VerbsHandOnTheirGrantFindTheirRecordAndRefreshAfterAConfirmedDialog) {
  Start();
  auto verbs = com::MakeObject<WorkflowGrants>();
  // Picks the log lines that start with one of the prefixes, in log order whatever the order of
  // the prefixes. The prefixes passed together must not overlap, or a line would be listed twice.
  const auto lines = [this](std::initializer_list<const char*> prefixes) {
    std::vector<std::string> out;
    for (const auto& line : app->Log())
      for (const char* p : prefixes)
        if (line.rfind(p, 0) == 0) out.push_back(line);
    return out;
  };
  Variant grant(com::MakeObject<cGrant>().get()), none = com::Missing();
  app->Log().clear();
  verbs->CreateGrant(none, com::Missing());
  verbs->CreateGrant(grant, Variant(false));
  verbs->CreateGrant(grant, Variant(true));
  // An empty call gives the bare address. With a grant, the object is put into the session under
  // "grant" first and the address then names that entry by persist=grant, so the order matters.
  // The second argument chooses the way out: false navigates, true closes the open dialog with the
  // address.
  EXPECT_EQ(lines({"App.session.", "App.shell.navigate", "App.shell.dialog.close"}),
            (std::vector<std::string>{"App.shell.navigate(quorvane://grants/grant-fulledit?action=new)",
                                      "App.session.value=grant, <object>",
                                      "App.shell.navigate(quorvane://grants/grant-fulledit?action=new&persist=grant)",
                                      "App.session.value=grant, <object>",
                                      "App.shell.dialog.close(quorvane://grants/grant-fulledit?action=new&persist=grant)"}));

  // The funder: a finder that is cancelled opens no add dialog.
  auto finder = com::MakeObject<Fake>("Finder");
  bool found = false;
  finder->On("Create", [&found](std::span<Variant>) { return Variant(found); });
  finder->Set("DonorId", Variant(std::int32_t{7}));
  app->Child("Modules")->Child("donor")->Child("Dialogs")->On("NewDialog", [&finder](std::span<Variant> a) {
    EXPECT_EQ(a[0].Deref().ToString(), "getdonor");
    return V(finder);
  });
  std::vector<std::int32_t> funders;
  // Records which funder the grant was asked for and answers a real cGrant, since the add dialog
  // refuses any other object.
  app->Child("Modules")->Child("grants")->Child("GrantsManage")->On("GetNewGrant", [&funders](std::span<Variant> a) {
    funders.push_back(a[0].Deref().ToInt32());
    return Variant(com::MakeObject<cGrant>().get());
  });
  verbs->AddGrant(com::Missing());
  EXPECT_TRUE(funders.empty());
  EXPECT_TRUE(context->Calls("Context.loaddialog").empty());
  EXPECT_EQ(finder->Stored("Title").ToString(), "Find a Donor for the Grant");
  EXPECT_EQ(finder->Stored("Heading").ToString(), "Find a Donor for the Grant");
  for (const char* flag : {"AllowNew", "AllowAdvanced", "ShowAll"}) EXPECT_TRUE(finder->Stored(flag).ToBool()) << flag;
  // Found, or given: the add dialog of the verb's own factory opens with the funder's new grant,
  // and a confirmed one refreshes the pages.
  found = true;
  app->Child("Shell")->Child("Dialog")->Set("ReturnValue", Variant(true));
  app->Log().clear();
  verbs->AddGrant(com::Missing());
  verbs->AddGrant(Variant(std::int32_t{9}));
  // The 7 comes from the finder's DonorId and the 9 straight from the argument; a given funder
  // must not be replaced by the finder's, which would make it 7 twice.
  EXPECT_EQ(funders, (std::vector<std::int32_t>{7, 9}));
  // The context's log has not been cleared since it was seen empty after the cancelled finder, so
  // the 2 stands for one dialog per confirmed call.
  EXPECT_EQ(context->Calls("Context.loaddialog").size(), 2u);
  EXPECT_EQ(lines({"App.document.forceupdate"}).size(), 2u);

  // The delete dialog: refreshed only after a confirmed one.
  auto lock = com::MakeObject<Fake>("Lock");
  lock->Set("Locked", Variant(true));
  app->Child("Document")->On("GetLock", [&lock](std::span<Variant>) { return V(lock); });
  app->Child("Modules")->Child("grants")->Child("GrantsManage")->On("IsValidGrantAction",
                                                                     [](std::span<Variant>) { return Variant(true); });
  auto dialog = com::MakeObject<Fake>("DeleteDialog");
  bool confirmed = false;
  dialog->On("Create", [&confirmed](std::span<Variant>) { return Variant(confirmed); });
  auto grantFinder = com::MakeObject<Fake>("GrantFinder");
  grantFinder->On("Create", [](std::span<Variant>) { return Variant(false); });
  app->Child("Modules")->Child("grants")->Child("Dialogs")->On("NewDialog", [&](std::span<Variant> a) {
    // Any key other than "deletegrant" gets the grant finder, which always reports a cancel; the
    // report verb without a grant relies on this below.
    return a[0].Deref().ToString() == "deletegrant" ? V(dialog) : V(grantFinder);
  });
  // The shell dialog's ReturnValue is still true from the add dialog above, so the expected 0 in
  // the first round shows that the refresh after a delete follows the answer of Create and not
  // that leftover value.
  for (bool answer : {false, true}) {
    confirmed = answer;
    app->Log().clear();
    verbs->DeleteGrant(Variant(std::int32_t{12}));
    EXPECT_EQ(lines({"App.document.forceupdate"}).size(), answer ? 1u : 0u);
  }

  // A report's grant found first: cancelled, nothing opens; the summary's value goes before it.
  app->Log().clear();
  verbs->ShowGrantNotesReport(com::Missing());
  EXPECT_EQ(grantFinder->Stored("Title").ToString(), "Show Grant Notes");
  verbs->ShowGrantTasksReport(Variant(std::int32_t{5}));
  verbs->ShowSummaryReport(Variant(std::int32_t{5}));
  const auto opened = lines({"App.session.", "App.shell.navigate"});
  // The cancelled notes report adds nothing, the tasks report one navigation, and the summary a
  // session value and a navigation, which makes three. No answer is set for GetReportTaskString in
  // this test, so the addresses are compared only up to the opening bracket.
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].rfind("App.shell.navigate(", 0), 0u);
  EXPECT_EQ(opened[1], "App.session.value=grant-summary-single, true");
  EXPECT_EQ(opened[2].rfind("App.shell.navigate(", 0), 0u);
}

}  // namespace
}  // namespace grants::module::testing
