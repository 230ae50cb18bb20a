// The second half of start-up (identities, provider, global objects, modules) and the release
// of everything in order. The provider's event notice is model/ProviderEvents.h.
#pragma once

#include "com/hresult.h"
#include "model/ProviderEvents.h"

namespace quorvane {

com::HRESULT LoadIdentities();
com::HRESULT LoadProvider();
com::HRESULT CreateDefaultSecurityProvider();
// The host's own setting provider, loaded from the current identity.
com::HRESULT CreateDefaultSettingProvider();
com::HRESULT CreateGlobalObjects();
com::HRESULT LoadModules();

// Modules, global objects, providers, identities, COM server, resources; then the message
// loop is asked to end. E_UNEXPECTED when start-up never got past the container information.
com::HRESULT ReleaseApplication();

// Revokes the running-object registration of the start.
com::HRESULT ReleaseComServer();

// Registers the host's creatable classes with the class registry, the application class
// under the configured AppClass.
com::HRESULT RegisterHostClasses();

}  // namespace quorvane
