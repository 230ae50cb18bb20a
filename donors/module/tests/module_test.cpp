// The module as the host and the event bus meet it: its toolbar buttons, its services object,
// its security zones, and the registrations and answers of its host events.
#include <gtest/gtest.h>

#include <algorithm>

#include "donorsmodule/DonorServices.h"
#include "donorsmodule/RouteRights.h"
#include "module_fixture.h"

namespace donors::module::testing {
namespace {

// Drives the module through its host-facing calls and checks what it did to the fakes. Most tests
// call Start, put a key, and often data, on the loader's CurrentEvent and run Execute with
// /qvml-event, because the module takes the event from there and not from the call. Answers
// scripted with On must be in place before the Execute that needs them. Calls and Log show the
// calls made, with member names in lower case, and Stored shows the values set on a fake; logs
// grow until a test clears them.
class ModuleEntry : public ModuleFixture {};

TEST_F(ModuleEntry, PutsItsButtonsOnTheToolbar) {
  struct Case {
    const char* flags;
    std::vector<std::string> titles;
  };
  // The Agenda button depends on the actions flag standing between bars: |core|actions| brings it,
  // the bare word actions does not.
  for (const Case& c : {Case{"", {"Donors", "Mailings", "Settings"}}, Case{"|core|actions|", {"Donors", "Agenda", "Mailings", "Settings"}},
                        Case{"actions", {"Donors", "Mailings", "Settings"}}}) {
    // The fixture's NewButton handler appends to both lists, so they are emptied for each round,
    // and a new module is made so that no round starts from an initialised one.
    buttons.clear();
    buttonTitles.clear();
    module = com::MakeObject<Module>();
    Start(c.flags);
    EXPECT_EQ(buttonTitles, c.titles) << c.flags;
    EXPECT_EQ(module->AgendaButton() != nullptr, c.titles.size() == 4) << c.flags;
  }
  // The last start had no Agenda button: the three buttons' actions, orders and images.
  EXPECT_EQ(buttons[0]->Stored("Action").ToString(), "quorvane://donor/donor-overview");
  EXPECT_EQ(buttons[0]->Stored("Order").ToInt32(), 100);
  EXPECT_EQ(buttons[0]->Stored("ImageUp").ToString(), "theme/donor-normal.gif");
  EXPECT_EQ(buttons[0]->Stored("ImageDisabled").ToString(), "theme/donor-disable.gif");
  // Index 1 is Mailings and index 2 is Settings only because this round made three buttons; with
  // the Agenda button they would be 2 and 3.
  EXPECT_EQ(buttons[1]->Stored("Action").ToString(), "quorvane://donor/mailing-center");
  EXPECT_EQ(buttons[2]->Stored("Action").ToString(), "quorvane://donor/manage-overview");
  EXPECT_EQ(buttons[2]->Stored("Order").ToInt32(), 700);
}

TEST_F(ModuleEntry, HandsOutOneServicesObjectBeforeAndAfterInitialize) {
  com::ComPtr<com::IDispatch> first, second;
  // Asked for before Load and Initialize, and again after Terminate, the module has to answer with
  // the same object.
  module->Services(first);
  Start();
  module->Terminate();
  module->Services(second);
  EXPECT_EQ(first.get(), second.get());
  // The donor manager is made once and kept.
  auto services = module->GetServices();
  // Both reads stand in one expression, so both results are alive when compared and a reused
  // address cannot pass for the same manager.
  EXPECT_EQ(com::Get(services.get(), "DonorManage").RawDispatch(), com::Get(services.get(), "DonorManage").RawDispatch());
  // A manager that is not installed raises what its creation raises.
  try {
    com::Get(services.get(), "MailingExcludeList");
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    // 429 and its text are Visual Basic's own error for a class that cannot be created, so callers
    // that test the number see what they know.
    EXPECT_EQ(e.number(), 429);
    EXPECT_EQ(e.description(), "ActiveX component can't create object");
  }
}

TEST_F(ModuleEntry, PointsTheDonorsButtonByPreferenceAndReloadsImagesOnThemeChange) {
  Start();
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  // Mixed case on purpose: event keys are recognised whatever their case, unlike the commands
  // given to Execute.
  event->Value("Key", com::Variant("Application-SignIn"));
  // Any text but an empty one would do less well here: "no" keeps the seasonal update from
  // running, so this part sees only the button's preference.
  app->Child("Document")->Value("Setting", com::Variant("no"));
  // The user's preference of the document, never set, then set.
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  // A preference never set comes back as an empty Variant and leaves the button on the overview
  // page.
  EXPECT_EQ(buttons[0]->Stored("Action").ToString(), "quorvane://donor/donor-overview");
  EXPECT_EQ(app->Calls("App.document.preferences(donor, skip-donor-overview-page)").size(), 1u);
  userPreference = com::Variant(true);
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  EXPECT_EQ(buttons[0]->Stored("Action").ToString(), "quorvane://donor/donor-view");
  EXPECT_TRUE(app->Calls("App.modules.donor").empty()) << "the seasonal update is switched off";
  // The log has not been cleared since the start, so the two updates are one for each sign-in
  // handled so far.
  EXPECT_EQ(app->Calls("App.shell.toolbar.update").size(), 2u);
  // A value that is no Boolean ends the handling before the toolbar is updated.
  userPreference = com::Variant("sometimes");
  // The text cannot become a Boolean, so the handling fails before it touches the button or the
  // toolbar: the action and the count of 2 stay as they were.
  EXPECT_TRUE(com::Failed(module->Execute("/qvml-event", nullptr)));
  EXPECT_EQ(buttons[0]->Stored("Action").ToString(), "quorvane://donor/donor-view");
  EXPECT_EQ(app->Calls("App.shell.toolbar.update").size(), 2u);
  // Puts a valid preference back, so a failure further down can only come from the seasonal
  // update.
  userPreference = com::Variant(true);
  app->Log().clear();
  // With the setting empty the seasonal update runs first; its failure ends the sign-in handling.
  app->Child("Document")->Value("Setting", com::Variant(""));
  bool fail = false;
  int updates = 0;
  // The handler reads fail by reference, so the same script succeeds at the first sign-in and
  // throws at the second.
  app->Child("Modules")->Child("donor")->Child("ContactManage")->On("UpdateDonorsMailingAddress", [&](std::span<com::Variant>) {
    ++updates;
    if (fail) throw com::ComError(com::HResultFromErrorNumber(5), "ContactManage", "no addresses");
    return com::Variant();
  });
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(app->Calls("App.shell.toolbar.update").size(), 1u);
  fail = true;
  // The update was tried, as the count of 2 shows, but the toolbar was not updated again, so its
  // count stays at 1.
  EXPECT_TRUE(com::Failed(module->Execute("/qvml-event", nullptr)));
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(app->Calls("App.shell.toolbar.update").size(), 1u);
  // The failure travels back as Execute's result only; no error box is raised through the shell.
  EXPECT_TRUE(app->Calls("App.shell.errorunexpected").empty());

  // Replaces the fixture's answer, so the prefix dark/ tells images fetched again from those set
  // at the start under theme/.
  context->On("GetUIFile", [](std::span<com::Variant> a) { return com::Variant("dark/" + a[1].Deref().ToString()); });
  // The theme change arrives as a command of its own, not through the current event.
  ASSERT_EQ(module->Execute("theme-changed", nullptr), com::S_OK);
  EXPECT_EQ(buttons[0]->Stored("ImageOver").ToString(), "dark/donor-over.gif");
  EXPECT_EQ(buttons[2]->Stored("ImageUp").ToString(), "dark/setup-normal.gif");
  // A command differing from /maps in case is no command.
  context->Log().clear();
  // An unknown command also returns S_OK, so it is the empty context log that proves no window was
  // opened.
  ASSERT_EQ(module->Execute("/Maps", nullptr), com::S_OK);
  EXPECT_TRUE(context->Log().empty());
}

// The zone registry's calls, as the core's security would take them.
struct ZoneCounts {
  int zones = 0, operations = 0, tasks = 0, dependencies = 0;
};

TEST_F(ModuleEntry, RegistersItsSecurityZones) {
  Start();
  auto zones = app->Child("Security")->Child("Zones");
  ZoneCounts counts;
  std::vector<std::string> donorOps, readOnly, orders;
  std::vector<com::ComPtr<Fake>> made;
  // Answers as a zone collection would. The module goes on adding operations to the zone it gets
  // back, and tasks and dependencies to each operation, so every nested Add is scripted before its
  // object is returned.
  zones->On("Add", [&](std::span<com::Variant> a) {
    ++counts.zones;
    auto zone = com::MakeObject<Fake>("Zone:" + a[1].Deref().ToString());
    const std::string zoneKey = a[1].Deref().ToString();
    // The zone's key is captured by value because this handler runs after the outer call has
    // ended; the counters and lists are locals of the test and outlive both.
    zone->Child("Operations")->On("Add", [&, zoneKey](std::span<com::Variant> o) {
      ++counts.operations;
      if (zoneKey == "donors") donorOps.push_back(o[1].Deref().ToString());
      // ReadOnly is passed only where it is set; an operation without it leaves the argument out.
      if (o.size() > 3 && !o[3].Deref().IsMissing()) readOnly.push_back(zoneKey + "/" + o[1].Deref().ToString());
      // Only operations passed with a fifth argument leave an entry here, so the list is shorter
      // than the number of operations.
      if (o.size() > 4) orders.push_back(o[4].Deref().ToDisplayString());
      auto op = com::MakeObject<Fake>("Op");
      op->Child("Tasks")->On("Add", [&](std::span<com::Variant>) { ++counts.tasks; return com::Variant(); });
      op->On("AddDependency", [&](std::span<com::Variant>) { ++counts.dependencies; return com::Variant(); });
      // The list holds a reference to each fake, so they last to the end of the test whatever the
      // module releases.
      made.push_back(op);
      return V(op);
    });
    made.push_back(zone);
    return V(zone);
  });
  app->Child("Modules")->Child("Loader")->Child("CurrentEvent")->Value("Key", com::Variant("security-zones-load"));
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  // These totals pin the whole registration; adding or removing a zone, operation, task or
  // dependency means changing them too.
  EXPECT_EQ(counts.zones, 5);
  EXPECT_EQ(counts.operations, 22);
  EXPECT_EQ(counts.tasks, 213);
  EXPECT_EQ(counts.dependencies, 12);
  EXPECT_EQ(donorOps, (std::vector<std::string>{"edit", "delete", "merge", "viewhistory"}));
  EXPECT_EQ(readOnly, std::vector<std::string>{"settings/security"});
  // Five of the 22 operations come with an order, and they must arrive in this sequence.
  EXPECT_EQ(orders, (std::vector<std::string>{"10", "20", "40", "50", "60"}));
  // merge depends on settings/other, then donors/delete; a fund change is a batch update of
  // gifts, not of donors.
  const auto& ops = DonorZoneOperations();
  auto merge = std::find_if(ops.begin(), ops.end(), [](auto& o) { return o.zone == "donors" && o.key == "merge"; });
  EXPECT_EQ(merge->dependencies, (std::vector<std::string>{"settings/other", "donors/delete"}));
  // Tells whether the operation of that zone and key lists the fund change among its tasks.
  auto lists = [&](const char* zone, const char* key) {
    auto op = std::find_if(ops.begin(), ops.end(), [&](auto& o) { return o.zone == zone && o.key == key; });
    return std::any_of(op->tasks.begin(), op->tasks.end(),
                       [](auto& t) { return t.route == "manage-batchupdates-change-fund"; });
  };
  EXPECT_FALSE(lists("donors", "edit"));
  EXPECT_TRUE(lists("sievra", "batchupdate"));
  EXPECT_TRUE(lists("settings", "other"));
}

TEST_F(ModuleEntry, RegistersTheDonationStatisticsAndTheStatsOfLoadedModules) {
  Start();
  // The handler shares this set, so refilling it later changes what the same handler answers
  // without scripting it again.
  auto loaded = std::make_shared<std::set<std::string>>();
  app->Child("Modules")->On("IsModuleLoaded", [loaded](std::span<com::Variant> a) {
    return com::Variant(loaded->count(a[0].Deref().ToString()) > 0);
  });
  auto donors = app->Child("Modules")->Child("Benivo")->Child("Donors");
  std::vector<std::string> added;
  donors->On("GetNewExtension", [](std::span<com::Variant>) { return V(com::MakeObject<Fake>("Extension")); });
  donors->Child("DonorExtensions")->On("Add", [&](std::span<com::Variant> a) {
    added.push_back(a[1].Deref().ToString());
    return com::Variant();
  });
  app->Child("Modules")->Child("Loader")->Child("CurrentEvent")->Value("Key", com::Variant("application-modules-initialized"));
  module->Execute("/qvml-event", nullptr);
  // With no other module loaded, only the module's own statistics are registered.
  EXPECT_EQ(added, std::vector<std::string>{"DonationStats"});
  added.clear();
  *loaded = {"grants", "memberships"};
  // The event is handled afresh each time: DonationStats is added again, followed by one entry for
  // each of the two modules now loaded.
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(added, (std::vector<std::string>{"DonationStats", "GrantStats", "MembershipStats"}));
}

TEST_F(ModuleEntry, AddsTheChooserReportsThatFit) {
  Start();
  auto data = app->Child("Modules")->Child("Loader")->Child("CurrentEvent")->Child("Data");
  app->Child("Modules")->Child("Loader")->Child("CurrentEvent")->Value("Key", com::Variant("reports-chooser-dialog"));
  app->Child("Modules")->Child("Benivo")->Child("Reports")->On("GetNewReport", [](std::span<com::Variant>) {
    return V(com::MakeObject<Fake>("Report"));
  });
  std::vector<std::string> keys;
  // The operation and key are read at the moment of adding, so the module must have set both on
  // the report before it hands the report over.
  data->Child("Reports")->On("Add", [&](std::span<com::Variant> a) {
    auto* report = dynamic_cast<Fake*>(a[0].Deref().RawDispatch());
    // The chooser's collection admits a report only when its operation is allowed.
    if (!denied.count(report->Stored("Operation").ToString())) keys.push_back(report->Stored("Key").ToString());
    return com::Variant();
  });
  struct Case {
    bool list;
    const char* type;
    bool donations;
    std::size_t count;
  };
  // The counts tell how many reports need the right to see donations: 42 - 16 = 26 on a SmartList
  // and 23 - 3 = 20 on a single donor. For the type donations the module adds none, with the right
  // or without.
  for (const Case& c : {Case{true, "donors", true, 42}, Case{true, "donors", false, 16}, Case{false, "donors", true, 23},
                        Case{false, "donors", false, 3}, Case{true, "donations", true, 0},
                        Case{false, "donations", true, 0}}) {
    keys.clear();
    denied.clear();
    // The Add handler above consults this same set, so a report that needs donations/view is
    // dropped there even if the module offers it.
    if (!c.donations) denied.insert("donations/view");
    data->Value("IsEntitySmartList", com::Variant(c.list));
    data->Value("EntityType", com::Variant(c.type));
    ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
    EXPECT_EQ(keys.size(), c.count) << c.list << c.type << c.donations;
    // The keys are compared only when the count is right, so a wrong count is reported once
    // instead of twice.
    if (!c.list && !c.donations && keys.size() == 3)
      EXPECT_EQ(keys, (std::vector<std::string>{"donor-summary", "donor-tasks", "donor-notes"}));
    // Without the right the list keeps the reports that need none, in the table's order.
    if (c.list && !c.donations)
      EXPECT_EQ(keys, (std::vector<std::string>{
                          "donor-list", "donor-summary", "donor-growth", "new-donors", "donors-by-profile",
                          "donors-by-type", "donors-per-group", "donors-per-user", "donor-relationships",
                          "donor-addresses-premium", "donor-phones-emails", "donor-tasks", "donor-notes",
                          "honorarium-notifications", "varedidadid-team-members", "varedidadid-event-participants"}));
  }
}

TEST_F(ModuleEntry, RegistersItsWidgetsByRightAndFillsOnlyItsOwn) {
  Start();
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  auto widgets = app->Child("Modules")->Child("Benivo")->Child("Widgets");
  std::vector<std::string> keys;
  std::vector<com::ComPtr<Fake>> made;
  // Widgets are kept in the order they are made, which lets the checks below pair made[0] with the
  // first key, donor-stats.
  widgets->On("GetNewWidget", [&](std::span<com::Variant>) {
    made.push_back(com::MakeObject<Fake>("Widget"));
    return V(made.back());
  });
  // The second argument is the widget's key; the sequence of calls gives the order of the widgets.
  widgets->Child("Widgets")->On("Add", [&](std::span<com::Variant> a) {
    keys.push_back(a[1].Deref().ToString());
    return com::Variant();
  });
  event->Value("Key", com::Variant("widgets-load"));
  // With both edit rights gone the SmartEntry pages' widget is left out; the second round denies
  // only donors/edit and the widget is back, so either right is enough.
  denied = {"donors/edit", "donations/edit"};
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(keys, (std::vector<std::string>{"donor-stats", "donor-recent", "social-feeds"}));
  // The social news feed spans two columns, the others one.
  std::vector<std::int32_t> spans;
  for (const auto& w : made) spans.push_back(w->Stored("ColumnSpan").ToInt32());
  EXPECT_EQ(spans, (std::vector<std::int32_t>{1, 1, 2}));
  // The object's id matters beyond the markup: the module later looks for the widget's element on
  // the start page under such an id.
  EXPECT_EQ(made[0]->Stored("Content").ToString(),
            "<object id='DonorStats' style='width: 100%; height: 100%;' type='text/x-scriptlet' "
            "data='../donor/widget-donors-info.htm' tabindex=-1></object>");
  keys.clear();
  made.clear();
  denied = {"donors/edit"};
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(keys, (std::vector<std::string>{"donor-stats", "donor-recent", "smartentry-pages", "social-feeds"}));
  spans.clear();
  for (const auto& w : made) spans.push_back(w->Stored("ColumnSpan").ToInt32());
  EXPECT_EQ(spans, (std::vector<std::int32_t>{1, 1, 1, 2}));

  // Content: the widget's own element, whose page's Init gets the widget's key and the
  // location; another module's widget is left alone.
  std::vector<std::string> inits;
  // Stands for the start page: any id yields an element, and the id is recorded with what its
  // page's Init receives, as in DonorRecent:donor-recent,column-2.
  app->Child("Shell")->Child("Page")->Child("Document")->On("getElementById", [&](std::span<com::Variant> a) {
    auto element = com::MakeObject<Fake>("Element");
    const std::string id = a[0].Deref().ToString();
    element->Child("contentWindow")->On("Init", [&, id](std::span<com::Variant> b) {
      inits.push_back(id + ":" + b[0].Deref().ToString() + "," + b[1].Deref().ToString());
      return com::Variant();
    });
    return V(element);
  });
  event->Value("Key", com::Variant("widgets-content"));
  event->Child("Data")->Value("LocationKey", com::Variant("column-2"));
  event->Child("Data")->Child("Widget")->Value("Key", com::Variant("donor-recent"));
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  EXPECT_EQ(inits, std::vector<std::string>{"DonorRecent:donor-recent,column-2"});
  event->Child("Data")->Child("Widget")->Value("Key", com::Variant("gifts-recent"));
  ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  // The list was not cleared, so the single entry is the one from donor-recent and the foreign
  // widget added nothing.
  EXPECT_EQ(inits.size(), 1u);
  // A start page without the widget's element ends the handling with the failure.
  app->Child("Shell")->Child("Page")->Child("Document")->On("getElementById", [](std::span<com::Variant>) {
    return com::Variant::Null();
  });
  // The module's own widget is asked for again, so this time the element is really looked up, and
  // the Null answer makes Execute fail instead of being passed over.
  event->Child("Data")->Child("Widget")->Value("Key", com::Variant("donor-stats"));
  EXPECT_TRUE(com::Failed(module->Execute("/qvml-event", nullptr)));
}

// An options request reaches the page of the module's own widget with the request's flag and
// event data; the SmartEntry pages' widget only for a user who may edit donors or donations,
// and another module's widget not at all.
TEST_F(ModuleEntry, HandsOptionsRequestsToItsOwnWidgetsPages) {
  Start();
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  auto data = event->Child("Data");
  std::vector<std::string> reached;
  // Records each request that reaches a widget's page as the element's id and the kind of request,
  // for example DonorStats:menu.
  app->Child("Shell")->Child("Page")->Child("Document")->On("getElementById", [&](std::span<com::Variant> a) {
    auto element = com::MakeObject<Fake>("Element");
    const std::string id = a[0].Deref().ToString();
    element->Child("contentWindow")->On("HandleOptions", [&, id](std::span<com::Variant> b) {
      // Compares identity, not content: the page must get the event's own Data object. Another
      // object would add a suffix to the entry and fail the comparison below.
      const bool sameData = b[1].Deref().RawDispatch() == static_cast<com::IDispatch*>(data.get());
      reached.push_back(id + ":" + (b[0].Deref().ToBool() ? "action" : "menu") + (sameData ? "" : ":other data"));
      return com::Variant();
    });
    return V(element);
  });
  struct Case {
    const char* key;
    std::set<std::string> denied;
    const char* element;  // nullptr: not handed on
  };
  // The two SmartEntry rows show the border of the rule: losing one edit right still lets the
  // request through, losing both stops it.
  const Case cases[] = {
      {"donor-stats", {}, "DonorStats"},
      {"social-feeds", {}, "SocialFeeds"},
      {"smartentry-pages", {"donors/edit"}, "SmartEntryPages"},
      {"smartentry-pages", {"donors/edit", "donations/edit"}, nullptr},
      {"gifts-recent", {}, nullptr},
  };
  for (const Case& c : cases) {
    // The same widget is tried with both events, since the flag handed to the page is the only
    // thing that tells an action from a menu request.
    for (const bool action : {false, true}) {
      SCOPED_TRACE(std::string(c.key) + (action ? " action" : " menu"));
      reached.clear();
      denied = c.denied;
      event->Value("Key", com::Variant(action ? "widgets-options-action" : "widgets-options"));
      data->Child("Widget")->Value("Key", com::Variant(c.key));
      ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
      if (c.element)
        EXPECT_EQ(reached, std::vector<std::string>{std::string(c.element) + ":" + (action ? "action" : "menu")});
      else
        EXPECT_TRUE(reached.empty());
    }
  }
  // A content request for the SmartEntry pages' widget is ignored the same way without the rights.
  denied = {"donors/edit", "donations/edit"};
  event->Value("Key", com::Variant("widgets-content"));
  data->Child("Widget")->Value("Key", com::Variant("smartentry-pages"));
  // Cleared so that the check below sees only this request: the page is not even searched for the
  // element, which means the rights are looked at first.
  app->Log().clear();
  module->Execute("/qvml-event", nullptr);
  EXPECT_TRUE(app->Calls("App.shell.page.document.getelementbyid").empty());
}

TEST_F(ModuleEntry, BuildsTheDonorListTypeInTheDialectOfTheDatabase) {
  Start();
  // The schema and record paths are built from this folder, so it is set before the event runs.
  app->Value("CacheDir", com::Variant("/cache"));
  auto sievra = app->Child("Modules")->Child("Benivo")->Child("Sievra");
  auto type = com::MakeObject<Fake>("Type");
  std::vector<com::ComPtr<Fake>> tabs;
  // Both rounds get the same type object, so its stored values are overwritten by the second round
  // while its recorded calls add up.
  sievra->On("GetNewSmartListType", [&](std::span<com::Variant>) { return V(type); });
  sievra->On("GetNewTab", [&](std::span<com::Variant>) {
    tabs.push_back(com::MakeObject<Fake>("Tab"));
    return V(tabs.back());
  });
  app->Child("Modules")->Child("Loader")->Child("CurrentEvent")->Value("Key", com::Variant("smartlist-loadtypes"));
  // The order matters: the checks after the loop read what the last round, on SQL Server, left
  // behind.
  for (std::int32_t dialect : {0, 1}) {
    docType = dialect;
    tabs.clear();
    ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
    const std::string params = type->Stored("DefaultParamsXML").ToString();
    // The same period of thirty days is written in each engine's own functions: a quoted interval
    // and Now() for Jet, a bare one and GetDate() for SQL Server.
    EXPECT_EQ(params.find(dialect ? "DateAdd(d, -30, GetDate())" : "DateValue(DateAdd('d', -30, Now()))") != std::string::npos,
              true)
        << params;
    // The schema file changes with the dialect, the record file does not.
    EXPECT_EQ(type->Stored("SchemaPath").ToString(), dialect ? "/cache/Lists/builder-sql.xml" : "/cache/Lists/builder.xml");
    EXPECT_EQ(type->Stored("RecordXMLPath").ToString(), "/cache/Lists/donor-record.xml");
  }
  EXPECT_EQ(type->Stored("DefaultSelectXML").ToString(),
            "<select><field key=\"donor_queryid\" /><field key=\"donor_donorId\" /><field key=\"donor_display\" />"
            "<field key=\"donor_address\" /><field key=\"donor_citystate\" /><field key=\"donor_phone\" />"
            "<field key=\"donor_entitytype\" /></select>");
  // The last run was on SQL Server; the periods and distances as the engine reads them.
  const std::string params = type->Stored("DefaultParamsXML").ToString();
  // The conversions through FLOAT and INT cut off the time of day. On 15 March 2024 at 10:00 the
  // start becomes 14 February 00:00, and the end, midnight plus one day less one second, becomes
  // 15 March 23:59:59, so the whole of today is included.
  for (const char* fragment :
       {"<params><orderby><field key=\"donor_display\" order=\"1\" direction=\"ASC\" /></orderby><customperiods active=\"true\">"
        "<period1 id=\"1\" type=\"1\" key=\"9\" startdate=\"CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME,"
        "DateAdd(d, -30, GetDate())))))\" enddate=\"DateAdd(s,-1,DateAdd(d,1,CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,"
        "GetDate())))))\" name=\"Last 30 Days\" campaigns=\"\" appeals=\"\" funds=\"\"/>",
        "</customperiods><customdistance active=\"true\"><distance1 id=\"1\" name=\"Distance From Location 1\" "
        "distoption=\"zip\" distance=\"mi\" zip=\"\" longitude=\"0\" latitude=\"0\" slongitude=\"0\" slatitude=\"0\"/>",
        "slatitude=\"0\"/></customdistance></params>"})
    EXPECT_NE(params.find(fragment), std::string::npos) << fragment << "\n" << params;
  // The select fields in their own order and spelling, each under its own key.
  const auto fields = type->Child("DefaultSelectFields")->CallsOf("Add");
  ASSERT_EQ(fields.size(), 14u);  // seven for each of the two runs
  // Compares the first round's seven calls; the list passed to Add has an order of its own,
  // different from that of the select XML above.
  EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 7),
            (std::vector<std::string>{"Add(donor_display, donor_display)", "Add(donor_donorid, donor_donorid)",
                                      "Add(donor_queryid, donor_queryid)", "Add(donor_address, donor_address)",
                                      "Add(donor_citystate, donor_citystate)", "Add(donor_phone, donor_phone)",
                                      "Add(donor_entitytype, donor_entitytype)"}));
  // The tabs were cleared before each round, so these four belong to the last one. The check is
  // fatal because the loop below uses the index in titles too.
  ASSERT_EQ(tabs.size(), 4u);
  const char* const titles[] = {"Summary", "Contact Info", "Giving History", "Donations"};
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(tabs[i]->Stored("Title").ToString(), titles[i]);
    EXPECT_TRUE(tabs[i]->Stored("DeferredContent").ToBool()) << titles[i];
  }
  EXPECT_EQ(tabs[1]->Stored("Content").ToString(),
            "<object id='DonorPreviewPanel-donor-contact' style='width: 100%; height: 100%;' "
            "type='text/x-scriptlet' data='../donor/widget-donors-preview-contact.htm' tabindex=-1></object>");
  EXPECT_EQ(tabs[2]->Stored("Operation").ToString(), "donations/view");
  // The summary tab asks for no right at all, so its operation must never have been set.
  EXPECT_TRUE(tabs[0]->Stored("Operation").IsEmpty());
}

