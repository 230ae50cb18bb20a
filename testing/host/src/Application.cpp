// The application object of the host double.
#include "host/Application.h"

namespace hostdouble {

Application::Application()
    : shell(com::MakeObject<Shell>()),
      security(com::MakeObject<Security>()),
      session(com::MakeObject<Session>()),
      document(com::MakeObject<Document>()),
      preferences(com::MakeObject<Preferences>()),
      modules(com::MakeObject<Modules>()),
      providerHandler(com::MakeObject<ProviderHandler>()) {
  provider = providerHandler;
}

const com::DispatchTable& Application::Table() const {
  static const auto table = com::DispatchTable::Build<Application>("QuorvaneApplication")
                                .Get("Shell", &Application::GetShell)
                                .Get("Security", &Application::GetSecurity)
                                .Get("Session", &Application::GetSession)
                                .Get("Document", &Application::GetDocument)
                                .Get("Preferences", &Application::GetPreferences)
                                .Get("Modules", &Application::GetModules)
                                .Get("Provider", &Application::GetProvider)
                                .Get("AppDir", &Application::AppDir)
                                .Get("CacheDir", &Application::CacheDir)
                                .Get("Flags", &Application::Flags)
                                .Get("ClassDir", &Application::ClassDir)
                                .Get("ClassUserDir", &Application::ClassUserDir)
                                .Get("CommandLine", &Application::CommandLine)
                                .Done();
  return table;
}

}  // namespace hostdouble
