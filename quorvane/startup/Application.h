// QuorvaneApplication, the root of the object model (window.external, the argument of every
// module's Initialize): it hands out the global objects, creates objects for scripts, tells
// the program's folders and configuration, routes Execute URLs and stops the application.
// Each instance holds one count of the process-wide application reference count; when the
// count falls to zero the application stops.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "model/CreateHostObject.h"

namespace quorvane {

class Application : public com::Object {
 public:
  Application();
  ~Application() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.Application"; }

  com::WithStatus<com::ComPtr<com::IDispatch>> UIHandler() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Provider() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> ShellMember() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Security() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Session() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Document() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> Modules() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> CreateObject(const std::string& progId);
  std::string CacheDir() const;
  std::string AppDir() const;
  std::string CommandLine() const;
  com::WithStatus<std::string> Version() const;
  com::Status SetVersion(const std::string& version);
  std::string Flags() const;
  com::Status Stop();
  com::Status Execute(const com::Variant& url);
  com::WithStatus<com::ComPtr<com::IDispatch>> WindowsMember() const;
  std::string Id() const;
  std::string Server() const;
  com::Status SetServer(const std::string& server);
  std::int32_t AccessRights() const;
  com::WithStatus<std::string> ClassDir() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> UtilsMember() const;
  com::WithStatus<std::string> ClassUserDir() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> PreferencesMember() const;
  // The peripheral services.
  com::WithStatus<bool> Online(const com::Variant& block) const;
  com::WithStatus<com::ComPtr<com::IDispatch>> NotificationsMember() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> UpdatesMember() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> MessagesMember() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> ProxyMember() const;
  com::WithStatus<com::ComPtr<com::IDispatch>> ErrorWindowMember() const;
};

// The process-wide application reference count.
std::int32_t AddApplicationReference();
std::int32_t ReleaseApplicationReference();

}  // namespace quorvane
