// The application provider double: answers the application information (the core's answers
// by default, overridable per item), creates its document and security providers on first
// request, loads the scripted modules in StartApplication and records every notification.
#pragma once

#include "com/dispatch.h"
#include "quorvane/interfaces.h"

namespace hostdoubles {

class TestProvider : public com::Object, public quorvane::IQuorvaneProvider {
 public:
  ~TestProvider() override;
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QuorvaneTest.Provider"; }

  com::HRESULT Init(const std::string& appClass) override;
  com::HRESULT GetApplicationInfo(std::int32_t infoType, com::Variant& value) override;
  com::HRESULT StartApplication(com::IDispatch* application) override;
  com::HRESULT StopApplication() override;
  com::HRESULT NotifyShellStart(std::int32_t hwnd) override;
  com::HRESULT NotifyShellStop(bool confirm, bool& continueShutdown) override;
  com::HRESULT NotifyNavigate(const std::string& url, bool& continueNavigation) override;
  com::HRESULT NotifyMenuCommand(std::intptr_t message, bool& handled) override;
  com::HRESULT NotifyEvent(std::int32_t providerEvent) override;

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  com::ComPtr<com::IDispatch> document_, security_;
  com::ComPtr<com::IDispatch> application_;  // from StartApplication to StopApplication
};

}  // namespace hostdoubles
