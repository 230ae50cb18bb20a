// DonationCriteria: the search object of the gift search, fourteen plain variant fields; a
// field left Empty takes no part in the search.
#pragma once

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donations {

class DonationCriteria : public com::Object {
 public:
  com::Variant GiftId, PaymentId, DonorId, FKAppeal, FKFund, IncludesFund, FKCampaign, FKHonorarium, DonationDate,
      DateEntered, IncludeDeleted, CustomWhere, CustomOrderBy, MaxRows;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonationCriteria"; }

 protected:
  // The fields answer by name (read, put and put by reference).
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;
};

}  // namespace donations
