// The provider double.
#include <cstdlib>
#include "TestProvider.h"

#include "TestDocumentProvider.h"
#include "TestSecurityProvider.h"
#include "com/late.h"
#include "hostdoubles/hostdoubles.h"

namespace hostdoubles {

// Plays the application's provider: it answers information requests, loads the start modules and
// logs the host's notifications, reading the current script at each call so that a test can change
// the answers midway. StartApplication keeps the application, NotifyShellStart needs it to
// navigate the shell, and StopApplication lets it go once the stop is accepted.
TestProvider::~TestProvider() { Record("provider: released"); }

const com::DispatchTable& TestProvider::Table() const {
  static const auto table = com::DispatchTable::Build<TestProvider>("TestProvider").Done();
  return table;
}

com::HRESULT TestProvider::QueryExtra(const com::IID& iid, void** out) {
  QUORVANE_ANSWER_INTERFACE(quorvane::IQuorvaneProvider, iid, out)
  return com::E_NOINTERFACE;
}

com::HRESULT TestProvider::Init(const std::string& appClass) {
  Record("provider: Init " + appClass);
  return com::S_OK;
}

com::HRESULT TestProvider::GetApplicationInfo(std::int32_t infoType, com::Variant& value) {
  const Script& s = CurrentScript();
  // Cleared first, so a rejected item or one without an answer leaves Empty and not the caller's
  // old value.
  value.Clear();
  // Items run from 0 to 18. Item 19 is rejected even if the script has an entry for it.
  if (infoType < 0 || infoType >= 19) return com::E_INVALIDARG;
  if (auto it = s.info.find(infoType); it != s.info.end()) {
    value = it->second;
    return com::S_OK;
  }
  switch (infoType) {
    case quorvane::appName: value = com::Variant("Benivo"); break;
    case quorvane::appProviderModule: value = com::Variant(kProviderModuleProgId); break;
    case quorvane::appDefaultStartPage: value = com::Variant(kStartPageUrl); break;
    case quorvane::appDocumentProvider:
      // Having no provider is not an error: the value stays Empty and the call returns S_OK.
      if (s.noDocumentProvider) break;
      // Made on the first request and kept, so later requests get the same object.
      if (!document_) document_ = com::MakeObject<TestDocumentProvider>();
      value = com::Variant(document_);
      break;
    case quorvane::appSecurityProvider:
      if (s.noSecurityProvider) break;
      if (!security_) security_ = com::MakeObject<TestSecurityProvider>();
      value = com::Variant(security_);
      break;
    default: break;
  }
  return com::S_OK;
}

com::HRESULT TestProvider::StartApplication(com::IDispatch* application) {
  Record("provider: StartApplication");
  // A scripted failure returns before the application is stored, so a later NotifyShellStart has
  // nothing to navigate.
  if (com::Failed(CurrentScript().startApplication)) return CurrentScript().startApplication;
  application_ = com::ComPtr<com::IDispatch>(application);
  try {
    com::Variant modules = com::Get(application, "Modules");
    // Modules load in list order, and the first one that throws ends the loop, its code becoming
    // the result.
    for (const auto& module : CurrentScript().startModules) com::Call(modules, "Load", module);
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return com::S_OK;
}

com::HRESULT TestProvider::StopApplication() {
  Record("provider: StopApplication");
  // Compared with S_OK and not tested with Failed, because S_FALSE, which refuses the stop, is a
  // success code. The application is then kept.
  if (CurrentScript().stopApplication == com::S_OK) application_.reset();
  return CurrentScript().stopApplication;
}

com::HRESULT TestProvider::NotifyShellStart(std::int32_t) {
  Record("provider: NotifyShellStart");
  const Script& s = CurrentScript();
  // S_FALSE does not count as failed, so the shell is still navigated and S_FALSE returned at the
  // end. After Reset the URL is empty and no navigation takes place.
  if (com::Failed(s.shellStart) || s.shellStartUrl.empty() || !application_) return s.shellStart;
  try {
    com::Variant shell = com::Get(application_, "Shell");
    com::Call(shell, "Navigate", s.shellStartUrl);
    // A desktop test of the program may ask for another theme.
    if (const char* theme = std::getenv("QVTEST_THEME"); theme && *theme) com::Put(shell, "Theme", std::string(theme));
  } catch (const com::ComError& e) {
    return e.hr();
  }
  return s.shellStart;
}

com::HRESULT TestProvider::NotifyShellStop(bool confirm, bool& continueShutdown) {
  Record(std::string("provider: NotifyShellStop ") + (confirm ? "confirm" : "no-confirm"));
  // The decision travels in the out parameter; the result is S_OK either way.
  continueShutdown = CurrentScript().continueShutdown;
  return com::S_OK;
}

com::HRESULT TestProvider::NotifyNavigate(const std::string& url, bool& continueNavigation) {
  Record("provider: NotifyNavigate " + url);
  // A URL with "protected" anywhere in it is refused, as "/protected-area" is. The match is
  // case-sensitive.
  continueNavigation = url.find("protected") == std::string::npos;
  return com::S_OK;
}

com::HRESULT TestProvider::NotifyMenuCommand(std::intptr_t message, bool& handled) {
  // The record's four 32-bit fields: window, message number, WParam, LParam.
  const auto* record = reinterpret_cast<const std::int32_t*>(message);
  // The message is an address carried as an integer and must point to at least three 32-bit
  // values. Only the low word of the third is the command id: 0x00010005 gives 5.
  Record("provider: NotifyMenuCommand " + std::to_string(record[1]) + " " + std::to_string(record[2] & 0xFFFF));
  handled = CurrentScript().menuCommandsHandled.count(record[2] & 0xFFFF) > 0;
  return CurrentScript().menuCommandResult;
}

com::HRESULT TestProvider::NotifyEvent(std::int32_t providerEvent) {
  Record("provider: NotifyEvent " + std::to_string(providerEvent));
  return com::S_OK;
}

}  // namespace hostdoubles
