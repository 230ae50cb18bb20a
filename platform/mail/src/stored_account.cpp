// The stored account's source and the opening of its password (see stored_account.h).
#include "mail/stored_account.h"

#include <mutex>

#include "com/error.h"
#include "crypto/secret_protector.h"

namespace mail {
namespace {

// Holds one process-wide callback that supplies the user's mail account, and turns its answer into
// SMTP server settings with the password opened. SetStoredAccountSource and StoredServer reach the
// callback under the same mutex. An account that is missing, has no host or has an unreadable
// password ends in MailError.
std::mutex& SourceMutex() {
  static std::mutex m;
  return m;
}
StoredAccountSource& Source() {
  static StoredAccountSource source;
  return source;
}

}  // namespace

void SetStoredAccountSource(StoredAccountSource source) {
  std::lock_guard lock(SourceMutex());
  Source() = std::move(source);
}

SmtpServer StoredServer(Address* sender) {
  StoredAccountSource source;
  {
    std::lock_guard lock(SourceMutex());
    // Copied so that the callback runs unlocked; a source that called SetStoredAccountSource would
    // otherwise block on this mutex.
    source = Source();
  }
  const std::optional<StoredAccount> account = source ? source() : std::nullopt;
  if (!account || account->host.empty()) throw MailError("No e-mail account is set up for this user.");
  SmtpServer server;
  server.host = account->host;
  server.port = account->port;
  server.security = account->security;
  server.userName = account->userName;
  if (!account->protectedPassword.empty()) {
    std::optional<std::string> clear;
    try {
      // A password not marked as protected leaves clear empty and is refused below, never used as
      // plain text.
      if (crypto::SecretProtector::IsProtected(account->protectedPassword))
        clear = crypto::SecretProtector(crypto::SecretProtector::DefaultKeyFile()).Unprotect(account->protectedPassword);
    } catch (const com::ComError& e) {
      throw MailError("The stored e-mail password cannot be read: " + e.description());
    }
    if (!clear)
      throw MailError("The stored e-mail password cannot be read on this computer; enter it again in the e-mail settings.");
    server.password = std::move(*clear);
  }
  if (sender) *sender = Address{account->fromName, account->fromAddress};
  return server;
}

}  // namespace mail
