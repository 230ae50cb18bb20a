// An event's expenses and tasks through the event manager, on this build's back end.
#include <gtest/gtest.h>

#include "com/late.h"
#include "kit/Common.h"
#include "data/EventsManage.h"
#include "fixture.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "records/SubRecords.h"

namespace events {
namespace {

using com::Variant;
using testing_support::Fake;

// Checks how the event manager creates, saves, lists, loads and deletes expenses and tasks,
// comparing the objects it returns with rows read by plain SQL. A typical path asks the manager
// for a new item of an event, puts values on it, saves it through an update call and reads it
// back. Refusals are checked through the fixture's two message lists, userErrors and unexpected;
// they keep growing from call to call, so a test clears a list before comparing it whole, or looks
// at its last entry. The constant is a day count from 30 December 1899: 39512 is 5 March 2008.
constexpr double kMarch5 = 39512;

// Gives each test two stored events, a manager reachable through the Events module and a clock
// fixed at kMarch5, so that results don't depend on the day of the run.
class PartsTest : public testing::EventsDb {
 protected:
  // The base set-up runs first, because the steps below use its application object and its
  // database.
  void SetUp() override {
    EventsDb::SetUp();
    // Whatever arguments Objects is called with, the answer is the one services object, so code
    // that looks up EventsManage there gets the manager under test.
    app->Child("Modules")->Child("Events")->On("Objects", [this](std::span<Variant>) { return Variant(services.get()); });
    services->Set("EventsManage", Variant(manage.get()));
    benivo::clock::SetNowForTesting(kMarch5);
    // Looping by reference fills the events array. MAX(Id) is the row just inserted as long as
    // nothing else adds an event between the two statements.
    for (std::int32_t& id : events) {
      Sql(std::string("INSERT INTO events_event_info (Name) VALUES ('Gala')"));
      id = std::stoi(Text("SELECT MAX(Id) FROM events_event_info"));
    }
  }
  void TearDown() override {
    // The fixed time lives outside the fixture, so it is taken back here; otherwise it would carry
    // over into tests that run later in the same process.
    benivo::clock::SetNowForTesting(std::nullopt);
    EventsDb::TearDown();
  }
  // Builds an expense in memory and writes no row; the caller has to pass it to Save. The returned
  // pointer keeps the object alive after v, which held it first, goes out of scope.
  com::ComPtr<cEventExpense> New(std::int32_t eventId, const std::string& description, double day) {
    Variant v = manage->GetNewEventExpense(Variant(eventId));
    com::ComPtr<cEventExpense> x(dynamic_cast<cEventExpense*>(v.RawDispatch()));
    x->Put("Description", Variant(description));
    x->Put("ExpenseDate", Variant(com::Date{day}));
    // Currency counts ten-thousandths, so 125000 is an amount of 12.50.
    x->Put("Amount", Variant(com::Currency{125000}));
    return x;
  }
  // Wraps the object in a Variant as the manager expects. Passing false for validate skips the
  // rules on the values, such as the one that wants a description.
  bool Save(cEventExpense& x, bool validate = true) { return manage->UpdateEventExpense(Variant(&x), Variant(validate)); }

