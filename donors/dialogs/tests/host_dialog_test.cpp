// The controllers and verbs against the program's own dialog object on the headless engine:
// the page loads through the module context, its clipboard is the program's store, a child
// step saves and restores the opening page through the program's restore points, and a close
// asked for while a page loads waits for the load. The pages are the engine's test pages; the
// test plays the user on them.
#include <functional>
#include <string>

#include "Dialog.h"
#include "ModuleContext.h"
#include "ShellObjectTestSupport.h"
#include "WindowParts.h"
#include "com/error.h"
#include "com/late.h"
#include "dialogs/Controllers.h"
#include "dialogs/Dialogs.h"
#include "hostdoubles/hostdoubles.h"
#include "procedures/accessors.h"

namespace donors::testing {
namespace {

using com::Variant;
using namespace quorvane;
using namespace quorvane::testing;

// The pages the fixture registers with the engine. SetUp gives each name two addresses, with and
// without the "..\\donor\\" folder, so these five names make ten registrations. A further page
// needs its name here to be registered.
constexpr const char* kPages[] = {"dialog-getdonor1.htm", "dialog-getdonor2.htm", "dialog-new1.htm",
                                  "dialog-prompt-for-changes.htm", "dialog-note.htm"};

class HostDialogTest : public ShellObjectFixture {
 protected:
  // The order matters: the right and the pages are in place before the shell opens, and the dialog
  // object can only be fetched from a shell that exists.
  void SetUp() override {
    ShellObjectFixture::SetUp();
    hostdoubles::CurrentScript().allowed.insert("donors/edit");
    // A page named "..\\donor\\x.htm" is the same file as "x.htm"; the program names the pages
    // after it relative to it.
    for (const char* name : kPages)
      for (const char* folder : {"", "..\\donor\\"})
        engine->RegisterPage(std::string("res://donorui.dll/HTML/") + folder + name, {});
    OpenShellWithModules();
    dlg = com::Get(shell, "Dialog");
    context_ = com::MakeObject<ModuleContext>("donor");
    benivo::modQuorvane::SetApplication(Host().application);
    benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context_.get()));
  }
  void TearDown() override {
    // Both module-wide settings are cleared before the base fixture tears down, so that neither
    // still points at this test's objects when the next test starts.
    benivo::modQuorvane::SetModuleContext(nullptr);
    benivo::modQuorvane::SetApplication(nullptr);
    ShellObjectFixture::TearDown();
  }
  // Runs `steps` one after the other, each once the dialog's page has settled.
  void Then(std::vector<std::function<void()>> steps) {
    if (steps.empty()) return;
    // The lambda copies `steps`, because it runs after this call has returned. The rest is
    // scheduled only once the front step is done, so a step that loads or closes a page gets its
    // own delay before the next one looks. Three steps make three nested waits, and the empty list
    // ends the chain.
    During(50, [this, steps] {
      steps.front()();
      Then(std::vector<std::function<void()>>(steps.begin() + 1, steps.end()));
    });
  }
  std::string PageShown() { return com::Get(dlg, "Page").ToString(); }
  Variant Clip(const std::string& name) { return com::Get(com::Get(dlg, "ClipBoard"), "Value", name); }
  void SetClip(const std::string& name, const Variant& v) { com::Put(com::Get(dlg, "ClipBoard"), "Value", name, v); }

  Variant dlg;
  com::ComPtr<ModuleContext> context_;
};

TEST_F(HostDialogTest, ThePromptOpensItsPageAndLeavesOtherEntriesOnTheProgramsClipboard) {
  std::string page, message;
  SetClip("other", Variant("kept"));
  // The step is queued first because PromptForChanges returns only after the dialog closes. The
  // message has to be read in here: the entry is gone by the time the call returns.
  Then({[&] {
    page = PageShown();
    message = Clip("message").ToString();
    com::Put(dlg, "ReturnValue", 7);
    com::Call(dlg, "Close");
  }});
  auto facade = com::MakeObject<Dialogs>();
  Variant answer = facade->PromptForChanges(Variant::Missing(), Variant::Missing(), Variant::Missing());
  EXPECT_EQ(answer.ToInt32(), 7);
  EXPECT_NE(page.find("dialog-prompt-for-changes.htm"), std::string::npos) << page;
  // All three arguments were passed as missing, so this is the text the prompt falls back on.
  EXPECT_EQ(message, "Do you want to save your changes?");
  EXPECT_EQ(Clip("other").ToString(), "kept");
  EXPECT_TRUE(Clip("message").IsEmpty());
}

