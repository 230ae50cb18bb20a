// The contact dialog controllers on the kit's fake host dialog, headless: the page each opens
// and the clipboard values it finds there, the rights asked before anything opens, the outputs
// read back only on True, child pages, and the attached-donor list of the role dialog.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/error.h"
#include "contact/ContactDialogs.h"
#include "contact/Relationships.h"
#include "fixture.h"
#include "procedures/ListItems.h"
#include "testing/member_names.h"

namespace donors::contact::testing {
namespace {

class DialogsTest : public ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    context->closeAfterPage = true;
  }
  Variant Make(const char* key) { return Variant(NewContactDialog(key)); }
};

TEST_F(DialogsTest, EachControllerOpensItsPageWithItsClipboardValues) {
  auto list = NewRelationships();
  struct Case {
    const char* key;
    std::vector<std::pair<const char*, Variant>> set;
    const char* page;
    std::vector<std::pair<const char*, const char*>> clipboard;
  } cases[] = {
      {"CopyContactInfo ", {{"Title", Variant("Copy")}}, "..\\contact\\dialog-getdonor2.htm",
       {{"title", "Copy"}, {"showrelateddonors", "True"}, {"todonor", "<nothing>"}, {"search-type", "<none>"}}},
      {"copycontactinfo", {{"ShowRelatedDonors", Variant(0)}, {"CopyContactInfoPage", Variant(12)}}, "..\\contact\\dialog-getdonor1.htm",
       {{"search-type", "0"}, {"allow-advanced", "True"}, {"force-advanced", "False"}, {"allow-new", "False"},
        {"show-all", "True"}, {"copycontactinfopage", "12"}}},
      {"addrelationship",
       {{"DonorId", Variant(5)}, {"DonorProfile", Variant(0)}, {"ActionGroup", Variant("g")}, {"RelList", Variant(list)}},
       "dialog-add-relationship1.htm",
       {{"donorid", "5"}, {"donorprofile", "0"}, {"actiongroup", "g"}, {"action", "add"}, {"RelList", "<object>"}}},
      {"editrelationship", {{"RelId", Variant(9)}, {"TrueIndex", Variant(2)}, {"RelList", Variant(list)}},
       "dialog-relationship-details.htm", {{"relid", "9"}, {"trueindex", "2"}, {"action", "edit"}}},
      {"addhouseholdmember", {{"MemberName", Variant("Ann")}}, "dialog-householdmember-details.htm",
       {{"membername", "Ann"}, {"copyaddress", "False"}, {"copyphone", "False"}, {"copyemail", "False"},
        {"edithousehold", "False"}, {"action", "add"}}},
      {"edithouseholdmember", {{"MemberRoleId", Variant(3)}}, "dialog-householdmember-details.htm",
       {{"memberroleid", "3"}, {"action", "edit"}}},
      {"addhouseholdmembers", {{"DonorId", Variant("7")}}, "dialog-new-members.htm", {{"donorid", "7"}, {"donorname", ""}}},
      {"editrelationshiprole", {{"Action", Variant("new")}, {"Position", Variant(1)}, {"index", Variant(2)}},
       "dialog-edit-relationshiprole.htm", {{"action", "new"}, {"position", "1"}, {"Index", "2"}}},
      {"frontstreameditregistration", {{"Description", Variant("d")}}, "dialog-frontstream-edit-registration.htm",
       {{"description", "d"}, {"registration", "<nothing>"}}},
      {"frontstreamassociateevent", {{"VaredIdadidEventId", Variant(4)}, {"BenivoEventId", Variant(8)}},
       "dialog-frontstream-associate-event.htm", {{"frontstreameventid", "4"}, {"benivoeventid", "8"}}},
      {"frontstreamviewteam", {{"VaredIdadidTeamId", Variant(6)}}, "dialog-frontstream-view-team.htm",
       {{"frontstreamteamid", "6"}}},
      {"frontstreamviewevent", {{"VaredIdadidEventId", Variant(3)}}, "dialog-frontstream-view-event.htm",
       {{"frontstreameventid", "3"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    context->loads.clear();
    app->shell->errors.clear();
    Page(Variant(false));
    Variant controller = Make(c.key);
    ASSERT_TRUE(controller.IsObject());
    for (const auto& [name, value] : c.set) com::Put(controller, name, value);
    com::Call(controller, "Create");
    ASSERT_EQ(context->loads.size(), 1u);
    EXPECT_EQ(context->loads[0].file, c.page);
    EXPECT_EQ(context->loads[0].width, 550);
    for (const auto& [name, want] : c.clipboard) EXPECT_EQ(Seen(name), want) << name;
    EXPECT_TRUE(Reports().empty()) << Reports().front();
  }
  EXPECT_FALSE(NewContactDialog("nothing"));
}

TEST_F(DialogsTest, RelationshipAndHouseholdMembersDialogsNeedTheEditRight) {
  app->security->allowAll = false;
  for (const char* key : {"addrelationship", "editrelationship", "addhouseholdmembers"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(com::Call(Make(key), "Create").ToBool());
    EXPECT_FALSE(com::Call(Make(key), "Load", com::Missing()).ToBool());
  }
  EXPECT_TRUE(context->loads.empty());
  EXPECT_EQ(Boxes().size(), 6u);
  EXPECT_EQ(Boxes()[0],
            "Not Authorized To Add Relationship: Based on your current security settings, you are not authorized to add "
            "a relationship.  Contact your database administrator");
  EXPECT_EQ(Boxes()[4],
            "Not Authorized To Add Household Members: Based on your current security settings, you are not authorized "
            "to add household members.  Contact your database administrator");
  // The others open without it, the single household member's dialogs among them.
  Page(Variant(false));
  for (const char* key : {"editrelationshiprole", "copycontactinfo", "addhouseholdmember", "edithouseholdmember"})
    com::Call(Make(key), "Create");
  EXPECT_EQ(context->loads.size(), 4u);
  EXPECT_EQ(Boxes().size(), 6u);
}

// The household's name goes in as the argument of a reading member, which answers Empty and
// has no write accessor; the id is written only, as a whole number.
TEST_F(DialogsTest, TheMembersDialogTakesTheHouseholdsNameAsAReadingArgument) {
  Variant members = Make("addhouseholdmembers");
  com::DISPID id = 0;
  ASSERT_EQ(members.RawDispatch()->GetIDsOfNames("DonorName", id), com::S_OK);
  EXPECT_TRUE(com::IsParameterizedProperty(members.RawDispatch(), id));
  EXPECT_TRUE(com::Get(members, "DonorName", "The Smiths").IsEmpty());
  EXPECT_THROW(com::Put(members, "DonorName", "Other"), com::ComError);
  com::Put(members, "DonorId", 7.6);
  Page(Variant(true));
  com::Call(members, "Create");
  EXPECT_EQ(Seen("donorname"), "The Smiths");
  EXPECT_EQ(Seen("donorid"), "8");
  EXPECT_THROW(com::Get(members, "DonorId"), com::ComError);
}

// The single household member's dialogs: the add dialog's members in slot order, its copy
// choices False until a confirmed page hands back the role and each of the three choices, and
// a cancelled edit that keeps the role the caller set.
TEST_F(DialogsTest, TheHouseholdMemberDialogsReadBackTheRoleAndTheCopyChoices) {
  EXPECT_EQ(testing_support::MemberNames(*dynamic_cast<com::Object*>(Make("addhouseholdmember").RawDispatch())),
            (std::vector<std::string>{"Title", "Heading", "Household", "MemberName", "MemberRoleId", "CopyAddress",
                                      "CopyEmail", "CopyPhone", "EditHousehold", "Create", "Load"}));
  const std::map<std::string, Variant> choices = {
      {"MemberRoleId", Variant(4)}, {"copyaddress", Variant(true)}, {"copyphone", Variant(true)}, {"copyemail", Variant(false)}};
  const struct {
    bool confirm;
    const char* role;
    bool address, phone, email;
  } cases[] = {{false, "", false, false, false}, {true, "4", true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.confirm ? "confirmed" : "cancelled");
    Variant member = Make("addhouseholdmember");
    Page(Variant(c.confirm), choices);
    com::Call(member, "Create");
    EXPECT_EQ(com::Get(member, "MemberRoleId").ToDisplayString(), c.role);
    EXPECT_EQ(com::Get(member, "CopyAddress").ToBool(), c.address);
    EXPECT_EQ(com::Get(member, "CopyPhone").ToBool(), c.phone);
    EXPECT_EQ(com::Get(member, "CopyEmail").ToBool(), c.email);

    Variant edit = Make("edithouseholdmember");
    com::Put(edit, "MemberRoleId", 2);
    Page(Variant(c.confirm), {{"MemberRoleId", Variant(7)}});
    com::Call(edit, "Create");
    EXPECT_EQ(com::Get(edit, "MemberRoleId").ToInt32(), c.confirm ? 7 : 2);
  }
}

TEST_F(DialogsTest, OutputsComeBackOnlyWhenThePageConfirms) {
  auto given = NewRelationships(), edited = NewRelationships();
  // Only True itself (or -1) confirms: a page that answers 1 or "true" leaves the caller's list.
  const struct {
    Variant answer;
    bool confirms;
  } answers[] = {{Variant(std::int32_t{1}), false}, {Variant("true"), false}, {Variant(std::int32_t{-1}), true}};
  for (const auto& a : answers) {
    SCOPED_TRACE(a.answer.ToDisplayString());
    Variant add = Make("addrelationship");
    com::PutRef(add, "RelList", Variant(given));
    Page(a.answer, {{"RelList", Variant(edited)}});
    com::Call(add, "Create");
    EXPECT_EQ(com::Get(add, "RelationshipList").RawDispatch(), a.confirms ? edited.get() : given.get());
  }
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
    Variant add = Make("addrelationship");
    com::PutRef(add, "RelList", Variant(given));
    Page(Variant(confirm), {{"RelList", Variant(edited)}});
    com::Call(add, "Create");
    EXPECT_EQ(com::Get(add, "RelationshipList").RawDispatch(), confirm ? edited.get() : given.get());

    Variant member = Make("addhouseholdmember");
    Page(Variant(confirm), {{"MemberRoleId", Variant(4)}, {"copyaddress", Variant(true)}, {"copyemail", Variant(true)}});
    com::Call(member, "Create");
    EXPECT_EQ(com::Get(member, "MemberRoleId").ToDisplayString(), confirm ? "4" : "");
    EXPECT_EQ(com::Get(member, "CopyAddress").ToBool(), confirm);
    EXPECT_EQ(com::Get(member, "CopyEmail").ToBool(), confirm);

    Variant associate = Make("frontstreamassociateevent");
    com::Put(associate, "BenivoEventId", 3);
    Page(Variant(confirm), {{"BenivoEventId", Variant("12")}});
    com::Call(associate, "Create");
    EXPECT_EQ(com::Get(associate, "BenivoEventId").ToInt32(), confirm ? 12 : 3);
  }
  // A role dialog takes the role the page left; only a role fits.
  Variant roleDialog = Make("editrelationshiprole");
  auto role = com::MakeObject<RelationshipRole>(), replaced = com::MakeObject<RelationshipRole>();
  com::PutRef(roleDialog, "Role", Variant(role));
  EXPECT_THROW(com::PutRef(roleDialog, "Role", Variant(NewRelationships())), com::ComError);
  Page(Variant(true), {{"Role", Variant(replaced)}});
  com::Call(roleDialog, "Create");
  EXPECT_EQ(com::Get(roleDialog, "Role").RawDispatch(), replaced.get());
  // Cancelled, the dialog keeps the role the caller set, whatever the page left.
  Page(Variant(false), {{"Role", Variant(role)}});
  com::Call(roleDialog, "Create");
  EXPECT_EQ(com::Get(roleDialog, "Role").RawDispatch(), replaced.get());
  // A confirmed page that left something else than a role there fails, and the role stays.
  Page(Variant(true), {{"Role", Variant(NewRelationships())}});
  EXPECT_THROW(com::Call(roleDialog, "Create"), com::ComError);
  EXPECT_EQ(com::Get(roleDialog, "Role").RawDispatch(), replaced.get());
}

TEST_F(DialogsTest, ARequiredInputLeftEmptyIsToldAndThePageOpensAnyway) {
  // The action group is text, so even left unset it is never missing.
  const struct {
    const char* key;
    std::vector<std::string> missing;
  } cases[] = {{"editrelationship", {"RelId", "TrueIndex"}},
                {"addrelationship", {"DonorId", "DonorProfile"}},
                {"editrelationshiprole", {"Action", "Position", "Index"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    context->loads.clear();
    app->shell->errors.clear();
    Page(Variant(false));
    com::Call(Make(c.key), "Create");
    EXPECT_EQ(context->loads.size(), 1u);
    std::vector<std::string> want;
    for (const auto& name : c.missing) want.push_back("The " + name + " parameter must be specified before creating the dialog");
    EXPECT_EQ(Reports(), want);
  }
}

// A child page's controller as the pages hand it over: the donor it made or chose.
class ChildDonor : public com::Object {
 public:
  std::int32_t id = 0;
  std::string name;
  std::int32_t DonorId() const { return id; }
  std::string DonorName() const { return name; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ChildDonor>("Child")
                              .Get("DonorId", &ChildDonor::DonorId)
                              .Get("DonorName", &ChildDonor::DonorName)
                              .Done();
    return t;
  }
};

TEST_F(DialogsTest, ChildPagesKeepTheDialogOpenAndMoveItOn) {
  auto child = com::MakeObject<ChildDonor>();
  child->id = 42, child->name = "Bea";
  Variant childVar(child);
  auto add = NewContactDialog("addrelationship");
  auto* controller = dynamic_cast<AddRelationshipDialog*>(add.get());
  controller->SetTitle(Variant("T"));
  // A child that answers 1 is no made donor: the dialog goes back to the first page.
  for (bool made : {true, false}) {
    app->dialog->returnValue = made ? Variant(true) : Variant(std::int32_t{1});
    Variant allow(true);
    controller->OnDialogChildComplete(childVar, Variant("addrelateddonor"), allow);
    EXPECT_FALSE(allow.ToBool());
    EXPECT_EQ(app->dialog->wentTo.back(), made ? "dialog-relationship-details.htm" : "dialog-add-relationship1.htm");
  }
  EXPECT_EQ(com::Get(Variant(add), "RelDonorId").ToInt32(), 42);
  EXPECT_EQ(app->dialog->clipboard->Value("title").ToString(), "T");
  // Cookies it does not know, another spelling among them, leave the dialog to close as it would.
  for (const Variant& other : {Variant("AddRelatedDonor"), Variant("subdialog"), Variant()}) {
    SCOPED_TRACE(other.ToDisplayString());
    const auto moves = app->dialog->wentTo.size();
    app->dialog->returnValue = Variant(true);
    Variant allow(true);
    controller->OnDialogChildComplete(childVar, other, allow);
    EXPECT_TRUE(allow.ToBool());
    EXPECT_EQ(app->dialog->wentTo.size(), moves);
  }

  // Attaching donors to a role: each donor once; a cancelled child adds nothing but restores the page.
  auto roleDialog = NewContactDialog("editrelationshiprole");
  auto role = com::MakeObject<RelationshipRole>();
  role->id = 5;
  com::PutRef(Variant(roleDialog), "Role", Variant(role));
  com::Put(Variant(roleDialog), "Action", "edit");
  auto attached = com::MakeObject<benivo::ListItems>();
  app->dialog->clipboard->SetValue("tempNotifyList", Variant(attached));
  auto* r = dynamic_cast<EditRelationshipRoleDialog*>(roleDialog.get());
  for (bool confirm : {true, true, false}) {
    app->dialog->returnValue = Variant(confirm);
    app->dialog->clipboard->values.erase("action");
    Variant allow(true);
    r->OnDialogChildComplete(childVar, Variant("attachdonor"), allow);
    EXPECT_FALSE(allow.ToBool());
    EXPECT_EQ(app->dialog->wentTo.back(), "dialog-edit-relationshiprole.htm");
    EXPECT_EQ(app->dialog->clipboard->Value("action").ToString(), "edit");
  }
  ASSERT_EQ(com::Get(Variant(attached), "Count").ToInt32(), 1);
  Variant entry = com::Call(Variant(attached), "Item", 1);
  EXPECT_EQ(com::Get(entry, "Display").ToString(), "Bea");
  EXPECT_EQ(com::Get(entry, "FKEntityId").ToInt32(), 42);
  EXPECT_EQ(com::Get(entry, "FKListId").ToInt32(), 5);
  EXPECT_TRUE(com::Get(entry, "IsNew").ToBool());

  // Only the list's own refusal is passed over: a confirmed attach without a role to name fails
  // to the page and adds nothing.
  auto noRole = NewContactDialog("editrelationshiprole");
  app->dialog->returnValue = Variant(true);
  Variant allow(true);
  EXPECT_THROW(dynamic_cast<EditRelationshipRoleDialog*>(noRole.get())
                   ->OnDialogChildComplete(childVar, Variant("attachdonor"), allow),
               com::ComError);
  EXPECT_EQ(com::Get(Variant(attached), "Count").ToInt32(), 1);
}

// Only a cookie left out names the restore point "subdialog"; a cookie passed, Empty among
// them, names it as given.
TEST_F(DialogsTest, LoadWithoutACookieUsesSubdialog) {
  context->closeAfterPage = false;
  struct Case {
    const char* key;
    Variant cookie;
    const char* restorePoint;
    const char* page;
  } cases[] = {
      {"frontstreamviewteam", com::Missing(), "subdialog", "dialog-frontstream-view-team.htm"},
      {"copycontactinfo", com::Missing(), "subdialog", "..\\contact\\dialog-getdonor2.htm"},
      {"frontstreamassociateevent", Variant("associate"), "associate", "dialog-frontstream-associate-event.htm"},
      {"frontstreamviewevent", Variant(), "", "dialog-frontstream-view-event.htm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    app->dialog->restorePoints.clear();
    com::Call(Make(c.key), "Load", c.cookie);
    ASSERT_EQ(app->dialog->restorePoints.size(), 1u);
    EXPECT_EQ(app->dialog->restorePoints.begin()->first, c.restorePoint);
    EXPECT_EQ(app->dialog->wentTo.back(), c.page);
  }
}

// In the installed program the copy dialog's page, opened from the module's page folder, is the
// contact pages' own, not the find-donor dialog's page of the same name in the module's folder,
// which stays the find-donor dialog's.
TEST_F(DialogsTest, TheCopyDialogOpensItsOwnPageInTheInstalledTree) {
  const std::filesystem::path installed = BV_INSTALLED_DONOR_PAGES;
  const auto text = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const auto resolve = [&](std::string file) {
    std::replace(file.begin(), file.end(), '\\', '/');
    return (installed / file).lexically_normal();
  };
  const struct {
    Variant showRelated;
    const char* title;
    const char* source;
  } cases[] = {{Variant(true), "<title>Choose Donors</title>", BV_CONTACT_PAGES_DIR "/dialog-getdonor2.htm"},
               {Variant(false), "<title>Find Donor</title>", BV_CONTACT_PAGES_DIR "/dialog-getdonor1.htm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    context->loads.clear();
    Page(Variant(false));
    Variant copy = Make("copycontactinfo");
    com::Put(copy, "ShowRelatedDonors", c.showRelated);
    com::Call(copy, "Create");
    ASSERT_EQ(context->loads.size(), 1u);
    const std::filesystem::path page = resolve(context->loads[0].file);
    ASSERT_TRUE(std::filesystem::exists(page)) << page;
    EXPECT_NE(text(page).find(c.title), std::string::npos) << page;
    EXPECT_EQ(text(page), text(c.source)) << page;
  }
  for (const char* name : {"dialog-getdonor1.htm", "dialog-getdonor2.htm"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(text(resolve(std::string("..\\donor\\") + name)), text(std::string(BV_DONOR_DIALOG_PAGES_DIR "/") + name));
  }
}

// The donor the copy dialog works for starts as Nothing, and the page gets the object set
// itself, not a copy.
TEST_F(DialogsTest, TheCopyDialogsDonorIsSetAndHandedOnByReference) {
  Variant copy = Make("copycontactinfo");
  EXPECT_TRUE(com::Get(copy, "ToDonor").IsNothing());
  auto donor = NewRelationships();
  com::PutRef(copy, "ToDonor", Variant(donor));
  EXPECT_EQ(com::Get(copy, "ToDonor").RawDispatch(), donor.get());
  Page(Variant(true));
  com::Call(copy, "Create");
  ASSERT_TRUE(pageClipboard.count("todonor"));
  EXPECT_EQ(pageClipboard["todonor"].Deref().RawDispatch(), donor.get());
}

}  // namespace
}  // namespace donors::contact::testing
