// The verbs against a scripted host: the event's lock held by another user (a verb that writes
// under it ends there, one that opens a page goes on), a
// record gone (the manager's reason shown, the pages refreshed), a refusal of the manager (no
// refresh asked), values in addresses and in the reservation list's filter with "&" and "~", and
// an activity's reservation fields renamed or retyped while reservations include it; a payment
// of a reservation starts the gift wizard on what the reservation still owes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/enum.h"
#include "com/late.h"
#include "data/Event.h"
#include "host/FakeDialog.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "procedures/accessors.h"
#include "records/SubRecords.h"
#include "testing/fake.h"
#include "workflow/WorkflowEvents.h"

namespace events::workflow {
namespace {

using com::Variant;
using testing_support::Fake;

class Verbs : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ResetForTesting();
    app->Child("Shell")->Set("Dialog", Variant(dialog.get()));
    app->Child("Shell")->On("MsgPrompt", [this](std::span<Variant>) { return Variant(promptAnswer); });
    app->Child("Document")->On("GetLock", [this](std::span<Variant> a) {
      locks.push_back(a[0].Deref().ToString() + " " + a[1].Deref().ToString());
      auto lock = com::MakeObject<Fake>("Lock");
      lock->Set("Locked", Variant(!heldByAnother));
      // The document's report of the holder, made with its stop flag, taken by the page.
      if (heldByAnother && lockReportStops)
        throw com::ComError(com::DISP_E_EXCEPTION, "Shell", "This record is currently locked by user 'ann'.");
      return Variant(lock.get());
    });
    addin = app->Child("Modules")->Child("Events");
    addin->Set("Path", Variant("/opt/benivo/Modules/BVEvents/"));
    addin->On("Objects", [this](std::span<Variant>) { return Variant(services.get()); });
    addin->On("ShowDialog", [this](std::span<Variant> a) {
      shown.push_back(a[0].Deref().ToString());
      dialog->Show(a[0].Deref().ToString());
      dialog->SetReturnValue(Variant(answer));
      if (page) page();
      dialog->CloseByUser();
      return Variant(std::int32_t{0});
    });
    manage = services->Child("EventsManage");
    // Every check answers `valid`, with `reason` when not; the record asked for is `record`.
    for (const char* check : {"IsValidEventAction", "IsValidEventExpenseAction", "IsValidEventTaskAction",
                              "IsValidEventParticipantAction", "IsValidEventReservationAction", "IsValidEventActivityAction"})
      manage->On(check, [this, check](std::span<Variant> a) {
        checks.push_back(std::string(check) + " " + a[0].Deref().ToString() + " " + a[1].Deref().ToString());
        if (!valid) a[2].Deref() = Variant(reason);
        else if (a.size() > 3)
          a[3].Deref() = booking && std::string(check) == "IsValidEventReservationAction" ? Variant(booking.get())
                                                                                           : Variant(record.get());
        return Variant(valid);
      });
    // A new participant list and participant as the manager makes them.
    manage->On("GetNewEventParticipants", [this](std::span<Variant>) { return Variant(participants.get()); });
    manage->On("GetNewEventParticipant", [this](std::span<Variant> a) {
      participant->Set("FKEventId", a[0].Deref());
      participant->Set("FKdonorId", a[1].Deref());
      participant->Set("Status", Variant(1));
      return Variant(participant.get());
    });
    kit::OnInitialize(Variant(app.get()), false);
  }
  void TearDown() override {
    dialog->handler.reset();
    kit::ResetForTesting();
    benivo::modQuorvane::SetApplication(nullptr);
  }
  Variant Verbs_() { return Variant(verbs.get()); }
  // The donors module's donor dialog: answers `donorChosen` and, when chosen, the donor `id`.
  com::ComPtr<Fake> OfferDonorDialog(std::int32_t id) {
    auto donors = com::MakeObject<Fake>("GetDonor");
    donors->On("Create", [this](std::span<Variant>) { return Variant(donorChosen); });
    donors->Set("DonorId", Variant(id));
    app->Child("Modules")->Child("donor")->Child("Dialogs")->On("NewDialog", [this, donors](std::span<Variant>) {
      shown.push_back("getdonor");
      return Variant(donors.get());
    });
    return donors;
  }
  std::vector<std::string> Log(const std::string& prefix) { return app->Calls(prefix); }
  int Refreshes() { return static_cast<int>(Log("App.document.forceupdate").size()); }

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> addin, manage;
  com::ComPtr<Fake> services = com::MakeObject<Fake>("Services");
  com::ComPtr<Fake> record = com::MakeObject<Fake>("Record");
  // The reservation a reservation's check hands out, when a test sets one (else `record`).
  com::ComPtr<cEventReservation> booking;
  void BookReservation(std::int32_t id, std::int32_t donorId) {
    booking = com::MakeObject<cEventReservation>();
    booking->SetId(Variant(id));
    booking->Put("FKdonorId", Variant(donorId));
  }
  com::ComPtr<Fake> participants = com::MakeObject<Fake>("Participants");
  com::ComPtr<Fake> participant = com::MakeObject<Fake>("Participant");
  com::ComPtr<hostdouble::FakeDialog> dialog = com::MakeObject<hostdouble::FakeDialog>();
  com::ComPtr<WorkflowEvents> verbs = com::MakeObject<WorkflowEvents>();
  bool heldByAnother = false, lockReportStops = false, valid = true, answer = true, donorChosen = true;
  std::int32_t promptAnswer = 6;
  std::string reason;
  std::vector<std::string> locks, checks, shown;
  std::function<void()> page;
};

// One call of a verb that may change an event, on event 5 and record 9; `check` is the check and
// action code the verb reaches under a lock another user holds, `opens` the dialog of one that
// has no check; `writes`: the verb writes or deletes under the lock, or opens a dialog that does
// (one that only opens a page does not).
struct LockedVerb {
  const char* verb;
  std::vector<Variant> args;
  const char* check = nullptr;
  const char* opens = nullptr;
  bool writes = true;
};
const std::vector<LockedVerb> kLockedVerbs = {
    {"EditEvent", {Variant(5), Variant::Missing()}, "IsValidEventAction 5 2", nullptr, false},
    {"CopyEvent", {Variant(5)}, "IsValidEventAction 5 10", nullptr, false},
    {"DeleteEvent", {Variant(5)}, "IsValidEventAction 5 4"},
    {"EditEventExpense", {Variant(5), Variant(9)}, "IsValidEventExpenseAction 9 2"},
    {"DeleteEventExpense", {Variant(5), Variant(9)}, "IsValidEventExpenseAction 9 4"},
    {"EditEventTask", {Variant(5), Variant(9)}, "IsValidEventTaskAction 9 2"},
    {"DeleteEventTask", {Variant(5), Variant(9)}, "IsValidEventTaskAction 9 4"},
    {"CompleteEventTask", {Variant(5), Variant(9)}, "IsValidEventTaskAction 9 7"},
    {"EditEventParticipant", {Variant(5), Variant(9), Variant()}, "IsValidEventParticipantAction 9 2"},
    {"DeleteEventParticipant", {Variant(5), Variant(9), Variant()}, "IsValidEventParticipantAction 9 4"},
    {"AddEventParticipants", {Variant(5), Variant()}, nullptr, "addeventparticipants"},
    {"AddEventParticipant", {Variant(5), Variant(), Variant(7)}, nullptr, "addeventparticipant"},
    {"EditEventParticipants", {Variant(5), Variant()}, nullptr, "editeventparticipants"},
    {"DeleteEventParticipants", {Variant(5), Variant(), Variant()}, nullptr, "deleteeventparticipants"},
    {"EditEventReservation", {Variant(5), Variant(9)}, "IsValidEventReservationAction 9 2", nullptr, false},
    {"DeleteEventReservation", {Variant(5), Variant(9)}, "IsValidEventReservationAction 9 4"},
    {"EditEventActivity", {Variant(5), Variant(9)}, "IsValidEventActivityAction 9 2", nullptr, false},
    {"DeleteEventActivity", {Variant(5), Variant(9)}, "IsValidEventActivityAction 9 4"},
    {"CopyEventActivity", {Variant(5), Variant(9)}, "IsValidEventActivityAction 9 10", nullptr, false},
};

void Call(const Variant& verbs, const LockedVerb& v) {
  std::vector<Variant> args = v.args;
  com::InvokeByName(com::DispatchOf(verbs), v.verb, com::DISPATCH_METHOD, args);
}

