// ImportCustomHandler (see ImportCustomHandler.h).
#include "core/ImportCustomHandler.h"

namespace benivo {

// Binds the three methods that late-bound callers reach by name; a handler such as
// ImportCustomCheck supplies its own table name.
com::DispatchTable ImportCustomHandler::ContractTable(const char* name) {
  using C = ImportCustomHandler;
  return com::DispatchTable::Build<C>(name)
      .Method("DoAction", &C::DoAction)
      .Method("GetValue", &C::GetValue)
      .Method("Init", &C::Init)
      .Done();
}

}  // namespace benivo
