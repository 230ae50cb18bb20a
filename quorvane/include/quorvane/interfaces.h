// The host's early-bound contracts: what it expects of the application provider, the document
// and security providers and every user module, with the numbers they exchange. Modules and
// providers include this header and nothing else of the host; everything else between them
// is late-bound by member name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "com/guid.h"
#include "com/object.h"
#include "com/registry.h"
#include "com/variant.h"

namespace quorvane {

using com::HRESULT;

constexpr com::IID IID_IQuorvaneUserModule = com::MakeGuid("5B0C1E01-7A3D-4E52-9F11-0C6A2E8B1001");
constexpr com::IID IID_IQuorvaneProvider = com::MakeGuid("5B0C1E01-7A3D-4E52-9F11-0C6A2E8B1002");
constexpr com::IID IID_IQuorvaneDocumentProvider = com::MakeGuid("5B0C1E01-7A3D-4E52-9F11-0C6A2E8B1003");
constexpr com::IID IID_IQuorvaneSecurityProvider = com::MakeGuid("5B0C1E01-7A3D-4E52-9F11-0C6A2E8B1004");
constexpr com::IID IID_IQuorvaneSettingProvider = com::MakeGuid("5B0C1E01-7A3D-4E52-9F11-0C6A2E8B1005");

enum ApplicationInfoEnum : std::int32_t {
  appName = 0,
  appDirectory = 1,
  appDebugDirectory = 2,
  appResourceInstance = 3,
  appIcon = 4,
  appIconWindow = 5,
  appIconNotify1 = 6,
  appIconNotify2 = 7,
  appUserDirectory = 8,
  appSecurityProvider = 9,
  appDocumentProvider = 10,
  appSettingProvider = 11,
  appAsServer = 12,
  appProviderHandler = 13,
  appProviderModule = 14,
  appDelayWindowDisplay = 15,
  appDefaultStartPage = 17,
  appThemeDirectory = 18,
};

enum ProviderEventEnum : std::int32_t {
  eventIdentityChanged = 1,
  eventThemeChanged = 3,
  eventPageError = 4,
  eventOnlineStatusChanged = 5,
  eventShellShown = 6,
  eventShowNotifications = 7,
};

enum SecurityModelEnum : std::int32_t {
  securityNone = 0,
  securityProtection = 1,
  securityUsers = 2,
  securityUsersAndRoles = 4,
};

enum AccessRightsEnum : std::int32_t {
  accessNone = 0,
  accessFile = 1,
  accessRegistry = 2,
  accessElevated = 4,
  accessAdmin = 8,
};

// Every user module. `Load` answers the module's name; `Navigate` may ask that the task not
// be kept (saveTask false); `Execute` gets a null query string for a broadcast event.
class IQuorvaneUserModule : public com::IUnknown {
 public:
  static constexpr const com::IID& iid = IID_IQuorvaneUserModule;
  virtual HRESULT Load(std::string& hostname) = 0;
  virtual HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) = 0;
  virtual HRESULT Terminate() = 0;
  virtual HRESULT Navigate(const std::string& url, bool& saveTask) = 0;
  virtual HRESULT Services(com::ComPtr<com::IDispatch>& services) = 0;
  virtual HRESULT Execute(const std::string& url, com::IDispatch* queryString) = 0;

 protected:
  ~IQuorvaneUserModule() = default;
};

// The application's provider, created from the configured provider id.
class IQuorvaneProvider : public com::IUnknown {
 public:
  static constexpr const com::IID& iid = IID_IQuorvaneProvider;
  virtual HRESULT Init(const std::string& appClass) = 0;
  virtual HRESULT GetApplicationInfo(std::int32_t infoType, com::Variant& value) = 0;
  virtual HRESULT StartApplication(com::IDispatch* application) = 0;
  // S_FALSE refuses the stop.
  virtual HRESULT StopApplication() = 0;
  virtual HRESULT NotifyShellStart(std::int32_t hwnd) = 0;
  virtual HRESULT NotifyShellStop(bool confirm, bool& continueShutdown) = 0;
  virtual HRESULT NotifyNavigate(const std::string& url, bool& continueNavigation) = 0;
  // `message` is the address of the four-field command record.
  virtual HRESULT NotifyMenuCommand(std::intptr_t message, bool& handled) = 0;
  virtual HRESULT NotifyEvent(std::int32_t providerEvent) = 0;

 protected:
  ~IQuorvaneProvider() = default;
};

class IQuorvaneDocumentProvider : public com::IUnknown {
 public:
  static constexpr const com::IID& iid = IID_IQuorvaneDocumentProvider;
  virtual HRESULT Update() = 0;
  virtual HRESULT GetName(std::string& name) = 0;
  virtual HRESULT GetPath(std::string& path) = 0;

