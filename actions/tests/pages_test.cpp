// The actions module's pages, headless on the script host against a stand-in page document,
// dialog and services object: every page's scripts compile and define what the page and its
// buttons call; the four action dialogs refuse each bad field with its message, keep the dialog
// open and save nothing, and save a good one with the values typed (a new one assigned to the
// signed-in user, a stored one as loaded, completed when ticked); the lists ask the services for
// the signed-in user's own rows and write every title as text; the action window refuses an
// address without an action.
#include <gtest/gtest.h>

#include <filesystem>

#include "com/late.h"
#include "script/ScriptControl.h"
#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace actions {
namespace {

const std::filesystem::path kPages = BV_ACTIONS_PAGES;

// `s` as a JavaScript string literal.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (char ch : s) {
    if (ch == '\\' || ch == '\'') out += '\\';
    if (ch == '\n') { out += "\\n"; continue; }
    if (ch == '\r') { out += "\\r"; continue; }
    out += ch;
  }
  return out + "'";
}

std::string ScriptsOf(const std::string& page) {
  return testing_support::PageScripts(kPages / page,
                                      {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"}});
}

// Elements by id made on first use (a date field's half-typed state is `validity.badInput`); the
// dialog's clipboard and answer; the services object with records of each kind whose Save
// refuses what the real one refuses, the criteria of every list asked for and the rows it
// answers (`__rows`), the assignments completed and the dialogs opened.
const char* kHarness = R"JS(
var window = this;
var __clip = {}, __answer = 'open', __els = {}, __keys = null, __saved = [], __completed = [], __asked = [],
    __rows = [], __opened = [], __navigated = [], __dialogAnswer = false;
function El(id) { this.id = id; this.value = ''; this.textContent = ''; this.innerHTML = ''; this.checked = false;
  this.style = {}; this.validity = { badInput: false }; this.focused = false; }
El.prototype.focus = function () { this.focused = true; };
El.prototype.querySelectorAll = function () { return []; };
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
  addEventListener: function (type, f) { if (type === 'keydown') __keys = f; } };
function byIdValue(id, v) { document.getElementById(id).value = v; }
function __list(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; } }; }
function __assignees(items) {
  var next = -1;
  return { get Count() { return items.length; }, Item: function (i) { return items[i - 1]; },
           Add: function (a) { if (!a.Id) a.Id = next--; items.push(a); },
           Remove: function (id) {
             for (var i = 0; i < items.length; i++) if (items[i].Id === id) { items.splice(i, 1); return; }
             throw new Error('Subscript out of range');
           } };
}
// The assignees of a record as "entity user|donor" texts, in order.
function __who(r) {
  var s = [];
  for (var i = 1; i <= r.Assignees.Count; i++) s.push(r.Assignees.Item(i).EntityId + (r.Assignees.Item(i).IsUser ? ' user' : ' donor'));
  return s.join(',');
}
var __users = [{ id: 7, Name: 'Ada Admin', Active: -1 }, { id: 8, Name: 'Bea <Brown>', Active: -1 }, { id: 9, Name: 'Cy Gone', Active: 0 }];
var __zero = new Date(1899, 11, 30);
var __stored = {};  // the actions GetActionFromActionId loads, by id
function __record(kind, values) {
  var r = { kind: kind, Id: 0, Title: '', Body: '', Sensitivity: 1, Assignees: __assignees([]),
            Save: function () {
              if (!String(this.Title).replace(/^ +| +$/g, '')) throw new Error('The title must not be empty');
              if (this.Assignees.Count < 1) throw new Error('This requires at least one assignee');
              __saved.push(this);
            } };
  var dates = { Event: ['StartTime', 'EndTime', 'ReminderTime'], Task: ['DueTime', 'StartTime'],
                Note: ['CreatedTime', 'ChangedTime'], File: ['CreatedTime', 'ChangedTime'] }[kind];
  dates.forEach(function (d) { r[d] = kind === 'Event' ? new Date(2027, 0, 6, 13, 0) : __zero; });
  if (kind === 'Note') r.IsAlert = false;
  for (var k in values) r[k] = values[k];
  return r;
}
window.location = { search: '' };
window.close = function () { __answer = 'window closed'; };
window.external = {
  Security: { CurrentUser: { Id: 7 }, Users: { get Count() { return __users.length; }, Item: function (i) { return __users[i - 1]; },
              FromId: function (id) { for (var i = 0; i < __users.length; i++) if (__users[i].id === id) return __users[i];
                                      throw new Error('Invalid procedure call or argument'); } } },
  CreateObject: function (progId) {
    if (progId !== 'DonorsModule.DonorFinder') throw new Error("ActiveX component can't create object");
    return { Names: function (ids) {
      var out = [], list = ids.split(',');
      if (list.length > 500) throw new Error("At most 500 donors' names are looked up at once.");
      __donorAsks.push('names ' + list.length);
      list.forEach(function (id) { if (__donors[id]) out.push(Number(id), __donors[id], false); });
      return out;
    } };
  },
  Shell: { Navigate: function (u) { __navigated.push(u); },
           Dialog: { ClipBoard: { 'get:Value': function (n) { return __clip[n]; }, 'put:Value': function (n, v) { __clip[n] = v; } },
                     set ReturnValue(v) { __answer = v; }, Close: function () {} } },
  Modules: { Actions: {
    NewEvent: function () { return __record('Event'); }, NewTask: function () { return __record('Task'); },
    NewNote: function () { return __record('Note'); }, NewFile: function () { return __record('File'); },
    NewAssignee: function (id) { return { EntityId: id, IsUser: false, Id: 0 }; },
    NewActionCriteria: function () { return {}; },
    GetAssignments: function (c, direction) {
      c.direction = direction; __asked.push(c);
      return __list(c.ActionId && __byAction[c.ActionId] ? __byAction[c.ActionId] : __rows);
    },
    GetActionFromActionId: function (id) {
      if (__stored[id]) return __stored[id];
      if (id !== 5) throw new Error('The specified action does not exist');
      return __record('Task', { Title: 'Call <Ada>', Body: 'About the gala', Assignees: __assignees([{ Id: 1 }, { Id: 2 }]) });
    },
    // The record assignments of the user's actions: every record assignee of __byAction.
    GetEntityAssignmentsByUser: function (user, c) {
      function day(d) { return (d.getMonth() + 1) + '/' + d.getDate(); }
      __donorAsks.push('assignments of ' + user + ' type ' + c.ActionType + ' ' + day(c.LoDateTime) + '-' + day(c.HiDateTime));
      var out = [];
      for (var id in __byAction)
        __byAction[id].forEach(function (a) { out.push({ ActionId: Number(id), IsUser: a.IsUser, EntityId: a.EntityId }); });
      return __list(out);
    },
    CompleteAssignment: function (id, done) { __completed.push(id + ':' + done); },
    Dialogs: { NewTaskDialog: function () { __opened.push('new task'); return __dialogAnswer; },
               NewEventDialog: function () { __opened.push('new event'); return __dialogAnswer; },
               EditActionDialog: function (id) { __opened.push('edit ' + id); return __dialogAnswer; } } },
  donor: { DonorManage: { GetSmallDonor: function (id) { return __donors[id] ? { Display: __donors[id] } : null; },
                          GetNewDonorCriteria: function () { return { SearchString: '', MaxResults: 0 }; },
                          GetDonorsBySearch: function (c, full) {
                            __searches.push(c.SearchString + ' ' + c.MaxResults + ' ' + full);
                            var found = [];
                            for (var id in __donors) if (__donors[id].indexOf(c.SearchString) >= 0) found.push({ id: Number(id), Display: __donors[id] });
                            return __list(found);
                          } },
           Dialogs: { NewDialog: function (key) {
             var d = { donorId: 12, Create: function () {
               __opened.push([key, d.Heading, d.ActionGroup, d.DonorId].filter(function (x) { return x !== undefined; }).join(' '));
               return key === 'getdonor' ? __donorFound : __dialogAnswer; } };
             return d; } } } } };
