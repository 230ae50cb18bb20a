// The events add-in's forms, headless on the script host against a stand-in page document and
// host (an event, an activity, an expense, a reservation's activity): a number field holding
// what is no amount or no whole number is refused with a message naming it, the cursor put
// there, and nothing is handed on (no save, the record handed in left as it was, the dialog kept
// open); amounts written as the program shows them are taken. A refusal names the limit a
// field really has (what an activity has left to book), never the record's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace events::integration {
namespace {

const std::filesystem::path kPages = BV_EVENTS_PAGES;

std::string ScriptsOf(const std::string& page) {
  return testing_support::PageScripts(
      kPages / page, {{"../provider/provider.js", std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js"},
                      {"../donation/donation.js", kPages / ".." / ".." / "donations" / "ledger" / "pages" / "donation.js"}});
}

// Elements by id made on first use (a field's value a text, as a page's is); the event manager keeps what it is asked to save
// (`__saved`); the record a page works on is `__record`, handed in through the dialog's
// clipboard or the session; the dialog's answer is `__answer`.
const char* kHarness = R"JS(
var window = this;
var __els = {}, __saved = [], __answer = 'open', __query = {};
var __record = { Name: 'Gala', Description: '', Notes: '', Amount: 7, ListPrice: 20, Cost: 0, QuantityAvailable: 3,
                 RevenueGoal: 0, AttendanceGoal: 0, MaxCapacity: 0, MinCapacity: 0, FKEventId: 1,
                 ReservationFields: { Count: 0 }, Quantity: 2, Price: 150, FKActivityId: 4,
                 ReservationFieldValues: { Count: 0 } };
var __dinner = { Id: 4, Name: 'Dinner', ListPrice: 150, ReservationFields: { Count: 0 } };
function El(id) { this.id = id; this.value = ''; this.textContent = ''; this.innerHTML = ''; this.checked = false;
  this.style = {}; this.focused = false; this.disabled = false; this.tagName = 'INPUT'; this.type = 'text'; }
Object.defineProperty(El.prototype, 'value', { get: function () { return this.value_; },
                                              set: function (v) { this.value_ = String(v); } });
El.prototype.focus = function () { this.focused = true; };
El.prototype.select = function () {};
El.prototype.appendChild = function () {};
var document = { getElementById: function (id) { return __els[id] || (__els[id] = new El(id)); },
                 createElement: function () { return new El(''); }, querySelectorAll: function () { return []; },
                 addEventListener: function (type, f) { (__heard[type] = __heard[type] || []).push(f); } };
var __heard = {};
// What the user types: the field's new value, then the page's listeners hear the typing.
function __typeInto(id, text) { byId(id).value = text; (__heard.input || []).forEach(function (f) { f({ target: byId(id) }); }); }
var __none = function () { return { Count: 0 }; };
var __services = {
  EventsManage: { GetNewEvent: function () { return __record; }, GetEvent: function () { return __record; },
                  UpdateEvent: function (e) { __saved.push(e); return true; },
                  UpdateEventActivity: function (a) { __saved.push(a); return true; },
                  GetEventActivities: function () { return { Count: 1, Item: function () { return __dinner; } }; } },
  ListManage: { GetEventCategories: __none, GetEventStatuses: __none, GetEventLocations: __none, GetEventCoordinators: __none } };
window.external = {
  Modules: { Events: { Objects: function (name) {
    return name === 'Events' ? __services : { Events: { ViewEvent: function () {} } }; } } },
  Shell: { QueryString: { Item: function (n) { return __query[n]; } }, Navigate: function () {},
           Dialog: { ClipBoard: { 'get:Value': function (n) { return n === 'eventexpense' || n === 'eventactivity' ||
                                                                   n === 'EventInfo' || n === 'eventreservationactivity'
                                                                   ? __record : ''; },
                                  'put:Value': function () {} },
                     set ReturnValue(v) { __answer = v; }, Close: function () {} } },
  Session: { Value: function () { return __record; } },
  CreateObject: function () { return { List: function () { return []; }, GiftSources: function () { return []; } }; } };
)JS";

class EventPages : public testing_support::PageScriptTest {};

TEST_F(EventPages, ANumberFieldThatHoldsNoNumberIsRefusedByNameAndNothingIsHandedOn) {
  struct Case {
    const char* page;
    const char* query;   // the page's address values, as a script object
    const char* submit;  // what its button calls
    const char* field;
    const char* typed;
    const char* message;  // empty: taken
    const char* member;   // the record's member the field fills
    const char* kept;     // what that member holds afterwards
  };
  const Case cases[] = {
      {"event-fulledit.htm", "{ action: 'new' }", "save()", "revenuegoal", "lots",
       "Please enter an amount such as 25 or 25.50 for the revenue goal.", "RevenueGoal", "0"},
      {"event-fulledit.htm", "{ action: 'new' }", "save()", "revenuegoal", "12.345",
       "Please enter an amount such as 25 or 25.50 for the revenue goal.", "RevenueGoal", "0"},
      {"event-fulledit.htm", "{ action: 'new' }", "save()", "attendancegoal", "2.5",
       "Please enter a whole number of 0 or more for the attendance goal.", "AttendanceGoal", "0"},
      // A number beyond what the record keeps is refused without naming that limit.
      {"event-fulledit.htm", "{ action: 'new' }", "save()", "attendancegoal", "99999999999",
       "That is too large a number for the attendance goal. Please enter a smaller one.", "AttendanceGoal", "0"},
      {"event-fulledit.htm", "{ action: 'new' }", "save()", "maxcapacity", "-4",
       "Please enter a whole number of 0 or more for the most guests.", "MaxCapacity", "0"},
      {"event-fulledit.htm", "{ action: 'new' }", "save()", "revenuegoal", "$1,250.50", "", "RevenueGoal", "1250.5"},
      {"dialog-addevent.htm", "{}", "ok()", "goal", "ten",
       "Please enter an amount such as 25 or 25.50 for the revenue goal.", "RevenueGoal", "0"},
      {"dialog-editeventexpense.htm", "{}", "ok()", "amount", "ten",
       "Please enter an amount such as 25 or 25.50 for the amount.", "Amount", "7"},
      {"dialog-editeventactivity.htm", "{}", "ok()", "price", "free",
       "Please enter an amount such as 25 or 25.50 for the price.", "ListPrice", "20"},
      {"dialog-editeventactivity.htm", "{}", "ok()", "quantity", "a few",
       "Please enter a whole number of 0 or more for the quantity available.", "QuantityAvailable", "3"},
      {"dialog-editeventreservationactivity.htm", "{}", "ok()", "quantity", "2.5",
       "Please enter a whole number of 1 or more for how many.", "Quantity", "2"},
      {"dialog-editeventreservationactivity.htm", "{}", "ok()", "price", "abc",
       "Please enter an amount such as 25 or 25.50 for the price each.", "Price", "150"},
      {"eventactivity-fulledit.htm", "{ persist: 'eventactivity', action: 'edit' }", "save()", "cost", "-1",
       "Please enter an amount such as 25 or 25.50 for the cost.", "Cost", "0"},
      {"eventactivity-fulledit.htm", "{ persist: 'eventactivity', action: 'edit' }", "save()", "listprice", "35", "",
       "ListPrice", "35"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.field + " \"" + c.typed + "\"");
    auto page = Run(kHarness, ScriptsOf(c.page));
    page->Eval(std::string("__query = ") + c.query + "; init();"
               " byId('name').value = 'Spring Gala'; byId('" + c.field + "').value = '" + c.typed + "'; " + c.submit);
    const bool refused = *c.message != 0;
    EXPECT_EQ(Js(*page, "byId('message').textContent"), refused ? c.message : "");
    EXPECT_EQ(Js(*page, "String(__record." + std::string(c.member) + ")"), c.kept);
    if (refused) {
      EXPECT_EQ(Js(*page, "__saved.length + ' ' + __answer"), "0 open");
      EXPECT_EQ(Js(*page, "byId('" + std::string(c.field) + "').focused"), "True");
      EXPECT_EQ(Js(*page, "__record.Name"), "Gala") << "a refused form changed the record handed in";
    } else {
      EXPECT_EQ(Js(*page, "__saved.length"), "1");
    }
  }
}

// An event's days are typed in the user's short-date form (or year-month-day) and its times as
// hh:mm; a day the calendar lacks, a text in neither form or a time that is none is refused by
// name with nothing kept, and so are fewer guests at most than at least.
TEST_F(EventPages, AnEventsDaysAndGuestsAreReadAsTheUserTypesThem) {
  const struct {
    const char* fields;  // statements filling the form
    const char* message;
    const char* focused;
    const char* start;   // the start kept: "month/day/year hour:minute"
  } cases[] = {
      {"byId('startday').value = '2/29/2028'; byId('starttime').value = '18:30';", "", "", "2/29/2028 18:30"},
      {"byId('startday').value = '2028-03-01';", "", "", "3/1/2028 0:0"},
      {"byId('startday').value = '2027-02-30';", "2027-02-30 is not a day of the calendar: check the month and the day.",
       "startday", ""},
      {"byId('endday').value = 'soon';", "Type the end day as m/d/yyyy, for example 1/15/2027.", "endday", ""},
      {"byId('startday').value = '1/1/2027'; byId('starttime').value = '25:00';",
       "Type the time as hh:mm, for example 18:30.", "starttime", ""},
      {"byId('maxcapacity').value = '50'; byId('mincapacity').value = '200';",
       "The fewest guests (200) cannot be more than the most guests (50).", "mincapacity", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    auto page = Run(kHarness, ScriptsOf("event-fulledit.htm"));
    page->Eval(std::string("__query = { action: 'new' }; init(); byId('name').value = 'Spring Gala'; ") + c.fields + " save();");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.message);
    if (*c.message) {
      EXPECT_EQ(Js(*page, "__saved.length"), "0");
      EXPECT_EQ(Js(*page, std::string("byId('") + c.focused + "').focused"), "True");
    } else {
      EXPECT_EQ(Js(*page, "var d = __saved[0].StartDateTime; (d.getMonth() + 1) + '/' + d.getDate() + '/' + d.getFullYear() + "
                          "' ' + d.getHours() + ':' + d.getMinutes()"),
                c.start);
    }
  }
}

// Typing into a text field takes the page's refusal out of sight: the activity's manager refuses a
// save in a message box of its own, beside which the page's line about an earlier amount would
// stand stale. The line keeps its room, so the form does not move under the pointer. Ticking a
// box is no typing, and leaves the line in sight.
TEST_F(EventPages, TypingAgainTakesTheRefusalAway) {
  const struct {
    const char* field;
    const char* tag;
    const char* type;
    bool shown;  // the line once the user has typed
  } cases[] = {
      {"listprice", "INPUT", "text", false},
      {"description", "TEXTAREA", "", false},
      {"sponsorship", "INPUT", "checkbox", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto page = Run(kHarness, ScriptsOf("eventactivity-fulledit.htm"));
    page->Eval("__query = { persist: 'eventactivity', action: 'new' }; init(); byId('listprice').value = '12x'; save();");
    ASSERT_EQ(Js(*page, "byId('message').textContent"), "Please enter an amount such as 25 or 25.50 for the price.");
    page->Eval(std::string("byId('") + c.field + "').tagName = '" + c.tag + "'; byId('" + c.field + "').type = '" + c.type +
               "'; __typeInto('" + c.field + "', '25');");
    EXPECT_EQ(Js(*page, "byId('message').style.display"), "block");
    EXPECT_EQ(Js(*page, "byId('message').style.visibility || ''"), c.shown ? "" : "hidden");
  }
}

// A task's "Assigned to" offers the entries of the donors' assigned-to list, asked for by its
// list key, with "(nobody)" first; the task's own entry is chosen.
TEST_F(EventPages, ATaskOffersTheAssignedToListsEntries) {
  auto page = Run(kHarness, ScriptsOf("dialog-editeventtask.htm"));
  page->Eval(
      "var __task = { Name: 'Book the caterer', Notes: '', DueDateTime: null, Completed: false, FKAssignedToId: 5 };"
      "window.external.Shell.Dialog.ClipBoard['get:Value'] = function (n) { return n === 'eventtask' ? __task : n === 'action' ? 'add' : ''; };"
      "var __entries = [{ id: 3, value: 'Ann Lee' }, { id: 5, value: 'Jo Ñúñez' }];"
      "window.external.Modules.Provider = { Codes: { GetList: function (key) {"
      "  if (key !== 'assignedto') throw new Error(\"List key '\" + key + \"' was not found.\");"
      "  return { Count: __entries.length, Item: function (i) { return __entries[i - 1]; } }; } } };"
      "var __offered = []; byId('who').appendChild = function (o) { __offered.push(o.value + '=' + o.textContent); };"
      "init();");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
  EXPECT_EQ(Js(*page, "__offered.join(',')"), "0=(nobody),3=Ann Lee,5=Jo Ñúñez");
  EXPECT_EQ(Js(*page, "byId('who').value"), "5");
}

// How many of an activity a reservation books is limited by what the activity has left (what it
// offers less what other reservations hold), and the refusal names that limit; an activity that
// offers any number (0 available) names none, and one with nothing left leaves it to the save.
TEST_F(EventPages, HowManyIsLimitedByWhatTheActivityHasLeft) {
  struct Case {
    int available, inUse;
    const char* typed;
    const char* message;  // empty: taken
  };
  const Case cases[] = {
      {10, 7, "4", "Please enter a whole number from 1 to 3 for how many."},
      {10, 7, "0", "Please enter a whole number from 1 to 3 for how many."},
      {10, 7, "3", ""},
      {0, 7, "500", ""},
      {0, 0, "0", "Please enter a whole number of 1 or more for how many."},
      {5, 5, "2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.available) + " available, " + std::to_string(c.inUse) + " held, \"" + c.typed + "\"");
    auto page = Run(kHarness, ScriptsOf("dialog-editeventreservationactivity.htm"));
    page->Eval("__dinner.QuantityAvailable = " + std::to_string(c.available) + "; __dinner.QuantityInUse = function (lineId) {"
               " return lineId === 0 ? " + std::to_string(c.inUse) + " : -1; }; __record.Id = 0; init();"
               " byId('quantity').value = '" + c.typed + "'; ok()");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.message);
    EXPECT_EQ(Js(*page, "String(__record.Quantity)"), *c.message ? "2" : c.typed);
  }
}

// A reservation field of the date kind is typed as text in the user's day form and stored as
// "yyyy-mm-dd", as the engine's date field held it; a text that is no day is refused by name.
TEST_F(EventPages, ADateAnswerIsStoredAsTheDayItNames) {
  const struct {
    const char *typed, *stored;
  } cases[] = {
      {"1/15/2027", "2027-01-15"},
      {" 2027-01-15 ", "2027-01-15"},
      {"", ""},
      {"2/30/2027", "Error: \"2/30/2027\" is not a date for Arrival."},
  };
  auto page = Run(kHarness, ScriptsOf("dialog-editeventreservationactivity.htm"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(Js(*page, std::string("(function () { try { return answerText({ value: '") + c.typed +
                            "', getAttribute: function (n) { return n === 'data-typed-date' ? 'date' : null; } }, 'Arrival');"
                            " } catch (e) { return 'Error: ' + e.message; } })()"),
              c.stored);
  }
  // Any other field's answer is what it holds.
  EXPECT_EQ(Js(*page, "answerText({ value: ' Window seat ', getAttribute: function () { return null; } }, 'Seat')"), " Window seat ");
}

// The details page opens its reservation list filtered on the donor the verbs stored: the text
// after the first "~" of a "name" filter, taken as it stands, so a name holding "~" or "%" finds
// its own reservations; a filter of another kind or none leaves the list whole.
TEST_F(EventPages, TheReservationListOpensOnTheDonorItWasFilteredOn) {
  const struct {
    const char* stored;  // the event's "reservation-list-filter-5" preference
    const char* filter;  // what the filter box then holds
    const char* donors;  // the reservations listed
  } cases[] = {
      {"name~Ann ~ 100% & Co", "Ann ~ 100% & Co", "Ann ~ 100% & Co"},
      {"name~bob", "bob", "Bob"},
      {"date~x", "", "Ann ~ 100% & Co,Bob"},
      {"", "", "Ann ~ 100% & Co,Bob"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    auto page = Run(kHarness, ScriptsOf("event-details.htm"));
    page->Eval(std::string("var __stored = '") + c.stored + "', __asked = '', __listed = [];"
               "window.external.Document = { Preferences: function (category, name) {"
               "  __asked = category + '/' + name; return __stored; } };"
               "var __rows = [[1, 'Ann ~ 100% & Co'], [2, 'Bob']], __at = 0;"
               "__services.EventsManage.GetEventReservationAndActivitiesRecordSet = function () {"
               "  __at = 0; return { get EOF() { return __at >= __rows.length; }, MoveNext: function () { __at++; },"
               "    Close: function () {}, Fields: function (n) { var r = __rows[__at];"
               "      return { Value: n === 'ReservationId' ? r[0] : n === 'DonorName' ? r[1]"
               "                    : n === 'ReservationActivityId' ? null : 0 }; } }; };"
               "eventId = 5; ev = { NumberReservations: 2 };"
               "table = function (id, rows) { __listed = rows.map(function (r) { return r.donor; }); };"
               "more = function () {}; showReservations();");
    EXPECT_EQ(Js(*page, "__asked"), "events/reservation-list-filter-5");
    EXPECT_EQ(Js(*page, "byId('filter').value"), c.filter);
    EXPECT_EQ(Js(*page, "__listed.join(',')"), c.donors);
  }
}

// Deleting the event from its page: once the event is gone (deleted now, or already by another
// user) the list of events follows; a cancelled delete, or one the verb could not run, leaves the
// page where it is.
TEST_F(EventPages, AnEventDeletedFromItsPageLeavesTheUserOnTheListOfEvents) {
  const struct {
    const char* name;
    const char* dialog;  // what the delete does: "deletes", "cancels", "fails"
    bool gone;           // the event is gone after the verb
    const char* verbs;
  } cases[] = {
      {"deleted", "deletes", true, "DeleteEvent 5,ManageEvents"},
      {"cancelled", "cancels", false, "DeleteEvent 5"},
      {"already deleted by another user", "cancels", true, "DeleteEvent 5,ManageEvents"},
      {"the verb fails", "fails", false, "DeleteEvent 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = Run(kHarness, ScriptsOf("event-details.htm"));
    page->Eval(std::string("var __verbs = [], __dialog = '") + c.dialog + "', __gone = " + (c.gone ? "true" : "false") +
               ", __deleted = false;"
               "window.external.Modules.Events.Objects = function (name) { return name === 'Events' ? __services : {"
               "  Events: { DeleteEvent: function (id) { __verbs.push('DeleteEvent ' + id);"
               "              if (__dialog === 'fails') throw new Error('The event is locked by another user.');"
               "              __deleted = __dialog === 'deletes'; },"
               "            ManageEvents: function () { __verbs.push('ManageEvents'); } } }; };"
               "__services.EventsManage.GetEvent = function () { return __gone || __deleted ? null : __record; };"
               "eventId = 5; deleteEvent();");
    EXPECT_EQ(Js(*page, "__verbs.join(',')"), c.verbs);
  }
}

// The event's page and the module's page model: the Donations tab is added to the model with the
// right to view donations, whose tabs keep it only for a user who has that right. Without it the
// tab is not offered, asking for it shows the overview, and the gifts' summary is never read.
const char* kEventWithGifts = R"JS(
var __allowed = true, __reads = 0, __opened = [], __listed = [], __more = '', __at = 0, __rows = [];
function __collection() {
  var items = [], keys = {};
  return { Add: function (x, k) { items.push(x); keys[k] = x; }, get Count() { return items.length; },
           Item: function (i) { return typeof i === 'number' ? items[i - 1] : keys[i]; } };
}
__services.DetailsPage = { Init: function () { this.Tabs = __collection(); var add = this.Tabs.Add;
                                               this.Tabs.Add = function (t, k) { if (__allowed) add(t, k); }; },
                           GetNewTab: function () { return { Sections: __collection() }; },
                           GetNewSection: function () { return { Rows: __collection() }; },
                           GetNewSectionRow: function () { return {}; } };
__services.ListManage.GetEventStatuses = __services.ListManage.GetEventLocations = __none;
__services.Utils = { DateTimeUtil: { GetShortDateTime: function (d) {
  return (d.getMonth() + 1) + '/' + d.getDate() + '/' + d.getFullYear() + ' 12:00 AM'; } } };
window.external.Shell.Navigate = function (url) { __opened.push(url); };
// A payment row: its gift, the gift's pledge flag as the record set gives it, whether received.
function __row(gift, pledge, received) {
  return { giftId: gift, pledge: pledge, PaymentReceived: received ? -1 : 0, DonorName: 'Donor ' + gift,
           actualDate: received ? new Date(2026, 0, gift) : null, expectedDate: new Date(2026, 1, gift),
           creditamount: received ? 10 * gift : 0, expectedAmount: 5 * gift, PaymentFund: '', GiftFund: 'General',
           Campaign: 'Spring', Appeal: null };
}
var __set = { get EOF() { return __at >= __rows.length; }, MoveNext: function () { __at++; },
              get RecordCount() { return __rows.length; },
              Fields: function (n) { return { Value: __rows[__at][n] }; } };
__record = { Name: 'Gala', get receivedAmount() { __reads++; return 250; }, numberDonations: 2, averageDonation: 125,
             largestDonation: 200, totalPledged: 300, numberPledges: 1, averagePledge: 300, largestPledge: 300,
             get donationRecordSet() { __reads++; return __set; } };
table = function (id, rows, cells) { if (id === 'donations') __listed = rows.map(cells); };
more = function (id, shown, total) { if (id === 'donations') __more = shown + ' of ' + total; };
)JS";

TEST_F(EventPages, TheDonationsTabIsOfferedOnlyToAUserWhoMayViewDonations) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "may view donations" : "may not");
    auto page = Run(kHarness, ScriptsOf("event-details.htm"));
    page->Eval(std::string(kEventWithGifts) + "__allowed = " + (allowed ? "true" : "false") +
               "; __rows = [__row(1, 0, true)]; eventId = 5; load(); showTab('events_donations');");
    EXPECT_EQ(Js(*page, "hiddenTab('events_donations')"), allowed ? "False" : "True");
    EXPECT_EQ(Js(*page, "tab"), allowed ? "events_donations" : "events_overview");
    EXPECT_EQ(Js(*page, "__reads"), allowed ? "2" : "0") << "the summary and its record set, read once each";
    EXPECT_EQ(Js(*page, "__listed.length"), allowed ? "1" : "0");
  }
}

