// The loader's services object, App.Modules.Loader: the event bus through which every host
// event reaches the modules (FireEvent, CurrentEvent), and the management of installed
// add-ins (list, install, enable, load, unload, uninstall, and the module manager dialog).
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "qvml/Events.h"
#include "qvml/ModuleDef.h"

namespace qvml {

// The operation key that installing, enabling, removing and loading add-ins needs.
constexpr const char* kAddinsOperation = "system/addins";

class LoaderFunctions : public com::Object {
 public:
  // ---- the event bus ----
  bool FireEvent(const com::Variant& key, const com::Variant& data, const com::Variant& moduleName);
  com::Variant CurrentEvent() const;
  Event* Current() const { return current_.get(); }

  // ---- module management ----
  std::string ModuleDisplayName() const { return displayName_; }
  void SetModuleDisplayName(const std::string& name) { displayName_ = name; }
  com::Variant ManageModules(com::Variant& title, com::Variant& heading);
  com::ComPtr<ModuleDefs> GetInstalledModules();
  std::int16_t LoadModule(const com::Variant& moduleId, com::Variant& errStr);
  void UnloadModule(const com::Variant& moduleId);
  std::int16_t InstallModule(const com::Variant& moduleFile, com::Variant& moduleId, com::Variant& errStr);
  void UninstallModule(const com::Variant& moduleId);
  void EnableModule(const com::Variant& moduleId, com::Variant& enable);
  bool GetModuleFile(const com::Variant& moduleId, com::Variant& moduleFile);
  bool GetModuleInfo(const com::Variant& moduleFile, com::Variant& moduleId, com::Variant& enabled,
                     com::Variant& moduleUrl, com::Variant& title, com::Variant& description,
                     com::Variant& publisher, com::Variant& website, com::Variant& restrictedInstall);

  void SetContext(com::IDispatch* context) { context_ = context; }
  // The modules folder: App.ClassDir + "/Modules".
  static std::string ModulesFolder();
  // The reference files of the modules folder ("*.module"), in name order; none when the folder
  // is missing or cannot be listed.
  static std::vector<std::string> ReferenceFiles();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVML_1_12.LoaderFunctions"; }

 private:
  // Whether the signed-in user may manage add-ins (App.Security.IsAllowed).
  static bool MayManage();
  // Whether a user is signed in (App.Security.SignedIn): a restricted add-in is then refused.
  static bool SignedIn();
  bool ModuleLoaded(const std::string& key) const;

  com::ComPtr<Event> current_;
  std::string displayName_;
  com::ComPtr<com::IDispatch> context_;
};

}  // namespace qvml
