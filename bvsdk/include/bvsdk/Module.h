// The SDK's user module "benivo" (bvsdk.Module) and its root object Benivo, which pages and
// modules reach as App.Modules.Benivo: the process-wide registries through which modules add
// smart-list types, reports, settings categories, mailing data, details-page content,
// home-page reminders, widgets, links and class extensions for each other. Nothing is saved;
// the registries are rebuilt from host events in every run. At each sign-in the module fills
// the widget and smart-list type registries (through events nested in the sign-in event), at
// each sign-out it empties them.
#pragma once

#include <string>

#include "bvsdk/Record.h"
#include "quorvane/interfaces.h"

namespace com {
class ClassRegistry;
}

namespace bvsdk {

class Benivo : public Record {
 public:
  Benivo();
  // Keeps the host's application object and the module context as the module-wide references.
  void OnInitialize(com::Variant& application, com::Variant& context);
  const com::DispatchTable& Table() const override;
};

class Module : public com::Object, public quorvane::IQuorvaneUserModule {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "bvsdk.Module"; }

  com::HRESULT Load(std::string& hostname) override;
  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  com::HRESULT Terminate() override { return com::S_OK; }
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;

  com::ComPtr<Benivo> Root();

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  std::string name_;
  com::ComPtr<Benivo> root_;
};

inline constexpr const char* kModuleName = "benivo";
inline constexpr const char* kEventPath = "/qvml-event";

// Registers the SDK's classes under "bvsdk.<class>".
void RegisterSdkClasses(com::ClassRegistry& registry);

}  // namespace bvsdk
