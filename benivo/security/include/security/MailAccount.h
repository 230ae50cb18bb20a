// The signed-in user's e-mail account, kept in their preferences (category "mailing", the
// eight names of User.SetEmailPreferences): the checks of what is stored, storing it, and the
// account the mail layer's object sends with (MailBee.SMTP's UseStoredAccount). The password is
// stored with the program's secret protection and is never given back; the mail layer opens
// it itself. The sender is not the account's: each message names its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/variant.h"
#include "mail/stored_account.h"

namespace benivo::security {

// Security of the connection as the account form and the "email-config-ssl" preference give
// it: none (plain SMTP, no login), STARTTLS, or SSL/TLS from the start.
enum EmailSecurity : std::int32_t { emailSecurityNone = 0, emailSecurityStartTls = 1, emailSecurityTls = 2 };

// The account's fields as the user gave them.
struct EmailAccountForm {
  std::string server;  // a host name or an IPv4 address
  std::string port;    // as typed; empty: the usual port of the security
  std::int32_t security = emailSecurityStartTls;
  std::string login;     // empty: the server takes mail without one
  std::string password;  // empty: the stored one stays (same server and login)
};

// Why a form cannot be stored: the field ("server", "port", "security", "login",
// "password") and the message for the user.
struct EmailAccountRefusal {
  std::string field;
  std::string message;
};

// The first refusal of `form`, or nothing when it can be stored. `passwordStored`: the form
// may leave the password empty because the stored one stays.
std::optional<EmailAccountRefusal> CheckEmailAccount(const EmailAccountForm& form, bool passwordStored);

// The usual port of a security: 25, 587, 465.
std::int32_t UsualEmailPort(std::int32_t security);

// The account as stored, without its password.
struct StoredEmailAccount {
  bool configured = false;
  EmailAccountForm form;  // password always empty
  bool hasPassword = false;
};

// The signed-in user's stored account (an empty one when nothing is stored). Raises what the
// document raises.
StoredEmailAccount ReadEmailAccount();
// The eight values of User.SetEmailPreferences, as given.
struct EmailPreferences {
  com::Variant configured, type, serverName, serverPort, reqAuth, userName, password, useSsl;
};

// Stores `values` for the signed-in user `userId` in one write, each as given but the
// password: protected, or (given empty, same server and login) the stored one kept; without a
// login (no "auth") no password is kept. Settings marked as configured pass CheckEmailAccount
// first; its refusal is answered and nothing is written.
std::optional<EmailAccountRefusal> StoreEmailPreferences(const EmailPreferences& values, std::int32_t userId);

// Nothing without a signed-in user, when the settings are not marked as configured, or
// without a server. The security is "email-config-ssl": 0 or false none, 2 SSL/TLS, any other
// true value SSL/TLS on port 465 and STARTTLS on any other port; a login is only given when the
// settings ask for one. A password an earlier version stored in its older form is handed on
// protected like any other.
std::optional<mail::StoredAccount> SignedInMailAccount();

}  // namespace benivo::security
