// The code lists of the core's services (App.Modules.Provider.Codes): a code's value by its id.
#pragma once

#include "com/variant.h"

namespace benivo::modModule {

// The Value of the entry of code list `listKey` (hidden entries included) whose id reads exactly
// `codeId`, or Empty.
com::Variant GetCodeValue(const com::Variant& listKey, const com::Variant& codeId);

}  // namespace benivo::modModule
