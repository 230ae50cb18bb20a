// The signed-in user's e-mail settings (User.SetEmailPreferences) as the account the mail
// layer's object sends with (MailBee.SMTP's UseStoredAccount). The password is handed on in
// its protected form, as stored; the mail layer opens it itself.
#pragma once

#include <optional>

#include "mail/stored_account.h"

namespace benivo::security {

// Nothing without a signed-in user, when the settings are not marked as configured, or
// without a server. "Use SSL" means TLS from the start on port 465 and STARTTLS on any other
// port; a login is only given when the settings ask for one.
std::optional<mail::StoredAccount> SignedInMailAccount();

}  // namespace benivo::security
