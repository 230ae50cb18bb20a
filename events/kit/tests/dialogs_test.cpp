// The add-in's dialog template and table-driven controllers against the host double's dialog:
// a dialog of its own window through the add-in's ShowDialog with its size and inputs, a child
// page under a restore point whose completion the parent may refuse, going back into the
// opening page, a second close (error 51), a required input that is missing (reported; the page
// opens only where the template allows it), outputs read back, and the progress window closed however its job ends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "host/Application.h"
#include "host/FakeDialog.h"
#include "kit/Common.h"
#include "kit/Dialogs.h"
#include "procedures/accessors.h"
#include "testing/fake.h"
#include "testing/slot_order.h"

namespace events::kit {
namespace {

using com::Variant;
using hostdouble::FakeDialog;

constexpr DialogInput kEditInputs[] = {{"EventId", "eventid", false, true}, {"Title", "title"}};
constexpr DialogOutput kEditOutputs[] = {{"eventid", "EventId", FieldType::Int32}, {"note", "Note", std::nullopt}};
constexpr const char* kEditProperties[] = {"EventId", "Title", "Note"};
const DialogDefinition kEditDefinition{"EditThingDialog", "editthing", 300, 500, kEditInputs, kEditOutputs, kEditProperties,
                           ChildPolicy::StayOpen};

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetForTesting();
    app->shell->dialog = dialog;
    app->shell->pageHandlesStop = true;  // a report returns, as when the page handles the stop
    addin->On("ShowDialog", [this](std::span<Variant> a) {
      shown.push_back(a[0].Deref().ToString() + " " + a[3].Deref().ToString() + "x" + a[4].Deref().ToString());
      dialog->Show(a[0].Deref().ToString());
      if (page) page();
      if (dialog->WaitForClose()) dialog->CloseByUser();
      return Variant(std::int32_t{0});
    });
    addin->On("LoadDialog", [this](std::span<Variant> a) {
      dialog->GoNext(a[0].Deref());
      return Variant(std::int32_t{0});
    });
    app->modules->Register("Events", com::ComPtr<com::IDispatch>(addin.get()));
    OnInitialize(Variant(static_cast<com::IDispatch*>(app.get())), false);
  }
  void TearDown() override {
    dialog->handler.reset();
    ResetForTesting();
    benivo::modQuorvane::SetApplication(nullptr);
  }
  std::vector<std::string> Unexpected() {
    std::vector<std::string> out;
    for (const auto& e : app->shell->errors) out.push_back(e.message);
    return out;
  }

  com::ComPtr<hostdouble::Application> app = com::MakeObject<hostdouble::Application>();
  com::ComPtr<FakeDialog> dialog = com::MakeObject<FakeDialog>();
  com::ComPtr<testing_support::Fake> addin = com::MakeObject<testing_support::Fake>("Events");
  std::vector<std::string> shown;
  std::function<void()> page;
};

TEST_F(Dialogs, AWindowOfItsOwnHandsInputsAndReadsOutputsBack) {
  auto edit = com::MakeObject<AddinDialog>(kEditDefinition);
  edit->SetProperty("EventId", Variant(12));
  page = [this] {
    EXPECT_EQ(dialog->Clip("eventid").ToInt32(), 12);
    EXPECT_TRUE(dialog->Clip("title").IsEmpty()) << "an input never set goes as Empty";
    dialog->clipboard->values["eventid"] = Variant("13");
    dialog->SetReturnValue(Variant(true));
  };
  EXPECT_TRUE(com::Call(Variant(edit.get()), "Create").ToBool());
  EXPECT_EQ(shown, (std::vector<std::string>{"editthing 300x500"}));
  EXPECT_EQ(com::Get(Variant(edit.get()), "EventId").vt(), com::VT_I4);
  EXPECT_EQ(edit->Property("EventId").ToInt32(), 13);
  EXPECT_EQ(com::Get(Variant(edit.get()), "Note").ToString(), "") << "an output the page left unset reads as text";
  EXPECT_TRUE(dialog->clipboard->values.empty()) << "the clipboard is cleared after the window";
  std::string url = "editthing";
  bool handled = false;
  EXPECT_THROW(edit->Template().OnDialogClose(url, handled), com::ComError);
  try {
    edit->Template().OnDialogClose(url, handled);
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 51);
    EXPECT_EQ(e.description(), "Dialog has already been closed");
  }
}

