// The importer's library: registers its creatable classes when the host loads it.
#include "com/guid.h"
#include "com/registry.h"
#include "tarvex/CustomHandler.h"
#include "tarvex/Importer.h"
#include "tarvex/MapObjects.h"
#include "tarvex/TraceLog.h"
#include "tarvex/TraceRecords.h"
#include "tarvex/xFullName.h"

namespace tarvex {

void RegisterTarvexClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<Importer>("TARVEX_1_1_59.Importer", com::MakeGuid("8C4F2A6E-1B3D-4E57-9A20-6D1E7F3B5C81"));
  registry.RegisterClass<CustomHandler>("TARVEX_1_1_59.CustomHandler",
                                        com::MakeGuid("8C4F2A6E-1B3D-4E57-9A20-6D1E7F3B5C82"));
  registry.RegisterClass<xFullName>("TARVEX_1_1_59.xFullName", com::MakeGuid("8C4F2A6E-1B3D-4E57-9A20-6D1E7F3B5C83"));
  // A client may make its own trace log, trace configuration or record tracer.
  registry.RegisterClass<TraceLog>("TARVEX_1_1_59.TraceLog", com::MakeGuid("8C4F2A6E-1B3D-4E57-9A20-6D1E7F3B5C84"));
  registry.RegisterClass<xTrace>("TARVEX_1_1_59.xTrace", com::MakeGuid("8C4F2A6E-1B3D-4E57-9A20-6D1E7F3B5C85"));
  registry.RegisterClass<xTraceRecords>("TARVEX_1_1_59.xTraceRecords",
                                        com::MakeGuid("8C4F2A6E-1B3D-4E57-9A20-6D1E7F3B5C86"));
}

}  // namespace tarvex

BV_EXPORT_CLASSES(tarvex::RegisterTarvexClasses)
