// The security zones as the core's registry receives them: the zones with their orders, the
// operations in order with roles, orders and dependencies, and the tasks of each.
#include <gtest/gtest.h>

#include <map>

#include "donationsmodule/SecurityZones.h"
#include "module_fixture.h"

namespace donations::module::testing {
namespace {

// Plays the core's security registry with fakes: SetUp fires the load event anew for each test,
// and the handlers turn every Add and AddDependency into text that the tests then read. Tasks and
// dependencies are filed under zone/operation keys such as donations/edit.
class Zones : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    Start();
    // The handlers must be in place before Fire below, as the zones are added while that event
    // runs.
    auto zonesFake = app->Child("Security")->Child("Zones");
    zonesFake->On("Add", [this](std::span<com::Variant> a) {
      // Copied by value into the nested handler, which runs after this one has returned.
      const std::string zoneKey = a[1].Deref().ToString();
      zones.push_back(a[0].Deref().ToString() + "|" + zoneKey + "|" + a[2].Deref().ToDisplayString());
      auto zone = com::MakeObject<Fake>("Zone");
      zone->Child("Operations")->On("Add", [this, zoneKey](std::span<com::Variant> o) {
        const std::string key = zoneKey + "/" + o[1].Deref().ToString();
        std::string line = key + "|" + o[0].Deref().ToString() + "|" + o[2].Deref().ToDisplayString();
        // Operations added with five arguments get two more fields: - when the fourth is left out
        // or ? when it is given, then the fifth, the order. So settings/setup ends in 4|-|10,
        // while donations/view stops at its role, 2.
        if (o.size() > 4) line += "|" + std::string(o[3].Deref().IsMissing() ? "-" : "?") + "|" + o[4].Deref().ToDisplayString();
        operations.push_back(line);
        auto op = com::MakeObject<Fake>("Op");
        op->Child("Tasks")->On("Add", [this, key](std::span<com::Variant> t) {
          tasks[key].push_back(t[0].Deref().ToString() + ":" + t[1].Deref().ToString());
          return com::Variant();
        });
        op->On("AddDependency", [this, key](std::span<com::Variant> d) {
          // A dependency that arrives after the operation's first task fails here. The lookup may
          // add an empty list to tasks, which does no harm because the tests read tasks by key and
          // never compare the whole map.
          EXPECT_TRUE(tasks[key].empty()) << key << ": the dependency comes right after the operation";
          dependencies[key].push_back(d[0].Deref().ToString() + "/" + d[1].Deref().ToString());
          return com::Variant();
        });
        // Keeps the fake, and with it the handlers set on it, alive until the test ends.
        held.push_back(op);
        return V(op);
      });
      held.push_back(zone);
      return V(zone);
    });
    EXPECT_EQ(Fire("security-zones-load"), com::S_OK);
  }
  std::vector<std::string> zones, operations;
  std::map<std::string, std::vector<std::string>> tasks, dependencies;
  std::vector<com::ComPtr<Fake>> held;
};

TEST_F(Zones, AddsThreeZonesAndNineOperationsInOrder) {
  EXPECT_EQ(zones, (std::vector<std::string>{"Donations|donations|20", "Recurring Profiles|recurring|25",
                                             "Settings|settings|60"}));
  EXPECT_EQ(operations, (std::vector<std::string>{
                            "donations/view|View donations|2",
                            "donations/edit|Add and edit donations|2",
                            "donations/delete|Delete donations|2",
                            "recurring/edit|Add and edit recurring profiles|2",
                            "recurring/delete|Delete recurring profiles|2",
                            "settings/setup|Edit 'Organization Options and Setup' section|4|-|10",
                            "settings/customize|Edit 'Fields, Lists and More' section|4|-|20",
                            "settings/accounting|Edit 'Financial and Accounting' section|4|-|30",
                            "settings/other|Edit 'Tools, Updates and Integration' section|4|-|50",
                        }));
}

TEST_F(Zones, RecordsTheDependencies) {
  const std::map<std::string, std::vector<std::string>> expected = {
      {"donations/edit", {"donations/view"}},   {"donations/delete", {"donations/edit"}},
      {"recurring/edit", {"donations/view"}},   {"recurring/delete", {"donations/view"}},
      {"settings/accounting", {"donations/view"}},
  };
  // The whole map is compared, so an operation absent from it, such as donations/view or
  // settings/setup, must have no dependency at all.
  EXPECT_EQ(dependencies, expected);
}

TEST_F(Zones, GuardsTheModulesPagesAndTheGiftBatchUpdates) {
  struct Case {
    const char* operation;
    std::size_t count;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"donations/view", 5, "donation:donation-overview", "donation:details-donation-recurring-profile"},
      {"donations/edit", 21, "donation:fulledit-payment", "donation:manage-recurringprofiles-process"},
      {"settings/setup", 1, "donation:manage-default-values", "donation:manage-default-values"},
      {"settings/customize", 5, "donation:fields-manage-donation", "donation:manage-data-field-honorarium"},
      {"settings/accounting", 13, "donation:manage-accounting", "donation:manage-accounting-reset-QB"},
      {"settings/other", 1, "donation:manage-recurringprofiles-process", "donation:manage-recurringprofiles-process"},
  };
  std::size_t all = 0;
  for (const auto& c : cases) {
    const auto& t = tasks[c.operation];
    // Must stop the test on a wrong count: front and back of an empty list are undefined, and the
    // fixed indexes further down need the 21 entries of donations/edit.
    ASSERT_EQ(t.size(), c.count) << c.operation;
    EXPECT_EQ(t.front(), c.first) << c.operation;
    EXPECT_EQ(t.back(), c.last) << c.operation;
    all += t.size();
  }
  // 5 + 21 + 1 + 5 + 13 + 1 = 46 entries, not 46 different pages: manage-recurringprofiles-process
  // is listed under both donations/edit and settings/other.
  EXPECT_EQ(all, 46u);
  for (const char* none : {"donations/delete", "recurring/edit", "recurring/delete"})
    EXPECT_TRUE(tasks[none].empty()) << none;
  // The edit right holds the donation pages, then the smart list engine's batch updates.
  const auto& edit = tasks["donations/edit"];
  EXPECT_EQ(edit[7], "donation:varedidadid-download-donations-4");
  // Indexes 8 and 19 are the ends of the batch updates, and index 20 is the last entry checked
  // above. A page added ahead of them shifts these numbers.
  EXPECT_EQ(edit[8], "sievra:manage-batchupdates-acknowledge-donations");
  EXPECT_EQ(edit[19], "sievra:manage-batchupdates-change-pledgeclosedstatus");
  EXPECT_NE(std::find(edit.begin(), edit.end(), "sievra:manage-batchupdates-change-fund"), edit.end());
}

}  // namespace
}  // namespace donations::module::testing