  com::ComPtr<Fake> services = com::MakeObject<Fake>("Events");
  com::ComPtr<EventsManage> manage = com::MakeObject<EventsManage>();
  std::int32_t events[2] = {};
};

TEST_F(PartsTest, SavedOnceListedNewestFirstAndEdited) {
  auto older = New(events[0], "Hall's deposit", kMarch5 - 3), newer = New(events[0], "Flowers", kMarch5);
  // An expense fresh from the manager already counts as changed before a test puts anything on it.
  // The temporary Variant lives until the end of the statement, which keeps the raw pointer valid
  // for the call.
  EXPECT_TRUE(dynamic_cast<cEventExpense*>(manage->GetNewEventExpense(Variant(events[0])).RawDispatch())->IsDirty());
  ASSERT_TRUE(Save(*older));
  EXPECT_FALSE(older->IsNew());
  EXPECT_TRUE(older->IsDirty());  // a save leaves the flag as it was
  ASSERT_TRUE(Save(*older));      // stored now: written again as an edit, still one row
  ASSERT_TRUE(Save(*newer));
  // New never sets CreateUser; the manager fills it in during the save with the fixture's user,
  // number 7.
  EXPECT_EQ(older->Int("CreateUser"), 7);
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_expenses"), "2");
  const Variant list = manage->GetEventExpenses(Variant(events[0]));
  // The cast gives a plain pointer into the object that list holds, so list has to stay in scope
  // for as long as l is used.
  auto* l = dynamic_cast<cEventExpenses*>(list.RawDispatch());
  ASSERT_EQ(l->View().size(), 2u);
  // Flowers is dated 39512 and the deposit 39509. The deposit was saved first, so this order comes
  // from the date and not from the order of insertion.
  EXPECT_EQ(com::Get(l->View()[0], "Description").ToString(), "Flowers");
  EXPECT_EQ(com::Get(l->View()[1], "Description").ToString(), "Hall's deposit");
  // Listed: not new, but changed (its values were assigned from the row), unless the row held none.
  EXPECT_TRUE(com::Get(l->View()[0], "IsDirty").ToBool());
  EXPECT_FALSE(com::Get(l->View()[0], "IsNew").ToBool());
  // Plain SQL is used because New puts a description, a date and an amount on every expense, and
  // this case needs a row with NULL in all three. It goes to the second event so that the first
  // event's list is unaffected.
  Sql("INSERT INTO events_event_expenses (FKEventId, ExpenseDate, Description, Amount) VALUES (" +
      std::to_string(events[1]) + ", NULL, NULL, NULL)");
  const Variant bare = manage->GetEventExpenses(Variant(events[1]));
  ASSERT_EQ(dynamic_cast<cEventExpenses*>(bare.RawDispatch())->View().size(), 1u);
  EXPECT_FALSE(com::Get(dynamic_cast<cEventExpenses*>(bare.RawDispatch())->View()[0], "IsDirty").ToBool());
  Sql("DELETE FROM events_event_expenses WHERE FKEventId = " + std::to_string(events[1]));
  // Items in a list don't carry their event's id: it reads as 0 although the row has one.
  EXPECT_EQ(com::Get(l->View()[0], "FKEventId").ToInt32(), 0);
  // Two expenses of 125000 ten-thousandths make 250000, which is 25.00.
  EXPECT_EQ(l->Total().scaled, 250000);
  // For event id 0 the manager still returns a list object, with nothing in it, so callers can use
  // the result without testing for Nothing.
  const Variant none = manage->GetEventExpenses(Variant(std::int32_t{0}));
  EXPECT_TRUE(dynamic_cast<cEventExpenses*>(none.RawDispatch())->View().empty());

  const Variant loaded = manage->GetEventExpense(Variant(older->Int("Id")));
  auto* x = dynamic_cast<cEventExpense*>(loaded.RawDispatch());
  ASSERT_TRUE(x);
  // Loading by id leaves the changed flag off, unlike listing. The save further down relies on
  // this to tell that there is nothing to write.
  EXPECT_FALSE(x->IsNew() || x->IsDirty());
  x->Put("Description", Variant("Hall, deposit"));
  ASSERT_TRUE(Save(*x));
  EXPECT_TRUE(x->IsDirty());
  EXPECT_EQ(Text("SELECT Description FROM events_event_expenses WHERE Id = " + std::to_string(x->Int("Id"))), "Hall, deposit");
  // An expense id without a row gives Nothing, not an empty expense.
  EXPECT_TRUE(manage->GetEventExpense(Variant(std::int32_t{999})).IsNothing());
  // Loaded and not changed: accepted, and nothing written.
  const Variant untouched = manage->GetEventExpense(Variant(older->Int("Id")));
  // The row is changed behind the loaded object, which still holds "Hall, deposit". If the save
  // wrote anything, that older text would replace this one and the check below would fail.
  Sql("UPDATE events_event_expenses SET Description = 'Changed meanwhile' WHERE Id = " + std::to_string(older->Int("Id")));
  EXPECT_TRUE(Save(*dynamic_cast<cEventExpense*>(untouched.RawDispatch())));
  EXPECT_EQ(Text("SELECT Description FROM events_event_expenses WHERE Id = " + std::to_string(older->Int("Id"))),
            "Changed meanwhile");
  // Unchanged, with its event gone meanwhile: nothing to write, and still refused (1001).
  Sql("DELETE FROM events_event_info WHERE Id = " + std::to_string(events[0]));
  // The expense row outlives its event, so it can still be loaded here after the event has been
  // deleted.
  const Variant unchanged = manage->GetEventExpense(Variant(newer->Int("Id")));
  userErrors.clear();
  EXPECT_FALSE(Save(*dynamic_cast<cEventExpense*>(unchanged.RawDispatch())));
  EXPECT_EQ(userErrors, std::vector<std::string>{"The event does not exist.  It may have been deleted by another user."});
}

TEST_F(PartsTest, RulesAndRefusalsWriteNothing) {
  // The event ids are known only at run time, so 1 in the event field stands for events[0], while
  // 0 and 999 are passed as they are. An empty message field means that the matching list must
  // stay empty: each case reports in one list and not in the other.
  struct Case {
    std::int32_t event;
    std::string description;
    double day;
    std::string userError, unexpectedError;
  } cases[] = {
      {0, "Flowers", kMarch5, "", "The UpdateEventExpense method requires a valid event id"},
      {1, "   ", kMarch5, "A valid expense description is required.", ""},
      {999, "Flowers", kMarch5, "The event does not exist.  It may have been deleted by another user.", ""},
  };
  for (const Case& c : cases) {
    userErrors.clear();
    unexpected.clear();
    auto x = New(c.event == 1 ? events[0] : c.event, c.description, c.day);
    // The streamed texts name the failing case, since the loop runs every case through the same
    // line.
    EXPECT_FALSE(Save(*x)) << c.userError << c.unexpectedError;
    EXPECT_EQ(userErrors, c.userError.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.userError});
    EXPECT_EQ(unexpected, c.unexpectedError.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.unexpectedError});
  }
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_expenses"), "0");
  // The date is typed: an expense without one (the zero date) passes and is stored without a date.
  auto undated = New(events[0], "Flowers", 0);
  EXPECT_TRUE(Save(*undated)) << ::testing::PrintToString(userErrors);
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_expenses WHERE ExpenseDate IS NULL"), "1");
  // Removes the undated row, so that the count at the end of the test covers the blank expense
  // alone.
  Sql("DELETE FROM events_event_expenses");
  auto blank = New(events[0], "  ", kMarch5);
  EXPECT_TRUE(Save(*blank, false));  // without validation the row goes in
  // From here the fixture refuses the edit permission. Both the save and the delete must then
  // fail, which leaves the one blank row that was stored before.
  refused.insert("events/edit");
  EXPECT_FALSE(Save(*New(events[0], "Flowers", kMarch5)));
  EXPECT_FALSE(manage->DeleteEventExpense(Variant(events[0]), Variant(blank->Int("Id"))));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_expenses"), "1");
}

