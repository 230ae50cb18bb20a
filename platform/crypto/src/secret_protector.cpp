// Protected secrets: AES-256-GCM through OpenSSL under a per-user key file. The key file is
// written to a private temporary name and then linked into place, so a reader never sees a
// half-written key and two processes that start together end up sharing one key.
#include "crypto/secret_protector.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "com/error.h"
#include "crypto/base64.h"
#include "crypto/random.h"
#include "gcm.h"

namespace crypto {
namespace {

// Turns secrets into prefixed base64 text and back, with a key that is read from its file on each
// call and not kept in the object. Protect goes through ReadOrCreateKey, while Unprotect uses
// ReadKey alone and so never makes a key file. ReadKey checks the opened file before taking its
// content. The prefix is passed to the cipher as authenticated data, so both directions must use
// the same one.
constexpr std::string_view kPrefix = SecretProtector::kProtectedPrefix;
constexpr std::string_view kKeyMagic = "BVK1";

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& file, std::string_view what) {
  throw com::ComError(com::E_ACCESSDENIED, {},
                      "The key file for saved secrets (" + file.string() + ") " + std::string(what));
}

// Reads errno, so no call that could change it may come between the failure and this one.
[[noreturn]] void FailErrno(const fs::path& file, std::string_view what) {
  Fail(file, std::string(what) + ": " + std::strerror(errno) + ".");
}

// Owns a descriptor and closes it on every way out, including the exceptions thrown by Fail.
struct Fd {
  int fd = -1;
  ~Fd() { if (fd >= 0) ::close(fd); }
};

}  // namespace

SecretProtector::SecretProtector(fs::path keyFile) : keyFile_(std::move(keyFile)) {}

fs::path SecretProtector::DefaultKeyFile() {
  fs::path base;
  // A relative XDG_CONFIG_HOME is ignored and HOME is tried next.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".config";
  else base = fs::temp_directory_path();
  return base / "benivo" / "secrets.key";
}

bool SecretProtector::IsProtected(std::string_view text) noexcept {
  return text.starts_with(kPrefix);
}

std::optional<SecretProtector::Key> SecretProtector::ReadKey() const {
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link.
  Fd f{::open(keyFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (f.fd < 0) {
    // Only a missing file counts as no key; other failures raise, so ReadOrCreateKey does not take
    // an unreadable key for an absent one.
    if (errno == ENOENT) return std::nullopt;
    FailErrno(keyFile_, "cannot be opened");
  }
  struct stat st {};
  // Examining the descriptor rather than the path ensures that the file checked is the file read.
  if (::fstat(f.fd, &st) != 0) FailErrno(keyFile_, "cannot be examined");
  if (!S_ISREG(st.st_mode)) Fail(keyFile_, "is not a regular file.");
  if (st.st_uid != ::geteuid()) Fail(keyFile_, "belongs to another user.");
  if (st.st_mode & (S_IRWXG | S_IRWXO))
    Fail(keyFile_, "can be read or changed by other users; it must have mode 0600.");
  // The file must hold 4 + 32 = 36 bytes. The buffer has one more, so a longer file reads as 37
  // and is reported as damaged.
  std::array<char, kKeyMagic.size() + sizeof(Key) + 1> buf{};
  const ssize_t n = ::read(f.fd, buf.data(), buf.size());
  if (n != static_cast<ssize_t>(kKeyMagic.size() + sizeof(Key)) ||
      std::string_view(buf.data(), kKeyMagic.size()) != kKeyMagic)
    Fail(keyFile_, "is damaged.");
  Key key;
  std::memcpy(key.data(), buf.data() + kKeyMagic.size(), key.size());
  OPENSSL_cleanse(buf.data(), buf.size());
  return key;
}

SecretProtector::Key SecretProtector::ReadOrCreateKey() const {
  if (auto key = ReadKey()) return *key;

  const fs::path dir = keyFile_.parent_path();
  std::error_code ec;
  // The mode is set only when a folder was newly made, and only on the innermost one; an existing
  // folder keeps its own.
  if (fs::create_directories(dir, ec)) fs::permissions(dir, fs::perms::owner_all, ec);
  if (ec) Fail(keyFile_, "cannot be created: its folder cannot be made (" + ec.message() + ").");

  Key key;
  FillRandom(key);
  // The temporary file is in the key's own folder because link() cannot cross file systems.
  std::string temp = (dir / ".secrets.key.XXXXXX").string();
  Fd f{::mkstemp(temp.data())};  // mode 0600
  if (f.fd < 0) FailErrno(keyFile_, "cannot be created");
  std::string content(kKeyMagic);
  content.append(reinterpret_cast<const char*>(key.data()), key.size());
  // The data is synced before the link, so the final name is not given to content still waiting to
  // be written.
  const bool written = ::fchmod(f.fd, S_IRUSR | S_IWUSR) == 0 &&
                       ::write(f.fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
                       ::fsync(f.fd) == 0;
  OPENSSL_cleanse(content.data(), content.size());
  if (!written) {
    // unlink may change errno, so the cause of the failed write is kept for the message.
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    FailErrno(keyFile_, "cannot be written");
  }
  // link() never replaces: when another process made the key first, use theirs.
  const int linked = ::link(temp.c_str(), keyFile_.c_str());
  const int saved = errno;
  ::unlink(temp.c_str());
  if (linked != 0) {
    if (saved == EEXIST) {
      // The other process's file passes through the same checks as any key file. Returning the
      // unlinked key instead would protect a secret that no later call could open.
      if (auto theirs = ReadKey()) return *theirs;
    }
    errno = saved;
    FailErrno(keyFile_, "cannot be put in place");
  }
  return key;
}

std::string SecretProtector::Protect(std::string_view secret) {
  Key key = ReadOrCreateKey();
  std::vector<std::uint8_t> out;
  try {
    // Sealing can throw, and the key has to be wiped on that path too.
    out = detail::SealGcm(key, kPrefix, secret);
  } catch (...) {
    OPENSSL_cleanse(key.data(), key.size());
    throw;
  }
  OPENSSL_cleanse(key.data(), key.size());
  return std::string(kPrefix) + Base64(out);
}

std::optional<std::string> SecretProtector::Unprotect(std::string_view text) {
  // Text without the prefix and bad base64 are turned away before the key file is touched, so a
  // refused key file raises only for text that could be a protected secret.
  if (!IsProtected(text)) return std::nullopt;
  auto raw = FromBase64(text.substr(kPrefix.size()));
  if (!raw) return std::nullopt;
  auto key = ReadKey();
  if (!key) return std::nullopt;
  std::optional<std::string> plain = detail::OpenGcm(*key, kPrefix, *raw);
  OPENSSL_cleanse(key->data(), key->size());
  return plain;
}

}  // namespace crypto
