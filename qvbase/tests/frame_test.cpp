// The modules' frame (names, context set-up, services made once) and the update services'
// checks as the host and the status bar's menu reach them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "UpdateHost.h"
#include "com/late.h"
#include "qvbase/StandardModule.h"
#include "qvbase/UpdateServices.h"
#include "web/resources.h"
#include "win/registry.h"

namespace qvbase {
namespace {

using testing_support::Fake;
using testing_support::V;

// Creates the module and service classes by their ProgIDs, then drives an update services object
// against a fake application, context and dialog. Answers are set on the fakes beforehand, and the
// calls they record show what the services did. The services have to be given the application and
// the context before any check, which the fixture does in its set-up. A check looks first at
// whether a dialog is open, then loads a page through the context, and it must leave the busy flag
// clear even when that load throws.
com::ComPtr<com::IUnknown> Create(const std::string& progId) {
  // A static local is initialised at the first call, so the classes are registered once however
  // many tests create objects.
  static const bool registered = [] {
    RegisterBaseClasses(com::ClassRegistry::Instance());
    return true;
  }();
  (void)registered;
  com::ComPtr<com::IUnknown> made;
  EXPECT_EQ(com::ClassRegistry::Instance().CreateInstance(progId, made), com::S_OK) << progId;
  return made;
}

TEST(StandardModulesFrame, ModulesAnswerTheContract) {
  const std::pair<const char*, const char*> modules[] = {
      {"QVBASE_1_12.UpdateModule", "updates"}, {"QVBASE_1_12.UsageModule", "usage"}, {"QVBASE_1_12.NotifyModule", "notify"}};
  for (const auto& [progId, name] : modules) {
    SCOPED_TRACE(progId);
    auto module = Create(progId).As<quorvane::IQuorvaneUserModule>();
    ASSERT_TRUE(module);
    std::string loaded;
    ASSERT_EQ(module->Load(loaded), com::S_OK);
    EXPECT_EQ(loaded, name);

    // Services read first is the object Initialize then initializes.
    com::ComPtr<com::IDispatch> before, after;
    ASSERT_EQ(module->Services(before), com::S_OK);
    // The cast reaches the concrete base class, because the test needs its App accessor to see
    // whether the object has been initialized.
    auto* early = dynamic_cast<ServicesBase*>(before.get());
    ASSERT_TRUE(early);
    // Empty at this point. The same pointer is asked again after Initialize, which proves that
    // Initialize filled this object and did not make a second one.
    EXPECT_TRUE(early->App().IsEmpty());
    auto app = com::MakeObject<Fake>("App");
    auto context = testing_support::MakeFake();
    ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
    ASSERT_EQ(module->Services(after), com::S_OK);
    EXPECT_EQ(before.get(), after.get());
    EXPECT_FALSE(early->App().IsEmpty());
    // The fake records each property put as "name=value", and the whole list is compared, so an
    // extra, missing or reordered put fails here.
    EXPECT_EQ(context->calls, (std::vector<std::string>{"UIKey=base", "UIDebugMode=False", "UIDebugFolder=",
                                                        "UIResLibrary=qvbase.dll"}));
    for (const char* path : {"", "/anything"}) {
      // Starts as false, so the true expected below must have been set by Navigate.
      bool save = false;
      EXPECT_EQ(module->Navigate(path, save), com::S_OK);
      EXPECT_TRUE(save);
    }
    // A path the module does not know is answered with success, not with an error.
    EXPECT_EQ(module->Execute("/unknown", nullptr), com::S_OK);
  }
  // The start page module's navigation loads its page (modules_test.cpp); here its name.
  auto startPage = Create("QVBASE_1_12.StartPageModule").As<quorvane::IQuorvaneUserModule>();
  ASSERT_TRUE(startPage);
  std::string startName;
  ASSERT_EQ(startPage->Load(startName), com::S_OK);
  EXPECT_EQ(startName, "startpage");
  // The pages are looked up under the library name that Initialize gave the context as
  // UIResLibrary, with keys such as "HTML/UPDATE.HTM". A page left out of the resources shows up
  // here by name.
  for (const char* page : {"UPDATE.HTM", "RESULTS.HTM", "UPDATEPROPERTIES.HTM", "PROMPT-SHUTDOWN.HTM", "COPY-FILES.HTM",
                           "NOTIFICATIONS.HTM", "ACTION.HTM", "STARTPAGE.HTM", "startpage.js"})
    EXPECT_TRUE(web::ResourceRegistry::Global().Find("qvbase.dll", std::string("HTML/") + page)) << page;
}

TEST(StandardModulesFrame, ServicesClassesAreMadeByTheirProgIds) {
  for (const char* progId : {"QVBASE_1_12.UpdateServices", "QVBASE_1_12.StartPageServices",
                             "QVBASE_1_12.UsageServices", "QVBASE_1_12.NotifyServices"}) {
    SCOPED_TRACE(progId);
    com::ComPtr<com::IUnknown> made = Create(progId);
    auto services = made.As<com::IDispatch>();
    ASSERT_TRUE(services);
    com::DISPID id = 0;
    // A late-bound caller finds the method through this lookup, so the name has to resolve on each
    // class.
    EXPECT_EQ(services->GetIDsOfNames("OnInitialize", id), com::S_OK);
  }
}

class UpdateChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    com::Variant app = host.App(), ctx = V(context);
    services->OnInitialize(app, ctx);
    dialog = host.app->Child("Shell")->Child("Dialog");
    // Closed by default, since an open dialog makes Check refuse.
    dialog->Set("IsOpen", com::Variant(false));
  }
  qvbase_test::UpdateHost host;
  com::ComPtr<Fake> context = testing_support::MakeFake();
  com::ComPtr<Fake> dialog;
  com::ComPtr<UpdateServices> services = com::MakeObject<UpdateServices>();
};

