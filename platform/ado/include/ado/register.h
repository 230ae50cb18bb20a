// Registration of the layer's automation classes under their ProgIDs: ADODB.Connection,
// ADODB.Recordset, ADODB.Command, ADODB.Stream, ADOX.Catalog, JRO.JetEngine and the Jet helper objects
// QUORVANE_1_12.AccessDatabase and QUORVANE_1_12.ComputerInfo.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "com/variant.h"

namespace com { class ClassRegistry; }

namespace ado {

void RegisterAdoClasses(com::ClassRegistry& registry);

// A scalar function of the program's own that SQL on Jet files may call by `name` (any letter
// case) with `arity` arguments (-1: any), in every file opened after the call. A name already
// added with that arity keeps its first function. The function's ComError fails the statement.
using JetFunction = std::function<com::Variant(std::span<const com::Variant>)>;
void AddJetFunction(const std::string& name, int arity, JetFunction fn);

}  // namespace ado
