// The control library's classes by ProgID and its page resources, registered when the host
// loads the library.
#include "bvcontrols/Register.h"
#include "com/registry.h"

BV_EXPORT_CLASSES(bvcontrols::RegisterListControls)
