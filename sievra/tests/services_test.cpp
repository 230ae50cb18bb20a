// The catalogue, the list builder and its context, the dialogs, browse lists, categories, the
// module's routes and events, and the builder schema with its custom-field criteria.
#include <functional>

#include "com/convert.h"
#include "com/enum.h"
#include "com/late.h"
#include "list_cases.h"
#include "sievra/Catalogue.h"
#include "sievra/Context.h"
#include "sievra/Module.h"
#include "sievra/Schema.h"
#include "sievra/Services.h"
#include "sievra/SmartList.h"
#include "testing/slot_order.h"
#include "xml/document.h"
#include "xml/node.h"

namespace sievra::testing {
namespace {

// Fixture for the whole file. It adds an open Jet database and late-bound shortcuts to the
// inherited fakes (session, clipboard, dialog, context, history, shell). The tests reach the
// objects by member name through com::Get and com::Call, so renaming a published member breaks
// them even where the C++ still compiles.
class ServicesTest : public SievraFixture {
 protected:
  // Overriding SetUp replaces the base version, so it has to be called explicitly. It comes first
  // so that the inherited fixture is in place before the database is opened on top of it.
  void SetUp() override {
    SievraFixture::SetUp();
    OpenJet();
  }
  // Manager, Builder and Context form a chain that is walked afresh on each call: services, then
  // ListManager, then Builder, then Context. Tests may therefore call them repeatedly and still
  // address the same run, which holds because the services hand out the same manager and builder
  // on each read.
  com::Variant Manager() { return com::Get(ServicesVariant(), "ListManager"); }
  com::Variant Builder() { return com::Get(Manager(), "Builder"); }
  com::Variant Context() { return com::Get(Builder(), "Context"); }
  // Writes a list row straight into the table, past the list manager, so a test can hold states
  // the manager might not produce. Name and type are placed between the quotes as given, so
  // callers pass text without an apostrophe. Booleans are written as -1 and 0, the way Jet holds
  // True and False, and the category is fixed at 1.
  std::int32_t Stored(const std::string& name, const std::string& type, std::int32_t owner, bool shared, bool isDefault,
                      bool published = true) {
    Sql("INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory) VALUES (" +
        std::to_string(owner) + ", '" + type + "', " + (published ? "-1" : "0") + ", " + (shared ? "-1" : "0") + ", " +
        (isDefault ? "-1" : "0") + ", '" + name + "', 1)");
    // The new id is read back as the largest one, which relies on ids growing and on nothing else
    // inserting a row between the two statements.
    return Scalar("SELECT MAX(id) FROM donor_saved_lists").ToInt32();
  }
  // Collects the names in the order the collection enumerates them, so comparing the result with
  // an expected vector checks the sort as well as the selection.
  std::vector<std::string> Names(const com::Variant& lists) {
    std::vector<std::string> out;
    com::ForEach(lists, [&](const com::Variant& l) { out.push_back(com::Get(l, "Name").ToString()); });
    return out;
  }
  // Turns a COM error into one comparable text, the number, a space and the description, for
  // example "17 The named list does not exist". An empty text means the call succeeded. An
  // exception of another type is not caught here and fails the test.
  static std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const com::ComError& e) {
      return std::to_string(e.number()) + " " + e.description();
    }
    return "";
  }
};

// Five rows are enough to tell the filters apart. User 0 sees the four published lists; user 7
// sees its own and the shared one, so the default list of user 3 drops out. "work list" is
// unpublished and must appear in no result, although user 7 owns it.
TEST_F(ServicesTest, GetListsFiltersByUserTypeAndRightInTheBaseSort) {
  Stored("b mine", "donors", 7, false, false);
  Stored("a shared", "donors", 3, true, false);
  Stored("default", "donors", 3, false, true);
  Stored("gifts", "donations", 7, false, false);
  Stored("work list", "donors", 7, false, false, false);
  // The expected names are listed in sort order. For user 7, "b mine" and "gifts" have shared = 0
  // and come before "a shared" with -1, and between those two the name decides. The types are
  // joined by a NUL character, so "donors,donations" is taken as one type name and matches
  // nothing, as does the text with quotes in it.
  struct Case {
    com::Variant user, type, allowed, others;
    bool deny;
    std::vector<std::string> names;
  } cases[] = {
      // "[default] DESC, shared DESC" on a file database, where True is -1: those lists come last.
      {com::Variant(0), com::Missing(), com::Missing(), com::Missing(), false, {"b mine", "gifts", "a shared", "default"}},
      {com::Variant(7), com::Missing(), com::Missing(), com::Missing(), false, {"b mine", "gifts", "a shared"}},
      {com::Variant(7), com::Variant(std::string("donors") + '\0' + "donations"), com::Missing(), com::Missing(), false,
       {"b mine", "gifts", "a shared"}},
      {com::Variant(7), com::Variant("donors,donations"), com::Missing(), com::Missing(), false, {}},
      {com::Variant(7), com::Variant("x' OR '1'='1"), com::Missing(), com::Missing(), false, {}},
      {com::Variant(7), com::Missing(), com::Missing(), com::Missing(), true, {"b mine", "a shared"}},
      {com::Variant(7), com::Missing(), com::Variant(false), com::Missing(), true, {"b mine", "gifts", "a shared"}},
      {com::Variant(7), com::Missing(), com::Missing(), com::Variant(true), false, {"a shared"}},
  };
  for (const auto& c : cases) {
    // The set of denied rights belongs to the fixture and outlives a pass, so it is emptied before
    // each case. Otherwise the first denying case would also hide "gifts" from the cases after it.
    denied.clear();
    if (c.deny) denied.insert("donations/view");
    // The arguments are positional: user, types, category, whether the right is checked, one that
    // stays omitted here, and whether the lists of others are wanted. With the fourth as False the
    // gift list is returned even though donations/view is denied; left out, the right is checked.
    EXPECT_EQ(Names(com::Call(Manager(), "GetLists", c.user, c.type, com::Missing(), c.allowed, com::Missing(), c.others)), c.names);
  }
}

// Every combination of user, owner filter, category, types and right, on lists with accents,
// quotes and categories, against one statement written by hand for each combination.
TEST_F(ServicesTest, GetListsAgreesWithAHandWrittenQueryOverEveryOption) {
  struct Row {
    const char* name;
    const char* type;
    int owner;
    bool shared, isDefault, published;
    int category;
  };
  // The rows are chosen to collide. Two lists share the name "Ärzte" but differ in type, owner and
  // category, "hidden" is unpublished and must not turn up, and the category 3 row can only show
  // when no category is asked for, since the loops below ask for 1 and 2.
  const Row rows[] = {
      {"Élan donors", "donors", 7, false, false, true, 1},     {"zeta", "pledges", 7, true, false, true, 2},
      {"Ärzte", "donations", 3, true, false, true, 1},         {"alpha default", "donors", 3, false, true, true, 2},
      {"hidden", "donors", 7, false, false, false, 1},         {"mine default", "donations", 7, false, true, true, 1},
      {"o'Brien's list", "pledges", 5, false, false, true, 2}, {"n° 29 février", "donors", 5, true, true, true, 1},
      {"Ärzte", "donors", 7, false, false, true, 3},
  };
  auto b = [](bool v) { return std::string(v ? "-1" : "0"); };
  // Doubles each apostrophe so that a name can stand inside an SQL literal: o'Brien's list becomes
  // 'o''Brien''s list'. Without it the insert of that row would be a syntax error.
  auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  };
  for (const Row& r : rows)
    Sql("INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory) VALUES (" +
        std::to_string(r.owner) + ", '" + r.type + "', " + b(r.published) + ", " + b(r.shared) + ", " + b(r.isDefault) +
        ", " + quoted(r.name) + ", " + std::to_string(r.category) + ")");

  // The empty choice stands for leaving the type argument out. The pair joins the two types that
  // both depend on the donations/view right, so with the right denied that choice has to give an
  // empty result.
  const std::vector<std::vector<std::string>> typeChoices = {{}, {"donors"}, {"donations", "pledges"}};
  // Three users, two owner filters, three categories, three type choices and two states of the
  // right make 108 combinations. Here 0 means no user filter for the user and no category filter
  // for the category.
  for (int who : {0, 7, 5})
    for (bool others : {false, true})
      for (int category : {0, 1, 2})
        for (const auto& typeList : typeChoices)
          for (bool deny : {false, true}) {
            std::string typeText, in;  // the types joined by NUL for the call, quoted for the oracle
            for (const std::string& t : typeList) {
              // The separator is built as a string of one character because the literal "\0" would
              // be read as an empty C string and the types would run together.
              typeText += (typeText.empty() ? "" : std::string(1, '\0')) + t;
              in += (in.empty() ? "" : ", ") + quoted(t);
            }
            // The trace prints the quoted type list and not the joined text, whose NUL characters
            // would cut or garble the message.
            SCOPED_TRACE("user " + std::to_string(who) + (others ? " others" : "") + " category " +
                         std::to_string(category) + " types " + in +
                         (deny ? " without donations/view" : ""));
            // The expected filter is put together from the plain rules. For user 7 it adds "userId
            // = 7 OR shared <> 0" in brackets, or "userId <> 7" when the lists of others are
            // wanted. The brackets matter, since AND binds tighter than OR and the later
            // conditions would otherwise apply to the shared half alone.
            std::string where = "published <> 0";
            if (who != 0)
              where += others ? " AND userId <> " + std::to_string(who)
                              : " AND (userId = " + std::to_string(who) + " OR shared <> 0)";
            // Asking for the lists of others leaves out default lists, also for user 0, where no
            // owner condition was added above.
            if (others) where += " AND [default] = 0";
            if (category != 0) where += " AND FKCategory = " + std::to_string(category);
            if (!typeText.empty()) where += " AND [type] IN (" + in + ")";
            std::vector<std::string> expected;
            // The right is applied here in C++ after the query, which is why the type is read as a
            // second column. Denying donations/view hides pledges as well as donations. The ORDER
            // BY repeats the manager's base sort, so the vectors can be compared position by
            // position.
            for (const auto& row : Rows("SELECT [name], [type] FROM donor_saved_lists WHERE " + where +
                                            " ORDER BY [default] DESC, shared DESC, userId DESC, [name] ASC",
                                        2))
              if (!deny || (row[1] != "donations" && row[1] != "pledges")) expected.push_back(row[0]);
            denied.clear();
            if (deny) denied.insert("donations/view");
            // A filter value of "none" is passed as an omitted argument, not as 0 or an empty
            // text, so this also exercises the defaults of the optional parameters.
            const com::Variant lists =
                com::Call(Manager(), "GetLists", who, typeText.empty() ? com::Missing() : com::Variant(typeText),
                          category == 0 ? com::Missing() : com::Variant(category), com::Missing(), com::Missing(), others);
            EXPECT_EQ(Names(lists), expected);
          }
}

// Covers the lookups that take a list id in various shapes. Negative ids name built-in ranges with
// no row in the table, positive ones are looked up, and GetListType and IsValidList differ on
// purpose in how strictly they read a text.
TEST_F(ServicesTest, ListTypesIdsAndSettingsAreAnsweredByTheCatalogue) {
  const std::int32_t id = Stored("one", "donations", 7, false, false);
  Sql("UPDATE donor_saved_lists SET settingsXML = '<settings revision=\"1\"/>' WHERE id = " + std::to_string(id));
  // The negative ids go in blocks of 2000: -1 and -1999 answer "0", -2000 and -3999 answer "1",
  // which fits dividing the size of the id by 2000 and dropping the rest. At -4001 that gives 2,
  // and no such type is found.
  struct Case {
    com::Variant id;
    std::string type;  // or the error
  } cases[] = {{com::Variant(-1), "0"}, {com::Variant(-1999), "0"}, {com::Variant(-2000), "1"}, {com::Variant(-3999), "1"},
               {com::Variant(-4001), "1000 List id was not found"}, {com::Variant(id), "donations"},
               {com::Variant(id + 50), "1000 List id was not found"}, {com::Variant(std::to_string(id) + ".4"), "donations"},
               {com::Variant("one"), "13"}};
  for (const auto& c : cases) {
    std::string got;
    const std::string error = ErrorOf([&] { got = com::Call(Manager(), "GetListType", c.id).ToString(); });
    // On an error only as much of the text is compared as the case spells out. So "13" checks just
    // the number of the type mismatch, while the cases for error 1000 check the description too.
    EXPECT_EQ(error.empty() ? got : error.substr(0, c.type.size()), c.type) << c.id.ToString();
  }
  EXPECT_FALSE(com::Call(Manager(), "IsValidList", "  ").ToBool());
  EXPECT_FALSE(com::Call(Manager(), "IsValidList", "1 OR 1=1").ToBool());
  // The same text with ".4" that GetListType accepted above, by rounding it to the id, is refused
  // here. IsValidList wants a plain whole number, so blanks and trailing text are refused as well,
  // with False and no error.
  EXPECT_FALSE(com::Call(Manager(), "IsValidList", std::to_string(id) + ".4").ToBool());
  EXPECT_TRUE(com::Call(Manager(), "IsValidList", std::to_string(id)).ToBool());
  EXPECT_EQ(com::Call(Manager(), "GetListSettingsXML", id).ToString(), "<settings revision=\"1\"/>");
  // An id with no row gives an empty text here, whereas GetListType raises error 1000 for the same
  // situation. Callers cannot tell a missing list from one without settings by this answer.
  EXPECT_EQ(com::Call(Manager(), "GetListSettingsXML", id + 9).ToString(), "");
}

