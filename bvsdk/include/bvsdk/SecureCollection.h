// The SDK's rights-filtered collection: the module kit's SecureCollection with ItemByKey,
// which answers Empty instead of raising for a key that is not there. Every registry
// collection of the SDK described as secure is one of these.
#pragma once

#include "modkit/SecureCollection.h"

namespace bvsdk {

class SecureCollection : public modkit::SecureCollection {
 public:
  // The item under `key`, or Empty; never raises.
  com::Variant ItemByKey(const com::Variant& key) const;

  // Adds an item the SDK made itself (the same rights check as Add).
  void AddItem(com::IDispatch* item, const std::string& key) { Add(com::Variant(item), com::Variant(key)); }

  const com::DispatchTable& Table() const override;
};

}  // namespace bvsdk