TEST_F(ModuleEntry, AnswersDonorRowsOfSmartListsByRight) {
  Start();
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  auto data = event->Child("Data");
  // Capitalised on purpose: the menu is still offered for this spelling, while the actions further
  // down refuse it.
  data->Value("ListContentType", com::Variant("Donors"));
  data->Value("EntityId", com::Variant(std::int32_t{5}));
  data->Value("Position", com::Variant(std::int32_t{2}));
  std::vector<std::string> items;
  data->Child("ActionMenu")->On("AppendItem", [&](std::span<com::Variant> a) {
    // An entry reads title, id and first argument, such as Show details/710/8192; the entry
    // without a title appears as /0/2048.
    items.push_back(a[1].Deref().ToString() + "/" + a[2].Deref().ToDisplayString() + "/" + a[0].Deref().ToDisplayString());
    return com::Variant();
  });
  event->Value("Key", com::Variant("smartlist-showactionmenu"));
  // With these four rights denied four entries remain, and with every right ten appear, so six of
  // them depend on a right.
  denied = {"donors/edit", "donors/delete", "mailings/managelists", "donations/edit"};
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(items, (std::vector<std::string>{"Show details/710/8192", "/0/2048", "Add Note/724/0", "View Tasks/725/0"}));
  items.clear();
  denied.clear();
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(items.size(), 10u);

  // A chosen item or a double-click runs only on a list typed exactly "donors".
  event->Value("Key", com::Variant("smartlist-handleactionmenu"));
  // Set before the loop so that the refusals there come from the list's type and not from a
  // missing action.
  data->Value("ActionId", com::Variant(std::int32_t{711}));
  for (const char* key : {"smartlist-handleactionmenu", "smartlist-handledefaultaction"}) {
    event->Value("Key", com::Variant(key));
    app->Log().clear();
    module->Execute("/qvml-event", nullptr);
    EXPECT_TRUE(app->Calls("App.shell").empty()) << key;
    EXPECT_TRUE(app->Calls("App.modules.sievra").empty()) << key;
  }
  data->Value("ListContentType", com::Variant("donors"));
  event->Value("Key", com::Variant("smartlist-handleactionmenu"));

  // The edit page's route checks its right itself; the action navigates.
  module->Execute("/qvml-event", nullptr);
  // The row's EntityId of 5 ends up as the id in the page's address.
  EXPECT_EQ(app->Calls("App.shell.navigate"), std::vector<std::string>{"App.shell.navigate(quorvane://donor/fulledit-donor?id=5)"});
  // Adding to a mailing list, whose dialog checks no right, asks for it here.
  data->Value("ActionId", com::Variant(std::int32_t{726}));
  denied = {"mailings/managelists"};
  app->Log().clear();
  module->Execute("/qvml-event", nullptr);
  EXPECT_TRUE(app->Calls("App.modules.donor.dialogs").empty());
  // Without the right the user gets a message box and the dialog is not opened.
  EXPECT_EQ(app->Calls("App.shell.msgbox").size(), 1u);
  denied.clear();
  // The same action with the right restored opens the dialog once, for donor 5. The log was not
  // cleared in between, and the earlier check found no dialog call in it.
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(app->Calls("App.modules.donor.dialogs.adddonortomailing"),
            std::vector<std::string>{"App.modules.donor.dialogs.adddonortomailing(5)"});

  // A note is added for the row's donor.
  auto dialog = com::MakeObject<Fake>("Dialog");
  app->Child("Modules")->Child("Donor")->Child("Dialogs")->On("NewDialog", [&](std::span<com::Variant> a) {
    EXPECT_EQ(a[0].Deref().ToString(), "addaction");
    return V(dialog);
  });
  data->Value("ActionId", com::Variant(std::int32_t{724}));
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(dialog->Stored("DonorId").ToInt32(), 5);
  EXPECT_EQ(dialog->Stored("ActionGroup").ToString(), "Note");
  EXPECT_EQ(dialog->Calls("Dialog.create").size(), 1u);
  // A follow-up names the row's donor as its contact, through the one donor member the add-action
  // dialog has (a member it lacks would fail the action with an unknown name).
  auto followUp = com::MakeObject<Fake>("Dialog");
  // Gives the follow-up a dialog of its own, so the DonorId left on the note's dialog cannot
  // satisfy the checks below.
  app->Child("Modules")->Child("Donor")->Child("Dialogs")->On("NewDialog", [&](std::span<com::Variant>) { return V(followUp); });
  data->Value("ActionId", com::Variant(std::int32_t{723}));
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(followUp->Stored("DonorId").ToInt32(), 5);
  // Proves that the module never set this name on the dialog.
  EXPECT_TRUE(followUp->Stored("contactId").IsEmpty());
  EXPECT_EQ(followUp->Stored("ActionGroup").ToString(), "Follow-up");
  EXPECT_EQ(followUp->Calls("Dialog.create").size(), 1u);
  // An action id with no action still reads the row's fields, in their order, and does nothing.
  data->Value("ActionId", com::Variant(std::int32_t{999}));
  app->Log().clear();
  // The reads of the event data are kept on the data object itself and not taken from the app's
  // log here, so they are cleared separately.
  data->calls.clear();
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(data->calls, (std::vector<std::string>{"ListContentType()", "ActionId()", "Position()", "EntityId()",
                                                   "EntityData()", "BrowseList()"}));
  EXPECT_TRUE(app->Calls("App.shell").empty());
  EXPECT_TRUE(app->Calls("App.modules.donor").empty());
}

