// The loader, user module "loader": finds the installed add-ins at start and has the host load
// each enabled one, turns the host's broadcasts into bus events, and registers the add-ins
// right with the security zones when they are loaded.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "qvml/LoaderFunctions.h"
#include "quorvane/interfaces.h"

namespace qvml {

class Loader : public quorvane::UserModuleObject {
 public:
  Loader() : quorvane::UserModuleObject("loader", "QVML_1_12.Loader") {}
  const com::DispatchTable& Table() const override;

  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;

  LoaderFunctions& Functions();

 private:
  void Start(com::IDispatch* context);
  void RegisterSecurityZone();

  com::ComPtr<LoaderFunctions> functions_;
};

}  // namespace qvml
