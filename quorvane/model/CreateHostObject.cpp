// Creating an object for a script or a part of the host by its class.
#include "model/CreateHostObject.h"

#include "com/registry.h"
#include "com/strings.h"
#include "state/HostState.h"

namespace quorvane {

com::WithStatus<com::ComPtr<com::IDispatch>> CreateHostObject(const std::string& progId) {
  com::ClassRegistry& classes = com::ClassRegistry::Instance();
  com::CLSID clsid;
  com::HRESULT hr = classes.CLSIDFromString(progId, clsid);
  if (com::Failed(hr)) return {hr, {}};
  com::ComPtr<com::IUnknown> object;
  hr = classes.CreateInstance(com::FormatGuid(clsid), object);
  if (com::Failed(hr)) return {hr, {}};
  auto dispatch = object.As<com::IDispatch>();
  if (!dispatch) {
    // An object without IDispatch travels in the IDispatch slot as it is.
    return {com::S_OK, com::ComPtr<com::IDispatch>::Adopt(reinterpret_cast<com::IDispatch*>(object.detach()))};
  }
  com::DISPID id = 0;
  if (com::Succeeded(dispatch->GetIDsOfNames("OnInitialize", id))) {
    com::Variant args[1] = {com::Variant(Host().application)};
    com::ExcepInfo excep;
    try {
      hr = dispatch->Invoke(id, com::DISPATCH_METHOD, args, nullptr, &excep);
    } catch (...) {
      return {com::E_UNEXPECTED, {}};
    }
    if (com::Failed(hr)) return {hr, {}};
  }
  return {com::S_OK, dispatch};
}

}  // namespace quorvane
