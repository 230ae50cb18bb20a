// Random bytes from the operating system's generator (through OpenSSL), for salts, keys,
// nonces and temporary names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace crypto {

// Fills `out`; raises com::ComError when the generator fails (never returns weak bytes).
void FillRandom(std::span<std::uint8_t> out);
std::vector<std::uint8_t> RandomBytes(std::size_t count);

}  // namespace crypto
