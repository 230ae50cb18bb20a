// The connected-state test: whether the computer has a working network connection, with
// the flags WinINet's connected-state call reports, worked out from the network interfaces.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace net {

// INTERNET_CONNECTION_* flag values.
constexpr std::uint32_t kConnectionModem = 0x01;
constexpr std::uint32_t kConnectionLan = 0x02;
constexpr std::uint32_t kConnectionProxy = 0x04;
constexpr std::uint32_t kRasInstalled = 0x10;
constexpr std::uint32_t kConnectionOffline = 0x20;
constexpr std::uint32_t kConnectionConfigured = 0x40;

struct ConnectedState {
  bool connected = false;
  std::uint32_t flags = 0;
};

struct InterfaceInfo {
  std::string name;
  bool up = false;            // administratively up and with carrier
  bool loopback = false;
  bool pointToPoint = false;  // a dial-up or tunnel link
  bool hasAddress = false;    // an IPv4 address, or an IPv6 one beyond link-local
};

// The answer for these interfaces: connected through any up, non-loopback interface with an
// address (a point-to-point one counts as a modem, the others as LAN); configured when any
// non-loopback interface exists; the proxy flag when a proxy is configured.
ConnectedState ConnectedStateOf(std::span<const InterfaceInfo> interfaces, bool proxyConfigured);

// The interfaces of this computer.
std::vector<InterfaceInfo> NetworkInterfaces();
// The state of this computer (proxy: the http_proxy/https_proxy environment settings).
ConnectedState GetConnectedState();

}  // namespace net
