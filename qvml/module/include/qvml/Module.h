// The add-in module: the user module the host creates for "QVML:<key>", one per loaded
// add-in. It binds to its definition when initialised, shows its pages, hands commands, host
// broadcasts and bus events to the objects its definition names, merges its menus into the
// task menu, registers its widgets, buttons and help files, and unloads cleanly.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "qvml/MenuScripts.h"
#include "qvml/ModuleDef.h"
#include "qvml/Processor.h"
#include "qvml/Service.h"
#include "quorvane/interfaces.h"

namespace qvml {

// Its name is its definition's key, which the host knows before it creates the module: Load
// is never asked of it.
class Module : public quorvane::UserModuleObject {
 public:
  Module() : quorvane::UserModuleObject("", "QVML_1_12.Module") {}
  const com::DispatchTable& Table() const override;

  com::HRESULT Load(std::string& hostname) override;
  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  com::HRESULT Terminate() override;
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;

  Service& GetService();
  void LoadResources(ModuleDef& def);
  bool ResourcesLoaded() const { return resourcesLoaded_; }
  MenuScripts& Scripts();

  // The window style of a definition's `style` words.
  static std::int32_t WindowStyle(const std::optional<std::string>& words);

 private:
  void DoInitialize(com::IDispatch* context);
  bool DoNavigate(const std::string& url);
  void DoTerminate();
  void DoExecute(const std::string& url, com::IDispatch* queryString);
  void DispatchEvent(ModuleDef& def);
  void ContextHelp(ModuleDef& def);
  void ComposeTaskMenu(ModuleDef& def);
  void RunMenuScript(ModuleDef& def, com::IDispatch* queryString);
  void OpenWindow(ModuleDef& def, const std::string& command, com::IDispatch* queryString);
  void CatchAll(ModuleDef& def, const std::string& command, com::IDispatch* queryString);

  com::ComPtr<Service> service_;
  bool resourcesLoaded_ = false;
  bool widgetsAndButtonsAdded_ = false;
  com::ComPtr<Processor> processor_;
  com::ComPtr<WindowProcessor> windowProcessor_;
  com::ComPtr<MenuScripts> menuScripts_;
};

}  // namespace qvml
