// The sign-in work and the code resets on a real database of this build's back end: the schema
// brought in at sign-in and the clean-ups after it; the events data of deleted and missing donors
// removed set by set (the reservations' gifts kept, no longer linked; their notes through the
// actions module), references to deleted codes reset while NULL and 0 stay, a code that still
// exists reset by nobody, and a user without events/edit losing only what the removal may take.
#include <gtest/gtest.h>

#include <algorithm>

#include "com/collection.h"
#include "fixture.h"
#include "integration/CodeReferences.h"
#include "integration/DeletedDonors.h"
#include "integration/Events.h"
#include "integration/Handler.h"
#include "procedures/document_transaction.h"

namespace events::testing {
namespace {

using com::Variant;
using namespace events::integration;

class Cleanup : public EventsDb {
 protected:
  void SetUp() override {
    EventsDb::SetUp();
    auto addin = app->Child("Modules")->Child("Events");
    addin->On("Objects", [this](std::span<Variant>) { return Variant(services.get()); });
    addin->Set("Path", Variant(AddinFolder()));
    addin->Child("Configuration")->On("GetValue", [](std::span<Variant>) { return Variant("5"); });
    app->Child("Shell")->Child("Toolbar")->Set("Buttons", Variant(com::MakeObject<com::Collection>().get()));
    auto actions = app->Child("Modules")->Child("Actions");
    actions->On("GetAssignments", [this, actions](std::span<Variant>) {
      const std::int32_t donor = actions->Child("NewActionCriteria")->Stored("EntityId").ToInt32();
      notesAskedFor.push_back(donor);
      auto list = com::MakeObject<com::Collection>();
      auto assignment = com::MakeObject<Fake>("Assignment");
      assignment->Set("AssignmentId", Variant(std::int32_t{1000 + donor}));
      assignment->Set("Reference", Variant("1"));
      list->Add(Variant(assignment.get()));
      return Variant(list.get());
    });
    actions->On("DeleteAssignment", [this](std::span<Variant> a) {
      notesDeleted.push_back(a[0].Deref().ToInt32());
      return Variant();
    });
  }
  std::string Event(const std::string& name, const std::string& columns = "", const std::string& values = "") {
    Sql("INSERT INTO events_event_info (Name" + columns + ") VALUES ('" + name + "'" + values + ")");
    return Text("SELECT MAX(Id) FROM events_event_info");
  }
  void Participate(const std::string& event, std::int32_t donor) {
    const std::string d = std::to_string(donor);
    Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId) VALUES (" + event + ", " + d + ")");
    Sql("INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) VALUES (" + event +
        ", " + d + ", 1)");
  }
  // A reservation with one booked activity and a gift paying for it; answers the gift's id.
  std::string Reserve(const std::string& event, std::int32_t donor) {
    const std::string d = std::to_string(donor);
    Sql("INSERT INTO events_event_reservations (FKEventId, FKDonorId) VALUES (" + event + ", " + d + ")");
    const std::string r = Text("SELECT MAX(Id) FROM events_event_reservations");
    Sql("INSERT INTO events_event_reservations_activities (FKReservationId, FKActivityId, Quantity) VALUES (" + r +
        ", 1, 2)");
    Sql("INSERT INTO donor_gifts (DonorId, FKEventId, FKReservationId) VALUES (" + d + ", " + event + ", " + r + ")");
    return Text("SELECT MAX(Id) FROM donor_gifts");
  }
  // `count` participations of donors that do not exist (ids from 50000), at one event.
  void MissingDonorsAtAGala(int count) {
    const std::string gala = Event("Gala");
    benivo::DocumentTransaction t(Variant(doc.get()));
    for (int i = 0; i < count; ++i)
      Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId) VALUES (" + gala + ", " + std::to_string(50000 + i) + ")");
    t.Commit();
  }
  std::string Count(const std::string& table, const std::string& where = "") {
    return Text("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
  }
  void SignIn() {
    auto ev = com::MakeObject<Fake>("Event");
    ev->Set("Key", Variant("application-signin"));
    Variant ref(ev.get());
    handler->EventHandler(ref);
  }
  bool NothingSaid() const { return unexpected.empty() && userErrors.empty() && boxes.empty(); }

  com::ComPtr<integration::Events> services = com::MakeObject<integration::Events>();
  com::ComPtr<Handler> handler = com::MakeObject<Handler>();
  std::vector<std::int32_t> notesAskedFor, notesDeleted;
};

TEST_F(Cleanup, DeletedAndMissingDonorsLoseTheirEventsDataAndTheOthersKeepTheirs) {
  const std::int32_t live = InsertDonor("Live"), gone = InsertDonor("Gone"), missing = 9999;
  Sql("UPDATE donor_donors SET deleted = 1 WHERE id = " + std::to_string(gone));
  const std::string gala = Event("Gala", ", FKCoordinatorId", ", " + std::to_string(gone));
  const std::string fair = Event("Fair", ", FKCoordinatorId", ", " + std::to_string(live));
  for (std::int32_t d : {live, gone, missing}) Participate(gala, d);
  Participate(fair, gone);
  Sql("INSERT INTO events_event_participants (FKEventId, FKDonorId) VALUES (" + fair + ", 0)");
  const std::string liveGift = Reserve(gala, live), goneGift = Reserve(gala, gone);
  Reserve(fair, missing);
  Sql("INSERT INTO events_list_eventcoordinators (FKDonorId) VALUES (" + std::to_string(gone) + ")");
  Sql("INSERT INTO events_list_eventcoordinators (FKDonorId) VALUES (" + std::to_string(live) + ")");
  // An invitation group of the gone donor at an event the donor takes no part in belongs to no
  // participation: removing the participations leaves it.
  const std::string ball = Event("Ball");
  Sql("INSERT INTO events_event_participants_groups (FKEventId, FKDonorId, FKInvitationGroupId) VALUES (" + ball + ", " +
      std::to_string(gone) + ", 1)");

  RemoveDeletedDonors(false);

  const std::string l = std::to_string(live);
  EXPECT_EQ(Count("events_event_participants"), "1") << "a 0 reference names no donor and goes too";
  EXPECT_EQ(Count("events_event_participants", "FKDonorId = " + l), "1");
  EXPECT_EQ(Rows("SELECT FKEventId FROM events_event_participants_groups ORDER BY FKEventId"),
            (std::vector<std::vector<std::string>>{{gala}, {ball}}));
  EXPECT_EQ(Count("events_event_reservations"), "1");
  EXPECT_EQ(Count("events_event_reservations", "FKDonorId = " + l), "1");
  EXPECT_EQ(Count("events_event_reservations_activities"), "1");
  EXPECT_EQ(Text("SELECT FKReservationId FROM donor_gifts WHERE Id = " + goneGift), "0") << "kept, no longer linked";
  EXPECT_NE(Text("SELECT FKReservationId FROM donor_gifts WHERE Id = " + liveGift), "0");
  EXPECT_EQ(Count("donor_gifts"), "3");
  EXPECT_EQ(Rows("SELECT FKDonorId FROM events_list_eventcoordinators"), (std::vector<std::vector<std::string>>{{l}}));
  EXPECT_EQ(Text("SELECT FKCoordinatorId FROM events_event_info WHERE Id = " + gala), "0");
  EXPECT_EQ(Text("SELECT FKCoordinatorId FROM events_event_info WHERE Id = " + fair), l);
  // Each removed donor once, though each stood in several places.
  std::sort(notesAskedFor.begin(), notesAskedFor.end());
  EXPECT_EQ(notesAskedFor, (std::vector<std::int32_t>{0, gone, missing}));
  EXPECT_EQ(notesDeleted.size(), 3u);
  EXPECT_TRUE(NothingSaid());
}

// Every clean-up searches: nothing the donors' deletion writes is needed, so a donor deleted
// between two sign-ins, or a participation whose donor row was removed by hand, is found at the
// next one; a clean-up with nothing to remove changes nothing.
TEST_F(Cleanup, EveryCleanUpFindsTheDonorsDeletedOrRemovedSinceTheLast) {
  const std::string gala = Event("Gala");
  const std::int32_t kept = InsertDonor("Kept"), later = InsertDonor("Later");
  Participate(gala, kept);
  Participate(gala, later);
  Participate(gala, 9001);
  RemoveDeletedDonors(false);
  EXPECT_EQ(Count("events_event_participants"), "2");
  Sql("UPDATE donor_donors SET deleted = 1 WHERE id = " + std::to_string(later));
  RemoveDeletedDonors(false);
  EXPECT_EQ(Count("events_event_participants"), "1") << "deleted since the last clean-up";
  Participate(gala, 9002);  // its donor never existed: as if removed behind the program's back
  RemoveDeletedDonors(false);
  EXPECT_EQ(Rows("SELECT FKDonorId FROM events_event_participants"),
            (std::vector<std::vector<std::string>>{{std::to_string(kept)}}));
  const std::string settings = Count("INTERNAL_settings");
  RemoveDeletedDonors(false);
  EXPECT_EQ(Count("INTERNAL_settings"), settings) << "nothing to remove, nothing written";
  EXPECT_EQ(Count("events_event_participants"), "1");
  EXPECT_EQ(notesAskedFor, (std::vector<std::int32_t>{9001, later, 9002}));
  EXPECT_TRUE(NothingSaid());
}

TEST_F(Cleanup, TheRemovalIsStatementsOverTheWholeSetNotOnePerRow) {
  std::vector<std::int32_t> ids(1200);
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::int32_t>(i + 1);
  const auto statements = DeletedDonorStatements(ids);
  EXPECT_EQ(statements.size(), 21u) << "seven statements for every 500 donors";
  EXPECT_NE(statements[0].find("IN (1,2,3,"), std::string::npos);
  EXPECT_NE(statements.back().find(",1200)"), std::string::npos);
}

TEST_F(Cleanup, AThousandDonorsShowTheProgressWindowWhichClosesAfterward) {
  MissingDonorsAtAGala(1000);
  RemoveDeletedDonors(false);
  EXPECT_EQ(Count("events_event_participants"), "0");
  EXPECT_EQ(app->Calls("App.modules.events.showdialog(progressbar").size(), 1u);
  // Busy first, then one step per donor out of the donors found, then full.
  const auto steps = app->Calls("App.shell.dialog.document.script.setprogress(");
  ASSERT_EQ(steps.size(), 1002u);
  EXPECT_EQ(steps.front(), "App.shell.dialog.document.script.setprogress(-1, 0, Performing Events Update...)");
  EXPECT_EQ(steps[1], "App.shell.dialog.document.script.setprogress(1, 1000, Performing Events Update...)");
  EXPECT_EQ(steps[1000], "App.shell.dialog.document.script.setprogress(1000, 1000, Performing Events Update...)");
  EXPECT_EQ(steps.back(), "App.shell.dialog.document.script.setprogress(100, 100, Performing Events Update...)");
  // The window opens, the host breathes, then the first step, and the host breathes again.
  std::vector<std::string> order;
  for (const std::string& line : app->Log())
    for (const char* what : {"App.modules.events.showdialog(", "App.shell.doevents(", "App.shell.dialog.document.script.setprogress("})
      if (line.rfind(what, 0) == 0) order.push_back(what);
  const auto shown = std::find(order.begin(), order.end(), "App.modules.events.showdialog(");
  ASSERT_GE(order.end() - shown, 4);
  EXPECT_EQ(std::vector<std::string>(shown, shown + 4),
            (std::vector<std::string>{"App.modules.events.showdialog(", "App.shell.doevents(",
                                      "App.shell.dialog.document.script.setprogress(", "App.shell.doevents("}));
  const auto closes = app->Calls("App.shell.dialog.close(");
  EXPECT_EQ(closes.size(), 1u) << ::testing::PrintToString(app->Calls("App.shell.dialog"));
  EXPECT_EQ(app->Child("Shell")->Child("Dialog")->Stored("WaitForClose").ToBool(), true) << "set back";
}

// One donor short of a thousand: the donors go, and no window opens.
TEST_F(Cleanup, NineHundredNinetyNineDonorsGoWithoutTheProgressWindow) {
  MissingDonorsAtAGala(999);
  RemoveDeletedDonors(false);
  EXPECT_EQ(Count("events_event_participants"), "0");
  EXPECT_TRUE(app->Calls("App.modules.events.showdialog(progressbar").empty());
  EXPECT_TRUE(app->Calls("App.shell.dialog.document.script.setprogress(").empty());
}

TEST_F(Cleanup, OrphanedNullAndZeroReferencesAreResetAndLiveCodesStay) {
  Sql("INSERT INTO donor_funds ([value]) VALUES ('General')");
  const std::string fund = Text("SELECT MAX(Id) FROM donor_funds");
  Sql("INSERT INTO donor_campaigns ([value]) VALUES ('Spring')");
  const std::string campaign = Text("SELECT MAX(id) FROM donor_campaigns");
  struct Row {
    const char* fund;
    const char* campaign;
    const char* fundAfter;
    const char* campaignAfter;
  } rows[] = {
      {"F", "C", "F", "C"},          // both codes exist
      {"8888", "8888", "0", "1"},    // both gone: funds to 0, campaigns to 1
      {"NULL", "NULL", "0", "1"},    // no code row for an empty reference either
      {"0", "0", "0", "1"},
  };
  auto value = [&](const char* v) { return std::string(v) == "F" ? fund : std::string(v) == "C" ? campaign : v; };
  std::vector<std::string> ids;
  for (const Row& r : rows) {
    ids.push_back(Event("E", ", FKFundId, FKCampaignId, FKAppealId", ", " + value(r.fund) + ", " + value(r.campaign) + ", " + value(r.campaign == std::string("C") ? "NULL" : r.campaign)));
    Sql("INSERT INTO events_event_activities (FKEventId, FKFundId, FKCampaignId) VALUES (" + ids.back() + ", " +
        value(r.fund) + ", " + value(r.campaign) + ")");
    Sql("INSERT INTO events_event_tasks (FKEventId, FKAssignedToId) VALUES (" + ids.back() + ", " + value(r.fund == std::string("F") ? "NULL" : r.fund) + ")");
  }
  refused = {"events/edit"};
  ClearOrphanedReferences();  // whoever signs in
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Row& r = rows[i];
    for (const char* table : {"events_event_info", "events_event_activities"}) {
      const std::string key = std::string(table) == "events_event_info" ? "Id" : "FKEventId";
      EXPECT_EQ(Rows("SELECT FKFundId, FKCampaignId FROM " + std::string(table) + " WHERE " + key + " = " + ids[i]),
                (std::vector<std::vector<std::string>>{{value(r.fundAfter), value(r.campaignAfter)}}))
          << table << " row " << i;
    }
  }
  EXPECT_EQ(Text("SELECT FKAppealId FROM events_event_info WHERE Id = " + ids[1]), "1");
  EXPECT_EQ(Rows("SELECT FKAssignedToId FROM events_event_tasks ORDER BY Id"),
            (std::vector<std::vector<std::string>>{{"1"}, {"1"}, {"1"}, {"1"}}));
  EXPECT_TRUE(NothingSaid());
}