var __donorFound = true, __donors = { 12: 'Lee, Ann', 14: 'Ng, <Bo>' }, __searches = [], __donorAsks = [];
// The assignments of an action by its id: action 3 is the signed-in user's and donor 12's, action 6
// donor 12's, user 8's and donor 14's.
var __byAction = { 3: [{ IsUser: true, EntityId: 7 }, { IsUser: false, EntityId: 12 }],
                   6: [{ IsUser: false, EntityId: 12 }, { IsUser: true, EntityId: 8 }, { IsUser: false, EntityId: 14 }] };
function __message() { var m = document.getElementById('message'); return m.style.display === 'block' ? m.textContent : ''; }
// An assignment as the services answer it: members of its own only, as the bridge refuses others.
var __members = ['ActionId', 'AssignmentId', 'ActionType', 'ActionState', 'AssignmentState', 'PrimaryDateTime',
                 'SecondaryDateTime', 'Sensitivity', 'Title', 'Reference', 'EntityId', 'IsUser', 'ReminderDateTime',
                 'Owner', 'Body', 'Group', 'IsAlert', 'Completed'];
function __row(title, day, extra) {
  var r = { ActionId: 3, AssignmentId: 9, ActionType: 2, Title: title, Body: 'Notes', PrimaryDateTime: day, Completed: false };
  for (var k in extra) r[k] = extra[k];
  function known(n) {
    if (typeof n === 'string' && __members.indexOf(n) < 0)
      throw new Error("Object doesn't support this property or method: " + n);
  }
  return new Proxy(r, { get: function (t, n) { known(n); return t[n]; },
                        set: function (t, n, v) { known(n); t[n] = v; return true; } });
}
)JS";

class ActionPagesTest : public testing_support::PageScriptTest {
 protected:
  static com::ComPtr<script::ScriptControl> Load(const std::string& page) { return Run(kHarness, ScriptsOf(page)); }
  static com::ComPtr<script::ScriptControl> Open(const std::string& page, const std::string& before = "") {
    auto p = Load(page);
    if (!before.empty()) p->ExecuteStatement(before);
    p->ExecuteStatement("init();");
    return p;
  }
};

TEST_F(ActionPagesTest, EveryPageCompilesAndDefinesWhatItsButtonsCall) {
  const testing_support::PageCase cases[] = {
      {"overview.htm", {"init", "newTask", "newEvent", "go", "openWindow"}, {}},
      {"calendar.htm", {"init", "move", "newEvent"}, {}},
      {"tasks.htm", {"init", "newTask"}, {}},
      {"history.htm", {"init"}, {}},
      {"action.htm", {"init", "edit", "closeWindow"}, {}},
      {"notifications.htm", {"init", "closeWindow"}, {}},
      {"titlebar-overview-actions.htm", {"SetTitleText"}, {}},
      {"titlebar-standard-actions.htm", {"go", "SetTitleText"}, {}},
      {"dialog-edit-event.htm", {"init", "ok", "closeDialog"}, {"action"}},
      {"dialog-edit-task.htm", {"init", "ok", "closeDialog"}, {"action"}},
  };
  ExpectEveryPage(kPages, cases, '\'', Load, ScriptsOf);
}

// A good set of fields of each dialog, typed into a new action.
std::string GoodFields(const std::string& page) {
  if (page == "dialog-edit-event.htm")
    return "byIdValue('Title', ' Board meeting '); byIdValue('StartTime', '2027-01-06T14:30');"
           "byIdValue('EndTime', '2027-01-06T15:30');";
  if (page == "dialog-edit-task.htm") return "byIdValue('Title', 'Call Ada'); byIdValue('DueTime', '2027-01-06T14:30');";
  return "";
}

