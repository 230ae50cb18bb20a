// The dialog controllers on the fake host dialog: each one's inputs in order, page and window
// size, the results it reads on a confirmed close (and keeps on a cancelled one), the child
// steps it recognises, the right the add-donor dialog checks first, and the errors of bad inputs.
#include <algorithm>

#include <gtest/gtest.h>

#include "com/convert.h"
#include "dialog_fakes.h"
#include "dialogs/Controllers.h"
#include "dialogs/Dialogs.h"
#include "testing/slot_order.h"

namespace donors::testing {
namespace {

using Props = std::vector<std::pair<std::string, Variant>>;

// Makes a controller the way a caller would, by key through the facade. A facade is made for this
// call alone, so the controllers under test have to go on working from nothing but the returned
// Variant.
Variant NewController(const std::string& key) {
  auto facade = com::MakeObject<Dialogs>();
  Variant k(key);
  return facade->NewDialog(k);
}

// "name=value" or "name=&ref" for each store, in order.
std::vector<std::string> Stores(const std::vector<Stored>& stores) {
  std::vector<std::string> out;
  // A store by reference is shown as "&ref" without its value, so a comparison of these strings
  // proves only that some object was stored. A test that cares which object it was has to look at
  // what the page saw, as the edit-action test does.
  for (const auto& s : stores)
    out.push_back(s.name + "=" + (s.byRef ? std::string("&ref") : s.value.ToDisplayString()));
  return out;
}

// One row of the table test: `set` is put on a new controller, `outputs` is what the page leaves
// on the clipboard, and `results` is what the controller must report once the dialog has closed.
// `stores` is an ordered list because the order of publishing is checked too.
struct ControllerCase {
  std::string key;
  Props set;
  std::vector<std::string> stores;  // what the page finds, in order
  std::string page;
  std::int32_t width, height;
  std::map<std::string, Variant> outputs;  // what the page writes before confirming
  Props results;                          // read after a confirmed close
};

class ControllersTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so the host starts fresh there, but
  // inside one test its lists of opened dialogs, errors, message boxes and made actions keep
  // growing. That is why loops below clear a list before counting in it.
  FakeHost host;

