// The add-in kit: the module-wide references, the fiscal-year procedures, notes and
// assignments through the actions module, the keyed collection and the tracked record.
#include <gtest/gtest.h>

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "kit/FieldRecord.h"
#include "kit/Interactions.h"
#include "kit/KeyedCollection.h"
#include "kit/ManagerAccess.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"
#include "testing/fake.h"
#include "xml/document.h"

namespace events::kit {
namespace {

using com::Variant;
using testing_support::Fake;

// Gives the day count for a calendar date, so that expected values are written as dates. An
// impossible date fails the running test through the EXPECT but does not stop it.
double DateOf(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  com::DateParts p;
  p.year = y, p.month = m, p.day = d, p.hour = h, p.minute = n, p.second = s;
  double days = 0;
  EXPECT_TRUE(com::DateFromParts(p, days));
  return days;
}

Variant Obj(com::IDispatch* p) { return Variant(p); }

// An item as the collections hold them: an id, a name and an order.
class Item : public FieldRecord {
 public:
  // The Kit tests rely on these flags: writing Note leaves the record clean because its third
  // value is false. Alias is read-only and answers the value of the field at index 0, so Id has to
  // stay first in the table.
  static constexpr FieldDef kFields[] = {{"Id", FieldType::Int32},
                                          {"Name", FieldType::Text},
                                          {"Order", FieldType::Int16},
                                          {"Note", FieldType::Text, false},
                                          {"Alias", FieldType::Int32, false, true, 0}};
  Item() : FieldRecord("Item", kFields) {}
  // Turns the number into a text whose text order is the number order, which is what lets a sort
  // on SortOrder put 9 before 10 and 100.
  std::string SortOrder() const { return SortOrderText(Int("Order")); }
  // Delegates to the default constructor first, so the field table is in place before Store looks
  // fields up by name.
  Item(std::int32_t id, const char* name, std::int16_t order = 0) : Item() {
    Store("Id", Variant(id));
    Store("Name", Variant(name));
    Store("Order", Variant(order));
  }
  const com::DispatchTable& Table() const override {
    // Built once, on the first call, and shared by all Items. SortOrder is a computed member and
    // not a field, so it has to be added by name here for late-bound callers to reach it.
    static const auto t =
        com::DispatchTable::Build<Item>("Item").Inherit(StateMembers()).Get("SortOrder", &Item::SortOrder).Done();
    return t;
  }
};

class Names : public KeyedCollection {
 public:
  Names() : KeyedCollection("Names", "Name") {}
  const com::DispatchTable& Table() const override { return PlainCollectionTable<Names>("Names"); }
};

class Kit : public ::testing::Test {
 protected:
  // The state left by an earlier test is dropped first, and the application's handlers are in
  // place before OnInitialize receives it. The false leaves the service cache unfilled, which the
  // lookup test depends on.
  void SetUp() override {
    ResetForTesting();
    // Keeps the first argument of each unexpected-error report and returns normally, so the code
    // under test carries on after reporting.
    app->Child("Shell")->On("ErrorUnexpected", [this](std::span<Variant> a) {
      errors.push_back(a[0].Deref().ToString());
      return Variant();
    });
    // Reads sql at the time of the call, so a test can switch the document type halfway through by
    // assigning the member.
    app->Child("Provider")->On("GetDocumentType", [this](std::span<Variant>) { return Variant(std::int32_t{sql}); });
    OnInitialize(Obj(app.get()), false);
  }
  // The application and the fixed time live outside the fixture, so both are cleared here.
  // Otherwise the next test would start with this one's date and a released fake.
  void TearDown() override {
    ResetForTesting();
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::clock::SetNowForTesting(std::nullopt);
  }
  // The names in display order.
  std::string Order(Names& c) {
    // Slots are read from 1 because slot 0 holds no item; an emptied collection has an upper bound
    // of 0 and yields "". A collection never added to has an array without dimensions, so call
    // this only after a first Add.
    Variant sorted = c.SortedItems();
    std::string out;
    const com::SafeArray* a = sorted.RawArray();
    for (std::int32_t i = 1; i <= a->UBound(); ++i) out += (out.empty() ? "" : ",") + com::Get(a->Get({i}), "Name").ToString();
    return out;
  }
  // The collection writes the key it assigned back into its argument. Returning the local copy
  // lets a test see that a key of 0 became -1.
  Variant Add(Names& c, std::int32_t id, const char* name, Variant key, std::int16_t order = 0) {
    c.Add(Obj(com::MakeObject<Item>(id, name, order).get()), key);
    return key;
  }

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  std::vector<std::string> errors;
  // With 0 the fiscal macros give dates between # signs, with 1 between single quotes.
  int sql = 0;
};

TEST_F(Kit, ServicesAreLookedUpUntilTheHandlerFillsTheCache) {
  int lookups = 0;
  auto events = app->Child("Modules")->Child("Events");
  auto services = com::MakeObject<Fake>("Services");
  events->On("Objects", [&](std::span<Variant> a) {
    ++lookups;
    EXPECT_EQ(a[0].Deref().ToString(), "Events");
    return Obj(services.get());
  });
  // Without the handler nothing is cached, so two calls make two lookups.
  GetEventsServices();
  GetEventsServices();
  EXPECT_EQ(lookups, 2);
  auto other = com::MakeObject<Fake>("OtherApp");
  // Starting the handler and the call after it cost one lookup together, which takes the count
  // from 2 to 3. The second application is ignored.
  OnInitialize(Obj(other.get()), true);  // the handler: the first application stays
  EXPECT_EQ(GetApplication().RawDispatch(), app.get());
  EXPECT_EQ(GetEventsServices().RawDispatch(), services.get());
  EXPECT_EQ(lookups, 3);
}

TEST_F(Kit, FiscalYearStartTrimsAndFallsBack) {
  struct Case {
    Variant month, day;
    double today, start;
  };
  // The times of day are deliberate: the expected starts are all at midnight, so the hour of today
  // must not leak into the result.
  const double june30 = DateOf(2008, 6, 30, 15), july1 = DateOf(2008, 7, 1, 9);
  // On 30 June 2008 a 1 July start is still ahead, so the year began on 1 July 2007. The text " 10
  // " is trimmed and gives 1 October 2007 in the same way. A month of 13, a month name or an empty
  // day falls back to 1 January, and so does 29 February when today's year is 2009, which has no
  // such day.
  const Case cases[] = {
      {Variant(7), Variant(1), june30, DateOf(2007, 7, 1)},
      {Variant(7), Variant(1), july1, DateOf(2008, 7, 1)},  // a start on today belongs to this year
      {Variant(" 10 "), Variant("1"), july1, DateOf(2007, 10, 1)},
      {Variant(13), Variant(1), july1, DateOf(2008, 1, 1)},
      {Variant("July"), Variant(1), july1, DateOf(2008, 1, 1)},
      {Variant(7), Variant(""), july1, DateOf(2008, 1, 1)},
      {Variant(2), Variant(29), july1, DateOf(2008, 2, 29)},  // a leap year takes 29 February
      {Variant(2), Variant(29), DateOf(2009, 7, 1), DateOf(2009, 1, 1)},
      {Variant(2), Variant(29), DateOf(2008, 1, 15), DateOf(2007, 2, 28)},  // the year before: 28 February
  };
  for (const Case& c : cases) {
    benivo::clock::SetNowForTesting(c.today);
    // The call writes to its arguments, so it gets copies; the failure message can then still show
    // the values the case was given.
    Variant month = c.month, day = c.day;
    EXPECT_EQ(GetFiscalYearStart(month, day).days, c.start) << c.month.ToDisplayString() << "/" << c.day.ToDisplayString();
  }
  // The caller's month and day come back trimmed, or as the 16-bit 1 of 1 January.
  Variant month(" 10 "), day(" 1");
  GetFiscalYearStart(month, day);
  EXPECT_EQ(month.ToString(), "10");
  EXPECT_EQ(day.ToString(), "1");
  // The day 5 is valid by itself, yet it is replaced along with the bad month: the pair falls back
  // as a whole. The 16-bit type shows that both values were written by the call.
  Variant bad(13), first(5);
  GetFiscalYearStart(bad, first);
  EXPECT_EQ(bad.vt(), com::VT_I2);
  EXPECT_EQ(bad.ToInt32(), 1);
  EXPECT_EQ(first.vt(), com::VT_I2);
  EXPECT_EQ(first.ToInt32(), 1);
}

TEST_F(Kit, FiscalMacrosAreReplacedInAnyCaseAndTheTextComesBackInLowerCase) {
  // With a 1 July start, this date lies in the year from 1 July 2007 to 30 June 2008, its very
  // last day.
  benivo::clock::SetNowForTesting(DateOf(2008, 6, 30, 12));
  // The quoted name is there to show that literals are lowered with the rest of the text, and the
  // macros are spelled in differing case to show that case does not matter when they are matched.
  const std::string text =
      "SELECT 'Smith' FROM t WHERE d >= {CurrentFiscalYearStart} AND d <= {CURRENTFISCALYEAREND} "
      "OR d BETWEEN {previousFiscalYearStart} AND {PreviousFiscalYearEnd}";
  EXPECT_EQ(ReplaceFiscalYearMacros(text, Variant(7), Variant(1)),
            "select 'smith' from t where d >= #7/1/2007 0:0:0# and d <= #6/30/2008 23:59:59# "
            "or d between #7/1/2006 0:0:0# and #6/30/2007 23:59:59#");
  EXPECT_EQ(ReplaceFiscalYearMacros("No Macros Here", Variant(7), Variant(1)), "no macros here");
  // From here on the provider answers the other document type, so the dates come in quotes. Today
  // is still 30 June 2008, a leap year, so 29 February stands.
  sql = 1;
  EXPECT_EQ(ReplaceFiscalYearMacros("{currentfiscalyearstart}", Variant(2), Variant(29)), "'2/29/2008 0:0:0'");
  // On 1 March 2008 the current year began on 29 February 2008. The previous one would need 29
  // February 2007, which does not exist, so it starts on the 28th.
  benivo::clock::SetNowForTesting(DateOf(2008, 3, 1));
  EXPECT_EQ(ReplaceFiscalYearMacros("{PreviousFiscalYearStart}", Variant(2), Variant(29)), "'2/28/2007 0:0:0'");
  // The previous year ends the second before the current one starts: a year counted on from
  // 28 February 2007 would end on 27 February 2008 and leave the 28th in neither year.
  EXPECT_EQ(ReplaceFiscalYearMacros("{PreviousFiscalYearEnd}", Variant(2), Variant(29)), "'2/28/2008 23:59:59'");
}

TEST_F(Kit, ATemplateFileThatDoesNotLoadIsReportedAndStillAnswered) {
  std::vector<std::string> told;
  // A real XML document is handed out, so the load fails by itself and supplies its own error
  // text.
  app->Child("Utils")->On("NewXmlDocument", [](std::span<Variant>) { return Variant(com::MakeObject<xml::Document>().get()); });
  app->Child("Shell")->On("ErrorUser", [&](std::span<Variant> a) {
    told.push_back(a[0].Deref().ToString() + " " + a[1].Deref().ToString());
    return Variant();
  });
  Variant doc = LoadTemplateFieldFile("/nowhere/fields.xml");
  ASSERT_TRUE(doc.IsObject());
  ASSERT_EQ(told.size(), 1u);
  // Only the fixed opening is compared, because the rest of the message is the parser's wording.
  EXPECT_EQ(told[0].rfind("The template field file was unable to be loaded (/nowhere/fields.xml). The error received was: ", 0), 0u)
      << told[0];
  // The last five characters are the space added by the handler and the report's second argument,
  // the error number.
  EXPECT_EQ(told[0].substr(told[0].size() - 5), " 1717");
}

TEST_F(Kit, NotesAndAssignmentsGoThroughTheActionsModule) {
  auto actions = app->Child("Modules")->Child("Actions");
  auto note = com::MakeObject<Fake>("Note");
  auto assignee = com::MakeObject<Fake>("Assignee");
  actions->On("NewNote", [&](std::span<Variant>) { return Obj(note.get()); });
  actions->On("NewAssignee", [&](std::span<Variant>) { return Obj(assignee.get()); });
  // The last argument is a date of 100.5 days; the half day shows that the time of day reaches the
  // note's ChangedTime as well.
  AddNote(Variant("Event"), Variant("Added"), Variant("Body"), Variant("ref"), Variant(42), Variant(com::Date{100.5}));
  EXPECT_EQ(note->Stored("ChangedTime").ToDate().days, 100.5);
  EXPECT_FALSE(assignee->Stored("IsUser").ToBool());
  EXPECT_EQ(note->CallsOf("Save").size(), 1u);

  auto list = com::MakeObject<com::Collection>();
  for (auto [id, ref] : {std::pair{1, "a"}, {2, "A"}, {3, "a"}}) {
    // Each assignment is a child of the application fake, so reading its Reference is written to
    // the application's log, where the order of reads and deletions is checked.
    auto a = app->Child("Assignment" + std::to_string(id));
    a->Set("AssignmentId", Variant(id));
    a->Set("Reference", Variant(ref));
    list->Add(Obj(a.get()));
  }
  actions->On("GetAssignments", [&](std::span<Variant>) { return Obj(list.get()); });
  std::vector<std::int32_t> deleted;
  // Only records the id and leaves the list as it is, so all three assignments are still there for
  // the later calls.
  actions->On("DeleteAssignment", [&](std::span<Variant> a) {
    deleted.push_back(a[0].Deref().ToInt32());
    return Variant();
  });
  // Drops what the note and the setup logged, leaving only the walk of the next call.
  app->Log().clear();
  DeleteAssignments(Variant("Event"), Variant("a"), Variant(42));
  EXPECT_EQ(deleted, (std::vector<std::int32_t>{1, 3})) << "the reference matches exactly";
  // Each assignment is deleted as the walk reaches it, before the next one is read.
  std::vector<std::string> walk;
  // Logged names are in lower case. Other calls, such as fetching the list, are left out so that
  // the comparison rests on reads and deletions alone.
  for (const std::string& line : app->Log())
    if (line.find(".reference") != std::string::npos || line.find(".deleteassignment") != std::string::npos)
      walk.push_back(line);
  EXPECT_EQ(walk, (std::vector<std::string>{"App.assignment1.reference()", "App.modules.actions.deleteassignment(1, True)",
                                            "App.assignment2.reference()", "App.assignment3.reference()",
                                            "App.modules.actions.deleteassignment(3, True)"}));
  // A missing reference matches every assignment, so three more deletions join the two above and
  // make five.
  DeleteAssignments(Variant("Event"), com::Missing(), Variant(42));
  EXPECT_EQ(deleted.size(), 5u);
  DeleteAssignments();
  EXPECT_EQ(deleted.size(), 5u) << "no group and no record selects nothing";
}

// The lock is asked with the key and the index alone (the document's own message and display),
// and the object it answers comes back whether it holds the lock or not; the document's report
// of another user's lock, when it stops, reaches the caller unchanged.
TEST_F(Kit, ALockIsAskedWithItsKeyAndIndexAndAnsweredAsTheDocumentGaveIt) {
  for (const bool held : {true, false}) {
    auto lock = com::MakeObject<Fake>("Lock");
    lock->Set("Locked", Variant(held));
    std::vector<std::size_t> arity;
    std::vector<std::string> asked;
    // The handler captures this pass's locals by reference, so it is set again on each pass and
    // must not be called after the pass ends.
    app->Child("Document")->On("GetLock", [&](std::span<Variant> a) {
      arity.push_back(a.size());
      asked.push_back(a[0].Deref().ToString() + "/" + a[1].Deref().ToDisplayString());
      return Obj(lock.get());
    });
    const Variant answered = GetLock("donor", 7);
    EXPECT_EQ(answered.RawDispatch(), static_cast<com::IDispatch*>(lock.get())) << held;
    EXPECT_EQ(Locked(answered), held);
    EXPECT_EQ(arity, (std::vector<std::size_t>{2}));
    EXPECT_EQ(asked, (std::vector<std::string>{"donor/7"}));
  }
  // Nothing and Empty both count as not locked and raise no error, so a caller may pass on an
  // answer that holds no lock object.
  EXPECT_FALSE(Locked(Variant::Nothing()));
  EXPECT_FALSE(Locked(Variant()));
  const std::string told = "This record is currently locked by user 'ann'.<br>It was locked 1/2/2027.";
  // The return type is written out because the body only throws; without it the lambda would
  // return void and not fit a handler that answers a Variant.
  app->Child("Document")->On("GetLock", [&](std::span<Variant>) -> Variant {
    throw com::ComError(com::DISP_E_EXCEPTION, "Shell", told);
  });
  try {
    GetLock("event", 3);
    ADD_FAILURE() << "the report ends the call";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), told);
  }
}

