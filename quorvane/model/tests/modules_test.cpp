// The module registry: module strings, names before and after initialization, late-bound
// module names, routing of Navigate and Execute, broadcast order and termination.
#include <algorithm>
#include <vector>

#include "startup/Application.h"
#include "startup/GlobalObjects.h"
#include "HostTestSupport.h"
#include "model/ModuleRegistry.h"
#include "com/error.h"
#include "com/late.h"
#include "testing/slot_order.h"

namespace quorvane::testing {
namespace {

// Puts a new registry in the host for each test, after the global objects are made. Tests use it
// in two ways: through the typed pointer, to see status codes, and through the application's
// Modules property, to see what a script would. Load drops the module's object and keeps the code,
// for tests that need just the outcome.
class ModulesTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_EQ(CreateGlobalObjects(), com::S_OK);
    Host().modules = com::MakeObject<ModuleRegistry>();
    modules = Host().modules;
    app = com::Variant(Host().application);
  }
  com::HRESULT Load(const std::string& s) {
    com::ComPtr<com::IDispatch> m;
    return modules->LoadModule(s, m);
  }
  com::ComPtr<ModuleRegistry> modules;
  com::Variant app;
};

// The three forms are a ProgID, a CLSID in braces and the QVML: prefix. The names are looked up
// after Initialize, because before it a module other than the provider cannot be reached by name.
TEST_F(ModulesTest, ModuleStringsInTheirThreeForms) {
  EXPECT_EQ(Load("QuorvaneTest.DonorModule"), com::S_OK);
  EXPECT_EQ(Load("{7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A006}"), com::S_OK);  // gift, by CLSID
  EXPECT_EQ(Load("QVML:events"), com::S_OK);
  ASSERT_EQ(modules->Initialize().hr, com::S_OK);
  for (const char* name : {"donor", "gift", "events"}) {
    com::ComPtr<Module> m;
    ASSERT_EQ(modules->Item(name, m), com::S_OK) << name;
    EXPECT_EQ(m->Name(), name);
  }
  // LogIndex gives -1 for a line that was not logged. The two checks together show that the add-in
  // module gets its name without a Load call.
  EXPECT_EQ(LogIndex("module events: Load"), -1) << "an add-in module is never asked its name";
  EXPECT_NE(LogIndex("module events: Initialize"), -1) << "it learns it from its context";
}

TEST_F(ModulesTest, BadModuleStringsAreReported) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"qvml:events", "Unrecognized module name. Colons are reserved for special modules, CLSID: qvml:events"},
      {"ADDIN:events", "Unrecognized module name. Colons are reserved for special modules, CLSID: ADDIN:events"},
      {"No.Such.Module", "Could not get CLSID from module string, CLSID: No.Such.Module"},
      {"", "Could not get CLSID from module string, CLSID: "},  // no colon: read as a ProgID
      {"QuorvaneTest.Provider", "Module does not implement the IQuorvaneUserModule interface, CLSID: QuorvaneTest.Provider"},
  };
  for (const auto& c : cases) {
    ClearErrorReport();
    EXPECT_TRUE(com::Failed(Load(c.text))) << c.text;
    // The report goes on after the message, so it is cut to the message's length before comparing.
    EXPECT_EQ(ErrorReportText().substr(0, std::string(c.message).size()), c.message);
  }
  // None of the failed loads may leave a wrapper behind in the list.
  EXPECT_EQ(modules->Count(), 0);
}

