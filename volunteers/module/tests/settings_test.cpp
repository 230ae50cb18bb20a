// The add-in's right in the core's zones (the shared zone "settings", its role and its pages,
// a second load adding nothing) and the settings category, shown only to a user holding it.
#include <gtest/gtest.h>

#include "addin/SettingHandler.h"
#include "module_fixture.h"
#include "security/Zones.h"

namespace volunteers::testing {
namespace {

class Settings : public AddinDb {};

// The zone exists beforehand with one operation of its own, so the test can tell joining a zone
// from creating or replacing it.
TEST_F(Settings, TheRightJoinsTheSharedSettingsZoneOnceWithItsPages) {
  auto zones = com::MakeObject<benivo::Zones>();
  // A real Zones object hangs on the fake Security, so what the event adds can be looked up
  // afterwards by key, with its role and tasks.
  app->Child("Security")->Set("Zones", Variant(zones.get()));
  zones->Add(Variant("Settings"), Variant("settings"), Variant(60))
      ->Operations()
      ->Add(Variant("Edit 'Organization Options and Setup' section"), Variant("setup"), Variant(4), Variant(), Variant());
  Fire("security-zones-load");
  // Fired again on the same zones: a handler that did not look for its own entry first would leave
  // a second one here.
  Fire("security-zones-load");
  // A count of 2 would mean the add-in made its own zone beside the one already keyed "settings".
  ASSERT_EQ(zones->Count(), 1);
  const auto op = zones->Lookup("settings")->Operations()->Lookup("volunteer");
  ASSERT_TRUE(op);
  // The full key is the zone's key, a slash and the operation's key, the same string the next test
  // puts into `refused`.
  EXPECT_EQ(op->FullKey() + "|" + op->Name().ToString() + "|" + std::to_string(op->DefaultRole()),
            "settings/volunteer|Edit 'Volunteers Settings' section|4");
  std::vector<std::string> tasks;
  for (const auto& t : op->Tasks()->All()) tasks.push_back(t->Module() + ":" + t->Name().ToString());
  // Comparing whole vectors fixes the order of the pages as well as their names.
  EXPECT_EQ(tasks, (std::vector<std::string>{"volunteer:manage-volunteer-center", "volunteer:manage-projects",
                                             "volunteer:manage-job-managers", "volunteer:manage-volunteer-managers",
                                             "volunteer:manage-skills", "volunteer:manage-skillcategories",
                                             "volunteer:manage-customskills",
                                             "volunteer:manage-delete-volunteer-center-data"}));
  // The two are "setup" from above and "volunteer"; 1 would mean the existing operation was lost,
  // 3 that the second load repeated its own.
  EXPECT_EQ(zones->Lookup("settings")->Operations()->All().size(), 2u);
}

TEST_F(Settings, TheCategoryIsShownOnlyToAUserHoldingTheRight) {
  std::vector<com::ComPtr<Fake>> added;
  auto settings = app->Child("Modules")->Child("Benivo")->Child("Settings");
  // The handler gets a recording fake as its new category, so the properties it puts can be read
  // back with `Stored`.
  settings->On("GetNewCategory", [](std::span<Variant>) { return Variant(com::MakeObject<Fake>("Category").get()); });
  settings->Child("Categories")->On("Add", [&](std::span<Variant> a) {
    added.push_back(com::ComPtr<Fake>(dynamic_cast<Fake*>(a[0].Deref().RawDispatch())));
    return Variant();
  });
  // With the right refused the event must add nothing; clearing `refused` below is the only change
  // before the same event adds one category.
  refused.insert("settings/volunteer");
  Fire("settings-categories");
  EXPECT_TRUE(added.empty());
  refused.clear();
  Fire("settings-categories");
  ASSERT_EQ(added.size(), 1u);
  // AddSettings is the handler's own public member as well.
  com::Call(Variant(com::MakeObject<addin::SettingHandler>().get()), "AddSettings");
  // One category came from the event and one from the direct call, made while the right is held.
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1]->Stored("Key").ToString(), "benivo-volunteers");
  EXPECT_EQ(added[0]->Stored("Key").ToString(), "benivo-volunteers");
  EXPECT_EQ(added[0]->Stored("Title").ToString(), "Volunteers");
  EXPECT_EQ(added[0]->Stored("Script").ToString(), "App.Shell.Navigate(\"quorvane://volunteer/manage-volunteer-center\")");
  const std::string description = added[0]->Stored("Description").ToString();
  EXPECT_EQ(description.rfind("Manage settings for the Benivo Volunteers Addin.<div class='links'>", 0), 0u);
  std::size_t separators = 0;
  // Each search starts one past the last match, or it would find the same one forever; three links
  // need two separators.
  for (std::size_t at = description.find("link-separator"); at != std::string::npos; at = description.find("link-separator", at + 1))
    ++separators;
  EXPECT_EQ(separators, 2u);
  EXPECT_EQ(description.find(" | "), std::string::npos);
  EXPECT_EQ(description,
            "Manage settings for the Benivo Volunteers Addin.<div class='links'><a "
            "href=\"javascript:App.Shell.Navigate('quorvane://volunteer/manage-projects');\">Add volunteer projects</a>"
            "<span class='link-separator'></span><a "
            "href=\"javascript:App.Shell.Navigate('quorvane://volunteer/manage-skills');\">Manage volunteer & job "
            "skills</a><span class='link-separator'></span><a "
            "href='javascript:App.Shell.Navigate(\"quorvane://volunteer/manage-volunteer-center\");' "
            "style='color:#444;'>More</a></div>");
}

}  // namespace
}  // namespace volunteers::testing