// A code list's items are compared with the value in list order up to the first that equals it,
// by the language's comparison: an Id that is no number, or Null, is only another item.
TEST_F(Kit, ACodeListIsWalkedUpToTheFirstItemWhoseIdEqualsTheValue) {
  // Kept beside the list so that the test can clear and count the calls made on each item.
  std::vector<com::ComPtr<Fake>> items;
  auto list = com::MakeObject<com::Collection>();
  // The order decides the read counts: 3 stops at the third item, after passing a text and a Null,
  // and 7 stops at the fourth, whose Id is the text "7". A value that matches nothing reads all
  // five.
  for (const Variant& id : {Variant("HQ"), Variant::Null(), Variant(std::int32_t{3}), Variant("7"), Variant(std::int32_t{3})}) {
    items.push_back(com::MakeObject<Fake>("Code"));
    items.back()->Set("Id", id);
    list->Add(Obj(items.back().get()));
  }
  std::vector<std::string> asked;
  app->Child("Modules")->Child("Provider")->Child("Codes")->On("GetList", [&](std::span<Variant> a) {
    asked.push_back(a[0].Deref().ToString() + "/" + a[1].Deref().ToDisplayString());
    return Obj(list.get());
  });
  struct Case {
    const char* what;
    Variant value;
    bool found;
    std::size_t read;  // the items whose Id was read
  };
  const Case cases[] = {
      {"a number: the first of two equal items", Variant(std::int32_t{3}), true, 3},
      {"a number's text meets a numeric Id as a number", Variant("3"), true, 3},
      {"a number meets a textual Id that is a number", Variant(std::int32_t{7}), true, 4},
      {"a text meets a textual Id", Variant("HQ"), true, 1},
      {"a text with other letter case", Variant("hq"), false, 5},
      {"a number no item has", Variant(std::int32_t{9}), false, 5},
  };
  for (const Case& c : cases) {
    // The same items serve all cases, so reads from the case before must be forgotten first.
    for (auto& item : items) item->calls.clear();
    EXPECT_EQ(access::CodeListContains("fund", c.value), c.found) << c.what;
    std::size_t read = 0;
    // Counts items and not reads: an item whose Id is read twice still adds one.
    for (auto& item : items) read += item->CallsOf("Id").empty() ? 0 : 1;
    EXPECT_EQ(read, c.read) << c.what;
  }
  EXPECT_EQ(asked.back(), "fund/True");
}

