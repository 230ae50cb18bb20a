// CustomHandler (ProgID TARVEX_1_1_59.CustomHandler): the template of the contract a custom
// handler named by a map file fulfils. The importer calls Init once while the map is read and
// GetValue for every value the handler gives; DoAction is part of the contract but never called.
// This class shows the members and does nothing.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace tarvex {

class CustomHandler : public com::Object {
 public:
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName);
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const std::string& defaultValue) {
    return {};
  }
  void Init(com::Variant& node, std::int16_t importMode) {}

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.CustomHandler"; }
};

}  // namespace tarvex
