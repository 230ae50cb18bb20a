// User-module doubles: a recording module (the provider's own module answers "provider";
// the sample modules their configured names), the add-in engine's module class, which learns
// its name from its context, and the services object each hands out.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "quorvane/interfaces.h"

namespace hostdoubles {

class ModuleServices : public com::Object {
 public:
  explicit ModuleServices(std::string name) : name_(std::move(name)) {}
  const com::DispatchTable& Table() const override;
  std::string ModuleName() const { return name_; }
  // The update module's automatic step, recorded as "services <name>: AutoCheck".
  bool AutoCheck() const;

 private:
  std::string name_;
};

class RecordingModule : public com::Object, public quorvane::IQuorvaneUserModule {
 public:
  // `name` empty: the module learns its name from the context (add-in modules).
  explicit RecordingModule(std::string name) : name_(std::move(name)) {}
  ~RecordingModule() override;
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;

  com::HRESULT Load(std::string& hostname) override;
  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override;
  com::HRESULT Terminate() override;
  com::HRESULT Navigate(const std::string& url, bool& saveTask) override;
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override;
  com::HRESULT Execute(const std::string& url, com::IDispatch* queryString) override;

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  void Note(const std::string& what) const;

  std::string name_;
  com::ComPtr<com::IDispatch> application_, context_;
};

}  // namespace hostdoubles
