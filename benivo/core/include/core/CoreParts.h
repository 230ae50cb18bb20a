// Hands the core's own libraries' makers (services, security dialogs, the zones loader) to the
// facade, the dialog factory and the utilities; safe to call more than once.
#pragma once

#include <string>

namespace benivo {
void InstallCoreParts();

// The e-mail service password in the form older versions stored (the security helper's text
// encryption), read with the installation's key (LegacyEmailServiceKey: EmailServiceKey in
// [Security] of <AppDir>/benivo.ini, "" when none is set). Raises 1717 asking for the password
// again when there is no key or the text was not made under it.
std::string LegacyEmailServiceKey();
std::string ReadLegacyEmailServicePassword(const std::string& stored);
}  // namespace benivo