  // What an action page's "attachdonor" step left behind.
  struct Attached {
    // Taken right after the step closes, while the outer dialog's Create is still running. After
    // Create has returned it would no longer show what the step alone did.
    bool stayedOpen = false;
    std::vector<std::string> republished;  // the last three stores, "name=value"
  };
  // Creates `dialog` on a page that opens the find-donor dialog as its "attachdonor" step,
  // which picks `picked` and closes with `returned`.
  Attached CreateAndAttach(const Variant& dialog, std::int32_t picked, const Variant& returned) {
    // The page function runs inside the outer Create, so the picker's Load finds the outer dialog
    // open and becomes a step of it instead of a window. Closing that step hands control back to
    // the outer controller, which reacts according to the cookie "attachdonor".
    Attached out;
    host.context->page = [&](FakeDialog& d) {
      // Drops what the outer dialog published on opening, so that the log holds only the stores
      // made from here on: first the picker's own inputs, then what the outer controller publishes
      // when its page comes back.
      d.clipboard->log.clear();
      auto picker = com::MakeObject<GetDonorDialog>();
      picker->Load(Variant("attachdonor"));
      d.clipboard->values["donor-id"] = Variant(picked);
      // The answer travels in returnValue and Close gets an empty argument. The picked id must
      // already be on the clipboard by then, because the step's outcome is handled during Close.
      d.returnValue = returned;
      d.Close(Variant());
      out.stayedOpen = d.isOpen;
      const std::vector<std::string> stores = Stores(d.clipboard->log);
      // Takes the tail of the log, since the picker's inputs come before the republished ones. The
      // min keeps the start inside the vector: with two stores it goes back two, not three, and
      // the comparison in the test then fails cleanly instead of reading before the beginning.
      out.republished.assign(stores.end() - std::min<std::ptrdiff_t>(3, stores.size()), stores.end());
      // Empties the answer again, so that the step's True is not left standing as the answer of
      // the outer dialog.
      d.returnValue = Variant();
    };
    com::Call(dialog, "Create");
    return out;
  }
};

TEST_F(ControllersTest, EachSmallControllerPublishesItsInputsOpensItsPageAndReadsItsResults) {
  const auto profile = com::MakeObject<Dialogs>();  // any object: the page works on the caller's own
  const Variant social(static_cast<com::IDispatch*>(profile.get()));
  // Rows worth a second look: "adddonor" gets the id as the text "42" and must report the number
  // 42. "convertentitytype" does not publish its EntityType, and with no output from the page the
  // value put in, 2, is still there afterwards. The two "getmultilist" rows differ in DialogType,
  // which selects the page, and the second shows that missing outputs read as "". An empty
  // Startpage leaves "emailservicepassword" on its usual page.
  const std::vector<ControllerCase> cases = {
      {"adddonor", {{"Title", Variant("New")}, {"DonorName", Variant("Ada")}},
       {"title=New", "helper-links=False", "donorname=Ada"}, "dialog-new1.htm", 550, 468,
       {{"donorId", Variant("42")}, {"donorName", Variant("Ada Lovelace")}, {"donor-entitytype", Variant(1)}},
       {{"DonorId", Variant(42)}, {"DonorName", Variant("Ada Lovelace")}, {"EntityType", Variant(1)}}},
      {"convertentitytype", {{"Title", Variant("T")}, {"Heading", Variant("H")}, {"DonorId", Variant(9)}, {"EntityType", Variant(2)}},
       {"title=T", "heading=H", "donorid=9"}, "..\\donor\\dialog-convert-entitytype.htm", 550, 270, {},
       {{"EntityType", Variant(2)}}},
      {"customizehistory", {{"ShowTab", Variant("gifts")}}, {"showtab=gifts"}, "dialog-history-customize.htm", 550, 468,
       {}, {}},
      {"gettasktype", {{"Title", Variant("T")}, {"Heading", Variant("H")}}, {"title=T", "heading=H"},
       "dialog-task-type.htm", 550, 468, {{"tasktype", Variant("grant")}}, {{"TaskType", Variant("grant")}}},
      {"getmultilist", {{"Title", Variant("T")}, {"DialogType", Variant("group")}, {"Ids", Variant("1,2")}, {"Names", Variant("A,B")}},
       {"title=T", "heading=", "ids=1,2", "names=A,B"}, "dialog-select-groups.htm", 550, 468,
       {{"ids", Variant("3")}, {"names", Variant("C")}}, {{"Ids", Variant("3")}, {"Names", Variant("C")}}},
      {"getmultilist", {{"DialogType", Variant("mailinglist")}}, {"title=", "heading=", "ids=", "names="},
       "dialog-select-mailinglists.htm", 550, 468, {}, {{"Ids", Variant("")}, {"Names", Variant("")}}},
      {"donormap", {{"Title", Variant("Map")}, {"Mode", Variant(2)}, {"id", Variant(5)}, {"AddressId", Variant(8)}},
       {"title=Map", "heading=", "mode=2", "id=5", "addressid=8"}, "dialog-map-donors.htm", 550, 468, {}, {}},
      {"showsocialprofile", {{"Title", Variant("P")}, {"SocialType", Variant("twitter")}, {"SocialText", Variant("@ada")},
                             {"SocialObject", social}},
       {"title=P", "heading=", "socialtype=twitter", "socialtext=@ada", "socialobject=&ref"}, "dialog-social-profile.htm",
       550, 468, {}, {}},
      {"showsocialprofile", {{"SocialType", Variant("twitter")}},
       {"title=", "heading=", "socialtype=twitter", "socialtext=", "socialobject="}, "dialog-social-profile.htm", 550, 468,
       {}, {}},
      {"showsocialwriter", {{"Title", Variant("W")}}, {"title=W", "heading="}, "dialog-social-writer.htm", 610, 350,
       {}, {}},
      {"customizdonordonationcolumns", {{"SettingsKey", Variant("k")}, {"XmlPath", Variant("x.xml")}},
       {"settingskey=k", "xmlpath=x.xml"}, "dialog-donor-donation-customize.htm", 550, 468, {}, {}},
      {"emailservicepassword", {{"Title", Variant("T")}, {"String1", Variant("a@example.org")}, {"Startpage", Variant("")}},
       {"title=T", "heading=", "string1=a@example.org", "string2="}, "dialog-emailservice-password.htm", 550, 468,
       {{"string1", Variant("me@example.org")}, {"string2", Variant("typed")}},
       {{"String1", Variant("me@example.org")}, {"String2", Variant("typed")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.page);
    Variant dialog = NewController(c.key);
    for (const auto& [name, value] : c.set) com::Put(dialog, name, value);
    // The answer and outputs have to be set up before Create, because the page is played during
    // that call and the results are read as soon as it returns.
    host.PageAnswers(Variant(true), c.outputs);
    EXPECT_TRUE(com::Call(dialog, "Create").ToBool());
    const Opened& o = host.Last();
    EXPECT_EQ(Stores(o.stores), c.stores);
    EXPECT_EQ(o.file, c.page);
    // The title goes to the page through the clipboard only; the window itself is opened with an
    // empty one.
    EXPECT_EQ(o.title, "");
    EXPECT_EQ(o.width.ToInt32(), c.width);
    EXPECT_EQ(o.height.ToInt32(), c.height);
    for (const auto& [name, value] : c.results) {
      const Variant got = com::Get(dialog, name);
      // The type is compared as well as the text, because the number 42 and the string "42"
      // display alike and a missing conversion would otherwise go unnoticed.
      EXPECT_EQ(got.vt(), value.vt()) << name;
      EXPECT_EQ(got.ToDisplayString(), value.ToDisplayString()) << name;
    }
    // The results above were read after the clipboard had been emptied, so a controller has to
    // copy them into itself when the dialog closes and cannot fetch them on demand.
    EXPECT_TRUE(host.dialog->clipboard->values.empty()) << "the clipboard is emptied after the dialog";
  }
}

// Late binders see each controller's members in this order and no others.
TEST_F(ControllersTest, EachControllerHasItsMembersInTheirSlots) {
  // The strings give slot order, which is not the order of publishing: "donormap" has Mode and
  // AddressId after Create and Load, yet both go to the page before it opens. Moving a member in a
  // controller's table breaks this test even if the names stay the same.
  const std::pair<const char*, std::string> cases[] = {
      {"adddonor", "Title HelperLinks Create Load DonorId DonorName EntityType"},
      {"convertentitytype", "Title Heading DonorId EntityType Create Load"},
      {"customizehistory", "ShowTab Create Load"},
      {"gettasktype", "Title Heading Create Load TaskType"},
      {"getmultilist", "Title Heading DialogType Create Load Ids Names"},
      {"donormap", "Title Heading Create Load id Mode AddressId"},
      {"showsocialprofile", "Title Heading SocialType SocialText SocialObject Create Load"},
      {"showsocialwriter", "Title Heading Create Load"},
      {"customizdonordonationcolumns", "SettingsKey XmlPath Create Load"},
      {"addaction", "Title Heading ActionGroup DonorId GrantId PaymentId OnDate OnTime TaskType Create Load ActionId"},
      {"editaction", "Title Heading ActionId DonorId Create Load"},
      {"followups", "DonorId OnDate Create Load"},
      {"recordmailing", "MailingProcess Create Load"},
  };
  for (const auto& [key, order] : cases) {
    SCOPED_TRACE(key);
    const Variant dialog = NewController(key);
    // The member table belongs to the concrete object class and cannot be reached through the
    // dispatch interface, hence the cast. If it fails, the assertion ends the whole test, so later
    // keys are not checked in that run.
    auto* object = dynamic_cast<com::Object*>(dialog.RawDispatch());
    ASSERT_NE(object, nullptr);
    testing_support::ExpectOnlyMembers(object->Table(), order);
  }
}

TEST_F(ControllersTest, ResultsStayAtTheirStartValuesUnlessThePageConfirms) {
  struct Case {
    // The page writes the same donor in each row, so the answer alone decides whether the id
    // becomes 12 or stays 0. The number 1 and the text "True" are the tempting cases: both look
    // like a yes and neither counts.
    Variant answer;
    std::int32_t donorId;
  };
  // A number counts as confirmed only when it is -1; text never does.
  for (const auto& c : {Case{Variant(false), 0}, Case{Variant(), 0}, Case{Variant(1), 0}, Case{Variant("True"), 0},
                        Case{Variant(std::int32_t{-1}), 12}, Case{Variant(true), 12}}) {
    SCOPED_TRACE(c.answer.ToDisplayString());
    Variant dialog = NewController("adddonor");
    host.PageAnswers(c.answer, {{"donorId", Variant(12)}, {"donorName", Variant("Grace")}});
    com::Call(dialog, "Create");
    EXPECT_EQ(com::Get(dialog, "DonorId").ToInt32(), c.donorId);
    // The expected name follows from the expected id: 12 goes with "Grace", and 0 with the empty
    // start value.
    EXPECT_EQ(com::Get(dialog, "DonorName").ToString(), c.donorId ? "Grace" : "");
  }
  // Confirmed without outputs: results read straight off the clipboard are 0 and "", those read
  // with a default "".
  Variant adder = NewController("adddonor");
  host.PageAnswers(Variant(true));
  com::Call(adder, "Create");
  EXPECT_EQ(com::Get(adder, "DonorId").ToInt32(), 0);
  EXPECT_EQ(com::Get(adder, "EntityType").ToInt32(), 0);
  Variant tasks = NewController("gettasktype");
  com::Call(tasks, "Create");
  EXPECT_EQ(com::Get(tasks, "TaskType").ToString(), "");
}

// A controller shown again publishes its inputs anew (a result that is also an input goes in as the
// last showing left it) and keeps the last confirmed results through a cancelled showing.
TEST_F(ControllersTest, AControllerShownAgainRepublishesAndKeepsItsResultsWhenCancelled) {
  Variant adder = NewController("adddonor");
  com::Put(adder, "DonorName", "Ada");
  struct Showing {
    Variant answer;
    std::map<std::string, Variant> outputs;
    const char* published;  // the donor name the page finds
    std::int32_t donorId;
    const char* donorName;
  };
  // The rows build on one another, as they share one controller. The first turns "Ada" into "Ada
  // Lovelace" with id 12. The second is cancelled, so 13 and "Grace" are ignored, though the page
  // already finds "Ada Lovelace". The third confirms without an id, and the id becomes 0 rather
  // than staying 12: a confirmed close reads each result anew, and a missing one overwrites the
  // old.
  const Showing showings[] = {
      {Variant(true), {{"donorId", Variant(12)}, {"donorName", Variant("Ada Lovelace")}}, "donorname=Ada", 12,
       "Ada Lovelace"},
      {Variant(false), {{"donorId", Variant(13)}, {"donorName", Variant("Grace")}}, "donorname=Ada Lovelace", 12,
       "Ada Lovelace"},
      {Variant(true), {{"donorName", Variant("Grace")}}, "donorname=Ada Lovelace", 0, "Grace"},
  };
  for (const Showing& s : showings) {
    SCOPED_TRACE(s.published);
    host.PageAnswers(s.answer, s.outputs);
    com::Call(adder, "Create");
    // The donor name is the last of the add-donor dialog's three stores, after the title and the
    // helper links, so back() picks it out.
    EXPECT_EQ(Stores(host.Last().stores).back(), s.published);
    EXPECT_EQ(com::Get(adder, "DonorId").ToInt32(), s.donorId);
    EXPECT_EQ(com::Get(adder, "DonorName").ToString(), s.donorName);
  }
}

// Of the controllers only the add-donor dialog asks for a right: without "donors/edit" it tells
// the user and shows nothing, in a window or as a step. The others open without asking.
TEST_F(ControllersTest, OnlyTheAddDonorDialogIsRefusedWithoutTheRight) {
  host.app->security->allowAll = false;
  Variant adder = NewController("adddonor");
  // Both ways in must make the check: Create would open a window, Load would turn the current
  // window into a step. Either one refused answers False and does not throw.
  for (bool child : {false, true}) {
    const Variant result = child ? com::Call(adder, "Load", "step") : com::Call(adder, "Create");
    EXPECT_FALSE(result.ToBool());
  }
  // One message box for each of the two attempts. The count is asserted first, because the next
  // lines index into the list.
  ASSERT_EQ(host.shell->messageBoxes.size(), 2u);
  EXPECT_EQ(host.shell->messageBoxes[0].title, "Not Authorized To Add Donor");
  EXPECT_EQ(host.shell->messageBoxes[0].message,
            "Based on your current security settings, you are not authorized to add a donor.  Contact your database "
            "administrator");
  // Two lists are needed to prove that nothing was shown: `opened` would hold a window from
  // Create, `wentTo` a page change from Load.
  EXPECT_TRUE(host.context->opened.empty());
  EXPECT_TRUE(host.dialog->wentTo.empty());
  EXPECT_TRUE(host.app->security->asked.count("donors/edit"));

  // Forgets the refused attempts, so that the empty lists checked at the end speak for the other
  // controllers alone. The right is still withheld here.
  host.app->security->asked.clear();
  host.shell->messageBoxes.clear();
  for (const char* key : {"convertentitytype", "addaction", "customizehistory"}) {
    SCOPED_TRACE(key);
    Variant dialog = NewController(key);
    // Without a group this controller would fail for a reason that has nothing to do with rights,
    // since an empty ActionGroup is refused.
    if (std::string(key) == "addaction") com::Put(dialog, "ActionGroup", "note");
    com::Call(dialog, "Create");
  }
  // The refused dialogs opened nothing, so the three windows are exactly the three keys of the
  // loop. Only "addaction" makes an action, which is why that count is one.
  EXPECT_EQ(host.context->opened.size(), 3u);
  EXPECT_EQ(host.actions->made.size(), 1u);
  EXPECT_TRUE(host.shell->messageBoxes.empty());
  EXPECT_TRUE(host.app->security->asked.empty());
}

TEST_F(ControllersTest, AMultiTypeOutsideTheTwoWordsIsRefusedBeforeAnythingShows) {
  // The comparison is exact: "group" is accepted in the table test, but "Group" with a capital and
  // the plural "groups" are not. The empty string is refused as well, so DialogType has to be set
  // before Create.
  for (const char* type : {"Group", "groups", ""}) {
    SCOPED_TRACE(type);
    host.shell->errors.clear();
    Variant dialog = NewController("getmultilist");
    com::Put(dialog, "DialogType", type);
    // A refusal is visible in two places: the caller gets a ComError, and the shell has the
    // message and code recorded. Both are checked, the second with the offending word at the end
    // of the message.
    EXPECT_THROW(com::Call(dialog, "Create"), com::ComError);
    ASSERT_EQ(host.shell->errors.size(), 1u);
    EXPECT_EQ(host.shell->errors[0].message, std::string("Multi type not permitted: ") + type);
    EXPECT_EQ(host.shell->errors[0].code, 1717);
  }
  EXPECT_TRUE(host.context->opened.empty());
}

// ---- find a donor ----

TEST_F(ControllersTest, TheFindDonorDialogPublishesElevenInputsAndPicksItsPageByTheSearchText) {
  struct Case {
    Variant search;
    const char* page;
  };
  // Only an empty or zero-length search text leads to the first page. A single blank is not
  // trimmed and counts as text, and Null is not taken for empty either, so both go to the second
  // page.
  for (const auto& c : {Case{Variant(), "..\\donor\\dialog-getdonor1.htm"}, Case{Variant(""), "..\\donor\\dialog-getdonor1.htm"},
                        Case{Variant(" "), "..\\donor\\dialog-getdonor2.htm"}, Case{Variant("Smi"), "..\\donor\\dialog-getdonor2.htm"},
                        Case{Variant::Null(), "..\\donor\\dialog-getdonor2.htm"}}) {
    // Null gets a label of its own for the trace, so that its display text is not asked for.
    SCOPED_TRACE(c.search.IsNull() ? "null" : c.search.ToDisplayString());
    Variant dialog = NewController("getdonor");
    com::Put(dialog, "SearchString", c.search);
    com::Call(dialog, "Create");
    EXPECT_EQ(host.Last().file, c.page);
  }
  Variant dialog = NewController("getdonor");
  com::Put(dialog, "Title", "Find");
  com::Put(dialog, "GetType", 3);
  com::Put(dialog, "SearchField", "city");
  // The keys differ from those of the add-donor dialog: this one reads "donor-id" and
  // "donor-name", the other "donorId" and "donorName". Only "donor-entitytype" is common to both,
  // so outputs written for one dialog cannot simply be reused for the other.
  host.PageAnswers(Variant(true), {{"donor-id", Variant(77)}, {"donor-name", Variant("Ada")}, {"donor-entitytype", Variant(2)}});
  com::Call(dialog, "Create");
  // Three properties were set; the other eight stores show a new controller's defaults, among them
  // that the advanced search is allowed but not forced. GetType appears as "search-type".
  EXPECT_EQ(Stores(host.Last().stores),
            (std::vector<std::string>{"title=Find", "heading=", "allow-new=False", "allow-advanced=True",
                                      "force-advanced=False", "description=", "filter-list=", "search-type=3",
                                      "search-field=city", "search-str=", "show-all=False"}));
  EXPECT_EQ(host.Last().width.ToInt32(), 550);
  EXPECT_EQ(com::Get(dialog, "DonorId").ToInt32(), 77);
  EXPECT_EQ(com::Get(dialog, "DonorName").ToString(), "Ada");
  EXPECT_EQ(com::Get(dialog, "EntityType").ToInt32(), 2);
}

// A cancelled find dialog reads nothing back, whatever the page left: the results stay as a new
// controller has them.
TEST_F(ControllersTest, ACancelledFindDialogReportsNoDonor) {
  // The number 1 is in the list because it does not count as a confirmation here either, the same
  // rule as for the add-donor dialog.
  for (const Variant& answer : {Variant(false), Variant(), Variant(1)}) {
    SCOPED_TRACE(answer.IsEmpty() ? "empty" : answer.ToDisplayString());
    Variant dialog = NewController("getdonor");
    host.PageAnswers(answer, {{"donor-id", Variant(77)}, {"donor-name", Variant("Ada")}, {"donor-entitytype", Variant(2)}});
    com::Call(dialog, "Create");
    EXPECT_EQ(com::Get(dialog, "DonorId").ToInt32(), 0);
    EXPECT_EQ(com::Get(dialog, "DonorName").ToString(), "");
    EXPECT_EQ(com::Get(dialog, "EntityType").ToInt32(), 0);
  }
}

TEST_F(ControllersTest, TheFindDonorDialogHasItsInputsThenCreateAndLoadThenItsResults) {
  auto finder = com::MakeObject<GetDonorDialog>();
  std::vector<std::string_view> names;
  for (const auto& member : finder->Table().members())
    if (names.empty() || names.back() != member.name) names.push_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"Title", "Heading", "Description", "AllowNew", "ForceAdvanced",
                                                  "AllowAdvanced", "ShowAll", "GetType", "FilterList", "SearchField",
                                                  "SearchString", "Create", "Load", "DonorId", "DonorName", "EntityType"}));
}

