// ImportCustomHandler: the frame of the import pages' own custom handlers (the display name, the
// e-mail check): the importer's handler contract, Init with the map's `custom` element, GetValue
// with the importer's ten arguments, and DoAction, which the importer never calls. Each handler
// writes Init and Value (what GetValue answers from the arguments these handlers read: the run's
// context, the source, the handler text's second parameter, the field's default) and names its
// dispatch table.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

class ImportCustomHandler : public com::Object {
 public:
  virtual void Init(com::Variant& node, std::int16_t importMode) = 0;
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const std::string& defaultValue) {
    return Value(context, oSource, sParam2, defaultValue);
  }
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}

 protected:
  virtual com::Variant Value(const com::Variant& context, const com::Variant& oSource, const std::string& request,
                             const std::string& defaultValue) = 0;
  // The contract's members, DoAction, GetValue and Init, under the dispatch interface `name`.
  static com::DispatchTable ContractTable(const char* name);
};

}  // namespace benivo