TEST_F(ModulesTest, TheWrapperHandsOutItsModuleAndCreatesFromOneByAutomation) {
  // Pins the order of the members in the table, so inserting or moving one fails here.
  testing_support::ExpectSlotOrder(com::MakeObject<Module>()->Table(), "Name ClassId Create ModulePtr Services Init");
  ASSERT_EQ(Load("QuorvaneTest.DonorModule"), com::S_OK);
  com::ComPtr<Module> donor;
  modules->Initialize();
  ASSERT_EQ(modules->Item("donor", donor), com::S_OK);
  com::Variant ptr = com::Get(com::Variant(donor), "ModulePtr");
  ASSERT_TRUE(ptr.IsObject());
  // Compares object identity through IUnknown: the property must hand out the module itself, not
  // another wrapper around it.
  EXPECT_EQ(ptr.RawUnknown(), static_cast<com::IUnknown*>(donor->module()));

  auto fresh = com::MakeObject<Module>();
  com::Variant wrapper(fresh);
  // Create takes an existing module object along with a class id and a name of the caller's
  // choice. Two wrappers then share one module, yet each answers with its own names.
  com::Call(wrapper, "Create", "QuorvaneTest.Other", ptr, "other");
  EXPECT_EQ(com::Get(wrapper, "Name").ToString(), "other");
  EXPECT_EQ(com::Get(wrapper, "ClassId").ToString(), "QuorvaneTest.Other");
  EXPECT_EQ(com::Get(wrapper, "ModulePtr").RawUnknown(), ptr.RawUnknown());

  auto bare = com::MakeObject<Module>();
  try {
    // 42 is no object, so there is no module to take and the call fails with E_POINTER, which late
    // binding raises as a ComError.
    com::Call(com::Variant(bare), "Create", "QuorvaneTest.None", com::Variant(42), "none");
    ADD_FAILURE() << "a module that is no object is refused";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.hr(), com::E_POINTER);
  }
  EXPECT_EQ(bare->Name(), "none") << "the names are kept before the module is taken";
}

// The module list behind Count, _NewEnum, Add and Remove takes only module wrappers and removes
// by 1-based position, the later entries moving up; the names stay registered, and an
// enumerator made before a change goes on over what the list held then.
TEST_F(ModulesTest, TheModuleListAddsOnlyWrappersAndRemovesByPosition) {
  ASSERT_EQ(Load("QuorvaneTest.DonorModule"), com::S_OK);
  ASSERT_EQ(modules->Initialize().hr, com::S_OK);
  com::ComPtr<Module> donor;
  ASSERT_EQ(modules->Item("donor", donor), com::S_OK);
  auto second = com::MakeObject<Module>(), third = com::MakeObject<Module>();
  // The registry is itself an automation object, so this shows that being one is not enough to be
  // listed.
  EXPECT_EQ(modules->Add(modules.get()).hr, com::E_UNEXPECTED) << "not a module wrapper";
  ASSERT_EQ(modules->Add(second.get()).hr, com::S_OK);
  ASSERT_EQ(modules->Add(third.get()).hr, com::S_OK);
  EXPECT_EQ(modules->Count(), 3);
  // Drains an enumerator one item at a time until Next gives no more. The raw pointers serve just
  // for comparing identity; the wrappers are kept alive by the locals of the test.
  auto listed = [&](const com::ComPtr<com::IEnumVARIANT>& e) {
    std::vector<com::IUnknown*> out;
    com::Variant item;
    std::uint32_t fetched = 0;
    while (e->Next(1, &item, &fetched) == com::S_OK && fetched == 1) out.push_back(item.RawUnknown());
    return out;
  };
  auto before = modules->NewEnum();
  // Three wrappers are listed, so positions 1 to 3 are valid and these three fall outside.
  for (std::int32_t outside : {0, -1, 4}) EXPECT_EQ(modules->Remove(outside).hr, com::E_INVALIDARG) << outside;
  ASSERT_EQ(modules->Remove(1).hr, com::S_OK);
  EXPECT_EQ(listed(modules->NewEnum()), (std::vector<com::IUnknown*>{second.get(), third.get()}));
  // The enumerator made before the removal still gives three entries, the removed donor among
  // them.
  EXPECT_EQ(listed(before), (std::vector<com::IUnknown*>{donor.get(), second.get(), third.get()}));
  com::ComPtr<Module> still;
  EXPECT_EQ(modules->Item("donor", still), com::S_OK) << "Remove takes the wrapper off the list only";
  EXPECT_EQ(still.get(), donor.get());
}

