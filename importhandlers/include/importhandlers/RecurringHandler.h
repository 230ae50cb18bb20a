// The recurring profile handler (BVHandler.cRecurringHandler): the id of the current donor's
// recurring gift profile of the name the source gives, the newest by start date; 0 when the
// donor has none of that name, the default when there is no donor or no name.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "importhandlers/LibraryState.h"

namespace bvhandler {

class cRecurringHandler : public com::Object {
 public:
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  void Init(com::Variant& node, std::int16_t importMode) { importMode_ = importMode; }
  void Reset() {}

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cRecurringHandler"; }

 private:
  std::int16_t importMode_ = 0;
  PoolLease lease_;  // keeps the thread's connections open while the handler lives
};

}  // namespace bvhandler
