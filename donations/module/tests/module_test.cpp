// The module as the host and the event bus meet it: its toolbar button, its services object, the
// sign-in, and the registrations and answers of its host events.
#include <gtest/gtest.h>

#include "com/implements.h"
#include "com/registry.h"
#include "donationsmodule/DonationServices.h"
#include "module_fixture.h"

namespace donations::module::testing {
namespace {

// Does not call Start() in its setup, so that a test can reach the module before it is loaded; the
// services test below depends on that.
class ModuleEntry : public ModuleFixture {};

TEST_F(ModuleEntry, PutsTheDonationsButtonOnTheToolbar) {
  // Start() empties only the context's log. What was put on the fakes stays, and so does the
  // application's log, so the calls made while loading can still be counted below.
  Start();
  EXPECT_EQ(buttonTitle, "Donations");
  EXPECT_EQ(button->Stored("Action").ToString(), "quorvane://donation/donation-overview");
  EXPECT_EQ(button->Stored("Order").ToInt32(), 200);
  // The fixture's GetUIFile answers "theme" + its first argument + "/" + its second, so
  // "theme4/donation-normal.gif" shows that the module asked with 4 and the bare file name.
  EXPECT_EQ(button->Stored("ImageUp").ToString(), "theme4/donation-normal.gif");
  EXPECT_EQ(button->Stored("ImageOver").ToString(), "theme4/donation-over.gif");
  EXPECT_EQ(button->Stored("ImageDisabled").ToString(), "theme4/donation-disable.gif");
  EXPECT_TRUE(button->Stored("ImageDown").IsEmpty());
  EXPECT_EQ(app->Calls("App.shell.toolbar.buttons.add").size(), 1u);
  EXPECT_EQ(context->Stored("UIDebugMode").ToBool(), true);
  EXPECT_EQ(context->Stored("UIKey").ToString(), "");
}

TEST_F(ModuleEntry, HandsOutOneServicesObject) {
  com::ComPtr<com::IDispatch> first, second;
  // Asked before Load and Initialize on purpose: a caller may hold the services object from this
  // moment, so starting the module must not put another in its place. GetServices has to give that
  // same object too.
  module->Services(first);
  Start();
  module->Services(second);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(first.get(), static_cast<com::IDispatch*>(module->GetServices().get()));
}

TEST_F(ModuleEntry, ThemeChangeReloadsTheImagesAndOtherCommandsDoNothing) {
  Start();
  // Replaces the fixture's answer after the button has its images, so a "dark/" path can only come
  // from the module asking GetUIFile again, not from a path kept since Start().
  context->On("GetUIFile", [](std::span<com::Variant> a) { return com::Variant("dark/" + a[1].Deref().ToString()); });
  ASSERT_EQ(module->Execute("theme-changed", nullptr), com::S_OK);
  EXPECT_EQ(button->Stored("ImageOver").ToString(), "dark/donation-over.gif");
  app->Log().clear();
  context->Log().clear();
  // Commands are matched by exact case: "/QVML-event" and "Theme-Changed" differ from the real
  // ones only in capitals and must do nothing. Event keys are looser, as the sign-in test shows
  // with "Application-SignIn".
  for (const char* url : {"/QVML-event", "Theme-Changed", "/maps", ""}) {
    Event()->Value("Key", com::Variant("security-zones-load"));
    ASSERT_EQ(module->Execute(url, nullptr), com::S_OK) << url;
  }
  // Reloading the images would have called GetUIFile on the context, so an empty log rules that
  // out; the next check does the same for the event left waiting as the current one.
  EXPECT_TRUE(context->Log().empty());
  EXPECT_TRUE(app->Calls("App.security.zones").empty());
}

// The recurring profiles' refresh at sign-in, through the gift manager of the services object.
class SignIn : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    // SetUp runs for each test but the class registry is shared by the whole process, so the
    // registration hangs on a static's initialiser, which runs once. The comma expression calls
    // Register and then yields true. The factory gives out the one shared fake, so the module's
    // gift manager is the object the tests inspect.
    static const bool registered = (com::ClassRegistry::Instance().Register(
                                        "Donations.DonationManage.99", com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1F01"),
                                        [] { return com::ComPtr<com::IUnknown>(Manage().get()); }),
                                    true);
    (void)registered;
    // The fake outlives each test, so calls logged by an earlier one have to go before this one
    // counts its own.
    Manage()->Log().clear();
    // Set again for each test because the failing-refresh test leaves a handler that raises on
    // this same shared fake; without this line a test run after it would fail at sign-in.
    Manage()->On("UpdateRecurringProfilesCurrentPeriod", [](std::span<com::Variant>) { return com::Variant(); });
    Start();
  }
  // A function-local static, so the registry's factory, which captures nothing, and the tests all
  // reach the same object whichever asks first. It is returned by reference and made on first use.
  static com::ComPtr<Fake>& Manage() {
    static com::ComPtr<Fake> manage = com::MakeObject<Fake>("Manage");
    return manage;
  }
  // The fakes log a call as the fake's own name followed by the member path in lower case, hence
  // "Manage." with the rest in small letters.
  int Refreshes() { return static_cast<int>(Manage()->Calls("Manage.updaterecurringprofilescurrentperiod").size()); }
};

