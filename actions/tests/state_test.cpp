// The state rules and the records on the stored rows: saves, deletes, permanent deletes,
// completing and re-opening, reminders, the assignees' saves and the private-action owner check.
#include <algorithm>

#include "actions/Records.h"
#include "ado/client_recordset.h"
#include "com/convert.h"
#include "com/error.h"
#include "fixture.h"
#include "host.h"
#include "procedures/common.h"
#include "state.h"

namespace actions::testing {
namespace {

class StateTest : public ActionsFixture {
 protected:
  com::Variant S() { return Services(); }
  // A saved task of the signed-in user (7) for the donor `donor` (0: none).
  std::int32_t SaveTask(const std::string& title, std::int32_t donor = 0, com::Variant reminder = {}) {
    com::Variant task = com::Call(S(), "NewTask");
    com::Put(task, "Title", title);
    com::Put(task, "DueTime", com::Variant(com::Date{kToday + 1.5}));
    AssignMe(task);
    if (donor) com::Call(com::Get(task, "Assignees"), "Add", com::Call(S(), "NewAssignee", donor));
    if (!reminder.IsEmpty()) com::Put(task, "ReminderTime", reminder);
    com::Call(task, "Save");
    return com::Get(task, "Id").ToInt32();
  }
  // The signed-in user (7) as an assignee of `record`.
  void AssignMe(const com::Variant& record) {
    com::Variant me = com::Call(S(), "NewAssignee", std::int32_t{7});
    com::Put(me, "IsUser", true);
    com::Call(com::Get(record, "Assignees"), "Add", me);
  }
  std::string ActionState(std::int32_t id) {
    return Text("SELECT actionState FROM actions_actions WHERE actionId = " + std::to_string(id));
  }
  std::vector<std::vector<std::string>> AssignStates(std::int32_t id) {
    return Rows("SELECT assignFKEntityId, assignState, assignLastState FROM actions_assignments WHERE "
                "assignFKActionId = " + std::to_string(id) + " ORDER BY assignId");
  }
  std::string Error(const std::function<void()>& f) {
    try {
      f();
    } catch (const com::ComError& e) {
      return e.description();
    }
    return "";
  }
};

TEST_F(StateTest, ANewTaskStoresItsRowPendingAndItsOwnerAssignmentEnded) {
  const auto donor = InsertDonor("Ann Lee");
  const auto id = SaveTask("Call Ann", donor);
  EXPECT_EQ(ActionState(id), "1");
  EXPECT_EQ(AssignStates(id), (std::vector<std::vector<std::string>>{{"7", "4", "0"}, {std::to_string(donor), "1", "0"}}));
  EXPECT_EQ(Rows("SELECT actionType, actionGroup, actionLastAction, actionCreatedBy, actionDateCompleted, "
                 "actionLastState FROM actions_actions WHERE actionId = " + std::to_string(id)),
            (std::vector<std::vector<std::string>>{{"2", "Task", "Created", "7", "NULL", "0"}}));
  EXPECT_EQ(document->forceUpdates, 1);
}

// The transitions as a table: each step acts on the rows the step before left, and the stored
// action state and the user's assignment state are checked after it.
TEST_F(StateTest, TransitionsOfActionsAndTaskAssignmentsFollowTheTable) {
  const auto id = SaveTask("Send the letter");
  const std::int32_t mine = std::stoi(Text("SELECT assignId FROM actions_assignments WHERE assignFKActionId = " +
                                           std::to_string(id)));
  struct Step {
    const char* what;
    std::function<void()> run;
    const char* action;
    const char* assignment;
    const char* lastAssignment;
  };
  const Step steps[] = {
      {"complete", [&] { com::Call(S(), "CompleteAssignment", mine, true); }, "1", "8", "4"},
      {"complete again changes nothing", [&] { com::Call(S(), "CompleteAssignment", mine, true); }, "1", "8", "4"},
      {"re-open", [&] { com::Call(S(), "CompleteAssignment", mine, false); }, "1", "4", "8"},
      {"re-open an open one changes nothing", [&] { com::Call(S(), "CompleteAssignment", mine, false); }, "1", "4", "8"},
      {"delete", [&] { com::Call(S(), "DeleteAction", id); }, "16", "4", "8"},
      {"permanent delete", [&] { com::Call(S(), "DeleteAction", id, true); }, "", "", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    EXPECT_EQ(ActionState(id), s.action);
    auto rows = AssignStates(id);
    EXPECT_EQ(rows.empty() ? "" : rows[0][1], s.assignment);
    EXPECT_EQ(rows.empty() ? "" : rows[0][2], s.lastAssignment);
  }
}

TEST_F(StateTest, CompletingStampsTheActionAndReopeningClearsIt) {
  const auto id = SaveTask("Thank the board");
  const std::int32_t mine = std::stoi(Text("SELECT assignId FROM actions_assignments WHERE assignFKActionId = " +
                                           std::to_string(id)));
  com::Call(S(), "CompleteAssignment", mine, true);
  EXPECT_EQ(Text("SELECT actionCompletedBy FROM actions_actions WHERE actionId = " + std::to_string(id)), "7");
  EXPECT_NE(Text("SELECT actionDateCompleted FROM actions_actions WHERE actionId = " + std::to_string(id)), "NULL");
  com::Call(S(), "CompleteAssignment", mine, false);
  EXPECT_EQ(Rows("SELECT actionCompletedBy, actionDateCompleted FROM actions_actions WHERE actionId = " +
                 std::to_string(id)),
            (std::vector<std::vector<std::string>>{{"0", "NULL"}}));
}

// The state written as "last" is the one the change was asked from, as the assignment was read.
TEST_F(StateTest, TheLastStatesAreTheOnesTheAssignmentWasReadWith) {
  const auto id = SaveTask("Write the minutes");
  const std::int32_t mine = std::stoi(Text("SELECT assignId FROM actions_assignments WHERE assignFKActionId = " +
                                           std::to_string(id)));
  const auto read = state::GetAssignmentToEdit(mine, false, com::Variant(false));
  const auto all = state::GetAssignmentsByAction(id, false, com::Variant(false));
  Sql("UPDATE actions_assignments SET assignState = 1 WHERE assignId = " + std::to_string(mine));
  Sql("UPDATE actions_actions SET actionState = 2 WHERE actionId = " + std::to_string(id));
  state::CompleteAssignment(*read, true);
  state::DeleteAction(all);
  EXPECT_EQ(AssignStates(id), (std::vector<std::vector<std::string>>{{"7", "8", "4"}}));
  EXPECT_EQ(Rows("SELECT actionState, actionLastState FROM actions_actions WHERE actionId = " + std::to_string(id)),
            (std::vector<std::vector<std::string>>{{"16", "1"}}));
}

// An assignment writes its four states and its notified mark back to both rows; one without an
// id is refused before anything is read.
TEST_F(StateTest, AnAssignmentWritesItsStatesBackToItsRows) {
  const auto id = InsertAction(2, "Task", "Call back", kToday);
  const auto mine = InsertAssignment(id, 7, true, 1);
  const auto other = InsertAssignment(id, 8, true, 1);
  auto read = state::GetAssignmentToEdit(mine, false, com::Variant(false));
  read->lastActionState = 1;
  read->actionState = 2;
  read->lastAssignmentState = 1;
  read->assignmentState = 8;
  read->wasNotified = true;
  read->UpdateStates();
  EXPECT_EQ(Rows("SELECT actionState, actionLastState FROM actions_actions WHERE actionId = " + std::to_string(id)),
            (std::vector<std::vector<std::string>>{{"2", "1"}}));
  EXPECT_EQ(Rows("SELECT assignId, assignState, assignLastState, CASE WHEN assignWasNotified <> 0 THEN 1 ELSE 0 END "
                 "FROM actions_assignments WHERE assignFKActionId = " + std::to_string(id) + " ORDER BY assignId"),
            (std::vector<std::vector<std::string>>{{std::to_string(mine), "8", "1", "1"},
                                                   {std::to_string(other), "1", "0", "0"}}));

  Assignment unsaved;
  try {
    unsaved.UpdateStates();
    ADD_FAILURE() << "an assignment without an id was written";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1000);
    EXPECT_EQ(e.source(), "Assignment.UpdateStates");
    EXPECT_EQ(e.description(), "The assignment id is invalid");
  }
}

// A completion whose action row is gone fails as the data layer reports it and leaves the
// assignment as it was.
TEST_F(StateTest, ACompletionWithoutItsActionRowFailsAndWritesNothing) {
  const auto id = InsertAction(2, "Task", "Orphan", kToday);
  const auto mine = InsertAssignment(id, 7, true, 4);
  const auto read = state::GetAssignmentToEdit(mine, false, com::Variant(false));
  Sql("DELETE FROM actions_actions WHERE actionId = " + std::to_string(id));
  EXPECT_NE(Error([&] { state::CompleteAssignment(*read, true); }).find("Either BOF or EOF is True"), std::string::npos);
  EXPECT_EQ(AssignStates(id), (std::vector<std::vector<std::string>>{{"7", "4", "0"}}));
}

// A save writes the record as it holds it: the action pending again, the task's completion
// from its own members, whatever the row held.
TEST_F(StateTest, ASaveLeavesTheActionPendingAndWritesTheCompletionItHolds) {
  const auto id = SaveTask("Plan the gala");
  const std::string where = " FROM actions_actions WHERE actionId = " + std::to_string(id);
  com::Variant task = com::Call(S(), "GetActionFromActionId", id);
  const std::int32_t mine = std::stoi(Text("SELECT assignId FROM actions_assignments WHERE assignFKActionId = " +
                                           std::to_string(id)));
  com::Call(S(), "CompleteAssignment", mine, true);
  com::Call(S(), "DeleteAction", id);
  ASSERT_EQ(Rows("SELECT actionState, actionCompletedBy" + where), (std::vector<std::vector<std::string>>{{"16", "7"}}));
  com::Put(task, "Title", "Plan the gala, again");
  com::Call(task, "Save");
  EXPECT_EQ(Rows("SELECT actionState, actionCompletedBy, actionDateCompleted, actionTitle" + where),
            (std::vector<std::vector<std::string>>{{"1", "0", "NULL", "Plan the gala, again"}}));
  // Loaded assignees stay stored: the save wrote no second row, and the completion stays on it.
  EXPECT_EQ(AssignStates(id), (std::vector<std::vector<std::string>>{{"7", "8", "4"}}));
  com::Put(task, "CompletedBy", std::int32_t{9});
  com::Put(task, "DateCompleted", com::Variant(com::Date{kToday}));
  com::Call(task, "Save");
  EXPECT_EQ(Text("SELECT actionCompletedBy" + where), "9");
  EXPECT_NE(Text("SELECT actionDateCompleted" + where), "NULL");
}

// A stored action or assignee whose row is gone fails as the data layer reports it, and the
// save leaves the rows as they were.
TEST_F(StateTest, ASaveOfARowThatIsGoneFailsAsTheDataLayerSaysAndWritesNothing) {
  for (const bool actionGone : {true, false}) {
    SCOPED_TRACE(actionGone);
    const auto id = SaveTask("Gone");
    com::Variant task = com::Call(S(), "GetActionFromActionId", id);
    Sql(actionGone ? "DELETE FROM actions_actions WHERE actionId = " + std::to_string(id)
                   : "DELETE FROM actions_assignments WHERE assignFKActionId = " + std::to_string(id));
    com::Put(task, "Title", "Changed");
    EXPECT_NE(Error([&] { com::Call(task, "Save"); }).find("Either BOF or EOF is True"), std::string::npos);
    EXPECT_EQ(Text("SELECT COUNT(*) FROM actions_actions WHERE actionTitle = 'Changed'"), "0");
  }
}

// A save undone half-way leaves the record and its assignees as they were before it: saved
// again, the assignee whose insert was rolled back is inserted again and the one taken off is
// deleted, rather than a row id that no longer holds it being updated and the removal forgotten.
TEST_F(StateTest, ASaveThatIsUndoneCanBeSavedAgain) {
  const auto donor = InsertDonor("Ann Lee");
  const auto id = SaveTask("Call Ann", donor);
  com::Variant task = com::Call(S(), "GetActionFromActionId", id);
  com::Variant assignees = com::Get(task, "Assignees");
  com::Variant ann = com::Get(assignees, "Item", std::int32_t{2});
  ASSERT_EQ(com::Get(ann, "EntityId").ToInt32(), donor);
  com::Call(assignees, "Remove", com::Get(ann, "Id"));
  com::Variant colleague = com::Call(S(), "NewAssignee", std::int32_t{8});
  com::Put(colleague, "IsUser", true);
  com::Call(assignees, "Add", colleague);
  const auto before = AssignStates(id);
  document->failAt = document->executes + 1;  // the removed assignee's delete, after the insert
  EXPECT_NE(Error([&] { com::Call(task, "Save"); }).find("Injected failure"), std::string::npos);
  EXPECT_EQ(AssignStates(id), before);
  document->failAt = 0;
  com::Call(task, "Save");
  EXPECT_EQ(com::Get(task, "Id").ToInt32(), id);
  EXPECT_EQ(AssignStates(id), (std::vector<std::vector<std::string>>{{"7", "4", "0"}, {"8", "1", "0"}}));
}

// The title check counts only the space character as a blank, and the title is stored as held.
TEST_F(StateTest, ATitleIsStoredAsHeldAndOnlySpacesCountAsBlank) {
  const struct {
    const char* title;
    const char* refusal;  // "" when stored
  } cases[] = {{"   ", "The title must not be empty"}, {"", "The title must not be empty"}, {" Spaced ", ""}, {"\t\t", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    com::Variant task = com::Call(S(), "NewTask");
    com::Put(task, "Title", c.title);
    AssignMe(task);
    EXPECT_EQ(Error([&] { com::Call(task, "Save"); }), c.refusal);
    if (*c.refusal) continue;
    EXPECT_EQ(Text("SELECT actionTitle FROM actions_actions WHERE actionId = " + std::to_string(com::Get(task, "Id").ToInt32())),
              c.title);
  }
}

// A task saved without its dates stores the zero date-time (day 0, before day 1: the literal of
// day 0 itself is Null) in both date columns and no completion.
TEST_F(StateTest, ATaskWithoutDatesStoresTheZeroDateAndNoCompletion) {
  com::Variant task = com::Call(S(), "NewTask");
  com::Put(task, "Title", "Undated");
  AssignMe(task);
  com::Call(task, "Save");
  EXPECT_EQ(Text("SELECT COUNT(*) FROM actions_actions WHERE actionId = " + std::to_string(com::Get(task, "Id").ToInt32()) +
                 " AND actionDateTimePrimary < " + DateLiteral(1) + " AND actionDateTimeSecondary < " + DateLiteral(1) +
                 " AND actionDateCompleted IS NULL"),
            "1");
}

// Writing ReminderTime gives it to the first assignee whose entity is the owner, user or not,
// and always to the record; a later change of an event's start leaves the reminder as it was.
TEST_F(StateTest, AReminderWrittenGoesToTheOwnersFirstAssigneeAndTheRecord) {
  SetNow(kToday);
  const com::Variant when(com::Date{kToday + 0.25});
  const auto reminderOf = [](const com::Variant& assignee) {
    return dynamic_cast<Assignee*>(assignee.RawDispatch())->reminder;
  };
  com::Variant task = com::Call(S(), "NewTask");
  com::Variant assignees = com::Get(task, "Assignees");
  for (const auto& [entity, isUser] : {std::pair{50, false}, {7, false}, {7, true}}) {
    com::Variant a = com::Call(S(), "NewAssignee", std::int32_t{entity});
    com::Put(a, "IsUser", isUser);
    com::Call(assignees, "Add", a);
  }
  com::Put(task, "ReminderTime", when);
  EXPECT_TRUE(reminderOf(com::Get(assignees, "Item", std::int32_t{1})).IsEmpty());
  EXPECT_EQ(reminderOf(com::Get(assignees, "Item", std::int32_t{2})).ToDate().days, kToday + 0.25);
  EXPECT_TRUE(reminderOf(com::Get(assignees, "Item", std::int32_t{3})).IsEmpty());
  EXPECT_EQ(com::Get(task, "ReminderTime").ToDate().days, kToday + 0.25);

  // No assignee of the owner: the record alone takes it.
  com::Variant other = com::Call(S(), "NewTask");
  com::Call(com::Get(other, "Assignees"), "Add", com::Call(S(), "NewAssignee", std::int32_t{50}));
  com::Put(other, "ReminderTime", when);
  EXPECT_TRUE(reminderOf(com::Get(com::Get(other, "Assignees"), "Item", std::int32_t{1})).IsEmpty());
  EXPECT_EQ(com::Get(other, "ReminderTime").ToDate().days, kToday + 0.25);

  com::Variant event = com::Call(S(), "NewEvent");
  const double reminder = com::Get(event, "ReminderTime").ToDate().days;
  com::Put(event, "StartTime", com::Variant(com::Date{kToday + 3}));
  EXPECT_EQ(com::Get(event, "ReminderTime").ToDate().days, reminder);
}

// A new event starts at the next whole hour (past 23:00 on the next day), lasts half an hour and
// reminds a quarter of an hour before; its saves write no audit column, and on a SQL Server
// document a start before the server's oldest date is stored on that date at its own time.
TEST_F(StateTest, AnEventStartsAtTheNextWholeHourAndItsSavesLeaveTheAuditColumns) {
  const double minute = 1.0 / 1440.0;
  const struct {
    double now, start;
  } cases[] = {{kToday - 0.5 + 9 * 60 * minute + 40 * minute, kToday - 0.5 + 10 * 60 * minute},
               {kToday - 0.5 + 23 * 60 * minute + 20 * minute, kToday + 0.5}};
  for (const auto& c : cases) {
    SetNow(c.now);
    const com::Variant event = com::Call(S(), "NewEvent");
    EXPECT_NEAR(com::Get(event, "StartTime").ToDate().days, c.start, 1e-9);
    EXPECT_NEAR(com::Get(event, "EndTime").ToDate().days, c.start + 30 * minute, 1e-9);
    EXPECT_NEAR(com::Get(event, "ReminderTime").ToDate().days, c.start - 15 * minute, 1e-9);
  }
  SetNow(kToday);
  com::Variant event = com::Call(S(), "NewEvent");
  com::Put(event, "Title", "Board meeting");
  AssignMe(event);
  double old = 0;
  ASSERT_TRUE(com::DateFromParts({1700, 1, 1, 10, 30}, old));
  com::Put(event, "StartTime", com::Variant(com::Date{old}));
  com::Call(event, "Save");
  const std::int32_t id = com::Get(event, "Id").ToInt32();
  const std::string audit = "SELECT actionType, actionDateEntered, actionCreatedBy, actionLastAction, actionLastActionBy, "
                            "actionDateLastAction FROM actions_actions WHERE actionId = " + std::to_string(id);
  // The table's own defaults: no date, no user, no last action.
  const std::vector<std::vector<std::string>> unwritten{{"1", "NULL", "0", "", "0", "NULL"}};
  EXPECT_EQ(Rows(audit), unwritten);
  com::Put(event, "Title", "Board meeting, moved");
  com::Call(event, "Save");
  EXPECT_EQ(Rows(audit), unwritten);
  const com::DateParts stored =
      com::PartsFromDate(com::Get(com::Call(S(), "GetActionFromActionId", id), "StartTime").ToDate().days);
  const com::DateParts day = com::PartsFromDate(SqlServer() ? benivo::modCommon::SqlServerDateLimit().days : old);
  EXPECT_EQ(std::vector<int>({stored.year, stored.month, stored.day, stored.hour, stored.minute}),
            std::vector<int>({day.year, day.month, day.day, 10, 30}));
}

// The reminder each kind hands to its assignees' save: an event its own (a quarter of an hour
// before its start), a task the one written to it (none: no reminder), a note or a file 0, the
// zero date-time.
TEST_F(StateTest, EachKindHandsItsOwnReminderToItsAssignees) {
  SetNow(kToday);
  const struct {
    const char* make;
    std::string reminder;  // the stored assignReminder, as a condition
  } cases[] = {{"NewEvent", "= " + DateLiteral(kToday + 45.0 / 1440.0)},
               {"NewTask", "IS NULL"},
               {"NewNote", "< " + DateLiteral(1)},
               {"NewFile", "< " + DateLiteral(1)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.make);
    com::Variant record = com::Call(S(), c.make);
    com::Put(record, "Title", c.make);
    AssignMe(record);
    com::Call(record, "Save");
    EXPECT_EQ(Text("SELECT COUNT(*) FROM actions_assignments WHERE assignFKActionId = " +
                   std::to_string(com::Get(record, "Id").ToInt32()) + " AND assignReminder " + c.reminder),
              "1");
  }
}

// Each kind of record answers its members in the order of its own interface.
TEST_F(StateTest, EachRecordsMembersStandInItsInterfacesOrder) {
  const struct {
    const char* make;
    std::vector<const char*> members;
  } kinds[] = {
      {"NewEvent", {"Id", "StartTime", "EndTime", "Sensitivity", "Title", "Body", "Reference", "Assignees", "Group", "Save",
                    "Owner", "ReminderTime", "GrantId", "PaymentId"}},
      {"NewTask", {"Id", "Sensitivity", "Title", "Body", "Reference", "Assignees", "Group", "DateCompleted", "DateEntered",
                   "DateLastAction", "LastActionBy", "CompletedBy", "CreatedBy", "LastAction", "DueTime", "StartTime",
                   "Owner", "ReminderTime", "GrantId", "PaymentId", "Save"}},
      {"NewNote", {"Id", "Sensitivity", "Title", "Body", "Reference", "Assignees", "Group", "IsAlert", "DateEntered",
                   "DateLastAction", "LastActionBy", "CreatedBy", "LastAction", "CreatedTime", "ChangedTime", "Owner",
                   "GrantId", "PaymentId", "Save"}},
      {"NewFile", {"Id", "Sensitivity", "Title", "Body", "Reference", "Assignees", "Group", "DateEntered", "DateLastAction",
                   "LastActionBy", "CreatedBy", "LastAction", "CreatedTime", "ChangedTime", "Owner", "GrantId",
                   "PaymentId", "Save"}},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.make);
    const com::Variant record = com::Call(S(), k.make);
    com::DISPID previous = -1;
    for (const char* member : k.members) {
      com::DISPID id = -1;
      ASSERT_EQ(record.RawDispatch()->GetIDsOfNames(member, id), com::S_OK) << member;
      EXPECT_GT(id, previous) << member;
      previous = id;
    }
  }
}

// The services object answers the members of its interface in that order, and no others: the
// module's own pages reach what they need through these and the donors module.
TEST_F(StateTest, TheServicesMembersStandInTheirInterfacesOrder) {
  const char* const members[] = {"OpenTasksWidget",
                                 "DateTimeUtils",
                                 "OnInitialize",
                                 "GetEntityAssignmentsByUser",
                                 "GetEntityAssignmentsByEntity",
                                 "GetAssignments",
                                 "GetActions",
                                 "NewTask",
                                 "NewEvent",
                                 "NewNote",
                                 "NewFile",
                                 "NewAssignee",
                                 "NewActionCriteria",
                                 "DeleteAction",
                                 "DeleteAssignment",
                                 "CompleteAssignment",
                                 "Dialogs",
                                 "GetActionFromActionId"};
  const com::Variant held = S();
  com::IDispatch* services = held.RawDispatch();
  com::DISPID previous = -1;
  for (const char* member : members) {
    com::DISPID id = -1;
    ASSERT_EQ(services->GetIDsOfNames(member, id), com::S_OK) << member;
    EXPECT_GT(id, previous) << member;
    previous = id;
  }
  for (const char* other : {"GetActionDonorNames", "CheckReminders"}) {
    com::DISPID id = -1;
    EXPECT_NE(services->GetIDsOfNames(other, id), com::S_OK) << other;
  }
}

TEST_F(StateTest, TheRecordsRefuseWhatTheyCannotStore) {
  com::Variant task = com::Call(S(), "NewTask");
  com::Put(task, "Title", "   ");
  EXPECT_EQ(Error([&] { com::Call(task, "Save"); }), "The title must not be empty");
  com::Put(task, "Title", " Spaced ");
  EXPECT_EQ(Error([&] { com::Call(task, "Save"); }), "This requires at least one assignee");
  for (const com::Variant& none : {com::Variant(std::int32_t{0}), com::Variant()})
    EXPECT_EQ(Error([&] { com::Put(task, "Owner", none); }), "The specified user id is not valid");
  EXPECT_EQ(com::Get(task, "Owner").ToInt32(), 7);
  EXPECT_EQ(Error([&] { com::Call(S(), "NewAssignee", std::int32_t{0}); }),
            "The EntityId for this Assignee is invalid: 0");
  EXPECT_EQ(Text("SELECT COUNT(*) FROM actions_actions"), "0");
}

// Only a task's assignments move, and only between completed (8) and open (4): a request
// equal to the state, a re-opening of one not completed, or any other state changes nothing.
TEST_F(StateTest, AnAssignmentStateRequestMovesOnlyATaskBetweenOpenAndCompleted) {
  struct Case {
    std::int32_t type, from, requested;
    const char *state, *lastState;
  };
  const Case cases[] = {
      {actionEvent, 4, 8, "4", "0"},  {actionNote, 1, 8, "1", "0"},  {actionFile, 8, 4, "8", "0"},
      {actionTask, 8, 8, "8", "0"},   {actionTask, 8, 2, "4", "8"},  {actionTask, 8, 1, "4", "8"},
      {actionTask, 8, 4, "4", "8"},   {actionTask, 4, 1, "4", "0"},  {actionTask, 1, 8, "8", "1"},
      {actionTask, 1, 16, "1", "0"},  {actionTask, 8, 16, "8", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + ": " + std::to_string(c.from) + " -> " + std::to_string(c.requested));
    const auto id = InsertAction(c.type, "Task", "Asked", kToday);
    const auto mine = InsertAssignment(id, 7, true, c.from);
    state::SetAssignmentState(*state::GetAssignmentToEdit(mine, false, com::Variant(false)), c.requested);
    EXPECT_EQ(AssignStates(id), (std::vector<std::vector<std::string>>{{"7", c.state, c.lastState}}));
  }
}

// The completion columns are the action's: re-opening one assignment clears them although
// another assignment of the task is still completed, and that one stays as it was.
TEST_F(StateTest, ReopeningOneAssignmentClearsTheActionsCompletionWhileAnotherStaysCompleted) {
  const auto id = InsertAction(actionTask, "Task", "Shared", kToday);
  const auto mine = InsertAssignment(id, 7, true, 4);
  const auto theirs = InsertAssignment(id, 8, true, 4);
  for (const auto a : {mine, theirs}) state::CompleteAssignment(*state::GetAssignmentToEdit(a, false, com::Variant(false)), true);
  state::CompleteAssignment(*state::GetAssignmentToEdit(mine, false, com::Variant(false)), false);
  EXPECT_EQ(AssignStates(id), (std::vector<std::vector<std::string>>{{"7", "4", "8"}, {"8", "8", "4"}}));
  EXPECT_EQ(Rows("SELECT actionCompletedBy, actionDateCompleted FROM actions_actions WHERE actionId = " +
                 std::to_string(id)),
            (std::vector<std::vector<std::string>>{{"0", "NULL"}}));
}

// Only a request for the deleted state marks an action deleted, and only once: the state
// before stays in actionLastState and the assignments keep theirs.
TEST_F(StateTest, OnlyTheDeletedStateIsSetOnAnAction) {
  const auto id = InsertAction(actionTask, "Task", "Marked", kToday, 7, 2);
  InsertAssignment(id, 7, true, 8);
  InsertAssignment(id, 31, false, 1);
  const auto before = AssignStates(id);
  const auto read = [&] { return state::GetAssignmentsByAction(id, false, com::Variant(true)); };
  const int updates = document->forceUpdates;
  for (const std::int32_t other : {1, 2, 4, 8}) state::SetActionState(read(), other);
  EXPECT_EQ(Rows("SELECT actionState, actionLastState FROM actions_actions WHERE actionId = " + std::to_string(id)),
            (std::vector<std::vector<std::string>>{{"2", "0"}}));
  EXPECT_EQ(document->forceUpdates, updates);
  state::SetActionState(read(), stateDeleted);
  state::SetActionState(read(), stateDeleted);  // already deleted: nothing more
  EXPECT_EQ(Rows("SELECT actionState, actionLastState FROM actions_actions WHERE actionId = " + std::to_string(id)),
            (std::vector<std::vector<std::string>>{{"16", "2"}}));
  EXPECT_EQ(document->forceUpdates, updates + 1);
  EXPECT_EQ(AssignStates(id), before);
}

TEST_F(StateTest, TheLookupsReportWhatIsMissing) {
  EXPECT_EQ(Error([&] { com::Call(S(), "DeleteAction", std::int32_t{0}); }), "The specified Id is not valid");
  EXPECT_EQ(Error([&] { com::Call(S(), "DeleteAction", std::int32_t{99}); }), "The specified action does not exist");
  EXPECT_EQ(Error([&] { com::Call(S(), "CompleteAssignment", std::int32_t{99}, true); }),
            "The specified assignment does not exist");
  const auto id = SaveTask("Twice");
  com::Call(S(), "DeleteAction", id);
  EXPECT_EQ(Error([&] { com::Call(S(), "DeleteAction", id); }), "The specified action does not exist");
  EXPECT_EQ(Error([&] { com::Call(S(), "DeleteAction", std::int32_t{99}, true); }), "");  // nothing to delete
}

// Only a Permanently equal to False keeps the row (marked deleted); any other value, Null too,
// removes the action for good.
TEST_F(StateTest, DeleteActionKeepsTheRowOnlyForAFalsePermanently) {
  const struct {
    const char* what;
    com::Variant permanently;
    const char* state;
  } cases[] = {
      {"False", com::Variant(false), "16"},
      {"0", com::Variant(std::int32_t{0}), "16"},
      {"Empty", com::Variant(), "16"},
      {"True", com::Variant(true), ""},
      {"2", com::Variant(std::int32_t{2}), ""},
      {"Null", com::Variant::Null(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto id = SaveTask(c.what);
    com::Call(S(), "DeleteAction", id, c.permanently);
    EXPECT_EQ(ActionState(id), c.state);
  }
}

TEST_F(StateTest, APermanentDeleteThatFailsRollsBackAndTellsTheUser) {
  const auto id = SaveTask("Keep me");
  document->failAt = document->executes + 2;  // the assignments' delete
  const int updates = document->forceUpdates;
  EXPECT_EQ(Error([&] { com::Call(S(), "DeleteAction", id, true); }), "");  // the caller goes on
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Cannot delete action (actionid=" + std::to_string(id) + ") Error:Injected failure", 0), 0u)
      << errors[0];
  EXPECT_EQ(errors[0].back(), '.');
  EXPECT_EQ(ActionState(id), "1");  // the action's delete was rolled back
  EXPECT_EQ(AssignStates(id).size(), 1u);
  EXPECT_EQ(document->forceUpdates, updates);
}

TEST_F(StateTest, DeletingAssignmentsRemovesOneOrTheWholeAction) {
  const auto donor = InsertDonor("Bo Ode");
  const auto id = SaveTask("Visit", donor);
  auto rows = Rows("SELECT assignId FROM actions_assignments WHERE assignFKActionId = " + std::to_string(id) +
                   " ORDER BY assignId");
  com::Call(S(), "DeleteAssignment", std::stoi(rows[1][0]));
  EXPECT_EQ(AssignStates(id), (std::vector<std::vector<std::string>>{{"7", "4", "0"}}));
  com::Call(S(), "DeleteAssignment", std::stoi(rows[0][0]));
  EXPECT_EQ(ActionState(id), "");
  EXPECT_TRUE(AssignStates(id).empty());
}

TEST_F(StateTest, OnlyTheCallerAsksForTheOwnerAndAPrivateActionIsSharedLikeAnother) {
  const auto id = InsertAction(2, "Task", "Private matter", kToday, 7, 1, 2);
  const auto mine = InsertAssignment(id, 7, true, 4);
  SetUser(9);
  for (const bool byAction : {false, true}) {
    const auto look = [&] {
      byAction ? (void)state::GetAssignmentsByAction(id, true, com::Variant(false))
               : (void)state::GetAssignmentToEdit(mine, true, com::Variant(false));
    };
    EXPECT_EQ(Error(look), "You must be owner to modify this action") << byAction;
  }
  // The service's members ask for no owner, whatever the action's sensitivity.
  com::Call(S(), "CompleteAssignment", mine, true);
  EXPECT_EQ(AssignStates(id)[0][1], "8");
  com::Call(S(), "DeleteAction", id);
  EXPECT_EQ(ActionState(id), "16");
}

// Reminders on a driven clock: due once, at or after its time, never at midnight, not after a
// completion's reload of old states, and again only after the assignee is saved.
TEST_F(StateTest, RemindersBecomeOneNotificationEachWhenDue) {
  const auto id = SaveTask("Call back", 0, com::Variant(com::Date{kToday + 0.75}));  // 18:00
  const auto midnight = InsertAction(1, "Event", "Date only", kToday);
  InsertAssignment(midnight, 7, true, 4, DateLiteral(kToday));
  const auto other = InsertAction(1, "Event", "Someone else's", kToday);
  InsertAssignment(other, 8, true, 4, DateLiteral(kToday + 0.25));
  services->CheckReminders();  // at noon: nothing is due
  EXPECT_TRUE(notifications.empty());
  SetNow(kToday + 0.76);
  services->CheckReminders();
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0]->Stored("Message").ToString(), "Reminder for: Call back");
  EXPECT_EQ(notifications[0]->Stored("Title").ToString(), "Call back");
  EXPECT_EQ(notifications[0]->Stored("DateTime").ToDate().days, kToday + 1.5);
  services->CheckReminders();
  EXPECT_EQ(notifications.size(), 1u);  // shown once
  // A reminder after a completion leaves the completion and the action's state alone.
  const std::int32_t mine = std::stoi(Text("SELECT assignId FROM actions_assignments WHERE assignFKActionId = " +
                                           std::to_string(id)));
  com::Call(S(), "CompleteAssignment", mine, true);
  EXPECT_EQ(AssignStates(id)[0][1], "8");
  // Saving the assignee again arms the reminder again.
  com::Variant task = com::Call(S(), "GetActionFromActionId", id);
  com::Call(task, "Save");
  services->CheckReminders();
  EXPECT_EQ(notifications.size(), 2u);
  EXPECT_EQ(AssignStates(id)[0][1], "8");
  EXPECT_EQ(ActionState(id), "1");
  notificationsEnabled = false;
  SetNow(kToday + 5);
  Sql("UPDATE actions_assignments SET assignWasNotified = 0");
  services->CheckReminders();
  EXPECT_EQ(notifications.size(), 2u);
}

// A reminder one second after midnight has a time of day and is due at the next check; one at
// midnight itself is a date only and never due.
TEST_F(StateTest, AReminderOneSecondAfterMidnightIsDueAndOneAtMidnightNever) {
  const auto dateOnly = InsertAction(actionEvent, "Event", "Date only", kToday);
  InsertAssignment(dateOnly, 7, true, 4, DateLiteral(kToday));
  const auto early = InsertAction(actionEvent, "Event", "Early", kToday);
  InsertAssignment(early, 7, true, 4, DateLiteral(kToday + 1.0 / 86400.0));
  services->CheckReminders();
  ASSERT_EQ(notifications.size(), 1u);
  EXPECT_EQ(notifications[0]->Stored("Title").ToString(), "Early");
}

// Each due reminder is shown first and its row marked after; messages run after every
// assignment of the walk, due or not; the notification carries the action's own reference.
TEST_F(StateTest, AReminderIsShownBeforeItsRowIsMarkedAndMessagesRunAfterEachAssignment) {
  const auto early = InsertAction(1, "Event", "Board call", kToday);
  Sql("UPDATE actions_actions SET actionReference = 'grant:12' WHERE actionId = " + std::to_string(early));
  const auto mine = InsertAssignment(early, 7, true, 4, DateLiteral(kToday + 0.25));
  const auto plain = InsertAction(1, "Event", "No reference", kToday);
  InsertAssignment(plain, 7, true, 4, DateLiteral(kToday + 0.3));
  Sql("UPDATE actions_actions SET actionReference = '' WHERE actionId = " + std::to_string(plain));
  const auto later = InsertAction(1, "Event", "Tonight", kToday);
  InsertAssignment(later, 7, true, 4, DateLiteral(kToday + 0.9));
  std::vector<std::string> flagAtAdd;
  app->Child("Notifications")->On("Add", [&](std::span<com::Variant> a) {
    notifications.emplace_back(dynamic_cast<Fake*>(a[0].Deref().RawDispatch()));
    flagAtAdd.push_back(Text("SELECT assignWasNotified FROM actions_assignments WHERE assignId = " +
                             std::to_string(mine)));
    return com::Variant();
  });
  state::AssignmentList all;
  for (const auto id : {early, plain, later})
    for (const auto& a : state::GetAssignmentsByAction(id, false, com::Variant(false))) all.push_back(a);
  state::NotifyReminders(all);
  ASSERT_EQ(notifications.size(), 2u);
  EXPECT_EQ(flagAtAdd[0], "0");
  EXPECT_EQ(notifications[0]->Stored("Reference").ToString(), "grant:12");
  EXPECT_EQ(notifications[1]->Stored("Reference").ToString(), "");
  EXPECT_NE(Text("SELECT assignWasNotified FROM actions_assignments WHERE assignId = " + std::to_string(mine)), "0");
  // Walked again, nothing is due and no statement runs: messages run once per assignment.
  app->Child("Shell")->calls.clear();
  state::NotifyReminders(all);
  EXPECT_EQ(notifications.size(), 2u);
  EXPECT_EQ(app->Child("Shell")->CallsOf("DoEvents").size(), 3u);
}

TEST_F(StateTest, AnActionLoadsWithItsStoredAssignees) {
  const auto donor = InsertDonor("Cy Dee");
  const auto id = SaveTask("Lunch", donor);
  com::Variant type;
  auto modules = app->Child("Modules");
  modules->calls.clear();
  com::Variant task = com::Call(S(), "GetActionFromActionId", id, com::Ref(type));
  EXPECT_EQ(type.ToInt32(), 2);
  // The assignees are made by the services object that the module registry names.
  EXPECT_FALSE(modules->CallsOf("Actions").empty());
  com::Variant assignees = com::Get(task, "Assignees");
  ASSERT_EQ(com::Get(assignees, "count").ToInt32(), 2);
  com::Variant first = com::Get(assignees, "Item", std::int32_t{1});
  EXPECT_TRUE(com::Get(first, "IsUser").ToBool());
  EXPECT_FALSE(dynamic_cast<Assignee*>(first.RawDispatch())->isNew);
  EXPECT_THROW(com::Get(first, "IsNew"), com::ComError);  // not a member of the interface
  EXPECT_GT(com::Get(first, "Id").ToInt32(), 0);
  EXPECT_FALSE(com::Get(com::Get(assignees, "Item", std::int32_t{2}), "IsUser").ToBool());
  // Saving it unchanged stores no assignee twice.
  com::Call(task, "Save");
  EXPECT_EQ(AssignStates(id).size(), 2u);
  // An action of no known type loads as no record: the caller still learns its type.
  const auto odd = InsertAction(3, "Task", "Odd", kToday);
  InsertAssignment(odd, 7, true, 1);
  type = com::Variant();
  EXPECT_EQ(Error([&] { com::Call(S(), "GetActionFromActionId", odd, com::Ref(type)); }),
            "Object variable or With block variable not set");
  EXPECT_EQ(type.ToInt32(), 3);
}

// A stored assignee keeps its state and loses its notified mark at every save; a new one starts
// at 4 only as the owner's user assignment; a removed new one leaves no trace, a removed stored
// one loses its row.
TEST_F(StateTest, AssigneeSavesKeepStoredStatesAndDeleteOnlyStoredRows) {
  const auto donor = InsertDonor("Di Fenn");
  const auto id = SaveTask("Review", donor);
  Sql(std::string("UPDATE actions_assignments SET assignState = 8, assignWasNotified = ") + (SqlServer() ? "1" : "-1") +
      " WHERE assignFKEntityId = 7");
  com::Variant task = com::Call(S(), "GetActionFromActionId", id);
  com::Variant list = com::Get(task, "Assignees");
  com::Call(list, "Add", com::Call(S(), "NewAssignee", std::int32_t{7}));  // the owner's id, as a record
  com::Variant dropped = com::Call(S(), "NewAssignee", std::int32_t{9});
  com::Call(list, "Add", dropped);
  com::Call(list, "Remove", com::Get(dropped, "Id"));
  for (std::int32_t i = 1; i <= 2; ++i) {  // the donor's stored row, wherever the load put it
    const com::Variant a = com::Get(list, "Item", i);
    if (com::Get(a, "EntityId").ToInt32() == donor) {
      com::Call(list, "Remove", com::Get(a, "Id"));
      break;
    }
  }
  ASSERT_EQ(com::Get(list, "count").ToInt32(), 2);
  com::Call(task, "Save");
  EXPECT_EQ(Rows("SELECT assignFKEntityId, CASE WHEN assignIsUser <> 0 THEN 1 ELSE 0 END, assignState, CASE WHEN "
                 "assignWasNotified <> 0 THEN 1 ELSE 0 END FROM actions_assignments "
                 "WHERE assignFKActionId = " + std::to_string(id) + " ORDER BY assignId"),
            (std::vector<std::vector<std::string>>{{"7", "1", "8", "0"}, {"7", "0", "1", "0"}}));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM actions_assignments WHERE assignFKEntityId IN (9, " + std::to_string(donor) + ")"),
            "0");
}

// An action loads as the record of its type with every assignment as a stored assignee; a deleted
// one loads, and loses an assignee, only when deleted actions are asked for.
TEST_F(StateTest, AnActionLoadsAsItsTypesRecordAndADeletedOneOnlyOnRequest) {
  const auto note = InsertAction(actionNote, "Note", "Spoke", kToday);
  InsertAssignment(note, 7, true);
  Sql(std::string("UPDATE actions_actions SET IsAlert = ") + (SqlServer() ? "1" : "-1") +
      " WHERE actionId = " + std::to_string(note));
  com::Variant type;
  const com::Variant loaded = com::Call(S(), "GetActionFromActionId", note, com::Ref(type));
  EXPECT_EQ(type.ToInt32(), 4);
  EXPECT_TRUE(com::Get(loaded, "IsAlert").ToBool());

  const auto event = InsertAction(actionEvent, "Event", "Gala", kToday, 7, stateDeleted);
  std::vector<std::int32_t> ids{InsertAssignment(event, 7, true), InsertAssignment(event, 31, false),
                                InsertAssignment(event, 32, false)};
  EXPECT_EQ(Error([&] { com::Call(S(), "GetActionFromActionId", event); }), "The specified action does not exist");
  com::Variant all, deleted(true);
  const com::Variant gala = com::Call(S(), "GetActionFromActionId", event, com::Ref(all), com::Ref(deleted));
  EXPECT_EQ(all.ToInt32(), 1);
  const com::Variant assignees = com::Get(gala, "Assignees");
  std::vector<std::int32_t> got;
  for (std::int32_t i = 1; i <= com::Get(assignees, "count").ToInt32(); ++i) {
    const com::Variant a = com::Get(assignees, "Item", i);
    EXPECT_FALSE(dynamic_cast<Assignee*>(a.RawDispatch())->isNew);
    got.push_back(com::Get(a, "Id").ToInt32());
  }
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, ids);