// A repeated load succeeds but hands back no object, so S_OK alone does not mean that the object
// pointer is set. The count of 1 shows that no second wrapper was made.
TEST_F(ModulesTest, LoadingTheSameStringAgainInAnyCaseDoesNothing) {
  com::ComPtr<com::IDispatch> first, second;
  EXPECT_EQ(modules->LoadModule("QuorvaneTest.DonorModule", first), com::S_OK);
  EXPECT_TRUE(first);
  EXPECT_EQ(modules->LoadModule("quorvanetest.donormodule", second), com::S_OK);
  EXPECT_FALSE(second);
  EXPECT_EQ(modules->Count(), 1);
}

// By name, the provider answers before Initialize and in any case, while donor, though already
// loaded, raises an error.
TEST_F(ModulesTest, OnlyProviderIsReachableBeforeInitialize) {
  Load("QuorvaneTest.ProviderModule");
  Load("QuorvaneTest.DonorModule");
  com::Variant mods = com::Get(app, "Modules");
  EXPECT_EQ(com::Get(com::Get(mods, "Item", "Provider"), "Name").ToString(), "provider");
  try {
    com::Get(mods, "Item", "donor");
    ADD_FAILURE() << "donor was reachable before Initialize";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Invalid call to module. Modules have not been initialized yet.");
  }
  EXPECT_FALSE(modules->IsModuleLoaded("donor").value.ToBool());
  // Asking about a module is not an error even this early: the answer is False with S_FALSE, and
  // True once Initialize has run.
  EXPECT_EQ(modules->IsModuleLoaded("donor").hr, com::S_FALSE);
  modules->Initialize();
  EXPECT_TRUE(modules->IsModuleLoaded("DONOR").value.ToBool());
}

// Module names are resolved at run time as if they were members of the Modules object. Their ids
// start above 100 and the built-in members stay at or below it, so the two ranges cannot collide.
TEST_F(ModulesTest, ModuleNamesAreMembersOfModulesWithIdsAbove100) {
  Load("QuorvaneTest.DonorModule");
  Load("QuorvaneTest.GiftModule");
  modules->Initialize();
  com::Variant mods = com::Get(app, "Modules");
  for (const char* spelling : {"donor", "DONOR", "Donor"})
    EXPECT_EQ(com::Get(com::Get(mods, spelling), "ModuleName").ToString(), "donor") << spelling;

  com::DISPID donor = 0, donorAgain = 0, gift = 0, count = 0;
  ASSERT_EQ(modules->GetIDsOfNames("Donor", donor), com::S_OK);
  ASSERT_EQ(modules->GetIDsOfNames("donor", donorAgain), com::S_OK);
  ASSERT_EQ(modules->GetIDsOfNames("gift", gift), com::S_OK);
  ASSERT_EQ(modules->GetIDsOfNames("Count", count), com::S_OK);
  EXPECT_GT(donor, 100);
  EXPECT_GT(gift, 100);
  // The id belongs to the module and not to the spelling, so both spellings must give the same
  // number.
  EXPECT_EQ(donor, donorAgain);
  EXPECT_NE(donor, gift);
  EXPECT_LE(count, 100);
  EXPECT_EQ(modules->GetIDsOfNames("nosuchmodule", donor), com::DISP_E_UNKNOWNNAME);
}

// The modules are loaded as gift, donor, alpha so that load order and name order differ.
// Initialize must follow the first, the broadcast the second: alpha, donor, gift.
TEST_F(ModulesTest, BroadcastGoesInNameOrderInitializeInLoadOrder) {
  for (const char* s : {"QuorvaneTest.GiftModule", "QuorvaneTest.DonorModule", "QuorvaneTest.AlphaModule"}) Load(s);
  modules->Initialize();
  auto inits = hostdoubles::LogLines("module ");
  std::vector<std::string> initOrder, eventOrder;
  // Both orders come from one log, so its lines are sorted by their text into initializations and
  // receipts of the event.
  for (const auto& l : inits) {
    if (l.find(": Initialize") != std::string::npos) initOrder.push_back(l);
    if (l.find("Execute modules-initialized") != std::string::npos) eventOrder.push_back(l);
  }
  EXPECT_EQ(initOrder, (std::vector<std::string>{"module gift: Initialize", "module donor: Initialize",
                                                 "module alpha: Initialize"}));
  EXPECT_EQ(eventOrder, (std::vector<std::string>{"module alpha: Execute modules-initialized (no query)",
                                                  "module donor: Execute modules-initialized (no query)",
                                                  "module gift: Execute modules-initialized (no query)"}));
}

