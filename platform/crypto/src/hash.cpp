// MD5, SHA-1 and SHA-256 through OpenSSL's EVP interface (both live in its default provider).
// Failures carry the texts the encryption helper has always reported for its hash steps.
#include "crypto/hash.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>

#include "com/error.h"

namespace crypto {
namespace {

// Computes digests of memory and of files, and writes bytes as lower-case hexadecimal. The
// in-memory functions all go through the Digest template, which takes the algorithm and its length
// together; Sha256OfFile runs the same create, update and finish steps itself so that it can feed
// the file in pieces. Each context is freed by its owning pointer, including when an error is
// raised midway.
struct CtxFree {
  void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};

// N must be the algorithm's digest length, such as 16 for MD5. The final step reports the length
// it wrote, and a mismatch is raised as an error instead of returning a partly filled array.
template <std::size_t N>
std::array<std::uint8_t, N> Digest(const EVP_MD* md, std::span<const std::uint8_t> data) {
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || !md || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1)
    com::Raise(com::kObjectErrorBase, {}, "Could not create a Hash Object (CryptCreateHash API)");
  std::array<std::uint8_t, N> out{};
  unsigned int len = 0;
  if (EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1 || len != N)
    com::Raise(com::kObjectErrorBase, {}, "Could not calculate a Hash Value (CryptHashData API)");
  return out;
}

std::span<const std::uint8_t> AsBytes(std::string_view s) noexcept {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

Md5Digest Md5(std::span<const std::uint8_t> data) { return Digest<16>(EVP_md5(), data); }
Md5Digest Md5(std::string_view bytes) { return Md5(AsBytes(bytes)); }
Sha1Digest Sha1(std::span<const std::uint8_t> data) { return Digest<20>(EVP_sha1(), data); }
Sha1Digest Sha1(std::string_view bytes) { return Sha1(AsBytes(bytes)); }

Sha256Digest Sha256(std::string_view bytes) { return Digest<32>(EVP_sha256(), AsBytes(bytes)); }

Sha256Digest Sha256OfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) com::Raise(com::kObjectErrorBase, {}, "Could not read " + path);
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    com::Raise(com::kObjectErrorBase, {}, "Could not create a Hash Object (CryptCreateHash API)");
  char buffer[65536];
  // The last short read sets the stream's fail state but still delivers bytes, so gcount decides
  // whether to go on. A file of 200000 bytes gives three pieces of 65536, then one of 3392, then a
  // read of zero that ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (EVP_DigestUpdate(ctx.get(), buffer, static_cast<std::size_t>(in.gcount())) != 1)
      com::Raise(com::kObjectErrorBase, {}, "Could not calculate a Hash Value (CryptHashData API)");
  }
  // The loop ends alike at end of file and on a read error; only bad() tells them apart, so a
  // partial digest is not returned.
  if (in.bad()) com::Raise(com::kObjectErrorBase, {}, "Could not read " + path);
  Sha256Digest out{};
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1 || len != out.size())
    com::Raise(com::kObjectErrorBase, {}, "Could not calculate a Hash Value (CryptHashData API)");
  return out;
}

std::string LowerHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High digit first: 0xE9 gives "e9", and a byte below 16 keeps its leading zero.
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace crypto
