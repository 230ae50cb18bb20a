// The per-module context handed to a module's Initialize. This first version carries the
// module's name (UIKey) and the reset the registry performs before each call into the
// module; the context's pages, windows and keys join it with the shell.
#pragma once

#include <string>

#include "com/dispatch.h"

namespace quorvane {

class ModuleContext : public com::Object {
 public:
  explicit ModuleContext(std::string name) : name_(std::move(name)) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.ModuleContext"; }

  // Called before every call into the module through the registry.
  com::HRESULT Reset() { return com::S_OK; }
  std::string UIKey() const { return uiKey_.empty() ? name_ : uiKey_; }
  void SetUIKey(const std::string& key) { uiKey_ = key; }

 private:
  std::string name_;
  std::string uiKey_;
};

}  // namespace quorvane
