// The host's own setting provider: the current identity's settings kept in memory and written
// to the identity's "identity.ini" on a flush, blobs as files in the identity's folder. The
// identities switch it from one folder to another; the preferences object fronts it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "com/dispatch.h"
#include "com/strings.h"
#include "quorvane/interfaces.h"

namespace quorvane {

class DefaultSettingProvider : public com::Object, public IQuorvaneSettingProvider {
 public:
  QUORVANE_UNKNOWN_FROM_OBJECT
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Quorvane.SettingProvider"; }

  // Takes the identity folder and reads its settings file; `exists` tells whether there was one.
  com::HRESULT Load(const std::string& folder, bool& exists);

  com::HRESULT WriteSetting(const std::string& category, const std::string& name, const com::Variant& value) override;
  com::HRESULT ReadSetting(const std::string& category, const std::string& name, com::Variant& value) override;
  com::HRESULT WriteBlob(const std::string& category, const std::string& name, const com::Variant& value) override;
  com::HRESULT ReadBlob(const std::string& category, const std::string& name, com::Variant& value) override;
  com::HRESULT DeleteBlob(const std::string& category, const std::string& name) override;
  com::HRESULT FlushSettings() override;
  com::HRESULT Exist(bool& exists) override;

  const std::string& IniPath() const { return iniPath_; }

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  using Names = std::map<std::string, std::string, com::NoCaseLess>;
  using Key = std::pair<std::string, std::string>;
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const;
  };

  com::HRESULT Fail(const std::string& text) const;
  // The blob's file, or E_UNEXPECTED before a load and E_INVALIDARG (with a text) for names
  // that would lead out of the identity folder.
  com::HRESULT BlobPath(const std::string& category, const std::string& name, std::string& path) const;

  std::string iniPath_, folder_;
  std::map<std::string, Names, com::NoCaseLess> settings_;
  // Removed since the last load; a flush takes them out of the file too.
  std::set<Key, KeyLess> deleted_;
  bool exists_ = false;
};

}  // namespace quorvane
