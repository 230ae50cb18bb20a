// The module-wide references: plain statics, since every caller runs on the UI thread.
#include "procedures/accessors.h"

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "qvfsl/qvfsl.h"

namespace benivo {

namespace {
struct References {
  com::ComPtr<com::IDispatch> application, context, documentProvider, securityProvider;
};
References& Refs() {
  static References refs;
  return refs;
}
}  // namespace

namespace modQuorvane {
void SetApplication(com::ComPtr<com::IDispatch> application) { Refs().application = std::move(application); }
com::ComPtr<com::IDispatch> GetApplication() { return Refs().application; }
void SetModuleContext(com::ComPtr<com::IDispatch> context) { Refs().context = std::move(context); }
com::ComPtr<com::IDispatch> GetModuleContext() { return Refs().context; }
}  // namespace modQuorvane

namespace modProvider {
void SetDocumentProvider(com::ComPtr<com::IDispatch> provider) { Refs().documentProvider = std::move(provider); }
com::ComPtr<com::IDispatch> GetDocumentProvider() { return Refs().documentProvider; }
void SetSecurityProvider(com::ComPtr<com::IDispatch> provider) { Refs().securityProvider = std::move(provider); }
com::ComPtr<com::IDispatch> GetSecurityProvider() { return Refs().securityProvider; }
}  // namespace modProvider

com::ComPtr<com::IDispatch> RequireApplication() {
  auto app = modQuorvane::GetApplication();
  if (!app) com::Raise(91);
  return app;
}

com::Variant ProcessFileSystem() {
  auto& registry = com::ClassRegistry::Instance();
  static const bool registered = [&registry] {
    if (!registry.IsRegistered("QVFSL.FileSystemLib")) qvfsl::RegisterFileSystemClasses(registry);
    return true;
  }();
  (void)registered;
  return com::Variant(registry.CreateObject("QVFSL.FileSystemLib"));
}

com::Variant AppFileSystem() {
  // The host's own library when there is a host that hands one out; code running without one
  // (the data tools, a test's partial application) works through an instance of the same library.
  if (const auto app = modQuorvane::GetApplication(); app && com::HasMember(app.get(), "Utils")) {
    const auto utils = com::Get(app, "Utils");
    if (com::HasMember(utils, "FileSystem")) return com::Get(utils, "FileSystem");
  }
  return ProcessFileSystem();
}

}  // namespace benivo