// The refresh is asked of the gift manager by name: no check of what is installed comes first.
TEST_F(SignIn, RefreshesWithoutAskingWhatIsInstalled) {
  // An Empty setting stands for one that was never stored, which leaves the refresh on.
  app->Child("Document")->Value("Setting", com::Variant());
  userPreference = com::Variant(true);
  ASSERT_EQ(Fire("application-signin"), com::S_OK);
  EXPECT_EQ(Refreshes(), 1);
  EXPECT_TRUE(app->Calls("App.shell.msgbox").empty());
  EXPECT_EQ(button->Stored("Action").ToString(), "quorvane://donation/donation-view");
}

TEST_F(SignIn, RefreshesTheProfilesUnlessTheSettingSaysNot) {
  struct Case {
    com::Variant setting;
    com::Variant preference;
    int refreshes;
    const char* action;
  };
  // Only an Empty or blank setting lets the refresh run; any other text stops it, whatever it
  // says. The last row shows both halves: "no" gives 0 refreshes, yet the preference is still
  // followed and the button goes to donation-view.
  const Case cases[] = {
      {com::Variant(), com::Variant(), 1, "quorvane://donation/donation-overview"},
      {com::Variant(""), com::Variant(true), 1, "quorvane://donation/donation-view"},
      {com::Variant("1"), com::Variant(), 0, "quorvane://donation/donation-overview"},
      {com::Variant("no"), com::Variant(true), 0, "quorvane://donation/donation-view"},
  };
  for (const auto& c : cases) {
    Manage()->Log().clear();
    app->Log().clear();
    app->Child("Document")->Value("Setting", c.setting);
    userPreference = c.preference;
    // The host's preference is set to the opposite of the user's, so reading the wrong one shows.
    // In the first row the user's is Empty and the host's is true: a module that asked the host
    // would send the button to donation-view, not donation-overview.
    preference = c.preference.IsEmpty() ? com::Variant(true) : com::Variant();  // the host's own is not asked
    // Mixed case on purpose: event keys are matched without regard to case.
    ASSERT_EQ(Fire("Application-SignIn"), com::S_OK);
    EXPECT_EQ(Refreshes(), c.refreshes) << c.setting.ToDisplayString();
    // Both logs were emptied at the top of the round, so the counts of 1 are per sign-in: the
    // setting and the preference are each read once, even when the refresh is turned off.
    EXPECT_EQ(app->Calls("App.document.setting(do-not-run-recurring-donation-profile-current-period-update)").size(), 1u);
    EXPECT_EQ(app->Calls("App.document.preferences(donation, skip-donation-overview-page)").size(), 1u);
    EXPECT_EQ(button->Stored("Action").ToString(), c.action);
    EXPECT_EQ(app->Calls("App.shell.toolbar.update").size(), 1u);
  }
}