// Follows the criteria of a list through copying and through saving a temporary list over it. The
// rows of the filter table are read directly, because a copy whose criteria were lost would still
// look right by its name and id.
TEST_F(ServicesTest, CopiesKeepTheCriteriaAndTemporaryListsSaveWithTheirs) {
  auto source = StoreList(ServicesVariant(), {"source", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  // With the third argument omitted the copy is stored and its id comes back. With False, further
  // down, the answer is the list object itself, which has not been saved.
  const std::int32_t copy = com::Call(Manager(), "CopyList", source->id, "copy", com::Missing(), "about", 1).ToInt32();
  EXPECT_NE(copy, source->id);
  EXPECT_EQ(Scalar("SELECT context FROM donor_saved_lists_filters WHERE parent = " + std::to_string(copy)).ToString(), "donor-state:MA");
  auto unsaved = AsSmartList(com::Call(Manager(), "CopyList", source->id, com::Missing(), false));
  // A copy made without a name is called "Untitled". It belongs to user 7 and is published from
  // the start.
  EXPECT_EQ(unsaved->name, "Untitled");
  EXPECT_TRUE(unsaved->published);
  EXPECT_EQ(unsaved->owner, 7);
  // A temporary list saved over a list gives it the temporary list's criteria.
  auto temp = StoreList(ServicesVariant(), {"temp", "donors", {{{"donor-state", "NH"}}}, {}, {"donor_display"}, "", {}});
  // The list that is overwritten comes first and the temporary one second. Swapping the two ids
  // would overwrite the temporary list and leave the source as it was.
  com::Call(Manager(), "SaveTempListAs", source->id, temp->id);
  // Exactly one row is expected, so the old criterion donor-state:MA has to be removed and not
  // just joined by donor-state:NH.
  EXPECT_EQ(Rows("SELECT context FROM donor_saved_lists_filters WHERE parent = " + std::to_string(source->id), 1),
            (std::vector<std::vector<std::string>>{{"donor-state:NH"}}));
  // Copying asks no right: a user who may not see donations still copies a donation list (running
  // it is refused), and a missing source is no copy.
  denied.insert("donations/view");
  auto gifts = StoreList(ServicesVariant(), {"gifts", "donations", {{{"donation-amount", "1:5:0"}}}, {}, {"donation_amount"}, "", {}});
  const std::int32_t giftCopy = com::Call(Manager(), "CopyList", gifts->id).ToInt32();
  EXPECT_EQ(Scalar("SELECT type FROM donor_saved_lists WHERE id = " + std::to_string(giftCopy)).ToString(), "donations");
  // Only a part of the message is looked for, so the wording around it, such as the id, may change
  // without breaking the test.
  EXPECT_NE(ErrorOf([&] { com::Call(Manager(), "CopyList", gifts->id + 1000); }).find("does not exist"), std::string::npos);
}

// A custom field can be in use in two ways: as the key of a criterion (custom12-match) or as the
// field another criterion compares with (fieldcompare:custom12 inside the context). Both have to
// be found, or a field still in use could be taken for a free one.
TEST_F(ServicesTest, CustomFieldsInUseAreFoundByKeyAndComparison) {
  const std::int32_t a = Stored("uses 12", "donors", 7, false, false);
  const std::int32_t b = Stored("compares 12", "donors", 7, false, false);
  Sql("INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) VALUES (" + std::to_string(a) +
      ", 10000, -1, 'custom12-match', 'custom12-match:x')");
  Sql("INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) VALUES (" + std::to_string(b) +
      ", 10000, -1, 'total-given', 'total-given:7:x:fieldcompare:custom12:')");
  // The variable starts as a text and is passed through com::Ref so that the call can write into
  // it. It receives the names of the lists found, joined by a comma without a space.
  com::Variant names("");
  EXPECT_TRUE(com::Call(Manager(), "IsCustomFieldUsedAsFilter", -1, 12, com::Ref(names)).ToBool());
  EXPECT_EQ(names.ToString(), "uses 12,compares 12");
  // The first argument narrows the search: field 12 is in use for -1 but not for 2, although the
  // number is the same. The output argument may be left out.
  EXPECT_FALSE(com::Call(Manager(), "IsCustomFieldUsedAsFilter", 2, 12).ToBool());
}

// The services object hands out each of its managers once and shares it with every caller; a
// batch update is no member of it: the pages make one by name and name its kind first.
TEST_F(ServicesTest, TheServicesHandOutTheirManagersOnceAndBatchUpdatesAreMadeByName) {
  for (const char* member : {"Dialogs", "ListManager", "Schema", "ManageBrowseList"}) {
    SCOPED_TRACE(member);
    const com::Variant first = com::Get(ServicesVariant(), member);
    ASSERT_TRUE(first.IsObject());
    // Compares the raw dispatch pointers, so it proves that both reads gave the same object and
    // not merely two equal ones. State kept in a manager is therefore shared by its callers.
    EXPECT_EQ(com::Get(ServicesVariant(), member).RawDispatch(), first.RawDispatch());
  }
  EXPECT_EQ(Builder().RawDispatch(), com::Get(Manager(), "Builder").RawDispatch());
  EXPECT_THROW(com::Call(ServicesVariant(), "NewBatchUpdate", "addto-groups"), com::ComError);

  com::Variant update(com::CreateObject("Sievra.BatchUpdate"));
  // The kind is set before anything else is read because the list type follows from it:
  // addto-mailinglists works on donor lists. An unknown kind is refused at this assignment with
  // error 1717, not later when the update runs.
  com::Put(update, "Kind", "addto-mailinglists");
  EXPECT_EQ(com::Get(update, "Kind").ToString(), "addto-mailinglists");
  EXPECT_EQ(com::Get(update, "ListType").ToString(), "donors");
  EXPECT_EQ(ErrorOf([&] { com::Put(update, "Kind", "nothing"); }), "1717 This program has no batch update \"nothing\".");
}

// Goes through a whole run: started, blocked against a second start, finished, and then a start
// that the user cancels. The state under test is shared between the builder and its context, so
// the steps depend on their order.
TEST_F(ServicesTest, TheBuilderRunsOneListAtATime) {
  com::Variant answer(true);
  // Stands in for the content type dialog. The real page would leave its result in the dialog's
  // ReturnValue, so the handler sets that and the builder reads it afterwards. The answer is
  // captured by value, which is why cancelling later needs a handler of its own.
  context->On("LoadDialog", [this, answer](auto) {
    dialog->Set("ReturnValue", answer);
    return com::Variant();
  });
  // With this session value present, the builder takes it as the page to return to, in place of
  // the page the run was started from.
  session->Set("Value|batch-updates-caller", com::Variant("quorvane://sievra/manage-batchupdates"));
  EXPECT_TRUE(com::Call(Builder(), "CreateList").ToBool());
  EXPECT_TRUE(com::Get(Builder(), "InProcess").ToBool());
  EXPECT_EQ(com::Get(Context(), "ReturnTask").ToString(), "quorvane://sievra/manage-batchupdates");
  EXPECT_EQ(navigations.back(), "quorvane://sievra/list-process-builder-add-criteria");
  const com::Variant first = com::Get(Context(), "CurrentList");
  // The number of dialogs so far is kept to show that a refused start asks the user nothing.
  const std::size_t dialogs = context->CallsTo("LoadDialog").size();
  for (const char* member : {"CreateList", "CreateNamedList", "EditList", "EditNamedList"}) {
    SCOPED_TRACE(member);
    try {
      // The four members take different arguments: none, a list id or a name. They share one
      // guard, so the error names ListBuilder.CreateList as its source whichever was called.
      if (std::string(member) == "CreateList") com::Call(Builder(), member);
      else if (std::string(member) == "EditList") com::Call(Builder(), member, 1);
      else com::Call(Builder(), member, "mailing");
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 17);
      EXPECT_EQ(e.source(), "ListBuilder.CreateList");
      EXPECT_EQ(e.description(), "A list is currently being created/edited");
    }
  }
  EXPECT_EQ(context->CallsTo("LoadDialog").size(), dialogs);
  // A refused start must not disturb the run in progress. The current list is still the same
  // object and still in design mode.
  EXPECT_EQ(com::Get(Context(), "CurrentList").RawDispatch(), first.RawDispatch());
  EXPECT_TRUE(com::Get(com::Get(Context(), "CurrentList"), "DesignMode").ToBool());
  com::Call(Context(), "Done", false);
  EXPECT_FALSE(com::Get(Builder(), "InProcess").ToBool());
  // The batch-update pages are not in the history: a run started there leaves it alone (a
  // rewind to them would empty it).
  EXPECT_TRUE(history->CallsTo("ClearTo").empty());
  // Cancelling the content type ends the run at once.
  context->On("LoadDialog", [this](auto) {
    dialog->Set("ReturnValue", com::Variant(false));
    return com::Variant();
  });
  // Cancelling gives False, and no page may open. The count taken here shows that the builder did
  // not move on to the criteria page before it noticed the cancellation.
  const std::size_t before = navigations.size();
  EXPECT_FALSE(com::Call(Builder(), "CreateList").ToBool());
  EXPECT_FALSE(com::Get(Builder(), "InProcess").ToBool());
  EXPECT_EQ(navigations.size(), before);
}

// A return address the caller set stays; without one the builder returns to the page it was
// started from. A list id with no row is reported by the list and edited as the empty list it
// leaves.
TEST_F(ServicesTest, TheBuilderKeepsTheCallersReturnAddress) {
  context->On("LoadDialog", [this](auto) {
    dialog->Set("ReturnValue", com::Variant(true));
    return com::Variant();
  });
  // Set before the run starts, so the builder finds an address and leaves it alone. The second run
  // below has none and gets one from the current page.
  com::Put(Context(), "ReturnTask", "quorvane://donor/lists");
  EXPECT_TRUE(com::Call(Builder(), "CreateList").ToBool());
  EXPECT_EQ(com::Get(Context(), "ReturnTask").ToString(), "quorvane://donor/lists");
  EXPECT_FALSE(com::Get(Context(), "Editing").ToBool());
  // Ends the run, which is needed before the next EditList because the builder refuses to start
  // while one is in progress.
  com::Call(Context(), "Done", true);

  const std::int32_t stored = Stored("Stored", "donors", 7, false, false);
  com::Call(Builder(), "EditList", stored);
  // The address given for the first run does not carry over. Ending that run cleared it, so this
  // run falls back to the page it was started from.
  EXPECT_EQ(com::Get(Context(), "ReturnTask").ToString(), "quorvane://donor/overview");
  EXPECT_TRUE(com::Get(Context(), "Editing").ToBool());
  EXPECT_EQ(com::Get(com::Get(Context(), "CurrentList"), "id").ToInt32(), stored);
  EXPECT_EQ(navigations.back(), "quorvane://sievra/list-process-builder-add-criteria");
  com::Call(Context(), "Done", true);

  // No row has this id. The failure is reported to the user and not thrown, so the run goes on
  // with a list whose id is 0, just like one that was never stored.
  com::Call(Builder(), "EditList", 999);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().message, "List was not found in db: 999");
  EXPECT_TRUE(com::Get(Builder(), "InProcess").ToBool());
  EXPECT_EQ(com::Get(com::Get(Context(), "CurrentList"), "id").ToInt32(), 0);
}

// A named list has no row in the database. It lives in the session under
// "Value|contact-named-list-" followed by its name, and the session, the context's current list
// and GetNamedList all refer to one object, so a change made through one is seen through the
// others.
TEST_F(ServicesTest, ANamedListLivesInTheSession) {
  context->On("LoadDialog", [this](auto) {
    dialog->Set("ReturnValue", com::Variant(true));
    return com::Variant();
  });
  EXPECT_TRUE(com::Call(Builder(), "CreateNamedList", "mailing").ToBool());
  // Read straight from the fake's storage, which fixes the exact key. Pages and other callers that
  // use this key depend on its spelling.
  const com::Variant named = session->values["Value|contact-named-list-mailing"];
  ASSERT_TRUE(named.IsObject());
  EXPECT_EQ(named.RawDispatch(), com::Get(Context(), "CurrentList").RawDispatch());
  EXPECT_EQ(com::Call(Manager(), "GetNamedList", "mailing").RawDispatch(), named.RawDispatch());
  EXPECT_EQ(com::Get(named, "Name").ToString(), "mailing");
  // A named list is neither shared nor published, unlike an ordinary copy, which starts out
  // published.
  EXPECT_FALSE(com::Get(named, "SharedList").ToBool());
  EXPECT_FALSE(com::Get(named, "Published").ToBool());
  com::Call(Context(), "Done", true);
  EXPECT_EQ(ErrorOf([&] { com::Call(Manager(), "GetNamedList", "other"); }), "17 The named list does not exist");
  // Only an empty value or nothing counts as missing; any other value is handed back as it is.
  session->values["Value|contact-named-list-nothing"] = com::Variant(com::ComPtr<com::IDispatch>());
  EXPECT_EQ(ErrorOf([&] { com::Call(Manager(), "GetNamedList", "nothing"); }), "17 The named list does not exist");
  // Deleting applies the same test for a missing list as reading does, so a key that holds Nothing
  // is an error here too and not a silent success.
  EXPECT_EQ(ErrorOf([&] { com::Call(Manager(), "DeleteNamedList", "nothing"); }), "17 The named list does not exist");
  session->values["Value|contact-named-list-null"] = com::Variant::Null();
  EXPECT_TRUE(com::Call(Manager(), "GetNamedList", "null").IsNull());
}

