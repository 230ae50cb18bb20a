// The signed-in user's e-mail account (see MailAccount.h).
#include "security/MailAccount.h"

#include <cctype>
#include <utility>
#include <vector>

#include "com/strings.h"
#include "crypto/secret_protector.h"
#include "datastore/DocumentProvider.h"
#include "host.h"
#include "passwords.h"
#include "security/SecurityProvider.h"

namespace benivo::security {
namespace {

constexpr const char* kMailing = "mailing";
constexpr std::size_t kMostText = 255;

com::Variant Read(const char* name) { return Document().Preferences(kMailing, name, com::Missing()); }

// A stored yes/no or number: "True"/"False" as the Boolean writes it, or a whole number.
std::int32_t StoredNumber(const com::Variant& v) {
  const std::string text = Trimmed(Text(v));
  if (text.empty()) return 0;
  try {
    return v.ToBool() ? (std::isdigit(static_cast<unsigned char>(text.back())) ? v.ToInt32() : -1) : 0;
  } catch (const com::ComError&) {
    return 0;  // neither a Boolean nor a number: not set
  }
}

bool StoredFlag(const char* name) { return StoredNumber(Read(name)) != 0; }

std::int32_t StoredSecurity(std::int32_t ssl, std::int32_t port) {
  if (ssl == 0) return emailSecurityNone;
  if (ssl == emailSecurityTls || port == 465) return emailSecurityTls;
  return emailSecurityStartTls;
}

bool HasLineBreakOrControl(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::size_t CharacterCount(const std::string& utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!std::isdigit(c)) return false;
  return true;
}

std::vector<std::string_view> Labels(std::string_view name) {
  std::vector<std::string_view> out;
  for (std::size_t from = 0;;) {
    const std::size_t dot = name.find('.', from);
    out.push_back(name.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from));
    if (dot == std::string_view::npos) return out;
    from = dot + 1;
  }
}

// Four numbers from 0 to 255 with dots between.
bool IsIpv4Address(std::string_view name) {
  const auto parts = Labels(name);
  if (parts.size() != 4) return false;
  for (std::string_view p : parts)
    if (!IsDigits(p) || p.size() > 3 || std::stoi(std::string(p)) > 255) return false;
  return true;
}

// Labels of letters, digits and hyphens (1 to 63 characters, no hyphen at either end),
// joined by dots; at most 253 characters.
bool IsHostName(std::string_view name) {
  if (name.empty() || name.size() > 253) return false;
  const auto labels = Labels(name);
  for (std::string_view label : labels) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (unsigned char c : label)
      if (!std::isalnum(c) && c != '-') return false;
  }
  return true;
}

bool IsServer(std::string_view name) {
  if (IsIpv4Address(name)) return true;
  // A name of digits and dots only is a mistyped address, not a name.
  if (name.find_first_not_of("0123456789.") == std::string_view::npos) return false;
  return IsHostName(name);
}

// A stored port as a number; 0 when it is none.
std::int32_t StoredPort(const std::string& port) { return IsDigits(port) && port.size() <= 5 ? std::stoi(port) : 0; }

std::optional<EmailAccountRefusal> Refuse(const char* field, const char* message) {
  return EmailAccountRefusal{field, message};
}

bool SameServer(const std::string& a, const std::string& b) { return com::ToLower(Trimmed(a)) == com::ToLower(Trimmed(b)); }

// The stored password in the protected form, whatever form it was stored in.
std::string ProtectedStoredPassword(std::int32_t userId) {
  const std::string stored = Text(Read("email-config-password"));
  if (stored.empty() || crypto::SecretProtector::IsProtected(stored)) return stored;
  const std::string clear = RevealSecret(stored, std::to_string(userId));
  return clear.empty() ? std::string() : ProtectSecret(clear);
}

}  // namespace

std::int32_t UsualEmailPort(std::int32_t security) {
  return security == emailSecurityNone ? 25 : security == emailSecurityTls ? 465 : 587;
}

