// The engine's classes under their ProgIDs, and its module manager page as the resource
// res://qvml.dll/HTML/dialog-manage-modules.htm, the loader's user-interface library.
#include "com/guid.h"
#include "qvml/Events.h"
#include "qvml/Loader.h"
#include "qvml/MenuScripts.h"
#include "qvml/Module.h"
#include "qvml/ModuleDef.h"
#include "qvml/Processor.h"
#include "qvml/register.h"
#include "quorvane/interfaces.h"
#include "web/resources.h"

namespace qvml {
namespace {

// Makes the engine's objects creatable by ProgID and publishes the page that ManageModules shows.
// A single call does both: the classes go into the registry passed in, the page into the
// process-wide resource registry. The page text is compiled in through the include, so no HTML
// file is read from disk at run time.
constexpr const char* kManagerPage =
#include "dialog-manage-modules.inc"
    ;

}  // namespace

void RegisterQvmlClasses(com::ClassRegistry& registry) {
  // Loader and Module go through the contract helper, while the classes below use the registry's
  // own RegisterClass.
  quorvane::RegisterContractClass<Loader>(registry, "QVML_1_12.Loader",
                                          com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E01"));
  quorvane::RegisterContractClass<Module>(registry, "QVML_1_12.Module",
                                          com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E02"));
  // The GUIDs in this function differ only in their last byte, 01 to 0D; a further class needs a
  // value not yet taken.
  registry.RegisterClass<ModuleDef>("QVML_1_12.ModuleDef", com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E03"));
  registry.RegisterClass<ModuleDefs>("QVML_1_12.ModuleDefs", com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E04"));
  registry.RegisterClass<ProcessorCache>("QVML_1_12.ProcessorCache",
                                         com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E05"));
  registry.RegisterClass<Processor>("QVML_1_12.Processor", com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E06"));
  registry.RegisterClass<WindowProcessor>("QVML_1_12.WindowProcessor",
                                          com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E07"));
  registry.RegisterClass<MenuScript>("QVML_1_12.MenuScript", com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E08"));
  registry.RegisterClass<MenuScripts>("QVML_1_12.MenuScripts", com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E09"));
  registry.RegisterClass<ModuleConfiguration>("QVML_1_12.ModuleConfiguration",
                                              com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E0A"));
  registry.RegisterClass<Event>("QVML_1_12.Event", com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E0B"));
  registry.RegisterClass<Value>("QVML_1_12.Value", com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E0C"));
  registry.RegisterClass<ExecuteData>("QVML_1_12.ExecuteData", com::MakeGuid("7A5C2E10-4B3D-4F61-8E27-1D9C0B6A4E0D"));
  auto& resources = web::ResourceRegistry::Global();
  resources.Register("qvml.dll", "HTML/dialog-manage-modules.htm", kManagerPage);
  resources.Register("qvml.dll", "dialog-manage-modules.htm", kManagerPage);
}

}  // namespace qvml
