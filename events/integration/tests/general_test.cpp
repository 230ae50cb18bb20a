// The general handler on a host without a database: "View Event" on the interactions of events,
// the four widgets registered with their pages' addresses escaped, their contents and options
// handed to their own pages, and the toolbar's Events button following the user's preference.
#include <gtest/gtest.h>

#include "bvsdk/Widgets.h"
#include "com/collection.h"
#include "host_fixture.h"
#include "integration/GeneralHandler.h"

namespace events::integration::testing {
namespace {

// Gives the handler a real widget collection and a faked page. Each element the page returns has a
// contentWindow that logs what it is told under the element's id, so pageCalls shows which widget
// page was reached and with what.
class General : public AddinHost {
 protected:
  void SetUp() override {
    AddinHost::SetUp();
    app->Child("Modules")->Child("Benivo")->Set("Widgets", Variant(widgets.get()));
    app->Child("Shell")->Child("Page")->Child("Document")->On("getElementById", [this](std::span<Variant> a) {
      const std::string id = a[0].Deref().ToString();
      asked.push_back(id);
      // A page without the element answers Nothing, which the handler has to test before it uses
      // contentWindow.
      if (id == missing) return Variant::Nothing();
      auto element = com::MakeObject<Fake>("Element");
      element->Child("contentWindow")->On("Init", [this, id](std::span<Variant> v) {
        pageCalls.push_back(id + ".Init(" + Fake::ArgsText(v) + ")");
        return Variant();
      });
      element->Child("contentWindow")->On("HandleOptions", [this, id](std::span<Variant> v) {
        // Only the first argument is logged, so the expected texts need not describe the rest.
        // first(1) requires the call to pass at least one.
        pageCalls.push_back(id + ".HandleOptions(" + Fake::ArgsText(v.first(1)) + ")");
        return Variant();
      });
      elements.push_back(element);
      return V(element);
    });
  }
  Variant WidgetEvent(const std::string& key, const std::string& location = "home") {
    auto data = com::MakeObject<Fake>("WidgetEventData");
    data->Set("LocationKey", Variant(location));
    data->Child("Widget")->Set("Key", Variant(key));
    // The fixture keeps the event data, so the fakes live as long as the test.
    held.push_back(data);
    return V(data);
  }
  // The reference is always "42", the id that should turn up in viewed when the event is opened.
  // Items added to the context menu are logged as the text of their arguments.
  Variant Interaction(const std::string& group, std::int32_t command) {
    auto data = com::MakeObject<Fake>("InteractionEventData");
    data->Child("Interaction")->Set("group", Variant(group));
    data->Child("Interaction")->Set("Reference", Variant("42"));
    data->Set("Command", Variant(command));
    data->Child("ContextMenu")->On("AppendItem", [this](std::span<Variant> a) {
      menu.push_back(Fake::ArgsText(a));
      return Variant();
    });
    held.push_back(data);
    return V(data);
  }

