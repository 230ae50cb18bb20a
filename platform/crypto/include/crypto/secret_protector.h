// Per-user protection of remembered secrets (a saved server password and the like), standing
// in for the desktop's data-protection call: AES-256-GCM under a key kept in a file that only
// the user can read. The key file is made on first use, atomically, with mode 0600 in a
// folder of mode 0700; an existing key file that others could read, or that belongs to
// another user, is refused rather than used.
//
// Protected text: "bvsec1:" + base64(12-byte nonce | cipher text | 16-byte tag). The prefix
// is the format's version and is authenticated with the rest.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace crypto {

class SecretProtector {
 public:
  // `keyFile` need not exist yet.
  explicit SecretProtector(std::filesystem::path keyFile);

  // $XDG_CONFIG_HOME/benivo/secrets.key, or ~/.config/benivo/secrets.key.
  static std::filesystem::path DefaultKeyFile();

  // Encrypts `secret` (any bytes), creating the key file when there is none. Raises
  // com::ComError when the key file cannot be made or is refused.
  std::string Protect(std::string_view secret);

  // The secret, or nullopt when `text` is not a protected text, was changed, or was made
  // under another key (including when there is no key file yet). Raises com::ComError only
  // for a key file that is refused.
  std::optional<std::string> Unprotect(std::string_view text);

  static bool IsProtected(std::string_view text) noexcept;
  // What every protected text begins with (a statement can tell protected values by it).
  static constexpr std::string_view kProtectedPrefix = "bvsec1:";

  const std::filesystem::path& keyFile() const noexcept { return keyFile_; }

 private:
  using Key = std::array<std::uint8_t, 32>;
  // The key from the file; nullopt when the file does not exist.
  std::optional<Key> ReadKey() const;
  Key ReadOrCreateKey() const;

  std::filesystem::path keyFile_;
};

}  // namespace crypto