// Another user's lock is told by the document. When its report returns, a verb that only opens
// a page goes on to its check; one that writes ends at its lock all the same ("The event is
// locked by another user."), nothing checked or opened.
TEST_F(Verbs, ALockAnotherUserHoldsEndsEveryVerbThatWritesUnderIt) {
  heldByAnother = true;
  // Not valid without a reason: a verb that goes on stops at its check, silently.
  valid = false;
  answer = false;
  for (const LockedVerb& v : kLockedVerbs) {
    SCOPED_TRACE(v.verb);
    locks.clear(), checks.clear(), shown.clear();
    if (v.writes) {
      try {
        Call(Verbs_(), v);
        ADD_FAILURE() << "went on under another user's lock";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), "The event is locked by another user.");
      }
    } else {
      Call(Verbs_(), v);
    }
    EXPECT_EQ(locks, (std::vector<std::string>{"event 5"}));
    EXPECT_EQ(checks, v.check && !v.writes ? std::vector<std::string>{v.check} : std::vector<std::string>{});
    EXPECT_EQ(shown, v.opens && !v.writes ? std::vector<std::string>{v.opens} : std::vector<std::string>{});
  }
  // When the document's report stops, each verb ends at its lock: nothing checked or opened.
  lockReportStops = true;
  for (const LockedVerb& v : kLockedVerbs) {
    SCOPED_TRACE(v.verb);
    locks.clear(), checks.clear(), shown.clear();
    EXPECT_THROW(Call(Verbs_(), v), com::ComError);
    EXPECT_EQ(locks, (std::vector<std::string>{"event 5"}));
    EXPECT_TRUE(checks.empty());
    EXPECT_TRUE(shown.empty());
  }
  lockReportStops = false;
  answer = true;
  EXPECT_TRUE(Log("App.shell.navigate").empty());
  // A valid request under another user's lock writes nothing: the task is not completed.
  valid = true;
  app->Log().clear();
  EXPECT_THROW(com::Call(Verbs_(), "CompleteEventTask", 5, 9), com::ComError);
  EXPECT_TRUE(record->Stored("Completed").IsEmpty());
  EXPECT_TRUE(manage->CallsOf("UpdateEventTask").empty());
  EXPECT_EQ(Refreshes(), 0);
  // With the lock got, it goes all the way: the task is completed, saved and the pages refreshed.
  heldByAnother = false;
  com::Call(Verbs_(), "CompleteEventTask", 5, 9);
  EXPECT_TRUE(record->Stored("Completed").ToBool());
  EXPECT_EQ(manage->CallsOf("UpdateEventTask").size(), 1u);
  EXPECT_EQ(Refreshes(), 1);
  heldByAnother = true;
  // An activity edited under another user's lock still reaches its page.
  com::Call(Verbs_(), "EditEventActivity", 5, 9);
  EXPECT_EQ(Log("App.shell.navigate"),
            (std::vector<std::string>{"App.shell.navigate(quorvane://events/eventactivity-fulledit?action=edit&persist=eventactivity)"}));
  // A new reservation, asked for with its donor, reaches its page under the other user's lock:
  // the lock is taken by the adding verb and again by the one that opens the page.
  auto activities = com::MakeObject<Fake>("Activities");
  activities->Set("Count", Variant(1));
  manage->On("GetEventActivities", [&](std::span<Variant>) { return Variant(activities.get()); });
  auto fresh = com::MakeObject<Fake>("Reservation");
  manage->On("GetNewEventReservation", [&](std::span<Variant>) { return Variant(fresh.get()); });
  app->Log().clear(), locks.clear();
  Variant donor(7);
  com::Call(Verbs_(), "AddEventReservation", 5, Variant::ByRef(donor), std::string());
  EXPECT_EQ(locks, (std::vector<std::string>{"event 5", "event 5"}));
  EXPECT_EQ(Log("App.shell.navigate"),
            (std::vector<std::string>{
                "App.shell.navigate(quorvane://events/eventreservation-fulledit?action=new&persist=eventreservation&eventid=5&tabname=)"}));
}

TEST_F(Verbs, ARecordGoneIsToldOnceAndThePagesRefreshed) {
  valid = false;
  reason = "The event no longer exists.</br></br>The request to Edit the event is no longer valid.";
  for (const LockedVerb& v : kLockedVerbs) {
    if (std::string(v.verb).find("Participant") != std::string::npos) continue;
    SCOPED_TRACE(v.verb);
    app->Log().clear();
    Call(Verbs_(), v);
    EXPECT_EQ(Log("App.shell.msgbox"),
              (std::vector<std::string>{"App.shell.msgbox(The event no longer exists.\r\n\r\nThe request to Edit the event "
                                        "is no longer valid.\r\nClick OK to continue., Request Is Not Valid)"}));
    EXPECT_EQ(Refreshes(), 1);
    EXPECT_TRUE(Log("App.shell.navigate").empty());
  }
  // A participant verb answers through ForceUpdate instead of refreshing; a blank reason says nothing.
  app->Log().clear();
  Variant force;
  com::Call(Verbs_(), "EditEventParticipant", 5, 9, Variant::ByRef(force));
  EXPECT_EQ(Log("App.shell.msgbox").size(), 1u);
  EXPECT_EQ(Refreshes(), 0);
  EXPECT_TRUE(force.ToBool());
  app->Log().clear();
  reason = "  ";
  com::Call(Verbs_(), "EditEvent", 5);
  EXPECT_TRUE(Log("App.shell.msgbox").empty());
  EXPECT_EQ(Refreshes(), 0);
  // Without a message nothing was shown, so a participant verb reports no change either.
  for (const char* verb : {"EditEventParticipant", "DeleteEventParticipant"}) {
    force = Variant(false);
    com::Call(Verbs_(), verb, 5, 9, Variant::ByRef(force));
    EXPECT_TRUE(force.IsNull()) << verb;
  }
  EXPECT_TRUE(Log("App.shell.msgbox").empty());
}

// The verbs do not wait on the manager's answer: a save or deletion it refused (and told the
// user about) refreshes, or answers through ForceUpdate, as one it did.
TEST_F(Verbs, TheRefreshDoesNotWaitOnTheManagersAnswer) {
  manage->On("GetNewEventExpense", [this](std::span<Variant>) { return Variant(record.get()); });
  manage->On("GetNewEventTask", [this](std::span<Variant>) { return Variant(record.get()); });
  for (const bool saved : {true, false}) {
    SCOPED_TRACE(saved);
    for (const char* member : {"UpdateEventExpense", "UpdateEventTask", "UpdateEventParticipant", "DeleteEventExpense",
                               "DeleteEventTask", "DeleteEventParticipant"})
      manage->On(member, [saved](std::span<Variant>) { return Variant(saved); });
    Variant force;
    com::Call(Verbs_(), "AddEventExpense", 5, Variant::ByRef(force));
    EXPECT_EQ(force.vt(), com::VT_BOOL);
    EXPECT_TRUE(force.ToBool());
    com::Call(Verbs_(), "AddEventTask", 5, Variant::ByRef(force));
    EXPECT_TRUE(force.ToBool());
    com::Call(Verbs_(), "EditEventParticipant", 5, 9, Variant::ByRef(force));
    EXPECT_EQ(force.vt(), com::VT_BOOL);
    EXPECT_FALSE(force.ToBool());
    force = Variant();
    com::Call(Verbs_(), "DeleteEventParticipant", 5, 9, Variant::ByRef(force));
    EXPECT_EQ(force.vt(), com::VT_BOOL);
    EXPECT_FALSE(force.ToBool());
    app->Log().clear();
    com::Call(Verbs_(), "EditEventExpense", 5, 9);
    com::Call(Verbs_(), "CompleteEventTask", 5, 9);
    com::Call(Verbs_(), "DeleteEventTask", 5, 9);
    EXPECT_EQ(Refreshes(), 3);
  }
  // A cancelled dialog saves nothing.
  answer = false;
  Variant force;
  com::Call(Verbs_(), "AddEventExpense", 5, Variant::ByRef(force));
  EXPECT_FALSE(force.ToBool());
  EXPECT_EQ(manage->CallsOf("UpdateEventExpense").size(), 4u);
  // A deletion the user declines changes nothing.
  promptAnswer = 7;
  com::Call(Verbs_(), "DeleteEventExpense", 5, 9);
  EXPECT_TRUE(manage->CallsOf("DeleteEventExpense").empty());
}

