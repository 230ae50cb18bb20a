// The parsed-name record (cParseName) that the name handlers fill from the name parser, and the
// import task handler (BVHandler.cImportHandler), which turns a follow-up column into an action:
// a date moved by some days, the action type or the action group.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"

namespace bvhandler {

// The parts of one name text for up to two persons and a company; plain texts.
class cParseName : public com::FieldObject<cParseName> {
 public:
  std::string Prefix, First, Middle, Last, Suffix, Gender;
  std::string Prefix2, First2, Middle2, Last2, Suffix2, Gender2;
  std::string Company;

  const com::DispatchTable& Table() const override;
};

class cImportHandler : public com::Object {
 public:
  void DoAction(com::Variant& context, const std::string& handler, const std::string& tableName) {}
  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  // The handler behaves alike in every pass.
  void Init(com::Variant& node, std::int16_t importMode) {}

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cImportHandler"; }
};

}  // namespace bvhandler
