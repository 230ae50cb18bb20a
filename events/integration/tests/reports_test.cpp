// The report handler on a host without a database: the category, its fourteen reports in every
// category keyed "events-reports" (any case), the reports of the chooser by entity, and the
// rights check that drops the reports needing donations/view.
#include <gtest/gtest.h>

#include "bvsdk/EventData.h"
#include "com/enum.h"
#include "bvsdk/Reports.h"
#include "host_fixture.h"
#include "integration/ReportHandler.h"

namespace events::integration::testing {
namespace {

// Publishes one report collection to the host, fires the host's report events by name and reads
// back what the handlers left in that collection. The category tests use two events in sequence:
// the first adds a category, the second fills the categories present at that moment. The chooser
// tests go another way, passing a data object with the event and taking the reports from it
// afterwards. Results are mostly compared as lists of keys, so order and duplicates count as well
// as content.
class ReportsTest : public AddinHost {
 protected:
  void SetUp() override {
    // The base set-up comes first because the next line already works on the host's app.
    AddinHost::SetUp();
    app->Child("Modules")->Child("Benivo")->Set("Reports", Variant(reports.get()));
  }
  Variant Categories() { return com::Call(Variant(reports.get()), "Categories"); }
  std::vector<std::string> Keys(const Variant& collection) {
    std::vector<std::string> out;
    com::ForEach(collection, [&](const Variant& r) { out.push_back(com::Get(r, "Key").ToString()); });
    return out;
  }
  // Builds a new data object for each call, so one case cannot see the reports of the case before.
  // The result is read as soon as Fire returns, so the handler has to fill Reports during the
  // event.
  std::vector<std::string> Chooser(bool smartList, const std::string& type) {
    auto data = com::MakeObject<bvsdk::ReportsChooserDialogEventData>();
    data->Set("IsEntitySmartList", Variant(smartList));
    data->Set("EntityType", Variant(type));
    Fire("reports-chooser-dialog", Variant(data.get()));
    return Keys(com::Get(Variant(data.get()), "Reports"));
  }

  com::ComPtr<bvsdk::Reports> reports = com::MakeObject<bvsdk::Reports>();
};

TEST_F(ReportsTest, EveryEventsCategoryGetsTheFourteenReportsInOrder) {
  Fire("reports-categories");
  // The second firing adds a second category instead of being ignored. These two and the two added
  // below make the count of 4.
  Fire("reports-categories");
  // Another module's category keyed the same in another case, and one that is not.
  for (const char* key : {"EVENTS-Reports", "donations"}) {
    const Variant c = com::Call(Variant(reports.get()), "GetNewCategory");
    com::Put(c, "Key", key);
    com::Call(Categories(), "Add", c);
  }
  // Has to follow the additions above, since a category added later would still be empty when
  // counted.
  Fire("reports-categories-reports");
  ASSERT_EQ(com::Get(Categories(), "Count").ToInt32(), 4);
  const Variant first = com::Get(Categories(), "Item", 1);
  EXPECT_EQ(com::Get(first, "Key").ToString(), "events-reports");
  EXPECT_EQ(com::Get(first, "Name").ToString(), "Events Reports");
  EXPECT_EQ(com::Get(first, "Description").ToString(), "Create reports to better understand your events.");
  // Positions start at 1. Items 1 and 2 come from the two firings, item 3 is "EVENTS-Reports", and
  // item 4, "donations", must stay empty.
  for (std::int32_t i : {1, 2, 3}) EXPECT_EQ(com::Get(com::Get(com::Get(Categories(), "Item", i), "Reports"), "Count").ToInt32(), 14) << i;
  EXPECT_EQ(com::Get(com::Get(com::Get(Categories(), "Item", 4), "Reports"), "Count").ToInt32(), 0);

  const Variant list = com::Get(first, "Reports");
  std::vector<std::string> expected;
  // The expected keys come from the handler's own table, so this checks that table order is kept,
  // not what the table holds. The literal 14 above catches a row added or removed.
  for (const EventsReport& r : EventsReports()) expected.emplace_back(r.key);
  EXPECT_EQ(Keys(list), expected);
  // Picked by position, one report with a path and no script and one the other way round. Moving
  // rows in the table shifts these numbers.
  const Variant fromDefinition = com::Get(list, "Item", 6), fromScript = com::Get(list, "Item", 9);
  EXPECT_EQ(com::Get(fromDefinition, "Name").ToString(), "Event Reservations and Donation History By Campaign");
  // Compared character by character, so the backslash here and the forward slashes of the icon
  // path both matter.
  EXPECT_EQ(com::Get(fromDefinition, "Path").ToString(), addinPath + "Cache\\Reports");
  EXPECT_EQ(com::Get(fromDefinition, "Operation").ToString(), "donations/view");
  EXPECT_EQ(com::Get(fromDefinition, "IconImage").ToString(), addinPath + "Cache/1033/Events/gif/report.gif");
  EXPECT_EQ(com::Get(fromDefinition, "Script").ToString(), "");
  EXPECT_EQ(com::Get(fromScript, "Path").ToString(), "");
  EXPECT_EQ(com::Get(fromScript, "Script").ToString(),
            "App.Modules.Events.Objects('Workflow').Events.ShowParticipantReport()");
  EXPECT_EQ(com::Get(fromScript, "Language").ToString(), "vbscript") << "the SDK's default is kept";
}

// The filling event alone must not create a category to hold its reports.
TEST_F(ReportsTest, WithoutAnEventsCategoryNothingIsAdded) {
  Fire("reports-categories-reports");
  EXPECT_EQ(com::Get(Categories(), "Count").ToInt32(), 0);
}

TEST_F(ReportsTest, TheChooserOffersTheReportsOfTheEntity) {
  const std::vector<std::string> donor = {"events-sponsorships-by-donor", "events-donor-summary"};
  const std::vector<std::string> event = {"events-event-participant-list", "events-event-reservation-list-by-activity",
                                          "events-event-reservation-list", "events-event-activity-reservation-list",
                                          "events-event-activity-summary", "events-event-summary"};
  struct Case {
    bool smartList;
    const char* type;
    std::vector<std::string> keys;
  };
  // The entity type is matched with its case, unlike the category key: "donors" gives two reports,
  // "Donors" none. A smart list makes no difference for donors but leaves events with nothing.
  const Case cases[] = {{true, "donors", donor}, {false, "donors", donor}, {false, "events", event},
                        {true, "events", {}},   {false, "Donors", {}},   {true, "donations", {}}};
  for (const Case& c : cases) EXPECT_EQ(Chooser(c.smartList, c.type), c.keys) << c.smartList << " " << c.type;
}

// The refusal is in place before any event fires. Two reports drop out of the category, 14 - 2 =
// 12, and the donor chooser goes from two keys to one, losing "events-donor-summary".
TEST_F(ReportsTest, AUserWithoutDonationsViewDoesNotSeeTheReportsThatNeedIt) {
  refused.insert("donations/view");
  Fire("reports-categories");
  Fire("reports-categories-reports");
  EXPECT_EQ(com::Get(com::Get(com::Get(Categories(), "Item", 1), "Reports"), "Count").ToInt32(), 12);
  EXPECT_EQ(Chooser(false, "donors"), (std::vector<std::string>{"events-sponsorships-by-donor"}));
}

}  // namespace
}  // namespace events::integration::testing