TEST_F(Kit, NewKeysCountDownAndKeysFindWithoutConversion) {
  auto c = com::MakeObject<Names>();
  // A key of 0 marks a new item, and each gets the next number down: -1, -2, -3. New items thus
  // never share a key with each other or with a positive id.
  EXPECT_EQ(Add(*c, 0, "a", Variant(0)).ToInt32(), -1);
  EXPECT_EQ(Add(*c, 0, "b", Variant()).ToInt32(), -2);  // Empty counts as 0
  EXPECT_EQ(Add(*c, 0, "c", Variant(0)).ToInt32(), -3);
  Add(*c, 7, "seven", Variant(7));
  // A number and its plain text find the same item, but "07" does not find 7, so keys meet as
  // texts and are not turned into numbers. The assigned key -2 finds the second new item.
  struct Case {
    Variant key;
    const char* found;
  } cases[] = {{Variant(7), "seven"}, {Variant("7"), "seven"}, {Variant("07"), ""}, {Variant(8), ""}, {Variant(-2), "b"}};
  for (const Case& k : cases) {
    // An unknown key answers Empty and raises nothing, unlike adding a key that is already taken.
    Variant item = c->ItemByKey(k.key);
    EXPECT_EQ(item.IsEmpty() ? "" : com::Get(item, "Name").ToString(), k.found) << k.key.ToDisplayString();
  }
  EXPECT_THROW(Add(*c, 9, "again", Variant(7)), com::ComError);
  EXPECT_EQ(c->Count(), 4);
  EXPECT_EQ(Order(*c), "a,b,c,seven");
}

