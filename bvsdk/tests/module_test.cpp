// The SDK module and its root: the module name, initialisation, the registries made once,
// and the sign-in and sign-out events.
#include <gtest/gtest.h>

#include "bvsdk/Module.h"
#include "com/registry.h"
#include "sdk_fixture.h"

namespace {

using sdk_test::SdkTest;

// A module context for the tests that records what the module writes to it. It offers three
// properties that can be put and none that can be read, so a module that tried to read one back
// would fail here.
class Context : public com::Object {
 public:
  std::vector<std::string> writes;
  // Stores a write as name=value in order of arrival, with the value as display text: a true debug
  // mode becomes "UIDebugMode=True", and an empty key becomes "UIKey=".
  void Put(const char* name, const com::Variant& v) { writes.push_back(std::string(name) + "=" + v.ToDisplayString()); }
  void SetUIKey(const std::string& v) { Put("UIKey", com::Variant(v)); }
  void SetUIDebugMode(bool v) { Put("UIDebugMode", com::Variant(v)); }
  void SetUIDebugFolder(const std::string& v) { Put("UIDebugFolder", com::Variant(v)); }
  const com::DispatchTable& Table() const override {
    // A function-local static is built on the first call and shared by all instances, so the
    // reference returned stays valid for the life of the program.
    static const auto table = com::DispatchTable::Build<Context>("QuorvaneModuleContext")
                                  .Put("UIKey", &Context::SetUIKey)
                                  .Put("UIDebugMode", &Context::SetUIDebugMode)
                                  .Put("UIDebugFolder", &Context::SetUIDebugFolder)
                                  .Done();
    return table;
  }
};

// Gives each test an initialised module and its root. The tests reach the registries by name
// through the root, as a late-bound caller would.
class ModuleTest : public SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    // Initialize has to come before Services and the tests rely on both. When this fatal check
    // fails, SetUp returns at once and the test body is not run, so no test works with a null
    // root.
    ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
    module->Services(root);
  }
  com::Variant Registry(const char* name) { return com::Get(root, name); }
  // Fetches the registry and the collection again on each call, so a count reflects the present
  // state and not a reference kept from earlier.
  std::int32_t Count(const char* registry, const char* collection) {
    return com::Get(com::Get(Registry(registry), collection), "Count").ToInt32();
  }
  com::ComPtr<bvsdk::Module> module = com::MakeObject<bvsdk::Module>();
  com::ComPtr<Context> context = com::MakeObject<Context>();
  com::ComPtr<com::IDispatch> root;
};

TEST_F(ModuleTest, LoadInitializeAndNavigate) {
  std::string name;
  EXPECT_EQ(module->Load(name), com::S_OK);
  EXPECT_EQ(name, "benivo");
  // These writes were made by Initialize in SetUp, not by Load. The whole vector is compared, so
  // an extra write or another order fails too.
  EXPECT_EQ(context->writes, (std::vector<std::string>{"UIKey=", "UIDebugMode=True", "UIDebugFolder="}));
  EXPECT_EQ(benivo::modQuorvane::GetApplication().get(), static_cast<com::IDispatch*>(app.get()));
  bool saveTask = false;
  // The path is arbitrary: Navigate accepts it and sets saveTask to true, which starts out false
  // here so that the change can be seen.
  EXPECT_EQ(module->Navigate("/anything/at-all", saveTask), com::S_OK);
  EXPECT_TRUE(saveTask);
  com::ComPtr<com::IDispatch> again;
  module->Services(again);
  EXPECT_EQ(again.get(), root.get());
  // Created by the host's CreateObject, a root hears OnInitialize with the application alone.
  com::Call(com::MakeObject<bvsdk::Benivo>(), "OnInitialize", com::Variant(app));
  // The second initialisation passed no context, and the one given to Initialize must survive it.
  // Overwriting it with nothing would cut the module off from its context.
  EXPECT_EQ(benivo::modQuorvane::GetModuleContext().get(), static_cast<com::IDispatch*>(context.get()));
}

TEST_F(ModuleTest, RegistriesAreMadeOnceAndShared) {
  for (const char* name : {"Donors", "Donations", "Reports", "Sievra", "SmartListUpdate", "Settings", "Mailings",
                           "HomePage", "Widgets", "RecurringProfiles"}) {
    // Two separate reads must give the same pointer. If a registry were made per read, what one
    // module registers would be lost to the next reader.
    EXPECT_EQ(Registry(name).RawDispatch(), Registry(name).RawDispatch()) << name;
  }
  EXPECT_THROW(Registry("Donor"), com::ComError);  // the donors registry has one name
  com::Call(com::Get(Registry("Widgets"), "Widgets"), "Add", com::Call(Registry("Widgets"), "GetNewWidget", "w"), "w");
  EXPECT_EQ(Count("Widgets", "Widgets"), 1);
}

