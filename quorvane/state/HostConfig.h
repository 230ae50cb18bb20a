// The host's configuration: where the program runs, what the user may change, and the
// container information read from "<exe name>.ini" beside the program or, without that file,
// from the registry key HKEY_CLASSES_ROOT\QUORVANE.<exe name>. Also the switches regserver
// and unregserver, and the accessors behind Application.Version and Application.Server.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "com/hresult.h"

namespace quorvane {

// Splits the program's full path into folder (ending with "/") and name without extension.
com::HRESULT InitializePathVariables(std::string_view programPath);
// True for the superuser, who stands for the administrators here.
bool IsAdministrator();
com::HRESULT CheckAccessRights();
// S_OK also when nothing was found (config.found stays false); sets the trace mask.
com::HRESULT ReadContainerInformation();
// Writes the server's keys, then starts the COM server and releases it again with the two
// steps given (their failures: "COM app could not be initialized" / "... released").
com::HRESULT RegisterContainer(const std::function<com::HRESULT()>& startComServer,
                               const std::function<com::HRESULT()>& releaseComServer);
com::HRESULT UnregisterContainer();

com::HRESULT ReadApplicationVersion(std::string& version);
com::HRESULT WriteApplicationVersion(std::string_view version);
com::HRESULT WriteProviderServer(std::string_view server);

// "regserver" / "unregserver" after any one leading character, case-insensitive, trailing
// text ignored; "" for neither.
std::string_view RegistrationSwitch(std::string_view commandLine);

// The registry fallback key's name, "QUORVANE.<exe name>".
std::string FallbackKeyName();

// The shell window class, "<exe name>QUORVANESHELL".
std::string ShellWindowClass();

}  // namespace quorvane
