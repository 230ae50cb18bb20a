// Services, their methods and the collection.
#include "Service.h"

#include "Library.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"

namespace connect {
namespace {

// An argument left out takes the fallback; one passed by reference is followed to its value.
bool OptionalFlag(const com::Variant& v, bool fallback) {
  if (v.IsMissing()) return fallback;
  return v.Deref().ToBool();  // a value that does not convert is a type error
}

}  // namespace

// Only the presence of a token is tested; no service is asked whether it is still accepted.
void ContextState::RequireAuthenticated() const {
  if (identityToken.empty()) RaiseError(1000, "Connect.Context");
}

// Letters beyond ASCII are raised and compared too: "Café" is held as "CAFÉ".
std::string ServiceKey(const std::string& name, const std::string& version) {
  // "echo" and "2.1b" give "ECHO/2.1B".
  return com::ToUpper(name) + "/" + com::ToUpper(version);
}

const com::DispatchTable& Service::Table() const {
  static const auto table = com::DispatchTable::Build<Service>("Service")
      .Method("NewMethod", &Service::NewMethod)
      .Get("Name", &Service::Name, com::DISPID_VALUE)
      .Get("Version", &Service::Version)
      .Get("ProductionAddress", &Service::ProductionAddress)
      .Get("TestAddress", &Service::TestAddress)
      .Get("Secure", &Service::Secure)
      .Get("ProductionAdmin", &Service::ProductionAdmin)
      .Get("TestAdmin", &Service::TestAdmin)
      .Done();
  return table;
}

com::ComPtr<Method> Service::NewMethod(const std::string& methodName, const com::Variant& useAuthentication,
                                       const com::Variant& test) {
  auto method = com::MakeObject<Method>();
  // The method holds a reference to its service, so it stays usable after the collection is
  // cleared. Left-out flags mean authenticated and not the test address.
  method->Init(com::ComPtr<Service>(this), methodName, OptionalFlag(useAuthentication, true), OptionalFlag(test, false));
  return method;
}

const com::DispatchTable& Method::Table() const {
  static const auto table = com::DispatchTable::Build<Method>("Method")
      .Get("Params", &Method::Params)
      .Method("CreateStruct", &Method::CreateStruct)
      .Method("Invoke", &Method::Invoke)
      .Done();
  return table;
}

// Has to run once before any other member is used, since Params, CreateStruct and Invoke rely on
// request_ and service_. Address and token are read here, so later changes to the service or
// context do not reach this method.
void Method::Init(com::ComPtr<Service> service, const std::string& methodName, bool useAuthentication, bool test) {
  service_ = std::move(service);
  name_ = methodName;
  useAuthentication_ = useAuthentication;
  url_ = (service_->secure ? "https://" : "http://") + (test ? service_->testAddress : service_->productionAddress);
  request_ = NewWebService(url_);
  if (!request_) com::Raise(91, "Connect.Method");
  if (useAuthentication_) {
    // An authenticated call proves itself by the token alone: name and password stay empty.
    // The token is the one the context holds now.
    const com::Variant auth = com::Call(request_, "CreateStruct");
    com::Call(auth, "AddString", "UserName", "");
    com::Call(auth, "AddString", "Password", "");
    // A service without a context sends an empty token.
    com::Call(auth, "AddString", "IdentityToken", service_->context ? service_->context->identityToken : "");
    // Added before the caller can reach Params, which makes it the first parameter; the caller's
    // own follow it.
    com::Call(com::Get(request_, "Params"), "AddStruct", auth);
  }
}

// These are the request's own parameters: what the caller adds to them is sent by Invoke.
com::ComPtr<com::IDispatch> Method::Params() const { return com::Get(request_, "Params").ToDispatch(); }
com::ComPtr<com::IDispatch> Method::CreateStruct() const { return com::Call(request_, "CreateStruct").ToDispatch(); }

com::ComPtr<Result> Method::Invoke() {
  // Raised before anything is sent or stored, so the context's last result stays as it was. The
  // check looks at the token the context holds now, while the request carries the one copied in
  // Init.
  if (useAuthentication_ && service_->context) service_->context->RequireAuthenticated();
  auto result = Execute();
  // Failed results are stored too, and as the same object the caller receives.
  if (service_->context) service_->context->lastResult = result;
  return result;
}

com::ComPtr<Result> Method::Execute() {
  auto result = com::MakeObject<Result>();
  try {
    // SetResponse runs inside the try as well, so an answer that cannot be decoded becomes a
    // run-time error result. The setters in the handlers clear whatever was half filled.
    result->SetResponse(com::Call(request_, "CallMethod", name_));
  } catch (const com::ComError& e) {
    // A COM error keeps its own number, text and source; other standard exceptions are given -1
    // and "Connect.Method".
    result->SetRuntimeError(e.number(), e.description(), e.source(), "ConnectService.Invoke");
  } catch (const std::exception& e) {
    result->SetRuntimeError(-1, e.what(), "Connect.Method", "ConnectService.Invoke");
  }
  return result;
}

const com::DispatchTable& Services::Table() const {
  static const auto table = com::DispatchTable::Build<Services>("Services")
      .Get("Count", &Services::Count)
      .Get("Item", &Services::Item, com::DISPID_VALUE)
      .Method("Supported", &Services::Supported)
      .Get("NewEnum", &Services::NewEnum, com::DISPID_NEWENUM)  // for-each finds it by its number
      .Done();
  return table;
}

// The pointer is borrowed from the collection and holds only while the entry does, so Item and Add
// wrap it in a ComPtr before returning it.
Service* Services::Find(const std::string& key) const {
  for (const auto& [held, service] : services_)
    if (com::EqualsNoCase(held, key)) return service.get();
  return nullptr;
}

com::ComPtr<Service> Services::Item(const std::string& key) const {
  // The message repeats the key as it was asked for, not in upper case.
  Service* found = Find(key);
  // This error names no source of its own.
  if (!found) com::Raise(100, {}, "Service '" + key + "' is not supported for the current user");
  return com::ComPtr<Service>(found);
}

com::ComPtr<com::IEnumVARIANT> Services::NewEnum() const {
  // The enumerator works on this copy, so Add or Clear during a for-each does not disturb it.
  std::vector<com::Variant> items;
  for (const auto& entry : services_) items.emplace_back(entry.second);
  return com::MakeSnapshotEnum(std::move(items));
}

com::ComPtr<Service> Services::Add(com::ComPtr<Service> service) {
  const std::string key = ServiceKey(service->name, service->version);
  // "Mail" 2.1b followed by "MAIL" 2.1B is one key, MAIL/2.1B, and the second service is dropped.
  // Callers must go on with the returned object, which may not be the one they passed.
  if (Service* held = Find(key)) return com::ComPtr<Service>(held);
  // The key is fixed here; a later change of the service's name or version does not move the
  // entry.
  services_.emplace_back(key, service);
  return service;
}

}  // namespace connect
