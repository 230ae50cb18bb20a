// The grant dialogs through the module kit's template, on the host double's dialog: every
// controller from its key, with its page, size and inputs as it opens, a required input that is
// missing, the answers read back after True and kept after anything else, and the child-page
// rules of the select and find dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "grantsdata/Grant.h"
#include "grantsmodule/GrantDialogs.h"
#include "grantsmodule/Services.h"
#include "host/Application.h"
#include "host/FakeDialog.h"
#include "mailinglists/FieldItems.h"
#include "procedures/accessors.h"

namespace grants::module {
namespace {

using com::Variant;
using hostdouble::FakeDialog;
using hostdouble::FakeModuleContext;

class GrantDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app->shell->dialog = dialog;
    context->dialog = dialog;
    dialog->clipboard->logStores = true;
    benivo::modQuorvane::SetApplication(app);
    benivo::modQuorvane::SetModuleContext(context);
  }
  void TearDown() override {
    dialog->handler.reset();
    benivo::modQuorvane::SetModuleContext(nullptr);
    benivo::modQuorvane::SetApplication(nullptr);
  }
  Variant New(const std::string& key) {
    Variant k(key);
    return com::Call(Variant(factory.get()), "NewDialog", com::Ref(k));
  }
  std::vector<std::string> Stores() const { return dialog->clipboard->LogText(); }
  // The page writes `answers` and closes with `result`.
  void Page(std::vector<std::pair<std::string, Variant>> answers, bool result) { context->Answer(std::move(answers), result, &seen); }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<FakeDialog> dialog = com::MakeObject<FakeDialog>();
  com::ComPtr<FakeModuleContext> context = com::MakeObject<FakeModuleContext>();
  com::ComPtr<Dialogs> factory = com::MakeObject<Dialogs>();
  std::vector<std::string> seen;
};

TEST_F(GrantDialogsTest, EveryControllerOpensItsPageWithItsInputsAndReadsItsAnswers) {
  auto grant = com::MakeObject<cGrant>();
  auto items = com::MakeObject<donors::mailinglists::cFieldItems>();
  struct Case {
    const char* key;
    std::function<void(const Variant&)> set;
    const char* page;
    std::int32_t width, height;
    std::vector<std::string> stores;
    std::vector<std::pair<std::string, Variant>> answers;
    const char* property;  // read back after True ("" for none)
    std::string expected;
  };
  const Case cases[] = {
      {"addgrant", [&](const Variant& d) { com::Put(d, "Title", "Add a Grant"); com::PutRef(d, "GrantInfo", Variant(grant.get())); },
       "dialog-new-grant1.htm", 550, 468, {"title=Add a Grant", "heading=Empty", "description=Empty", "GrantInfo&object"}, {}, "", ""},
      {"DeleteGrant ", [](const Variant& d) { com::Put(d, "GrantId", 9); }, "dialog-delete-grant.htm", 550, 468,
       {"title=Empty", "heading=Empty", "description=Empty", "grantid=9"}, {}, "", ""},
      {"selectgrant", [](const Variant& d) { com::Put(d, "DonorId", "12"); }, "../grants/dialog-select-grant.htm", 550, 468,
       {"title=Empty", "heading=Empty", "description=Empty", "donorid=12"}, {{"grantid", Variant("7")}}, "GrantId", "7"},
      {"findgrant", [](const Variant& d) { com::Put(d, "NextPage", "next.htm"); }, "dialog-grant-find.htm", 550, 468,
       {"title=Empty", "heading=Empty", "description=Empty", "navigateurl=Empty", "nextpage=next.htm"},
       {{"grantid", Variant("0042")}}, "GrantId", "0042"},
      {"customizegrantdetails", [&](const Variant& d) { com::PutRef(d, "Settings", Variant(items.get())); },
       "dialog-customize-grant-details.htm", 440, 375, {"title=Empty", "heading=Empty", "settings&object"}, {}, "", ""},
      {"editgrantstatus",
       [&](const Variant& d) {
         com::Put(d, "Value", "Submitted");
         com::Put(d, "StatusType", "2");
         com::PutRef(d, "FieldItems", Variant(items.get()));
         com::Put(d, "EditId", 2);
       },
       "dialog-edit-grant-status.htm", 600, 200,
       {"title=Empty", "heading=Empty", "value=Submitted", "description=", "visible=False", "statustype=2", "protected=False",
        "action=Empty", "fielditems&object", "editid=2"},
       {{"value", Variant("Sent")}, {"statustype", Variant("3")}, {"visible", Variant(true)}}, "StatusType", "3"},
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
    if (*c.property) EXPECT_EQ(com::Get(d, c.property).ToDisplayString(), c.expected);
  }
}

