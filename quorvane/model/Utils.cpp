// The utility factories: most go through Application.CreateObject; three through the
// framework helper library's object factory, which fills a by-reference argument.
#include "model/Utils.h"

#include "model/CreateHostObject.h"
#include "state/HostState.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"

namespace quorvane {
namespace {

com::WithStatus<com::ComPtr<com::IDispatch>> ViaCreateObject(const char* progId) {
  return CreateHostObject(progId);
}

// The ProgID is resolved first, so a component that is not installed answers the lookup's
// failure, not the creation's.
com::HRESULT CreateInProcess(const char* progId, com::ComPtr<com::IUnknown>& unknown) {
  // The lookup yields a binary class id, while CreateInstance is given the id as text, so it is
  // formatted in between. A failure of either call goes back with its own code.
  com::ClassRegistry& classes = com::ClassRegistry::Instance();
  com::CLSID clsid;
  if (com::HRESULT hr = classes.CLSIDFromProgID(progId, clsid); com::Failed(hr)) return hr;
  return classes.CreateInstance(com::FormatGuid(clsid), unknown);
}

// Creates a new factory object on each call, looks the method up by name at run time and invokes
// it. The product comes back through the second argument and not as a return value, since Invoke
// is given no result to fill.
com::WithStatus<com::ComPtr<com::IDispatch>> ViaFactory(const char* method) {
  com::ComPtr<com::IUnknown> unknown;
  com::HRESULT hr = CreateInProcess("QUORVANE_1_12.ObjectFactory", unknown);
  if (com::Failed(hr)) return {hr, {}};
  auto factory = unknown.As<com::IDispatch>();
  // The object exists but cannot be called late-bound, so this is answered as a missing interface
  // and not as a failed creation.
  if (!factory) return {com::E_NOINTERFACE, {}};
  com::DISPID id = 0;
  hr = factory->GetIDsOfNames(method, id);
  if (com::Failed(hr)) return {hr, {}};
  // The by-reference argument points at this local, so it must stay alive until Invoke has
  // returned and the product has been read from it.
  com::Variant product = com::Variant::Nothing();
  com::Variant args[2] = {com::Variant(Host().application), com::Variant::ByRef(product)};
  com::ExcepInfo excep;
  hr = factory->Invoke(id, com::DISPATCH_METHOD, args, nullptr, &excep);
  if (com::Failed(hr)) return {hr, {}};
  // The method's own code travels with the object. Failed lets S_FALSE through, so a caller can
  // receive a success code other than S_OK.
  return {hr, com::ComPtr<com::IDispatch>(product.RawDispatch())};
}

}  // namespace

const com::DispatchTable& Utils::Table() const {
  // Built once, at the first call, and shared by every Utils object. A client may keep an id it
  // has looked up, so a new entry needs an unused number and the existing ones must keep theirs.
  static const auto table = com::DispatchTable::Build<Utils>("QuorvaneUtils")
      .Get("FileSystem", &Utils::FileSystem, 1)
      .Get("NewWebService", &Utils::NewWebService, 2)
      .Get("NewItemList", &Utils::NewItemList, 3)
      .Get("UserInterface", &Utils::UserInterface, 4)
      .Get("NewParamList", &Utils::NewParamList, 5)
      .Get("CommonLists", &Utils::CommonLists, 6)
      .Get("ComputerInfo", &Utils::ComputerInfo, 7)
      .Get("NewXmlHttp", &Utils::NewXmlHttp, 8)
      .Get("NewXmlDocument", &Utils::NewXmlDocument, 9)
      .Get("Cryptography", &Utils::Cryptography, 10)
      .Done();
  return table;
}

com::WithStatus<com::ComPtr<com::IDispatch>> Utils::FileSystem() { return ViaCreateObject("QVFSL.FileSystemLib"); }
com::WithStatus<com::ComPtr<com::IDispatch>> Utils::NewItemList() { return ViaCreateObject("QUORVANE_1_12.ItemList"); }
com::WithStatus<com::ComPtr<com::IDispatch>> Utils::UserInterface() { return ViaCreateObject("QUORVANE_1_12.UserInterface"); }
com::WithStatus<com::ComPtr<com::IDispatch>> Utils::NewParamList() { return ViaCreateObject("QUORVANE_1_12.ParamList"); }
com::WithStatus<com::ComPtr<com::IDispatch>> Utils::CommonLists() { return ViaCreateObject("QUORVANE_1_12.CommonLists"); }
com::WithStatus<com::ComPtr<com::IDispatch>> Utils::ComputerInfo() { return ViaCreateObject("QUORVANE_1_12.WMIInfo"); }
com::WithStatus<com::ComPtr<com::IDispatch>> Utils::NewXmlHttp() { return ViaFactory("GetXmlHttp"); }
com::WithStatus<com::ComPtr<com::IDispatch>> Utils::NewXmlDocument() { return ViaFactory("GetXmlDocument"); }
com::WithStatus<com::ComPtr<com::IDispatch>> Utils::Cryptography() { return ViaFactory("GetCryptography"); }

// Uses the in-process path and not the host's CreateObject, then sets the address before handing
// the object out, so a caller never receives a request without its end point.
com::WithStatus<com::ComPtr<com::IDispatch>> Utils::NewWebService(const std::string& wsdl) {
  com::ComPtr<com::IUnknown> unknown;
  com::HRESULT hr = CreateInProcess("QVXMLRPC_1_12.XMLRPCRequest", unknown);
  if (com::Failed(hr)) return {hr, {}};
  auto request = unknown.As<com::IDispatch>();
  if (!request) return {com::E_NOINTERFACE, {}};
  // Put reports failure by throwing, while this method answers with a status. The catch turns one
  // into the other, and the half-prepared request is released on the way out.
  try {
    com::Put(request, "EndPoint", wsdl);
  } catch (const com::ComError& e) {
    return {e.hr(), {}};
  }
  return {com::S_OK, request};
}

}  // namespace quorvane
