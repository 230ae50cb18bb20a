// The dialog facade on the fake host dialog: NewDialog over the key table, and each named
// verb's clipboard entries (in order, by value or by reference), page, title, size, read-back
// and result.
#include <gtest/gtest.h>

#include "com/guid.h"
#include "com/registry.h"
#include "dialog_fakes.h"
#include "dialogs/Controllers.h"
#include "dialogs/Dialogs.h"

namespace donors::testing {
namespace {

// Writes the clipboard log as "name=value" texts, so one vector comparison checks names, order and
// how a value was passed. The by-reference test comes first: an object stored by reference becomes
// "phones=&ref" and its value is not read. A left-out argument becomes "(missing)", which keeps it
// apart from an empty text such as "title=".
std::vector<std::string> Stores(const std::vector<Stored>& stores) {
  std::vector<std::string> out;
  for (const auto& s : stores)
    out.push_back(s.name + "=" + (s.byRef ? std::string("&ref") : s.value.IsMissing() ? std::string("(missing)")
                                                                                       : s.value.ToDisplayString()));
  return out;
}

// Names the C++ class behind a controller through its dispatch table. A null pointer, or a
// dispatch object that is not a com::Object, fails the cast and gives "(none)", so a comparison
// fails with a readable text instead of a crash.
std::string ClassOf(const Variant& v) {
  auto* object = dynamic_cast<com::Object*>(v.RawDispatch());
  return object ? object->Table().ClassName() : std::string("(none)");
}

// googletest builds a new fixture for each test, so clipboard, errors and opened pages start
// empty. The class registry is reached through Instance() and is not part of the fixture: what one
// test registers there is not undone here.
class FacadeTest : public ::testing::Test {
 protected:
  // Declared before the facade, so the fake application and module context are installed before
  // the facade is made and are taken away after it is gone.
  FakeHost host;
  com::ComPtr<Dialogs> facade = com::MakeObject<Dialogs>();
  // Wraps the facade for com::Call, so tests reach the verbs by name through the dispatch table
  // and can leave out optional arguments.
  Variant Facade() { return Variant(facade); }
  // The local copy gives NewDialog a variable of its own, so tests can pass temporaries and
  // entries of const tables.
  Variant New(const Variant& key) {
    Variant k(key);
    return facade->NewDialog(k);
  }
};

// Walks the key table and accepts two outcomes for a key: two distinct controllers of the named
// class, or the "not available" error when that class is not registered. Any other error number or
// text fails.
TEST_F(FacadeTest, EveryKeyOfThisPartMakesANewControllerOfItsClass) {
  std::size_t count = 0;
  const DialogKey* keys = DialogKeys(count);
  // ASSERT stops here if the table has grown or shrunk; a new key needs this number changed, and
  // also the count of made controllers below if its class is registered.
  ASSERT_EQ(count, 57u);
  int made = 0;
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(keys[i].key);
    const std::string progId = std::string("DonorsModule.") + keys[i].className;
    try {
      Variant first = New(Variant(keys[i].key));
      Variant second = New(Variant(keys[i].key));
      EXPECT_EQ(ClassOf(first), keys[i].className);
      EXPECT_NE(first.RawDispatch(), second.RawDispatch()) << "a fresh controller each time";
      ++made;
    } catch (const com::ComError& e) {
      // A class of another part of the module that has not registered yet.
      EXPECT_FALSE(com::ClassRegistry::Instance().IsRegistered(progId));
      EXPECT_EQ(e.number(), 1717);
      EXPECT_EQ(e.description(), std::string("The dialog \"") + keys[i].key + "\" (" + keys[i].className +
                                     ") is not available in this version.");
    }
  }
  // Of the 57 keys, 15 yield controllers and the other 42 take the catch branch. The number
  // describes the registry before the later test adds EditFieldItemDialog to it; with that class
  // present, one more key would be made.
  EXPECT_EQ(made, 15);
  EXPECT_TRUE(host.context->opened.empty()) << "making a controller opens nothing";
  EXPECT_TRUE(host.shell->errors.empty());
}

TEST_F(FacadeTest, KeysMatchWithoutRegardToCaseAndOuterSpacesOnly) {
  struct Case {
    Variant key;
    const char* className;  // null: not a key
  };
  // Outer spaces are trimmed and case is ignored, but an inner space or a leading tab makes the
  // key unknown. The donation columns key is accepted in the spelling without the "e" after
  // "customiz"; the longer spelling is refused, so callers have to use the table's form. Empty
  // text, Null and Empty are refused like an unknown key.
  const Case cases[] = {
      {Variant(" FollowUps  "), "FollowupsDialog"},
      {Variant("GETDONOR"), "GetDonorDialog"},
      {Variant("customizdonordonationcolumns"), "DialogDonationColumns"},
      {Variant("customizedonordonationcolumns"), nullptr},
      {Variant("get donor"), nullptr},
      {Variant("\tgetdonor"), nullptr},
      {Variant(""), nullptr},
      {Variant::Null(), nullptr},
      {Variant(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.IsNull() ? "null" : c.key.ToDisplayString());
    // The cases share one host, so the error list is emptied for the count of one below to belong
    // to this case.
    host.shell->errors.clear();
    if (c.className) {
      EXPECT_EQ(ClassOf(New(c.key)), c.className);
      continue;
    }
    // A bad key has two effects, both checked: the shell records an error, and the call then ends
    // with an exception carrying the message. FAIL covers the path where NewDialog returns
    // normally.
    try {
      New(c.key);
      FAIL() << "the host's report did not stop the call";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), "A valid dialog key must be provided.");
    }
    // ASSERT, not EXPECT, because the next line indexes the first error.
    ASSERT_EQ(host.shell->errors.size(), 1u);
    EXPECT_EQ(host.shell->errors[0].code, 0) << "no error code";
  }
  // A page that takes the stop gets an empty result.
  host.shell->pageHandlesStop = true;
  EXPECT_TRUE(New(Variant("nosuchdialog")).IsEmpty());
}

