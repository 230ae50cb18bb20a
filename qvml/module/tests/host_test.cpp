// The engine inside the real host's module registry: the loader loaded by its ProgID, an
// add-in loaded through it, and a bus event travelling through App.Execute to the
// add-in's script handler.
#include <gtest/gtest.h>

#include <fstream>

#include "Application.h"
#include "GlobalObjects.h"
#include "HostState.h"
#include "Identities.h"
#include "hostdoubles/hostdoubles.h"
#include "HostTestSupport.h"
#include "ModuleRegistry.h"
#include "com/late.h"
#include "qvml/Events.h"
#include "qvml/register.h"
#include "qvfsl/qvfsl.h"

namespace quorvane::testing {
namespace {

class EngineInHost : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    qvml::RegisterQvmlClasses(com::ClassRegistry::Instance());
    // The engine's file work is the real library's, in place of the doubles' stand-in.
    qvfsl::RegisterFileSystemClasses(com::ClassRegistry::Instance());
    Host().config.providerId = hostdoubles::kProviderProgId;
    ASSERT_EQ(LoadIdentities(), com::S_OK);
    ASSERT_EQ(LoadProvider(), com::S_OK);
    ASSERT_EQ(CreateGlobalObjects(), com::S_OK);
    hostdoubles::CurrentScript().allowed = {"system/addins"};
    Host().modules = com::MakeObject<ModuleRegistry>();
    app = com::Variant(Host().application);
  }
  com::Variant app;
};

TEST_F(EngineInHost, AnAddinLoadedThroughTheLoaderReceivesEventsThroughTheHostsRouting) {
  WriteIni(StandardIni());
  Host().config.iniPath = (root_ / "app/quorvane.ini").string();
  com::Put(app, "Version", "3.1.0.1250");
  com::ComPtr<com::IDispatch> loader;
  ASSERT_EQ(Host().modules->LoadModule("QVML_1_12.Loader", loader), com::S_OK);
  ASSERT_EQ(Host().modules->Initialize().hr, com::S_OK);

  // An add-in with one handler: the host's shell is not open here, so no widgets or buttons.
  const std::filesystem::path folder = root_ / "addins" / "events";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "events.module")
      << "<qvml id='events'><info><versions><version match='3' module='m'/></versions></info>"
         "<module id='m'><handlers><handler id='widgets-load' object='h'/></handlers><objects>"
         "<object id='h' type='JScript'>function EventHandler(r) { r.value.Data.Value = 'seen by events'; }</object>"
         "</objects></module></qvml>";
  const std::filesystem::path modules = std::filesystem::path(com::Get(app, "ClassDir").ToString()) / "Modules";
  std::filesystem::create_directories(modules);
  std::ofstream(modules / "{E}.module") << "<qvml id='events' enabled='true' url='" << (folder / "events.module").string()
                                        << "'/>";
  const com::Variant bus = com::Get(com::Get(app, "Modules"), "Loader");
  com::Variant err;
  ASSERT_EQ(com::Call(bus, "LoadModule", "events", com::Ref(err)).ToInt32(), 0) << err.ToString();
  EXPECT_TRUE(Host().modules->IsModuleLoaded("events").value.ToBool());
  const com::Variant services = com::Get(com::Get(app, "Modules"), "events");
  EXPECT_EQ(com::Get(services, "Path").ToString(), folder.string() + "/");

  auto payload = com::MakeObject<qvml::Value>();
  EXPECT_TRUE(com::Call(bus, "FireEvent", "widgets-load", com::Variant(payload)).ToBool());
  EXPECT_EQ(payload->value.ToString(), "seen by events");
  EXPECT_TRUE(com::Get(services, "loaded").ToBool());
  EXPECT_TRUE(com::Get(bus, "CurrentEvent").IsNothing());
}

}  // namespace
}  // namespace quorvane::testing