// The gift module loads alpha from inside its own Initialize, while donor is still waiting. Alpha
// goes to the end of the list and gets its turn after donor, so the pass has to allow for a list
// that grows under it.
TEST_F(ModulesTest, ModulesLoadedDuringInitializeAreInitializedInTheSamePass) {
  // The add-in loader loads its add-ins from its own Initialize; they must not stay inert.
  hostdoubles::CurrentScript().loadOnInitialize["gift"] = "QuorvaneTest.AlphaModule";
  Load("QuorvaneTest.GiftModule");
  Load("QuorvaneTest.DonorModule");
  ASSERT_EQ(modules->Initialize().hr, com::S_OK);
  std::vector<std::string> initOrder;
  for (const auto& l : hostdoubles::LogLines("module "))
    if (l.find(": Initialize") != std::string::npos) initOrder.push_back(l);
  EXPECT_EQ(initOrder, (std::vector<std::string>{"module gift: Initialize", "module donor: Initialize",
                                                 "module alpha: Initialize"}));
}

TEST_F(ModulesTest, BroadcastStopsAtTheFirstFailure) {
  for (const char* s : {"QuorvaneTest.GiftModule", "QuorvaneTest.DonorModule", "QuorvaneTest.AlphaModule"}) Load(s);
  modules->Initialize();
  // Drops the lines from loading and initializing, so the comparison below sees the timer event
  // alone.
  hostdoubles::Log().clear();
  hostdoubles::CurrentScript().failExecute = {"donor"};
  EXPECT_EQ(modules->Broadcast("timer"), com::E_FAIL);
  // Donor is logged because it was called and then failed. Gift comes after it in name order and
  // is not reached, so one failing module keeps an event from those behind it.
  EXPECT_EQ(hostdoubles::LogLines("module "), (std::vector<std::string>{"module alpha: Execute timer (no query)",
                                                                      "module donor: Execute timer (no query)"}));
}

// A leading star makes the rest an event for every module, so "*pageload" arrives as "pageload"
// and a bare "*" as an empty name. In an application URL the host part picks the module, here
// donor, which gets "/details"; the repeated id is joined to "5, 6". A target that no module
// answers to, an empty text and a Null all give S_FALSE with nothing called.
TEST_F(ModulesTest, ExecuteRoutesEventsAndApplicationUrls) {
  Load("QuorvaneTest.DonorModule");
  Load("QuorvaneTest.GiftModule");
  modules->Initialize();
  struct Case {
    com::Variant url;
    com::HRESULT hr;
    std::vector<std::string> log;
  } cases[] = {
      {com::Variant("*pageload"), com::S_OK,
       {"module donor: Execute pageload (no query)", "module gift: Execute pageload (no query)"}},
      {com::Variant("*"), com::S_OK, {"module donor: Execute  (no query)", "module gift: Execute  (no query)"}},
      {com::Variant("QUORVANE://donor/details?id=5&tab=2&id=6"), com::S_OK,
       {"module donor: Execute /details id=5, 6 tab=2"}},
      {com::Variant("quorvane://nobody/x"), com::S_FALSE, {}},
      {com::Variant(""), com::S_FALSE, {}},
      {com::Variant::Null(), com::S_FALSE, {}},
  };
  // The cast reaches the typed Execute, whose status keeps S_OK and S_FALSE apart.
  auto* application = static_cast<Application*>(Host().application.get());
  for (auto& c : cases) {
    hostdoubles::Log().clear();
    EXPECT_EQ(application->Execute(c.url).hr, c.hr) << c.url.ToString();
    EXPECT_EQ(hostdoubles::LogLines("module "), c.log) << c.url.ToString();
  }
}