TEST_F(PartsTest, AnEditWritesTheEventAndADeleteTakesTheRowOfTheIdGiven) {
  auto x = New(events[0], "Flowers", kMarch5);
  ASSERT_TRUE(Save(*x));
  const Variant id(x->Int("Id"));
  // The expense moved to the second event by an edit.
  x->Put("FKEventId", Variant(events[1]));
  x->Put("Description", Variant("Flowers, moved"));
  // The expense is already stored, so this save updates its row, and the event id is among the
  // columns written.
  ASSERT_TRUE(Save(*x));
  EXPECT_EQ(Text("SELECT FKEventId FROM events_event_expenses WHERE Id = " + id.ToDisplayString()),
            std::to_string(events[1]));
  // A second expense under the first event shows that the delete below removes the row with the
  // given id and leaves the other.
  auto kept = New(events[0], "Hall", kMarch5);
  ASSERT_TRUE(Save(*kept));
  // The event passed is the one the expense belongs to since the move, not the one it was created
  // for.
  EXPECT_TRUE(manage->DeleteEventExpense(Variant(events[1]), id));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_expenses"), "1");
  EXPECT_EQ(Text("SELECT Description FROM events_event_expenses"), "Hall");
  EXPECT_TRUE(manage->DeleteEventExpense(Variant(events[0]), Variant(kept->Int("Id"))));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_expenses"), "0");
  EXPECT_TRUE(manage->DeleteEventExpense(Variant(events[0]), Variant(std::int32_t{999})));  // no such row: nothing to do
  EXPECT_FALSE(manage->DeleteEventExpense(Variant(events[0]), Variant(std::int32_t{0})));
  EXPECT_EQ(unexpected.back(), "Could not delete event expense because event expense id is not valid (expenseid=0)");
  // An event id that is no number: an expense id of 0 is refused as such all the same; any other
  // id fails where the event's lock is taken.
  struct Refused {
    // Kept as a Variant because it goes to the manager unchanged, next to an event id that is
    // text.
    Variant expenseId;
    std::string reported;  // the start of the report
  } refusals[] = {{Variant(std::int32_t{0}), "Could not delete event expense because event expense id is not valid (expenseid=0)"},
                  {Variant(std::int32_t{999}), "Expense could not be deleted (expense=999, err="}};
  for (const Refused& r : refusals) {
    unexpected.clear();
    EXPECT_FALSE(manage->DeleteEventExpense(Variant("no event"), r.expenseId));
    ASSERT_EQ(unexpected.size(), 1u) << r.reported;
    // Just the start is compared, because the second report goes on after "err=" with the text of
    // the error itself.
    EXPECT_EQ(unexpected[0].substr(0, r.reported.size()), r.reported);
  }
  Variant message, object;
  // These refer to message and object, so what the manager assigns to m and o arrives there. Both
  // targets must outlive them.
  Variant m = Variant::ByRef(message), o = Variant::ByRef(object);
  // The expense was deleted above. Action 2 is the one the message calls Edit, and the refusal
  // comes with a text for the user.
  EXPECT_FALSE(manage->IsValidEventExpenseAction(id, Variant(std::int32_t{2}), m, o));
  EXPECT_EQ(message.ToString(),
            "The event expense no longer exists.</br></br>The request to Edit the event expense is no longer valid.");
  // Id 0 with action 1 is accepted without a stored row: the manager puts a new expense into
  // object. The call names no event, so its FKEventId is 0.
  EXPECT_TRUE(manage->IsValidEventExpenseAction(Variant(std::int32_t{0}), Variant(std::int32_t{1}), m, o));
  EXPECT_TRUE(dynamic_cast<cEventExpense*>(object.RawDispatch())->IsNew());
  EXPECT_EQ(dynamic_cast<cEventExpense*>(object.RawDispatch())->Int("FKEventId"), 0);
}

