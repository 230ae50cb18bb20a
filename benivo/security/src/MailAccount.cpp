// The signed-in user's stored e-mail account (see MailAccount.h).
#include "security/MailAccount.h"

#include "datastore/DocumentProvider.h"
#include "host.h"
#include "security/SecurityProvider.h"

namespace benivo::security {

std::optional<mail::StoredAccount> SignedInMailAccount() {
  try {
    SecurityProvider* provider = ProviderOrNull();
    if (!provider || !provider->GetSignedIn()) return std::nullopt;
    auto& document = Document();
    auto read = [&](const char* name) { return document.Preferences("mailing", name, com::Missing()); };
    auto flag = [&](const char* name) {
      const com::Variant v = read(name);
      return !v.IsEmpty() && !v.IsNull() && !Text(v).empty() && v.ToBool();
    };
    if (!flag("email-config-configured")) return std::nullopt;
    mail::StoredAccount account;
    account.host = Trimmed(Text(read("email-config-servername")));
    if (account.host.empty()) return std::nullopt;
    const std::string port = Trimmed(Text(read("email-config-serverport")));
    account.port = port.empty() ? 0 : read("email-config-serverport").ToInt32();
    const bool ssl = flag("email-config-ssl");
    account.security = !ssl ? mail::Security::None
                       : account.port == 465 ? mail::Security::Tls
                                             : mail::Security::StartTls;
    if (flag("email-config-auth")) {
      account.userName = Text(read("email-config-username"));
      account.protectedPassword = Text(read("email-config-password"));
    }
    return account;
  } catch (const com::ComError&) {
    return std::nullopt;  // no open document, or a value that is not a port number
  }
}

}  // namespace benivo::security