TEST_F(SignIn, AFailedRefreshGoesBackToTheEventBusBeforeTheToolbar) {
  // The return type is spelled out because the body only raises: without a return statement it
  // would be deduced as void, which does not fit a handler that answers a Variant.
  Manage()->On("UpdateRecurringProfilesCurrentPeriod", [](std::span<com::Variant>) -> com::Variant {
    com::Raise(3021, "RecurringProfiles", "No current record.");
  });
  app->Child("Document")->Value("Setting", com::Variant());
  userPreference = com::Variant(true);
  // The order is what matters here. The user's preference is true and would move the button to
  // donation-view, but the refresh comes first and its error leaves the handler, so the action is
  // still the one set at start and the toolbar is not updated. The failure travels as the result
  // of Execute, with no error box shown by the module.
  EXPECT_TRUE(com::Failed(Fire("application-signin")));
  EXPECT_TRUE(app->Calls("App.shell.errorunexpected").empty());
  EXPECT_EQ(button->Stored("Action").ToString(), "quorvane://donation/donation-overview");
  EXPECT_TRUE(app->Calls("App.shell.toolbar.update").empty());
}

// Starts the module before each test, so the application's log already holds the calls of loading
// when a test begins; the counts below therefore name the exact member they look for.
class Events : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    Start();
  }
};

// The SDK's smart-list registry as the module fills it: each new type or tab is a fake whose
// puts are kept.
TEST_F(Events, RegistersTheDonationAndPledgeListTypesPerDialect) {
  std::vector<com::ComPtr<Fake>> types, tabs;
  // Making captures the vector by reference, so types and tabs must stay alive and in place while
  // events are fired. Clearing them between rounds is fine, since the handlers refer to the
  // vectors and not to their contents.
  Making(Sdk()->Child("Sievra"), "GetNewSmartListType", "Type", types);
  Making(Sdk()->Child("Sievra"), "GetNewTab", "Tab", tabs);
  for (std::int32_t dialect : {0, 1}) {
    types.clear();
    tabs.clear();
    // The fixture's Provider.GetDocumentType answers this value when the event asks for it, so the
    // dialect can change between two events on one loaded module: 1 selects the "-sql" builder
    // file, 0 the plain one.
    docType = dialect;
    ASSERT_EQ(Fire("smartlist-loadtypes"), com::S_OK);
    ASSERT_EQ(types.size(), 2u);
    ASSERT_EQ(tabs.size(), 2u);
    auto& gifts = *types[0];
    auto& pledges = *types[1];
    EXPECT_EQ(gifts.Stored("Key").ToString(), "donations");
    EXPECT_EQ(gifts.Stored("Name").ToString(), "Donations");
    EXPECT_EQ(gifts.Stored("RecordIdField").ToString(), "payment_queryid");
    EXPECT_EQ(gifts.Stored("EntityDisplay").ToString(), "Donation");
    // These eight keys and the order's donation_queryid are the nine defaults that lists_test.cpp
    // looks up in the merged schema. A key changed here has to exist there as a field, and that
    // list has to follow.
    EXPECT_EQ(gifts.Stored("DefaultSelectXML").ToString(),
              "<select><field key=\"payment_queryid\" /><field key=\"donation_created\" /><field "
              "key=\"donation_pledge\" /><field key=\"donation_id\" /><field key=\"donation_paymentid\" /><field "
              "key=\"donation_payment_general_date\" /><field key=\"donor_donorid\" /><field key=\"donor_profile\" "
              "/></select>");
    EXPECT_EQ(gifts.Stored("DefaultParamsXML").ToString(),
              "<params><orderby><field key=\"donation_queryid\" order=\"1\" direction=\"ASC\" /></orderby></params>");
    EXPECT_EQ(gifts.Stored("RecordXMLPath").ToString(), "/app/Cache/Lists/donation-record.xml");
    EXPECT_EQ(gifts.Stored("SchemaPath").ToString(), dialect == 1 ? "/app/Cache/Lists/builder-donations-sql.xml"
                                                                  : "/app/Cache/Lists/builder-donations.xml");
    // The default columns are given twice, as XML above and as a collection here, and the two must
    // agree: eight field elements, eight Add calls.
    EXPECT_EQ(gifts.Calls("Type.defaultselectfields.add").size(), 8u);
    EXPECT_EQ(gifts.Calls("Type.defaultselectfields.add")[0], "Type.defaultselectfields.add(payment_queryid, payment_queryid)");
    EXPECT_EQ(pledges.Stored("Key").ToString(), "pledges");
    EXPECT_EQ(pledges.Stored("RecordIdField").ToString(), "donation_queryid");
    EXPECT_EQ(pledges.Stored("EntityDisplayPlural").ToString(), "Pledges");
    EXPECT_EQ(pledges.Stored("RecordXMLPath").ToString(), "/app/Cache/Lists/pledge-record.xml");
    // The pledges are described in the same builder file as the donations, where lists_test.cpp
    // finds both types, so naming the file once, on the donations type, covers both.
    EXPECT_TRUE(pledges.Stored("SchemaPath").IsEmpty()) << "the pledges type has no schema of its own";
    EXPECT_EQ(pledges.Calls("Type.defaultselectfields.add").size(), 6u);
    EXPECT_EQ(tabs[0]->Stored("Key").ToString(), "donation-summary");
    EXPECT_EQ(tabs[1]->Stored("Key").ToString(), "pledge-summary");
    for (auto& tab : tabs) {
      EXPECT_EQ(tab->Stored("Title").ToString(), "Summary");
      EXPECT_EQ(tab->Stored("Operation").ToString(), "donations/view");
      EXPECT_TRUE(tab->Stored("DeferredContent").ToBool());
    }
    EXPECT_EQ(tabs[1]->Stored("Content").ToString(),
              "<object id='DonorPreviewPanel-pledge-summary' style='width: 100%; height: 100%;' type='text/x-scriptlet' "
              "data='../donation/widget-pledges-preview-summary.htm' tabindex=-1></object>");
  }
  // The application's log was not cleared between the rounds, so this is two types for each of two
  // dialects. The vectors were cleared, so types[0] on the next line is the donations type of the
  // last round only.
  EXPECT_EQ(app->Calls("App.modules.benivo.sievra.types.add").size(), 4u);
  EXPECT_EQ(types[0]->Calls("Type.previewtabs.add"), std::vector<std::string>{"Type.previewtabs.add(<object>, donation-summary)"});
}

