// Classes whose objects all answer the one member table of the class: a late-bound call by name
// to an object of such a class, once the class is known to it, goes to the member without asking
// the object for its table (a class may give each of its objects a table of its own; these do not).
#pragma once

#include "com/dispatch.h"

namespace com {

// Declares `table` (of static storage) the table every object of its class answers. The first
// few dozen such tables are kept; the rest are asked for as any other.
void OneTableForAll(const DispatchTable& table) noexcept;

}  // namespace com