// A double-click on a donor row browses the list from that row; a donor preview tab loads the
// row's donor with its picture into the tab's page, and a tab of another key is left alone.
TEST_F(ModuleEntry, ADoubleClickBrowsesFromTheRowAndDonorTabsShowTheDonor) {
  Start();
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  auto data = event->Child("Data");
  data->Value("ListContentType", com::Variant("donors"));
  data->Value("EntityId", com::Variant(std::int32_t{5}));
  data->Value("Position", com::Variant(std::int32_t{2}));
  // This key goes into the address the rows are browsed with, as browse=42, while the row's
  // Position of 2 is passed as the argument before it.
  data->Child("BrowseList")->Value("Key", com::Variant("42"));
  event->Value("Key", com::Variant("smartlist-handledefaultaction"));
  app->Log().clear();
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(app->Calls("App.modules.sievra.managebrowselist.browse"),
            std::vector<std::string>{
                "App.modules.sievra.managebrowselist.browse(<object>, 2, quorvane://donor/details-donor?browse=42)"});

  auto donor = com::MakeObject<Fake>("Donor");
  std::vector<std::string> loads;
  // Notes both arguments of each load, so 5 True stands for donor 5 with the second argument true.
  app->Child("Modules")->Child("Donor")->Child("DonorManage")->On("GetDonor", [&](std::span<com::Variant> a) {
    loads.push_back(a[0].Deref().ToDisplayString() + " " + a[1].Deref().ToDisplayString());
    return V(donor);
  });
  // The tab's first child is the frame of the hosted page, whose window has Init.
  auto tabPage = com::MakeObject<Fake>("TabPage");
  // Plain pointers are enough, as they are only compared with the donor, which the test keeps
  // alive.
  std::vector<const com::IDispatch*> shown;
  tabPage->Child("contentWindow")->On("Init", [&](std::span<com::Variant> a) {
    shown.push_back(a[0].Deref().RawDispatch());
    return com::Variant();
  });
  // Builds the way the module has to take: the ListPreview element, its PreviewPaneTab, that tab's
  // first child, and the window whose Init receives the donor.
  auto element = com::MakeObject<Fake>("ListPreview");
  element->Child("PreviewPaneTab")->Value("firstChild", V(tabPage));
  app->Child("Shell")->Child("Page")->Child("Document")->On("getElementById", [&](std::span<com::Variant> a) {
    EXPECT_EQ(a[0].Deref().ToString(), "ListPreview");
    return V(element);
  });
  event->Value("Key", com::Variant("smartlist-previewtab-content"));
  // Of the six keys the first four load the donor. Donor-Summary differs in case and donor-notes
  // is no donor tab, so tab keys, unlike event keys, must match exactly.
  for (const char* key : {"donor-summary", "donor-contact", "donor-donations", "donor-donationhistory",
                          "Donor-Summary", "donor-notes"}) {
    data->Child("PreviewTab")->Value("Key", com::Variant(key));
    module->Execute("/qvml-event", nullptr);
  }
  EXPECT_EQ(loads, std::vector<std::string>(4, "5 True"));
  // Each of the four pages got the very object that GetDonor returned, not merely an equal one.
  EXPECT_EQ(shown, std::vector<const com::IDispatch*>(4, static_cast<const com::IDispatch*>(donor.get())));
}

