// Connected state from getifaddrs: the decision is kept apart from the system query so that
// it can be checked against described machines.
#include "net/connected.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdlib>
#include <map>

namespace net {

ConnectedState ConnectedStateOf(std::span<const InterfaceInfo> interfaces, bool proxyConfigured) {
  ConnectedState s;
  for (const InterfaceInfo& i : interfaces) {
    if (i.loopback) continue;
    s.flags |= kConnectionConfigured;
    if (i.pointToPoint) s.flags |= kRasInstalled;
    if (!i.up || !i.hasAddress) continue;
    s.connected = true;
    s.flags |= i.pointToPoint ? kConnectionModem : kConnectionLan;
  }
  if (proxyConfigured) s.flags |= kConnectionProxy;
  if (!s.connected) s.flags |= kConnectionOffline;
  return s;
}

std::vector<InterfaceInfo> NetworkInterfaces() {
  std::map<std::string, InterfaceInfo> byName;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    InterfaceInfo& i = byName[a->ifa_name];
    i.name = a->ifa_name;
    i.up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
    i.loopback = a->ifa_flags & IFF_LOOPBACK;
    i.pointToPoint = a->ifa_flags & IFF_POINTOPOINT;
    if (!a->ifa_addr) continue;
    if (a->ifa_addr->sa_family == AF_INET) i.hasAddress = true;
    if (a->ifa_addr->sa_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
      if (!IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr)) i.hasAddress = true;
    }
  }
  freeifaddrs(list);
  std::vector<InterfaceInfo> out;
  for (auto& [name, info] : byName) out.push_back(std::move(info));
  return out;
}

ConnectedState GetConnectedState() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  bool proxy = set("http_proxy") || set("https_proxy") || set("HTTP_PROXY") || set("HTTPS_PROXY");
  auto interfaces = NetworkInterfaces();
  return ConnectedStateOf(interfaces, proxy);
}

}  // namespace net