TEST_F(HostDialogTest, ADonorAddedInTheFindDialogsStepIsThePickOnceTheWholeDialogCloses) {
  auto finder = com::MakeObject<GetDonorDialog>();
  // Declared outside the steps so that the controller outlives the first one and is still there
  // when the second closes its page.
  com::ComPtr<AddDonorDialog> adder;
  std::string firstPage, stepPage;
  Then({[&] {
          firstPage = PageShown();
          adder = com::MakeObject<AddDonorDialog>();
          // A COM error is turned into a test failure here instead of leaving the callback as an
          // exception.
          try { adder->Load(Variant("adddonor")); } catch (const com::ComError& e) { ADD_FAILURE() << e.description(); }
        },
        [&] {
          stepPage = PageShown();
          // These entries and the true answer play the add page's OK. The finder then reports them
          // as its own pick: 901 and the name.
          SetClip("donorId", Variant(901));
          SetClip("donorName", Variant("Grace Hopper"));
          SetClip("donor-entitytype", Variant(0));
          com::Put(dlg, "ReturnValue", true);
          com::Call(dlg, "Close");
        }});
  const Variant result = finder->Create();
  EXPECT_TRUE(result.ToBool());
  EXPECT_NE(firstPage.find("dialog-getdonor1.htm"), std::string::npos) << firstPage;
  EXPECT_NE(stepPage.find("dialog-new1.htm"), std::string::npos) << stepPage << " first " << firstPage;
  EXPECT_EQ(finder->Value(GetDonorDialog::kDonorId).ToInt32(), 901);
  EXPECT_EQ(finder->Value(GetDonorDialog::kDonorName).ToString(), "Grace Hopper");
  EXPECT_FALSE(com::Get(dlg, "IsOpen").ToBool());
}

TEST_F(HostDialogTest, ACancelledAddDonorStepBringsTheSearchBackAndKeepsTheDialogOpen) {
  auto finder = com::MakeObject<GetDonorDialog>();
  // With a search string set, the finder opens on dialog-getdonor2.htm rather than
  // dialog-getdonor1.htm.
  com::Put(Variant(finder), "SearchString", "Hop");
  std::string firstPage, afterStep;
  bool openAfterStep = false;
  Then({[&] {
          firstPage = PageShown();
          com::MakeObject<AddDonorDialog>()->Load(Variant("adddonor"));
        },
        [&] {
          // False cancels only the child step, so this Close leads back to the search; the Close
          // in the third step ends the dialog.
          com::Put(dlg, "ReturnValue", false);
          com::Call(dlg, "Close");
        },
        [&] {
          afterStep = PageShown();
          openAfterStep = com::Get(dlg, "IsOpen").ToBool();
          com::Call(dlg, "Close");
        }});
  EXPECT_FALSE(finder->Create().ToBool());
  EXPECT_NE(firstPage.find("dialog-getdonor2.htm"), std::string::npos) << firstPage;
  EXPECT_TRUE(openAfterStep);
  // The page brought back is dialog-getdonor1.htm, although the finder had opened on
  // dialog-getdonor2.htm.
  EXPECT_NE(afterStep.find("dialog-getdonor1.htm"), std::string::npos) << afterStep;
  EXPECT_EQ(finder->Value(GetDonorDialog::kDonorId).ToInt32(), 0);
}

TEST_F(HostDialogTest, WithoutTheRightTheAddDonorDialogOpensNothing) {
  // Takes away the "donors/edit" right that SetUp granted.
  hostdoubles::CurrentScript().allowed.clear();
  auto adder = com::MakeObject<AddDonorDialog>();
  EXPECT_FALSE(adder->Create().ToBool());
  EXPECT_FALSE(com::Get(dlg, "IsOpen").ToBool());
  // IsOpen alone would miss a dialog that had opened and closed again, so the trace is searched
  // too.
  for (const auto& line : TraceLines()) EXPECT_EQ(line.find("Opening dialog"), std::string::npos) << line;
}

}  // namespace
}  // namespace donors::testing
