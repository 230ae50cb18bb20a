// The dialog template against a fake host dialog: dialogs in their own window, required
// inputs, output values, child pages through restore points, going back, and closing twice.
#include <gtest/gtest.h>

#include <functional>

#include "com/error.h"
#include "com/late.h"
#include "fake_dialog.h"
#include "host/Application.h"
#include "modkit/DialogController.h"
#include "modkit/DialogTemplate.h"
#include "procedures/accessors.h"

namespace {

using modkit::DialogTemplate;
using modkit_test::FakeContext;
using modkit_test::FakeDialog;

// A dialog controller as user modules write them: it holds its template and hears its events.
class Controller : public com::Object, public modkit::DialogTemplateEvents {
 public:
  explicit Controller(std::string file) : page(std::move(file)) {}
  com::ComPtr<DialogTemplate> dialog = com::MakeObject<DialogTemplate>(this);
  std::string page;
  std::function<void()> inputs;   // runs in OnHandleInputValues
  bool keepOpenAfterChild = false;
  std::vector<std::string> heard;
  com::Variant returned, childHeard, cookieHeard;

  com::Variant Create() {
    com::Variant self(static_cast<com::IDispatch*>(this)), recursive(false), missing = com::Variant::Missing();
    return dialog->Invoke(self, recursive, missing, missing, missing);
  }
  com::Variant Load(const std::string& cookie) {
    com::Variant self(static_cast<com::IDispatch*>(this)), recursive(true), c(cookie), missing = com::Variant::Missing();
    return dialog->Invoke(self, recursive, c, missing, missing);
  }
  void OnHandleInputValues() override {
    heard.push_back("inputs");
    dialog->SetContentFile(page);
    if (inputs) inputs();
  }
  void OnHandleReturnValue(com::Variant& value) override {
    heard.push_back("return");
    returned = value;
  }
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override {
    heard.push_back("child");
    childHeard = child;
    cookieHeard = cookie;
    if (keepOpenAfterChild) allowClose = com::Variant(false);
  }
};

class DialogTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = com::MakeObject<hostdouble::Application>();
    app->shell->dialog = dialog;
    context->dialog = dialog;
    benivo::modQuorvane::SetApplication(app);
    benivo::modQuorvane::SetModuleContext(context);
  }
  void TearDown() override { dialog->handler.reset(); }

  void SetInput(Controller& c, com::Variant var, const char* varName, const char* dlgName, com::Variant required,
                bool byRef = false) {
    com::Variant name(varName), dlg(dlgName);
    if (byRef) c.dialog->SetInputValueByRef(var, name, dlg, required);
    else c.dialog->SetInputValue(var, name, dlg, required);
  }

  com::ComPtr<hostdouble::Application> app;
  com::ComPtr<FakeDialog> dialog = com::MakeObject<FakeDialog>();
  com::ComPtr<FakeContext> context = com::MakeObject<FakeContext>();
};

TEST_F(DialogTemplateTest, OwnWindowLoadsAtTheDefaultSizeAndAnswersTheReturnValue) {
  auto owner = com::MakeObject<Controller>("dialog-edit-membership-status.htm");
  owner->inputs = [&] { SetInput(*owner, com::Variant("Gold"), "title", "Title", com::Variant::Missing()); };
  context->page = [&] {
    EXPECT_EQ(dialog->clipboard->Value("title").ToString(), "Gold");
    dialog->clipboard->SetValue("Result", com::Variant(7));
    dialog->returnValue = com::Variant(42);
  };
  const com::Variant result = owner->Create();
  ASSERT_EQ(context->loads.size(), 1u);
  const auto& load = context->loads[0];
  EXPECT_EQ(load.from, 1);
  EXPECT_EQ(load.file, "dialog-edit-membership-status.htm");
  EXPECT_EQ(load.title, "");
  EXPECT_EQ(load.width, 550);
  EXPECT_EQ(load.height, 468);
  EXPECT_FALSE(load.flagsGiven);
  EXPECT_EQ(result.ToInt32(), 42);
  EXPECT_EQ(owner->returned.ToInt32(), 42);
  EXPECT_EQ((std::vector<std::string>{"inputs", "return"}), owner->heard);
  EXPECT_TRUE(dialog->clipboard->values.empty());
  EXPECT_FALSE(owner->dialog->IsOpen());
}

