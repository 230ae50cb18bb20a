// A connection string of outside text as the connection reads it: its pairs, the mode and the
// form shown back without secrets. An unterminated quote is the parser's ComError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "com/error.h"
#include "connection_string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto cs = ado::detail::ConnectionString::Parse(text);
    for (const char* key : {"Provider", "Data Source", "Mode", "Jet OLEDB:Database Password", "User ID"})
      if (auto v = cs.Get(key); v && std::string_view(key) == "Mode") (void)ado::detail::ParseMode(*v);
    (void)ado::detail::WithoutSecrets(text);
  } catch (const com::ComError&) {
  }
  return 0;
}