// A row per payment, as the record set gives them: its date (received, else due) opening the
// gift, or the pledge when the gift is one (the flag as either dialect's true, or Null), the
// amount received or expected, the fund of the payment or else of the gift. The rows are read a
// window at a time.
TEST_F(EventPages, TheDonationsTabListsThePaymentsEachOpeningItsGift) {
  auto page = Run(kHarness, ScriptsOf("event-details.htm"));
  page->Eval(std::string(kEventWithGifts) +
             "__rows = [__row(3, 0, true), __row(2, -1, false), __row(2, 1, true), __row(1, null, true)];"
             "eventId = 5; load(); showTab('events_donations');"
             "__listed.forEach(function (cells) { cells[0].onclick(); });");
  EXPECT_EQ(Js(*page, "__listed.map(function (c) { return [c[0].textContent].concat(c.slice(1)).join('|'); }).join('\\n')"),
            "1/3/2026|Donor 3|$30.00|Received|Gift|General|Spring|\n"
            "2/2/2026|Donor 2|$10.00|Due|Pledge|General|Spring|\n"
            "1/2/2026|Donor 2|$20.00|Received|Pledge|General|Spring|\n"
            "1/1/2026|Donor 1|$10.00|Received|Gift|General|Spring|");
  EXPECT_EQ(Js(*page, "__opened.join(' ')"),
            "quorvane://donation/details-donation?id=3 quorvane://donation/details-pledge?id=2 "
            "quorvane://donation/details-pledge?id=2 quorvane://donation/details-donation?id=1");
  // The summary as the model's section holds it for the tab.
  EXPECT_EQ(Js(*page, "var r = donationsTab.Sections.Item('summary').Rows;"
                      "r.Item('receivedAmount').Name + ' ' + r.Item('receivedAmount').Value + ', ' +"
                      "r.Item('numberPledges').Name + ' ' + r.Item('numberPledges').Value"),
            "Received $250.00, Pledges 1");

  // 150 payments: the first hundred read and listed, then the rest once the window grows.
  page->Eval("__rows = []; for (var i = 1; i <= 150; i++) __rows.push(__row(i, 0, true)); __at = 0; load();"
             "showTab('events_donations');");
  EXPECT_EQ(Js(*page, "__listed.length + ' ' + __at + ' ' + __more"), "100 100 100 of 150");
  page->Eval("windows.donations += kWindow; showTab('events_donations');");
  EXPECT_EQ(Js(*page, "__listed.length + ' ' + __at + ' ' + __more"), "150 150 150 of 150");
}