// The status dialog's answers as the page left them: a page that wrote only the value of an entry
// handed over empty gives empty text, False and 0; a flag or a type written as empty text does
// not convert and raises; what the dialog does not read back stays as the opener set it.
TEST_F(GrantDialogsTest, TheStatusDialogReadsItsAnswersAsThePageWroteThem) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, Variant>> answers;
    bool raises;
    const char* value;
    const char* description;
    bool visible;
    std::int32_t type;
  } cases[] = {
      {"only the value", {{"value", Variant("Sent")}}, false, "Sent", "", false, 0},
      {"every answer", {{"value", Variant("Sent")}, {"description", Variant("d")}, {"visible", Variant(true)}, {"statustype", Variant("4")}},
       false, "Sent", "d", true, 4},
      {"an empty type", {{"value", Variant("Sent")}, {"statustype", Variant("")}}, true, "", "", false, 0},
      {"an empty flag", {{"value", Variant("Sent")}, {"visible", Variant("")}}, true, "", "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    context->Clear();
    Page(c.answers, true);
    const Variant d = New("editgrantstatus");
    com::Put(d, "Protected", true);
    com::Put(d, "EditId", 5);
    if (c.raises) {
      EXPECT_THROW(com::Call(d, "Create"), com::ComError);
      continue;
    }
    com::Call(d, "Create");
    EXPECT_EQ(com::Get(d, "Value").ToString(), c.value);
    EXPECT_EQ(com::Get(d, "Description").ToString(), c.description);
    EXPECT_EQ(com::Get(d, "Visible").ToBool(), c.visible);
    EXPECT_EQ(com::Get(d, "StatusType").ToInt32(), c.type);
    EXPECT_TRUE(com::Get(d, "Protected").ToBool());
    EXPECT_EQ(com::Get(d, "EditId").ToInt32(), 5);
  }
}

// The select page's "grantid" converts to a whole number: unwritten it is 0, and one that does not
// convert (an empty text included) fails the closing of the dialog.
TEST_F(GrantDialogsTest, TheSelectedGrantConvertsOrTheCloseFails) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, Variant>> answers;
    bool raises;
    std::int32_t grant;
  } cases[] = {
      {"unwritten", {}, false, 0},
      {"a number as text", {{"grantid", Variant("7")}}, false, 7},
      {"a number", {{"grantid", Variant(std::int32_t{12})}}, false, 12},
      {"an empty text", {{"grantid", Variant("")}}, true, 0},
      {"no number", {{"grantid", Variant("seven")}}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    context->Clear();
    Page(c.answers, true);
    const Variant d = New("selectgrant");
    com::Put(d, "DonorId", 3);
    if (c.raises) {
      EXPECT_THROW(com::Call(d, "Create"), com::ComError);
      continue;
    }
    com::Call(d, "Create");
    EXPECT_EQ(com::Get(d, "GrantId").ToInt32(), c.grant);
  }
}

// Every controller's title and heading (and the status dialog's action) take an object as well as
// a value, handed to the page as they are.
TEST_F(GrantDialogsTest, TheTextsTakeAnObjectByReference) {
  const Variant object(com::MakeObject<cGrant>().get());
  for (const char* key : {"addgrant", "deletegrant", "selectgrant", "findgrant", "customizegrantdetails", "editgrantstatus"}) {
    SCOPED_TRACE(key);
    const Variant d = New(key);
    for (const char* name : {"Title", "Heading"}) {
      com::PutRef(d, name, object);
      EXPECT_EQ(com::Get(d, name).RawDispatch(), object.RawDispatch()) << name;
    }
  }
  const Variant status = New("editgrantstatus");
  com::PutRef(status, "Action", object);
  EXPECT_EQ(com::Get(status, "Action").RawDispatch(), object.RawDispatch());
}

