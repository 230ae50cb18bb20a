// The add-in's rights in the core's zones: the zone "events" with its two operations, the
// operation "events" of the shared zone "settings" beside another module's, their default roles,
// the dependency of delete on edit and the pages each guards.
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "security/Zones.h"

namespace events::integration::testing {
namespace {

class Zones : public AddinHost {
 protected:
  // Gives each task as module and name, such as "events:event-fulledit", in stored order, so the
  // comparisons below also fix the order.
  std::vector<std::string> Tasks(const com::ComPtr<benivo::ZoneOperation>& op) {
    std::vector<std::string> out;
    for (const auto& t : op->Tasks()->All()) out.push_back(t->Module() + ":" + t->Name().ToString());
    return out;
  }
  // Puts key, name and default role in one line, with one more part per dependency:
  // "events/delete|Delete events|2|needs events/edit". An operation without dependencies ends
  // after the role.
  std::string Line(const com::ComPtr<benivo::ZoneOperation>& op) {
    std::string line = op->FullKey() + "|" + op->Name().ToString() + "|" + std::to_string(op->DefaultRole());
    for (const std::string& d : op->DependencyKeys()) line += "|needs " + d;
    return line;
  }
  com::ComPtr<benivo::Zones> zones = com::MakeObject<benivo::Zones>();
};

TEST_F(Zones, TheEventsRightsJoinTheSharedSettingsZoneWithTheirRolesDependencyAndPages) {
  // Another module's settings operation before the add-in's, then after it: either way one zone
  // settings holds both, in the order they were added.
  for (const bool otherFirst : {true, false}) {
    // Each pass needs an empty collection, or the second would find the operations of the first.
    // It must also be published again on the next line, because the host would otherwise keep the
    // previous object.
    zones = com::MakeObject<benivo::Zones>();
    app->Child("Security")->Set("Zones", Variant(zones.get()));
    // Captures by reference, so it adds to the collection of the current pass. When the add-in has
    // already made "settings", Add has to return that zone for the operation to land beside the
    // add-in's own.
    const auto other = [&] {
      zones->Add(Variant("Settings"), Variant("settings"), Variant(60))
          ->Operations()
          ->Add(Variant("Edit 'Organization Options and Setup' section"), Variant("setup"), Variant(4), Variant(), Variant());
    };
    if (otherFirst) other();
    Fire("security-zones-load");
    if (!otherFirst) other();

    // Stops the test here on a wrong count, before the zones are looked up and dereferenced.
    ASSERT_EQ(zones->Count(), 2) << "one zone settings for both modules";
    const auto events = zones->Lookup("events");
    ASSERT_TRUE(events);
    EXPECT_EQ(events->Name(), "Events");
    std::vector<std::string> lines;
    // Names the zones explicitly, so the events lines come first even in the pass where "settings"
    // was added first. Only the order inside "settings" varies.
    for (const auto& z : {events, zones->Lookup("settings")})
      for (const auto& op : z->Operations()->All()) lines.push_back(Line(op));
    const std::string setup = "settings/setup|Edit 'Organization Options and Setup' section|4",
                      mine = "settings/events|Edit 'Events Settings' section|4";
    // With the other module first, the last two lines are setup then mine; in the second pass they
    // swap.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "events/edit|Add and edit events|2",
                         "events/delete|Delete events|2|needs events/edit",
                         otherFirst ? setup : mine,
                         otherFirst ? mine : setup,
                     }));
    EXPECT_EQ(Tasks(events->Operations()->Lookup("edit")), std::vector<std::string>{"events:event-fulledit"});
    // Delete carries no page of its own, only the dependency on edit.
    EXPECT_TRUE(Tasks(events->Operations()->Lookup("delete")).empty());
    EXPECT_EQ(Tasks(zones->Lookup("settings")->Operations()->Lookup("events")),
              (std::vector<std::string>{"events:manage-events-center", "events:manage-eventcategories",
                                        "events:manage-eventstatuses", "events:manage-eventlocations",
                                        "events:manage-eventcoordinators", "events:manage-eventinvitationgroups",
                                        "events:manage-delete-events-center-data"}));
  }
}

// The settings area's category of the add-in: only for a user holding settings/events, its links
// divided by the separator span.
TEST_F(Zones, TheSettingsCategoryIsShownOnlyToAUserHoldingTheRight) {
  auto category = com::MakeObject<Fake>("Category");
  auto settings = app->Child("Modules")->Child("Benivo")->Child("Settings");
  // Every request returns the same fake, so the values the handler writes can be read from it
  // later. The lambda holds a reference to the local, which outlives both firings.
  settings->On("GetNewCategory", [&](std::span<Variant>) { return Variant(category.get()); });
  auto categories = settings->Child("Categories");
  // The same event fires twice with only the refusal changed, so the right alone explains the
  // difference.
  refused.insert("settings/events");
  Fire("settings-categories");
  EXPECT_TRUE(categories->CallsOf("Add").empty());
  refused.clear();
  Fire("settings-categories");
  // The recorded calls add up over both firings, so exactly one means the refused pass added
  // nothing.
  ASSERT_EQ(categories->CallsOf("Add").size(), 1u);
  EXPECT_EQ(category->Stored("Key").ToString(), "benivo-events");
  EXPECT_EQ(category->Stored("Title").ToString(), "Events");
  EXPECT_EQ(category->Stored("Script").ToString(), "App.Shell.Navigate(\"quorvane://events/manage-events-center\")");
  // Only the start of a link: each use appends the page name and closes the quote, the call and
  // the tag.
  const std::string link = "<a href=\"javascript:App.Shell.Navigate('quorvane://events/";
  const std::string separator = "<span class='link-separator'></span>";
  // Four links take three separators, with none after the last. The closing "More" link is written
  // out in full because its quotes are the other way round, single outside and double inside, so
  // the shared start does not fit it.
  EXPECT_EQ(category->Stored("Description").ToString(),
            "Manage settings for the Benivo Events Addin.<div class='links'>" + link +
                "manage-eventcategories');\">Add event categories</a>" + separator + link +
                "manage-eventstatuses');\">Add event statuses</a>" + separator + link +
                "manage-eventcoordinators');\">Add event coordinators</a>" + separator +
                "<a href='javascript:App.Shell.Navigate(\"quorvane://events/manage-events-center\");' "
                "style='color:#444;'>More</a></div>");
}

}  // namespace
}  // namespace events::integration::testing