// An activity is deleted only on Yes to its question, and the pages refreshed then; whatever the
// manager answers. Any other answer deletes and refreshes nothing.
TEST_F(Verbs, AnActivityIsDeletedOnlyOnYesToItsQuestion) {
  const struct {
    std::int32_t answer;
    bool managerAnswer;
    bool deleted;
  } cases[] = {{6, true, true}, {6, false, true}, {7, true, false}, {2, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    app->Log().clear(), manage->calls.clear(), locks.clear();
    promptAnswer = c.answer;
    manage->On("DeleteEventActivity", [&](std::span<Variant>) { return Variant(c.managerAnswer); });
    com::Call(Verbs_(), "DeleteEventActivity", 5, 9);
    EXPECT_EQ(locks, (std::vector<std::string>{"event 5"}));
    EXPECT_EQ(Log("App.shell.msgprompt"),
              (std::vector<std::string>{"App.shell.msgprompt(Are you sure you want to delete this event activity?, 4, "
                                        "Delete Activity)"}));
    EXPECT_EQ(manage->CallsOf("DeleteEventActivity"),
              c.deleted ? std::vector<std::string>{"DeleteEventActivity(5, 9)"} : std::vector<std::string>{});
    EXPECT_EQ(Refreshes(), c.deleted ? 1 : 0);
  }
}

// Adding one participant: the event and the donor are asked for only when not given, in that
// order, and the event's lock is taken once the event is known (a cancelled find takes none).
// The add dialog gets a list of the one new participant under its donor's id; the event opens on
// its participants tab only when asked and the dialog completed.
TEST_F(Verbs, AParticipantIsAddedToTheEventAndDonorFoundOrGiven) {
  OfferDonorDialog(7);
  Variant handed;  // the list the add dialog's page receives
  const auto viewed = [&] { return services->Child("Events")->CallsOf("ViewEvent"); };
  const struct {
    std::int32_t event, donor;
    bool navigate, found, chosen, added;
    std::vector<std::string> dialogs, locks;
    bool force;
  } cases[] = {
      {0, 0, false, true, true, true, {"findevent", "getdonor", "addeventparticipant"}, {"event 12"}, true},
      {5, 7, true, true, true, true, {"addeventparticipant"}, {"event 5"}, true},
      {5, 7, true, true, true, false, {"addeventparticipant"}, {"event 5"}, false},
      {0, 7, false, false, true, true, {"findevent"}, {}, false},
      {5, 0, false, true, false, true, {"getdonor"}, {"event 5"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.event) + " " + std::to_string(c.donor) + " " + std::to_string(c.added));
    shown.clear(), locks.clear(), handed = Variant();
    participants->calls.clear();
    services->Child("Events")->calls.clear();
    donorChosen = c.chosen;
    Variant force(true);
    page = [&, found = c.found, added = c.added] {
      if (shown.back() == "findevent") {
        dialog->clipboard->SetValue("eventid", Variant(12));
        dialog->SetReturnValue(Variant(found));
      }
      if (shown.back() == "addeventparticipant") {
        handed = dialog->Clip("eventparticipants");
        dialog->SetReturnValue(Variant(added));
      }
    };
    com::Call(Verbs_(), "AddEventParticipant", c.event, Variant::ByRef(force), c.donor, c.navigate);
    EXPECT_EQ(shown, c.dialogs);
    EXPECT_EQ(locks, c.locks);
    EXPECT_EQ(force.vt(), com::VT_BOOL);
    EXPECT_EQ(force.ToBool(), c.force);
    if (c.dialogs.back() != "addeventparticipant") continue;
    const std::int32_t event = c.event ? c.event : 12;
    EXPECT_EQ(handed.RawDispatch(), participants.get());
    EXPECT_EQ(participants->calls, (std::vector<std::string>{"Add(<object>, 7)"}));
    EXPECT_EQ(participant->Stored("FKEventId").ToInt32(), event);
    EXPECT_EQ(viewed(), c.navigate && c.added ? std::vector<std::string>{"ViewEvent(5, events_participants)"}
                                              : std::vector<std::string>{});
  }
}

// Deleting one participant asks by the donor's name when the donor loads with one, else without a
// name; No changes nothing (ForceUpdate Null), Yes deletes through the manager (false). A
// participant another user removed is told under "Request Is Not Valid" (true); a reservation for
// it, or a view of its donor, then refreshes the pages. A cancelled edit saves nothing.
TEST_F(Verbs, AParticipantIsDeletedAfterAQuestionByItsDonorsName) {
  record->Set("FKdonorId", Variant(42));
  record->Set("FKEventId", Variant(5));
  auto donor = com::MakeObject<Fake>("Donor");
  Variant loaded;  // what GetDonor answers; Empty: it fails
  app->Child("Modules")->Child("donor")->Child("DonorManage")->On("GetDonor", [&](std::span<Variant>) {
    if (loaded.IsEmpty()) com::Raise(5, "DonorManage", "No such donor");
    return loaded;
  });
  const struct {
    const char* display;  // nullptr: the donor does not load
    std::int32_t answer;
    const char* question;
    bool deleted;
  } cases[] = {
      {"Ann Lee", 6, "Are you sure you want to remove Ann Lee from the participant list?", true},
      {"Ann Lee", 7, "Are you sure you want to remove Ann Lee from the participant list?", false},
      {"", 6, "Are you sure you want to delete this event participant?", true},
      {nullptr, 6, "Are you sure you want to delete this event participant?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    app->Log().clear();
    manage->calls.clear();
    donor->Set("Display", Variant(c.display ? c.display : ""));
    loaded = c.display ? Variant(donor.get()) : Variant();
    promptAnswer = c.answer;
    Variant force(true);
    com::Call(Verbs_(), "DeleteEventParticipant", 5, 9, Variant::ByRef(force));
    EXPECT_EQ(Log("App.shell.msgprompt"),
              (std::vector<std::string>{"App.shell.msgprompt(" + std::string(c.question) + ", 4, Delete Participant)"}));
    EXPECT_EQ(manage->CallsOf("DeleteEventParticipant"),
              c.deleted ? std::vector<std::string>{"DeleteEventParticipant(5, 9)"} : std::vector<std::string>{});
    EXPECT_EQ(force.IsNull(), !c.deleted);
    EXPECT_EQ(force.vt() == com::VT_BOOL && !force.ToBool(), c.deleted);
  }
  // A cancelled edit: nothing saved, nothing to reload.
  answer = false;
  Variant force(true);
  com::Call(Verbs_(), "EditEventParticipant", 5, 9, Variant::ByRef(force));
  EXPECT_TRUE(force.IsNull());
  EXPECT_TRUE(manage->CallsOf("UpdateEventParticipant").empty());
  // The donor's page, by the participant's donor.
  com::Call(Verbs_(), "ViewEventParticipantDonor", 9);
  EXPECT_EQ(Log("App.shell.navigate"), (std::vector<std::string>{"App.shell.navigate(quorvane://donor/details-donor?id=42)"}));
  // Removed meanwhile by another user.
  valid = false;
  reason = "The event participant no longer exists.</br></br>The request to Delete the event participant is no longer valid.";
  const std::string told = "App.shell.msgbox(The event participant no longer exists.\r\n\r\nThe request to Delete the event "
                           "participant is no longer valid.\r\nClick OK to continue., Request Is Not Valid)";
  for (const char* verb : {"EditEventParticipant", "DeleteEventParticipant"}) {
    SCOPED_TRACE(verb);
    app->Log().clear();
    force = Variant();
    com::Call(Verbs_(), verb, 5, 9, Variant::ByRef(force));
    EXPECT_EQ(Log("App.shell.msgbox"), (std::vector<std::string>{told}));
    EXPECT_TRUE(force.ToBool());
    EXPECT_EQ(Refreshes(), 0);
  }
  for (const char* verb : {"AddEventParticipantReservation", "ViewEventParticipantDonor"}) {
    SCOPED_TRACE(verb);
    app->Log().clear(), locks.clear();
    com::Call(Verbs_(), verb, 9);
    EXPECT_EQ(Log("App.shell.msgbox"), (std::vector<std::string>{told}));
    EXPECT_EQ(Refreshes(), 1);
    EXPECT_TRUE(locks.empty());
    EXPECT_TRUE(Log("App.shell.navigate").empty());
  }
}

// A task added without an event first finds the event, then refreshes the pages itself and
// leaves ForceUpdate false; the expense and task dialogs tell adding from editing by Action
// alone; completing asks nothing and saves the task marked completed.
TEST_F(Verbs, ATaskIsAddedToTheEventFoundAndCompletedWithoutAQuestion) {
  manage->On("GetNewEventTask", [this](std::span<Variant>) { return Variant(record.get()); });
  manage->On("GetNewEventExpense", [this](std::span<Variant>) { return Variant(record.get()); });
  std::vector<std::string> seen;  // each dialog's title and action as the page receives them
  page = [&] {
    seen.push_back(dialog->Clip("title").ToDisplayString() + "|" + dialog->Clip("action").ToDisplayString());
    dialog->clipboard->SetValue("eventid", Variant(12));
  };
  Variant force(true);
  com::Call(Verbs_(), "AddEventTask", 0, Variant::ByRef(force));
  EXPECT_EQ(shown, (std::vector<std::string>{"findevent", "editeventtask"}));
  EXPECT_EQ(seen[0].substr(0, 11), "Add a Task|");
  EXPECT_EQ(seen[1], "|add");
  EXPECT_EQ(manage->CallsOf("GetNewEventTask"), (std::vector<std::string>{"GetNewEventTask(12)"}));
  EXPECT_FALSE(force.ToBool());
  EXPECT_EQ(Refreshes(), 1);
  // The expense dialog: one key for adding and editing.
  shown.clear(), seen.clear();
  com::Call(Verbs_(), "AddEventExpense", 5, Variant::ByRef(force));
  com::Call(Verbs_(), "EditEventExpense", 5, 9);
  EXPECT_EQ(shown, (std::vector<std::string>{"editeventexpense", "editeventexpense"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"|add", "|edit"}));
  // Completing: the check with its action code, no dialog, no question, the task saved.
  shown.clear(), checks.clear();
  app->Log().clear();
  com::Call(Verbs_(), "CompleteEventTask", 5, 9);
  EXPECT_EQ(checks, (std::vector<std::string>{"IsValidEventTaskAction 9 7"}));
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(Log("App.shell.msgprompt").empty());
  EXPECT_TRUE(record->Stored("Completed").ToBool());
  EXPECT_EQ(manage->CallsOf("UpdateEventTask").size(), 2u);
  EXPECT_EQ(Refreshes(), 1);
}

TEST_F(Verbs, ValuesInAddressesAreEncodedAndTheFilterHoldsTheDonorsName) {
  Variant type{std::string("a&b c")};
  com::Call(Verbs_(), "EditEvent", 5, Variant::ByRef(type));
  auto activities = com::MakeObject<Fake>("Activities");
  activities->Set("Count", Variant(1));
  manage->On("GetEventActivities", [&](std::span<Variant>) { return Variant(activities.get()); });
  Variant none = Variant::Missing();
  com::Call(Verbs_(), "CreateEventReservation", 5, Variant::ByRef(none), std::string("tab&x=1"));
  com::Call(Verbs_(), "AddEventActivity", 5, std::string("a&b"));
  EXPECT_EQ(Log("App.shell.navigate"),
            (std::vector<std::string>{"App.shell.navigate(quorvane://events/event-fulledit?id=5&action=edit&actiontype=a%26b%20c)",
                                      "App.shell.navigate(quorvane://events/eventreservation-fulledit?action=new&eventid=5&tabname=tab%26x%3D1)",
                                      "App.shell.navigate(quorvane://events/eventactivity-fulledit?action=new&persist=eventactivity&tabname=a%26b)"}));
  // The donor's name goes into the reservation list's filter as it is, trimmed.
  auto donor = com::MakeObject<Fake>("Donor");
  donor->Set("Display", Variant("  Ann ~ 100% & Co "));
  app->Child("Modules")->Child("donor")->Child("DonorManage")->On("GetSmallDonor", [&](std::span<Variant>) {
    return Variant(donor.get());
  });
  com::Call(Verbs_(), "ViewEvent", 5, std::string(" events_reservations "), 42);
  EXPECT_EQ(Log("App.document.preferences="),
            (std::vector<std::string>{"App.document.preferences=events, reservation-list-filter-5, name~Ann ~ 100% & Co",
                                      "App.document.preferences=events, reservation-list-sortby-5, date"}));
  EXPECT_EQ(app->Child("Session")->Calls("App.session.value=tabname"),
            (std::vector<std::string>{"App.session.value=tabname, events_reservations"}));
  EXPECT_EQ(Log("App.shell.navigate").back(), "App.shell.navigate(quorvane://events/event-details?id=5, True)");
}

// The details page opens on the tab given, trimmed; only the reservations tab, written in small
// letters, with a donor that is found filters its list. A view refused, a new event without an
// object and a find that chose an event write nothing they were not given.
TEST_F(Verbs, TheEventPagesOpenWithOnlyWhatTheVerbWasGiven) {
  auto donor = com::MakeObject<Fake>("Donor");
  donor->Set("Display", Variant("Ann Lee"));
  app->Child("Modules")->Child("donor")->Child("DonorManage")->On("GetSmallDonor", [&](std::span<Variant> a) {
    return a[0].Deref().ToInt32() == 42 ? Variant(donor.get()) : Variant(static_cast<com::IDispatch*>(nullptr));
  });
  const auto session = [&](const std::string& name) { return app->Child("Session")->Calls("App.session.value=" + name); };
  const struct {
    const char* tab;
    std::int32_t donor;
    const char* tabWritten;  // nullptr: "tabname" not written
    bool filtered;
  } cases[] = {
      {"events_reservations", 42, "events_reservations", true},
      {"Events_Reservations", 42, "Events_Reservations", false},
      {"events_reservations", 0, "events_reservations", false},
      {"events_reservations", 43, "events_reservations", false},  // the donor is gone
      {"  ", 42, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tab) + " " + std::to_string(c.donor));
    app->Log().clear();
    com::Call(Verbs_(), "ViewEvent", 5, std::string(c.tab), c.donor);
    EXPECT_EQ(session("tabname"),
              c.tabWritten ? std::vector<std::string>{std::string("App.session.value=tabname, ") + c.tabWritten}
                           : std::vector<std::string>{});
    EXPECT_EQ(Log("App.document.preferences=").size(), c.filtered ? 2u : 0u);
    EXPECT_EQ(session("eventdetailsparticipants-").size(), 3u);
    EXPECT_EQ(Log("App.shell.navigate"), (std::vector<std::string>{"App.shell.navigate(quorvane://events/event-details?id=5, True)"}));
  }
  // A view of an event that is gone writes none of the page's values.
  app->Log().clear();
  valid = false;
  reason = "The event no longer exists.";
  com::Call(Verbs_(), "ViewEvent", 5, std::string("events_reservations"), 42);
  EXPECT_TRUE(session("").empty());
  EXPECT_TRUE(Log("App.shell.navigate").empty());
  valid = true;
  // A new event without an object leaves the session's "event" as it was.
  app->Log().clear();
  com::Call(Verbs_(), "CreateEvent");
  EXPECT_TRUE(session("event").empty());
  EXPECT_EQ(Log("App.shell.navigate"), (std::vector<std::string>{"App.shell.navigate(quorvane://events/event-fulledit?action=new)"}));
  // The event found opens on its details page, with no tab and no donor.
  app->Log().clear();
  page = [&] { dialog->clipboard->SetValue("eventid", Variant(12)); };
  com::Call(Verbs_(), "FindEvent");
  EXPECT_TRUE(session("tabname").empty());
  EXPECT_TRUE(Log("App.document.preferences=").empty());
  EXPECT_EQ(Log("App.shell.navigate"), (std::vector<std::string>{"App.shell.navigate(quorvane://events/event-details?id=12, True)"}));
}

// A copy goes on to the copy's editing only when its page confirmed with the new event's id; a
// page that confirmed without leaving one (the id reads 0) or was cancelled opens nothing.
TEST_F(Verbs, ACopyIsOpenedForEditingOnlyWithTheIdThePageLeft) {
  auto event = com::MakeObject<cEvent>();
  manage->On("GetEvent", [&](std::span<Variant>) { return Variant(event.get()); });
  const struct {
    bool confirmed;
    Variant newId;  // Empty: the page leaves no id
    const char* opened;
  } cases[] = {
      {true, Variant(), nullptr},
      {false, Variant("12"), nullptr},
      {true, Variant("12"), "App.shell.navigate(quorvane://events/event-fulledit?id=12&action=edit&actiontype=copy)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newId.ToDisplayString() + (c.confirmed ? " confirmed" : " cancelled"));
    app->Log().clear();
    answer = c.confirmed;
    page = [&] {
      EXPECT_EQ(dialog->Clip("EventInfo").RawDispatch(), event.get());
      if (!c.newId.IsEmpty()) dialog->clipboard->SetValue("event-copy-newid", c.newId);
    };
    com::Call(Verbs_(), "CopyEvent", 5);
    EXPECT_EQ(Log("App.shell.navigate"), c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
  }
}

// The list of events opens in the window; a new event handed over is stored for its page, which
// replaces the calling dialog when the verb is asked from one.
TEST_F(Verbs, TheListAndANewEventsPageOpenInTheWindowOrReplaceTheDialog) {
  com::Call(Verbs_(), "ManageEvents");
  EXPECT_EQ(Log("App.shell.navigate"), (std::vector<std::string>{"App.shell.navigate(quorvane://events/events-view, True)"}));
  std::vector<std::string> closedOnto;
  auto caller = com::MakeObject<Fake>("Page");
  caller->On("OnDialogClose", [&](std::span<Variant> a) {
    closedOnto.push_back(a[0].Deref().ToString());
    a[1].Deref() = Variant(false);
    return Variant();
  });
  dialog->SetHandler(caller.get());
  auto event = com::MakeObject<cEvent>();
  Variant handed(event.get());
  app->Log().clear();
  com::Call(Verbs_(), "CreateEvent", Variant::ByRef(handed), true);
  EXPECT_EQ(closedOnto, (std::vector<std::string>{"quorvane://events/event-fulledit?action=new&persist=event"}));
  EXPECT_TRUE(Log("App.shell.navigate").empty());
  // The caller's object itself, which the page then edits.
  EXPECT_EQ(app->Child("Session")->Calls("App.session.value=event").size(), 1u);
  EXPECT_EQ(app->Child("Session")->Stored("Value").RawDispatch(), event.get());
}

// The add, delete and find dialogs: each opens with what its verb gives it, and only a completed
// one refreshes the pages (add, delete) or opens the event found (find); a cancelled one changes
// nothing, and neither does a cancelled copy.
TEST_F(Verbs, TheEventDialogsActOnlyWhenCompleted) {
  auto fresh = com::MakeObject<cEvent>(), stored = com::MakeObject<cEvent>();
  manage->On("GetNewEvent", [&](std::span<Variant>) { return Variant(fresh.get()); });
  manage->On("GetEvent", [&](std::span<Variant>) { return Variant(stored.get()); });
  std::map<std::string, std::string> seen;
  page = [&] {
    for (const char* name : {"title", "heading", "description", "eventid"})
      if (Variant v = dialog->Clip(name); !v.IsMissing()) seen[name] = v.ToDisplayString();
    if (dialog->Clip("EventInfo").RawDispatch() == fresh.get()) seen["EventInfo"] = "new";
    dialog->clipboard->SetValue("eventid", Variant(12));
  };
  const struct {
    const char* verb;
    std::vector<Variant> args;
    const char* dialogKey;
    std::vector<std::string> lockAndCheck;  // a completed find adds the view's check of the event found
    std::map<std::string, std::string> given;
    int refreshes;       // when completed
    const char* opened;  // when completed
  } cases[] = {
      {"AddEvent", {}, "addevent", {}, {{"title", "Add an Event"}, {"heading", "Add an Event"},
                                        {"description", "Add an event by providing some information."}, {"EventInfo", "new"}},
       1, nullptr},
      {"DeleteEvent", {Variant(5)}, "deleteevent", {"event 5", "IsValidEventAction 5 4"}, {{"eventid", "5"}}, 1, nullptr},
      {"FindEvent", {}, "findevent", {}, {{"title", "Find an Event"}}, 0,
       "App.shell.navigate(quorvane://events/event-details?id=12, True)"},
      {"CopyEvent", {Variant(5)}, "copyevent", {"event 5", "IsValidEventAction 5 10"}, {}, 0, nullptr},
  };
  for (const auto& c : cases)
    for (const bool completed : {false, true}) {
      if (std::string(c.verb) == "CopyEvent" && completed) continue;  // a copy's editing is shown above
      SCOPED_TRACE(std::string(c.verb) + (completed ? " completed" : " cancelled"));
      app->Log().clear(), locks.clear(), checks.clear(), shown.clear(), seen.clear();
      answer = completed;
      Call(Verbs_(), {c.verb, c.args});
      EXPECT_EQ(shown, (std::vector<std::string>{c.dialogKey}));
      std::vector<std::string> frame = locks, expected = c.lockAndCheck;
      frame.insert(frame.end(), checks.begin(), checks.end());
      if (c.opened && completed) expected.push_back("IsValidEventAction 12 3");
      EXPECT_EQ(frame, expected);
      for (const auto& [name, want] : c.given) EXPECT_EQ(seen[name], want) << name;
      EXPECT_EQ(Refreshes(), completed ? c.refreshes : 0);
      EXPECT_EQ(Log("App.shell.navigate"),
                completed && c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    }
}

// A report verb opens the report of its key from the add-in's report folder for the event it was
// given, or first asks for the event with the find dialog under its own title; a cancelled find
// opens nothing. The verb neither checks nor reads the event: an event that is gone (12) goes to
// the report as it is, and the address carries the key, the folder and the id only.
TEST_F(Verbs, AReportVerbOpensItsReportForTheEventGivenOrChosen) {
  app->Child("Modules")->Child("Benivo")->Child("Reports")->On("GetReportTaskString", [](std::span<Variant> a) {
    EXPECT_EQ(a.size(), 3u);
    return Variant("report:" + a[0].Deref().ToString() + "|" + a[1].Deref().ToString() + "|" + a[2].Deref().ToString());
  });
  const std::string folder = "|/opt/benivo/Modules/BVEvents/Cache/Reports|";
  com::Call(Verbs_(), "ShowSummaryReport", 7);
  EXPECT_TRUE(shown.empty());
  std::string title;
  page = [&] {
    title = dialog->Clip("title").ToString();
    dialog->clipboard->SetValue("eventid", Variant(12));
  };
  com::Call(Verbs_(), "ShowParticipantReport");
  EXPECT_EQ(title, "Show Event Participant List");
  answer = false;
  com::Call(Verbs_(), "ShowReservationReport");
  EXPECT_EQ(shown, (std::vector<std::string>{"findevent", "findevent"}));
  EXPECT_EQ(Log("App.shell.navigate"),
            (std::vector<std::string>{"App.shell.navigate(report:events-event-summary" + folder + "7)",
                                      "App.shell.navigate(report:events-event-participant-list" + folder + "12)"}));
  EXPECT_TRUE(manage->calls.empty()) << manage->calls.front();
  EXPECT_TRUE(checks.empty());
}

// The mailing finds its event first when it has none (a cancelled find ends it), then hands the
// mailing dialog's answers and its invitation groups to the manager and refreshes; a mailing
// dialog that is not completed starts nothing.
TEST_F(Verbs, AMailingGoesToTheManagerWithTheDialogsAnswers) {
  auto groups = com::MakeObject<Fake>("Groups");
  services->Child("ListManage")->On("GetEventInvitationGroups", [&](std::span<Variant>) { return Variant(groups.get()); });
  std::vector<std::string> started;
  manage->On("StartEventMailingProcess", [&](std::span<Variant> a) {
    std::string line;
    for (std::size_t i = 0; i < a.size(); ++i)
      line += (i ? "|" : "") + (i == 3 ? std::string(a[i].Deref().RawDispatch() == groups.get() ? "groups" : "other")
                                       : a[i].Deref().ToDisplayString());
    started.push_back(line);
    return Variant();
  });
  std::vector<std::string> finds;
  page = [&] {
    if (shown.back() == "findevent") {
      finds.push_back(dialog->Clip("title").ToDisplayString() + "|" + dialog->Clip("heading").ToDisplayString());
      dialog->clipboard->SetValue("eventid", Variant(7));
      return;
    }
    EXPECT_EQ(dialog->Clip("eventid").ToInt32(), 7);
    for (const auto& [name, value] : std::vector<std::pair<const char*, Variant>>{
             {"choice", Variant("2")}, {"participantstatuses", Variant("1,3")}, {"reservationsponsorship", Variant(true)},
             {"reservationnonsponsorship", Variant(false)}, {"activityids", Variant("~4~")}})
      dialog->clipboard->SetValue(name, value);
  };
  answer = false;
  com::Call(Verbs_(), "SendEventMailing");
  EXPECT_EQ(shown, (std::vector<std::string>{"findevent"}));
  EXPECT_EQ(finds, (std::vector<std::string>{"Send Event Mailing|Select an Event for the Mailing"}));
  com::Call(Verbs_(), "SendEventMailing", 7);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(Refreshes(), 0);
  answer = true;
  shown.clear();
  com::Call(Verbs_(), "SendEventMailing");
  EXPECT_EQ(shown, (std::vector<std::string>{"findevent", "sendeventmailing"}));
  EXPECT_EQ(started, (std::vector<std::string>{"7|2|1,3|groups|True|False|~4~"}));
  EXPECT_EQ(Refreshes(), 1);
}

// "Add a payment" in a reservation's payments starts the gift wizard on the reservation's donor:
// the wizard finds the donor, its kind, the reservation and the way back in the dialog's store,
// in that order, and nothing else (no amount, whatever the reservation still owes).
TEST_F(Verbs, AReservationsPaymentStartsTheWizardOnTheReservationsDonor) {
  const auto money = [](std::int64_t dollars) { return com::Currency{dollars * com::Currency::kScale}; };
  BookReservation(9, 3);
  // One booked line of 300.
  auto lines = com::MakeObject<cEventReservationActivities>();
  auto line = com::MakeObject<cEventReservationActivity>();
  line->Put("Price", Variant(money(300)));
  line->Put("Quantity", Variant(1));
  lines->Append(Variant(line.get()));
  manage->On("GetEventReservationActivities", [&](std::span<Variant>) { return Variant(lines.get()); });
  auto donor = com::MakeObject<Fake>("Donor");
  donor->Set("EntityType", Variant(0));
  app->Child("Modules")->Child("Donor")->Child("DonorManage")->On("GetDonor", [&](std::span<Variant>) { return Variant(donor.get()); });
  std::vector<std::string> stored;
  int started = 0;
  app->Child("Modules")->Child("Donation")->Child("Donations")->Child("Wizards")->On("StartDonationWizard", [&](std::span<Variant>) {
    ++started;
    stored = dialog->clipboard->LogText();
    return Variant();
  });
  dialog->clipboard->logStores = true;
  page = [&] {
    dialog->clipboard->SetValue("returnaction", Variant("addpayment"));
    dialog->clipboard->log.clear();
  };
  for (const std::int64_t paid : {0, 100, 300}) {
    SCOPED_TRACE(std::to_string(paid) + " paid of 300");
    booking->Put("AmountPaid", Variant(money(paid)));
    ASSERT_EQ(com::Get(com::Get(Variant(booking.get()), "Activities"), "TotalExpected").ToCurrency(), money(300));
    started = 0;
    stored.clear();
    com::Call(Verbs_(), "EditEventReservationPayments", 5, 9);
    ASSERT_EQ(started, 1);
    EXPECT_EQ(stored, (std::vector<std::string>{"donorid=3", "donor-entitytype=0", "donation-reservationId=9",
                                                "donation-return-to-caller=true"}));
  }
  // The payment's step takes the event's lock (the payments dialog takes none) and starts the
  // wizard under another user's lock as well.
  heldByAnother = true;
  locks.clear();
  started = 0;
  com::Call(Verbs_(), "EditEventReservationPayments", 5, 9);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(locks, (std::vector<std::string>{"event 5"}));
}

// The payments page asks for a payment only by "addpayment" as written, blanks around it aside;
// the verb itself never refreshes. A reservation whose donor is gone is told, refreshes and
// leaves the dialog's store as it was.
TEST_F(Verbs, APaymentIsAskedForByItsWordAndADonorGoneStartsNothing) {
  BookReservation(9, 3);
  auto donor = com::MakeObject<Fake>("Donor");
  Variant found(donor.get());
  app->Child("Modules")->Child("Donor")->Child("DonorManage")->On("GetDonor", [&](std::span<Variant>) { return found; });
  int started = 0;
  app->Child("Modules")->Child("Donation")->Child("Donations")->Child("Wizards")->On("StartDonationWizard", [&](std::span<Variant>) {
    ++started;
    return Variant();
  });
  std::string action;
  page = [&] { dialog->clipboard->SetValue("returnaction", Variant(action)); };
  const struct {
    const char* action;
    int started;
  } cases[] = {{"addpayment", 1}, {" addpayment ", 1}, {"AddPayment", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    action = c.action;
    started = 0;
    app->Log().clear();
    com::Call(Verbs_(), "EditEventReservationPayments", 5, 9);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(Refreshes(), 0);
  }
  found = Variant::Nothing();
  action = "addpayment";
  started = 0;
  app->Log().clear();
  dialog->clipboard->logStores = true;
  dialog->clipboard->log.clear();
  com::Call(Verbs_(), "EditEventReservationPayments", 5, 9);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(Log("App.shell.msgbox"),
            (std::vector<std::string>{"App.shell.msgbox(The donor no longer exists.\r\n\r\nThe request to add a payment for "
                                      "the donor is no longer valid.\r\nClick OK to continue., Request Is Not Valid)"}));
  EXPECT_EQ(Refreshes(), 1);
  // Only the payments dialog and its page stored anything: none of the wizard's values.
  ASSERT_FALSE(dialog->clipboard->log.empty());
  EXPECT_EQ(dialog->clipboard->LogText().back(), "returnaction=addpayment");
  for (const auto& store : dialog->clipboard->log)
    for (const char* wizard : {"donorid", "donor-entitytype", "donation-reservationId", "donation-return-to-caller"})
      EXPECT_NE(store.name, wizard);
}

// A new reservation: the event is found first when none is given (a cancelled find takes no
// lock), an event without activities is told before a donor is asked for, a donor is chosen when
// none is given and handed back to the caller, and the prepared reservation reaches its page.
TEST_F(Verbs, ANewReservationIsPreparedForTheEventAndDonorFoundOrGiven) {
  auto activities = com::MakeObject<Fake>("Activities");
  manage->On("GetEventActivities", [&](std::span<Variant>) { return Variant(activities.get()); });
  auto fresh = com::MakeObject<Fake>("Reservation");
  manage->On("GetNewEventReservation", [&](std::span<Variant>) { return Variant(fresh.get()); });
  auto donors = OfferDonorDialog(345);
  const std::string page12 = "App.shell.navigate(quorvane://events/eventreservation-fulledit?action=new&persist=eventreservation&eventid=12&tabname=)";
  const struct {
    std::int32_t event, donor, activities;
    bool found, chosen;
    std::vector<std::string> dialogs, locks;
    std::int32_t donorAfter;
    bool box;  // the event is told to have no activities
    bool prepared;
  } cases[] = {
      {0, 0, 1, false, true, {"findevent"}, {}, 0, false, false},
      {12, 0, 0, true, true, {}, {"event 12"}, 0, true, false},
      {12, 0, 1, true, false, {"getdonor"}, {"event 12"}, 0, false, false},
      {12, 0, 1, true, true, {"getdonor"}, {"event 12", "event 12"}, 345, false, true},
      {0, 7, 1, true, true, {"findevent"}, {"event 12", "event 12"}, 7, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.event) + " " + std::to_string(c.donor) + " " + std::to_string(c.chosen));
    shown.clear(), locks.clear(), app->Log().clear();
    manage->calls.clear();
    activities->Set("Count", Variant(c.activities));
    donorChosen = c.chosen;
    page = [&, found = c.found] {
      dialog->clipboard->SetValue("eventid", Variant(12));
      dialog->SetReturnValue(Variant(found));
    };
    Variant donor(c.donor);
    com::Call(Verbs_(), "AddEventReservation", c.event, Variant::ByRef(donor), std::string());
    EXPECT_EQ(shown, c.dialogs);
    EXPECT_EQ(locks, c.locks);
    EXPECT_EQ(donor.ToInt32(), c.donorAfter);
    const auto boxes = Log("App.shell.msgbox");
    const std::vector<std::string> told{"App.shell.msgbox(No activities have been added for this event.  You must add at "
                                        "least one activity for this event before you can add a reservation., No Event Activities)"};
    EXPECT_EQ(boxes, c.box ? told : std::vector<std::string>{});
    EXPECT_EQ(manage->CallsOf("GetNewEventReservation").size(), c.prepared ? 1u : 0u);
    EXPECT_EQ(Log("App.shell.navigate"), c.prepared ? std::vector<std::string>{page12} : std::vector<std::string>{});
    EXPECT_TRUE(Log("App.document.forceupdate").empty());
    if (!c.prepared) continue;
    EXPECT_EQ(fresh->Stored("FKdonorId").ToInt32(), c.donorAfter);
    const double date = fresh->Stored("ReservationDate").ToDate().days;
    EXPECT_EQ(date, std::floor(kit::Now().days));
  }
  // The donor dialog asks in the reservation's own words.
  EXPECT_EQ(donors->Stored("Title").ToString(), "Select Event Reservation Donor");
  EXPECT_EQ(donors->Stored("Heading").ToString(), "Find Event Reservation Donor");
  EXPECT_TRUE(donors->Stored("AllowNew").ToBool());
  EXPECT_TRUE(donors->Stored("ShowAll").ToBool());
  EXPECT_FALSE(donors->Stored("AllowAdvanced").ToBool());
}

// A new reservation for a donor given: a tab name that is not blank is kept for the page
// (trimmed) and goes on in the address as it was given (encoded); only the reservations tab, for
// a donor that is found, filters the event's reservation list on the donor and sorts it by date.
// A donor that is gone still gets the reservation prepared.
TEST_F(Verbs, ANewReservationForAGivenDonorKeepsItsTabAndFiltersTheReservationsOnTheDonor) {
  auto activities = com::MakeObject<Fake>("Activities");
  activities->Set("Count", Variant(1));
  manage->On("GetEventActivities", [&](std::span<Variant>) { return Variant(activities.get()); });
  auto fresh = com::MakeObject<Fake>("Reservation");
  manage->On("GetNewEventReservation", [&](std::span<Variant>) { return Variant(fresh.get()); });
  auto donor = com::MakeObject<Fake>("Donor");
  donor->Set("Display", Variant(" Ada Lovelace "));
  app->Child("Modules")->Child("donor")->Child("DonorManage")->On("GetSmallDonor", [&](std::span<Variant> a) {
    return a[0].Deref().ToInt32() == 345 ? Variant(donor.get()) : Variant(static_cast<com::IDispatch*>(nullptr));
  });
  const std::string page = "App.shell.navigate(quorvane://events/eventreservation-fulledit?action=new&persist=eventreservation&eventid=12&tabname=";
  const struct {
    const char* tab;
    std::int32_t donor;
    const char* tabWritten;  // nullptr: "tabname" not written
    bool filtered;
    const char* inAddress;
  } cases[] = {
      {" events_reservations ", 345, "events_reservations", true, "%20events_reservations%20"},
      {"events_participants", 345, "events_participants", false, "events_participants"},
      {"events_reservations", 346, "events_reservations", false, "events_reservations"},  // the donor is gone
      {"  ", 345, nullptr, false, "%20%20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("[") + c.tab + "] " + std::to_string(c.donor));
    app->Log().clear(), shown.clear();
    app->Child("Session")->Log().clear();
    Variant given(c.donor);
    com::Call(Verbs_(), "AddEventReservation", 12, Variant::ByRef(given), std::string(c.tab));
    EXPECT_TRUE(shown.empty()) << "no dialog for an event and a donor given";
    EXPECT_EQ(app->Child("Session")->Calls("App.session.value=tabname"),
              c.tabWritten ? std::vector<std::string>{std::string("App.session.value=tabname, ") + c.tabWritten}
                           : std::vector<std::string>{});
    const std::vector<std::string> filter{"App.document.preferences=events, reservation-list-filter-12, name~Ada Lovelace",
                                          "App.document.preferences=events, reservation-list-sortby-12, date"};
    EXPECT_EQ(Log("App.document.preferences="), c.filtered ? filter : std::vector<std::string>{});
    EXPECT_EQ(Log("App.shell.navigate"), (std::vector<std::string>{page + c.inAddress + ")"}));
    EXPECT_EQ(fresh->Stored("FKdonorId").ToInt32(), c.donor);
  }
}

// Opening the page for a new reservation: the activity check runs unless told not to, no
// reservation handed over means no persist key, and from a dialog the dialog is closed onto the
// page instead of the main window navigating.
TEST_F(Verbs, ANewReservationsPageOpensInTheWindowOrClosesTheDialogOntoIt) {
  auto activities = com::MakeObject<Fake>("Activities");
  activities->Set("Count", Variant(0));
  manage->On("GetEventActivities", [&](std::span<Variant>) { return Variant(activities.get()); });
  Variant none = Variant::Missing();
  com::Call(Verbs_(), "CreateEventReservation", 12, Variant::ByRef(none));
  EXPECT_EQ(Log("App.shell.msgbox").size(), 1u);
  EXPECT_TRUE(Log("App.shell.navigate").empty());
  activities->Set("Count", Variant(1));
  app->Log().clear();
  com::Call(Verbs_(), "CreateEventReservation", 12, Variant::ByRef(none));
  EXPECT_EQ(Log("App.shell.navigate"),
            (std::vector<std::string>{"App.shell.navigate(quorvane://events/eventreservation-fulledit?action=new&eventid=12&tabname=)"}));
  EXPECT_TRUE(app->Child("Session")->Calls("App.session.value=eventreservation").empty());
  // Told not to check, from a dialog: no activity asked for, the dialog closed, nothing navigated.
  activities->Set("Count", Variant(0));
  manage->calls.clear(), app->Log().clear();
  const int closes = dialog->closes;
  com::Call(Verbs_(), "CreateEventReservation", 12, Variant::ByRef(none), std::string(), false, true);
  EXPECT_TRUE(manage->CallsOf("GetEventActivities").empty());
  EXPECT_TRUE(Log("App.shell.msgbox").empty());
  EXPECT_TRUE(Log("App.shell.navigate").empty());
  EXPECT_EQ(dialog->closes, closes + 1);
}

// A booked activity added to a reservation held by its page: the dialog starts on a new one of
// the manager's, and a True answer appends the one the page left (the one handed in unless the
// page stored another) under the list's first free temporary key, marks the page and refreshes;
// a cancel changes nothing.
TEST_F(Verbs, AnAddedBookedActivityIsTheOneThePageLeft) {
  auto reservation = com::MakeObject<Fake>("Reservation");
  reservation->Set("Id", Variant(0)).Set("FKEventId", Variant(5));
  auto activities = com::MakeObject<cEventReservationActivities>();
  reservation->Set("Activities", Variant(activities.get()));
  auto fresh = com::MakeObject<cEventReservationActivity>(), other = com::MakeObject<cEventReservationActivity>();
  manage->On("GetNewEventReservationActivity", [&](std::span<Variant>) { return Variant(fresh.get()); });
  Variant handed;
  page = [&] { handed = dialog->Clip("eventreservationactivity"); };
  com::Call(Verbs_(), "AddEventReservationActivity", Variant(reservation.get()));
  EXPECT_EQ(handed.RawDispatch(), fresh.get());
  page = [&] { dialog->clipboard->SetValueRef("eventreservationactivity", Variant(other.get())); };
  com::Call(Verbs_(), "AddEventReservationActivity", Variant(reservation.get()));
  const auto added = [&] {
    std::vector<com::IDispatch*> out;
    for (const Variant& item : activities->View()) out.push_back(item.RawDispatch());
    return out;
  };
  EXPECT_EQ(added(), (std::vector<com::IDispatch*>{fresh.get(), other.get()}));
  EXPECT_EQ(fresh->Int("Id"), -1);
  EXPECT_EQ(other->Int("Id"), -2);
  EXPECT_EQ(com::Call(Variant(activities.get()), "ItemByKey", -2).RawDispatch(), other.get());
  EXPECT_EQ(Log("App.shell.page.setmodified").size(), 2u);
  EXPECT_EQ(Refreshes(), 2);
  answer = false;
  com::Call(Verbs_(), "AddEventReservationActivity", Variant(reservation.get()));
  EXPECT_EQ(added().size(), 2u);
  EXPECT_EQ(Refreshes(), 2);
}

// The edit works on the booked activity in the list itself and the removal asks nothing and keeps
// the removed one among the list's deleted items; both mark the page and refresh, a cancelled
// edit neither, and a removal the check refuses removes nothing.
TEST_F(Verbs, AnEditedOrRemovedBookedActivityStaysInItsListOrGoesWithoutAQuestion) {
  auto reservation = com::MakeObject<Fake>("Reservation");
  reservation->Set("Id", Variant(0)).Set("FKEventId", Variant(5));
  auto activities = com::MakeObject<cEventReservationActivities>();
  reservation->Set("Activities", Variant(activities.get()));
  auto booked = com::MakeObject<cEventReservationActivity>(), second = com::MakeObject<cEventReservationActivity>();
  for (const auto& a : {booked, second}) {
    Variant key(std::int32_t{0});
    activities->Add(Variant(a.get()), key);
  }
  const auto keyed = [&](std::int32_t key) { return com::Call(Variant(activities.get()), "ItemByKey", key).RawDispatch(); };
  Variant handed;
  page = [&] { handed = dialog->Clip("eventreservationactivity"); };
  com::Call(Verbs_(), "EditEventReservationActivity", Variant(booked.get()), Variant(reservation.get()));
  EXPECT_EQ(handed.RawDispatch(), booked.get());
  EXPECT_EQ(shown, (std::vector<std::string>{"editeventreservationactivity"}));
  EXPECT_EQ(activities->Count(), 2);
  EXPECT_EQ(keyed(-1), booked.get());
  EXPECT_EQ(keyed(-2), second.get());
  EXPECT_EQ(Log("App.shell.page.setmodified").size(), 1u);
  EXPECT_EQ(Refreshes(), 1);

  answer = false;
  com::Call(Verbs_(), "EditEventReservationActivity", Variant(booked.get()), Variant(reservation.get()));
  EXPECT_EQ(Log("App.shell.page.setmodified").size(), 1u);
  EXPECT_EQ(Refreshes(), 1);

  page = nullptr;
  com::Call(Verbs_(), "DeleteEventReservationActivity", Variant(-2), Variant(reservation.get()));
  EXPECT_EQ(activities->Count(), 1);
  ASSERT_EQ(activities->DeletedItems()->Count(), 1u);
  EXPECT_EQ(activities->DeletedItems()->Item(std::size_t{1}).RawDispatch(), second.get());
  EXPECT_TRUE(Log("App.shell.msgprompt").empty());
  EXPECT_EQ(shown.size(), 2u);  // no dialog for the removal
  EXPECT_EQ(Log("App.shell.page.setmodified").size(), 2u);
  EXPECT_EQ(Refreshes(), 2);
  EXPECT_EQ(checks, (std::vector<std::string>(3, "IsValidEventReservationAction 0 6")));

  valid = false;
  com::Call(Verbs_(), "DeleteEventReservationActivity", Variant(-1), Variant(reservation.get()));
  EXPECT_EQ(activities->Count(), 1);
  EXPECT_EQ(Log("App.shell.page.setmodified").size(), 2u);
}

// An activity with the fields Meal (a list) and Seat; the field dialog's page renames or retypes Meal.
class ReservationFields : public Verbs {
 protected:
  void SetUp() override {
    Verbs::SetUp();
    app->Log().clear();
    activity = com::MakeObject<cEventActivity>();
    for (const char* name : {"Meal", "Seat"}) {
      auto field = com::MakeObject<cEventActivityReservationField>();
      com::Put(Variant(field.get()), "Name", name);
      com::Put(Variant(field.get()), "FieldType", 2);
      com::Call(com::Get(Variant(activity.get()), "ReservationFields"), "Add", Variant(field.get()), std::string(name));
    }
    meal = com::Call(com::Get(Variant(activity.get()), "ReservationFields"), "Item", 1);
  }
  std::vector<std::string> Keys() {
    std::vector<std::string> out;
    const Variant fields = com::Get(Variant(activity.get()), "ReservationFields");
    for (const char* key : {"Meal", "Seat", "Main", "Dinner"})
      try {
        out.push_back(std::string(key) + "=" + com::Get(com::Call(fields, "Item", std::string(key)), "Name").ToString());
      } catch (const com::ComError&) {
      }
    return out;
  }
  com::ComPtr<cEventActivity> activity = com::MakeObject<cEventActivity>();
  Variant meal;
};

// A copy is a new activity of the event given, named "Copy of " and the source's name, with the
// source's values and its reservation fields in their order, list items included; the source is
// left as it was and the copy goes to the full-edit page as a new one. A copy of the copy is
// named once more; an activity added without a tab name ends its address with an empty one.
TEST_F(ReservationFields, ACopyTakesTheSourcesValuesAndFieldsUnderANewName) {
  const Variant source(activity.get());
  com::Put(source, "FKEventId", 3);
  com::Put(source, "Name", std::string("Dinner"));
  com::Put(source, "ListPrice", 25);
  com::Put(source, "QuantityAvailable", 40);
  com::Put(source, "FKFundId", 7);
  Variant duplicate;
  for (const char* item : {"Fish", "Meat"}) com::Call(meal, "AddListItem", std::string(item), true, Variant::ByRef(duplicate));
  auto third = com::MakeObject<cEventActivityReservationField>();
  com::Put(Variant(third.get()), "Name", std::string("Note"));
  com::Call(com::Get(source, "ReservationFields"), "Add", Variant(third.get()), std::string("Note"));
  Variant checked = source;
  manage->On("IsValidEventActivityAction", [&](std::span<Variant> a) {
    a[3].Deref() = checked;
    return Variant(true);
  });
  std::vector<com::ComPtr<cEventActivity>> made;
  manage->On("GetNewEventActivity", [&](std::span<Variant> a) {
    made.push_back(com::MakeObject<cEventActivity>());
    com::Put(Variant(made.back().get()), "FKEventId", a[0].Deref());
    return Variant(made.back().get());
  });
  manage->On("GetNewEventActivityReservationField",
             [](std::span<Variant>) { return Variant(com::MakeObject<cEventActivityReservationField>().get()); });
  const auto fieldsOf = [](const Variant& a) {
    std::vector<std::string> out;
    com::ForEach(com::Get(a, "ReservationFields"), [&](const Variant& field) {
      std::string text = com::Get(field, "Name").ToString();
      com::ForEach(com::Get(field, "ListItems"), [&](const Variant& item) { text += " " + com::Get(item, "Name").ToString(); });
      out.push_back(text);
    });
    return out;
  };

  com::Call(Verbs_(), "CopyEventActivity", 5, 9);
  ASSERT_EQ(made.size(), 1u);
  const Variant copy(made[0].get());
  EXPECT_EQ(com::Get(copy, "Name").ToString(), "Copy of Dinner");
  EXPECT_EQ(com::Get(copy, "FKEventId").ToInt32(), 5);
  EXPECT_EQ(com::Get(copy, "Id").ToInt32(), 0);
  EXPECT_EQ(com::Get(copy, "ListPrice").ToDisplayString(), "25");
  EXPECT_EQ(com::Get(copy, "QuantityAvailable").ToInt32(), 40);
  EXPECT_EQ(com::Get(copy, "FKFundId").ToInt32(), 7);
  EXPECT_EQ(fieldsOf(copy), (std::vector<std::string>{"Meal Fish Meat", "Seat", "Note"}));
  EXPECT_EQ(com::Get(source, "Name").ToString(), "Dinner");
  EXPECT_EQ(fieldsOf(source), (std::vector<std::string>{"Meal Fish Meat", "Seat", "Note"}));
  EXPECT_NE(com::Call(com::Get(copy, "ReservationFields"), "Item", 1).RawDispatch(), meal.RawDispatch())
      << "the copy's fields are its own";

  checked = copy;
  com::Call(Verbs_(), "CopyEventActivity", 5, 0);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(com::Get(Variant(made[1].get()), "Name").ToString(), "Copy of Copy of Dinner");

  com::Call(Verbs_(), "AddEventActivity", 5);
  EXPECT_EQ(Log("App.shell.navigate"),
            (std::vector<std::string>{"App.shell.navigate(quorvane://events/eventactivity-fulledit?action=new&persist=eventactivity)",
                                      "App.shell.navigate(quorvane://events/eventactivity-fulledit?action=new&persist=eventactivity)",
                                      "App.shell.navigate(quorvane://events/eventactivity-fulledit?action=new&persist=eventactivity&tabname=)"}));
  EXPECT_EQ(app->Child("Session")->Calls("App.session.value=eventactivity").size(), 3u);
  EXPECT_TRUE(manage->CallsOf("UpdateEventActivity").empty()) << "nothing is stored before the copy is saved";
}

TEST_F(ReservationFields, ARenameIsReKeyedUnlessTheNameIsTakenOrTheActivityIsInUse) {
  struct Case {
    const char* newName;
    int newType;
    bool inUse;
    std::vector<std::string> keys;
    const char* type;
    std::size_t messages;
  };
  const Case cases[] = {
      {"Dinner", 2, false, {"Seat=Seat", "Dinner=Dinner"}, "2", 0},
      {"seat", 2, false, {"Meal=Meal", "Seat=Seat"}, "2", 1},
      {"Dinner", 2, true, {"Meal=Meal", "Seat=Seat"}, "2", 1},
      {"Meal", 1, true, {"Meal=Meal", "Seat=Seat"}, "2", 1},
      {"Meal", 2, true, {"Meal=Meal", "Seat=Seat"}, "2", 0},  // the description alone still changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.newName) + " " + std::to_string(c.newType) + (c.inUse ? " in use" : ""));
    SetUp();
    valid = !c.inUse;
    reason = "The event has reservations that include the activity.</br></br>The request to change the reservation "
             "information for the event activity is no longer valid.";
    page = [&] {
      com::Put(meal, "Name", c.newName);
      com::Put(meal, "FieldType", c.newType);
      com::Put(meal, "Description", "Choose one");
    };
    Variant field = meal;
    com::Call(Verbs_(), "EditEventActivityReservationField", Variant::ByRef(field), Variant(activity.get()));
    EXPECT_EQ(Keys(), c.keys);
    EXPECT_EQ(com::Get(meal, "FieldType").ToString(), c.type);
    EXPECT_EQ(com::Get(meal, "Description").ToString(), "Choose one");
    const auto boxes = Log("App.shell.msgbox");
    EXPECT_EQ(boxes.size(), c.messages);
    if (c.inUse && c.messages) EXPECT_NE(boxes[0].find("no longer valid.  Click OK to continue."), std::string::npos);
    TearDown();
  }
}

// Given the field alone, the edit asks no check even on an activity in use: the page's changes
// stand, the list keeps its keys, and the pages are refreshed once; a cancelled one refreshes
// nothing.
TEST_F(ReservationFields, AFieldEditedWithoutItsActivityAsksNoCheck) {
  valid = false;
  reason = "The event has reservations that include the activity.</br></br>The request to change the reservation "
           "information for the event activity is no longer valid.";
  page = [&] { com::Put(meal, "Name", std::string("Dinner")); };
  Variant field = meal;
  com::Call(Verbs_(), "EditEventActivityReservationField", Variant::ByRef(field));
  EXPECT_EQ(shown, (std::vector<std::string>{"editeventactivityfield"}));
  EXPECT_TRUE(checks.empty());
  EXPECT_TRUE(Log("App.shell.msgbox").empty());
  EXPECT_EQ(com::Get(meal, "Name").ToString(), "Dinner");
  EXPECT_EQ(Keys(), (std::vector<std::string>{"Meal=Dinner", "Seat=Seat"}));
  EXPECT_EQ(Refreshes(), 1);
  answer = false;
  com::Call(Verbs_(), "EditEventActivityReservationField", Variant::ByRef(field));
  EXPECT_EQ(Refreshes(), 1);
}

// Adding, deleting and editing the list of a field: each asks the check first (an activity in
// use refuses them, the message closing on its own line's end); a new field goes to the end of
// the list under its name, and a drop-down one opens the list dialog after one refresh; a
// cancelled add changes and refreshes nothing; a delete asks no question.
TEST_F(ReservationFields, AddDeleteAndListItemsFollowTheCheck) {
  manage->On("GetNewEventActivityReservationField",
             [](std::span<Variant>) { return Variant(com::MakeObject<cEventActivityReservationField>().get()); });
  const auto names = [&] {
    std::string out;
    com::ForEach(com::Get(Variant(activity.get()), "ReservationFields"),
                 [&](const Variant& f) { out += (out.empty() ? "" : " ") + com::Get(f, "Name").ToString(); });
    return out;
  };
  struct Added {
    const char* name;
    int type;
    bool addAnswer, listAnswer;
    const char* names;
    std::vector<std::string> dialogs;
    int refreshes;
  } added[] = {
      {"Arrival", 4, true, true, "Meal Seat Arrival", {"addeventactivityfield"}, 1},
      {"Shirt", 2, true, false, "Meal Seat Arrival Shirt", {"addeventactivityfield", "editreservationfielditems"}, 1},
      {"Diet", 3, true, true, "Meal Seat Arrival Shirt Diet", {"addeventactivityfield", "editreservationfielditems"}, 2},
      {"Never", 1, false, true, "Meal Seat Arrival Shirt Diet", {"addeventactivityfield"}, 0},
  };
  for (const Added& c : added) {
    SCOPED_TRACE(c.name);
    shown.clear();
    const int before = Refreshes();
    std::vector<std::string> titles;
    page = [&] {
      titles.push_back(dialog->Clip("title").ToDisplayString());
      if (shown.back() == "addeventactivityfield") {
        dialog->SetReturnValue(Variant(c.addAnswer));
        dialog->clipboard->SetValue("type", Variant(c.type));
        dialog->clipboard->SetValue("name", Variant(c.name));
        dialog->clipboard->SetValue("description", Variant("Asked at the door"));
      } else {
        EXPECT_EQ(Refreshes(), before + 1) << "the new field is shown before its list is asked for";
        dialog->SetReturnValue(Variant(c.listAnswer));
      }
    };
    com::Call(Verbs_(), "AddEventActivityReservationField", Variant(activity.get()));
    EXPECT_EQ(shown, c.dialogs);
    EXPECT_EQ(names(), c.names);
    EXPECT_EQ(Refreshes() - before, c.refreshes);
    if (c.dialogs.size() == 2) EXPECT_EQ(titles.back(), "Change Reservation Field List");
  }
  const Variant diet = com::Call(com::Get(Variant(activity.get()), "ReservationFields"), "Item", std::string("Diet"));
  EXPECT_EQ(com::Get(diet, "FieldType").ToInt32(), 3);
  EXPECT_EQ(com::Get(diet, "Description").ToString(), "Asked at the door");
  EXPECT_EQ(com::Get(com::Get(com::Call(com::Get(Variant(activity.get()), "ReservationFields"), "Item", std::string("Shirt")),
                              "ListItems"), "Count").ToInt32(), 0);
  // A delete by key and by position, without a question.
  int before = Refreshes();
  com::Call(Verbs_(), "DeleteEventActivityReservationField", Variant("Seat"), Variant(activity.get()));
  com::Call(Verbs_(), "DeleteEventActivityReservationField", Variant(1), Variant(activity.get()));
  EXPECT_EQ(names(), "Arrival Shirt Diet");
  EXPECT_EQ(Refreshes() - before, 2);
  EXPECT_TRUE(Log("App.shell.msgprompt").empty());
  // In use: the three verbs are refused with the message, and the pages refreshed after it.
  valid = false;
  reason = "The event has reservations that include the activity.</br></br>The request to change the reservation "
           "information for the event activity is no longer valid.";
  shown.clear();
  before = Refreshes();
  Variant field = diet;
  com::Call(Verbs_(), "AddEventActivityReservationField", Variant(activity.get()));
  com::Call(Verbs_(), "DeleteEventActivityReservationField", Variant("Diet"), Variant(activity.get()));
  com::Call(Verbs_(), "EditEventActivityReservationFieldItems", Variant::ByRef(field), Variant(activity.get()));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(names(), "Arrival Shirt Diet");
  EXPECT_EQ(Refreshes() - before, 3);
  const auto boxes = Log("App.shell.msgbox");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "App.shell.msgbox(The event has reservations that include the activity.\r\n\r\nThe request to "
                      "change the reservation information for the event activity is no longer valid.  Click OK to "
                      "continue., Request Is Not Valid)");
}

// The verbs are the interface's members, in its order, and nothing else.
TEST(VerbInterface, TheVerbsAreTheMembersInTheirOrder) {
  const std::string expected =
       "ManageEvents CreateEvent EditEvent ViewEvent CopyEvent AddEvent DeleteEvent FindEvent AddEventExpense "
       "EditEventExpense DeleteEventExpense AddEventParticipants AddEventParticipant AddEventReservation "
       "CreateEventReservation EditEventReservation DeleteEventReservation EditEventReservationPayments "
       "ViewEventReservationPayments EditEventParticipant DeleteEventParticipant "
       "AddEventParticipantReservation ViewEventParticipantDonor EditEventParticipants "
       "DeleteEventParticipants AddEventActivity EditEventActivity DeleteEventActivity CopyEventActivity "
       "AddEventActivityReservationField EditEventActivityReservationField "
       "DeleteEventActivityReservationField EditEventActivityReservationFieldItems "
       "AddEventReservationActivity DeleteEventReservationActivity EditEventReservationActivity AddEventTask "
       "EditEventTask DeleteEventTask CompleteEventTask ShowParticipantReport ShowReservationByActivityReport "
       "ShowReservationReport ShowActivityReservationReport ShowActivitySummaryReport ShowSummaryReport "
       "SendEventMailing";
  std::string names;
  for (const com::Member& m : com::MakeObject<WorkflowEvents>()->Table().members())
    names += (names.empty() ? "" : " ") + m.name;
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace events::workflow
