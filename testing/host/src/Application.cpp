// The application object of the host double.
#include "host/Application.h"

#include "com/registry.h"
#include "qvfsl/qvfsl.h"

namespace hostdouble {
namespace {

// Builds the host's root object with its child doubles already made, and publishes them through a
// dispatch table, so a caller's member name leads to the matching getter. The utilities object is
// not among those children: it is made anew for each request, and its FileSystem member asks the
// class registry to create an object by ProgID.
class Utils : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Utils>("QuorvaneUtils").Get("FileSystem", &Utils::FileSystem).Done();
    return table;
  }
  com::ComPtr<com::IDispatch> FileSystem() const {
    // A function-local static runs its initialiser once, so the classes are registered on the
    // first request and later requests go straight to creation. This has to come before
    // CreateObject, which finds the class by its ProgID.
    static const bool registered = [] {
      qvfsl::RegisterFileSystemClasses(com::ClassRegistry::Instance());
      return true;
    }();
    (void)registered;
    return com::ClassRegistry::Instance().CreateObject("QVFSL.FileSystemLib");
  }
};

}  // namespace

com::ComPtr<com::IDispatch> NewUtils() { return com::MakeObject<Utils>(); }

com::ComPtr<com::IDispatch> Application::GetUtils() const { return NewUtils(); }

Application::Application()
    : shell(com::MakeObject<Shell>()),
      security(com::MakeObject<Security>()),
      session(com::MakeObject<Session>()),
      document(com::MakeObject<Document>()),
      preferences(com::MakeObject<Preferences>()),
      modules(com::MakeObject<Modules>()),
      providerHandler(com::MakeObject<ProviderHandler>()) {
  // Both pointers start on the same object. Pointing provider at another one later leaves
  // providerHandler on this default.
  provider = providerHandler;
}

const com::DispatchTable& Application::Table() const {
  // One table serves all instances, so it holds member functions and no per-object values.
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
                                .Get("Utils", &Application::GetUtils)
                                .Method("Execute", &Application::Execute)
                                .Done();
  return table;
}

}  // namespace hostdouble