TEST_F(ModulesTest, NavigateRoutesAndHonoursSaveTask) {
  // Runs before anything is loaded: with no modules at all Navigate fails and reports it, whereas
  // an unknown name among loaded modules gives just S_FALSE.
  EXPECT_EQ(modules->Navigate("donor", "/list").hr, com::E_FAIL);
  EXPECT_NE(ErrorReportText().find("Navigate Failed: There are no modules available"), std::string::npos);
  Load("QuorvaneTest.DonorModule");
  Load("QuorvaneTest.GiftModule");
  modules->Initialize();
  hostdoubles::CurrentScript().dontSaveTask = {"gift"};
  EXPECT_EQ(modules->Navigate("Donor", "/list").hr, com::S_OK);
  // S_FALSE has two meanings here: the module was reached but asked not to have its task saved,
  // or, in the next check, no module has that name.
  EXPECT_EQ(modules->Navigate("gift", "/wizard").hr, com::S_FALSE);
  EXPECT_EQ(modules->Navigate("nobody", "/x").hr, com::S_FALSE);
  EXPECT_NE(LogIndex("module donor: Navigate /list"), -1);
}

// After Initialize has run, a load does the whole sequence at once: Load, Initialize, then the
// modules-initialized event to everyone. Donor therefore hears that event a second time, and a
// module must be able to take it more than once.
TEST_F(ModulesTest, LateLoadIsInitializedAtOnceAndEveryoneHearsAgain) {
  Load("QuorvaneTest.DonorModule");
  modules->Initialize();
  hostdoubles::Log().clear();
  Load("QuorvaneTest.GiftModule");
  EXPECT_EQ(hostdoubles::LogLines("module "),
            (std::vector<std::string>{"module gift: Load", "module gift: Initialize",
                                      "module donor: Execute modules-initialized (no query)",
                                      "module gift: Execute modules-initialized (no query)"}));
}

TEST_F(ModulesTest, LoadListCutsAfterEveryBrace) {
  ClearErrorReport();
  // The cut comes right after the first closing brace, so the pieces are the first CLSID and a
  // comma followed by the second. The first loads and stays loaded although the call as a whole
  // fails.
  EXPECT_TRUE(com::Failed(
      modules->LoadList("{7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A005},{7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A006}").hr));
  EXPECT_EQ(modules->Count(), 1) << "the second piece begins with the comma and is taken as a ProgID";
  EXPECT_NE(ErrorReportText().find("Module failed to load"), std::string::npos);
  // Without a closing brace there is no piece to cut, so nothing is loaded and the call succeeds.
  EXPECT_EQ(modules->LoadList("no braces at all").hr, com::S_OK);
}

// The failure is shown to the user in a message box and the pass goes on, so Initialize as a whole
// still answers S_OK. The failed module stays in the registry and can be found by name; its
// initialized flag tells the difference.
TEST_F(ModulesTest, AFailingInitializeIsReportedAndTheRestGoOn) {
  hostdoubles::CurrentScript().failInitialize = {"donor"};
  Load("QuorvaneTest.DonorModule");
  Load("QuorvaneTest.GiftModule");
  EXPECT_EQ(modules->Initialize().hr, com::S_OK);
  com::ComPtr<Module> donor;
  modules->Item("donor", donor);
  EXPECT_FALSE(donor->initialized());
  // A fatal check, because back() on an empty list is undefined.
  ASSERT_FALSE(desktop_->InProcess()->messageBoxes.empty());
  EXPECT_NE(desktop_->InProcess()->messageBoxes.back().text.find(
                "The module 'donor' failed to initialize. The program will try to continue."),
            std::string::npos);
  EXPECT_NE(LogIndex("module gift: Initialize"), -1);
  EXPECT_EQ(modules->Initialize().hr, com::E_UNEXPECTED) << "a second Initialize is refused";
}