TEST_F(Cleanup, ADeletedCodeResetsItsReferencesAndAForgedOneNothing) {
  Sql("INSERT INTO donor_funds ([value]) VALUES ('Kept')");
  const std::string kept = Text("SELECT MAX(Id) FROM donor_funds");
  Sql("INSERT INTO donor_funds ([value]) VALUES ('Deleted')");
  const std::string deleted = Text("SELECT MAX(Id) FROM donor_funds");
  Sql("DELETE FROM donor_funds WHERE Id = " + deleted);
  const std::string a = Event("A", ", FKFundId, FKCampaignId", ", " + deleted + ", 0");
  const std::string b = Event("B", ", FKFundId, FKCampaignId", ", " + kept + ", 0");
  Sql("INSERT INTO events_event_activities (FKEventId, FKFundId) VALUES (" + a + ", " + deleted + ")");
  Sql("INSERT INTO events_event_tasks (FKEventId, FKAssignedToId) VALUES (" + a + ", " + deleted + ")");
  struct Case {
    const char* type;
    std::string id;
    const char* fundOfA;      // events_event_info and its activity
    const char* campaignOfB;
    const char* taskOfA;
  } cases[] = {
      {"donor_campaigns", "0", "D", "1", "D"},         // no campaign 0: its references go back to 1
      {"donor_funds", kept, "D", "1", "D"},            // forged: the fund still exists
      {"donor_gifts", deleted, "D", "1", "D"},         // not a code the events refer to
      {"DONOR_LIST_ASSIGNEDTO", deleted, "D", "1", "1"},  // tasks only, whatever the case
      {"donor_funds", deleted, "0", "1", "1"},
  };
  for (const Case& c : cases) {
    auto data = com::MakeObject<Fake>("AttributeData");
    data->Set("EntityId", Variant(c.id));
    data->Set("EntityType", Variant(c.type));
    auto ev = com::MakeObject<Fake>("Event");
    ev->Set("Key", Variant("attribute-delete"));
    ev->Set("Data", Variant(data.get()));
    Variant ref(ev.get());
    handler->EventHandler(ref);
    auto expect = [&](const char* v) { return std::string(v) == "D" ? deleted : std::string(v); };
    EXPECT_EQ(Text("SELECT FKFundId FROM events_event_info WHERE Id = " + a), expect(c.fundOfA)) << c.type << " " << c.id;
    EXPECT_EQ(Text("SELECT FKFundId FROM events_event_activities WHERE FKEventId = " + a), expect(c.fundOfA)) << c.type;
    EXPECT_EQ(Text("SELECT FKFundId FROM events_event_info WHERE Id = " + b), kept) << c.type;
    EXPECT_EQ(Text("SELECT FKCampaignId FROM events_event_info WHERE Id = " + b), c.campaignOfB) << c.type;
    EXPECT_EQ(Text("SELECT FKAssignedToId FROM events_event_tasks"), expect(c.taskOfA)) << c.type;
  }
}

