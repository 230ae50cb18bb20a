// Proxy choice for one URL from a WinINet-style proxy list and bypass list, so that the
// settings the user typed into the host (server, port, bypass) mean what they meant there.
#pragma once

#include <string>
#include <string_view>

#include "net/transfer.h"

namespace net {

// The proxy for `url` under `options`: "" for a direct connection. Only meaningful for
// AccessType::Proxy; the other access types answer "" (Preconfig leaves the choice to the
// environment, see TransferOptions).
std::string ProxyFor(std::string_view url, const TransferOptions& options);

// Whether `host` is on the bypass list: "<local>" matches names without a dot, "*" wildcards
// match any run of characters, all without regard to case.
bool Bypassed(std::string_view host, std::string_view bypassList);

}  // namespace net