// The map commands open their window on the module context with the call's own query string;
// the two report events load the module's report file, its categories or its reports.
TEST_F(ModuleEntry, OpensTheMapWindowsAndLoadsItsReportFile) {
  Start();
  auto query = com::MakeObject<Fake>("Query");
  std::vector<std::string> windows;
  // The query argument is replaced by a text before the arguments are printed, because an object
  // would not show in the text whether it was the caller's own query.
  context->On("LoadWindow", [&](std::span<com::Variant> a) {
    const bool sameQuery = a[3].Deref().RawDispatch() == static_cast<com::IDispatch*>(query.get());
    a[3] = com::Variant(sameQuery ? "the query" : "another query");
    windows.push_back(Fake::ArgsText(a));
    return com::Variant();
  });
  for (const char* url : {"/maps", "/maps-multiple"}) ASSERT_EQ(module->Execute(url, query.get()), com::S_OK) << url;
  EXPECT_EQ(windows, (std::vector<std::string>{"1, maps.htm, maps, the query, Benivo Maps, 600, 480, 524288",
                                               "1, maps-multiple.htm, mapsmultiple, the query, Benivo Maps, 600, 480, 524288"}));

  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  struct Case {
    const char* key;
    const char* load;
  };
  // The two events load the same file and differ in the last argument, True for the categories and
  // False for the reports; the capitals in the second key must make no difference.
  for (const Case& c : {Case{"reports-categories", "(theme/donor-reports.xml, True)"},
                        Case{"Reports-Categories-Reports", "(theme/donor-reports.xml, False)"}}) {
    SCOPED_TRACE(c.key);
    app->Log().clear();
    context->Log().clear();
    event->Value("Key", com::Variant(c.key));
    ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
    // Finding the file is the only call made on the context.
    EXPECT_EQ(context->Log(), std::vector<std::string>{"Context.getuifile(1, donor-reports.xml)"});
    EXPECT_EQ(app->Calls("App.modules.benivo.reports.loadreportsfromxml"),
              std::vector<std::string>{std::string("App.modules.benivo.reports.loadreportsfromxml") + c.load});
  }
}