TEST_F(GrantDialogsTest, ACancelledPageKeepsTheValuesAndAMissingGrantIsRefused) {
  Page({{"grantid", Variant("7")}, {"statustype", Variant("5")}}, false);
  const Variant select = New("selectgrant");
  com::Call(select, "Create");
  EXPECT_EQ(com::Get(select, "GrantId").ToInt32(), 0);
  const Variant status = New("editgrantstatus");
  com::Put(status, "StatusType", 2);
  com::Call(status, "Create");
  EXPECT_EQ(com::Get(status, "StatusType").ToInt32(), 2);
  // A select page that answers True without a grant gives 0.
  Page({}, true);
  com::Call(select, "Create");
  EXPECT_EQ(com::Get(select, "GrantId").ToInt32(), 0);
  // The add dialog takes a grant or Nothing, the status dialog the list's entries or Nothing;
  // another object or a plain value is a type mismatch.
  const struct {
    const char* key;
    const char* property;
    Variant wrong;
  } refused[] = {
      {"addgrant", "GrantInfo", Variant(com::MakeObject<donors::mailinglists::cFieldItems>().get())},
      {"addgrant", "GrantInfo", Variant(7)},
      {"editgrantstatus", "FieldItems", Variant(com::MakeObject<cGrant>().get())},
      {"editgrantstatus", "FieldItems", Variant(7)},
      {"editgrantstatus", "FieldItems", Variant("entries")},
  };
  for (const auto& r : refused) {
    try {
      com::PutRef(New(r.key), r.property, r.wrong);
      ADD_FAILURE() << r.key << " took a value of another kind as " << r.property;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 13) << r.key;
    }
  }
  const Variant unset = New("editgrantstatus");
  com::PutRef(unset, "FieldItems", Variant(com::MakeObject<donors::mailinglists::cFieldItems>().get()));
  com::PutRef(unset, "FieldItems", Variant::Nothing());
  EXPECT_TRUE(com::Get(unset, "FieldItems").IsNothing());
  const Variant cleared = New("addgrant");
  com::PutRef(cleared, "GrantInfo", Variant(com::MakeObject<cGrant>().get()));
  com::PutRef(cleared, "GrantInfo", Variant::Nothing());
  EXPECT_TRUE(com::Get(cleared, "GrantInfo").IsNothing());
  context->loads.clear();
  Page({}, true);
  const Variant add = New("addgrant");
  std::string told;
  try {
    com::Call(add, "Create");
  } catch (const com::ComError& e) {
    told = e.description();
  }
  EXPECT_NE(told.find("The GrantInfo parameter must be specified before creating the dialog"), std::string::npos) << told;
  EXPECT_TRUE(context->loads.empty()) << "the add page opened without a grant";
}

// A child page loaded from the find or select page. Under a named restore point the find dialog
// reads the child's "grantid" whatever its answer and, with a next page and True, goes on to
// that page instead of closing; under an empty one it does neither. The select page stays open
// after any child.
TEST_F(GrantDialogsTest, AChildPageOfTheFindOrSelectPageDecidesWhetherTheWindowStays) {
  const struct {
    const char* key;
    const char* nextPage;  // "": none given
    const char* cookie;
    bool answer, kept;
    const char* grant;  // nullptr: Empty
  } cases[] = {
      {"findgrant", "next.htm", "child", true, true, "5"},  {"findgrant", "next.htm", "child", false, false, "5"},
      {"findgrant", "", "child", true, false, "5"},         {"findgrant", "next.htm", "", true, false, nullptr},
      {"selectgrant", "", "child", false, true, nullptr},
  };
  context->closeAfterPage = false;  // only the child's closing decides
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " next=" + c.nextPage + " cookie=" + c.cookie + (c.answer ? " True" : " False"));
    context->Clear();
    dialog->wentTo.clear();
    const Variant opener = New(c.key);
    if (*c.nextPage) com::Put(opener, "NextPage", std::string(c.nextPage));
    bool kept = false;
    context->page = [&] {
      const Variant child = New("deletegrant");
      com::Call(child, "Load", std::string(c.cookie));
      dialog->clipboard->values["grantid"] = Variant("5");
      dialog->SetReturnValue(Variant(c.answer));
      kept = !dialog->Close(Variant::Missing());
    };
    com::Call(opener, "Create");
    EXPECT_EQ(kept, c.kept);
    std::vector<std::string> wentTo{"dialog-delete-grant.htm"};  // the child page itself
    if (c.kept && *c.nextPage) wentTo.push_back(c.nextPage);
    EXPECT_EQ(dialog->wentTo, wentTo);
    if (std::string(c.key) == "selectgrant") continue;
    const Variant grant = com::Get(opener, "GrantId");
    if (c.grant) EXPECT_EQ(grant.ToDisplayString(), c.grant);
    else EXPECT_TRUE(grant.IsEmpty());
  }
}

// A cancelled find page leaves its grant Empty; `Load` without a restore point uses "subdialog".
TEST_F(GrantDialogsTest, ACancelledFindIsEmptyAndLoadUsesTheSubdialogRestorePoint) {
  Page({{"grantid", Variant("7")}}, false);
  const Variant find = New("findgrant");
  com::Call(find, "Create");
  EXPECT_TRUE(com::Get(find, "GrantId").IsEmpty());
  for (const char* key : {"addgrant", "deletegrant", "selectgrant", "findgrant", "customizegrantdetails"}) {
    SCOPED_TRACE(key);
    dialog->restorePoints.clear();
    const Variant d = New(key);
    if (std::string(key) == "addgrant") com::PutRef(d, "GrantInfo", Variant(com::MakeObject<cGrant>().get()));
    EXPECT_TRUE(modkit::IsTrueReturn(com::Call(d, "Load")));
    EXPECT_EQ(dialog->restorePoints.count("subdialog"), 1u);
  }
}

}  // namespace
}  // namespace grants::module