TEST_F(ActionPagesTest, EachDialogRefusesEachBadFieldWithItsMessageAndSavesNothing) {
  struct Case {
    const char* page;
    const char* bad;
    const char* message;
    const char* before = "";
  };
  const Case cases[] = {
      {"dialog-edit-task.htm", "byIdValue('Title', '   ');", "Please enter a title."},
      {"dialog-edit-task.htm", "byIdValue('DueTime', '');", "Please enter when the task is due."},
      // A day without its time, or with a time begun, is half a date and time.
      {"dialog-edit-task.htm", "byIdValue('DueTime', '1/6/2027');", "Please enter a whole date and time for when the task is due."},
      {"dialog-edit-task.htm", "byIdValue('StartTime', '1/5/2027 9:');",
       "Please enter a whole date and time for when the task starts."},
      {"dialog-edit-task.htm", "byIdValue('ReminderTime', ' 1/6/2027 ');", "Please enter a whole date and time for the reminder."},
      {"dialog-edit-task.htm", "byIdValue('DueTime', '2/30/2027 9:00 AM');",
       "\"2/30/2027 9:00 AM\" is not a date and time for when the task is due."},
      {"dialog-edit-task.htm", "byIdValue('DueTime', '1/6/2027 13:00 PM');",
       "\"1/6/2027 13:00 PM\" is not a date and time for when the task is due."},
      {"dialog-edit-task.htm", "byIdValue('StartTime', '1/15/2027 9:00 AM'); byIdValue('DueTime', '1/13/2027 9:00 AM');",
       "The task cannot start after it is due: make \"Start\" no later than \"Due\"."},
      {"dialog-edit-task.htm", "byIdValue('DueTime', '0005-12-28T14:30');",
       "Please enter a year from 1900 to 9999 for when the task is due."},
      {"dialog-edit-task.htm", "byIdValue('StartTime', 'soon');", "\"soon\" is not a date and time for when the task starts."},
      {"dialog-edit-event.htm", "byIdValue('Title', '');", "Please enter a title."},
      {"dialog-edit-event.htm", "byIdValue('EndTime', '');", "Please enter when the event ends."},
      {"dialog-edit-event.htm", "byIdValue('EndTime', '2027-01-06T14:00');", "The event cannot end before it starts."},
      {"dialog-edit-event.htm", "byIdValue('StartTime', '1/6/2027');", "Please enter a whole date and time for when the event starts."},
      // What the record or the database refuses is shown as it says.
      {"dialog-edit-task.htm", "", "The disk is full",
       "window.external.Modules.Actions.NewTask = function () {"
       " var r = __record('Task'); r.Save = function () { throw new Error('The disk is full'); }; return r; };"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + ": " + c.bad);
    auto page = Open(c.page, c.before);
    page->ExecuteStatement(GoodFields(c.page) + c.bad + " ok();");
    EXPECT_EQ(Js(*page, "__message()"), c.message);
    EXPECT_EQ(Js(*page, "__answer"), "open");
    EXPECT_EQ(Js(*page, "__saved.length"), "0");
  }
}

// The date fields are typed as text in the user's day form, with the time on either clock; the
// forms the engine's own fields held still read. A start on the due time is no start after it.
TEST_F(ActionPagesTest, ATypedDateAndTimeIsSavedAsTyped) {
  const struct {
    const char *due, *start, *saved;
  } cases[] = {
      {"1/13/2027 9:30 AM", "", "2027-1-13 9:30 none"},
      {"01/13/2027 9:30pm", "1/12/2027 21:05", "2027-1-13 21:30 2027-1-12 21:5"},
      {"1/13/27 12:00 AM", "1/13/2027 12:00 AM", "2027-1-13 0:0 2027-1-13 0:0"},
      {"2027-01-13T14:30", "1/13/2027 2:30 PM", "2027-1-13 14:30 2027-1-13 14:30"},
  };
  const char* kWhen =
      "(function (d) { return d ? d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate() + ' ' + d.getHours() + ':' +"
      " d.getMinutes() : 'none'; })";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.due) + " / " + c.start);
    auto page = Open("dialog-edit-task.htm");
    page->ExecuteStatement(std::string("byIdValue('Title', 'Call Ada'); byIdValue('DueTime', ") + Quoted(c.due) +
                           "); byIdValue('StartTime', " + Quoted(c.start) + "); ok();");
    EXPECT_EQ(Js(*page, "__message()"), "");
    EXPECT_EQ(Js(*page, std::string(kWhen) + "(__saved[0].DueTime) + ' ' + " + kWhen + "(__saved[0].StartTime)"), c.saved);
  }
}