TEST_F(Kit, TwoNewItemsStayTwoInTheDisplayOrder) {
  auto c = com::MakeObject<Names>();
  Add(*c, 0, "new1", Variant(0));
  Add(*c, 0, "new2", Variant(0));
  Add(*c, 5, "five", Variant(5));
  // The position counts in the order of addition and the last argument 1 moves the item down, so
  // new1 changes places with new2.
  c->Move(Variant(1), 0, 1);
  EXPECT_EQ(Order(*c), "new2,new1,five");
  // Position 1 is still new1 although it is now displayed second: moving changes the display order
  // only.
  c->Remove(Variant(1));  // new1
  EXPECT_EQ(Order(*c), "new2,five");
  EXPECT_EQ(c->DeletedItems()->Count(), 1u);
  c->RemoveByKey(Variant(5), Variant(false));
  EXPECT_EQ(Order(*c), "new2");
  EXPECT_EQ(c->DeletedItems()->Count(), 1u) << "RemoveByKey(k, False) lists nothing as deleted";
  // Only new2 is left, and it joins new1 on the deleted list, which makes two.
  c->RemoveAll();
  EXPECT_EQ(c->Count(), 0);
  EXPECT_EQ(c->DeletedItems()->Count(), 2u);
  EXPECT_EQ(Order(*c), "");
}