TEST_F(ModuleEntry, OpensRecordsOfTheViewCommandsOnlyByNumber) {
  Start();
  auto dialogs = com::MakeObject<Fake>("Dialogs");
  auto dialog = com::MakeObject<Fake>("Dialog");
  dialogs->On("NewDialog", [&](std::span<com::Variant>) { return V(dialog); });
  auto services = com::MakeObject<Fake>("Services");
  // The module reaches the dialogs through the services object filed as the donor module, so the
  // fake is put in its place.
  services->Value("Dialogs", V(dialogs));
  app->Child("Modules")->Value("donor", V(services));
  auto query = com::MakeObject<Fake>("Query");
  // Gives the same text for whatever item the module asks for.
  query->On("Item", [](std::span<com::Variant>) { return com::Variant("42"); });
  ASSERT_EQ(module->Execute("/view-action", query.get()), com::S_OK);
  // The text 42 from the query arrives at the dialog as a number.
  EXPECT_EQ(dialog->Stored("ActionId").ToInt32(), 42);
  EXPECT_EQ(dialog->Calls("Dialog.create").size(), 1u);
  query->On("Item", [](std::span<com::Variant>) { return com::Variant("42; DROP"); });
  // Text that only begins with a number is refused as a whole; the leading 42 is not used in its
  // place.
  EXPECT_TRUE(com::Failed(module->Execute("/view-file", query.get())));
}