TEST_F(ControllersTest, LoadingTheFindDonorDialogWritesTheMatchingFlagsOfItsCookie) {
  struct Case {
    const char* cookie;
    bool matched, paymentMatched;
  };
  for (const auto& c : {Case{"matchedorg", true, false}, Case{"paymentmatchedorg", false, true}, Case{"other", false, false}}) {
    SCOPED_TRACE(c.cookie);
    // Puts the window back on a foreign page for each row. Otherwise the page left by the row
    // before would satisfy the check below even if Load had not moved the window.
    host.dialog->page = "parent.htm";
    Variant dialog = NewController("getdonor");
    EXPECT_TRUE(com::Call(dialog, "Load", c.cookie).ToBool());
    // Both flags are checked in each row. "paymentmatchedorg" contains "matchedorg", so a test of
    // the cookie by substring would wrongly set the first flag too.
    EXPECT_EQ(host.dialog->clipboard->Value("matchedorg").ToBool(), c.matched);
    EXPECT_EQ(host.dialog->clipboard->Value("paymentmatchedorg").ToBool(), c.paymentMatched);
    EXPECT_EQ(host.dialog->page, "..\\donor\\dialog-getdonor1.htm");
    // The restore point is filed under the cookie, so the parent's page can be brought back when
    // the step of that name closes.
    EXPECT_TRUE(host.dialog->restorePoints.count(c.cookie));
  }
}

