// The application provider: the one object through which the host knows Benivo. It answers the
// application information (name, folders, icons, the document, security and provider-handler
// objects, the provider module, the start page, the theme folder), registers the user modules,
// sends the shell to the sign-in route when it opens, signs out when it closes, and refreshes
// the menu on navigation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "datastore/DocumentProvider.h"
#include "quorvane/interfaces.h"

namespace benivo {

class ProviderHandler;
class SecurityProvider;

// The document provider as the host's contract sees it: name and path of the open document.
class CoreDocumentProvider : public DocumentProvider, public quorvane::IQuorvaneDocumentProvider {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  com::HRESULT Update() override { return com::S_OK; }
  com::HRESULT GetName(std::string& name) override;
  com::HRESULT GetPath(std::string& path) override;

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;
};

// The user modules the provider registers, in their order.
const std::vector<std::string>& UserModuleProgIds();

class Provider : public com::Object, public quorvane::IQuorvaneProvider {
 public:
  Provider();
  ~Provider() override;
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Benivo.Provider"; }

  com::HRESULT Init(const std::string& appClass) override;
  com::HRESULT GetApplicationInfo(std::int32_t infoType, com::Variant& value) override;
  com::HRESULT StartApplication(com::IDispatch* application) override;
  com::HRESULT StopApplication() override;
  com::HRESULT NotifyShellStart(std::int32_t hwnd) override;
  com::HRESULT NotifyShellStop(bool confirm, bool& continueShutdown) override;
  com::HRESULT NotifyNavigate(const std::string& url, bool& continueNavigation) override;
  com::HRESULT NotifyMenuCommand(std::intptr_t message, bool& handled) override;
  com::HRESULT NotifyEvent(std::int32_t providerEvent) override;

  // The three provider objects, each made on first request.
  com::ComPtr<CoreDocumentProvider> Document();
  com::ComPtr<SecurityProvider> Security();
  com::ComPtr<ProviderHandler> Handler();

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  com::ComPtr<CoreDocumentProvider> document_;
  com::ComPtr<SecurityProvider> security_;
  com::ComPtr<ProviderHandler> handler_;
};

// The provider of this process (the one the host made), or null.
Provider* CurrentProvider();

}  // namespace benivo