// A window that does not wait (a progress window) is still open when LoadDialog comes back: its
// page still reads the clipboard, so nothing is cleared and there is no answer yet; its close
// later is heard as any other.
TEST_F(DialogTemplateTest, AWindowThatDoesNotWaitKeepsItsInputsUntilItCloses) {
  auto owner = com::MakeObject<Controller>("dialog-show-progress.htm");
  owner->inputs = [&] { SetInput(*owner, com::Variant("Generate Report"), "Title", "title", com::Variant::Missing()); };
  owner->dialog->SetMayNotWait(true);
  dialog->waitForClose = false;
  context->closeAfterPage = false;
  dialog->returnValue = com::Variant(true);
  EXPECT_TRUE(owner->Create().IsEmpty());
  EXPECT_EQ(dialog->clears, 0);
  EXPECT_EQ(dialog->clipboard->Value("title").ToString(), "Generate Report");
  EXPECT_TRUE(owner->dialog->IsOpen());
  EXPECT_EQ((std::vector<std::string>{"inputs"}), owner->heard);
  dialog->CloseByUser();
  EXPECT_EQ((std::vector<std::string>{"inputs", "return"}), owner->heard);
  EXPECT_FALSE(owner->dialog->IsOpen());
}

TEST_F(DialogTemplateTest, OutputValuesFallBackToTheDefault) {
  auto owner = com::MakeObject<Controller>("p.htm");
  dialog->clipboard->SetValue("Amount", com::Variant(12.5));
  struct Case {
    const char* name;
    com::Variant defaultValue;
    com::Variant expected;
  } cases[] = {{"Amount", com::Variant::Missing(), com::Variant(12.5)},
               {"Never", com::Variant::Missing(), com::Variant("")},
               {"Never", com::Variant(0), com::Variant(0)}};
  for (auto& c : cases) {
    com::Variant name(c.name);
    const com::Variant got = owner->dialog->GetOutputValue(name, c.defaultValue);
    EXPECT_EQ(got.vt(), c.expected.vt()) << c.name;
    EXPECT_EQ(got.ToDisplayString(), c.expected.ToDisplayString()) << c.name;
  }
}

// The sizes are converted first: one that is no number ends the call before the parent is
// taken. The core's variant takes IsChild from Recursive before anything else, so it shows the
// child flag even though the call failed.
TEST_F(DialogTemplateTest, ASizeThatIsNoNumberEndsTheCallBeforeAnythingIsTaken) {
  for (const bool core : {false, true}) {
    auto owner = com::MakeObject<Controller>("p.htm");
    if (core) owner->dialog = com::MakeObject<modkit::CoreDialogTemplate>(owner.get());
    com::Variant self(static_cast<com::IDispatch*>(owner.get())), recursive(true), cookie("subdialog"),
        height("tall"), width = com::Variant::Missing();
    try {
      owner->dialog->Invoke(self, recursive, cookie, height, width);
      ADD_FAILURE() << core;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 13);
    }
    EXPECT_EQ(owner->dialog->IsChild(), core);
    EXPECT_FALSE(owner->dialog->IsOpen()) << core;
    EXPECT_TRUE(owner->heard.empty());
    EXPECT_FALSE(dialog->handler);
  }
}

TEST_F(DialogTemplateTest, RequiredInputsAreReportedByTheirName) {
  auto owner = com::MakeObject<Controller>("p.htm");
  auto object = com::MakeObject<Controller>("other.htm");
  struct Case {
    com::Variant var;
    com::Variant required;
    bool byRef;
    bool reported;
    bool stored;
  } cases[] = {
      {com::Variant(), com::Variant(true), false, true, false},
      {com::Variant(), com::Variant(false), false, false, true},
      {com::Variant(), com::Variant::Missing(), false, false, true},
      {com::Variant(), com::Variant::Null(), false, false, true},
      {com::Variant::Nothing(), com::Variant::Null(), true, false, true},
      {com::Variant(5), com::Variant(true), false, false, true},
      {com::Variant::Nothing(), com::Variant(true), true, true, false},
      {com::Variant(object), com::Variant(true), true, false, true},
  };
  for (auto& c : cases) {
    app->shell->errors.clear();
    dialog->clipboard->values.clear();
    try {
      SetInput(*owner, c.var, "donor", "Donor", c.required, c.byRef);
      EXPECT_FALSE(c.reported);
    } catch (const com::ComError& e) {
      EXPECT_TRUE(c.reported) << e.description();
    }
    ASSERT_EQ(app->shell->errors.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(app->shell->errors[0].message, "The donor parameter must be specified before creating the dialog");
      EXPECT_EQ(app->shell->errors[0].code, 1717);
    }
    EXPECT_EQ(dialog->clipboard->values.count("Donor"), c.stored ? 1u : 0u);
  }
  // When the host's report returns normally, the value is still stored.
  app->shell->pageHandlesStop = true;
  SetInput(*owner, com::Variant(), "donor", "Donor", com::Variant(true));
  EXPECT_EQ(dialog->clipboard->values.count("Donor"), 1u);
}

