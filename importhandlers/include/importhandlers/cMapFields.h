// cMapFields (BVHandler.cMapFields): one mapping from a value as the source data spells it to a
// record of the application (a membership level or status). Plain values, no behaviour.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/field_object.h"

namespace bvhandler {

class cMapFields : public com::FieldObject<cMapFields> {
 public:
  std::int32_t BenivoId = 0;
  std::int32_t BenivoType = 0;
  std::string BenivoName, SourceName, BenivoOther;

  const com::DispatchTable& Table() const override {
    using C = cMapFields;
    static const auto table = [] {
      auto b = com::DispatchTable::Build<C>("cMapFields");
      COM_FIELD(b, C, "BenivoId", BenivoId);
      COM_FIELD(b, C, "BenivoType", BenivoType);
      COM_FIELD(b, C, "BenivoName", BenivoName);
      COM_FIELD(b, C, "SourceName", SourceName);
      COM_FIELD(b, C, "BenivoOther", BenivoOther);
      return b.Done();
    }();
    return table;
  }
};

}  // namespace bvhandler