TEST_F(PartsTest, TasksFollowTheSamePattern) {
  // Counterpart of New for tasks: it sets the name and the due date and leaves the assignee and
  // the completed flag alone.
  const auto task = [&](std::int32_t event, const std::string& name, double due) {
    Variant v = manage->GetNewEventTask(Variant(event));
    com::ComPtr<cEventTask> t(dynamic_cast<cEventTask*>(v.RawDispatch()));
    t->Put("Name", Variant(name));
    t->Put("DueDateTime", Variant(com::Date{due}));
    return t;
  };
  struct Case {
    std::string name;
    double due;
    std::string error;
  } rules[] = {{"", kMarch5, "A valid task name is required."}};
  for (const Case& c : rules) {
    userErrors.clear();
    auto t = task(events[0], c.name, c.due);
    // Missing stands for the optional second argument left out. The empty name is still refused,
    // so validation is on by default.
    EXPECT_FALSE(manage->UpdateEventTask(Variant(t.get()), com::Missing()));
    EXPECT_EQ(userErrors, std::vector<std::string>{c.error});
  }
  // The due date is typed: one never given is still a date, and the task is stored without one.
  auto undated = task(events[1], "Call", 0);
  userErrors.clear();
  ASSERT_TRUE(manage->UpdateEventTask(Variant(undated.get()), com::Missing()));
  EXPECT_TRUE(userErrors.empty());
  // The row is read directly because the object holds the zero date; the column has to be NULL.
  EXPECT_EQ(Rows("SELECT DueDateTime FROM events_event_tasks WHERE Id = " + std::to_string(undated->Int("Id"))),
            (std::vector<std::vector<std::string>>{{"NULL"}}));
  Sql("DELETE FROM events_event_tasks");
  auto early = task(events[0], "Call the caterer", kMarch5), late = task(events[0], "Send thanks", kMarch5 + 9);
  // The early task is saved twice: its first save inserts a row, and the second updates it. Three
  // saves therefore leave two rows.
  for (auto* t : {early.get(), late.get(), early.get()}) ASSERT_TRUE(manage->UpdateEventTask(Variant(t), com::Missing()));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_tasks"), "2");
  // Neither task was given an assignee, and that is stored as NULL and not as 0.
  EXPECT_EQ(Rows("SELECT FKAssignedToId FROM events_event_tasks"), (std::vector<std::vector<std::string>>{{"NULL"}, {"NULL"}}));
  const Variant list = manage->GetEventTasks(Variant(events[0]));
  auto* l = dynamic_cast<cEventTasks*>(list.RawDispatch());
  ASSERT_EQ(l->View().size(), 2u);
  // Tasks are listed latest due date first: Send thanks is due nine days after the other.
  EXPECT_EQ(com::Get(l->View()[0], "Name").ToString(), "Send thanks");
  // Listed tasks are not new but changed: their values were assigned from the rows.
  for (const Variant& listed : l->View()) {
    auto* t = dynamic_cast<cEventTask*>(listed.RawDispatch());
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->IsDirty() && !t->IsNew());
  }
  // Completing: asked as an action, then an ordinary save.
  Variant message, object;
  Variant m = Variant::ByRef(message), o = Variant::ByRef(object);
  // Checking the action also loads the task into object, and the next two lines change and save
  // that copy, not early.
  ASSERT_TRUE(manage->IsValidEventTaskAction(Variant(early->Int("Id")), Variant(std::int32_t{EventsActions::CompleteTask}), m, o));
  com::Put(object, "Completed", Variant(true));
  ASSERT_TRUE(manage->UpdateEventTask(object, com::Missing()));
  // Comparing with "not 0" works whether the back end stores true as 1 or as -1.
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_tasks WHERE Completed <> 0"), "1");
  EXPECT_TRUE(manage->DeleteEventTask(Variant(events[0]), Variant(early->Int("Id"))));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_tasks"), "1");
  EXPECT_FALSE(manage->DeleteEventTask(Variant(events[0]), Variant(std::int32_t{0})));
  EXPECT_EQ(unexpected.back(), "Could not delete event task because event task id is not valid (taskid=0)");
}