TEST_F(DialogTemplateTest, ByReferenceInputsNeedAnObjectAndKeepIt) {
  auto owner = com::MakeObject<Controller>("p.htm");
  auto record = com::MakeObject<Controller>("record");
  SetInput(*owner, com::Variant(record), "record", "Record", com::Variant(false), true);
  EXPECT_EQ(dialog->clipboard->Value("Record").RawDispatch(), static_cast<com::IDispatch*>(record.get()));
  try {
    SetInput(*owner, com::Variant(3), "number", "Number", com::Variant(false), true);
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 424);
  }
  EXPECT_EQ(dialog->clipboard->values.count("Number"), 0u);
}

// The opening page's controller A shows its page; its page opens B as a child page.
struct ChildCase {
  bool keepOpen;
};

class ChildPageTest : public DialogTemplateTest, public ::testing::WithParamInterface<ChildCase> {};

TEST_P(ChildPageTest, ChildOutcomeReachesTheOpeningPage) {
  auto a = com::MakeObject<Controller>("dialog-a.htm");
  auto b = com::MakeObject<Controller>("dialog-b.htm");
  a->keepOpenAfterChild = GetParam().keepOpen;
  context->closeAfterPage = false;
  bool windowStays = false;
  context->page = [&] {
    EXPECT_TRUE(b->Load("child-1").ToBool());
    EXPECT_EQ(dialog->page, "dialog-b.htm");
    EXPECT_EQ(dialog->handler.get(), static_cast<com::IDispatch*>(b->dialog.get()));
    ASSERT_EQ(dialog->restorePoints.count("child-1"), 1u);
    EXPECT_EQ(dialog->restorePoints["child-1"].page, "dialog-a.htm");
    dialog->returnValue = com::Variant("saved");
    windowStays = dialog->CloseByUser();
  };
  a->Create();
  EXPECT_EQ(windowStays, GetParam().keepOpen);
  EXPECT_EQ(b->returned.ToString(), "saved");
  EXPECT_EQ(a->childHeard.RawDispatch(), static_cast<com::IDispatch*>(b.get()));
  EXPECT_EQ(a->cookieHeard.ToString(), "child-1");
  EXPECT_EQ(dialog->page, "dialog-a.htm");
  EXPECT_EQ(dialog->handler.get(), static_cast<com::IDispatch*>(a->dialog.get()));
  EXPECT_FALSE(b->dialog->IsOpen());
  EXPECT_TRUE(a->dialog->IsOpen());
  // The window closes on the opening page (an open template holds its owner).
  EXPECT_FALSE(dialog->CloseByUser());
  EXPECT_FALSE(a->dialog->IsOpen());
}

INSTANTIATE_TEST_SUITE_P(AllowClose, ChildPageTest, ::testing::Values(ChildCase{false}, ChildCase{true}));

// A child page needs the cookie that names its restore point: without one it fails as the
// name's text (type mismatch), and nothing is saved or shown; the template keeps the owner it
// was given, as any Invoke that fails does.
TEST_F(DialogTemplateTest, AChildPageWithoutACookieOpensNothing) {
  auto b = com::MakeObject<Controller>("dialog-b.htm");
  com::Variant self(static_cast<com::IDispatch*>(b.get())), recursive(true), missing = com::Variant::Missing();
  try {
    b->dialog->Invoke(self, recursive, missing, missing, missing);
    ADD_FAILURE() << "a child page opened without a cookie";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), com::DISP_E_TYPEMISMATCH) << e.description();
  }
  EXPECT_TRUE(dialog->restorePoints.empty());
  EXPECT_TRUE(b->heard.empty());
  EXPECT_NE(dialog->page, "dialog-b.htm");
  EXPECT_TRUE(b->dialog->IsOpen());
}

TEST_F(DialogTemplateTest, GoingBackFromAChildPage) {
  struct Case {
    const char* opener;
    const char* backTarget;
    bool closesChild;
  } cases[] = {
      {"C:\\app\\dialog-a.htm", "C:/app/dialog-a.htm", true},
      {"file:///app/dialog-a.htm", "file:///app/dialog-a.htm", true},
      {"file:///app/dialog-a.htm", "file:///app/Dialog-A.htm", false},
      {"file:///app/dialog-a.htm", "file:///app/dialog-b1.htm", false},
  };
  for (const auto& c : cases) {
    auto a = com::MakeObject<Controller>(c.opener);
    auto b = com::MakeObject<Controller>("dialog-b.htm");
    a->keepOpenAfterChild = true;
    dialog->page = c.opener;
    dialog->handler = com::ComPtr<com::IDispatch>(a->dialog.get());
    b->Load("back");
    const bool handled = dialog->Back(c.backTarget);
    EXPECT_EQ(b->dialog->IsOpen(), !c.closesChild) << c.backTarget;
    EXPECT_EQ(a->heard.size() == 1 && a->heard[0] == "child", c.closesChild) << c.backTarget;
    // Closing into an opening page that stays open stops the host; otherwise it goes back.
    EXPECT_EQ(handled, c.closesChild) << c.backTarget;
    if (b->dialog->IsOpen()) dialog->CloseByUser();
    dialog->restorePoints.clear();
  }
}

