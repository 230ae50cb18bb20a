// Random bytes through OpenSSL's generator, which the kernel seeds.
#include "crypto/random.h"

#include <openssl/rand.h>

#include "com/error.h"

namespace crypto {

void FillRandom(std::span<std::uint8_t> out) {
  if (out.empty()) return;
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
    throw com::ComError(com::E_FAIL, {}, "The system's random number generator failed.");
}

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
  std::vector<std::uint8_t> out(count);
  FillRandom(out);
  return out;
}

}  // namespace crypto
