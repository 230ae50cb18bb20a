// Comparison of protocol words (schemes, header names, host patterns), which are ASCII:
// kept here so the layer stands on the transfer library alone.
#pragma once

#include <strings.h>

#include <string_view>

namespace net::detail {

inline bool AsciiEqualsNoCase(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace net::detail