TEST_F(Events, RegistersEightWidgetsAndInitialisesTheOneShown) {
  auto widgets = Sdk()->Child("Widgets");
  std::vector<com::ComPtr<Fake>> made;
  // Making is not used here because the key matters: the module hands it to GetNewWidget as the
  // first argument, and the fake has to carry it as its Key.
  widgets->On("GetNewWidget", [&](std::span<com::Variant> a) {
    made.push_back(com::MakeObject<Fake>("Widget"));
    made.back()->Value("Key", a[0].Deref());
    return V(made.back());
  });
  ASSERT_EQ(Fire("widgets-load"), com::S_OK);
  ASSERT_EQ(made.size(), 8u);
  EXPECT_EQ(made[0]->Stored("Title").ToString(), "Donations");
  EXPECT_EQ(made[5]->Stored("ColumnSpan").ToInt32(), 1);
  EXPECT_EQ(made[7]->Stored("Title").ToString(), "Campaign Thermometer 3");
  for (auto& w : made) {
    EXPECT_EQ(w->Stored("Operation").ToString(), "donations/view");
    EXPECT_TRUE(w->Stored("DeferredContent").ToBool());
  }
  EXPECT_NE(made[0]->Stored("Content").ToString().find("id='DonorDonations'"), std::string::npos);
  EXPECT_EQ(app->Calls("App.modules.benivo.widgets.widgets.add").size(), 8u);

  // The widget's element on the start page, by its id; Init with the thermometer's extra.
  auto document = app->Child("Shell")->Child("Page")->Child("Document");
  // Elements are made when the page is first asked for their id, so an entry shows that the module
  // looked that element up. The check for a foreign widget at the end rests on this.
  std::map<std::string, com::ComPtr<Fake>> elements;
  document->On("getElementById", [&](std::span<com::Variant> a) {
    auto& e = elements[a[0].Deref().ToString()];
    if (!e) e = com::MakeObject<Fake>("Element:" + a[0].Deref().ToString());
    return V(e);
  });
  auto data = Event()->Child("Data");
  data->Value("LocationKey", com::Variant("start-left"));
  struct Case {
    const char* key;
    const char* element;
    const char* init;
  };
  // The key decides both the element and the arguments. "campaign-thermometer3" leads to the
  // element CampaignThermometer3 and a third argument of 3, the first thermometer passes an empty
  // third argument, and donor-donations passes two arguments only.
  for (const Case& c : {Case{"campaign-thermometer", "CampaignThermometer", "init(campaign-thermometer, start-left, )"},
                        Case{"campaign-thermometer3", "CampaignThermometer3", "init(campaign-thermometer3, start-left, 3)"},
                        Case{"donor-donations", "DonorDonations", "init(donor-donations, start-left)"}}) {
    data->Child("Widget")->Value("Key", com::Variant(c.key));
    ASSERT_EQ(Fire("widgets-content"), com::S_OK);
    ASSERT_TRUE(elements[c.element]) << c.key;
    // The widget's page is a frame: its window answers Init.
    const auto inits = elements[c.element]->Calls("Element:" + std::string(c.element) + ".contentwindow.init");
    ASSERT_FALSE(inits.empty()) << c.key;
    EXPECT_EQ(inits.back(), "Element:" + std::string(c.element) + ".contentwindow." + c.init);
  }
  // Options, with the action flag first and the event data second.
  data->Child("Widget")->Value("Key", com::Variant("campaign-dollars"));
  // Both options events end in the same HandleOptions call and differ only in its flag: True for
  // this one, False for "widgets-options" below.
  ASSERT_EQ(Fire("widgets-options-action"), com::S_OK);
  ASSERT_TRUE(elements["CampaignDollars"]);
  // A lambda and not a stored result, so that each use reads the log afresh and sees the second
  // call after the second event.
  auto options = [&] { return elements["CampaignDollars"]->Calls("Element:CampaignDollars.contentwindow.handleoptions"); };
  ASSERT_EQ(options().size(), 1u);
  EXPECT_EQ(options().back(), "Element:CampaignDollars.contentwindow.handleoptions(True, <object>)");
  ASSERT_EQ(Fire("widgets-options"), com::S_OK);
  ASSERT_EQ(options().size(), 2u);
  EXPECT_EQ(options().back(), "Element:CampaignDollars.contentwindow.handleoptions(False, <object>)");
  // Another module's widget is none of this module's business.
  const auto before = elements.size();
  data->Child("Widget")->Value("Key", com::Variant("donor-stats"));
  ASSERT_EQ(Fire("widgets-content"), com::S_OK);
  ASSERT_EQ(Fire("widgets-options"), com::S_OK);
  EXPECT_EQ(elements.size(), before);
}

