// IUnknown in this runtime's shape: the reference counting every object answers. Apart from
// the rest of the object layer (object.h) so that a Variant can let go of the object it holds
// inline, where it is destroyed.
#pragma once

#include <cstdint>

#include "com/guid.h"
#include "com/hresult.h"

namespace com {

constexpr IID IID_IUnknown = MakeGuid("00000000-0000-0000-C000-000000000046");

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

}  // namespace com
