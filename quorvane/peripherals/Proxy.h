// QuorvaneProxy, App.Proxy: the proxy server settings the program's online services use,
// four text values in the user's Internet settings key of the registry. The object keeps no
// state: every read and write goes to the registry at once.
#pragma once

#include <string>

#include "com/dispatch.h"

namespace quorvane {

class Proxy : public com::Object {
 public:
  static constexpr std::string_view kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

  // The desktop this was written for always has the Internet settings key; here the host
  // makes it when the proxy object is created, so that reads and writes find it.
  Proxy();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Proxy"; }

  com::WithStatus<bool> UseProxySettings() const;
  com::Status SetUseProxySettings(bool use);
  com::WithStatus<std::string> Server() const { return Read("QuorvaneProxyServer"); }
  com::Status SetServer(const std::string& v) { return Write("QuorvaneProxyServer", v); }
  com::WithStatus<std::string> Port() const { return Read("QuorvaneProxyPort"); }
  com::Status SetPort(const std::string& v) { return Write("QuorvaneProxyPort", v); }
  com::WithStatus<std::string> Bypass() const { return Read("QuorvaneProxyBypass"); }
  com::Status SetBypass(const std::string& v) { return Write("QuorvaneProxyBypass", v); }

 private:
  // E_FAIL when the key cannot be opened; a missing or over-long value reads as "".
  static com::WithStatus<std::string> Read(std::string_view name);
  static com::Status Write(std::string_view name, const std::string& text);
};

}  // namespace quorvane