TEST_F(Events, AddsTheChooserReportsOfDonationAndPledgeLists) {
  Sdk()->Child("Reports")->On("GetNewReport", [](std::span<com::Variant>) { return V(com::MakeObject<Fake>("Report")); });
  std::vector<com::ComPtr<Fake>> added;
  auto data = Event()->Child("Data");
  // The reports go into the collection that comes with the event's data, so that is where they are
  // caught. The cast back from the dispatch pointer gives the fake itself, whose stored values the
  // checks read.
  data->Child("Reports")->On("Add", [&](std::span<com::Variant> a) {
    added.emplace_back(dynamic_cast<Fake*>(a[0].Deref().RawDispatch()));
    return com::Variant();
  });
  struct Case {
    com::Variant list;
    const char* type;
    std::size_t count;
    const char* first;
  };
  // Reports are added only when IsEntitySmartList is true and the type is one of the module's two:
  // 21 for donations and 6 for pledges. A false flag, an Empty one, or a donors list adds none.
  // Both lists end with "pledge-balances", which the checks on the last element rely on.
  for (const Case& c : {Case{com::Variant(true), "donations", 21, "giftsandpledges-by-campaign"},
                        Case{com::Variant(true), "pledges", 6, "pledge-list"}, Case{com::Variant(true), "donors", 0, ""},
                        Case{com::Variant(false), "donations", 0, ""}, Case{com::Variant(), "pledges", 0, ""}}) {
    added.clear();
    data->Value("IsEntitySmartList", c.list);
    data->Value("EntityType", com::Variant(c.type));
    ASSERT_EQ(Fire("reports-chooser-dialog"), com::S_OK);
    ASSERT_EQ(added.size(), c.count) << c.type;
    // With nothing added there is no first or last element to read, and touching one would be
    // undefined.
    if (!c.count) continue;
    EXPECT_EQ(added[0]->Stored("Key").ToString(), c.first);
    EXPECT_EQ(added.back()->Stored("Key").ToString(), "pledge-balances");
    EXPECT_EQ(added.back()->Stored("Name").ToString(), "Pledge Balances");
    for (auto& r : added) EXPECT_EQ(r->Stored("Operation").ToString(), "donations/view");
  }
}