TEST_F(PartsTest, TaskValuesAsStoredAndTheRequestsThatFail) {
  EXPECT_EQ(dynamic_cast<cEventTasks*>(manage->GetEventTasks(Variant(std::int32_t{0})).RawDispatch())->View().size(), 0u);
  Variant v = manage->GetNewEventTask(Variant(events[0]));
  auto* t = dynamic_cast<cEventTask*>(v.RawDispatch());
  // Three blanks pass the rule that refuses an empty task name, and the stored name reads back as
  // empty text.
  t->Put("Name", Variant(std::string("   ")));
  t->Put("DueDateTime", Variant(com::Date{kMarch5}));
  t->Put("Completed", Variant(true));
  ASSERT_TRUE(manage->UpdateEventTask(v, com::Missing()));
  // v and t are the same object, so the id given to the row by the save can be read through t.
  const std::string id = std::to_string(t->Int("Id"));
  EXPECT_EQ(Rows("SELECT Name, FKAssignedToId FROM events_event_tasks WHERE Id = " + id + " AND Completed = " + True()),
            (std::vector<std::vector<std::string>>{{"", "NULL"}}));
  const Variant back = manage->GetEventTask(Variant(t->Int("Id")));
  // The NULL assignee comes back as 0 on the loaded task, so code using the object sees 0 for
  // nobody.
  EXPECT_EQ(com::Get(back, "FKAssignedToId").ToInt32(), 0);
  EXPECT_FALSE(dynamic_cast<cEventTask*>(back.RawDispatch())->IsDirty());
  // Unknown action, a task gone, an id no row has, an event gone.
  Variant message, object;
  Variant m = Variant::ByRef(message), o = Variant::ByRef(object);
  // Action 3 is none that tasks know. This is reported in the unexpected list and not through
  // message, as a missing task is.
  EXPECT_FALSE(manage->IsValidEventTaskAction(Variant(std::int32_t{0}), Variant(std::int32_t{3}), m, o));
  EXPECT_EQ(unexpected.back(), "A valid event task action must be provided.");
  EXPECT_FALSE(manage->IsValidEventTaskAction(Variant(std::int32_t{9999}), Variant(std::int32_t{EventsActions::CompleteTask}), m, o));
  EXPECT_EQ(message.ToString(),
            "The event task no longer exists.</br></br>The request to Complete the event task is no longer valid.");
  // Deleting a task that has no row counts as success; the count below shows that the existing
  // task is still there.
  EXPECT_TRUE(manage->DeleteEventTask(Variant(events[0]), Variant(std::int32_t{9999})));
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_tasks"), "1");
  Sql("DELETE FROM events_event_info WHERE Id = " + std::to_string(events[1]));
  // The manager hands out a new task even for an event that is already deleted; the event's
  // existence is checked when the task is saved.
  Variant gone = manage->GetNewEventTask(Variant(events[1]));
  com::Put(gone, "Name", Variant(std::string("Late")));
  com::Put(gone, "DueDateTime", Variant(com::Date{kMarch5}));
  userErrors.clear();
  EXPECT_FALSE(manage->UpdateEventTask(gone, com::Missing()));
  EXPECT_EQ(userErrors, std::vector<std::string>{"The event does not exist.  It may have been deleted by another user."});
  EXPECT_EQ(Text("SELECT COUNT(*) FROM events_event_tasks"), "1");
}

