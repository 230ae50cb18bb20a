#include "tarvex/CustomHandler.h"

#include "tarvex/HandlerText.h"

namespace tarvex {

void CustomHandler::DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {
  // A handler splits its text into the handler kind and its parameters; the template stops there.
  (void)SplitHandlerText(handler);
}

const com::DispatchTable& CustomHandler::Table() const {
  static const auto table = com::DispatchTable::Build<CustomHandler>("_CustomHandler")
      .Method("DoAction", &CustomHandler::DoAction)
      .Method("GetValue", &CustomHandler::GetValue)
      .Method("Init", &CustomHandler::Init)
      .Done();
  return table;
}

}  // namespace tarvex
