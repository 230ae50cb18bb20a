// Registration of the doubles, and the library's exported entry so that a host finds them
// in its program folder.
#include "TestDocumentProvider.h"
#include "TestFileSystem.h"
#include "TestModules.h"
#include "TestProvider.h"
#include "TestSecurityProvider.h"
#include "hostdoubles/hostdoubles.h"

namespace hostdoubles {

void RegisterTestModule(com::ClassRegistry& registry, std::string_view progId, const com::CLSID& clsid,
                        std::string name) {
  quorvane::RegisterContractClass<RecordingModule>(registry, progId, clsid, std::move(name));
}

void RegisterHostDoubles(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<TestProvider>(registry, kProviderProgId, com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A001"));
  registry.RegisterClass<TestFileSystem>(kFileSystemProgId, com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A002"));
  RegisterTestModule(registry, kProviderModuleProgId, com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A003"), "provider");
  RegisterTestModule(registry, kAddinModuleProgId, com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A004"), "");
  RegisterTestModule(registry, "QuorvaneTest.DonorModule", com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A005"), "donor");
  RegisterTestModule(registry, "QuorvaneTest.GiftModule", com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A006"), "gift");
  RegisterTestModule(registry, "QuorvaneTest.AlphaModule", com::MakeGuid("7E3A0C10-55B1-4C2E-8D0A-3F61B2C9A007"), "alpha");
}

}  // namespace hostdoubles

BV_EXPORT_CLASSES(hostdoubles::RegisterHostDoubles)
