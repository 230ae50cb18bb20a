// The volunteers add-in's library: loaded by the host from its program folder, it registers the
// classes the add-in's definition creates.
#include "addin/Register.h"

BV_EXPORT_CLASSES(volunteers::addin::RegisterVolunteersAddinClasses)