// A move stores the whole list, which answers nothing, and the page reads the list again.
TEST_F(EventPages, MovingAnEntryStoresTheListAndReadsItAgain) {
  auto page = Run(kHarness, ScriptsOf("manage-eventcategories.htm"));
  page->Eval("var __reads = 0, __stored = 0;"
             "var __a = { Id: 1, Name: 'A', Order: 1, Visible: true }, __b = { Id: 2, Name: 'B', Order: 2, Visible: true };"
             "__services.ListManage.GetEventCategories = function () { __reads++;"
             "  return { Count: 2, Item: function (i) { return i === 1 ? __a : __b; } }; };"
             "__services.ListManage.UpdateEventCategories = function () { __stored++; };"
             "fillRows = function () {}; load(); move(0, 1);");
  EXPECT_EQ(Js(*page, "__stored"), "1");
  EXPECT_EQ(Js(*page, "__reads"), "2") << "read again though the save answered nothing";
  EXPECT_EQ(Js(*page, "__a.Order + ',' + __b.Order"), "2,1");
}

// A donor who takes part in the event already is told so when the add dialog opens; any other
// donor is not.
TEST_F(EventPages, TheAddParticipantDialogSaysWhenTheDonorTakesPartAlready) {
  const struct {
    int donor;
    const char* said;
  } cases[] = {
      {7, "Lee, Ann already takes part in this event. Add writes the invitation groups chosen here; the status "
          "and notes stay as they are."},
      {8, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.donor);
    auto page = Run(kHarness, ScriptsOf("dialog-addeventparticipant.htm"));
    page->Eval("var __new = { FKdonorId: " + std::to_string(c.donor) +
               ", Status: 0, Notes: '', InvitationGroups: { Contains: function () { return false; } } };"
               "window.external.Shell.Dialog.ClipBoard['get:Value'] = function (n) {"
               "  return n === 'EventId' ? 3 : n === 'EventParticipants' ? { Count: 1, Item: function () { return __new; } } : ''; };"
               "window.external.Modules.donor = { DonorManage: { GetSmallDonor: function () { return { Display: 'Lee, Ann' }; } } };"
               "__services.ListManage.GetEventInvitationGroups = __none;"
               "__services.EventsManage.GetEventParticipants = function (e) {"
               "  return e === 3 ? { Count: 1, Item: function () { return { FKdonorId: 7, FKEventId: 3 }; } } : __none(); };"
               "init();");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), c.said);
  }
}