std::optional<EmailAccountRefusal> CheckEmailAccount(const EmailAccountForm& form, bool passwordStored) {
  const std::string server = Trimmed(form.server), port = Trimmed(form.port), login = Trimmed(form.login);
  if (server.empty()) return Refuse("server", "Enter the name of your mail server, such as smtp.example.org.");
  if (!IsServer(server))
    return Refuse("server",
                  "The mail server's name can have only letters, digits, dots and hyphens, such as smtp.example.org, "
                  "or be an address such as 192.0.2.25.");
  if (!port.empty() && (!IsDigits(port) || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535))
    return Refuse("port", "The port must be a number from 1 to 65535, such as 587.");
  if (form.security < emailSecurityNone || form.security > emailSecurityTls)
    return Refuse("security", "Choose how the connection to the server is secured.");
  if (HasLineBreakOrControl(form.login) || CharacterCount(login) > kMostText)
    return Refuse("login", "The login can have at most 255 characters on one line.");
  if (!login.empty() && form.security == emailSecurityNone)
    return Refuse("security",
                  "A login and its password are sent only over a secured connection: choose STARTTLS or SSL/TLS, or "
                  "leave the login empty if the server takes mail without one.");
  if (login.empty() && !form.password.empty()) return Refuse("login", "Enter the login the password belongs to.");
  if (form.password.find_first_of("\r\n") != std::string::npos || CharacterCount(form.password) > kMostText)
    return Refuse("password", "The password can have at most 255 characters on one line.");
  if (!login.empty() && form.password.empty() && !passwordStored)
    return Refuse("password", "Enter the password of the login.");
  return std::nullopt;
}

StoredEmailAccount ReadEmailAccount() {
  StoredEmailAccount account;
  account.configured = StoredFlag("email-config-configured");
  EmailAccountForm& form = account.form;
  form.server = Trimmed(Text(Read("email-config-servername")));
  form.port = Trimmed(Text(Read("email-config-serverport")));
  form.security = StoredSecurity(StoredNumber(Read("email-config-ssl")), StoredPort(form.port));
  if (StoredFlag("email-config-auth")) form.login = Text(Read("email-config-username"));
  account.hasPassword = !form.login.empty() && !Text(Read("email-config-password")).empty();
  return account;
}

std::optional<EmailAccountRefusal> StoreEmailPreferences(const EmailPreferences& values, std::int32_t userId) {
  EmailAccountForm form;
  form.server = Text(values.serverName);
  form.port = Trimmed(Text(values.serverPort));
  form.security = StoredSecurity(StoredNumber(values.useSsl), StoredPort(form.port));
  // Without "auth" there is no login, and no password to keep.
  if (StoredNumber(values.reqAuth) != 0) {
    form.login = Text(values.userName);
    form.password = Text(values.password);
  }
  const std::string login = Trimmed(form.login);
  const StoredEmailAccount stored = ReadEmailAccount();
  // The stored password only ever goes to the server and login it was given for.
  const bool keep = form.password.empty() && !login.empty() && stored.configured && stored.hasPassword &&
                    SameServer(stored.form.server, form.server) && stored.form.login == login;
  if (StoredNumber(values.configured) != 0)
    if (auto refusal = CheckEmailAccount(form, keep)) return refusal;
  std::string password;
  if (!login.empty() && (keep || !form.password.empty()))
    password = keep ? ProtectedStoredPassword(userId) : ProtectSecret(form.password);
  Document().SetPreferenceGroup(kMailing, {{"email-config-configured", values.configured},
                                           {"email-config-type", values.type},
                                           {"email-config-servername", values.serverName},
                                           {"email-config-serverport", values.serverPort},
                                           {"email-config-username", values.userName},
                                           {"email-config-password", com::Variant(password)},
                                           {"email-config-auth", values.reqAuth},
                                           {"email-config-ssl", values.useSsl}});
  return std::nullopt;
}

std::optional<mail::StoredAccount> SignedInMailAccount() {
  try {
    SecurityProvider* provider = ProviderOrNull();
    if (!provider || !provider->GetSignedIn()) return std::nullopt;
    const StoredEmailAccount stored = ReadEmailAccount();
    if (!stored.configured || stored.form.server.empty()) return std::nullopt;
    mail::StoredAccount account;
    account.host = stored.form.server;
    account.port = StoredPort(stored.form.port);
    if (account.port == 0) account.port = UsualEmailPort(stored.form.security);
    account.security = static_cast<mail::Security>(stored.form.security);
    account.userName = stored.form.login;
    if (!account.userName.empty()) account.protectedPassword = ProtectedStoredPassword(provider->GetCurrentUser()->id());
    return account;
  } catch (const com::ComError&) {
    return std::nullopt;  // no open document
  }
}

}  // namespace benivo::security