// Runs sign-in and sign-out twice with a listener that passes each event back to the module, so
// Execute is entered again while the sign-in call is still running.
TEST_F(ModuleTest, SignInAndSignOut) {
  int answers = 0;
  // A module answering the nested events, as every module hears them.
  loader->listener = [&](const std::string& key) {
    // The module runs before the key is looked at. On a sign-in the three nested events have
    // therefore come and gone by the time the outer call counts its own answer.
    EXPECT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
    if (key == "smartlist-loadtypes") {
      const com::Variant type = com::Call(Registry("Sievra"), "GetNewSmartListType");
      com::Put(type, "Key", "donors");
      // The same key is added in both rounds, so the second add succeeds only because the sign-out
      // between them emptied the types.
      com::Call(com::Get(Registry("Sievra"), "Types"), "Add", type, "donors");
      ++answers;
    }
    if (key == "application-signin" || key == "Application-SignIn" || key == "Application-SignOut") ++answers;
  };
  // The key is compared in lower case: the second round signs in with capitals.
  for (const std::string signIn : {"application-signin", "Application-SignIn"}) {
    // Also drops the sign-out recorded by the previous round, so that the exact list below starts
    // with this round's sign-in.
    loader->fired.clear();
    loader->FireEvent(signIn);
    EXPECT_EQ(loader->fired, (std::vector<std::string>{signIn, "widgets-load", "smartlist-loadtypes",
                                                       "smartlist-modifytypes"}));
    // The listener adds no widget, so this one is the widget the SDK registers itself. The single
    // type, by contrast, comes from the listener.
    EXPECT_EQ(Count("Widgets", "Widgets"), 1);
    EXPECT_EQ(Count("Sievra", "Types"), 1);
    loader->FireEvent("Application-SignOut");
    EXPECT_EQ(Count("Widgets", "Widgets"), 0);
    EXPECT_EQ(Count("Sievra", "Types"), 0);
  }
  // Each round counts three answers, the sign-in, the loading of types and the sign-out, and two
  // rounds make 6.
  EXPECT_EQ(answers, 6);
}

TEST_F(ModuleTest, OnlyTheExactEventPathIsHandled) {
  // Sets the current event directly instead of firing it, so the sign-in itself never enters the
  // fired list. The capitals show that the key is compared without regard to case.
  loader->current = com::MakeObject<sdk_test::Event>("APPLICATION-SIGNIN");
  // The path, unlike the key, must match exactly: capitals, a missing path and a trailing slash
  // are each answered with S_OK but start nothing.
  for (const char* url : {"/QVML-EVENT", "modules-initialized", "/qvml-event/"})
    EXPECT_EQ(module->Execute(url, nullptr), com::S_OK) << url;
  EXPECT_TRUE(loader->fired.empty());
  EXPECT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  // The three are the events nested in a sign-in: widgets-load, smartlist-loadtypes and
  // smartlist-modifytypes.
  EXPECT_EQ(loader->fired.size(), 3u);
  // Another key does nothing.
  loader->fired.clear();
  loader->current = com::MakeObject<sdk_test::Event>("application-modules-initialized");
  EXPECT_EQ(module->Execute("/qvml-event", nullptr), com::S_OK);
  EXPECT_TRUE(loader->fired.empty());
}

// Some members are marked as called and some are plain properties. The table pins that mark for
// each, as changing it would alter how pages see the member even though late-bound reads and calls
// give the same object.
TEST_F(ModuleTest, MembersWrittenAsCallsAreMethodsForPages) {
  struct Case {
    const char* registry;
    const char* member;
    bool called;
  } cases[] = {{"Donors", "DetailsPage", true},      {"Donors", "Links", true},
               {"Donors", "DonorExtensions", true},  {"Donations", "PledgeDetailsPage", true},
               {"RecurringProfiles", "DetailsPage", true}, {"Mailings", "Info", true},
               {"SmartListUpdate", "Options", true}, {"Settings", "Categories", true},
               {"Reports", "Categories", true},      {"Sievra", "Links", true},
               {"Sievra", "Types", false},           {"Widgets", "Widgets", false},
               {"HomePage", "Reminders", false}};
  for (const auto& c : cases) {
    const com::Variant registry = Registry(c.registry);
    EXPECT_EQ(com::IsCalledMember(registry.RawDispatch(), com::DispIdOf(registry.RawDispatch(), c.member)), c.called)
        << c.registry << "." << c.member;
    // Either way a late-bound caller gets the same object every time.
    EXPECT_EQ(com::Get(registry, c.member).RawDispatch(), com::Call(registry, c.member).RawDispatch()) << c.member;
  }
  // On the root, Widgets is a plain property, like the member of the same name on the registry it
  // returns.
  EXPECT_FALSE(com::IsCalledMember(root.get(), com::DispIdOf(root.get(), "Widgets")));
}

// Uses a registry of its own and no fixture, so only what RegisterSdkClasses puts in can be found.
// "BVSDK.sievra" is spelled in other letters on purpose, as a ProgID is looked up without regard
// to case.
TEST(SdkRegistrationTest, ClassesAreCreatedByProgId) {
  com::ClassRegistry registry;
  bvsdk::RegisterSdkClasses(registry);
  for (const char* progId : {"bvsdk.Module", "bvsdk.Benivo", "bvsdk.Widget", "bvsdk.MailingField", "bvsdk.SmartListSchema",
                             "bvsdk.DetailsPageTab", "bvsdk.ApplicationLink", "BVSDK.sievra"}) {
    EXPECT_TRUE(registry.CreateObject(progId)) << progId;
  }
  EXPECT_FALSE(registry.IsRegistered("bvsdk.Reports"));  // made by the factories only
  com::ComPtr<com::IUnknown> module;
  // CreateInstance hands back a bare IUnknown. The cast below queries it for the user module
  // interface, which a host needs before it can load the module.
  ASSERT_EQ(registry.CreateInstance("bvsdk.Module", module), com::S_OK);
  EXPECT_TRUE(module.As<quorvane::IQuorvaneUserModule>());
}

}  // namespace
