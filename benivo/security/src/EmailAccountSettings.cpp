// The page's view of the e-mail account (see EmailAccountSettings.h).
#include "security/EmailAccountSettings.h"

namespace benivo {

std::string EmailAccountSettings::Summary() const {
  if (!account_.configured || account_.form.server.empty()) return "No e-mail account is set up.";
  const std::int32_t mode = account_.form.security;
  std::string out = account_.form.server + ", port " +
                    (account_.form.port.empty() ? std::to_string(security::UsualEmailPort(mode)) : account_.form.port) +
                    (mode == security::emailSecurityNone ? ", not secured"
                     : mode == security::emailSecurityTls ? ", SSL/TLS"
                                                               : ", STARTTLS");
  out += account_.form.login.empty() ? ", no login" : ", login " + account_.form.login;
  if (!account_.form.fromAddress.empty()) out += "; sender " + account_.form.fromAddress;
  return out;
}

const com::DispatchTable& EmailAccountSettings::Table() const {
  using E = EmailAccountSettings;
  static const auto table = com::DispatchTable::Build<E>("EmailAccount")
                                .Get("Configured", &E::Configured)
                                .Get("ServerName", &E::ServerName)
                                .Get("ServerPort", &E::ServerPort)
                                .Get("Security", &E::Security)
                                .Get("UserName", &E::UserName)
                                .Get("HasPassword", &E::HasPassword)
                                .Get("FromName", &E::FromName)
                                .Get("FromAddress", &E::FromAddress)
                                .Get("Summary", &E::Summary)
                                .Done();
  return table;
}

}  // namespace benivo
