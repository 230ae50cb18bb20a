// The application object of the host double ("App"): the entry to the fake shell, security,
// session, document, preferences, module registry and provider handler. Tests build one, hand
// it to the code under test as the host's application object, then script and inspect the
// parts through the typed members.
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "host/Document.h"
#include "host/Modules.h"
#include "host/Security.h"
#include "host/Shell.h"
#include "host/Stores.h"

namespace hostdouble {

class Application : public com::Object {
 public:
  Application();

  com::ComPtr<Shell> shell;
  com::ComPtr<Security> security;
  com::ComPtr<Session> session;
  com::ComPtr<Document> document;
  com::ComPtr<Preferences> preferences;
  com::ComPtr<Modules> modules;
  // The object App.Provider answers (the core's provider handler once it exists).
  com::ComPtr<com::IDispatch> provider;
  com::ComPtr<ProviderHandler> providerHandler;  // the stand-in, when provider is it
  std::string appDir = "/opt/benivo";
  std::string cacheDir = "/opt/benivo/Cache";
  std::string flags;
  std::string classDir = "/opt/benivo/classes";
  std::string classUserDir = "/home/user/.config/Benivo.Application";
  std::string commandLine;
  // The addresses App.Execute was given, in order.
  std::vector<std::string> executed;

  com::ComPtr<Shell> GetShell() const { return shell; }
  com::ComPtr<Security> GetSecurity() const { return security; }
  com::ComPtr<Session> GetSession() const { return session; }
  com::ComPtr<Document> GetDocument() const { return document; }
  com::ComPtr<Preferences> GetPreferences() const { return preferences; }
  com::ComPtr<Modules> GetModules() const { return modules; }
  com::ComPtr<com::IDispatch> GetProvider() const { return provider; }
  std::string AppDir() const { return appDir; }
  std::string CacheDir() const { return cacheDir; }
  std::string Flags() const { return flags; }
  std::string ClassDir() const { return classDir; }
  std::string ClassUserDir() const { return classUserDir; }
  std::string CommandLine() const { return commandLine; }
  void Execute(const std::string& url) { executed.push_back(url); }
  // App.Utils: its FileSystem is a new entry object of the real file-system library on every
  // read, as the host hands it out.
  com::ComPtr<com::IDispatch> GetUtils() const;

  const com::DispatchTable& Table() const override;
};

// An App.Utils as Application's, for other applications' doubles.
com::ComPtr<com::IDispatch> NewUtils();

}  // namespace hostdouble