// The overview's box "Open the list of events from the Events button": it shows the stored
// preference as the toolbar's sign-in reads it, and a change is stored and sends every button
// titled "events" (any case) to the page it now opens at once, the toolbar redrawn; other buttons
// stay. A change that cannot be stored is told, and the box and the button keep what is in force.
const char* kToolbar = R"JS(
var __prefs = {}, __updates = 0, __putFails = false;
window.external.Document = {
  Preferences: function (c, n) { return __prefs[c + '/' + n]; },
  'put:Preferences': function (c, n, v) { if (__putFails) throw new Error('The preference could not be stored.');
                                          __prefs[c + '/' + n] = v; } };
var __buttons = [{ Title: 'Donors', Action: 'quorvane://donor/donor-overview' },
                 { Title: 'EVENTS', Action: 'quorvane://events/events-overview' }];
window.external.Shell.Toolbar = { Buttons: { Count: 2, Item: function (i) { return __buttons[i - 1]; } },
                                  Update: function () { __updates++; } };
__services.EventsManage.GetEvents = __none;
function __state() {
  return String(byId('skip').checked) + ' ' + String(__prefs['events/skip-events-overview-page']) + ' ' +
         __buttons[1].Action.replace('quorvane://events/', '') + ' ' + __updates + ' ' + __buttons[0].Action;
}
)JS";