// The find-donor page opens the add-donor dialog as its "adddonor" step; the test plays the
// user there and closes the step. A Null answer of the step counts as not added: the search
// page comes back, where the other verbs' Boolean answers fail on Null.
TEST_F(ControllersTest, ADonorAddedFromTheFindDialogBecomesThePickAndEndsTheDialog) {
  struct Case {
    const char* name;
    Variant answer;
    bool confirmed;
  };
  const Case cases[] = {{"true", Variant(true), true}, {"false", Variant(false), false}, {"null", Variant::Null(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool confirmed = c.confirmed;
    Variant finder = NewController("getdonor");
    // Declared outside the page function so that the step's controller is still there after Create
    // and its own results can be read.
    Variant adder;
    std::string pageAfterStep;
    // Starts with the value a confirmed step must not leave behind, so in that row the check fails
    // if the page function never gets as far as Close.
    bool openAfterStep = true;
    host.context->page = [&](FakeDialog& d) {
      adder = NewController("adddonor");
      com::Call(adder, "Load", "adddonor");
      EXPECT_EQ(d.page, "dialog-new1.htm");
      d.clipboard->values["donorId"] = Variant(501);
      d.clipboard->values["donorName"] = Variant("New Donor");
      d.clipboard->values["donor-entitytype"] = Variant(1);
      d.returnValue = c.answer;
      d.Close(Variant());
      // Read here and not after Create, for by then the outer dialog is over in any case and the
      // state would say nothing about the step.
      pageAfterStep = d.page;
      openAfterStep = d.isOpen;
    };
    Variant result = com::Call(finder, "Create");
    // The step's controller reads its results on its own close, by the same rule as in a window:
    // 501 when confirmed, and still 0 after False or Null.
    EXPECT_EQ(com::Get(adder, "DonorId").ToInt32(), confirmed ? 501 : 0);
    if (confirmed) {
      EXPECT_TRUE(result.ToBool());
      EXPECT_FALSE(openAfterStep) << "the whole dialog closed";
      // The page wrote only "donorId" and "donorName", the add-donor dialog's keys. That the
      // finder still reports 501 shows that its handling of the step carries the new donor over
      // into its own results.
      EXPECT_EQ(com::Get(finder, "DonorId").ToInt32(), 501);
      EXPECT_EQ(com::Get(finder, "DonorName").ToString(), "New Donor");
      EXPECT_EQ(com::Get(finder, "EntityType").ToInt32(), 1);
    } else {
      EXPECT_TRUE(openAfterStep) << "the find dialog stays open";
      EXPECT_EQ(pageAfterStep, "..\\donor\\dialog-getdonor1.htm");
      EXPECT_EQ(com::Get(finder, "DonorId").ToInt32(), 0);
    }
  }
}

// ---- actions ----

struct ActionCase {
  const char* group;
  const char* kind;
  const char* title;
  const char* actionGroup;
  // Name of the action's date property for this group. A meeting has a start, a task a due date,
  // and files and notes a creation time; the test reads the date under this name.
  const char* dateField;
  const char* page;
  // Whether the current user becomes an assignee beside the donor. It is false for tasks alone,
  // and the same rows are the ones that publish a task type, so the test uses the flag for both
  // checks.
  bool userAssigned;
};

TEST_F(ControllersTest, TheAddActionDialogPreparesTheActionOfItsGroup) {
  // The group is matched without regard to case, and several words lead to the same kind:
  // "appointment", "Meeting" and "EVENT" all make an event whose Group is "Meeting", and "task"
  // and "Follow-up" both make a task. A file is the one kind that starts without a title.
  const ActionCase cases[] = {
      {"appointment", "Event", "New meeting", "Meeting", "StartTime", "dialog-appointment.htm", true},
      {"Meeting", "Event", "New meeting", "Meeting", "StartTime", "dialog-appointment.htm", true},
      {"EVENT", "Event", "New meeting", "Meeting", "StartTime", "dialog-appointment.htm", true},
      {"file", "File", "", "File", "CreatedTime", "dialog-file.htm", true},
      {"note", "Note", "New note", "Note", "CreatedTime", "dialog-note.htm", true},
      {"task", "Task", "New Task", "Task", "DueTime", "dialog-followup.htm", false},
      {"Follow-up", "Task", "New Task", "Task", "DueTime", "dialog-followup.htm", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    host.actions->made.clear();
    Variant dialog = NewController("addaction");
    com::Put(dialog, "ActionGroup", c.group);
    com::Put(dialog, "Title", "T");
    com::Put(dialog, "DonorId", 31);
    com::Put(dialog, "GrantId", 4);
    host.PageAnswers(Variant(true), {{"actionid", Variant("88")}});
    EXPECT_TRUE(com::Call(dialog, "Create").ToBool());
    ASSERT_EQ(host.actions->made.size(), 1u);
    Bag& action = *host.actions->made[0];
    EXPECT_EQ(action.Get("Kind").ToString(), c.kind);
    EXPECT_EQ(action.Get("Title").ToString(), c.title);
    EXPECT_EQ(action.Get("Group").ToString(), c.actionGroup);
    EXPECT_EQ(action.Get(c.dateField).ToDate().days, 0.0) << "the zero date without a day";
    EXPECT_EQ(action.Get("GrantId").ToInt32(), 4);
    // A payment that was not given stays Empty and does not turn into 0, so it can be told apart
    // from a real number.
    EXPECT_TRUE(action.Get("PaymentId").IsEmpty());
    // The order matters: the user, number 7 on the fake host, comes first and the donor after. The
    // suffix separates the two kinds, as their numbers may coincide.
    EXPECT_EQ(AssigneesOf(action), c.userAssigned ? (std::vector<std::string>{"7:user", "31:donor"})
                                                  : (std::vector<std::string>{"31:donor"}));
    const Opened& o = host.Last();
    EXPECT_EQ(o.file, c.page);
    EXPECT_EQ(o.saw.count("tasktype"), c.userAssigned ? 0u : 1u);
    if (!c.userAssigned) {
      EXPECT_EQ(o.saw.at("tasktype").ToString(), "donor");
    }
    EXPECT_FALSE(o.saw.at("editing").ToBool());
    // The page gets the group as the caller spelled it, for example "appointment", while the
    // action itself carries the table's word "Meeting". The two values are not interchangeable.
    EXPECT_EQ(o.saw.at("actiongroup").ToString(), c.group);
    EXPECT_EQ(Stores(o.stores).front(), std::string("actiongroup=") + c.group);
    EXPECT_EQ(com::Get(dialog, "ActionId").ToInt32(), 88);
  }
}

TEST_F(ControllersTest, TheActionTimeIsTheDayAtTheTimeGivenOrEightInTheMorning) {
  double march5 = 0, nine30 = 0;
  ASSERT_TRUE(com::DateFromParts({2010, 3, 5, 0, 0, 0}, march5));
  // A time of day is a date on 30 December 1899, the zero day, so only the fraction is left: 9:30
  // is 9.5 / 24, about 0.396. Adding that to a whole day gives the moment on that day.
  ASSERT_TRUE(com::DateFromParts({1899, 12, 30, 9, 30, 0}, nine30));
  struct Case {
    Variant onDate, onTime;
    double expected;
  };
  // In the first row the day comes with a time of its own, 0.75 or 18:00. It is cut off, and the
  // default of eight o'clock, 8 / 24, is used. In the last row there is a time but no day, and the
  // result is the plain zero date, not 9:30 on the zero day.
  const Case cases[] = {
      {Variant(com::Date{march5 + 0.75}), Variant(), march5 + 8.0 / 24},
      {Variant(com::Date{march5}), Variant(com::Date{nine30}), march5 + 9.5 / 24},
      {Variant(), Variant(com::Date{nine30}), 0.0},
  };
  for (const auto& c : cases) {
    host.actions->made.clear();
    Variant dialog = NewController("addaction");
    com::Put(dialog, "ActionGroup", "task");
    com::Put(dialog, "OnDate", c.onDate);
    com::Put(dialog, "OnTime", c.onTime);
    com::Call(dialog, "Create");
    // Dates are fractions of a day in floating point, so they are compared with a tolerance; 1e-9
    // of a day is less than a tenth of a millisecond.
    EXPECT_NEAR(host.actions->made.at(0)->Get("DueTime").ToDate().days, c.expected, 1e-9);
  }
}

TEST_F(ControllersTest, AnActionGroupOutsideTheTableOrADonorOfZeroShowsNothing) {
  // "Mailing" is refused here although the edit dialog accepts it: such a note is made by
  // recording a mailing, not by adding an action.
  for (const char* group : {"", "Mailing", "call"}) {
    SCOPED_TRACE(group);
    host.shell->errors.clear();
    Variant dialog = NewController("addaction");
    com::Put(dialog, "ActionGroup", group);
    EXPECT_THROW(com::Call(dialog, "Create"), com::ComError);
    ASSERT_EQ(host.shell->errors.size(), 1u);
    EXPECT_EQ(host.shell->errors[0].message, std::string("Action group not permitted: ") + group);
    EXPECT_EQ(host.shell->errors[0].code, 1717);
  }
  Variant dialog = NewController("addaction");
  com::Put(dialog, "ActionGroup", "note");
  // The zero has to be put explicitly. A DonorId that was not set does no harm, as the test of the
  // action times creates its tasks without one.
  com::Put(dialog, "DonorId", 0);
  // Caught by hand because the description is checked as well, and EXPECT_THROW gives no access to
  // it. If nothing is thrown, FAIL ends the test at once.
  try {
    com::Call(dialog, "Create");
    FAIL() << "a donor of 0 was assigned";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "The EntityId for this Assignee is invalid: 0");
  }
  EXPECT_TRUE(host.context->opened.empty());
}

// The action page opens a donor picker as its "attachdonor" step; the picked donor is added
// once, and the window goes back to the action's page.
TEST_F(ControllersTest, ADonorAttachedFromTheActionPageIsAddedOnce) {
  struct Case {
    std::int32_t picked;
    Variant returned;
    std::vector<std::string> assignees;
  };
  // An assignee is recognised by number and kind together. Donor 31 is already listed and is not
  // added again, while donor 7 is added although user 7 is there. The remaining rows pick a new
  // donor, 55, and vary only the answer.
  const Case cases[] = {
      {31, Variant(true), {"7:user", "31:donor"}},           // already a donor assignee
      {7, Variant(true), {"7:user", "31:donor", "7:donor"}},  // the user's id is not the donor
      {55, Variant(true), {"7:user", "31:donor", "55:donor"}},
      {55, Variant(std::int32_t{-1}), {"7:user", "31:donor", "55:donor"}},
      {55, Variant(false), {"7:user", "31:donor"}},
      {55, Variant(std::int32_t{1}), {"7:user", "31:donor"}},  // true only as True or -1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picked);
    host.actions->made.clear();
    Variant dialog = NewController("addaction");
    com::Put(dialog, "ActionGroup", "note");
    com::Put(dialog, "Title", "Call back");
    com::Put(dialog, "DonorId", 31);
    const Attached attached = CreateAndAttach(dialog, c.picked, c.returned);
    EXPECT_TRUE(attached.stayedOpen);
    // Whatever the answer, the last page change must lead from the picker back to the note.
    EXPECT_EQ(host.dialog->wentTo.back(), "dialog-note.htm");
    EXPECT_EQ(AssigneesOf(*host.actions->made.at(0)), c.assignees);
    // The title, the heading and the group are published again so that the note's page finds its
    // inputs after the picker used the same clipboard, with the same names for title and heading.
    EXPECT_EQ(attached.republished, (std::vector<std::string>{"title=Call back", "heading=", "actiongroup=note"}));
  }
}

TEST_F(ControllersTest, TheEditActionDialogOpensTheSavedActionOnItsGroupsPage) {
  struct Case {
    const char* group;
    const char* page;
  };
  // The words accepted here are not those of the add dialog. "Mailing" has a page for editing,
  // while "appointment", accepted when adding, is refused further down. Case is ignored here too.
  for (const auto& c : {Case{"Meeting", "dialog-appointment.htm"}, Case{"event", "dialog-appointment.htm"},
                        Case{"File", "dialog-file.htm"}, Case{"Note", "dialog-note.htm"},
                        Case{"Task", "dialog-followup.htm"}, Case{"follow-up", "dialog-followup.htm"},
                        Case{"Mailing", "dialog-mailing-record.htm"}}) {
    SCOPED_TRACE(c.group);
    auto saved = NewAction("Saved");
    saved->Field("Group") = Variant(c.group);
    // The controller is given nothing but the number, so the action has to be waiting under it
    // before Create looks it up. Each row replaces the one before.
    host.actions->saved[12] = saved;
    Variant dialog = NewController("editaction");
    com::Put(dialog, "ActionId", 12);
    com::Put(dialog, "Title", "Edit");
    com::Call(dialog, "Create");
    const Opened& o = host.Last();
    EXPECT_EQ(o.file, c.page);
    EXPECT_EQ(Stores(o.stores), (std::vector<std::string>{"actionid=12", "title=Edit", "heading=", "action=&ref", "editing=True"}));
    // The stores show just "&ref" for the action, so its identity is checked here: the page must
    // get the saved object itself, not a copy, or its changes would be lost.
    EXPECT_EQ(o.saw.at("action").ToDispatch().get(), static_cast<com::IDispatch*>(saved.get()));
  }
  auto saved = NewAction("Saved");
  saved->Field("Group") = Variant("appointment");
  host.actions->saved[13] = saved;
  Variant dialog = NewController("editaction");
  com::Put(dialog, "ActionId", 13);
  EXPECT_THROW(com::Call(dialog, "Create"), com::ComError);
  EXPECT_EQ(host.shell->errors.back().message, "Action group not permitted: appointment");
}

// A donor attached while a saved action is edited: the window goes back to the page of the
// action's group (not of a new action's), with the action's id published again.
TEST_F(ControllersTest, ADonorAttachedWhileEditingReturnsToTheGroupsPage) {
  struct Case {
    Variant returned;
    std::vector<std::string> assignees;
  };
  for (const auto& c : {Case{Variant(true), {"31:donor", "55:donor"}}, Case{Variant(false), {"31:donor"}}}) {
    auto saved = NewAction("Saved");
    saved->Field("Group") = Variant("Mailing");
    // The saved action starts with donor 31 as its one assignee. Editing does not add the current
    // user, so the expected lists have no "7:user", unlike those of a new action.
    com::Call(saved->Get("Assignees"), "Add", Variant(NewAssigneeBag(31, false)));
    host.actions->saved[12] = saved;
    Variant dialog = NewController("editaction");
    com::Put(dialog, "ActionId", 12);
    com::Put(dialog, "Title", "Edit");
    const Attached attached = CreateAndAttach(dialog, 55, c.returned);
    EXPECT_TRUE(attached.stayedOpen);
    EXPECT_EQ(host.dialog->wentTo.back(), "dialog-mailing-record.htm");
    EXPECT_EQ(AssigneesOf(*saved), c.assignees);
    // The last store is the action's number where a new action has its group, because a saved
    // action is found again by its number.
    EXPECT_EQ(attached.republished, (std::vector<std::string>{"title=Edit", "heading=", "actionid=12"}));
  }
}

TEST_F(ControllersTest, TheFollowUpsDialogNeedsADonorOrADayAndShowsItselfAgainAfterItsSteps) {
  double day = 0;
  ASSERT_TRUE(com::DateFromParts({2024, 6, 1, 0, 0, 0}, day));
  struct Case {
    Variant donor, onDate;
    bool opens;
  };
  // One of the two inputs is enough, whichever it is. Only with both Empty does Create throw, and
  // then no window has been opened.
  for (const auto& c : {Case{Variant(4), Variant(), true}, Case{Variant(), Variant(com::Date{day}), true},
                        Case{Variant(), Variant(), false}}) {
    host.context->opened.clear();
    host.shell->errors.clear();
    Variant dialog = NewController("followups");
    com::Put(dialog, "DonorId", c.donor);
    if (!c.onDate.IsEmpty()) com::Put(dialog, "OnDate", c.onDate);
    if (c.opens) {
      com::Call(dialog, "Create");
      ASSERT_EQ(host.context->opened.size(), 1u);
      EXPECT_EQ(host.Last().file, "dialog-followups.htm");
    } else {
      EXPECT_THROW(com::Call(dialog, "Create"), com::ComError);
      EXPECT_TRUE(host.context->opened.empty());
      EXPECT_EQ(host.shell->errors.at(0).message, "You must provide either a DonorId or an OnDate");
    }
  }
  // Its add-action step closes, confirmed or not: the follow-ups page comes back, window open.
  for (bool confirmed : {true, false}) {
    Variant dialog = NewController("followups");
    com::Put(dialog, "DonorId", 4);
    // Starts as false, so the test also fails if the page function does not run at all.
    bool stayedOpen = false;
    host.context->page = [&](FakeDialog& d) {
      Variant step = NewController("addaction");
      // The step is loaded like a real one and needs a valid group, or its Load would be refused
      // before there is anything to close.
      com::Put(step, "ActionGroup", "task");
      com::Call(step, "Load", "addaction");
      d.returnValue = Variant(confirmed);
      d.Close(Variant());
      stayedOpen = d.isOpen;
    };
    com::Call(dialog, "Create");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(host.dialog->wentTo.back(), "dialog-followups.htm");
  }
}

TEST_F(ControllersTest, AStepWhoseCookieTheParentDoesNotKnowClosesTheWholeWindow) {
  Variant dialog = NewController("followups");
  com::Put(dialog, "DonorId", 4);
  bool stayedOpen = true;
  host.context->page = [&](FakeDialog& d) {
    // The cookie "sometask" means nothing to the follow-ups dialog, so there is no page to return
    // to and Close ends the window. With "addaction" in the test above, the same kind of Close
    // only ends the step.
    Variant step = NewController("gettasktype");
    com::Call(step, "Load", "sometask");
    d.Close(Variant());
    stayedOpen = d.isOpen;
  };
  com::Call(dialog, "Create");
  EXPECT_FALSE(stayedOpen);
}

// ---- recording a mailing ----

com::ComPtr<Bag> Mailing(std::vector<std::tuple<bool, bool, std::int32_t>> items) {
  // Builds a mailing from (visible, active, id) triples, in that order. SourceId and SourceType
  // reach the page as the list's id and type, Name as its name and the template's Content as the
  // text, so emptying one of these fields is how a test makes the mailing incomplete.
  auto process = com::MakeObject<Bag>();
  process->Field("SourceId") = Variant(3);
  process->Field("SourceType") = Variant(2);
  process->Field("Name") = Variant("Spring appeal");
  auto templ = com::MakeObject<Bag>();
  templ->Field("Content") = Variant("Dear friend");
  process->Field("Template") = Variant(templ);
  std::vector<Variant> list;
  for (auto [visible, active, id] : items) {
    auto item = com::MakeObject<Bag>();
    item->Field("Visible") = Variant(visible);
    item->Field("Active") = Variant(active);
    // What the number refers to depends on the mailing: a donor in an ordinary one, a payment in a
    // gift mailing.
    item->Field("FKEntityId") = Variant(id);
    list.emplace_back(item);
  }
  // The fake assignee list serves here simply as a collection that can be walked through; the
  // items in it are not assignees.
  auto assignees = com::MakeObject<FakeAssignees>();
  assignees->items = list;
  process->Field("Items") = Variant(assignees);
  return process;
}

TEST_F(ControllersTest, ARecordedMailingIsANoteForTheUserAndEachSelectedRecipient) {
  Variant dialog = NewController("recordmailing");
  // An item counts as selected only if it is both visible and active, so of the four just 21 and
  // 24 remain.
  com::PutRef(dialog, "MailingProcess", Variant(Mailing({{true, true, 21}, {false, true, 22}, {true, false, 23}, {true, true, 24}})));
  com::Call(dialog, "Create");
  const Opened& o = host.Last();
  EXPECT_EQ(o.file, "dialog-mailing-record.htm");
  EXPECT_EQ(Stores(o.stores), (std::vector<std::string>{"list-id=3", "list-type=2", "template-text=Dear friend",
                                                       "list-name=Spring appeal", "action=&ref"}));
  ASSERT_EQ(host.actions->made.size(), 1u);
  Bag& note = *host.actions->made[0];
  EXPECT_EQ(note.Get("Kind").ToString(), "Note");
  EXPECT_EQ(note.Get("Group").ToString(), "Mailing");
  EXPECT_EQ(note.Get("Reference").ToString(), "Dear friend");
  // Day 40000 falls in July 2009, so this checks that the note bears a real date and not the zero
  // date that an added action gets when no day is given.
  EXPECT_GT(note.Get("CreatedTime").ToDate().days, 40000);
  EXPECT_EQ(AssigneesOf(note), (std::vector<std::string>{"7:user", "21:donor", "24:donor"}));
}

// A gift mailing's items are payments: the note goes to each payment's donor, once.
TEST_F(ControllersTest, AGiftMailingIsRecordedForTheDonorsOfItsGifts) {
  auto process = Mailing({{true, true, 501}, {true, true, 502}, {true, true, 503}, {true, false, 504}});
  // One entry for each item above, matched by position, so the two lists must stay the same
  // length. Payments 501 and 503 belong to the same donor, 31, who must appear once. Donor 33
  // hangs on the inactive payment 504 and must not appear at all.
  const char* donors[] = {"31", "32", "31", "33"};
  int i = 0;
  com::ForEach(process->Get("Items"), [&](const Variant& item) {
    // Info is the only thing that sets these items apart from those of an ordinary mailing. It
    // holds the donor's number as text, and "31" has to end up as the assignee 31.
    dynamic_cast<Bag*>(item.RawDispatch())->Field("Info") = Variant(std::string(donors[i++]));
  });
  Variant dialog = NewController("recordmailing");
  com::PutRef(dialog, "MailingProcess", Variant(process));
  com::Call(dialog, "Create");
  ASSERT_EQ(host.actions->made.size(), 1u);
  EXPECT_EQ(AssigneesOf(*host.actions->made[0]), (std::vector<std::string>{"7:user", "31:donor", "32:donor"}));
}

TEST_F(ControllersTest, AMailingWithoutItsListOrTemplateIsRefused) {
  struct Case {
    // The field that is emptied, and below it the name the message uses for it. They differ: an
    // empty SourceId is reported as a missing ListId.
    const char* member;
    const char* property;
    bool templateGone;  // the list is refused before the template is read
  };
  for (const auto& c : {Case{"SourceId", "ListId", false}, Case{"SourceType", "ListType", false},
                        Case{"SourceId", "ListId", true}, Case{"Content", "TemplateText", false}}) {
    SCOPED_TRACE(c.property);
    host.shell->errors.clear();
    auto process = Mailing({{true, true, 21}});
    // Content sits on the template and the other fields on the mailing itself, so the two are
    // emptied in different places.
    if (std::string(c.member) == "Content")
      dynamic_cast<Bag*>(process->Get("Template").RawDispatch())->Field("Content") = Variant();
    else process->Field(c.member) = Variant();
    // With the list's id and the template both missing, the message must still name ListId.
    // Reading the template before checking the list would fail here with a different error.
    if (c.templateGone) process->Field("Template") = Variant();
    Variant dialog = NewController("recordmailing");
    com::PutRef(dialog, "MailingProcess", Variant(process));
    EXPECT_THROW(com::Call(dialog, "Create"), com::ComError);
    EXPECT_EQ(host.shell->errors.at(0).message,
              std::string("The ") + c.property + " parameter must be specified before creating the dialog");
  }
  EXPECT_TRUE(host.context->opened.empty());
}

// ---- the e-mail service's password ----

TEST_F(ControllersTest, TheServicePasswordLeavesTheClipboardAsSoonAsItIsRead) {
  // Covers the four combinations of window or step, confirmed or cancelled, since the values have
  // to leave the clipboard on each of these paths.
  for (bool child : {false, true}) {
    for (bool confirmed : {true, false}) {
      SCOPED_TRACE(std::string(child ? "step" : "window") + (confirmed ? " confirmed" : " cancelled"));
      host.shell->traces.clear();
      Variant dialog = NewController("emailservicepassword");
      com::Put(dialog, "String1", "account");
      com::Put(dialog, "String2", "old-secret");
      // Plays the user for both ways of showing the page. It first checks that the value put in
      // was published, then types over both fields and sets the answer, but leaves the closing to
      // the caller, because a step must be closed explicitly.
      auto play = [&](FakeDialog& d) {
        EXPECT_EQ(d.clipboard->Value("string2").ToString(), "old-secret");
        d.clipboard->values["string1"] = Variant("me@example.org");
        d.clipboard->values["string2"] = Variant("s3cret!");
        d.returnValue = Variant(confirmed);
      };
      if (child) {
        // A settings dialog of its own window opens the password page as a step.
        Variant parent = NewController("customizehistory");
        host.context->page = [&](FakeDialog& d) {
          com::Call(dialog, "Load", "password");
          EXPECT_EQ(d.page, "dialog-emailservice-password.htm");
          play(d);
          d.Close(Variant());
          // Checked inside the page function, right after the step's Close. A check after the
          // outer Create would not do, because the clipboard is emptied at the end of a dialog
          // anyway.
          EXPECT_TRUE(d.clipboard->Value("string2").IsEmpty()) << "gone before the step's opener runs on";
          d.returnValue = Variant();
        };
        com::Call(parent, "Create");
      } else {
        host.context->page = play;
        com::Call(dialog, "Create");
      }
      EXPECT_TRUE(host.dialog->clipboard->Value("string1").IsEmpty());
      EXPECT_TRUE(host.dialog->clipboard->Value("string2").IsEmpty());
      // A cancelled page leaves the value that was put in, not an empty one, and what was typed is
      // dropped.
      EXPECT_EQ(com::Get(dialog, "String2").ToString(), confirmed ? "s3cret!" : "old-secret");
      // What was typed must not turn up in a trace message either, whether the dialog was
      // confirmed or not.
      for (const auto& t : host.shell->traces) EXPECT_EQ(t.message.find("s3cret"), std::string::npos);
    }
  }
}

// A caller's start page replaces the account page when it is one of this module's pages; a path,
// an address or another kind of file is refused before anything shows.
TEST_F(ControllersTest, TheServicePasswordShowsACallersStartPageOfThisModuleOnly) {
  Variant dialog = NewController("emailservicepassword");
  com::Put(dialog, "Startpage", "dialog-emailservice-lists.htm");
  // The answer plays no part here; the test looks only at which page was opened.
  host.PageAnswers(Variant(false));
  com::Call(dialog, "Create");
  EXPECT_EQ(host.Last().file, "dialog-emailservice-lists.htm");
  // One example for each kind of refusal: a path out of the module, a full address, a file that is
  // not a page, and a name with a blank in it.
  for (const char* page : {"../provider/settings.htm", "http://example.org/a.htm", "dialog.js", "a b.htm"}) {
    SCOPED_TRACE(page);
    // The first part of the test has already opened a window, so the count is compared with its
    // value before the attempt and not with zero.
    const std::size_t shown = host.context->opened.size();
    com::Put(dialog, "Startpage", page);
    EXPECT_THROW(com::Call(dialog, "Create"), com::ComError);
    EXPECT_EQ(host.context->opened.size(), shown);
  }
}

}  // namespace
}  // namespace donors::testing