// Registers TaskTypeDialog under the prog id of EditFieldItemDialog. Getting a TaskTypeDialog back
// shows that NewDialog creates through the registry at the time of the call, and that the class
// name in the key table serves just to build the prog id.
TEST_F(FacadeTest, TheSameKeyFromAnotherPartIsCreatedOnceThatPartRegistersIt) {
  com::ClassRegistry::Instance().RegisterClass<TaskTypeDialog>(
      "DonorsModule.EditFieldItemDialog.1", com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1F01"));
  EXPECT_EQ(ClassOf(New(Variant("editfielditem"))), "TaskTypeDialog");
}

// ---- the clipboard verbs ----

struct VerbCase {
  std::string name;
  // Takes the facade as a modifiable Variant, so the caller needs a named variable for it, not a
  // temporary.
  std::function<Variant(Variant&)> call;  // calls the verb on the facade
  // Expected entries in the form Stores writes, in the order the verb makes them. The comparison
  // is exact, so "phones" and "Phones" differ here even though the recorded clipboard map ignores
  // case.
  std::vector<std::string> stores;
  std::string page, title;
  Variant width, height;  // Empty: the host's size
};

TEST_F(FacadeTest, EachVerbStoresItsEntriesAndOpensItsPage) {
  auto donor = com::MakeObject<Bag>();
  auto list = com::MakeObject<Bag>();
  // Empty bags stand in for the donor and the lists, since the verbs here just pass them on by
  // reference. "nothing" stays Empty and marks a page opened without a size.
  Variant d(donor), l(list), nothing;
  // The lambdas capture d and l by reference, so both must outlive the table. The rows pin details
  // that differ between similar verbs: AddPhone stores "action" before "type" with lower-case
  // "phones", while EditPhone stores "Phones" first and "PhoneId" last, yet both use the title
  // "Add Phone Number". Rows with and without an optional argument show its effect: a list id adds
  // "ListId=6" and switches to the page ending in "2".
  const std::vector<VerbCase> cases = {
      {"AddAddress", [&](Variant& f) { return com::Call(f, "AddAddress", 1, l, l, d); },
       {"phones=&ref", "addresses=&ref", "type=1", "action=add", "DonorObject=&ref"}, "dialog-edit-address1.htm",
       "Add Address", Variant(600), Variant(425)},
      {"AddPhone", [&](Variant& f) { return com::Call(f, "AddPhone", 2, l, d); },
       {"phones=&ref", "DonorObject=&ref", "action=add", "type=2"}, "dialog-edit-phone1.htm", "Add Phone Number",
       Variant(600), Variant(230)},
      {"AddEmail", [&](Variant& f) { return com::Call(f, "AddEmail", 2, l, d); },
       {"emailaddresses=&ref", "DonorObject=&ref", "action=add", "type=2"}, "dialog-edit-email1.htm",
       "Add Email Address", Variant(600), Variant(230)},
      {"EditAddress", [&](Variant& f) { return com::Call(f, "EditAddress", 17, l, l, d); },
       {"AddressId=17", "Addresses=&ref", "Phones=&ref", "DonorObject=&ref", "action=edit"},
       "dialog-edit-address1.htm", "Edit Address", Variant(600), Variant(425)},
      {"EditPhone", [&](Variant& f) { return com::Call(f, "EditPhone", 18, l, d); },
       {"Phones=&ref", "DonorObject=&ref", "action=edit", "PhoneId=18"}, "dialog-edit-Phone1.htm",
       "Add Phone Number", Variant(600), Variant(230)},
      {"EditEmail", [&](Variant& f) { return com::Call(f, "EditEmail", 19, 1, l, d); },
       {"EmailAddresses=&ref", "DonorObject=&ref", "action=edit", "EmailId=19", "type=1"}, "dialog-edit-email1.htm",
       "Add Email Address", Variant(600), Variant(230)},
      {"CustomizeDonorSummary", [&](Variant& f) { return com::Call(f, "CustomizeDonorSummary", l, 1, "Ada", "Mine"); },
       {"title=Mine", "DonorType=1", "DonorName=Ada", "settings=&ref"}, "dialog-donor-customize.htm", "Customize",
       Variant(550), Variant(468)},
      {"DonorsToMailingList", [&](Variant& f) { return com::Call(f, "DonorsToMailingList", 5, 2, "Lists"); },
       {"title=Lists", "ListId=5", "ListType=2"}, "dialog-add-donorto-mailinglist.htm", "Add Donors To Mailing List",
       Variant(550), Variant(468)},
      {"Followup", [&](Variant& f) { return com::Call(f, "Followup", 1, 44, "Call Ada"); },
       {"title=Call Ada", "donorid=44", "type=1"}, "dialog-followup.htm", "Task", Variant(600), Variant(300)},
      {"CheckUp_MoreInfo", [&](Variant& f) { return com::Call(f, "CheckUp_MoreInfo", "t9", l, l); },
       {"title=", "resXML=&ref", "checkXML=&ref", "testId=t9"}, "dialog-database-checkup-moreinfo.htm", "More Info",
       Variant(500), Variant(400)},
      {"AddIndividual", [&](Variant& f) { return com::Call(f, "AddIndividual"); }, {}, "dialog-new-ind1.htm",
       "Add an Individual", nothing, nothing},
      {"AddOrganization", [&](Variant& f) { return com::Call(f, "AddOrganization"); }, {}, "dialog-new-org1.htm",
       "Add an Organization", nothing, nothing},
      {"AddDonor", [&](Variant& f) { return com::Call(f, "AddDonor"); }, {}, "dialog-new1.htm", "Add a Donor", nothing,
       nothing},
      {"SubmitIssue", [&](Variant& f) { return com::Call(f, "SubmitIssue"); }, {"context=(missing)"},
       "dialog-submit-feature1.htm", "Contact Benivo", Variant(550), Variant(468)},
      {"SubmitIssue from", [&](Variant& f) { return com::Call(f, "SubmitIssue", "menu"); }, {"context=menu"},
       "dialog-submit-feature1.htm", "Contact Benivo", Variant(550), Variant(468)},
      {"CustomizeSettings", [&](Variant& f) { return com::Call(f, "CustomizeSettings", l); },
       {"settings=&ref", "page-hint=(missing)"}, "dialog-settings-customize.htm", "Customize Settings", Variant(550),
       Variant(350)},
      {"CustomizeSettings own page",
       [&](Variant& f) { return com::Call(f, "CustomizeSettings", l, "Columns", "gifts", "dialog-columns.htm"); },
       {"settings=&ref", "page-hint=gifts"}, "dialog-columns.htm", "Columns", Variant(550), Variant(350)},
      {"CustomizeListFavorites", [&](Variant& f) { return com::Call(f, "CustomizeListFavorites", "Donors"); },
       {"listname=Donors"}, "dialog-customize-listfavorites.htm", "Manage Favorite Sievra", Variant(530), Variant(280)},
      {"CustomizeListFavorites typed", [&](Variant& f) { return com::Call(f, "CustomizeListFavorites", "Donors", "donors"); },
       {"listname=Donors", "contenttype=donors"}, "dialog-customize-listfavorites.htm", "Manage Favorite Sievra",
       Variant(530), Variant(280)},
      {"DeletePersonalList", [&](Variant& f) { return com::Call(f, "DeletePersonalList"); }, {},
       "list-dialog-delete-personal.htm", "Delete a SmartList", nothing, nothing},
      {"DeletePersonalList by id", [&](Variant& f) { return com::Call(f, "DeletePersonalList", 6); }, {"ListId=6"},
       "list-dialog-delete-personal2.htm", "Delete a SmartList", nothing, nothing},
      {"RenamePersonalList", [&](Variant& f) { return com::Call(f, "RenamePersonalList"); }, {},
       "list-dialog-rename-personal.htm", "Rename a SmartList", nothing, nothing},
      {"RenamePersonalList by id", [&](Variant& f) { return com::Call(f, "RenamePersonalList", 6); }, {"ListId=6"},
       "list-dialog-rename-personal2.htm", "Rename a SmartList", nothing, nothing},
  };
  for (const auto& c : cases) {
    // Runs the verb once confirmed and once cancelled; stores, page and size must be the same in
    // both, and the result must follow the answer.
    for (const Variant& answer : {Variant(true), Variant(false)}) {
      SCOPED_TRACE(c.name + (answer.ToBool() ? " confirmed" : " cancelled"));
      // A foreign entry is planted so that the empty clipboard at the end proves a full clear, not
      // just removal of the verb's own names.
      host.dialog->clipboard->values["other"] = Variant("left by another caller");
      host.context->opened.clear();
      host.PageAnswers(answer);
      Variant f = Facade();
      const Variant result = c.call(f);
      // Last() takes the back of this vector, so the test has to stop if no page was opened.
      ASSERT_EQ(host.context->opened.size(), 1u);
      const Opened& o = host.Last();
      std::vector<std::string> stores = Stores(o.stores);
      EXPECT_EQ(stores, c.stores);
      EXPECT_EQ(o.from, 1);
      EXPECT_EQ(o.file, c.page);
      EXPECT_EQ(o.title, c.title);
      // Sizes are compared as display text because either side may be Empty when the verb gives no
      // size.
      EXPECT_EQ(o.width.ToDisplayString(), c.width.ToDisplayString());
      EXPECT_EQ(o.height.ToDisplayString(), c.height.ToDisplayString());
      EXPECT_FALSE(o.flagsGiven);
      EXPECT_EQ(result.ToBool(), answer.ToBool());
      EXPECT_TRUE(host.dialog->clipboard->values.empty()) << "the whole clipboard is emptied";
    }
  }
  // The counter runs over the whole loop. Two delete and two rename rows run twice each, which
  // makes eight runs, and the four confirmed ones account for the 4.
  EXPECT_EQ(host.app->document->forceUpdates, 4) << "the personal-list pages refresh on True only";
}

// A Boolean verb answers False when its page returns nothing; an answer with no Boolean
// reading (text, Null) fails the verb after the clipboard is cleared: neither the verb's own
// entries nor another caller's are left on it.
TEST_F(FacadeTest, ABooleanVerbAnswersFalseForAPageThatReturnsNothingAndFailsOnAnAnswerWithNoBooleanReading) {
  Variant l(com::MakeObject<Bag>());
  struct Case {
    const char* name;
    std::function<Variant(Variant&)> call;
    const char* stored;  // one of the verb's own entries
  };
  const std::vector<Case> cases = {
      {"AddPhone", [&](Variant& f) { return com::Call(f, "AddPhone", 1, l, l); }, "action"},
      {"GetFilename",
       [&](Variant& f) {
         // The two outputs live inside the lambda because this test does not look at what is read
         // back; GetFilename just needs somewhere to write.
         Variant name, file;
         return com::Call(f, "GetFilename", "Save", "Heading", "Text", "gifts.csv", com::Ref(name), com::Ref(file));
       },
       "defaultfilename"},
      {"CustomizeDonorSummary", [&](Variant& f) { return com::Call(f, "CustomizeDonorSummary", l, 1, "Ada", "Mine"); },
       "DonorName"},
      {"DonorsToMailingList", [&](Variant& f) { return com::Call(f, "DonorsToMailingList", 5, 2, "Lists"); }, "ListId"},
      {"Followup", [&](Variant& f) { return com::Call(f, "Followup", 1, 44, "Call Ada"); }, "donorid"},
      {"CheckUp_MoreInfo", [&](Variant& f) { return com::Call(f, "CheckUp_MoreInfo", "t9", l, l); }, "testId"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant f = Facade();
    host.dialog->clipboard->values.clear();
    // A page that does nothing leaves the return value Empty, as LoadDialog reset it, and the verb
    // must turn that into False without an error.
    host.context->page = [](FakeDialog&) {};
    EXPECT_FALSE(c.call(f).ToBool());
    EXPECT_TRUE(host.dialog->clipboard->values.empty());
    for (const Variant& answer : {Variant("perhaps"), Variant::Null()}) {
      SCOPED_TRACE(answer.IsNull() ? "Null" : "text");
      host.dialog->clipboard->values.clear();
      host.dialog->clipboard->values["other"] = Variant("left by another caller");
      bool stored = false;
      host.context->page = [&](FakeDialog& d) {
        // Looked up while the page is open, because the clipboard is empty again by the time the
        // call has failed. It shows that the exception comes from the answer and not from an
        // earlier step.
        stored = !d.clipboard->Value(c.stored).IsEmpty();
        d.returnValue = answer;
      };
      // The order inside the verb matters: the clipboard has to be cleared before the answer is
      // converted to Boolean, or the exception would leave the entries behind.
      EXPECT_THROW(c.call(f), com::ComError);
      EXPECT_TRUE(stored) << "the page got the verb's entries";
      EXPECT_TRUE(host.dialog->clipboard->values.empty());
    }
  }
}

// A page that sets no answer is a cancel; either way the whole clipboard is emptied, the
// pick and what another caller left there with it.
TEST_F(FacadeTest, TheSpouseFinderHandsBackThePickOnlyWhenConfirmed) {
  struct Case {
    const char* name;
    Variant answer;
    bool confirmed;
  };
  const Case cases[] = {{"confirmed", Variant(true), true}, {"cancelled", Variant(false), false},
                        {"no answer", Variant(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Start values that differ from the page's "Sam" and 9, so an untouched argument can be told
    // from one written back.
    Variant name("unchanged"), id(0);
    host.dialog->clipboard->values["other"] = Variant("left by another caller");
    // The page writes its pick in the cancelled and unanswered cases as well, so it is the answer,
    // not the presence of outputs, that decides the read-back.
    host.PageAnswers(c.answer, {{"findName", Variant("Sam")}, {"findId", Variant(9)}});
    EXPECT_EQ(com::Call(Facade(), "GetSpouseInfo", com::Ref(name), com::Ref(id)).ToBool(), c.confirmed);
    EXPECT_EQ(host.Last().file, "dialog-find-spouse1.htm");
    EXPECT_EQ(host.Last().title, "Find a Spouse");
    EXPECT_TRUE(host.Last().width.IsEmpty());
    EXPECT_TRUE(host.Last().stores.empty()) << "the finder stores nothing";
    EXPECT_EQ(name.ToString(), c.confirmed ? "Sam" : "unchanged");
    EXPECT_EQ(id.ToInt32(), c.confirmed ? 9 : 0);
    EXPECT_TRUE(host.dialog->clipboard->values.empty());
  }
}

// Unlike the spouse finder, this verb copies both outputs back whatever the answer: the page
// returns False and the caller still receives the name and the path. The first argument becomes
// the window title and is not stored.
TEST_F(FacadeTest, TheFileNamePromptHandsBackTheNameEvenWhenCancelled) {
  Variant filename, file;
  host.PageAnswers(Variant(false), {{"filename", Variant("gifts.csv")}, {"file", Variant("/tmp/gifts.csv")}});
  EXPECT_FALSE(com::Call(Facade(), "GetFilename", "Export", "EXPORT", "Where to?", "out.csv", com::Ref(filename),
                         com::Ref(file)).ToBool());
  EXPECT_EQ(Stores(host.Last().stores),
            (std::vector<std::string>{"heading=EXPORT", "description=Where to?", "defaultfilename=out.csv"}));
  EXPECT_EQ(host.Last().file, "dialog-get-filename.htm");
  EXPECT_EQ(host.Last().title, "Export");
  EXPECT_EQ(host.Last().width.ToInt32(), 500);
  EXPECT_EQ(host.Last().height.ToInt32(), 375);
  EXPECT_EQ(filename.ToString(), "gifts.csv");
  EXPECT_EQ(file.ToString(), "/tmp/gifts.csv");
}

TEST_F(FacadeTest, TheGroupAndFieldVerbsPassTheListByReferenceAndReadBackOnConfirmation) {
  struct Case {
    std::string verb;
    // The arguments are the facade, name, description and visible; the field verbs have no
    // description and leave that one unnamed.
    std::function<Variant(Variant&, Variant&, Variant&, Variant&)> call;
    std::vector<std::string> stores;
    std::string page, title;
    // False for the field verbs: the page's "New text" must then stay out of the caller's variable
    // even on confirmation.
    bool readsDescription;
  };
  Variant list(com::MakeObject<Bag>());
  const std::vector<Case> cases = {
      {"AddDonorGroup",
       [&](Variant& f, Variant& n, Variant& de, Variant& v) {
         // The trailing 3, 2, true become listtype, position and protected. A new group has no
         // place in the list yet, so the verb stores index -1 itself, and the omitted last
         // argument gives showvisible=True.
         return com::Call(f, "AddDonorGroup", com::Ref(n), com::Ref(de), com::Ref(v), list, 3, 2, true);
       },
       {"action=add", "showvisible=True", "list=&ref", "listtype=3", "index=-1", "position=2", "protected=True"},
       "dialog-donorgroup.htm", "Add Group", true},
      {"EditDonorGroup",
       [&](Variant& f, Variant& n, Variant& de, Variant& v) {
         // Editing adds an index: 3, 4, 2 are listtype, index and position. The current name,
         // description and visibility are stored too so the page can start from them, and the
         // omitted protect argument is stored as False.
         return com::Call(f, "EditDonorGroup", com::Ref(n), com::Ref(de), com::Ref(v), list, 3, 4, 2);
       },
       {"action=edit", "list=&ref", "listtype=3", "index=4", "position=2", "name=Old", "description=Old text",
        "visible=True", "protected=False"},
       "dialog-donorgroup.htm", "Edit Group", true},
      {"AddDonorField",
       [&](Variant& f, Variant& n, Variant&, Variant& v) {
         // "Category" is used twice, as the stored fieldname and as the end of the window title
         // "Add Category".
         return com::Call(f, "AddDonorField", com::Ref(n), com::Ref(v), "Category", "donor_list_category", list, 2);
       },
       {"fieldname=Category", "fieldtable=donor_list_category", "list=&ref", "index=-1", "position=2", "action=add"},
       "dialog-donorfield.htm", "Add Category", false},
      {"EditDonorField",
       [&](Variant& f, Variant& n, Variant&, Variant& v) {
         return com::Call(f, "EditDonorField", com::Ref(n), com::Ref(v), "Category", "donor_list_category", list, 4, 2);
       },
       {"fieldname=Category", "fieldtable=donor_list_category", "list=&ref", "index=4", "position=2", "action=edit",
        "name=Old", "visible=True"},
       "dialog-donorfield.htm", "Edit Category", false},
  };
  for (const auto& c : cases) {
    for (bool confirmed : {true, false}) {
      SCOPED_TRACE(c.verb + (confirmed ? " confirmed" : " cancelled"));
      Variant name("Old"), desc("Old text"), visible(true);
      host.PageAnswers(Variant(confirmed),
                       {{"name", Variant("New")}, {"description", Variant("New text")}, {"visible", Variant(false)}});
      Variant f = Facade();
      EXPECT_EQ(c.call(f, name, desc, visible).ToBool(), confirmed);
      EXPECT_EQ(Stores(host.Last().stores), c.stores);
      EXPECT_EQ(host.Last().file, c.page);
      EXPECT_EQ(host.Last().title, c.title);
      EXPECT_EQ(host.Last().width.ToInt32(), 600);
      EXPECT_EQ(host.Last().height.ToInt32(), 200);
      EXPECT_EQ(name.ToString(), confirmed ? "New" : "Old");
      EXPECT_EQ(desc.ToString(), confirmed && c.readsDescription ? "New text" : "Old text");
      // Visible starts as true and the page writes false, so a confirmed run ends with false and a
      // cancelled one keeps true: the opposite of confirmed.
      EXPECT_EQ(visible.ToBool(), !confirmed);
      EXPECT_TRUE(host.dialog->clipboard->values.empty());
    }
  }
  // Without ShowVisible the page is told to show it.
  Variant n, de, v;
  com::Call(Facade(), "AddDonorGroup", com::Ref(n), com::Ref(de), com::Ref(v), list, 3, 2, false);
  EXPECT_EQ(host.Last().saw.at("showvisible").ToBool(), true);
  // Checks the stored type as well as the value: the index goes to the page as a 16-bit integer.
  // The copy in "saw" was taken before the page ran, so it can still be read after the clipboard
  // was emptied.
  EXPECT_EQ(host.Last().saw.at("index").vt(), com::VT_I2);
}

// The exception to the full clear of the other verbs: this prompt removes "message" and "title"
// and leaves foreign entries alone, so it can be opened while another caller has values on the
// clipboard.
TEST_F(FacadeTest, TheSaveChangesPromptEmptiesOnlyItsOwnNames) {
  struct Case {
    std::vector<Variant> args;
    std::string message, title;
    std::int32_t height;
    Variant answer, result;
  };
  // Without arguments the verb supplies its own message, title and height 120, and a page that
  // returns nothing gives 2. With three arguments they are passed through, and the page's 6 comes
  // back as it is.
  const std::vector<Case> cases = {
      {{}, "Do you want to save your changes?", "Save Changes", 120, Variant(), Variant(2)},
      {{Variant("Keep it?"), Variant("Donor"), Variant(150)}, "Keep it?", "Donor", 150, Variant(6), Variant(6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    host.dialog->clipboard->values["other"] = Variant("kept");
    host.PageAnswers(c.answer);
    Variant f = Facade();
    // A case has either no arguments or exactly three; any other number would index past the end
    // of the vector or drop values.
    Variant result = c.args.empty() ? com::Call(f, "PromptForChanges")
                                    : com::Call(f, "PromptForChanges", c.args[0], c.args[1], c.args[2]);
    EXPECT_EQ(result.ToInt32(), c.result.ToInt32());
    EXPECT_EQ(host.Last().file, "dialog-prompt-for-changes.htm");
    EXPECT_EQ(host.Last().title, c.title);
    EXPECT_EQ(host.Last().width.ToInt32(), 330);
    EXPECT_EQ(host.Last().height.ToInt32(), c.height);
    EXPECT_EQ(host.Last().saw.at("message").ToString(), c.message);
    EXPECT_EQ(host.dialog->clipboard->Value("other").ToString(), "kept");
    EXPECT_TRUE(host.dialog->clipboard->Value("message").IsEmpty());
    EXPECT_TRUE(host.dialog->clipboard->Value("title").IsEmpty());
  }
}

TEST_F(FacadeTest, ASettingsPageOutsideTheModulesOwnPagesIsRefused) {
  Variant settings(com::MakeObject<Bag>());
  // Samples of what is not a plain .htm name: parent folders with either slash, an absolute path,
  // a full address, a query, a space and another extension. The plain "dialog-columns.htm" in the
  // verb table above is accepted.
  for (const char* page : {"../provider/dialog-x.htm", "..\\donor\\x.htm", "/etc/passwd", "http://example.org/a.htm",
                           "dialog-x.htm?q=1", "dialog x.htm", "x.js"}) {
    SCOPED_TRACE(page);
    Variant f = Facade();
    EXPECT_THROW(com::Call(f, "CustomizeSettings", settings, "T", "", page), com::ComError);
  }
  // The refusal has to come before LoadDialog, so none of these names reaches the host.
  EXPECT_TRUE(host.context->opened.empty());
}

// ---- the verbs that drive controllers ----

TEST_F(FacadeTest, FindingADonorNavigatesToThePickedDonor) {
  Variant f = Facade();
  host.PageAnswers(Variant(true), {{"donor-id", Variant(812)}});
  EXPECT_TRUE(com::Call(f, "FindDonor", "Smi", "name", true).ToBool());
  const Opened& o = host.Last();
  EXPECT_EQ(o.file, "..\\donor\\dialog-getdonor2.htm");
  EXPECT_EQ(o.saw.at("title").ToString(), "Find a Donor");
  EXPECT_TRUE(o.saw.at("allow-new").ToBool());
  EXPECT_TRUE(o.saw.at("force-advanced").ToBool());
  EXPECT_EQ(o.saw.at("search-field").ToString(), "name");
  EXPECT_EQ(host.shell->navigations, (std::vector<std::string>{"quorvane://donor/details-donor?id=812"}));

  // No arguments: none of the three is set; nobody picked, no navigation.
  host.PageAnswers(Variant(false));
  EXPECT_FALSE(com::Call(f, "FindDonor").ToBool());
  EXPECT_EQ(host.Last().file, "..\\donor\\dialog-getdonor1.htm");
  EXPECT_FALSE(host.Last().saw.at("force-advanced").ToBool());
  // at() throws for an absent name, so the entry must be on the clipboard even when its value is
  // Empty.
  EXPECT_TRUE(host.Last().saw.at("search-field").IsEmpty());
  // Still the one navigation from the confirmed search; the list is not cleared in between.
  EXPECT_EQ(host.shell->navigations.size(), 1u);
}

TEST_F(FacadeTest, AnAssociatedIndividualIsPickedThroughTheFindDialog) {
  for (bool picked : {true, false}) {
    // The page offers 64 in both rounds; a cancelled round must leave the caller's 3 in place.
    Variant id(3);
    host.dialog->clipboard->values["other"] = Variant("left by another caller");
    host.PageAnswers(Variant(picked), {{"donor-id", Variant(64)}});
    EXPECT_EQ(com::Call(Facade(), "GetAssociatedIndividual", com::Ref(id)).ToBool(), picked);
    EXPECT_EQ(id.ToInt32(), picked ? 64 : 3);
    const Opened& o = host.Last();
    EXPECT_EQ(o.saw.at("title").ToString(), "Add A Contact");
    EXPECT_EQ(o.saw.at("heading").ToString(), "Select the donor");
    EXPECT_EQ(o.saw.at("description").ToString(),
              "Enter a partial or full donor's name to find an existing donor. If you know the donor you want does not "
              "exist, click the link below to add a new donor.");
    EXPECT_TRUE(o.saw.at("allow-new").ToBool());
    EXPECT_TRUE(o.saw.at("allow-advanced").ToBool());
    EXPECT_TRUE(host.dialog->clipboard->values.empty()) << "the pick leaves nothing on the clipboard";
  }
}

// The mailing manager of the donors module, as far as the verb uses it.
class FakeMailingManage : public com::Object {
 public:
  // Kept on the class because each start makes a manager of its own, which the test never gets
  // hold of. Being shared, it has to be cleared before use.
  static inline std::vector<std::string> calls;
  Variant StartMailingProcess(const Variant& function, const Variant& source, const Variant& sourceId,
                              const Variant& more) {
    // Joins the arguments as "function|source|id|more", with "-" for a left-out fourth argument,
    // so one text shows the whole call.
    calls.push_back(function.ToDisplayString() + "|" + source.ToDisplayString() + "|" + sourceId.ToDisplayString() +
                    "|" + (more.IsMissing() ? "-" : "given"));
    // Returns an object on purpose: the verb answering Empty then shows that it drops the process
    // object.
    return Variant(com::MakeObject<Bag>());
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeMailingManage>("MailingManage")
        .Method("StartMailingProcess", &FakeMailingManage::StartMailingProcess)
        .Done();
    return t;
  }
};

TEST_F(FacadeTest, AMailingForOneDonorStartsTheMailingProcessOnANewManagerAndAnswersNothing) {
  // Static, so the factory can count without capturing a local; the registry may keep the factory
  // after this test has ended.
  static int made = 0;
  FakeMailingManage::calls.clear();
  com::ClassRegistry::Instance().Register("Donors.MailingManage.1", com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1F03"), [] {
    ++made;
    // The temporary from MakeObject holds the object until the end of the statement, by which time
    // the returned pointer has been built from it.
    return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(com::MakeObject<FakeMailingManage>().get()));
  });
  Variant id(70), type(2);
  EXPECT_TRUE(com::Call(Facade(), "StartMailingForDonor", com::Ref(id), com::Ref(type)).IsEmpty());
  EXPECT_TRUE(com::Call(Facade(), "StartMailingForDonor", com::Ref(id), com::Ref(type)).IsEmpty());
  EXPECT_EQ(made, 2) << "each start makes a manager of its own";
  EXPECT_EQ(FakeMailingManage::calls, (std::vector<std::string>{"1|3|70|-", "1|3|70|-"}));
}

// The select-lists controller belongs to the mailing part; a stand-in records what it was told.
class FakeSelectLists : public Bag {
 public:
  static inline std::vector<std::string> told;
  // Reads the members the verb set before calling it; Bag keeps them as fields by name. The False
  // it returns must not surface as the verb's result, which is checked to be Empty.
  Variant Create() {
    told.push_back(Get("Title").ToString() + "|" + Get("Heading").ToString() + "|" + Get("DonorId").ToDisplayString());
    return Variant(false);
  }
  // Create has to be listed here. Bag accepts any unknown name as a field, so without the entry
  // the call would read an Empty field and record nothing.
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FakeSelectLists>("SelectListsDialog")
        .Method("Create", &FakeSelectLists::Create)
        .Done();
    return t;
  }
};

TEST_F(FacadeTest, AddingOneDonorToMailingListsOpensTheSelectListsDialog) {
  Variant f = Facade();
  // Not there yet: the verb says so.
  EXPECT_THROW(com::Call(f, "AddDonorToMailing", 70), com::ComError);
  com::ClassRegistry::Instance().RegisterClass<FakeSelectLists>(
      "DonorsModule.SelectListsDialog.1", com::MakeGuid("7E2A9C40-15D3-4B6E-8F0A-2C4D6E8F1F02"));
  EXPECT_TRUE(com::Call(f, "AddDonorToMailing", 70).IsEmpty());
  // One entry in all, so the failed first call never reached a controller. The verb itself
  // supplies the title and heading and passes on the donor id 70.
  EXPECT_EQ(FakeSelectLists::told, (std::vector<std::string>{"Add to Mailing List|ADD TO MAILING LIST|70"}));
}

}  // namespace
}  // namespace donors::testing