  EXPECT_EQ(Error([&] { com::Call(S(), "DeleteAssignment", ids[2]); }), "The specified assignment does not exist");
  com::Call(S(), "DeleteAssignment", ids[2], com::Ref(deleted));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM actions_assignments WHERE assignFKActionId = " + std::to_string(event)), "2");
  EXPECT_EQ(com::Get(S(), "Dialogs").RawDispatch(), com::Get(S(), "Dialogs").RawDispatch());
}

TEST_F(StateTest, AssigneesTakeTemporaryIds) {
  com::Variant task = com::Call(S(), "NewTask");
  com::Variant list = com::Get(task, "Assignees");
  EXPECT_TRUE(com::Get(list, "Item", std::int32_t{0}).IsNothing());  // empty: nothing, whatever the index
  for (std::int32_t e : {3, 4, 5}) com::Call(list, "Add", com::Call(S(), "NewAssignee", e));
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 1; i <= 3; ++i) ids.push_back(com::Get(com::Get(list, "Item", i), "Id").ToInt32());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{-1, -2, -3}));
  // One that already has an id keeps it; a second under the same id is refused.
  com::Variant stored = com::Call(S(), "NewAssignee", std::int32_t{6});
  com::Put(stored, "Id", std::int32_t{17});
  com::Call(list, "Add", stored);
  EXPECT_EQ(com::Get(com::Get(list, "Item", std::int32_t{4}), "Id").ToInt32(), 17);
  com::Variant twin = com::Call(S(), "NewAssignee", std::int32_t{8});
  com::Put(twin, "Id", std::int32_t{17});
  EXPECT_THROW(com::Call(list, "Add", twin), com::ComError);
  com::Call(list, "Remove", std::int32_t{17});
  // The removed ones are filed by id too: the same id removed a second time before a save is
  // refused, after the assignee has left the list.
  com::Call(list, "Add", stored);
  EXPECT_EQ(com::Get(list, "count").ToInt32(), 4);
  EXPECT_THROW(com::Call(list, "Remove", std::int32_t{17}), com::ComError);
  EXPECT_EQ(com::Get(list, "count").ToInt32(), 3);
  EXPECT_EQ(Error([&] { com::Get(list, "Item", std::int32_t{0}); }), "Subscript out of range");
  EXPECT_TRUE(com::Get(list, "GetItemId", std::int32_t{-9}).IsEmpty());
  EXPECT_EQ(Error([&] { com::Call(list, "Remove", std::int32_t{-9}); }), "Subscript out of range");
  com::Call(list, "Remove", std::int32_t{-2});
  EXPECT_EQ(com::Get(list, "count").ToInt32(), 2);
  // The enumerator is the member NewEnum, as the interface names it.
  EXPECT_EQ(com::DispIdOf(list.RawDispatch(), "NewEnum"), com::DISPID_NEWENUM);
  EXPECT_NO_THROW(com::Get(list, "NewEnum"));
}

