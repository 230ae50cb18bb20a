// The core module's classes, registered when the host loads the library from its program
// folder: the application provider and the provider module, and the data-access classes the
// data store creates by name; and the upgrade driver's schema steps.
#include "com/registry.h"
#include "core/DialogControllers.h"
#include "core/ImportDisplayName.h"
#include "core/ImportCustomCheck.h"
#include "core/ImportEmailCheck.h"
#include "core/Provider.h"
#include "core/register.h"
#include "datastore/RecordLockJet.h"
#include "datastore/RecordLockSQL.h"
#include "core/ProviderModule.h"
#include "quorvane/interfaces.h"
#include "security/SecurityDialogs.h"
#include "services/Codes.h"
#include "upgrade/modUpgrade.h"

namespace benivo {

void RegisterCoreClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<Provider>(registry, "Benivo.Provider",
                                            com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D01"));
  quorvane::RegisterContractClass<ProviderModule>(registry, "Benivo.ProviderModule",
                                                  com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D02"));
  registry.RegisterClass<EditCustomCategoryDialog>("Benivo.EditCustomCategoryDialog",
                                                   com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D03"));
  registry.RegisterClass<ImportDisplayName>("Benivo.ImportDisplayName",
                                           com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D04"));
  registry.RegisterClass<ImportEmailCheck>("Benivo.ImportEmailCheck",
                                           com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D09"));
  registry.RegisterClass<ImportCustomCheck>("Benivo.ImportCustomCheck",
                                            com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D0A"));
  // The record locks and their holder record, which clients may create of their own.
  registry.RegisterClass<RecordLockJet>("Benivo.RecordLockJet", com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D05"));
  registry.RegisterClass<RecordLockSQL>("Benivo.RecordLockSQL", com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D06"));
  registry.RegisterClass<RecordLockInfo>("Benivo.RecordLockInfo", com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D07"));
  // The settings pages' writer of code-list entries.
  registry.RegisterClass<CodeListEditor>("Benivo.CodeListEditor", com::MakeGuid("3B9E5A40-2C71-4F0B-9D6A-5E1C7B2A8D08"));
  RegisterSecurityClasses(registry);
  // The schema steps of the upgrade driver.
  modUpgrade::InstallSchemaSteps();
}

}  // namespace benivo

BV_EXPORT_CLASSES(benivo::RegisterCoreClasses)
