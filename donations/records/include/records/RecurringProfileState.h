// The state of a recurring gift profile that only the gift manager sets: whether the profile is
// new, whether it is changed, and its id. These setters are not on the profile's dispatch
// interface, so pages and add-ins cannot reach them by name; the manager reaches them through
// this interface, which the profile class implements, from the profile's dispatch pointer.
#pragma once

#include "com/late.h"
#include "com/variant.h"

namespace donations {

class RecurringProfileState {
 public:
  // Each converts its argument (Boolean, Boolean, whole number) and changes nothing else; none
  // of them marks the profile changed.
  virtual void SetIsNew(const com::Variant& value) = 0;
  virtual void SetIsDirty(const com::Variant& value) = 0;
  virtual void SetId(const com::Variant& value) = 0;

  // The state of a profile object; null for anything that is not one of this module's profiles.
  static RecurringProfileState* Of(const com::Variant& profile) {
    return profile.IsObject() && !profile.IsNothing() ? dynamic_cast<RecurringProfileState*>(com::DispatchOf(profile))
                                                      : nullptr;
  }

 protected:
  ~RecurringProfileState() = default;
};

}  // namespace donations
