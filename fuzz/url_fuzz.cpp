// An address of outside text split as the network and XML layers split it; what comes back
// must lie within the text (host and path are pieces of it), and nothing may fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto parts = net::CrackUrl(text)) {
    if (parts->host.size() > text.size() || parts->path.size() > text.size() || parts->extra.size() > text.size())
      std::abort();
  }
  return 0;
}