TEST_F(Kit, ImpossibleMovesAreReportedAndChangeNothing) {
  auto c = com::MakeObject<Names>();
  Add(*c, 1, "a", Variant(1));
  Add(*c, 2, "b", Variant(2));
  // The cases run in turn on one collection, so each starts from the order the one before left.
  // With sort 0, direction 0 moves up and 1 moves down; sort 1 turns this round. The fourth case
  // therefore moves a down to give "b,a", and the fifth moves b down and restores "a,b".
  struct Case {
    bool byKey;
    Variant where;
    std::int32_t sort, direction;
    const char* order;
  } cases[] = {
      {false, Variant(2), 0, 1, "a,b"}, {false, Variant(1), 0, 0, "a,b"}, {true, Variant(9), 0, 1, "a,b"},
      {true, Variant(1), 1, 0, "b,a"},  {false, Variant(2), 1, 0, "a,b"},
  };
  std::size_t expectedErrors = 0;
  for (const Case& k : cases) {
    const std::string before = Order(*c);
    k.byKey ? c->MoveByKey(k.where, k.sort, k.direction) : c->Move(k.where, k.sort, k.direction);
    // A move that leaves the order as it was must have been reported. That holds for the first
    // three cases: past the end, past the start and an unknown key.
    if (Order(*c) == before) ++expectedErrors;
    EXPECT_EQ(Order(*c), k.order);
  }
  EXPECT_EQ(errors.size(), expectedErrors);
  EXPECT_EQ(errors.at(0), "Error calculating the move to index.");
}