// ClearList asks before it throws work away, and answering No leaves the run as it was. Done then
// really ends it: it navigates back and takes the list out of design mode.
TEST_F(ServicesTest, DoneReturnsWithTheTaskArgumentsAndClearListAsksFirst) {
  auto list = AsSmartList(com::Call(Manager(), "CreateList"));
  // The list is wrapped as an IDispatch pointer because the call goes through late binding, the
  // way a script would pass it.
  com::Call(Context(), "SetEditList", com::Variant(com::ComPtr<com::IDispatch>(list)));
  com::Put(Context(), "ReturnTask", "quorvane://donor/list?x=1");
  com::Put(Context(), "ReturnTaskArgs", "y=2");
  prompts = {com::Variant(std::int32_t{7})};  // No: stay
  EXPECT_FALSE(com::Call(Context(), "ClearList").ToBool());
  EXPECT_TRUE(com::Get(Context(), "InProcess").ToBool());
  com::Call(Context(), "Done");
  // The task arguments replace the query the return task already had and are not appended to it:
  // "list?x=1" with "y=2" becomes "list?y=2".
  EXPECT_EQ(navigations.back(), "quorvane://donor/list?y=2");
  EXPECT_FALSE(list->designMode);
}

// A run started from the batch updates' list choice returns there when cancelled and keeps the
// choice; finished, it empties the choice and goes to the return task. An ordinary cancelled run
// goes back when it can. Ending an idle run, or one not checked for changes, asks nothing.
TEST_F(ServicesTest, DoneFindsItsWayBackByHowTheRunStarted) {
  // These answers are a trap, not a plan. A prompt would take one from the queue, so the final
  // check that both are still there proves that nothing was asked. An answer of No would also have
  // kept the run open.
  prompts = {com::Variant(std::int32_t{7}), com::Variant(std::int32_t{7})};  // No, if anything asked
  // The context is made directly instead of through the builder, so the test can set how the run
  // started without going through the pages.
  auto run = com::MakeObject<ListBuilderContext>();
  EXPECT_TRUE(run->ClearList(com::Missing()));
  const char* keys[] = {"Value|batch-updates-choice", "Value|batch-updates-smartlist", "Value|batch-updates-caller"};
  // Reading the cases: a batch run that is cancelled goes to the list choice even though the
  // history could go back. A finished one goes to the return task and empties the three session
  // values. An ordinary cancelled run uses the history when it can and the return task when it
  // cannot.
  struct Case {
    bool batch, cancelling, canGoBack;
    std::string target;  // "" when the history went back instead
    bool choiceKept;
  } cases[] = {
      {true, true, true, "quorvane://sievra/manage-batchupdates-select-smartlist", true},
      {true, false, true, "quorvane://donor/lists", false},
      {false, true, true, "", true},
      {false, true, false, "quorvane://donor/lists", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.batch) + std::to_string(c.cancelling) + std::to_string(c.canGoBack));
    // The values are set again in each pass because the finished batch run empties them, and the
    // next case expects to find them kept.
    for (const char* k : keys) session->Set(k, com::Variant("kept"));
    history->Set("CanGoBack", com::Variant(c.canGoBack));
    auto list = AsSmartList(com::Call(Manager(), "CreateList"));
    list->name = "changed";  // dirty: an unchecked end must still not ask
    run->SetList(list);
    // Set after SetList and before Done, because Done decides the way back from these two fields.
    run->fromBatchUpdates = c.batch;
    run->returnTask = "quorvane://donor/lists";
    // Both counters are taken just before the run ends, so the checks below see the effect of this
    // one call and not what earlier passes left behind.
    const std::size_t navigated = navigations.size(), back = history->CallsTo("GoBack").size();
    run->Done(com::Variant(c.cancelling));
    EXPECT_FALSE(run->InProcess());
    if (c.target.empty()) {
      EXPECT_EQ(navigations.size(), navigated);
      EXPECT_EQ(history->CallsTo("GoBack").size(), back + 1);
    } else {
      ASSERT_EQ(navigations.size(), navigated + 1);
      EXPECT_EQ(navigations.back(), c.target);
    }
    for (const char* k : keys) EXPECT_EQ(session->Get(k).ToString(), c.choiceKept ? "kept" : "") << k;
  }
  auto dirty = AsSmartList(com::Call(Manager(), "CreateList"));
  run->SetList(dirty);
  // Passing False means the list is not checked for changes. The call then answers True and ends
  // the run without a prompt, where an omitted argument on a changed list would ask.
  EXPECT_TRUE(run->ClearList(com::Variant(false)));
  EXPECT_FALSE(run->InProcess());
  EXPECT_EQ(prompts.size(), 2u);  // neither end asked
}