TEST_F(PartsTest, TheUsersOpenTasksWithACheckedCondition) {
  // Tasks point to an entry of this list, not to a user. The entry's FKuserid links the two, so
  // the test needs the ids of the entries.
  Sql("INSERT INTO donor_list_assignedto ([value], FKuserid) VALUES ('Tasks of user 7', 7)");
  Sql("INSERT INTO donor_list_assignedto ([value], FKuserid) VALUES ('Tasks of user 8', 8)");
  const std::string ada = Text("SELECT id FROM donor_list_assignedto WHERE FKuserid = 7"),
                    bob = Text("SELECT id FROM donor_list_assignedto WHERE FKuserid = 8");
  // Date literals are quoted with ' on SQL Server and with # on the other back end.
  const std::string e = std::to_string(events[0]), f = SqlServer() ? "'" : "#";
  // Three rows each miss one condition: done is completed, bob's belongs to user 8 and nobody has
  // no assignee. The late task is inserted before the early one, so the expected order has to come
  // from the due date. The quote in bob's is doubled for the SQL text.
  for (auto [name, assignee, done, due] : {std::tuple{"late", ada, "0", "3/9/2008"}, {"early", ada, "0", "3/6/2008"},
                                           {"done", ada, "1", "3/6/2008"}, {"bob's", bob, "0", "3/6/2008"},
                                           {"nobody", std::string("NULL"), "0", "3/6/2008"}})
    Sql("INSERT INTO events_event_tasks (FKEventId, Name, FKAssignedToId, Completed, DueDateTime) VALUES (" + e + ", '" +
        (std::string(name) == "bob's" ? "bob''s" : name) + "', " + assignee + ", " + (done == std::string("1") ? True() : "0") +
        ", " + f + due + f + ")");
  // Collects "task@event" for each row of the recordset. An Empty result, meaning that no
  // recordset came back, gives an empty list too, so a refusal has to be confirmed through the
  // unexpected list.
  const auto names = [&](const Variant& condition) {
    std::vector<std::string> out;
    Variant rs = manage->GetEventsTasksByDate(condition);
    if (rs.IsEmpty()) return out;
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
      out.push_back(com::Get(com::Call(com::Get(rs, "Fields"), "Item", "Name"), "Value").ToString() + "@" +
                    com::Get(com::Call(com::Get(rs, "Fields"), "Item", "EventName"), "Value").ToString());
    com::Call(rs, "Close");
    return out;
  };
  EXPECT_EQ(names(Variant("")), (std::vector<std::string>{"early@Gala", "late@Gala"}));
  // The condition narrows the user's open tasks: 9 March is after midnight on 7 March and stays, 6
  // March drops out.
  EXPECT_EQ(names(Variant("tasks.DueDateTime > " + f + "3/7/2008 0:00:00" + f)), std::vector<std::string>{"late@Gala"});
  // The first closing parenthesis has no opening one before it, so the text could end the clause
  // it is placed in and widen the result. The manager refuses it and reports it in full.
  EXPECT_TRUE(names(Variant("1 = 1) OR (1 = 1")).empty());
  EXPECT_EQ(unexpected.back(), "EventsManage:GetEventsTasksByDate:The task date condition is not valid: 1 = 1) OR (1 = 1");
}