TEST_F(Kit, SortComparesTextsSoSortOrderOrdersTheNumbers) {
  auto c = com::MakeObject<Names>();
  const std::pair<const char*, std::int16_t> rows[] = {{"ten", 10}, {"nine", 9}, {"hundred", 100}};
  std::int32_t id = 0;
  for (auto [name, order] : rows) {
    ++id;
    Add(*c, id, name, Variant(id), order);
  }
  // The texts made by SortOrderText compare as the numbers do; the plain Order below compares
  // "10", "100" and "9" character by character.
  c->Sort("SortOrder");
  EXPECT_EQ(Order(*c), "nine,ten,hundred");
  c->Sort("Order");
  EXPECT_EQ(Order(*c), "ten,hundred,nine") << "numbers compare as texts";
  c->Sort("Name");
  EXPECT_EQ(Order(*c), "hundred,nine,ten");
  // Passed as a named variable because the call writes the separator it used back into it. The
  // sorts above have not touched the order that ToString follows.
  Variant sep = com::Missing();
  EXPECT_EQ(c->ToString(sep), "ten, nine, hundred") << "in the order of addition";
  EXPECT_EQ(sep.ToString(), ", ") << "a missing separator is written back";
  Variant semicolon(";");
  EXPECT_EQ(c->ToString(semicolon), "ten;nine;hundred");

  // The quicksort is not stable: two equal keys change places.
  auto pair = com::MakeObject<Names>();
  Add(*pair, 1, "first", Variant(1), 3);
  Add(*pair, 2, "second", Variant(2), 3);
  pair->Sort("SortOrder");
  EXPECT_EQ(Order(*pair), "second,first");
  Variant semi(";");
  auto empty = com::MakeObject<Names>();
  EXPECT_EQ(empty->ToString(semi), "");
  // A list with nothing to show (a page sorting an empty list) sorts to nothing rather than failing.
  EXPECT_NO_THROW(empty->Sort("SortOrder"));
  EXPECT_EQ(empty->SortedItems().RawArray()->dims(), 0u) << "never added to: no dimension yet";
  // Add takes a key it can write to, so the 0 needs a variable. One item added and removed again
  // gives the array its dimension, unlike the collection never used.
  Variant key(0);
  empty->Add(Obj(com::MakeObject<Item>(0, "only", 0).get()), key);
  empty->RemoveAll();
  EXPECT_EQ(empty->SortedItems().RawArray()->UBound(), 0) << "emptied: slot 0 alone";
  EXPECT_EQ(Order(*empty), "");
}

