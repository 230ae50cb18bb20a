// The help module (QVHELP_1_12.HelpModuleStub, module name "help"): the host's help requests
// ("quorvane://help/contents", "/search?query=", "/open-document?key=|id=", "/context?task=&module=",
// "/<module>/<document>") come to its Navigate, which reads the help library and puts what it
// found into the help pane through the pane's SetUserContents. Its services object
// (App.Modules.Help) answers IsStopWord for the pane's highlighting.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "quorvane/interfaces.h"

namespace com {
class ClassRegistry;
}

namespace qvhlpmod {

class HelpLibrary;

class HelpServices : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVHELP_1_12.HelpServices"; }
  bool IsStopWord(const std::string& word) const;
};

class HelpModuleStub : public quorvane::UserModuleObject {
 public:
  HelpModuleStub() : quorvane::UserModuleObject("help", "QVHELP_1_12.HelpModuleStub") {}
  const com::DispatchTable& Table() const override;

  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  com::HRESULT Terminate() override;
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;

  // The pane's content for a help path; `item` reads one of the help task's query items.
  static std::string ContentFor(const HelpLibrary& library, const std::string& path,
                                const std::function<std::string(const std::string&)>& item);

 private:
  std::vector<std::string> Folders() const;

  com::Variant app_;
  com::ComPtr<HelpServices> services_;
};

void RegisterHelpModuleClasses(com::ClassRegistry& registry);

}  // namespace qvhlpmod
