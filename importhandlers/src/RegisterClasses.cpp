#include "com/guid.h"
#include "com/registry.h"
#include "importhandlers/AttribHandler.h"
#include "importhandlers/GroupHandler.h"
#include "importhandlers/Register.h"
#include "importhandlers/cMapFields.h"

namespace bvhandler {

void RegisterHandlerClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<cGroupHandler>("BVHandler.cGroupHandler", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B01"));
  registry.RegisterClass<cGroupHandlerOutlook>("BVHandler.cGroupHandlerOutlook",
                                               com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B02"));
  registry.RegisterClass<cAttribHandler>("BVHandler.cAttribHandler", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B03"));
  registry.RegisterClass<cAttribs>("BVHandler.cAttribs", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B04"));
  registry.RegisterClass<cMapFields>("BVHandler.cMapFields", com::MakeGuid("5B7E1C30-9A42-4D6B-8F13-2C6A0E9D4B05"));
}

}  // namespace bvhandler