TEST_F(Events, LoadsTheReportCategoriesFromTheModulesFile) {
  // The two events load the same file and differ in the last argument: True for the categories,
  // False for their reports. "theme1" shows that the file is asked for with 1, where the toolbar
  // images use 4.
  ASSERT_EQ(Fire("reports-categories"), com::S_OK);
  ASSERT_EQ(Fire("Reports-Categories-Reports"), com::S_OK);
  EXPECT_EQ(app->Calls("App.modules.benivo.reports.loadreportsfromxml"),
            (std::vector<std::string>{"App.modules.benivo.reports.loadreportsfromxml(theme1/donation-reports.xml, True)",
                                      "App.modules.benivo.reports.loadreportsfromxml(theme1/donation-reports.xml, False)"}));
}

TEST_F(Events, IgnoresTheEventsItOnlyRecognises) {
  for (const char* key : {"application-modules-initialized", "smartlist-modifytypes", "smartlist-deleterecord",
                          "something-else"}) {
    app->Log().clear();
    context->Log().clear();
    ASSERT_EQ(Fire(key), com::S_OK) << key;
    // Only the event's key was read.
    const std::set<std::string> reads = {"App.modules()", "App.modules.loader()", "App.modules.loader.currentevent()",
                                         "App.modules.loader.currentevent.key()"};
    // The fakes log every step of a path, so reading the key alone leaves four different lines.
    // Any further line means that the module started to act on an event it should leave alone.
    for (const auto& line : app->Log()) EXPECT_TRUE(reads.count(line)) << key << ": " << line;
    EXPECT_TRUE(context->Log().empty()) << key;
  }
}

// The lists' view as the module meets it: its row menu by name, the three events that are the
// module's own through their interface.
class RecordingView : public com::Implements<ISmartListViewEvents> {
 public:
  std::vector<std::string> log;
  // Not an override: the interface does not have this method, so the module can reach it only by
  // name through the dispatch table below. Taking it out of the table would break the row menu's
  // event.
  void ShowActionMenu(const std::string& key) { log.push_back("ShowActionMenu(" + key + ")"); }
  void HandleActionMenu(const com::Variant& key) override { log.push_back("HandleActionMenu(" + key.ToString() + ")"); }
  void HandleDefaultAction(const com::Variant& key) override {
    log.push_back("HandleDefaultAction(" + key.ToString() + ")");
  }
  void ShowPreviewTab(const com::Variant& key) override { log.push_back("ShowPreviewTab(" + key.ToString() + ")"); }
  const com::DispatchTable& Table() const override {
    // Only ShowActionMenu is listed. The other three are left out so that the test holds the
    // module to calling them through ISmartListViewEvents.
    static const auto t = com::DispatchTable::Build<RecordingView>("SmartListView")
                              .Method("ShowActionMenu", &RecordingView::ShowActionMenu)
                              .Done();
    return t;
  }
};

// The lists' view, by its class name, made once and given the module key of donation lists.
TEST_F(Events, PassesTheSmartListEventsToTheListsView) {
  // View and counter are static because the factory registered below captures nothing and stays in
  // the registry after this test has ended.
  static com::ComPtr<RecordingView> view = com::MakeObject<RecordingView>();
  static int made = 0;
  // Without the lists' view class the event fails back to the event bus.
  EXPECT_TRUE(com::Failed(Fire("smartlist-showactionmenu")));
  com::ClassRegistry::Instance().Register("Donations.SmartListView.99",
                                          com::MakeGuid("7B3E5D20-4C6A-4F81-9B02-3D5E7F9A1F02"), [] {
                                            ++made;
                                            return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(view.get()));
                                          });
  for (const char* key : {"smartlist-showactionmenu", "smartlist-handleactionmenu", "smartlist-handledefaultaction",
                          "smartlist-previewtab-content"})
    ASSERT_EQ(Fire(key), com::S_OK) << key;
  EXPECT_EQ(view->log, (std::vector<std::string>{"ShowActionMenu(donations)", "HandleActionMenu(donations)",
                                                 "HandleDefaultAction(donations)", "ShowPreviewTab(donations)"}));
  // Four events, one creation: the module keeps the view after its first use and does not make one
  // per event.
  EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace donations::module::testing