TEST_F(DialogTemplateTest, BackInAnOwnWindowIsLeftToTheHost) {
  auto owner = com::MakeObject<Controller>("p.htm");
  context->page = [&] { EXPECT_FALSE(dialog->Back("previous.htm")); };
  owner->Create();
  EXPECT_FALSE(owner->dialog->IsOpen());
}

TEST_F(DialogTemplateTest, ClosingTwiceRaisesError51) {
  auto owner = com::MakeObject<Controller>("p.htm");
  owner->Create();  // the fake host has closed it once
  try {
    dialog->CloseByUser();
    FAIL() << "a second close was accepted";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 51);
    EXPECT_EQ(e.source(), "Dialog Template");
    EXPECT_EQ(e.description(), "Dialog has already been closed");
  }
  // A closed template opens again.
  context->loads.clear();
  owner->Create();
  EXPECT_EQ(context->loads.size(), 1u);
}

TEST_F(DialogTemplateTest, TheCoresVariantShowsWhetherItIsAChildPage) {
  auto opener = com::MakeObject<Controller>("a.htm");
  dialog->handler = com::ComPtr<com::IDispatch>(opener->dialog.get());
  auto owner = com::MakeObject<Controller>("b.htm");
  auto core = com::MakeObject<modkit::CoreDialogTemplate>(owner.get());
  owner->dialog = core;
  EXPECT_FALSE(com::Get(core, "IsChild").ToBool());
  owner->Load("c");
  EXPECT_TRUE(com::Get(core, "IsChild").ToBool());
  dialog->CloseByUser();
  EXPECT_EQ(opener->heard, std::vector<std::string>{"child"});
  com::Put(core, "IsChild", false);
  EXPECT_FALSE(core->IsChild());
  // Every other member is the template's, IsChild in slot order after ContentFile.
  EXPECT_TRUE(com::HasMember(com::Variant(core), "GetOutputValue"));
  EXPECT_FALSE(com::HasMember(com::Variant(opener->dialog), "IsChild"));
  auto ids = [](const com::DispatchTable& table) {
    std::vector<com::DISPID> out;
    for (const char* name : {"ContentFile", "IsChild", "Invoke", "DialogChildComplete"}) {
      com::DISPID id = 0;
      out.push_back(com::Succeeded(table.IdOfName(name, id)) ? id : -1);
    }
    return out;
  };
  EXPECT_EQ(ids(core->Table()), (std::vector<com::DISPID>{1, 2, 3, 9}));
  EXPECT_EQ(ids(opener->dialog->Table()), (std::vector<com::DISPID>{1, -1, 2, 8}));
}

// A controller's page runs on the plain template, which has no IsChild; a controller of the
// core module runs on the variant, which shows it.
TEST_F(DialogTemplateTest, ControllersRunOnThePlainTemplateAndTheCoresOnTheVariant) {
  struct Plain : modkit::DialogController {};
  struct Core : modkit::CoreDialogController {};
  auto plain = com::MakeObject<Plain>();
  auto core = com::MakeObject<Core>();
  EXPECT_FALSE(com::HasMember(com::Variant(static_cast<com::IDispatch*>(&plain->Template())), "IsChild"));
  EXPECT_TRUE(com::HasMember(com::Variant(static_cast<com::IDispatch*>(&core->Template())), "IsChild"));
  EXPECT_TRUE(com::HasMember(com::Variant(static_cast<com::IDispatch*>(&plain->Template())), "DialogChildComplete"));
}

// A dialog's answer counts as True only as the Boolean true or -1: a page's 1, "true" or
// nothing is not a yes.
TEST(DialogReturn, OnlyTrueOrMinusOneIsTrue) {
  const std::pair<com::Variant, bool> cases[] = {
      {com::Variant(true), true},          {com::Variant(false), false},
      {com::Variant(std::int32_t{-1}), true}, {com::Variant(std::int16_t{-1}), true},
      {com::Variant(-1.0), true},          {com::Variant(std::int32_t{1}), false},
      {com::Variant(std::int32_t{0}), false}, {com::Variant("true"), false},
      {com::Variant("-1"), false},         {com::Variant(), false},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(modkit::IsTrueReturn(value), expected) << value.ToDisplayString();
}

}  // namespace