// A required input that is missing is reported (1717) either way; by default the page does not
// open, and a template told to open with it shows the page with the input Empty.
TEST_F(Dialogs, AMissingRequiredInputIsReportedAndThePageOpensOnlyWhenTheTemplateAllows) {
  for (const bool opens : {false, true}) {
    SCOPED_TRACE(opens ? "opens with the input missing" : "refuses");
    shown.clear();
    app->shell->errors.clear();
    auto edit = com::MakeObject<AddinDialog>(kEditDefinition);
    if (opens) edit->Template().OpenWithMissingInput();
    bool sawEmpty = false;
    page = [&] { sawEmpty = dialog->Clip("eventid").IsEmpty(); };
    edit->Create();
    EXPECT_EQ(shown, opens ? std::vector<std::string>{"editthing 300x500"} : std::vector<std::string>{});
    EXPECT_EQ(sawEmpty, opens) << "the missing value goes to the page as it is";
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].message, "The EventId parameter must be specified before creating the dialog");
    EXPECT_EQ(app->shell->errors[0].code, 1717);
  }
  page = nullptr;
}

// A user module's own page (the memberships module's dialogs) runs as the module kit's template
// does: shown through the module context, it opens once a missing input has been reported, and
// its window always waits, so Create answers the return value and clears the clipboard.
TEST_F(Dialogs, AModulesOwnPageRunsAsTheModuleKitsTemplate) {
  DialogDefinition modulePage = kEditDefinition;
  modulePage.key = "dialog-edit-thing.htm";
  modulePage.modulePage = true;
  auto context = com::MakeObject<hostdouble::FakeModuleContext>();
  context->dialog = dialog;
  benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context.get()));
  dialog->waitForClose = false;
  bool sawEmpty = false;
  context->page = [&] {
    sawEmpty = dialog->Clip("eventid").IsEmpty();
    dialog->SetReturnValue(Variant(true));
  };
  auto edit = com::MakeObject<AddinDialog>(modulePage);
  EXPECT_TRUE(edit->Create().ToBool());
  EXPECT_EQ(context->OneWindow(), "dialog-edit-thing.htm 500x300");
  EXPECT_TRUE(sawEmpty) << "the missing value goes to the page as it is";
  EXPECT_EQ(Unexpected(), std::vector<std::string>{"The EventId parameter must be specified before creating the dialog"});
  EXPECT_TRUE(dialog->clipboard->values.empty());
  EXPECT_TRUE(shown.empty()) << "nothing goes through the add-in's ShowDialog";
  benivo::modQuorvane::SetModuleContext(nullptr);
}

TEST_F(Dialogs, AChildPageComesBackToItsOpenerWhichMayStayOpen) {
  auto parent = com::MakeObject<AddinDialog>(kEditDefinition);
  parent->SetProperty("EventId", Variant(1));
  bool childClosed = false;
  page = [&] {
    auto child = com::MakeObject<AddinDialog>(ProtectedPasswordDialogDefinition());
    EXPECT_TRUE(com::Call(Variant(child.get()), "Load").ToBool());
    EXPECT_EQ(dialog->page, "protectedpassword");
    EXPECT_TRUE(dialog->restorePoints.count("subdialog")) << "Load's restore point is \"subdialog\"";
    // The user goes back into the page that opened the child: the child closes, the parent stays.
    const bool handled = dialog->Back("editthing");
    EXPECT_TRUE(handled) << "the parent keeps the window open";
    EXPECT_EQ(dialog->page, "editthing");
    childClosed = true;
    dialog->SetReturnValue(Variant(false));
  };
  parent->Create();
  EXPECT_TRUE(childClosed);
  EXPECT_EQ(parent->Property("EventId").ToInt32(), 1) << "a return that is not True reads no output";
}

// A window of its own drops the cookie it is given: its close restores nothing and tells no
// parent of a child's completion (this parent would keep the window open if told).
TEST_F(Dialogs, AWindowOfItsOwnIgnoresItsCookie) {
  auto parent = com::MakeObject<AddinDialog>(kEditDefinition);
  auto own = com::MakeObject<DialogTemplate>();
  Variant t(static_cast<com::IDispatch*>(own.get()));
  com::Put(t, "ContentFile", "editthing");
  bool handled = true;
  page = [&] {
    handled = dialog->CloseByUser();
    dialog->SetWaitForClose(false);  // closed here already
  };
  EXPECT_NO_THROW(com::Call(t, "Invoke", Variant(static_cast<com::IDispatch*>(parent.get())), false, "picked"));
  EXPECT_EQ(shown, (std::vector<std::string>{"editthing 468x550"}));
  EXPECT_FALSE(handled) << "the window closes; no DialogChildComplete kept it open";
  EXPECT_TRUE(dialog->restorePoints.empty());
}

