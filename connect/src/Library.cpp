// The stored application, the numbered errors and the settings.
#include "Library.h"

#include <mutex>

#include "com/error.h"
#include "com/late.h"
#include "win/registry.h"

namespace connect {
namespace {

// Held only while the pointer below is copied or replaced, so calls on the host application itself
// run outside the lock.
std::mutex applicationMutex;
com::ComPtr<com::IDispatch> application;

std::optional<std::string> Setting(const char* name) {
  // The user's key is asked before the machine's, so a value found there hides the machine's; a
  // key that does not open is passed over.
  for (const win::HKEY root : {win::HKEY_CURRENT_USER, win::HKEY_LOCAL_MACHINE}) {
    win::ScopedKey key;
    if (win::RegOpenKeyEx(root, kSettingsKey, 0, win::KEY_READ, key.Out()) != 0) continue;
    if (auto text = win::RegGetString(key.Get(), name)) return text;
    // A number comes back as decimal text: a DWORD 1 reads as "1", which AllowPlainHttp accepts.
    if (auto number = win::RegGetDword(key.Get(), name)) return std::to_string(*number);
  }
  return std::nullopt;
}

}  // namespace

void SetApplication(com::ComPtr<com::IDispatch> app) {
  std::lock_guard lock(applicationMutex);
  application = std::move(app);
}

com::ComPtr<com::IDispatch> GetApplication() {
  std::lock_guard lock(applicationMutex);
  return application;
}

com::ComPtr<com::IDispatch> NewXmlDocument() {
  // This local reference keeps the application alive through the call, even when SetApplication
  // replaces it meanwhile.
  auto app = GetApplication();
  if (!app) com::Raise(91, "Connect");
  return com::Get(com::Get(app, "Utils"), "NewXmlDocument").ToDispatch();
}

com::ComPtr<com::IDispatch> NewWebService(const std::string& url) {
  auto app = GetApplication();
  if (!app) com::Raise(91, "Connect");
  return com::Get(com::Get(app, "Utils"), "NewWebService", url).ToDispatch();
}

void RaiseError(std::int32_t number, const std::string& source) {
  const char* message = number == 1000   ? "Context is not authenticated"
                        : number == 1001 ? "Result does not contain valid XML"
                        : number == 1003 ? "Could not parse user profile"
                                         : "";
  com::Raise(number, source, message);
}

std::optional<std::string> DefaultHost() {
  auto host = Setting("DefaultHost");
  // An empty text counts as no host at all, so callers need to test only for a value.
  if (host && host->empty()) return std::nullopt;
  return host;
}

bool AllowPlainHttp() {
  const auto value = Setting("AllowPlainHttp");
  // The match is exact: "TRUE" or "yes" leaves plain HTTP off.
  return value && (*value == "1" || *value == "True" || *value == "true");
}

}  // namespace connect