TEST_F(Kit, RecordWritesConvertTrackAndFailWithoutChange) {
  auto r = com::MakeObject<Item>();
  // A text field never written reads as an empty text.
  EXPECT_EQ(r->Field("Name").ToString(), "");
  com::Put(Obj(r.get()), "Note", "untracked");
  EXPECT_FALSE(r->IsDirty());
  // 40000 is beyond the 16-bit limit of 32767, and "abc" below is no number. Both writes go to
  // tracked fields, so the record would turn dirty if either were stored.
  EXPECT_THROW(com::Put(Obj(r.get()), "Order", 40000), com::ComError);
  EXPECT_THROW(com::Put(Obj(r.get()), "Id", "abc"), com::ComError);
  EXPECT_FALSE(r->IsDirty()) << "a failed conversion changes nothing";
  // 2.5 lies halfway and goes to the even 2, where rounding up would give 3. The value is stored
  // as the field's own 32-bit type, whatever type was written.
  com::Put(Obj(r.get()), "Id", 2.5);
  EXPECT_EQ(r->Field("Id").vt(), com::VT_I4);
  EXPECT_EQ(r->Int("Id"), 2) << "halves round to even";
  EXPECT_TRUE(r->IsDirty());
  // Alias was never written; it answers the 2 just stored in Id.
  EXPECT_EQ(com::Get(Obj(r.get()), "Alias").ToInt32(), 2);
  EXPECT_THROW(com::Put(Obj(r.get()), "Alias", 3), com::ComError) << "an alias is read-only";
}

}  // namespace
}  // namespace events::kit