// The typed column readers trim a text before converting it, and any failure (a null, an empty
// or unconvertible text, a column the row lacks) gives 0, false or empty.
TEST(ColumnReaders, ReadTrimmedValuesAndFallBackOnAnyFailure) {
  const std::vector<std::string> names = {"nothing", "padded", "word", "flag", "empty", "when"};
  std::vector<ado::ClientColumn> columns;
  for (const auto& n : names) columns.push_back({n});
  const com::Variant rs(static_cast<com::IDispatch*>(
      ado::MakeClientRecordset(columns,
                               {com::Variant::Null(), com::Variant(" 42 "), com::Variant("many"), com::Variant(" True "),
                                com::Variant(""), com::Variant(com::Date{kToday + 0.5})},
                               "")
          .get()));
  struct Case {
    const char* name;
    std::int32_t number;
    bool flag;
    bool dateEmpty;
  };
  const Case cases[] = {{"nothing", 0, false, true}, {"padded", 42, true, true}, {"word", 0, false, true},
                        {"flag", 0, true, true},     {"empty", 0, false, true},   {"missing", 0, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(host::GetItemLong(rs, c.name), c.number) << c.name;
    EXPECT_EQ(host::GetItemBool(rs, c.name), c.flag) << c.name;
    EXPECT_EQ(host::GetItemDate(rs, c.name).IsEmpty(), c.dateEmpty) << c.name;
  }
  EXPECT_EQ(host::GetItemDate(rs, "when").ToDate().days, kToday + 0.5);
}

// Only the completed state (8) counts as completed; a deleted action's assignment does not.
TEST(AssignmentCompleted, IsTrueOnlyForTheCompletedState) {
  for (const std::int32_t state : {1, 2, 4, 8, 16}) {
    auto a = com::MakeObject<Assignment>();
    a->assignmentState = state;
    EXPECT_EQ(com::Get(com::Variant(static_cast<com::IDispatch*>(a.get())), "Completed").ToBool(), state == 8) << state;
  }
}

}  // namespace
}  // namespace actions::testing
