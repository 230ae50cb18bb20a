// The e-mail account the program stores for its user, as the mail object reads it: where it
// comes from is the program's (it installs the source at start); the password arrives in its
// protected form only and is opened by the mail layer itself with the program's secret
// protection, so no page ever holds it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "mail/smtp.h"

namespace mail {

struct StoredAccount {
  std::string host;
  int port = 0;
  Security security = Security::StartTls;
  std::string userName;           // empty: the server takes mail without a login
  std::string protectedPassword;  // "bvsec1:…" (SecretProtector), or empty
  std::string fromName, fromAddress;  // the sender the account gives, when the message names none
};

// Answers the current user's account, or nullopt when none is set up.
using StoredAccountSource = std::function<std::optional<StoredAccount>()>;
// Installs (or, with an empty function, removes) the source. Thread-safe.
void SetStoredAccountSource(StoredAccountSource source);

// The server settings of the stored account with the password opened (and its sender into
// `sender` when given). Raises MailError when there is no source or no account, or when the
// password cannot be opened on this computer.
SmtpServer StoredServer(Address* sender = nullptr);

}  // namespace mail
