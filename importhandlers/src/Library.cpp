// The handler library's entry: the host registers its classes when it loads the library.
#include "com/registry.h"
#include "importhandlers/Register.h"

BV_EXPORT_CLASSES(bvhandler::RegisterHandlerClasses)
