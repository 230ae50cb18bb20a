// The memberships module's dialogs and workflow verbs on the events records' test host (a real
// document) with the host double's dialog: every controller from its key with its page, size
// and inputs as it opens and its answers after True, the answers kept after anything else, the
// type checks of the object inputs, the add dialog's choice of page, the level's benefits handed
// to the page as the opener's own; the verbs' addresses, request checks, locks and dialogs, and
// the activation of a membership with the donor's active one made inactive in one transaction.
#include <functional>
#include <string>
#include <vector>

#include "com/collection.h"
#include "com/error.h"
#include "com/late.h"
#include "host/FakeDialog.h"
#include "mailinglists/FieldItems.h"
#include "memberships/Levels.h"
#include "memberships/ListManage.h"
#include "memberships/Membership.h"
#include "memberships/MembershipsManage.h"
#include "memberships_fixture.h"
#include "mshipsmodule/Dialogs.h"
#include "mshipsmodule/Services.h"
#include "mshipsmodule/Workflow.h"
#include "modkit/DialogController.h"
#include "procedures/accessors.h"
#include "testing/faulty_document.h"
#include "testing/slot_order.h"

namespace memberships::testing {
namespace {

using com::Variant;
using hostdouble::FakeDialog;
using hostdouble::FakeModuleContext;

class DialogsTest : public MembershipsDb {
 protected:
  void SetUp() override {
    MembershipsDb::SetUp();
    app->Child("Shell")->Set("Dialog", Variant(static_cast<com::IDispatch*>(dialog.get())));
    app->Child("Shell")->On("Navigate", [this](std::span<Variant> a) {
      navigated.push_back(a[0].Deref().ToString() + (a.size() > 1 && !a[1].Deref().IsMissing() ? " ignore" : ""));
      return Variant();
    });
    app->Child("Modules")->Set("memberships", Variant(static_cast<com::IDispatch*>(services.get())));
    // The donors module's donor: its memberships as the search lists them, a member already (a
    // first membership then leaves the donor unsaved).
    app->Child("Modules")->Child("donor")->Child("DonorManage")->On("GetDonor", [](std::span<Variant> a) {
      auto d = com::MakeObject<Fake>("Donor");
      d->Set("MemberSince", Variant(com::Date{1.0}));
      memberships::cMembershipsCriteria criteria;
      criteria.Field("FKDonorId") = Variant(a[0].Deref().ToInt32());
      d->Set("Memberships", Variant(memberships::MembershipsManage::Search(criteria).get()));
      return Variant(static_cast<com::IDispatch*>(d.get()));
    });
    context->dialog = dialog;
    dialog->clipboard->logStores = true;
    benivo::modQuorvane::SetModuleContext(context);
  }
  void TearDown() override {
    dialog->handler.reset();
    benivo::modQuorvane::SetModuleContext(nullptr);
    MembershipsDb::TearDown();
  }
  Variant New(const std::string& key) {
    Variant k(key);
    return com::Call(Variant(factory.get()), "NewDialog", com::Ref(k));
  }
  std::vector<std::string> Stores() const { return dialog->clipboard->LogText(); }
  // The page writes `answers` and closes with `result`.
  void Page(std::vector<std::pair<std::string, Variant>> answers, bool result) { context->Answer(std::move(answers), result, &seen); }
  Variant Obj(com::IDispatch* d) { return Variant(d); }