// The window's sizes are 16-bit: given ones show as given, one beyond 32767 fails as an
// overflow and leaves the dialog untouched (no handler set, nothing shown).
TEST_F(Dialogs, AWindowsSizesAreSixteenBit) {
  auto parent = com::MakeObject<AddinDialog>(kEditDefinition);
  const struct {
    Variant height, width;
    const char* shows;  // nullptr: refused
  } cases[] = {{Variant(300), Variant(500), "editthing 300x500"},
               {Variant(32767), Variant("640"), "editthing 32767x640"},
               {Variant(32768), Variant(500), nullptr},
               {Variant(300), Variant(-40000), nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows ? c.shows : "refused");
    shown.clear();
    dialog->handler.reset();
    auto own = com::MakeObject<DialogTemplate>();
    Variant t(static_cast<com::IDispatch*>(own.get()));
    com::Put(t, "ContentFile", "editthing");
    const Variant p(static_cast<com::IDispatch*>(parent.get()));
    if (c.shows) {
      EXPECT_NO_THROW(com::Call(t, "Invoke", p, false, com::Missing(), c.height, c.width));
      EXPECT_EQ(shown, std::vector<std::string>{c.shows});
      continue;
    }
    try {
      com::Call(t, "Invoke", p, false, com::Missing(), c.height, c.width);
      ADD_FAILURE() << "no overflow";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 6);
    }
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(dialog->handler) << "the dialog's handler is left as it was";
  }
}

TEST_F(Dialogs, AChildPageInvokedWithoutACookieIsKeptUnderDefault) {
  auto child = com::MakeObject<DialogTemplate>();
  Variant t(static_cast<com::IDispatch*>(child.get()));
  com::Put(t, "ContentFile", "editthing");
  EXPECT_TRUE(com::Call(t, "Invoke", Variant(addin.get()), true).ToBool());
  EXPECT_TRUE(dialog->restorePoints.count("default"));
  EXPECT_EQ(dialog->page, "editthing");
  com::DISPID contentFile = 0, invoke = 0;
  child->Table().IdOfName("ContentFile", contentFile);
  child->Table().IdOfName("Invoke", invoke);
  EXPECT_EQ(std::make_pair(contentFile, invoke), std::make_pair(com::DISPID{1}, com::DISPID{2})) << "the first two slots";
}

// A definition places Create and Load among its properties (first unless it says otherwise); each
// property still answers by name on either side of them.
TEST_F(Dialogs, CreateAndLoadStandWhereTheDefinitionPlacesThem) {
  const struct {
    std::size_t methodsAfter;
    std::vector<const char*> order;
  } cases[] = {
      {0, {"Create", "Load", "EventId", "Title", "Note"}},
      {1, {"EventId", "Create", "Load", "Title", "Note"}},
      {kMethodsLast, {"EventId", "Title", "Note", "Create", "Load"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.methodsAfter);
    DialogDefinition definition = kEditDefinition;
    definition.methodsAfter = c.methodsAfter;
    const Variant controller(com::MakeObject<AddinDialog>(definition).get());
    testing_support::ExpectNumberedInOrder(controller.RawDispatch(), c.order);
    for (const char* name : {"EventId", "Title", "Note"}) {
      com::Put(controller, name, std::string("v-") + name);
      EXPECT_EQ(com::Get(controller, name).ToString(), std::string("v-") + name);
    }
  }
}

TEST_F(Dialogs, TheKitsDialogsHaveTheirKeysAndSizes) {
  Variant progress = NewKitDialog("progressbar");
  com::Put(progress, "Title", "Updating");
  // A heading never set goes to the page as Empty, beside the title that was.
  std::vector<std::string> handed;
  page = [&] {
    for (const char* name : {"title", "heading", "description"})
      handed.push_back(dialog->Clip(name).IsEmpty() ? "Empty" : dialog->Clip(name).ToString());
  };
  com::Call(progress, "Create");
  page = nullptr;
  EXPECT_EQ(handed, (std::vector<std::string>{"Updating", "Empty", "Empty"}));
  Variant password = NewKitDialog("ProtectedPassword");
  com::Call(password, "Create");
  EXPECT_EQ(shown, (std::vector<std::string>{"progressbar 200x435", "protectedpassword 200x400"}));
  EXPECT_TRUE(NewKitDialog("other").IsNothing());
  EXPECT_TRUE(Unexpected().empty()) << "no input of theirs is required";
  // Their properties answer first, then Create and Load.
  testing_support::ExpectNumberedInOrder(progress.RawDispatch(), {"Title", "Heading", "Description", "Create", "Load"});
  testing_support::ExpectNumberedInOrder(password.RawDispatch(), {"Title", "Create", "Load"});
}

TEST_F(Dialogs, TheProgressWindowClosesWhenItsJobFails) {
  auto script = com::MakeObject<testing_support::Fake>("Script");
  std::vector<std::string> progress;
  script->On("SetProgress", [&](std::span<Variant> a) {
    progress.push_back(a[0].Deref().ToString() + "/" + a[1].Deref().ToString());
    return Variant();
  });
  auto page = com::MakeObject<testing_support::Fake>("Document");
  page->Set("Script", Variant(script.get()));
  dialog->document = com::ComPtr<com::IDispatch>(page.get());
  const int closesBefore = dialog->closes;
  EXPECT_THROW(
      {
        ProgressWindow window(Variant("Events"), Variant(), Variant("Performing Events Update..."));
        EXPECT_FALSE(dialog->WaitForClose());
        window.Report(-1, 0, "Performing Events Update...");
        com::Raise(1717, "job", "the job failed");
      },
      com::ComError);
  EXPECT_EQ(dialog->closes, closesBefore + 1);
  EXPECT_TRUE(dialog->WaitForClose());
  EXPECT_EQ(progress, (std::vector<std::string>{"-1/0"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"progressbar 200x435"}));
}

}  // namespace
}  // namespace events::kit