TEST_F(ActionPagesTest, ANewActionIsSavedWithWhatWasTypedForTheSignedInUser) {
  struct Case {
    const char* page;
    const char* heading;
    const char* extra;
    const char* saved;
  };
  const char* kSaved =
      "(function (r) { var d = r.DueTime || r.StartTime || r.CreatedTime; return r.kind + '|' + r.Title + '|' + "
      "d.getHours() + ':' + d.getMinutes() + '|' + (r.ReminderTime === undefined ? 'no reminder' : r.ReminderTime.getHours()) +"
      "'|' + r.Sensitivity + '|' + r.Assignees.Count + ' ' + r.Assignees.Item(1).EntityId + ' ' + r.Assignees.Item(1).IsUser;"
      " })(__saved[0])";
  const Case cases[] = {
      {"dialog-edit-task.htm", "New Task", "byIdValue('ReminderTime', '2027-01-06T13:30');", "Task|Call Ada|14:30|13|1|1 7 true"},
      {"dialog-edit-event.htm", "New Event", "document.getElementById('Private').checked = true; byIdValue('ReminderTime', '');",
       "Event|Board meeting|14:30|no reminder|2|1 7 true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    auto page = Open(c.page);
    EXPECT_EQ(Js(*page, "document.getElementById('heading').textContent"), c.heading);
    page->ExecuteStatement(GoodFields(c.page) + c.extra + " ok();");
    EXPECT_EQ(Js(*page, "__message()"), "");
    EXPECT_EQ(Js(*page, "__answer"), "True");
    EXPECT_EQ(Js(*page, kSaved), c.saved);
  }
  // Escape answers false and saves nothing; Enter in a field is OK.
  auto page = Open("dialog-edit-task.htm");
  page->ExecuteStatement("__keys({ key: 'Escape', target: { tagName: 'INPUT' }, preventDefault: function () {} });");
  EXPECT_EQ(Js(*page, "__answer + ' ' + __saved.length"), "false 0");
  page->ExecuteStatement(GoodFields("dialog-edit-task.htm") +
                         "__keys({ key: 'Enter', target: { tagName: 'INPUT' }, preventDefault: function () {} });");
  EXPECT_EQ(Js(*page, "__answer + ' ' + __saved.length"), "true 1");
}

// Opened for a donor (the donor's page puts its id on the clipboard), a new task is the donor's
// as well as the signed-in user's, and "Assigned to" names both; a stored task names its
// assignees as the stored action has them (the clipboard's are all marked records).
TEST_F(ActionPagesTest, ATaskOpenedForADonorIsSavedAgainstThatDonor) {
  auto page = Open("dialog-edit-task.htm", "__clip.donorId = 12;");
  EXPECT_EQ(Js(*page, "byId('assignees').innerHTML.replace(/ <button[^>]*>×<.button>/g, '')"),
            "<li>Ada Admin (user)</li><li>Lee, Ann (donor)</li>");
  page->ExecuteStatement(GoodFields("dialog-edit-task.htm") + " ok();");
  EXPECT_EQ(Js(*page, "__message()"), "");
  EXPECT_EQ(Js(*page, "__who(__saved[0])"), "7 user,12 donor");
  EXPECT_EQ(Js(*Open("dialog-edit-task.htm"), "byId('assignees').innerHTML.replace(/ <button[^>]*>×<.button>/g, '')"),
            "<li>Ada Admin (user)</li>");
  auto stored = Open("dialog-edit-task.htm",
                     "__clip.action = __record('Task', { Id: 4, Assignees: __assignees([{ Id: 11, IsUser: false, EntityId: 7 },"
                     " { Id: 12, IsUser: false, EntityId: 12 }]) });"
                     "__stored[4] = __record('Task', { Id: 4, Title: 'Call Ada', DueTime: new Date(2027, 0, 6, 9, 0),"
                     " Assignees: __assignees([{ Id: 11, IsUser: true, EntityId: 7 }, { Id: 12, IsUser: false, EntityId: 12 }]) });");
  EXPECT_NE(Js(*stored, "byId('assignees').innerHTML").find("<li>Ada Admin (user) <button"), std::string::npos);
  EXPECT_NE(Js(*stored, "byId('assignees').innerHTML").find("<li>Lee, Ann (donor) <button"), std::string::npos);
}

// "Assigned to": the active users not yet assigned to add, written as text; a user added, a
// donor found by name (one found is added at once, several are offered to choose from, written
// as text), one taken off; one already there, a donor not found or no name, and no one left are
// each refused with nothing saved. An edit keeps the stored assignees it still shows as the same
// objects (so none is stored again), removes the one taken off and adds only the new ones, once
// even after a refused save.
TEST_F(ActionPagesTest, AssignedToAddsUsersAndDonorsAndRemovesThem) {
  auto page = Open("dialog-edit-event.htm");
  EXPECT_EQ(Js(*page, "byId('addUserId').innerHTML"), "<option value=\"8\">Bea &lt;Brown&gt;</option>");
  page->ExecuteStatement("removeAssignee(0);");
  EXPECT_EQ(Js(*page, "byId('addUserId').innerHTML"),
            "<option value=\"7\">Ada Admin</option><option value=\"8\">Bea &lt;Brown&gt;</option>");
  page->ExecuteStatement("byIdValue('donorName', ', '); findDonor();");
  EXPECT_EQ(Js(*page, "byId('foundDonors').innerHTML + '|' + byId('findRow').style.display + '|' + byId('foundRow').style.display"),
            "<option value=\"12\">Lee, Ann</option><option value=\"14\">Ng, &lt;Bo&gt;</option>|none|");
  EXPECT_EQ(Js(*page, "__searches.join(';')"), ", 50 false");
  page->ExecuteStatement("cancelFind();");
  EXPECT_EQ(Js(*page, "byId('findRow').style.display + '|' + byId('foundRow').style.display"), "|none");
  struct Case {
    const char* steps;
    const char* message;  // "" when saved
    const char* saved;    // the assignees saved
  } cases[] = {
      {"byIdValue('addUserId', '8'); addUser(); byIdValue('donorName', 'Lee'); findDonor();", "", "7 user,8 user,12 donor"},
      {"byIdValue('donorName', ', '); findDonor(); byIdValue('foundDonors', '14'); addDonor();", "", "7 user,14 donor"},
      {"removeAssignee(0); byIdValue('addUserId', '8'); addUser();", "", "8 user"},
      {"byIdValue('addUserId', '7'); addUser();", "Ada Admin (user) is already assigned to this event.", nullptr},
      {"byIdValue('donorName', 'Lee'); findDonor(); byIdValue('donorName', 'Lee'); findDonor();",
       "Lee, Ann (donor) is already assigned to this event.", nullptr},
      {"byIdValue('donorName', 'Zed'); findDonor();", "No donor is named like \"Zed\".", nullptr},
      {"byIdValue('donorName', '  '); findDonor();", "Please enter a part of the donor's name to find.", nullptr},
      {"removeAssignee(0); ok();", "Please assign the event to at least one user or donor.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    auto p = Open("dialog-edit-event.htm");
    p->ExecuteStatement(GoodFields("dialog-edit-event.htm") + c.steps);
    if (c.saved) p->ExecuteStatement("ok();");
    EXPECT_EQ(Js(*p, "__message()"), c.message);
    if (c.saved) EXPECT_EQ(Js(*p, "__who(__saved[0])"), c.saved);
    else EXPECT_EQ(Js(*p, "__saved.length + ' ' + __answer"), "0 open");
  }
  // Enter in the donor's name finds the donor; elsewhere it is OK.
  auto keyed = Open("dialog-edit-event.htm");
  keyed->ExecuteStatement(GoodFields("dialog-edit-event.htm") +
                          "byIdValue('donorName', 'Lee');"
                          "__keys({ key: 'Enter', target: byId('donorName'), preventDefault: function () {} });");
  EXPECT_EQ(Js(*keyed, "__saved.length + ' ' + byId('donorName').value"), "0 ");
  keyed->ExecuteStatement("__keys({ key: 'Enter', target: byId('Title'), preventDefault: function () {} });");
  EXPECT_EQ(Js(*keyed, "__who(__saved[0])"), "7 user,12 donor");

  // An edit: user 7 and donor 12 stored, the donor taken off and user 8 added; the first save
  // is refused, the second stores the edit.
  auto edit = Open("dialog-edit-task.htm",
                   "__clip.action = __record('Task', { Id: 4 });"
                   "var __me = { Id: 11, IsUser: true, EntityId: 7 }, __fails = 1;"
                   "__stored[4] = __record('Task', { Id: 4, Title: 'Call Ada', DueTime: new Date(2027, 0, 6, 9, 0),"
                   " Assignees: __assignees([__me, { Id: 12, IsUser: false, EntityId: 12 }]) });"
                   "var __save = __stored[4].Save;"
                   "__stored[4].Save = function () { if (__fails-- > 0) throw new Error('The disk is full'); __save.call(this); };");
  edit->ExecuteStatement("removeAssignee(1); byIdValue('addUserId', '8'); addUser(); ok();");
  EXPECT_EQ(Js(*edit, "__message() + '|' + __saved.length"), "The disk is full|0");
  edit->ExecuteStatement("ok();");
  EXPECT_EQ(Js(*edit, "__message() + '|' + __answer + '|' + __who(__saved[0])"), "|true|7 user,8 user");
  EXPECT_EQ(Js(*edit, "(__saved[0].Assignees.Item(1) === __me) + ' ' + __saved[0].Assignees.Item(2).Id"), "true -1");
}

// The Agenda's "New note…" finds the donor first and adds the note through the donors module's
// action dialog; Cancel in the search opens nothing, and the page is drawn again after a save.
TEST_F(ActionPagesTest, TheAgendasNewNoteFindsTheDonorAndAddsItThroughTheDonorsDialog) {
  struct Case {
    bool found, saved;
    const char* opened;
  } cases[] = {{true, true, "getdonor Find the donor the note is about,addaction Note 12"},
               {true, false, "getdonor Find the donor the note is about,addaction Note 12"},
               {false, true, "getdonor Find the donor the note is about"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    auto overview = Open("overview.htm");
    overview->ExecuteStatement(std::string("__asked = []; __donorFound = ") + (c.found ? "true" : "false") +
                               "; __dialogAnswer = " + (c.saved ? "true" : "false") + "; newNote();");
    EXPECT_EQ(Js(*overview, "__opened.join(',')"), c.opened);
    EXPECT_EQ(Js(*overview, "__asked.length"), c.found && c.saved ? "1" : "0");
    EXPECT_EQ(Js(*overview, "__message()"), "");
  }
}

// The edit dialog's record names the action; the edit is saved through the stored action.
TEST_F(ActionPagesTest, AStoredTaskIsEditedAsLoadedAndCompletedWhenTicked) {
  auto page = Open("dialog-edit-task.htm",
                   "__clip.action = __record('Task', { Id: 4 });"
                   "__stored[4] = __record('Task', { Id: 4, Title: 'Call Ada', DueTime: new Date(2027, 0, 6, 9, 0),"
                   " StartTime: new Date(2027, 0, 5, 8, 0), Sensitivity: 2,"
                   " Assignees: __assignees([{ Id: 11, IsUser: true }, { Id: 12, IsUser: false }]) });");
  EXPECT_EQ(Js(*page, "document.getElementById('heading').textContent"), "Edit Task");
  EXPECT_EQ(Js(*page, "byId('DueTime').value + ' ' + byId('StartTime').value + ' ' + byId('Private').checked"),
            "1/6/2027 9:00 AM 1/5/2027 8:00 AM true");
  EXPECT_EQ(Js(*page, "byId('completedRow').style.display"), "");
  // The start cleared is no start; ticked, every assignment of the task is completed.
  page->ExecuteStatement("byIdValue('StartTime', ''); byId('Completed').checked = true; ok();");
  EXPECT_EQ(Js(*page, "__answer + ' ' + __saved.length + ' ' + __saved[0].Id + ' ' + (__saved[0].StartTime === undefined)"),
            "true 1 4 true");
  EXPECT_EQ(Js(*page, "__completed.join(',')"), "11:true,12:true");
  EXPECT_EQ(Js(*page, "__saved[0].Assignees.Count"), "2");  // none added to a stored one
  EXPECT_EQ(Js(*page, "__saved[0] === __stored[4]"), "True");
  // A new task shows no completion.
  EXPECT_EQ(Js(*Open("dialog-edit-task.htm"), "byId('completedRow').style.display === ''"), "False");
}

// A tick on the tasks page completes the task as its dialog does: every assignment of it, the
// user's and its donor's, so the start page's widget (which reads the donor's) drops it too.
TEST_F(ActionPagesTest, ATickOnTheTasksPageCompletesEveryAssignmentOfTheTask) {
  auto page = Open("tasks.htm", "__rows = [__row('Call Ada', new Date(2027, 0, 6, 9, 0), { ActionId: 4, AssignmentId: 11 })];"
                                "__stored[4] = __record('Task', { Id: 4, Title: 'Call Ada',"
                                " Assignees: __assignees([{ Id: 11, IsUser: true }, { Id: 12, IsUser: false }]) });"
                                // The list's heading row and the task's row, whose last cell takes the tick.
                                "var __tick = { firstChild: {} };"
                                "El.prototype.querySelectorAll = function () { return [{}, { lastChild: __tick }]; };");
  page->ExecuteStatement("__tick.firstChild.onclick();");
  EXPECT_EQ(Js(*page, "__message()"), "");
  EXPECT_EQ(Js(*page, "__completed.join(',')"), "11:true,12:true");
}

// A note (or a file) opened in the task page shows its two dates as the due and start times and
// is saved as the note it is, its alert kept; it has no reminder and no completion there.
TEST_F(ActionPagesTest, ANoteInTheTaskPageStaysANote) {
  auto page = Open("dialog-edit-task.htm",
                   "__clip.action = __record('Task', { Id: 3, DueTime: new Date(2026, 4, 2, 9, 5) });"
                   "__stored[3] = __record('Note', { Id: 3, Title: 'Spoke to Ada', IsAlert: true,"
                   " CreatedTime: new Date(2026, 4, 2, 9, 5), ChangedTime: new Date(2026, 4, 3, 10, 0),"
                   " Assignees: __assignees([{ Id: 11, IsUser: true, EntityId: 7 }]) });");
  EXPECT_EQ(Js(*page, "byId('heading').textContent + '|' + byId('DueTime').value + '|' + byId('StartTime').value"),
            "Edit Task|5/2/2026 9:05 AM|5/3/2026 10:00 AM");
  EXPECT_EQ(Js(*page, "(byId('completedRow').style.display === '') + '|' + byId('ReminderTime').disabled"), "false|true");
  page->ExecuteStatement("byIdValue('DueTime', '2026-05-04T11:30'); byId('Completed').checked = true; ok();");
  EXPECT_EQ(Js(*page, "__message()"), "");
  EXPECT_EQ(Js(*page, "(function (r) { return r.kind + '|' + r.CreatedTime.getDate() + '|' + r.IsAlert + '|' + "
                      "(r.DueTime === undefined) + '|' + (r.ReminderTime === undefined); })(__saved[0])"),
            "Note|4|true|true|true");
  EXPECT_EQ(Js(*page, "__completed.length"), "0");
}

TEST_F(ActionPagesTest, ListsAskForTheUsersOwnRowsAndWriteTitlesAsText) {
  struct Case {
    const char* page;
    std::string setup;
    const char* asked;  // the criteria the page passed
    const char* shows;  // some of the list's markup
  };
  const char* kRows = "__rows = [__row('<img src=x onerror=alert(1)>', new Date(2027, 0, 6, 14, 30))];";
  const Case cases[] = {
      {"tasks.htm", kRows, "UserId=7 ActionType=2 AssignmentState=7 direction=undefined",
       "&lt;img src=x onerror=alert(1)&gt;</a></td><td>Lee, Ann</td><td class=\"body\">Notes</td>"},
      {"notifications.htm", kRows, "UserId=7 ActionType=3 WasNotified=true AssignmentState=7 direction=undefined",
       "<td>1/6/2027 2:30 PM</td>"},
      {"history.htm", std::string(kRows) + "byIdValue('search', ' 50%_off ');",
       "UserId=7 SearchString=50%_off direction=DESC", "&lt;img src=x"},
      {"overview.htm", kRows, "UserId=7 ActionType=2 AssignmentState=7 direction=undefined", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    auto page = Open(c.page, c.setup);
    EXPECT_EQ(Js(*page, "__message()"), "");
    EXPECT_EQ(Js(*page, "(function (c) { var s = []; for (var k in c) s.push(k + '=' + c[k]); return s.join(' '); })(__asked[0])"),
              c.asked);
    EXPECT_NE(Js(*page, "byId('list').innerHTML").find(c.shows), std::string::npos) << Js(*page, "byId('list').innerHTML");
  }
  EXPECT_EQ(Js(*Open("overview.htm", kRows), "byId('count').textContent"), "You have 1 open task.");
  EXPECT_EQ(Js(*Open("overview.htm"), "byId('count').textContent"), "You have 0 open tasks.");
  // The tasks page's donors of a task are each of its donors, written as text: the record
  // assignments of the user's tasks of the rows' days asked for once for all the page's rows
  // (an action not on the page names none), the donors' names once per 500 donors.
  const char* kSeveral = "__rows = [__row('Gala', new Date(2027, 0, 6, 14, 30), { ActionId: 6 }),"
                         " __row('Call', new Date(2027, 0, 7, 9, 0)), __row('Alone', new Date(2027, 0, 8, 9, 0), { ActionId: 8 })];"
                         " __byAction[4] = [{ IsUser: false, EntityId: 15 }]; __donors[15] = 'Off, Page';";
  auto several = Open("tasks.htm", kSeveral);
  const std::string list = Js(*several, "byId('list').innerHTML");
  EXPECT_NE(list.find("<td>Lee, Ann; Ng, &lt;Bo&gt;</td>"), std::string::npos) << list;
  EXPECT_NE(list.find("Call</a></td><td>Lee, Ann</td>"), std::string::npos) << list;
  EXPECT_NE(list.find("Alone</a></td><td></td>"), std::string::npos) << list;
  EXPECT_EQ(list.find("Off, Page"), std::string::npos) << list;
  EXPECT_EQ(Js(*several, "__donorAsks.join(',')"), "assignments of 7 type 2 1/5-1/9,names 2");
  auto many = Open("tasks.htm", std::string(kSeveral) +
                                    " for (var i = 0; i < 501; i++) { __byAction[3].push({ IsUser: false, EntityId: 1000 + i });"
                                    " __donors[1000 + i] = 'D' + i; }");
  EXPECT_EQ(Js(*many, "__donorAsks.slice(1).join(',')"), "names 500,names 3");
  EXPECT_NE(Js(*many, "byId('list').innerHTML").find("Lee, Ann; D0; D1; "), std::string::npos);
  EXPECT_EQ(Js(*many, "__message()"), "");
  // The reminders shown open in the module's window.
  auto overview = Open("overview.htm", "window.external.Execute = function (u) { __navigated.push(u); };");
  overview->ExecuteStatement("openWindow('quorvane://actions/notifications');");
  EXPECT_EQ(Js(*overview, "__navigated.join(',')"), "quorvane://actions/notifications");
  // Nothing found names the search as text.
  auto history = Open("history.htm", "byIdValue('search', '<b>');");
  EXPECT_EQ(Js(*history, "byId('list').innerHTML"), "<div class=\"empty\">Nothing holds &quot;&lt;b&gt;&quot;.</div>");
}

TEST_F(ActionPagesTest, TheCalendarAsksForOneMonthAndMovesAcrossTheYear) {
  auto page = Open("calendar.htm", "month = new Date(2026, 11, 1);");
  auto bounds = [&] {
    return Js(*page, "(function (c) { return c.ActionType + ' ' + dayText(c.LoDateTime) + ' ' + dayText(c.HiDateTime); })"
                     "(__asked[__asked.length - 1]) + ' ' + byId('month').textContent");
  };
  EXPECT_EQ(bounds(), "3 12/1/2026 1/1/2027 December 2026");
  page->ExecuteStatement("move(1);");
  EXPECT_EQ(bounds(), "3 1/1/2027 2/1/2027 January 2027");
  page->ExecuteStatement("move(-2);");
  EXPECT_EQ(bounds(), "3 11/1/2026 12/1/2026 November 2026");
  // A day's label before its first row only.
  page->ExecuteStatement("__rows = [__row('Board', new Date(2026, 10, 3, 9, 0)), __row('Lunch', new Date(2026, 10, 3, 12, 0)),"
                         " __row('Call', new Date(2026, 10, 4, 9, 0))]; init();");
  EXPECT_EQ(Js(*page, "__message() + '|' + byId('list').innerHTML.split('class=\"day\"').length"), "|3");
  // A new event saved refreshes the month; one cancelled does not.
  const std::string asked = Js(*page, "__asked.length");
  page->ExecuteStatement("newEvent();");
  EXPECT_EQ(Js(*page, "__asked.length"), asked);
  page->ExecuteStatement("__dialogAnswer = true; newEvent();");
  EXPECT_EQ(Js(*page, "__asked.length + ' ' + __opened.join(',')"), std::to_string(std::stoi(asked) + 1) + " new event,new event");
}

// A note's body as the user reads it: the program's markup as the lines its breaks make, its
// escaped values decoded once, any other tag (a picture with a script in it) and a script taken
// out; a body the user typed as typed, a "<" in it too.
TEST_F(ActionPagesTest, ANotesBodyReadsAsItsTextAndNeverAsMarkup) {
  const struct {
    const char* body;
    const char* shown;
  } cases[] = {
      {"Job Description: Fix &lt;the&gt; roof<br>Start Date: 1/4/2027", "Job Description: Fix <the> roof\nStart Date: 1/4/2027"},
      {"Comments: <img src=x onerror=\"__ran = 1\">Good &amp; quick<br>Rating: Recommended<br>End Date: 1/5/2027",
       "Comments: Good & quick\nRating: Recommended\nEnd Date: 1/5/2027"},
      {"Event Date: 1/4/2027 <br>Added By: Ann O&#39;Hara", "Event Date: 1/4/2027\nAdded By: Ann O'Hara"},
      {"<p>Met at the gala</p><p>Wants a call</p>", "Met at the gala\n\nWants a call"},
      {"<DIV>One</DIV><div class=x>Two</div>", "One\nTwo"},
      {"Hi<script>__ran = 2</script> there<!-- hidden -->", "Hi there"},
      {"&amp;lt;b&amp;gt; &#x3c;i&#62;", "&lt;b&gt; <i>"},  // decoded once
      // Typed by a user: shown as typed.
      {"a < b and c > d", "a < b and c > d"},
      {"x<y and y>z", "x<y and y>z"},
      {"R&D; costs\r\nLine two", "R&D; costs\nLine two"},
      {"", ""},
  };
  auto page = Load("action.htm");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    page->ExecuteStatement(std::string("__body = ") + Quoted(c.body) + ";");
    EXPECT_EQ(Js(*page, "bodyText(__body)"), c.shown);
  }
  EXPECT_EQ(Js(*page, "typeof __ran"), "undefined");

  // The action window and the tasks page show it so, as text.
  const std::string note = "__stored[7] = __record('Note', { Id: 7, Title: 'Assigned To Job: Roof', Body: " +
                           Quoted(cases[1].body) + " });";
  auto window = Open("action.htm", "window.location.search = '?id=7';" + note);
  EXPECT_EQ(Js(*window, "byId('body').textContent"), cases[1].shown);
  auto tasks = Open("tasks.htm", std::string("__rows = [__row('Roof', new Date(2027, 0, 6, 14, 30), { Body: ") +
                                     Quoted(cases[0].body) + " })];");
  EXPECT_NE(Js(*tasks, "byId('list').innerHTML").find("<td class=\"body\">Job Description: Fix &lt;the&gt; roof\nStart Date: "
                                                      "1/4/2027</td>"),
            std::string::npos)
      << Js(*tasks, "byId('list').innerHTML");
}

// The task page edits a note's body as the text it reads as: left as it reads, the program's
// markup is kept; edited, a markup body is stored as markup of what was typed (so it reads as
// typed), a typed one as typed.
TEST_F(ActionPagesTest, TheNotesFieldEditsABodyAsItsTextAndStoresWhatWasTyped) {
  const struct {
    const char* stored;
    const char* typed;  // nullptr: left as shown
    const char* saved;
  } cases[] = {
      {"Job Description: Fix &lt;the&gt; roof<br>Start Date: 1/4/2027", nullptr,
       "Job Description: Fix &lt;the&gt; roof<br>Start Date: 1/4/2027"},
      {"Job Description: Fix &lt;the&gt; roof<br>Start Date: 1/4/2027", "Fix <the> roof & gutter\nStart Date: 1/5/2027",
       "Fix &lt;the&gt; roof &amp; gutter<br>Start Date: 1/5/2027"},
      {"a < b\r\nc", nullptr, "a < b\r\nc"},
      {"a < b", "a < b <br> c", "a < b <br> c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " / " + (c.typed ? c.typed : "as shown"));
    auto page = Open("dialog-edit-task.htm",
                     "__clip.action = __record('Task', { Id: 3 });"
                     "__stored[3] = __record('Note', { Id: 3, Title: 'Assigned To Job: Roof', Body: " +
                         Quoted(c.stored) + ", CreatedTime: new Date(2026, 4, 2, 9, 5),"
                         " Assignees: __assignees([{ Id: 11, IsUser: false, EntityId: 12 }]) });");
    EXPECT_EQ(Js(*page, "byId('Body').value"), Js(*page, "bodyText(" + Quoted(c.stored) + ")"));
    if (c.typed) page->ExecuteStatement("byIdValue('Body', " + Quoted(c.typed) + ");");
    page->ExecuteStatement("ok();");
    EXPECT_EQ(Js(*page, "__message()"), "");
    EXPECT_EQ(Js(*page, "__saved[0].Body"), c.saved);
  }
}

TEST_F(ActionPagesTest, TheActionWindowShowsTheNamedActionAndRefusesAnAddressWithoutOne) {
  struct Case {
    const char* search;
    const char* message;
    const char* heading;
  };
  const Case cases[] = {
      {"?id=5", "", "Call <Ada>"},
      // The host's window hands the page its query string.
      {"'; window.external.Windows = { Item: function (w) { return { QueryString: { Item: function (n) {"
       " return { 'get:Item': function () { return w === 'action' && n === 'id' ? 5 : ''; } }; } } }; } }; '",
       "", "Call <Ada>"},
      {"", "This window shows an action; no action was named.", ""},
      {"?id=abc", "This window shows an action; no action was named.", ""},
      {"?id=-3", "This window shows an action; no action was named.", ""},
      {"?id=6", "The specified action does not exist", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    auto page = Open("action.htm", std::string("window.location.search = '") + c.search + "';" +
                                       "__rows = [__row('Call', new Date(2027, 0, 6, 14, 30))];");
    EXPECT_EQ(Js(*page, "__message()"), c.message);
    EXPECT_EQ(Js(*page, "byId('heading').textContent"), c.heading);
  }
  auto page = Open("action.htm", "window.location.search = '?id=5'; __rows = [__row('Call', new Date(2027, 0, 6, 14, 30))];");
  EXPECT_EQ(Js(*page, "byId('kind').textContent + '|' + byId('when').textContent + '|' + byId('count').textContent"),
            "Task|1/6/2027 2:30 PM|2 assignees");
  page->ExecuteStatement("__dialogAnswer = true; edit();");
  EXPECT_EQ(Js(*page, "__opened.join(',') + ' ' + __asked.length"), "edit 5 2");
  // Close closes the host's window of that id.
  page->ExecuteStatement("window.external.Windows = { Item: function (id) { return { Close: function () {"
                         " __answer = 'closed ' + id; } }; } }; closeWindow('action');");
  EXPECT_EQ(Js(*page, "__answer"), "closed action");
}

// The action window shows the action's kind and date to every reader who opens it, an assignee
// or not; its completion is the reader's own assignment's where the reader holds one.
TEST_F(ActionPagesTest, TheActionWindowShowsKindAndDateToAReaderWhoIsNoAssignee) {
  const struct {
    const char* name;
    const char* rows;
    const char* shown;
  } cases[] = {
      {"no assignee", "[__row('Gala', __at, { ActionType: 1, IsUser: true, EntityId: 8, Completed: true }),"
                      " __row('Gala', __at, { ActionType: 1, IsUser: false, EntityId: 12 })]",
       "Event, completed|1/6/2027 2:30 PM"},
      {"one of the assignees", "[__row('Call', __at, { IsUser: true, EntityId: 8, Completed: true }),"
                               " __row('Call', __at, { IsUser: true, EntityId: 7 })]",
       "Task|1/6/2027 2:30 PM"},
      {"a note's reader", "[__row('Met', __at, { ActionType: 4, IsUser: false, EntityId: 12 })]", "Note|1/6/2027 2:30 PM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = Open("action.htm", std::string("window.location.search = '?id=5'; var __at = new Date(2027, 0, 6, 14, 30);"
                                               "__byAction[5] = ") + c.rows + ";");
    EXPECT_EQ(Js(*page, "__message()"), "");
    EXPECT_EQ(Js(*page, "byId('kind').textContent + '|' + byId('when').textContent"), c.shown);
    EXPECT_EQ(Js(*page, "__asked.length + ' ' + __asked[0].ActionId + ' ' + ('UserId' in __asked[0])"), "1 5 false")
        << "every assignment of the action, whoever reads it";
  }
}

}  // namespace
}  // namespace actions