TEST_F(EventPages, TheOverviewsBoxKeepsTheChoiceAndSendsTheEventsButtonToItAtOnce) {
  const struct {
    const char* stored;  // the preference as stored, a script value
    bool shown;
  } reads[] = {{"undefined", false}, {"'True'", true}, {"'true'", true}, {"'-1'", true},
               {"'False'", false}, {"'0'", false}, {"''", false}, {"'yes'", false}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.stored);
    auto page = Run(kHarness, ScriptsOf("events-overview.htm"));
    page->Eval(std::string(kToolbar) + "__prefs['events/skip-events-overview-page'] = " + r.stored + "; init();");
    EXPECT_EQ(Js(*page, "String(byId('skip').checked)"), r.shown ? "true" : "false");
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
  }

  auto page = Run(kHarness, ScriptsOf("events-overview.htm"));
  page->Eval(std::string(kToolbar) + "init(); byId('skip').checked = true; chooseSkipOverview(true);");
  EXPECT_EQ(Js(*page, "__state()"), "true true events-view 1 quorvane://donor/donor-overview");
  page->Eval("byId('skip').checked = false; chooseSkipOverview(false);");
  EXPECT_EQ(Js(*page, "__state()"), "false false events-overview 2 quorvane://donor/donor-overview");

  page->Eval("__putFails = true; byId('skip').checked = true; chooseSkipOverview(true);");
  EXPECT_EQ(Js(*page, "__state()"), "false false events-overview 2 quorvane://donor/donor-overview");
  EXPECT_EQ(Js(*page, "byId('message').textContent"), "The preference could not be stored.");
}