#include "kit/DetailsPage.h"

namespace events::kit {
namespace {

// The details page keeps only the tabs the user may see, and Init starts a page afresh.
TEST_F(Dialogs, DetailsPageTabsFollowTheUsersRights) {
  app->security->allowed.insert("events/edit");  // events/delete is not granted
  auto page = com::MakeObject<DetailsPage>();
  Variant event = Variant(com::MakeObject<testing_support::Fake>("Event").get());
  com::Call(Variant(page.get()), "Init", event);
  Variant tabs = com::Get(Variant(page.get()), "Tabs");
  for (auto [key, right] : {std::pair{"general", "events/edit"}, {"delete", "events/delete"}, {"notes", "events/edit"}}) {
    Variant tab = com::Call(Variant(page.get()), "GetNewTab");
    com::Put(tab, "Key", key);
    com::Put(tab, "Operation", right);
    com::Call(tabs, "Add", tab, key);
  }
  EXPECT_EQ(com::Get(tabs, "Count").ToInt32(), 2);
  EXPECT_THROW(com::Call(tabs, "Item", "delete"), com::ComError) << "a refused tab leaves its key free";
  std::string visited;
  com::ForEach(tabs, [&](const Variant& tab) { visited += com::Get(tab, "Key").ToString() + " "; });
  EXPECT_EQ(visited, "general notes ") << "for-each visits the kept tabs in the order of adding";
  std::string members;
  for (const com::Member& m : static_cast<const com::Object*>(tabs.RawDispatch())->Table().members())
    members += (members.empty() ? "" : " ") + m.name;
  EXPECT_EQ(members.find("ItemByKey"), std::string::npos) << members;
  Variant section = com::Call(Variant(page.get()), "GetNewSection");
  com::Call(com::Get(section, "Rows"), "Add", com::Call(Variant(page.get()), "GetNewSectionRow"), "r1");
  EXPECT_EQ(com::Get(com::Get(section, "Rows"), "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(Variant(page.get()), "EventObject").RawDispatch(), event.RawDispatch());
  for (const char* name : {"Donor", "DetailObject"})
    EXPECT_FALSE(com::HasMember(Variant(page.get()), name)) << name << " is the donor page's name for its record";
  std::string order;
  for (const com::Member& m : page->Table().members()) order += (order.empty() ? "" : " ") + m.name;
  EXPECT_EQ(order, "GetNewTab GetNewSection GetNewSectionRow Init EventObject Tabs") << "the record shown precedes the tabs";
  // A third kept tab, then a new page: every tab goes.
  Variant extra = com::Call(Variant(page.get()), "GetNewTab");
  com::Put(extra, "Operation", "events/edit");
  com::Call(tabs, "Add", extra, "extra");
  ASSERT_EQ(com::Get(tabs, "Count").ToInt32(), 3);
  com::Call(Variant(page.get()), "Init", event);
  EXPECT_EQ(com::Get(com::Get(Variant(page.get()), "Tabs"), "Count").ToInt32(), 0);
}

}  // namespace
}  // namespace events::kit
