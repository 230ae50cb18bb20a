// The contact manager's member that only the donor merge calls, inside the module: it copies the
// merged donor's addresses, phone numbers and e-mail addresses onto the surviving donor. Pages
// and other modules do not see it on the manager's interface; the merge creates the manager by
// its class name and calls the copy through this interface.
#pragma once

#include "com/variant.h"

namespace donors {

class ContactCopy {
 public:
  virtual void CopyDonorContactInformation(const com::Variant& MergedDonor, const com::Variant& SurvivingDonor) = 0;

 protected:
  ~ContactCopy() = default;
};

}  // namespace donors