// The link `id` of `page` as its markup has it: the script its click runs (without the closing
// "return false;"), empty when the page has no such link.
std::string ClickOf(const std::string& page, const std::string& id) {
  const std::string html = testing_support::ReadText(kPages / page);
  const std::regex link("<a [^>]*id=\"" + id + "\"[^>]*onclick=\"([^\"]*)\"");
  std::smatch m;
  if (!std::regex_search(html, m, link)) return "";
  std::string click = m[1];
  if (const std::size_t at = click.find("return false;"); at != std::string::npos) click.erase(at);
  return click;
}

// The list of events and the overview offer the quick ways of the event verbs: the add dialog
// (on both pages) and, on the overview, the find dialog that opens the event chosen. An event
// added so is listed and counted once the pages are told that records changed.
TEST_F(EventPages, TheEventPagesOfferTheAddAndFindDialogsAndFollowWhatTheyChanged) {
  const char* kVerbs = R"JS(
var __verbs = [], __events = [];
__services.ListManage.GetEventStatuses = __services.ListManage.GetEventLocations = __none;
__services.Utils = { DateTimeUtil: { GetShortDateTime: function () { return ''; } } };
function __list() { return { Count: __events.length, Item: function (i) { return __events[i - 1]; } }; }
__services.EventsManage.GetEvents = __list;
__services.EventsManage.GetNewEventsCriteria = function () { return {}; };
__services.EventsManage.GetEventsBySearch = __list;
var __listed = [];
fillRows = function (id, items, cells) { __listed = items.map(function (r) { return r.name; }); };
window.external.Document = { Preferences: function () { return ''; } };
window.external.Modules.Events.Objects = function (name) {
  return name === 'Events' ? __services : { Events: {
    AddEvent: function () { __verbs.push('AddEvent'); __events.push({ Id: 9, Name: 'Spring Gala' }); },
    FindEvent: function () { __verbs.push('FindEvent'); } } }; };
)JS";
  const struct {
    const char* page;
    const char* link;
    const char* verb;
    const char* shown;  // what the page shows after the pages were told of the change
  } cases[] = {
      {"events-view.htm", "quickadd", "AddEvent", "__listed.join(',')"},
      {"events-overview.htm", "quickadd", "AddEvent", "byId('summary').textContent"},
      {"events-overview.htm", "open", "FindEvent", "byId('summary').textContent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " " + c.link);
    const std::string click = ClickOf(c.page, c.link);
    ASSERT_FALSE(click.empty()) << "the page has no such link";
    auto page = Run(kHarness, ScriptsOf(c.page));
    page->Eval(std::string(kVerbs) + "init();" + click + "OnPageUpdate();");
    EXPECT_EQ(Js(*page, "__verbs.join(',')"), c.verb);
    EXPECT_EQ(Js(*page, "byId('message').textContent"), "");
    const bool added = std::string(c.verb) == "AddEvent";
    if (std::string(c.page) == "events-view.htm") EXPECT_EQ(Js(*page, c.shown), "Spring Gala");
    else EXPECT_EQ(Js(*page, c.shown), added ? "1 event, 0 still to come." : "No events have been entered yet.");
  }
}

}  // namespace
}  // namespace events::integration