TEST_F(UpdateChecks, CheckOpensTheWizardOnceAndBeepsOverADialog) {
  // The dialog's ReturnValue becomes the answer of Check.
  dialog->Set("ReturnValue", com::Variant(true));
  EXPECT_TRUE(services->Check());
  EXPECT_EQ(context->calls, (std::vector<std::string>{"LoadDialog(1, update.htm, Updates, 400, 250)"}));
  EXPECT_EQ(dialog->CallsOf("ClearClipboard").size(), 1u);
  EXPECT_FALSE(services->Busy());

  // With a dialog open, Check beeps and returns false. The context's call count stays at one, so
  // no second wizard was loaded.
  dialog->Set("IsOpen", com::Variant(true));
  EXPECT_FALSE(services->Check());
  EXPECT_EQ(host.app->Child("Shell")->CallsOf("MsgBeep").size(), 1u);
  EXPECT_EQ(context->calls.size(), 1u);
}

TEST_F(UpdateChecks, TheBusyFlagIsClearedWhenTheWizardFails) {
  // The error has to pass through Check to its caller, and the flag has to be cleared on that way
  // out too.
  context->On("LoadDialog", [](std::span<com::Variant>) -> com::Variant {
    throw com::ComError(com::E_UNEXPECTED);
  });
  EXPECT_THROW(services->Check(), com::ComError);
  EXPECT_FALSE(services->Busy());
}

