// The map-file loader: turns the map document an import context holds into the context's
// settings and objects. Failures leave with one context line per element they pass through,
// outermost first ("Parsing map file '…'", "In <sourcedata name='…'", …).
#pragma once

#include "tarvex/ImportContext.h"

namespace tarvex {

void LoadImportMap(ImportContext& context);

}  // namespace tarvex
