// The payment type handler (BVHandler.cPaymentTypeHandler): a gift's payment type id from the
// source's payment type name through the mapping the import page adds (cPaymentType), or, when
// the name is missing or not mapped, from the payment details the record fills in (a check
// number gives a type with check fields, a transaction id one with transaction fields, ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/field_object.h"
#include "importhandlers/MapHandler.h"

namespace bvhandler {

class cPaymentType : public com::FieldObject<cPaymentType> {
 public:
  std::int32_t BVPaymentTypeId = 0;
  std::string BVPaymentTypeName, SourcePaymentTypeName;

  const com::DispatchTable& Table() const override;
};

class cPaymentTypeHandler : public MapHandlerBase {
 public:
  cPaymentTypeHandler();

  com::Variant GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                        std::int16_t iHandlerType, std::int16_t iSubType, const std::string& sParam1,
                        const std::string& sParam2, const std::string& sParam3, std::int16_t iParam1,
                        const com::Variant& defaultValue);
  void Add(std::int32_t id, const std::string& name, const std::string& sourceName);
  bool PaymentTypesLoaded() const { return typesLoaded_; }
  void Reset();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BVHandler.cPaymentTypeHandler"; }

 private:
  std::int32_t ChoosePaymentType(const com::Variant& source, const std::string& table);
  // The first payment type (in the types' order) whose fields hold the field type; remembered.
  std::int32_t FindPaymentTypeForField(std::int32_t fieldType);

  bool typesLoaded_ = false;
  std::vector<std::int32_t> typeIds_;
  std::int32_t checkType_ = 0, cardType_ = 0, transactionType_ = 0, securityType_ = 0;
};

}  // namespace bvhandler
