// The proxy settings in the registry: values of up to 4,096 bytes, their type not checked.
// The store keeps UTF-8, so a character outside the code page survives; the limit counts the
// value as code-page text, one byte a character, so accented text is not cut at half the length.
#include "peripherals/Proxy.h"

#include "com/strings.h"
#include "win/registry.h"

namespace quorvane {
namespace {
constexpr win::DWORD kValueLimit = 4096;  // bytes, terminator included
}

Proxy::Proxy() {
  win::ScopedKey key;
  win::RegCreateKeyEx(win::HKEY_CURRENT_USER, kKey, win::KEY_READ | win::KEY_WRITE, key.Out());
}

const com::DispatchTable& Proxy::Table() const {
  static const auto table = com::DispatchTable::Build<Proxy>("QuorvaneProxy")
      .Property("UseProxySettings", &Proxy::UseProxySettings, &Proxy::SetUseProxySettings, 1)
      .Property("Server", &Proxy::Server, &Proxy::SetServer, 2)
      .Property("Port", &Proxy::Port, &Proxy::SetPort, 3)
      .Property("Bypass", &Proxy::Bypass, &Proxy::SetBypass, 4)
      .Done();
  return table;
}

com::WithStatus<std::string> Proxy::Read(std::string_view name) {
  win::ScopedKey key;
  if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, kKey, 0, win::KEY_READ, key.Out()) != win::ERROR_SUCCESS)
    return {com::E_FAIL, {}};
  std::string text = win::RegGetString(key.Get(), name).value_or("");
  if (com::Utf8ToCp1252(text).size() + 1 > kValueLimit) text.clear();
  return {com::S_OK, std::move(text)};
}

com::Status Proxy::Write(std::string_view name, const std::string& text) {
  win::ScopedKey key;
  if (win::RegOpenKeyEx(win::HKEY_CURRENT_USER, kKey, 0, win::KEY_WRITE, key.Out()) != win::ERROR_SUCCESS)
    return com::E_FAIL;
  return win::RegSetString(key.Get(), name, text) == win::ERROR_SUCCESS ? com::S_OK : com::E_FAIL;
}

com::WithStatus<bool> Proxy::UseProxySettings() const {
  auto text = Read("QuorvaneUseProxy");
  return {text.hr, com::Succeeded(text.hr) && com::EqualsNoCase(text.value, "true")};
}

com::Status Proxy::SetUseProxySettings(bool use) { return Write("QuorvaneUseProxy", use ? "True" : "False"); }

}  // namespace quorvane
