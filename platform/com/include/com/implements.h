// Implements<I...>: an automation object (Object) that also answers further interfaces, with
// IUnknown shared between them. For controls, documents, UI handlers and event sinks that a
// caller reaches by interface id as well as through IDispatch.
#pragma once

#include "com/object.h"

namespace com {

template <class... I>
class Implements : public Object, public I... {
 public:
  HRESULT QueryInterface(const IID& riid, void** out) override { return Object::QueryInterface(riid, out); }
  std::uint32_t AddRef() override { return Object::AddRef(); }
  std::uint32_t Release() override { return Object::Release(); }

 protected:
  HRESULT QueryExtra(const IID& riid, void** out) override {
    if (((riid == I::iid ? (*out = static_cast<I*>(this), true) : false) || ...)) {
      AddRef();
      return S_OK;
    }
    return Object::QueryExtra(riid, out);
  }
};

}  // namespace com
