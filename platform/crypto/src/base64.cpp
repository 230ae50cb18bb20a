// Base64 over OpenSSL's block coder (see base64.h).
#include "crypto/base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace crypto {

// Encodes to and decodes from base64 in buffers sized beforehand, since OpenSSL's block coder
// checks no bounds. Three input bytes become four characters, with a last partial group padded by
// '='. The coder also writes a NUL after its output, which here lands on the string's own
// terminator.
std::string Base64(std::span<const std::uint8_t> in) {
  std::string out(4 * ((in.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), in.data(),
                                static_cast<int>(in.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string Base64(std::string_view in) {
  return Base64(std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()));
}

void AppendBase64Lines(std::string& out, std::string_view in, std::size_t lineLength) {
  // Whole groups only: a lineLength of 76 takes 57 bytes a line, so padding can occur on the last
  // line alone.
  const std::size_t perLine = lineLength / 4 * 3;
  const std::size_t lines = (in.size() + perLine - 1) / perLine;
  std::size_t at = out.size();
  out.resize(at + 4 * ((in.size() + 2) / 3) + 2 * lines);
  auto* dest = reinterpret_cast<unsigned char*>(out.data());
  const auto* src = reinterpret_cast<const unsigned char*>(in.data());
  for (std::size_t done = 0; done < in.size(); done += perLine) {
    const std::size_t n = std::min(perLine, in.size() - done);
    at += static_cast<std::size_t>(EVP_EncodeBlock(dest + at, src + done, static_cast<int>(n)));
    // The carriage return overwrites the NUL the coder left after the line.
    dest[at++] = '\r';
    dest[at++] = '\n';
  }
  out.resize(at);
}

std::optional<std::vector<std::uint8_t>> FromBase64(std::string_view in) {
  if (in.empty() || in.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out(in.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(in.data()),
                                static_cast<int>(in.size()));
  if (n < 0) return std::nullopt;
  // The decoder counts padding as zero bytes: "QQ==" yields n = 3 with two '=' signs, so one byte
  // remains.
  std::size_t pad = 0;
  if (in.back() == '=') ++pad;
  if (in.size() > 1 && in[in.size() - 2] == '=') ++pad;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

}  // namespace crypto
