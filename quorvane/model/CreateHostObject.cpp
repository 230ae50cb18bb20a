// Creating an object for a script or a part of the host by its class.
#include "model/CreateHostObject.h"

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "state/HostState.h"

namespace quorvane {

// Creates objects by class id and hands them what they need before the caller sees them: the
// application through OnInitialize, or an owner through Init. Failures come back as a status with
// an empty pointer, so a partly initialized object is not handed out. The control list is created
// through the general path first and so gets both steps, in that order.
com::WithStatus<com::ComPtr<com::IDispatch>> CreateHostObject(const std::string& progId) {
  com::ClassRegistry& classes = com::ClassRegistry::Instance();
  com::CLSID clsid;
  com::HRESULT hr = classes.CLSIDFromString(progId, clsid);
  if (com::Failed(hr)) return {hr, {}};
  com::ComPtr<com::IUnknown> object;
  hr = classes.CreateInstance(com::FormatGuid(clsid), object);
  if (com::Failed(hr)) return {hr, {}};
  auto dispatch = object.As<com::IDispatch>();
  // Detach and Adopt pass on the single reference without changing its count.
  if (!dispatch) {
    // An object without IDispatch travels in the IDispatch slot as it is.
    return {com::S_OK, com::ComPtr<com::IDispatch>::Adopt(reinterpret_cast<com::IDispatch*>(object.detach()))};
  }
  com::DISPID id = 0;
  // OnInitialize is optional; a class without it is returned as created.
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

com::WithStatus<com::ComPtr<com::IDispatch>> CreateControlList(com::IDispatch* owner, bool initOptional) {
  auto made = CreateHostObject("QUORVANE_1_12.ControlCollection");
  if (com::Failed(made.hr)) return {made.hr, {}};
  // Success with a null pointer is turned into a failure before Init is looked up.
  if (!made.value) return {com::E_UNEXPECTED, {}};
  com::DISPID id = 0;
  // With initOptional set, a list lacking Init is returned without its owner.
  if (initOptional && com::Failed(made.value->GetIDsOfNames("Init", id))) return made;
  try {
    com::Call(made.value, "Init", com::Variant(com::ComPtr<com::IDispatch>(owner)));
  } catch (const com::ComError& e) {
    return {e.hr(), {}};
  }
  return made;
}

}  // namespace quorvane
