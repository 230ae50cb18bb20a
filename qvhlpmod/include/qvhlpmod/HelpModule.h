// The help module (QVHELP_1_12.HelpModuleStub, module name "help"): the host's help requests
// ("quorvane://help/contents", "/search?query=", "/open-document?key=|id=",
// "/context?task=&module=", "/<module>/<document>") come to its Navigate, which builds the help
// page and puts it into the help pane; its command "/window" opens the help window. Its
// services object is App.Modules.help.
#pragma once

#include <memory>
#include <string>

#include "com/dispatch.h"
#include "qvhlpmod/HelpServices.h"
#include "quorvane/interfaces.h"

namespace com {
class ClassRegistry;
}

namespace qvhlpmod {

class HelpModuleStub : public quorvane::UserModuleObject {
 public:
  HelpModuleStub() : quorvane::UserModuleObject("help", "QVHELP_1_12.HelpModuleStub") {}
  const com::DispatchTable& Table() const override;

  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  com::HRESULT Terminate() override { return com::S_OK; }
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;

  // Binds the module to a host without the program (the tests'); Initialize binds the
  // application's.
  void Attach(std::shared_ptr<HelpHost> host);
  // The help page for a path; answers whether the help task is kept in the history.
  bool Route(const std::string& path);

 private:
  HelpServices& Svc();

  com::Variant context_;
  std::shared_ptr<HelpHost> host_;
  com::ComPtr<HelpServices> services_;
};

void RegisterHelpModuleClasses(com::ClassRegistry& registry);

}  // namespace qvhlpmod
