// The donors module library: loaded by the host from its program folder, it registers the
// entity layer's classes. The user module and its services come with the module's other parts.
#include "com/registry.h"
#include "donors/Register.h"

BV_EXPORT_CLASSES(donors::RegisterDonorClasses)
