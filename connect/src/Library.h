// What the whole client shares: the host application it was given (every XML document and
// request object is made through its Utils), the numbered errors, and the library's settings.
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"

namespace connect {

// The application object Server.OnInitialize received; Nothing before.
void SetApplication(com::ComPtr<com::IDispatch> application);
com::ComPtr<com::IDispatch> GetApplication();
// Utils.NewXmlDocument and Utils.NewWebService(url) of the stored application; error 91 when
// the library was never given one.
com::ComPtr<com::IDispatch> NewXmlDocument();
com::ComPtr<com::IDispatch> NewWebService(const std::string& url);

// The library's numbered errors: 1000, 1001 and 1003 with their texts.
[[noreturn]] void RaiseError(std::int32_t number, const std::string& source);

// The library's settings, read from HKEY_CURRENT_USER and then HKEY_LOCAL_MACHINE under
// "Software\Benivo\Connect": "DefaultHost" (the accounts service's host when Authenticate is
// given none; none is set by default) and "AllowPlainHttp" (1 lets a sign-in go over plain
// HTTP, for test servers; off by default).
inline constexpr const char* kSettingsKey = "Software\\Benivo\\Connect";
std::optional<std::string> DefaultHost();
bool AllowPlainHttp();

}  // namespace connect