TEST_F(UpdateChecks, AutoCheckRefreshesContentAndHonoursTheSetting) {
  auto prefs = host.app->Child("Preferences");
  com::Variant stored;
  // These two handlers make a one-value preference store. It starts as an empty variant, which is
  // how a setting that was never stored looks to the services.
  prefs->On("Value", [&](std::span<com::Variant>) { return stored; });
  prefs->On("put:Value", [&](std::span<com::Variant> args) {
    // In a property put the new value is the last argument, after any index.
    stored = args.back().Deref();
    return com::Variant();
  });
  // Never set: the check is off, and that is stored.
  EXPECT_FALSE(services->AutoCheckEnabled());
  // Reading the setting is enough to write the default: the empty variant has become a boolean.
  EXPECT_TRUE(stored.IsBool());
  // The automatic check is off here, yet AutoCheck answers true and still refreshes the local
  // content, which leaves content.xml and a status text that is set and then cleared.
  EXPECT_TRUE(services->AutoCheck());
  EXPECT_TRUE(std::filesystem::exists(host.classDir / "content.xml"));
  auto shell = host.app->Child("Shell");
  EXPECT_EQ(shell->CallsOf("SetStatusText"),
            (std::vector<std::string>{"SetStatusText(Updating local content..., -1)", "SetStatusText()"}));

  services->SetAutoCheckEnabled(true);
  // With no updates found, the result goes to the status bar and no dialog is loaded.
  host.app->Child("Updates")->On("Check", [](std::span<com::Variant>) { return com::Variant(false); });
  EXPECT_TRUE(services->AutoCheck());
  EXPECT_EQ(shell->CallsOf("SetStatusText").back(), "SetStatusText(No updates found, 5)");
  EXPECT_TRUE(context->calls.empty());

  // With updates found, the automatic check opens results.htm, not the update.htm that Check
  // opens.
  host.app->Child("Updates")->On("Check", [](std::span<com::Variant>) { return com::Variant(true); });
  dialog->Set("ReturnValue", com::Variant(true));
  EXPECT_TRUE(services->AutoCheck());
  EXPECT_EQ(context->calls, (std::vector<std::string>{"LoadDialog(1, results.htm, Updates, 400, 250)"}));
  EXPECT_FALSE(services->Busy());
}

TEST_F(UpdateChecks, TheWizardsQuestionsReadTheManifest) {
  struct Case {
    const char* what;
    const char* manifest;
    std::optional<std::string> link;  // nothing: Null
    bool shutdown;
    std::int32_t rights;
  };
  // Null and an empty string are different answers: Null when the updates element has no info
  // attribute, empty when there is no such element or the manifest cannot be read. Shutdown is
  // true in the first case, which has a set under upgrade, and false for the one with a patch set.
  // The rights follow the set's access value, 4 and 1 here, and are 0 without sets.
  const Case cases[] = {
      {"a link, an upgrade", "<manifest><updates info='http://notes'><patch></patch>"
                             "<upgrade><set id='u' access='4'/></upgrade></updates></manifest>",
       "http://notes", true, 4},
      {"no info attribute", "<manifest><updates><patch><set access='1'/></patch></updates></manifest>",
       std::nullopt, false, 1},
      {"no updates element", "<manifest><other info='http://notes'/></manifest>", "", false, 0},
      {"no manifest", "", "", false, 0},
      {"not XML", "<manifest><updates info='x'>", "", false, 0},
  };
  for (const auto& c : cases) {
    // The same services object answers for one manifest after another, so its answers must not be
    // kept from an earlier one.
    host.manifest = c.manifest;
    const com::Variant link = services->UpdateInfoLink();
    if (c.link) {
      EXPECT_TRUE(link.IsString()) << c.what;
      EXPECT_EQ(link.ToDisplayString(), *c.link) << c.what;
    } else {
      EXPECT_TRUE(link.IsNull()) << c.what;
    }
    EXPECT_EQ(services->DoUpdatesRequireShutdown(), c.shutdown) << c.what;
    EXPECT_EQ(services->GetUpdatesAccessRights(), c.rights) << c.what;
  }
}

TEST_F(UpdateChecks, TheResultsPageIsToldWhenNoServiceIsConfigured) {
  EXPECT_EQ(services->ServiceProblem(), "No update service is configured.");
  {
    // The inner block closes the key before the services read it and before it is deleted.
    win::ScopedKey key;
    ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, helpers::kUpdatesKey, win::KEY_WRITE, key.Out()),
              win::ERROR_SUCCESS);
    win::RegSetString(key.Get(), "ManifestUrl", "http://127.0.0.1:1/manifest");
  }
  EXPECT_EQ(services->ServiceProblem(), "");
  // Removed again, because the first expectation of this test needs the key to be absent.
  win::RegDeleteKey(win::HKEY_LOCAL_MACHINE, helpers::kUpdatesKey);
}

}  // namespace
}  // namespace qvbase
