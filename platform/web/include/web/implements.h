// The browser layer's objects answer their interfaces through the runtime's Implements<I...>;
// the name is kept here so the layer's code reads web::Implements like its interfaces.
#pragma once

#include "com/implements.h"

namespace web {

template <class... I>
using Implements = com::Implements<I...>;

}  // namespace web
