// The host's dialog object.
#include "core/DialogTemplate.h"

#include "com/error.h"
#include "com/late.h"
#include "host_access.h"

namespace benivo {

using com::Variant;

Variant ShellDialog() { return com::Get(core::Shell(), "Dialog"); }

}  // namespace benivo
