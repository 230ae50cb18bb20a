// Proxy settings for FTP connections; the password is held in memory only. Its dispatch
// interface, `_ProxySettings`, is a get and a put for each property in the table's order; a put
// stores the value as given.
#pragma once

#include <string>

#include "com/dispatch.h"

namespace qvfsl {

// How a proxy login is made up (published with the settings; no member takes or returns it).
enum ProxyMethods : std::int32_t {
  ProxyUseIeSettings = 0,
  ProxyHost = 1,
  ProxyUserAndHost = 1,
  ProxyUserHostAndPort = 2,
};

class ProxySettings : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<ProxySettings>("ProxySettings")
        .Property("ProxyAddress", &ProxySettings::ProxyAddress, &ProxySettings::SetProxyAddress)
        .Property("ProxyBypass", &ProxySettings::ProxyBypass, &ProxySettings::SetProxyBypass)
        .Property("LocalPort", &ProxySettings::LocalPort, &ProxySettings::SetLocalPort)
        .Property("UserIdDelimeter", &ProxySettings::UserIdDelimeter, &ProxySettings::SetUserIdDelimeter)
        .Property("PortDelimeter", &ProxySettings::PortDelimeter, &ProxySettings::SetPortDelimeter)
        .Property("UserID", &ProxySettings::UserID, &ProxySettings::SetUserID)
        .Property("Password", &ProxySettings::Password, &ProxySettings::SetPassword)
        .Done();
    return table;
  }
  std::string_view ErrorSource() const override { return "ProxySettings"; }

  std::string ProxyAddress() const { return address_; }
  void SetProxyAddress(const std::string& v) { address_ = v; }
  std::string ProxyBypass() const { return bypass_; }
  void SetProxyBypass(const std::string& v) { bypass_ = v; }
  std::int32_t LocalPort() const { return port_; }
  void SetLocalPort(std::int32_t v) { port_ = v; }
  std::string UserIdDelimeter() const { return userDelimiter_; }
  void SetUserIdDelimeter(const std::string& v) { userDelimiter_ = v; }
  std::string PortDelimeter() const { return portDelimiter_; }
  void SetPortDelimeter(const std::string& v) { portDelimiter_ = v; }
  std::string UserID() const { return user_; }
  void SetUserID(const std::string& v) { user_ = v; }
  std::string Password() const { return password_; }
  void SetPassword(const std::string& v) { password_ = v; }

 private:
  std::string address_ = "127.0.0.1", bypass_, userDelimiter_ = "@", portDelimiter_ = ":", user_, password_;
  std::int32_t port_ = 0;
};

}  // namespace qvfsl