// The builder's dialogs hand their values to the page by name on the clipboard (an omitted one
// passed on as omitted), open their page at its size and answer its return value, clearing the
// clipboard afterwards; the save dialog also hands back the saved list's id. The variants for an
// open dialog move it on to its next page, leave the clipboard to that page and answer False.
TEST_F(ServicesTest, TheBuildersDialogsHandTheirValuesToThePages) {
  const com::Variant list(com::ComPtr<com::IDispatch>(AsSmartList(com::Call(Manager(), "CreateList"))));
  const com::Variant omitted = com::Missing();
  com::Variant answer;
  std::string opened;
  std::map<std::string, std::string> seen;  // the clipboard as the page found it
  // Takes down the clipboard as plain text. An omitted value is tested for first and an object
  // before the text conversion, since neither has a useful text of its own. The list is recognised
  // by its pointer, so a copy of it would show up as "(object)".
  auto look = [&] {
    seen.clear();
    for (const auto& [k, v] : clipboard->values)
      seen[k] = v.IsMissing() ? "(omitted)" : v.IsObject() ? (v.RawDispatch() == list.RawDispatch() ? "(list)" : "(object)")
                                                          : v.ToString();
  };
  auto size = [](const com::Variant& v) { return v.Deref().IsMissing() ? std::string("default") : v.Deref().ToString(); };
  // Joins kind, page, title, width and height into one text, for example
  // "1|list-dialog-criteria.htm||550x468" for a dialog without a title. An omitted size is shown
  // as "default".
  context->On("LoadDialog", [&](std::span<com::Variant> a) {
    opened = a[0].Deref().ToString() + "|" + a[1].Deref().ToString() + "|" + a[2].Deref().ToString() + "|" + size(a[3]) +
             "x" + size(a[4]);
    look();
    // Written after the look, so it does not count as something the opener put there. It plays the
    // part of the saved list's id that the save dialog reads back.
    clipboard->Set("Value|listid", com::Variant(12));  // what the save page leaves
    dialog->Set("ReturnValue", answer);
    return com::Variant();
  });
  // The variants for an open dialog do not load a new one but call GoNext on it. The marker "next
  // " keeps the two ways apart in the expected page.
  dialog->On("GoNext", [&](std::span<com::Variant> a) {
    opened = "next " + a[0].Deref().ToString();
    look();
    return com::Variant();
  });
  // What the pages should find when a filter is added to or edited in a set. Both are shared by
  // the normal call and its counterpart for an open dialog, which must pass on the same values.
  const std::map<std::string, std::string> add = {{"Value|list", "(list)"}, {"Value|action", "add"},
                                                  {"Value|filtersetid", "3"}, {"Value|settype", "include"}};
  const std::map<std::string, std::string> edit = {{"Value|list", "(list)"}, {"Value|action", "edit"},
                                                   {"Value|filtersetid", "2"}, {"Value|filterid", "9"}};
  // The same empty return value is answered in two ways: ModifyCriteriaSet hands it through, shown
  // as an empty text, while AddListFilter turns it into False. The two FromDialog members answer
  // False even though the answer is set to True, because they return before the page has a result.
  struct Case {
    const char* member;
    std::vector<com::Variant> args;
    com::Variant answer;
    std::string result;  // shown as text
    std::string page;
    std::map<std::string, std::string> clipboard;
    bool cleared;
  } cases[] = {
      {"ModifyCriteriaSet", {list, com::Variant(4)}, com::Variant("kept"), "kept", "1|list-dialog-criteria.htm||550x468",
       {{"Value|list", "(list)"}, {"Value|filtersetid", "4"}}, true},
      {"ModifyCriteriaSet", {list, com::Variant(4)}, com::Variant(), "", "1|list-dialog-criteria.htm||550x468",
       {{"Value|list", "(list)"}, {"Value|filtersetid", "4"}}, true},
      {"AddListFilter", {list}, com::Variant(true), "True", "1|list-dialog-filters.htm||550x468",
       {{"Value|list", "(list)"}, {"Value|action", "add"}, {"Value|filtersetid", "(omitted)"}, {"Value|settype", "(omitted)"}},
       true},
      {"AddListFilter", {list, com::Variant(3), com::Variant("include")}, com::Variant(), "False",
       "1|list-dialog-filters.htm||550x468", add, true},
      {"EditListFilter", {list, com::Variant(2), com::Variant(9)}, com::Variant(true), "True",
       "1|list-dialog-filters.htm||550x468", edit, true},
      {"AddListFilterFromDialog", {list, com::Variant(3), com::Variant("include")}, com::Variant(true), "False",
       "next list-dialog-filters2.htm", add, false},
      {"EditListFilterFromDialog", {list, com::Variant(2), com::Variant(9)}, com::Variant(true), "False",
       "next list-dialog-filters2.htm", edit, false},
      {"SaveListDialog", {list}, com::Variant(true), "True", "1|list-dialog-save.htm||defaultxdefault",
       {{"Value|list", "(list)"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " " + std::to_string(c.args.size()));
    // Emptied by hand in each pass, because the members for an open dialog leave their values
    // behind and these would show up in the next case.
    clipboard->values.clear();
    answer = c.answer;
    opened.clear();
    // The arguments are copied because the cases are constant while the call takes a span it may
    // write to.
    std::vector<com::Variant> args = c.args;
    const com::Variant result =
        com::InvokeByName(com::DispatchOf(Context()), c.member, com::DISPATCH_METHOD, std::span<com::Variant>(args));
    EXPECT_EQ(result.ToDisplayString(), c.result);
    EXPECT_EQ(opened, c.page);
    EXPECT_EQ(seen, c.clipboard);
    EXPECT_EQ(clipboard->values.empty(), c.cleared);
  }
  // The saved list's id reaches the caller only when the dialog answers True.
  for (const bool saved : {true, false}) {
    answer = com::Variant(saved);
    // Starts at 0 so that an untouched variable can be told from a written one. The page leaves 12
    // on the clipboard in both passes, and it must reach the caller only in the one where the
    // dialog answers True.
    com::Variant id(0);
    EXPECT_EQ(com::Call(Context(), "SaveListDialog", list, com::Ref(id)).ToBool(), saved);
    EXPECT_EQ(id.ToInt32(), saved ? 12 : 0);
    EXPECT_TRUE(clipboard->values.empty());
  }
}

// Descriptions are stored with a marker around each value and turned into readable text when
// shown. Type 5 gives a #DOUBLE# marker, 7 a #DATE# marker, and 8 leaves the text as it is. Input
// that does not convert becomes an empty text for a date and "0" for a number, without an error.
TEST_F(ServicesTest, DescriptionMacrosTurnIntoLocaleTextAndBack) {
  struct Case {
    std::string value;
    std::int16_t type;
    std::string macro;
  } cases[] = {{"3/7/2025", 7, "#DATE#3/7/2025#/DATE#"}, {"no date", 7, ""}, {"abc", 5, "0"}, {"abc", 6, "0"},
               {"1.5", 5, "#DOUBLE#1.5#/DOUBLE#"}, {"text", 8, "text"}};
  for (const auto& c : cases) EXPECT_EQ(CreateDescriptionMacro(c.value, c.type), c.macro) << c.value;
  EXPECT_EQ(ReplaceDescriptionMacros("Gave #DOUBLE#1.5#/DOUBLE# times"), "Gave 1.5 times");
  // A marker without its closing part is left in the text untouched, so an incomplete description
  // still shows and does not lose its end.
  EXPECT_EQ(ReplaceDescriptionMacros("open #DOUBLE#1.5 and no end"), "open #DOUBLE#1.5 and no end");
  // Money reads as the regional settings show an amount, not as a bare number.
  EXPECT_EQ(ReplaceDescriptionMacros("Gave over #CURRENCY#1234.5#/CURRENCY#"), "Gave over $1,234.50");
  EXPECT_EQ(ReplaceDescriptionMacros("#CURRENCY#-12#/CURRENCY# owed"), "($12.00) owed");
  // The stored value is locale-neutral; what is shown follows the user's separators.
  com::RegionalSettings comma;
  comma.decimalSeparator = comma.currencyDecimalSeparator = ",";
  comma.thousandsSeparator = comma.currencyThousandsSeparator = ".";
  comma.currencySymbol = "€";
  comma.currencyPattern = 3;
  com::ScopedRegional scope(comma);
  EXPECT_EQ(ReplaceDescriptionMacros("Gave #DOUBLE#1.5#/DOUBLE# times"), "Gave 1,5 times");
  EXPECT_EQ(ReplaceDescriptionMacros("#CURRENCY#1234.5#/CURRENCY#"), "1.234,50 €");
}

// Each opener writes its values (an omitted one not at all) before the page opens, opens its
// page with its title and size, clears the clipboard and answers the dialog's return value; a
// deletion confirmed with True alone brings the document's pages up to date.
TEST_F(ServicesTest, DialogsOpenTheirPagesAndClearTheClipboard) {
  com::Variant answer;
  std::string opened;
  std::map<std::string, std::string> seen;  // the clipboard as the page found it
  // Records the page, title and size and leaves the first argument out. Since it adds to the map
  // and does not clear it, the loop has to empty the map before each call.
  context->On("LoadDialog", [&](std::span<com::Variant> a) {
    opened = a[1].Deref().ToString() + "|" + a[2].Deref().ToString() + "|" +
             (a[3].Deref().IsMissing() ? "default" : a[3].Deref().ToString()) + "x" +
             (a[4].Deref().IsMissing() ? "default" : a[4].Deref().ToString());
    for (const auto& [k, v] : clipboard->values) seen[k] = v.ToString();
    dialog->Set("ReturnValue", answer);
    return com::Variant();
  });
  com::Variant dialogs = com::Get(ServicesVariant(), "Dialogs");
  // The key is trimmed and matched without regard to case. The error source is used to tell which
  // kind of dialog came back.
  const com::Variant copy = com::Call(dialogs, "NewDialog", "  CopySmartList ");
  ASSERT_TRUE(copy.IsObject());
  EXPECT_EQ(dynamic_cast<DialogController*>(copy.RawDispatch())->ErrorSource(), "DialogSmartListCopy");
  // An unknown key is not an error. The caller receives an empty value and has to test for it
  // before using the result as an object.
  EXPECT_TRUE(com::Call(dialogs, "NewDialog", "nothing").IsEmpty());
  // Deleting and renaming without an id open the picker page. With an id they open the second page
  // directly and put the id under ListId. The last number is how often the document's pages are
  // refreshed: once for a deletion answered True, and not for a rename, even when it succeeds.
  struct Case {
    const char* what;
    const char* member;
    std::vector<com::Variant> args;
    com::Variant answer;
    std::string page;
    std::map<std::string, std::string> clipboard;
    std::size_t updates;
  } cases[] = {
      {"delete, picker", "DeletePersonalList", {}, com::Variant(false),
       "list-dialog-delete-personal.htm|Delete a SmartList|550x468", {}, 0},
      {"delete, named", "DeletePersonalList", {com::Variant(12)}, com::Variant(true),
       "list-dialog-delete-personal2.htm|Delete a SmartList|550x468", {{"Value|ListId", "12"}}, 1},
      {"delete, no answer", "DeletePersonalList", {com::Variant(12)}, com::Variant(),
       "list-dialog-delete-personal2.htm|Delete a SmartList|550x468", {{"Value|ListId", "12"}}, 0},
      {"rename, picker", "RenamePersonalList", {}, com::Variant(true),
       "list-dialog-rename-personal.htm|Rename a SmartList|defaultxdefault", {}, 0},
      {"rename, named", "RenamePersonalList", {com::Variant(3)}, com::Variant(true),
       "list-dialog-rename-personal2.htm|Rename a SmartList|defaultxdefault", {{"Value|ListId", "3"}}, 0},
      {"favourites without a type", "CustomizeListFavorites", {com::Variant("Main")}, com::Variant(true),
       "dialog-customize-listfavorites.htm|Manage Favorite Sievra|550x350", {{"Value|listname", "Main"}}, 0},
      {"favourites of a type", "CustomizeListFavorites", {com::Variant("Main"), com::Variant("donors")}, com::Variant(false),
       "dialog-customize-listfavorites.htm|Manage Favorite Sievra|550x350",
       {{"Value|listname", "Main"}, {"Value|contenttype", "donors"}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    answer = c.answer;
    seen.clear();
    // The fakes keep their calls over the whole test, so the counts are compared as differences.
    // One clearing per dialog is expected, also when the user gave no answer.
    const std::size_t updates = document->CallsTo("ForceUpdate").size();
    const std::size_t clears = dialog->CallsTo("ClearClipboard").size();
    com::Variant result;
    // The argument count is fixed when com::Call is compiled, so each length needs its own call.
    // Passing a placeholder for a missing argument would not be the same as omitting it.
    if (c.args.empty()) result = com::Call(dialogs, c.member);
    else if (c.args.size() == 1) result = com::Call(dialogs, c.member, c.args[0]);
    else result = com::Call(dialogs, c.member, c.args[0], c.args[1]);
    EXPECT_EQ(opened, c.page);
    EXPECT_EQ(seen, c.clipboard);
    EXPECT_EQ(result.ToDisplayString(), c.answer.ToDisplayString());
    EXPECT_EQ(document->CallsTo("ForceUpdate").size() - updates, c.updates);
    EXPECT_EQ(dialog->CallsTo("ClearClipboard").size() - clears, 1u);
    EXPECT_TRUE(clipboard->values.empty());
  }
}

// Each dialog class answers its own members only; the copy dialog copies on True, and a copy
// that fails leaves the id of the earlier one.
TEST_F(ServicesTest, DialogControllersHaveTheirOwnMembersAndTheCopyDialogCopiesOnTrue) {
  com::Variant dialogs = com::Get(ServicesVariant(), "Dialogs");
  // The properties fall into three groups, and a dialog must refuse those of the others. This
  // keeps a script from setting a value on a dialog that would ignore it.
  const std::vector<std::string> copyOnly = {"NewListId"}, reportOnly = {"IsList", "ReportIdType", "ReportId", "ListId"},
                                 namedOnly = {"Title", "Heading", "FromName", "FromId"};
  struct Case {
    const char* key;
    std::vector<std::string> has, hasNot;
  } cases[] = {
      {"copysmartlist", {"Title", "Heading", "FromName", "FromId", "NewListId"}, reportOnly},
      {"OPENREPORT", reportOnly, {"Title", "Heading", "FromName", "FromId", "NewListId"}},
      {" viewcriteria ", namedOnly, {"NewListId", "IsList", "ReportIdType", "ReportId", "ListId"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    com::Variant d = com::Call(dialogs, "NewDialog", c.key);
    ASSERT_TRUE(d.IsObject());
    // A value that was not set reads as empty and not as an error, while a name outside the
    // dialog's own group throws when it is read.
    for (const auto& name : c.has) EXPECT_TRUE(com::Get(d, name).IsEmpty()) << name;
    for (const auto& name : c.hasNot) EXPECT_THROW(com::Get(d, name), com::ComError) << name;
    // Each value also takes an object by reference.
    com::PutRef(d, c.has[0], dialogs);
    EXPECT_EQ(com::Get(d, c.has[0]).RawDispatch(), dialogs.RawDispatch());
  }
  auto source = StoreList(ServicesVariant(), {"source", "donors", {{{"donor-state", "MA"}}}, {}, {"donor_display"}, "", {}});
  com::Variant copyDialog = com::Call(dialogs, "NewDialog", "copysmartlist");
  // The concrete class is needed because OnHandleReturnValue is called directly, which tests the
  // handling of an answer without opening a page.
  auto* copy = dynamic_cast<DialogController*>(copyDialog.Deref().RawDispatch());
  ASSERT_NE(copy, nullptr);
  com::Put(copyDialog, "FromId", source->id);
  // This name would be given to a copy made by mistake. Together with the row count taken below it
  // shows that none was made.
  clipboard->Set("Value|newlistname", com::Variant("not made"));
  // Only a return value equal to True copies: False, another number, a text or nothing does not,
  // and the criteria dialog lets the host work its messages only on True.
  com::Variant criteriaDialog = com::Call(dialogs, "NewDialog", "viewcriteria");
  auto* criteria = dynamic_cast<DialogController*>(criteriaDialog.Deref().RawDispatch());
  ASSERT_NE(criteria, nullptr);
  const std::size_t lists = static_cast<std::size_t>(Scalar("SELECT COUNT(*) FROM donor_saved_lists").ToInt32());
  // The values are near misses. The integer 1 is not equal to True, which is -1 in Automation, and
  // the text "True" is not converted. A plain truth test in the handler would accept at least the
  // number.
  for (com::Variant other : {com::Variant(false), com::Variant(std::int32_t{1}), com::Variant("True"), com::Variant()}) {
    SCOPED_TRACE(other.ToDisplayString());
    const std::size_t events = shell->CallsTo("DoEvents").size();
    copy->OnHandleReturnValue(other);
    criteria->OnHandleReturnValue(other);
    EXPECT_TRUE(com::Get(copyDialog, "NewListId").IsEmpty());
    EXPECT_EQ(shell->CallsTo("DoEvents").size(), events);
  }
  EXPECT_EQ(static_cast<std::size_t>(Scalar("SELECT COUNT(*) FROM donor_saved_lists").ToInt32()), lists);
  com::Variant yes(true);
  const std::size_t events = shell->CallsTo("DoEvents").size();
  criteria->OnHandleReturnValue(yes);
  // One DoEvents call after True lets the host catch up with its messages. The loop above showed
  // that the other answers do not cause it.
  EXPECT_EQ(shell->CallsTo("DoEvents").size(), events + 1);
  com::Variant answer(true);
  // The three values the copy page leaves for the handler: name, description and category. They
  // have to be on the clipboard before the return value is handled, since the handler reads them
  // from there.
  clipboard->Set("Value|newlistname", com::Variant("the copy")).Set("Value|newlistdescription", com::Variant("")).Set("Value|newlistcategory",
                                                                                                  com::Variant(std::int32_t{1}));
  copy->OnHandleReturnValue(answer);
  const std::int32_t made = com::Get(copyDialog, "NewListId").ToInt32();
  EXPECT_EQ(Scalar("SELECT [name] FROM donor_saved_lists WHERE id = " + std::to_string(made)).ToString(), "the copy");
  // The second copy fails in the middle of handling the answer. NewListId still holds the id of
  // the first copy, so a caller has to rely on the error and not on the id to learn that nothing
  // new was made.
  com::Put(copyDialog, "FromId", source->id + 100);  // no such list
  EXPECT_THROW(copy->OnHandleReturnValue(answer), com::ComError);
  EXPECT_EQ(com::Get(copyDialog, "NewListId").ToInt32(), made);
}

// Create opens each controller's own page with its values on the clipboard under the page's
// names; an empty required value is reported and the dialog opens all the same.
TEST_F(ServicesTest, DialogControllersOpenTheirPagesWithTheirValues) {
  // A vector, not a single text, so that opening a page twice would be noticed.
  std::vector<std::string> opened;
  std::map<std::string, std::string> seen;
  context->On("LoadDialog", [&](std::span<com::Variant> a) {
    opened.push_back(a[1].Deref().ToString());
    for (const auto& [k, v] : clipboard->values) seen[k] = v.ToString();
    dialog->Set("ReturnValue", com::Variant(false));
    return com::Variant();
  });
  com::Variant dialogs = com::Get(ServicesVariant(), "Dialogs");
  const std::string missingFromId = "The FromId parameter must be specified before creating the dialog";
  // Values that were not set are still put on the clipboard, as empty texts, unlike the openers of
  // the Dialogs object, which leave omitted ones out. The copy dialog misses its FromId and so
  // produces a report, while the report dialog requires nothing.
  struct Case {
    const char* key;
    std::map<std::string, std::string> set;
    std::string page;
    std::map<std::string, std::string> clipboard;
    std::vector<std::string> reports;
  } cases[] = {
      {"copysmartlist", {{"Title", "Copy"}, {"FromName", "Main"}}, "dialog-smartlist-copyname.htm",
       {{"Value|title", "Copy"}, {"Value|heading", ""}, {"Value|fromname", "Main"}, {"Value|fromid", ""}}, {missingFromId}},
      {"openreport", {}, "dialog-reportopen.htm",
       {{"Value|list-id", ""}, {"Value|is-list", ""}, {"Value|reportid-type", ""}, {"Value|report-id", ""}}, {}},
      {"viewcriteria", {{"Heading", "Criteria"}, {"FromName", "Main"}, {"FromId", "4"}}, "dialog-smartlist-viewcriteria.htm",
       {{"Value|title", ""}, {"Value|heading", "Criteria"}, {"Value|fromname", "Main"}, {"Value|fromid", "4"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    opened.clear();
    seen.clear();
    reports.clear();
    com::Variant d = com::Call(dialogs, "NewDialog", c.key);
    for (const auto& [name, value] : c.set) com::Put(d, name, value);
    // The False comes from the dialog's return value and not from the missing parameter. A caller
    // therefore learns of that parameter through the report alone.
    EXPECT_FALSE(com::Call(d, "Create").ToBool());
    EXPECT_EQ(opened, std::vector<std::string>{c.page});
    EXPECT_EQ(seen, c.clipboard);
    std::vector<std::string> reported;
    for (const auto& r : reports) {
      reported.push_back(r.message);
      EXPECT_EQ(r.code, 1717);
    }
    EXPECT_EQ(reported, c.reports);
  }
}

// Making a browse list does not publish it. It becomes available under its key when Browse is
// called, and a later Browse with the same key replaces it. Keys ignore case, so "DONORS" takes
// the place of "donors".
TEST_F(ServicesTest, BrowseListsKeepTheLatestOfEachKey) {
  com::Variant manage = com::Get(ServicesVariant(), "ManageBrowseList");
  com::Variant first = com::Call(manage, "GetNewBrowseList", "donors", "donors");
  com::Variant second = com::Call(manage, "GetNewBrowseList", "DONORS", "donors");
  for (int id : {5, 7}) com::Call(second, "Add", id);
  // Ids are keyed by their decimal text: a repeated id is the duplicate-key error and changes
  // nothing; an id that is no number is a type mismatch; a fraction is rounded.
  struct Bad {
    com::Variant id;
    std::int32_t number;
  } bad[] = {{com::Variant(5), 457}, {com::Variant("7"), 457}, {com::Variant("x"), 13}};
  for (auto& b : bad) {
    try {
      com::Call(second, "Add", b.id);
      ADD_FAILURE() << b.id.ToDisplayString();
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), b.number) << b.id.ToDisplayString();
    }
  }
  EXPECT_EQ(com::Get(second, "Count").ToInt32(), 2);
  // 8.6 is rounded to 9 before it is stored and keyed. It lands in third place and is taken out
  // again, so that the list is back to the two ids the later checks count on.
  com::Call(second, "Add", 8.6);
  EXPECT_EQ(com::Get(second, "Item", 3).ToInt32(), 9);
  com::Call(second, "Remove", 3);
  // A removed id, or one of an emptied list, may be added again.
  auto scratch = com::Call(manage, "GetNewBrowseList", "scratch", "donors");
  // After 5 and 6, removing position 1 leaves 6, and adding 5 again puts it at the end, so
  // position 2 holds 5. If the key outlived the removal, the second 5 would be taken for a
  // duplicate.
  for (int id : {5, 6}) com::Call(scratch, "Add", id);
  com::Call(scratch, "Remove", 1);
  com::Call(scratch, "Add", 5);
  EXPECT_EQ(com::Get(scratch, "Item", 2).ToInt32(), 5);
  com::Call(scratch, "RemoveAll");
  com::Call(scratch, "Add", 6);
  EXPECT_EQ(com::Get(scratch, "Count").ToInt32(), 1);
  // Both lists exist by now, but neither has been browsed, so looking up the key still fails.
  EXPECT_THROW(com::Call(manage, "GetBrowseList", "donors"), com::ComError);
  com::Call(manage, "Browse", first, 1, "quorvane://donor/a");
  // The position is larger than a signed 16-bit number can hold, which checks that it is kept in a
  // wider type on the way in and out.
  com::Call(manage, "Browse", second, 40000, "quorvane://donor/b");
  com::Variant got = com::Call(manage, "GetBrowseList", "donors");
  EXPECT_EQ(com::Get(got, "Position").ToInt32(), 40000);
  // A text selects by key and a number by position. "7" finds the id 7, which stands in second
  // place.
  EXPECT_EQ(com::Get(got, "Item", "7").ToInt32(), 7);
  // The positions just before the first and just after the last of two items. Removing there does
  // nothing and raises no error.
  for (int index : {0, 3}) com::Call(got, "Remove", index);
  EXPECT_EQ(com::Get(got, "Count").ToInt32(), 2);
  // A position that is no number fails before the registry changes.
  const std::size_t navigations = shell->CallsTo("Navigate").size();
  EXPECT_THROW(com::Call(manage, "Browse", scratch, "x", "quorvane://donor/c"), com::ComError);
  EXPECT_THROW(com::Call(manage, "GetBrowseList", "scratch"), com::ComError);
  EXPECT_EQ(shell->CallsTo("Navigate").size(), navigations);
}

// A browse list has the members of its interface and no others; its ids enumerate in order
// through NewEnum, by name and as for-each asks.
TEST_F(ServicesTest, ABrowseListsMembersAreItsInterfaceAndEnumerateItsIds) {
  com::Variant manage = com::Get(ServicesVariant(), "ManageBrowseList");
  com::Variant list = com::Call(manage, "GetNewBrowseList", "7", "donors");
  // The concrete class gives access to the member table, which is compared with the names below in
  // both directions: a missing member fails as well as an extra one.
  auto* browse = dynamic_cast<BrowseList*>(list.RawDispatch());
  ASSERT_NE(browse, nullptr);
  testing_support::ExpectOnlyMembers(browse->Table(), "Position Key ListType Add Remove Item Count NewEnum RemoveAll");
  // NewEnum has to carry the reserved dispatch id, because for-each in script asks for the
  // enumerator by that id and not by name.
  EXPECT_EQ(com::DispIdOf(list.RawDispatch(), "NewEnum"), com::DISPID_NEWENUM);
  EXPECT_FALSE(com::HasMember(list, "_NewEnum")) << "a member beyond the interface";
  // The ids are not in ascending order, so the walk shows that they are kept in the order they
  // were added.
  for (int id : {12, 5, 9}) com::Call(list, "Add", id);
  std::vector<std::int32_t> walked;
  com::ForEach(list, [&](const com::Variant& id) { walked.push_back(id.ToInt32()); });
  EXPECT_EQ(walked, (std::vector<std::int32_t>{12, 5, 9}));
}

// A category added with key 0 is given a negative temporary key, counting down from -1, while a
// stored one keeps its own id. Removed categories are remembered so that their rows can be deleted
// later, except for those marked as new, which have no row.
TEST_F(ServicesTest, CategoriesTakeTemporaryKeysAndRememberRemovedOnes) {
  auto cats = com::MakeObject<Categories>();
  // Zero asks for a temporary key. Add takes the variable by reference and writes the chosen key
  // back into it, so these have to be variables and not constants.
  com::Variant k1(0), k2(0);
  auto a = com::MakeObject<Category>(), b = com::MakeObject<Category>(), stored = com::MakeObject<Category>();
  a->name = "A";
  a->visible = true;
  b->name = "B";
  stored->name = "C";
  stored->visible = true;
  com::Variant k3(12);
  cats->Add(com::Variant(com::ComPtr<com::IDispatch>(a)), k1);
  cats->Add(com::Variant(com::ComPtr<com::IDispatch>(b)), k2);
  cats->Add(com::Variant(com::ComPtr<com::IDispatch>(stored)), k3);
  EXPECT_EQ(k1.ToInt32(), -1);
  EXPECT_EQ(k2.ToInt32(), -2);
  // The text lists visible categories only. "B" was not made visible, so it is missing although it
  // is in the collection.
  EXPECT_EQ(cats->ToString(), "A, C");
  a->isNew = true;
  cats->RemoveAll();
  EXPECT_EQ(cats->Count(), 0);
  // Three were removed but only two are remembered, because "A" was marked as new just before.
  // Contains no longer finds key 12 either, so a remembered category does not count as held.
  EXPECT_EQ(static_cast<int>(cats->DeletedItems()->Count()), 2);
  EXPECT_FALSE(cats->Contains(12));
  // With the new ones gone, the next new category takes the first key again.
  com::Variant k4(0);
  cats->Add(com::Variant(com::ComPtr<com::IDispatch>(b)), k4);
  EXPECT_EQ(k4.ToInt32(), -1);
  com::Variant loaded = com::Call(Manager(), "GetCategories");
  EXPECT_EQ(com::Get(loaded, "Count").ToInt32(), 1);
  // Ordered by their order; a reserved one is left out only when asked.
  Sql("INSERT INTO donor_saved_lists_categories ([Value], [Description], [Default], [Order], [Visible], [reserved]) "
      "VALUES ('Late', '', 0, 50, -1, 0)");
  // An order of -5 places this reserved category before the installed one, and 50 places "Late"
  // after it, so the sort can be checked without knowing the installed name.
  Sql("INSERT INTO donor_saved_lists_categories ([Value], [Description], [Default], [Order], [Visible], [reserved]) "
      "VALUES ('Kept', '', 0, -5, -1, -1)");
  auto names = [](const com::Variant& categories) {
    std::vector<std::string> out;
    // Positions count from one. Item also accepts keys by way of other members, so the loop index
    // here is strictly a place in the sort order.
    for (std::int16_t i = 1; i <= com::Get(categories, "Count").ToInt32(); ++i)
      out.push_back(com::Get(com::Get(categories, "Item", i), "Name").ToString());
    return out;
  };
  const auto all = names(com::Call(Manager(), "GetCategories"));
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.front(), "Kept");
  EXPECT_EQ(all.back(), "Late");
  // False as the second argument leaves the reserved category out. The other two keep their order,
  // and the installed one is taken from the earlier result.
  const auto open = names(com::Call(Manager(), "GetCategories", true, false));
  EXPECT_EQ(open, (std::vector<std::string>{all[1], "Late"}));
}

// The collection's enumeration is its NewEnum, it has no default member, and what it cannot
// take fails with the collection's errors (ItemByKey alone never fails).
TEST_F(ServicesTest, CategoriesMembersAndRefusals) {
  auto cats = com::MakeObject<Categories>();
  com::Variant key(12);
  cats->Add(com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<Category>())), key);
  EXPECT_EQ(com::DispIdOf(cats.get(), "NewEnum"), com::DISPID_NEWENUM);
  com::Variant got;
  // Invoke is called directly because it reports the missing default member as a result code,
  // where the helper functions would throw.
  EXPECT_EQ(cats->Invoke(com::DISPID_VALUE, com::DISPATCH_PROPERTYGET, {}, &got, nullptr), com::DISP_E_MEMBERNOTFOUND);
  std::int32_t walked = 0;
  com::ForEach(com::Variant(cats), [&](const com::Variant&) { ++walked; });
  EXPECT_EQ(walked, 1);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::int32_t error;
  };
  // With a single item held, 0 and 2 are the positions just outside the valid range. They raise
  // error 5, as does removing a key that is not there, while adding a key twice raises 457.
  const Case cases[] = {
      {"a key in use", [&] { com::Variant again(12); cats->Add(com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<Category>())), again); }, 457},
      {"a position before the first", [&] { cats->Item(0); }, 5},
      {"a position after the last", [&] { cats->Item(2); }, 5},
      {"a key not held", [&] { cats->RemoveByKey("13"); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
  }
  // Looking up an unknown key gives an empty value, so the caller can use it as a test.
  // RemoveByKey with the same key is an error.
  EXPECT_TRUE(cats->ItemByKey("13").IsEmpty());
  cats->Remove(5);  // outside the positions: nothing happens
  // The failed calls have changed nothing: the one category is still held and nothing was entered
  // among the deleted items.
  EXPECT_EQ(cats->Count(), 1);
  EXPECT_EQ(cats->DeletedItems()->Count(), 0u);
}

// A category's members in the order of its interface; a new one holds zero values, and every
// write of a stored column marks it changed. Whether it is new is the module's to say.
TEST_F(ServicesTest, ACategoryStartsAtZeroValuesAndEveryWriteMarksItChanged) {
  struct Case {
    const char* member;
    com::Variant zero, written;
  };
  const Case cases[] = {
      {"id", com::Variant(std::int32_t{0}), com::Variant(std::int32_t{12})},
      {"Name", com::Variant(std::string()), com::Variant("Appeals")},
      {"Description", com::Variant(std::string()), com::Variant("Spring appeals")},
      {"Order", com::Variant(std::int32_t{0}), com::Variant(std::int32_t{3})},
      {"Default", com::Variant(false), com::Variant(true)},
      {"Visible", com::Variant(false), com::Variant(true)},
      {"Reserved", com::Variant(false), com::Variant(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // Each member gets a fresh category, so the changed mark can only come from the single write
    // made in that pass.
    const com::Variant category(com::ComPtr<com::IDispatch>(com::MakeObject<Category>()));
    EXPECT_EQ(com::Get(category, "ObjectType").ToString(), "listcategory");
    EXPECT_FALSE(com::Get(category, "IsNew").ToBool());
    EXPECT_FALSE(com::Get(category, "IsDirty").ToBool());
    EXPECT_EQ(com::Get(category, c.member).ToString(), c.zero.ToString());
    com::Put(category, c.member, c.written);
    EXPECT_EQ(com::Get(category, c.member).ToString(), c.written.ToString());
    EXPECT_TRUE(com::Get(category, "IsDirty").ToBool());
  }
  auto category = com::MakeObject<Category>();
  // IsNew can be read through the dispatch interface but not written. The C++ method sets it, and
  // that also marks the category as changed.
  EXPECT_THROW(com::Put(com::Variant(com::ComPtr<com::IDispatch>(category)), "IsNew", true), com::ComError);
  category->SetIsNew(true);
  EXPECT_TRUE(category->isDirty);
  // Starts below the first expected id. Each name must have a larger dispatch id than the one
  // before, so moving a member in the table breaks this even if its name stays the same.
  com::DISPID last = -1;
  for (const char* name : {"ObjectType", "IsDirty", "IsNew", "id", "Name", "Description", "Order", "Default", "Visible",
                           "Reserved"}) {
    const com::DISPID id = com::DispIdOf(category.get(), name);
    EXPECT_GT(id, last) << name;
    last = id;
  }
}

// The schema is put together from the documents of the list types, and the custom fields are then
// added to it. The second argument of Definition is the field type: 2 gives a list with its own
// table, 1 a text to match, 8 an amount, and 5 gives no criterion.
TEST_F(ServicesTest, TheSchemaMergesTheTypesAndGeneratesCustomFieldCriteriaOnce) {
  donorDefinitions->Add(Definition(5, 2, "Region"));
  donorDefinitions->Add(Definition(6, 1, "Nickname"));
  donorDefinitions->Add(Definition(7, 5, "Ignored"));
  giftDefinitions->Add(Definition(5, 8, "Matched"));
  com::Variant schema = com::Get(ServicesVariant(), "Schema");
  com::Variant dom = com::Get(schema, "Dom");
  com::Variant again = com::Get(schema, "Dom");
  // Two reads give the same document and not a copy, so a node held from an earlier read still
  // belongs to the current one.
  EXPECT_EQ(com::DispatchOf(dom), com::DispatchOf(again));
  auto count = [&](const std::string& xpath) {
    return com::Get(com::Call(dom, "selectNodes", xpath), "length").ToInt32();
  };
  EXPECT_EQ(count("/builder/action/type[@id='common']/category[@id='custom5']"), 1);
  EXPECT_EQ(com::Get(com::Call(dom, "selectSingleNode", "//category[@id='custom5']/details"), "text").ToString(),
            "SELECT id, value FROM donor_list_custom5 ORDER BY [Order]");
  EXPECT_EQ(count("/builder/schema/fields/field[@key='custom5_display' and @table='donor_list_custom5']"), 1);
  EXPECT_EQ(count("//category[@id='custom6-match' and @type='match']"), 1);
  EXPECT_EQ(count("//category[@id='custom7']"), 0);
  // The key carries "customgift" to keep gift fields apart from donor fields of the same number,
  // while the column in donor_gifts is still named custom5.
  EXPECT_EQ(count("/builder/schema/fields/field[@key='customgift5' and @table='donor_gifts' and @id='custom5']"), 1);
  // The donations type moved in, its categories stamped with the type that brought them.
  EXPECT_EQ(count("/builder/action[@type='0']/type[@id='donations']"), 1);
  // Rebuilding has to start from a fresh document. If the generated criteria were added to the old
  // one, custom5 would be counted twice.
  com::Call(schema, "Reload");
  dom = com::Get(schema, "Dom");
  EXPECT_EQ(count("//category[@id='custom5']"), 1);
  EXPECT_EQ(com::Get(schema, "Text", "/nothing").ToString(), "No nodes returned");
}

// Each field type's criteria, schema fields and display column as generated: attributes and
// children in their order, the texts the criterion editor shows. A gift field and a donor field
// of the same number stand side by side, both on the column of that number.
TEST_F(ServicesTest, EachCustomFieldTypeGeneratesItsNodesInTheirOrder) {
  // Field number 5 is used for a donor list and for a gift text, so a mix-up of the two would
  // show. Together the definitions cover the types 1, 2, 3, 4, 6, 7 and 8.
  donorDefinitions->Add(Definition(5, 2, "Region"));
  donorDefinitions->Add(Definition(6, 6, "Active"));
  donorDefinitions->Add(Definition(7, 3, "Tier"));
  donorDefinitions->Add(Definition(8, 4, "Joined"));
  giftDefinitions->Add(Definition(5, 1, "Nickname"));
  giftDefinitions->Add(Definition(9, 7, "Score"));
  giftDefinitions->Add(Definition(10, 8, "Pledged"));
  com::Variant dom = com::Get(com::Get(ServicesVariant(), "Schema"), "Dom");
  const std::string common = "/builder/action[@type='common']/type[@id='common' and @name='common']";
  // A path that finds nothing gives "(none)", so a missing node fails the comparison with a
  // readable message and does not throw on an empty object.
  auto xmlOf = [&](const std::string& xpath) {
    com::Variant node = com::Call(dom, "selectSingleNode", xpath);
    return node.IsObject() && !node.IsNothing() ? com::Get(node, "xml").ToString() : std::string("(none)");
  };
  // The whole XML is compared, so the order of attributes and children counts. Type 2 reads its
  // choices from donor_list_custom5, while type 3 collects the distinct values of the column. A
  // text field yields two criteria, a hidden list and a match, and the match refers to the plain
  // key in its sql element.
  struct Case {
    std::string xpath, xml;
  } cases[] = {
      {common + "/category[@id='custom5']",
       "<category id=\"custom5\" type=\"list\" group=\"custom\"><name>Region</name><details>SELECT id, value FROM "
       "donor_list_custom5 ORDER BY [Order]</details><description>Region is %s</description><sql>custom5</sql></category>"},
      {common + "/category[@id='custom6']",
       "<category id=\"custom6\" type=\"bool\" subtype=\"yesno\" group=\"custom\"><name>Active</name><details>Active is "
       "No;Active is Yes</details><description>Active is %s</description><sql>custom6</sql></category>"},
      {common + "/category[@id='custom7']",
       "<category id=\"custom7\" type=\"list\" group=\"custom\"><name>Tier</name><details>SELECT DISTINCT custom7 FROM "
       "donor_donors ORDER BY custom7</details><description>Tier is %s</description><sql>custom7</sql></category>"},
      {common + "/category[@id='custom8']",
       "<category id=\"custom8\" type=\"date\" group=\"custom\"><name>Joined</name><details/><description>Joined "
       "%s</description><sql>custom8</sql></category>"},
      {common + "/category[@id='customgift5']",
       "<category id=\"customgift5\" type=\"list\" group=\"donotshow\"><name>Nickname</name><details>SELECT DISTINCT "
       "custom5 FROM donor_gifts ORDER BY custom5</details><description>Nickname is %s</description>"
       "<sql>customgift5</sql></category>"},
      {common + "/category[@id='customgift5-match']",
       "<category id=\"customgift5-match\" type=\"match\" group=\"customgift\"><name>Nickname Match</name>"
       "<details>Donat*</details><description>Nickname matches %s</description><sql>customgift5</sql></category>"},
      {common + "/category[@id='customgift9']",
       "<category id=\"customgift9\" type=\"double\" group=\"customgift\"><name>Score</name><details/><description>Score "
       "%s</description><sql>customgift9</sql></category>"},
      {common + "/category[@id='customgift10']",
       "<category id=\"customgift10\" type=\"currency\" group=\"customgift\"><name>Pledged</name><details/>"
       "<description>Pledged %s</description><sql>customgift10</sql></category>"},
      {"/builder/schema/fields/field[@key='custom5']",
       "<field key=\"custom5\" id=\"FKcustom5\" type=\"customfk\" table=\"donor_donors\" s1=\"1:0:IS NOT NULL\" "
       "s2=\"1:0:IS NULL\" o1=\"AND\" o2=\"OR\" e1=\"&lt;&gt;:&lt;&gt;: \" e2=\"=:=: \"/>"},
      {"/builder/schema/fields/field[@key='custom5_display']",
       "<field key=\"custom5_display\" id=\"value\" type=\"string\" table=\"donor_list_custom5\"/>"},
      {"/builder/schema/fields/field[@key='custom6']",
       "<field key=\"custom6\" id=\"custom6\" table=\"donor_donors\" type=\"customyesno\"/>"},
      {"/builder/schema/fields/field[@key='custom8']",
       "<field key=\"custom8\" id=\"custom8\" table=\"donor_donors\" type=\"date\"/>"},
      {"/builder/schema/fields/field[@key='customgift5']",
       "<field key=\"customgift5\" id=\"custom5\" table=\"donor_gifts\" type=\"string\"/>"},
      {"/builder/schema/fields/field[@key='customgift10']",
       "<field key=\"customgift10\" id=\"custom10\" table=\"donor_gifts\" type=\"currency\"/>"},
      {"/builder/uses/fields[@type='select' and @listtype='common']/field[@key='custom5_display']",
       "<field key=\"custom5_display\" type=\"varchar\" length=\"50\"><display>custom5Display</display></field>"},
  };
  for (const Case& c : cases) EXPECT_EQ(xmlOf(c.xpath), c.xml) << c.xpath;
  // Only a drop-down list has a display column; the generated nodes follow the installed ones,
  // the donor fields before the gift fields.
  EXPECT_EQ(com::Get(com::Call(dom, "selectNodes", std::string("/builder/uses/fields/field[starts-with(@key,'custom')]")),
                     "length").ToInt32(), 1);
  // The order is checked over the entire common type and not per field, since the criterion editor
  // shows the nodes as they stand in the document.
  std::vector<std::string> order;
  com::ForEach(com::Call(dom, "selectNodes", common + "/category[starts-with(@id,'custom')]"),
               [&](const com::Variant& n) { order.push_back(com::Call(n, "getAttribute", std::string("id")).ToString()); });
  EXPECT_EQ(order, (std::vector<std::string>{"custom5", "custom6", "custom7", "custom8", "customgift5", "customgift5-match",
                                             "customgift9", "customgift10"}));
  EXPECT_EQ(com::Call(com::Call(dom, "selectSingleNode", common + "/category[last()]"), "getAttribute", std::string("id"))
                .ToString(), "customgift10");
}

// A build that fails on the way keeps no document: the text cannot be read, and the next read
// of the document builds again (and fails again while the type is there).
TEST_F(ServicesTest, ABuildThatFailsKeepsNoDocument) {
  com::Variant schema = com::Get(ServicesVariant(), "Schema");
  com::Get(schema, "Dom");
  // Builds a type whose category stands under an element that the schema has no counterpart for.
  // The document itself is well formed, so loading succeeds and the failure comes while it is
  // merged.
  auto broken = NewBag();
  com::Variant doc = com::CreateObject("MSXML2.DOMDocument");
  com::Call(doc, "setProperty", "SelectionLanguage", "XPath");
  ASSERT_TRUE(com::Call(doc, "loadXML", std::string("<builder><nowhere><category id=\"x\"/></nowhere></builder>")).ToBool());
  broken->Set("Key", com::Variant("broken")).Set("Name", com::Variant("Broken")).Set("HasSchema", com::Variant(true));
  broken->Set("Schema", doc);
  types->Add(AsVariant(broken), "broken");
  // The earlier document is gone once Reload has failed, although it was good. Text does not build
  // by itself and fails for lack of a document, and Dom tries to build and meets the same broken
  // type.
  EXPECT_THROW(com::Call(schema, "Reload"), com::ComError);
  EXPECT_THROW(com::Get(schema, "Text"), com::ComError);
  EXPECT_THROW(com::Get(schema, "Dom"), com::ComError);
  types->Remove("broken");
  // Once the broken type is gone a plain read is enough to build again. No Reload is needed,
  // because no half-built document was kept.
  com::Get(schema, "Dom");
  EXPECT_NE(com::Get(schema, "Text").ToString().find("<builder"), std::string::npos);
}

// A type whose document has another root (a root attribute of another value) is told once and
// skipped; the types after it are still merged, their criteria under the common type stamped with
// the type that brought them. Reset drops the document until the next read builds it again.
TEST_F(ServicesTest, AnotherVersionsDocumentIsToldOnceAndTheRestStillMerge) {
  com::Variant schema = com::Get(ServicesVariant(), "Schema");
  com::Get(schema, "Dom");
  // Takes the text up to the first ">", which is the opening tag of the root without its end. It
  // is compared with "<builder" below, because the case of another version depends on the
  // installed root having no attributes.
  const std::string builderOpen = [&] {
    const std::string text = com::Get(schema, "Text", "/builder").ToString();
    return text.substr(0, text.find('>'));
  }();
  auto add = [&](const std::string& key, const std::string& xml) {
    com::Variant doc = com::CreateObject("MSXML2.DOMDocument");
    com::Call(doc, "setProperty", "SelectionLanguage", "XPath");
    ASSERT_TRUE(com::Call(doc, "loadXML", xml).ToBool()) << xml;
    auto type = NewBag();
    type->Set("Key", com::Variant(key)).Set("Name", com::Variant(key + " lists")).Set("HasSchema", com::Variant(true));
    type->Set("Schema", doc);
    types->Add(AsVariant(type), key);
  };
  ASSERT_EQ(builderOpen, "<builder") << "the installed root carries no attributes";
  // Differs from the installed root by its version attribute, and that alone makes it another kind
  // of document. Its category would otherwise fit the common type exactly.
  add("newer", "<builder version=\"9\"><action type=\"common\"><type id=\"common\" name=\"common\">"
               "<category id=\"fromnewer\"/></type></action></builder>");
  // Added after the refused type, so its category can only arrive if merging goes on past the
  // refusal.
  add("later", "<builder><action type=\"common\"><type id=\"common\" name=\"common\">"
               "<category id=\"fromlater\"/></type></action></builder>");
  const std::size_t reported = reports.size();
  com::Call(schema, "Reload");
  // Asserted, not merely expected, because the next check reads the last report and would mislead
  // if none had been made.
  ASSERT_EQ(reports.size(), reported + 1);
  EXPECT_EQ(LastReport(), "There was an error while trying to add schema.  This may be due to incompatible versions or a "
                          "syntax error in a builder file");
  com::Variant dom = com::Get(schema, "Dom");
  auto count = [&](const std::string& xpath) {
    return com::Get(com::Call(dom, "selectNodes", xpath), "length").ToInt32();
  };
  EXPECT_EQ(count("//category[@id='fromnewer']"), 0);
  EXPECT_EQ(count("/builder/action[@type='common']/type[@id='common' and @name='common']/category[@id='fromlater' and "
                  "@moduleid='later' and @moduledisplay='later lists']"),
            1);
  // Without a path the text is the XML of the whole document, the same as the document's own xml
  // property gives.
  EXPECT_EQ(com::Get(schema, "Text").ToString(), com::Get(dom, "xml").ToString());
  com::Call(schema, "Reset");
  // After a reset the text cannot be read until Dom has built the document again. Code that wants
  // the text has to read Dom first.
  EXPECT_THROW(com::Get(schema, "Text"), com::ComError);
  dom = com::Get(schema, "Dom");
  EXPECT_EQ(count("//category[@id='fromlater']"), 1);
}

// A type whose builder file is missing holds an empty document (its load is not tested): it is
// no file of another version, so nothing says so; merging it fails the build, and the reader of
// the document is told.
TEST_F(ServicesTest, ATypeWhoseBuilderFileIsMissingFailsTheBuild) {
  com::Variant schema = com::Get(ServicesVariant(), "Schema");
  com::Get(schema, "Dom");
  const std::size_t reported = reports.size();
  com::Variant doc = com::CreateObject("MSXML2.DOMDocument");
  com::Call(doc, "setProperty", "SelectionLanguage", "XPath");
  // Loading a missing file answers False and leaves a document without a root. The result is noted
  // here but the type is added all the same, which is the state under test.
  EXPECT_FALSE(com::Call(doc, "load", (dir / "no-such-builder.xml").string()).ToBool());
  auto missing = NewBag();
  missing->Set("Key", com::Variant("missing")).Set("Name", com::Variant("Missing")).Set("HasSchema", com::Variant(true));
  missing->Set("Schema", doc);
  types->Add(AsVariant(missing), "missing");
  EXPECT_THROW(com::Call(schema, "Reload"), com::ComError);
  EXPECT_THROW(com::Get(schema, "Dom"), com::ComError);
  // Only the exception tells of the failure. A report here would mean that the empty document had
  // been mistaken for one with another root.
  EXPECT_EQ(reports.size(), reported) << LastReport();
  types->Remove("missing");
  EXPECT_NE(com::Get(com::Call(com::Get(schema, "Dom"), "selectNodes", "//category"), "length").ToInt32(), 0);
}

// The services' schema object, its document read once, and the document's own node.
struct SchemaRead {
  // The tests hold on to both: schema to trigger further reads, and dom to run queries against the
  // document of the first read.
  com::Variant schema, dom;
  // Borrowed from dom, which has to stay in place as long as this is used. It stays null when the
  // object behind dom is not an xml::Document, so the callers test it first.
  xml::Document* doc = nullptr;
};
SchemaRead ReadSchema(const com::Variant& services) {
  SchemaRead read{com::Get(services, "Schema")};
  read.dom = com::Get(read.schema, "Dom");
  read.doc = dynamic_cast<xml::Document*>(xml::Node::FromDispatch(com::DispatchOf(read.dom)));
  return read;
}

// A refresh takes out what stands where the custom fields' criteria stand, whoever brought it;
// a hidden criterion that a file brought stays.
TEST_F(ServicesTest, TheCustomFieldRefreshRemovesEveryNodeInTheirPlaces) {
  donorDefinitions->Add(Definition(5, 2, "Region"));
  auto [schema, dom, doc] = ReadSchema(ServicesVariant());
  ASSERT_NE(doc, nullptr);
  // Puts a node with the given attributes at the end of the place the path names. An ASSERT inside
  // a lambda leaves the lambda only, so a wrong path marks the test as failed while the rest of it
  // still runs.
  auto add = [&](const char* parent, const char* name, std::initializer_list<std::pair<const char*, const char*>> attributes) {
    auto at = doc->SelectSingleNode(parent);
    ASSERT_NE(at, nullptr) << parent;
    auto e = doc->CreateElement(name);
    for (const auto& [n, v] : attributes) e->SetAttribute(n, v);
    at->AppendChild(*e);
  };
  const char* common = "/builder/action[@type='common']/type[@id='common' and @name='common']";
  // The group decides what is taken out: "custom" and "customgift" go, whatever the id, while a
  // file's own "donotshow" node stays.
  add(common, "category", {{"id", "legacy1"}, {"group", "custom"}});
  add(common, "category", {{"id", "legacy2"}, {"group", "customgift"}});
  add(common, "category", {{"id", "legacy3"}, {"group", "donotshow"}});
  // Fields are recognised by a key that begins with "custom". The later one named "legacycustom"
  // merely contains the word and has to survive.
  add("/builder/schema/fields", "field", {{"key", "customlegacy"}, {"id", "x"}});
  add("/builder/uses/fields[last()]", "field", {{"key", "customshown"}});
  add("/builder/schema/fields", "field", {{"key", "legacycustom"}, {"id", "y"}});
  com::Call(schema, "Reload");
  dom = com::Get(schema, "Dom");
  auto count = [&](const std::string& xpath) {
    return com::Get(com::Call(dom, "selectNodes", xpath), "length").ToInt32();
  };
  // The count of 2 for custom5_display is one field in the schema fields and one in the display
  // columns. A different number would mean that one of them is missing or that the old ones were
  // not removed.
  struct Case {
    const char* xpath;
    int count;
  } cases[] = {
      {"//category[@id='legacy1']", 0}, {"//category[@id='legacy2']", 0},       {"//category[@id='legacy3']", 1},
      {"//field[@key='customlegacy']", 0}, {"//field[@key='customshown']", 0},  {"//field[@key='legacycustom']", 1},
      {"//category[@id='custom5']", 1},  {"//field[@key='custom5_display']", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(count(c.xpath), c.count) << c.xpath;
}

// The number of the error a read of the schema's document fails with; 0 when it does not fail.
std::int32_t DomErrorNumber(const com::Variant& schema) {
  try {
    com::Get(schema, "Dom");
  } catch (const com::ComError& e) {
    return e.number();
  }
  return 0;
}

// A place the document lacks fails the refresh only when a node goes there, and what was put in
// before the failure stays until the next refresh.
TEST_F(ServicesTest, AMissingPlaceFailsOnlyTheCustomFieldNodesThatGoThere) {
  donorDefinitions->Add(Definition(6, 7, "Score"));
  auto [schema, dom, doc] = ReadSchema(ServicesVariant());
  ASSERT_NE(doc, nullptr);
  // This is the place for display columns, which only a list field with its own table needs. It is
  // taken out of the live document, so no type has to be changed to produce the gap.
  auto shown = doc->SelectSingleNode("/builder/uses/fields[@type='select' and @listtype='common']");
  ASSERT_NE(shown, nullptr);
  shown->parentNode()->RemoveChild(*shown);
  auto count = [&](const std::string& xpath) {
    return com::Get(com::Call(dom, "selectNodes", xpath), "length").ToInt32();
  };
  donorDefinitions->Add(Definition(7, 8, "Pledged"));
  // The new definition makes the read refresh the criteria. It succeeds despite the gap, because
  // an amount field puts nothing into the missing place.
  EXPECT_NO_THROW(com::Get(schema, "Dom")) << "no drop-down list: nothing goes to the display columns";
  EXPECT_EQ(count("//category[@id='custom7']"), 1);

  donorDefinitions->Add(Definition(5, 2, "Region"));
  // Error 91 is Automation's "object variable not set", raised when the node is added to a place
  // that was not found. The two checks after it use the same document and so see the refresh as it
  // was left halfway.
  EXPECT_EQ(DomErrorNumber(schema), 91) << "the display column has no place";
  EXPECT_EQ(count("//category[@id='custom5']"), 1);
  EXPECT_EQ(count("//field[@key='custom5_display']"), 1) << "the schema fields, not the display column";
}

// Between two reads a reader may change the document where the criteria stand: the next read
// takes out what was put there and makes again what was taken away.
TEST_F(ServicesTest, EachReadPutsTheCustomFieldCriteriaBackAsMade) {
  donorDefinitions->Add(Definition(5, 2, "Region"));
  auto [schema, dom, doc] = ReadSchema(ServicesVariant());
  ASSERT_NE(doc, nullptr);
  auto count = [&](const std::string& xpath) {
    return com::Get(com::Call(dom, "selectNodes", xpath), "length").ToInt32();
  };
  // The key begins with "custom", so the stray field looks like a generated one and falls under
  // the refresh.
  auto stray = doc->CreateElement("field");
  stray->SetAttribute("key", "customstray");
  doc->SelectSingleNode("/builder/schema/fields")->AppendChild(*stray);
  // A plain read, not a Reload. The definitions are unchanged, so the schema has to notice the
  // foreign node in the document itself to take it out.
  com::Get(schema, "Dom");
  EXPECT_EQ(count("//field[@key='customstray']"), 0);
  auto made = doc->SelectSingleNode("//category[@id='custom5']");
  ASSERT_NE(made, nullptr);
  // The opposite change: a generated node disappears. Its schema field and display column are
  // still there, and after the next read each node must exist once, not twice.
  made->parentNode()->RemoveChild(*made);
  com::Get(schema, "Dom");
  EXPECT_EQ(count("//category[@id='custom5']"), 1);
  EXPECT_EQ(count("//field[@key='custom5_display']"), 2);
}

// A reader that edits a made criterion, or puts a node of its own after the made ones, gets the
// criteria back as made, at the end of their places, at the next read.
TEST_F(ServicesTest, EachReadMakesAnEditedOrOvertakenCriterionAgain) {
  donorDefinitions->Add(Definition(5, 2, "Region"));
  auto [schema, dom, doc] = ReadSchema(ServicesVariant());
  ASSERT_NE(doc, nullptr);
  const std::string common = "/builder/action[@type='common']/type[@id='common' and @name='common']";
  struct Case {
    const char* what;
    std::function<void()> edit;
  };
  // The cases run one after the other on the same document, so each starts from the criteria the
  // previous read restored. The last one adds a category without a group, which the refresh leaves
  // in place and has to step behind.
  const Case cases[] = {
      {"a name changed", [&] { doc->SelectSingleNode("//category[@id='custom5']/name")->put_text("Area"); }},
      {"an attribute changed", [&] { doc->SelectSingleNode("//category[@id='custom5']")->SetAttribute("type", "date"); }},
      {"a node put after it", [&] {
         auto other = doc->CreateElement("category");
         other->SetAttribute("id", "late");
         doc->SelectSingleNode(common)->AppendChild(*other);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit();
    com::Get(schema, "Dom");
    // Looks at the last category of the common type, so the check covers the position as well as
    // the content. If the criterion were repaired in place, "late" would be found here in the last
    // case.
    auto made = doc->SelectSingleNode(common + "/category[last()]");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Attribute("id").value_or(""), "custom5");
    EXPECT_EQ(made->Attribute("type").value_or(""), "list");
    auto name = made->SelectSingleNode("name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), "Region");
    // Restoring must replace the edited node. Adding a correct one next to it would satisfy the
    // checks above and fail this one.
    EXPECT_EQ(com::Get(com::Call(dom, "selectNodes", std::string("//category[@id='custom5']")), "length").ToInt32(), 1);
  }
}

// A definition that cannot be read fails the read of the document, after the earlier criteria
// went and those of the definitions before it were made.
TEST_F(ServicesTest, ADefinitionThatCannotBeReadLeavesThoseBeforeIt) {
  donorDefinitions->Add(Definition(5, 2, "Region"));
  com::Variant schema = com::Get(ServicesVariant(), "Schema");
  com::Variant dom = com::Get(schema, "Dom");
  auto count = [&](const std::string& xpath) {
    return com::Get(com::Call(dom, "selectNodes", xpath), "length").ToInt32();
  };
  ASSERT_EQ(count("//category[@id='custom5']"), 1);
  // Removes by position, counted from one, so this is the definition of field 5. Its criterion
  // should be gone after the next read even though that read fails.
  donorDefinitions->Remove(std::size_t{1});
  donorDefinitions->Add(Definition(6, 7, "Score"));
  // Number and caption can be read and only the field type raises an error, so the failure comes
  // in the middle of handling a definition and not when it is fetched.
  auto broken = NewBag();
  broken->Set("id", com::Variant(7)).Set("Caption", com::Variant("Broken"));
  broken->On("FieldType", [](std::span<com::Variant>) -> com::Variant {
    com::Raise(3021, "CustomFields", "No current record.");
  });
  donorDefinitions->Add(AsVariant(broken));
  giftDefinitions->Add(Definition(8, 8, "Matched"));
  // Order of events in the failed read: the old criteria go, field 6 is made, field 7 fails, and
  // the gift fields are not reached because they come after the donor fields. The four counts
  // below follow from that.
  EXPECT_EQ(DomErrorNumber(schema), 3021) << "the definition cannot be read";
  EXPECT_EQ(count("//category[@id='custom5']"), 0);
  EXPECT_EQ(count("//category[@id='custom6']"), 1);
  EXPECT_EQ(count("//category[@id='custom7']"), 0);
  EXPECT_EQ(count("//category[@id='customgift8']"), 0);
  // Position 2 is now the broken definition. With it gone the next read completes and also makes
  // the gift criterion that was left out.
  donorDefinitions->Remove(std::size_t{2});
  com::Get(schema, "Dom");
  EXPECT_EQ(count("//category[@id='custom6']"), 1);
  EXPECT_EQ(count("//category[@id='customgift8']"), 1);
}

// Reading the document again makes nothing again while the custom fields are the same (its
// version stays, so what is worked out from it may be kept); a new, changed or removed field
// gives the criteria again, each once.
TEST_F(ServicesTest, TheCustomFieldCriteriaAreMadeAgainOnlyWhenTheFieldsChange) {
  donorDefinitions->Add(Definition(5, 2, "Region"));
  com::Variant schemaObject = com::Get(ServicesVariant(), "Schema");
  // Version belongs to the C++ class, so the object behind the variant is needed. The number
  // changes when the criteria are made again, which lets other code keep results worked out from
  // the document for as long as it stays the same.
  auto* schema = dynamic_cast<Schema*>(schemaObject.Deref().RawDispatch());
  ASSERT_NE(schema, nullptr);
  com::Variant dom = com::Get(schemaObject, "Dom");
  auto count = [&](const std::string& xpath) {
    return com::Get(com::Call(dom, "selectNodes", xpath), "length").ToInt32();
  };
  const std::uint64_t first = schema->Version();
  com::Get(schemaObject, "Dom");
  EXPECT_EQ(schema->Version(), first);
  // Each step changes the definitions, and the next read must notice it by itself, without a
  // Reload or a reset.
  struct Step {
    const char* what;
    std::function<void()> change;
    int region, joined;  // the criteria of custom5 and custom6 afterwards
  };
  // The second step replaces field 6 by one with the same number and type, so only the caption
  // differs. The counts cannot show that change, which is why the name is read after the loop. The
  // last step removes position 1, the definition of field 5.
  const Step steps[] = {
      {"a field added", [&] { donorDefinitions->Add(Definition(6, 4, "Joined")); }, 1, 1},
      {"a caption changed", [&] { donorDefinitions->Remove(std::size_t{2});
                                  donorDefinitions->Add(Definition(6, 4, "Joined on")); }, 1, 1},
      {"a field removed", [&] { donorDefinitions->Remove(std::size_t{1}); }, 0, 1},
  };
  std::uint64_t version = first;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    dom = com::Get(schemaObject, "Dom");
    EXPECT_GT(schema->Version(), version);
    version = schema->Version();
    EXPECT_EQ(count("//category[@id='custom5']"), step.region);
    EXPECT_EQ(count("//category[@id='custom6']"), step.joined);
  }
  EXPECT_EQ(com::Get(com::Call(dom, "selectSingleNode", "//category[@id='custom6']/name"), "text").ToString(), "Joined on");
  // One more read without a change, to show that the version settles again after the changes and
  // does not grow with every read.
  com::Get(schemaObject, "Dom");
  EXPECT_EQ(schema->Version(), version);
}

// Checks three things about the module: which calls a route makes, that the files those calls name
// exist, and that the security event registers its tasks.
TEST_F(ServicesTest, TheModuleRoutesItsPagesAndAnswersItsEvents) {
  auto module = com::MakeObject<Module>();
  std::string name;
  module->Load(name);
  EXPECT_EQ(name, "sievra");
  // The routes are compared with case, so "/LIST-OVERVIEW" loads nothing. The pages of the list
  // builder and the batch updates ask for their task not to be saved, and the preview and
  // add-mailing pages load a navigation bar as well.
  struct Case {
    std::string url;
    bool saveTask;
    std::vector<std::string> loads;
  } cases[] = {
      {"/list-overview", true, {"LoadTitlebar(1,titlebar-overview-list.htm,61)", "LoadPanel(1,list-overview.htm)"}},
      {"/LIST-OVERVIEW", true, {}},
      {"/list-process-builder-save", false, {"LoadTitlebar(1,titlebar-standard-list.htm,30)", "LoadPanel(1,list-process-builder-save.htm)"}},
      {"/list-process-builder-preview", false,
       {"LoadTitlebar(1,titlebar-standard-list.htm,30)", "LoadPanel(1,list-process-builder-preview.htm)", "LoadStdNavbar(4)"}},
      {"/manage-batchupdates-add-mailing", false,
       {"LoadTitlebar(1,../donor/titlebar-standard-setup.htm,30)", "LoadPanel(1,manage-batchupdates-add-mailing.htm)",
        "LoadNavbar(1,navbar-next.htm)"}},
  };
  for (const auto& c : cases) {
    context->calls.clear();
    // Starts as the opposite of the expected value, so the check fails if Navigate leaves the flag
    // alone.
    bool save = !c.saveTask;
    module->Navigate(c.url, save);
    EXPECT_EQ(save, c.saveTask) << c.url;
    EXPECT_EQ(context->calls, c.loads) << c.url;
  }
  // Every page, title bar and navigation bar a named route loads is installed with the module.
  for (const char* route : {"/list-overview", "/list-manage", "/list-process-builder-add-criteria", "/list-process-builder-preview",
                            "/list-process-builder-save", "/list-browse-list", "/pick-donor-list", "/manage-database-export",
                            "/manage-database-massdelete", "/manage-smartlist-categories", "/manage-batchupdates",
                            "/manage-batchupdates-select-smartlist"}) {
    context->calls.clear();
    bool save = true;
    module->Navigate(route, save);
    for (const auto& call : context->calls) {
      // Calls are recorded as text, such as "LoadTitlebar(1,titlebar-overview-list.htm,61)". The
      // file is what stands between the first comma and the next comma or bracket.
      // "LoadStdNavbar(4)" has no comma, names no file and is passed over.
      const auto comma = call.find(',');
      if (comma == std::string::npos) continue;
      std::string file = call.substr(comma + 1);
      file = file.substr(0, file.find_first_of(",)"));
      if (file.rfind("../", 0) == 0) continue;  // another module's page
      EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BV_SIEVRA_UI) / file)) << route << ": " << file;
    }
  }
  // Security zones: three operations, 42 tasks.
  int tasks = 0;
  auto zones = NewBag();
  // Builds the zones collection as nested fakes: adding a zone gives one with operations, adding
  // an operation gives one with tasks, and the innermost Add does the counting. The counter is
  // shared by reference, so tasks are summed over all operations.
  zones->On("Add", [&](auto) {
    auto zone = NewBag();
    auto operations = NewBag();
    operations->On("Add", [&](auto) {
      auto op = NewBag();
      auto t = NewBag();
      t->On("Add", [&](auto) {
        ++tasks;
        return com::Variant();
      });
      op->Set("Tasks", AsVariant(t));
      return AsVariant(op);
    });
    zone->Set("Operations", AsVariant(operations));
    return AsVariant(zone);
  });
  security->Set("Zones", AsVariant(zones));
  // An event reaches the module in two parts: its key is read from the loader's current event,
  // while Execute receives only the command. Both have to be set up before the call.
  auto event = NewBag();
  event->Set("Key", com::Variant("Security-Zones-Load"));
  loader->Set("CurrentEvent", AsVariant(event));
  module->Execute("/qvml-event", nullptr);
  EXPECT_EQ(tasks, 42);
}

// The entry's other answers: the name on every Load, one services object, the event key taken
// without regard to case while the command is compared exactly, and the favourites widget's
// calls only for its own key.
TEST_F(ServicesTest, TheModuleAnswersOnlyItsOwnEventCommand) {
  auto module = com::MakeObject<Module>();
  std::string name;
  module->Load(name);
  // The second Load gets a variable that already holds the name, and the result must be the same
  // as after the first.
  module->Load(name);
  EXPECT_EQ(name, "sievra");
  com::ComPtr<com::IDispatch> first, second;
  ASSERT_EQ(module->Services(first), com::S_OK);
  module->Services(second);
  EXPECT_EQ(first.get(), second.get());
  // The typed property and the dispatch method must lead to the same object, or pages and C++ code
  // would work on separate managers and separate list builder runs.
  EXPECT_EQ(static_cast<com::IDispatch*>(module->Svc().get()), first.get());
  ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);

  // Sign-out drops the cached builder schema: the next read builds it again.
  com::Variant schema(module->Svc()->GetSchema());
  com::Get(schema, "Dom");
  auto event = NewBag();
  loader->Set("CurrentEvent", AsVariant(event));
  // Fires one event and answers whether it made the schema build again. Reading Dom after the
  // event brings a dropped document back, and since an ordinary read keeps the version, a changed
  // version means that the document had been dropped.
  auto fire = [&](const std::string& command, const char* key) {
    event->Set("Key", com::Variant(key));
    const std::uint64_t before = module->Svc()->GetSchema()->Version();
    EXPECT_EQ(module->Execute(command, nullptr), com::S_OK) << command << " " << key;
    com::Get(schema, "Dom");
    return module->Svc()->GetSchema()->Version() != before;
  };
  // The key is in capitals and still works. The next line has the command in capitals and does
  // nothing, so the two parts are compared by different rules. An unknown command is answered with
  // S_OK all the same.
  EXPECT_TRUE(fire("/qvml-event", "APPLICATION-SIGNOUT"));
  EXPECT_FALSE(fire("/QVML-EVENT", "application-signout"));
  EXPECT_FALSE(fire("/other", "application-signout"));
  // A theme change reloads none of the button's images.
  context->calls.clear();
  EXPECT_FALSE(fire("theme-changed", "application-signout"));
  EXPECT_TRUE(context->CallsTo("GetUIFile").empty());

  // The widget's options go to its element only for the favourites' key.
  auto element = NewBag();
  element->On("HandleOptions", [](auto) { return com::Variant(); });
  auto document = NewBag();
  document->On("getElementById", [&](auto) { return AsVariant(element); });
  auto page = NewBag();
  page->Set("Document", AsVariant(document));
  shell->Set("Page", AsVariant(page));
  // Both widgets send the same event to the same element. The single HandleOptions call counted
  // afterwards must therefore come from the favourites key.
  for (const char* key : {"other-widget", "smartlist-favorites"}) {
    auto widget = NewBag();
    widget->Set("Key", com::Variant(key));
    auto data = NewBag();
    data->Set("Widget", AsVariant(widget));
    event->Set("Data", AsVariant(data));
    event->Set("Key", com::Variant("widgets-options"));
    EXPECT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  }
  EXPECT_EQ(element->CallsTo("HandleOptions").size(), 1u);
}

// Svc takes a services object or nothing; an object of another class is refused and the module
// keeps the one it had.
TEST_F(ServicesTest, SvcTakesOnlyAServicesObject) {
  auto module = com::MakeObject<Module>();
  auto own = com::MakeObject<sievra::Services>();
  // Assigned by reference, the way a script sets an object property. The pointer is cast to
  // IDispatch first, since that is the form in which the object arrives through late binding.
  com::PutRef(module, "Svc", com::Variant(static_cast<com::IDispatch*>(own.get())));
  EXPECT_EQ(module->Svc().get(), own.get());
  auto other = NewBag();
  try {
    com::PutRef(module, "Svc", AsVariant(other));
    FAIL() << "another class was taken";
  } catch (const com::ComError& e) {
    // Error 13 is the Automation type mismatch. The check after it shows that the refusal came
    // before the old object was let go.
    EXPECT_EQ(e.number(), 13);
  }
  EXPECT_EQ(module->Svc().get(), own.get());
  // Nothing is allowed and clears the property. The next call to Services then makes a new object.
  com::PutRef(module, "Svc", com::Variant(static_cast<com::IDispatch*>(nullptr)));
  com::ComPtr<com::IDispatch> fresh;
  module->Services(fresh);
  EXPECT_NE(fresh.get(), nullptr);
  // The first object is still held by this test, so its address cannot have been used again, and a
  // different pointer really means a different object.
  EXPECT_NE(fresh.get(), static_cast<com::IDispatch*>(own.get()));
}

}  // namespace
}  // namespace sievra::testing
