// The vendor-type list: a simple list in a hierarchy whose name, active flag and parent are
// fixed once the element is no longer New.
#pragma once

#include "tandrel/simplelists/SimpleList.h"
#include "tandrel/simplelists/SimpleListElement.h"

namespace tandrel {

inline constexpr ListTraits kVendorTypeTraits{"VendorType", 8, 18, true, false};
inline constexpr SimpleListKind kVendorTypeKind{kVendorTypeTraits, false, true};

class VendorType : public SimpleListElement {
 public:
  VendorType() : SimpleListElement(kVendorTypeKind) {}
};

class VendorTypes : public SimpleList<VendorType> {
 public:
  VendorTypes() : SimpleList<VendorType>(kVendorTypeTraits) {}
  const com::DispatchTable& Table() const override {
    static const auto table = MakeTable<VendorTypes>("VendorTypes");
    return table;
  }
};

}  // namespace tandrel
