// The exported entry of the engine's module library: the host calls it when it loads the
// library from its program folder.
#include "qvml/register.h"

BV_EXPORT_CLASSES(qvml::RegisterQvmlClasses)