  com::ComPtr<FakeDialog> dialog = com::MakeObject<FakeDialog>();
  com::ComPtr<FakeModuleContext> context = com::MakeObject<FakeModuleContext>();
  com::ComPtr<Dialogs> factory = com::MakeObject<Dialogs>();
  com::ComPtr<Services> services = com::MakeObject<Services>();
  std::vector<std::string> seen, navigated;
};

TEST_F(DialogsTest, EveryControllerOpensItsPageWithItsInputsAndReadsItsAnswers) {
  const std::int32_t donor = InsertDonor("Ada");
  auto membership = manage->GetNewMembership(Variant(donor));
  auto programs = com::MakeObject<cPrograms>();
  auto items = com::MakeObject<com::Collection>();
  auto entries = com::MakeObject<donors::mailinglists::cFieldItems>();
  struct Case {
    const char* key;
    std::function<void(const Variant&)> set;
    const char* page;
    std::int32_t width, height;
    std::vector<std::string> stores;
    std::vector<std::pair<std::string, Variant>> answers;
    // Read back after True: what the page wrote, or else what the clipboard still holds.
    std::vector<std::pair<const char*, std::string>> expected;
  };
  const Case cases[] = {
      {" AddMembership ", [&](const Variant& d) { com::Put(d, "Title", "Add a Membership"); com::PutRef(d, "MembershipInfo", membership); },
       "dialog-new-membership2.htm", 550, 468, {"title=Add a Membership", "heading=Empty", "description=Empty", "MembershipInfo&object"},
       {}, {}},
      {"deletemembership", [](const Variant& d) { com::Put(d, "MembershipId", "9"); }, "dialog-delete-membership.htm", 550, 468,
       {"title=Empty", "heading=Empty", "description=Empty", "membershipid=9"}, {}, {}},
      {"activatemembership", [&](const Variant& d) { com::PutRef(d, "ActivatingMembership", membership); },
       "dialog-activate-membership.htm", 550, 468,
       {"title=Empty", "heading=Empty", "action=Empty", "deactivatingmembership&Nothing", "activatingmembership&object"},
       {{"activestatusid", Variant("1")}, {"inactivedate", Variant("3/1/2027")}},
       {{"ActiveStatusId", "1"}, {"InactiveStatusId", "0"}, {"InactiveDate", "3/1/2027"}}},
      {"editmembershipstatus",
       [&](const Variant& d) {
         com::Put(d, "Value", "Lapsed");
         com::Put(d, "StatusType", "3");
         com::PutRef(d, "FieldItems", Obj(entries.get()));
         com::Put(d, "EditId", 4);
       },
       "dialog-edit-membership-status.htm", 600, 200,
       {"title=Empty", "heading=Empty", "value=Lapsed", "description=", "visible=False", "statustype=3", "protected=False",
        "action=Empty", "fielditems&object", "editid=4"},
       {{"value", Variant("Gone")}, {"visible", Variant(true)}},
       {{"Value", "Gone"}, {"Description", ""}, {"Visible", "True"}, {"StatusType", "3"}}},
      {"editmembershipbenefit", [&](const Variant& d) { com::Put(d, "Cost", "2.5"); }, "dialog-edit-membership-benefit.htm", 600,
       200,
       {"title=Empty", "heading=Empty", "value=", "description=", "visible=False", "cost=2.5", "protected=False", "action=Empty",
        "fielditems&Nothing", "editid=0"},
       {{"value", Variant("Mug")}, {"cost", Variant(12.34567)}}, {{"Value", "Mug"}, {"Cost", "12.3457"}}},
      // A new entry whose page writes only its name: the other answers are empty, False and 0.
      {"editmembershipbenefit", [](const Variant&) {}, "dialog-edit-membership-benefit.htm", 600, 200,
       {"title=Empty", "heading=Empty", "value=", "description=", "visible=False", "cost=0", "protected=False", "action=Empty",
        "fielditems&Nothing", "editid=0"},
       {{"value", Variant("Mug")}}, {{"Value", "Mug"}, {"Description", ""}, {"Visible", "False"}, {"Cost", "0"}}},
      {"editmembershipprogram",
       [&](const Variant& d) {
         com::Put(d, "FKFund", 2);
         com::PutRef(d, "FieldItems", Obj(programs.get()));
       },
       "dialog-edit-membership-program.htm", 600, 225,
       {"title=Empty", "heading=Empty", "value=", "description=", "visible=False", "fkfund=2", "fkcampaign=0", "fkappeal=0",
        "protected=False", "action=Empty", "fielditems&object", "editid=0"},
       {{"value", Variant("Annual")}, {"FKCampaign", Variant("7")}},
       {{"Value", "Annual"}, {"FKFund", "2"}, {"FKCampaign", "7"}, {"FKAppeal", "0"}}},
      {"editmembershiplevel", [](const Variant& d) { com::Put(d, "Dues", "100"); }, "dialog-edit-membership-level.htm", 550, 468,
       {"title=Empty", "heading=Empty", "value=", "fkprogram=0", "dues=100", "units=0", "duration=0", "start=0", "description=",
        "visible=False", "protected=False", "action=Empty", "levels&Nothing", "benefits&Nothing", "editid=0"},
       {{"value", Variant("Gold")}, {"FKProgram", Variant("3")}, {"Units", Variant("1")}, {"Duration", Variant("4")}},
       {{"Value", "Gold"}, {"FKProgram", "3"}, {"Dues", "100"}, {"Units", "1"}, {"Duration", "4"}, {"Start", "0"}}},
      {"customizemembershipdetails", [&](const Variant& d) { com::PutRef(d, "Settings", Obj(items.get())); },
       "dialog-customize-membership-details.htm", 550, 468, {"title=Empty", "heading=Empty", "settings&object"}, {}, {}},
      {"selectmembership", [](const Variant& d) { com::Put(d, "DonorId", "12"); }, "../memberships/dialog-select-membership.htm",
       550, 468, {"title=Empty", "heading=Empty", "description=Empty", "donorid=12"}, {{"membershipid", Variant("7")}},
       {{"MembershipId", "7"}}},
      {"FINDMEMBERSHIP", [](const Variant& d) { com::Put(d, "NextPage", "next.htm"); }, "dialog-membership-find.htm", 550, 468,
       {"title=Empty", "heading=Empty", "description=Empty", "navigateurl=Empty", "nextpage=next.htm"},
       {{"membershipid", Variant("0042")}}, {{"MembershipId", "0042"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    context->Clear();
    Page(c.answers, true);
    const Variant d = New(c.key);
    ASSERT_TRUE(d.IsObject());
    c.set(d);
    EXPECT_TRUE(modkit::IsTrueReturn(com::Call(d, "Create")));
    EXPECT_EQ(context->OneWindow(), std::string(c.page) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(seen, c.stores);
    for (const auto& [property, value] : c.expected) EXPECT_EQ(com::Get(d, property).ToDisplayString(), value) << property;
  }
}

TEST_F(DialogsTest, ACancelledDialogKeepsWhatTheOpenerSet) {
  Page({{"value", Variant("Other")}, {"statustype", Variant("2")}, {"membershipid", Variant("5")}}, false);
  const Variant status = New("editmembershipstatus");
  com::Put(status, "Value", "Lapsed");
  com::Put(status, "StatusType", 3);
  EXPECT_FALSE(modkit::IsTrueReturn(com::Call(status, "Create")));
  EXPECT_EQ(com::Get(status, "Value").ToDisplayString(), "Lapsed");
  EXPECT_EQ(com::Get(status, "StatusType").ToInt32(), 3);
  context->Clear();
  Page({{"value", Variant("Other")}, {"visible", Variant(false)}, {"FKFund", Variant("5")}, {"FKAppeal", Variant("6")}}, false);
  const Variant program = New("editmembershipprogram");
  com::Put(program, "value", "Annual");
  com::Put(program, "Visible", true);
  com::Put(program, "FKFund", 2);
  EXPECT_FALSE(modkit::IsTrueReturn(com::Call(program, "Create")));
  for (const auto& [property, kept] : {std::pair{"value", "Annual"}, {"Visible", "True"}, {"FKFund", "2"}, {"FKAppeal", "0"}})
    EXPECT_EQ(com::Get(program, property).ToDisplayString(), kept) << property;
  context->Clear();
  Page({{"value", Variant("Other")}, {"description", Variant("New")}, {"visible", Variant(true)}, {"cost", Variant("9")}},
       false);
  const Variant benefit = New("editmembershipbenefit");
  com::Put(benefit, "value", "Mug");
  com::Put(benefit, "Description", "Blue");
  com::Put(benefit, "Cost", "2.5");
  EXPECT_FALSE(modkit::IsTrueReturn(com::Call(benefit, "Create")));
  for (const auto& [property, kept] :
       {std::pair{"value", "Mug"}, {"Description", "Blue"}, {"Visible", "False"}, {"Cost", "2.5"}})
    EXPECT_EQ(com::Get(benefit, property).ToDisplayString(), kept) << property;
  const Variant select = New("selectmembership"), find = New("findmembership"), activate = New("activatemembership");
  com::Put(select, "DonorId", 1);
  com::Call(select, "Create");
  EXPECT_EQ(com::Get(select, "MembershipId").ToInt32(), 0);
  com::Call(find, "Create");
  EXPECT_TRUE(com::Get(find, "MembershipId").IsEmpty());
  com::Call(activate, "Create");
  EXPECT_EQ(com::Get(activate, "ActiveStatusId").ToInt32(), 0);
  EXPECT_TRUE(com::Get(activate, "InactiveDate").IsEmpty());
}

// An entry's page that wrote only the name: the other answers read as empty text, False and 0.
TEST_F(DialogsTest, AnEntryPageThatWroteOnlyTheNameLeavesTheOtherAnswersEmpty) {
  const struct {
    const char* key;
    std::vector<const char*> numbers;  // the entry's own fields besides the description and visibility
  } cases[] = {
      {"editmembershipstatus", {"StatusType"}},
      {"editmembershipbenefit", {"Cost"}},
      {"editmembershipprogram", {"FKFund", "FKCampaign", "FKAppeal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    context->Clear();
    Page({{"value", Variant("Renamed")}}, true);
    const Variant d = New(c.key);
    EXPECT_TRUE(modkit::IsTrueReturn(com::Call(d, "Create")));
    EXPECT_EQ(com::Get(d, "value").ToDisplayString(), "Renamed");
    EXPECT_TRUE(com::Get(d, "Description").IsString());
    EXPECT_EQ(com::Get(d, "Description").ToDisplayString(), "");
    EXPECT_EQ(com::Get(d, "Visible").ToBool(), false);
    for (const char* property : c.numbers) EXPECT_EQ(com::Get(d, property).ToDouble(), 0.0) << property;
  }
}

// An entry's answers as the page left them in the clipboard: a key it did not write keeps what
// the opener handed over, a text it wrote converts as written, and "" for a number or a flag
// does not convert and fails the closing.
TEST_F(DialogsTest, AnEntrysAnswersAreReadAsThePageLeftThem) {
  context->Clear();
  Page({{"value", Variant("Mug")}, {"description", Variant("")}}, true);
  const Variant benefit = New("editmembershipbenefit");
  com::Put(benefit, "Description", "Old");
  com::Put(benefit, "Cost", "2.5");
  com::Put(benefit, "Visible", true);
  EXPECT_TRUE(modkit::IsTrueReturn(com::Call(benefit, "Create")));
  EXPECT_EQ(com::Get(benefit, "Description").ToDisplayString(), "");
  EXPECT_EQ(com::Get(benefit, "Cost").ToDisplayString(), "2.5");  // handed over, not written
  EXPECT_TRUE(com::Get(benefit, "Visible").ToBool());
  const struct {
    const char* key;
    const char* answer;
  } cases[] = {{"editmembershipbenefit", "cost"},
               {"editmembershipstatus", "statustype"},
               {"editmembershipprogram", "FKFund"},
               {"editmembershipstatus", "visible"},
               {"editmembershiplevel", "Units"},
               {"editmembershiplevel", "Dues"},
               {"editmembershiplevel", "visible"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.answer);
    context->Clear();
    Page({{"value", Variant("Renamed")}, {c.answer, Variant("")}}, true);
    EXPECT_THROW(com::Call(New(c.key), "Create"), com::ComError);
  }
  // The answers read before the one that fails are taken; the later ones keep the opener's.
  context->Clear();
  Page({{"value", Variant("Gold")}, {"Units", Variant("")}, {"Start", Variant(2)}}, true);
  const Variant level = New("editmembershiplevel");
  com::Put(level, "Units", 3);
  EXPECT_THROW(com::Call(level, "Create"), com::ComError);
  EXPECT_EQ(com::Get(level, "value").ToDisplayString(), "Gold");
  EXPECT_EQ(com::Get(level, "Units").ToInt32(), 3);
  EXPECT_EQ(com::Get(level, "Start").ToInt32(), 0);
}

// The activation page's answers as it left them: the statuses it did not write are 0, the
// inactive date it did not write is Empty, and a date written as text comes back as that text.
TEST_F(DialogsTest, TheActivationReadsItsAnswersAsThePageWroteThem) {
  const struct {
    std::vector<std::pair<std::string, Variant>> written;
    std::int32_t active, inactive;
    const char* date;  // nullptr: Empty
  } cases[] = {{{{"activestatusid", Variant("1")}}, 1, 0, nullptr},
               {{{"activestatusid", Variant(std::int32_t{1})}, {"inactivestatusid", Variant("3")},
                 {"inactivedate", Variant("1/5/2027")}},
                1, 3, "1/5/2027"}};
  for (const auto& c : cases) {
    context->Clear();
    Page(c.written, true);
    const Variant activate = New("activatemembership");
    EXPECT_TRUE(modkit::IsTrueReturn(com::Call(activate, "Create")));
    EXPECT_EQ(com::Get(activate, "ActiveStatusId").ToInt32(), c.active);
    EXPECT_EQ(com::Get(activate, "InactiveStatusId").ToInt32(), c.inactive);
    const Variant date = com::Get(activate, "InactiveDate");
    if (c.date) {
      EXPECT_TRUE(date.IsString());
      EXPECT_EQ(date.ToDisplayString(), c.date);
    } else {
      EXPECT_TRUE(date.IsEmpty());
    }
  }
}

// A select or find page that answers True without naming a membership: the select dialog
// reads 0, the find dialog the page's value as written, which is none (Empty).
// The activation and benefit dialogs list Create and Load after their title, heading and action;
// the other dialogs list them first. Every property still answers by name.
TEST_F(DialogsTest, CreateAndLoadStandInEachDialogsInterfaceOrder) {
  const std::pair<const char*, std::vector<const char*>> cases[] = {
      {"activatemembership",
       {"Title", "Heading", "Action", "Create", "Load", "ActiveStatusId", "InactiveStatusId", "InactiveDate",
        "ActivatingMembership", "DeactivatingMembership"}},
      {"editmembershipbenefit",
       {"Title", "Heading", "Action", "Create", "Load", "value", "Description", "Visible", "Cost", "Protected"}},
      {"deletemembership", {"Create", "Load", "Title", "Heading", "Description", "MembershipId"}},
  };
  for (const auto& [key, order] : cases) {
    SCOPED_TRACE(key);
    const Variant d = New(key);
    testing_support::ExpectNumberedInOrder(d.RawDispatch(), order);
  }
  const Variant activate = New("activatemembership");
  com::Put(activate, "Action", "activate");
  com::Put(activate, "ActiveStatusId", 4);
  EXPECT_EQ(com::Get(activate, "Action").ToString(), "activate");
  EXPECT_EQ(com::Get(activate, "ActiveStatusId").ToInt32(), 4);
}

TEST_F(DialogsTest, APageThatChoseNoMembershipAnswersZeroOrEmpty) {
  Page({}, true);
  const Variant select = New("selectmembership");
  com::Put(select, "DonorId", 1);
  EXPECT_TRUE(modkit::IsTrueReturn(com::Call(select, "Create")));
  EXPECT_EQ(com::Get(select, "MembershipId").ToDisplayString(), "0");
  context->Clear();
  Page({}, true);
  const Variant find = New("findmembership");
  EXPECT_TRUE(modkit::IsTrueReturn(com::Call(find, "Create")));
  EXPECT_TRUE(com::Get(find, "MembershipId").IsEmpty());
}

// `Load` without a restore point shows the page as the open dialog's next page under
// "subdialog" and answers True at once.
TEST_F(DialogsTest, AnEntryDialogLoadedWithoutACookieUsesTheSubdialogRestorePoint) {
  for (const char* key : {"editmembershipstatus", "editmembershipbenefit", "editmembershipprogram",
                          "editmembershiplevel"}) {
    SCOPED_TRACE(key);
    dialog->restorePoints.clear();
    dialog->wentTo.clear();
    const Variant d = New(key);
    EXPECT_TRUE(modkit::IsTrueReturn(com::Call(d, "Load")));
    EXPECT_EQ(dialog->restorePoints.count("subdialog"), 1u);
    ASSERT_EQ(dialog->wentTo.size(), 1u);
    EXPECT_EQ(dialog->wentTo[0], "dialog-edit-membership-" + std::string(key).substr(14) + ".htm");
  }
}

// The membership the select and find pages chose is theirs to fill: a caller's write is
// refused (438).
TEST_F(DialogsTest, TheChosenMembershipCannotBeWrittenByACaller) {
  for (const char* key : {"selectmembership", "findmembership"}) {
    SCOPED_TRACE(key);
    const Variant d = New(key);
    const Variant before = com::Get(d, "MembershipId");
    try {
      com::Put(d, "MembershipId", 9);
      ADD_FAILURE() << "written";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 438);
    }
    EXPECT_EQ(com::Get(d, "MembershipId").ToDisplayString(), before.ToDisplayString());
  }
}

TEST_F(DialogsTest, ObjectInputsTakeOnlyTheirKindAndAnUnknownKeyIsRefused) {
  auto programs = com::MakeObject<cPrograms>();
  auto levels = com::MakeObject<cLevels>();
  auto plain = com::MakeObject<com::Collection>();
  const struct {
    const char* key;
    const char* property;
    Variant wrong;
  } cases[] = {
      {"editmembershipprogram", "FieldItems", Obj(levels.get())},
      {"editmembershiplevel", "Levels", Obj(programs.get())},
      {"editmembershiplevel", "Benefits", Obj(programs.get())},
      {"editmembershiplevel", "Benefits", Obj(plain.get())},
      {"editmembershipstatus", "FieldItems", Obj(programs.get())},
      {"editmembershipstatus", "FieldItems", Obj(plain.get())},
      {"editmembershipbenefit", "FieldItems", Obj(plain.get())},
      {"addmembership", "MembershipInfo", Obj(programs.get())},
      {"activatemembership", "DeactivatingMembership", Obj(levels.get())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "." + c.property);
    const Variant d = New(c.key);
    try {
      com::PutRef(d, c.property, c.wrong);
      ADD_FAILURE() << "taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 13) << "a type mismatch";
    }
    EXPECT_NO_THROW(com::PutRef(d, c.property, Variant::Nothing()));
  }
  unexpected.clear();
  EXPECT_THROW(New("membership"), com::ComError);
  EXPECT_EQ(unexpected, std::vector<std::string>{"A valid dialog key must be provided."});
}

TEST_F(DialogsTest, TheAddDialogTakesTheSecondPageForARenewalOrAFirstMembership) {
  const std::int32_t donor = InsertDonor("Ada");
  const std::int32_t program = Program("Annual"), level = Level(program, "Gold", 1, 4);
  const struct {
    std::int32_t memberships, from;
    const char* page;
  } cases[] = {{1, 0, "dialog-new-membership1.htm"}, {1, 40, "dialog-new-membership2.htm"}, {0, 0, "dialog-new-membership2.htm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    if (c.memberships && Count("donor_memberships") == "0") Add(donor, program, level, 45000, 45364);
    if (!c.memberships) Sql("DELETE FROM donor_memberships");
    context->loads.clear();
    Page({}, false);
    const Variant m = manage->GetNewMembership(Variant(donor));
    com::Put(m, "FromMembershipId", c.from);
    const Variant d = New("addmembership");
    com::PutRef(d, "MembershipInfo", m);
    com::Call(d, "Create");
    ASSERT_EQ(context->loads.size(), 1u);
    EXPECT_EQ(context->loads[0].file, c.page);
  }
  // Without a membership the page does not open: the missing input is told.
  unexpected.clear();
  context->loads.clear();
  const Variant d = New("addmembership");
  EXPECT_ANY_THROW(com::Call(d, "Create"));
  EXPECT_TRUE(context->loads.empty());
  EXPECT_EQ(unexpected, std::vector<std::string>{"The MembershipInfo parameter must be specified before creating the dialog"});
  // A donor the donors module cannot load: reading its memberships fails (91), the error
  // reaches the caller and no page opens.
  app->Child("Modules")->Child("donor")->Child("DonorManage")->On("GetDonor", [](std::span<Variant>) {
    return Variant::Nothing();
  });
  const Variant gone = New("addmembership");
  com::PutRef(gone, "MembershipInfo", manage->GetNewMembership(Variant(donor)));
  try {
    com::Call(gone, "Create");
    ADD_FAILURE() << "opened";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
  EXPECT_TRUE(context->loads.empty());
}

// The page gets the opener's benefits themselves: what it changes in them is in the opener's
// collection when the dialog closes, whatever the answer, and a page that changes nothing
// leaves the collection as it was. The property stays the opener's object.
TEST_F(DialogsTest, TheLevelDialogHandsThePageTheOpenersBenefits) {
  const auto benefit = [](std::int32_t id, const char* name) {
    auto b = com::MakeObject<cFieldItem>();
    b->id = id;
    b->value = name;
    return b;
  };
  const auto newsletter = benefit(9, "newsletter");
  const struct {
    bool answer, swaps;
    const char* left;
  } cases[] = {{false, true, "newsletter"}, {true, true, "newsletter"}, {true, false, "mug"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer) + (c.swaps ? " swaps" : " leaves"));
    auto benefits = com::MakeObject<donors::mailinglists::cFieldItems>();
    Variant mugKey(7);
    benefits->Add(Variant(benefit(7, "mug").get()), mugKey);
    bool handedTheOpeners = false;
    context->page = [&] {
      const Variant handed = dialog->clipboard->values["benefits"];
      handedTheOpeners = handed.RawDispatch() == benefits.get();
      if (c.swaps) {
        com::Call(handed, "Remove", 1);
        com::Call(handed, "Add", Variant(newsletter.get()));
      }
      dialog->returnValue = Variant(c.answer);
    };
    const Variant d = New("editmembershiplevel");
    com::PutRef(d, "Benefits", Obj(benefits.get()));
    com::Call(d, "Create");
    EXPECT_TRUE(handedTheOpeners) << "the page was handed another collection";
    EXPECT_TRUE(com::Get(d, "Benefits").RawDispatch() == benefits.get());
    ASSERT_EQ(benefits->Count(), 1);
    EXPECT_EQ(com::Get(com::Call(Obj(benefits.get()), "Item", 1), "Value").ToString(), c.left);
  }
}

// The "benefits" entry is read last: another list the page left there, or Nothing, becomes the
// level's benefits; an entry the page removed, or a value that is no list, fails the read after
// the visibility has been taken.
TEST_F(DialogsTest, TheLevelDialogsBenefitsEntryIsReadLastAndMustBeAList) {
  auto mine = com::MakeObject<donors::mailinglists::cFieldItems>();
  auto other = com::MakeObject<donors::mailinglists::cFieldItems>();
  enum class Leaves { Other, Nothing, Removed, Text };
  const struct {
    Leaves leaves;
    bool fails;
    com::IDispatch* benefits;
  } cases[] = {{Leaves::Other, false, other.get()},
               {Leaves::Nothing, false, nullptr},
               {Leaves::Removed, true, mine.get()},
               {Leaves::Text, true, mine.get()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.leaves));
    context->page = [&] {
      auto& values = dialog->clipboard->values;
      values["visible"] = Variant(true);
      if (c.leaves == Leaves::Other) values["benefits"] = Obj(other.get());
      if (c.leaves == Leaves::Nothing) values["benefits"] = Variant::Nothing();
      if (c.leaves == Leaves::Removed) values.erase("benefits");
      if (c.leaves == Leaves::Text) values["benefits"] = Variant("mug");
      dialog->returnValue = Variant(true);
    };
    const Variant d = New("editmembershiplevel");
    com::PutRef(d, "Benefits", Obj(mine.get()));
    if (c.fails) EXPECT_THROW(com::Call(d, "Create"), com::ComError);
    else EXPECT_TRUE(modkit::IsTrueReturn(com::Call(d, "Create")));
    EXPECT_TRUE(com::Get(d, "Visible").ToBool());
    const Variant benefits = com::Get(d, "Benefits");
    EXPECT_EQ(benefits.IsNothing() ? nullptr : benefits.RawDispatch(), c.benefits);
  }
}

// ---- the workflow ----

class WorkflowTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    donor = InsertDonor("Ada");
    program = Program("Annual");
    level = Level(program, "Gold", 1, 4, 100);
  }
  Variant Verbs() { return com::Get(com::Get(Variant(static_cast<com::IDispatch*>(services.get())), "Workflow"), "Memberships"); }
  std::int32_t donor = 0, program = 0, level = 0;
};

TEST_F(WorkflowTest, CreateEditAndViewGoToTheirPages) {
  Variant none = com::Missing(), membership = manage->GetNewMembership(Variant(donor)), three(3);
  com::Call(Verbs(), "CreateMembership", com::Ref(none));
  com::Call(Verbs(), "CreateMembership", com::Ref(membership), true);
  EXPECT_EQ(dialog->closes, 1) << "the open dialog closed towards the full edit";
  EXPECT_TRUE(app->Child("Session")->Stored("Value").IsObject()) << "the membership handed on in the session";
  const auto m = Add(donor, program, level, 46000, 46364);
  com::Call(Verbs(), "EditMembership", m->Int("Id"), com::Ref(three));
  EXPECT_EQ(Count("INTERNAL_locks"), "0") << "the edit gives its lock up before the page opens";
  com::Call(Verbs(), "ViewMembership", m->Int("Id"));
  const std::string id = std::to_string(m->Int("Id"));
  EXPECT_EQ(navigated, (std::vector<std::string>{"quorvane://memberships/membership-fulledit?action=new",
                                                 "quorvane://memberships/membership-fulledit?id=" + id + "&action=edit&actiontype=3",
                                                 "quorvane://memberships/membership-details?id=" + id + " ignore"}));
  EXPECT_TRUE(boxes.empty());
  // A membership another user deleted: the reason, and no page, for the view and the edit alike.
  Sql("DELETE FROM donor_memberships");
  navigated.clear();
  com::Call(Verbs(), "ViewMembership", m->Int("Id"));
  com::Call(Verbs(), "EditMembership", m->Int("Id"), com::Ref(three));
  EXPECT_TRUE(navigated.empty());
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& box : boxes) {
    EXPECT_NE(box.find("Click OK to continue."), std::string::npos);
    EXPECT_EQ(box.find("</br>"), std::string::npos);
  }
}

TEST_F(WorkflowTest, AddAsksForTheDonorFirstAndMarksARenewal) {
  auto finder = com::MakeObject<Fake>("GetDonor");
  finder->On("Create", [](std::span<Variant>) { return Variant(false); });
  app->Child("Modules")->Child("donor")->Child("Dialogs")->On("NewDialog", [&](std::span<Variant>) {
    return Variant(static_cast<com::IDispatch*>(finder.get()));
  });
  context->loads.clear();
  com::Call(Verbs(), "AddMembership");
  EXPECT_EQ(finder->Stored("Title").ToString(), "Find a Donor for the Membership");
  EXPECT_TRUE(context->loads.empty()) << "cancelled with the donor's finder";

  Variant handed;
  context->page = [&] { handed = dialog->clipboard->values["MembershipInfo"]; dialog->returnValue = Variant(false); };
  com::Call(Verbs(), "AddMembership", donor, 40);
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-new-membership2.htm");
  ASSERT_TRUE(handed.IsObject());
  EXPECT_EQ(com::Get(handed, "FKDonorId").ToInt32(), donor);
  EXPECT_EQ(com::Get(handed, "MembershipType").ToInt32(), 2);
  EXPECT_EQ(com::Get(handed, "FromMembershipId").ToInt32(), 40);
}

TEST_F(WorkflowTest, ActivatingMakesTheDonorsActiveMembershipInactiveInOneTransaction) {
  const struct {
    const char* name;
    bool othersActive;    // the donor has an active membership besides the one activated
    bool activeAlready;   // the one activated is active already
    bool withDate;        // the page gave the inactive date (without it the second save is refused)
    bool earlierDate;     // the active one still carries an inactive date of an earlier end
    const char* statuses;  // the statuses afterwards: the other's, then the activated one's
  } cases[] = {
      {"pending one activated, the active one ends", true, false, true, false, "3,1"},
      {"no other active membership", false, false, true, false, "-,1"},
      {"the active one activated again is not deactivated", false, true, true, false, "-,1"},
      {"a refused second save takes the first back", true, false, false, false, "1,2"},
      {"an earlier inactive date does not stand in for the page's", true, false, false, true, "1,2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM donor_memberships");
    const std::int32_t other = c.othersActive ? Add(donor, program, level, 45000, 45364, 1)->Int("Id") : 0;
    if (c.earlierDate) Sql("UPDATE donor_memberships SET InactiveDate = " + Date(44900) + " WHERE Id = " + std::to_string(other));
    const std::int32_t id = Add(donor, program, level, 45365, 45729, c.activeAlready ? 1 : 2)->Int("Id");
    std::vector<std::pair<std::string, Variant>> answers = {{"activestatusid", Variant(1)}, {"inactivestatusid", Variant(3)}};
    if (c.withDate) answers.push_back({"inactivedate", Variant(com::Date{45400})});
    std::vector<std::string> handed;
    context->Answer(answers, true, &handed);
    dialog->clipboard->log.clear();
    // While the dialog is open the verb holds one lock a membership; the pages are refreshed
    // before and after the saves, a refused save too.
    std::string lockedWhileOpen;
    context->page = [&, page = context->page] {
      lockedWhileOpen = Count("INTERNAL_locks", "[key] = 'membership'");
      page();
    };
    auto counting = com::MakeObject<testing_support::FaultyDocument>();
    counting->inner = com::ComPtr<com::IDispatch>(doc.get());
    app->Set("Document", Variant(counting.get()));
    com::Call(Verbs(), "ActivateMembership", id);
    app->Set("Document", Variant(doc.get()));
    EXPECT_EQ(lockedWhileOpen, c.othersActive ? "2" : "1");
    EXPECT_EQ(counting->forceUpdates, 2);
    EXPECT_EQ(Count("INTERNAL_locks"), "0") << "both locks given up";
    EXPECT_EQ(handed[3], c.othersActive ? "deactivatingmembership&object" : "deactivatingmembership&Nothing");
    const std::string others = other ? Text("SELECT FKMembershipStatus FROM donor_memberships WHERE Id = " + std::to_string(other)) : "-";
    EXPECT_EQ(others + "," + Text("SELECT FKMembershipStatus FROM donor_memberships WHERE Id = " + std::to_string(id)), c.statuses);
  }
}

// An inactive date the page left empty (an empty text, or none at all) is no date: the
// membership holds the zero date, stored as Null, never 12/30/1899 nor the membership's earlier
// inactive date; a status that ends the membership then asks for the date and nothing is saved.
TEST_F(WorkflowTest, AnEmptyInactiveDateFromThePageIsNoDate) {
  const std::string required =
      "The inactive date is required if the membership status type indicates the membership has been deactivated.";
  const struct {
    const char* name;
    Variant date;
    std::int32_t status;   // the status the page chose for the membership that ends
    const char* statuses;  // afterwards: that membership's, then the activated one's
    bool refused;
  } cases[] = {
      {"empty text, a pending status", Variant(""), 2, "2,1", false},
      {"no value, a pending status", Variant::Null(), 2, "2,1", false},
      {"empty text, an inactive status", Variant(""), 3, "1,2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM donor_memberships");
    const std::string other = std::to_string(Add(donor, program, level, 45000, 45364, 1)->Int("Id"));
    Sql("UPDATE donor_memberships SET InactiveDate = " + Date(44900) + " WHERE Id = " + other);
    const std::int32_t id = Add(donor, program, level, 45365, 45729, 2)->Int("Id");
    context->Answer({{"activestatusid", Variant(1)}, {"inactivestatusid", Variant(c.status)}, {"inactivedate", c.date}}, true,
                    nullptr);
    userErrors.clear();
    com::Call(Verbs(), "ActivateMembership", id);
    EXPECT_EQ(Text("SELECT FKMembershipStatus FROM donor_memberships WHERE Id = " + other) + "," +
                  Text("SELECT FKMembershipStatus FROM donor_memberships WHERE Id = " + std::to_string(id)),
              c.statuses);
    EXPECT_EQ(Count("donor_memberships", "Id = " + other + " AND InactiveDate IS NULL"), c.refused ? "0" : "1");
    EXPECT_EQ(userErrors, c.refused ? std::vector<std::string>{required} : std::vector<std::string>{});
  }
}

TEST_F(WorkflowTest, DeleteOpensItsDialogForAMembershipThatStillExists) {
  const auto m = Add(donor, program, level, 46000, 46364);
  std::vector<std::string> handed;
  context->Answer({}, false, &handed);
  com::Call(Verbs(), "DeleteMembership", m->Int("Id"));
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-delete-membership.htm");
  EXPECT_EQ(handed.back(), "membershipid=" + std::to_string(m->Int("Id")));
  context->loads.clear();
  com::Call(Verbs(), "DeleteMembership", 999);
  EXPECT_TRUE(context->loads.empty());
}

// Without a membership the summary asks for one first: a cancelled finder opens no report and
// leaves the session alone; a chosen one is the report's source.
TEST_F(WorkflowTest, TheSummaryWithoutAMembershipAsksForOneAndStopsWhenTheFinderIsCancelled) {
  std::vector<std::string> sources;
  app->Child("Modules")->Child("Benivo")->Child("Reports")->On("GetReportTaskString", [&sources](std::span<Variant> a) {
    sources.push_back(a[2].Deref().ToDisplayString());
    return Variant("quorvane://reports/report-show?report-name=membership-summary");
  });
  std::vector<std::string> handed;
  context->Answer({}, false, &handed);
  com::Call(Verbs(), "ShowSummaryReport");
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-membership-find.htm");
  ASSERT_FALSE(handed.empty());
  EXPECT_EQ(handed[0], "title=Show Membership Summary");
  EXPECT_TRUE(sources.empty());
  EXPECT_TRUE(navigated.empty());
  EXPECT_TRUE(app->Child("Session")->Stored("Value").IsEmpty());

  context->Answer({{"membershipid", Variant(40)}}, true, nullptr);
  com::Call(Verbs(), "ShowSummaryReport");
  EXPECT_EQ(sources, std::vector<std::string>{"40"});
  EXPECT_EQ(app->Child("Session")->Stored("Value").ToString(), "true");
  EXPECT_EQ(navigated, std::vector<std::string>{"quorvane://reports/report-show?report-name=membership-summary"});
}

// Another user holds the membership: each verb asks for the lock first and the document tells
// the holder. A report that stops ends the verb there, with nothing asked, opened or navigated;
// a report that returns lets the edit go on to its page, while the delete and the activation,
// which write under the lock, end there all the same.
TEST_F(WorkflowTest, AMembershipAnotherUserHoldsIsToldByTheDocumentAndItsReportDecides) {
  const auto m = Add(donor, program, level, 46000, 46364);
  const std::int32_t id = m->Int("Id");
  const auto other = HeldElsewhere(id);
  ASSERT_TRUE(other->Holding());
  const std::string held = "This record is currently locked by user '";
  Variant none = com::Missing();
  for (const bool stops : {true, false}) {
    SCOPED_TRACE(stops ? "the report stops" : "the report returns");
    app->Child("Shell")->On("ErrorUser", [this, stops](std::span<Variant> a) -> Variant {
      userErrors.push_back(a[0].Deref().ToString());
      if (stops) throw com::ComError(com::DISP_E_EXCEPTION, "Shell", a[0].Deref().ToString());
      return Variant();
    });
    userErrors.clear(), navigated.clear(), context->loads.clear();
    context->Answer({}, false, nullptr);
    if (stops) {
      EXPECT_THROW(com::Call(Verbs(), "EditMembership", id, com::Ref(none)), com::ComError);
      EXPECT_TRUE(navigated.empty());
    } else {
      com::Call(Verbs(), "EditMembership", id, com::Ref(none));
      EXPECT_EQ(navigated, (std::vector<std::string>{"quorvane://memberships/membership-fulledit?id=" + std::to_string(id) +
                                                     "&action=edit"}));
    }
    for (const char* verb : {"DeleteMembership", "ActivateMembership"}) {
      SCOPED_TRACE(verb);
      try {
        com::Call(Verbs(), verb, id);
        ADD_FAILURE() << "went on under another user's lock";
      } catch (const com::ComError& e) {
        if (!stops) EXPECT_EQ(e.description(), "The membership is locked by another user.");
      }
    }
    EXPECT_TRUE(context->loads.empty());
    ASSERT_EQ(userErrors.size(), 3u);
    for (const std::string& told : userErrors) EXPECT_EQ(told.rfind(held, 0), 0u) << told;
    EXPECT_TRUE(boxes.empty()) << "no request check refused";
  }
  EXPECT_EQ(Count("donor_memberships", "Id = " + std::to_string(id) + " AND FKMembershipStatus = 1"), "1") << "nothing saved";
  other->Kill();
}

}  // namespace
}  // namespace memberships::testing