 protected:
  ~IQuorvaneDocumentProvider() = default;
};

class IQuorvaneSecurityProvider : public com::IUnknown {
 public:
  static constexpr const com::IID& iid = IID_IQuorvaneSecurityProvider;
  virtual HRESULT SecurityModel(std::int32_t& model) = 0;
  virtual HRESULT Users(com::ComPtr<com::IDispatch>& users) = 0;
  virtual HRESULT CurrentUser(com::ComPtr<com::IDispatch>& user) = 0;
  virtual HRESULT Signin(const com::Variant& password) = 0;
  virtual HRESULT Signout() = 0;
  virtual HRESULT SignedIn(bool& signedIn) = 0;
  virtual HRESULT IsAllowed(const std::string& operationName, bool& allowed) = 0;

 protected:
  ~IQuorvaneSecurityProvider() = default;
};

// Per-user settings: text values by category and name, and binary values (blobs). Errors
// with a text leave the thread's error information and answer DISP_E_EXCEPTION.
class IQuorvaneSettingProvider : public com::IUnknown {
 public:
  static constexpr const com::IID& iid = IID_IQuorvaneSettingProvider;
  // An Empty value removes the setting.
  virtual HRESULT WriteSetting(const std::string& category, const std::string& name, const com::Variant& value) = 0;
  // Empty when there is no such setting.
  virtual HRESULT ReadSetting(const std::string& category, const std::string& name, com::Variant& value) = 0;
  // An empty byte array deletes the blob.
  virtual HRESULT WriteBlob(const std::string& category, const std::string& name, const com::Variant& value) = 0;
  virtual HRESULT ReadBlob(const std::string& category, const std::string& name, com::Variant& value) = 0;
  virtual HRESULT DeleteBlob(const std::string& category, const std::string& name) = 0;
  virtual HRESULT FlushSettings() = 0;
  virtual HRESULT Exist(bool& exists) = 0;

 protected:
  ~IQuorvaneSettingProvider() = default;
};

}  // namespace quorvane

// A com::Object class that also implements one of the contracts above answers IUnknown
// through the Object base; this puts the three members in one place.
#define QUORVANE_UNKNOWN_FROM_OBJECT                                                        \
  com::HRESULT QueryInterface(const com::IID& iid, void** out) override {                   \
    return com::Object::QueryInterface(iid, out);                                          \
  }                                                                                        \
  std::uint32_t AddRef() override { return com::Object::AddRef(); }                        \
  std::uint32_t Release() override { return com::Object::Release(); }

// Answers `Iface` from QueryExtra.
#define QUORVANE_ANSWER_INTERFACE(Iface, iidArg, outArg)                                    \
  if ((iidArg) == Iface::iid) {                                                             \
    *(outArg) = static_cast<Iface*>(this);                                                  \
    com::Object::AddRef();                                                                 \
    return com::S_OK;                                                                      \
  }

namespace quorvane {

// Registers a class that implements one of the contracts above. Such a class has two IUnknown
// bases (Object and the contract), so the factory names the Object one.
template <class T, class... A>
void RegisterContractClass(com::ClassRegistry& registry, std::string_view progId, const com::CLSID& clsid,
                           A... args) {
  registry.Register(progId, clsid, [=] {
    com::ComPtr<T> object = com::MakeObject<T>(args...);
    return com::ComPtr<com::IUnknown>(static_cast<com::Object*>(object.get()));
  });
}

// The part every user module shares: one object that answers IQuorvaneUserModule beside its
// automation members, that gives the host its module name from Load and raises its errors
// under its ProgID. A module derives from it and writes what is its own; Terminate and Execute
// do nothing until a module overrides them.
class UserModuleObject : public com::Object, public IQuorvaneUserModule {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  std::string_view ErrorSource() const override { return progId_; }
  const std::string& ModuleName() const { return name_; }

  HRESULT Load(std::string& hostname) override {
    hostname = name_;
    return com::S_OK;
  }
  HRESULT Terminate() override { return com::S_OK; }
  HRESULT Execute(const std::string&, com::IDispatch*) override { return com::S_OK; }

 protected:
  UserModuleObject(std::string name, std::string progId) : name_(std::move(name)), progId_(std::move(progId)) {}
  HRESULT QueryExtra(const com::IID& iid, void** out) override {
    QUORVANE_ANSWER_INTERFACE(IQuorvaneUserModule, iid, out)
    return com::E_NOINTERFACE;
  }

 private:
  std::string name_, progId_;
};

}  // namespace quorvane