// The summary reset goes to the donor manager of the services object, which passes it on to
// the SDK; a failure there reaches the caller. The names around it do nothing.
TEST_F(ModuleEntry, TheSummaryResetIsTheDonorManagersResetDonorSummary) {
  Start();
  auto manage = com::MakeObject<Fake>("DonorManage");
  // Read by reference, so the second reset can be made to fail without scripting the manager
  // again.
  bool fails = false;
  int resets = 0;
  manage->On("ResetDonorSummary", [&](std::span<com::Variant>) {
    ++resets;
    if (fails) throw com::ComError(com::HResultFromErrorNumber(438), "DonorManage", "no reset");
    return com::Variant();
  });
  auto services = com::MakeObject<Fake>("Services");
  services->Value("DonorManage", V(manage));
  app->Child("Modules")->Value("donor", V(services));
  // These neighbouring names are accepted with S_OK, so the unchanged count is what shows they do
  // nothing.
  for (const char* name : {"individual-summary-init", "individual-summary"}) ASSERT_EQ(module->Execute(name, nullptr), com::S_OK);
  EXPECT_EQ(resets, 0);
  ASSERT_EQ(module->Execute("individual-summary-reset", nullptr), com::S_OK);
  EXPECT_EQ(resets, 1);
  fails = true;
  EXPECT_TRUE(com::Failed(module->Execute("individual-summary-reset", nullptr)));
  // The failing call is counted before it throws, which shows that the error came from the manager
  // and not from a step before it.
  EXPECT_EQ(resets, 2);
}

// The events the module leaves alone return at once: only the event's key is read, its data
// and its cancel flag are never touched and nothing else is called.
TEST_F(ModuleEntry, LeavesTheEventsItDoesNotHandleUntouched) {
  Start();
  auto event = app->Child("Modules")->Child("Loader")->Child("CurrentEvent");
  // The keys cover names that resemble handled ones, with other capitals among them, as well as an
  // unknown one.
  for (const char* key : {"smartlist-deleterecord", "SmartList-ModifyTypes", "pageload", "donors-unknown"}) {
    SCOPED_TRACE(key);
    event->Value("Key", com::Variant(key));
    app->Log().clear();
    ASSERT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
    // Without this check the loop below would pass on an empty log, that is, even if the event had
    // never been looked at.
    ASSERT_FALSE(app->Log().empty());
    // The reads down to the event's key are all there is.
    const std::set<std::string> path = {"App.modules()", "App.modules.loader()", "App.modules.loader.currentevent()"};
    for (const auto& line : app->Log())
      EXPECT_TRUE(path.count(line) || line.rfind("App.modules.loader.currentevent.key", 0) == 0) << line;
  }
}

}  // namespace
}  // namespace donors::module::testing