// A database without the add-in's schema yet.
class CleanupOnANewDatabase : public Cleanup {
 protected:
  CleanupOnANewDatabase() { installOnSetUp = false; }
};

TEST_F(CleanupOnANewDatabase, SignInBringsTheSchemaInThenCleansUp) {
  SignIn();
  EXPECT_EQ(Text("SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'events-addin-init'"), "5");
  const std::int32_t gone = InsertDonor("Gone");
  Sql("UPDATE donor_donors SET deleted = 1 WHERE id = " + std::to_string(gone));
  Participate(Event("Gala", ", FKFundId", ", 7777"), gone);
  SignIn();  // the schema is current: only the clean-ups run
  EXPECT_EQ(Count("events_event_participants"), "0");
  EXPECT_EQ(Text("SELECT FKFundId FROM events_event_info"), "0");
  EXPECT_TRUE(NothingSaid()) << ::testing::PrintToString(unexpected);
}

// Without events/edit the removal goes through the events manager donor by donor: the
// coordinator entry and the notes go, the participation and the reservation stay and the user is
// told of each; the code references are repaired all the same.
TEST_F(Cleanup, AUserWithoutTheRightToEditEventsLosesOnlyWhatTheRemovalMayTakeAndIsTold) {
  const std::int32_t gone = InsertDonor("Gone");
  Sql("UPDATE donor_donors SET deleted = 1 WHERE id = " + std::to_string(gone));
  const std::string gala = Event("Gala", ", FKCampaignId", ", 7777");
  Participate(gala, gone);
  Reserve(gala, gone);
  Sql("INSERT INTO events_list_eventcoordinators (FKDonorId) VALUES (" + std::to_string(gone) + ")");
  refused = {"events/edit"};
  SignIn();
  EXPECT_EQ(Count("events_event_participants"), "1");
  EXPECT_EQ(Count("events_event_reservations"), "1");
  EXPECT_EQ(Count("events_list_eventcoordinators"), "0");
  EXPECT_EQ(notesAskedFor, std::vector<std::int32_t>{gone});
  EXPECT_EQ(Text("SELECT FKCampaignId FROM events_event_info"), "1");
  EXPECT_EQ(boxes.size() + userErrors.size() + unexpected.size(), 2u)
      << ::testing::PrintToString(boxes) << ::testing::PrintToString(userErrors) << ::testing::PrintToString(unexpected);
  refused.clear();
  SignIn();  // not recorded as done: the next user who may edit events finds the donor again
  EXPECT_EQ(Count("events_event_participants"), "0");
  EXPECT_EQ(Count("events_event_reservations"), "0");
}

TEST_F(Cleanup, ANewerDatabaseIsToldAndTheCleanUpsStillRun) {
  Sql("UPDATE INTERNAL_settings SET settingValue = '9' WHERE settingName = 'events-addin-init'");
  Event("Gala", ", FKFundId", ", 7777");
  SignIn();
  EXPECT_EQ(userErrors, std::vector<std::string>{"This Addin cannot work with this database.  Please contact Tessaly."});
  EXPECT_EQ(Text("SELECT FKFundId FROM events_event_info"), "0");
}

}  // namespace
}  // namespace events::testing