  // This is the real class and not a fake, so the registered widgets can be read back through its
  // own members.
  com::ComPtr<bvsdk::Widgets> widgets = com::MakeObject<bvsdk::Widgets>();
  std::vector<com::ComPtr<Fake>> elements, held;
  std::vector<std::string> asked, pageCalls, menu;
  std::string missing;
};

// The group decides whether the item is offered, ignoring case but matching the whole word, so
// "Events" fails. Opening also depends on the command: 10001 and -1 open the event, while 10002 is
// offered the item but opens nothing.
TEST_F(General, InteractionsOfEventsOfferAndOpenViewEvent) {
  struct Case {
    const char* group;
    std::int32_t command;
    bool offered, opened;
  } cases[] = {
      {"Event", 10001, true, true}, {"event", -1, true, true}, {"EVENT", 10002, true, false},
      {"Note", 10001, false, false}, {"Events", -1, false, false}, {"", 10001, false, false},
  };
  for (const Case& c : cases) {
    menu.clear();
    viewed.clear();
    Fire("interaction-menu", Interaction(c.group, c.command));
    Fire("interaction-command", Interaction(c.group, c.command));
    // The last argument of the menu item, 10001, is the number that comes back as the command when
    // the item is chosen, so the two must stay the same.
    EXPECT_EQ(menu, c.offered ? std::vector<std::string>{"8192, View Event, 10001"} : std::vector<std::string>{})
        << c.group;
    EXPECT_EQ(viewed, c.opened ? std::vector<std::string>{"42"} : std::vector<std::string>{}) << c.group << " " << c.command;
  }
}

TEST_F(General, TheFourWidgetsAreRegisteredInOrderWithTheirPagesAddressesEscaped) {
  // The path is set before the event because the addresses are built when the widgets are
  // registered. It holds a quote, blanks, an ampersand and angle brackets, which must come out as
  // %27, %20, %26, %3C and %3E, with the slashes kept.
  addin->Set("Path", Variant("/srv/it's & <co>/BVEvents/"));
  Fire("widgets-load");
  const Variant registered = com::Get(Variant(widgets.get()), "Widgets");
  ASSERT_EQ(com::Get(registered, "Count").ToInt32(), 4);
  const char* expected[][3] = {
      {"events-list", "Events", "EventsList"},
      {"events-dollars", "Event Finances", "EventsDollars"},
      {"events-history", "Event History", "EventsHistory"},
      {"events-tasks", "Event Tasks", "EventsTasks"},
  };
  const char* pages[] = {"widget-events.htm", "widget-events-dollars.htm", "widget-events-history.htm",
                         "widget-events-tasks.htm"};
  for (int i = 0; i < 4; ++i) {
    // The collection counts from 1, the arrays from 0.
    const Variant w = com::Call(registered, "Item", i + 1);
    EXPECT_EQ(com::Get(w, "Key").ToString(), expected[i][0]);
    EXPECT_EQ(com::Get(w, "Title").ToString(), expected[i][1]);
    EXPECT_EQ(com::Get(w, "ColumnSpan").ToInt32(), 2);
    EXPECT_TRUE(com::Get(w, "DeferredContent").ToBool());
    // The attributes are delimited by single quotes, so a raw apostrophe from the path would end
    // the data attribute. The whole text is compared to catch this.
    EXPECT_EQ(com::Get(w, "Content").ToString(),
              std::string("<object id='") + expected[i][2] +
                  "' style='width: 100%; height: 100%;' type='text/x-scriptlet' "
                  "data='file:///srv/it%27s%20%26%20%3Cco%3E/BVEvents/Cache/1033/Events/" +
                  pages[i] + "' tabindex=-1></object>");
  }
  // An address made of markup characters stays inside its attribute.
  EXPECT_EQ(WidgetContent(EventsWidgets()[0], "/a'b/").find("a'b"), std::string::npos);
}

TEST_F(General, AWidgetsContentAndOptionsGoToItsOwnPage) {
  // Each key leads to the element of its own widget. Content calls Init with the key and the
  // location; the two option events share HandleOptions, which gets False for opening the options
  // and True for the action.
  Fire("widgets-content", WidgetEvent("events-history", "home"));
  Fire("widgets-options", WidgetEvent("events-list"));
  Fire("widgets-options-action", WidgetEvent("events-tasks"));
  EXPECT_EQ(pageCalls, (std::vector<std::string>{"EventsHistory.Init(events-history, home)",
                                                 "EventsList.HandleOptions(False)", "EventsTasks.HandleOptions(True)"}));
  // Another module's widget is not looked for; a page without the element changes nothing.
  asked.clear();
  pageCalls.clear();
  Fire("widgets-content", WidgetEvent("donor-donations"));
  Fire("widgets-options-action", WidgetEvent("campaign-dollars"));
  EXPECT_TRUE(asked.empty());
  missing = "EventsDollars";
  Fire("widgets-content", WidgetEvent("events-dollars"));
  // The element was asked for once, so the handler did recognise the widget and stopped only
  // because the page had no such element.
  EXPECT_EQ(asked, std::vector<std::string>{"EventsDollars"});
  EXPECT_TRUE(pageCalls.empty());
}

TEST_F(General, TheEventsButtonOpensTheListWhenTheUserSkipsTheOverview) {
  auto toolbar = app->Child("Shell")->Child("Toolbar");
  auto buttons = com::MakeObject<com::Collection>();
  std::vector<com::ComPtr<Fake>> made;
  // Two titles differ only in case and both must be pointed to the page, while Donors must keep
  // its action.
  for (const char* title : {"Donors", "Events", "EVENTS"}) {
    made.push_back(com::MakeObject<Fake>("Button"));
    made.back()->Set("Title", Variant(title));
    made.back()->Set("Action", Variant("unchanged"));
    buttons->Add(V(made.back()));
  }
  toolbar->Set("Buttons", Variant(buttons.get()));
  // The callback below captures this by reference, so assigning a new value changes what the host
  // answers in the next round.
  Variant preference;
  app->Child("Document")->On("Preferences", [&](std::span<Variant> a) {
    EXPECT_EQ(Fake::ArgsText(a), "events, skip-events-overview-page");
    return preference;
  });
  GeneralHandler general;
  // True and the text "True" choose the list. No value, False and a text that is no truth value
  // all fall back to the overview, and "maybe" must not raise a conversion error.
  for (const auto& [value, page] : std::vector<std::pair<Variant, std::string>>{
           {Variant(true), "events-view"}, {Variant("True"), "events-view"}, {Variant(), "events-overview"},
           {Variant(false), "events-overview"}, {Variant("maybe"), "events-overview"}}) {
    preference = value;
    // The log grows with each round; without clearing it the second round would count 4 updates
    // where 2 are expected.
    toolbar->calls.clear();
    general.UpdateToolbarButton();
    EXPECT_EQ(made[0]->Stored("Action").ToString(), "unchanged");
    EXPECT_EQ(made[1]->Stored("Action").ToString(), "quorvane://events/" + page);
    EXPECT_EQ(made[2]->Stored("Action").ToString(), "quorvane://events/" + page);
    EXPECT_EQ(toolbar->CallsOf("Update").size(), 2u) << "once for each button it points";
  }
  // Without a button of that title the toolbar is not redrawn.
  buttons->Remove(3);
  // Item 3 is removed before item 2 so that the positions hold. The other way round, the last
  // button would move to 2 and there would be no item 3.
  buttons->Remove(2);
  toolbar->calls.clear();
  general.UpdateToolbarButton();
  EXPECT_TRUE(toolbar->CallsOf("Update").empty());
}

}  // namespace
}  // namespace events::integration::testing
