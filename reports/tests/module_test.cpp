// The module's entry on the host double: the toolbar button, the routes (case kept, the right
// asked for), the favourites widget for users with the right, and the services' dialogs.
#include <gtest/gtest.h>

#include "com/late.h"
#include "com/registry.h"
#include "fixture.h"
#include "reports/Module.h"

namespace reports::testing {
namespace {

// Runs the reports module against host doubles and judges it by what it leaves in them: properties
// stored on fakes and calls logged as text. Each test first sets the handlers its module will
// call, then gets a loaded and initialised module from Started(), and drives it through Navigate,
// Execute or Services. The doubles app, context and services and the flag allowed come from
// ReportsFixture, so a test that repeats an action has to clear the call log in between. The last
// test needs no host and checks the class registry alone.
class ModuleTest : public ReportsFixture {
 protected:
  // The NewButton handler goes in before Load and Initialize, so the module is given this
  // fixture's button and the tests can read what it stored there. Load hands the module's name
  // back through its reference argument.
  com::ComPtr<Module> Started() {
    app->Child("Shell")->Child("Toolbar")->On("NewButton", [this](std::span<com::Variant> a) {
      EXPECT_EQ(a[0].Deref().ToString(), "Reports");
      return com::Variant(static_cast<com::IDispatch*>(button.get()));
    });
    auto m = com::MakeObject<Module>();
    std::string name;
    m->Load(name);
    EXPECT_EQ(name, "reports");
    EXPECT_EQ(m->Initialize(app.get(), context.get()), com::S_OK);
    return m;
  }
  // Held by the fixture rather than by the handler, so its stored properties stay readable for as
  // long as the test runs.
  com::ComPtr<Fake> button = com::MakeObject<Fake>("Button");
};

TEST_F(ModuleTest, TheButtonOpensTheOverviewAndTheRoutesLoadTheirPages) {
  // Has to be set before Started(), because the button's image is looked up during start-up. The
  // double puts "theme/" before the second argument, so "report-normal.gif" is stored as
  // "theme/report-normal.gif", which proves the path came from the host.
  context->On("GetUIFile", [](std::span<com::Variant> a) { return com::Variant("theme/" + a[1].Deref().ToString()); });
  auto m = Started();
  EXPECT_EQ(button->Stored("Action").ToString(), "quorvane://reports/report-overview");
  EXPECT_EQ(button->Stored("Order").ToInt32(), 600);
  EXPECT_EQ(button->Stored("ImageUp").ToString(), "theme/report-normal.gif");
  struct Case {
    const char* url;
    std::vector<std::string> calls;
  };
  // The calls are compared in order: title bar, panel, then the navigation bar where a page has
  // one. "/Report-Show" differs from a known route only in case and loads nothing, just like the
  // unknown "/genreport"; both still return S_OK with keep set.
  const Case cases[] = {
      {"/report-overview", {"LoadTitlebar(1, titlebar-overview-report.htm, 61)", "LoadPanel(1, report-overview.htm)"}},
      {"/report-show",
       {"LoadTitlebar(1, titlebar-standard-report.htm, 30)", "LoadPanel(1, report-show.htm)",
        "LoadNavbar(1, report-show-navbar.htm, 60)"}},
      {"/export", {"LoadTitlebar(1, titlebar-standard-report.htm, 30)", "LoadPanel(1, export.htm)"}},
      {"/Report-Show", {}},
      {"/genreport", {}},
  };
  for (const Case& c : cases) {
    context->calls.clear();
    // Starts as false, so a true afterwards can only have been written by Navigate.
    bool keep = false;
    EXPECT_EQ(m->Navigate(c.url, keep), com::S_OK) << c.url;
    EXPECT_TRUE(keep) << c.url;
    // Only calls whose text begins with "Load" are compared; whatever else the module asks of the
    // context doesn't affect the result.
    std::vector<std::string> loads;
    for (const auto& call : context->calls)
      if (call.rfind("Load", 0) == 0) loads.push_back(call);
    EXPECT_EQ(loads, c.calls) << c.url;
  }
  // The same address loaded a panel in the loop above, so the missing LoadPanel can only come from
  // the withdrawn right. The refusal is still answered with S_OK.
  allowed = false;
  context->calls.clear();
  bool keep = false;
  EXPECT_EQ(m->Navigate("/report-show", keep), com::S_OK);
  EXPECT_TRUE(context->CallsOf("LoadPanel").empty());
}

TEST_F(ModuleTest, TheFavouritesWidgetAnswersOnlyItsOwnEvents) {
  auto m = Started();
  auto modules = app->Child("Modules");
  auto event = modules->Child("Loader")->Child("CurrentEvent");
  auto data = com::MakeObject<Fake>("Data");
  auto widgetOfEvent = com::MakeObject<Fake>("Widget");
  // The module reaches the widget's key through CurrentEvent, Data and Widget, so the fakes are
  // chained the same way.
  data->Set("Widget", com::Variant(static_cast<com::IDispatch*>(widgetOfEvent.get())));
  data->Set("LocationKey", com::Variant("home"));
  event->Set("Data", com::Variant(static_cast<com::IDispatch*>(data.get())));
  auto registry = modules->Child("Benivo")->Child("Widgets");
  auto made = com::MakeObject<Fake>("NewWidget");
  registry->On("GetNewWidget", [&](std::span<com::Variant>) { return com::Variant(static_cast<com::IDispatch*>(made.get())); });
  auto element = com::MakeObject<Fake>("Element");
  auto window = element->Child("contentWindow");  // the page the object element shows
  app->Child("Shell")->Child("Page")->Child("Document")->On("getElementById", [&](std::span<com::Variant> a) {
    EXPECT_EQ(a[0].Deref().ToString(), "ReportsFavorites");
    return com::Variant(static_cast<com::IDispatch*>(element.get()));
  });
  // Sets the event's key and the widget's key, then empties the window's log, so the calls found
  // afterwards belong to this one event.
  const auto fire = [&](const char* key, const char* widget) {
    event->Set("Key", com::Variant(key));
    widgetOfEvent->Set("Key", com::Variant(widget));
    window->calls.clear();
    EXPECT_EQ(m->Execute("/qvml-event", nullptr), com::S_OK) << key;
  };

  // The widget is made with its right: the start page's collection leaves it out for a user without it.
  fire("Widgets-Load", "");
  // The fake was made empty in this test, so the values read from here on were written while the
  // load event was handled.
  EXPECT_EQ(made->Stored("ColumnSpan").ToInt32(), 1);
  // The widget's page is installed in the module's lower-case folder, which a case-sensitive
  // file system tells apart from "Reports".
  EXPECT_EQ(made->Stored("Content").ToString(),
            "<object id='ReportsFavorites' style='width: 100%; height: 100%;' type='text/x-scriptlet' "
            "data='../reports/widget-favorites.htm' tabindex=-1></object>");
  EXPECT_EQ(made->Stored("Title").ToString(), "Favorite Reports");
  EXPECT_TRUE(made->Stored("DeferredContent").ToBool());
  EXPECT_EQ(made->Stored("Operation").ToString(), "reports/view");
  EXPECT_EQ(registry->Child("Widgets")->CallsOf("Add").size(), 1u);

  // Both keys must fit: "widgets-options" for another widget and "application-signin" for this one
  // each reach the page with no call. The two options events differ in the flag passed to
  // HandleOptions, True for the action and False otherwise. Init gets the widget's key and the
  // LocationKey set above.
  struct Case {
    const char* key;
    const char* widget;
    std::vector<std::string> calls;
  } cases[] = {
      {"widgets-content", "reports-favorites", {"Init(reports-favorites, home)"}},
      {"widgets-options-action", "reports-favorites", {"HandleOptions(True, <object>)"}},
      {"widgets-options", "reports-favorites", {"HandleOptions(False, <object>)"}},
      {"widgets-options", "actions-opentasks", {}},
      {"application-signin", "reports-favorites", {}},
  };
  for (const Case& c : cases) {
    fire(c.key, c.widget);
    EXPECT_EQ(window->calls, c.calls) << c.key << " " << c.widget;
  }
  // Checked after the load event and all the cases, so it covers each of them: the event is left
  // uncancelled even when the widget is the module's own.
  EXPECT_TRUE(event->Stored("Cancel").IsEmpty());
}

TEST_F(ModuleTest, ServicesAreMadeOnceAndEachReportIsNew) {
  auto m = Started();
  // The entry itself answers no member of its own.
  EXPECT_FALSE(com::HasMember(com::Variant(static_cast<com::IDispatch*>(m.get())), "AddReport"));
  com::ComPtr<com::IDispatch> a, b;
  m->Services(a);
  m->Services(b);
  EXPECT_EQ(a.get(), b.get());
  // Both temporary pointers live until the comparison ends, so a freed report's address can't be
  // reused and make two reports look like one.
  EXPECT_NE(services->GetReport().get(), services->GetReport().get());
  EXPECT_EQ(services->GetReportManage().get(), services->GetReportManage().get());
  // The services answer their eight members and no other.
  const com::Variant reached(static_cast<com::IDispatch*>(services.get()));
  for (const char* name : {"ReportManage", "GetReport", "PrintPreview", "CustomizeReportFavorites", "CustomizeReport",
                           "GetReportParameters", "GetPrintHeadings", "Dialogs"})
    EXPECT_TRUE(com::HasMember(reached, name)) << name;
  for (const char* name : {"DefinitionScoped", "ChooseReport"}) EXPECT_FALSE(com::HasMember(reached, name)) << name;
  // A report takes only a definition that comes with the program (how the report centre tells
  // which of its reports it can show).
  EXPECT_NO_THROW(services->GetReport()->SetReportUrl("[module]/donor-list.rpt"));
  // One path has the right form but names no definition, the other lies outside the module's
  // folder; each is tried on a new report and refused with an error.
  for (const char* path : {"[module]/no-such-report.rpt", "/etc/passwd"})
    EXPECT_THROW(services->GetReport()->SetReportUrl(path), com::ComError) << path;
}

TEST(ReportsClasses, EveryPublicClassIsMadeByItsNameAndTheKeyedCollectionKeepsItsKeys) {
  com::ClassRegistry registry;
  RegisterReportsClasses(registry);
  for (const char* name : {"Module", "ReportEngine", "Services", "Columns", "Column", "ScriptHelper", "Dialogs",
                           "DialogTemplate", "ShowProgressDialog", "DialogSaveReport", "cSavedReport", "cSavedReports",
                           "CollectionTemplate", "ReportManage", "cSavedReportsCriteria", "DialogEmail", "ReportRows"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(registry.CreateObject(std::string("BenivoReports.") + name)) << "not registered";
  }
  // The collection made by its name answers as the one the saved reports forward to: a key of 0
  // becomes the first free negative key, a missing key answers Empty.
  com::Variant c(registry.CreateObject("BenivoReports.CollectionTemplate"));
  com::Call(c, "Initialize");
  auto twelve = com::MakeObject<Fake>("Report"), fresh = com::MakeObject<Fake>("Report");
  twelve->Set("Id", com::Variant(std::int32_t{12}));
  fresh->Set("Id", com::Variant(std::int32_t{0}));
  // The keys are variables passed by reference because Add writes the key it assigned back into
  // them: zero goes in as 0 and comes out as -1.
  com::Variant key(std::int32_t{12}), zero(std::int32_t{0});
  com::Call(c, "Add", com::Variant(static_cast<com::IDispatch*>(twelve.get())), com::Ref(key));
  com::Call(c, "Add", com::Variant(static_cast<com::IDispatch*>(fresh.get())), com::Ref(zero));
  EXPECT_EQ(zero.ToInt32(), -1);
  EXPECT_EQ(com::Get(c, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Call(c, "ItemByKey", std::int32_t{12}).RawDispatch(), static_cast<com::IDispatch*>(twelve.get()));
  // Item also takes the key as text after "FK=", so "FK=-1" finds the report that was added with
  // key 0.
  EXPECT_EQ(com::Call(c, "Item", std::string("FK=-1")).RawDispatch(), static_cast<com::IDispatch*>(fresh.get()));
  EXPECT_TRUE(com::Call(c, "ItemByKey", std::int32_t{5}).IsEmpty());
  // Count falls from 2 to 1, and the removed report is then counted in DeletedItems.
  com::Call(c, "RemoveByKey", std::int32_t{12}, true);
  EXPECT_EQ(com::Get(c, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Get(c, "DeletedItems"), "Count").ToInt32(), 1);
  com::Call(c, "Terminate");
}

}  // namespace
}  // namespace reports::testing
