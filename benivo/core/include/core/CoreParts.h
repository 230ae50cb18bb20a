// Hands the core's own libraries' makers (services, security dialogs, the zones loader) to the
// facade, the dialog factory and the utilities; safe to call more than once.
#pragma once

namespace benivo {
void InstallCoreParts();
}  // namespace benivo
