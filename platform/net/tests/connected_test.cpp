// The connected-state decision for described machines.
#include <gtest/gtest.h>

#include "net/connected.h"

namespace {

using net::InterfaceInfo;

// Checks ConnectedStateOf against a table: each row pairs described interfaces and a proxy setting
// with the expected state and flags. Those rows need no real network. The second test instead asks
// NetworkInterfaces about the machine it runs on.
struct ConnectedCase {
  const char* name;
  std::vector<InterfaceInfo> interfaces;
  bool proxy;
  bool connected;
  std::uint32_t flags;
};

TEST(ConnectedState, FollowsTheInterfaces) {
  // The values are positional and the last four are all bools, so a change in the field order of
  // InterfaceInfo would still compile but describe different machines.
  InterfaceInfo lo{"lo", true, true, false, true};
  InterfaceInfo ethUp{"eth0", true, false, false, true};
  InterfaceInfo ethDown{"eth0", false, false, false, true};
  InterfaceInfo ethNoAddress{"eth0", true, false, false, false};
  InterfaceInfo pppUp{"ppp0", true, false, true, true};
  InterfaceInfo pppDown{"ppp0", false, false, true, false};
  const ConnectedCase cases[] = {
      {"loopback only", {lo}, false, false, net::kConnectionOffline},
      {"lan", {lo, ethUp}, false, true, net::kConnectionLan | net::kConnectionConfigured},
      {"lan behind proxy", {lo, ethUp}, true, true,
       net::kConnectionLan | net::kConnectionConfigured | net::kConnectionProxy},
      {"cable out", {lo, ethDown}, false, false, net::kConnectionConfigured | net::kConnectionOffline},
      {"no address yet", {ethNoAddress}, false, false,
       net::kConnectionConfigured | net::kConnectionOffline},
      {"dial-up", {pppUp}, false, true,
       net::kConnectionModem | net::kRasInstalled | net::kConnectionConfigured},
      {"dial-up down", {pppDown}, false, false,
       net::kRasInstalled | net::kConnectionConfigured | net::kConnectionOffline},
  };
  for (const auto& c : cases) {
    auto s = net::ConnectedStateOf(c.interfaces, c.proxy);
    EXPECT_EQ(s.connected, c.connected) << c.name;
    // The whole flag set is compared, so an unexpected extra bit fails the row as surely as a
    // missing one.
    EXPECT_EQ(s.flags, c.flags) << c.name;
  }
}

TEST(ConnectedState, ThisMachineHasALoopbackInterface) {
  auto interfaces = net::NetworkInterfaces();
  bool loopback = false;
  // One loopback entry anywhere in the list is enough.
  for (const auto& i : interfaces) loopback |= i.loopback;
  EXPECT_TRUE(loopback);
}

}  // namespace
