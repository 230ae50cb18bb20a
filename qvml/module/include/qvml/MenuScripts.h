// The scripts behind an add-in's task-menu items (MenuScripts, MenuScript) and read access to
// an add-in's configuration values (ModuleConfiguration).
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"

namespace qvml {

class MenuScript : public com::Object {
 public:
  std::string script, language;
  std::string Script() const { return script; }
  void SetScript(const std::string& s) { script = s; }
  std::string Language() const { return language; }
  void SetLanguage(const std::string& l) { language = l; }
  const com::DispatchTable& Table() const override;
};

class MenuScripts : public com::Object {
 public:
  std::int32_t AddScript(com::Variant& script, com::Variant& language);
  void ClearScripts() { scripts_.clear(); }
  // 0 when the script ran (or the index is out of range), 1 with `errStr` when it failed.
  std::int32_t RunScript(std::int32_t& index, std::string& errStr);
  std::size_t Count() const { return scripts_.size(); }
  const com::DispatchTable& Table() const override;

 private:
  std::vector<com::ComPtr<MenuScript>> scripts_;
};

class ModuleConfiguration : public com::Object {
 public:
  std::string key;
  std::string Key() const { return key; }
  void SetKey(const std::string& k) { key = k; }
  com::Variant GetValue(const com::Variant& path, const com::Variant& name, const com::Variant& fallback);
  const com::DispatchTable& Table() const override;
};

}  // namespace qvml
