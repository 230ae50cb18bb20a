// The front end's module library: registers Nomivex.Parse when the host loads it.
#include "com/guid.h"
#include "com/registry.h"
#include "nomivex/Parse.h"

namespace nomivex {

void RegisterNomivexClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<Parse>("Nomivex.Parse", com::MakeGuid("5E0B7C21-9A44-4D1E-B6F3-2C8D0A41E901"));
}

}  // namespace nomivex

BV_EXPORT_CLASSES(nomivex::RegisterNomivexClasses)
