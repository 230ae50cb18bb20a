// Implements<I...>: an automation object (com::Object) that also answers further interfaces,
// with IUnknown shared between them. Used by the browser back ends for their controls and
// documents, and by host classes that are UI handlers or event sinks.
#pragma once

#include "com/object.h"

namespace web {

template <class... I>
class Implements : public com::Object, public I... {
 public:
  com::HRESULT QueryInterface(const com::IID& riid, void** out) override {
    return Object::QueryInterface(riid, out);
  }
  std::uint32_t AddRef() override { return Object::AddRef(); }
  std::uint32_t Release() override { return Object::Release(); }

 protected:
  com::HRESULT QueryExtra(const com::IID& riid, void** out) override {
    if (((riid == I::iid ? (*out = static_cast<I*>(this), true) : false) || ...)) {
      AddRef();
      return com::S_OK;
    }
    return Object::QueryExtra(riid, out);
  }
};

}  // namespace web