// TerminateAll is run twice, before and after Initialize. It calls the modules but does not take
// them out of the registry; that is the work of Unload, which matches names in any case and
// answers S_FALSE once the module is gone.
TEST_F(ModulesTest, TerminateAllReachesTheInitializedModulesAndUnloadRemoves) {
  Load("QuorvaneTest.ProviderModule");
  Load("QuorvaneTest.DonorModule");
  Load("QuorvaneTest.GiftModule");
  // Before Initialize only the provider can be reached by name, so only it is terminated; the
  // answer is the last one's, in name order the provider's.
  EXPECT_EQ(modules->TerminateAll().hr, com::S_OK);
  EXPECT_NE(LogIndex("module provider: Terminate"), -1);
  EXPECT_EQ(LogIndex("module donor: Terminate"), -1);
  EXPECT_EQ(LogIndex("module gift: Terminate"), -1);
  EXPECT_EQ(modules->Count(), 3) << "the wrappers stay";

  modules->Initialize();
  hostdoubles::Log().clear();
  // Donor comes first in name order, so its failure would keep gift and the provider from being
  // terminated if the pass stopped there as a broadcast does.
  hostdoubles::CurrentScript().failTerminate = {"donor"};
  EXPECT_EQ(modules->TerminateAll().hr, com::S_OK) << "a failed Terminate is reported, not returned";
  EXPECT_EQ(hostdoubles::LogLines("module "),
            (std::vector<std::string>{"module donor: Terminate", "module gift: Terminate",
                                      "module provider: Terminate"}))
      << "in name order";
  EXPECT_NE(ErrorReportText().find("QuorvaneTest.DonorModule module failed during Terminate call"), std::string::npos);

  EXPECT_EQ(modules->Unload("GIFT").hr, com::S_OK);
  EXPECT_EQ(modules->Count(), 2);
  EXPECT_EQ(modules->Unload("gift").hr, com::S_FALSE);
}

// Both stand outside the test, so the callback kept in the host can use them without a capture.
// The test sets them again at its start.
int gToolbarUpdates = 0;
com::HRESULT gToolbarAnswer = com::S_OK;

TEST_F(ModulesTest, LoadAndUnloadUpdateTheToolbarAndAnswerWithIt) {
  gToolbarUpdates = 0;
  gToolbarAnswer = com::S_OK;
  // The comma operator counts the call first and then gives the prepared answer.
  Host().calls.updateToolbar = [] { return ++gToolbarUpdates, gToolbarAnswer; };
  auto loaded = modules->Load("QuorvaneTest.DonorModule");
  EXPECT_EQ(loaded.hr, com::S_OK);
  EXPECT_TRUE(loaded.value) << "the new module's object";
  EXPECT_EQ(gToolbarUpdates, 1);
  EXPECT_FALSE(modules->Load("quorvanetest.donormodule").value) << "loaded before";
  // A load of something already present still updates the toolbar, although it hands back no
  // object; just a failed load skips it.
  EXPECT_EQ(gToolbarUpdates, 2);
  EXPECT_TRUE(com::Failed(modules->Load("No.Such.Module").hr));
  EXPECT_EQ(gToolbarUpdates, 2) << "a failed load leaves the toolbar alone";

  gToolbarAnswer = com::S_FALSE;
  // The module did load here: once loading has succeeded, the toolbar's code becomes the answer,
  // so S_FALSE from Load does not mean that nothing was loaded.
  EXPECT_EQ(modules->Load("QuorvaneTest.GiftModule").hr, com::S_FALSE) << "the toolbar's answer";
  modules->Initialize();
  EXPECT_EQ(modules->Unload("gift").hr, com::S_FALSE) << "the toolbar's answer";
  // Four updates by now: the first load, its repeat, the load of gift and its unload.
  EXPECT_EQ(gToolbarUpdates, 4);
  // The code is the same S_FALSE as before, now because no such module is left, so the counter is
  // what tells the two cases apart.
  EXPECT_EQ(modules->Unload("gift").hr, com::S_FALSE);
  EXPECT_EQ(gToolbarUpdates, 4) << "nothing unloaded, nothing updated";
}

}  // namespace
}  // namespace quorvane::testing