// The open tasks of the signed-in user, entered through the manager as the task pages enter them
// (around a leap day, names with accents, two assignee-list entries of the same user, an event
// deleted since), are the rows a query written another way finds, in the same order.
TEST_F(PartsTest, TheUsersOpenTasksAreWhatAQueryWrittenAnotherWayFinds) {
  for (const char* entry : {"('Ada at the office', 7)", "('Ada at home', 7)", "('Bob', 8)"})
    Sql(std::string("INSERT INTO donor_list_assignedto ([value], FKuserid) VALUES ") + entry);
  const auto entry = [&](const std::string& value) {
    return std::stoi(Text("SELECT id FROM donor_list_assignedto WHERE [value] = '" + value + "'"));
  };
  // Office and home are two entries of user 7, so tasks under either one must be found.
  const std::int32_t office = entry("Ada at the office"), home = entry("Ada at home"), bob = entry("Bob");
  Sql("UPDATE events_event_info SET Name = 'Soirée d''été' WHERE Id = " + std::to_string(events[1]));
  Sql("INSERT INTO events_event_info (Name) VALUES ('Bazaar')");
  const std::int32_t bazaar = std::stoi(Text("SELECT MAX(Id) FROM events_event_info"));
  // Four of the seven tasks must drop out: Balloons is for user 8, Cake is completed, Stalls loses
  // its event and Nobody's has no assignee. The other three are due at 46811.999, 46812.333 and
  // 46812.4375, an order different from the one they are entered in.
  const struct {
    const char* name;
    std::int32_t event, assignee;
    double due;
    bool completed;
  } tasks[] = {
      {"Café at half past ten", events[1], office, 46812.4375, false},  // 2/29/2028 10:30
      {"Chairs", events[0], home, 46811.999305555555, false},          // 2/28/2028 23:59
      {"Leap-day breakfast", events[0], office, 46812 + 1.0 / 3, false},  // 2/29/2028 8:00
      {"Balloons", events[0], bob, 46812.5, false},
      {"Cake", events[1], office, 46813, true},
      {"Stalls", bazaar, office, 46812.2, false},
      {"Nobody's", events[0], 0, 46812.1, false},
  };
  for (const auto& t : tasks) {
    Variant v = manage->GetNewEventTask(Variant(t.event));
    com::Put(v, "Name", Variant(std::string(t.name)));
    com::Put(v, "DueDateTime", Variant(com::Date{t.due}));
    com::Put(v, "FKAssignedToId", Variant(t.assignee));
    com::Put(v, "Completed", Variant(t.completed));
    ASSERT_TRUE(manage->UpdateEventTask(v, com::Missing())) << t.name;
  }
  // This has to follow the saves, because a task for a missing event would be refused and Stalls
  // would never be stored.
  Sql("DELETE FROM events_event_info WHERE Id = " + std::to_string(bazaar));
  const auto listed = [&](const Variant& condition) {
    std::vector<std::vector<std::string>> out;
    Variant rs = manage->GetEventsTasksByDate(condition);
    // The check is followed by a plain return because the ASSERT macros can't be used in a
    // function that returns a value. A missing recordset fails here and isn't taken for an empty
    // result.
    EXPECT_TRUE(rs.IsObject()) << condition.ToDisplayString();
    if (!rs.IsObject()) return out;
    // Reads from the row the recordset is on at that moment, so it can be called only between the
    // end-of-data test and MoveNext.
    const auto field = [&](const char* name) {
      return com::Get(com::Call(com::Get(rs, "Fields"), "Item", name), "Value").ToDisplayString();
    };
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) out.push_back({field("Name"), field("EventName")});
    com::Call(rs, "Close");
    return out;
  };
  // The condition is appended to the WHERE clause, so it must be empty or begin with AND, and it
  // names the table t where the manager's condition says tasks.
  const auto oracle = [&](const std::string& condition) {
    return Rows("SELECT t.Name, (SELECT e.Name FROM events_event_info AS e WHERE e.Id = t.FKEventId) FROM "
                "events_event_tasks AS t WHERE t.Completed = 0 AND t.FKEventId IN (SELECT Id FROM events_event_info) AND "
                "t.FKAssignedToId IN (SELECT id FROM donor_list_assignedto WHERE FKuserid = 7)" +
                condition + " ORDER BY t.DueDateTime");
  };
  const std::vector<std::vector<std::string>> open = {
      {"Chairs", "Gala"}, {"Leap-day breakfast", "Gala"}, {"Café at half past ten", "Soirée d'été"}};
  // The second query is first held against the rows written out by hand, so the two queries can't
  // pass by sharing the same mistake.
  EXPECT_EQ(oracle(""), open);
  EXPECT_EQ(listed(Variant("")), open);
  // Produces midnight of 29 February 2028 as a date literal that can go straight into the SQL
  // text.
  const std::string leapDay = kit::VToSQL(Variant(com::Date{46812}), benivo::icDATE);
  EXPECT_EQ(listed(Variant("tasks.DueDateTime >= " + leapDay)), oracle(" AND t.DueDateTime >= " + leapDay));
  // Chairs is due at 23:59 on the day before, one minute too early, so the expected rows start
  // from the second one.
  EXPECT_EQ(oracle(" AND t.DueDateTime >= " + leapDay), std::vector<std::vector<std::string>>(open.begin() + 1, open.end()));
}

}  // namespace
}  // namespace events
